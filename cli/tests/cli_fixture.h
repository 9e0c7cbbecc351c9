// SPDX-License-Identifier: MIT
#pragma once
// A temporary folder per test, files in it, and what a protected page written by zor must be.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zor/settings.h"
#include "zor_runner.h"

namespace zor::clitest {

// A UTF-8 name as a path and back (a path's narrow string is the code page's on Windows).
std::filesystem::path FsPath(std::string_view utf8);
std::string Utf8(const std::filesystem::path& path);

class CliTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Paths are relative to the test's folder.
    std::string PathOf(const std::string& name) const;
    void Write(const std::string& name, std::string_view bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Every file below the folder, relative names, sorted.
    std::vector<std::string> Files() const;
    // Every name below `folder` (relative to the test's folder) with its content, a link's target
    // ("-> TARGET") or its kind, links not followed.
    std::map<std::string, std::string> Tree(const std::string& folder) const;

    // zor run in the test's folder.
    TRun Zor(const std::vector<std::string>& args, TRunOptions options = {}) const;
    TRun ZorWithPassword(const std::vector<std::string>& args, const std::string& password) const;

    std::filesystem::path Folder;
};

// A password zxcvbn finds no weakness in: runs that test something else print no warning for it.
inline const std::string GoodPassword = "x3/Kp9-ZqR2mWv8/Lt4c";

// The line, on standard error, that follows a run which protected pages in place beside their backups.
extern const std::string BackupReminder;

// A protect run's standard error without its last line, the summary of what became of the files
// (copy_outputs_test.cpp holds it), for the tests of what comes before it.
std::string BeforeSummary(const std::string& err);

// An ordinary page with bytes of every kind a page may hold.
extern const std::string SamplePage;

// The whole deciphered content of a page (file bytes and add-ons), or a failure.
::testing::AssertionResult DecipheredContent(const std::string& page, const std::string& passwordBytes,
                                             std::string& content);

// The page is exactly what the window's job writes for `original` with `settings`: the same
// script and body around the page's own seed and hex text, and the same add-ons behind the
// file's bytes once deciphered with the settings' password.
::testing::AssertionResult IsPageOf(const std::string& page, const std::string& original,
                                    const TProtectSettings& settings);

}  // namespace zor::clitest
