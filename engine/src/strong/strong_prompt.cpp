// SPDX-License-Identifier: MIT
// Writes the strong page's prompt with its texts in place.
#include <stdexcept>

#include "strong/strong_page_text.h"
#include "strong/strong_prompt.h"
#include "zor/prompt_language.h"
#include "zor/prompt_languages.h"
#include "zor/strong_crypto.h"

namespace zor {

namespace {

using namespace strong_text;

constexpr char UnitSeparator = '\x1f';
constexpr char RecordSeparator = '\x1e';

// The marking by which the page's script replaces a built-in text; the owner's words carry none.
std::string Marked(TPromptText which, bool owners) {
    if (owners) return {};
    return std::string(" data-zor-text=\"") + std::string(PromptTextKeys[static_cast<std::size_t>(which)]) + "\"";
}

// Every language but English, for the visitor's browser to choose from.
std::string OtherLanguagesTable() {
    std::string rows;
    for (const TPromptLanguage& language : PromptLanguages()) {
        if (&language == &EnglishPrompt()) continue;
        if (!rows.empty()) rows += RecordSeparator;
        rows += language.Tag;
        rows += UnitSeparator;
        rows += language.RightToLeft ? "rtl" : "ltr";
        for (std::size_t k = 0; k < PromptTextCount; ++k) {
            if (static_cast<TPromptText>(k) == TPromptText::NoScript) continue;
            rows += UnitSeparator;
            rows += language.Texts[k];
        }
    }
    return Base64Encode(reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size());
}

}  // namespace

std::string StrongPrompt(const TProtectSettings& settings, std::string_view content,
                         std::string_view declaredEncoding) {
    const TPromptLanguage* fixed = ChoosePromptLanguage(settings.PromptLanguage, content);
    if (fixed == nullptr && !settings.PromptLanguage.empty()) {
        throw std::invalid_argument("the prompt has no language " + settings.PromptLanguage);
    }
    const TPromptLanguage& shown = fixed != nullptr ? *fixed : EnglishPrompt();
    const auto text = [&](TPromptText which) { return HtmlText(shown.Text(which)); };
    const bool ownTitle = !settings.PromptTitle.empty();
    const bool ownButton = !settings.PromptButton.empty();
    const std::string title = ownTitle ? HtmlText(settings.PromptTitle) : text(TPromptText::Title);

    std::string page;
    page.reserve(std::size_t{16} * 1024);
    page += HeadBeforeLanguage;
    page += shown.Tag;
    page += HeadBeforeDirection;
    page += shown.RightToLeft ? "rtl" : "ltr";
    page += HeadBeforeEncoding;
    page += declaredEncoding;
    page += HeadBeforeTitle;
    page += "<title" + Marked(TPromptText::Title, ownTitle) + ">" + title + "</title>\r\n";
    page += KeysScript;
    if (settings.Remember != TRememberMode::Off) page += KeysOpenOnLoad;
    page += KeysScriptEnd;
    page += Style;
    page += "<noscript><p" + Marked(TPromptText::NoScript, false) + ">" + text(TPromptText::NoScript) +
            "</p></noscript>\r\n";
    page += "<h1 id=\"zor-title\"" + Marked(TPromptText::Title, ownTitle) + ">" + title + "</h1>\r\n";
    if (!settings.PromptInstructions.empty()) {
        page += "<p id=\"zor-instructions\">" + HtmlText(settings.PromptInstructions, true) + "</p>\r\n";
    }
    page += "<form id=\"zor-unlock\" data-opening=\"" + text(TPromptText::Opening) + "\" data-wrong=\"" +
            text(TPromptText::Wrong) + "\" data-link=\"" + text(TPromptText::Link) + "\" hidden>\r\n";
    page += "<label for=\"zor-password\"" + Marked(TPromptText::Password, false) + ">" + text(TPromptText::Password) +
            "</label>\r\n";
    page += Field;
    if (settings.Remember == TRememberMode::Days) {  // the only mode in which the visitor chooses
        page += RememberBoxStart;
        page +=
            "<span" + Marked(TPromptText::Remember, false) + ">" + text(TPromptText::Remember) + "</span></label>\r\n";
    }
    page += "<button id=\"zor-open\" type=\"submit\"" + Marked(TPromptText::Open, ownButton) + ">" +
            (ownButton ? HtmlText(settings.PromptButton) : text(TPromptText::Open)) + "</button>\r\n";
    page += Message;
    page += "<p id=\"zor-insecure\" role=\"alert\" hidden" + Marked(TPromptText::Insecure, false) + ">" +
            text(TPromptText::Insecure) + "</p>\r\n";
    page += ScriptStart;
    if (fixed == nullptr) {  // the visitor's browser chooses
        page += TextsLineStart;
        page += OtherLanguagesTable();
        page += TextsLineEnd;
        page += LocaliseScript;
    }
    return page;
}

}  // namespace zor
