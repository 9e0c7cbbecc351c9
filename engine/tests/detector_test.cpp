// SPDX-License-Identifier: MIT
#include "zor/detector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "test_platform.h"
#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/page_writer.h"
#include "zor/protect_job.h"
#include "zor/restore.h"

namespace zor {
namespace {

using zor::testing::ReadFile;
using zor::testing::SampleBytes;
using zor::testing::TTempFolder;
using zor::testing::WriteFile;

// The space after each copy keeps neighbours from running together into a longer word.
std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
        out += ' ';
    }
    return out;
}

// The five markers that have to occur once. The space after each "=" belongs to the marker, which
// is why "var html =;" does not count in the cases below.
const std::string SingleMarkers = "var html = ;var zzzz = ;var deci = ;(csum !=;^saveCh;";

struct TSearch {
    bool Found = false;
    int Finds = 0;
    // Stays 0 when the detector gives up before it has bytes to search, which tells a refused file
    // from one that was searched in vain.
    int SearchStarts = 0;
};

// The detector on a real file, with the size it is told (the probed size).
class DetectorTest : public ::testing::Test {
protected:
    // The size is passed apart from the file, so a test can play a file that shrank or grew after
    // it was probed. The two callbacks do nothing but count.
    TSearch SearchFile(const std::string& path, std::int64_t size) {
        TSearch search;
        search.Found = SearchProtectedPageMarkers(
            path, size, [&] { ++search.SearchStarts; }, [&] { ++search.Finds; });
        return search;
    }
    TSearch SearchBytes(std::string_view bytes) {
        WriteFile(File, bytes);
        return SearchFile(File, static_cast<std::int64_t>(bytes.size()));
    }
    TTempFolder Folder;
    // Initialised from Folder, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    std::string File = Folder.Path("page.html");
};

TEST_F(DetectorTest, MarkerCountsDecideTheAnswer) {
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Found;
        int Finds;
    };
    const Case cases[] = {
        {"all markers", SingleMarkers + Repeat("charAt", 4) + Repeat("dechar", 17), true, 26},
        {"one dechar short", SingleMarkers + Repeat("charAt", 4) + Repeat("dechar", 16), false, 25},
        {"the 17th dechar before the others", "dechar " + SingleMarkers + Repeat("charAt", 4) + Repeat("dechar", 16),
         true, 26},
        {"markers in reverse order",
         Repeat("dechar", 17) + Repeat("charAt", 4) + "^saveCh;(csum !=var deci = var zzzz = var html = ", true, 26},
        {"three charAt", SingleMarkers + Repeat("charAt", 3) + Repeat("dechar", 17), false, 8},
        {"markers inside longer words",
         "xvar html = yvar zzzz = var deci = (csum !=^saveCh;" + Repeat("xcharAtx", 4) + Repeat("adechar", 17), true,
         26},
        {"capital V", "Var html = var zzzz = var deci = (csum !=^saveCh;" + Repeat("charAt", 4) + Repeat("dechar", 17),
         false, 0},
        {"no trailing space",
         "var html =;var zzzz = var deci = (csum !=^saveCh;" + Repeat("charAt", 4) + Repeat("dechar", 17), false, 0},
        {"fourth marker missing",
         "var html = var zzzz = var deci = ^saveCh;" + Repeat("charAt", 4) + Repeat("dechar", 17), false, 3},
        {"empty file", "", false, 0},
    };
    for (const Case& c : cases) {
        const TSearch search = SearchBytes(c.Bytes);
        EXPECT_EQ(search.Found, c.Found) << c.Name;
        EXPECT_EQ(search.Finds, c.Finds) << c.Name;
        EXPECT_EQ(search.SearchStarts, 1) << c.Name;
    }
}

TEST_F(DetectorTest, CharAtFindConsumesTheSharedLetterOfDechar) {
    // "decharAt" is one of the first four "charAt": its "dechar" loses its c and cannot count.
    const std::string shared = SingleMarkers + "decharAt " + Repeat("charAt", 3);
    EXPECT_FALSE(SearchBytes(shared + Repeat("dechar", 16)).Found);
    // 5 single markers, 4 "charAt" with the shared one among them, and 16 "dechar" make 25. The
    // damaged "dechar" is missing from the sum.
    EXPECT_EQ(SearchBytes(shared + Repeat("dechar", 16)).Finds, 25);
    EXPECT_TRUE(SearchBytes(shared + Repeat("dechar", 17)).Found);
    // Behind the first four "charAt" the same word keeps its "dechar".
    EXPECT_TRUE(SearchBytes(SingleMarkers + Repeat("charAt", 4) + "decharAt " + Repeat("dechar", 16)).Found);
}

TEST_F(DetectorTest, PagesOfBothModesAreRecognisedWithAllFinds) {
    TProtectSettings password;
    password.Password = "secret";
    TProtectSettings onlyCrypt;
    onlyCrypt.OnlyCrypt = true;
    // A copy of the password settings with the page's extras switched on, to show that added
    // script and comments neither hide a marker nor change the count.
    TProtectSettings everything = password;
    everything.NewWindow = true;
    everything.Fullscreen = true;
    everything.InsertComments = true;
    everything.CommentsText = "hello\r\nthere";
    everything.DisableRightButton = true;
    everything.DisableTextSelection = true;
    everything.ViewTimer = true;
    for (const TProtectSettings& settings : {password, onlyCrypt, everything}) {
        const TSearch search = SearchBytes(ProtectToString("<html><body>plain page</body></html>", settings));
        EXPECT_TRUE(search.Found) << settings.OnlyCrypt;
        // Counting ends at 4 "charAt" and 17 "dechar", so a page that holds more of them still
        // reports 26.
        EXPECT_EQ(search.Finds, 26);
    }
}

TEST_F(DetectorTest, PagesWrittenByTheJobFromLargeContentsAreRecognised) {
    TProtectSettings settings;
    settings.Password = "secret";
    settings.MakeBak = false;
    // The largest content that still leaves room in the content buffer for the add-ons of these
    // settings.
    const std::size_t largest = ContentBufferSize - AddOnsLength(settings);
    for (const std::size_t contentSize : {std::size_t{300'000}, std::size_t{500'000}, largest}) {
        WriteFile(File, SampleBytes(contentSize));
        std::uint32_t date = 0;
        ASSERT_EQ(ProtectFile(File, settings, date).Kind, TOutcomeKind::Done) << contentSize;
        // The size is taken from the written page, because that is longer than the content and is
        // what a probe of the file would report.
        const auto pageSize = static_cast<std::int64_t>(std::filesystem::file_size(File));
        const TSearch search = SearchFile(File, pageSize);
        EXPECT_TRUE(search.Found) << contentSize;
        EXPECT_EQ(search.Finds, 26) << contentSize;
    }
}

TEST_F(DetectorTest, LargeFileIsJudgedByItsHeadAndTail) {
    // As long as the whole scan buffer, so any file around it is too large to be read in one piece
    // and is searched by its two ends.
    const std::string middle(ScanBufferSize, 'x');
    const std::string tail = "var zzzz = var deci = (csum !=^saveCh;" + Repeat("charAt", 4) + Repeat("dechar", 17);
    // The first marker stands at the very start and the others at the very end, so a match needs
    // both parts searched together.
    EXPECT_TRUE(SearchBytes("var html = " + middle + tail).Found);
    // Markers only in the middle of a large file are not seen.
    const std::string headRoom(ScanHeadSize, 'x');
    const std::string tailRoom(ScanTailSize, 'x');
    // The x runs fill the head and the tail completely, which pushes the full set of markers into
    // the stretch between them.
    EXPECT_FALSE(SearchBytes(headRoom + SingleMarkers + Repeat("charAt", 4) + Repeat("dechar", 17) + tailRoom).Found);
    // A marker split by the seam between head and tail never matches.
    std::string split = std::string(ScanHeadSize - 5, 'x') + "var html = " + middle + tail;
    // The head ends after "var h" and the remaining "tml = " lies in the part that is not
    // searched, so the first marker is missing.
    EXPECT_FALSE(SearchBytes(split).Found);
}

// A page at the end of a file larger than any page a restore takes is no page: what is called
// protected is what a restore opens. Sparse, so that the test writes a page and no more.
TEST_F(DetectorTest, FileLargerThanAnyPageIsNoPageWhateverItsTail) {
    TProtectSettings settings;
    settings.OnlyCrypt = true;
    const std::string page = ProtectToString("content", settings);
    for (const std::int64_t size : {MaxPageFileSize, MaxPageFileSize + 1, std::int64_t{2} << 30}) {
        WriteFile(File, "");
        std::filesystem::resize_file(testing::FsPath(File), static_cast<std::uintmax_t>(size) - page.size());
        {
            std::ofstream out(testing::FsPath(File), std::ios::binary | std::ios::app);
            out << page;
        }
        ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(testing::FsPath(File))), size);
        EXPECT_EQ(SearchFile(File, size).Found, size <= MaxPageFileSize) << size;
        std::error_code error;
        auto opened = fs::TFile::Open(File, fs::TOpenMode::ReadOnlyShared, error);
        ASSERT_TRUE(opened);
        EXPECT_EQ(DetectProtectedPageOpenFile(*opened) != TDetectedFormat::None, size <= MaxPageFileSize) << size;
        opened->Close();
        std::string unused;
        EXPECT_EQ(ReadPageFile(File, unused).Kind == TRestoreKind::Restored, size <= MaxPageFileSize) << size;
    }
}

TEST_F(DetectorTest, ReadOnlyFileGivesFalseEvenForAPage) {
    TProtectSettings settings;
    settings.OnlyCrypt = true;
    const std::string page = ProtectToString("content", settings);
    WriteFile(File, page);
    using std::filesystem::perms;
    // The content is a complete page, so the missing write permission is the one reason left for
    // the answer. SearchStarts shows that the detector stopped before searching.
    std::filesystem::permissions(testing::FsPath(File), perms::owner_read | perms::group_read | perms::others_read);
    const TSearch search = SearchFile(File, static_cast<std::int64_t>(page.size()));
    EXPECT_FALSE(search.Found);
    EXPECT_EQ(search.SearchStarts, 0);
}

TEST_F(DetectorTest, FileHeldUnsharedByAnotherProgramGivesFalse) {
    TProtectSettings settings;
    settings.OnlyCrypt = true;
    const std::string page = ProtectToString("content", settings);
    WriteFile(File, page);
    // The second argument asks for an unshared hold, as another program has when it lets nobody
    // else open the file.
    testing::TOtherProgramHold holder(File, true);
    EXPECT_FALSE(SearchFile(File, static_cast<std::int64_t>(page.size())).Found);
    holder.Release();
    // The same unchanged file is recognised after the release, which proves that the hold and not
    // the content caused the refusal above.
    EXPECT_TRUE(SearchFile(File, static_cast<std::int64_t>(page.size())).Found);
}

TEST_F(DetectorTest, ShrunkFileGivesFalseAndGrownFileIsJudgedByItsProbedBytes) {
    TProtectSettings settings;
    settings.Password = "pw";
    for (const std::size_t contentSize : {std::size_t{1000}, std::size_t{400'000}}) {
        const std::string page = ProtectToString(SampleBytes(contentSize), settings);
        const auto probed = static_cast<std::int64_t>(page.size());
        // One byte less than the probed size is enough for a refusal, and the search does not even
        // start.
        WriteFile(File, page.substr(0, page.size() - 1));
        EXPECT_FALSE(SearchFile(File, probed).Found) << "shrunk, content " << contentSize;
        EXPECT_EQ(SearchFile(File, probed).SearchStarts, 0);
        // The extra bytes lie behind the probed size and are left out, so the page is judged as it
        // was when probed.
        WriteFile(File, page + std::string(100000, 'y'));
        EXPECT_TRUE(SearchFile(File, probed).Found) << "grown, content " << contentSize;
    }
    // What was added after the probe does not count.
    const std::string almost = SingleMarkers + Repeat("charAt", 4) + Repeat("dechar", 16);
    WriteFile(File, almost + "dechar ");
    // The probed size ends just before the 17th "dechar", so 16 are seen although the file now
    // holds enough.
    EXPECT_FALSE(SearchFile(File, static_cast<std::int64_t>(almost.size())).Found);
}

TEST_F(DetectorTest, MissingFileOrNegativeSizeGivesFalse) {
    EXPECT_FALSE(SearchFile(Folder.Path("missing.html"), 10).Found);
    WriteFile(File, SingleMarkers + Repeat("charAt", 4) + Repeat("dechar", 17));
    EXPECT_FALSE(SearchFile(File, -1).Found);
}

TEST_F(DetectorTest, FileIsUnchangedAfterTheSearch) {
    // The four "decharAt" use up the "charAt" finds, and the 20 plain "dechar" are more than the
    // 17 needed. The search therefore finds a match and marks its buffer, and none of that may
    // reach the file.
    const std::string bytes = SingleMarkers + Repeat("decharAt", 4) + Repeat("dechar", 20);
    WriteFile(File, bytes);
    fs::TFileIdentity before;
    std::error_code error;
    ASSERT_TRUE(fs::IdentityOfName(File, before, error));
    EXPECT_TRUE(SearchFile(File, static_cast<std::int64_t>(bytes.size())).Found);
    fs::TFileIdentity after;
    ASSERT_TRUE(fs::IdentityOfName(File, after, error));
    EXPECT_EQ(ReadFile(File), bytes);
    // Comparing the bytes alone would miss a file that was rewritten with the same content, so the
    // identity is compared as well.
    EXPECT_TRUE(after == before) << "size and times as they were";
}

TEST(CountProtectedPageMarkersTest, OverwritesOnlyTheCountedFindsInTheBuffer) {
    // One "charAt" and one "dechar" more than are counted, so that exactly one of each should
    // survive.
    std::string bytes = SingleMarkers + Repeat("charAt", 5) + Repeat("dechar", 18);
    // CountProtectedPageMarkers writes into the buffer it searches, so it gets its own copy and
    // the original text stays for the comparison.
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
    int finds = 0;
    EXPECT_TRUE(CountProtectedPageMarkers(buffer.data(), buffer.size(), [&] { ++finds; }));
    EXPECT_EQ(finds, 26);
    const std::string after(buffer.begin(), buffer.end());
    // The first "charAt" left in the buffer stands where the last one stood in the original. This
    // proves both that the earlier four are gone and that no byte was shifted.
    EXPECT_EQ(after.find("charAt"), bytes.rfind("charAt")) << "only the fifth charAt is left";
    EXPECT_EQ(after.find("dechar"), bytes.rfind("dechar")) << "only the eighteenth dechar is left";
    EXPECT_NE(after.find("var html = "), std::string::npos) << "single markers stay";
}

}  // namespace
}  // namespace zor
