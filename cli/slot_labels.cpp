// SPDX-License-Identifier: MIT
#include "slot_labels.h"

#include <algorithm>

namespace zor::cli {

// Labels match byte for byte, and null means none has it; both functions below rely on this. The
// pointer leads into access.Slots, so it holds only until that vector changes.
const TKeySlot* SlotLabelled(const TSiteAccess& access, std::string_view label) {
    const auto found = std::find_if(access.Slots.begin(), access.Slots.end(),
                                    [&](const TKeySlot& slot) { return slot.Label == label; });
    return found == access.Slots.end() ? nullptr : &*found;
}

// Tries the stem itself, then numbers from 2: with "password" and "password 2" taken, the result
// is "password 3". Whether the label is valid is left to NewSlotProblem.
std::string FreeLabel(const TSiteAccess& access, std::string_view stem) {
    std::string label(stem);
    for (int n = 2; SlotLabelled(access, label) != nullptr; ++n) label = std::string(stem) + " " + std::to_string(n);
    return label;
}

// An empty result means the slot can be added. A full site is told first, since no other label
// would help there.
std::string NewSlotProblem(const TSiteFile& site, const std::string& label) {
    if (site.Access.Slots.size() >= MaxKeySlots) {
        return "the site has " + std::to_string(MaxKeySlots) + " key slots, as many as a page carries";
    }
    if (SlotLabelled(site.Access, label) != nullptr) return "the site already has a slot labelled \"" + label + "\"";
    if (const std::string problem = SlotLabelProblem(label); !problem.empty()) {
        return "\"" + label + "\" cannot label a slot: " + problem;
    }
    return {};
}

std::size_t PasswordSlotCount(const TSiteAccess& access) {
    return static_cast<std::size_t>(std::count_if(access.Slots.begin(), access.Slots.end(), [](const TKeySlot& slot) {
        return slot.Kind == TSlotKind::Password;
    }));
}

}  // namespace zor::cli
