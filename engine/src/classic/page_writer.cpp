// SPDX-License-Identifier: MIT
// Writes the protected page: the head before the content is enciphered, the rest after.
#include "zor/page_writer.h"

#include <array>
#include <charconv>
#include <memory>
#include <stdexcept>

#include "classic/output_statement.h"
#include "classic/page_text.h"
#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"
#include "zor/publisher.h"
#include "zor/strong_page_writer.h"

namespace zor {

namespace {

using namespace page_text;

// The page declares the content's encoding, so that the document keeps it once the content
// has been written: forms then submit in it, and text is laid out as in the original.
constexpr std::string_view HeadBeforeEncoding =
    "<html>\n<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
constexpr std::string_view HeadBeforeEmail =
    "\">\n"
    "<meta http-equiv=\"pragma\" content=\"no-cache\">\n"
    "<meta http-equiv=\"cache-control\" content=\"no-cache\">\n"
    "<meta name=\"Reply-to\" CONTENT=\"";
constexpr std::string_view HeadAfterEmail =
    "\">\n<meta name=\"Author\" CONTENT=\"Morvek\">\n"
    "<meta name=\"Description\" CONTENT=\"Zor\">\n\n"
    "<script language=\"JavaScript\">\n";
// 332 bytes with the 12 of "windows-1251" that the page used to declare.
static_assert(HeadBeforeEncoding.size() + HeadBeforeEmail.size() + HeadAfterEmail.size() == 332 - 12);

constexpr std::string_view HexBlockContinuation = "\"\r\n\t + \"";
constexpr std::string_view HexBlockEnd = "\";";

constexpr std::string_view AlphabetLineEnd = "';";

constexpr std::string_view Declarations = "var pass = new Array();\r\nvar htmN = new Array();\r\n";

// Rebuilds the page key from `chck` and the typed password (password mode only).
constexpr std::string_view KeyRebuilding =
    "var zzzz = new Array();\r\n\r\n"
    "function cryptPSW(){var dechar;var k;zzzz = '';k = 0;pass = document.intpsw.pass.value;"
    "for (i = 0; i < chck.length-1; i=i+2){dechar=55;\r\n"
    "if (k == pass.length){k=0}"
    "for (j = 0; j < deci.length; j++){if (pass.charAt(k) == deci.charAt(j)){dechar=j}}\r\n"
    "dechar=(parseInt(chck.charAt(i)+chck.charAt(i+1),16)+dechar)*2;\r\n"
    "dechar=dechar.toString(16);if (dechar.length==1) {dechar='0'+dechar}\r\n"
    "if (dechar.length>2) {dechar=dechar.substring(dechar.length-2, dechar.length)}\r\n"
    "zzzz=zzzz+dechar;k++;}}";

constexpr std::string_view DecipherStart = "function makeHTML(opa){htmN = '';j = 0;saveCh = 0;csum = 0;";

constexpr std::string_view DecipherLoop =
    "for (i = 0; i < html.length-1; i=i+2){if (j > zzzz.length-1){j=0}"
    "dechar=parseInt(html.charAt(i)+html.charAt(i+1),16);\r\n"
    "dechar=(dechar+parseInt(zzzz.charAt(j)+zzzz.charAt(j+1),16))^saveCh;saveCh=dechar;\r\n"
    "dechar=dechar.toString(16);if (dechar.length==1) {dechar='0'+dechar}\r\n"
    "if (dechar.length>2) {dechar=dechar.substring(dechar.length-2, dechar.length)}\r\n"
    "csum=(csum+parseInt(dechar,16)*parseInt(dechar,16))^4;if (opa==1) {htmN=htmN+'%'+dechar;"
    "}j=j+2;}";

constexpr std::string_view CheckStart = "}\r\nfunction decode(){";
constexpr std::string_view CheckCallRebuild = "cryptPSW();";
constexpr std::string_view CheckCompare = "makeHTML(0);if (csum != ";
constexpr std::string_view CheckAlertPassword = "){alert(\"password wrong...\");}";
constexpr std::string_view CheckAlertOnlyCrypt = "){alert(\"bad crc...\");}";
constexpr std::string_view CheckEnd = "else{makeHTML(1);}return false;}</script>\r\n</head>";

constexpr std::string_view BodyOnlyCrypt =
    "<body text=\"#ffffff\" bgcolor=\"#000000\" onLoad=\"decode()\">\r\n</body>\r\n</html>";
constexpr std::string_view BodyPasswordBeforeLink =
    "<body text=\"#ffffff\" bgcolor=\"#000000\">\r\n<center>\r\n"
    // Enter in the password field submits the form: it must decode, as "Ok!" does, and never
    // send the password anywhere.
    "<form name=\"intpsw\" onsubmit=\"decode();return false\">\r\n"
    "Enter Password:\r\n<input type=\"password\" name=\"pass\">\r\n<p>\r\n"
    "<input type=\"button\" value=\"Ok!\" onClick=\"decode()\">\r\n</form>\r\n"
    "<table><tr><td bgcolor=\"#FFFFFF\"><font size=2><a href=\"";
constexpr std::string_view BodyPasswordAfterLink =
    "\">powered by Zor-html</a></center></font></td></th></table>\r\n</body>\r\n</html>";

constexpr char HexDigits[] = "0123456789ABCDEF";

void WriteHexBlock(TBufferedWriter& out, const std::uint8_t* content, std::size_t n) {
    // Bytes per line: 63 on the first, 64 on each further one (the continuation stands
    // before every 64th byte). Each line is built in one piece to keep the writer's calls few.
    constexpr std::size_t LineBytes = 64;
    std::array<char, HexBlockContinuation.size() + 2 * LineBytes> line{};
    std::size_t c = 1;  // counts bytes from 1
    while (c <= n) {
        std::size_t used = 0;
        if (c % LineBytes == 0) {
            HexBlockContinuation.copy(line.data(), HexBlockContinuation.size());
            used = HexBlockContinuation.size();
        }
        do {
            const std::uint8_t byte = content[c - 1];
            line[used++] = HexDigits[byte >> 4];
            line[used++] = HexDigits[byte & 0x0F];
            ++c;
        } while (c <= n && c % LineBytes != 0);
        out.Write(std::string_view(line.data(), used));
    }
}

void WriteKeyLine(TBufferedWriter& out, const TKey& KeySeed, bool onlyCrypt) {
    out.Write(onlyCrypt ? KeyLineOnlyCrypt : KeyLinePassword);
    for (const std::uint8_t byte : KeySeed) {
        out.Put(HexDigits[byte >> 4]);
        out.Put(HexDigits[byte & 0x0F]);
    }
    out.WriteLine(HexBlockEnd);
}

void WriteAlphabetLine(TBufferedWriter& out) {
    out.Write(AlphabetLineStart);
    for (const char c : CipherAlphabet) {
        if (c == '\\' || c == '\'') out.Put('\\');
        out.Put(c);
    }
    out.WriteLine(AlphabetLineEnd);
}

void WriteChecksum(TBufferedWriter& out, std::int32_t checksum) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), checksum);
    out.Write(std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data())));
}

std::string_view YesNo(bool flag) { return flag ? "Yes" : "No"; }

}  // namespace

void StartProtectedPage(TBufferedWriter& out, std::string_view contentEncoding) {
    out.Write(HeadBeforeEncoding);
    out.Write(PageDeclaredEncoding(contentEncoding));
    out.Write(HeadBeforeEmail);
    out.Write(PublisherEmail);
    out.WriteLine(HeadAfterEmail);
    out.Write(HexBlockStart);
}

void FinishProtectedPage(TBufferedWriter& out, const std::uint8_t* content, std::size_t n, const TKey& KeySeed,
                         std::int32_t PageChecksum, const TProtectSettings& settings,
                         std::string_view contentEncoding) {
    const bool onlyCrypt = settings.OnlyCrypt;
    WriteHexBlock(out, content, n);            // 3
    out.WriteLine(HexBlockEnd);                // 4
    WriteKeyLine(out, KeySeed, onlyCrypt);     // 5
    out.WriteLine({});                         // 6
    WriteAlphabetLine(out);                    // 7
    out.WriteLine(Declarations);               // 8
    if (!onlyCrypt) out.Write(KeyRebuilding);  // 9
    out.WriteLine(DecipherStart);              // 10
    if (settings.NewWindow) {                  // 11
        out.Write(NewWindowStart);
        out.Write(WindowFeatures(settings));
        out.WriteLine(NewWindowEnd);
    }
    out.Write(DecipherLoop);                                          // 12
    out.Write(OutputStatement(settings.NewWindow, contentEncoding));  // 13
    out.Write(CheckStart);                                            // 14
    if (!onlyCrypt) out.Write(CheckCallRebuild);
    out.Write(CheckCompare);
    WriteChecksum(out, PageChecksum);
    out.Write(onlyCrypt ? CheckAlertOnlyCrypt : CheckAlertPassword);
    out.Write(CheckEnd);
    if (onlyCrypt) {  // 15
        out.Write(BodyOnlyCrypt);
    } else {
        out.Write(BodyPasswordBeforeLink);
        out.Write(PublisherHomePage);
        out.Write(BodyPasswordAfterLink);
    }
}

std::string WindowFeatures(const TProtectSettings& settings) {
    std::string features;
    features += "width=";
    features += settings.Fullscreen ? std::string_view("0") : std::string_view(settings.WindowWidth);
    features += ",height=";
    features += settings.Fullscreen ? std::string_view("0") : std::string_view(settings.WindowHeight);
    features += ",toolbar=";
    features += YesNo(settings.ShowToolbar);
    features += ",location=";
    features += YesNo(settings.ShowLocation);
    features += ",status=";
    features += YesNo(settings.ShowStatus);
    features += ",menubar=";
    features += YesNo(settings.ShowMenubar);
    features += ",scrollbars=";
    features += YesNo(settings.ShowScrollbars);
    features += ",resizable=";
    features += YesNo(settings.AllowResize);
    return features;
}

bool WriteProtectedPage(TBufferedWriter& out, std::span<std::uint8_t> content, std::size_t length,
                        const TProtectSettings& settings) {
    if (UsesStrongPage(settings)) return WriteStrongPage(out, content, length, settings);
    TPageKeys keys = DrawKeySeed();
    if (!settings.OnlyCrypt) MixPassword(keys.PageKey, keys.KeySeed, settings.Password);
    const std::string encoding =
        DecideContentEncoding(std::string_view(reinterpret_cast<const char*>(content.data()), length));
    StartProtectedPage(out, encoding);
    const std::int32_t contentLength = AppendAddOns(content, static_cast<std::int32_t>(length), settings, encoding);
    if (contentLength < 0) return false;
    const auto n = static_cast<std::size_t>(contentLength);
    const std::int32_t checksum = EncipherContent(content.data(), n, keys.PageKey);
    FinishProtectedPage(out, content.data(), n, keys.KeySeed, checksum, settings, encoding);
    return true;
}

std::string ProtectToString(std::string_view content, const TProtectSettings& settings) {
    const bool strong = UsesStrongPage(settings);
    if (content.size() > (strong ? StrongContentLimit : ContentBufferSize)) {
        throw std::length_error("content does not fit in the content buffer");
    }
    std::unique_ptr<TContentBuffer> fixed;
    TStrongContent grown;
    std::span<std::uint8_t> buffer;
    if (strong) {
        grown.resize(StrongContentRoom(content.size(), settings));
        buffer = grown;
    } else {
        fixed = std::make_unique<TContentBuffer>();
        buffer = *fixed;
    }
    if (!content.empty()) content.copy(reinterpret_cast<char*>(buffer.data()), content.size());
    TStringSink sink;
    TBufferedWriter writer(sink);
    if (!WriteProtectedPage(writer, buffer, content.size(), settings)) {
        throw std::length_error("content and add-ons do not fit in the content buffer");
    }
    writer.Flush();
    return std::move(sink.Text);
}

}  // namespace zor
