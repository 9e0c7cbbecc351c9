// SPDX-License-Identifier: MIT
// Files that are not plain writable pages, through the engine and through zor: each is refused
// with its message and the reason, zor exits with 1, and nothing on disk changes.
#ifndef _WIN32
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "cli_fixture.h"
#include "zor/problem.h"
#include "zor/protect_job.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

// Checks how the engine and the zor program treat files that are awkward to open, write or
// replace. The main test walks a table of TAwkwardCase rows; each row's Make puts one such thing
// at d/page.html, and the folder's Snapshot from just after that is compared again after the
// engine calls and after the zor runs. Locks that must outlive Make are kept as descriptors in
// Held, which TearDown closes between cases. The last two tests cover the neighbouring inputs that
// are accepted: a read-only source written into another folder, and a file with a second hard
// link.
class AwkwardInputTest : public CliTest {
public:
    void TearDown() override {
#ifndef _WIN32
        // Closing the descriptor is what gives up its flock lock. A failed open leaves -1 in the
        // list, for which close just returns an error.
        for (const int fd : Held) ::close(fd);
#endif
        // TearDown runs for each case of the table and once more at the end of the test. Numbers
        // left in the list would be closed again, by then perhaps belonging to some other open
        // file.
        Held.clear();
        CliTest::TearDown();
    }

    // Every name below the folder with what it is: the bytes of a regular file, the target of a
    // link, or the kind of anything else. Links are not followed.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> names;
        for (const auto& entry : stdfs::recursive_directory_iterator(Folder)) {
            const std::string name = entry.path().lexically_relative(Folder).string();
            // The entry's own status is asked for, not that of a link's target, so dangling links
            // and link loops are recorded like any other name.
            const auto status = entry.symlink_status();
            if (stdfs::is_symlink(status)) {
                names[name] = "link to " + stdfs::read_symlink(entry.path()).string();
            } else if (stdfs::is_regular_file(status)) {
                // Only regular files are read: opening a FIFO for reading would wait for a writer
                // that never comes.
                names[name] = "file " + Read(name);
            } else {
                names[name] = "kind " + std::to_string(static_cast<int>(status.type()));
            }
        }
        return names;
    }

    std::vector<int> Held;  // descriptors that hold a lock as another program would
};

struct TAwkwardCase {
    using TMake = std::function<bool(AwkwardInputTest&, const std::string& path)>;
    // The defaults describe the common row, which both protect and restore refuse with the same
    // reason, so such a row gives just a name, a maker and the reason.
    TAwkwardCase(const char* name, TMake make, std::string reason, std::string refusal = TextFileNotChosen,
                 bool restores = true, std::string zorSays = {})
        : Name(name),
          Make(std::move(make)),
          Reason(std::move(reason)),
          Refusal(std::move(refusal)),
          Restores(restores),
          ZorSays(std::move(zorSays)) {}

    const char* Name;
    TMake Make;  // makes the thing at `path`; false when this machine does not let the test
    // Compared with ReasonText of the outcome's cause, for protect and restore alike, and expected
    // in parentheses in zor's line unless ZorSays is given.
    std::string Reason;
    std::string Refusal;  // protect's message
    bool Restores;        // restore refuses it too, with "not possible open file"
    std::string ZorSays;  // what zor says instead, where it tells more
};

#ifndef _WIN32
// Binding a Unix socket to a path creates the socket's name on disk, and that name stays after the
// descriptor is closed, so the case needs no process listening on it.
bool MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path together with its terminating zero, hence >= and not >. With 108
    // bytes of room, a path of 107 characters is the longest taken; a longer one leaves the case
    // out.
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}
#endif

// Make runs before the snapshot, and every check after it works on the same path. A new row
// therefore has to leave its thing at d/page.html, or nothing there at all, as the vanished file
// does.
TEST_F(AwkwardInputTest, EachIsRefusedWithItsReasonAndNothingChanges) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links (MinGW's std::filesystem cannot make them), permission bits, advisory "
                    "locks (flock), sockets and FIFOs";
#else
    const TAwkwardCase cases[] = {
        {"FIFO", [](AwkwardInputTest&, const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         "not a regular file"},
        {"device like /dev/null",
         [](AwkwardInputTest&, const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "not a regular file"},
        {"socket", [](AwkwardInputTest&, const std::string& p) { return MakeSocket(p); }, "not a regular file"},
        {"folder", [](AwkwardInputTest&, const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; },
         "not a regular file", TextFileNotChosen, true, "is a folder (use -r to go through it)"},
        {"dangling link",
         [](AwkwardInputTest&, const std::string& p) { return ::symlink("gone.html", p.c_str()) == 0; }, "no such file",
         TextFileNotChosen, true, "no such file"},
        {"link loop",
         [](AwkwardInputTest& t, const std::string& p) {
             // The two links name each other by absolute path, page.html to other.html and back,
             // so following either one never reaches a file.
             return ::symlink(p.c_str(), t.PathOf("d/other.html").c_str()) == 0 &&
                    ::symlink(t.PathOf("d/other.html").c_str(), p.c_str()) == 0;
         },
         "a loop of symbolic links"},
        {"read-only file",
         [](AwkwardInputTest& t, const std::string& p) {
             // The file is written while it still has its ordinary mode; after the chmod this
             // write would fail for an ordinary user.
             t.Write("d/page.html", SamplePage);
             return ::chmod(p.c_str(), 0444) == 0;
         },
         "permission denied"},
        {"file locked by another program",
         [](AwkwardInputTest& t, const std::string& p) {
             t.Write("d/page.html", SamplePage);
             const int fd = ::open(p.c_str(), O_RDONLY);
             // A flock lock belongs to the open file description, so it conflicts even with
             // another open made by this same process, and it lasts only while this descriptor
             // stays open.
             t.Held.push_back(fd);
             // LOCK_NB makes a lock that cannot be had fail at once, which leaves the case out
             // instead of hanging the test.
             return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
         },
         "locked by another program"},
        {"file that vanished after it was listed", [](AwkwardInputTest&, const std::string&) { return true; },
         "no such file", TextFileNotChosen, true, "no such file"},
        {"writable file in a read-only folder",
         [](AwkwardInputTest& t, const std::string&) {
             // The page itself stays writable; what the folder's mode forbids is creating a new
             // name beside it. That is why this row expects the backup's message and does not try
             // restore.
             t.Write("d/page.html", SamplePage);
             // Root writes into any folder: the case needs an ordinary user.
             return ::geteuid() != 0 && ::chmod(t.PathOf("d").c_str(), 0555) == 0;
         },
         "permission denied", TextCannotMakeBak, false},
    };
    for (const TAwkwardCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The framework has already called SetUp once, so each case first clears away what the one
        // before it left, including its locks and its read-only modes.
        TearDown();
        SetUp();
        // TearDown deletes the folder but leaves Folder set, so the second SetUp picks no new name
        // and creates nothing. This call makes the test's folder again along with d;
        // create_directory would fail for want of the parent.
        stdfs::create_directories(Folder / "d");
        const std::string path = PathOf("d/page.html");
        if (!test.Make(*this, path)) {
            std::printf("(the case \"%s\" is left out: this machine does not let the test make it)\n", test.Name);
            continue;
        }
        // Taken after Make, so that the thing itself belongs to the expected state and a leftover
        // backup or temporary file shows as a difference.
        const auto before = Snapshot();

        // The engine, as the window calls it.
        TProtectSettings settings;
        settings.Password = GoodPassword;
        std::uint32_t date = 0;
        const ProtectOutcome outcome = ProtectFile(path, settings, date);
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused);
        EXPECT_EQ(outcome.Message, test.Refusal);
        EXPECT_EQ(ReasonText(outcome.Cause), test.Reason);
        if (test.Restores) {
            const TRestoreOutcome restored = RestoreFile(path, GoodPassword, true);
            EXPECT_EQ(restored.Kind, TRestoreKind::Failed);
            EXPECT_EQ(restored.Message, TextCannotOpen);
            EXPECT_EQ(ReasonText(restored.Cause), test.Reason);
        }
        EXPECT_EQ(Snapshot(), before) << "the engine changed something";

        // zor, the file named on the command line; a FIFO must not hold the run up.
        const auto start = std::chrono::steady_clock::now();
        TRun run = ZorWithPassword({"protect", "d/page.html"}, GoodPassword);
        EXPECT_EQ(run.Status, 1);
        // For the FIFO this gives the message followed by " (not a regular file)"; for the
        // dangling link, where ZorSays is set, the line is just "d/page.html: no such file".
        const auto says = [&](const std::string& message) {
            return "d/page.html: " + (test.ZorSays.empty() ? message + " (" + test.Reason + ")" : test.ZorSays) + "\n";
        };
        // A protect run ends with its summary line, which is cut off here; the restore run below
        // is compared whole.
        EXPECT_EQ(BeforeSummary(run.Err), says(test.Refusal));
        if (test.Restores) {
            run = ZorWithPassword({"restore", "d/page.html"}, GoodPassword);
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Err, says(TextCannotOpen));
        }
        // The clock covers the protect and the restore run together and is read once both have
        // returned.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "zor waited on the file";
        EXPECT_EQ(Snapshot(), before) << "zor changed something";
    }
#endif
}

// Neither the page nor its folder can be written by an ordinary user here, so a run that tried to
// put a backup or a temporary file beside the source would fail.
TEST_F(AwkwardInputTest, ProtectingIntoAFolderNeedsOnlyReadingTheFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits";
#else
    Write("src/page.html", SamplePage);
    ::chmod(PathOf("src/page.html").c_str(), 0444);
    ::chmod(PathOf("src").c_str(), 0555);
    const TRun run = ZorWithPassword({"protect", "--classic", "src/page.html", "-o", "out"}, GoodPassword);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Read("src/page.html"), SamplePage);
    std::string content;
    EXPECT_TRUE(DecipheredContent(Read("out/page.html"), GoodPassword, content));
    // The deciphered content is the file's bytes followed by any add-ons, so only its beginning is
    // compared with the source.
    EXPECT_EQ(content.substr(0, SamplePage.size()), SamplePage);
    // The exact list also shows that no backup or temporary file was left in either folder.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/page.html", "src/page.html"}));
#endif
}

// Both names lead to the same file on disk, so what happens to copy.html tells how page.html was
// written.
TEST_F(AwkwardInputTest, OneNameOfAFileWithSeveralIsProtectedAndTheOthersAreToldOf) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: hard links made by link()";
#else
    Write("page.html", SamplePage);
    ASSERT_EQ(::link(PathOf("page.html").c_str(), PathOf("copy.html").c_str()), 0);
    const TRun run = ZorWithPassword({"protect", "page.html"}, GoodPassword);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "page.html: protected\n");
    EXPECT_EQ(run.Err, "zor: page.html has 1 other name (a hard link), which keeps the unprotected file\n" +
                           BackupReminder + "zor: 1 page protected, 0 files sealed, 0 public, 0 excluded, 0 refused\n");
    // Had the protected page been written into the existing file, this name would show it too. The
    // old bytes here mean that page.html now names a different file.
    EXPECT_EQ(Read("copy.html"), SamplePage);
    EXPECT_EQ(Read("page.html.BAK"), SamplePage);
#endif
}

}  // namespace
}  // namespace zor::clitest
