// SPDX-License-Identifier: MIT
// The hashes of the strong page's scripts, taken from the page's own markup filled in.
#include "zor/strong_page_scripts.h"

#include <algorithm>

#include "strong/strong_prompt.h"
#include "zor/addons.h"
#include "zor/settings.h"
#include "zor/sha256.h"
#include "zor/strong_crypto.h"

namespace zor {

namespace {

constexpr std::string_view ScriptStart = "<script>";
constexpr std::string_view ScriptEnd = "</script>";

// A script's text as the HTML parser gives it: CR LF and a lone CR become LF.
std::string ParsedText(std::string_view text) {
    std::string parsed;
    parsed.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            parsed += text[at];
            continue;
        }
        parsed += '\n';
        if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
    }
    return parsed;
}

std::string HashOf(std::string_view script) {
    const TSha256Digest digest = Sha256(ParsedText(script));
    return Base64Encode(digest.data(), digest.size());
}

}  // namespace

std::vector<std::string> InlineScriptHashes(std::string_view page) {
    std::vector<std::string> hashes;
    for (std::size_t at = page.find(ScriptStart); at != std::string_view::npos; at = page.find(ScriptStart, at)) {
        at += ScriptStart.size();
        const std::size_t end = page.find(ScriptEnd, at);
        if (end == std::string_view::npos) break;
        hashes.push_back(HashOf(page.substr(at, end - at)));
        at = end + ScriptEnd.size();
    }
    return hashes;
}

std::vector<std::string> StrongPageScriptHashes() {
    // The page's options stand in its attributes and data blocks: any page shows every script.
    const TProtectSettings settings;
    std::vector<std::string> hashes = InlineScriptHashes(StrongPageStart(settings, {}, "utf-8") + StrongPageFinish());
    // The add-ons' scripts in the content, shown by the page's own script.
    for (std::string_view script : StrongAddOnScripts()) hashes.push_back(HashOf(script));
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

}  // namespace zor
