// SPDX-License-Identifier: MIT
// The words for what went wrong, shared by zor and the window.
#include "zor/problem.h"

#include <cctype>
#include <cstdio>

#include "zor/file_system.h"

namespace zor {

namespace {

// A path that runs through a plain file gives not_a_directory; the user is told the same as for an
// absent name.
bool IsMissingFile(const std::error_code& cause) {
    return cause == std::errc::no_such_file_or_directory || cause == std::errc::not_a_directory;
}

}  // namespace

// Gives an empty string for no error, which ProblemText takes as "nothing to add". The comparisons
// go through std::errc, so a system code matches by its meaning, not its number.
std::string ReasonText(const std::error_code& cause) {
    using enum std::errc;
    if (!cause) return {};
    // The program's own causes ("not a regular file", "in use by another zor run") read as they stand.
    if (cause.category() == fs::MakeError(fs::TFileError::NotRegularFile).category()) return cause.message();
    if (IsMissingFile(cause)) return "no such file";
    if (cause == permission_denied || cause == operation_not_permitted) return "permission denied";
    // POSIX lets these two be different numbers, so both are tested.
    if (cause == operation_would_block || cause == resource_unavailable_try_again) return "locked by another program";
    if (cause == is_a_directory) return "not a regular file";
    if (cause == too_many_symbolic_link_levels) return "a loop of symbolic links";
    if (cause == read_only_file_system) return "read-only file system";
    if (cause == file_exists) return "the name is taken";
    std::string text = cause.message();
    // Lowered because the reason may stand inside ProblemText's parentheses; the cast keeps a
    // negative char from reaching tolower, where it is undefined.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string ProblemText(std::string_view message, const std::error_code& cause) {
    std::string reason = ReasonText(cause);
    if (reason.empty()) return std::string(message);
    // The reason stands alone where the message would only repeat it, as when a job's message is
    // the system's own text.
    if (message.empty() || IsMissingFile(cause) || message == cause.message()) return reason;
    std::string text(message);
    text += " (";
    text += reason;
    text += ')';
    return text;
}

// Backslashes are doubled so that an escape differs from the same characters in the input. Bytes
// from 0x80 on pass unchanged, which keeps UTF-8 whole.
std::string EscapedText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                shown += "\\\\";
                continue;
            case '\n':
                shown += "\\n";
                continue;
            case '\t':
                shown += "\\t";
                continue;
            case '\r':
                shown += "\\r";
                continue;
            default:
                break;
        }
        // For example, byte 0x1B becomes \033.
        if (byte < 0x20 || byte == 0x7F) {
            char octal[5];
            // Below 0x80 the three digits always fit.
            static_cast<void>(std::snprintf(octal, sizeof octal, "\\%03o", byte));
            shown += octal;
        } else {
            shown += c;
        }
    }
    return shown;
}

// The limit counts bytes before escaping, so the result can be longer: with limit 3, a, newline,
// b, c gives a\nb... in seven characters.
std::string QuotedFileText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return EscapedText(text);
    return EscapedText(text.substr(0, limit)) + "...";
}

}  // namespace zor
