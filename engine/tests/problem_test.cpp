// SPDX-License-Identifier: MIT
// The words for a cause, the same for zor and the window.
#include "zor/problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "zor/file_system.h"

namespace zor {
namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

TEST(ReasonText, NamesEachCauseInAFewLowerCaseWords) {
    const struct {
        std::error_code Cause;
        const char* Words;
    } cases[] = {
        {{}, ""},
        {Errno(ENOENT), "no such file"},
        {Errno(ENOTDIR), "no such file"},
        {{ENOENT, std::system_category()}, "no such file"},  // as std::filesystem raises it
        {Errno(EACCES), "permission denied"},
        {Errno(EPERM), "permission denied"},
        {Errno(EWOULDBLOCK), "locked by another program"},
        {Errno(EISDIR), "not a regular file"},
        {fs::MakeError(fs::TFileError::NotRegularFile), "not a regular file"},
        {Errno(ELOOP), "a loop of symbolic links"},
        {Errno(EROFS), "read-only file system"},
        {Errno(EEXIST), "the name is taken"},
        {Errno(ENOSPC), "no space left on device"},  // the system's text, its first letter lowered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cause.message());
        EXPECT_EQ(ReasonText(c.Cause), c.Words);
    }
}

TEST(ProblemText, PutsMessageAndReasonTogetherWithoutSayingAnythingTwice) {
    const struct {
        std::string Message;
        std::error_code Cause;
        const char* Text;
    } cases[] = {
        {"file not choose", {}, "file not choose"},
        {"file not choose", Errno(EACCES), "file not choose (permission denied)"},
        {"cannot make .BAK file", Errno(EEXIST), "cannot make .BAK file (the name is taken)"},
        // A missing file reads the same whatever was to be done with it.
        {"file not choose", Errno(ENOENT), "no such file"},
        {"not possible open file", Errno(ENOTDIR), "no such file"},
        // The system's own text is not repeated by its reason.
        {Errno(ENOSPC).message(), Errno(ENOSPC), "no space left on device"},
        {"", Errno(EROFS), "read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(ProblemText(c.Message, c.Cause), c.Text);
    }
}

}  // namespace
}  // namespace zor
