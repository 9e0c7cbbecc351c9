// SPDX-License-Identifier: MIT
#pragma once
// The names a site file gives its key slots: unique in the file, chosen by the user or made.
#include <cstddef>
#include <string>
#include <string_view>

#include "zor/site_access.h"
#include "zor/site_file.h"

namespace zor::cli {

// The slot labelled `label`, or none.
const TKeySlot* SlotLabelled(const TSiteAccess& access, std::string_view label);

// `stem` where the site has no slot of that label, else "STEM 2", "STEM 3", ... the first free.
std::string FreeLabel(const TSiteAccess& access, std::string_view stem);

// Why the site file cannot take a new slot labelled `label` (taken, no label a site file holds,
// or the site has as many slots as a page carries), in words for the user; "" when it can.
std::string NewSlotProblem(const TSiteFile& site, const std::string& label);

std::size_t PasswordSlotCount(const TSiteAccess& access);

}  // namespace zor::cli
