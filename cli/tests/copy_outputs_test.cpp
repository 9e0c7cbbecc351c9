// SPDX-License-Identifier: MIT
// zor protect -r -o: every file of the copy is a protected page, a sealed file that opens with
// the site's key to the original's bytes, a file the owner made public, or nothing; the output
// folder's own files (neither pages nor sealed files) are never replaced unasked, --prune takes
// away what the site no longer has, and a copy with its folders swapped loses nothing. The run's
// summary line, and the warning for a public file that holds a protected page's text.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "strong_test_support.h"
#include "zor/content_buffer.h"
#include "zor/restore.h"
#include "zor/sealed_file.h"
#include "zor/site_worker_scripts.h"
#include "zor/strong_key_cache.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

const std::string Password = GoodPassword;
const std::string QuickWarning =
    "zor: warning: 100,000 iterations make the pages easier to guess than the recommended 600,000\n";

// Every byte value, over more than one record of a sealed file.
std::string ImageBytes() {
    std::string bytes;
    for (int i = 0; i < 150000; ++i) bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    return bytes;
}

const std::string IndexText = "The committee will announce the winners of the spring prize on Friday morning.";

// What a file of the copy is.
enum class TKind { Page, Sealed, Public, Absent };

const char* KindName(TKind kind) {
    switch (kind) {
        case TKind::Page:
            return "page";
        case TKind::Sealed:
            return "sealed";
        case TKind::Public:
            return "public";
        case TKind::Absent:
            return "absent";
    }
    return "?";
}

class CopyOutputsTest : public CliTest {
public:
    void SetUp() override {
        CliTest::SetUp();
        Write("site/index.html", "<!doctype html><p>" + IndexText + "</p>");
        Write("site/about/team.htm", "<p>team</p>");
        Write("site/css/style.css", "body { color: red }\n");
        Write("site/img/logo.png", ImageBytes());
        Write("site/js/app.js", "console.log('app');\n");
        Write("site/.htaccess", "Options -Indexes\n");
        Write("site/robots.txt", "User-agent: *\n");
        Write("site/empty.txt", "");
        // HTML that zor does not protect as a page: sealed like any file, never in the clear.
        Write("site/page.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</p></html>");
        Write("site/page.shtml", "<p>server side</p>");
        Write("site/README", "<!doctype html><p>a page without a name's ending</p>");
        Write("site/index.html.en", "<p>negotiated</p>");
        Write("site/notes.bak", "old notes");
    }

    TRun Protect(std::vector<std::string> more, const std::string& output = "public",
                 const std::string& source = "site") {
        return ZorWithPassword(Args(Args({"protect", "-r", "-o", output}, Quick), Args(std::move(more), {source})),
                               Password);
    }

    // The site key, as the copy's index page opens with the password.
    void OpenSiteKey(const std::string& page) {
        const TStrongPage parsed = ParsedStrong(page);
        TStrongKeyCache keys;
        TStrongContent plain;
        std::size_t length = 0;
        ASSERT_EQ(OpenStrongPage(parsed, Password, keys, plain, length, &SiteKey), TStrongOpening::Opened);
        KeyId = parsed.KeyId;
    }

    // What the copy's file is against the original, checked to the byte: a page restores to it,
    // a sealed file opens to it, a public file is it.
    TKind KindOf(const std::string& name) {
        const auto copy = Tree("public");
        const auto site = Tree("site");
        const auto found = copy.find(name);
        if (found == copy.end()) return TKind::Absent;
        const std::string& original = site.at(name);
        const std::string& bytes = found->second;
        if (bytes.compare(0, SealedMagic.size(), SealedMagic) == 0) {
            std::string opened;
            EXPECT_EQ(OpenSealedBytes(SiteKey, KeyId, bytes, opened), TSealedProblem::None) << name;
            EXPECT_EQ(opened, original) << name;
            return TKind::Sealed;
        }
        if (bytes == original) return TKind::Public;
        std::string restored;
        EXPECT_EQ(RestoreFromPage(bytes, Password, restored).Kind, TRestoreKind::Restored) << name;
        EXPECT_EQ(restored, original) << name;
        return TKind::Page;
    }

    TStrongKeyBytes SiteKey{};
    TSiteKeyId KeyId{};
};

// The whole site by default: pages protected, every other file sealed (HTML of other names too),
// the backup left out; nothing in the copy is a source's bytes in the clear.
TEST_F(CopyOutputsTest, EveryFileIsAPageOrASealedFileThatOpensToTheOriginal) {
    const auto site = Tree("site");
    const TRun run = Protect({});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "site/.htaccess: sealed into public/.htaccess\n"
              "site/README: sealed into public/README\n"
              "site/about/team.htm: protected into public/about/team.htm\n"
              "site/css/style.css: sealed into public/css/style.css\n"
              "site/empty.txt: sealed into public/empty.txt\n"
              "site/img/logo.png: sealed into public/img/logo.png\n"
              "site/index.html: protected into public/index.html\n"
              "site/index.html.en: sealed into public/index.html.en\n"
              "site/js/app.js: sealed into public/js/app.js\n"
              "site/notes.bak: left out (a backup)\n"
              "site/page.shtml: sealed into public/page.shtml\n"
              "site/page.xhtml: sealed into public/page.xhtml\n"
              "site/robots.txt: sealed into public/robots.txt\n"
              "public/zor-worker.js: written (opens the sealed files in the browser)\n"
              "public/zor-sealed.js: written (opens the sealed files in the browser)\n");
    EXPECT_EQ(run.Err, QuickWarning + "zor: 2 pages protected, 10 files sealed, 0 public, 1 excluded, 0 refused\n");
    EXPECT_EQ(Tree("site"), site);
    OpenSiteKey(Read("public/index.html"));
    const std::map<std::string, TKind> expected = {
        {".htaccess", TKind::Sealed},     {"README", TKind::Sealed},        {"about/team.htm", TKind::Page},
        {"css/style.css", TKind::Sealed}, {"empty.txt", TKind::Sealed},     {"img/logo.png", TKind::Sealed},
        {"index.html", TKind::Page},      {"index.html.en", TKind::Sealed}, {"js/app.js", TKind::Sealed},
        {"notes.bak", TKind::Absent},     {"page.shtml", TKind::Sealed},    {"page.xhtml", TKind::Sealed},
        {"robots.txt", TKind::Sealed}};
    for (const auto& [name, kind] : expected) EXPECT_STREQ(KindName(KindOf(name)), KindName(kind)) << name;
    // Nothing of the copy is a source file as it was.
    for (const auto& [name, bytes] : Tree("public")) {
        if (bytes == "(folder)") continue;
        for (const auto& [source, original] : site) EXPECT_NE(bytes, original) << name << " is " << source;
    }
}

// The copy's root carries the worker of its sealed files and its reader, as the program's own:
// each page names its way there, every run writes them again, --prune leaves them, a file of the
// user's in their place is left unless --overwrite, and a copy of a copy gets its own.
TEST_F(CopyOutputsTest, TheCopyCarriesTheWorkerOfItsSealedFilesAtItsRoot) {
    const auto written = [&](const std::string& name, std::string_view script) {
        const std::string bytes = Read("public/" + name);
        return bytes.find('\n') != std::string::npos && bytes.substr(bytes.find('\n') + 1) == script &&
               bytes.starts_with("// Written by zor protect");
    };
    ASSERT_EQ(Protect({}).Status, 0);
    EXPECT_TRUE(written("zor-worker.js", SiteWorkerScript()));
    EXPECT_TRUE(written("zor-sealed.js", SealedReaderScript()));
    EXPECT_NE(Read("public/index.html").find(" data-root=\"\">"), std::string::npos);
    EXPECT_NE(Read("public/about/team.htm").find(" data-root=\"../\">"), std::string::npos);

    TRun run = Protect({"--prune"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("public/zor-worker.js: written"), std::string::npos) << run.Out;
    EXPECT_TRUE(written("zor-worker.js", SiteWorkerScript()));
    EXPECT_TRUE(written("zor-sealed.js", SealedReaderScript()));

    Write("public/zor-sealed.js", "mine");
    run = Protect({});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("public/zor-sealed.js: not a file zor wrote; left as it is (--overwrite replaces it)"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(Read("public/zor-sealed.js"), "mine");
    ASSERT_EQ(Protect({"--overwrite"}).Status, 0);
    EXPECT_TRUE(written("zor-sealed.js", SealedReaderScript()));

    run = Protect({}, "again", "public");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("public/zor-worker.js: left out (zor's own script"), std::string::npos) << run.Out;
    EXPECT_EQ(Read("again/zor-worker.js"), Read("public/zor-worker.js"));
}

// A file of the site at its root under a name of the copy's scripts stops the run before anything
// is written; one that is left out is no matter, nor one below the root.
TEST_F(CopyOutputsTest, ASiteFileWhereTheWorkerGoesIsRefused) {
    Write("site/zor-worker.js", "self.onfetch = null;\n");
    Write("site/js/zor-sealed.js", "below the root\n");
    TRun run = Protect({});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("site/zor-worker.js: a copy of the site writes its own zor-worker.js at its root"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Err.find("site/js/zor-sealed.js"), std::string::npos) << run.Err;
    EXPECT_FALSE(Exists("public"));
    run = Protect({"--exclude", "zor-worker.js"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(Read("public/zor-worker.js"), "self.onfetch = null;\n");
}

struct TRulesCase {
    const char* Name;
    std::vector<std::string> Options;
    std::map<std::string, TKind> Kinds;  // the files whose kind is not the default's
    std::string Notes;                   // on standard error, after the iterations' warning
};

class CopyRulesTest : public CopyOutputsTest, public ::testing::WithParamInterface<TRulesCase> {};

// --public copies files other than pages as they are, --exclude leaves any file out (and wins);
// a page stays protected whatever --public says.
TEST_P(CopyRulesTest, PublicAndExcludeDecideByTheNameBelowTheFolder) {
    const TRulesCase& test = GetParam();
    const TRun run = Protect(test.Options);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.substr(0, QuickWarning.size() + test.Notes.size()), QuickWarning + test.Notes);
    OpenSiteKey(Read("public/index.html"));
    std::map<std::string, TKind> kinds = {
        {".htaccess", TKind::Sealed},     {"README", TKind::Sealed},        {"about/team.htm", TKind::Page},
        {"css/style.css", TKind::Sealed}, {"empty.txt", TKind::Sealed},     {"img/logo.png", TKind::Sealed},
        {"index.html", TKind::Page},      {"index.html.en", TKind::Sealed}, {"js/app.js", TKind::Sealed},
        {"page.shtml", TKind::Sealed},    {"page.xhtml", TKind::Sealed},    {"robots.txt", TKind::Sealed}};
    for (const auto& [name, kind] : test.Kinds) kinds[name] = kind;
    for (const auto& [name, kind] : kinds) EXPECT_STREQ(KindName(KindOf(name)), KindName(kind)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CopyRulesTest,
    ::testing::Values(
        TRulesCase{"a named file", {"--public", "robots.txt"}, {{"robots.txt", TKind::Public}}, ""},
        TRulesCase{"a star within a folder",
                   {"--public", "*.txt"},
                   {{"robots.txt", TKind::Public}, {"empty.txt", TKind::Public}},
                   ""},
        TRulesCase{"a star does not reach into folders", {"--public", "*.css"}, {}, ""},
        TRulesCase{"two stars do", {"--public", "**/*.css"}, {{"css/style.css", TKind::Public}}, ""},
        TRulesCase{"a folder's files",
                   {"--public", "img/**", "--public", "js/*"},
                   {{"img/logo.png", TKind::Public}, {"js/app.js", TKind::Public}},
                   ""},
        TRulesCase{"HTML of other names when named",
                   {"--public", "page.?html"},
                   {{"page.shtml", TKind::Public}, {"page.xhtml", TKind::Public}},
                   ""},
        TRulesCase{"excluded",
                   {"--exclude", "**/*.png", "--exclude", ".*"},
                   {{"img/logo.png", TKind::Absent}, {".htaccess", TKind::Absent}},
                   ""},
        TRulesCase{"exclude wins over public",
                   {"--public", "**", "--exclude", "css/**"},
                   {{".htaccess", TKind::Public},
                    {"README", TKind::Public},
                    {"css/style.css", TKind::Absent},
                    {"empty.txt", TKind::Public},
                    {"img/logo.png", TKind::Public},
                    {"index.html.en", TKind::Public},
                    {"js/app.js", TKind::Public},
                    {"page.shtml", TKind::Public},
                    {"page.xhtml", TKind::Public},
                    {"robots.txt", TKind::Public}},
                   "zor: site/about/team.htm is a page: protected all the same, as every page --public matches "
                   "(--exclude leaves a page out)\n"},
        TRulesCase{"a page excluded", {"--exclude", "about/*.htm"}, {{"about/team.htm", TKind::Absent}}, ""},
        TRulesCase{"a set of characters", {"--public", "[!r]*.txt"}, {{"empty.txt", TKind::Public}}, ""}),
    [](const ::testing::TestParamInfo<TRulesCase>& param) {
        std::string name;
        for (const char c : std::string(param.param.Name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A pattern that is none, or a copy's option without a copy, is refused before anything is written.
TEST_F(CopyOutputsTest, PatternsAndCopyOptionsAreCheckedFirst) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const TCase cases[] = {
        {{"protect", "-r", "-o", "public", "--public", "img/[ab", "site"},
         "--public: the pattern img/[ab leaves a [ set open"},
        {{"protect", "-r", "--exclude", "*.css", "site"},
         "zor: --public, --exclude, --overwrite and --prune are for a copy: give -o DIR\n"},
        {{"protect", "-r", "--prune", "site"},
         "zor: --public, --exclude, --overwrite and --prune are for a copy: give -o DIR\n"},
        {{"protect", "-o", "public", "--prune", "site/index.html"},
         "zor: --prune takes away what a copy of a whole site no longer has: give -r\n"},
    };
    for (const TCase& test : cases) {
        const TRun run = ZorWithPassword(test.Args, Password);
        EXPECT_EQ(run.Status, 2) << run.Err;
        EXPECT_NE(run.Err.find(test.Err), std::string::npos) << run.Err;
        EXPECT_FALSE(Exists("public"));
    }
}

// Classic pages have no site key: a file that would be sealed is named, and nothing written.
TEST_F(CopyOutputsTest, ClassicPagesSealNothingAndSaySo) {
    stdfs::remove_all(PathOf("site"));
    Write("site/index.html", "<p>index</p>");
    Write("site/style.css", "a { }");
    Write("site/robots.txt", "User-agent: *\n");
    const TRun refused = ZorWithPassword({"protect", "--classic", "-r", "-o", "public", "site"}, Password);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(refused.Err,
              "site/robots.txt: cannot be sealed: classic pages have no site key (--public or --exclude it)\n"
              "site/style.css: cannot be sealed: classic pages have no site key (--public or --exclude it)\n"
              "zor: nothing was written\n"
              "zor: 0 pages protected, 0 files sealed, 0 public, 0 excluded, 2 refused\n");
    EXPECT_FALSE(Exists("public"));
    const TRun named = ZorWithPassword(
        {"protect", "--classic", "-r", "-o", "public", "--public", "*.txt", "--exclude", "*.css", "site"}, Password);
    EXPECT_EQ(named.Status, 0) << named.Err;
    EXPECT_EQ(Read("public/robots.txt"), "User-agent: *\n");
    EXPECT_FALSE(Exists("public/style.css"));
}

// A file of the user's in the output folder is left as it is and named, the run fails; the
// output's own pages and sealed files are written again; --overwrite replaces the user's file.
TEST_F(CopyOutputsTest, FilesZorDidNotWriteAreLeftUnlessOverwriteSaysSo) {
    ASSERT_EQ(Protect({"--public", "robots.txt"}).Status, 0);
    Write("public/css/style.css", "the user's own style");
    Write("public/robots.txt", "the user's own robots");
    Write("public/about/team.htm", "<p>the user's own page</p>");
    Write("public/extra.txt", "not the site's");
    const TRun run = Protect({"--public", "robots.txt"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("site/about/team.htm: public/about/team.htm is neither a protected page nor a sealed file; "
                           "left as it is (--overwrite replaces it)\n"
                           "site/css/style.css: public/css/style.css is neither a protected page nor a sealed file; "
                           "left as it is (--overwrite replaces it)\n"
                           "site/robots.txt: public/robots.txt is neither a protected page nor a sealed file; "
                           "left as it is (--overwrite replaces it)\n"
                           "zor: 1 page protected, 8 files sealed, 0 public, 1 excluded, 3 refused\n"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(Read("public/css/style.css"), "the user's own style");
    EXPECT_EQ(Read("public/robots.txt"), "the user's own robots");
    EXPECT_EQ(Read("public/about/team.htm"), "<p>the user's own page</p>");
    EXPECT_EQ(Read("public/extra.txt"), "not the site's");
    // A public file still as it was in the source is the copy's own.
    Write("public/robots.txt", "User-agent: *\n");
    const TRun again = Protect({"--public", "robots.txt", "--overwrite"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    OpenSiteKey(Read("public/index.html"));
    EXPECT_STREQ(KindName(KindOf("css/style.css")), "sealed");
    EXPECT_STREQ(KindName(KindOf("about/team.htm")), "page");
    EXPECT_STREQ(KindName(KindOf("robots.txt")), "public");
    EXPECT_EQ(Read("public/extra.txt"), "not the site's");
}

// --prune removes the pages and sealed files the site no longer has (also those now excluded),
// never a file of the user's; without it they stay.
TEST_F(CopyOutputsTest, PruneRemovesOnlyWhatZorWroteForFilesTheSiteNoLongerHas) {
    ASSERT_EQ(Protect({"--public", "robots.txt"}).Status, 0);
    Write("public/mine.txt", "the user's own");
    Write("public/old/mine.html", "<p>the user's own page</p>");
    stdfs::remove(PathOf("site/about/team.htm"));
    stdfs::remove(PathOf("site/css/style.css"));
    stdfs::remove(PathOf("site/robots.txt"));
    const TRun kept = Protect({});
    EXPECT_EQ(kept.Status, 0) << kept.Err;
    EXPECT_TRUE(Exists("public/about/team.htm"));
    EXPECT_TRUE(Exists("public/css/style.css"));

    const TRun pruned = Protect({"--prune", "--exclude", "js/**"});
    EXPECT_EQ(pruned.Status, 0) << pruned.Err;
    EXPECT_NE(pruned.Out.find("public/about/team.htm: removed (no file of the site stands for it any more)\n"
                              "public/css/style.css: removed (no file of the site stands for it any more)\n"
                              "public/js/app.js: removed (no file of the site stands for it any more)\n"),
              std::string::npos)
        << pruned.Out;
    EXPECT_NE(pruned.Err.find("zor: 1 page protected, 7 files sealed, 0 public, 2 excluded, 0 refused, 3 removed\n"),
              std::string::npos)
        << pruned.Err;
    EXPECT_FALSE(Exists("public/about/team.htm"));
    EXPECT_FALSE(Exists("public/css/style.css"));
    EXPECT_FALSE(Exists("public/js/app.js"));
    // A public copy is no file zor can tell as its own: it stays, as the user's files do.
    EXPECT_EQ(Read("public/robots.txt"), "User-agent: *\n");
    EXPECT_EQ(Read("public/mine.txt"), "the user's own");
    EXPECT_EQ(Read("public/old/mine.html"), "<p>the user's own page</p>");
}

// A folder given that lies inside the output folder is the site, not the copy: its protected
// pages stay, whatever --prune finds beside them.
TEST_F(CopyOutputsTest, PruneLeavesTheSiteInsideTheOutputFolderAlone) {
    Write("site/done.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "site/done.html"}, "other").Status, 0);
    const std::string done = Read("site/done.html");
    Write("gone.html", done);  // a page of an earlier copy that the site no longer has
    const TRun run = Protect({"--prune"}, ".");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("./gone.html: removed"), std::string::npos) << run.Out;
    EXPECT_EQ(Read("site/done.html"), done);
    EXPECT_TRUE(Exists("done.html"));
    EXPECT_FALSE(Exists("gone.html"));
}

// The folders swapped by mistake (-o SITE COPY, the site's files edited since the copy): the
// copy's pages and sealed files are not written over the originals, nothing of the site is lost.
TEST_F(CopyOutputsTest, SwappedFoldersLoseNothing) {
    for (const bool prune : {false, true}) {
        SCOPED_TRACE(prune ? "with --prune" : "without --prune");
        stdfs::remove_all(PathOf("public"));
        ASSERT_EQ(Protect({"--public", "robots.txt"}).Status, 0);
        Write("site/index.html", "<p>edited since</p>");
        Write("site/css/style.css", "body { color: blue }\n");
        Write("site/new.css", "new since");
        const auto site = Tree("site");
        const auto copy = Tree("public");
        const TRun run = Protect(prune ? std::vector<std::string>{"--prune", "--public", "robots.txt"}
                                       : std::vector<std::string>{"--public", "robots.txt"},
                                 "site", "public");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("public/index.html: site/index.html is neither a protected page nor a sealed file; "
                               "left as it is (--overwrite replaces it)\n"),
                  std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find("public/css/style.css: site/css/style.css is neither"), std::string::npos) << run.Err;
        EXPECT_EQ(Tree("site"), site);
        EXPECT_EQ(Tree("public"), copy);
    }
}

struct TSummaryCase {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Summary;  // the last line on standard error; "" none
};

class SummaryLineTest : public CliTest, public ::testing::WithParamInterface<TSummaryCase> {};

// Every run ends with its one line (not under -q unless something was refused); a run that
// refused anything ends with status 1.
TEST_P(SummaryLineTest, TheRunEndsWithWhatBecameOfItsFiles) {
    Write("site/a.html", "<p>a</p>");
    Write("site/b.html", "<p>b</p>");
    Write("site/done.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "site/done.html"}, "other").Status, 0);
    Write("site/style.css", "a { }");
    Write("site/robots.txt", "User-agent: *\n");
    Write("site/big.txt", "a big file");
    Write("public/style.css", "the user's");
    const TSummaryCase& test = GetParam();
    const TRun run = ZorWithPassword(Args(Args({"protect"}, Quick), test.Args), Password);
    EXPECT_EQ(run.Status, test.Status) << run.Err;
    if (test.Summary.empty()) {
        EXPECT_EQ(run.Err.find(" refused"), std::string::npos) << run.Err;
        return;
    }
    const std::size_t lastLine = run.Err.size() < 2 ? std::string::npos : run.Err.rfind('\n', run.Err.size() - 2);
    EXPECT_EQ(run.Err.substr(lastLine == std::string::npos ? 0 : lastLine + 1), test.Summary) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SummaryLineTest,
    ::testing::Values(TSummaryCase{"in_place",
                                   {"site/a.html"},
                                   0,
                                   "zor: 1 page protected, 0 files sealed, 0 public, 0 excluded, 0 refused\n"},
                      TSummaryCase{"in_place_already_protected",
                                   {"-r", "--no-backup", "site"},
                                   0,
                                   "zor: 2 pages protected, 0 files sealed, 0 public, 1 excluded, 0 refused\n"},
                      TSummaryCase{"a_copy",
                                   {"-r", "-o", "copy", "--public", "robots.txt", "--exclude", "big.*", "site"},
                                   0,
                                   "zor: 3 pages protected, 1 file sealed, 1 public, 1 excluded, 0 refused\n"},
                      TSummaryCase{"a_copy_refusing_a_file",
                                   {"-r", "-o", "public", "--public", "robots.txt", "site"},
                                   1,
                                   "zor: 3 pages protected, 1 file sealed, 1 public, 0 excluded, 1 refused\n"},
                      TSummaryCase{"quiet", {"-q", "-r", "-o", "copy", "site"}, 0, ""},
                      TSummaryCase{"quiet_refusing_a_file",
                                   {"-q", "-r", "-o", "public", "site"},
                                   1,
                                   "zor: 3 pages protected, 2 files sealed, 0 public, 0 excluded, 1 refused\n"},
                      TSummaryCase{"a_missing_file",
                                   {"site/a.html", "site/missing.html"},
                                   1,
                                   "zor: 1 page protected, 0 files sealed, 0 public, 0 excluded, 1 refused\n"}),
    [](const ::testing::TestParamInfo<TSummaryCase>& param) { return std::string(param.param.Name); });

// A public file that holds a protected page's sentence is named with the pages it exposes, binary
// or not (a pickled document holds it among zero bytes); a sealed one, a picture or one without the
// text is not.
TEST_F(CopyOutputsTest, PublicFileHoldingAPagesTextIsNamed) {
    Write("site/search.json", "[{\"url\": \"index.html\", \"text\": \"" + IndexText + "\"}]");
    Write("site/about/team.htm", "<p>Our team meets every second Tuesday in the old library room.</p>");
    Write("site/feed.xml",
          "<item>our team meets every second tuesday in the old library</item>"
          "<item>" +
              IndexText + "</item>");
    Write("site/img/logo.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + IndexText);
    Write("site/sealed.json", "[\"" + IndexText + "\"]");
    Write("site/.doctrees/index.doctree", std::string("\x80\x05\x95\x8B\r\0\0\0\0\0\0\x8C", 12) + IndexText);
    const TRun run =
        Protect({"--public", "search.json", "--public", "*.xml", "--public", "img/*", "--public", ".doctrees/*"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("zor: warning: site/.doctrees/index.doctree is public but holds text of 1 protected page "
                           "(site/index.html)\n"
                           "zor: warning: site/feed.xml is public but holds text of 2 protected pages "
                           "(site/about/team.htm, site/index.html)\n"
                           "zor: warning: site/search.json is public but holds text of 1 protected page "
                           "(site/index.html)\n"
                           "zor: 2 pages protected,"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Err.find("logo.png"), std::string::npos) << run.Err;
    // Sealed: no warning.
    const TRun sealed = Protect({"--overwrite"});
    EXPECT_EQ(sealed.Status, 0) << sealed.Err;
    EXPECT_EQ(sealed.Err.find("warning: site/"), std::string::npos) << sealed.Err;
}

}  // namespace
}  // namespace zor::clitest
