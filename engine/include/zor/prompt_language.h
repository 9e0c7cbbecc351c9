// SPDX-License-Identifier: MIT
#pragma once
// The strong page's prompt in the visitor's language: the rule that picks the language a page
// is written in (among the rows of zor/prompt_languages.h), and the owner's own words in place
// of the built-in ones.
#include <cstddef>
#include <string>
#include <string_view>

#include "zor/prompt_languages.h"

namespace zor {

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
