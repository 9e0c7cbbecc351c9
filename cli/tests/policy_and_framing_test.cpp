// SPDX-License-Identifier: MIT
// zor csp names every script a strong page carries, whatever the page's options; --allow-framing
// reaches the page.
#include <regex>
#include <set>

#include "cli_fixture.h"
#include "strong_test_support.h"
#include "zor/strong_page_scripts.h"

namespace zor::clitest {
namespace {

using PolicyTest = CliTest;

// The hashes the policy line allows, or a failure for a line of another form.
::testing::AssertionResult PolicyHashes(const std::string& line, std::set<std::string>& hashes) {
    static const std::regex form(
        "^script-src(( '(sha256-[A-Za-z0-9+/]{43}=)')+); form-action 'none'; frame-ancestors 'none'; base-uri "
        "'none'\n$");
    static const std::regex source("'sha256-([A-Za-z0-9+/]{43}=)'");
    std::smatch match;
    if (!std::regex_match(line, match, form)) return ::testing::AssertionFailure() << "not a policy: " << line;
    const std::string sources = match[1];
    for (auto at = std::sregex_iterator(sources.begin(), sources.end(), source); at != std::sregex_iterator(); ++at) {
        hashes.insert((*at)[1]);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PolicyTest, ThePolicyAllowsEveryScriptOfEveryStrongPage) {
    const TRun csp = Zor({"csp"});
    ASSERT_EQ(csp.Status, 0) << csp.Err;
    std::set<std::string> allowed;
    ASSERT_TRUE(PolicyHashes(csp.Out, allowed));
    const std::vector<std::string> options[] = {
        {},
        {"--allow-framing"},
        {"--remember", "off"},
        {"--remember", "30", "--credit"},
        {"--lang", "he", "--title", "<t>", "--instructions", "a\nb", "--button", "Go"},
        {"--new-window", "--width", "300", "--toolbar"},
        {"--fullscreen", "--comments", "hi", "--no-context-menu", "--no-selection", "--timer", "2:30"},
    };
    for (const auto& more : options) {
        SCOPED_TRACE(testing::PrintToString(more));
        Write("page.html", SamplePage);
        const TRun run =
            ZorWithPassword(Args({"protect", "--no-backup"}, Args(more, Args(Quick, {"page.html"}))), GoodPassword);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::vector<std::string> scripts = InlineScriptHashes(Read("page.html"));
        EXPECT_FALSE(scripts.empty());
        for (const std::string& hash : scripts) EXPECT_EQ(allowed.count(hash), 1U) << hash;
    }
}

TEST_F(PolicyTest, AllowFramingReachesTheStrongPageOnly) {
    const std::string marker = " data-framing=\"allow\"";
    for (const bool allowed : {false, true}) {
        Write("page.html", SamplePage);
        std::vector<std::string> args = {"protect", "--no-backup"};
        if (allowed) args.push_back("--allow-framing");
        ASSERT_EQ(ZorWithPassword(Args(args, Args(Quick, {"page.html"})), GoodPassword).Status, 0);
        const std::string page = Read("page.html");
        EXPECT_EQ(page.find(marker) != std::string::npos, allowed);
        ASSERT_EQ(ZorWithPassword({"restore", "--no-backup", "page.html"}, GoodPassword).Status, 0);
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
    for (const char* other : {"--classic", "--only-crypt"}) {
        SCOPED_TRACE(other);
        const TRun run = ZorWithPassword({"protect", "--allow-framing", other, "page.html"}, GoodPassword);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find("excludes"), std::string::npos) << run.Err;
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

}  // namespace
}  // namespace zor::clitest
