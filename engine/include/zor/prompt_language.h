#pragma once
// SPDX-License-Identifier: MIT
// The strong page's prompt in the visitor's language: one row of texts per language, the rule
// that picks the language a page is written in, and the owner's own words in place of the
// built-in ones.
#include <array>
#include <cstddef>
#include <span>
#include <string>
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
    NoScript,  // shown without JavaScript; never needed by the script
    Count
};
inline constexpr std::size_t PromptTextCount = static_cast<std::size_t>(TPromptText::Count);

// The names of the texts in the page (its data-zor-text attributes and the script's table).
inline constexpr std::array<std::string_view, PromptTextCount> PromptTextKeys = {
    "title", "password", "open", "opening", "wrong", "remember", "link", "insecure", "noscript"};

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

// The row for a BCP 47 tag, matched on its language subtag whatever the case ("de-AT" and
// "DE" give German, "zh-CN" Chinese); nullptr for a tag that is not well formed, for private
// use or not known.
const TPromptLanguage* FindPromptLanguage(std::string_view tag);

// "ar, de, en, ..." in alphabetical order, for messages.
std::string KnownPromptLanguageTags();

// The lang attribute of the content's <html> element, "" when it has none.
std::string ContentLanguageTag(std::string_view content);

// The language a page is written in: the chosen tag when there is one (nullptr when unknown),
// else the content's own language when the prompt speaks it; nullptr leaves the choice to the
// visitor's browser.
const TPromptLanguage* ChoosePromptLanguage(std::string_view chosenTag, std::string_view content);

// The owner's words: plain UTF-8 text of at most this many characters.
inline constexpr std::size_t PromptOwnTextMaxLength = 500;

// "" when `text` may stand in the prompt, else why not.
std::string PromptOwnTextProblem(std::string_view text);

// `text` (UTF-8) as HTML that shows exactly its characters and is itself pure ASCII: every
// character but letters, digits, blank and a few harmless signs becomes a character reference.
// Line breaks become <br> when `keepLineBreaks`, else blanks.
std::string HtmlText(std::string_view text, bool keepLineBreaks = false);

}  // namespace zor
