// SPDX-License-Identifier: MIT
#pragma once
// "Copy share link" on a page file: the fragment of the link that opens it. A strong page of
// versions 1 to 4 opens with its derived key in the link ("zor-key=KEY") and is only read. A
// version 5 page opens through key slots: it gets a new link slot, sealed into the page in place,
// and the link carries that slot's secret ("zor-link=SECRET"), which is kept nowhere else.
#include <string>
#include <string_view>

#include "zor/file_system.h"

// The page as read, and which state of the file it was read from.
struct TLinkPage {
    std::string Text;
    zor::fs::TFileIdentity Identity;
};

// Reads the page at `path` (UTF-8) as "Copy share link" takes it: a regular file of a page's size
// at most, read-only ones too. False with the reason in words for the user.
bool ReadLinkPage(const std::string& path, TLinkPage& page, std::string& problem);

struct TPageLinkOutcome {
    bool Done = false;
    bool SlotAdded = false;  // Done: the page at the path now carries one more link slot
    std::string Fragment;    // Done: what follows '#' in the page's address
    std::string Problem;     // not Done: why there is no link, in words for the user
};

// The link's fragment for `page`, read from `path`, if `passwordUtf8` opens it (for version 5: a
// password slot of it). A version 5 page is written again with the new slot, beside, synced and
// renamed, and only while the file at `path` is still the one that was read; otherwise it is left
// as it is, and so is every page that gets no link. Takes seconds (the key derivation): run it off
// the window's thread.
TPageLinkOutcome PageLinkFragment(const std::string& path, const TLinkPage& page, std::string_view passwordUtf8);

// The reason given for a version 5 page that changed after it was read.
inline constexpr std::string_view TextChangedWhileLinked =
    "the page changed while its link slot was being added; "
    "left as it is";
