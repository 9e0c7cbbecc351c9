// SPDX-License-Identifier: MIT
// The encoding decision over untrusted content: the prescan walks the content's tags, the
// detector reads every byte. Whatever the bytes, the answer is an encoding of the browsers'
// list under its own name, and the page declares an ASCII-compatible one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "encoding/charset_prescan.h"
#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string encoding = zor::DecideContentEncoding(bytes);
    if (zor::EncodingForLabel(encoding) != encoding) std::abort();
    const std::string declared = zor::PrescanCharset(bytes);
    if (!declared.empty() && zor::EncodingForLabel(declared) != declared) std::abort();
    if (zor::Utf16OrderOf(zor::PageDeclaredEncoding(encoding)) != zor::TUtf16Order::None) std::abort();
    return 0;
}
