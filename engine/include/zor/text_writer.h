// SPDX-License-Identifier: MIT
#pragma once
// A buffered forward-only writer. Every failed write of the sink is raised as
// std::system_error, so a page is never reported as written when it was not.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zor {

class TTextSink {
public:
    virtual ~TTextSink() = default;
    // Writes all n bytes or throws std::system_error.
    virtual void WriteAll(const char* data, std::size_t n) = 0;
};

// Collects the bytes in memory (tests, benchmarks, the command line's dry paths).
class TStringSink final : public TTextSink {
public:
    void WriteAll(const char* data, std::size_t n) override { Text.append(data, n); }
    std::string Text;
};

class TBufferedWriter {
public:
    explicit TBufferedWriter(TTextSink& sink) : Sink(sink) {}
    TBufferedWriter(const TBufferedWriter&) = delete;
    TBufferedWriter& operator=(const TBufferedWriter&) = delete;

    void Write(std::string_view text);
    void WriteLine(std::string_view text);  // text followed by CR LF
    void Put(char c);
    void Flush();

private:
    TTextSink& Sink;
    // Left uninitialised: only the bytes written so far are ever read.
    std::array<char, std::size_t{64} * 1024> Buffer;
    std::size_t Used = 0;
};

}  // namespace zor
