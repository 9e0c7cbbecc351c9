// SPDX-License-Identifier: MIT
// Reads a strong page (untrusted) by what every release keeps in it: one header, read strictly,
// directly followed by one sealed text (a string literal up to version 2, a data block in 3, data
// blocks one after the other from 4), where the page's markup puts them (strong_page_structure.h).
// The words of the prompt and the unlocking script around them are never looked at, so a page
// written by a release with other wording still opens.
#include "zor/strong_page_parser.h"
#include "zor/strong_crypto.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "classic/page_text.h"
#include "strong/strong_page_structure.h"
#include "strong/strong_page_text.h"
#include "zor/content_buffer.h"
#include "zor/site_access.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_writer.h"

namespace zor {

namespace {

using namespace strong_text;

// Longer than any header of versions 1 to 4 (about 95 characters).
constexpr std::size_t MaxHeaderLength = 160;
// Version 5: the fields before the slots, and each slot at its longest with its comma.
constexpr std::size_t MaxSlotLength = 1 + 1 + 12 + 1 + Base64Length(sizeof(TSlotPoint)) + 1 +
                                      Base64Length(sizeof(TSlotSealed)) + 1 + Base64Length(sizeof(TSlotPoint)) + 1 +
                                      Base64Length(sizeof(TSlotSealed));
constexpr std::size_t MaxHeaderLength5 =
    MaxHeaderLength + Base64Length(sizeof(TSiteKeyId)) + 1 + MaxKeySlots * (MaxSlotLength + 1);
// Versions 1 to 4 were written for the content buffer; version 5 holds up to StrongContentLimit.
constexpr std::size_t MaxSealedText = Base64Length(ContentBufferSize + sizeof(TStrongTag));
constexpr std::size_t MaxSealedText5 = Base64Length(StrongContentLimit + sizeof(TStrongTag));

std::size_t MaxSealedTextOf(std::uint32_t version) { return version >= 5 ? MaxSealedText5 : MaxSealedText; }
// The tag alone (an empty content) is the least a sealed text holds.
constexpr std::size_t MinSealedText = Base64Length(sizeof(TStrongTag));

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// What a version 5 header is written in, and the zero byte that stands for a scan's gap.
bool IsHeaderCharacter(char c) {
    return IsBase64Character(c) || c == '=' || c == '-' || c == HeaderSeparator || c == SlotSeparator ||
           c == SlotFieldSeparator || c == '\0';
}

bool ReadNumber(std::string_view text, std::uint32_t& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// How often each of the words that must stand once (or not at all) stands in the page. Each holds
// one 'z', a letter rare in pages, so one pass from 'z' to 'z' counts all four at once; with one
// 'z' a word cannot overlap itself, so this is the count of non-overlapping occurrences.
struct TWordCounts {
    std::size_t HeaderLine = 0;
    std::size_t HeaderBlock = 0;
    std::size_t SealedLine = 0;
    std::size_t SealedBlock = 0;
};

constexpr bool HasOneZ(std::string_view word) { return std::count(word.begin(), word.end(), 'z') == 1; }
static_assert(HasOneZ(HeaderLineStart) && HasOneZ(HeaderBlockId) && HasOneZ(SealedVariable) && HasOneZ(SealedBlockId));

bool WordAroundZ(std::string_view text, std::size_t z, std::string_view word) {
    const std::size_t before = word.find('z');
    return z >= before && text.substr(z - before).starts_with(word);
}

TWordCounts CountWords(std::string_view text) {
    TWordCounts counts;
    for (std::size_t z = text.find('z'); z != std::string_view::npos; z = text.find('z', z + 1)) {
        counts.HeaderLine += WordAroundZ(text, z, HeaderLineStart) ? 1U : 0U;
        counts.HeaderBlock += WordAroundZ(text, z, HeaderBlockId) ? 1U : 0U;
        counts.SealedLine += WordAroundZ(text, z, SealedVariable) ? 1U : 0U;
        counts.SealedBlock += WordAroundZ(text, z, SealedBlockId) ? 1U : 0U;
    }
    return counts;
}

// The end of a line as written (CR LF), or as a transfer in text mode leaves it (LF).
bool TakeLineEnd(std::string_view text, std::size_t& at) {
    if (text.substr(at, 2) == "\r\n") {
        at += 2;
        return true;
    }
    if (text.substr(at, 1) == "\n") {
        at += 1;
        return true;
    }
    return false;
}

// "0", or a number of 1 to 12 digits without a leading zero.
bool ReadExpiry(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.size() > 12 || (text.size() > 1 && text.front() == '0')) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
}

// "KIND.EXPIRES.PUBLIC.PRIVATE.EPHEMERAL.WRAPPED"
bool ReadSlot(std::string_view text, TKeySlot& slot) {
    std::string_view fields[6];
    for (std::size_t k = 0; k < std::size(fields); ++k) {
        const std::size_t dot = text.find(SlotFieldSeparator);
        if ((dot == std::string_view::npos) != (k + 1 == std::size(fields))) return false;
        fields[k] = text.substr(0, dot);
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
    }
    if (fields[0] == PasswordSlotKind) {
        slot.Kind = TSlotKind::Password;
    } else if (fields[0] == LinkSlotKind) {
        slot.Kind = TSlotKind::Link;
    } else {
        return false;
    }
    if (!ReadExpiry(fields[1], slot.Expires) || (slot.Kind == TSlotKind::Password && slot.Expires != 0)) return false;
    return Base64DecodeInto(fields[2], slot.Public) && Base64DecodeInto(fields[3], slot.Private) &&
           Base64DecodeInto(fields[4], slot.Ephemeral) && Base64DecodeInto(fields[5], slot.Wrapped);
}

// 1 to MaxKeySlots slots joined by commas.
bool ReadSlots(std::string_view text, std::vector<TKeySlot>& slots) {
    slots.clear();
    for (;;) {
        if (slots.size() == MaxKeySlots) return false;
        const std::size_t comma = text.find(SlotSeparator);
        TKeySlot& slot = slots.emplace_back();
        if (!ReadSlot(text.substr(0, comma), slot)) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// The header's fields: "zor-strong:1:ITERATIONS:SALT:NONCE",
// "zor-strong:2:ITERATIONS:SALT:NONCE:REMEMBER:LENGTH" (3 and 4 the same), or
// "zor-strong:5:ITERATIONS:SALT:NONCE:REMEMBER:LENGTH:KEYID:SLOTS", in exactly the spelling this
// program writes.
bool ReadHeader(std::string_view header, TStrongPage& parsed, std::string& message) {
    std::string_view fields[10];
    std::size_t count = 0;
    for (std::size_t from = 0; count < std::size(fields); ++count) {
        const std::size_t colon = header.find(HeaderSeparator, from);
        fields[count] = header.substr(from, colon == std::string_view::npos ? colon : colon - from);
        if (colon == std::string_view::npos) {
            ++count;
            break;
        }
        from = colon + 1;
    }
    const auto damaged = [&message] {
        message = "the strong page's header is not of this program (the page is damaged)";
        return false;
    };
    if (header.size() > MaxHeaderLength5 || count < 2 || fields[0] != HeaderMagic) return damaged();
    if (!ReadNumber(fields[1], parsed.Version) || parsed.Version < FirstStrongPageVersion ||
        parsed.Version > StrongPageVersion) {
        message = "the strong page is of a version this program does not know";
        return false;
    }
    if (parsed.Version < 5 && header.size() > MaxHeaderLength) return damaged();
    if (count != (parsed.Version == 1 ? 5U : parsed.Version < 5 ? 7U : 9U)) return damaged();
    if (!ReadNumber(fields[2], parsed.Iterations) || parsed.Iterations == 0 ||
        parsed.Iterations > StrongMaximumIterations) {
        message = "the strong page's iteration count is out of range (the page is damaged)";
        return false;
    }
    if (!Base64DecodeInto(fields[3], parsed.Salt) || !Base64DecodeInto(fields[4], parsed.Nonce)) {
        message = "the strong page's salt or nonce is damaged";
        return false;
    }
    if (parsed.Version >= 2) {
        if (!ReadRememberChoice(fields[5], parsed.Remember, parsed.RememberDays)) {
            message = "the strong page's remember field is damaged";
            return false;
        }
        // Version 5 leaves the bound to the sealed text's size.
        if (!ReadNumber(fields[6], parsed.Length) || (parsed.Version < 5 && parsed.Length > ContentBufferSize)) {
            message = "the strong page's content length is out of range (the page is damaged)";
            return false;
        }
    }
    if (parsed.Version >= 5) {
        if (!Base64DecodeInto(fields[7], parsed.KeyId)) {
            message = "the strong page's key id is damaged";
            return false;
        }
        if (!ReadSlots(fields[8], parsed.Slots)) {
            message = "the strong page's key slots are damaged";
            return false;
        }
    }
    // One spelling only: "600000" and not "0600000", and nothing after the last field.
    if (header != StrongHeader(parsed)) {
        message = "the strong page's header is not written as this program writes it (the page is damaged)";
        return false;
    }
    parsed.Header.assign(header);
    return true;
}

// Where the page's header and sealed text stand: a header line directly followed by the line
// that opens the sealed text, or by the end of its script and the sealed text's data block; or
// (version 5) the header's data block directly followed by the sealed text's. Without such a
// pair the text is no strong page at all.
struct TFrame {
    std::string_view Header;
    std::size_t HeaderStart = 0;
    std::size_t SealedStart = 0;  // the first character of the sealed text
    bool Block = false;           // in a data block (version 3 on), else in a string literal
    bool HeaderBlock = false;     // the header in a data block (version 5)
};

bool TakeText(std::string_view text, std::size_t& at, std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
}

// The header's line at the page's place for it: the first line of a script element.
bool FindScriptFrame(std::string_view text, std::size_t place, TFrame& frame) {
    std::size_t at = place;
    if (!TakeText(text, at, ScriptTag) || !TakeLineEnd(text, at) || !TakeText(text, at, HeaderLineStart)) return false;
    const std::size_t headerStart = at;
    const std::size_t quote = text.find('"', headerStart);
    if (quote == std::string_view::npos) return false;
    at = quote;
    if (text.substr(at, 2) != "\";") return false;
    at += 2;
    if (!TakeLineEnd(text, at)) return false;
    if (TakeText(text, at, SealedVariable)) {
        frame.Block = false;
    } else if (TakeText(text, at, HeaderScriptEnd) && TakeLineEnd(text, at) && TakeText(text, at, SealedBlockTag)) {
        frame.Block = true;
    } else {
        return false;
    }
    frame.Header = text.substr(headerStart, quote - headerStart);
    frame.HeaderStart = headerStart;
    frame.SealedStart = at;
    return true;
}

// The header's data block at the page's place for it (version 5).
bool FindBlockFrame(std::string_view text, std::size_t place, TFrame& frame) {
    if (text.compare(place, HeaderBlockStart.size(), HeaderBlockStart) != 0) return false;
    const std::size_t headerStart = place + HeaderBlockStart.size();
    const std::size_t end = text.find('<', headerStart);
    if (end == std::string_view::npos) return false;
    std::size_t at = end;
    if (!TakeText(text, at, HeaderScriptEnd) || !TakeLineEnd(text, at) || !TakeText(text, at, SealedBlockTag))
        return false;
    frame.Header = text.substr(headerStart, end - headerStart);
    frame.HeaderStart = headerStart;
    frame.SealedStart = at;
    frame.Block = true;
    frame.HeaderBlock = true;
    return true;
}

// Where a sealed text carried in pieces goes on after the '<' at `at`: just after the break
// between two pieces, or npos where its block ends there. A break cut by the scan's gap (`gapAt`)
// goes on after the gap, past what is left of the break.
std::size_t AfterPieceBreak(std::string_view text, std::size_t at, std::size_t gapAt) {
    if (text.substr(at, SealedPieceBreak.size()) == SealedPieceBreak) return at + SealedPieceBreak.size();
    if (gapAt == std::string_view::npos || gapAt < at || gapAt - at >= SealedPieceBreak.size() ||
        !SealedPieceBreak.starts_with(text.substr(at, gapAt - at))) {
        return std::string_view::npos;
    }
    std::size_t after = gapAt + 1;
    for (std::size_t k = SealedPieceBreak.size() - 1; k > 0; --k) {
        if (text.substr(after, k) == SealedPieceBreak.substr(SealedPieceBreak.size() - k)) return after + k;
    }
    return after;
}

// The header and sealed text where the page's own markup puts them, and only when nothing but
// the page's own end follows the sealed text: one quoted by another page makes no strong page.
// A page cut short is still one (ReadAroundSealed tells it truncated).
bool FindFrame(std::string_view text, TFrame& frame, std::size_t gapAt = std::string_view::npos) {
    const std::size_t place = StrongHeaderPlace(text, gapAt);
    if (place == std::string_view::npos) return false;
    if (!FindScriptFrame(text, place, frame) && !FindBlockFrame(text, place, frame)) return false;
    std::size_t end = text.find(frame.Block ? '<' : '"', frame.SealedStart);
    if (frame.Block) {
        for (std::size_t next = 0;
             end != std::string_view::npos && (next = AfterPieceBreak(text, end, gapAt)) != std::string_view::npos;) {
            end = text.find('<', next);
        }
    }
    return end == std::string_view::npos || StrongPageEndAt(text, end, frame.Block) != TStrongPageEnd::Other;
}

// The sealed text of `region` without the breaks between its pieces. A region that ends or
// starts at the scan's gap may end with the first part of a break or start with the last part of
// one; false when such a part is not of a break.
bool JoinPieces(std::string_view region, std::string& joined, bool endsAtGap = false, bool startsAtGap = false) {
    joined.clear();
    joined.reserve(region.size());
    for (std::size_t at = 0;;) {
        const std::size_t next = region.find(SealedPieceBreak, at);
        joined.append(region.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos) break;
        at = next + SealedPieceBreak.size();
    }
    if (startsAtGap) {
        const std::size_t end = joined.rfind('>');
        if (end != std::string::npos) {
            if (!SealedPieceBreak.ends_with(std::string_view(joined).substr(0, end + 1))) return false;
            joined.erase(0, end + 1);
        }
    }
    if (endsAtGap) {
        const std::size_t start = joined.find('<');
        if (start != std::string::npos) {
            if (!SealedPieceBreak.starts_with(std::string_view(joined).substr(start))) return false;
            joined.resize(start);
        }
    }
    return true;
}

// Calls take(piece) for each piece of the sealed text of `region`, in order, the breaks between
// them left out.
template <typename Take>
void ForEachPiece(std::string_view region, Take&& take) {
    for (std::size_t at = 0;;) {
        const std::size_t next = region.find(SealedPieceBreak, at);
        take(region.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos) return;
        at = next + SealedPieceBreak.size();
    }
}

// The sealed text of `region`, `length` characters without its breaks, decoded piece by piece
// into `bytes` exactly as Base64Decode decodes it joined, without joining it (a copy of the page's
// largest part): a group of four split by a break is put together, and padding counts only at the end.
bool DecodePieces(std::string_view region, std::size_t length, std::string& bytes) {
    bytes.clear();
    if (length % 4 != 0) return false;
    bytes.reserve(length / 4 * 3);
    std::string group;  // the first characters of a group the last break split
    std::size_t seen = 0;
    bool sound = true;
    const auto decode = [&](std::string_view text, bool last) {
        // A middle part's groups are whole: padding in one would not be at the end.
        if (text.empty() || !sound) return;
        sound = (last || text.back() != '=') && Base64Decode(text, bytes);
    };
    ForEachPiece(region, [&](std::string_view piece) {
        seen += piece.size();
        const bool last = seen == length;
        if (!group.empty()) {
            const std::size_t take = std::min(4 - group.size(), piece.size());
            group.append(piece.substr(0, take));
            piece.remove_prefix(take);
            if (group.size() < 4) return;
            decode(group, last && piece.empty());
            group.clear();
        }
        const std::size_t whole = piece.size() / 4 * 4;
        decode(piece.substr(0, whole), last);
        group.assign(piece.substr(whole));
    });
    return sound;
}

// Everything but the sealed text's own characters: one pair, no classic page's text beside it,
// the header as written, the sealed text carried as its version carries it. On success
// `sealedEnd` is the sealed text's closing quote or the '<' of its (last) block's end.
bool ReadAroundSealed(std::string_view text, const TFrame& frame, TStrongPage& parsed, std::size_t& sealedEnd,
                      std::string& message, std::size_t gapAt = std::string_view::npos) {
    // A page that shows one content and restores to another is worse than one that opens neither.
    if (const TWordCounts counts = CountWords(text);
        counts.HeaderLine != (frame.HeaderBlock ? 0U : 1U) || counts.HeaderBlock != (frame.HeaderBlock ? 1U : 0U) ||
        counts.SealedLine != (frame.Block ? 0U : 1U) || counts.SealedBlock != (frame.Block ? 1U : 0U)) {
        message = "the page holds more than one strong header or sealed content (the page is damaged)";
        return false;
    }
    if (text.find(page_text::HexBlockStart) != std::string_view::npos) {
        message = "the page holds a classic page's content beside its strong header (the page is damaged)";
        return false;
    }
    const bool headerAtGap = gapAt != std::string_view::npos && gapAt >= frame.HeaderStart &&
                             gapAt < frame.HeaderStart + frame.Header.size();
    if (frame.HeaderBlock && headerAtGap) {
        // The scan of a large file left out the middle of a long header: only its characters are judged.
        if (!std::all_of(frame.Header.begin(), frame.Header.end(), IsHeaderCharacter)) {
            message = "the strong page's header is not of this program (the page is damaged)";
            return false;
        }
        parsed.Version = 5;
    } else if (!ReadHeader(frame.Header, parsed, message)) {
        return false;
    }
    if (frame.Block != (parsed.Version >= 3) || frame.HeaderBlock != (parsed.Version >= 5)) {
        message = "the strong page's sealed content is not carried as its version carries it (the page is damaged)";
        return false;
    }
    sealedEnd = text.find(frame.Block ? '<' : '"', frame.SealedStart);
    if (parsed.Version >= 4) {
        for (std::size_t next = 0; sealedEnd != std::string_view::npos &&
                                   (next = AfterPieceBreak(text, sealedEnd, gapAt)) != std::string_view::npos;) {
            sealedEnd = text.find('<', next);
        }
    }
    if (sealedEnd == std::string_view::npos) {
        message = "the page ends inside its sealed content (the page is truncated)";
        return false;
    }
    std::size_t at = sealedEnd;
    if (frame.HeaderBlock) {
        // A text block right after would be a break between pieces spelled otherwise, or the
        // sealed text's own block with its tag damaged.
        if (!TakeText(text, at, SealedBlockClose) || !TakeLineEnd(text, at) ||
            text.substr(at).starts_with(TextBlockStart)) {
            message =
                "the page's sealed content is not followed by \"</script>\" and the rest of the page (the page is "
                "damaged)";
            return false;
        }
        return true;
    }
    if (frame.Block) {
        if (!TakeText(text, at, SealedBlockClose) || !TakeLineEnd(text, at) || !TakeText(text, at, ScriptTag) ||
            !TakeLineEnd(text, at)) {
            message =
                "the page's sealed content is not followed by \"</script>\" and the unlocking script (the page is "
                "damaged)";
            return false;
        }
        return true;
    }
    if (text.substr(at, 2) != "\";" || (at += 2, !TakeLineEnd(text, at))) {
        message = "the page's sealed content is not followed by \";\" (the page is damaged)";
        return false;
    }
    return true;
}

}  // namespace

bool ReadRememberChoice(std::string_view text, TRememberMode& mode, std::uint32_t& days) {
    if (text == RememberOff || text == RememberSession) {
        mode = text == RememberOff ? TRememberMode::Off : TRememberMode::Session;
        days = 0;
        return true;
    }
    std::uint32_t number = 0;
    if (!ReadNumber(text, number) || number < MinRememberDays || number > MaxRememberDays ||
        text != std::to_string(number)) {
        return false;
    }
    mode = TRememberMode::Days;
    days = number;
    return true;
}

bool IsStrongPageText(std::string_view page) {
    TFrame frame;
    return FindFrame(page, frame);
}

bool ParseStrongPage(std::string_view page, TStrongPage& parsed, std::string& message, TStrongPagePlaces* places) {
    parsed = TStrongPage{};
    message.clear();
    TFrame frame;
    if (!FindFrame(page, frame)) {
        message = "not a strong page: it has no header followed by sealed content";
        return false;
    }
    std::size_t end = 0;
    if (!ReadAroundSealed(page, frame, parsed, end, message)) return false;
    const std::string_view sealed = page.substr(frame.SealedStart, end - frame.SealedStart);
    std::size_t characters = 0;
    if (parsed.Version >= 4) {
        ForEachPiece(sealed, [&](std::string_view piece) { characters += piece.size(); });
    } else {
        characters = sealed.size();
    }
    if (characters > MaxSealedTextOf(parsed.Version)) {
        message = parsed.Version >= 5 ? "the page's sealed content holds more than 268,435,456 bytes, more than any "
                                        "strong page can hold"
                                      : "the page's sealed content holds more than 655,360 bytes, more than any "
                                        "protected page can hold";
        return false;
    }
    const bool decoded =
        parsed.Version >= 4 ? DecodePieces(sealed, characters, parsed.Sealed) : Base64Decode(sealed, parsed.Sealed);
    if (!decoded || parsed.Sealed.size() < sizeof(TStrongTag)) {
        message = "the page's sealed content is not Base64 of a sealed page (the page is damaged)";
        return false;
    }
    if (parsed.Version >= 2 && parsed.Sealed.size() - sizeof(TStrongTag) < parsed.Length) {
        message = "the page's sealed content is shorter than its header says (the page is damaged)";
        return false;
    }
    if (places) {
        places->HeaderStart = frame.HeaderStart;
        places->HeaderEnd = frame.HeaderStart + frame.Header.size();
        places->SealedStart = frame.SealedStart;
        places->SealedEnd = end;
    }
    return true;
}

bool OpenStrongPage(const TStrongPage& page, const TStrongKey& key, TStrongContent& plain, std::size_t& length) {
    return OpenStrongPage(page, key.Key, plain, length);
}

namespace {

// The sealed content's length, or npos for a sealed text no page carries.
std::size_t SealedContentLength(const TStrongPage& page) {
    if (page.Sealed.size() < sizeof(TStrongTag) || page.Sealed.size() - sizeof(TStrongTag) > StrongContentLimit)
        return std::string::npos;
    return page.Sealed.size() - sizeof(TStrongTag);
}

// Opens the sealed content into `out` (SealedContentLength bytes), which may be the sealed bytes
// themselves. What a failed open leaves there is not the content, and is wiped.
bool OpenSealedInto(const TStrongPage& page, const TStrongKeyBytes& key, std::uint8_t* out) {
    const std::size_t n = SealedContentLength(page);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(page.Sealed.data());
    TStrongTag tag{};
    std::copy(bytes + n, bytes + n + tag.size(), tag.begin());
    if (AesGcmOpen(key, page.Nonce, page.Header, bytes, n, tag, out)) return true;
    OPENSSL_cleanse(out, n);
    return false;
}

}  // namespace

bool OpenStrongPage(const TStrongPage& page, const TStrongKeyBytes& key, TStrongContent& plain, std::size_t& length) {
    length = 0;
    plain.clear();
    const std::size_t n = SealedContentLength(page);
    if (n == std::string::npos) return false;
    plain.resize(n);
    if (!OpenSealedInto(page, key, plain.data())) {
        plain.clear();
        return false;
    }
    length = n;
    return true;
}

TStrongOpening OpenStrongPage(const TStrongPage& page, std::string_view passwordUtf8, TStrongKeyCache& keys,
                              TStrongContent& plain, std::size_t& length, TStrongKeyBytes* siteKey) {
    length = 0;
    const TStrongKey key = keys.KeyFor(passwordUtf8, page.Iterations, page.Salt);
    if (page.Version < 5)
        return OpenStrongPage(page, key, plain, length) ? TStrongOpening::Opened : TStrongOpening::WrongPassword;
    std::optional<TStrongKeyBytes> opened = OpenSiteKey(AccessOf(page), TSlotKind::Password, key.Key);
    if (!opened) return TStrongOpening::WrongPassword;
    const bool open = OpenStrongPage(page, *opened, plain, length);
    if (open && siteKey) *siteKey = *opened;
    OPENSSL_cleanse(opened->data(), opened->size());
    return open ? TStrongOpening::Opened : TStrongOpening::Changed;
}

TStrongOpening OpenStrongPageInPlace(TStrongPage& page, std::string_view passwordUtf8, TStrongKeyCache& keys) {
    const std::size_t n = SealedContentLength(page);
    if (n == std::string::npos) return TStrongOpening::WrongPassword;
    const TStrongKey key = keys.KeyFor(passwordUtf8, page.Iterations, page.Salt);
    auto* bytes = reinterpret_cast<std::uint8_t*>(page.Sealed.data());
    bool open = false;
    if (page.Version < 5) {
        open = OpenSealedInto(page, key.Key, bytes);
    } else {
        std::optional<TStrongKeyBytes> opened = OpenSiteKey(AccessOf(page), TSlotKind::Password, key.Key);
        if (!opened) return TStrongOpening::WrongPassword;
        open = OpenSealedInto(page, *opened, bytes);
        OPENSSL_cleanse(opened->data(), opened->size());
        if (!open) return TStrongOpening::Changed;
    }
    if (!open) return TStrongOpening::WrongPassword;
    page.Sealed.resize(n);
    return TStrongOpening::Opened;
}

namespace {

// The header block's end as written, and as a transfer in text mode leaves it.
constexpr std::string_view HeaderBlockEnds[] = {"</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">",
                                                "</script>\n<script type=\"text/plain\" id=\"zor-sealed\">"};

// How many characters at `at` are the last ones of `sequence` (which ends with '>', a character
// neither a header nor Base64 holds, so that a match is never by chance); 0 for none.
std::size_t SuffixAt(std::string_view text, std::size_t at, std::string_view sequence) {
    for (std::size_t k = sequence.size(); k > 0; --k) {
        if (text.substr(at, k) == sequence.substr(sequence.size() - k)) return k;
    }
    return 0;
}

// A version 5 header so long that the scan's gap left out its end, and maybe the start of the
// sealed text (the gap stands for the file's middle: the tail goes on anywhere after it). Before
// the gap the header's characters, perhaps the first part of the header block's end; after it
// what is left of the header, of that end or of a break between pieces, then the sealed text
// up to its end. NotStrong when no header block stands open at the gap.
TStrongScan ScanAcrossGap(std::string_view text, std::size_t gapAt) {
    if (gapAt == std::string_view::npos) return TStrongScan::NotStrong;
    const std::size_t start = text.rfind(HeaderBlockStart, gapAt);
    if (start == std::string_view::npos || start != StrongHeaderPlace(text, gapAt)) return TStrongScan::NotStrong;
    std::string_view head = text.substr(start + HeaderBlockStart.size(), gapAt - start - HeaderBlockStart.size());
    bool headerEnded = false;
    if (const std::size_t open = head.find('<'); open != std::string_view::npos) {
        const std::string_view cut = head.substr(open);
        if (!HeaderBlockEnds[0].starts_with(cut) && !HeaderBlockEnds[1].starts_with(cut)) return TStrongScan::NotStrong;
        head = head.substr(0, open);
        headerEnded = true;
    }
    if (!std::all_of(head.begin(), head.end(), IsHeaderCharacter)) return TStrongScan::Damaged;
    if (const TWordCounts counts = CountWords(text); counts.HeaderBlock != 1 || counts.SealedBlock > 1 ||
                                                     counts.HeaderLine != 0 || counts.SealedLine != 0 ||
                                                     text.find(page_text::HexBlockStart) != std::string_view::npos) {
        return TStrongScan::Damaged;
    }
    // Where the tail starts: in the header, in its block's end, or in the sealed text.
    std::size_t at = gapAt + 1;
    bool inSealed = headerEnded;
    bool sealedWhole = false;  // the sealed text's start is in the tail
    // The longer match tells which; both end in "\">", which leaves the sealed text's start unknown.
    const std::size_t ofBreak = SuffixAt(text, at, SealedPieceBreak);
    const std::size_t ofEnd = std::max(SuffixAt(text, at, HeaderBlockEnds[0]), SuffixAt(text, at, HeaderBlockEnds[1]));
    if (ofEnd > ofBreak) {
        at += ofEnd;
        inSealed = true;
        sealedWhole = ofEnd > 2;
    } else if (ofBreak > 0) {
        at += ofBreak;
        inSealed = true;
    }
    const std::size_t close = text.find('<', at);
    if (close == std::string_view::npos) return TStrongScan::Damaged;
    std::size_t sealedStart = at;
    if (!inSealed) {
        std::size_t after = close;
        if (TakeText(text, after, HeaderScriptEnd) && TakeLineEnd(text, after) &&
            TakeText(text, after, SealedBlockTag)) {
            const std::string_view rest = text.substr(at, close - at);
            if (!std::all_of(rest.begin(), rest.end(), IsHeaderCharacter)) return TStrongScan::Damaged;
            sealedStart = after;
            sealedWhole = true;
        }
    }
    // The sealed text from here: pieces up to the block's end, then its end as the parser takes it.
    std::size_t end = sealedStart;
    for (std::size_t next = text.find('<', end); next != std::string_view::npos; next = text.find('<', end)) {
        if (text.substr(next, SealedPieceBreak.size()) != SealedPieceBreak) {
            end = next;
            break;
        }
        end = next + SealedPieceBreak.size();
    }
    std::string joined;
    JoinPieces(text.substr(sealedStart, end - sealedStart), joined);
    const std::size_t padding = joined.ends_with("==") ? 2 : joined.ends_with('=') ? 1 : 0;
    if (!std::all_of(joined.begin(), joined.end() - static_cast<std::ptrdiff_t>(padding), IsBase64Character))
        return TStrongScan::Damaged;
    if (sealedWhole && (!IsCanonicalBase64(joined) || joined.size() < MinSealedText)) return TStrongScan::Damaged;
    at = end;
    if (!TakeText(text, at, SealedBlockClose) || !TakeLineEnd(text, at) || text.substr(at).starts_with(TextBlockStart))
        return TStrongScan::Damaged;
    return StrongPageEndAt(text, end, true) == TStrongPageEnd::Other ? TStrongScan::NotStrong : TStrongScan::Strong;
}

}  // namespace

TStrongScan ScanStrongPage(std::string_view text, std::size_t gapAt) {
    TFrame frame;
    if (!FindFrame(text, frame, gapAt)) return ScanAcrossGap(text, gapAt);
    TStrongPage parsed;
    std::string message;
    std::size_t end = 0;
    if (!ReadAroundSealed(text, frame, parsed, end, message, gapAt)) return TStrongScan::Damaged;
    // The same checks as the parser's, on characters only: the scan of a large file leaves out
    // the middle of the sealed text and puts one zero byte in its place.
    const bool pieces = parsed.Version >= 4;
    std::string_view sealed = text.substr(frame.SealedStart, end - frame.SealedStart);
    const bool gapInside = gapAt != std::string_view::npos && gapAt >= frame.SealedStart && gapAt < end;
    if (gapInside) {
        const std::size_t gap = gapAt - frame.SealedStart;
        std::string joinedBefore;
        std::string joinedAfter;
        std::string_view before = sealed.substr(0, gap);
        std::string_view after = sealed.substr(gap + 1);
        if (pieces) {
            if (!JoinPieces(before, joinedBefore, true, false) || !JoinPieces(after, joinedAfter, false, true)) {
                return TStrongScan::Damaged;
            }
            before = joinedBefore;
            after = joinedAfter;
        }
        if (!std::all_of(before.begin(), before.end(), IsBase64Character)) return TStrongScan::Damaged;
        const std::size_t padding = after.ends_with("==") ? 2 : after.ends_with('=') ? 1 : 0;
        const std::string_view digits = after.substr(0, after.size() - padding);
        if (!std::all_of(digits.begin(), digits.end(), IsBase64Character)) return TStrongScan::Damaged;
        return TStrongScan::Strong;
    }
    std::string joined;
    if (pieces) {
        JoinPieces(sealed, joined);
        sealed = joined;
    }
    if (sealed.size() > MaxSealedTextOf(parsed.Version) || !IsCanonicalBase64(sealed) ||
        sealed.size() < MinSealedText) {
        return TStrongScan::Damaged;
    }
    return TStrongScan::Strong;
}

}  // namespace zor
