// SPDX-License-Identifier: MIT
// The strong page's markup read token by token, as far as telling where things stand needs: a
// comment, a tag with its quoted attributes, an element whose content is raw text, plain text.
#include "strong/strong_page_structure.h"

#include <algorithm>
#include <array>
#include <string>

namespace zor {

namespace {

constexpr std::string_view PageStart = "<!DOCTYPE html>";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Version 5's prompt in every language, between </main> and the header's element.
constexpr std::string_view TextsBlockStart = "<script type=\"application/json\" id=\"zor-texts\">";
constexpr std::string_view UnlockFormId = "id=\"zor-unlock\"";

// What a browser with scripting on reads as raw text up to the element's end tag.
constexpr std::array<std::string_view, 9> RawTextElements = {"script", "style",   "textarea", "title",   "xmp",
                                                             "iframe", "noembed", "noframes", "noscript"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - std::min(at, text.size()) < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (Lower(text[at + k]) != word[k]) return false;
    }
    return true;
}

// The end tag of `name` at or after `from` (its '<'), or npos.
std::size_t FindEndTag(std::string_view text, std::size_t from, std::string_view name) {
    for (std::size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
        const std::size_t after = at + 2 + name.size();
        if (StartsWithNoCase(text, at + 2, name) && after < text.size() &&
            (IsTagSpace(text[after]) || text[after] == '/' || text[after] == '>'))
            return at;
    }
    return std::string_view::npos;
}

struct TToken {
    enum class TKind { Text, StartTag, EndTag, Comment, Doctype };
    TKind Kind = TKind::Text;
    std::string Name;  // a tag's name in lower case
    std::size_t Start = 0;
    std::size_t End = 0;     // after the token, and after the content and end tag of a raw text element
    std::size_t TagEnd = 0;  // after a start tag's '>'
};

class TMarkupReader {
public:
    TMarkupReader(std::string_view text, std::size_t at) : Text(text), At(at) {}

    // False at the text's end, and where the text ends inside a token (Cut() then tells).
    bool Next(TToken& token) {
        token = TToken{};
        token.Start = At;
        if (At >= Text.size()) return false;
        if (Text[At] != '<') return TakeText(token, Text.find('<', At));
        if (Text.compare(At, 4, "<!--") == 0) return TakeComment(token);
        if (StartsWithNoCase(Text, At, "<!doctype")) return TakeUpTo(token, TToken::TKind::Doctype, '>');
        if (Text.compare(At, 2, "<!") == 0 || Text.compare(At, 2, "<?") == 0)
            return TakeUpTo(token, TToken::TKind::Comment, '>');
        if (Text.compare(At, 2, "</") == 0) {
            if (At + 2 < Text.size() && IsLetter(Text[At + 2])) return TakeTag(token, TToken::TKind::EndTag, At + 2);
            return TakeUpTo(token, TToken::TKind::Comment, '>');
        }
        if (At + 1 < Text.size() && IsLetter(Text[At + 1])) return TakeTag(token, TToken::TKind::StartTag, At + 1);
        return TakeText(token, Text.find('<', At + 1));
    }

    bool Cut() const { return EndsInside; }

private:
    bool Ended() {
        EndsInside = true;
        At = Text.size();
        return false;
    }

    bool TakeText(TToken& token, std::size_t end) {
        At = end == std::string_view::npos ? Text.size() : end;
        token.Kind = TToken::TKind::Text;
        token.End = At;
        return true;
    }

    // "<!--" up to "-->"; "<!-->" and "<!--->" end where they stand.
    bool TakeComment(TToken& token) {
        std::size_t end = std::string_view::npos;
        if (Text.compare(At + 4, 1, ">") == 0) {
            end = At + 5;
        } else if (Text.compare(At + 4, 2, "->") == 0) {
            end = At + 6;
        } else if (const std::size_t close = Text.find("-->", At + 4); close != std::string_view::npos) {
            end = close + 3;
        }
        if (end == std::string_view::npos) return Ended();
        token.Kind = TToken::TKind::Comment;
        At = token.End = end;
        return true;
    }

    bool TakeUpTo(TToken& token, TToken::TKind kind, char last) {
        const std::size_t end = Text.find(last, At);
        if (end == std::string_view::npos) return Ended();
        token.Kind = kind;
        At = token.End = end + 1;
        return true;
    }

    // A tag from its name at `nameStart`: the name, the attributes (a quoted value may hold '>'),
    // then for a raw text element its content and end tag.
    bool TakeTag(TToken& token, TToken::TKind kind, std::size_t nameStart) {
        std::size_t at = nameStart;
        while (at < Text.size() && !IsTagSpace(Text[at]) && Text[at] != '/' && Text[at] != '>')
            token.Name += Lower(Text[at++]);
        for (;;) {
            while (at < Text.size() && (IsTagSpace(Text[at]) || Text[at] == '/')) ++at;
            if (at >= Text.size()) return Ended();
            if (Text[at] == '>') break;
            // An attribute's name; an '=' that starts one is part of it.
            const std::size_t nameFrom = at;
            while (at < Text.size() && !IsTagSpace(Text[at]) && Text[at] != '/' && Text[at] != '>' &&
                   (Text[at] != '=' || at == nameFrom))
                ++at;
            while (at < Text.size() && IsTagSpace(Text[at])) ++at;
            if (at >= Text.size() || Text[at] != '=') continue;
            ++at;
            while (at < Text.size() && IsTagSpace(Text[at])) ++at;
            if (at >= Text.size()) return Ended();
            if (Text[at] == '"' || Text[at] == '\'') {
                const std::size_t close = Text.find(Text[at], at + 1);
                if (close == std::string_view::npos) return Ended();
                at = close + 1;
            } else {
                while (at < Text.size() && !IsTagSpace(Text[at]) && Text[at] != '>') ++at;
            }
        }
        token.Kind = kind;
        token.TagEnd = at + 1;
        At = token.End = at + 1;
        if (kind != TToken::TKind::StartTag) return true;
        if (token.Name == "plaintext") {
            At = token.End = Text.size();  // the rest is text
            return true;
        }
        if (std::find(RawTextElements.begin(), RawTextElements.end(), token.Name) == RawTextElements.end()) return true;
        const std::size_t close = FindEndTag(Text, At, token.Name);
        if (close == std::string_view::npos) return Ended();
        const std::size_t closeEnd = Text.find('>', close);
        if (closeEnd == std::string_view::npos) return Ended();
        At = token.End = closeEnd + 1;
        return true;
    }

    std::string_view Text;
    std::size_t At;
    bool EndsInside = false;
};

bool TakeLineEnd(std::string_view text, std::size_t& at) {
    if (text.compare(at, 2, "\r\n") == 0) {
        at += 2;
        return true;
    }
    if (text.compare(at, 1, "\n") == 0) {
        at += 1;
        return true;
    }
    return false;
}

bool IsBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), IsTagSpace); }

}  // namespace

std::size_t StrongHeaderPlace(std::string_view text, std::size_t gapAt) {
    // An editor may have put a byte order mark before it, which browsers read past.
    const std::size_t start = text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    if (text.substr(start).substr(0, PageStart.size()) != PageStart) return std::string_view::npos;
    int html = 0, head = 0, body = 0, main = 0;
    bool unlockForm = false;
    TMarkupReader reader(text, start + PageStart.size());
    for (TToken token; reader.Next(token);) {
        if (token.End > gapAt) return std::string_view::npos;
        if (token.Kind == TToken::TKind::Doctype) return std::string_view::npos;
        if (token.Kind == TToken::TKind::StartTag) {
            html += token.Name == "html" ? 1 : 0;
            head += token.Name == "head" ? 1 : 0;
            body += token.Name == "body" ? 1 : 0;
            main += token.Name == "main" ? 1 : 0;
            if (token.Name == "form" && main == 1 &&
                text.substr(token.Start, token.TagEnd - token.Start).find(UnlockFormId) != std::string_view::npos)
                unlockForm = true;
            continue;
        }
        if (token.Kind != TToken::TKind::EndTag || token.Name != "main") continue;
        if (html != 1 || head != 1 || body != 1 || main != 1 || !unlockForm) return std::string_view::npos;
        std::size_t place = token.End;
        if (!TakeLineEnd(text, place)) return std::string_view::npos;
        if (text.compare(place, TextsBlockStart.size(), TextsBlockStart) == 0) {
            const std::size_t close = FindEndTag(text, place + TextsBlockStart.size(), "script");
            if (close == std::string_view::npos || text.compare(close, 9, "</script>") != 0)
                return std::string_view::npos;
            place = close + 9;
            if (!TakeLineEnd(text, place)) return std::string_view::npos;
        }
        return place < gapAt ? place : std::string_view::npos;
    }
    return std::string_view::npos;
}

TStrongPageEnd StrongPageEndAt(std::string_view text, std::size_t sealedEnd, bool inBlock) {
    // The sealed text stands in a script element (its string or its data block): its end tag first.
    const std::size_t close = FindEndTag(text, sealedEnd, "script");
    if (close == std::string_view::npos) return TStrongPageEnd::Cut;
    const std::size_t closeEnd = text.find('>', close);
    if (closeEnd == std::string_view::npos) return TStrongPageEnd::Cut;
    TMarkupReader reader(text, closeEnd + 1);
    TToken token;
    if (inBlock) {
        // Up to the unlocking script, what stands is the parser's to judge (a damaged page).
        bool unlocking = false;
        while (!unlocking && reader.Next(token)) {
            unlocking = token.Kind == TToken::TKind::StartTag && token.Name == "script" &&
                        text.substr(token.Start, token.TagEnd - token.Start).find('=') == std::string_view::npos;
        }
        if (!unlocking) return TStrongPageEnd::Cut;
    }
    // After it, the page's end and nothing else.
    bool bodyEnded = false;
    bool htmlEnded = false;
    while (reader.Next(token)) {
        if (token.Kind == TToken::TKind::Text && IsBlankText(text.substr(token.Start, token.End - token.Start)))
            continue;
        if (token.Kind == TToken::TKind::EndTag && token.Name == "body" && !bodyEnded) {
            bodyEnded = true;
            continue;
        }
        if (token.Kind == TToken::TKind::EndTag && token.Name == "html" && bodyEnded && !htmlEnded) {
            htmlEnded = true;
            continue;
        }
        return TStrongPageEnd::Other;
    }
    return htmlEnded && !reader.Cut() ? TStrongPageEnd::Whole : TStrongPageEnd::Cut;
}

}  // namespace zor
