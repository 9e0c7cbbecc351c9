// SPDX-License-Identifier: MIT
// The HTML and script pieces appended behind the page's own content before enciphering.
#include "zor/addons.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

// The strong page's forms of the scripts above: the same effect, with no text run as code and the
// same text on every page (the owner's words and the timer's values stand in an attribute of an
// element before them), so that a site's Content-Security-Policy can allow them by their hashes.
constexpr std::string_view StrongCommentsHead = "<span hidden id=\"zor-comments\" data-text=\"";
constexpr std::string_view StrongCommentsTail =
    "\"></span><script>alert(document.getElementById(\"zor-comments\").getAttribute(\"data-text\"));</script>";
constexpr std::string_view StrongRightButtonScript =
    "<script>document.oncontextmenu=function(){return false;};</script>";
constexpr std::string_view StrongSelectionScript =
    "<script>document.onselectstart=function(){return false;};"
    "document.ondragstart=function(){return false;};</script>";
constexpr std::string_view StrongStatusBarScript =
    "<script>var stattext=\"\";function statfnc(){window.status=stattext;tmp=setTimeout(statfnc,10);}statfnc();"
    "</script>";
constexpr std::string_view StrongTimerHead = "<span hidden id=\"zor-timer\" data-limit=\"";
constexpr std::string_view StrongTimerMiddle = "\" data-url=\"";
constexpr std::string_view StrongTimerTail =
    "\"></span><script>var zorTimer=document.getElementById(\"zor-timer\"),"
    "limit=zorTimer.getAttribute(\"data-limit\");"
    "if (document.images){var parselimit=limit.split(\":\");parselimit=parselimit[0]*60+parselimit[1]*1};"
    "function begintimer(){if (!document.images) return;if (parselimit==1){"
    "window.location=zorTimer.getAttribute(\"data-url\")}else{parselimit-=1;curmin=Math.floor(parselimit/60);"
    "cursec=parselimit%60;if (curmin!=0){curtime=curmin+\" min. \"+cursec+\" sec.\"}else{curtime=cursec+\" sec.\";}"
    "window.status=curtime;setTimeout(begintimer,1000);}}begintimer();</script>";
constexpr std::array<std::string_view, 6> StrongScripts = {FullscreenScript,        StrongCommentsTail,
                                                           StrongRightButtonScript, StrongSelectionScript,
                                                           StrongStatusBarScript,   StrongTimerTail};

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

// The escape of one byte inside a double-quoted attribute value; empty when it stands as itself.
std::string_view AttributeEscapeOf(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return {};
    }
}

template <typename Emit>
void ForEachAttributeEscaped(std::string_view text, Emit&& emit) {
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = AttributeEscapeOf(text[i]);
        if (escape.empty()) continue;
        emit(text.substr(plainStart, i - plainStart));
        emit(escape);
        plainStart = i + 1;
    }
    emit(text.substr(plainStart));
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

// How a piece stands in the appended text: as it is, or a user's text escaped for a script
// string or for an attribute value.
enum class TPiece { Plain, ScriptString, Attribute };

// The pieces in the order they are appended, passed to emit(piece, kind).
template <typename Emit>
void ForEachPiece(const TProtectSettings& settings, Emit&& emit) {
    // The classic page's restore finds the original's end by the trailer; the strong page's
    // header carries the length, so there the credit line is the owner's choice.
    const bool strong = settings.Format == TPageFormat::Strong && !settings.OnlyCrypt;
    const TPiece userText = strong ? TPiece::Attribute : TPiece::ScriptString;
    if (settings.CreditLine || !strong) {
        emit(TrailerHead, TPiece::Plain);
        emit(PublisherHomePage, TPiece::Plain);
        emit(TrailerTail, TPiece::Plain);
    }
    if (settings.Fullscreen) emit(FullscreenScript, TPiece::Plain);
    if (settings.InsertComments) {
        emit(strong ? StrongCommentsHead : CommentsHead, TPiece::Plain);
        emit(std::string_view(settings.CommentsText), userText);
        emit(strong ? StrongCommentsTail : CommentsTail, TPiece::Plain);
    }
    if (settings.DisableRightButton) emit(strong ? StrongRightButtonScript : RightButtonScript, TPiece::Plain);
    if (settings.DisableTextSelection) emit(strong ? StrongSelectionScript : SelectionScript, TPiece::Plain);
    if (settings.DisableStatusBarText) emit(strong ? StrongStatusBarScript : StatusBarScript, TPiece::Plain);
    if (settings.ViewTimer) {
        emit(strong ? StrongTimerHead : TimerHead, TPiece::Plain);
        emit(std::string_view(settings.TimerMinutes), TPiece::Plain);
        emit(std::string_view(":"), TPiece::Plain);
        emit(std::string_view(settings.TimerSeconds), TPiece::Plain);
        emit(strong ? StrongTimerMiddle : TimerMiddle, TPiece::Plain);
        emit(std::string_view(settings.TimerUrl), userText);
        emit(strong ? StrongTimerTail : TimerTail, TPiece::Plain);
    }
}

std::size_t AttributeEscapedLength(std::string_view text) {
    std::size_t length = 0;
    ForEachAttributeEscaped(text, [&](std::string_view piece) { length += piece.size(); });
    return length;
}

// The appended text piece by piece, the user's texts already escaped; empty pieces skipped.
template <typename Emit>
void ForEachAppendedPiece(const TProtectSettings& settings, Emit&& emit) {
    const auto nonEmpty = [&](std::string_view piece) {
        if (!piece.empty()) emit(piece);
    };
    ForEachPiece(settings, [&](std::string_view piece, TPiece kind) {
        if (kind == TPiece::ScriptString) {
            ForEachEscaped(piece, nonEmpty);
        } else if (kind == TPiece::Attribute) {
            ForEachAttributeEscaped(piece, nonEmpty);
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
    ForEachPiece(settings, [&](std::string_view piece, TPiece kind) {
        length += kind == TPiece::ScriptString ? EscapedLength(piece)
                  : kind == TPiece::Attribute  ? AttributeEscapedLength(piece)
                                               : piece.size();
    });
    return length;
}

std::vector<std::string_view> StrongAddOnScripts() {
    std::vector<std::string_view> scripts;
    for (std::string_view piece : StrongScripts) {
        const std::size_t open = piece.find('>', piece.rfind("<script")) + 1;
        scripts.push_back(piece.substr(open, piece.rfind("</script>") - open));
    }
    return scripts;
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

std::int32_t AppendAddOns(std::span<std::uint8_t> buffer, std::int32_t length, const TProtectSettings& settings,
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
