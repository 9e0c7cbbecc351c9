// SPDX-License-Identifier: MIT
#pragma once
// Reading the strong page (zor/strong_page.h): recognising it, parsing it and opening its
// sealed content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zor/settings.h"
#include "zor/strong_key.h"
#include "zor/strong_page.h"

namespace zor {

class TStrongKeyCache;

// Reads a REMEMBER field as RememberField writes it (days 1 to 365, no sign, no leading zero);
// false, with mode and days untouched, for anything else.
bool ReadRememberChoice(std::string_view text, TRememberMode& mode, std::uint32_t& days);

// True when the page holds a strong header directly followed by sealed text where the page's
// own markup puts them (after its prompt, with nothing but its end after the sealed text): a
// strong page, whole or damaged, so that a restore takes the strong path and reports that path's
// faults. The prompt's and the unlocking script's words never count; a header or sealed text
// that another page quotes (in a comment, a text area, a script of its own) is no strong page.
bool IsStrongPageText(std::string_view page);

// Where a parsed page's header and sealed text stand: [HeaderStart, HeaderEnd) is exactly the
// header, [SealedStart, SealedEnd) the sealed text with the breaks between its pieces.
struct TStrongPagePlaces {
    std::size_t HeaderStart = 0;
    std::size_t HeaderEnd = 0;
    std::size_t SealedStart = 0;
    std::size_t SealedEnd = 0;
};

// Reads a strong page written by this program: exactly one header, read strictly, directly
// followed by exactly one sealed text, and no classic page's content beside them; line ends
// CR LF as written or LF. False with a message for anything else. `places`, when given, gets
// where the header and the sealed text stand.
bool ParseStrongPage(std::string_view page, TStrongPage& parsed, std::string& message,
                     TStrongPagePlaces* places = nullptr);

// Opens the sealed content with the key (for versions 1 to 4 the password's derived key, for
// version 5 the site key) into `plain`, made to its size; `length` gets that size (the original
// and its add-ons). False, `plain` empty, when the tag does not match: a wrong key, or a page
// changed anywhere.
bool OpenStrongPage(const TStrongPage& page, const TStrongKey& key, TStrongContent& plain, std::size_t& length);
bool OpenStrongPage(const TStrongPage& page, const TStrongKeyBytes& key, TStrongContent& plain, std::size_t& length);

enum class TStrongOpening {
    Opened,
    WrongPassword,  // the password opens no slot (versions 1 to 4: or the page has been changed)
    Changed,        // version 5: the password opens a slot, and the content does not open
};

// Opens a page of any version with a password: one derivation through `keys`, then for version 5
// the site key out of the first password slot that opens and the content with it. `siteKey`, when
// given, gets a version 5 page's site key once the content opened.
TStrongOpening OpenStrongPage(const TStrongPage& page, std::string_view passwordUtf8, TStrongKeyCache& keys,
                              TStrongContent& plain, std::size_t& length, TStrongKeyBytes* siteKey = nullptr);

// The same, the content opened where the sealed bytes stand: on Opened page.Sealed is the content
// (the original and its add-ons), so that a restore holds the page's largest part once; on any
// other outcome what stands there is neither.
TStrongOpening OpenStrongPageInPlace(TStrongPage& page, std::string_view passwordUtf8, TStrongKeyCache& keys);

enum class TStrongScan { NotStrong, Strong, Damaged };

// The detector's test on its scan buffer: no header followed by sealed text (NotStrong), or
// one that ParseStrongPage takes (Strong) or refuses (Damaged). `gapAt` is where the scan of a
// large file left out the file's middle (one zero byte stands there); when it falls inside the
// sealed text, the part left out is not judged.
TStrongScan ScanStrongPage(std::string_view text, std::size_t gapAt = std::string_view::npos);

}  // namespace zor
