// SPDX-License-Identifier: MIT
// One site across runs (--site, and strong pages already in the folder) and zor link.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "cli_fixture.h"
#include "strong_test_support.h"
#include "zor/share_link.h"
#include "zor/site_file.h"
#include "zor/strong_page.h"

namespace zor::clitest {
namespace {

using SiteTest = CliTest;
using LinkTest = CliTest;

const std::string OtherPassword = "Zq8/vT3-mK6wPn2/Rb9e";

// A page of header version 4 that an earlier release wrote: links with the key are for such pages.
const std::string KeptPassword =
    "kept: Gr\xC3\xBC\xC3\x9F"
    "e 7";

std::string KeptVersion4Page() {
    std::ifstream in(FsPath(std::string(ZOR_TEST_FIXTURES) + "/strong-4.html"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

TEST_F(SiteTest, ASiteFileGivesRunsOneSaltAndIsMadeOnFirstUse) {
    Write("site/a.html", SamplePage);
    Write("site/b.html", SamplePage);
    const TRun first = ZorWithPassword(
        Args({"protect", "--no-backup", "--site", "site.zor"}, Args(Quick, {"site/a.html"})), GoodPassword);
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_NE(first.Err.find("zor: site.zor: a new site file; protect every page of this site with --site site.zor\n"),
              std::string::npos)
        << first.Err;
    TSiteFile site;
    std::string problem;
    const std::string text = Read("site.zor");
    ASSERT_TRUE(ParseSiteFile(text, site, problem)) << problem;
    EXPECT_EQ(site.Access.Iterations, 100000U);
    EXPECT_EQ(text.find(GoodPassword), std::string::npos);

    // A later run takes the file's salt and count, without being told the count again.
    const TRun second = ZorWithPassword({"protect", "--no-backup", "--site", "site.zor", "site/b.html"}, GoodPassword);
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(second.Err.find("a new site file"), std::string::npos) << second.Err;
    for (const char* name : {"site/a.html", "site/b.html"}) {
        const TStrongPage page = ParsedStrong(Read(name));
        EXPECT_EQ(page.Salt, site.Access.Salt) << name;
        EXPECT_EQ(page.Iterations, 100000U) << name;
    }
    EXPECT_EQ(Read("site.zor"), text);
}

TEST_F(SiteTest, AFileThatIsNoSiteFileStopsTheRunBeforeAnythingIsWritten) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> More;
        int Status;
        std::string Err;
    };
    const std::string good = "salt=AAECAwQFBgcICQoLDA0ODw==\niterations=100000\n";
    const TCase cases[] = {
        {"damaged",
         "salt=AAECAwQFBgcICQoLDA0ODw==\niterations=many\n",
         {},
         1,
         "zor: site.zor is not a site file (line 2: the iterations are not a number from 100000 to 10000000); "
         "nothing was written\n"},
        {"a page",
         "<html>\n<p>Hello</p>\n",
         {},
         1,
         "zor: site.zor is not a site file (line 1 is not key=value); nothing was written\n"},
        {"another count",
         good,
         {"--iterations", "200000"},
         2,
         "zor: the site file site.zor keeps 100000 iterations for its pages; leave out --iterations or give that "
         "number\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Write("site.zor", c.Text);
        Write("page.html", SamplePage);
        const TRun run = ZorWithPassword(Args({"protect", "--site", "site.zor", "page.html"}, c.More), GoodPassword);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Read("page.html"), SamplePage);
        EXPECT_EQ(Read("site.zor"), c.Text);
        EXPECT_EQ(Files(), (std::vector<std::string>{"page.html", "site.zor"}));
    }
}

TEST_F(SiteTest, PagesWrittenBesideTheSitesStrongPagesJoinItWhenThePasswordOpensThem) {
    Write("site/old.html", SamplePage);
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup", "-r"}, Args(Quick, {"site"})), GoodPassword).Status, 0);
    const TStrongPage old = ParsedStrong(Read("site/old.html"));

    // The same password: the new pages take the old pages' salt and count, and zor says so.
    Write("site/sub/new.html", SamplePage);
    const TRun same = ZorWithPassword({"protect", "--no-backup", "-r", "site"}, GoodPassword);
    ASSERT_EQ(same.Status, 0) << same.Err;
    EXPECT_NE(same.Err.find("zor: the pages join the site of site/old.html, which opens with the same password: one "
                            "unlock opens them all\n"),
              std::string::npos)
        << same.Err;
    const TStrongPage joined = ParsedStrong(Read("site/sub/new.html"));
    EXPECT_EQ(joined.Salt, old.Salt);
    EXPECT_EQ(joined.Iterations, old.Iterations);

    // Another password: a fresh salt, and the pages are said to form a site of their own.
    Write("site/other.html", SamplePage);
    const TRun other = ZorWithPassword(Args({"protect", "--no-backup", "-r"}, Args(Quick, {"site"})), OtherPassword);
    ASSERT_EQ(other.Status, 0) << other.Err;
    EXPECT_NE(other.Err.find("opens with another password or iteration count: these pages form a site of their own"),
              std::string::npos)
        << other.Err;
    EXPECT_NE(ParsedStrong(Read("site/other.html")).Salt, old.Salt);

    // Into an output folder, the pages already there decide: a site rebuilt and protected again keeps its salt.
    Write("build/index.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "-r", "-o", "public", "build"}, GoodPassword).Status, 0);
    const TStrongPage published = ParsedStrong(Read("public/index.html"));
    Write("build/index.html", SamplePage + "<p>rebuilt</p>");
    const TRun again = ZorWithPassword({"protect", "-r", "-o", "public", "build"}, GoodPassword);
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(ParsedStrong(Read("public/index.html")).Salt, published.Salt);
}

TEST_F(LinkTest, EachPageThePasswordOpensGetsOneLine) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits";
#else
    Write("site/index.html", KeptVersion4Page());
    Write("site/a b/page.html", KeptVersion4Page());
    const TStrongPage page = ParsedStrong(Read("site/index.html"));
    const std::string key = ShareLinkKey(DeriveStrongKey(KeptPassword, page.Iterations, page.Salt).Key);
    // The pages are only read: a read-only one gives its link as well.
    ASSERT_EQ(::chmod(PathOf("site/a b/page.html").c_str(), 0444), 0);

    const TRun based = ZorWithPassword(
        {"link", "--base", "https://example.org/docs", "site/index.html", "site/a b/page.html"}, KeptPassword);
    ASSERT_EQ(based.Status, 0) << based.Err;
    EXPECT_EQ(based.Out, "https://example.org/docs/site/index.html#zor-key=" + key +
                             "\nhttps://example.org/docs/site/a%20b/page.html#zor-key=" + key + "\n");
    EXPECT_EQ(based.Err, "");

    const TRun local = ZorWithPassword({"link", "site/index.html"}, KeptPassword);
    ASSERT_EQ(local.Status, 0) << local.Err;
    EXPECT_EQ(local.Out, FileAddress((Folder / "site/index.html").string()) + "#zor-key=" + key + "\n");
#endif
}

TEST_F(LinkTest, NoLinkForAWrongPasswordOrAPageThatIsNotStrong) {
    Write("strong.html", KeptVersion4Page());
    Write("slots.html", SamplePage);
    Write("classic.html", SamplePage);
    Write("plain.html", SamplePage);
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"slots.html"})), KeptPassword).Status, 0);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "--classic", "classic.html"}, GoodPassword).Status, 0);
    struct TCase {
        std::vector<std::string> Args;
        std::string Password;
        std::string Err;
    };
    const TCase cases[] = {
        {{"strong.html"}, OtherPassword, "strong.html: the password does not open the page; no link\n"},
        {{"slots.html"},
         KeptPassword,
         "slots.html: the page opens through its own link slots, not a key in the link: make its link with zor "
         "link --site; no link\n"},
        {{"classic.html"},
         GoodPassword,
         "classic.html: not a strong page: a share link opens strong pages only; no link\n"},
        {{"plain.html"},
         GoodPassword,
         "plain.html: not a strong page: a share link opens strong pages only; no link\n"},
        {{"missing.html"}, GoodPassword, "missing.html: no such file; no link\n"},
        {{"--base", "https://example.org", "../outside.html"},
         GoodPassword,
         "../outside.html: the page is not below the current folder, which --base names; no link\n"},
    };
    for (const TCase& c : cases) {
        const TRun run = ZorWithPassword(Args({"link"}, c.Args), c.Password);
        EXPECT_EQ(run.Status, 1) << c.Err;
        EXPECT_EQ(run.Out, "") << c.Err;
        EXPECT_EQ(run.Err, c.Err);
    }
    // The pages a password opens still get their line beside one it does not.
    const TRun mixed = ZorWithPassword({"link", "strong.html", "plain.html"}, KeptPassword);
    EXPECT_EQ(mixed.Status, 1);
    EXPECT_NE(mixed.Out.find("strong.html#zor-key="), std::string::npos);
}

}  // namespace
}  // namespace zor::clitest
