// SPDX-License-Identifier: MIT
// Version 5 pages opened through their slots: a wrong password told from a changed page, and a
// page sealed again for changed slots or a rotated key, every other byte kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "file_test_support.h"
#include "zor/page_writer.h"
#include "zor/restore.h"
#include "zor/site_access.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_reseal.h"
#include "zor/strong_page_writer.h"

namespace zor {
namespace {

using testing::ReadFile;
using testing::SampleBytes;

// Pages are written in memory by TSitePages, altered in one place, and read back through
// RestoreFromPage or ResealStrongPage. The opening tests run from a table of changes, each with
// the outcome it must give. The resealing tests copy the site's keys, change the copy, seal the
// page again for it, and then compare what stands around the header and sealed text before trying
// the passwords. The low iteration count keeps derivations quick; each page carries its own count,
// so opening needs no other setting.
constexpr std::uint32_t TestIterations = 1000;
// Holds UTF-8 characters, a CR LF and a lone LF, so a restore that altered encoding or line ends
// would show. The literal is split after \x9F because the "e" that follows is a hex digit and
// would be read into the escape.
const std::string Content =
    "<html><body><p>Gr\xC3\xBC\xC3\x9F"
    "e</p>\r\n</body></html>\n";

// One site with two password keys at hand. Its pages open with "first" alone until a test gives a
// copy of the site a slot for Second.
struct TSitePages {
    TStrongKey First = DeriveStrongKey("first", TestIterations);
    // A page's header has room for one salt, so a second password must be derived with the salt of
    // the first. First has to stay declared before Second, as members are initialised in that
    // order.
    TStrongKey Second = DeriveStrongKey("second", TestIterations, First.Salt);
    TProtectSettings Settings;

    TSitePages() {
        Settings.Format = TPageFormat::Strong;
        Settings.Password = "first";
        Settings.StrongSite = NewSite(First, "first");
    }
    // Gives the very keys Page seals with. Tests change a copy, so that the old access stays
    // available for comparison.
    TSiteKeys& Site() { return *Settings.StrongSite; }
    // Two calls give different pages even for the same content, since a nonce is drawn for each. A
    // test that compares must keep one result.
    std::string Page(std::string_view content = Content) const { return ProtectToString(content, Settings); }
};

TStrongPage Parsed(std::string_view page) {
    TStrongPage parsed;
    std::string message;
    EXPECT_TRUE(ParseStrongPage(page, parsed, message)) << message;
    return parsed;
}

// The page with its header written again from changed fields, the sealed text as it was.
std::string WithHeader(const std::string& page, const std::function<void(TStrongPage&)>& change) {
    const TStrongPage parsed = Parsed(page);
    TStrongPage changed = parsed;
    change(changed);
    std::string text = page;
    // The unchanged copy supplies the text to look for, and the new header is spelled from the
    // changed fields. Its length may differ: "session" turned to "off" makes it four characters
    // shorter.
    text.replace(text.find(parsed.Header), parsed.Header.size(), StrongHeader(changed));
    return text;
}

struct TOpeningCase {
    const char* Name;
    std::function<std::string(const std::string&)> Change;
    const char* Password;
    TRestoreKind Kind;
    const char* Says;
};

// The expected kinds follow two stages. A change that keeps the password from opening its slot
// (WRAPPED, the key id) reads as a wrong password. A change that leaves the slot opening but
// breaks the seal over content and header (nonce, remember, length) reads as a changed page.
const TOpeningCase OpeningCases[] = {
    {"the right password", [](const std::string& p) { return p; }, "first", TRestoreKind::Restored, "restored"},
    {"a wrong password", [](const std::string& p) { return p; }, "second", TRestoreKind::WrongPassword,
     "wrong password"},
    {"a sealed character changed",
     [](const std::string& p) {
         std::string text = p;
         // The searched text is 16 characters long, so this is the first character of the sealed
         // text.
         char& c = text[text.find("id=\"zor-sealed\">") + 16];
         // Another Base64 letter, never the same one, keeps the text decodable and its length
         // equal. The refusal then comes from the seal and not from the parser.
         c = c == 'A' ? 'B' : 'A';
         return text;
     },
     "first", TRestoreKind::NotAPage, "the page has been changed"},
    {"the nonce changed", [](const std::string& p) { return WithHeader(p, [](TStrongPage& h) { h.Nonce[0] ^= 1; }); },
     "first", TRestoreKind::NotAPage, "the page has been changed"},
    {"the remember field changed",
     [](const std::string& p) { return WithHeader(p, [](TStrongPage& h) { h.Remember = TRememberMode::Off; }); },
     "first", TRestoreKind::NotAPage, "the page has been changed"},
    {"the length changed", [](const std::string& p) { return WithHeader(p, [](TStrongPage& h) { --h.Length; }); },
     "first", TRestoreKind::NotAPage, "the page has been changed"},
    {"the slot's WRAPPED changed",
     [](const std::string& p) { return WithHeader(p, [](TStrongPage& h) { h.Slots[0].Wrapped[30] ^= 1; }); }, "first",
     TRestoreKind::WrongPassword, "wrong password"},
    {"the key id changed", [](const std::string& p) { return WithHeader(p, [](TStrongPage& h) { h.KeyId[0] ^= 1; }); },
     "first", TRestoreKind::WrongPassword, "wrong password"},
    {"the slot given twice, the second changed",
     [](const std::string& p) {
         // The first slot is untouched and still opens with "first". Only the header's text
         // differs from what was sealed, so the password must not be blamed.
         return WithHeader(p, [](TStrongPage& h) {
             h.Slots.push_back(h.Slots[0]);
             h.Slots[1].Private[20] ^= 1;
         });
     },
     "first", TRestoreKind::NotAPage, "the page has been changed"},
};

class OpeningAPage : public ::testing::TestWithParam<TOpeningCase> {};

TEST_P(OpeningAPage, TellsAWrongPasswordFromAChangedPage) {
    const TOpeningCase& c = GetParam();
    const TSitePages site;
    const std::string page = c.Change(site.Page());
    // Starts filled, so that the last check proves a refusal empties it.
    std::string original = "x";
    const TRestoreOutcome outcome = RestoreFromPage(page, c.Password, original);
    EXPECT_EQ(outcome.Kind, c.Kind) << outcome.Message;
    EXPECT_NE(outcome.Message.find(c.Says), std::string::npos) << outcome.Message;
    EXPECT_EQ(original, c.Kind == TRestoreKind::Restored ? Content : "");
}

INSTANTIATE_TEST_SUITE_P(Table, OpeningAPage, ::testing::ValuesIn(OpeningCases),
                         [](const ::testing::TestParamInfo<TOpeningCase>& row) {
                             // The rows' names have spaces, which a test name cannot hold, so the
                             // index stands in: "a wrong password" runs as Case1.
                             return "Case" + std::to_string(row.index);
                         });

// What stands before the header, between it and the sealed text, and after the sealed text.
struct TOutside {
    std::string Before, Between, After;
};

TOutside OutsideOf(const std::string& page) {
    TStrongPage parsed;
    TStrongPagePlaces places;
    std::string message;
    EXPECT_TRUE(ParseStrongPage(page, parsed, message, &places)) << message;
    // The places are offsets into the page, while substr takes a length, hence the subtraction for
    // the middle part.
    return {page.substr(0, places.HeaderStart), page.substr(places.HeaderEnd, places.SealedStart - places.HeaderEnd),
            page.substr(places.SealedEnd)};
}

void ExpectSameOutside(const std::string& a, const std::string& b) {
    const TOutside one = OutsideOf(a);
    const TOutside two = OutsideOf(b);
    EXPECT_EQ(one.Before, two.Before);
    EXPECT_EQ(one.Between, two.Between);
    EXPECT_EQ(one.After, two.After);
}

std::string Restored(const std::string& page, std::string_view password) {
    std::string original;
    const TRestoreOutcome outcome = RestoreFromPage(page, password, original);
    EXPECT_EQ(outcome.Kind, TRestoreKind::Restored) << password << ": " << outcome.Message;
    return original;
}

TEST(ResealStrongPage, AddsAndRemovesSlotsKeepingEveryOtherByte) {
    TSitePages site;
    // Becomes more than 266,000 Base64 characters, beyond four pieces of 65,536, so resealing has
    // to write the breaks between pieces again.
    const std::string large = SampleBytes(200000, 3);
    for (const std::string& content : {Content, large}) {
        for (const bool lf : {false, true}) {
            SCOPED_TRACE(std::to_string(content.size()) + (lf ? ", LF" : ", CR LF"));
            std::string page = site.Page(content);
            if (lf) {
                // After the CR is erased, the same index holds the LF, so the search goes on from
                // there. Only the page's own line ends change; those of the sealed content stay
                // and must be restored.
                for (std::size_t at = page.find("\r\n"); at != std::string::npos; at = page.find("\r\n", at))
                    page.erase(at, 1);
            }
            TSiteKeys added = site.Site();
            AddSlot(added, TSlotKind::Password, site.Second.Key, "second");
            std::string rewritten;
            std::string problem;
            ASSERT_TRUE(ResealStrongPage(page, added, rewritten, problem)) << problem;
            ExpectSameOutside(page, rewritten);
            const TStrongPage before = Parsed(page);
            const TStrongPage after = Parsed(rewritten);
            EXPECT_EQ(after.KeyId, before.KeyId);
            // The site key is the same but the header is new. Sealing twice under one AES-GCM key
            // with one nonce would break its protection, so a fresh nonce is required.
            EXPECT_NE(after.Nonce, before.Nonce);
            EXPECT_EQ(after.Remember, before.Remember);
            EXPECT_EQ(after.Length, before.Length);
            EXPECT_EQ(after.Slots.size(), 2U);
            EXPECT_TRUE(after.Slots[1].Label.empty()) << "labels stay in the site file";
            EXPECT_EQ(Restored(rewritten, "first"), content);
            EXPECT_EQ(Restored(rewritten, "second"), content);

            TSiteKeys removed = added;
            // Drops the slot of "first". The site key stays, so the page just rewritten can still
            // be opened for the next sealing.
            removed.Access.Slots.erase(removed.Access.Slots.begin());
            std::string withdrawn;
            ASSERT_TRUE(ResealStrongPage(rewritten, removed, withdrawn, problem)) << problem;
            // Compared with the page before both sealings, so that drift over two rewrites would
            // show too.
            ExpectSameOutside(page, withdrawn);
            EXPECT_EQ(Restored(withdrawn, "second"), content);
            std::string original;
            EXPECT_EQ(RestoreFromPage(withdrawn, "first", original).Kind, TRestoreKind::WrongPassword);
        }
    }
}

TEST(ResealStrongPage, ARotatedKeyOpensWhatTheOldOneSealedNoLonger) {
    TSitePages site;
    const std::string page = site.Page();
    TSiteKeys rotated = site.Site();
    RotateSiteKey(rotated);
    std::string rewritten;
    std::string problem;
    // This form takes the old key to open the page and the rotated site to seal it. The form
    // without a key uses one site for both.
    ASSERT_TRUE(ResealStrongPage(page, site.Site().SiteKey, rotated, rewritten, problem)) << problem;
    ExpectSameOutside(page, rewritten);
    EXPECT_EQ(Parsed(rewritten).KeyId, rotated.Access.KeyId);
    EXPECT_EQ(Restored(rewritten, "first"), Content);
    // The old key opens neither the new page nor, sealing for the new access, anything.
    std::string again;
    EXPECT_FALSE(ResealStrongPage(rewritten, site.Site(), again, problem));
    EXPECT_TRUE(again.empty());
    EXPECT_TRUE(ResealStrongPage(rewritten, rotated, again, problem)) << problem;
}

TEST(ResealStrongPage, RefusesWhatItCannotSealAgain) {
    TSitePages site;
    const std::string page = site.Page();
    // The password is the same, but a derivation without a given salt draws a new one, and that
    // alone makes it another site.
    TSiteKeys otherSalt = NewSite(DeriveStrongKey("first", TestIterations), "first");
    TSiteKeys otherIterations = site.Site();
    otherIterations.Access.Iterations += 1;
    TSiteKeys otherKey = site.Site();
    // Salt, iterations and key id still match the page, so only opening the sealed text can tell
    // that the key is wrong.
    StrongRandomBytes(otherKey.SiteKey.data(), otherKey.SiteKey.size());
    TSiteKeys noSlots = site.Site();
    noSlots.Access.Slots.clear();
    TSiteKeys tooMany = site.Site();
    // One slot over the limit, all copies of a sound one, so the count is the only reason to
    // refuse.
    tooMany.Access.Slots.resize(MaxKeySlots + 1, tooMany.Access.Slots[0]);
    const std::string kept = ReadFile(std::string(ZOR_TEST_FIXTURES) + "/strong-4.html");
    struct TCase {
        const char* Name;
        std::string Page;
        const TSiteKeys* Site;
        const char* Says;
    };
    // The sites are held by pointer and must outlive the table. The truncated page keeps 24
    // characters of sealed text: 40 less the 16 of the searched text.
    const TCase cases[] = {
        {"a page of version 4", kept, &site.Site(), "version 4, which has no key slots"},
        {"no strong page", Content, &site.Site(), "not a strong page"},
        {"a truncated page", page.substr(0, page.find("id=\"zor-sealed\">") + 40), &site.Site(), "truncated"},
        {"another site's salt", page, &otherSalt, "another site"},
        {"another iteration count", page, &otherIterations, "another site"},
        {"another site key", page, &otherKey, "does not open the page"},
        {"no slots", page, &noSlots, "1 to 1000 key slots"},
        {"too many slots", page, &tooMany, "1 to 1000 key slots"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string rewritten = "x";
        std::string problem;
        EXPECT_FALSE(ResealStrongPage(c.Page, *c.Site, rewritten, problem));
        EXPECT_TRUE(rewritten.empty());
        EXPECT_NE(problem.find(c.Says), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace zor
