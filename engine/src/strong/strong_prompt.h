#pragma once
// SPDX-License-Identifier: MIT
// The strong page's markup around its header and sealed text (engine/page/page.html), filled in.
#include <string>
#include <string_view>

#include "zor/settings.h"

namespace zor {

// Everything the page holds before its header's data block: the prompt in the language the
// settings and the content choose (see ChoosePromptLanguage), or in English with every other
// language for the visitor's browser to choose from; the owner's words in place of the built-in
// ones; the page's options (remember mode, framing, new window) as attributes of its head
// element. `contentEncoding` is the content's (DecideContentEncoding): the page decodes the
// opened content with it and declares PageDeclaredEncoding of it. Throws std::invalid_argument
// for a language tag that is not known or an icon PageIconProblem refuses (the protection job
// refuses such settings before it writes).
std::string StrongPageStart(const TProtectSettings& settings, std::string_view content,
                            std::string_view contentEncoding);

// Everything after the sealed text's blocks: the script that unlocks and shows the content, the
// same on every page, to the page's last byte.
std::string StrongPageFinish();

}  // namespace zor
