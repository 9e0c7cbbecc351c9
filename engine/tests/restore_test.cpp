// SPDX-License-Identifier: MIT
#include "zor/restore.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/encoding_labels.h"
#include "zor/page_parser.h"
#include "zor/page_writer.h"
#include "zor/password.h"
#include "zor/protect_job.h"
#include "zor/publisher.h"
#include "zor/text_writer.h"

namespace zor {
namespace {

namespace stdfs = std::filesystem;

// Turns bytes into protected pages and checks that restoring gives the same bytes back, first in
// memory and then on disk. The memory tests pass a settings object to ProtectToString, or build a
// page by hand with PageWithAlphabet, and hand the result to RestoreFromPage. The damage tests
// edit one piece of a good page and compare the kind and message of the refusal. The disk tests
// share a fixture with a temporary folder and one page path, and look at contents, names, times
// and permissions after RestoreFile. This sample mixes CR LF, quotes, an entity and a script, so
// any translation of the text would show.
constexpr std::string_view SamplePage =
    "<html><head><title>Sample</title></head>\r\n<body><p>Hello, \"world\" &amp; all</p>\r\n"
    "<script>var x = '<\\/b>';</script></body></html>\r\n";

// Leaves OnlyCrypt at its default, which the tests rely on being password mode:
// ReadsANegativeChecksum expects a page made this way to parse with OnlyCrypt false.
TProtectSettings PasswordSettings(std::string password) {
    TProtectSettings settings;
    settings.Password = std::move(password);
    return settings;
}

// Sets no password. Tests that restore such a page may pass any password at all, since the key
// comes from the seed alone.
TProtectSettings OnlyCryptSettings() {
    TProtectSettings settings;
    settings.OnlyCrypt = true;
    return settings;
}

// Uses EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
// value. After a failed restore the caller therefore still gets a string, and its own comparison
// usually fails as well.
std::string Restored(std::string_view page, std::string_view password, TRestoreOutcome* outcomeOut = nullptr) {
    std::string original;
    const TRestoreOutcome outcome = RestoreFromPage(page, password, original);
    if (outcomeOut) *outcomeOut = outcome;
    EXPECT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
    return original;
}

// Writes a page the way another build of the program would: its own alphabet and its own
// trailer address. `plain` is the whole content (file bytes and add-ons).
std::string PageWithAlphabet(std::string_view plain, std::string_view password, bool onlyCrypt,
                             std::string_view alphabet) {
    // The seed is drawn at random, so two calls with the same arguments give different pages.
    // Tests can compare what is restored, but not the page text.
    TPageKeys keys = DrawKeySeed();
    // The alphabet takes part in making the key, so it must be the same one that is put into the
    // page further down. In only crypt mode the key stays as drawn and the password has no effect.
    if (!onlyCrypt) MixPassword(keys.PageKey, keys.KeySeed, password, alphabet);
    std::string content(plain);
    // Enciphers the copy in place and returns the checksum for the page's test. From here on
    // `content` is no longer readable text, which is why it is the buffer handed to
    // FinishProtectedPage.
    const std::int32_t checksum =
        EncipherContent(reinterpret_cast<std::uint8_t*>(content.data()), content.size(), keys.PageKey);
    TProtectSettings settings;
    settings.OnlyCrypt = onlyCrypt;
    TStringSink sink;
    {
        // The writer buffers, so it must be flushed before sink.Text is read below; otherwise the
        // end of the page could be missing.
        TBufferedWriter writer(sink);
        StartProtectedPage(writer);
        FinishProtectedPage(writer, reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), keys.KeySeed,
                            checksum, settings);
        writer.Flush();
    }
    // Put the other alphabet in place of ours, escaped as a single-quoted script string.
    std::string escaped;
    // A backslash or a single quote gets a backslash in front: the two characters \' stand for one
    // quote in the alphabet. Without this a quote in the alphabet would end the script string
    // early.
    for (const char c : alphabet) {
        if (c == '\\' || c == '\'') escaped.push_back('\\');
        escaped.push_back(c);
    }
    std::string page = sink.Text;
    // The searched text is 12 characters long, so adding 12 lands on the first character of the
    // alphabet, just past the opening quote.
    const std::size_t start = page.find("var deci = '") + 12;
    // Searching for the quote together with the semicolon and line end skips the escaped quote
    // inside the alphabet, which a search for a bare quote would stop at.
    const std::size_t end = page.find("';\r\n", start);
    page.replace(start, end - start, escaped);
    return page;
}

// Joins the pieces as they are, with no escaping of the address. An empty `file` gives the bare
// trailer, which the UTF-16 test uses to build content that quotes one.
std::string WithTrailer(std::string_view file, std::string_view address) {
    return std::string(file) + std::string(TrailerHead) + std::string(address) + std::string(TrailerTail);
}

// ---------------------------------------------------------------- round trips in memory

struct TAddOnCase {
    const char* Name;
    // A plain function pointer is enough, because none of the lambdas below captures anything.
    // Each one changes settings that already hold the mode and password, so one row serves both
    // modes.
    void (*Apply)(TProtectSettings&);
};

// The rows vary what is appended to the content before enciphering. A restore must cut all of it
// off again, whatever its length or text, and leave the original bytes alone.
const TAddOnCase AddOnCases[] = {
    {"none", [](TProtectSettings&) {}},
    {"new window",
     [](TProtectSettings& s) {
         s.NewWindow = true;
         // Sizes are text, not numbers, and carry a trailing blank here, so the cut is also tried
         // with sizes that are not purely digits.
         s.WindowWidth = "640 ";
         s.WindowHeight = "480 ";
         s.ShowToolbar = s.ShowScrollbars = true;
     }},
    {"fullscreen", [](TProtectSettings& s) { s.Fullscreen = s.NewWindow = true; }},
    {"comments",
     [](TProtectSettings& s) {
         s.InsertComments = true;
         // Line ends, quotes, a backslash and a closing script tag are the characters most likely
         // to upset text placed inside a script.
         s.CommentsText = "line one\r\nsays \"hi\" \\ and </script>\r\n";
     }},
    {"comments holding the trailer text",
     [](TProtectSettings& s) {
         s.InsertComments = true;
         // Puts a complete trailer, head, address and tail, into the comment text. A restore that
         // trusted any occurrence of the trailer could cut at the wrong place and return too much
         // or too little.
         s.CommentsText = WithTrailer("x", PublisherHomePage);
     }},
    {"right button", [](TProtectSettings& s) { s.DisableRightButton = true; }},
    {"text selection", [](TProtectSettings& s) { s.DisableTextSelection = true; }},
    {"status bar text", [](TProtectSettings& s) { s.DisableStatusBarText = true; }},
    {"timer",
     [](TProtectSettings& s) {
         s.ViewTimer = true;
         s.TimerMinutes = "10";
         s.TimerSeconds = "59";
         // The address holds an ampersand and double quotes, which have a meaning of their own in
         // markup and script.
         s.TimerUrl = "https://example.net/after?a=1&b=\"2\"";
     }},
    {"every add-on",
     [](TProtectSettings& s) {
         s.NewWindow = s.Fullscreen = true;
         s.InsertComments = true;
         s.CommentsText = "a\r\nb";
         s.DisableRightButton = s.DisableTextSelection = true;
         s.ViewTimer = true;
     }},
};

// Ten add-on rows in two modes make twenty pages. The mode is also read back from each page, so a
// page written in the wrong mode fails even if it restores.
TEST(RestoreFromPage, RoundTripsBothModesWithEveryAddOn) {
    for (const bool onlyCrypt : {false, true}) {
        for (const TAddOnCase& addOns : AddOnCases) {
            SCOPED_TRACE(std::string(addOns.Name) + (onlyCrypt ? ", only crypt" : ", password"));
            TProtectSettings settings = onlyCrypt ? OnlyCryptSettings() : PasswordSettings("s3cret!");
            addOns.Apply(settings);
            const std::string page = ProtectToString(SamplePage, settings);
            EXPECT_EQ(PageIsOnlyCrypt(page), onlyCrypt);
            // An only crypt page is given a password on purpose: it must be ignored rather than
            // lead to a wrong password result.
            EXPECT_EQ(Restored(page, onlyCrypt ? "ignored" : "s3cret!"), SamplePage);
        }
    }
}

TEST(RestoreFromPage, RoundTripsEveryKindOfContent) {
    std::string allBytes;
    // Covers all 256 byte values, including NUL, so content treated as a C string or converted as
    // text would come back changed.
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    // A page saved from the browser after decoding carries a credit line of its own: only the
    // last one is ours.
    const std::string savedDecodedPage = WithTrailer("<p>old</p>", "https://other.example/") + "<p>tail</p>";
    // Content and add-ons share one buffer, so the longest content is the buffer size less the
    // add-ons. One more byte here would no longer fit. The add-ons are measured with the same
    // settings the page is made with, because their length depends on them.
    const std::string largest(ContentBufferSize - AddOnsLength(PasswordSettings("p")), '\xFF');
    const std::string contents[] = {"", "a", allBytes, savedDecodedPage, std::string(33026, '\xFF'), largest};
    for (const std::string& content : contents) {
        SCOPED_TRACE("content of " + std::to_string(content.size()) + " bytes");
        EXPECT_EQ(Restored(ProtectToString(content, PasswordSettings("p")), "p"), content);
    }
}

// Behind UTF-16 content the add-ons are UTF-16 too; the cut finds them in either byte order,
// also behind content of an odd length.
TEST(RestoreFromPage, RoundTripsUtf16ContentWithEveryAddOn) {
    // The length 12 is given because the text holds NUL bytes; without it the string would stop
    // after the first three bytes. FF FE is the little-endian byte order mark, and the last two
    // units are U+3042 and U+00FF.
    const std::string littleEndian("\xFF\xFE<\0p\0>\0\x42\x30\xFF\0", 12);
    const std::string bigEndian("\xFE\xFF\0<\0p\0>\x30\x42\0\xFF", 12);
    // The last two contents are 13 and 11 bytes long. Their final byte is half a UTF-16 unit, so
    // the add-ons behind them start at an odd offset and a search that steps by two from the start
    // would miss them.
    const std::string contents[] = {littleEndian, bigEndian, littleEndian + "\x41", bigEndian.substr(0, 11)};
    for (const std::string& content : contents) {
        for (const TAddOnCase& addOns : AddOnCases) {
            SCOPED_TRACE(std::string(addOns.Name) + ", " + std::to_string(content.size()) + " bytes");
            TProtectSettings settings = PasswordSettings("s3cret!");
            addOns.Apply(settings);
            const std::string page = ProtectToString(content, settings);
            EXPECT_EQ(Restored(page, "s3cret!"), content);
        }
    }
}

// The page's own meta tag plays no part in restoring: pages written before declare windows-1251
// whatever their content, and a page may have been edited since.
TEST(RestoreFromPage, TheDeclaredEncodingOfThePageItselfDoesNotMatter) {
    // Three contents whose bytes do not suit windows-1251: big-endian UTF-16 with its mark,
    // Shift_JIS double bytes, and UTF-8. Restoring must go by the bytes, not by what the page
    // declares.
    const std::string contents[] = {std::string("\xFE\xFF\0<\0p\0>", 8), "<p>\x82\xA0\x82\xA2</p>",
                                    "<p>caf\xC3\xA9</p>"};
    for (const std::string& content : contents) {
        std::string page = ProtectToString(content, PasswordSettings("pw"));
        const std::string declaration = "charset=";
        // Points just past "charset=". The value runs from there up to the next double quote, so
        // declarations of any length are replaced whole.
        const std::size_t at = page.find(declaration) + declaration.size();
        page.replace(at, page.find('"', at) - at, "windows-1251");
        EXPECT_EQ(Restored(page, "pw"), content);
    }
}

// Pages written before the add-ons followed UTF-16 content in UTF-16 carry them as 8-bit text.
TEST(RestoreFromPage, Utf16PageWrittenBeforeWithAnEightBitTrailerRestores) {
    const std::string content("\xFF\xFE<\0p\0>\0", 8);
    std::string plain = WithTrailer(content, PublisherHomePage);
    // The page is built by hand because ProtectToString would now add a UTF-16 trailer here. The
    // program's own alphabet is used, so the trailer's width is the only thing that differs from a
    // current page.
    EXPECT_EQ(Restored(PageWithAlphabet(plain, "pw", false, CipherAlphabet), "pw"), content);
    // UTF-16 content that itself shows the trailer's text, in an older page: the 8-bit trailer
    // behind it is the one that counts.
    const std::string quoting = content + Utf16Bytes(WithTrailer("", "x"), TUtf16Order::LittleEndian);
    plain = WithTrailer(quoting, PublisherHomePage);
    EXPECT_EQ(Restored(PageWithAlphabet(plain, "pw", false, CipherAlphabet), "pw"), quoting);
}

// The same password bytes are used for protecting and restoring. The fourth one matters because
// the password is mixed with an alphabet that the page holds in escaped form.
TEST(RestoreFromPage, RoundTripsEveryKindOfPassword) {
    const std::string passwords[] = {
        "x",
        "     ",                                           // blanks only
        "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF",      // past the 32nd character
        "\\'\"<>&%",                                       // the characters the alphabet line escapes
        PasswordBytesFromUtf8("пароль-\xF0\x9F\x94\x91"),  // non-ASCII, a surrogate pair
    };
    for (const std::string& password : passwords) {
        SCOPED_TRACE("password of " + std::to_string(password.size()) + " bytes");
        EXPECT_EQ(Restored(ProtectToString(SamplePage, PasswordSettings(password)), password), SamplePage);
    }
}

TEST(RestoreFromPage, WrongPasswordIsReportedAndGivesNothing) {
    const std::string page = ProtectToString(SamplePage, PasswordSettings("right"));
    // Besides a different word, this tries no password, one that lacks the last letter and one
    // that differs in case, so a comparison by prefix or without regard to case would be caught.
    for (const std::string_view wrong : {"wrong", "", "righ", "Right"}) {
        SCOPED_TRACE(std::string(wrong));
        // Starts with text in it, so the last check proves that a refusal clears the output rather
        // than leaving it as it was.
        std::string original = "stale";
        const TRestoreOutcome outcome = RestoreFromPage(page, wrong, original);
        EXPECT_EQ(outcome.Kind, TRestoreKind::WrongPassword);
        EXPECT_NE(outcome.Message.find("wrong password"), std::string::npos) << outcome.Message;
        EXPECT_TRUE(original.empty());
    }
}

TEST(RestoreFromPage, PageWithAnotherAlphabetAndAnotherAddressRestores) {
    // The reversed alphabet has the same characters in other positions, so it stays valid for
    // every password while giving different positions to mix with.
    std::string reversed(CipherAlphabet.rbegin(), CipherAlphabet.rend());
    // Behind the trailer comes a script, as add-ons would stand in a real page. The restore must
    // drop it too, and must find the trailer by its fixed pieces, since the address is not the
    // program's own.
    const std::string plain = WithTrailer(SamplePage, "https://another-publisher.example/home") +
                              "<script language=\"JavaScript\">alert(\"x\");</script>";
    for (const bool onlyCrypt : {false, true}) {
        SCOPED_TRACE(onlyCrypt ? "only crypt" : "password");
        // The password holds a quote and a backslash, the two characters escaped in the page. The
        // key only comes out right if the parser removes the escapes before the password is mixed.
        const std::string page = PageWithAlphabet(plain, "Pass'\\word", onlyCrypt, reversed);
        EXPECT_EQ(Restored(page, "Pass'\\word"), SamplePage);
    }
    // Under our own alphabet the same password would make another key: the page's alphabet counts.
    const std::string page = PageWithAlphabet(plain, "abc", false, reversed);
    TParsedPage parsed;
    std::string message;
    ASSERT_TRUE(ParseProtectedPage(page, parsed, message)) << message;
    // Compares with the unescaped alphabet, so the parser must have taken the added backslashes
    // away.
    EXPECT_EQ(parsed.Alphabet, reversed);
}

TEST(RestoreFromPage, PageWithLineEndsChangedToLineFeedsRestores) {
    // A text-mode upload turns CR LF into LF; the hex text and the script survive it.
    std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    std::string lineFeedsOnly;
    // Drops each CR of the page itself. The CR LF pairs of the original are inside the hex digits
    // and are not touched, so the result must still equal SamplePage with its CR LF.
    std::copy_if(page.begin(), page.end(), std::back_inserter(lineFeedsOnly), [](char c) { return c != '\r'; });
    EXPECT_EQ(Restored(lineFeedsOnly, "pw"), SamplePage);
}

TEST(ParseProtectedPage, ReadsTheModeSeedAlphabetAndChecksum) {
    const std::string page = ProtectToString("abc", OnlyCryptSettings());
    TParsedPage parsed;
    std::string message;
    ASSERT_TRUE(ParseProtectedPage(page, parsed, message)) << message;
    EXPECT_TRUE(parsed.OnlyCrypt);
    // Two hex digits for each byte, so 64 digits are a seed of 32 bytes.
    EXPECT_EQ(parsed.SeedHex.size(), 64u);
    EXPECT_NE(page.find("var zzzz = \"" + parsed.SeedHex + "\";"), std::string::npos);
    EXPECT_EQ(parsed.Alphabet, CipherAlphabet);
    // "abc" is 3 bytes, and the add-ons are enciphered along with it, each byte taking two digits.
    // The exact count also shows that the quotes, plus signs and line breaks joining the hex lines
    // were left out.
    EXPECT_EQ(parsed.HexText.size(), 2 * (3 + AddOnsLength(OnlyCryptSettings())));
    EXPECT_NE(page.find("if (csum != " + std::to_string(parsed.Checksum) + ")"), std::string::npos);
}

TEST(ParseProtectedPage, ReadsANegativeChecksum) {
    // A run of 0xFF bytes this long brings the signed checksum below zero, so the page holds a
    // minus sign that the parser has to accept.
    const std::string content(33026, '\xFF');
    const std::string page = ProtectToString(content, PasswordSettings("p"));
    TParsedPage parsed;
    std::string message;
    ASSERT_TRUE(ParseProtectedPage(page, parsed, message)) << message;
    EXPECT_LT(parsed.Checksum, 0);
    EXPECT_FALSE(parsed.OnlyCrypt);
}

// ---------------------------------------------------------------- damaged and foreign pages

std::string Replaced(std::string text, std::string_view what, std::string_view with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// "(csum != N)" as the page holds it.
std::string ChecksumTest(const std::string& page) {
    const std::size_t at = page.find("(csum != ");
    // The length is the distance to the closing parenthesis plus one, so the parenthesis is part
    // of the result and a replacement has to bring its own.
    return page.substr(at, page.find(')', at) + 1 - at);
}

// Returns the line up to and including its semicolon. The text before the seed is 12 characters,
// so substr(12, 64) of the result is exactly the seed's digits.
std::string KeyLine(const std::string& page) {
    const std::size_t at = page.find("var chck = \"");
    return page.substr(at, page.find(';', at) + 1 - at);
}

TEST(RestoreFromPage, DamagedOrForeignPagesGiveAClearMessage) {
    const std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    const std::string onlyCrypt = ProtectToString(SamplePage, OnlyCryptSettings());
    const std::string hexStart = "var html = \"";
    const std::size_t firstDigit = page.find(hexStart) + hexStart.size();
    // The seed is taken from the key line so that the seed cases can find and alter it. Dropping
    // one digit leaves 63 and adding one gives 65; both must be refused.
    const std::string seedDigits = KeyLine(page).substr(12, 64);
    const std::string bareContent = "no trailer at all";

    struct TCase {
        const char* Name;
        std::string Page;
        std::string MessagePart;
    };
    // Most rows break one piece that the parser needs. The later rows parse well and fail
    // afterwards: "00" adds a whole byte, so the digit count stays even and the checksum notices,
    // and the two trailer rows decipher correctly but hold no complete trailer. The huge row has
    // one byte more than the buffer holds.
    const TCase cases[] = {
        {"empty input", "", "not a protected page"},
        {"an ordinary page", std::string(SamplePage), "not a protected page"},
        {"truncated in the hex text", page.substr(0, firstDigit + 40), "truncated"},
        {"odd hex digits", Replaced(page, hexStart, hexStart + "0"), "odd number"},
        {"a letter in the hex text", Replaced(page, hexStart, hexStart + "G0"), "not a hexadecimal digit"},
        {"hex lines not joined", Replaced(page, "\"\r\n\t + \"", "\"\r\n\t \""), "not followed"},
        {"short seed", Replaced(page, seedDigits, seedDigits.substr(1)), "64 hexadecimal digits"},
        {"long seed", Replaced(page, seedDigits, seedDigits + "0"), "64 hexadecimal digits"},
        {"seed with a letter", Replaced(page, seedDigits, "X" + seedDigits.substr(1)), "64 hexadecimal digits"},
        {"no key line", Replaced(page, "var chck = \"", "var cxck = \""), "no key line"},
        {"no alphabet", Replaced(page, "var deci = '", "var deco = '"), "no alphabet"},
        {"unknown escape in the alphabet", Replaced(page, "var deci = '", "var deci = '\\n"), "escape"},
        {"no password routine", Replaced(page, "function cryptPSW(", "function crypt("), "password routine"},
        {"no decoder", Replaced(page, "function makeHTML(", "function make("), "decoding script"},
        {"no checksum test", Replaced(page, ChecksumTest(page), "(csum == 1)"), "checksum test"},
        {"checksum out of range", Replaced(page, ChecksumTest(page), "(csum != 2147483648)"), "32-bit"},
        {"checksum not a number", Replaced(page, ChecksumTest(page), "(csum != 0x10)"), "whole number"},
        {"checksum cut short", Replaced(page, ChecksumTest(page), "(csum != -"), "whole number"},
        {"huge hex text", hexStart + std::string(2 * ContentBufferSize + 2, 'A') + "\";", "more than 655,360"},
        {"only crypt page with a changed digit", Replaced(onlyCrypt, hexStart + "", hexStart + "00"), "bad crc"},
        {"content without the trailer", PageWithAlphabet(bareContent, "", true, CipherAlphabet), "no trailer"},
        {"trailer without its second piece",
         PageWithAlphabet(std::string(TrailerHead) + "https://x.example/\">made elsewhere", "", true, CipherAlphabet),
         "trailer is incomplete"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        std::string original = "stale";
        const TRestoreOutcome outcome = RestoreFromPage(test.Page, "pw", original);
        EXPECT_EQ(outcome.Kind, TRestoreKind::NotAPage);
        EXPECT_NE(outcome.Message.find(test.MessagePart), std::string::npos) << outcome.Message;
        EXPECT_TRUE(original.empty());
        TParsedPage parsed;
        std::string parseMessage;
        // Holds for the rows that the parser itself refuses. RestoreFromPage must pass the
        // parser's message on unchanged, and PageIsOnlyCrypt must answer false rather than guess
        // from half a page.
        if (!ParseProtectedPage(test.Page, parsed, parseMessage)) {
            EXPECT_EQ(parseMessage, outcome.Message);
            EXPECT_FALSE(PageIsOnlyCrypt(test.Page));
        }
    }
}

TEST(RestoreFromPage, EveryTruncationOfAPageIsRefusedWithAMessage) {
    for (const bool onlyCrypt : {false, true}) {
        // The content is kept tiny because each possible cut is parsed from the beginning, so the
        // work grows with the square of the page's length.
        const std::string page = ProtectToString("<p>x</p>", onlyCrypt ? OnlyCryptSettings() : PasswordSettings("pw"));
        // The checksum test is the last piece read: every cut before its closing parenthesis fails.
        const std::size_t lastNeeded = page.find(')', page.find("(csum != "));
        // The bound is included: a cut of `lastNeeded` bytes ends just before the parenthesis,
        // which is the longest prefix that must still fail. Length 0 tries an empty page.
        for (std::size_t length = 0; length <= lastNeeded; ++length) {
            // A heap copy of exactly `length` bytes, so that AddressSanitizer sees any read past it.
            const auto copy = std::make_unique<char[]>(length + 1);
            std::copy_n(page.data(), length, copy.get());
            std::string original;
            const TRestoreOutcome outcome = RestoreFromPage(std::string_view(copy.get(), length), "pw", original);
            // ASSERT stops at the first bad cut; with EXPECT one fault could report thousands of
            // lengths.
            ASSERT_NE(outcome.Kind, TRestoreKind::Restored) << "cut at " << length;
            ASSERT_FALSE(outcome.Message.empty()) << "cut at " << length;
        }
    }
}

TEST(RestoreFromPage, PasswordPageWithAChangedDigitIsAWrongPassword) {
    // In password mode the checksum is all the page has: damage and a wrong password look alike.
    const std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    const std::string hexStart = "var html = \"";
    std::string damaged = page;
    char& digit = damaged[damaged.find(hexStart) + hexStart.size()];
    // Gives a different digit that is still valid hex, whichever digit was there. The page
    // therefore parses, and the fault shows only when the checksum is compared.
    digit = digit == '0' ? '1' : '0';
    std::string original;
    EXPECT_EQ(RestoreFromPage(damaged, "pw", original).Kind, TRestoreKind::WrongPassword);
}

// ---------------------------------------------------------------- files on disk

class RestoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = Temp.Root;
        Path = Temp.Path("page.html");
    }

    // Binary mode keeps CR LF and all other bytes as given. The stream is a temporary, so it is
    // closed when the statement ends and the file is complete before the next call reads it.
    static void Write(const std::string& path, std::string_view bytes) {
        std::ofstream(testing::FsPath(path), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
    // care about existence use Names or ask the file system.
    static std::string Read(const std::string& path) {
        std::ifstream in(testing::FsPath(path), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return std::move(bytes).str();
    }
    // Lists each entry of the folder, so temporary files or backups left behind show up. Sorting
    // is needed because directory iteration has no set order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(Folder))
            names.push_back(testing::Utf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Permission bits, as POSIX has them: owner read and write, group read.
    void ExpectOwnerReadWriteGroupRead() const {
#ifndef _WIN32
        EXPECT_EQ(stdfs::status(Path).permissions() & stdfs::perms::all,
                  stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
#endif
    }
    // Mode 0640 is unlikely to be what a new file gets by default, so finding it after a restore
    // shows that the page's permissions were carried over. On Windows this and its check do
    // nothing.
    void SetOwnerReadWriteGroupRead() const {
#ifndef _WIN32
        ::chmod(Path.c_str(), 0640);
#endif
    }

    testing::TTempFolder Temp;
    stdfs::path Folder;
    std::string Path;
};

TEST_F(RestoreFileTest, RestoresInPlaceAndKeepsThePageAsBackup) {
    const std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    Write(Path, page);
    SetOwnerReadWriteGroupRead();

    const TRestoreOutcome outcome = RestoreFile(Path, "pw", true);
    ASSERT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
    EXPECT_EQ(Read(Path), SamplePage);
    // The backup must be the protected page byte for byte, so that the restore itself can be
    // undone.
    EXPECT_EQ(Read(Path + ".BAK"), page);
    ExpectOwnerReadWriteGroupRead();
}

TEST_F(RestoreFileTest, WithoutBackupOnlyTheOriginalIsLeft) {
    Write(Path, ProtectToString(SamplePage, OnlyCryptSettings()));
    ASSERT_EQ(RestoreFile(Path, "", false).Kind, TRestoreKind::Restored);
    EXPECT_EQ(Read(Path), SamplePage);
    // Comparing the whole listing also catches a temporary file that was not removed.
    EXPECT_EQ(Names(), std::vector<std::string>{"page.html"});
}

TEST_F(RestoreFileTest, RefusalsChangeNothingOnDisk) {
    const std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    struct TCase {
        const char* Name;
        std::string Password;
        bool ExistingBackup;
        TRestoreKind Kind;
        std::string Message;
    };
    const TCase cases[] = {
        {"wrong password", "wrong", false, TRestoreKind::WrongPassword, "wrong password"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Clears what an earlier row may have left. Removing a name that does not exist is not an
        // error here.
        stdfs::remove(Path + ".BAK");
        Write(Path, page);
        if (test.ExistingBackup) Write(Path + ".BAK", "older backup");
        // Names and time are taken after the set-up and just before the call, so any difference
        // later comes from RestoreFile.
        const auto namesBefore = Names();
        const auto timeBefore = stdfs::last_write_time(Path);

        const TRestoreOutcome outcome = RestoreFile(Path, test.Password, true);
        EXPECT_EQ(outcome.Kind, test.Kind);
        EXPECT_NE(outcome.Message.find(test.Message), std::string::npos) << outcome.Message;
        EXPECT_EQ(Read(Path), page);
        // An unchanged time shows that the page was not even rewritten with the same bytes, which
        // comparing contents alone would miss.
        EXPECT_EQ(stdfs::last_write_time(Path), timeBefore);
        EXPECT_EQ(Names(), namesBefore);
        if (test.ExistingBackup) {
            EXPECT_EQ(Read(Path + ".BAK"), "older backup");
        }
    }
}

// Protecting with "make .BAK" leaves the original under NAME.BAK; a restore with it ticked used
// to be refused there, which left the user no way back from the window's default settings.
TEST_F(RestoreFileTest, RestoreAfterProtectingWithABackupKeepsThePageUnderANumberedName) {
    // After ProtectFile the name ending in .BAK holds the original, so the restore must neither
    // overwrite it nor give up, and takes the next free name, .1.BAK.
    Write(Path, SamplePage);
    TProtectSettings settings = PasswordSettings("pw");
    settings.MakeBak = true;
    std::uint32_t date = 0;
    ASSERT_EQ(ProtectFile(Path, settings, date).Kind, TOutcomeKind::Done);
    const std::string page = Read(Path);

    const TRestoreOutcome outcome = RestoreFile(Path, "pw", true);
    ASSERT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
    EXPECT_EQ(outcome.BackupPath, Path + ".1.BAK");
    EXPECT_EQ(Read(Path), SamplePage);
    EXPECT_EQ(Read(Path + ".BAK"), SamplePage);
    EXPECT_EQ(Read(Path + ".1.BAK"), page);

    // Every numbered name taken: refused, and nothing changes.
    Write(Path, page);
    // .BAK and .1.BAK exist from the steps above, so filling 2 to 99 leaves no numbered name free.
    for (int number = 2; number <= 99; ++number) Write(Path + "." + std::to_string(number) + ".BAK", "taken");
    const auto namesBefore = Names();
    const TRestoreOutcome full = RestoreFile(Path, "pw", true);
    EXPECT_EQ(full.Kind, TRestoreKind::Failed);
    EXPECT_EQ(full.Message, "cannot make .BAK file");
    EXPECT_EQ(Read(Path), page);
    EXPECT_EQ(Names(), namesBefore);
}

TEST_F(RestoreFileTest, WriteFailureLeavesThePageInPlace) {
#ifdef _WIN32
    GTEST_SKIP()
        << "a file-size limit (RLIMIT_FSIZE) is POSIX's: Windows has nothing that makes a write fail on demand";
#else
    // Writes past the file-size limit fail: the original's, with and without the backup (a second
    // name of the page, made before and removed again).
    const std::string original = testing::SampleBytes(100000);
    const std::string page = ProtectToString(original, PasswordSettings("pw"));
    struct TCase {
        const char* Name;
        bool MakeBak;
        rlim_t Limit;
        std::string MessagePart;
    };
    const TCase cases[] = {
        {"the original does not fit", false, original.size() / 2, "File too large"},
        {"the original does not fit, with a backup", true, original.size() / 2, "File too large"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Must come before the limit is set: the page holds at least two hex digits per byte of
        // the original, over 200000 bytes, and could not be written under it.
        Write(Path, page);
        ::chmod(Path.c_str(), 0640);
        TRestoreOutcome outcome;
        {
            // The limit holds only inside these braces, so the reads and checks that follow, and
            // the next row's set-up, run without it.
            testing::TFileSizeLimit limit(test.Limit);
            outcome = RestoreFile(Path, "pw", test.MakeBak);
        }
        EXPECT_EQ(outcome.Kind, TRestoreKind::Failed);
        EXPECT_NE(outcome.Message.find(test.MessagePart), std::string::npos) << outcome.Message;
        EXPECT_EQ(Read(Path), page);
        EXPECT_EQ(Names(), std::vector<std::string>{"page.html"}) << "no half file, no temporary file, no backup";
        ExpectOwnerReadWriteGroupRead();
    }
#endif
}

TEST_F(RestoreFileTest, OrdinaryMissingAndReadOnlyFilesAreRefused) {
    Write(Path, SamplePage);
    // Asks for a backup although the file is not a protected page. The listing below shows that no
    // backup is made before the page has been recognised.
    TRestoreOutcome outcome = RestoreFile(Path, "pw", true);
    EXPECT_EQ(outcome.Kind, TRestoreKind::NotAPage);
    EXPECT_EQ(Read(Path), SamplePage);
    EXPECT_EQ(Names(), std::vector<std::string>{"page.html"});

    outcome = RestoreFile(Temp.Path("missing.html"), "pw", true);
    EXPECT_EQ(outcome.Kind, TRestoreKind::Failed);
    EXPECT_EQ(outcome.Message, TextCannotOpen);

    const std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    Write(Path, page);
    // Takes the write permission away. The page and password are both right, so the refusal comes
    // from the file's permissions alone.
    stdfs::permissions(testing::FsPath(Path),
                       stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read);
    outcome = RestoreFile(Path, "pw", true);
    EXPECT_EQ(outcome.Kind, TRestoreKind::Failed);
    EXPECT_EQ(outcome.Message, TextCannotOpen);
    EXPECT_EQ(Read(Path), page);

    // An empty path gets a message of its own, apart from that of a file that cannot be opened.
    EXPECT_EQ(RestoreFile("", "pw", true).Message, TextFileNotChosen);
}

TEST_F(RestoreFileTest, SymbolicLinkStaysALinkAndTheBackupLiesBesideItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: MinGW's std::filesystem cannot make them";
#endif
    const std::string page = ProtectToString(SamplePage, PasswordSettings("pw"));
    const std::string target = Temp.Path("target.html");
    Write(target, page);
    // The target is a relative name, which is resolved from the folder that holds the link, not
    // from the working directory.
    stdfs::create_symlink("target.html", Path);

    ASSERT_EQ(RestoreFile(Path, "pw", true).Kind, TRestoreKind::Restored);
    EXPECT_TRUE(stdfs::is_symlink(Path));
    EXPECT_EQ(Read(target), SamplePage);
    EXPECT_EQ(Read(target + ".BAK"), page);
    // symlink_status does not follow links, so even a dangling link under this name would count as
    // existing and fail the check.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(Path + ".BAK")));
}

TEST_F(RestoreFileTest, FileProtectedByTheJobRestoresInBothModes) {
    for (const bool onlyCrypt : {false, true}) {
        SCOPED_TRACE(onlyCrypt ? "only crypt" : "password");
        // The first pass leaves a backup behind. Removing it lets both passes start from the same
        // folder.
        stdfs::remove(Path + ".BAK");
        Write(Path, SamplePage);
        TProtectSettings settings = onlyCrypt ? OnlyCryptSettings() : PasswordSettings("job pw");
        settings.MakeBak = false;
        settings.InsertComments = true;
        settings.CommentsText = "see\r\nyou";
        settings.ViewTimer = true;
        std::uint32_t date = 0;
        const ProtectOutcome protectedOutcome = ProtectFile(Path, settings, date);
        ASSERT_EQ(protectedOutcome.Kind, TOutcomeKind::Done) << protectedOutcome.Message;
        // Checks the mode before restoring; the same password is passed in both passes, so a page
        // in the wrong mode could otherwise go unnoticed.
        ASSERT_EQ(PageIsOnlyCrypt(Read(Path)), onlyCrypt);

        const TRestoreOutcome outcome = RestoreFile(Path, "job pw", true);
        ASSERT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
        EXPECT_EQ(Read(Path), SamplePage);
    }
}

}  // namespace
}  // namespace zor
