// SPDX-License-Identifier: MIT
// Fills the strong page's markup (engine/page/page.html) with its texts and scripts.
#include "strong/strong_prompt.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "encoding/utf8.h"
#include "strong/strong_page_files.h"
#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"
#include "zor/page_icon.h"
#include "zor/page_writer.h"
#include "zor/prompt_language.h"
#include "zor/prompt_languages.h"
#include "zor/strong_page_writer.h"

namespace zor {

namespace {

// Where the program writes the header and the sealed text: the page's markup is filled up to here
// before them and from here after them.
constexpr std::string_view SealedPlace = "{{sealed}}";

// What one filling of the markup puts in: a text for each named place, and the optional parts kept.
struct TFilling {
    std::vector<std::pair<std::string_view, std::string>> Values;
    std::vector<std::string_view> Kept;

    void Set(std::string_view name, std::string value) { Values.emplace_back(name, std::move(value)); }
    void Keep(std::string_view name, bool keep) {
        if (keep) Kept.push_back(name);
    }
};

// Appends `markup` with its places filled: {{name}} becomes its value, {{?name}}...{{/name}} stays
// only when kept, and {{! comment }} goes with the line end after it. A place the filling does not
// know is the program's own fault, which the page's tests show at once.
void Fill(std::string& page, std::string_view markup, const TFilling& filling) {
    for (std::size_t at = 0;;) {
        const std::size_t open = markup.find("{{", at);
        page.append(markup.substr(at, open == std::string_view::npos ? open : open - at));
        if (open == std::string_view::npos) return;
        const std::size_t close = markup.find("}}", open);
        if (close == std::string_view::npos) throw std::logic_error("the page's markup has an unclosed place");
        const std::string_view name = markup.substr(open + 2, close - open - 2);
        at = close + 2;
        if (name.starts_with('!')) {
            if (markup.substr(at, 2) == "\r\n") at += 2;
        } else if (name.starts_with('?')) {
            const std::string end = "{{/" + std::string(name.substr(1)) + "}}";
            const std::size_t inner = markup.find(end, at);
            if (inner == std::string_view::npos) throw std::logic_error("the page's markup has an unclosed part");
            if (std::find(filling.Kept.begin(), filling.Kept.end(), name.substr(1)) != filling.Kept.end()) {
                Fill(page, markup.substr(at, inner - at), filling);
            }
            at = inner + end.size();
        } else {
            const auto value = std::find_if(filling.Values.begin(), filling.Values.end(),
                                            [&](const auto& entry) { return entry.first == name; });
            if (value == filling.Values.end()) {
                throw std::logic_error("the page's markup has a place the program does not fill: " + std::string(name));
            }
            page += value->second;
        }
    }
}

// `text` (UTF-8) as a JSON string of ASCII alone, whatever the page declares, and safe inside a
// data block: every character beyond ASCII, every control, the quote, the backslash, <, > and &
// as a \u escape (of UTF-16 units, as JSON has them).
void AppendJsonString(std::string& out, std::string_view text) {
    const auto escape = [&](std::uint32_t unit) {  // one UTF-16 unit
        constexpr std::string_view Digits = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += Digits[(unit >> shift) & 0xFU];
    };
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const std::int32_t point = utf8::Next(text, at);
        if (point < 0) {
            escape(0xFFFD);
        } else if (point >= 0x10000) {
            const auto rest = static_cast<std::uint32_t>(point - 0x10000);
            escape(0xD800 + (rest >> 10));
            escape(0xDC00 + (rest & 0x3FF));
        } else if (point < 0x20 || point >= 0x7F ||
                   std::string_view("\"\\<>&").find(static_cast<char>(point)) != std::string_view::npos) {
            escape(static_cast<std::uint32_t>(point));
        } else {
            out += static_cast<char>(point);
        }
    }
    out += '"';
}

// Every language but English, for the visitor's browser to choose from: a JSON array of rows
// [tag, dir, text, ...] (the texts the script shows, in PromptTextKeys' order), as localise.js
// reads them.
std::string OtherLanguagesTable() {
    std::string table = "[";
    for (const TPromptLanguage& language : PromptLanguages()) {
        if (&language == &EnglishPrompt()) continue;
        if (table.size() > 1) table += ',';
        table += '[';
        AppendJsonString(table, language.Tag);
        table += ',';
        AppendJsonString(table, language.RightToLeft ? "rtl" : "ltr");
        for (std::size_t k = 0; k < PromptTextCount; ++k) {
            if (!ShownByScript(static_cast<TPromptText>(k))) continue;
            table += ',';
            AppendJsonString(table, language.Texts[k]);
        }
        table += ']';
    }
    return table + "]";
}

// Whether `root` climbs folders and does nothing else: "", "../", "../../", ...
bool IsWayUp(std::string_view root) {
    for (; !root.empty(); root.remove_prefix(3)) {
        if (!root.starts_with("../")) return false;
    }
    return true;
}

}  // namespace

std::string StrongPageStart(const TProtectSettings& settings, std::string_view content,
                            std::string_view contentEncoding) {
    const TPromptLanguage* fixed = ChoosePromptLanguage(settings.PromptLanguage, content);
    if (fixed == nullptr && !settings.PromptLanguage.empty()) {
        throw std::invalid_argument("the prompt has no language " + settings.PromptLanguage);
    }
    const TPromptLanguage& shown = fixed != nullptr ? *fixed : EnglishPrompt();
    const auto text = [&](TPromptText which) { return HtmlText(shown.Text(which)); };
    const bool ownTitle = !settings.PromptTitle.empty();
    const bool ownButton = !settings.PromptButton.empty();
    // Only a name from the encodings' own list reaches the page.
    std::string_view encoding = EncodingForLabel(contentEncoding);
    if (encoding.empty()) encoding = FallbackContentEncoding;

    TFilling filling;
    filling.Set("lang", std::string(shown.Tag));
    filling.Set("dir", shown.RightToLeft ? "rtl" : "ltr");
    // What the scripts read of the page's options: the same scripts serve every page.
    filling.Set("remember-mode", RememberField(settings.Remember, settings.RememberDays));
    filling.Set("encoding", HtmlText(encoding));
    filling.Keep("new-window", settings.NewWindow);
    filling.Set("window-features", HtmlText(WindowFeatures(settings)));
    filling.Keep("allow-framing", settings.AllowFraming);
    if (settings.SiteRoot && !IsWayUp(*settings.SiteRoot)) {
        throw std::invalid_argument("the way to the site's root is not one of ../ alone: " + *settings.SiteRoot);
    }
    filling.Keep("site-root", settings.SiteRoot.has_value());
    filling.Set("root", HtmlText(settings.SiteRoot.value_or(std::string())));
    filling.Set("charset", std::string(PageDeclaredEncoding(encoding)));
    // A data: URL of Base64 alone needs no escaping; PageIconUrl throws for a file it does not take.
    filling.Set("icon", settings.PromptIcon.empty() ? std::string("data:,") : PageIconUrl(settings.PromptIcon));
    filling.Set("title", ownTitle ? HtmlText(settings.PromptTitle) : text(TPromptText::Title));
    filling.Keep("marked-title", !ownTitle);  // the owner's words are not the script's to replace
    filling.Set("keys", std::string(page_files::KeysScript));
    filling.Set("keys-on-load", std::string(page_files::KeysOnLoadScript));
    filling.Set("style", std::string(page_files::Style));
    filling.Set("noscript", text(TPromptText::NoScript));
    filling.Set("blocked", text(TPromptText::Blocked));
    filling.Keep("instructions", !settings.PromptInstructions.empty());
    filling.Set("instructions", HtmlText(settings.PromptInstructions, true));
    filling.Set("opening", text(TPromptText::Opening));
    filling.Set("wrong", text(TPromptText::Wrong));
    filling.Set("link", text(TPromptText::Link));
    filling.Set("changed", text(TPromptText::Changed));
    filling.Set("expired", text(TPromptText::Expired));
    filling.Set("password", text(TPromptText::Password));
    // The only mode in which the visitor chooses.
    filling.Keep("remember", settings.Remember == TRememberMode::Days);
    filling.Set("remember", text(TPromptText::Remember));
    filling.Set("open", ownButton ? HtmlText(settings.PromptButton) : text(TPromptText::Open));
    filling.Keep("marked-open", !ownButton);
    filling.Set("framed", text(TPromptText::Framed));
    filling.Set("insecure", text(TPromptText::Insecure));
    // A page written in one language has no table to choose from.
    filling.Keep("choose-language", fixed == nullptr);
    // The table is the same for every page: it is made once.
    static const std::string otherLanguages = OtherLanguagesTable();
    filling.Set("texts", fixed == nullptr ? otherLanguages : std::string());

    const std::size_t sealed = page_files::Page.find(SealedPlace);
    std::string page;
    page.reserve(std::size_t{24} * 1024);
    Fill(page, page_files::Page.substr(0, sealed), filling);
    return page;
}

std::string StrongPageFinish() {
    TFilling filling;
    filling.Set("localise", std::string(page_files::LocaliseScript));
    // Every page carries the site's files' scripts: a policy's hashes stay the same for all.
    filling.Set("sealed-reader", std::string(page_files::SealedScript));
    filling.Set("site-files", std::string(page_files::SiteFilesScript));
    filling.Set("unlock", std::string(page_files::UnlockScript));
    filling.Set("show", std::string(page_files::ShowScript));
    std::string end;
    Fill(end, page_files::Page.substr(page_files::Page.find(SealedPlace) + SealedPlace.size()), filling);
    // The page ends with "</html>", not with a line break.
    if (end.ends_with("\r\n")) end.resize(end.size() - 2);
    return end;
}

}  // namespace zor
