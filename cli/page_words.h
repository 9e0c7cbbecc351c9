// SPDX-License-Identifier: MIT
#pragma once
// The words of a text as a reader meets them, for telling whether one file holds text of
// another: ASCII letters (lowercased) and digits, and every byte of a character beyond ASCII,
// make words; everything else parts them. HTML's tags are dropped and its character references
// read as the characters they stand for; so are the escapes of JSON and JavaScript strings
// (\n, \", \u00e9), so that a page's sentence is found again in a search index built from it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zor::cli {

class TPageWords {
public:
    // Visible: only what a page shows (no script, style or comment; no escapes read), and a
    // sentence's end told where one ends (., !, ?, or a tag that starts a block).
    // Anything: every word of the file, a search index or a script as much as a page.
    enum class TReading { Visible, Anything };

    // `onWord` gets each word, and an empty word where a sentence ends.
    TPageWords(TReading reading, std::function<void(std::string_view word)> onWord);

    // The text may come in pieces of any size; Finish ends its last word.
    void Feed(std::string_view bytes);
    void Finish();

private:
    enum class TState { Text, Markup, Reference, Escape, Raw };
    void Character(std::uint32_t c);  // a character of the text, markup read
    void Byte(unsigned char c);       // one byte of the text as it is
    void EndWord();
    void EndSentence();
    void EndMarkup();
    void EndReference();
    void EndEscape();

    TReading Reading;
    std::function<void(std::string_view)> OnWord;
    TState State = TState::Text;
    std::string Word;
    std::string Markup;     // a tag or comment being read, without its '<'
    std::string Reference;  // a character reference or an escape being read, without its '&' or '\'
    std::string RawEnd;     // Raw: the tag that ends it ("</script")
    std::string RawSeen;    // Raw: how much of RawEnd was last seen
};

}  // namespace zor::cli
