// SPDX-License-Identifier: MIT
#include "leak_check.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "zor/file_system.h"

namespace zor::cli {

namespace {

constexpr std::size_t ReadPiece = std::size_t{64} * 1024;
// As git tells a binary file: a zero byte among the first bytes.
constexpr std::size_t BinaryProbe = 8000;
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
                if (offset == 0 && bytes.substr(0, BinaryProbe).find('\0') != std::string_view::npos) break;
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
