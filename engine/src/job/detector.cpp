// SPDX-License-Identifier: MIT
// The protected-page detector: a fixed scan buffer and a fixed table of marker texts.
#include "zor/detector.h"

#include <array>
#include <memory>
#include <string_view>
#include <system_error>

#include "zor/file_system.h"
#include "zor/restore.h"
#include "zor/strong_page_parser.h"

namespace zor {
namespace {

struct TMarker {
    std::string_view Text;
    int FindsRequired;
    bool Consumed;  // each find is overwritten so that the next search finds the next one
};

// In the order searched; the marker texts of every page this program writes.
constexpr std::array<TMarker, 7> Markers{{
    {"var html = ", 1, false},
    {"var zzzz = ", 1, false},
    {"var deci = ", 1, false},
    {"(csum !=", 1, false},
    {"^saveCh;", 1, false},
    {"charAt", 4, true},
    {"dechar", 17, true},
}};

using TScanBuffer = std::array<std::uint8_t, ScanBufferSize>;

// Reads the file's first `size` bytes, or for a larger file its head and the tail that ends at
// `size`, kept apart by a zero byte. Returns the count of buffer bytes filled, or -1 when the
// file gave fewer bytes than asked for, or is larger than any page a restore takes: a page
// at the end of such a file would be recognised only to be refused.
std::int64_t FillScanBuffer(fs::TFile& file, std::int64_t size, TScanBuffer& buffer) {
    if (size > MaxPageFileSize) return -1;
    if (size <= static_cast<std::int64_t>(ScanBufferSize)) {
        const auto wanted = static_cast<std::size_t>(size);
        return file.ReadFromStart(buffer.data(), wanted) == wanted ? size : -1;
    }
    if (file.ReadFromStart(buffer.data(), ScanHeadSize) != ScanHeadSize) return -1;
    buffer[ScanHeadSize] = 0;
    const std::int64_t tailStart = size - static_cast<std::int64_t>(ScanTailSize);
    if (file.ReadAt(buffer.data() + ScanHeadSize + 1, ScanTailSize, tailStart) != ScanTailSize) return -1;
    return static_cast<std::int64_t>(ScanBufferSize);
}

}  // namespace

bool CountProtectedPageMarkers(std::uint8_t* buffer, std::size_t length, const std::function<void()>& onFind) {
    // The zero bytes behind the file's own never match a marker, so `length` bytes are enough.
    const std::string_view text(reinterpret_cast<const char*>(buffer), length);
    for (const TMarker& marker : Markers) {
        // After a consumed find nothing before it can match (a space matches no marker byte),
        // so the next search may go on from the byte after it.
        std::size_t from = 0;
        for (int find = 0; find < marker.FindsRequired; ++find) {
            const std::size_t at = text.find(marker.Text, from);
            if (at == std::string_view::npos) return false;
            if (marker.Consumed) {
                buffer[at] = ' ';
                from = at + 1;
            }
            if (onFind) onFind();
        }
    }
    return true;
}

TDetectedFormat DetectProtectedPage(std::uint8_t* buffer, std::size_t length, const std::function<void()>& onFind) {
    // A full buffer with a zero byte behind the head is the scan of a larger file (FillScanBuffer).
    const bool large = length == ScanBufferSize && buffer[ScanHeadSize] == 0;
    const std::string_view text(reinterpret_cast<const char*>(buffer), length);
    switch (ScanStrongPage(text, large ? ScanHeadSize : std::string_view::npos)) {
        case TStrongScan::Strong:
            // Header, sealed text and their end: one step each on the caller's bar.
            for (int find = 0; find < 3; ++find) {
                if (onFind) onFind();
            }
            return TDetectedFormat::Strong;
        case TStrongScan::Damaged:
            return TDetectedFormat::Damaged;
        case TStrongScan::NotStrong:
            break;
    }
    return CountProtectedPageMarkers(buffer, length, onFind) ? TDetectedFormat::Classic : TDetectedFormat::None;
}

TDetectedFormat DetectProtectedPageOpenFile(fs::TFile& file) {
    auto buffer = std::make_unique_for_overwrite<TScanBuffer>();
    std::int64_t filled = -1;
    try {
        filled = FillScanBuffer(file, file.Size(), *buffer);
    } catch (const std::system_error&) {
        filled = -1;
    }
    if (filled < 0) return TDetectedFormat::None;
    return DetectProtectedPage(buffer->data(), static_cast<std::size_t>(filled), {});
}

bool SearchProtectedPageMarkers(const std::string& path, std::int64_t size, const std::function<void()>& onSearchStart,
                                const std::function<void()>& onFind) {
    return DetectProtectedPageFile(path, size, onSearchStart, onFind) != TDetectedFormat::None;
}

TDetectedFormat DetectProtectedPageFile(const std::string& path, std::int64_t size,
                                        const std::function<void()>& onSearchStart,
                                        const std::function<void()>& onFind) {
    if (size < 0) return TDetectedFormat::None;
    // Only the bytes read are searched, so the buffer needs no clearing.
    auto buffer = std::make_unique_for_overwrite<TScanBuffer>();
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadWriteShared, error);
    if (!file) return TDetectedFormat::None;

    std::int64_t filled = -1;
    try {
        filled = FillScanBuffer(*file, size, *buffer);
    } catch (const std::system_error&) {
        filled = -1;  // a failed read counts as a short one
    }
    file->Close();
    if (filled < 0) return TDetectedFormat::None;

    if (onSearchStart) onSearchStart();
    return DetectProtectedPage(buffer->data(), static_cast<std::size_t>(filled), onFind);
}

}  // namespace zor
