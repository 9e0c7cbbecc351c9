// SPDX-License-Identifier: MIT
#include "page_on_disk.h"

#include "zor/detector.h"
#include "zor/protect_job.h"

namespace zor::cli {

bool IsProtectedPageOnDisk(const std::string& path) { return ProtectedPageFormatOnDisk(path) != TDetectedFormat::None; }

TDetectedFormat ProtectedPageFormatOnDisk(const std::string& path) {
    std::int64_t size = 0;
    if (!ProbeFileSize(path, size)) return TDetectedFormat::None;
    return DetectProtectedPageFile(path, size, {}, {});
}

}  // namespace zor::cli
