// SPDX-License-Identifier: MIT
// The site file's text: read strictly, written in one spelling.
#include "zor/site_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <stdexcept>
#include <vector>

#include "encoding/utf8.h"
#include "zor/problem.h"
#include "zor/strong_crypto.h"

namespace zor {

namespace {

constexpr std::string_view SaltKey = "salt";
constexpr std::string_view IterationsKey = "iterations";
constexpr std::string_view KeyIdKey = "key-id";
constexpr std::string_view PasswordKey = "password";
constexpr std::string_view LinkKey = "link";
// Sixteen random bytes nearly always hold far more different values than this; a typed or repeated
// pattern often does not.
constexpr std::size_t MinSaltVariety = 8;

std::string_view WithoutLineEnd(std::string_view line) {
    // Takes off one carriage return, so files with Windows line ends read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The next word up to a blank; `text` keeps what follows the blank.
std::string_view TakeWord(std::string_view& text) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // With no blank left the word is the whole text. That case stands apart because npos + 1 wraps
    // to 0, which would remove nothing.
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    return word;
}

// "0", or 1 to 12 digits without a leading zero, as a page's header writes a link's expiry.
bool ReadExpiry(std::string_view text, std::int64_t& value) {
    // Twelve digits fit easily in 64 bits. "0" passes and "007" does not, so a number has one
    // spelling.
    if (text.empty() || text.size() > 12 || (text.size() > 1 && text.front() == '0')) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must reach the end of the text, which refuses "12x"; the last test refuses "-5".
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
}

// "[EXPIRES ]PUBLIC PRIVATE EPHEMERAL WRAPPED LABEL"
std::string ReadSlot(std::string_view value, TSlotKind kind, TKeySlot& slot) {
    // Each TakeWord call shortens `value`, so the order of the calls is the order of the fields.
    // Returns an empty string on success; after a problem the slot may be partly filled.
    slot.Kind = kind;
    // Only a link has an expiry in front; a password slot starts straight with its public key.
    if (kind == TSlotKind::Link && !ReadExpiry(TakeWord(value), slot.Expires))
        return "the link's expiry is not a number of seconds (0 for never)";
    if (!Base64DecodeInto(TakeWord(value), slot.Public) || !Base64DecodeInto(TakeWord(value), slot.Private) ||
        !Base64DecodeInto(TakeWord(value), slot.Ephemeral) || !Base64DecodeInto(TakeWord(value), slot.Wrapped)) {
        return "the key slot is not four Base64 keys";
    }
    // What is left after the keys is the label, which may therefore contain blanks.
    if (std::string problem = SlotLabelProblem(value); !problem.empty()) return problem;
    slot.Label.assign(value);
    return {};
}

}  // namespace

// The reader and the writer both use this, so a label that SiteFileText writes is one that
// ParseSiteFile takes. An empty result means the label is fine.
std::string SlotLabelProblem(std::string_view label) {
    if (label.empty()) return "the label is empty";
    std::size_t characters = 0;
    for (std::size_t at = 0; at < label.size();) {
        // Next moves `at` on, which is why the loop has no step of its own. Characters are
        // counted, not bytes: an "é" of two bytes counts as one.
        const std::int32_t point = utf8::Next(label, at);
        if (point < 0) return "the label is not UTF-8";
        // Covers the controls below 0x20, 0x7F, and 0x80 to 0x9F. A line feed among them would
        // split the slot's line in two.
        if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return "the label holds a control character";
        ++characters;
    }
    if (characters > MaxSlotLabelLength)
        return "the label is longer than " + std::to_string(MaxSlotLabelLength) + " characters";
    if (label.front() == ' ' || label.back() == ' ') return "the label starts or ends with a blank";
    return {};
}

std::string SaltProblem(const TStrongSalt& salt) {
    // The set keeps each value once, so a salt of 16 equal bytes counts as 1 and is refused.
    const std::set<std::uint8_t> distinct(salt.begin(), salt.end());
    if (distinct.size() < MinSaltVariety)
        return "the salt has too little variety to be random (fewer than " + std::to_string(MinSaltVariety) +
               " different bytes)";
    return {};
}

// Reads the file line by line, then checks what only the whole can show: that the needed keys came
// and that the key id and slots agree. On false, `problem` says why, and `site` may hold what was
// read up to there, so it must not be used.
bool ParseSiteFile(std::string_view text, TSiteFile& site, std::string& problem) {
    site = TSiteFile{};
    problem.clear();
    // Tested before the text is looked at, which bounds the work for a huge input.
    if (text.size() > SiteFileMaxSize) {
        problem = "it is larger than a site file";
        return false;
    }
    bool haveSalt = false;
    bool haveIterations = false;
    bool haveKeyId = false;
    std::size_t lineNumber = 0;
    std::size_t firstSlotLine = 0;
    std::set<std::string, std::less<>> labels;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = WithoutLineEnd(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so the number in a message matches what an editor
        // shows.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber);
        // Splits at the first '=' only, since Base64 padding and labels may hold more of them:
        // "salt=AB==" gives "salt" and "AB==".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = where + " is not key=value";
            return false;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // A second salt fails this test and falls through to the last branch, which reports it as
        // given twice. The iterations and the key id work the same way.
        if (key == SaltKey && !haveSalt) {
            if (!Base64DecodeInto(value, site.Access.Salt)) {
                problem = where + ": the salt is not Base64 of 16 bytes";
                return false;
            }
            if (std::string weak = SaltProblem(site.Access.Salt); !weak.empty()) {
                problem = where;
                problem += ": ";
                problem += weak;
                return false;
            }
            haveSalt = true;
        } else if (key == IterationsKey && !haveIterations) {
            std::uint32_t n = 0;
            const auto result = std::from_chars(value.data(), value.data() + value.size(), n);
            // The number must fill the whole value and lie within the limits, both ends included.
            // One too large for 32 bits sets result.ec and is refused too.
            if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() ||
                n < StrongMinimumIterations || n > StrongMaximumIterations) {
                problem = where + ": the iterations are not a number from " + std::to_string(StrongMinimumIterations) +
                          " to " + std::to_string(StrongMaximumIterations);
                return false;
            }
            site.Access.Iterations = n;
            haveIterations = true;
        } else if (key == KeyIdKey && !haveKeyId) {
            if (!Base64DecodeInto(value, site.Access.KeyId)) {
                problem = where + ": the key id is not Base64 of 16 bytes";
                return false;
            }
            haveKeyId = true;
        } else if (key == PasswordKey || key == LinkKey) {
            // Tested before the slot is added, so the list does not grow past MaxKeySlots.
            if (site.Access.Slots.size() == MaxKeySlots) {
                problem = where + ": a site has at most " + std::to_string(MaxKeySlots) + " key slots";
                return false;
            }
            // The slot is filled in place. The reference holds only until the next emplace_back,
            // which may move the slots, so it must not outlive this round.
            TKeySlot& slot = site.Access.Slots.emplace_back();
            if (std::string wrong = ReadSlot(value, key == PasswordKey ? TSlotKind::Password : TSlotKind::Link, slot);
                !wrong.empty()) {
                problem = where;
                problem += ": ";
                problem += wrong;
                return false;
            }
            // Passwords and links share one set of labels, so a label names a single slot in the
            // whole site.
            if (!labels.insert(slot.Label).second) {
                problem = where + ": the label \"" + slot.Label + "\" names another slot too";
                return false;
            }
            // Lines count from 1, so 0 means no slot has been seen. The line is kept for the
            // message about a missing key id.
            if (firstSlotLine == 0) firstSlotLine = lineNumber;
        } else {
            // One of the three single keys gets here only when it has been read before; another
            // key is unknown.
            const bool once = key == SaltKey || key == IterationsKey || key == KeyIdKey;
            problem = where + ": " + QuotedFileText(key) + (once ? " is given twice" : " is not a key of a site file");
            return false;
        }
    }
    if (!haveSalt || !haveIterations) {
        // When both are missing, the salt is the one named.
        problem = std::string("it has no ") + (haveSalt ? "iterations" : "salt");
        return false;
    }
    // The key id and the slots come together or not at all: the test is true when just one of them
    // is there.
    if (haveKeyId != !site.Access.Slots.empty()) {
        problem = haveKeyId ? "it has a key id but no key slots"
                            : "line " + std::to_string(firstSlotLine) + ": a key slot without the site's key id";
        return false;
    }
    return true;
}

// Writes the keys in a fixed order, so the same site gives the same text. Labels are checked here;
// the caller keeps to the reader's other limits, such as the range of the iterations and the
// number of slots.
std::string SiteFileText(const TSiteFile& site) {
    const TSiteAccess& access = site.Access;
    std::string text =
        "# Zor-html site: the salt and iteration count this site's strong pages share, and the key\n"
        "# slots (passwords and links) that open them. No secret; keep it beside the site's sources\n"
        "# and use it with zor protect --site for every run that protects pages of this site.\n";
    text += std::string(SaltKey) + "=" + Base64Of(access.Salt) + "\n";
    text += std::string(IterationsKey) + "=" + std::to_string(access.Iterations) + "\n";
    // Without slots the key id is left out, because ParseSiteFile refuses one that stands alone.
    if (access.Slots.empty()) return text;
    text += std::string(KeyIdKey) + "=" + Base64Of(access.KeyId) + "\n";
    for (const TKeySlot& slot : access.Slots) {
        // A label that would break its line, or read back as another, is the caller's fault.
        if (const std::string problem = SlotLabelProblem(slot.Label); !problem.empty())
            throw std::invalid_argument("a key slot's label: " + problem);
        if (slot.Kind == TSlotKind::Password) {
            text += std::string(PasswordKey) + "=";
        } else {
            // The expiry goes before the keys, where ReadSlot takes it for a link.
            text += std::string(LinkKey) + "=" + std::to_string(slot.Expires) + " ";
        }
        // Base64 has no blanks, so single blanks part the keys. The label comes last because it
        // may have blanks of its own.
        text += Base64Of(slot.Public) + " " + Base64Of(slot.Private) + " " + Base64Of(slot.Ephemeral) + " " +
                Base64Of(slot.Wrapped) + " " + slot.Label + "\n";
    }
    return text;
}

// Gives a site with no key slots and no key id. The iterations are taken as they are, without a
// check against the limits.
TSiteFile NewSiteFile(std::uint32_t iterations) {
    TSiteFile site;
    // Drawn again in the unheard-of case that chance gives a salt the reader would refuse.
    do {
        StrongRandomBytes(site.Access.Salt.data(), site.Access.Salt.size());
    } while (!SaltProblem(site.Access.Salt).empty());
    site.Access.Iterations = iterations;
    return site;
}

}  // namespace zor
