// SPDX-License-Identifier: MIT
// Piece 13 of the page: the statement that writes the deciphered content.
//
// `htmN` holds the content as "%xx" escapes, one per byte. The statement decodes those bytes
// with the encoding decided when the page was written (the one the browser gives the original),
// writes the text, and closes the document so that the content's load and DOMContentLoaded
// handlers run. Browsers without TextDecoder, or whose TextDecoder lacks the encoding, get one
// character per byte, as unescape gives them. With a new window that could not be opened (a
// popup blocker), the content goes into the page itself.
//
// The script must parse in old browsers too, so it keeps to ES3 syntax. It holds none of the
// texts the detector counts.
#include "classic/output_statement.h"

#include <string>

#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"

namespace zor {

namespace {

constexpr std::string_view Open = "if (opa==1) {";
constexpr std::string_view DecodeBeforeEncoding =
    "htmN=(function(s,l){var b=unescape(s),n=b.length,a,p;\r\n"
    "if (typeof TextDecoder=='undefined'||typeof Uint8Array=='undefined') return b;\r\n"
    "a=new Uint8Array(n);for (p=0;p<n;p++) a[p]=b.charCodeAt(p);\r\n"
    "try{return new TextDecoder(l).decode(a);}catch(x){return b;}})(htmN,'";
constexpr std::string_view DecodeAfterEncoding = "');\r\n";
// The page itself is rewritten from a task of its own: an "only crypt" page decodes inside its
// load event, and a document opened there never gets a load event of its own.
constexpr std::string_view WriteSameWindow =
    "(function(t){setTimeout(function(){document.write(t);document.close();},0);})(htmN);}";
// `w` is null when the browser refused the window: the content then replaces the page itself.
constexpr std::string_view WriteNewWindow =
    "if (w) {w.document.write(htmN);w.document.close();}"
    "else{(function(t){setTimeout(function(){document.write(t);document.close();},0);})(htmN);}}";

std::string Statement(std::string_view decode, std::string_view write, std::string_view contentEncoding) {
    // Only a name from the encodings' own list reaches the script string.
    std::string_view encoding = EncodingForLabel(contentEncoding);
    if (encoding.empty()) encoding = FallbackContentEncoding;
    std::string text;
    text.reserve(Open.size() + decode.size() + encoding.size() + DecodeAfterEncoding.size() + write.size());
    text.append(Open).append(decode).append(encoding).append(DecodeAfterEncoding).append(write);
    return text;
}

}  // namespace

std::string OutputStatement(bool newWindow, std::string_view contentEncoding) {
    return Statement(DecodeBeforeEncoding, newWindow ? WriteNewWindow : WriteSameWindow, contentEncoding);
}

}  // namespace zor
