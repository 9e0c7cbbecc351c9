// SPDX-License-Identifier: MIT
#pragma once
// Where a strong page's own markup puts its header and what it lets follow its sealed text, read
// as a browser reads the markup: a header or sealed text quoted by a user's page (in a comment, a
// text area, a script of its own, after its own content, in a second page after the first) stands
// nowhere the page puts them, and makes no strong page.
#include <cstddef>
#include <string_view>

namespace zor {

// Where the header's element starts on a strong page of any version: right after the line end
// that follows the prompt's </main> (and, from version 5, the prompt's texts block), in a text
// that starts as the page does (<!DOCTYPE html>, after a byte order mark at most, then one html,
// head, body and main element with the unlocking form in them, none of them inside a comment or
// raw text). npos for any other text, and where that place lies at or after `gapAt` (the scan's
// gap, see ScanStrongPage).
std::size_t StrongHeaderPlace(std::string_view text, std::size_t gapAt = std::string_view::npos);

enum class TStrongPageEnd {
    Whole,  // the page's end: the unlocking script, </body> and </html>, nothing after them
    Cut,    // the start of that end, then the text ends: a truncated page, still a page
    Other,  // anything else: markup or text of another page after the sealed text
};

// What follows the sealed text, from `sealedEnd` (the sealed text's closing quote when `inBlock`
// is false, else the '<' of its last block's end) to the text's end. Versions 1 and 2 keep the
// unlocking script in the header's own script element, later ones in one element after the
// sealed text's; what stands between is the parser's to judge (a damaged page), what follows the
// unlocking script is the page's end or Other.
TStrongPageEnd StrongPageEndAt(std::string_view text, std::size_t sealedEnd, bool inBlock);

}  // namespace zor
