// SPDX-License-Identifier: MIT
// The strong page's writer and reader. An input with an even first byte is a page of its own
// (parsed, restored and shown to the detector); with an odd first byte it is a content and a
// few edits: the written page must restore to the content and be recognised, and after the
// edits it must either restore to that same content or be refused with a message.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/detector.h"
#include "zor/page_parser.h"
#include "zor/page_writer.h"
#include "zor/restore.h"
#include "zor/site_access.h"
#include "zor/strong_key.h"

namespace {

constexpr std::string_view Password = "pw";

// One derivation for the whole run with a fixed salt and few iterations, so a crash reproduces.
const zor::TStrongKey& Key() {
    static const zor::TStrongKey key = zor::DeriveStrongKey(Password, 1, zor::TStrongSalt{});
    return key;
}

// One site for the whole run: its slot opens with the password.
const zor::TSiteKeys& Site() {
    static const zor::TSiteKeys site = zor::NewSite(Key(), "password");
    return site;
}

void CheckForeign(std::string page) {
    std::string original;
    const zor::TRestoreOutcome outcome = zor::RestoreFromPage(page, Password, original);
    if (outcome.Message.empty()) std::abort();
    if (outcome.Kind != zor::TRestoreKind::Restored && !original.empty()) std::abort();
    // The detector and the restore judge a page alike: a strong page opens, a damaged one does not.
    bool needsPassword = true;
    std::string message;
    const bool parsed = zor::ParseAnyProtectedPage(page, needsPassword, message);
    const zor::TDetectedFormat format =
        zor::DetectProtectedPage(reinterpret_cast<std::uint8_t*>(page.data()), page.size(), {});
    if (format == zor::TDetectedFormat::Strong && !parsed) std::abort();
    if (format == zor::TDetectedFormat::Damaged && parsed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        CheckForeign(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    FuzzedDataProvider input(data + 1, size - 1);
    zor::TProtectSettings settings;
    settings.Password = std::string(Password);
    settings.Format = zor::TPageFormat::Strong;
    settings.StrongSite = Site();
    settings.NewWindow = input.ConsumeBool();
    settings.Fullscreen = input.ConsumeBool();
    settings.InsertComments = input.ConsumeBool();
    settings.CommentsText = input.ConsumeRandomLengthString(64);
    if (settings.CommentsText.empty()) settings.InsertComments = false;
    const int edits = input.ConsumeIntegralInRange(0, 3);
    const std::string content = input.ConsumeRandomLengthString(8192);
    // A content that holds the trailer's text itself cannot be told from its add-ons; the
    // classic page shares that limit.
    if (content.find(zor::TrailerHead) != std::string::npos) return 0;

    std::string page = zor::ProtectToString(content, settings);
    if (zor::DetectProtectedPage(reinterpret_cast<std::uint8_t*>(page.data()), page.size(), {}) !=
        zor::TDetectedFormat::Strong) {
        std::abort();
    }
    std::string original;
    if (zor::RestoreFromPage(page, Password, original).Kind != zor::TRestoreKind::Restored || original != content) {
        std::abort();
    }
    for (int i = 0; i < edits && !page.empty(); ++i) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, page.size() - 1);
        page[at] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
    }
    const zor::TRestoreOutcome outcome = zor::RestoreFromPage(page, Password, original);
    if (outcome.Message.empty()) std::abort();
    if (outcome.Kind == zor::TRestoreKind::Restored && original != content)
        std::abort();  // sealed: never another content
    return 0;
}
