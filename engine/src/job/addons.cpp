// SPDX-License-Identifier: MIT
// The HTML and script pieces appended behind the page's own content before enciphering.
#include "zor/addons.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "encoding/utf8.h"
#include "zor/encoding_labels.h"
#include "zor/publisher.h"

namespace zor {

namespace {

constexpr std::string_view FullscreenScript =
    "<script language=\"JavaScript\">window.moveTo(0,0);"
    "window.resizeTo(window.screen.availWidth,window.screen.availHeight);</script>";
constexpr std::string_view CommentsHead = "<script language=\"JavaScript\">alert(\"";
constexpr std::string_view CommentsTail = "\");</script>";
constexpr std::string_view RightButtonScript =
    "<script language=\"JavaScript\">document.oncontextmenu = new Function(\"return false\");</script>";
constexpr std::string_view SelectionScript =
    "<script language=\"JavaScript\">document.onselectstart=new Function(\"return false\");"
    "document.ondragstart=new Function(\"return false\");</script>";
constexpr std::string_view StatusBarScript =
    "<script language=\"JavaScript\">var stattext=\"\";function statfnc(){window.status=stattext;"
    "tmp=setTimeout(\"statfnc()\",10);}statfnc();</script>";
constexpr std::string_view TimerHead = "<script language=\"JavaScript\">var limit=\"";
constexpr std::string_view TimerMiddle =
    "\";if (document.images){var parselimit=limit.split(\":\");parselimit=parselimit[0]*60+parselimit[1]*1};"
    "function begintimer(){if (!document.images) return;if (parselimit==1){window.location=\"";
constexpr std::string_view TimerTail =
    "\"}else{parselimit-=1;curmin=Math.floor(parselimit/60);cursec=parselimit%60;if (curmin!=0){"
    "curtime=curmin+\" min. \"+cursec+\" sec.\"}else{curtime=cursec+\" sec.\";}window.status=curtime;"
    "setTimeout(\"begintimer()\",1000);}}begintimer();</script>";

static_assert(TrailerHead.size() == 92);
static_assert(TrailerTail.size() == 229);
static_assert(FullscreenScript.size() == 126);
static_assert(CommentsHead.size() == 37);
static_assert(CommentsTail.size() == 12);
static_assert(RightButtonScript.size() == 93);
static_assert(SelectionScript.size() == 141);
static_assert(StatusBarScript.size() == 139);
static_assert(TimerHead.size() == 41);
static_assert(TimerMiddle.size() == 187);
static_assert(TimerTail.size() == 236);

// The escape of one byte inside a double-quoted script string; empty when it stands as itself.
// A CR directly followed by LF is handled by the caller (one line break, not two).
std::string_view EscapeOf(char c) {
    switch (c) {
        case '\\':
            return "\\\\";
        case '"':
            return "\\\"";
        case '<':
            return "\\x3C";  // "</script>" or "<!--" must not reach the HTML parser
        case '\r':
        case '\n':
            return "\\n";
        default:
            return {};
    }
}

// Calls emit(piece) for each piece of the escaped text, in order, without building it.
template <typename Emit>
void ForEachEscaped(std::string_view text, Emit&& emit) {
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = EscapeOf(text[i]);
        if (escape.empty()) continue;
        emit(text.substr(plainStart, i - plainStart));
        emit(escape);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        plainStart = i + 1;
    }
    emit(text.substr(plainStart));
}

std::size_t EscapedLength(std::string_view text) {
    std::size_t length = 0;
    ForEachEscaped(text, [&](std::string_view piece) { length += piece.size(); });
    return length;
}

// The pieces in the order they are appended, passed to emit(piece); `escaped` marks
// the user's texts that go into script strings.
template <typename Emit>
void ForEachPiece(const TProtectSettings& settings, Emit&& emit) {
    // The classic page's restore finds the original's end by the trailer; the strong page's
    // header carries the length, so there the credit line is the owner's choice.
    const bool strong = settings.Format == TPageFormat::Strong && !settings.OnlyCrypt;
    if (settings.CreditLine || !strong) {
        emit(TrailerHead, false);
        emit(PublisherHomePage, false);
        emit(TrailerTail, false);
    }
    if (settings.Fullscreen) emit(FullscreenScript, false);
    if (settings.InsertComments) {
        emit(CommentsHead, false);
        emit(std::string_view(settings.CommentsText), true);
        emit(CommentsTail, false);
    }
    if (settings.DisableRightButton) emit(RightButtonScript, false);
    if (settings.DisableTextSelection) emit(SelectionScript, false);
    if (settings.DisableStatusBarText) emit(StatusBarScript, false);
    if (settings.ViewTimer) {
        emit(TimerHead, false);
        emit(std::string_view(settings.TimerMinutes), false);
        emit(std::string_view(":"), false);
        emit(std::string_view(settings.TimerSeconds), false);
        emit(TimerMiddle, false);
        emit(std::string_view(settings.TimerUrl), true);
        emit(TimerTail, false);
    }
}

// The appended text piece by piece, the user's texts already escaped; empty pieces skipped.
template <typename Emit>
void ForEachAppendedPiece(const TProtectSettings& settings, Emit&& emit) {
    const auto nonEmpty = [&](std::string_view piece) {
        if (!piece.empty()) emit(piece);
    };
    ForEachPiece(settings, [&](std::string_view piece, bool escaped) {
        if (escaped) {
            ForEachEscaped(piece, nonEmpty);
        } else {
            nonEmpty(piece);
        }
    });
}

}  // namespace

std::string ScriptStringBody(std::string_view text) {
    std::string body;
    body.reserve(EscapedLength(text));
    ForEachEscaped(text, [&](std::string_view piece) { body.append(piece); });
    return body;
}

std::size_t AddOnsLength(const TProtectSettings& settings) {
    std::size_t length = 0;
    ForEachPiece(settings, [&](std::string_view piece, bool escaped) {
        length += escaped ? EscapedLength(piece) : piece.size();
    });
    return length;
}

std::string Utf16Bytes(std::string_view utf8Text, TUtf16Order order) {
    std::string bytes;
    bytes.reserve(2 * utf8Text.size());
    const auto unit = [&](std::uint32_t value) {
        const auto high = static_cast<char>((value >> 8) & 0xFF);
        const auto low = static_cast<char>(value & 0xFF);
        if (order == TUtf16Order::BigEndian) {
            bytes.push_back(high);
            bytes.push_back(low);
        } else {
            bytes.push_back(low);
            bytes.push_back(high);
        }
    };
    for (std::size_t at = 0; at < utf8Text.size();) {
        const std::int32_t point = utf8::Next(utf8Text, at);
        const auto value = static_cast<std::uint32_t>(point < 0 ? 0xFFFD : point);
        if (value < 0x10000) {
            unit(value);
        } else {
            unit(0xD800 + ((value - 0x10000) >> 10));
            unit(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

std::int32_t AppendAddOns(TContentBuffer& buffer, std::int32_t length, const TProtectSettings& settings,
                          std::string_view contentEncoding) {
    if (length < 0 || static_cast<std::size_t>(length) > buffer.size()) return -1;
    const std::size_t room = buffer.size() - static_cast<std::size_t>(length);
    std::uint8_t* const start = buffer.data() + length;

    const TUtf16Order order = Utf16OrderOf(contentEncoding);
    if (order != TUtf16Order::None) {
        std::string text;
        text.reserve(AddOnsLength(settings));
        ForEachAppendedPiece(settings, [&](std::string_view piece) { text.append(piece); });
        const std::string bytes = Utf16Bytes(text, order);
        if (bytes.size() > room) return -1;
        std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), start);
        return static_cast<std::int32_t>(static_cast<std::size_t>(length) + bytes.size());
    }

    if (AddOnsLength(settings) > room) return -1;
    std::uint8_t* out = start;
    ForEachAppendedPiece(settings, [&](std::string_view piece) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    });
    return static_cast<std::int32_t>(out - buffer.data());
}

}  // namespace zor
