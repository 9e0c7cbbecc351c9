// SPDX-License-Identifier: MIT
// zor protect --icon: the owner's image, taken by its bytes, written into each page's head as a
// data: URL; a file that cannot be one is wrong usage, said before any file is written.
#include <cstdint>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "strong_test_support.h"
#include "zor/page_icon.h"
#include "zor/strong_crypto.h"

namespace zor::clitest {
namespace {

using PromptIconTest = CliTest;

const std::string Png = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(40, '\x7F');
const std::string Svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>\n";

std::string DataUrl(const std::string& type, const std::string& bytes) {
    return "data:" + type + ";base64," +
           Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST_F(PromptIconTest, AFileThatCannotBeTheIconIsWrongUsageBeforeAnyFileIsWritten) {
    std::string tooLarge = "GIF89a";
    tooLarge.resize(PageIconMaxBytes + 1, '\0');
    Write("site/page.html", SamplePage);
    Write("text.png", "not a picture\n");
    Write("large.gif", tooLarge);
    Write("page.ico", SamplePage);
    Write("icon.png", Png);
    std::filesystem::create_directory(Folder / "folder.png");
    struct TCase {
        std::vector<std::string> Args;
        const char* Says;  // part of what zor writes on standard error
    };
    const TCase wrong[] = {
        {{"--icon", "missing.png"}, "cannot read the icon file missing.png"},
        {{"--icon", "folder.png"}, "cannot read the icon file folder.png"},
        {{"--icon", "text.png"}, "the icon file text.png is not an icon: a PNG, ICO, GIF, WebP or SVG image"},
        {{"--icon", "page.ico"}, "the icon file page.ico is not an icon"},
        {{"--icon", "large.gif"}, "the icon file large.gif is 65537 bytes; an icon is at most 64 KiB"},
        {{"--icon", "icon.png", "--classic"}, "excludes"},
        {{"--icon", "icon.png", "--only-crypt"}, "excludes"},
    };
    const std::vector<std::string> before = Files();
    for (const TCase& test : wrong) {
        for (const std::vector<std::string>& where :
             {std::vector<std::string>{"site/page.html"}, std::vector<std::string>{"-r", "-o", "copy", "site"}}) {
            SCOPED_TRACE(testing::PrintToString(test.Args) + " " + where.back());
            const TRun run = ZorWithPassword(Args({"protect"}, Args(test.Args, Args(Quick, where))), GoodPassword);
            EXPECT_EQ(run.Status, 2);
            EXPECT_NE(run.Err.find(test.Says), std::string::npos) << run.Err;
            EXPECT_EQ(Files(), before);
            EXPECT_EQ(Read("site/page.html"), SamplePage);
        }
    }
}

TEST_F(PromptIconTest, TheIconIsInlinedAsWhatItsBytesAreAndThePageStillRestores) {
    std::string largest = "GIF87a";
    largest.resize(PageIconMaxBytes, '\x01');
    struct TCase {
        const char* File;
        std::string Bytes;
        const char* Type;
    };
    const TCase cases[] = {
        {"icon.png", Png, "image/png"},
        {"icon.txt", Svg, "image/svg+xml"},  // the name says nothing
        {"largest", largest, "image/gif"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.File);
        Write(test.File, test.Bytes);
        Write("page.html", SamplePage);
        const TRun run =
            ZorWithPassword(Args({"protect", "--no-backup", "--icon", test.File}, Args(Quick, {"page.html"})), "pw");
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string page = Read("page.html");
        EXPECT_NE(page.find("<link rel=\"icon\" href=\"" + DataUrl(test.Type, test.Bytes) + "\">\r\n"),
                  std::string::npos);
        EXPECT_EQ(page.find("href=\"data:,\""), std::string::npos);
        ASSERT_EQ(ZorWithPassword({"restore", "--no-backup", "page.html"}, "pw").Status, 0);
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
    // Without it, the page's own empty icon.
    const TRun run = ZorWithPassword(Args({"protect", "--no-backup"}, Args(Quick, {"page.html"})), "pw");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(Read("page.html").find("<link rel=\"icon\" href=\"data:,\">\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zor::clitest
