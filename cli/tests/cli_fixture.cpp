// SPDX-License-Identifier: MIT
#include "cli_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/page_parser.h"
#include "zor/page_writer.h"
#include "zor/text_writer.h"

namespace zor::clitest {

namespace stdfs = std::filesystem;

// Gives every test a temporary folder of its own, runs zor inside it and judges the pages that
// come out. A test puts files in with Write, starts Zor or ZorWithPassword, and looks at the
// result through Read, Files or Tree, with names that are relative to Folder; SetUp must have
// chosen that folder first. DecipheredContent opens a page with the parser and cipher of the zor
// library, and IsPageOf builds on it to compare a whole page with what the library's writer makes
// of the original.
std::string BeforeSummary(const std::string& err) {
    static const std::regex summary(
        "zor: [0-9]+ pages? protected, [0-9]+ files? sealed, [0-9]+ public, [0-9]+ excluded, [0-9]+ refused"
        "(, [0-9]+ removed)?\n$");
    // The search starts before the final newline, so it finds the one that ends the line before.
    // In "a\nb\n" it looks from index 2, finds index 1, and the last line starts at 2. A text of a
    // single line gives npos and starts at 0.
    const std::size_t last = err.size() < 2 ? std::string::npos : err.rfind('\n', err.size() - 2);
    const std::size_t start = last == std::string::npos ? 0 : last + 1;
    // A text whose last line is no summary, as after a quiet run, comes back whole, so an
    // unexpected last line still reaches the test's comparison.
    return std::regex_match(err.substr(start), summary) ? err.substr(0, start) : err;
}

const std::string BackupReminder =
    "zor: the unprotected originals are kept beside the pages as NAME.BAK; do not publish them "
    "(use -o DIR to write a copy of the site to publish)\n";

// Built during static initialisation, whose order between source files is not fixed: use it inside
// tests, not to initialise another file's globals.
const std::string SamplePage =
    "<html><head><title>Sample</title></head>\r\n<body><p id=\"t\">Hello, \"world\" &amp; all</p>\r\n"
    "<script>var x = '<\\/b>';</script></body></html>\r\n";

stdfs::path FsPath(std::string_view utf8) {
    return stdfs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Paths are UTF-8 (the narrow string of a path is the code page's on Windows); names relative
// to the test's folder are written with "/", as the tests compare them.
std::string Utf8(const stdfs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
std::string RelativeName(const stdfs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

void CliTest::SetUp() {
    std::random_device random;
    // The loop runs only while Folder is empty. A SetUp called again after TearDown keeps the old
    // path and does not create it.
    for (int attempt = 0; attempt < 100 && Folder.empty(); ++attempt) {
        const stdfs::path candidate = stdfs::temp_directory_path() / ("zor-cli-" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a name in use by
        // another run is never taken over; another number is tried instead.
        if (stdfs::create_directory(candidate)) Folder = candidate;
    }
    ASSERT_FALSE(Folder.empty()) << "no temporary folder";
}

void CliTest::TearDown() {
    std::error_code ignored;
    // The top folder comes first: a test may have taken away the rights needed to list it, and the
    // walk below starts there.
    stdfs::permissions(Folder, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    // Windows removes no read-only file: a test may have left one.
    for (auto entry = stdfs::recursive_directory_iterator(Folder, ignored);
         entry != stdfs::recursive_directory_iterator(); entry.increment(ignored)) {
        // Setting permissions follows links, which could change a file outside the test's folder,
        // so links are passed over. A subfolder gets its rights back before the walk steps into
        // it, since that happens only at the next increment.
        if (!entry->is_symlink(ignored))
            stdfs::permissions(entry->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    }
    stdfs::remove_all(Folder, ignored);
}

std::string CliTest::PathOf(const std::string& name) const { return Utf8(Folder / FsPath(name)); }

void CliTest::Write(const std::string& name, std::string_view bytes) const {
    stdfs::create_directories((Folder / FsPath(name)).parent_path());
    // Binary mode keeps line ends as given. The stream is a temporary that closes at the end of
    // the statement, so the bytes are written out before a following zor run opens the file.
    std::ofstream(Folder / FsPath(name), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string CliTest::Read(const std::string& name) const {
    std::ifstream in(Folder / FsPath(name), std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened reads as an empty string; use Exists where a missing file must
    // be told from an empty one.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Links are followed, so a dangling link counts as missing.
bool CliTest::Exists(const std::string& name) const { return stdfs::exists(Folder / FsPath(name)); }

std::vector<std::string> CliTest::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(Folder)) {
        // This test follows links too: a link to a regular file is listed, while folders and
        // dangling links are not.
        if (entry.is_regular_file()) names.push_back(RelativeName(entry.path().lexically_relative(Folder)));
    }
    // A directory walk has no set order, and the tests compare with lists written out in order.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> CliTest::Tree(const std::string& folder) const {
    std::map<std::string, std::string> names;
    const stdfs::path root = Folder / FsPath(folder);
    std::error_code error;
    // Errors end the walk instead of throwing, so a folder that does not exist gives an empty map.
    for (auto walk = stdfs::recursive_directory_iterator(root, error);
         !error && walk != stdfs::recursive_directory_iterator(); walk.increment(error)) {
        const std::string name = RelativeName(walk->path().lexically_relative(root));
        const stdfs::file_status status = walk->symlink_status();
        if (stdfs::is_symlink(status)) {
            names[name] = "-> " + RelativeName(stdfs::read_symlink(walk->path()));
        } else if (stdfs::is_regular_file(status)) {
            // Names in the map are relative to `folder`, but Read wants them from the test's
            // folder: "css/style.css" below "site" is read as "site/css/style.css".
            names[name] = Read(folder.empty() ? name : (folder + "/").append(name));
        } else {
            names[name] = stdfs::is_directory(status) ? "(folder)" : "(other)";
        }
    }
    return names;
}

TRun CliTest::Zor(const std::vector<std::string>& args, TRunOptions options) const {
    // A Folder set by the caller is replaced; options is a copy, so the caller's own stays as it
    // was.
    options.Folder = Utf8(Folder);
    return RunZor(args, options);
}

TRun CliTest::ZorWithPassword(const std::vector<std::string>& args, const std::string& password) const {
    TRunOptions options;
    // The password goes through the environment, so zor has no need to ask for it on a terminal.
    options.Variables["ZOR_PASSWORD"] = password;
    return Zor(args, options);
}

namespace {

std::uint8_t HexPair(const std::string& hex, std::size_t at) {
    // Reads the two hex digits at `at` as one byte: "a3" gives 10 * 16 + 3 = 163.
    return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16));
}

TKey SeedOf(const TParsedPage& parsed) {
    TKey seed{};
    // Byte i stands in digits 2i and 2i + 1, so byte 3 comes from digits 6 and 7. Both callers
    // parse the page successfully before they ask for its seed.
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = HexPair(parsed.SeedHex, 2 * i);
    return seed;
}

std::string Enciphered(const TParsedPage& parsed) {
    std::string bytes(parsed.HexText.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(HexPair(parsed.HexText, 2 * i));
    return bytes;
}

}  // namespace

::testing::AssertionResult DecipheredContent(const std::string& page, const std::string& passwordBytes,
                                             std::string& content) {
    TParsedPage parsed;
    std::string message;
    if (!ParseProtectedPage(page, parsed, message)) return ::testing::AssertionFailure() << message;
    const TKey seed = SeedOf(parsed);
    TKey key = seed;
    // A page that is only enciphered has no password in its key: the seed alone opens it, and
    // passwordBytes is then ignored.
    if (!parsed.OnlyCrypt) MixPassword(key, seed, passwordBytes);
    content = Enciphered(parsed);
    // Deciphers in place, so content is already overwritten when the checksum turns out wrong;
    // callers should use it only on success.
    const std::int32_t checksum = DecipherContent(reinterpret_cast<std::uint8_t*>(content.data()), content.size(), key);
    // Nothing before this point judges the password, so a wrong one can show only as a mismatch
    // here.
    if (checksum != parsed.Checksum) return ::testing::AssertionFailure() << "the checksum does not match";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsPageOf(const std::string& page, const std::string& original,
                                    const TProtectSettings& settings) {
    TParsedPage parsed;
    std::string message;
    if (!ParseProtectedPage(page, parsed, message)) return ::testing::AssertionFailure() << message;
    // Compared before the page is rebuilt, so that a wrong mode is reported as such and not as a
    // difference in the script.
    if (parsed.OnlyCrypt != settings.OnlyCrypt) return ::testing::AssertionFailure() << "the page's mode differs";

    // The rebuilt page takes the seed, checksum and enciphered bytes from the page under test, so
    // the comparison below proves only the script and body around them. What the bytes decipher to
    // is checked afterwards.
    const std::string enciphered = Enciphered(parsed);
    const std::string encoding = DecideContentEncoding(original);
    TStringSink sink;
    {
        TBufferedWriter writer(sink);
        StartProtectedPage(writer, encoding);
        FinishProtectedPage(writer, reinterpret_cast<const std::uint8_t*>(enciphered.data()), enciphered.size(),
                            SeedOf(parsed), parsed.Checksum, settings, encoding);
        // The writer buffers, so sink.Text is complete only after the flush.
        writer.Flush();
    }
    if (sink.Text != page) return ::testing::AssertionFailure() << "the page's script or body differs";

    std::string content;
    if (auto deciphered = DecipheredContent(page, settings.Password, content); !deciphered) return deciphered;
    auto expected = std::make_unique<TContentBuffer>();
    // std::copy does no bounds check: the original must fit in a TContentBuffer.
    std::copy(original.begin(), original.end(), expected->begin());
    // The add-ons go directly behind the original's bytes, and the result is the length of both
    // together, or negative when there is no room.
    const std::int32_t length = AppendAddOns(*expected, static_cast<std::int32_t>(original.size()), settings, encoding);
    if (length < 0) return ::testing::AssertionFailure() << "the add-ons do not fit";
    const std::string expectedContent(reinterpret_cast<const char*>(expected->data()),
                                      static_cast<std::size_t>(length));
    if (content != expectedContent) {
        return ::testing::AssertionFailure() << "the content differs:\n  page: " << content.substr(original.size())
                                             << "\n  expected: " << expectedContent.substr(original.size());
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zor::clitest
