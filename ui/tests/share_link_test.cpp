// SPDX-License-Identifier: MIT
// "Copy share link": the chosen strong page's address and what opens it on the clipboard (its
// key, or the secret of a link slot added to it), or nothing.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "window_fixture.h"
#include "zor/content_buffer.h"
#include "zor/page_writer.h"
#include "zor/restore.h"
#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"

using namespace Qt::StringLiterals;

namespace {

// Triggers the window's copy-link action on real page files and compares three results: the
// clipboard text, the status bar message and the page's bytes on disk. Helper functions build the
// pages, either from a stored fixture or freshly protected with a site, and open a copied link's
// slot through the engine, without the window. Each test writes a page into a new folder, chooses
// it, supplies the password by the field or a queued answer, and then triggers the action. The
// clipboard starts with a known text, so a refusal can be told from a copy.
constexpr std::uint32_t TestIterations = 1000;
// The password of the kept pages (engine/tests/fixtures/README.md).
const std::string Password =
    "kept: Gr\xc3\xbc\xc3\x9f"
    "e 7";

// A strong page of header version 4, as an earlier release wrote it: a link carries its key.
QByteArray StrongPage(zor::TStrongKey& key) {
    // The fixture folder macro is a string literal joined to the file name at compile time. When
    // the file cannot be opened, the result is an empty array and the key stays as the caller
    // passed it.
    QFile file(QStringLiteral(ZOR_TEST_FIXTURES "/strong-4.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray page = file.readAll();
    zor::TStrongPage parsed;
    std::string message;
    // The key is derived from the iterations and salt stored in the page itself, so repeated calls
    // give the same key and the same bytes, and a test may call this again to get the expected
    // content.
    if (zor::ParseStrongPage(page.toStdString(), parsed, message))
        key = zor::DeriveStrongKey(Password, parsed.Iterations, parsed.Salt);
    return page;
}

// A page as this release writes it (version 5): it opens through link slots, not a key in a link.
QByteArray PageWithSlots() {
    zor::TProtectSettings settings;
    settings.Password = Password;
    settings.Format = zor::TPageFormat::Strong;
    settings.StrongSite = zor::NewSite(zor::DeriveStrongKey(Password, TestIterations), "password");
    return QByteArray::fromStdString(zor::ProtectToString(OrdinaryPage.toStdString(), settings));
}

// The same with one character of its sealed text changed: its password slot still opens.
QByteArray ChangedPageWithSlots() {
    QByteArray page = PageWithSlots();
    // The search text is 16 characters long, so adding 24 lands 8 characters into the sealed text,
    // clear of the tag. The swap below cannot leave the character as it was: 'A' becomes 'B', and
    // anything else, such as 'q', becomes 'A'.
    const qsizetype at = page.indexOf("id=\"zor-sealed\">") + 24;
    page[at] = page[at] == 'A' ? 'B' : 'A';
    return page;
}

// Ends the whole test process when the page does not parse, so callers use the result without
// checking it. Pass only pages that must be strong pages at that point.
zor::TStrongPage Parsed(const QByteArray& page) {
    zor::TStrongPage parsed;
    std::string message;
    if (!zor::ParseStrongPage(page.toStdString(), parsed, message)) qFatal("not a strong page: %s", message.c_str());
    return parsed;
}

// The site key that the link's secret opens through a link slot of the page; nullopt for none.
std::optional<zor::TStrongKeyBytes> SiteKeyOfLink(const QByteArray& page, const QString& link) {
    zor::TLinkSecret secret{};
    // Everything after the first '#' is the fragment: an address ending in
    // "page.html#zor-link=abc" gives "zor-link=abc". A link that carries a key instead of a slot
    // secret has no slot to open and is expected to end here.
    if (!zor::ReadLinkFragment(link.section(u'#', 1).toStdString(), secret)) return std::nullopt;
    const zor::TStrongPage parsed = Parsed(page);
    // The slot key depends on the secret and on this page's salt together, so the page passed in
    // must be the one the link was made for.
    return zor::OpenSiteKey(zor::AccessOf(parsed), zor::TSlotKind::Link, zor::LinkSlotKey(secret, parsed.Salt));
}

// The site key that the password opens through a password slot of the page.
std::optional<zor::TStrongKeyBytes> SiteKeyOfPassword(const QByteArray& page) {
    const zor::TStrongPage parsed = Parsed(page);
    return zor::OpenSiteKey(zor::AccessOf(parsed), zor::TSlotKind::Password,
                            zor::DeriveStrongKey(Password, parsed.Iterations, parsed.Salt).Key);
}

// The opened content and its length are thrown away; only whether the key opens the page counts.
bool SiteKeyOpens(const QByteArray& page, const zor::TStrongKeyBytes& siteKey) {
    zor::TStrongContent plain;
    std::size_t length = 0;
    return zor::OpenStrongPage(Parsed(page), siteKey, plain, length);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test of the same name. The init and cleanup slots run around each test and around each
// data row, so rows do not share a folder or a window.
class ShareLinkTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Dir = std::make_unique<QTemporaryDir>();
        Fixture.Create();
        // Tests of a refusal compare the clipboard with this text afterwards. Without it, text
        // left by an earlier test could pass for a fresh copy.
        QGuiApplication::clipboard()->setText(u"before"_s);
    }
    void cleanup() {
        // The window goes before the folder its chosen file lies in, the reverse of the order in
        // init.
        Fixture.Destroy();
        Dir.reset();
    }

    void theLinkOpensTheChosenStrongPage() {
        const QString path = Dir->filePath(u"my page.html"_s);
        zor::TStrongKey key;
        // The call fills in the key as well as returning the page, so this line must come before
        // the expected link is built from the key.
        WriteFile(path, StrongPage(key));
        Fixture.Choose(path);
        Zor->pswEdit->setText(QString::fromStdString(Password));
        Zor->copyLink1->trigger();
        const std::string address = zor::FileAddress(QFileInfo(path).absoluteFilePath().toStdString());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(address + "#zor-key=" + zor::ShareLinkKey(key.Key)));
        // The comparison above builds its expectation with the engine's own address function; this
        // literal check pins the encoding itself, with the space in "my page.html" written as %20.
        QVERIFY(QGuiApplication::clipboard()->text().contains(u"my%20page.html#zor-key="_s));
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"Share link to my page.html copied: it opens the page and its site without the password"_s);
        // Checked without waiting: the action has finished by the time trigger() returns.
        QVERIFY(!Zor->Working());
        // Its key opens it as it is: the page is only read.
        QCOMPARE(ReadFile(path), StrongPage(key));
    }

    // Each link its own slot, added to the page in place; the password's slot and the content stay.
    void aPageWithSlotsGetsALinkSlotForEachLink() {
        const QString path = Dir->filePath(u"my page.html"_s);
        const QByteArray before = PageWithSlots();
        WriteFile(path, before);
        Fixture.Choose(path);
        Zor->pswEdit->setText(QString::fromStdString(Password));
        const std::string address = zor::FileAddress(QFileInfo(path).absoluteFilePath().toStdString());
        QStringList links;
        // The second turn works on a page that already carries a link slot, so adding to an
        // extended page is covered too.
        for (int i = 0; i < 2; ++i) {
            Zor->copyLink1->trigger();
            QVERIFY(!Zor->Working());
            QCOMPARE(Zor->InfoBar->currentMessage(),
                     u"Share link to my page.html copied: the page now carries a link slot that opens it without "
                     "the password; to withdraw the link, restore the page and protect it again, or run zor access "
                     "with its site file"_s);
            // Saved on each turn, because the next copy replaces the clipboard.
            links.append(QGuiApplication::clipboard()->text());
            QVERIFY(links.last().startsWith(QString::fromStdString(address + "#zor-link=")));
        }
        QVERIFY(links[0] != links[1]);

        const QByteArray after = ReadFile(path);
        const zor::TStrongPage parsed = Parsed(after);
        QCOMPARE(parsed.Version, 5U);
        // One password slot from the start and one link slot for each of the two turns: 1 + 2 = 3.
        QCOMPARE(parsed.Slots.size(), std::size_t{3});
        QVERIFY(parsed.Slots[0] == Parsed(before).Slots[0]);
        QCOMPARE(parsed.KeyId, Parsed(before).KeyId);
        // Taken from the page as it was before any link, so the comparison below also shows that
        // adding slots did not replace the site key.
        const std::optional<zor::TStrongKeyBytes> siteKey = SiteKeyOfPassword(before);
        QVERIFY(siteKey.has_value());
        // Both links are tried on the final page: the first must still open after the second slot
        // was added.
        for (const QString& link : links) {
            const std::optional<zor::TStrongKeyBytes> linked = SiteKeyOfLink(after, link);
            QVERIFY2(linked.has_value(), qPrintable(link));
            QVERIFY(*linked == *siteKey);
            QVERIFY(SiteKeyOpens(after, *linked));
        }
        std::string original;
        QCOMPARE(zor::RestoreFromPage(after.toStdString(), Password, original).Kind, zor::TRestoreKind::Restored);
        QCOMPARE(QByteArray::fromStdString(original), OrdinaryPage);
        // Written beside and renamed: nothing else is left in the folder.
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"my page.html"_s});
        // The window must show the size of the grown page, not the size found when it was chosen.
        QCOMPARE(Zor->filesizeold->text(), QString::number(after.size()));
    }

    // The page is read before the password is asked; a page written meanwhile is not overwritten.
    void aPageChangedWhileThePasswordIsAskedIsLeftAsItIs() {
        const QString path = Dir->filePath(u"page.html"_s);
        WriteFile(path, PageWithSlots());
        Fixture.Choose(path);
        Zor->pswEdit->clear();
        // Still a page with slots, only with a comment at its end, so the refusal has to come from
        // noticing the change and not from failing to parse the page.
        const QByteArray edited = PageWithSlots() + "<!-- edited -->";
        // The hook captures the path and the edited page by reference, so both must stay alive
        // until the action below has returned. It overwrites the file while the password question
        // is open.
        Fixture.Desktop->WhileAsked = [&] { WriteFile(path, edited); };
        Fixture.Desktop->PasswordAnswers.append(QString::fromStdString(Password));
        Zor->copyLink1->trigger();
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"No share link copied: page.html: the page changed while its link slot was being added; left as "
                 "it is"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QCOMPARE(ReadFile(path), edited);
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"page.html"_s});
    }

    // The slot is written in as `zor access` writes one: not while another run holds the folder.
    void aPageWithSlotsInAFolderInUseIsLeftAsItIs() {
        const QString path = Dir->filePath(u"page.html"_s);
        const QByteArray before = PageWithSlots();
        WriteFile(path, before);
        Fixture.Choose(path);
        Zor->pswEdit->setText(QString::fromStdString(Password));
        // A second lock holder within this same process stands in for the other run.
        zor::fs::TFolderLocks otherRun;
        std::error_code error;
        QVERIFY(otherRun.Lock(Dir->path().toStdString(), 0, error));
        Zor->copyLink1->trigger();
        QCOMPARE(Zor->InfoBar->currentMessage(), u"No share link copied: page.html: in use by another zor run"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QCOMPARE(ReadFile(path), before);
        // Once the folder is free, the same action succeeds without choosing the file or typing
        // the password again, which shows that the lock alone caused the refusal.
        otherRun.ReleaseAll();
        Zor->copyLink1->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().contains(u"#zor-link="_s));
    }

    void theFieldLeftEmptyAsksForThePassword() {
        const QString path = Dir->filePath(u"page.html"_s);
        zor::TStrongKey key;
        WriteFile(path, StrongPage(key));
        Fixture.Choose(path);
        Zor->pswEdit->clear();
        Fixture.Desktop->PasswordAnswers.append(QString::fromStdString(Password));
        Zor->copyLink1->trigger();
        // Exactly one question: the single queued answer is enough to get the link.
        QCOMPARE(Fixture.Desktop->PasswordQuestions, 1);
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QString::fromStdString(zor::ShareLinkKey(key.Key))));
    }

    void nothingIsCopiedWithoutALink_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("status");
        // Needed only because the page helper fills it in; no row uses its value.
        zor::TStrongKey key;
        const QString password = QString::fromStdString(Password);
        QTest::newRow("wrong password") << StrongPage(key) << u"wrong horse"_s << false
                                        << u"No share link copied: page.html: the password does not open the page"_s;
        QTest::newRow("wrong password, key slots")
            << PageWithSlots() << u"wrong horse"_s << false
            << u"No share link copied: page.html: the password does not open the page"_s;
        // The password slot opens but the sealed text does not, so this message must differ from
        // the one for a wrong password.
        QTest::newRow("key slots, content changed")
            << ChangedPageWithSlots() << password << false
            << u"No share link copied: page.html: the page has been changed: the password is right, but its content "
               "does not open"_s;
        // Needs a page with slots, since those have to be written to; a page whose link carries
        // its key is only read.
        QTest::newRow("key slots, read-only")
            << PageWithSlots() << password << true
            << u"No share link copied: page.html: the page cannot be written, so it takes no link slot (permission "
               "denied)"_s;
        QTest::newRow("not protected") << OrdinaryPage << password << false
                                       << u"No share link copied: page.html: not a strong page: a share link opens "
                                          "strong pages only"_s;
    }
    void nothingIsCopiedWithoutALink() {
        QFETCH(QByteArray, page);
        QFETCH(QString, password);
        QFETCH(bool, readOnly);
        QFETCH(QString, status);
        const QString path = Dir->filePath(u"page.html"_s);
        WriteFile(path, page);
        Fixture.Choose(path);
        // The window chooses no read-only file: made so after it was chosen.
        if (readOnly) QVERIFY(MakeReadOnly(path));
        Zor->pswEdit->setText(password);
        Zor->copyLink1->trigger();
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        // Holds for each row: a refusal leaves the file byte for byte as it was.
        QCOMPARE(ReadFile(path), page);
    }

    // No password opens a link to a page that is no strong page: said at once, nothing asked.
    void aPageThatIsNoStrongPageIsToldBeforeThePasswordIsAsked_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not protected") << u"ordinary"_s;
        QTest::newRow("classic page") << u"classic"_s;
        QTest::newRow("only crypt") << u"only crypt"_s;
    }
    void aPageThatIsNoStrongPageIsToldBeforeThePasswordIsAsked() {
        QFETCH(QString, kind);
        const QString path = Dir->filePath(u"page.html"_s);
        if (kind == u"ordinary"_s)
            WriteFile(path, OrdinaryPage);
        else
            MakeProtectedPage(path, kind == u"only crypt"_s);
        // Read back from disk, because the helper that makes protected pages writes the file
        // itself and does not hand its bytes to the test.
        const QByteArray before = ReadFile(path);
        Fixture.Choose(path);
        Zor->pswEdit->clear();
        // A correct answer is queued although none should be used, so that a question asked by
        // mistake shows up in the count below.
        Fixture.Desktop->PasswordAnswers.append(QString::fromStdString(Password));
        Zor->copyLink1->trigger();
        QCOMPARE(Fixture.Desktop->PasswordQuestions, 0);
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"No share link copied: page.html: not a strong page: a share link opens strong pages only"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QCOMPARE(ReadFile(path), before);
    }

    void noFileChosenSaysWhatToDo() {
        Zor->copyLink1->trigger();
        QCOMPARE(Zor->InfoBar->currentMessage(), u"No share link copied: choose a strong page first"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    }

private:
    // One fixture serves all tests, but its window is created and destroyed around each of them.
    TWindowFixture Fixture;
    std::unique_ptr<QTemporaryDir> Dir;
};

// Supplies main(). The moc output is included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(ShareLinkTest)
#include "share_link_test.moc"
