#include "page_on_disk.h"

#include "zor/detector.h"
#include "zor/protect_job.h"

namespace zor::cli {

bool IsProtectedPageOnDisk(const std::string& path) {
    if (!ProbeFileSize(path)) return false;
    return SearchProtectedPageMarkers(path, ProbedFileSize(), {}, {});
}

}  // namespace zor::cli
