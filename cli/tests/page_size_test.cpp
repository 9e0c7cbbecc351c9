// SPDX-License-Identifier: MIT
// How large a file each page format takes: the classic page its content buffer, the strong page a
// content made to the file's size up to its own limit; and a page of ten megabytes through every
// command that writes or opens a strong page.
#include <filesystem>
#include <random>

#include "site_test_support.h"
#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/protect_job.h"
#include "zor/restore.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page.h"
#include "zor/strong_page_parser.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

class PageSizeTest : public SiteTestBase {
public:
    // A page of `size` bytes that ends with its own closing text: lines of markup with bytes of
    // every value in them, so that no stretch of it repeats.
    static std::string LargePage(std::size_t size) {
        const std::string end = "<p id=\"end\">the end of the large page</p></body></html>\n";
        std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n";
        std::mt19937 random(11);
        while (page.size() + end.size() < size) {
            page += "<p>" + std::to_string(page.size()) + " ";
            for (int k = 0; k < 40; ++k) page += static_cast<char>(random() % 256);
            page += "</p>\n";
        }
        page.resize(size - end.size(), 'x');
        return page + end;
    }

    // The page's original, opened with the password as the browser opens it.
    static std::string Opened(const std::string& page, const std::string& password) {
        const TStrongPage parsed = ParsedStrong(page);
        TStrongKeyCache keys;
        TStrongContent plain;
        std::size_t n = 0;
        EXPECT_EQ(OpenStrongPage(parsed, password, keys, plain, n), TStrongOpening::Opened);
        return std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(parsed.Length));
    }
};

TEST_F(PageSizeTest, EachFormatTakesFilesUpToItsLimitAndRefusesTheNextByte) {
    TProtectSettings classic;
    classic.Format = TPageFormat::Classic;
    const std::size_t classicLimit = ContentBufferSize - AddOnsLength(classic);
    struct TCase {
        const char* Name;
        std::vector<std::string> Options;
        std::size_t Size;
        std::string Refusal;  // empty: protected, and restored byte for byte
    };
    const TCase cases[] = {
        {"classic at its limit", {"--classic"}, classicLimit, ""},
        {"classic one byte above", {"--classic"}, classicLimit + 1, TextBigSize},
        {"strong one byte above the classic buffer", {}, ContentBufferSize + 1, ""},
        {"strong with its credit line above the classic buffer", {"--credit"}, ContentBufferSize, ""},
        {"strong one byte above its limit", {}, StrongContentLimit + 1, TextStrongBigSize},
        {"strong at its limit with a credit line", {"--credit"}, StrongContentLimit, TextStrongBigSize},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TearDown();
        SetUp();
        const bool refused = !test.Refusal.empty();
        std::string original;
        if (refused) {
            // Sparse: refused on its size before a byte of it is read.
            Write("page.html", "");
            stdfs::resize_file(FsPath(PathOf("page.html")), test.Size);
        } else {
            original = LargePage(test.Size);
            Write("page.html", original);
        }
        const bool strong = test.Options.empty() || test.Options.front() != "--classic";
        const TRun run =
            ZorWithPassword(Args({"protect", "--no-backup"},
                                 Args(test.Options, Args(strong ? Quick : std::vector<std::string>{}, {"page.html"}))),
                            GoodPassword);
        if (refused) {
            EXPECT_EQ(run.Status, 1);
            // After the warning the quick iteration count brings.
            EXPECT_TRUE(("\n" + BeforeSummary(run.Err)).ends_with("\npage.html: " + test.Refusal + "\n")) << run.Err;
            EXPECT_EQ(stdfs::file_size(FsPath(PathOf("page.html"))), test.Size);
            EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
            continue;
        }
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "page.html: protected\n");
        EXPECT_NE(Read("page.html"), original);
        const TRun restore = ZorWithPassword({"restore", "--no-backup", "page.html"}, GoodPassword);
        ASSERT_EQ(restore.Status, 0) << restore.Err;
        EXPECT_TRUE(Read("page.html") == original) << "not restored byte for byte";
    }
}

TEST_F(PageSizeTest, TenMegabytePageThroughEveryCommandThatWritesOrOpensAStrongPage) {
    const std::string original = LargePage(std::size_t{10} * 1000 * 1000);
    const auto restoresTo = [&](const std::string& name, const std::string& password) {
        Write("check/page.html", Read(name));
        const TRun run = ZorWithPassword({"restore", "--no-backup", "check/page.html"}, password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(Read("check/page.html") == original) << name << " not restored byte for byte";
    };

    // In place.
    Write("page.html", original);
    ASSERT_EQ(ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"page.html"})), FirstPassword).Status, 0);
    EXPECT_GT(Read("page.html").size(), original.size());
    EXPECT_TRUE(Opened(Read("page.html"), FirstPassword) == original);
    EXPECT_EQ(Zor({"check", "--format", "page.html"}).Out, "page.html: stated (strong)\n");
    restoresTo("page.html", FirstPassword);
    ASSERT_EQ(ZorWithPassword({"restore", "--no-backup", "page.html"}, FirstPassword).Status, 0);
    EXPECT_TRUE(Read("page.html") == original);

    // Into a copy of the tree, for a site whose access then changes: every change seals the page again.
    Write("src/big.html", original);
    const TRun copy = ZorWithPassword(
        Args({"protect", "-q", "-r", "--site", "site.zor"}, Args(Quick, {"src", "-o", "site"})), FirstPassword);
    ASSERT_EQ(copy.Status, 0) << copy.Err;
    EXPECT_TRUE(Read("src/big.html") == original);
    EXPECT_TRUE(Opened(Read("site/big.html"), FirstPassword) == original);
    restoresTo("site/big.html", FirstPassword);

    Write("new-password.txt", SecondPassword + "\n");
    const TRun add = ZorWithPassword(
        {"access", "add", "-q", "--site", "site.zor", "--new-password-file", "new-password.txt", "site"},
        FirstPassword);
    ASSERT_EQ(add.Status, 0) << add.Err;
    restoresTo("site/big.html", SecondPassword);
    const TRun rotate = ZorWithPassword({"access", "rotate", "-q", "--site", "site.zor", "site"}, FirstPassword);
    ASSERT_EQ(rotate.Status, 0) << rotate.Err;
    restoresTo("site/big.html", FirstPassword);
    restoresTo("site/big.html", SecondPassword);
}

}  // namespace
}  // namespace zor::clitest
