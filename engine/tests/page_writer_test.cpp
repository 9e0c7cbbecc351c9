// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "classic/output_statement.h"
#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/page_writer.h"
#include "zor/publisher.h"
#include "zor/text_writer.h"

namespace zor {
namespace {

// Moves on by one character after a hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
std::size_t Count(std::string_view text, std::string_view marker) {
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) ++count;
    return count;
}

// Takes the first opening marker and the first closing marker behind it. A missing marker gives an
// empty string, the same as markers with nothing between them, so callers must check where the
// difference matters.
std::string Between(std::string_view text, std::string_view open, std::string_view close) {
    const std::size_t start = text.find(open);
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(start + open.size(), end - start - open.size()));
}

// Byte k is 8k, from 0x00 to 0xF8 over 32 bytes. No two bytes are equal, so a seed written out of
// order or shifted shows in the page; the fixed-text test spells out these same digits.
TKey FixedSeed() {
    TKey seed{};
    for (std::size_t k = 0; k < seed.size(); ++k) seed[k] = static_cast<std::uint8_t>(k * 8);
    return seed;
}

// Writes a page from given (already enciphered) bytes, seed and checksum.
std::string WritePage(const std::vector<std::uint8_t>& content, const TProtectSettings& settings,
                      std::int32_t checksum = 1234, const TKey& seed = FixedSeed(),
                      std::string_view encoding = "windows-1252") {
    // The page is complete in the sink only after the flush, so the text must not be taken before
    // it. The checksum is written as given and need not belong to the content, which lets tests
    // choose its sign and size.
    TStringSink sink;
    TBufferedWriter out(sink);
    StartProtectedPage(out, encoding);
    FinishProtectedPage(out, content.data(), content.size(), seed, checksum, settings, encoding);
    out.Flush();
    return sink.Text;
}

// The start of the line that holds the content's hex digits; 12 characters, which the length
// formula of the hex block test counts on.
const std::string HexStart = "var html = \"";
// Closes one string literal of the script, breaks the line and joins the next literal with a plus:
// 8 characters in the page that add nothing to the value of the string.
const std::string Continuation = "\"\r\n\t + \"";

// 332 bytes with the 12 of a declared "windows-1252", as the page had with "windows-1251".
TEST(PageWriter, HeadIs320BytesPlusTheDeclaredEncodingAndTheEmailThenCrLf) {
    // The first name is the encoding passed in with the content, the second the one expected in
    // the meta tag. They differ for the two UTF-16 rows alone.
    const struct {
        std::string_view content;
        std::string_view declared;
    } cases[] = {
        {"windows-1252", "windows-1252"},
        {"shift_jis", "shift_jis"},
        {"utf-8", "utf-8"},
        // The page itself is ASCII, which UTF-16 cannot declare; the content's decoder is UTF-16.
        {"utf-16le", "utf-8"},
        {"utf-16be", "utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string page = WritePage({1, 2, 3}, TProtectSettings{}, 1234, FixedSeed(), c.content);
        // Everything in the head but the charset name and the email adds up to 320 bytes, so
        // "windows-1252" with its 12 letters makes 332 plus the email.
        const std::size_t headLength = 320 + c.declared.size() + PublisherEmail.size();
        EXPECT_EQ(page.substr(headLength, 2 + HexStart.size()), "\r\n" + HexStart);
        EXPECT_TRUE(page.starts_with("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                                     std::string(c.declared) + "\">\n"));
        EXPECT_NE(page.find("<meta name=\"Reply-to\" CONTENT=\"" + std::string(PublisherEmail) + "\">\n"),
                  std::string::npos);
        // The script tag with its line feed is 31 characters long and must be the very end of the
        // head.
        EXPECT_EQ(page.substr(headLength - 31, 31), "<script language=\"JavaScript\">\n");
        // The decoder gets the content's own encoding, also where the meta tag declares utf-8 in
        // its place.
        EXPECT_NE(page.find("})(htmN,'" + std::string(c.content) + "');"), std::string::npos);
    }
}

// The statement names the content's encoding as TextDecoder knows it, and only ever a name from
// the encodings' list: anything else would be script text.
TEST(OutputStatement, DecodesWithTheContentsEncodingThenWrites) {
    // unescape yields one character per byte, which the loop copies into a byte array for
    // TextDecoder. A browser without TextDecoder or typed arrays, or one that rejects the name,
    // gets the undecoded text rather than nothing.
    const std::string decode =
        "if (opa==1) {htmN=(function(s,l){var b=unescape(s),n=b.length,a,p;\r\n"
        "if (typeof TextDecoder=='undefined'||typeof Uint8Array=='undefined') return b;\r\n"
        "a=new Uint8Array(n);for (p=0;p<n;p++) a[p]=b.charCodeAt(p);\r\n"
        "try{return new TextDecoder(l).decode(a);}catch(x){return b;}})(htmN,'";
    const std::string sameWindow =
        "');\r\n(function(t){setTimeout(function(){document.write(t);document.close();},0);})(htmN);}";
    // w is the window opened earlier in makeHTML. When the browser refused to open it, w is null
    // and the text goes into the page's own window, just as without the new window setting.
    const std::string newWindow =
        "');\r\nif (w) {w.document.write(htmN);w.document.close();}"
        "else{(function(t){setTimeout(function(){document.write(t);document.close();},0);})(htmN);}}";
    EXPECT_EQ(OutputStatement(false, "euc-jp"), decode + "euc-jp" + sameWindow);
    EXPECT_EQ(OutputStatement(true, "utf-16be"), decode + "utf-16be" + newWindow);
    // Blanks around the name, capital letters and the hyphen are all normalised to the name in the
    // list. The next two cases, a text that would end the script's string and an empty name, fall
    // back to windows-1252.
    EXPECT_EQ(OutputStatement(false, " Shift-JIS "), decode + "shift_jis" + sameWindow);
    EXPECT_EQ(OutputStatement(false, "x');alert(1);('"), decode + "windows-1252" + sameWindow);
    EXPECT_EQ(OutputStatement(true, ""), decode + "windows-1252" + newWindow);
}

// The break stands before byte 64, 128, 192 and so on, counted from 1. The first line therefore
// holds 63 bytes and each full line after it 64: 300 bytes give 63 + 3 * 64 = 255, and 45 are left
// for the last line.
TEST(PageWriter, HexBlockBreaksBeforeEvery64thByte) {
    const struct {
        std::size_t n;
        std::vector<std::size_t> lineBytes;
    } cases[] = {
        {1, {1}}, {63, {63}}, {64, {63, 1}}, {127, {63, 64}}, {128, {63, 64, 1}}, {300, {63, 64, 64, 64, 45}},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> content(c.n, 0x5A);
        const std::string page = WritePage(content, TProtectSettings{});
        const std::size_t start = page.find(HexStart);
        const std::size_t end = page.find("\";\r\n", start);
        // 16 is the 12 characters of the opening plus the 4 of the closing quote, semicolon and
        // line end. Each byte adds 2 digits and each break 8 characters: 64 bytes make 16 + 128 +
        // 8 = 152.
        ASSERT_NE(end, std::string::npos);
        // From the start of piece 2 to the end of piece 4, its line end included.
        EXPECT_EQ(end + 4 - start, 16 + 2 * c.n + 8 * (c.n / 64)) << c.n;

        std::vector<std::size_t> lineBytes;
        std::string block = page.substr(start + HexStart.size(), end - start - HexStart.size());
        // Splits the block at its continuations. The last line has none behind it, so the loop
        // ends by the break after that line has been checked and counted.
        for (std::size_t at = 0;;) {
            const std::size_t next = block.find(Continuation, at);
            const std::string line = block.substr(at, next == std::string::npos ? std::string::npos : next - at);
            std::string digits;
            for (std::size_t i = 0; i < line.size() / 2; ++i) digits += "5A";
            EXPECT_EQ(line, digits) << c.n;
            lineBytes.push_back(line.size() / 2);
            if (next == std::string::npos) break;
            at = next + Continuation.size();
        }
        EXPECT_EQ(lineBytes, c.lineBytes) << c.n;
    }
}

TEST(PageWriter, BytesAreTwoUppercaseDigitsAndTheKeyLine64) {
    const std::vector<std::uint8_t> content = {0x00, 0x0A, 0xAB, 0xFF, 0x10};
    TKey seed{};
    // The first byte is 0xFE so that letters show in both digits; the others equal their index,
    // which makes leading zeros show: FE, 01, 02 up to 1F.
    for (std::size_t k = 0; k < seed.size(); ++k) seed[k] = static_cast<std::uint8_t>(k == 0 ? 0xFE : k);
    std::string expectedSeed = "FE";
    for (std::size_t k = 1; k < 32; ++k)
        expectedSeed += std::string(1, "0123456789ABCDEF"[k >> 4]) + "0123456789ABCDEF"[k & 15];

    TProtectSettings password;
    const std::string page = WritePage(content, password, 0, seed);
    EXPECT_NE(page.find(HexStart + "000AABFF10\";\r\nvar chck = \"" + expectedSeed + "\";\r\n\r\nvar deci = '"),
              std::string::npos);

    // The same seed stands under another name here: without a password nothing is mixed into it,
    // so the page hands it to the deciphering loop directly as zzzz instead of deriving zzzz from
    // chck.
    TProtectSettings onlyCrypt;
    onlyCrypt.OnlyCrypt = true;
    EXPECT_NE(WritePage(content, onlyCrypt, 0, seed).find("\";\r\nvar zzzz = \"" + expectedSeed + "\";\r\n"),
              std::string::npos);
}

TEST(PageWriter, AlphabetLineReadsBackAsTheAlphabet) {
    const std::string page = WritePage({1}, TProtectSettings{});
    // The closing marker takes in the lines after the alphabet, so a quote inside the alphabet
    // cannot be taken for its end.
    const std::string body =
        Between(page, "var deci = '", "';\r\nvar pass = new Array();\r\nvar htmN = new Array();\r\n\r\n");
    ASSERT_FALSE(body.empty());
    // Read it as the script reads a single-quoted string.
    std::string value;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A backslash must be followed by a backslash or a quote; the index then stands on that
        // second character, which is what gets appended below. A backslash at the very end fails
        // the bounds check.
        if (body[i] == '\\') {
            ++i;
            ASSERT_LT(i, body.size());
            ASSERT_TRUE(body[i] == '\\' || body[i] == '\'') << body[i];
        } else {
            ASSERT_NE(body[i], '\'') << "unescaped quote at " << i;
        }
        value += body[i];
    }
    EXPECT_EQ(value, CipherAlphabet);
    // Two more characters than the alphabet: one escape for its backslash and one for its quote.
    EXPECT_EQ(body.size(), CipherAlphabet.size() + 2);
}

TEST(PageWriter, ChecksumIsWrittenInSignedDecimal) {
    // INT32_MIN is the edge case: its absolute value does not fit in 32 bits, so a writer that
    // negates the number before printing would fail on it.
    const struct {
        std::int32_t checksum;
        const char* text;
    } cases[] = {{0, "0"}, {28818, "28818"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        EXPECT_NE(WritePage({1}, TProtectSettings{}, c.checksum)
                      .find(std::string("makeHTML(0);if (csum != ") + c.text + "){alert("),
                  std::string::npos)
            << c.text;
    }
}

TEST(PageWriter, NegativeChecksumOf33026BytesOf255KeepsItsMinusSign) {
    // Each byte adds its square to the sum, followed by an XOR with 4. Apart from those small
    // changes the sum is 33026 * 65025 = 2147515650, just beyond INT32_MAX = 2147483647, so it
    // wraps to a negative number. One byte less, 2147450625, would still fit.
    std::vector<std::uint8_t> content(33026, 255);
    const std::int32_t checksum = EncipherContent(content.data(), content.size(), FixedSeed());
    ASSERT_LT(checksum, 0);
    EXPECT_NE(WritePage(content, TProtectSettings{}, checksum).find("makeHTML(0);if (csum != -"), std::string::npos);
}

TEST(WindowFeatures, StatedExampleAndFullscreen) {
    TProtectSettings settings;
    // Sizes are passed with their padding to four characters, and the blank stays in the feature
    // text before the comma.
    settings.WindowWidth = "640 ";
    settings.WindowHeight = "480 ";
    settings.ShowToolbar = true;
    settings.ShowScrollbars = true;
    EXPECT_EQ(WindowFeatures(settings),
              "width=640 ,height=480 ,toolbar=Yes,location=No,status=No,menubar=No,scrollbars=Yes,resizable=No");

    // Fullscreen replaces both sizes by a bare 0 without padding, although width and height are
    // still set from above. The Yes and No switches keep following their own settings.
    settings.Fullscreen = true;
    settings.ShowToolbar = false;
    settings.ShowLocation = settings.ShowStatus = settings.ShowMenubar = settings.AllowResize = true;
    EXPECT_EQ(WindowFeatures(settings),
              "width=0,height=0,toolbar=No,location=Yes,status=Yes,menubar=Yes,scrollbars=Yes,resizable=Yes");

    // A width of blanks alone is written as it is, and the untouched height shows its padded
    // default.
    TProtectSettings blanks;
    blanks.WindowWidth = "    ";
    EXPECT_TRUE(WindowFeatures(blanks).starts_with("width=    ,height=0   ,toolbar=No,"));
}

struct ModeCase {
    const char* name;
    bool onlyCrypt;
    bool newWindow;
};
const ModeCase Modes[] = {
    {"password", false, false},
    {"password, new window", false, true},
    {"only crypt", true, false},
    {"only crypt, new window", true, true},
};

// A width other than the default makes the feature text of these settings recognisable. The
// password is set in all four modes, also where the page asks for none.
TProtectSettings SettingsFor(const ModeCase& mode) {
    TProtectSettings settings;
    settings.OnlyCrypt = mode.onlyCrypt;
    settings.NewWindow = mode.newWindow;
    settings.WindowWidth = "800 ";
    settings.Password = "pw";
    return settings;
}

TEST(PageWriter, MarkerCountsInEveryMode) {
    for (const auto& mode : Modes) {
        const std::string page = ProtectToString("<p>x</p>", SettingsFor(mode));
        // A password page has the cryptPSW routine on top of the deciphering loop that the modes
        // share. The loop alone uses charAt 4 times and dechar 17 times; the routine adds 4 and
        // 16.
        const std::size_t extra = mode.onlyCrypt ? 0 : 1;
        EXPECT_EQ(Count(page, "var html = "), 1u) << mode.name;
        EXPECT_EQ(Count(page, "var zzzz = "), 1u) << mode.name;
        EXPECT_EQ(Count(page, "var deci = "), 1u) << mode.name;
        EXPECT_EQ(Count(page, "(csum !="), 1u) << mode.name;
        EXPECT_EQ(Count(page, "^saveCh;"), 1u) << mode.name;
        EXPECT_EQ(Count(page, "charAt"), 4 + 4 * extra) << mode.name;
        // The content cannot disturb these counts, as it stands in the page as hex digits.
        EXPECT_EQ(Count(page, "dechar"), 17 + 16 * extra) << mode.name;
        // Every marker but the first lies behind the content.
        EXPECT_LT(page.find("var html = "), page.find("\";\r\nvar "));
    }
}

TEST(PageWriter, OnlyCryptAndPasswordPagesDifferAsStated) {
    for (const auto& mode : Modes) {
        const std::string page = ProtectToString("", SettingsFor(mode));
        EXPECT_TRUE(page.ends_with("</body>\r\n</html>")) << mode.name;
        EXPECT_EQ(Count(page, "var pass = new Array();\r\nvar htmN = new Array();\r\n\r\n"), 1u) << mode.name;
        if (mode.onlyCrypt) {
            EXPECT_EQ(Count(page, "cryptPSW"), 0u) << mode.name;
            EXPECT_EQ(Count(page, "var chck"), 0u) << mode.name;
            EXPECT_NE(page.find("}\r\nfunction decode(){makeHTML(0);if (csum != "), std::string::npos) << mode.name;
            EXPECT_NE(
                page.find("){alert(\"bad crc...\");}else{makeHTML(1);}return false;}</script>\r\n</head>"
                          "<body text=\"#ffffff\" bgcolor=\"#000000\" onLoad=\"decode()\">\r\n</body>\r\n</html>"),
                std::string::npos)
                << mode.name;
        } else {
            EXPECT_NE(page.find("\r\nvar zzzz = new Array();\r\n\r\nfunction cryptPSW(){"), std::string::npos)
                << mode.name;
            EXPECT_NE(page.find("zzzz=zzzz+dechar;k++;}}function makeHTML(opa){"), std::string::npos) << mode.name;
            EXPECT_NE(page.find("function decode(){cryptPSW();makeHTML(0);if (csum != "), std::string::npos)
                << mode.name;
            EXPECT_NE(page.find("){alert(\"password wrong...\");}else{makeHTML(1);}"), std::string::npos) << mode.name;
            EXPECT_NE(page.find("<form name=\"intpsw\" onsubmit=\"decode();return false\">\r\nEnter "
                                "Password:\r\n<input type=\"password\" name=\"pass\">"),
                      std::string::npos)
                << mode.name;
            EXPECT_NE(page.find("<a href=\"" + std::string(PublisherHomePage) +
                                "\">powered by Zor-html</a></center></font></td></th></table>\r\n</body>\r\n</html>"),
                      std::string::npos)
                << mode.name;
        }
        // The window is opened in the pass with opa 1, which decode runs after the checksum of the
        // pass with opa 0 has matched. A wrong password therefore opens no window.
        const std::string newWindowLine =
            "csum = 0;\r\nif (opa==1) {w=open('','','" + WindowFeatures(SettingsFor(mode)) + "');}\r\nfor (i = 0;";
        EXPECT_EQ(Count(page, newWindowLine), mode.newWindow ? 1u : 0u) << mode.name;
        EXPECT_EQ(Count(page, "w=open("), mode.newWindow ? 1u : 0u) << mode.name;
        EXPECT_NE(page.find("htmN=htmN+'%'+dechar;}j=j+2;}" + OutputStatement(mode.newWindow, "windows-1252") +
                            "}\r\nfunction decode(){"),
                  std::string::npos)
            << mode.name;
    }
}

// The page's fixed texts, byte for byte, with their CR LF and single line feeds. Only the
// statements in the middle of the password routine are left open; the output statement is ours.
TEST(PageWriter, FixedTextsStandByteForByteInEveryMode) {
    const std::string head =
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">\n"
        "<meta http-equiv=\"pragma\" content=\"no-cache\">\n<meta http-equiv=\"cache-control\" content=\"no-cache\">\n"
        "<meta name=\"Reply-to\" CONTENT=\"" +
        std::string(PublisherEmail) +
        "\">\n<meta name=\"Author\" CONTENT=\"Morvek\">\n<meta name=\"Description\" CONTENT=\"Zor\">\n\n"
        "<script language=\"JavaScript\">\n\r\n";
    // The digits of FixedSeed, written out by hand so that the writer's own conversion is not used
    // to check itself.
    const std::string seedDigits = "0008101820283038404850586068707880889098A0A8B0B8C0C8D0D8E0E8F0F8";
    std::string alphabet;
    // Escapes the backslash and the quote as a single-quoted script string needs it; all other
    // characters stand as they are.
    for (const char c : CipherAlphabet) alphabet += (c == '\\' || c == '\'') ? std::string{'\\', c} : std::string{c};
    const std::string routineStart =
        "var zzzz = new Array();\r\n\r\nfunction cryptPSW(){var dechar;var k;zzzz = '';k = 0;"
        "pass = document.intpsw.pass.value;for (i = 0; i < chck.length-1; i=i+2){dechar=55;\r\n"
        "if (k == pass.length){k=0}";
    const std::string routineEnd = "zzzz=zzzz+dechar;k++;}}";
    // Each byte is the stored byte plus the key byte, XORed with the previous result. With the
    // stored bytes C3 C3 and the key bytes 00 08 the first gives C3, the second (C3 + 08) ^ C3 =
    // 08. The sum goes from 38025 ^ 4 = 38029 to (38029 + 64) ^ 4 = 38089. A sum above FF has
    // three digits, of which the last two are kept; j returns to 0 at the key's end.
    const std::string decipherLoop =
        "for (i = 0; i < html.length-1; i=i+2){if (j > zzzz.length-1){j=0}"
        "dechar=parseInt(html.charAt(i)+html.charAt(i+1),16);\r\n"
        "dechar=(dechar+parseInt(zzzz.charAt(j)+zzzz.charAt(j+1),16))^saveCh;saveCh=dechar;\r\n"
        "dechar=dechar.toString(16);if (dechar.length==1) {dechar='0'+dechar}\r\n"
        "if (dechar.length>2) {dechar=dechar.substring(dechar.length-2, dechar.length)}\r\n"
        "csum=(csum+parseInt(dechar,16)*parseInt(dechar,16))^4;if (opa==1) {htmN=htmN+'%'+dechar;}j=j+2;}";
    const std::string passwordBody =
        "<body text=\"#ffffff\" bgcolor=\"#000000\">\r\n<center>\r\n"
        "<form name=\"intpsw\" onsubmit=\"decode();return false\">\r\nEnter Password:\r\n"
        "<input type=\"password\" name=\"pass\">\r\n<p>\r\n<input type=\"button\" value=\"Ok!\" "
        "onClick=\"decode()\">\r\n"
        "</form>\r\n<table><tr><td bgcolor=\"#FFFFFF\"><font size=2><a href=\"" +
        std::string(PublisherHomePage) +
        "\">powered by Zor-html</a></center></font></td></th></table>\r\n</body>\r\n</html>";
    const std::string onlyCryptBody =
        "<body text=\"#ffffff\" bgcolor=\"#000000\" onLoad=\"decode()\">\r\n</body>\r\n</html>";

    // 65 bytes: the 64th stands behind the one continuation.
    std::vector<std::uint8_t> content(65, 0xC3);
    // The bytes on both sides of the break differ from the rest and from each other, so a break
    // one byte too early or too late changes the text.
    content[62] = 0x01;
    content[63] = 0xFE;
    std::string digits;
    for (std::size_t i = 0; i < 62; ++i) digits += "C3";
    const std::string hex = "var html = \"" + digits + "01\"\r\n\t + \"FEC3\";\r\n";

    for (const auto& mode : Modes) {
        SCOPED_TRACE(mode.name);
        const TProtectSettings settings = SettingsFor(mode);
        const std::string page = WritePage(content, settings, -2345, FixedSeed(), "koi8-r");
        std::string beforeRoutine = head + hex + (mode.onlyCrypt ? "var zzzz = \"" : "var chck = \"");
        beforeRoutine += seedDigits + "\";\r\n\r\nvar deci = '";
        beforeRoutine += alphabet + "';\r\nvar pass = new Array();\r\nvar htmN = new Array();\r\n\r\n";
        std::string afterRoutine = "function makeHTML(opa){htmN = '';j = 0;saveCh = 0;csum = 0;\r\n";
        if (mode.newWindow) afterRoutine += "if (opa==1) {w=open('','','" + WindowFeatures(settings) + "');}\r\n";
        afterRoutine += decipherLoop + OutputStatement(mode.newWindow, "koi8-r") + "}\r\nfunction decode(){" +
                        (mode.onlyCrypt ? "" : "cryptPSW();") + "makeHTML(0);if (csum != -2345" +
                        (mode.onlyCrypt ? "){alert(\"bad crc...\");}" : "){alert(\"password wrong...\");}") +
                        "else{makeHTML(1);}return false;}</script>\r\n</head>" +
                        (mode.onlyCrypt ? onlyCryptBody : passwordBody);
        // Without a password routine the whole page is known and is compared in one piece. A
        // password page is compared from its start up to the open statements and from behind them
        // to its end.
        if (mode.onlyCrypt) {
            EXPECT_EQ(page, beforeRoutine + afterRoutine);
            continue;
        }
        beforeRoutine += routineStart;
        afterRoutine.insert(0, routineEnd);
        // Without this check a page that lacks some text could pass, its start and end
        // overlapping, and a page shorter than the end would make the subtraction below wrap.
        ASSERT_GE(page.size(), beforeRoutine.size() + afterRoutine.size());
        EXPECT_EQ(page.substr(0, beforeRoutine.size()), beforeRoutine);
        EXPECT_EQ(page.substr(page.size() - afterRoutine.size()), afterRoutine);
    }
}

// Reads the page back as its script does and returns the plain content with add-ons.
std::string ReadBack(const std::string& page, const std::string& password, bool onlyCrypt, std::int32_t& checksum) {
    std::string hex = Between(page, HexStart, "\";\r\n");
    // Taking out the breaks leaves digits alone, so that byte i stands at 2i. Every round searches
    // from the start again, which ends once no continuation is left.
    for (std::size_t at; (at = hex.find(Continuation)) != std::string::npos;) hex.erase(at, Continuation.size());
    const std::string seedHex = Between(page, onlyCrypt ? "var zzzz = \"" : "var chck = \"", "\";");
    EXPECT_EQ(seedHex.size(), 64u);
    TKey seed{};
    for (std::size_t k = 0; k < 32; ++k)
        seed[k] = static_cast<std::uint8_t>(std::stoi(seedHex.substr(2 * k, 2), nullptr, 16));
    // An only-crypt page is deciphered with the seed as it stands. For a password page the
    // password is mixed into a copy, while the seed itself stays unchanged as the second input.
    TKey key = seed;
    if (!onlyCrypt) MixPassword(key, seed, password);
    std::vector<std::uint8_t> content(hex.size() / 2);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    // Deciphers in place and returns the sum over the plain bytes, which must equal the number the
    // page's script compares with. With a wrong key this is the check that fails.
    const std::int32_t sum = DecipherContent(content.data(), content.size(), key);
    checksum = std::stoi(Between(page, "makeHTML(0);if (csum != ", "){alert"));
    EXPECT_EQ(sum, checksum);
    return std::string(content.begin(), content.end());
}

TEST(ProtectToString, PageReadsBackToTheContentAndItsAddOns) {
    TProtectSettings settings;
    settings.Password = "correct horse";
    settings.InsertComments = true;
    settings.CommentsText = "hello\r\nworld";
    using namespace std::string_literals;  // the NUL byte is content, not the end of the text
    const std::string content = "<html><body>caf\xC3\xA9 \xFF\x00 bytes</body></html>"s;
    for (const bool onlyCrypt : {false, true}) {
        settings.OnlyCrypt = onlyCrypt;
        const std::string page = ProtectToString(content, settings);
        std::int32_t checksum = 0;
        const std::string plain = ReadBack(page, settings.Password, onlyCrypt, checksum);
        EXPECT_EQ(page.find(settings.Password), std::string::npos) << "the password never reaches the page";
        // The add-ons follow the content directly and are enciphered with it, so what is read back
        // is longer than the input by exactly AddOnsLength.
        EXPECT_TRUE(plain.starts_with(content + std::string(TrailerHead))) << onlyCrypt;
        EXPECT_EQ(plain.size(), content.size() + AddOnsLength(settings)) << onlyCrypt;
        // The CR LF of the comment text becomes the two characters \n in the script string, as a
        // real line end would break the string.
        EXPECT_TRUE(plain.ends_with("alert(\"hello\\nworld\");</script>")) << onlyCrypt;
        // The checksum covers the add-ons too, not the content alone.
        EXPECT_EQ(checksum, ContentChecksum(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
    }
}

TEST(ProtectToString, RefusesContentThatLeavesNoRoomForTheAddOns) {
    TProtectSettings settings;
    settings.Password = "pw";
    // The largest content that still fits: with its add-ons it fills the buffer to the last byte.
    // One byte more must throw, and so must content that is too long even before the add-ons are
    // counted.
    const std::size_t fits = ContentBufferSize - AddOnsLength(settings);
    const std::string page = ProtectToString(std::string(fits, 'a'), settings);
    // The hex block of a full buffer, by the same rule as above: 2 digits per byte and 8
    // characters for each 64 bytes. It shows that the add-ons were written and nothing was cut
    // off.
    EXPECT_EQ(Between(page, HexStart, "\";\r\n").size(), 2 * ContentBufferSize + 8 * (ContentBufferSize / 64));
    EXPECT_THROW(ProtectToString(std::string(fits + 1, 'a'), settings), std::length_error);
    EXPECT_THROW(ProtectToString(std::string(ContentBufferSize + 1, 'a'), settings), std::length_error);
}

class ThrowingSink final : public TTextSink {
public:
    // Fails on the first call with a code the test can recognise, whatever it is given.
    void WriteAll(const char*, std::size_t) override { throw std::system_error(ENOSPC, std::generic_category()); }
};

TEST(BufferedWriter, AFailedWriteOfTheSinkIsRaised) {
    ThrowingSink sink;
    TBufferedWriter out(sink);
    StartProtectedPage(out);  // fits in the buffer: nothing written yet
    // Gives 200000 hex digits, so the writer has to pass text on to the sink. The error may
    // surface in the call that fills the buffer or in the flush, which is why both stand inside
    // the try.
    const std::vector<std::uint8_t> content(100000, 1);
    try {
        FinishProtectedPage(out, content.data(), content.size(), FixedSeed(), 0, TProtectSettings{});
        out.Flush();
        FAIL() << "the failure was swallowed";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOSPC);
    }
}

TEST(BufferedWriter, KeepsOrderAcrossTheBufferBoundary) {
    std::string expected;
    // Declared outside the block, so the sink outlives the writer that refers to it and can be
    // read afterwards.
    TStringSink sink;
    {
        TBufferedWriter out(sink);
        std::size_t mark = 0;
        // The sizes lie at, just below and just above 65536, with an empty chunk, tiny ones and
        // one several times as large. Each round adds 4 more characters through Put and WriteLine,
        // so the three ways of writing meet at shifting positions in the buffer.
        for (const std::size_t size : {0u, 1u, 65535u, 1u, 65536u, 65537u, 3u, 200000u, 7u}) {
            // Each chunk has its own letter, so a chunk that is lost, repeated or passed on ahead
            // of buffered text changes the result.
            std::string chunk(size, static_cast<char>('a' + mark++ % 26));
            out.Write(chunk);
            expected += chunk;
            out.Put('|');
            expected += '|';
            out.WriteLine("l");
            expected += "l\r\n";
        }
        out.Flush();
    }
    EXPECT_EQ(sink.Text, expected);
}

}  // namespace
}  // namespace zor
