// SPDX-License-Identifier: MIT
#pragma once
// The statement that ends a page's script: the deciphered content decoded and written.
#include <string>
#include <string_view>

namespace zor {

// Piece 13: the statement that decodes the deciphered bytes of `htmN` with the content's
// encoding and writes them into the document (the new window's when newWindow, the page
// itself when the browser refused that window), then closes it. Any page format that
// deciphers into `htmN` inside `if (opa==1)` can end with it.
std::string OutputStatement(bool newWindow, std::string_view contentEncoding);

}  // namespace zor
