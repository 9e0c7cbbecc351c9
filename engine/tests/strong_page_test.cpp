// SPDX-License-Identifier: MIT
// The strong page: round trips, the refusal of every change to what is sealed or bound, one
// key for a batch with a nonce per page, the job, and the detector telling the formats apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "file_test_support.h"
#include "zor/addons.h"
#include "zor/detector.h"
#include "zor/page_icon.h"
#include "zor/page_parser.h"
#include "zor/page_writer.h"
#include "zor/prompt_language.h"
#include "zor/protect_job.h"
#include "zor/restore.h"
#include "zor/site_access.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_writer.h"
#include "zor/text_writer.h"

namespace zor {
namespace {

using testing::ReadFile;
using testing::SampleBytes;
using testing::TTempFolder;
using testing::WriteFile;

// Few iterations keep the tests quick; the page carries the count, so nothing else changes.
constexpr std::uint32_t TestIterations = 1000;
const std::string SamplePage = "<html><head><title>t</title></head><body><p>Hello</p></body></html>";

struct TStrongSettings {
    explicit TStrongSettings(std::string_view password, std::uint32_t iterations = TestIterations)
        : Key(DeriveStrongKey(password, iterations)) {
        Settings.Password = std::string(password);
        Settings.Format = TPageFormat::Strong;
        Settings.StrongSite = NewSite(Key, "password");
    }
    const TStrongKeyBytes& SiteKey() const { return Settings.StrongSite->SiteKey; }
    TStrongKey Key;  // the password's: its slot's key, and what versions 1 to 4 seal under
    TProtectSettings Settings;
};

TRestoreOutcome Restore(std::string_view page, std::string_view password, std::string& original) {
    return RestoreFromPage(page, password, original);
}

// The check does not stop the test, since an ASSERT cannot stand in a function that returns a
// value. After a failure the caller gets whatever the restore left in original, and its own
// comparison fails as well.
std::string Restored(std::string_view page, std::string_view password) {
    std::string original;
    const TRestoreOutcome outcome = Restore(page, password, original);
    EXPECT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
    return original;
}

// For pages that must parse. A failure is reported with the parser's message and the test goes on
// with what the parser left in the result.
TStrongPage Parsed(std::string_view page) {
    TStrongPage parsed;
    std::string message;
    EXPECT_TRUE(ParseStrongPage(page, parsed, message)) << message;
    return parsed;
}

// Takes the text by value because the detector wants a pointer to bytes it may write; the caller's
// page stays as it is. The empty callback means that finds are not reported.
TDetectedFormat Detected(std::string text) {
    return DetectProtectedPage(reinterpret_cast<std::uint8_t*>(text.data()), text.size(), {});
}

// Where the sealed text stands: in its data blocks (version 3 on; one block in 3, pieces from 4)
// or its string literal; the header in a data block of its own (5) or a string literal.
constexpr std::string_view BlockTag = "<script type=\"text/plain\" id=\"zor-sealed\">";
constexpr std::string_view PieceBreak = "</script><script type=\"text/plain\">";
constexpr std::string_view BlockEnd = "</script>\r\n<script>\r\n";
constexpr std::string_view Literal = "var zorSealed = \"";
constexpr std::string_view HeaderBlock = "<script type=\"text/plain\" id=\"zor-header\">";
constexpr std::string_view HeaderLine = "var zorStrong = \"";
constexpr std::string_view BlockEnd5 = "</script>\r\n";

bool HasHeaderBlock(const std::string& page) { return page.find(HeaderBlock) != std::string::npos; }

// Gives the index of the first Base64 character. The data block is looked for first, then the
// literal; the page must hold one of them, for without either the sum would wrap round to a
// meaningless index.
std::size_t SealedStart(const std::string& page) {
    const std::size_t block = page.find(BlockTag);
    return block != std::string::npos ? block + BlockTag.size() : page.find(Literal) + Literal.size();
}

std::size_t SealedEnd(const std::string& page) {
    const std::size_t start = SealedStart(page);
    if (HasHeaderBlock(page)) return page.find(BlockEnd5, start);
    return page.find(BlockTag) != std::string::npos ? page.find(BlockEnd, start) : page.find('"', start);
}

// Just after what closes the sealed text.
std::size_t AfterSealed(const std::string& page) {
    const std::size_t end = SealedEnd(page);
    if (HasHeaderBlock(page)) return end + BlockEnd5.size();
    return end + (page[end] == '<' ? BlockEnd.size() : 4);
}

std::size_t Occurrences(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// The header's line or block and the sealed text with what closes it.
std::string PairOf(const std::string& page) {
    const std::size_t start = HasHeaderBlock(page) ? page.find(HeaderBlock) : page.find(HeaderLine);
    return page.substr(start, AfterSealed(page) - start);
}

// The page as an earlier version wrote it, from the page this one writes: the header in a
// string literal of the script before the sealed text's data blocks (4), one data block (3) or
// a string literal (1 and 2); sealed under the password's key; version 1 with a header without
// the remember and length fields, and the trailer as the one mark of the original's end.
std::string AsOlderVersion(const std::string& page, const TStrongSettings& strong, std::uint32_t version) {
    const TStrongPage parsed = Parsed(page);
    TStrongContent plain;
    std::size_t n = 0;
    EXPECT_TRUE(OpenStrongPage(parsed, strong.SiteKey(), plain, n));
    TStrongPage old = parsed;
    old.Version = version;
    old.Slots.clear();
    const std::string header = StrongHeader(old);
    std::string sealed(n + sizeof(TStrongTag), '\0');
    TStrongTag tag{};
    AesGcmSeal(strong.Key.Key, old.Nonce, header, plain.data(), n, reinterpret_cast<std::uint8_t*>(sealed.data()), tag);
    std::copy(tag.begin(), tag.end(), sealed.begin() + static_cast<std::ptrdiff_t>(n));
    std::string text = Base64Encode(reinterpret_cast<const std::uint8_t*>(sealed.data()), sealed.size());
    if (version == 4) {
        TStringSink pieces;
        TBufferedWriter out(pieces);
        WriteSealedText(out, reinterpret_cast<const std::uint8_t*>(sealed.data()), n, tag);
        out.Flush();
        text = pieces.Text;
    }
    // The header's script where version 5's header block stands; up to version 2 the unlocking
    // script goes on in the same element, later in one of its own after the sealed text's.
    constexpr std::string_view ScriptStart = "<script>\r\n";
    const std::size_t unlocking = AfterSealed(page);
    EXPECT_EQ(page.substr(unlocking, ScriptStart.size()), ScriptStart);
    std::string rest = page.substr(unlocking);
    if (version >= 3) {
        text = "\";\r\n</script>\r\n" + std::string(BlockTag) + text + std::string(BlockEnd5);
    } else {
        text = "\";\r\n" + std::string(Literal) + text + "\";\r\n";
        rest.erase(0, ScriptStart.size());
    }
    const std::size_t start = page.find(HeaderBlock);
    return page.substr(0, start) + std::string(ScriptStart) + std::string(HeaderLine) + header + text + rest;
}

TEST(StrongPage, RoundTripsRandomContentsAndPasswords) {
    std::mt19937 random(7);
    const std::string passwords[] = {"p", "pässwörd", "\xF0\x9F\x94\x91 key", std::string(200, 'x'), "  ", "密码"};
    for (const std::string& password : passwords) {
        TStrongSettings strong(password);
        for (const std::size_t size :
             {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}, std::size_t{70000}}) {
            const std::string content = SampleBytes(size, static_cast<unsigned>(random()));
            EXPECT_EQ(Restored(ProtectToString(content, strong.Settings), password), content) << password << size;
        }
    }
}

TEST(StrongPage, ContentBeyondTheClassicBufferRoundTrips) {
    TStrongSettings strong("pw");
    strong.Settings.CreditLine = true;
    const std::string content = SampleBytes(ContentBufferSize + 1, 3);
    const std::string page = ProtectToString(content, strong.Settings);
    EXPECT_EQ(Restored(page, "pw"), content);
    EXPECT_EQ(Parsed(page).Length, content.size());
}

TEST(StrongPage, SealsTheContentWithTheAddOnsTheClassicPageAppends) {
    TStrongSettings strong("pw");
    TProtectSettings& settings = strong.Settings;
    settings.Fullscreen = settings.InsertComments = settings.DisableRightButton = settings.DisableTextSelection = true;
    settings.ViewTimer = true;
    settings.CommentsText = "a\r\nb";
    const TStrongPage page = Parsed(ProtectToString(SamplePage, settings));
    TStrongContent plain;
    std::size_t n = 0;
    ASSERT_TRUE(OpenStrongPage(page, strong.SiteKey(), plain, n));

    auto expected = std::make_unique<TContentBuffer>();
    std::copy(SamplePage.begin(), SamplePage.end(), expected->begin());
    const auto length = AppendAddOns(*expected, static_cast<std::int32_t>(SamplePage.size()), settings);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n)),
              std::string(expected->begin(), expected->begin() + length));
}

TEST(StrongPage, WrongPasswordsAreRefused) {
    const std::string page = ProtectToString(SamplePage, TStrongSettings("pässwörd").Settings);
    // The classic page numbers every non-ASCII character alike; the strong key uses the bytes.
    for (const std::string_view wrong : {"pøsswérd", "passwort", "", "pässwörd ", "PÄSSWÖRD"}) {
        // Starts out filled, so the check for empty below shows that a refused restore clears it.
        std::string original = "x";
        const TRestoreOutcome outcome = Restore(page, wrong, original);
        EXPECT_EQ(outcome.Kind, TRestoreKind::WrongPassword) << wrong;
        EXPECT_NE(outcome.Message.find("wrong password"), std::string::npos);
        EXPECT_TRUE(original.empty());
    }
}

// Rewrites the page with one field changed, the rest exactly as written.
std::string WithPageChanged(const std::string& page, const std::function<void(TStrongPage&)>& change) {
    // The changed fields go back into the text without sealing again: the tag is still the one
    // made for the old header and ciphertext. That is what makes a change show when the page is
    // opened.
    const TStrongPage before = Parsed(page);
    TStrongPage after = before;
    change(after);
    std::string text = page;
    const std::string header = StrongHeader(after);
    text.replace(text.find(before.Header), before.Header.size(), header);
    // Encoding the parsed bytes again gives the very text in the page, because the reader takes
    // just one spelling of Base64. This is how the old sealed text is found.
    const std::string sealedBefore =
        Base64Encode(reinterpret_cast<const std::uint8_t*>(before.Sealed.data()), before.Sealed.size());
    const std::string sealedAfter =
        Base64Encode(reinterpret_cast<const std::uint8_t*>(after.Sealed.data()), after.Sealed.size());
    // The two texts may differ in length, as when a byte is erased; replace moves the rest of the
    // page along.
    text.replace(text.find(sealedBefore), sealedBefore.size(), sealedAfter);
    return text;
}

TEST(StrongPage, AFlippedBitAnywhereInWhatIsSealedOrBoundIsRefused) {
    const std::string page = ProtectToString(SamplePage, TStrongSettings("pw").Settings);
    const std::size_t tagAt = Parsed(page).Sealed.size() - sizeof(TStrongTag);
    const std::pair<const char*, std::function<void(TStrongPage&)>> changes[] = {
        {"first ciphertext byte", [](TStrongPage& p) { p.Sealed[0] ^= 1; }},
        {"last ciphertext byte",
         [&](TStrongPage& p) { p.Sealed[tagAt - 1] = static_cast<char>(p.Sealed[tagAt - 1] ^ 0x40); }},
        {"tag", [&](TStrongPage& p) { p.Sealed[tagAt + 5] ^= 4; }},
        {"nonce", [](TStrongPage& p) { p.Nonce[11] ^= 1; }},
        {"salt", [](TStrongPage& p) { p.Salt[0] ^= 0x10; }},
        {"iterations", [](TStrongPage& p) { p.Iterations ^= 1; }},
        {"version", [](TStrongPage& p) { p.Version ^= 2; }},
        {"remember off", [](TStrongPage& p) { p.Remember = TRememberMode::Off; }},
        {"remember for days",
         [](TStrongPage& p) {
             p.Remember = TRememberMode::Days;
             p.RememberDays = 7;
         }},
        {"length one shorter", [](TStrongPage& p) { --p.Length; }},
        {"length one longer", [](TStrongPage& p) { ++p.Length; }},
        {"ciphertext shortened", [&](TStrongPage& p) { p.Sealed.erase(tagAt - 1, 1); }},
    };
    for (const auto& [what, change] : changes) {
        std::string original = "x";
        const TRestoreOutcome outcome = Restore(WithPageChanged(page, change), "pw", original);
        EXPECT_NE(outcome.Kind, TRestoreKind::Restored) << what;
        EXPECT_FALSE(outcome.Message.empty()) << what;
        EXPECT_TRUE(original.empty()) << what;
    }
}

TEST(StrongPage, AHeaderNotSpelledAsWrittenIsRefused) {
    const std::string page = ProtectToString(SamplePage, TStrongSettings("pw").Settings);
    const std::string header = Parsed(page).Header;
    const std::string iterations = ":" + std::to_string(TestIterations) + ":";
    const std::pair<std::string, std::string> edits[] = {
        {iterations, ":0" + iterations.substr(1)},  // a leading zero
        {iterations, ":+" + iterations.substr(1)},  // a sign
        {iterations, ":99999999999:"},              // beyond 32 bits
        {iterations, ":10000001:"},                 // beyond the most a page may ask
        {"zor-strong:", "zor-strong::"},            // a field too many
        {"zor-strong:5:", "zor-strong:"},           // a field too few
        {"zor-strong:5:", "zor-strong:1:"},         // version 1 with version 5's fields
        {"zor-strong:5:", "zor-strong:4:"},         // version 4 with version 5's fields
        {"zor-strong:5:", "zor-strong:6:"},         // a version to come
        {":p.0.", ":p.1."},                         // a password slot that expires
        {":p.0.", ":l.00."},                        // an expiry with a leading zero
        {":p.0.", ":x.0."},                         // a slot of no kind
        {":p.0.", ":p..0."},                        // a slot field too many
        {":session:", ":Session:"},                 // remember: one spelling
        {":session:", ":0:"},                       // remember: no days
        {":session:", ":366:"},                     // remember: beyond a year
        {":session:", ":030:"},                     // remember: a leading zero
        {":session:", ":session:0"},                // length: a leading zero
        {":session:", ":session:+"},                // length: a sign
        {":session:", ":session::"},                // length: empty
    };
    for (const auto& [from, to] : edits) {
        std::string changed = header;
        changed.replace(changed.find(from), from.size(), to);
        std::string text = page;
        text.replace(text.find(header), header.size(), changed);
        TStrongPage parsed;
        std::string message;
        EXPECT_FALSE(ParseStrongPage(text, parsed, message)) << changed;
        EXPECT_FALSE(message.empty());
        std::string original;
        EXPECT_EQ(Restore(text, "pw", original).Kind, TRestoreKind::NotAPage) << changed;
    }
}

TEST(StrongPage, EveryTruncationIsRefusedWithAMessage) {
    TStrongSettings strong("pw");
    const std::string page = ProtectToString("<p>x</p>", strong.Settings);
    for (const std::string& written : {page, AsOlderVersion(page, strong, 4), AsOlderVersion(page, strong, 2)}) {
        const std::size_t last = AfterSealed(written) - 1;
        for (std::size_t length = 0; length <= last; ++length) {
            std::string original;
            const TRestoreOutcome outcome = Restore(written.substr(0, length), "pw", original);
            EXPECT_NE(outcome.Kind, TRestoreKind::Restored) << length;
            EXPECT_FALSE(outcome.Message.empty()) << length;
        }
        EXPECT_EQ(Restored(written, "pw"), "<p>x</p>");
    }
}

TEST(StrongPage, OneKeyForABatchSharesTheSaltAndDrawsANonceForEachPage) {
    TStrongSettings strong("pw");
    const TStrongPage first = Parsed(ProtectToString(SamplePage, strong.Settings));
    const TStrongPage second = Parsed(ProtectToString(SamplePage, strong.Settings));
    // The salt comes with the key and not from the writer. It has to: the reader derives the key
    // from the salt in the page, and another salt there would give a key that does not open it.
    EXPECT_EQ(first.Salt, strong.Key.Salt);
    EXPECT_EQ(second.Salt, first.Salt);
    // AES-GCM must not use a nonce twice with one key, or the two ciphertexts give away the XOR of
    // their plaintexts. As a batch shares its key, the nonce has to change from page to page.
    EXPECT_NE(second.Nonce, first.Nonce);
    EXPECT_NE(second.Sealed, first.Sealed);
    // A new derivation draws a new salt.
    EXPECT_NE(DeriveStrongKey("pw", TestIterations).Salt, strong.Key.Salt);
}

TEST(StrongPage, EveryVersionIsParsedDetectedAndRestoredByteForByte) {
    const std::string content =
        "<html><body>\r\nline\nGr\xC3\xBC\xC3\x9F"
        "e</body></html>\n";
    TStrongSettings credited("pw");
    TStrongSettings bare("pw");
    bare.Settings.CreditLine = false;
    bare.Settings.Remember = TRememberMode::Days;
    bare.Settings.RememberDays = 365;
    TStrongSettings off("pw");
    off.Settings.Remember = TRememberMode::Off;
    off.Settings.CreditLine = false;
    // Sealed in 4 pieces of 64 K characters and a short last one.
    const std::string large = SampleBytes(200000, 11);
    struct TCase {
        const char* Name;
        std::string Page;
        std::uint32_t Version;
        TRememberMode Remember;
        std::uint32_t Days;
        std::string HeaderEnd;
    };
    const TCase cases[] = {
        {"version 1", AsOlderVersion(ProtectToString(content, credited.Settings), credited, 1), 1, TRememberMode::Off,
         0, ""},
        {"version 2, credit, session", AsOlderVersion(ProtectToString(content, credited.Settings), credited, 2), 2,
         TRememberMode::Session, 0, ":session:" + std::to_string(content.size())},
        {"version 2, no credit, a year", AsOlderVersion(ProtectToString(content, bare.Settings), bare, 2), 2,
         TRememberMode::Days, 365, ":365:" + std::to_string(content.size())},
        {"version 2, no credit, off", AsOlderVersion(ProtectToString(content, off.Settings), off, 2), 2,
         TRememberMode::Off, 0, ":off:" + std::to_string(content.size())},
        {"version 3, credit, session", AsOlderVersion(ProtectToString(content, credited.Settings), credited, 3), 3,
         TRememberMode::Session, 0, ":session:" + std::to_string(content.size())},
        {"version 3, no credit, off", AsOlderVersion(ProtectToString(content, off.Settings), off, 3), 3,
         TRememberMode::Off, 0, ":off:" + std::to_string(content.size())},
        {"version 3, large", AsOlderVersion(ProtectToString(large, credited.Settings), credited, 3), 3,
         TRememberMode::Session, 0, ":session:" + std::to_string(large.size())},
        {"version 4, credit, session", AsOlderVersion(ProtectToString(content, credited.Settings), credited, 4), 4,
         TRememberMode::Session, 0, ":session:" + std::to_string(content.size())},
        {"version 4, no credit, a year", AsOlderVersion(ProtectToString(content, bare.Settings), bare, 4), 4,
         TRememberMode::Days, 365, ":365:" + std::to_string(content.size())},
        {"version 4, no credit, off", AsOlderVersion(ProtectToString(content, off.Settings), off, 4), 4,
         TRememberMode::Off, 0, ":off:" + std::to_string(content.size())},
        {"version 4, large", AsOlderVersion(ProtectToString(large, credited.Settings), credited, 4), 4,
         TRememberMode::Session, 0, ":session:" + std::to_string(large.size())},
        {"version 5, credit, session", ProtectToString(content, credited.Settings), 5, TRememberMode::Session, 0,
         ":session:" + std::to_string(content.size()) + ":"},
        {"version 5, no credit, a year", ProtectToString(content, bare.Settings), 5, TRememberMode::Days, 365,
         ":365:" + std::to_string(content.size()) + ":"},
        {"version 5, no credit, off", ProtectToString(content, off.Settings), 5, TRememberMode::Off, 0,
         ":off:" + std::to_string(content.size()) + ":"},
        {"version 5, large", ProtectToString(large, credited.Settings), 5, TRememberMode::Session, 0,
         ":session:" + std::to_string(large.size()) + ":"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string& original = std::string_view(c.Name).ends_with("large") ? large : content;
        const TStrongPage parsed = Parsed(c.Page);
        EXPECT_EQ(parsed.Version, c.Version);
        EXPECT_EQ(parsed.Remember, c.Remember);
        EXPECT_EQ(parsed.RememberDays, c.Days);
        EXPECT_EQ(parsed.Length, c.Version == 1 ? 0U : original.size());
        EXPECT_EQ(parsed.Header.substr(0, 13), "zor-strong:" + std::to_string(c.Version) + ":");
        if (!c.HeaderEnd.empty() && c.Version < 5) {
            EXPECT_TRUE(parsed.Header.ends_with(c.HeaderEnd)) << parsed.Header;
        }
        if (c.Version >= 5) {
            EXPECT_NE(parsed.Header.find(c.HeaderEnd), std::string::npos) << parsed.Header;
            EXPECT_EQ(parsed.Slots.size(), 1U);
        }
        EXPECT_EQ(std::count(parsed.Header.begin(), parsed.Header.end(), ':'), c.Version == 1  ? 4
                                                                               : c.Version < 5 ? 6
                                                                                               : 8);
        EXPECT_EQ(Detected(c.Page), TDetectedFormat::Strong);
        EXPECT_EQ(Restored(c.Page, "pw"), original);
        // Each version carries its header and sealed text in its own way, and only so.
        const bool block = c.Page.find(BlockTag) != std::string::npos;
        EXPECT_EQ(block, c.Version >= 3);
        EXPECT_EQ(c.Page.find(Literal) != std::string::npos, !block);
        EXPECT_EQ(HasHeaderBlock(c.Page), c.Version >= 5);
        EXPECT_EQ(c.Page.find(HeaderLine) != std::string::npos, c.Version < 5);
        EXPECT_EQ(Occurrences(c.Page, PieceBreak), c.Version >= 4 && &original == &large ? 4U : 0U);
    }
}

TEST(StrongPage, WithoutTheCreditLineTheAddOnsFollowTheOriginalAndRestoreCutsThemExactly) {
    TStrongSettings strong("pw");
    TProtectSettings& settings = strong.Settings;
    settings.CreditLine = false;
    settings.Fullscreen = settings.InsertComments = settings.DisableRightButton = settings.DisableTextSelection = true;
    settings.ViewTimer = true;
    settings.CommentsText = "a\r\nb";
    // Even an original that holds the trailer's own text restores: the length marks its end.
    const std::string content = SamplePage + std::string(TrailerHead) + "x";
    for (const bool credit : {false, true}) {
        SCOPED_TRACE(credit);
        settings.CreditLine = credit;
        const std::string page = ProtectToString(content, settings);
        const TStrongPage parsed = Parsed(page);
        TStrongContent plain;
        std::size_t n = 0;
        ASSERT_TRUE(OpenStrongPage(parsed, strong.SiteKey(), plain, n));
        const std::string sealed(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(sealed.find("powered by Zor-html") != std::string::npos, credit);
        EXPECT_EQ(sealed.size(), content.size() + AddOnsLength(settings));
        // The owner's words stand in an attribute, which the comments' fixed script reads.
        EXPECT_NE(sealed.find("data-text=\"a\r\nb\"", content.size()), std::string::npos);
        EXPECT_EQ(Restored(page, "pw"), content);
    }
    // The classic page always carries it: its restore finds the original's end by it.
    TProtectSettings classic;
    classic.Password = "pw";
    classic.CreditLine = false;
    EXPECT_EQ(AddOnsLength(classic), TrailerHead.size() + PublisherHomePage.size() + TrailerTail.size());
}

TEST(StrongPage, WritesTheRememberChoiceAndOffersTheBoxOnlyForDays) {
    const std::pair<std::string_view, TRememberMode> choices[] = {{"off", TRememberMode::Off},
                                                                  {"session", TRememberMode::Session},
                                                                  {"1", TRememberMode::Days},
                                                                  {"365", TRememberMode::Days}};
    for (const auto& [text, mode] : choices) {
        SCOPED_TRACE(text);
        TRememberMode read = TRememberMode::Off;
        std::uint32_t days = 0;
        ASSERT_TRUE(ReadRememberChoice(text, read, days));
        EXPECT_EQ(read, mode);
        EXPECT_EQ(RememberField(read, days), text);
        TStrongSettings strong("pw");
        strong.Settings.Remember = read;
        strong.Settings.RememberDays = days;
        const std::string page = ProtectToString(SamplePage, strong.Settings);
        EXPECT_EQ(page.find("id=\"zor-remember\"") != std::string::npos, mode == TRememberMode::Days);
        EXPECT_NE(page.find("data-link=\"" + HtmlText(EnglishPrompt().Text(TPromptText::Link)) + "\""),
                  std::string::npos);
        EXPECT_EQ(Restored(page, "pw"), SamplePage);
    }
    for (const std::string_view wrong : {"", "0", "366", "030", "+5", "Session", "OFF", "7d", " 7", "4294967303"}) {
        TRememberMode read = TRememberMode::Session;
        std::uint32_t days = 9;
        EXPECT_FALSE(ReadRememberChoice(wrong, read, days)) << wrong;
        EXPECT_EQ(read, TRememberMode::Session);
        EXPECT_EQ(days, 9U);
    }
    TStrongSettings tooLong("pw");
    tooLong.Settings.Remember = TRememberMode::Days;
    tooLong.Settings.RememberDays = 366;
    EXPECT_THROW(ProtectToString(SamplePage, tooLong.Settings), std::invalid_argument);
}

TEST(StrongPage, CarriesItsIterationCount) {
    // A count other than TestIterations: the restore is not told it and must take it from the
    // page, or it would derive the wrong key.
    const std::string page = ProtectToString(SamplePage, TStrongSettings("pw", 1234).Settings);
    EXPECT_EQ(Parsed(page).Iterations, 1234u);
    EXPECT_EQ(Restored(page, "pw"), SamplePage);
}

TEST(StrongPage, OnlyCryptStaysClassic) {
    TStrongSettings strong("pw");
    // OnlyCrypt outweighs the Strong format and the key already in the settings; the writer falls
    // back to the classic page.
    strong.Settings.OnlyCrypt = true;
    EXPECT_FALSE(UsesStrongPage(strong.Settings));
    const std::string page = ProtectToString(SamplePage, strong.Settings);
    EXPECT_TRUE(PageIsOnlyCrypt(page));
}

TEST(StrongPage, HoldsNoClassicMarkerAndTheDetectorTellsTheFormatsApart) {
    TStrongSettings strong("pw");
    strong.Settings.NewWindow = true;
    std::string page = ProtectToString(SamplePage, strong.Settings);
    for (const std::string_view marker :
         {"var html = ", "var zzzz = ", "var deci = ", "(csum !=", "^saveCh;", "charAt", "dechar", "cryptPSW"}) {
        EXPECT_EQ(page.find(marker), std::string::npos) << marker;
    }
    TParsedPage classic;
    std::string message;
    EXPECT_FALSE(ParseProtectedPage(page, classic, message));
    EXPECT_TRUE(IsStrongPageText(page));

    int finds = 0;
    EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(page.data()), page.size(), [&] { ++finds; }),
              TDetectedFormat::Strong);
    EXPECT_EQ(finds, 3);
    TProtectSettings classicSettings;
    classicSettings.Password = "pw";
    std::string classicPage = ProtectToString(SamplePage, classicSettings);
    EXPECT_FALSE(IsStrongPageText(classicPage));
    EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(classicPage.data()), classicPage.size(), {}),
              TDetectedFormat::Classic);
}

// The prompt and the unlocking script may read otherwise in another release: the page is
// recognised by its header and sealed text where its markup puts them, whatever the words around.
TEST(StrongPage, IsRecognisedByItsHeaderAndSealedTextWhereItsMarkupPutsThem) {
    TStrongSettings strong("pw");
    const std::string written = ProtectToString(SamplePage, strong.Settings);
    for (const std::string& page : {written, AsOlderVersion(written, strong, 4), AsOlderVersion(written, strong, 2)}) {
        SCOPED_TRACE(Parsed(page).Version);
        const std::string header = Parsed(page).Header;
        const std::string pair = PairOf(page);
        std::string reworded = page;
        // Into the unlocking script, wherever its version has it.
        std::size_t unlocking = AfterSealed(page);
        if (page.compare(unlocking, 10, "<script>\r\n") == 0) unlocking += 10;
        reworded.insert(unlocking, "/* reworded */\r\n");
        reworded.replace(reworded.find("<main>"), 6, "<main class=\"reworded\">");
        reworded.replace(reworded.find("<h1"), 3, "<h2");
        EXPECT_EQ(Detected(reworded), TDetectedFormat::Strong);
        EXPECT_EQ(Restored(reworded, "pw"), SamplePage);
        // Line ends as a transfer in text mode leaves them.
        std::string unixLines;
        for (std::size_t at = 0; at < page.size(); ++at) {
            if (page.compare(at, 2, "\r\n") != 0) unixLines += page[at];
        }
        EXPECT_EQ(Detected(unixLines), TDetectedFormat::Strong);
        EXPECT_EQ(Restored(unixLines, "pw"), SamplePage);
        // A byte order mark an editor put before it, and a line end after it.
        const std::string marked = "\xEF\xBB\xBF" + page + "\r\n";
        EXPECT_EQ(Detected(marked), TDetectedFormat::Strong);
        EXPECT_EQ(Restored(marked, "pw"), SamplePage);

        // Without the page's markup before it, the pair is no page.
        const std::string bare = "<script>\r\n" + pair + "</script>";
        EXPECT_EQ(Detected(bare), TDetectedFormat::None);
        EXPECT_FALSE(IsStrongPageText(bare));
        // A text that mentions a header without the sealed text behind it is no page.
        for (const std::string& article :
             {"<p>A strong page starts its script with <code>var zorStrong = \"" + header + "\";</code> and then " +
                  page.substr(AfterSealed(page), 200) + "</p>",
              "<p>A strong page holds <code>" + std::string(HeaderBlock) + header + "</script></code> and then " +
                  page.substr(AfterSealed(page), 200) + "</p>"}) {
            EXPECT_EQ(Detected(article), TDetectedFormat::None);
            EXPECT_FALSE(IsStrongPageText(article));
        }
    }
}

// Pages with a header and sealed text that a restore must refuse: the detector calls them
// damaged (still protected pages), and the parser and the restore refuse them with a message.
TEST(StrongPage, DamagedPagesAreToldApartAndRefusedAlike) {
    TStrongSettings strong("pw");
    const std::string written = ProtectToString(SamplePage, strong.Settings);
    const std::string writtenOther = ProtectToString("<p>other</p>", strong.Settings);
    for (const std::uint32_t version : {5U, 3U, 2U}) {
        SCOPED_TRACE(version);
        const bool block = version >= 3;
        const bool headerBlock = version >= 5;
        const std::string page = headerBlock ? written : AsOlderVersion(written, strong, version);
        const std::string other = headerBlock ? writtenOther : AsOlderVersion(writtenOther, strong, version);
        const auto pairOf = PairOf;
        const std::size_t sealedStart = SealedStart(page);
        const std::size_t sealedEnd = SealedEnd(page);
        const std::size_t afterSealed = AfterSealed(page);
        const std::size_t pairStart = page.find(headerBlock ? HeaderBlock : HeaderLine);
        const std::string secondSealed = block ? std::string(BlockTag) + page.substr(sealedStart, 24) + "</script>\r\n"
                                               : std::string(Literal) + page.substr(sealedStart, 24) + "\";\r\n";
        const std::string secondHeader = headerBlock ? std::string(HeaderBlock) + Parsed(other).Header + "</script>\r\n"
                                                     : std::string(HeaderLine) + Parsed(other).Header + "\";\r\n";
        const std::string changedEnd = headerBlock ? "</script> \r\n"
                                       : block     ? "</script>\r\n<script >\r\n"
                                                   : "\" ;\r\n";
        // Version 5 holds up to the strong page's own limit; the earlier ones what the buffer took.
        const std::size_t maxSealed =
            Base64Length((headerBlock ? StrongContentLimit : ContentBufferSize) + sizeof(TStrongTag));
        const auto withSealed = [&](const std::string& sealed) {
            return page.substr(0, sealedStart) + sealed + page.substr(sealedEnd);
        };
        const auto inserted = [&](std::size_t at, const std::string& text) {
            return page.substr(0, at) + text + page.substr(at);
        };
        const auto replacedOnce = [&](std::string_view from, std::string_view to) {
            std::string text = page;
            text.replace(text.find(from), from.size(), to);
            return text;
        };
        // Damaged where the page's own markup still holds the header and sealed text; none at all
        // where what was added leaves that markup (after the page's end, or where the unlocking
        // script stands): a page with a second one behind it is no page of ours.
        struct TDamagedCase {
            const char* Name;
            std::string Text;
            bool StillAPage;
        };
        const TDamagedCase damaged[] = {
            {"a second header and sealed text behind the first", inserted(pairStart, pairOf(other)), version != 3},
            {"a second pair at the end", page + "<script>" + pairOf(other) + "</script>", false},
            {"a second header alone", inserted(afterSealed, secondHeader), true},
            {"a second sealed text alone", inserted(afterSealed, secondSealed), version != 3},
            {"a sealed text of the other kind beside it",
             block ? inserted(afterSealed, std::string(Literal) + page.substr(sealedStart, 24) + "\";\r\n")
                   : inserted(page.find("</main>"), "<div id=\"zor-sealed\"></div>"),
             true},
            {"a header of the other kind beside it",
             headerBlock ? inserted(afterSealed, "<script>" + std::string(HeaderLine) + "\";</script>")
                         : inserted(page.find("</main>"), "<div id=\"zor-header\"></div>"),
             !headerBlock},
            {"the end after the sealed text changed", page.substr(0, sealedEnd) + changedEnd + page.substr(afterSealed),
             true},
            {"classic marker text before the header",
             inserted(page.find("<script>"), "<script>var html = \"00\";</script>"), true},
            {"classic marker text after the page", page + "var html = \"00\";", false},
            {"oversized sealed text", withSealed(std::string(maxSealed + 4, 'A')), true},
            {"sealed text not Base64",
             withSealed(page.substr(sealedStart, 8) + "!" + page.substr(sealedStart + 9, sealedEnd - sealedStart - 9)),
             true},
            {"sealed text one character short", withSealed(page.substr(sealedStart + 1, sealedEnd - sealedStart - 1)),
             true},
            {"sealed text shorter than a tag", withSealed("AAAA"), true},
            {"no end after the sealed text", page.substr(0, sealedEnd + 1), true},
            {"iterations 0", replacedOnce(":1000:", ":0:"), true},
            {"iterations 2^32-1", replacedOnce(":1000:", ":4294967295:"), true},
            {"another magic", replacedOnce("zor-strong:", "zor-strung:"), true},
        };
        for (const auto& [name, text, stillAPage] : damaged) {
            SCOPED_TRACE(name);
            ASSERT_NE(text, page);
            EXPECT_EQ(IsStrongPageText(text), stillAPage);
            EXPECT_EQ(Detected(text), stillAPage ? TDetectedFormat::Damaged : TDetectedFormat::None);
            TStrongPage parsed;
            std::string message;
            EXPECT_FALSE(ParseStrongPage(text, parsed, message));
            std::string original;
            const TRestoreOutcome outcome = Restore(text, "pw", original);
            EXPECT_EQ(outcome.Kind, TRestoreKind::NotAPage);
            if (stillAPage) {
                EXPECT_EQ(outcome.Message, message);
            }
            EXPECT_TRUE(original.empty());
        }
    }
}

TEST(StrongPage, ALargePageIsRecognisedThroughTheScanOfItsHeadAndTail) {
    TTempFolder folder;
    TStrongSettings strong("pw");
    const std::string page = ProtectToString(SampleBytes(600000, 5), strong.Settings);
    // Without this the test would show nothing: a page that fits the scan buffer could be read in
    // one piece. If the buffer grows, the content above has to grow with it.
    ASSERT_GT(page.size(), ScanBufferSize);
    const std::string path = folder.Path("large.html");
    WriteFile(path, page);
    EXPECT_EQ(DetectProtectedPageFile(path, static_cast<std::int64_t>(page.size()), {}, {}), TDetectedFormat::Strong);
    EXPECT_TRUE(SearchProtectedPageMarkers(path, static_cast<std::int64_t>(page.size()), {}, {}));
}

// A header of many slots is longer than the head the scan of a large file keeps: its characters
// on either side of the gap are judged, and the rest as usual.
TEST(StrongPage, ALargePageWithAHeaderAcrossTheScansGapIsRecognised) {
    TTempFolder folder;
    TStrongSettings strong("pw");
    while (strong.Settings.StrongSite->Access.Slots.size() < MaxKeySlots)
        AddSlot(*strong.Settings.StrongSite, TSlotKind::Link, strong.Key.Key, "");
    const std::string page = ProtectToString(SampleBytes(600000, 5), strong.Settings);
    ASSERT_GT(page.size(), ScanBufferSize);
    const std::size_t headerStart = page.find(HeaderBlock) + HeaderBlock.size();
    ASSERT_LT(headerStart, ScanHeadSize);
    ASSERT_GT(page.find("</script>", headerStart), ScanHeadSize);
    const std::string path = folder.Path("large.html");
    WriteFile(path, page);
    EXPECT_EQ(DetectProtectedPageFile(path, static_cast<std::int64_t>(page.size()), {}, {}), TDetectedFormat::Strong);
    EXPECT_EQ(Restored(page, "pw"), SampleBytes(600000, 5));
    for (const std::size_t at : {ScanHeadSize - 10, page.size() - ScanTailSize + 10}) {
        SCOPED_TRACE(at);
        std::string faulty = page;
        faulty[at] = '"';
        WriteFile(path, faulty);
        EXPECT_EQ(DetectProtectedPageFile(path, static_cast<std::int64_t>(faulty.size()), {}, {}),
                  TDetectedFormat::Damaged);
    }
}

// The head of a large file's scan may end anywhere in a long header or its block's end, and the
// tail start anywhere after: in the header, in its block's end, in a break between pieces.
TEST(StrongPage, TheScanOfALargePageTakesAHeaderCutByItsGapAnywhere) {
    TStrongSettings strong("pw");
    while (strong.Settings.StrongSite->Access.Slots.size() < 400)
        AddSlot(*strong.Settings.StrongSite, TSlotKind::Link, strong.Key.Key, "");
    const std::string page = ProtectToString(SampleBytes(300000, 5), strong.Settings);
    const std::size_t headerStart = page.find(HeaderBlock) + HeaderBlock.size();
    const std::size_t headerEnd = page.find("</script>", headerStart);
    const std::size_t firstBreak = page.find(PieceBreak);
    const std::string_view blockEnd = "</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">";
    ASSERT_GT(headerEnd - headerStart, ScanHeadSize);
    ASSERT_LT(page.size() - headerEnd, ScanTailSize);
    // The head's last `room` characters up to `cut`, and the tail from `from`.
    const auto scan = [&](std::size_t cut, std::size_t from) {
        const std::size_t room = ScanHeadSize - headerStart;
        std::string text = page.substr(0, headerStart) + page.substr(cut - room, room);
        text += '\0';
        text += page.substr(from);
        text.resize(ScanBufferSize, ' ');
        return text;
    };
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    for (std::size_t k = 0; k <= blockEnd.size(); ++k) {
        if (k < blockEnd.size()) cuts.emplace_back(headerEnd + k, headerEnd + k);  // both in the block's end
        cuts.emplace_back(headerEnd - 100, headerEnd + k);                         // the tail in the block's end
        cuts.emplace_back(headerEnd - 100, headerEnd - 50 + k);                    // the tail in the header
    }
    for (std::size_t k = 0; k <= PieceBreak.size(); ++k) {
        cuts.emplace_back(headerEnd - 100, firstBreak + k);  // the tail in a break
        cuts.emplace_back(headerEnd + 3, firstBreak + k);    // the head in the block's end too
    }
    for (const auto& [cut, from] : cuts) {
        SCOPED_TRACE(std::to_string(cut - headerEnd) + ", " + std::to_string(from - headerEnd));
        const std::string text = scan(cut, from);
        EXPECT_EQ(Detected(text), TDetectedFormat::Strong);
        // A fault in the header before the gap, in the sealed text after it, and in the sealed
        // text's tag when the tail holds it.
        std::vector<std::size_t> faults = {ScanHeadSize - 1 - (cut > headerEnd ? cut - headerEnd : 0)};
        const std::size_t sealed = from <= headerEnd + blockEnd.size() ? headerEnd + blockEnd.size() + 10
                                                                       : firstBreak + PieceBreak.size() + 10;
        faults.push_back(ScanHeadSize + 1 + sealed - from);
        if (from < headerEnd + blockEnd.size() - 20)
            faults.push_back(ScanHeadSize + 1 + headerEnd + blockEnd.size() - 15 - from);
        for (const std::size_t at : faults) {
            std::string faulty = text;
            faulty[at] = '"';
            EXPECT_EQ(Detected(faulty), TDetectedFormat::Damaged) << at;
        }
    }
}

// Versions 4 and 5 carry the sealed text in pieces: read only under their own header and with the
// break between pieces they write.
TEST(StrongPage, ASealedTextInPiecesIsReadOnlyAsVersions4And5WriteIt) {
    TStrongSettings strong("pw");
    const std::string written = ProtectToString(SampleBytes(200000, 11), strong.Settings);
    for (const std::string& page : {written, AsOlderVersion(written, strong, 4)}) {
        const std::string version = "zor-strong:" + std::to_string(Parsed(page).Version) + ":";
        SCOPED_TRACE(version);
        const std::size_t firstBreak = page.find(PieceBreak);
        ASSERT_NE(firstBreak, std::string::npos);
        const auto replaced = [&](std::size_t at, std::size_t length, std::string_view with) {
            std::string text = page;
            text.replace(at, length, with);
            return text;
        };
        const std::pair<const char*, std::string> damaged[] = {
            {"under version 3's header", replaced(page.find(version), version.size(), "zor-strong:3:")},
            {"a break with a line end",
             replaced(firstBreak, PieceBreak.size(), "</script>\r\n<script type=\"text/plain\">")},
            {"a break with another type",
             replaced(firstBreak, PieceBreak.size(), "</script><script type=\"text/html\">")},
            {"a piece with a character not Base64", replaced(firstBreak + PieceBreak.size(), 1, "!")},
        };
        for (const auto& [name, text] : damaged) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Detected(text), TDetectedFormat::Damaged);
            TStrongPage parsed;
            std::string message;
            EXPECT_FALSE(ParseStrongPage(text, parsed, message));
            std::string original;
            EXPECT_NE(Restore(text, "pw", original).Kind, TRestoreKind::Restored);
        }
    }
}

// The pieces are decoded one by one, not joined first: a sealed text broken anywhere else reads
// as it reads joined, a group of four split by a break and the padding alone in the last piece
// too, and padding before a break is refused as it is inside one text.
TEST(StrongPage, ASealedTextBrokenAnywhereReadsAsItReadsJoined) {
    TStrongSettings strong("pw");
    const std::string page = ProtectToString(SampleBytes(200000, 12), strong.Settings);
    const std::size_t start = SealedStart(page);
    const std::size_t end = SealedEnd(page);
    std::string joined = page.substr(start, end - start);
    for (std::size_t at = joined.find(PieceBreak); at != std::string::npos; at = joined.find(PieceBreak, at))
        joined.erase(at, PieceBreak.size());
    ASSERT_TRUE(joined.ends_with("=")) << "the content's length leaves padding";
    const auto brokenAt = [&](const std::vector<std::size_t>& cuts) {
        std::string sealed;
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            sealed += joined.substr(from, cut - from) + std::string(PieceBreak);
            from = cut;
        }
        return page.substr(0, start) + sealed + joined.substr(from) + page.substr(end);
    };
    std::string expected;
    ASSERT_TRUE(Base64Decode(joined, expected));
    const std::size_t n = joined.size();
    const std::pair<const char*, std::vector<std::size_t>> sound[] = {
        {"one piece", {}},
        {"groups split after one, two and three characters", {1, 4098, 70003, 70004, 131070}},
        {"the padding alone in the last piece", {n - 2, n - 1}},
        {"the last group split", {n - 3}},
    };
    for (const auto& [name, cuts] : sound) {
        SCOPED_TRACE(name);
        TStrongPage parsed;
        std::string message;
        ASSERT_TRUE(ParseStrongPage(brokenAt(cuts), parsed, message)) << message;
        EXPECT_TRUE(parsed.Sealed == expected);
    }
    // Padding that a break puts in the middle.
    std::string padded = joined;
    padded.replace(4096, 4, "AA==");
    joined = padded;
    TStrongPage parsed;
    std::string message;
    EXPECT_FALSE(ParseStrongPage(brokenAt({4100}), parsed, message));
    EXPECT_EQ(message, "the page's sealed content is not Base64 of a sealed page (the page is damaged)");
    EXPECT_FALSE(ParseStrongPage(brokenAt({4098}), parsed, message));
}

// The scan of a large file keeps its head and tail with one zero byte between them: a break between
// pieces cut there, at any point, still reads as a strong page, and a fault beside it as damaged.
TEST(StrongPage, TheScanOfALargePageTakesABreakCutByItsGapAnywhere) {
    TStrongSettings strong("pw");
    const std::string page = ProtectToString(SampleBytes(600000, 5), strong.Settings);
    const std::size_t sealedStart = SealedStart(page);
    const std::size_t firstBreak = page.find(PieceBreak);
    const std::size_t lastBreak = page.rfind(PieceBreak);
    ASSERT_GT(lastBreak, page.size() - ScanTailSize);
    for (std::size_t cut = 0; cut <= PieceBreak.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The head ends `cut` characters into the first break (fewer of the first piece's characters
        // before it), and the tail starts `cut` characters into the last one.
        const std::size_t room = ScanHeadSize - sealedStart;
        std::string scan = page.substr(0, sealedStart) + page.substr(firstBreak + cut - room, room);
        scan += '\0';
        scan += page.substr(lastBreak + cut);
        scan.resize(ScanBufferSize, ' ');
        EXPECT_EQ(Detected(scan), TDetectedFormat::Strong);
        std::string faulty = scan;
        faulty[ScanHeadSize - 1 - cut] = '!';
        EXPECT_EQ(Detected(faulty), TDetectedFormat::Damaged);
        faulty = scan;
        faulty[ScanHeadSize + 1 + (PieceBreak.size() - cut) + 1] = '!';
        EXPECT_EQ(Detected(faulty), TDetectedFormat::Damaged);
    }
}

TEST(StrongJob, ProtectsAndRestoresAFileInPlace) {
    TTempFolder folder;
    const std::string path = folder.Path("page.html");
    WriteFile(path, SamplePage);
    TStrongSettings strong("pässwörd");
    std::uint32_t date = 0;
    const ProtectOutcome outcome = ProtectFile(path, strong.Settings, date);
    ASSERT_EQ(outcome.Kind, TOutcomeKind::Done) << outcome.Message;
    const std::string page = ReadFile(path);
    // NewSize must be the size of the file on disk, which callers may show or store without
    // looking again.
    EXPECT_EQ(static_cast<std::int64_t>(page.size()), outcome.NewSize);
    EXPECT_TRUE(IsStrongPageText(page));
    // The backup keeps the original bytes beside the page, under the full name with .BAK added.
    EXPECT_EQ(ReadFile(path + ".BAK"), SamplePage);

    // A wrong password changes nothing on disk.
    EXPECT_EQ(RestoreFile(path, "pøsswérd", false).Kind, TRestoreKind::WrongPassword);
    EXPECT_EQ(ReadFile(path), page);
    EXPECT_EQ(RestoreFile(path, "pässwörd", false).Kind, TRestoreKind::Restored);
    EXPECT_EQ(ReadFile(path), SamplePage);
}

// The pages one protect run writes share a salt; restoring them costs one derivation.
TEST(StrongJob, ARunOfRestoresDerivesOnceForEachPasswordSaltAndIterationCount) {
    TTempFolder folder;
    TStrongSettings firstRun("pw");
    TStrongSettings secondRun("pw");  // another run: another salt
    std::uint32_t date = 0;
    const auto protect = [&](const std::string& name, TProtectSettings settings) {
        settings.MakeBak = false;
        std::string path = folder.Path(name);
        WriteFile(path, SamplePage + name);
        EXPECT_EQ(ProtectFile(path, settings, date).Kind, TOutcomeKind::Done);
        return path;
    };
    std::vector<std::string> pages;
    pages.reserve(40);
    for (int i = 0; i < 40; ++i) pages.push_back(protect("page" + std::to_string(i) + ".html", firstRun.Settings));
    const std::string other = protect("other.html", secondRun.Settings);
    const std::string wrong = protect("wrong.html", firstRun.Settings);

    TStrongKeyCache keys;
    for (const std::string& path : pages) {
        EXPECT_EQ(RestoreFile(path, "pw", false, keys).Kind, TRestoreKind::Restored);
        EXPECT_EQ(ReadFile(path), SamplePage + std::filesystem::path(path).filename().string());
    }
    EXPECT_EQ(keys.Derivations(), 1u);
    EXPECT_EQ(RestoreFile(other, "pw", false, keys).Kind, TRestoreKind::Restored);
    EXPECT_EQ(keys.Derivations(), 2u);
    // Another password never opens with a key kept for the first.
    EXPECT_EQ(RestoreFile(wrong, "pw2", false, keys).Kind, TRestoreKind::WrongPassword);
    EXPECT_EQ(keys.Derivations(), 3u);
}

TEST(StrongJob, RefusesAsTheClassicJobDoes) {
    TTempFolder folder;
    const std::string path = folder.Path("page.html");
    TStrongSettings strong("pw");
    strong.Settings.MakeBak = false;
    std::uint32_t date = 0;

    // Sparse: the size alone refuses it.
    WriteFile(path, "");
    std::filesystem::resize_file(testing::FsPath(path), StrongContentLimit + 1);
    EXPECT_EQ(ProtectFile(path, strong.Settings, date).Message, TextStrongBigSize);
    EXPECT_EQ(std::filesystem::file_size(testing::FsPath(path)), StrongContentLimit + 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root), {}), 1);

    TProtectSettings noPassword = strong.Settings;
    noPassword.Password.clear();
    noPassword.StrongSite.reset();
    WriteFile(path, SamplePage);
    EXPECT_EQ(ProtectFile(path, noPassword, date).Message, TextEnterPassword);
    EXPECT_EQ(ReadFile(path), SamplePage);

    // A language the prompt does not speak is refused like any other setting, before the file
    // is touched; the classic page has no prompt to write in it.
    TProtectSettings unknownLanguage = strong.Settings;
    unknownLanguage.MakeBak = true;
    for (const std::string tag : {"xx", "x-klingon", "de_DE", "-"}) {
        unknownLanguage.PromptLanguage = tag;
        const ProtectOutcome outcome = ProtectFile(path, unknownLanguage, date);
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused) << tag;
        EXPECT_EQ(outcome.Message, TextUnknownLanguage) << tag;
        EXPECT_FALSE(outcome.ContentRead);
        EXPECT_EQ(ReadFile(path), SamplePage);
        EXPECT_FALSE(std::filesystem::exists(path + ".BAK")) << tag;
    }
    unknownLanguage.Format = TPageFormat::Classic;
    EXPECT_EQ(ProtectFile(path, unknownLanguage, date).Kind, TOutcomeKind::Done);

    // So is a number of days to remember the key that the page cannot carry.
    const std::string daysPath = folder.Path("days.html");
    WriteFile(daysPath, SamplePage);
    TProtectSettings rememberDays = strong.Settings;
    rememberDays.MakeBak = true;
    rememberDays.Remember = TRememberMode::Days;
    for (const std::uint32_t days : {0U, MaxRememberDays + 1}) {
        rememberDays.RememberDays = days;
        const ProtectOutcome outcome = ProtectFile(daysPath, rememberDays, date);
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused) << days;
        EXPECT_EQ(outcome.Message, TextRememberDays) << days;
        EXPECT_EQ(ReadFile(daysPath), SamplePage);
        EXPECT_FALSE(std::filesystem::exists(daysPath + ".BAK")) << days;
    }
    rememberDays.RememberDays = MaxRememberDays;
    EXPECT_EQ(ProtectFile(daysPath, rememberDays, date).Kind, TOutcomeKind::Done);

    // And an icon the page does not take: no image, or too large to carry on every page.
    const std::string iconPath = folder.Path("icon.html");
    WriteFile(iconPath, SamplePage);
    TProtectSettings icon = strong.Settings;
    icon.MakeBak = true;
    for (const std::string& bytes : {std::string("an icon"), "GIF89a" + std::string(PageIconMaxBytes, 'x')}) {
        icon.PromptIcon = bytes;
        const ProtectOutcome outcome = ProtectFile(iconPath, icon, date);
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused) << bytes.size();
        EXPECT_EQ(outcome.Message, TextBadIcon) << bytes.size();
        EXPECT_EQ(ReadFile(iconPath), SamplePage);
        EXPECT_FALSE(std::filesystem::exists(iconPath + ".BAK")) << bytes.size();
    }
    icon.PromptIcon = "GIF89a";
    EXPECT_EQ(ProtectFile(iconPath, icon, date).Kind, TOutcomeKind::Done);
}

}  // namespace
}  // namespace zor
