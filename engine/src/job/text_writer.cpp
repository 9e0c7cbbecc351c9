// SPDX-License-Identifier: MIT
// The buffered page writer.
#include "zor/text_writer.h"

#include <cstring>

namespace zor {

void TBufferedWriter::Write(std::string_view text) {
    if (text.empty()) return;  // an empty view may carry a null pointer
    if (text.size() > Buffer.size() - Used) {
        Flush();
        if (text.size() >= Buffer.size()) {
            Sink.WriteAll(text.data(), text.size());
            return;
        }
    }
    std::memcpy(Buffer.data() + Used, text.data(), text.size());
    Used += text.size();
}

void TBufferedWriter::WriteLine(std::string_view text) {
    Write(text);
    Write("\r\n");
}

void TBufferedWriter::Put(char c) {
    if (Used == Buffer.size()) Flush();
    Buffer[Used++] = c;
}

void TBufferedWriter::Flush() {
    if (Used == 0) return;
    const std::size_t pending = Used;
    Used = 0;  // a failed write loses the bytes: the page is abandoned anyway
    Sink.WriteAll(Buffer.data(), pending);
}

}  // namespace zor
