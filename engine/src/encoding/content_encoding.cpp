// SPDX-License-Identifier: MIT
// The content's encoding, decided as a browser decides it for a page it opens directly.
#include "zor/content_encoding.h"

#include <uchardet.h>

#include <memory>
#include <string>
#include <type_traits>

#include "encoding/charset_prescan.h"
#include "encoding/utf8.h"
#include "zor/encoding_labels.h"

namespace zor {

namespace {

std::string_view ByteOrderMarkEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return "utf-8";
    if (bytes.starts_with("\xFE\xFF")) return "utf-16be";
    if (bytes.starts_with("\xFF\xFE")) return "utf-16le";
    return {};
}

enum class TUtf8Kind { Ascii, Utf8, Other };

TUtf8Kind ClassifyUtf8(std::string_view bytes) {
    bool ascii = true;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::int32_t point = utf8::Next(bytes, at);
        if (point < 0) return TUtf8Kind::Other;
        if (point >= 0x80) ascii = false;
    }
    return ascii ? TUtf8Kind::Ascii : TUtf8Kind::Utf8;
}

// The encodings that the browsers' own detectors give an undeclared page. uchardet knows more
// (ISO-8859-3, ISO-8859-9, ...); where it finds one of those, a browser reads the page as
// windows-1252 or one of these.
constexpr std::string_view BrowserDetectedEncodings[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256",
    "windows-1257", "windows-1258", "windows-874",  "iso-8859-2",   "iso-8859-4",   "iso-8859-5",   "iso-8859-6",
    "iso-8859-7",   "iso-8859-8",   "iso-8859-13",  "koi8-r",       "koi8-u",       "ibm866",       "x-mac-cyrillic",
    "shift_jis",    "euc-jp",       "iso-2022-jp",  "euc-kr",       "big5",         "gbk",
};

// The encoding uchardet finds, under the name browsers give it; empty when it finds nothing a
// browser would use for an undeclared page.
std::string_view DetectedEncoding(std::string_view bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                            uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    const std::string_view found = name != nullptr ? name : "";
    // Browsers name the Chinese encoding they detect GBK (one decoder serves both).
    if (found == "GB18030") return "gbk";
    if (found == "MAC-CYRILLIC") return "x-mac-cyrillic";
    const std::string_view encoding = EncodingForLabel(found);
    for (const std::string_view known : BrowserDetectedEncodings) {
        if (encoding == known) return encoding;
    }
    return {};
}

}  // namespace

std::string DecideContentEncoding(std::string_view bytes) {
    if (const std::string_view marked = ByteOrderMarkEncoding(bytes); !marked.empty()) return std::string(marked);
    if (std::string declared = PrescanCharset(bytes); !declared.empty()) return declared;
    switch (ClassifyUtf8(bytes)) {
        case TUtf8Kind::Utf8:
            return "utf-8";
        case TUtf8Kind::Ascii:
            return std::string(FallbackContentEncoding);  // as browsers take plain ASCII
        case TUtf8Kind::Other:
            break;
    }
    if (const std::string_view detected = DetectedEncoding(bytes); !detected.empty()) return std::string(detected);
    return std::string(FallbackContentEncoding);
}

}  // namespace zor
