// SPDX-License-Identifier: MIT
#pragma once
// Share links: a strong page's address with its derived key in the fragment,
// "ADDRESS#zor-key=KEY", KEY the 32 key bytes in base64url without padding (pages of versions 1
// to 4); or, for version 5, with a link slot's secret, "ADDRESS#zor-link=SECRET", SECRET its 16
// bytes in base64url without padding. The page takes either out of the address before it shows
// anything.
#include <cstdint>
#include <string>
#include <string_view>

#include "zor/site_access.h"
#include "zor/strong_crypto.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page.h"

namespace zor {

// The fragment's key: base64url (RFC 4648, section 5) of the key bytes, no padding.
std::string ShareLinkKey(const TStrongKeyBytes& key);

// "file://" and the absolute path, each byte outside RFC 3986's unreserved set and "/" percent-encoded.
std::string FileAddress(std::string_view absolutePath);

// `base` joined with a relative path ('/' between names), its names percent-encoded; one '/' between them.
std::string JoinedAddress(std::string_view base, std::string_view relativePath);

std::string ShareLink(std::string_view pageAddress, const TStrongKeyBytes& key);

inline constexpr std::string_view LinkFragmentStart = "zor-link=";

// "zor-link=" and the secret in base64url without padding (22 characters).
std::string LinkFragment(const TLinkSecret& secret);
std::string LinkSlotShareLink(std::string_view pageAddress, const TLinkSecret& secret);
// The secret out of a fragment "zor-link=SECRET" as LinkFragment writes it; false for anything else.
bool ReadLinkFragment(std::string_view fragment, TLinkSecret& secret);

// Adds a link slot for a fresh secret to the site (its pages then need sealing again with the new
// access) and returns the link's fragment, LinkFragment of the secret, which is kept nowhere else.
// Throws as AddSlot does.
std::string AddLinkSlot(TSiteKeys& site, std::string label, std::int64_t expires = 0);

struct TShareLinkOutcome {
    bool Done = false;
    std::string Key;      // Done: the fragment's key
    std::string Problem;  // not Done: why no link, in words for the user
};

// Why `page` (the file's text) gets no share link whatever the password: it is no strong page, or
// a damaged one; empty for a strong page, then read into `parsed`. Asked before a password is.
std::string ShareLinkPageProblem(std::string_view page, TStrongPage& parsed);

// The key of a share link for `page` (the file's text) if `passwordUtf8` opens it: the page is
// read as a strong page, the key derived (through `keys`, once per salt) and tried on the
// sealed content. A page that is not strong, of version 5 (its links are link slots), or that
// the password does not open, gets no link.
TShareLinkOutcome ShareLinkKeyFor(std::string_view page, std::string_view passwordUtf8, TStrongKeyCache& keys);

}  // namespace zor
