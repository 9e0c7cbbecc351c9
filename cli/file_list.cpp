// SPDX-License-Identifier: MIT
#include "file_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

bool IsHtmlName(const stdfs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".html" || extension == ".htm";
}

void AddFolder(const std::string& folder, std::vector<TFileItem>& items) {
    std::vector<TFileItem> found;
    std::error_code error;
    stdfs::recursive_directory_iterator walk(folder, stdfs::directory_options::skip_permission_denied, error);
    for (; !error && walk != stdfs::recursive_directory_iterator(); walk.increment(error)) {
        const stdfs::directory_entry& entry = *walk;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || !IsHtmlName(entry.path())) continue;
        TFileItem item;
        item.Path = entry.path().string();
        item.Relative = entry.path().lexically_relative(folder).string();
        item.FoundInFolder = true;
        found.push_back(std::move(item));
    }
    // A stable order, whatever order the folder lists its entries in.
    std::sort(found.begin(), found.end(), [](const TFileItem& a, const TFileItem& b) { return a.Path < b.Path; });
    items.insert(items.end(), found.begin(), found.end());
    if (error) {
        TFileItem item;
        item.Path = folder;
        item.Problem = "cannot go through the folder: " + error.message();
        items.push_back(std::move(item));
    }
}

}  // namespace

std::vector<TFileItem> ListFiles(const std::vector<std::string>& paths, bool recursive) {
    std::vector<TFileItem> items;
    for (const std::string& path : paths) {
        std::error_code error;
        if (stdfs::is_directory(path, error)) {
            if (recursive) {
                AddFolder(path, items);
            } else {
                items.push_back({path, {}, "is a folder (use -r to go through it)", false});
            }
            continue;
        }
        items.push_back({path, stdfs::path(path).filename().string(), {}, false});
    }
    return items;
}

}  // namespace zor::cli
