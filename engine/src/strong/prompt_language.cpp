// SPDX-License-Identifier: MIT
// Which language a strong page's prompt is written in, and texts made safe to stand in it.
#include "zor/prompt_language.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "encoding/utf8.h"
#include "zor/prompt_languages.h"

namespace zor {

namespace {

// Picks the prompt's language and turns free text into HTML for the prompt. ChoosePromptLanguage
// takes a tag the caller chose, or else the one ContentLanguageTag reads from the content's html
// element, and FindPromptLanguage matches it against the table behind PromptLanguages. Nothing
// here keeps state, and the returned pointers lead into that table, with null meaning that no row
// fits. PromptOwnTextProblem judges a text and HtmlText escapes it; neither calls the other, so a
// caller that needs both the limits and the escaping has to call both.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Folds ASCII letters only; other bytes must be equal. The sizes are compared first because
// std::equal reads as many characters of `b` as `a` has.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A BCP 47 tag's shape: a language subtag of 2 to 8 letters, then subtags of 1 to 8 letters or digits.
bool IsWellFormedTag(std::string_view tag) {
    std::size_t from = 0;
    for (bool first = true;; first = false) {
        // With no dash left, npos as the length makes `part` the whole rest of the tag.
        const std::size_t dash = tag.find('-', from);
        const std::string_view part = tag.substr(from, dash == std::string_view::npos ? dash : dash - from);
        // The empty part covers "", "-de", "de-" and "de--AT" alike. For "de-", `from` ends up
        // equal to the tag's size, where substr still gives an empty view instead of throwing.
        if (part.empty() || part.size() > 8 || (first && part.size() < 2)) return false;
        for (const char c : part) {
            // Digits are allowed from the second subtag on: "es-419" passes, "e1" does not.
            if (!IsAsciiLetter(c) && (first || !IsAsciiDigit(c))) return false;
        }
        if (dash == std::string_view::npos) return true;
        from = dash + 1;
    }
}

// A tag without a dash is returned whole, since find then gives npos.
std::string_view LanguageSubtag(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// The position after the comment, doctype or other markup declaration starting at `at` ("<!").
std::size_t SkipDeclaration(std::string_view text, std::size_t at) {
    // A comment may hold '>' and even a whole html tag, so only "-->" ends it, while the other
    // declarations end at the first '>'.
    if (text.substr(at, 4) == "<!--") {
        const std::size_t end = text.find("-->", at + 4);
        // An unclosed comment swallows the rest of the text, and the caller's next search for '<'
        // then finds nothing and stops.
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    const std::size_t end = text.find('>', at);
    return end == std::string_view::npos ? text.size() : end + 1;
}

// The value of attribute `name` in the tag whose attributes start at `at`, read as a browser
// reads them; "" when the tag has no such attribute.
std::string AttributeValue(std::string_view text, std::size_t at, std::string_view name) {
    while (at < text.size()) {
        while (at < text.size() && (IsHtmlSpace(text[at]) || text[at] == '/')) ++at;
        // The end of the tag, or of a text cut off inside it, means the attribute was not found.
        if (at >= text.size() || text[at] == '>') return {};
        const std::size_t nameStart = at;
        // A '=' in first place belongs to the name. The character at `nameStart` is therefore
        // always consumed, which keeps the outer loop moving on input such as "<html =>".
        while (at < text.size() && !IsHtmlSpace(text[at]) && text[at] != '/' && text[at] != '>' &&
               (text[at] != '=' || at == nameStart)) {
            ++at;
        }
        const std::string_view attribute = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsHtmlSpace(text[at])) ++at;
        // Stays empty for an attribute without '=', so a bare `lang` reads the same as a missing
        // one.
        std::string_view value;
        if (at < text.size() && text[at] == '=') {
            ++at;
            while (at < text.size() && IsHtmlSpace(text[at])) ++at;
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const char quote = text[at++];
                // For an unclosed quote, find gives npos and min turns it into the text's size:
                // the value runs to the end. `at` then becomes one past the size, which the loop
                // conditions take as finished without reading there.
                const std::size_t end = std::min(text.find(quote, at), text.size());
                value = text.substr(at, end - at);
                at = end + 1;
            } else {
                // An unquoted value ends at a space or '>', not at '/', so `lang=de/>` gives
                // "de/".
                const std::size_t start = at;
                while (at < text.size() && !IsHtmlSpace(text[at]) && text[at] != '>') ++at;
                value = text.substr(start, at - start);
            }
        }
        // The first attribute of that name wins and later duplicates are not reached. The
        // comparison comes after the value has been read, because an attribute that does not match
        // must be stepped over together with its value; otherwise `title="lang=de"` would be read
        // as a `lang`.
        if (SameLetters(attribute, name)) {
            while (!value.empty() && IsHtmlSpace(value.front())) value.remove_prefix(1);
            while (!value.empty() && IsHtmlSpace(value.back())) value.remove_suffix(1);
            return std::string(value);
        }
    }
    return {};
}

// Writes the code point as a hexadecimal reference, for example 0xE9 as "&#xE9;".
void AppendReference(std::string& out, std::uint32_t point) {
    char reference[16];
    // At most "&#x10FFFF;": the buffer always holds it.
    static_cast<void>(std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(point)));
    out += reference;
}

}  // namespace

// Compares only the language subtags, ignoring case, so "de-AT" and "DE" both find the row "de".
// The row's own tag is cut as well, which lets "zh" find "zh-Hans". The first matching row in
// table order is returned.
const TPromptLanguage* FindPromptLanguage(std::string_view tag) {
    // An empty tag is not well formed and ends here too. ChoosePromptLanguage relies on that when
    // the content names no language.
    if (IsPrivateUseTag(tag) || !IsWellFormedTag(tag)) return nullptr;
    for (const TPromptLanguage& language : PromptLanguages()) {
        if (SameLetters(LanguageSubtag(language.Tag), LanguageSubtag(tag))) return &language;
    }
    return nullptr;
}

// Sorts views of the tags and not the rows, because the table's own order matters: EnglishPrompt
// takes its first row.
std::string KnownPromptLanguageTags() {
    std::vector<std::string_view> sorted;
    for (const TPromptLanguage& language : PromptLanguages()) sorted.push_back(language.Tag);
    std::sort(sorted.begin(), sorted.end());
    std::string tags;
    for (const std::string_view tag : sorted) {
        if (!tags.empty()) tags += ", ";
        tags += tag;
    }
    return tags;
}

// Returns the `lang` value of the first html start tag as written, without checking that it is a
// language tag; FindPromptLanguage does that.
std::string ContentLanguageTag(std::string_view content) {
    // The loop has no step of its own, so a branch that goes on must move `at` forward, or the
    // same '<' would be found forever.
    for (std::size_t at = content.find('<'); at != std::string_view::npos; at = content.find('<', at)) {
        if (content.substr(at, 2) == "<!") {
            // Passing over whole comments keeps an html tag that was commented out from deciding
            // the language.
            at = SkipDeclaration(content, at);
            continue;
        }
        // One for '<' and four for "html": the character here tells whether the name ends.
        // "<html>" and "<html lang=..." pass, "<htmlx>" does not.
        const std::size_t after = at + 5;
        if (after < content.size() && SameLetters(content.substr(at + 1, 4), "html") &&
            (IsHtmlSpace(content[after]) || content[after] == '>' || content[after] == '/')) {
            // The first html tag settles the answer: without a `lang` the result is "", and no
            // later tag is tried.
            return AttributeValue(content, after, "lang");
        }
        // Moves one character and not to the tag's '>', so that a '<' standing inside other markup
        // is still examined.
        ++at;
    }
    return {};
}

const TPromptLanguage* ChoosePromptLanguage(std::string_view chosenTag, std::string_view content) {
    // A chosen tag that matches no row gives null and does not fall back to the content's
    // language, so the caller can tell a bad choice from an absent one.
    if (!chosenTag.empty()) return FindPromptLanguage(chosenTag);
    return FindPromptLanguage(ContentLanguageTag(content));
}

// Returns "" for a text that may be used, or else a phrase without a subject, which the caller
// completes with the name of what it checked. An empty text passes.
std::string PromptOwnTextProblem(std::string_view text) {
    std::size_t characters = 0;
    // Next moves `at` past one character, so this counts code points and not bytes: "é" is two
    // bytes but one character.
    for (std::size_t at = 0; at < text.size(); ++characters) {
        if (utf8::Next(text, at) < 0) return "is not UTF-8 text";
    }
    if (characters > PromptOwnTextMaxLength) {
        return "is longer than " + std::to_string(PromptOwnTextMaxLength) + " characters";
    }
    return {};
}

// Lets a short list of ASCII characters through and writes the rest as numeric references: "<b>"
// becomes "&#x3C;b&#x3E;". An '&' is escaped as well, so a reference typed in the input shows as
// it was typed. With `keepLineBreaks` the result holds br tags and suits element content, not an
// attribute value.
std::string HtmlText(std::string_view text, bool keepLineBreaks) {
    std::string out;
    // Only a starting size: references are longer than the characters they replace, and the string
    // grows as needed.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\r' || text[at] == '\n') {
            // CR LF counts as one break; taken singly, its two characters would give two.
            at += text.substr(at, 2) == "\r\n" ? std::size_t{2} : std::size_t{1};
            out += keepLineBreaks ? "<br>" : " ";
            continue;
        }
        const std::int32_t point = utf8::Next(text, at);
        const char c = static_cast<char>(point);
        // The range test must come first: `c` is a narrowed copy and means the character only for
        // ASCII. Code point 0x141, for instance, could narrow to 'A' and pass as a letter.
        if (point >= 0 && point < 0x80 &&
            (IsAsciiLetter(c) || IsAsciiDigit(c) ||
             std::string_view(" .,:;!?()-_/").find(c) != std::string_view::npos)) {
            out += c;
        } else if (point < 0 || point == 0 || (point < 0x20 && point != '\t') || (point >= 0x7F && point < 0xA0)) {
            // Not text, and a reference to a C1 control would show a windows-1252 letter instead.
            AppendReference(out, 0xFFFD);
        } else {
            // Reached by a tab, the ASCII signs not listed above, and characters from U+00A0 up.
            AppendReference(out, static_cast<std::uint32_t>(point));
        }
    }
    return out;
}

}  // namespace zor
