// SPDX-License-Identifier: MIT
#include "page_words.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace zor::cli {

namespace {

// A word is kept as its first bytes: a long run of Base64 is no sentence anyway.
constexpr std::size_t LongestWord = 64;
// Of a tag, the bytes its name can be read from.
constexpr std::size_t TagHead = 32;
// The longest character reference read ("&#x10FFFF;" and the longest names taken).
constexpr std::size_t LongestReference = 10;

// Compares plain ASCII ranges, so the answer does not depend on the locale. Bytes from 0x80 up are
// no letters here; Byte takes them into words by a test of its own.
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Bytes beyond ASCII pass unchanged, so words that differ only in the case of an accented letter
// stay different words.
char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); }

// Elements that flow within a sentence: their tags part neither words nor sentences.
constexpr std::array<std::string_view, 26> InlineElements = {
    "a",    "abbr", "b", "bdi",  "bdo",   "cite", "code",   "data", "dfn", "em",   "font", "i",   "kbd",
    "mark", "q",    "s", "samp", "small", "span", "strong", "sub",  "sup", "time", "u",    "var", "wbr"};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character a reference's text (between '&' and ';') stands for; 0 for none known.
std::uint32_t ReferenceCharacter(std::string_view name) {
    // A lone "#" is too short for this branch, matches no name below and so gives 0.
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        std::uint32_t value = 0;
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        for (const char c : digits) {
            const int digit = hex ? HexValue(c) : (IsDigit(static_cast<unsigned char>(c)) ? c - '0' : -1);
            if (digit < 0) return 0;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            // Checked after each digit: value is at most 0x10FFFF before the next step, and
            // 0x10FFFF * 16 + 15 still fits in 32 bits, so no number of digits can wrap round into
            // a valid character.
            if (value > 0x10FFFF) return 0;
        }
        return value;
    }
    // Names are matched by exact case. nbsp is given as a plain space so that it parts words, as
    // Character does for 0xA0.
    static constexpr std::pair<std::string_view, std::uint32_t> Named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    for (const auto& [known, c] : Named) {
        if (name == known) return c;
    }
    return 0;
}

}  // namespace

TPageWords::TPageWords(TReading reading, std::function<void(std::string_view word)> onWord)
    : Reading(reading), OnWord(std::move(onWord)) {}

// Reads one byte at a time; the state and the half-read buffers are members, so a piece may end
// inside a tag, a reference or an escape. A state that meets a byte not its own returns to Text
// and steps i back, so that the byte is read again as text. At i == 0 the unsigned index wraps and
// the loop's ++i brings it back to 0.
void TPageWords::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (State) {
            case TState::Text:
                if (c == '<') {
                    // The word is not ended yet: only the tag's name tells whether it parts words,
                    // so "wo<b>rd</b>" stays the one word "word".
                    State = TState::Markup;
                    Markup.clear();
                } else if (c == '&') {
                    // Here too the word stays open, as the reference may be a letter of it:
                    // "caf&#233;" is one word.
                    State = TState::Reference;
                    Reference.clear();
                } else if (c == '\\' && Reading == TReading::Anything) {
                    State = TState::Escape;
                    Reference.clear();
                } else {
                    Byte(c);
                }
                break;
            case TState::Markup:
                // "a < b" is text: a tag starts with a letter, '/', '!' or '?'.
                if (Markup.empty() && !IsAsciiLetter(c) && c != '/' && c != '!' && c != '?') {
                    State = TState::Text;
                    EndWord();
                    --i;
                    break;
                }
                if (c == '>') {
                    // A '>' inside a comment does not end it without "--" before it. Five bytes
                    // are the least that hold "!--" and a separate "--", so the opening dashes are
                    // not taken for the closing ones.
                    const bool comment = Markup.compare(0, 3, "!--") == 0;
                    if (!comment || (Markup.size() >= 5 && Markup.compare(Markup.size() - 2, 2, "--") == 0)) {
                        EndMarkup();
                        break;
                    }
                }
                // The head for the name, and the last two bytes for a comment's end.
                if (Markup.size() < TagHead) {
                    Markup.push_back(static_cast<char>(c));
                } else {
                    // With 32 bytes held, the last two places slide along with the input while the
                    // first 30 keep the name. EndMarkup also looks at the last byte, for a tag
                    // that closes itself.
                    Markup[TagHead - 2] = Markup[TagHead - 1];
                    Markup[TagHead - 1] = static_cast<char>(c);
                }
                break;
            case TState::Reference:
                if (c == ';') {
                    EndReference();
                } else if ((IsAsciiLetter(c) || IsDigit(c) || c == '#') && Reference.size() < LongestReference) {
                    Reference.push_back(static_cast<char>(c));
                } else {
                    // No reference: the '&' and what followed it are text.
                    State = TState::Text;
                    // In "R&D " the space shows that this is no reference: "r" ends here, "D"
                    // starts a new word, and the space is read again and ends it.
                    EndWord();
                    const std::string taken = std::exchange(Reference, {});
                    for (const char r : taken) Byte(static_cast<unsigned char>(r));
                    --i;
                }
                break;
            case TState::Escape:
                if (Reference.empty()) {
                    // \n, \", \\ and the like part words; \u and four hex digits is a character.
                    if (c == 'u') {
                        Reference = "u";
                    } else {
                        // The letter after the backslash is dropped with it, so "one\ntwo" gives
                        // "one" and "two", not "ntwo".
                        State = TState::Text;
                        EndWord();
                    }
                } else if (HexValue(static_cast<char>(c)) < 0) {
                    State = TState::Text;
                    EndWord();
                    --i;
                } else {
                    Reference.push_back(static_cast<char>(c));
                    // Five is the "u" and its four digits.
                    if (Reference.size() == 5) EndEscape();
                }
                break;
            case TState::Raw: {
                const char lower = Lower(c);
                // The index is in range because RawSeen is cleared as soon as it is as long as
                // RawEnd.
                if (lower == RawEnd[RawSeen.size()]) {
                    RawSeen.push_back(lower);
                } else {
                    RawSeen.clear();
                    // RawEnd has '<' only at its start, so after a mismatch only this byte can
                    // begin a new match, as the second '<' of "<</script" does.
                    if (lower == RawEnd[0]) RawSeen.push_back(lower);
                }
                if (RawSeen.size() == RawEnd.size()) {
                    State = TState::Markup;
                    // Goes on as if "/script" had just been read as a tag's head; the bytes up to
                    // '>' follow, and EndMarkup sees a closing tag.
                    Markup.assign(RawEnd, 1);
                    RawSeen.clear();
                }
                break;
            }
        }
    }
}

// The last word may have no byte after it to end it; without this call OnWord would not get it.
void TPageWords::Finish() {
    State = TState::Text;
    EndSentence();
}

void TPageWords::EndMarkup() {
    State = TState::Text;
    std::string_view tag = Markup;
    if (tag.empty() || tag[0] == '!' || tag[0] == '?') return;  // a comment, a doctype
    const bool closing = tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    std::string name;
    for (const char c : tag) {
        if (!IsAsciiLetter(static_cast<unsigned char>(c)) && !IsDigit(static_cast<unsigned char>(c))) break;
        name.push_back(Lower(static_cast<unsigned char>(c)));
    }
    // Returns with the word still open, so the text on both sides of the tag joins. A name not in
    // the list, even an empty one, ends the sentence.
    if (std::find(InlineElements.begin(), InlineElements.end(), name) != InlineElements.end()) return;
    EndSentence();
    // What a script or a style holds is no text the page shows, up to its end tag.
    if (Reading == TReading::Visible && !closing && (name == "script" || name == "style") && tag.back() != '/') {
        // From here on '<' and '&' in the script open nothing; only the whole of RawEnd leads out.
        State = TState::Raw;
        RawEnd.assign("</");
        RawEnd.append(name);
        RawSeen.clear();
    }
}

void TPageWords::EndReference() {
    State = TState::Text;
    const std::uint32_t c = ReferenceCharacter(Reference);
    if (c == 0) {
        EndWord();
        return;
    }
    // Goes in as text, not back through Feed, so "&lt;" can never open a tag.
    Character(c);
}

void TPageWords::EndEscape() {
    State = TState::Text;
    std::uint32_t c = 0;
    // Starts at 1 to skip the "u": "u00e9" gives 0xE9.
    for (std::size_t i = 1; i < Reference.size(); ++i) c = c * 16 + static_cast<std::uint32_t>(HexValue(Reference[i]));
    // A surrogate (half of a character beyond the first plane) is told as no character.
    if (c >= 0xD800 && c <= 0xDFFF) {
        EndWord();
        return;
    }
    Character(c);
}

void TPageWords::Character(std::uint32_t c) {
    if (c < 0x80) {
        Byte(static_cast<unsigned char>(c));
        return;
    }
    // Encoded as UTF-8 it would be two bytes above 0x7F, which Byte would take as part of a word.
    if (c == 0xA0) {  // no-break space
        EndWord();
        return;
    }
    // For 0xE9 the lead byte is 0xC0 | 3 = 0xC3 and the last 0x80 | 0x29 = 0xA9, the same bytes a
    // UTF-8 file holds, so both spellings give the same word.
    char utf8[4];
    std::size_t n = 0;
    if (c < 0x800) {
        utf8[n++] = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        utf8[n++] = static_cast<char>(0xE0 | (c >> 12));
        utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        utf8[n++] = static_cast<char>(0xF0 | (c >> 18));
        utf8[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    for (std::size_t i = 0; i < n; ++i) Byte(static_cast<unsigned char>(utf8[i]));
}

void TPageWords::Byte(unsigned char c) {
    if (IsAsciiLetter(c) || IsDigit(c) || c >= 0x80) {
        // Bytes past the limit are dropped but the word stays open, so a long run is still one
        // word.
        if (Word.size() < LongestWord) Word.push_back(Lower(c));
        return;
    }
    if (c == '.' || c == '!' || c == '?') {
        // Needs no space after it: "3.5" is two words with a sentence's end between them.
        EndSentence();
        return;
    }
    EndWord();
}

void TPageWords::EndWord() {
    // An empty word means a sentence's end to OnWord, so two separators in a row must not send
    // one.
    if (Word.empty()) return;
    // The callback gets a view of Word, which is cleared right after: it must copy or hash what it
    // wants to keep.
    OnWord(Word);
    Word.clear();
}

void TPageWords::EndSentence() {
    EndWord();
    // Anything sends no empty word: TPageTextIndex::TScan pushes whatever it gets, and an empty
    // one would take a place in its run.
    if (Reading == TReading::Visible) OnWord({});
}

}  // namespace zor::cli
