#include "page_on_disk.h"

#include "zor/detector.h"
#include "zor/protect_job.h"

namespace zor::cli {

bool IsProtectedPageOnDisk(const std::string& path) { return ProtectedPageFormatOnDisk(path) != TDetectedFormat::None; }

TDetectedFormat ProtectedPageFormatOnDisk(const std::string& path) {
    if (!ProbeFileSize(path)) return TDetectedFormat::None;
    return DetectProtectedPageFile(path, ProbedFileSize(), {}, {});
}

}  // namespace zor::cli
