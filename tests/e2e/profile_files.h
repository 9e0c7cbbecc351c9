// SPDX-License-Identifier: MIT
// A browser profile's files, as they are and in the forms the browsers encode values in:
// Firefox's mozlz4 files (its session store) decoded, and what follows each "v10" decrypted as
// Chromium seals cookie values where no keyring holds its key.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace scan {

// A file's bytes, as they are or decoded.
struct TBlob {
    std::size_t File = 0;  // the index in TProfile::Files
    std::string Form;      // "raw", "mozlz4", "cookie v10"
    std::string Bytes;
};

struct TProfile {
    std::vector<std::string> Files;  // paths relative to the profile, with '/'
    std::vector<TBlob> Blobs;
    std::size_t Bytes = 0;  // of the files as they are
    std::size_t DecodedBytes = 0;
    std::vector<std::string> Broken;  // files whose decoding failed
};

// The file's bytes; none when it cannot be read (a file the browser removed meanwhile).
std::string ReadFileBytes(const std::filesystem::path& path);

TProfile ReadProfile(const std::filesystem::path& root);

}  // namespace scan
