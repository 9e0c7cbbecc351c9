// SPDX-License-Identifier: MIT
// The buffered page writer and its file-descriptor sink.
#include "zor/text_writer.h"

#include "zor/file_system.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace zor {

void TFdSink::WriteAll(const char* data, std::size_t n) { fs::WriteAll(Fd, data, n); }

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
