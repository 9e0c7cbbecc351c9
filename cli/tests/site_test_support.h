// SPDX-License-Identifier: MIT
#pragma once
// What the tests of a site's key slots share: a site of small pages protected with a site file,
// its pages' slots against the site file's, and a page restored with a password.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "strong_test_support.h"
#include "zor/site_access.h"
#include "zor/site_file.h"
#include "zor/strong_page_parser.h"

namespace zor::clitest {

inline const std::string FirstPassword = "t7/Hq2-Lw9Rk/Vb4nZc8";
inline const std::string SecondPassword = "Mf3-Xp8/Ks6Qd2-Wn9Tg";
inline const std::string ThirdPassword = "Rj5/Ne7-Bv2Lc9/Pz4Hy";

// The slots as a page's header carries them: the site file's without their labels.
inline std::vector<TKeySlot> Unlabelled(std::vector<TKeySlot> slots) {
    for (TKeySlot& slot : slots) slot.Label.clear();
    return slots;
}

// A page an earlier release wrote (engine/tests/fixtures), read as it is named.
inline std::string Fixture(const std::string& name) {
    std::ifstream in(FsPath(std::string(ZOR_TEST_FIXTURES) + "/" + name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

class SiteTestBase : public CliTest {
public:
    // `count` small pages below site/ in three folders, protected for the site of site.zor with
    // FirstPassword; Originals holds each page's bytes by name.
    void MakeSite(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            const std::string name = "site/" + std::string(1, static_cast<char>('a' + i % 3)) + "/page" +
                                     std::to_string(1000 + i).substr(1) + ".html";
            const std::string page = "<html><body>\r\n<p>page " + std::to_string(i) + " \xc3\xa4</p>\n</body></html>\n";
            Write(name, page);
            Originals[name] = page;
        }
        const TRun run = ZorWithPassword(
            Args({"protect", "-q", "--no-backup", "-r", "--site", "site.zor"}, Args(Quick, {"site"})), FirstPassword);
        ASSERT_EQ(run.Status, 0) << run.Err;
    }

    TSiteAccess SiteAccess() const {
        TSiteFile site;
        std::string problem;
        EXPECT_TRUE(ParseSiteFile(Read("site.zor"), site, problem)) << problem;
        return site.Access;
    }

    // Every page of the site carries the site file's key id and slots.
    void ExpectPagesCarrySiteFile() const {
        const TSiteAccess site = SiteAccess();
        for (const auto& [name, original] : Originals) {
            const TStrongPage page = ParsedStrong(Read(name));
            EXPECT_EQ(page.KeyId, site.KeyId) << name;
            EXPECT_EQ(page.Slots, Unlabelled(site.Slots)) << name;
        }
    }

    // The page, copied aside, restores to its original with the password, byte for byte; or,
    // with `opens` false, the password opens nothing.
    void ExpectRestores(const std::string& name, const std::string& password, bool opens = true) const {
        Write("check/page.html", Read(name));
        const TRun run = ZorWithPassword({"restore", "--no-backup", "check/page.html"}, password);
        if (opens) {
            EXPECT_EQ(run.Status, 0) << name << ": " << run.Err;
            EXPECT_EQ(Read("check/page.html"), Originals.at(name)) << name;
        } else {
            EXPECT_EQ(run.Status, 1) << name << " opened with a withdrawn password";
        }
    }

    // Every page of the site, copied aside, restores to its original with the password.
    void ExpectAllRestore(const std::string& password) const {
        namespace stdfs = std::filesystem;
        stdfs::remove_all(Folder / "copy");
        stdfs::copy(Folder / "site", Folder / "copy", stdfs::copy_options::recursive);
        const TRun run = ZorWithPassword({"restore", "-q", "-r", "--no-backup", "copy"}, password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        for (const auto& [name, original] : Originals) EXPECT_EQ(Read("copy" + name.substr(4)), original) << name;
        stdfs::remove_all(Folder / "copy");
    }

    // "NAME: re-sealed" for every page of the site, in the order of their names.
    std::string ResealedLines() const {
        std::string lines;
        for (const auto& entry : Originals) lines += entry.first + ": re-sealed\n";
        return lines;
    }

    std::map<std::string, std::string> Originals;
};

}  // namespace zor::clitest
