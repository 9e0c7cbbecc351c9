// SPDX-License-Identifier: MIT
// Restoring from untrusted pages: the input is either a page of its own (first byte even) or
// a list of edits applied to a real protected page (first byte odd), so that the fuzzer also
// reaches the deciphering and the trailer check behind a well-formed script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/page_parser.h"
#include "zor/page_writer.h"
#include "zor/restore.h"
#include "zor/text_writer.h"

namespace {

constexpr std::string_view Password = "pw";

// A page written with a fixed key seed, so that every run sees the same one and a crash reproduces.
std::string PageWithFixedSeed(const zor::TProtectSettings& settings, const zor::TKey& seed, std::string_view file) {
    zor::TKey key = seed;
    if (!settings.OnlyCrypt) zor::MixPassword(key, seed, settings.Password);
    static zor::TContentBuffer buffer{};
    file.copy(reinterpret_cast<char*>(buffer.data()), file.size());
    const auto n =
        static_cast<std::size_t>(zor::AppendAddOns(buffer, static_cast<std::int32_t>(file.size()), settings));
    const std::int32_t checksum = zor::EncipherContent(buffer.data(), n, key);
    zor::TStringSink sink;
    zor::TBufferedWriter writer(sink);
    zor::StartProtectedPage(writer);
    zor::FinishProtectedPage(writer, buffer.data(), n, seed, checksum, settings);
    writer.Flush();
    return sink.Text;
}

const std::string& RealPage(bool onlyCrypt) {
    static const std::string pages[2] = {
        [] {
            zor::TProtectSettings settings;
            settings.Password = std::string(Password);
            settings.InsertComments = true;
            settings.CommentsText = "hi";
            zor::TKey seed{};
            for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i * 7);
            return PageWithFixedSeed(settings, seed, "<html><body>fuzz</body></html>");
        }(),
        [] {
            zor::TProtectSettings settings;
            settings.OnlyCrypt = true;
            zor::TKey seed{};
            for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(254 - i);
            return PageWithFixedSeed(settings, seed, "<p>only crypt</p>");
        }(),
    };
    return pages[onlyCrypt ? 1 : 0];
}

// Edits of four bytes each: operation, position (two bytes, scaled over the page), value.
std::string Mutated(const std::uint8_t* data, std::size_t size, bool onlyCrypt) {
    std::string page = RealPage(onlyCrypt);
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        if (page.empty()) break;
        const std::size_t position = (static_cast<std::size_t>(data[i + 1] << 8 | data[i + 2]) * page.size()) >> 16;
        const char value = static_cast<char>(data[i + 3]);
        switch (data[i] % 5) {
            case 0:
                page[position] = value;
                break;
            case 1:
                page.erase(position, 1 + data[i + 3] % 64);
                break;
            case 2:
                page.insert(position, 1 + data[i + 3] % 8, value);
                break;
            case 3:
                page.resize(position);
                break;
            default:
                page.insert(position, "\"\r\n\t + \"");
                break;
        }
    }
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string page;
    if (data[0] % 2 == 0) {
        page.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        page = Mutated(data + 1, size - 1, (data[0] & 2) != 0);
    }
    // Exactly the page's bytes on the heap, so that a read past its end is caught.
    auto* copy = static_cast<char*>(std::malloc(page.size() + 1));
    page.copy(copy, page.size());
    const std::string_view view(copy, page.size());

    std::string original;
    const zor::TRestoreOutcome outcome = zor::RestoreFromPage(view, Password, original);
    if (outcome.Message.empty()) std::abort();  // every outcome explains itself
    if (outcome.Kind == zor::TRestoreKind::Restored && original.size() > zor::ContentBufferSize) std::abort();
    if (outcome.Kind != zor::TRestoreKind::Restored && !original.empty()) std::abort();
    (void)zor::PageIsOnlyCrypt(view);
    std::free(copy);
    return 0;
}
