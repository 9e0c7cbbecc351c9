// SPDX-License-Identifier: MIT
// zor access: a site's passwords and links listed, added, withdrawn and its key renewed, on the
// site file and every page of the site at once, without the site's sources.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "site_test_support.h"
#include "zor/restore.h"
#include "zor/strong_page_parser.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

// Several hundred pages: more than one batch of pages put in place together.
constexpr int SitePages = 300;

// The fixture adds two helpers to SiteTestBase: one runs the command, the other takes from a page
// what no run may touch. The tests make a site with MakeSite, run zor on it, then compare the exit
// status, the output and the bytes on disk. The site file and the pages are looked at together,
// since a change has to reach both.
class AccessTest : public SiteTestBase {
public:
    // zor access with the current password in ZOR_PASSWORD and a new one, if any, from a file.
    TRun Access(std::vector<std::string> args, const std::string& password, const std::string& newPassword = {}) {
        // An empty newPassword stands for none: no file is written and no option given, as the
        // remove and rotate cases need. An empty new password therefore cannot be tried through
        // this helper.
        if (!newPassword.empty()) {
            Write("new-password.txt", newPassword + "\n");
            // The option goes after whatever the caller passed, the folder included: {"rotate",
            // "site"} with a new password would end in "site --new-password-file
            // new-password.txt". args is a copy, so a list the caller shares between runs stays as
            // it was.
            args.insert(args.end(), {"--new-password-file", "new-password.txt"});
        }
        args.insert(args.begin(), "access");
        return ZorWithPassword(args, password);
    }

    // Everything but the header and the sealed text, which a new sealing changes.
    static std::string AroundTheSealing(const std::string& page) {
        // The parser fills places with the offsets of the header and the sealed text. A page that
        // does not parse is reported but does not end the test here, since the fatal ASSERT macros
        // cannot be used in a function that returns a value.
        TStrongPage parsed;
        TStrongPagePlaces places;
        std::string message;
        EXPECT_TRUE(ParseStrongPage(page, parsed, message, &places)) << message;
        // The bars keep the three pieces apart. Without them, text that moved across a cut would
        // go unseen: "ab" and "c" would join to the same string as "a" and "bc".
        return page.substr(0, places.HeaderStart) + "|" +
               page.substr(places.HeaderEnd, places.SealedStart - places.HeaderEnd) + "|" +
               page.substr(places.SealedEnd);
    }
};

// The steps are a chain: each works on the site the one before it left, so they cannot be
// reordered or run alone. The password a step signs in with must hold a slot at that point, which
// is why the withdrawal of the first password is signed with the third, and the rotation with the
// second.
TEST_F(AccessTest, PasswordsAddedWithdrawnAndTheKeyRotatedOnEveryPage) {
    MakeSite(SitePages);
    const std::string firstPage = Originals.begin()->first;
    const std::string around = AroundTheSealing(Read(firstPage));
    struct TStep {
        const char* Name;
        // Without the site file and the folder, which the loop appends for all steps alike.
        std::vector<std::string> Args;
        std::string Password;  // the current one
        std::string NewPassword;
        std::string Told;  // what the site file's line says changed
        std::vector<std::string> Open, Closed;
        // Where false, the key id must be the same after the step as before it.
        bool NewKey;
        std::string Listed;
    };
    // The default label is not numbered by the count of slots: the added slot is the site's third,
    // yet it becomes "password 2", since "password" is taken and "editor" has no part in the
    // numbering. The rotation is given the second password alone, yet the third must open the
    // pages afterwards, so a slot has to outlive a new key without its password being typed.
    const TStep steps[] = {
        {"a password with a label",
         {"add", "--label", "editor"},
         FirstPassword,
         SecondPassword,
         "password \"editor\" added",
         {FirstPassword, SecondPassword},
         {},
         false,
         "password  password\npassword  editor\n2 key slots: 2 passwords, 0 links\n"},
        {"a password labelled by default",
         {"add"},
         SecondPassword,
         ThirdPassword,
         "password \"password 2\" added",
         {FirstPassword, SecondPassword, ThirdPassword},
         {},
         false,
         "password  password\npassword  editor\npassword  password 2\n3 key slots: 3 passwords, 0 links\n"},
        {"the first password withdrawn",
         {"remove", "password"},
         ThirdPassword,
         "",
         "password \"password\" withdrawn",
         {SecondPassword, ThirdPassword},
         {FirstPassword},
         false,
         "password  editor\npassword  password 2\n2 key slots: 2 passwords, 0 links\n"},
        {"a new site key",
         {"rotate"},
         SecondPassword,
         "",
         "a new site key",
         {SecondPassword, ThirdPassword},
         {FirstPassword},
         true,
         "password  editor\npassword  password 2\n2 key slots: 2 passwords, 0 links\n"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // Read before the run, as the salt and the key id are judged by comparison, not by fixed
        // values.
        const TSiteAccess before = SiteAccess();
        const TRun run = Access(Args(step.Args, {"--site", "site.zor", "site"}), step.Password, step.NewPassword);
        // Fatal, and so the end of the whole test: the later steps would start from a site they do
        // not expect.
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out,
                  ResealedLines() + "site.zor: " + step.Told + "; " + std::to_string(SitePages) + " pages re-sealed\n");
        const TSiteAccess after = SiteAccess();
        EXPECT_EQ(after.Salt, before.Salt);
        // Comparing two truth values checks both directions in one line: a rotation that keeps the
        // key id fails, and so does an added password that changes it.
        EXPECT_EQ(after.KeyId != before.KeyId, step.NewKey);
        ExpectPagesCarrySiteFile();
        // The prompt and the scripts stay byte for byte.
        EXPECT_EQ(AroundTheSealing(Read(firstPage)), around);
        // Each step tries its passwords on the first page alone. All pages are restored once,
        // after the last step.
        for (const std::string& password : step.Open) ExpectRestores(firstPage, password);
        for (const std::string& password : step.Closed) ExpectRestores(firstPage, password, false);
        // Run without a password: the labels and counts are listed to whoever can read the site
        // file.
        const TRun list = Zor({"access", "list", "--site", "site.zor"});
        EXPECT_EQ(list.Status, 0) << list.Err;
        EXPECT_EQ(list.Out, step.Listed);
    }
    // The third password was added in the second step, so it has come through both a withdrawal
    // and a rotation by now.
    ExpectAllRestore(ThirdPassword);
    // No temporary file is left anywhere.
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".zor-"), std::string::npos) << name;
}

// One site serves all cases, which works only because each of them must leave it untouched. The
// link made first gives the site a second slot, "friend", that the cases for a taken label and for
// a removal refer to.
TEST_F(AccessTest, WhatCannotBeDoneChangesNothing) {
    MakeSite(4);
    ASSERT_EQ(ZorWithPassword({"link", "--site", "site.zor", "--label", "friend", "site/a/page000.html"}, FirstPassword)
                  .Status,
              0);
    // Salt and iterations but no slots, the form of a site file from before key slots. It lies
    // beside the folder "site", so the snapshot of that folder does not include it.
    Write("old.zor", "salt=AAECAwQFBgcICQoLDA0ODw==\niterations=100000\n");
    // The snapshots have to come after the link was made, since that run writes to the site file
    // and to the page it names.
    const std::string site = Read("site.zor");
    const auto pages = Tree("site");
    // One text for three commands: add, remove and rotate must all refuse a wrong password in the
    // same words.
    const std::string wrong =
        "zor: the password opens none of the password slots of the site file site.zor; nothing "
        "was changed\n";
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::string Password, NewPassword;
        // 2 where the command itself is wrong (a label taken or ending in a blank, a page named
        // instead of a folder), 1 where the password or the state of the site stands in the way.
        int Status;
        std::string Err;
    };
    // In the case of the last password the site has two slots, "password" and the link "friend".
    // The removal is refused all the same, so it is the passwords that are counted, not the slots.
    const TCase cases[] = {
        {"add, wrong password", {"add", "--site", "site.zor", "site"}, SecondPassword, ThirdPassword, 1, wrong},
        {"remove, wrong password", {"remove", "friend", "--site", "site.zor", "site"}, SecondPassword, "", 1, wrong},
        {"rotate, wrong password", {"rotate", "--site", "site.zor", "site"}, SecondPassword, "", 1, wrong},
        {"a label taken",
         {"add", "--label", "friend", "--site", "site.zor", "site"},
         FirstPassword,
         SecondPassword,
         2,
         "zor: the site already has a slot labelled \"friend\"; nothing was changed\n"},
        {"a label with a blank at its end",
         {"add", "--label", "editor ", "--site", "site.zor", "site"},
         FirstPassword,
         SecondPassword,
         2,
         "zor: \"editor \" cannot label a slot: the label starts or ends with a blank; nothing was changed\n"},
        {"the new password opens a slot already",
         {"add", "--site", "site.zor", "site"},
         FirstPassword,
         FirstPassword,
         1,
         "zor: the new password opens the slot \"password\" already; nothing was changed\n"},
        {"no such slot",
         {"remove", "nobody", "--site", "site.zor", "site"},
         FirstPassword,
         "",
         1,
         "zor: the site file site.zor has no slot labelled \"nobody\"; nothing was changed\n"},
        {"the last password",
         {"remove", "password", "--site", "site.zor", "site"},
         FirstPassword,
         "",
         1,
         "zor: \"password\" is the site's last password, which cannot be withdrawn (add another first); nothing was "
         "changed\n"},
        {"no folder",
         {"rotate", "--site", "site.zor", "site/a/page000.html"},
         FirstPassword,
         "",
         2,
         "zor: site/a/page000.html is not a folder: the site's pages are looked for below a folder\n"},
        {"no site file",
         {"rotate", "--site", "none.zor", "site"},
         FirstPassword,
         "",
         1,
         "zor: there is no site file none.zor; nothing was changed\n"},
        {"a site file without key slots",
         {"rotate", "--site", "old.zor", "site"},
         FirstPassword,
         "",
         1,
         "zor: the site file old.zor has no key slots yet (it was written before them): protect a page of the site "
         "with --site old.zor to give it its first; nothing was changed\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Access(c.Args, c.Password, c.NewPassword);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "");
        // Whole contents are compared, not parsed values, so even a rewrite that means the same
        // would fail here.
        EXPECT_EQ(Read("site.zor"), site);
        EXPECT_EQ(Tree("site"), pages);
    }
    const TRun list = Zor({"access", "list", "--site", "site.zor"});
    // A link made without --expires is listed as "never", and a count of one drops the plural: "1
    // password, 1 link".
    EXPECT_EQ(list.Out, "password  password\nlink      friend  never\n2 key slots: 1 password, 1 link\n");
}

// The three ways to a new password are tried in turn on one site: standard input, nothing at all,
// and a terminal. The slots add up on the way, so the counts below depend on the order.
TEST_F(AccessTest, TheNewPasswordIsAskedTwiceAndNeverTakenFromTheEnvironment) {
    MakeSite(2);
    const std::vector<std::string> add = {"access", "add", "--site", "site.zor", "site"};
    const std::string site = Read("site.zor");

    // Both from standard input: the current password's line first.
    TRunOptions input;
    // Both options name "-", so the two passwords come from one stream and can be told apart by
    // their order alone.
    input.Input = FirstPassword + "\n" + ThirdPassword + "\n";
    const TRun piped = Zor(Args(add, {"--password-file", "-", "--new-password-file", "-"}), input);
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    ExpectRestores("site/a/page000.html", ThirdPassword);

    // No file and no terminal: ZOR_PASSWORD is the current password only.
    const TRun none = ZorWithPassword(add, FirstPassword);
    EXPECT_EQ(none.Status, 2);
    EXPECT_EQ(none.Err,
              "zor: no new password given and no terminal to ask on: use --new-password-file FILE; nothing was "
              "changed\n");
    // Two slots: the one MakeSite gave the site and the third password's, added through the pipe.
    // The refused run has added none.
    EXPECT_EQ(SiteAccess().Slots.size(), 2U);
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    TRunOptions terminal;
    terminal.Folder = Utf8(Folder);
    terminal.Variables["ZOR_PASSWORD"] = FirstPassword;
    // Read again here, because the piped run has changed the site file since the test began.
    const std::string before = Read("site.zor");
    // Each pair is a prompt to wait for and the line to type at it. The current password comes
    // from the environment, so the new one is all there is to ask for.
    const TTerminalRun differ =
        RunZorOnTerminal(add, {{"New password: ", "one\n"}, {"New password again: ", "two\n"}}, terminal);
    EXPECT_EQ(differ.Status, 2);
    EXPECT_NE(differ.Output.find("the two passwords typed differ; nothing was changed"), std::string::npos)
        << differ.Output;
    EXPECT_EQ(Read("site.zor"), before);

    const TTerminalRun typed = RunZorOnTerminal(
        add, {{"New password: ", SecondPassword + "\n"}, {"New password again: ", SecondPassword + "\n"}}, terminal);
    ASSERT_EQ(typed.Status, 0) << typed.Output;
    EXPECT_EQ(typed.Output.find(SecondPassword), std::string::npos) << "the password was echoed";
    // The capital P matters: "New password: " does not contain "Password: ", so this finds the
    // prompt for the current password and no other.
    EXPECT_EQ(typed.Output.find("Password: "), std::string::npos) << typed.Output;
    ExpectRestores("site/b/page001.html", SecondPassword);
    // First, third and second password, one slot each. The run with two differing entries left no
    // slot behind.
    EXPECT_EQ(SiteAccess().Slots.size(), 3U);
#endif
    EXPECT_NE(Read("site.zor"), site);
}

// The folder ends up with eleven pages: six of the site and five strangers. The strangers must
// keep their bytes, and those that are strong pages must be named in the errors.
TEST_F(AccessTest, PagesNotOfTheSiteAreNamedAndLeftAsTheyAre) {
    MakeSite(6);
    // A page of another site, a page whose header's slot was changed, a page of an earlier
    // version, and files that hold no strong page.
    Write("other/page.html", "<p>other</p>");
    // The other site is protected with the same first password. Its page is thus refused for the
    // site it belongs to, not for a password that fails to open it.
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup", "--site", "other.zor"}, Args(Quick, {"other/page.html"})),
                              FirstPassword)
                  .Status,
              0);
    Write("site/other.html", Read("other/page.html"));
    std::string damaged = Read("site/a/page000.html");
    // The search for the end of the header starts from here, as a script that ends earlier in the
    // page would give the wrong place.
    const std::size_t header = damaged.find("zor-strong:5:");
    ASSERT_NE(header, std::string::npos);
    // The header ends in the last slot's WRAPPED, Base64 of 60 bytes without padding: a
    // character changed there leaves it Base64.
    const std::size_t wrapped = damaged.find("</script>", header) - 3;
    // 'A' becomes 'B' and anything else becomes 'A', so the character differs in any case. 60
    // bytes are 20 full groups of three and fill 80 characters with no spare bits, so a changed
    // character means changed bytes.
    damaged[wrapped] = damaged[wrapped] == 'A' ? 'B' : 'A';
    Write("site/damaged.html", damaged);
    Write("site/earlier.html", Fixture("strong-4.html"));
    Write("site/plain.html", SamplePage);
    Write("site/classic.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--classic", "--no-backup", "site/classic.html"}, FirstPassword).Status, 0);
    // Taken once the classic page has been protected, so what is compared later is what the access
    // run found.
    std::map<std::string, std::string> strangers;
    for (const char* name :
         {"site/other.html", "site/damaged.html", "site/earlier.html", "site/plain.html", "site/classic.html"})
        strangers[name] = Read(name);

    const TRun run = Access({"add", "--site", "site.zor", "site"}, FirstPassword, SecondPassword);
    // Status 1 tells of the strangers, but the run still does its work: the site file gets the new
    // slot. That differs from a page of the site that could not be re-sealed, which holds the site
    // file back.
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("site/other.html: a page of another site; left as it is\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("site/damaged.html: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("site/earlier.html: a strong page of version 4, which has no key slots: it keeps opening "
                           "with the password it was protected with (restore it and protect it again with --site to "
                           "give it the site's); left as it is\n"),
              std::string::npos)
        << run.Err;
    // Pages that are not strong pages are passed over in silence. Naming them would fill the
    // errors with the ordinary pages of a folder.
    EXPECT_EQ(run.Err.find("plain.html"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("classic.html"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, ResealedLines() + "site.zor: password \"password 2\" added; 6 pages re-sealed\n");
    for (const auto& [name, bytes] : strangers) EXPECT_EQ(Read(name), bytes) << name;
    // The site's own pages have the new slot, and the site file too.
    ExpectPagesCarrySiteFile();
    ExpectRestores("site/b/page001.html", SecondPassword);
}

TEST_F(AccessTest, ADamagedSlotOpensNothingAndTheOthersStillDo) {
    MakeSite(3);
    ASSERT_EQ(Access({"add", "--label", "editor", "--site", "site.zor", "site"}, FirstPassword, SecondPassword).Status,
              0);
    // The first password slot's PRIVATE, changed in one character: still a site file.
    std::string site = Read("site.zor");
    // Slots stand one to a line, and the first "password=" belongs to the slot MakeSite made. The
    // offset below counts from the first blank after it, to the tenth character of the field that
    // follows.
    const std::size_t line = site.find("password=");
    ASSERT_NE(line, std::string::npos);
    const std::size_t privateField = site.find(' ', line) + 10;
    site[privateField] = site[privateField] == 'A' ? 'B' : 'A';
    Write("site.zor", site);

    // The password is the right one, but its slot no longer opens, and zor says the same as for a
    // wrong password.
    const TRun first = Access({"rotate", "--site", "site.zor", "site"}, FirstPassword);
    EXPECT_EQ(first.Status, 1);
    EXPECT_EQ(first.Err,
              "zor: the password opens none of the password slots of the site file site.zor; nothing was changed\n");
    EXPECT_EQ(Read("site.zor"), site);
    // One working slot is enough to rotate. The pages are then sealed with the slots of the site
    // file, the damaged one among them, so the first password does not open them from here on.
    const TRun second = Access({"rotate", "--site", "site.zor", "site"}, SecondPassword);
    ASSERT_EQ(second.Status, 0) << second.Err;
    ExpectPagesCarrySiteFile();
    ExpectAllRestore(SecondPassword);
    ExpectRestores("site/a/page000.html", FirstPassword, false);
}

#ifndef _WIN32
// Another run holds the folder: its pages are left as they are, and so is the site file, so that
// the same command run again finishes the work, whatever it had done already.
TEST_F(AccessTest, ARunLeftHalfDoneIsFinishedByTheNextOne) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::string NewPassword;
        // Closed is empty where the command takes no password away; the check is then skipped.
        std::string Opens, Closed;
    };
    // "password 2" is the label the third password gets in the set-up below, so its removal must
    // shut that password out. The rotation is signed with the first password and checked with the
    // third.
    const TCase cases[] = {
        {"add", {"add", "--label", "editor"}, SecondPassword, SecondPassword, ""},
        {"remove", {"remove", "password 2"}, "", FirstPassword, ThirdPassword},
        {"rotate", {"rotate"}, "", ThirdPassword, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The list of originals is emptied along with the folder, so that the checks below concern
        // this round's pages alone.
        Originals.clear();
        stdfs::remove_all(Folder / "site");
        stdfs::remove(Folder / "site.zor");
        MakeSite(9);
        ASSERT_EQ(Access({"add", "--site", "site.zor", "site"}, FirstPassword, ThirdPassword).Status, 0);
        const std::string site = Read("site.zor");
        const TSiteAccess before = SiteAccess();
        // The lock is taken on the folder itself, through a descriptor zor must not inherit: a
        // flock lock lasts as long as any copy of its descriptor is open, so a copy in a child
        // could outlive the close below.
        const int held = ::open(PathOf("site/b").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // Without LOCK_NB a lock held elsewhere would hang the test instead of failing it.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        const TRun stopped = Access(Args(c.Args, {"--site", "site.zor", "site"}), FirstPassword, c.NewPassword);
        ::close(held);
        EXPECT_EQ(stopped.Status, 1);
        EXPECT_NE(stopped.Err.find("zor: the site file site.zor is left as it was, since not every page of the site "
                                   "could be re-sealed; run the command again\n"),
                  std::string::npos)
            << stopped.Err;
        // This is what lets the same command be run again. Had the site file been written, a
        // second add would be refused for the taken label "editor", and a second remove would find
        // no slot "password 2".
        EXPECT_EQ(Read("site.zor"), site);
        EXPECT_EQ(ParsedStrong(Read("site/b/page001.html")).KeyId, before.KeyId);

        const TRun again = Access(Args(c.Args, {"--site", "site.zor", "site"}), FirstPassword, c.NewPassword);
        ASSERT_EQ(again.Status, 0) << again.Err;
        ExpectPagesCarrySiteFile();
        ExpectAllRestore(c.Opens);
        if (!c.Closed.empty()) ExpectRestores("site/a/page000.html", c.Closed, false);
    }
}

// A page written to while the site is re-sealed is left as the writer left it; every other page
// is re-sealed and restores to its original.
TEST_F(AccessTest, APageChangedWhileBeingResealedIsLeftAsItIs) {
    MakeSite(30);
    const auto hashOf = [](const std::string& bytes) { return std::hash<std::string>()(bytes); };
    // For each page, the hash of each content it had outside zor's doing: the bytes before the
    // run, then those after each write. It is filled here before the thread starts and read after
    // the join, so it needs no lock.
    std::map<std::string, std::set<std::size_t>> states;
    for (const auto& entry : Originals) states[entry.first].insert(hashOf(Read(entry.first)));
    // Each state is read back through the descriptor written to: zor may have put another file
    // at the name meanwhile, and what the writer did then went to the file zor read.
    const auto bytesOf = [](int fd) {
        struct stat info {};
        EXPECT_EQ(::fstat(fd, &info), 0);
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        // pread reads from offset 0 whatever the position of the descriptor, which the write has
        // left at the end.
        EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        return bytes;
    };
    std::vector<std::string> names;
    for (const auto& entry : Originals) names.push_back(entry.first);
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        for (std::size_t round = 1; !stop; ++round) {
            // 7 and 30 have no common factor, so thirty rounds touch all thirty pages: 7, 14, 21,
            // 28, 5, 12 and so on.
            const std::string& name = names[round * 7 % names.size()];
            const int fd = ::open(PathOf(name).c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // The round number makes each addition different, so a page's states do not repeat.
            const std::string more = "<!-- " + std::to_string(round) + " -->";
            ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
            states[name].insert(hashOf(bytesOf(fd)));
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const TRun run = Access({"rotate", "--site", "site.zor", "site"}, FirstPassword);
    stop = true;
    // The join comes before any look at the states or the pages; until then the writer may still
    // be changing both.
    writer.join();
    // Either status is right, depending on whether a write fell between zor's reading of a page
    // and its replacing it.
    EXPECT_TRUE(run.Status == 0 || run.Status == 1) << run.Err;
    std::istringstream problems(run.Err);
    for (std::string line; std::getline(problems, line);) {
        EXPECT_TRUE(line.ends_with("changed while being re-sealed; left as it is") ||
                    line.starts_with("zor: the site file site.zor is left as it was"))
            << line;
    }
    for (const auto& [name, original] : Originals) {
        SCOPED_TRACE(name);
        const std::string bytes = Read(name);
        // A hash on record means that the name holds a content the writer made or found. Any other
        // content must be a complete new sealing, reported as such and restoring to the original.
        if (states[name].count(hashOf(bytes)) != 0) continue;  // as the writer left it
        EXPECT_NE(run.Out.find(name + ": re-sealed\n"), std::string::npos);
        std::string restored;
        const TRestoreOutcome outcome = RestoreFromPage(bytes, FirstPassword, restored);
        ASSERT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
        EXPECT_EQ(restored, original);
    }
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".zor-"), std::string::npos) << name;
}

// Killed at any moment, a rotation leaves every page opening with the password, and a second
// run gives all of them the site file's new key.
TEST_F(AccessTest, ARotationKilledMidwayIsFinishedByTheNextOne) {
    MakeSite(SitePages);
    const std::string watched = Originals.begin()->first;
    const std::string before = Read(watched);
    TRunOptions options;
    options.Variables["ZOR_PASSWORD"] = FirstPassword;
    // The signal waits until the first page has changed, so the kill falls after the work on the
    // pages has begun. With 300 pages, more than one batch, others are likely still to be done.
    options.SignalWhen = [&] { return Read(watched) != before; };
    options.Signal = SignalKill;
    // The result is dropped on purpose: the run may have been killed or may have finished first,
    // and the checks below must hold either way.
    static_cast<void>(Zor({"access", "rotate", "-q", "--site", "site.zor", "site"}, options));
    // Checked before the second run: pages with the old key and pages with the new one may lie
    // side by side, and the password must open both kinds.
    ExpectAllRestore(FirstPassword);

    const TRun again = Access({"rotate", "-q", "--site", "site.zor", "site"}, FirstPassword);
    ASSERT_EQ(again.Status, 0) << again.Err;
    ExpectPagesCarrySiteFile();
    ExpectAllRestore(FirstPassword);
    // The second run must also leave nothing behind of the temporary files the killed one had no
    // chance to remove.
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".zor-"), std::string::npos) << name;
}
#endif

}  // namespace
}  // namespace zor::clitest
