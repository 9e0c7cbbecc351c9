// SPDX-License-Identifier: MIT
// zor and the strong page: the default with a password, --classic and --only-crypt beside it,
// --iterations, --remember and --credit, one derivation shared by a batch, check --format, and restore.
#include <memory>

#include "cli_fixture.h"
#include "strong_test_support.h"
#include "zor/restore.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"

namespace zor::clitest {
namespace {

using StrongTest = CliTest;

// Each row starts from a freshly written page, because a page that is already protected would be
// skipped. The row's Format is then checked twice, through the library's IsStrongPageText and
// through check --format, so the two must agree.
TEST_F(StrongTest, APasswordGivesTheStrongPageUnlessClassicOrOnlyCryptIsAsked) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        const char* Format;  // what check --format says
    };
    // The last row asks for both flags at once: they do not exclude each other, and the page comes
    // out classic.
    const TCase cases[] = {
        {"default", {}, "stated (strong)"},
        {"--classic", {"--classic"}, "stated (classic)"},
        {"--only-crypt", {"--only-crypt"}, "stated (classic)"},
        {"--only-crypt --classic", {"--only-crypt", "--classic"}, "stated (classic)"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Write("page.html", SamplePage);
        const TRun run = ZorWithPassword(Args({"protect", "--no-backup"}, Args(test.Args, {"page.html"})), "pässwörd");
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string page = Read("page.html");
        // Comparing two booleans makes the classic rows count too: there IsStrongPageText has to
        // say no.
        EXPECT_EQ(IsStrongPageText(page), std::string_view(test.Format) == "stated (strong)");

        const TRun check = Zor({"check", "page.html"});
        EXPECT_EQ(check.Out, "page.html: stated\n");  // the output scripts read stays as it was
        EXPECT_EQ(Zor({"check", "--format", "page.html"}).Out, std::string("page.html: ") + test.Format + "\n");
        // Already protected, whatever its format: skipped.
        EXPECT_EQ(ZorWithPassword({"protect", "page.html"}, "pässwörd").Out,
                  "page.html: skipped (already protected)\n");
    }
    // With --format, a page that was never protected gets no format in brackets.
    Write("plain.html", SamplePage);
    EXPECT_EQ(Zor({"check", "--format", "plain.html"}).Out, "plain.html: not stated\n");
}

// The refused counts come first, on one page that is not rewritten between rows; the accepted
// count and the default follow.
TEST_F(StrongTest, IterationsAreCarriedByThePageAndBelow100000AreWrongUsage) {
    Write("page.html", SamplePage);
    struct TCase {
        std::vector<std::string> Args;
        int Status;
    };
    // 99999 is one below the smallest count taken, which the run after the loop accepts. The last
    // two rows give 200000, well above that floor, together with a flag for the classic format,
    // and are still wrong usage.
    const TCase wrong[] = {
        {{"--iterations", "99999"}, 2},
        {{"--iterations", "0"}, 2},
        {{"--iterations", "-5"}, 2},
        {{"--iterations", "lots"}, 2},
        {{"--iterations", "10000001"}, 2},
        {{"--iterations", "200000", "--classic"}, 2},
        {{"--iterations", "200000", "--only-crypt"}, 2},
    };
    for (const TCase& test : wrong) {
        const TRun run = ZorWithPassword(Args({"protect"}, Args(test.Args, {"page.html"})), "pw");
        EXPECT_EQ(run.Status, test.Status) << test.Args[1];
        // A refused run must leave the page as it was; the next row and the successful run after
        // the loop also rely on finding it unprotected.
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "--iterations", "100000", "page.html"}, "pw").Status, 0);
    EXPECT_EQ(ParsedStrong(Read("page.html")).Iterations, 100000u);
    Write("default.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "default.html"}, "pw").Status, 0);
    EXPECT_EQ(ParsedStrong(Read("default.html")).Iterations, StrongDefaultIterations);
}

// One password, salt and iteration count give one key, so pages with a common salt share their key
// and depend on the nonce to differ. A nonce used twice in a batch would encrypt two pages under
// the same key and nonce.
TEST_F(StrongTest, ABatchSharesOneSaltAndEachPageHasItsOwnNonce) {
    for (const char* name : {"site/a.html", "site/b.html", "site/sub/c.htm"}) Write(name, SamplePage);
    const TRun run = ZorWithPassword(Args({"protect", "-r", "-o", "out"}, Args(Quick, {"site"})), "pw");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TStrongPage a = ParsedStrong(Read("out/a.html"));
    const TStrongPage b = ParsedStrong(Read("out/b.html"));
    const TStrongPage c = ParsedStrong(Read("out/sub/c.htm"));
    EXPECT_EQ(a.Salt, b.Salt);
    EXPECT_EQ(a.Salt, c.Salt);
    // All three pairs are compared, since a differing from b and b from c would still allow a and
    // c to be equal. For the salts above, two equalities are enough.
    EXPECT_NE(a.Nonce, b.Nonce);
    EXPECT_NE(a.Nonce, c.Nonce);
    EXPECT_NE(b.Nonce, c.Nonce);

    // A second run derives again: a new salt.
    Write("again.html", SamplePage);
    // Password and Quick options are those of the batch, so a different salt can only come from
    // this being another run.
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"again.html"})), "pw").Status, 0);
    EXPECT_NE(ParsedStrong(Read("again.html")).Salt, a.Salt);
}

TEST_F(StrongTest, RestoreTakesThePasswordAsTypedAndAWrongOneChangesNothing) {
    Write("a.html", SamplePage);
    Write("b.html", "<p>second</p>");
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"a.html", "b.html"})), "pässwörd").Status,
              0);
    const std::string pageA = Read("a.html");
    const std::string pageB = Read("b.html");

    // The classic page counts every non-ASCII character alike; the strong one does not.
    const TRun wrong = ZorWithPassword({"restore", "a.html", "b.html"}, "pøsswérd");
    // The wrong password has the same length and the same ASCII letters as the right one; only its
    // second and sixth characters differ, ä against ø and ö against é.
    EXPECT_EQ(wrong.Status, 1);
    EXPECT_NE(wrong.Err.find("a.html: wrong password"), std::string::npos) << wrong.Err;
    EXPECT_EQ(Read("a.html"), pageA);
    EXPECT_EQ(Read("b.html"), pageB);
    // Neither run so far has left a backup or any other file: protect was told not to, and the
    // failed restore, though not given --no-backup, made none.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.html", "b.html"}));

    const TRun right = ZorWithPassword({"restore", "a.html", "b.html"}, "pässwörd");
    ASSERT_EQ(right.Status, 0) << right.Err;
    EXPECT_EQ(Read("a.html"), SamplePage);
    EXPECT_EQ(Read("b.html"), "<p>second</p>");
    // The successful restore keeps the protected page, not the original, as the backup.
    EXPECT_EQ(Read("a.html.BAK"), pageA);
}

TEST_F(StrongTest, ADamagedStrongPageIsToldWithoutAskingForAPassword) {
    Write("page.html", SamplePage);
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"page.html"})), "pw").Status, 0);
    std::string page = Read("page.html");
    // The text searched for is 20 characters long, so + 24 passes it and four characters of the
    // salt, and the fifth is erased. The 100000 in it has to match the iteration count that Quick
    // sets.
    page.erase(page.find("zor-strong:5:100000:") + 24, 1);  // inside the header's salt
    Write("page.html", page);
    const TRun run = Zor({"restore", "page.html"});  // no password source at all
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("page.html: "), std::string::npos);
    // The damage has to be found while reading the header, before any prompt; otherwise the user
    // would type a password for a page that cannot open.
    EXPECT_EQ(run.Err.find("Password"), std::string::npos) << run.Err;
    EXPECT_EQ(Read("page.html"), page);
}

TEST_F(StrongTest, ThePromptsLanguageAndTheOwnersWordsAreCheckedBeforeAnyFile) {
    Write("page.html", SamplePage);
    struct TCase {
        std::vector<std::string> Args;
        const char* Says;  // part of what zor writes on standard error
    };
    // 501 characters is one more than the next test shows to be accepted. The list is a vector,
    // not an array, so that a row can be added below where the platform can pass such bytes.
    std::vector<TCase> wrong = {
        {{"--lang", "x-none"}, "ar, de, en"},
        {{"--lang", "qaa-SE"}, "zh-Hans"},
        {{"--lang", "de_DE"}, "no language de_DE"},
        {{"--lang", "de", "--classic"}, "excludes"},
        {{"--title", "T", "--only-crypt"}, "excludes"},
        {{"--title", std::string(501, 'x')}, "longer than 500 characters"},
        {{"--instructions", std::string(501, 'x')}, "longer than 500 characters"},
    };
#ifndef _WIN32
    // A Windows command line is UTF-16: it cannot carry bytes that are no UTF-8.
    wrong.push_back({{"--button", "a\xFF"}, "not UTF-8"});
#endif
    for (const TCase& test : wrong) {
        // Only ten characters of the value are shown, which keeps the 501-character rows readable
        // in a failure message.
        SCOPED_TRACE(test.Args[0] + " " + test.Args[1].substr(0, 10));
        const TRun run = ZorWithPassword(Args({"protect"}, Args(test.Args, {"page.html"})), "pw");
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(test.Says), std::string::npos) << run.Err;
        // protect runs here without --no-backup, so a lone page.html shows that it stopped before
        // making a backup.
        EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

TEST_F(StrongTest, ThePromptSpeaksTheChosenLanguageWithTheOwnersWordsAndStillRestores) {
    Write("page.html", SamplePage);
    // The limit applies to the text as typed: each < becomes the six characters &#x3C;, so 500 of
    // them take 3000 in the page.
    const std::string title(500, '<');  // the longest text taken, all of it escaped
    const TRun run = ZorWithPassword(Args({"protect", "--no-backup", "--lang", "HE-il", "--title", title,
                                           "--instructions", "Ask Dana\n</script>", "--button", "\"Go\""},
                                          Args(Quick, {"page.html"})),
                                     "pw");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string page = Read("page.html");
    // HE-il is matched whatever its case, and falls back to he when the region has no entry of its
    // own; the direction follows from the language.
    EXPECT_NE(page.find("<html lang=\"he\" dir=\"rtl\""), std::string::npos);
    // A line break in the owner's words becomes <br>, while angle brackets are escaped, so
    // </script> appears as text and closes nothing.
    EXPECT_NE(page.find("<p id=\"zor-instructions\">Ask Dana<br>&#x3C;/script&#x3E;</p>"), std::string::npos);
    EXPECT_NE(page.find(">&#x22;Go&#x22;</button>"), std::string::npos);
    std::string escapedTitle;
    for (int i = 0; i < 500; ++i) escapedTitle += "&#x3C;";
    // Searching with both title tags shows that the text is neither cut short nor followed by
    // anything.
    EXPECT_NE(page.find("<title>" + escapedTitle + "</title>"), std::string::npos);
    EXPECT_EQ(Zor({"check", "--format", "page.html"}).Out, "page.html: stated (strong)\n");
    ASSERT_EQ(ZorWithPassword({"restore", "--no-backup", "page.html"}, "pw").Status, 0);
    EXPECT_EQ(Read("page.html"), SamplePage);
}

// Each choice is checked in the parsed header, then in the decrypted content, and last by a
// restore.
TEST_F(StrongTest, RememberAndCreditAreWrittenIntoThePageAndStillRestore) {
    struct TCase {
        std::vector<std::string> Args;
        TRememberMode Remember;
        std::uint32_t Days;
        bool Credit;
    };
    // Without options the mode is Session. Days stays 0 unless a number was given, and both 1 and
    // 365, the ends of the range, are taken. Values are passed both after = and as a separate
    // argument.
    const TCase cases[] = {
        {{}, TRememberMode::Session, 0, false},
        {{"--remember", "off"}, TRememberMode::Off, 0, false},
        {{"--remember=session", "--credit"}, TRememberMode::Session, 0, true},
        {{"--remember", "1"}, TRememberMode::Days, 1, false},
        {{"--remember", "365", "--credit"}, TRememberMode::Days, 365, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.Args));
        Write("page.html", SamplePage);
        const TRun run =
            ZorWithPassword(Args({"protect", "--no-backup"}, Args(test.Args, Args(Quick, {"page.html"}))), "pw");
        ASSERT_EQ(run.Status, 0) << run.Err;
        const TStrongPage parsed = ParsedStrong(Read("page.html"));
        EXPECT_EQ(parsed.Version, StrongPageVersion);
        EXPECT_EQ(parsed.Remember, test.Remember);
        EXPECT_EQ(parsed.RememberDays, test.Days);
        EXPECT_EQ(parsed.Length, SamplePage.size());
        TStrongKeyCache keys;
        TStrongContent plain;
        std::size_t n = 0;
        ASSERT_EQ(OpenStrongPage(parsed, "pw", keys, plain, n), TStrongOpening::Opened);
        // n is the length of the opened content, so only the first n bytes of the buffer are
        // searched.
        const std::string sealed(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
        // The credit is looked for in the decrypted content and must be absent where it was not
        // asked for.
        EXPECT_EQ(sealed.find("powered by Zor-html") != std::string::npos, test.Credit);
        ASSERT_EQ(ZorWithPassword({"restore", "--no-backup", "page.html"}, "pw").Status, 0);
        // Equality with the sample also shows that restore takes the credit out again.
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

TEST_F(StrongTest, ARememberChoiceOtherThanOffSessionOrOneToThreeHundredSixtyFiveDaysIsWrongUsage) {
    Write("page.html", SamplePage);
    // 0 and 366 lie just outside the range; 030 is refused for its leading zero and Session for
    // its capital, although 30 and session would be taken.
    const std::vector<std::vector<std::string>> wrong = {
        {"--remember", "0"},          {"--remember", "366"},
        {"--remember", "030"},        {"--remember", "forever"},
        {"--remember", "Session"},    {"--remember", "-1"},
        {"--remember", ""},           {"--remember", "7", "--classic"},
        {"--credit", "--only-crypt"}, {"--credit", "--classic"},
    };
    for (const auto& args : wrong) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun run = ZorWithPassword(Args({"protect"}, Args(args, {"page.html"})), "pw");
        EXPECT_EQ(run.Status, 2);
        // Three arguments mean a valid --remember 7 with --classic, and a leading --credit is
        // always paired with a classic flag here; these rows expect the conflict message. The
        // others have two arguments and a bad value, such as 366, and expect the message about the
        // range. A new row has to fit this rule.
        const bool excluded = args.size() == 3 || args[0] == "--credit";
        EXPECT_NE(run.Err.find(excluded ? "excludes" : "takes off, session or a number of days from 1 to 365"),
                  std::string::npos)
            << run.Err;
        EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

}  // namespace
}  // namespace zor::clitest
