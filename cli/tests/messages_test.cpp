// SPDX-License-Identifier: MIT
// One message per cause: the same words from every command, told once.
#include "cli_fixture.h"

namespace zor::clitest {
namespace {

using MessageTest = CliTest;

const std::string PasswordRefusal =
    "--password is not accepted: the password never comes from the command line; use --password-file, "
    "ZOR_PASSWORD or the prompt\n"
    "Run with --help for more information.\n";

TEST_F(MessageTest, EachCauseReadsTheSameInEveryCommand) {
    struct TCase {
        std::vector<std::string> Args;
        const char* Password;  // ZOR_PASSWORD; nullptr leaves it unset
        int Status;
        std::string Err;
    };
    const TCase cases[] = {
        // A missing file, whatever was to be done with it; the next file is still worked on.
        {{"protect", "missing.html", "plain.html"},
         GoodPassword.c_str(),
         1,
         "missing.html: no such file\n" + BackupReminder},
        {{"protect", "-o", "out", "missing.html"}, GoodPassword.c_str(), 1, "missing.html: no such file\n"},
        {{"check", "missing.html"}, nullptr, 1, "missing.html: no such file\n"},
        {{"restore", "missing.html"}, GoodPassword.c_str(), 1, "missing.html: no such file\n"},
        // An empty password is wrong usage, told once however many files were named.
        {{"protect", "plain.html", "other.html"}, "", 2, "zor: the password is empty\n"},
        {{"restore", "page.html", "page2.html"}, "", 2, "zor: the password is empty\n"},
        // A password on the command line.
        {{"protect", "--password", "pw", "plain.html"}, "pw", 2, PasswordRefusal},
        {{"restore", "--password=pw", "page.html"}, "pw", 2, PasswordRefusal},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.Args));
        TearDown();
        SetUp();
        Write("plain.html", SamplePage);
        Write("other.html", SamplePage);
        Write("page.html", SamplePage);
        Write("page2.html", SamplePage);
        ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "page.html", "page2.html"}, "pw").Status, 0);
        const std::string page = Read("page.html");

        TRunOptions options;
        if (test.Password != nullptr) options.Variables["ZOR_PASSWORD"] = test.Password;
        const TRun run = Zor(test.Args, options);
        EXPECT_EQ(run.Status, test.Status);
        EXPECT_EQ(BeforeSummary(run.Err), test.Err);
        EXPECT_EQ(Read("page.html"), page);
        if (test.Status == 2) {
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(Read("plain.html"), SamplePage);
            EXPECT_EQ(Files(), (std::vector<std::string>{"other.html", "page.html", "page2.html", "plain.html"}));
        }
    }
}

}  // namespace
}  // namespace zor::clitest
