// SPDX-License-Identifier: MIT
// Share links: the address of a strong page with its key in the fragment.
#include "zor/share_link.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"

namespace zor {

namespace {

// Builds page addresses and the fragments that carry a key or a link secret, and reads a secret
// back from its fragment. Both are written as Base64 with '-' and '_' for '+' and '/' and without
// padding, so they can stand in an address unescaped. Pages before version 5 go through
// ShareLinkKeyFor, which gives out the key only after it has opened the page. Version 5 pages are
// refused there; their links come from AddLinkSlot, which adds a slot to the site's keys and
// returns the matching fragment. A browser keeps the fragment to itself and does not send it with
// the request.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works byte by byte, so a UTF-8 character becomes several escapes: "a b/é" gives "a%20b/%C3%A9".
// The slash stays because it separates folders. A '%' is escaped too, so a path that is already
// encoded would be encoded twice.
std::string PercentEncoded(std::string_view path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // A plain char may be signed; a byte from 0x80 up would then be negative, and `c >> 4`
        // would index before the start of `Hex`.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

std::string ShareLinkKey(const TStrongKeyBytes& key) {
    std::string text = Base64Encode(key.data(), key.size());
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

std::string FileAddress(std::string_view absolutePath) { return "file://" + PercentEncoded(absolutePath); }

// Only `relativePath` is escaped; `base` is taken as an address already written properly.
std::string JoinedAddress(std::string_view base, std::string_view relativePath) {
    std::string address(base);
    while (!relativePath.empty() && relativePath.front() == '/') relativePath.remove_prefix(1);
    // Together with the loop above, this puts a single slash at the joint whether or not either
    // side brought one: "base" or "base/" with "/a b" both give "base/a%20b". An empty base gives
    // an address that starts with '/'.
    if (address.empty() || address.back() != '/') address.push_back('/');
    return address + PercentEncoded(relativePath);
}

// The address is copied as it is, so it must not already have a fragment.
std::string ShareLink(std::string_view pageAddress, const TStrongKeyBytes& key) {
    return std::string(pageAddress) + "#zor-key=" + ShareLinkKey(key);
}

// The counterpart of ReadLinkFragment: 16 bytes make 24 Base64 characters, of which the last two
// are padding, so 22 follow the fixed start.
std::string LinkFragment(const TLinkSecret& secret) {
    std::string text = Base64Encode(secret.data(), secret.size());
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    return std::string(LinkFragmentStart) + text;
}

// Writes to `secret` only after the last check has passed; on false the caller's value is
// unchanged.
bool ReadLinkFragment(std::string_view fragment, TLinkSecret& secret) {
    constexpr std::size_t Length = 22;  // 16 bytes in base64url without padding
    // The size is compared exactly, so a fragment with anything added after the secret is refused.
    if (!fragment.starts_with(LinkFragmentStart) || fragment.size() != LinkFragmentStart.size() + Length) return false;
    std::string text(fragment.substr(LinkFragmentStart.size()));
    for (char& c : text) {
        if (c == '-') {
            c = '+';
        } else if (c == '_') {
            c = '/';
        } else if (c == '+' || c == '/') {
            // The standard alphabet's own signs are refused, because otherwise the same secret
            // could be written in more than one way.
            return false;
        }
    }
    std::string bytes;
    // The 22 characters and the two put back make 24, a whole number of Base64 groups, which
    // decode to 16 bytes.
    if (!Base64Decode(text + "==", bytes) || bytes.size() != secret.size()) return false;
    std::copy(bytes.begin(), bytes.end(), secret.begin());
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on a buffer that is not
    // read again.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return true;
}

std::string LinkSlotShareLink(std::string_view pageAddress, const TLinkSecret& secret) {
    return std::string(pageAddress) + "#" + LinkFragment(secret);
}

// The site is given the slot key derived from the secret, not the secret itself. The returned
// fragment is what carries the secret out, so the caller has to keep it to make the link.
std::string AddLinkSlot(TSiteKeys& site, std::string label, std::int64_t expires) {
    TLinkSecret secret = NewLinkSecret();
    TStrongKeyBytes slotKey = LinkSlotKey(secret, site.Access.Salt);
    AddSlot(site, TSlotKind::Link, slotKey, std::move(label), expires);
    OPENSSL_cleanse(slotKey.data(), slotKey.size());
    // Must come before the wipe below, or the fragment would encode the cleared bytes.
    std::string fragment = LinkFragment(secret);
    OPENSSL_cleanse(secret.data(), secret.size());
    return fragment;
}

// Returns "" when the page parses, and only then may `parsed` be used.
std::string ShareLinkPageProblem(std::string_view page, TStrongPage& parsed) {
    std::string message;
    if (ParseStrongPage(page, parsed, message)) return {};
    // A text with a strong page's frame gets the parser's own message, which says what is damaged;
    // other text is told that it is no strong page.
    return IsStrongPageText(page) ? message : "not a strong page: a share link opens strong pages only";
}

TShareLinkOutcome ShareLinkKeyFor(std::string_view page, std::string_view passwordUtf8, TStrongKeyCache& keys) {
    TShareLinkOutcome outcome;
    TStrongPage parsed;
    if (std::string problem = ShareLinkPageProblem(page, parsed); !problem.empty()) {
        outcome.Problem = std::move(problem);
        return outcome;
    }
    // The content of these pages is sealed with a site key that the password only unlocks from a
    // slot, so the key derived from the password would not open them. Stopping here also spares
    // the key derivation.
    if (parsed.Version >= 5) {
        outcome.Problem =
            "the page opens through its own link slots, not a key in the link: make its link with zor link --site";
        return outcome;
    }
    // The iterations and salt come from the page itself, so the key fits pages that share both.
    const TStrongKey key = keys.KeyFor(passwordUtf8, parsed.Iterations, parsed.Salt);
    TStrongContent plain;
    std::size_t length = 0;
    // Opening the page proves the password, because a wrong key fails the authentication tag. The
    // opened content is not used any further.
    if (!OpenStrongPage(parsed, key, plain, length)) {
        outcome.Problem = "the password does not open the page";
        return outcome;
    }
    outcome.Done = true;
    outcome.Key = ShareLinkKey(key.Key);
    return outcome;
}

}  // namespace zor
