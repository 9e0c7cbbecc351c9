// SPDX-License-Identifier: MIT
// Reads a strong page (untrusted): the header, strictly, and the sealed content; and the
// detector's cheaper look at the same places.
#include <charconv>

#include "zor/strong_page.h"
#include "page_text.h"
#include "strong_page_text.h"

namespace zor {

namespace {

using namespace strong_text;

// Longer than any header this program writes (about 75 characters).
constexpr std::size_t MaxHeaderLength = 160;

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

bool ReadNumber(std::string_view text, std::uint32_t& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

template <std::size_t N>
bool ReadBytes(std::string_view text, std::array<std::uint8_t, N>& bytes) {
    std::string decoded;
    if (!Base64Decode(text, decoded) || decoded.size() != N) return false;
    std::copy(decoded.begin(), decoded.end(), bytes.begin());
    return true;
}

// The header line from `at` (the start of its quoted text) to its closing quote, which `at` is
// left on. The header must read exactly as this program writes it.
bool ReadHeader(std::string_view page, std::size_t& at, TStrongPage& parsed, std::string& message) {
    const std::size_t end = page.substr(at, MaxHeaderLength).find('"');
    if (end == std::string_view::npos) {
        message = "the strong page's header is not closed (the page is damaged or truncated)";
        return false;
    }
    const std::string_view header = page.substr(at, end);
    std::string_view fields[5];
    std::size_t count = 0;
    for (std::size_t from = 0; count < 5; ++count) {
        const std::size_t colon = header.find(HeaderSeparator, from);
        fields[count] = header.substr(from, colon == std::string_view::npos ? colon : colon - from);
        if (colon == std::string_view::npos) {
            ++count;
            break;
        }
        from = colon + 1;
    }
    if (count != 5 || fields[0] != HeaderMagic) {
        message = "the strong page's header is not of this program (the page is damaged)";
        return false;
    }
    if (!ReadNumber(fields[1], parsed.Version) || parsed.Version != StrongPageVersion) {
        message = "the strong page is of a version this program does not know";
        return false;
    }
    if (!ReadNumber(fields[2], parsed.Iterations) || parsed.Iterations == 0 ||
        parsed.Iterations > StrongMaximumIterations) {
        message = "the strong page's iteration count is out of range (the page is damaged)";
        return false;
    }
    if (!ReadBytes(fields[3], parsed.Salt) || !ReadBytes(fields[4], parsed.Nonce)) {
        message = "the strong page's salt or nonce is damaged";
        return false;
    }
    // One spelling only: "600000" and not "0600000", and nothing after the nonce.
    if (header != StrongHeader(parsed.Version, parsed.Iterations, parsed.Salt, parsed.Nonce)) {
        message = "the strong page's header is not written as this program writes it (the page is damaged)";
        return false;
    }
    parsed.Header.assign(header);
    at += end;
    return true;
}

}  // namespace

bool IsStrongPageText(std::string_view page) {
    const std::size_t strong = page.find(HeaderLineStart);
    if (strong == std::string_view::npos) return false;
    const std::size_t classic = page.find(page_text::HexBlockStart);
    return classic == std::string_view::npos || strong < classic;
}

bool ParseStrongPage(std::string_view page, TStrongPage& parsed, std::string& message) {
    parsed = TStrongPage{};
    message.clear();
    const std::size_t start = page.find(HeaderLineStart);
    if (start == std::string_view::npos) {
        message = "not a strong page: it has no header";
        return false;
    }
    std::size_t at = start + HeaderLineStart.size();
    if (!ReadHeader(page, at, parsed, message)) return false;
    if (page.substr(at, SealedLineStart.size()) != SealedLineStart) {
        message = "the strong page has no sealed content after its header (the page is damaged)";
        return false;
    }
    at += SealedLineStart.size();
    const std::size_t end = page.find('"', at);
    if (end == std::string_view::npos) {
        message = "the page ends inside its sealed content (the page is truncated)";
        return false;
    }
    const std::string_view sealed = page.substr(at, end - at);
    constexpr std::size_t MaxSealedText = Base64Length(ContentBufferSize + sizeof(TStrongTag));
    if (sealed.size() > MaxSealedText) {
        message = "the page's sealed content holds more than 655,360 bytes, more than any protected page can hold";
        return false;
    }
    if (!Base64Decode(sealed, parsed.Sealed) || parsed.Sealed.size() < sizeof(TStrongTag)) {
        message = "the page's sealed content is not Base64 of a sealed page (the page is damaged)";
        return false;
    }
    if (page.substr(end, SealedLineEnd.size()) != SealedLineEnd) {
        message = "the page's sealed content is not followed by \";\" (the page is damaged)";
        return false;
    }
    return true;
}

bool OpenStrongPage(const TStrongPage& page, const TStrongKey& key, TContentBuffer& plain, std::size_t& length) {
    length = 0;
    if (page.Sealed.size() < sizeof(TStrongTag) || page.Sealed.size() - sizeof(TStrongTag) > plain.size()) return false;
    const std::size_t n = page.Sealed.size() - sizeof(TStrongTag);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(page.Sealed.data());
    TStrongTag tag{};
    std::copy(bytes + n, bytes + n + tag.size(), tag.begin());
    if (!AesGcmOpen(key.Key, page.Nonce, page.Header, bytes, n, tag, plain.data())) return false;
    length = n;
    return true;
}

bool LooksLikeStrongPage(std::string_view text) {
    const std::size_t start = text.find(HeaderLineStart);
    if (start == std::string_view::npos) return false;
    TStrongPage header;
    std::string message;
    std::size_t at = start + HeaderLineStart.size();
    if (!ReadHeader(text, at, header, message)) return false;
    if (text.substr(at, SealedLineStart.size()) != SealedLineStart) return false;
    at += SealedLineStart.size();
    // Base64 up to the closing quote; the scan of a large file leaves one zero byte inside it.
    std::size_t characters = 0;
    bool gap = false;
    for (; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\0' && !gap) {
            gap = true;
        } else if (IsBase64Character(text[at])) {
            ++characters;
        } else {
            return false;
        }
    }
    if (characters < Base64Length(sizeof(TStrongTag)) || (!gap && characters % 4 != 0)) return false;
    const std::string_view rest = text.substr(at);
    return rest.substr(0, SealedLineEnd.size()) == SealedLineEnd &&
           rest.substr(SealedLineEnd.size(), UnlockScript.size()) == UnlockScript;
}

}  // namespace zor
