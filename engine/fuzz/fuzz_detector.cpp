// SPDX-License-Identifier: MIT
// The marker search over random bytes, checked against the search done the slow, literal way:
// every search from the first byte of the buffer, every counted find overwritten.
// An input with an odd first byte is read as tokens (bytes from 0xF8 on stand for a marker text
// or "decharAt"), so that the fuzzer soon reaches inputs with many markers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "zor/detector.h"

namespace {

struct TReferenceMarker {
    std::string_view Text;
    int Finds;
    bool Consumed;
};

constexpr TReferenceMarker ReferenceMarkers[] = {
    {"var html = ", 1, false}, {"var zzzz = ", 1, false}, {"var deci = ", 1, false}, {"(csum !=", 1, false},
    {"^saveCh;", 1, false},    {"charAt", 4, true},       {"dechar", 17, true},
};

std::vector<std::uint8_t> Expand(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1) == 0) return {data, data + size};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] < 0xF8) {
            bytes.push_back(data[i]);
            continue;
        }
        const unsigned token = data[i] - 0xF8u;
        const std::string_view text = token < 7 ? ReferenceMarkers[token].Text : std::string_view("decharAt");
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

bool ReferenceSearch(std::vector<std::uint8_t>& buffer, int& finds) {
    for (const TReferenceMarker& marker : ReferenceMarkers) {
        for (int i = 0; i < marker.Finds; ++i) {
            const auto at = std::search(buffer.begin(), buffer.end(), marker.Text.begin(), marker.Text.end());
            if (at == buffer.end()) return false;
            if (marker.Consumed) *at = ' ';
            ++finds;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> searched = Expand(data, size);
    if (searched.size() > zor::ScanBufferSize) return 0;
    std::vector<std::uint8_t> reference = searched;

    int finds = 0;
    const bool found = zor::CountProtectedPageMarkers(searched.data(), searched.size(), [&] { ++finds; });
    int referenceFinds = 0;
    const bool referenceFound = ReferenceSearch(reference, referenceFinds);

    if (found != referenceFound || finds != referenceFinds || searched != reference) __builtin_trap();
    if (found != (finds == 26)) __builtin_trap();
    return 0;
}
