// SPDX-License-Identifier: MIT
// The site file: what it is written as reads back as it was, and only a whole site file is taken.
#include <gtest/gtest.h>

#include <string>

#include "zor/site_access.h"
#include "zor/site_file.h"
#include "zor/strong_crypto.h"

namespace zor {
namespace {

// Checks the site file as a round trip and as a strict grammar. Sites are built in memory with
// NewSite and AddSlot, turned into text by SiteFileText and read again by ParseSiteFile, which
// must give equal access data and slots that still open the site. Hand-made texts then pin down
// the exact message, with its line number, for each kind of refusal. The last tests hold the limit
// on slots and the writer's refusal of a label that would spill onto another line. This count of
// iterations is the lowest a site file may give, which keeps the key work in these tests small.
constexpr std::uint32_t TestIterations = 100000;

TEST(SiteFile, WrittenTextReadsBack) {
    const TSiteFile fresh = NewSiteFile(700000);
    // Two calls must differ in their salt, so a new site never starts from a fixed one.
    EXPECT_NE(NewSiteFile(700000).Access.Salt, fresh.Access.Salt);
    EXPECT_TRUE(fresh.Access.Slots.empty());

    // Two different slot keys, so that opening with one of them shows which slot was used.
    TStrongKeyBytes first{};
    first.fill(1);
    TStrongKeyBytes second{};
    second.fill(2);
    TSiteFile withSlots;
    TSiteKeys site = NewSite(first, TestIterations, fresh.Access.Salt, "password");
    // The labels try what a line could trip over: a two-byte UTF-8 letter, spaces, an "=" inside
    // the label and the full 64 characters. The expiry 999999999999 is the largest taken, since
    // 1000000000000 is refused in the table below.
    AddSlot(site, TSlotKind::Password, second, "Ann's p\xC3\xA4ssword (office)");
    AddSlot(site, TSlotKind::Link, first, "newsletter = link", 999999999999);
    AddSlot(site, TSlotKind::Link, second, std::string(64, 'x'));
    // Copied only after the last AddSlot, because slots added to the site later would not reach
    // the file.
    withSlots.Access = site.Access;

    for (const TSiteFile& written : {fresh, withSlots}) {
        TSiteFile read;
        std::string problem;
        ASSERT_TRUE(ParseSiteFile(SiteFileText(written), read, problem)) << problem;
        EXPECT_EQ(read.Access, written.Access);
        // Writing what was read must give the same text again, so loading and saving a file does
        // not change it.
        EXPECT_EQ(SiteFileText(read), SiteFileText(written));
    }
    // The slots read from the file open the site as the ones written.
    TSiteFile read;
    std::string problem;
    ASSERT_TRUE(ParseSiteFile(SiteFileText(withSlots), read, problem));
    // The first password slot was made with the other key, so this must get the site key from the
    // second one, whose label is not plain ASCII.
    EXPECT_EQ(OpenSiteKey(read.Access, TSlotKind::Password, second), site.SiteKey);
}

TEST(SiteFile, OnlyAWholeSiteFileIsTaken) {
    TStrongKeyBytes slotKey{};
    TSiteKeys site =
        NewSite(slotKey, TestIterations, TStrongSalt{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "password");
    AddSlot(site, TSlotKind::Link, slotKey, "link");
    // Taken after the slots are added, as adding one may move the others and leave the reference
    // dangling.
    const TKeySlot& slot = site.Access.Slots[0];
    const auto b64 = [](const auto& bytes) { return Base64Encode(bytes.data(), bytes.size()); };
    // The four keys of a slot in the order the line carries them. A password line puts them right
    // after "=", a link line puts the expiry before them, and the label follows in both.
    const std::string keys =
        b64(slot.Public) + " " + b64(slot.Private) + " " + b64(slot.Ephemeral) + " " + b64(slot.Wrapped);
    // Base64 of the bytes 0 to 15, the same salt the site above was made with.
    const std::string salt = "salt=AAECAwQFBgcICQoLDA0ODw==";
    const std::string start = salt + "\niterations=600000\nkey-id=" + b64(site.Access.KeyId) + "\n";
    struct TCase {
        std::string Text;
        std::string Problem;  // empty: taken
    };
    // Most refusals sit just past a limit: 99999 iterations, a label of 65 characters, an expiry
    // of 13 digits. The second salt of little variety repeats 0 to 6, which is seven different
    // bytes where eight are needed. The bytes C2 85 are the control character U+0085, and their
    // literal is split because "\x85b" would be read as one escape. C3 before "(" is a UTF-8 lead
    // byte without its continuation.
    const TCase cases[] = {
        // Files written before slots.
        {salt + "\niterations=600000\n", ""},
        {"# a comment\r\n\r\n" + salt + "\r\niterations=100000", ""},
        {"iterations=600000\n", "it has no salt"},
        {salt + "\n", "it has no iterations"},
        {"salt=AAEC\niterations=600000\n", "line 1: the salt is not Base64 of 16 bytes"},
        {"salt=AAAAAAAAAAAAAAAAAAAAAA==\niterations=600000\n",
         "line 1: the salt has too little variety to be random (fewer than 8 different bytes)"},
        {"salt=AAECAwQFBgABAgMEBQYAAQ==\niterations=600000\n",
         "line 1: the salt has too little variety to be random (fewer than 8 different bytes)"},
        {salt + "\niterations=99999\n", "line 2: the iterations are not a number from 100000 to 10000000"},
        {salt + "\niterations=6e5\n", "line 2: the iterations are not a number from 100000 to 10000000"},
        {salt + "\niterations=600000\nsalt=AAECAwQFBgcICQoLDA0ODw==\n", "line 3: salt is given twice"},
        {salt + "\niterations=600000\nsecret=x\n", "line 3: secret is not a key of a site file"},
        {"<html>\n", "line 1 is not key=value"},
        {std::string(SiteFileMaxSize + 1, '#'), "it is larger than a site file"},
        // Files with slots.
        {start + "password=" + keys + " password\r\nlink=0 " + keys + " a link\n", ""},
        {start + "link=1798761600 " + keys + " expires in 2027\n", ""},
        {start + "password=" + keys + " password\n" + "key-id=" + b64(site.Access.KeyId) + "\n",
         "line 5: key-id is given twice"},
        {start, "it has a key id but no key slots"},
        {salt + "\niterations=600000\npassword=" + keys + " password\n",
         "line 3: a key slot without the site's key id"},
        {start + "key=" + keys + " password\n", "line 4: key is not a key of a site file"},
        {start + "password=" + keys + " a\npassword=" + keys + " a\n",
         "line 5: the label \"a\" names another slot too"},
        {start + "password=" + keys + " a\nlink=0 " + keys + " a\n", "line 5: the label \"a\" names another slot too"},
        {start + "password=" + keys + "\n", "line 4: the label is empty"},
        {start + "password=" + keys + " \n", "line 4: the label is empty"},
        {start + "password=" + keys + "  a\n", "line 4: the label starts or ends with a blank"},
        {start + "password=" + keys + " a \n", "line 4: the label starts or ends with a blank"},
        {start + "password=" + keys + " a\tb\n", "line 4: the label holds a control character"},
        {start + "password=" + keys +
             " a\xC2\x85"
             "b\n",
         "line 4: the label holds a control character"},
        {start + "password=" + keys + " a\xC3(\n", "line 4: the label is not UTF-8"},
        {start + "password=" + keys + " " + std::string(65, 'x') + "\n",
         "line 4: the label is longer than 64 characters"},
        {start + "password=" + keys + " " + std::string(64, 'x') + "\n", ""},
        {start + "password=" + b64(slot.Public) + " " + b64(slot.Private) + " label\n",
         "line 4: the key slot is not four Base64 keys"},
        {start + "password=" + b64(slot.Private) + " " + keys.substr(keys.find(' ') + 1) + " label\n",
         "line 4: the key slot is not four Base64 keys"},
        {start + "password=0 " + keys + " label\n", "line 4: the key slot is not four Base64 keys"},
        {start + "link=" + keys + " label\n", "line 4: the link's expiry is not a number of seconds (0 for never)"},
        {start + "link=01 " + keys + " label\n", "line 4: the link's expiry is not a number of seconds (0 for never)"},
        {start + "link=-1 " + keys + " label\n", "line 4: the link's expiry is not a number of seconds (0 for never)"},
        {start + "link=1000000000000 " + keys + " label\n",
         "line 4: the link's expiry is not a number of seconds (0 for never)"},
    };
    for (const TCase& c : cases) {
        // Fresh for each case, so a problem left by an earlier one cannot pass for this one's. A
        // text that is taken must leave the problem empty.
        TSiteFile read;
        std::string problem;
        EXPECT_EQ(ParseSiteFile(c.Text, read, problem), c.Problem.empty()) << c.Text;
        EXPECT_EQ(problem, c.Problem) << c.Text;
    }
}

TEST(SiteFile, TakesAsManySlotsAsAPageCarriesAndNoMore) {
    TStrongKeyBytes slotKey{};
    TSiteKeys site =
        NewSite(slotKey, TestIterations, TStrongSalt{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "0");
    TSiteFile file;
    file.Access = site.Access;
    // Refers to the site's own slot, not the file's copy, so the file's list can grow without
    // moving it.
    const TKeySlot& slot = site.Access.Slots[0];
    while (file.Access.Slots.size() < MaxKeySlots) {
        file.Access.Slots.push_back(slot);
        // Labels must differ, so each copy is named by its index: the slot from NewSite is "0",
        // the next "1" and the last "999".
        file.Access.Slots.back().Label = std::to_string(file.Access.Slots.size() - 1);
    }
    std::string text = SiteFileText(file);
    // A full list with these short labels stays below the size limit, so the refusal further down
    // comes from the count of slots.
    EXPECT_LT(text.size(), SiteFileMaxSize);
    TSiteFile read;
    std::string problem;
    EXPECT_TRUE(ParseSiteFile(text, read, problem)) << problem;
    EXPECT_EQ(read.Access.Slots.size(), MaxKeySlots);
    // Repeats the last slot line and renames the copy from 999 to 1000, so that a label used twice
    // cannot be the reason for the refusal.
    text += text.substr(text.rfind("password="));
    text.replace(text.rfind(" 999\n"), 5, " 1000\n");
    EXPECT_FALSE(ParseSiteFile(text, read, problem));
    EXPECT_EQ(problem, "line " + std::to_string(MaxKeySlots + 7) + ": a site has at most 1000 key slots");
}

TEST(SiteFile, ALabelThatWouldBreakItsLineIsNotWritten) {
    TStrongKeyBytes slotKey{};
    TSiteFile file;
    // NewSite takes this label as it is, and the writer must throw: written out, the label would
    // end its line early and put "salt=x" on a line of its own.
    file.Access = NewSite(slotKey, TestIterations, NewSiteFile(TestIterations).Access.Salt, "a\nsalt=x").Access;
    EXPECT_THROW(SiteFileText(file), std::invalid_argument);
}

}  // namespace
}  // namespace zor
