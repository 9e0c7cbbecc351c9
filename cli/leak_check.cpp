// SPDX-License-Identifier: MIT
#include "leak_check.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include "zor/file_system.h"

namespace zor::cli {

namespace {

constexpr std::size_t ReadPiece = std::size_t{64} * 1024;

// What a file's first bytes say it is when it holds no words of a text as they were: pictures,
// sound and video, fonts, compressed files. Every other file is read, binary or not: a pickled
// document (Sphinx's doctrees) or a database holds a page's sentences among zero bytes.
struct TSignature {
    std::size_t At;
    std::string_view Bytes;
};
constexpr TSignature NoTextSignatures[] = {
    {0, "\x89PNG\r\n\x1A\n"},                            // PNG
    {0, "\xFF\xD8\xFF"},                                 // JPEG
    {0, "GIF8"},                                         // GIF
    {0, std::string_view("\0\0\1\0", 4)},                // ICO
    {0, "RIFF"},                                         // WebP, WAV, AVI
    {0, "\x1A\x45\xDF\xA3"},                             // WebM, Matroska
    {4, "ftyp"},                                         // MP4, MOV, AVIF, HEIC
    {0, "OggS"},                                         // Ogg
    {0, "fLaC"},                                         // FLAC
    {0, "ID3"},                                          // MP3
    {0, "wOFF"},                                         // WOFF
    {0, "wOF2"},                                         // WOFF2
    {0, std::string_view("\0\1\0\0", 4)},                // TrueType
    {0, "OTTO"},                                         // OpenType
    {0, "\x1F\x8B"},                                     // gzip
    {0, "PK\x03\x04"},                                   // zip
    {0, std::string_view("\xFD\x37\x7A\x58\x5A\0", 6)},  // xz
    {0, "\x28\xB5\x2F\xFD"},                             // zstd
    {0, "7z\xBC\xAF\x27\x1C"},                           // 7-Zip
};

bool HoldsNoText(std::string_view start) {
    return std::ranges::any_of(NoTextSignatures, [&](const TSignature& signature) {
        return start.size() >= signature.At + signature.Bytes.size() &&
               start.substr(signature.At, signature.Bytes.size()) == signature.Bytes;
    });
}
// The pages named in a warning; the count tells the rest.
constexpr std::size_t PagesNamed = 3;
// A page is protected whole in memory, so a page larger than this is refused anyway.
constexpr std::int64_t LargestPage = std::int64_t{256} * 1024 * 1024;

std::string Warning(const std::string& path, const std::vector<std::string>& pages) {
    std::string names;
    for (std::size_t i = 0; i < pages.size() && i < PagesNamed; ++i) names += (i > 0 ? ", " : "") + pages[i];
    if (pages.size() > PagesNamed) names += " and " + std::to_string(pages.size() - PagesNamed) + " more";
    return "warning: " + path + " is public but holds text of " + std::to_string(pages.size()) +
           (pages.size() == 1 ? " protected page (" : " protected pages (") + names + ")";
}

}  // namespace

void WarnOfPublicText(const TPageTextIndex& pages, const std::vector<TPublicCopy>& copies,
                      const std::string& outputFolder, TReport& report) {
    if (pages.Empty()) return;
    std::vector<char> piece(ReadPiece);
    for (const TPublicCopy& copy : copies) {
        fs::TDescriptor folder;
        std::error_code error;
        if (!fs::OpenFolderBelow(outputFolder, fs::DirectoryOf(copy.Relative), false, folder, error)) continue;
        auto file = fs::TFile::Open(fs::AnchoredPath(folder, fs::FileNameOf(copy.Relative)),
                                    fs::TOpenMode::ReadOnlyShared, error);
        if (!file) continue;
        TPageTextIndex::TScan scan(pages);
        try {
            for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(piece.size())) {
                const std::size_t n = file->ReadAt(piece.data(), piece.size(), offset);
                const std::string_view bytes(piece.data(), n);
                if (offset == 0 && HoldsNoText(bytes)) break;
                scan.Feed(bytes);
                if (n < piece.size()) break;
            }
        } catch (const std::system_error&) {
            // Read as far as it could be: the copy itself was made, so this is a failure of no one's.
        }
        const std::vector<std::string> exposed = scan.Pages();
        if (!exposed.empty()) report.Note(Warning(copy.Path, exposed));
    }
}

void IndexPageText(TPageTextIndex& pages, const std::string& path, const std::string& shown) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    if (!file) return;
    try {
        const std::int64_t size = file->Size();
        if (size < 0 || size > LargestPage) return;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        bytes.resize(file->ReadFromStart(bytes.data(), bytes.size()));
        pages.AddPage(shown, bytes);
    } catch (const std::system_error&) {
        // Not read: its protection is refused the same way.
    }
}

}  // namespace zor::cli
