#pragma once
// SPDX-License-Identifier: MIT
// The strong page's markup around its header and sealed text (engine/page/page.html), filled in.
#include <string>
#include <string_view>

#include "zor/settings.h"

namespace zor {

// The prompt in the language the settings and the content choose (see ChoosePromptLanguage), or in
// English with every other language for the visitor's browser to choose from; the owner's words in
// place of the built-in ones: everything the page holds before its header line. `declaredEncoding`
// is the charset the page declares. Throws std::invalid_argument for a language tag that is not
// known (the protection job refuses such settings before it writes).
std::string StrongPrompt(const TProtectSettings& settings, std::string_view content, std::string_view declaredEncoding);

// Everything after the sealed text's blocks: the unlocking script, then the function that shows
// the content, around `outputStatements` (the classic page's, which use its names opa, w and
// htmN), to the page's last byte.
std::string StrongPageEnd(std::string_view outputStatements);

}  // namespace zor
