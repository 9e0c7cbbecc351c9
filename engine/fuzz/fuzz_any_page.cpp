// SPDX-License-Identifier: MIT
// What `zor restore` runs on every file it is given: the parser of either page format, and the
// detector on a file larger than its scan buffer, read as head and tail. The input is the page
// itself; for the second path it stands at the start and at the end of a sparse file in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "zor/detector.h"
#include "zor/file_system.h"
#include "zor/restore.h"

namespace {

void DetectInLargeFile(std::string_view page) {
    const int fd = memfd_create("page", 0);
    if (fd < 0) return;
    // Half at the start, half at the end of a file past the scan buffer: the hole between is zeros.
    const std::size_t half = page.size() / 2;
    const off_t size = static_cast<off_t>(zor::ScanBufferSize + page.size() + 1);
    if (ftruncate(fd, size) == 0 && pwrite(fd, page.data(), half, 0) == static_cast<ssize_t>(half) &&
        pwrite(fd, page.data() + half, page.size() - half, size - static_cast<off_t>(page.size() - half)) ==
            static_cast<ssize_t>(page.size() - half)) {
        std::error_code error;
        auto file = zor::fs::TFile::Open("/proc/self/fd/" + std::to_string(fd), zor::fs::TOpenMode::ReadOnlyShared, error);
        if (file) (void)zor::DetectProtectedPageOpenFile(*file);
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    bool needsPassword = true;
    std::string message;
    const bool parsed = zor::ParseAnyProtectedPage(page, needsPassword, message);
    if (!parsed && message.empty()) __builtin_trap();  // a refusal always says why
    if (parsed && !needsPassword) {
        std::string original;
        (void)zor::RestoreFromPage(page, {}, original);
    }
    (void)zor::PageIsOnlyCrypt(page);
    DetectInLargeFile(page);
    return 0;
}
