// SPDX-License-Identifier: MIT
#pragma once
// How the engine tells what went wrong. An operation that can be refused or fail returns an
// outcome record (ProtectOutcome, TRestoreOutcome) holding `Message`, the text the user is
// shown (one of the window's refusal texts, or the system's), and `Cause`, the error code
// behind it where one is known. Nothing else is reported: no second text, no exceptions across
// the engine's boundary for a file the user named. Front ends put the two together with
// ProblemText, and name a cause with ReasonText, so that `zor` and the window say the same.
#include <string>
#include <string_view>
#include <system_error>

namespace zor {

// A cause in a few words, in lower case: "permission denied", "no such file", "locked by
// another program", "not a regular file", "a loop of symbolic links", "the name is taken", ...
std::string ReasonText(const std::error_code& cause);

// "message (reason)"; the message alone without a cause, the reason alone where the message
// would only repeat it (the system's own text) and for a file that is not there, which reads
// "no such file" whatever was to be done with it.
std::string ProblemText(std::string_view message, const std::error_code& cause);

// Text of a file (or a name) as a message shows it on a terminal: control characters escaped as
// `ls -b` shows them (\n, \t, \r, \ooo), and a backslash doubled, so that nothing it holds can move
// the cursor, set the title or hide itself, and a zero byte ends nothing.
std::string EscapedText(std::string_view text);

// A piece of a file's text quoted in a message: escaped, and cut to its first `limit` bytes
// followed by "..." where it is longer.
std::string QuotedFileText(std::string_view text, std::size_t limit = 60);

}  // namespace zor
