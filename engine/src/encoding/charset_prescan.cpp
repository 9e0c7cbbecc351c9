// SPDX-License-Identifier: MIT
// The prescan for a charset that the content's own meta tag declares, as browsers run it before
// they parse a page. It walks the tags without building anything: comments, raw-text elements
// (scripts, styles, ...) and other tags' attributes are skipped, so a meta tag standing there
// does not count. It looks through the first 1024 bytes, and further while only elements that
// belong in a head have been seen, as Chromium does.
#include "encoding/charset_prescan.h"

#include <array>
#include <string>

#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"

namespace zor {

namespace {

constexpr std::size_t PrescanBytes = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = Lower(c);
    return lower;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (const std::string_view candidate : names) {
        if (name == candidate) return true;
    }
    return false;
}

// An encoding as the prescan takes it: UTF-16 is read as UTF-8 (the bytes could not have been
// seen otherwise) and x-user-defined as windows-1252.
std::string_view KnownEncoding(std::string_view label) {
    const std::string_view encoding = EncodingForLabel(label);
    if (Utf16OrderOf(encoding) != TUtf16Order::None) return "utf-8";
    if (encoding == "x-user-defined") return FallbackContentEncoding;
    return encoding;
}

// The charset named in a meta tag's content attribute ("text/html; charset=koi8-r").
std::string_view CharsetInContent(std::string_view content) {
    std::size_t at = 0;
    for (;;) {
        std::size_t found = std::string_view::npos;
        for (std::size_t i = at; i + 7 <= content.size(); ++i) {
            if (StartsWithNoCase(content.substr(i), "charset")) {
                found = i;
                break;
            }
        }
        if (found == std::string_view::npos) return {};
        at = found + 7;
        while (at < content.size() && IsBlank(content[at])) ++at;
        if (at < content.size() && content[at] == '=') break;
    }
    ++at;
    while (at < content.size() && IsBlank(content[at])) ++at;
    if (at == content.size()) return {};
    const char quote = content[at];
    if (quote == '"' || quote == '\'') {
        const std::size_t close = content.find(quote, at + 1);
        if (close == std::string_view::npos) return {};
        return content.substr(at + 1, close - at - 1);
    }
    std::size_t end = at;
    while (end < content.size() && !IsBlank(content[end]) && content[end] != ';' && content[end] != '"' &&
           content[end] != '\'') {
        ++end;
    }
    return content.substr(at, end - at);
}

struct TAttribute {
    std::string_view Name;
    std::string_view Value;
};

// The text with what the walk has learnt about it: once a quote found no closing one, no later
// quote of that kind can find one either, so the text is not searched to its end again.
struct TPrescanText {
    std::string_view Text;
    bool UnclosedDouble = false;
    bool UnclosedSingle = false;

    std::size_t ClosingQuote(char quote, std::size_t from) {
        bool& unclosed = quote == '"' ? UnclosedDouble : UnclosedSingle;
        if (unclosed) return std::string_view::npos;
        const std::size_t close = Text.find(quote, from);
        unclosed = close == std::string_view::npos;
        return close;
    }
};

// One attribute at `at` (blanks and slashes before it skipped); false when none stands there.
bool ReadAttribute(TPrescanText& prescan, std::size_t& at, TAttribute& attribute) {
    const std::string_view text = prescan.Text;
    std::size_t p = at;
    while (p < text.size() && (IsBlank(text[p]) || text[p] == '/')) ++p;
    if (p == text.size() || text[p] == '>') return false;
    const std::size_t nameStart = p++;
    while (p < text.size() && !IsBlank(text[p]) && text[p] != '/' && text[p] != '>' && text[p] != '=') ++p;
    attribute = {text.substr(nameStart, p - nameStart), {}};
    std::size_t q = p;
    while (q < text.size() && IsBlank(text[q])) ++q;
    if (q < text.size() && text[q] == '=') {
        ++q;
        while (q < text.size() && IsBlank(text[q])) ++q;
        const std::size_t close = q < text.size() && (text[q] == '"' || text[q] == '\'')
                                      ? prescan.ClosingQuote(text[q], q + 1)
                                      : std::string_view::npos;
        if (close != std::string_view::npos) {
            attribute.Value = text.substr(q + 1, close - q - 1);
            p = close + 1;
        } else {
            // Unquoted, or a quote that is never closed: up to the next blank or ">".
            std::size_t end = q;
            while (end < text.size() && !IsBlank(text[end]) && text[end] != '>') ++end;
            attribute.Value = text.substr(q, end - q);
            p = end;
        }
    }
    at = p;
    return true;
}

// The position of "</name" followed by a blank, "/" or ">", from `from` on; npos when none.
std::size_t FindEndTag(std::string_view text, std::size_t from, std::string_view name) {
    for (std::size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
        const std::size_t after = at + 2 + name.size();
        if (after < text.size() && StartsWithNoCase(text.substr(at + 2), name) &&
            (IsBlank(text[after]) || text[after] == '/' || text[after] == '>')) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The charset that one meta tag's attributes declare, or empty.
std::string_view MetaCharset(TPrescanText& prescan, std::size_t& at) {
    std::array<std::string, 3> seen;  // http-equiv, charset, content: each counts only once
    std::size_t seenCount = 0;
    std::string_view charset;
    bool pragma = false;
    bool fromContent = false;
    TAttribute attribute;
    while (ReadAttribute(prescan, at, attribute)) {
        const std::string name = LowerCase(attribute.Name);
        bool repeated = false;
        for (std::size_t i = 0; i < seenCount; ++i) repeated = repeated || seen[i] == name;
        if (repeated) continue;
        if (name == "http-equiv") {
            if (LowerCase(attribute.Value) == "content-type") pragma = true;
        } else if (name == "charset") {
            if (charset.empty()) {
                charset = KnownEncoding(attribute.Value);
                fromContent = false;
            }
        } else if (name == "content") {
            if (charset.empty()) {
                charset = KnownEncoding(CharsetInContent(attribute.Value));
                fromContent = true;
            }
        } else {
            continue;
        }
        seen[seenCount++] = name;
    }
    if (charset.empty() || (fromContent && !pragma)) return {};
    return charset;
}

}  // namespace

std::string PrescanCharset(std::string_view text) {
    TPrescanText prescan{text};
    bool inHead = true;
    std::size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string_view::npos || (!inHead && at >= PrescanBytes)) return {};
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = text.find("-->", at + 2);
            if (at == std::string_view::npos) return {};
            at += 3;
            continue;
        }
        const bool end = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameStart = end ? 2 : 1;
        if (rest.size() <= nameStart || !IsAsciiLetter(rest[nameStart])) {
            // "<!DOCTYPE", "<?xml", "</ >": up to the next ">"; a lone "<": nothing.
            if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '/' || rest[1] == '?')) {
                at = text.find('>', at + 1);
                if (at == std::string_view::npos) return {};
            }
            ++at;
            continue;
        }
        std::size_t nameEnd = nameStart + 1;
        while (nameEnd < rest.size() && !IsBlank(rest[nameEnd]) && rest[nameEnd] != '/' && rest[nameEnd] != '>') {
            ++nameEnd;
        }
        const std::string name = LowerCase(rest.substr(nameStart, nameEnd - nameStart));
        at += nameEnd;

        if (!end && name == "meta") {
            const std::string_view charset = MetaCharset(prescan, at);
            if (!charset.empty()) return std::string(charset);
        } else {
            TAttribute skipped;
            while (ReadAttribute(prescan, at, skipped)) {
            }
        }

        const bool headElement =
            OneOf(name, {"script", "noscript", "style", "link", "meta", "object", "title", "base"});
        if (!headElement && (end || (name != "html" && name != "head"))) inHead = false;
        if (end) continue;
        if (name == "plaintext") return {};
        if (OneOf(name, {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"})) {
            at = FindEndTag(text, at, name);
            if (at == std::string_view::npos) return {};
        }
    }
}

}  // namespace zor
