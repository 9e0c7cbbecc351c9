// SPDX-License-Identifier: MIT
#pragma once
// Sealing a version 5 page again for a changed access (a slot added or removed, the site key
// rotated) without the page's source: its content opened with the site key it was sealed under
// and sealed anew, under a new header, with every other byte of the page kept as it is.
#include <string>
#include <string_view>

#include "zor/site_access.h"
#include "zor/strong_crypto.h"

namespace zor {

// The page with a new header carrying `site.Access` (its key id and slots), a new nonce, and its
// content opened with site.SiteKey and sealed again under it. False, `rewritten` left empty, with
// `problem` in words for the user: the page is not a version 5 page, belongs to another site
// (another salt or iteration count), or the key does not open it.
bool ResealStrongPage(std::string_view page, const TSiteKeys& site, std::string& rewritten, std::string& problem);
// The same, the content opened with `openWith` (the site key before a rotation) and sealed under
// sealWith.SiteKey.
bool ResealStrongPage(std::string_view page, const TStrongKeyBytes& openWith, const TSiteKeys& sealWith,
                      std::string& rewritten, std::string& problem);

}  // namespace zor
