// SPDX-License-Identifier: MIT
// The sealed file's reader. An input with an even first byte is a sealed file of its own, opened
// whole and by a range the next bytes choose: it must be refused, as nothing but the writer can
// make one that opens. With an odd first byte it is an original and a few edits: the sealed file
// must open to the original, whole and by range, and after the edits either to that same
// original or not at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zor/sealed_file.h"
#include "zor/text_writer.h"

namespace {

const zor::TStrongKeyBytes SiteKey = {7};
const zor::TSiteKeyId KeyId = {3};

zor::TSealedProblem OpenRange(const std::string& sealed, std::uint64_t from, std::uint64_t to, std::string& opened) {
    zor::TSealedBytesSource source(sealed);
    zor::TStringSink sink;
    zor::TBufferedWriter out(sink);
    const zor::TSealedProblem problem = zor::OpenSealedRange(SiteKey, KeyId, source, from, to, out);
    out.Flush();
    opened = std::move(sink.Text);
    return problem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider input(data + 1, size - 1);
    std::string opened;
    if (data[0] % 2 == 0) {
        const auto from = input.ConsumeIntegral<std::uint64_t>();
        const auto to = input.ConsumeIntegral<std::uint64_t>();
        const std::string sealed = input.ConsumeRemainingBytesAsString();
        zor::TSealedHeader header;
        zor::TSealedBytesSource source(sealed);
        (void)zor::ReadSealedHeader(source, header);
        if (zor::OpenSealedBytes(SiteKey, KeyId, sealed, opened) == zor::TSealedProblem::None) std::abort();
        if (OpenRange(sealed, from, to, opened) == zor::TSealedProblem::None) std::abort();
        return 0;
    }
    const std::uint32_t recordSize = zor::SealedSmallestRecordSize << input.ConsumeIntegralInRange(0, 2);
    const int edits = input.ConsumeIntegralInRange(0, 3);
    const std::string original = input.ConsumeRandomLengthString(16384);
    std::string sealed = zor::SealBytes(SiteKey, KeyId, original, recordSize);
    if (zor::OpenSealedBytes(SiteKey, KeyId, sealed, opened) != zor::TSealedProblem::None || opened != original) {
        std::abort();
    }
    const std::uint64_t from = input.ConsumeIntegralInRange<std::uint64_t>(0, original.size());
    const std::uint64_t to = input.ConsumeIntegralInRange<std::uint64_t>(from, original.size());
    if (OpenRange(sealed, from, to, opened) != zor::TSealedProblem::None ||
        opened != original.substr(from, to - from)) {
        std::abort();
    }
    for (int i = 0; i < edits; ++i) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, sealed.size());
        if (input.ConsumeBool() && at < sealed.size()) {
            sealed[at] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
        } else {
            sealed.resize(at);
        }
    }
    const zor::TSealedProblem problem = zor::OpenSealedBytes(SiteKey, KeyId, sealed, opened);
    if (problem == zor::TSealedProblem::None && opened != original) std::abort();  // never another original
    if (problem != zor::TSealedProblem::None && zor::SealedProblemText(problem).empty()) std::abort();
    return 0;
}
