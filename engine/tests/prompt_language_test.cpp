// SPDX-License-Identifier: MIT
// The strong prompt's languages and the owner's words: every row complete, the rule that picks
// the page's language, texts that show as typed and run nothing, and pages in every language
// and with any words recognised and restored exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "zor/detector.h"
#include "zor/page_writer.h"
#include "zor/prompt_language.h"
#include "zor/prompt_languages.h"
#include "zor/restore.h"
#include "zor/strong_crypto.h"
#include "zor/strong_page_parser.h"

namespace zor {
namespace {

constexpr std::uint32_t TestIterations = 1000;
// It states no lang, so a page made from it takes its language from the setting alone or is left
// to the visitor.
const std::string SamplePage = "<html><head><title>t</title></head><body><p>Hello</p></body></html>";

// The key is derived from the same "pw" that goes into the settings and that
// ExpectRecognisedAndRestored later opens the page with; change all three together.
struct TStrongSettings {
    TStrongSettings() : Key(DeriveStrongKey("pw", TestIterations)) {
        Settings.Password = "pw";
        Settings.Format = TPageFormat::Strong;
        Settings.StrongSite = NewSite(Key, "password");
    }
    TStrongKey Key;
    TProtectSettings Settings;
};

bool IsAscii(std::string_view text) {
    // Where plain char is signed, a byte such as 0xC3 is negative and would pass the comparison
    // without the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa". An empty part would match at every position and at the end.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A JSON string's text at `at` (just after its opening quote) as UTF-8, `at` moved past its
// closing quote: the escapes the page's table uses.
std::string JsonString(std::string_view json, std::size_t& at) {
    std::string text;
    const auto unit = [&]() {
        const auto value = static_cast<std::uint32_t>(std::stoul(std::string(json.substr(at + 2, 4)), nullptr, 16));
        at += 6;
        return value;
    };
    while (at < json.size() && json[at] != '"') {
        if (json[at] != '\\') {
            text += json[at++];
            continue;
        }
        // Any other escape yields the character after the backslash, which is right for an escaped
        // quote, backslash or slash. Escapes such as \n would come out as the letter, so the table
        // must not use them.
        if (json[at + 1] != 'u') {
            text += json[at + 1];
            at += 2;
            continue;
        }
        std::uint32_t point = unit();
        if (point >= 0xD800 && point < 0xDC00) point = 0x10000 + ((point - 0xD800) << 10) + (unit() - 0xDC00);
        const auto byte = [&](std::uint32_t b) { text += static_cast<char>(b); };
        // The code point is written out as UTF-8 by size. U+00FC takes the two-byte branch: 0xC0 |
        // 3 and 0x80 | 0x3C give C3 BC.
        if (point < 0x80) {
            byte(point);
        } else if (point < 0x800) {
            byte(0xC0 | (point >> 6));
            byte(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            byte(0xE0 | (point >> 12));
            byte(0x80 | ((point >> 6) & 0x3F));
            byte(0x80 | (point & 0x3F));
        } else {
            byte(0xF0 | (point >> 18));
            byte(0x80 | ((point >> 12) & 0x3F));
            byte(0x80 | ((point >> 6) & 0x3F));
            byte(0x80 | (point & 0x3F));
        }
    }
    // Without this step CarriedRows would take the closing quote for the opening of another
    // string.
    ++at;
    return text;
}

// The visitor's table of languages as the page carries it (a JSON array of arrays of strings), decoded.
std::vector<std::vector<std::string>> CarriedRows(const std::string& page) {
    const std::string start = "<script type=\"application/json\" id=\"zor-texts\">";
    // No table is a valid answer, not a failure: a page fixed to one language has none, and
    // callers test for the empty result.
    if (page.find(start) == std::string::npos) return {};
    const std::size_t from = page.find(start) + start.size();
    const std::string_view json = std::string_view(page).substr(from, page.find("</script>", from) - from);
    // A "<" in the JSON could begin a closing script tag and end the element early, so the writer
    // has to escape it.
    EXPECT_EQ(json.find('<'), std::string_view::npos);
    std::vector<std::vector<std::string>> rows;
    // Depth 1 is the outer array and depth 2 a row, so [["de","ltr"],["fr","ltr"]] gives two rows.
    // Brackets inside a text are not counted, because JsonString consumes each string whole.
    std::size_t depth = 0;
    for (std::size_t at = 0; at < json.size();) {
        const char c = json[at++];
        if (c == '[' && ++depth == 2) rows.emplace_back();
        if (c == ']') --depth;
        if (c == '"') rows.back().push_back(JsonString(json, at));
    }
    EXPECT_EQ(depth, 0U);
    return rows;
}

// The page is taken by value because DetectProtectedPage is handed a pointer to mutable bytes; the
// caller's string stays as it was. Recognition, restoring and detection each read the page, so a
// change in its layout has to suit all three.
void ExpectRecognisedAndRestored(std::string page, const std::string& content) {
    EXPECT_TRUE(IsStrongPageText(page));
    std::string original;
    const TRestoreOutcome outcome = RestoreFromPage(page, "pw", original);
    EXPECT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
    EXPECT_EQ(original, content);
    EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(page.data()), page.size(), {}),
              TDetectedFormat::Strong);
}

TEST(PromptLanguages, EveryRowHasEveryTextInItsOwnLanguage) {
    // Words these languages write as English does.
    const std::set<std::pair<std::string_view, TPromptText>> sameAsEnglish = {{"it", TPromptText::Password}};
    const TPromptLanguage& english = EnglishPrompt();
    std::set<std::string_view> languages;
    for (const TPromptLanguage& row : PromptLanguages()) {
        SCOPED_TRACE(row.Tag);
        // Rows are compared by the part before the first hyphen, so "zh-Hans" counts as "zh" and a
        // second Chinese row would fail. A tag without a hyphen is taken whole.
        EXPECT_TRUE(languages.insert(row.Tag.substr(0, row.Tag.find('-'))).second) << "two rows for one language";
        // Comparing addresses shows that the lookup returns the row in the table itself, not an
        // equal one elsewhere.
        EXPECT_EQ(FindPromptLanguage(row.Tag), &row);
        for (std::size_t k = 0; k < PromptTextCount; ++k) {
            SCOPED_TRACE(PromptTextKeys[k]);
            const std::string_view text = row.Texts[k];
            EXPECT_FALSE(text.empty());
            // HtmlText replaces bytes that are not valid UTF-8 with the reference &#xFFFD;, so
            // finding its digits reveals a badly encoded row.
            EXPECT_EQ(HtmlText(text).find("FFFD"), std::string::npos) << "not UTF-8";
            if (&row != &english && !sameAsEnglish.contains({row.Tag, static_cast<TPromptText>(k)})) {
                EXPECT_NE(text, english.Texts[k]) << "left in English";
            }
        }
    }
    const std::set<std::string_view> required = {"en", "de", "fr", "es", "it", "pt", "nl", "pl",
                                                 "ru", "uk", "tr", "ja", "zh", "ko", "ar", "he"};
    // std::includes needs both ranges sorted, which std::set ensures. Languages beyond the
    // required ones are allowed, so adding a row does not break this check.
    EXPECT_TRUE(std::includes(languages.begin(), languages.end(), required.begin(), required.end()));
    for (const TPromptLanguage& row : PromptLanguages()) {
        const std::string_view language = row.Tag.substr(0, row.Tag.find('-'));
        EXPECT_EQ(row.RightToLeft, language == "ar" || language == "he") << row.Tag;
    }
}

// Each case gives the flag and the content's own lang together, and the first that names a known
// language wins. Matching goes by the primary language, so "zh-Hant-TW" ends at the "zh-Hans" row,
// and "DE-at" at "de" whatever its case.
TEST(PromptLanguages, TheLanguageComesFromTheFlagElseTheContentElseTheVisitor) {
    struct TCase {
        const char* Flag;
        std::string Content;
        const char* Expected;  // the row's tag; "" leaves it to the visitor's browser
    };
    const TCase cases[] = {
        {"ja", SamplePage, "ja"},
        {"ja", "<html lang=\"de\"><body>x</body></html>", "ja"},  // the flag first
        {"DE-at", "", "de"},
        {"zh-CN", "", "zh-Hans"},
        {"pt-BR", "", "pt"},
        {"", "<!DOCTYPE html>\n<html lang=\"de-DE\"><body>x</body></html>", "de"},
        {"", "<HTML LANG='PT-br'>", "pt"},
        {"", "<html class=a lang=ru>", "ru"},
        {"", "<html\n  lang = \" he-IL \"\n>", "he"},
        {"", "<!-- <html lang=\"fr\"> --><html lang=\"ar-EG\">", "ar"},
        {"", "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"fr\" lang=\"fr\">", "fr"},
        {"", "<html xml:lang=\"fr\">", ""},  // only lang counts in HTML
        {"", "<htmlx lang=\"fr\"><html>", ""},
        {"", "<html lang=\"x-none\">", ""},  // a language the prompt cannot speak
        {"", "<html lang=\"\">", ""},
        {"", SamplePage, ""},
        {"", "", ""},
        {"", "<html lang=\"zh-Hant-TW\">", "zh-Hans"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Flag) + " / " + test.Content);
        const TPromptLanguage* chosen = ChoosePromptLanguage(test.Flag, test.Content);
        // A null result means that the visitor's browser decides; it becomes an empty view here so
        // that it can be compared with the "" in the table.
        EXPECT_EQ(chosen == nullptr ? std::string_view() : chosen->Tag, test.Expected);
    }
    // A tag has to be well formed as a whole: "de-" and "de_DE" begin with a known language and
    // still find nothing. "xx" has a proper form but no row.
    for (const char* notATag :
         {"", "d", "xx", "de_DE", "de-", "-de", "de--AT", "deutsch1", "de<script>", "en US", "123"}) {
        EXPECT_EQ(FindPromptLanguage(notATag), nullptr) << notATag;
    }
}

// Two forms count, in either case: a tag beginning with "x-", and a first part from "qaa" to
// "qtz". "qab-Latn" is inside that range, while "qua" lies past it because "u" follows "t"; "x"
// alone has no hyphen and does not count.
TEST(PromptLanguages, PrivateUseTagsNameNoLanguage) {
    struct TCase {
        const char* Tag;
        bool PrivateUse;
    };
    const TCase cases[] = {
        {"x-none", true},   {"X-DE", true}, {"x-en-US", true},    {"qaa", true},  {"QTZ-CH", true},
        {"qab-Latn", true}, {"qua", false}, {"qu", false},        {"quz", false}, {"x", false},
        {"xh", false},      {"de", false},  {"en-x-none", false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Tag);
        EXPECT_EQ(IsPrivateUseTag(test.Tag), test.PrivateUse);
        if (test.PrivateUse) {
            EXPECT_EQ(FindPromptLanguage(test.Tag), nullptr);
            // The same tag must also be ignored when it comes from the content, which leaves the
            // choice to the visitor.
            EXPECT_EQ(ChoosePromptLanguage("", std::string("<html lang=\"") + test.Tag + "\">"), nullptr);
        }
    }
    // A private-use extension of a known language still names it.
    ASSERT_NE(FindPromptLanguage("en-x-none"), nullptr);
    EXPECT_EQ(FindPromptLanguage("en-x-none")->Tag, "en");
}

TEST(PromptLanguages, OwnTextsShowAsTypedAndAreAsciiHtml) {
    struct TCase {
        std::string Text;
        bool KeepLineBreaks;
        std::string Html;
    };
    // Letters, digits, spaces and some punctuation stay as they are; the rest become hexadecimal
    // references, so "ü" turns into &#xFC;. A "\r\n" pair is a single break: <br> when line breaks
    // are kept, one space otherwise.
    const TCase cases[] = {
        {"Ask Anna", false, "Ask Anna"},
        {"<script>alert(1)</script>", false, "&#x3C;script&#x3E;alert(1)&#x3C;/script&#x3E;"},
        {"\"quoted\" & 'single'", false, "&#x22;quoted&#x22; &#x26; &#x27;single&#x27;"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         false, "a&#x2028;b&#x2029;c"},
        {"one\r\ntwo\nthree\rfour", true, "one<br>two<br>three<br>four"},
        {"one\r\ntwo", false, "one two"},
        {"Grüße, 日本 \xF0\x9F\x94\x91", false, "Gr&#xFC;&#xDF;e, &#x65E5;&#x672C; &#x1F511;"},
        {"tab\tend", false, "tab&#x9;end"},
        // Not text: a lone byte, NUL, other controls, and C1 controls (whose references browsers
        // would read as windows-1252 letters).
        {std::string("a\xFF"
                     "b",
                     3) +
             std::string(1, '\0') + "\x01\xC2\x80",
         false, "a&#xFFFD;b&#xFFFD;&#xFFFD;&#xFFFD;"},
        {"--><!--", false, "--&#x3E;&#x3C;!--"},
        {"${x}`y`\\", false, "&#x24;&#x7B;x&#x7D;&#x60;y&#x60;&#x5C;"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Html);
        EXPECT_EQ(HtmlText(test.Text, test.KeepLineBreaks), test.Html);
    }
    // An empty answer means that the text is accepted. The limit is inclusive, so 500 characters
    // pass and 501 do not, and it counts characters, not bytes.
    EXPECT_EQ(PromptOwnTextProblem(std::string(500, 'x')), "");
    std::string accented;
    for (int i = 0; i < 500; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(PromptOwnTextProblem(accented), "") << "500 characters, 1000 bytes";
    EXPECT_EQ(PromptOwnTextProblem(std::string(501, 'x')), "is longer than 500 characters");
    EXPECT_EQ(PromptOwnTextProblem("a\xFF"), "is not UTF-8 text");
}

TEST(PromptLanguages, PagesInEveryLanguageAreAsciiRecognisedAndRestored) {
    TStrongSettings strong;
    for (const TPromptLanguage& language : PromptLanguages()) {
        SCOPED_TRACE(language.Tag);
        // One settings object serves every pass, so each language must overwrite the one before.
        strong.Settings.PromptLanguage = std::string(language.Tag);
        const std::string page = ProtectToString(SamplePage, strong.Settings);
        EXPECT_TRUE(IsAscii(page));
        EXPECT_NE(page.find(std::string("<html lang=\"") + std::string(language.Tag) + "\" dir=\"" +
                            (language.RightToLeft ? "rtl" : "ltr") + "\">"),
                  std::string::npos);
        for (const TPromptText shown :
             {TPromptText::Title, TPromptText::Password, TPromptText::Open, TPromptText::Opening, TPromptText::Wrong,
              TPromptText::Insecure, TPromptText::Changed, TPromptText::Expired, TPromptText::Framed,
              TPromptText::Blocked, TPromptText::NoScript}) {
            // The page is pure ASCII, so a text can only be found in its escaped form, not as it
            // stands in the table.
            EXPECT_NE(page.find(HtmlText(language.Text(shown))), std::string::npos) << static_cast<int>(shown);
        }
        EXPECT_TRUE(CarriedRows(page).empty()) << "a fixed page carries its one language";
        ExpectRecognisedAndRestored(page, SamplePage);
    }
    strong.Settings.PromptLanguage = "x-none";
    // An explicitly set language that has no row is an error; it does not fall back to the content
    // or the visitor as an empty setting does.
    EXPECT_THROW(ProtectToString(SamplePage, strong.Settings), std::invalid_argument);
}

TEST(PromptLanguages, APageLeftToTheVisitorCarriesEveryLanguage) {
    TStrongSettings strong;
    // With neither a language set nor a lang in the content, nothing picks a row, and the page has
    // to carry the whole table for the browser to choose from.
    const std::string visitors = ProtectToString(SamplePage, strong.Settings);
    strong.Settings.PromptLanguage = "en";
    const std::string english = ProtectToString(SamplePage, strong.Settings);
    EXPECT_TRUE(IsAscii(visitors));
    EXPECT_EQ(visitors.substr(0, 40), english.substr(0, 40)) << "English until the visitor's browser chooses";

    const auto rows = CarriedRows(visitors);
    ASSERT_EQ(rows.size(), PromptLanguages().size() - 1) << "every language but English, which the page shows";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // English is the first row of PromptLanguages() and is not carried, so carried row 0
        // belongs to table row 1. Moving English or reordering the carried rows breaks this
        // pairing.
        const TPromptLanguage& language = PromptLanguages()[r + 1];
        // A carried row is positional: the tag, the direction, then the texts in key order with
        // those not shown by script left out. The page's script has to read it in this same order.
        std::vector<std::string> expected = {std::string(language.Tag), language.RightToLeft ? "rtl" : "ltr"};
        // The texts only shown where no script runs are not the script's to choose.
        for (std::size_t k = 0; k < PromptTextCount; ++k) {
            if (ShownByScript(static_cast<TPromptText>(k))) expected.emplace_back(language.Texts[k]);
        }
        EXPECT_EQ(rows[r], expected);
    }
    ExpectRecognisedAndRestored(visitors, SamplePage);

    // What the window writes (no language chosen) for content that states its own.
    strong.Settings.PromptLanguage.clear();
    // The setting was "en" until it was cleared above, and would have won over this lang. Now
    // "ja-JP" picks the "ja" row, and the page is fixed to it without a table.
    const std::string japanese = "<html lang=\"ja-JP\"><body>x</body></html>";
    const std::string page = ProtectToString(japanese, strong.Settings);
    EXPECT_NE(page.find("<html lang=\"ja\" dir=\"ltr\">"), std::string::npos);
    EXPECT_TRUE(CarriedRows(page).empty());
    ExpectRecognisedAndRestored(page, japanese);
}

TEST(PromptLanguages, OwnWordsOfAnyKindLeaveThePageWhole) {
    // These imitate what the page itself is built from: script tags, the end of a quoted string,
    // assignments to its variables, a comment opening, and U+2028, which older JavaScript takes
    // for a line end inside a string. The last one is at the length limit and grows sixfold when
    // escaped.
    const std::string hostile[] = {
        "<script>document.title='owned'</script>",
        "</script><script>alert(1)</script>",
        "\";alert(1);//",
        "var zorStrong = \"zor-strong:1:1:AAAA:AAAA\";",
        "var html = \"00\";",
        "a\u2028b & c <!-- d",
        std::string(500, '<'),
    };
    TStrongSettings strong;
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        // The empty setting still gives a fixed page, because the content below states lang="de".
        // Neither pass therefore carries the table of languages, whose extra script element would
        // upset the count of four.
        for (const char* language : {"", "ar"}) {
            strong.Settings.PromptLanguage = language;
            strong.Settings.PromptTitle = text;
            // The text is used twice with a line break between, so the instructions alone account
            // for two of the five occurrences counted below, joined by <br>.
            strong.Settings.PromptInstructions = (text + "\n").append(text);
            strong.Settings.PromptButton = text;
            const std::string content = "<html lang=\"de\"><body>" + text + "</body></html>";
            const std::string page = ProtectToString(content, strong.Settings);
            EXPECT_TRUE(IsAscii(page));
            EXPECT_EQ(Count(page, "<script"), 4u)
                << "the key store's, the header's, the sealed block and the unlocking";
            EXPECT_EQ(Count(page, "</script>"), 4u);
            EXPECT_EQ(Count(page, "id=\"zor-header\""), 1u);
            // The owner's text may contain this very assignment, but its quotes are escaped on the
            // page, so not even the row that spells it out may produce a match.
            EXPECT_EQ(Count(page, "var zorStrong = \""), 0u);
            // The content holds the text as well, but it is sealed and adds nothing to the count;
            // only the places that show the owner's words do.
            EXPECT_EQ(Count(page, HtmlText(text)), 5u) << "title, heading, two lines, button";
            EXPECT_NE(page.find("<p id=\"zor-instructions\">" + HtmlText(text) + "<br>" + HtmlText(text) + "</p>"),
                      std::string::npos);
            // The owner's words stay in every language: the script finds no marking on them.
            EXPECT_EQ(Count(page, "data-zor-text=\"title\""), 0u);
            // The marking tells the script which elements to translate. On the owner's title or
            // button it would let a visitor's language replace their words.
            EXPECT_EQ(Count(page, "data-zor-text=\"open\""), 0u);
            ExpectRecognisedAndRestored(page, content);
        }
    }
}

}  // namespace
}  // namespace zor
