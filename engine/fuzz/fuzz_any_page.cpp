// SPDX-License-Identifier: MIT
// What `zor restore` runs on every file it is given: the parser of either page format, and the
// detector on a file larger than its scan buffer, read as head and tail. The first byte chooses:
// bit 0 clear, the rest is the page itself; set, the rest is a content and a few edits to a page
// written from it (classic, "only crypt" or strong), so that the parser is reached past its
// first checks. Bit 1 also shows the page to the detector at the start and at the end of a
// sparse file in memory (slow, so not for every input).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "zor/addons.h"
#include "zor/detector.h"
#include "zor/file_system.h"
#include "zor/page_parser.h"
#include "zor/page_writer.h"
#include "zor/restore.h"
#include "zor/settings.h"
#include "zor/site_access.h"
#include "zor/strong_key.h"

namespace {

constexpr std::string_view Password = "pw";

// One derivation for the whole run with a fixed salt and few iterations.
const zor::TStrongKey& Key() {
    static const zor::TStrongKey key = zor::DeriveStrongKey(Password, 1, zor::TStrongSalt{});
    return key;
}

// One site for the whole run: its slot opens with the password.
const zor::TSiteKeys& Site() {
    static const zor::TSiteKeys site = zor::NewSite(Key(), "password");
    return site;
}

// A page written from a content, then edited: bytes overwritten, a piece cut out, the end cut off.
std::string EditedPage(FuzzedDataProvider& input, bool& edited) {
    zor::TProtectSettings settings;
    const int kind = input.ConsumeIntegralInRange(0, 2);
    settings.OnlyCrypt = kind == 1;
    settings.Password = settings.OnlyCrypt ? std::string() : std::string(Password);
    if (kind == 2) {
        settings.Format = zor::TPageFormat::Strong;
        settings.StrongSite = Site();
    }
    settings.NewWindow = input.ConsumeBool();
    const int edits = input.ConsumeIntegralInRange(0, 4);
    const std::string content = input.ConsumeRandomLengthString(4096);
    if (content.find(zor::TrailerHead) != std::string::npos) return {};
    std::string page = zor::ProtectToString(content, settings);
    edited = edits > 0;
    for (int i = 0; i < edits && !page.empty(); ++i) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, page.size() - 1);
        switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                page[at] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
                break;
            case 1:
                page.erase(at, input.ConsumeIntegralInRange<std::size_t>(1, 64));
                break;
            default:
                page.resize(at);
                break;
        }
    }
    return page;
}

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
        auto file =
            zor::fs::TFile::Open("/proc/self/fd/" + std::to_string(fd), zor::fs::TOpenMode::ReadOnlyShared, error);
        if (file) (void)zor::DetectProtectedPageOpenFile(*file);
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
    bool edited = true;
    if ((choice & 1) != 0) {
        FuzzedDataProvider input(data + 1, size - 1);
        page = EditedPage(input, edited);
    }
    bool needsPassword = true;
    std::string message;
    const bool parsed = zor::ParseAnyProtectedPage(page, needsPassword, message);
    if (!parsed && message.empty()) __builtin_trap();           // a refusal always says why
    if (!parsed && !edited && !page.empty()) __builtin_trap();  // a page as written always parses
    // A foreign page may ask for millions of iterations: only pages written here are opened
    // with the password.
    if (parsed && (!needsPassword || (choice & 1) != 0)) {
        std::string original;
        const zor::TRestoreOutcome outcome =
            zor::RestoreFromPage(page, needsPassword ? Password : std::string_view(), original);
        if (outcome.Message.empty()) __builtin_trap();
    }
    (void)zor::PageIsOnlyCrypt(page);
    if ((choice & 2) != 0) DetectInLargeFile(page);
    return 0;
}
