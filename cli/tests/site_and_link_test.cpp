// SPDX-License-Identifier: MIT
// One site across runs (--site, and strong pages already in the folder) and zor link.
#include <sys/stat.h>

#include <thread>

#include "site_test_support.h"
#include "zor/share_link.h"
#include "zor/site_file.h"
#include "zor/strong_crypto.h"
#include "zor/strong_page.h"

namespace zor::clitest {
namespace {

using SiteTest = SiteTestBase;
using LinkTest = SiteTestBase;

const std::string OtherPassword = "Zq8/vT3-mK6wPn2/Rb9e";

// A page an earlier release wrote (without key slots), and its password.
const char* const EarlierPage = "strong-4.html";
// The letters ü and ß take it beyond ASCII. A test below derives the key from this string itself
// and compares it with what zor makes of the same password, so both must work on the same bytes.
const std::string EarlierPassword = "kept: Grüße 7";

// Takes the text, not a file name, so that a site file kept in a string can be read after the one
// on disk was rewritten. A text that does not parse fails the test, but the caller still gets a
// value.
TSiteFile SiteFileOf(const std::string& text) {
    TSiteFile site;
    std::string problem;
    EXPECT_TRUE(ParseSiteFile(text, site, problem)) << problem;
    return site;
}

TEST_F(SiteTest, ASiteFileGivesRunsOneSaltAndIsMadeOnFirstUse) {
    Write("site/a.html", SamplePage);
    Write("site/b.html", SamplePage);
    // The first run is given the iteration count through Quick. The second is not, and so shows
    // that the count comes from the site file.
    const TRun first = ZorWithPassword(
        Args({"protect", "--no-backup", "--site", "site.zor"}, Args(Quick, {"site/a.html"})), GoodPassword);
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_NE(first.Err.find("zor: site.zor: a new site file; protect every page of this site with --site site.zor\n"),
              std::string::npos)
        << first.Err;
    // Kept as the reference for the rest of the test: neither a run that joins the site nor one
    // that is refused may change a byte of it.
    const std::string text = Read("site.zor");
    const TSiteAccess site = SiteFileOf(text).Access;
    EXPECT_EQ(site.Iterations, 100000U);
    ASSERT_EQ(site.Slots.size(), 1U);
    EXPECT_EQ(site.Slots[0].Kind, TSlotKind::Password);
    EXPECT_EQ(site.Slots[0].Label, "password");
    // The label "password" may stand in the file, the password itself may not.
    EXPECT_EQ(text.find(GoodPassword), std::string::npos);

    // A later run takes the file's salt and count, without being told the count again.
    const TRun second = ZorWithPassword({"protect", "--no-backup", "--site", "site.zor", "site/b.html"}, GoodPassword);
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(second.Err.find("a new site file"), std::string::npos) << second.Err;
    for (const char* name : {"site/a.html", "site/b.html"}) {
        const TStrongPage page = ParsedStrong(Read(name));
        EXPECT_EQ(page.Salt, site.Salt) << name;
        EXPECT_EQ(page.Iterations, 100000U) << name;
        EXPECT_EQ(page.KeyId, site.KeyId) << name;
        // Labels are kept in the site file alone and do not travel with the pages, so they are
        // taken off before the slots are compared.
        EXPECT_EQ(page.Slots, Unlabelled(site.Slots)) << name;
    }
    EXPECT_EQ(Read("site.zor"), text);

    // Another password opens no slot of it: nothing is written.
    Write("site/c.html", SamplePage);
    // With --site, a password that opens no slot stops the run. Without it, as a later test shows,
    // the pages would form a site of their own.
    const TRun other = ZorWithPassword({"protect", "--no-backup", "--site", "site.zor", "site/c.html"}, OtherPassword);
    EXPECT_EQ(other.Status, 1);
    EXPECT_TRUE(other.Err.ends_with(
        "zor: the password opens none of the password slots of the site file site.zor; nothing was written\n"))
        << other.Err;
    EXPECT_EQ(Read("site/c.html"), SamplePage);
    EXPECT_EQ(Read("site.zor"), text);
}

// The site file is no secret: made with the bits any new file gets, and where it is a link, the
// file the link leads to is written, the link kept; so too for a page named through a link.
TEST_F(SiteTest, ASiteFileAndAPageReachedThroughLinksAreWrittenWhereTheyLead) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits and symbolic links";
#else
    MakeSite(1);
    // The measure for the permission bits: a file the test makes itself, under the same umask as
    // zor.
    Write("plain.txt", "");
    struct stat made {
    }, plain{};
    ASSERT_EQ(::stat(PathOf("site.zor").c_str(), &made), 0);
    ASSERT_EQ(::stat(PathOf("plain.txt").c_str(), &plain), 0);
    // The mask drops the file type and keeps the nine permission bits. Under a umask of 022, say,
    // both files would have 0644.
    EXPECT_EQ(made.st_mode & 0777, plain.st_mode & 0777);

    // The targets are relative, so they are looked up from the folder that holds the links.
    std::filesystem::create_symlink("site.zor", Folder / "linked.zor");
    std::filesystem::create_symlink("site/a/page000.html", Folder / "linked.html");
    // A new link slot is written to the site file and to the page, so this one run writes through
    // both links.
    const TRun run = ZorWithPassword({"link", "--site", "linked.zor", "linked.html"}, FirstPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // A new file renamed onto the link's name would have replaced the link by an ordinary file.
    // is_symlink looks at the name itself, not at what it leads to.
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "linked.zor"));
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "linked.html"));
    EXPECT_EQ(SiteAccess().Slots.size(), 2U);
    ExpectPagesCarrySiteFile();
#endif
}

// The old file has no key and no slots, so there is nothing the password could be checked against.
// The run takes the salt and the count as they are and makes the key and the first slot for the
// password it was given.
TEST_F(SiteTest, ASiteFileWrittenBeforeKeySlotsGetsASiteKeyForItsSalt) {
    const std::string old = "# the site\nsalt=AAECAwQFBgcICQoLDA0ODw==\niterations=100000\n";
    Write("site.zor", old);
    Write("site/a.html", SamplePage);
    const TRun run = ZorWithPassword({"protect", "--no-backup", "--site", "site.zor", "site/a.html"}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("zor: site.zor: the site file now holds a site key, with one password slot \"password\" "
                           "for this password\n"),
              std::string::npos)
        << run.Err;
    const TSiteAccess site = SiteFileOf(Read("site.zor")).Access;
    // The salt has to stay, or the site would no longer match pages protected with it before.
    EXPECT_EQ(site.Salt, SiteFileOf(old).Access.Salt);
    EXPECT_EQ(site.Slots.size(), 1U);
    EXPECT_EQ(ParsedStrong(Read("site/a.html")).KeyId, site.KeyId);
}

// Two first runs at once make one site: one of them creates the site file, the other takes it.
TEST_F(SiteTest, TwoFirstRunsAtOnceEndWithOneSite) {
    // Which run comes first depends on timing, so the race is repeated. Each round has its own
    // site file and pages, since a file left from an earlier round would leave nothing to race
    // for.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string siteFile = "race" + std::to_string(round) + ".zor";
        // The pages lie in different folders, so the two runs share the site file but no page
        // folder.
        const std::string pages[] = {"a/" + std::to_string(round) + ".html", "b/" + std::to_string(round) + ".html"};
        for (const std::string& page : pages) Write(page, SamplePage);
        // Each run writes its own element, and both are read after the join, so no lock is needed.
        TRun runs[2];
        std::thread first([&] {
            runs[0] = ZorWithPassword(Args({"protect", "--no-backup", "--site", siteFile}, Args(Quick, {pages[0]})),
                                      GoodPassword);
        });
        runs[1] = ZorWithPassword(Args({"protect", "--no-backup", "--site", siteFile}, Args(Quick, {pages[1]})),
                                  GoodPassword);
        first.join();
        const TSiteAccess site = SiteFileOf(Read(siteFile)).Access;
        EXPECT_EQ(site.Slots.size(), 1U);
        // Exactly one of them made it, whichever came first.
        const auto made = [&](const TRun& run) { return run.Err.find("a new site file") != std::string::npos; };
        // True when exactly one of the two reports a new site file. Both reporting it would mean
        // two sites, neither would mean the file came from nowhere.
        EXPECT_NE(made(runs[0]), made(runs[1])) << runs[0].Err << runs[1].Err;
        // The run that came second must drop whatever it would have made itself and take the
        // winner's salt, key and slots. Otherwise its page would not open with the site.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(runs[i].Status, 0) << runs[i].Err;
            const TStrongPage page = ParsedStrong(Read(pages[i]));
            EXPECT_EQ(page.Salt, site.Salt) << pages[i];
            EXPECT_EQ(page.KeyId, site.KeyId) << pages[i];
            EXPECT_EQ(page.Slots, Unlabelled(site.Slots)) << pages[i];
        }
    }
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".zor-"), std::string::npos) << name;
}

TEST_F(SiteTest, AFileThatIsNoSiteFileStopsTheRunBeforeAnythingIsWritten) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> More;
        // 1 for a file that cannot be used, 2 for an option that contradicts a good file.
        int Status;
        std::string Err;
    };
    const std::string good = "salt=AAECAwQFBgcICQoLDA0ODw==\niterations=100000\n";
    // Well formed, but its one byte value is less than the eight different ones a salt must have,
    // so the refusal is about its content and not its form.
    const std::string sameBytes = "salt=AAAAAAAAAAAAAAAAAAAAAA==\niterations=100000\n";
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
        {"a salt of one byte value",
         sameBytes,
         {},
         1,
         "zor: site.zor is not a site file (line 1: the salt has too little variety to be random (fewer than 8 "
         "different "
         "bytes)); nothing was written\n"},
        {"another count",
         good,
         {"--iterations", "200000"},
         2,
         "zor: the site file site.zor keeps 100000 iterations for its pages; leave out --iterations or give that "
         "number\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both files are written anew for each case, so that no case depends on what the one
        // before it left.
        Write("site.zor", c.Text);
        Write("page.html", SamplePage);
        const TRun run = ZorWithPassword(Args({"protect", "--site", "site.zor", "page.html"}, c.More), GoodPassword);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Read("page.html"), SamplePage);
        EXPECT_EQ(Read("site.zor"), c.Text);
        // This run is made without --no-backup, so a backup would show up here, as would a
        // temporary file. The stop has to come before either is made.
        EXPECT_EQ(Files(), (std::vector<std::string>{"page.html", "site.zor"}));
    }
}

TEST_F(SiteTest, PagesWrittenBesideTheSitesStrongPagesJoinItWhenThePasswordOpensThem) {
    Write("site/old.html", SamplePage);
    // No --site here: the pages themselves carry the salt and the count that later runs can find.
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup", "-r"}, Args(Quick, {"site"})), GoodPassword).Status, 0);
    const TStrongPage old = ParsedStrong(Read("site/old.html"));

    // The same password: the new pages take the old pages' salt and count, and zor says so.
    Write("site/sub/new.html", SamplePage);
    // No iteration count is given, so the equal count below must have come from the old page.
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
    // A page that opens with another password is no error, only a reason to start a second site in
    // the same folder. The run succeeds and tells of it.
    const TRun other = ZorWithPassword(Args({"protect", "--no-backup", "-r"}, Args(Quick, {"site"})), OtherPassword);
    ASSERT_EQ(other.Status, 0) << other.Err;
    EXPECT_NE(other.Err.find("opens with another password or iteration count: these pages form a site of their own"),
              std::string::npos)
        << other.Err;
    EXPECT_NE(ParsedStrong(Read("site/other.html")).Salt, old.Salt);

    // Into an output folder, the pages already there decide: a site rebuilt and protected again keeps its salt.
    Write("build/index.html", SamplePage);
    // The sources stay unprotected in "build", so the earlier salt can be found in "public" and
    // nowhere else.
    ASSERT_EQ(ZorWithPassword({"protect", "-r", "-o", "public", "build"}, GoodPassword).Status, 0);
    // Read before the second run, which writes over this page.
    const TStrongPage published = ParsedStrong(Read("public/index.html"));
    Write("build/index.html", SamplePage + "<p>rebuilt</p>");
    const TRun again = ZorWithPassword({"protect", "-r", "-o", "public", "build"}, GoodPassword);
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(ParsedStrong(Read("public/index.html")).Salt, published.Salt);
}

TEST_F(LinkTest, APageOfAnEarlierVersionGetsItsKeyInTheLink) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits";
#else
    Write("site/index.html", Fixture(EarlierPage));
    // The blank in the folder name must come out as %20 in the address, while the slashes stay as
    // they are.
    Write("site/a b/page.html", Fixture(EarlierPage));
    const TStrongPage page = ParsedStrong(Read("site/index.html"));
    // A page without key slots is sealed with the key derived from password, count and salt, and
    // that key is what its link carries. Both pages are copies of one fixture with one salt, so
    // one key does for both.
    const std::string key = ShareLinkKey(DeriveStrongKey(EarlierPassword, page.Iterations, page.Salt).Key);
    // The pages are only read: a read-only one gives its link as well.
    ASSERT_EQ(::chmod(PathOf("site/a b/page.html").c_str(), 0444), 0);

    const TRun based = ZorWithPassword(
        {"link", "--base", "https://example.org/docs", "site/index.html", "site/a b/page.html"}, EarlierPassword);
    ASSERT_EQ(based.Status, 0) << based.Err;
    EXPECT_EQ(based.Out, "https://example.org/docs/site/index.html#zor-key=" + key +
                             "\nhttps://example.org/docs/site/a%20b/page.html#zor-key=" + key + "\n");
    EXPECT_EQ(based.Err, "");

    // Without --base the address is that of the file on this machine, built from its full path,
    // though the page was named by a relative one.
    const TRun local = ZorWithPassword({"link", "site/index.html"}, EarlierPassword);
    ASSERT_EQ(local.Status, 0) << local.Err;
    EXPECT_EQ(local.Out, FileAddress((Folder / "site/index.html").string()) + "#zor-key=" + key + "\n");
#endif
}

TEST_F(LinkTest, NoLinkForAWrongPasswordOrAPageThatIsNotStrong) {
    Write("earlier.html", Fixture(EarlierPage));
    Write("strong.html", SamplePage);
    Write("classic.html", SamplePage);
    Write("plain.html", SamplePage);
    // Protected without --site, yet the page has key slots. It is refused a link because no site
    // file was named in which the link could later be withdrawn.
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"strong.html"})), GoodPassword).Status, 0);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "--classic", "classic.html"}, GoodPassword).Status, 0);
    struct TCase {
        std::vector<std::string> Args;
        std::string Password;
        std::string Err;
    };
    // Where the password is right, the refusal must be due to something else, and the message says
    // what. The test makes no ../outside.html, yet zor complains of its place and not of its
    // absence, so the place is checked first.
    const TCase cases[] = {
        {{"earlier.html"}, OtherPassword, "earlier.html: the password does not open the page; no link\n"},
        {{"--expires", "2099-01-01", "earlier.html"},
         EarlierPassword,
         "earlier.html: a strong page without key slots opens with its key itself, which --expires and --label do not "
         "apply to; no link\n"},
        {{"strong.html"},
         GoodPassword,
         "strong.html: a page with key slots gets a link slot of its site, which only the site file can withdraw: "
         "give --site FILE; no link\n"},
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
        // The whole error text is compared, so each page gets one message and no second one
        // follows from it.
        EXPECT_EQ(run.Err, c.Err);
    }
    // The pages a password opens still get their line beside one it does not.
    const TRun mixed = ZorWithPassword({"link", "earlier.html", "plain.html"}, EarlierPassword);
    EXPECT_EQ(mixed.Status, 1);
    // Status 1 does not mean that nothing was printed: the page that opens has its line all the
    // same.
    EXPECT_NE(mixed.Out.find("earlier.html#zor-key="), std::string::npos);
}

// The secret of "#zor-link=SECRET", base64url without padding.
TLinkSecret LinkSecretOf(const std::string& line) {
    const std::string start = "#zor-link=";
    // The first match counts, so of an output with several lines the first link is read.
    const std::size_t at = line.find(start);
    EXPECT_NE(at, std::string::npos) << line;
    // 22 characters of 6 bits make 132 bits, enough for the 128 of a secret of 16 bytes. The next
    // line checks that the secret ends there, so that a longer one is not cut short unseen.
    std::string text = line.substr(at + start.size(), 22);
    EXPECT_TRUE(at + start.size() + 22 == line.size() || line[at + start.size() + 22] == '\n') << line;
    // base64url writes '-' and '_' where plain Base64 has '+' and '/'. With these put back and
    // "==" added, the 24 characters are what Base64Decode takes.
    for (char& c : text) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    std::string bytes;
    EXPECT_TRUE(Base64Decode(text + "==", bytes)) << line;
    TLinkSecret secret{};
    EXPECT_EQ(bytes.size(), secret.size());
    // Bounded by the shorter of the two, so a secret that decoded to too few bytes fails the check
    // above without a read past its end.
    std::copy_n(bytes.begin(), std::min(bytes.size(), secret.size()), secret.begin());
    return secret;
}

// Whether the link's secret opens the page's site key through one of its link slots.
bool LinkOpens(const TLinkSecret& secret, const TStrongPage& page) {
    // The slot's key is made from the secret and the page's salt. The pages of a site share the
    // salt, so one secret opens each page that carries the link's slot.
    return OpenSiteKey(AccessOf(page), TSlotKind::Link, LinkSlotKey(secret, page.Salt)).has_value();
}

TEST_F(LinkTest, APageWithKeySlotsGetsALinkSlotThatTheSiteFileWithdraws) {
    MakeSite(3);
    const std::vector<std::string> named = {"site/a/page000.html", "site/b/page001.html"};
    const TRun run = ZorWithPassword(Args({"link", "--site", "site.zor", "--label", "for Ana", "--expires",
                                           "2099-12-31", "--base", "https://example.org/docs"},
                                          named),
                                     FirstPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const TLinkSecret secret = LinkSecretOf(run.Out);
    // "#zor-link=" is 10 characters and the secret 22, so 32 takes the whole fragment. Both lines
    // must end in the same one: the run makes a single link for the pages it names, not one for
    // each.
    const std::string fragment = run.Out.substr(run.Out.find('#'), 32);
    EXPECT_EQ(run.Out, "https://example.org/docs/site/a/page000.html" + fragment +
                           "\nhttps://example.org/docs/site/b/page001.html" + fragment + "\n");
    const TSiteAccess site = SiteAccess();
    ASSERT_EQ(site.Slots.size(), 2U);
    EXPECT_EQ(site.Slots[1].Kind, TSlotKind::Link);
    EXPECT_EQ(site.Slots[1].Label, "for Ana");
    // The link holds until the last second of the day in UTC: 4102444800 is midnight on
    // 2100-01-01, and one less is the end of the day given.
    EXPECT_EQ(site.Slots[1].Expires, 4102444799);  // 2099-12-31T23:59:59Z
    for (const std::string& name : named) {
        const TStrongPage page = ParsedStrong(Read(name));
        EXPECT_EQ(page.Slots, Unlabelled(site.Slots)) << name;
        EXPECT_TRUE(LinkOpens(secret, page)) << name;
        ExpectRestores(name, FirstPassword);
    }
    // The page not named carries no link slot until the site's pages are sealed again.
    EXPECT_FALSE(LinkOpens(secret, ParsedStrong(Read("site/c/page002.html"))));
    EXPECT_EQ(Zor({"access", "list", "--site", "site.zor"}).Out,
              "password  password\nlink      for Ana  expires 2099-12-31\n2 key slots: 1 password, 1 link\n");

    // A second link gets a label of its own, and its line for the page of the site beside a page
    // of another site, which is left as it is; withdrawn, the first opens nothing anywhere.
    Write("other.html", SamplePage);
    // Protected with the same password but without the site file, so the page has a salt and key
    // of its own and does not belong to the site.
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"other.html"})), FirstPassword).Status, 0);
    const std::string other = Read("other.html");
    const TRun second =
        ZorWithPassword({"link", "--site", "site.zor", "other.html", "site/c/page002.html"}, FirstPassword);
    EXPECT_EQ(second.Status, 1);
    EXPECT_EQ(second.Err, "other.html: a page of another site; left as it is\n");
    // The output starts with the line of the second page named, so the page of the other site has
    // none. The new slot is made although the status is 1.
    EXPECT_TRUE(second.Out.starts_with(FileAddress((Folder / "site/c/page002.html").string()) + "#zor-link="))
        << second.Out;
    EXPECT_EQ(Read("other.html"), other);
    EXPECT_EQ(SiteAccess().Slots.back().Label, "link");
    const TRun removed =
        ZorWithPassword({"access", "remove", "-q", "for Ana", "--site", "site.zor", "site"}, FirstPassword);
    ASSERT_EQ(removed.Status, 0) << removed.Err;
    EXPECT_EQ(removed.Out, "");
    // All three pages are checked, named in a link run or not, because the removal seals each of
    // them again from the site file. Two of them thereby gain the second link's slot, which until
    // now was on page002 alone.
    for (const auto& entry : Originals) {
        const TStrongPage page = ParsedStrong(Read(entry.first));
        EXPECT_FALSE(LinkOpens(secret, page)) << entry.first;
        EXPECT_TRUE(LinkOpens(LinkSecretOf(second.Out), page)) << entry.first;
    }
    ExpectPagesCarrySiteFile();
}

TEST_F(LinkTest, AnExpiryThatIsNoDayToComeIsWrongUsage) {
    MakeSite(1);
    const std::string site = Read("site.zor");
    const std::string page = Read("site/a/page000.html");
    // The first date is a real day, but past, and gets a message of its own. 2027-02-29 has the
    // right form but is no day, as 2027 is not a leap year. The others fail by their form: single
    // digits, another order, a word.
    const std::pair<const char*, std::string> cases[] = {
        {"2020-06-30", "the day 2020-06-30 is over: a link's last day is today or later"},
        {"2027-02-29", "takes the link's last day as YYYY-MM-DD, not \"2027-02-29\""},
        {"2099-1-1", "takes the link's last day as YYYY-MM-DD, not \"2099-1-1\""},
        {"31.12.2099", "takes the link's last day as YYYY-MM-DD, not \"31.12.2099\""},
        {"tomorrow", "takes the link's last day as YYYY-MM-DD, not \"tomorrow\""},
    };
    for (const auto& [date, problem] : cases) {
        SCOPED_TRACE(date);
        const TRun run =
            ZorWithPassword({"link", "--site", "site.zor", "--expires", date, "site/a/page000.html"}, FirstPassword);
        // Status 2 comes before any work: no link is printed, and neither the site file nor the
        // page changes, though the password is right.
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(problem), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Read("site.zor"), site);
        EXPECT_EQ(Read("site/a/page000.html"), page);
    }
}

}  // namespace
}  // namespace zor::clitest
