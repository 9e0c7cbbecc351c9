// SPDX-License-Identifier: MIT
// zor check and zor restore agree on damaged pages: both refuse each with the same message,
// exit 1, and the file stays as it was. zor protect, though, protects them.
#include <functional>

#include "cli_fixture.h"
#include "zor/restore.h"
#include "zor/strong_crypto.h"
#include "zor/strong_page.h"

namespace zor::clitest {
namespace {

using DamagedPagesTest = CliTest;

TEST_F(DamagedPagesTest, CheckAndRestoreRefuseEachWithTheSameMessage) {
    Write("a.html", SamplePage);
    Write("b.html", "<p>another page</p>");
    Write("c.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "--iterations", "100000", "a.html", "b.html"}, "pw").Status,
              0);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "--classic", "c.html"}, "pw").Status, 0);
    const std::string strong = Read("a.html");
    const std::string other = Read("b.html");
    const std::string classic = Read("c.html");

    // The header's data block and the sealed text's, which follows it.
    const std::string headerTag = "<script type=\"text/plain\" id=\"zor-header\">";
    const std::string blockTag = "<script type=\"text/plain\" id=\"zor-sealed\">";
    const std::string blockEnd = "</script>\r\n";
    const std::size_t otherStart = other.find(headerTag);
    const std::size_t otherEnd = other.find(blockEnd, other.find(blockTag, otherStart)) + blockEnd.size();
    const std::string otherPair = other.substr(otherStart, otherEnd - otherStart);
    const std::size_t sealedStart = strong.find(blockTag) + blockTag.size();
    const std::size_t sealedEnd = strong.find('<', sealedStart);
    const auto withSealed = [&](const std::string& sealed) {
        return strong.substr(0, sealedStart) + sealed + strong.substr(sealedEnd);
    };
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::size_t script = strong.find(headerTag);
    const std::pair<const char*, std::string> damaged[] = {
        {"two pairs", strong.substr(0, script) + otherPair + strong.substr(script)},
        {"classic marker text before the strong header",
         replaced(strong, "</head>", "<script>var html = \"00\";</script></head>")},
        {"oversized sealed text", withSealed(std::string(Base64Length(StrongContentLimit + 16) + 4, 'A'))},
        {"sealed text not Base64", withSealed("!" + strong.substr(sealedStart + 1, sealedEnd - sealedStart - 1))},
        {"iterations beyond the most", replaced(strong, ":100000:", ":10000001:")},
        {"iterations 2^32-1", replaced(strong, ":100000:", ":4294967295:")},
        {"truncated in the sealed text", strong.substr(0, sealedStart + 40)},
        {"classic page with a damaged checksum", replaced(classic, "(csum != ", "(csum != x")},
        {"classic page with an odd hex digit", replaced(classic, "var html = \"", "var html = \"0")},
    };
    for (const auto& [name, text] : damaged) {
        SCOPED_TRACE(name);
        ASSERT_NE(text, strong);
        Write("page.html", text);
        const TRun check = Zor({"check", "--format", "page.html"});
        const TRun restore = ZorWithPassword({"restore", "--no-backup", "page.html"}, "pw");
        EXPECT_EQ(check.Status, 1);
        EXPECT_EQ(restore.Status, 1);
        EXPECT_EQ(check.Out, "");
        EXPECT_EQ(restore.Out, "");
        EXPECT_TRUE(check.Err.starts_with("page.html: ")) << check.Err;
        EXPECT_EQ(check.Err, restore.Err);
        EXPECT_EQ(Read("page.html"), text);
        // What the parser does not read as a page may be a page in clear with markers added:
        // protect takes it like any other file, and its page restores to these very bytes.
        const TRun wrapped = ZorWithPassword({"protect", "--no-backup", "page.html"}, GoodPassword);
        if (text.size() > StrongContentLimit) {
            EXPECT_EQ(wrapped.Status, 1);
            EXPECT_EQ(Read("page.html"), text);
            continue;
        }
        EXPECT_EQ(wrapped.Out, "page.html: protected\n");
        std::string original;
        EXPECT_EQ(RestoreFromPage(Read("page.html"), GoodPassword, original).Kind, TRestoreKind::Restored);
        EXPECT_EQ(original, text);
    }
}

}  // namespace
}  // namespace zor::clitest
