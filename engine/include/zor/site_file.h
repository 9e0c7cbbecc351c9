// SPDX-License-Identifier: MIT
#pragma once
// A site file: what every strong page of one site shares, so that pages protected in separate
// runs unlock each other: the salt, the iteration count, and the key slots that open the site's
// key (zor/site_access.h) with their labels. It holds no secret and is meant to be kept beside
// the site's sources. Its text, lines of "key=value":
//   # comment lines and blank lines
//   salt=BASE64 (16 bytes)
//   iterations=N
//   key-id=BASE64 (16 bytes)
//   password=PUBLIC PRIVATE EPHEMERAL WRAPPED LABEL
//   link=EXPIRES PUBLIC PRIVATE EPHEMERAL WRAPPED LABEL
// one password= or link= line for each slot, LABEL the rest of the line. A file written before
// slots has salt and iterations only: no key id and no slots.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zor/site_access.h"
#include "zor/strong_key.h"

namespace zor {

struct TSiteFile {
    // Salt and iterations; key id and slots (with their labels) from files written with slots,
    // else Access.Slots empty and Access.KeyId zero.
    TSiteAccess Access;
};

// Longer than any site file this program writes; a longer file is no site file.
inline constexpr std::size_t SiteFileMaxSize = std::size_t{1024} * 1024;
inline constexpr std::size_t MaxSlotLabelLength = 64;  // characters

// Reads the text strictly: salt, iterations and key id once each, slots only with a key id (and
// at most MaxKeySlots), labels unique, nothing unknown, the iteration count in the range a
// strong page allows, a salt of enough variety. False with `problem` (in words for the user)
// otherwise.
bool ParseSiteFile(std::string_view text, TSiteFile& site, std::string& problem);

std::string SiteFileText(const TSiteFile& site);

// A new site: a fresh random salt and the given iteration count, no slots yet.
TSiteFile NewSiteFile(std::uint32_t iterations);

// Why `label` cannot name a slot (empty when it can): 1 to 64 characters of UTF-8, no control
// characters, no blank at either end. Unique labels are the caller's to keep.
std::string SlotLabelProblem(std::string_view label);

// Why `salt` is no site's salt (empty when it is): all one byte, or fewer than 8 distinct bytes.
std::string SaltProblem(const TStrongSalt& salt);

}  // namespace zor
