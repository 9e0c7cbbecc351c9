// SPDX-License-Identifier: MIT
#pragma once
// The strong page's prompt texts, one row per language.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace zor {

// Every text of the prompt. The page's script knows each by PromptTextKeys.
enum class TPromptText : std::size_t {
    Title,     // the page's title and heading
    Password,  // the field's label
    Open,      // the button
    Opening,   // the button while the key is derived
    Wrong,     // the live region's text after a wrong password
    Remember,  // the box that keeps the key on this device
    Link,      // said when a link cannot open the page by itself
    Insecure,  // the browser cannot decrypt here (plain http from another host)
    Changed,   // a key opened the page's key slot but not its content (or the page is not as written)
    Expired,   // a link whose slot has expired
    Framed,    // the link that opens a page framed by another site in its own window
    Blocked,   // shown until the page's first script runs: a site's policy blocks its scripts
    NoScript,  // shown without JavaScript; never needed by the script
    Count
};
inline constexpr std::size_t PromptTextCount = static_cast<std::size_t>(TPromptText::Count);

// The names of the texts in the page (its data-zor-text attributes and the script's table).
inline constexpr std::array<std::string_view, PromptTextCount> PromptTextKeys = {
    "title",    "password", "open",    "opening", "wrong",   "remember", "link",
    "insecure", "changed",  "expired", "framed",  "blocked", "noscript"};

// Whether the page's script may show a text: the others show only where no script runs, so the
// table of other languages leaves them out.
constexpr bool ShownByScript(TPromptText which) {
    return which != TPromptText::Blocked && which != TPromptText::NoScript;
}

struct TPromptLanguage {
    std::string_view Tag;  // BCP 47, as the page's lang attribute gives it
    bool RightToLeft = false;
    std::array<std::string_view, PromptTextCount> Texts;  // UTF-8

    std::string_view Text(TPromptText which) const { return Texts[static_cast<std::size_t>(which)]; }
};

// A tag for private use: "x-..." as a whole, or a language subtag from qaa to qtz, in any case.
// Such a tag names no row, by rule (the table refuses one when it is built), so that a test
// needing a language the prompt cannot speak uses one: "x-none".
constexpr bool IsPrivateUseTag(std::string_view tag) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (tag.size() >= 2 && lower(tag[0]) == 'x' && tag[1] == '-') return true;
    const std::string_view language = tag.substr(0, tag.find('-'));
    return language.size() == 3 && lower(language[0]) == 'q' && lower(language[1]) >= 'a' &&
           lower(language[1]) <= 't' && lower(language[2]) >= 'a' && lower(language[2]) <= 'z';
}

// Every language the prompt speaks, English first.
std::span<const TPromptLanguage> PromptLanguages();
const TPromptLanguage& EnglishPrompt();

}  // namespace zor
