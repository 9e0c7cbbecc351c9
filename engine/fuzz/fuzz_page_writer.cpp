// SPDX-License-Identifier: MIT
// Pages written from random settings and contents must be recognised by the detector, also
// when the page is larger than the scan buffer and is read from a file as head and tail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/detector.h"
#include "zor/page_writer.h"
#include "zor/settings.h"

namespace {

zor::TProtectSettings RandomSettings(FuzzedDataProvider& input) {
    zor::TProtectSettings s;
    s.OnlyCrypt = input.ConsumeBool();
    s.Password = input.ConsumeRandomLengthString(32);
    if (!s.OnlyCrypt && s.Password.empty()) s.Password = "p";  // the job refuses an empty one
    s.NewWindow = input.ConsumeBool();
    s.WindowWidth = input.ConsumeBytesAsString(4);
    s.WindowHeight = input.ConsumeBytesAsString(4);
    s.ShowToolbar = input.ConsumeBool();
    s.ShowLocation = input.ConsumeBool();
    s.ShowStatus = input.ConsumeBool();
    s.ShowMenubar = input.ConsumeBool();
    s.ShowScrollbars = input.ConsumeBool();
    s.AllowResize = input.ConsumeBool();
    s.Fullscreen = input.ConsumeBool();
    s.InsertComments = input.ConsumeBool();
    s.CommentsText = input.ConsumeRandomLengthString(300);
    if (s.InsertComments && s.CommentsText.empty()) s.CommentsText = "c";
    s.DisableRightButton = input.ConsumeBool();
    s.DisableTextSelection = input.ConsumeBool();
    s.ViewTimer = input.ConsumeBool();
    s.DisableStatusBarText = !s.ViewTimer && input.ConsumeBool();  // never both
    s.TimerMinutes = input.ConsumeRandomLengthString(4);
    s.TimerSeconds = input.ConsumeRandomLengthString(4);
    s.TimerUrl = input.ConsumeRandomLengthString(200);
    return s;
}

// The detector's own path: the page in a file of its own (in memory, no disk).
bool RecognisedFromFile(const std::string& page) {
    const int fd = memfd_create("page", 0);
    if (fd < 0) return true;  // nothing to check without one
    bool found = false;
    if (write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
        int finds = 0;
        found = zor::SearchProtectedPageMarkers("/proc/self/fd/" + std::to_string(fd),
                                                static_cast<std::int64_t>(page.size()), nullptr, [&] { ++finds; }) &&
                finds == 26;
    }
    close(fd);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const zor::TProtectSettings settings = RandomSettings(input);
    const std::size_t addOns = zor::AddOnsLength(settings);
    if (addOns > zor::ContentBufferSize) return 0;
    const std::size_t capacity = zor::ContentBufferSize - addOns;

    // Now and then a content as large as the job takes, so that pages outgrow the scan buffer.
    const bool large = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::size_t largeSize = input.ConsumeIntegralInRange<std::size_t>(0, capacity);
    std::string content = input.ConsumeRemainingBytesAsString();
    if (large) {
        const std::string pattern = content.empty() ? std::string("x") : content;
        content.clear();
        while (content.size() < largeSize) content += pattern;
        content.resize(largeSize);
    } else if (content.size() > capacity) {
        content.resize(capacity);
    }

    const std::string page = zor::ProtectToString(content, settings);
    if (page.rfind("<html>\n<head>\n", 0) != 0) __builtin_trap();
    if (page.size() < 7 || page.compare(page.size() - 7, 7, "</html>") != 0) __builtin_trap();

    if (page.size() <= zor::ScanBufferSize) {
        std::vector<std::uint8_t> buffer(page.begin(), page.end());
        int finds = 0;
        if (!zor::CountProtectedPageMarkers(buffer.data(), buffer.size(), [&] { ++finds; }) || finds != 26)
            __builtin_trap();
    } else if (!RecognisedFromFile(page)) {
        __builtin_trap();
    }
    return 0;
}
