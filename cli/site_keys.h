// SPDX-License-Identifier: MIT
#pragma once
// The site file read and written, and where a run's strong pages get their site's keys: the site
// file named with --site, else the strong pages already in the folder the run writes into, else a
// new site. Pages of one site, protected in one run or in several, unlock each other.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_list.h"
#include "zor/file_system.h"
#include "zor/site_access.h"
#include "zor/site_file.h"
#include "zor/strong_page.h"

namespace zor::cli {

// A site file as read, and which file it was then, so that it is replaced only while unchanged.
struct TSiteFileOnDisk {
    TSiteFile Site;
    fs::TFileIdentity Identity;
};

enum class TSiteFileRead { Read, Missing, Refused };

// Reads the site file at `path`; Refused with `problem` for one that is no site file or cannot be read.
TSiteFileRead ReadSiteFile(const std::string& path, TSiteFileOnDisk& file, std::string& problem);

// Writes the site file again, durably (beside, synced, renamed), if it is still the file `read`;
// false with `changed` when something else took its place meanwhile, or with `problem`.
bool ReplaceSiteFile(const std::string& path, const TSiteFile& site, const fs::TFileIdentity& read, bool& changed,
                     std::string& problem);

// The site's keys, if the password's slot key opens one of its password slots.
std::optional<TSiteKeys> OpenSite(const TSiteAccess& access, const TStrongKeyBytes& passwordKey);

// The password's slot key for the site: one derivation (PBKDF2) with the site's salt and count.
TStrongKeyBytes PasswordSlotKey(std::string_view passwordUtf8, const TSiteAccess& access);

enum class TSiteOpening { Opened, WrongPassword, Refused };

// The keys the password opens in the site file at `path`, the file made on first use. A missing
// file becomes a new site (`iterations`, a fresh salt) with one password slot "password", and is
// created exclusively: of two runs making it at once one writes it, the other takes that one. A
// file without key slots (written before them) gets a new site key with that slot for its salt
// and is written again. `told` says what was made, for the user; `problem` why it was refused.
TSiteOpening OpenSiteFile(const std::string& path, std::string_view passwordUtf8, std::uint32_t iterations,
                          TSiteKeys& keys, std::string& told, std::string& problem);

struct TSitePage {
    std::string Path;  // as the user knows it
    TStrongPage Page;
};

// A strong page among the pages a run writes over (in place: the files listed) or into (the
// output folder's pages), read without following a link out of the tree: the first with key
// slots, else the first of an earlier version.
std::optional<TSitePage> FindSitePage(const std::vector<TFileItem>& files, const std::string& outputFolder);

}  // namespace zor::cli
