#pragma once
// SPDX-License-Identifier: MIT
// The strong page's prompt: everything the page holds before its header line.
#include <string>
#include <string_view>

#include "zor/settings.h"

namespace zor {

// The prompt in the language the settings and the content choose (see ChoosePromptLanguage), or in
// English with every other language for the visitor's browser to choose from; the owner's words in
// place of the built-in ones. `declaredEncoding` is the charset the page declares. Throws
// std::invalid_argument for a language tag that is not known.
std::string StrongPrompt(const TProtectSettings& settings, std::string_view content, std::string_view declaredEncoding);

}  // namespace zor
