// SPDX-License-Identifier: MIT
// "Copy share link": the chosen strong page's address and key on the clipboard, or nothing.
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "window_fixture.h"
#include "zor/page_writer.h"
#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_page_parser.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t TestIterations = 1000;
// The password of the kept pages (engine/tests/fixtures/README.md).
const std::string Password =
    "kept: Gr\xc3\xbc\xc3\x9f"
    "e 7";

// A strong page of header version 4, as an earlier release wrote it: a link carries its key.
QByteArray StrongPage(zor::TStrongKey& key) {
    QFile file(QStringLiteral(ZOR_TEST_FIXTURES "/strong-4.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray page = file.readAll();
    zor::TStrongPage parsed;
    std::string message;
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

}  // namespace

class ShareLinkTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Dir = std::make_unique<QTemporaryDir>();
        Fixture.Create();
        QGuiApplication::clipboard()->setText(u"before"_s);
    }
    void cleanup() {
        Fixture.Destroy();
        Dir.reset();
    }

    void theLinkOpensTheChosenStrongPage() {
        const QString path = Dir->filePath(u"my page.html"_s);
        zor::TStrongKey key;
        WriteFile(path, StrongPage(key));
        Fixture.Choose(path);
        Zor->pswEdit->setText(QString::fromStdString(Password));
        Zor->copyLink1->trigger();
        const std::string address = zor::FileAddress(QFileInfo(path).absoluteFilePath().toStdString());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(address + "#zor-key=" + zor::ShareLinkKey(key.Key)));
        QVERIFY(QGuiApplication::clipboard()->text().contains(u"my%20page.html#zor-key="_s));
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"Share link to my page.html copied: it opens the page and its site without the password"_s);
        QVERIFY(!Zor->Working());
    }

    void theFieldLeftEmptyAsksForThePassword() {
        const QString path = Dir->filePath(u"page.html"_s);
        zor::TStrongKey key;
        WriteFile(path, StrongPage(key));
        Fixture.Choose(path);
        Zor->pswEdit->clear();
        Fixture.Desktop->PasswordAnswers.append(QString::fromStdString(Password));
        Zor->copyLink1->trigger();
        QCOMPARE(Fixture.Desktop->PasswordQuestions, 1);
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QString::fromStdString(zor::ShareLinkKey(key.Key))));
    }

    void nothingIsCopiedWithoutALink_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status");
        zor::TStrongKey key;
        QTest::newRow("wrong password") << StrongPage(key) << u"wrong horse"_s
                                        << u"No share link copied: page.html: the password does not open the page"_s;
        QTest::newRow("key slots")
            << PageWithSlots() << QString::fromStdString(Password)
            << u"No share link copied: page.html: the page opens through its own link slots, not "
               "a key in the link: make its link with zor link --site"_s;
        QTest::newRow("not protected") << OrdinaryPage << QString::fromStdString(Password)
                                       << u"No share link copied: page.html: not a strong page: a share link opens "
                                          "strong pages only"_s;
    }
    void nothingIsCopiedWithoutALink() {
        QFETCH(QByteArray, page);
        QFETCH(QString, password);
        QFETCH(QString, status);
        const QString path = Dir->filePath(u"page.html"_s);
        WriteFile(path, page);
        Fixture.Choose(path);
        Zor->pswEdit->setText(password);
        Zor->copyLink1->trigger();
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QCOMPARE(ReadFile(path), page);
    }

    void noFileChosenSaysWhatToDo() {
        Zor->copyLink1->trigger();
        QCOMPARE(Zor->InfoBar->currentMessage(), u"No share link copied: choose a strong page first"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    }

private:
    TWindowFixture Fixture;
    std::unique_ptr<QTemporaryDir> Dir;
};

QTEST_MAIN(ShareLinkTest)
#include "share_link_test.moc"
