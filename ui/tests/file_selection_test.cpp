// SPDX-License-Identifier: MIT
// Choosing a file, its date and size, the inspection and the page set it offers;
// the random password and the page test.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "window_fixture.h"
#include "zor/dos_time.h"
#include "zor/password_strength.h"
#include "zor/random_password.h"

using namespace Qt::StringLiterals;

namespace {

// A state no choice makes by itself, so that "kept" can be told from "set".
void PrepareEarlierState() {
    // The values are picked to stand out: no choice leaves the bar at 50 with step 7 or a probed
    // size of 12345. "go!" is disabled and the old information shown, so a choice that enables the
    // one or hides the other is noticed too.
    Zor->pswEdit->setText(u"typed before"_s);
    Zor->testhtml->show();
    Zor->fileinfonew->show();
    Zor->go->setEnabled(false);
    Zor->PB->SetPosition(50);
    Zor->PB->SetStep(7);
    Zor->PathFile->setText(u"/earlier/choice.html"_s);
    Zor->filesizeold->setText(u"99"_s);
    Zor->datetimeold->setText(u"earlier"_s);
    Zor->zorstatedold->setText(u"earlier"_s);
    Zor->fileinfoold->show();
    Zor->GB1->show();
    Zor->ProbedFileSize = 12345;
}

// What the window shows of the chosen file, its information and its pages, as `name=value` lines.
QStringList WindowState() {
    QStringList state;
    auto add = [&](const char* name, const QString& value) { state << QString::fromLatin1(name) + u'=' + value; };
    auto flag = [](bool on) { return on ? u"yes"_s : u"no"_s; };
    add("path", Zor->PathFile->text());
    add("size", Zor->filesizeold->text());
    add("date", Zor->datetimeold->text());
    add("stated", Zor->zorstatedold->text());
    add("new size", Zor->filesizenew->text());
    add("new stated", Zor->zorstatednew->text());
    add("file information", flag(!Zor->fileinfoold->isHidden()));
    add("new information", flag(!Zor->fileinfonew->isHidden()));
    add("mode group", flag(!Zor->GB1->isHidden()));
    for (QWidget* page : {Zor->Zorpanel2, Zor->Zorpanel3, Zor->Zorpanel4, Zor->Zorpanel5})
        add("tab shown", flag(Zor->Zorpc1->TabShown(page)));
    add("install", flag(Zor->install->isChecked()) + flag(Zor->install->isEnabled()));
    add("uninstall", flag(Zor->uninstall->isChecked()) + flag(Zor->uninstall->isEnabled()));
    add("go", flag(Zor->go->isEnabled()));
    add("restore", flag(Zor->goun->isEnabled()));
    add("test", flag(!Zor->testhtml->isHidden()));
    add("password", Zor->pswEdit->text());
    add("bar", QString::number(Zor->PB->Position()));
    add("status", Zor->InfoBar->currentMessage());
    return state;
}

// Qt sets a file's time only through an open file. ReadWrite keeps the contents, where WriteOnly
// alone would empty the page. A failure ends the whole run, because the date checks would mean
// nothing without the time set.
void SetLastWrite(const QString& path, const QDateTime& when) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(when, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

}  // namespace

class FileSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The formats are fixed before the window is made, since it takes its field widths from
        // them at start. This also undoes the locale a date test may have left behind.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Dir = std::make_unique<QTemporaryDir>();
        Ordinary = Dir->filePath(u"ordinary.html"_s);
        Protected = Dir->filePath(u"protected.html"_s);
        WriteFile(Ordinary, OrdinaryPage);
        MakeProtectedPage(Protected);
        Fixture.Create();
    }
    void cleanup() {
        // The windows go before the folder, so that none of them outlives the files it works on.
        Fixture.Destroy();
        Dir.reset();
    }

    void windowFollowsTheStateTable_data() {
        QTest::addColumn<bool>("afterProtected");  // a protected page chosen before: "uninstall" checked
        QTest::addColumn<QString>("choice");       // missing, protected, ordinary (a cancel: below)
        QTest::addColumn<QString>("path");         // expected PathFile: "", "not possible", "full"
        QTest::addColumn<bool>("informed");        // size, date, state filled; file info and GB1 shown
        QTest::addColumn<QString>("stated");
        QTest::addColumn<int>("radios");    // 0 kept, 1 uninstall checked, 2 install checked
        QTest::addColumn<QString>("tabs");  // options, install, uninstall: "+" shown, "-" hidden
        QTest::addColumn<bool>("goEnabled");
        QTest::addColumn<bool>("reset");  // password, test, new info, go kept
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("step");
        QTest::newRow("cannot be opened") << false << u"missing"_s << u"not possible open file"_s << false << QString()
                                          << 0 << u"---"_s << false << false << 0 << 7;
        QTest::newRow("protected") << false << u"protected"_s << u"full"_s << true << u"stated"_s << 1 << u"--+"_s
                                   << false << true << 100 << 3;
        QTest::newRow("ordinary") << false << u"ordinary"_s << u"full"_s << true << u"not stated"_s << 2 << u"++-"_s
                                  << true << true << 100 << 3;
        // The radio buttons as a protected page left them: kept, or switched by the inspection.
        QTest::newRow("cannot be opened after a protected page")
            << true << u"missing"_s << u"not possible open file"_s << false << QString() << 0 << u"---"_s << false
            << false << 0 << 7;
        // "uninstall" was checked already: uninstallClick does not run, "go!" stays enabled.
        QTest::newRow("protected after a protected page")
            << true << u"protected"_s << u"full"_s << true << u"stated"_s << 1 << u"--+"_s << true << true << 100 << 3;
        QTest::newRow("ordinary after a protected page")
            << true << u"ordinary"_s << u"full"_s << true << u"not stated"_s << 2 << u"++-"_s << true << true << 100
            << 3;
    }
    void windowFollowsTheStateTable() {
        QFETCH(bool, afterProtected);
        QFETCH(QString, choice);
        QFETCH(QString, path);
        QFETCH(bool, informed);
        QFETCH(QString, stated);
        QFETCH(int, radios);
        QFETCH(QString, tabs);
        QFETCH(bool, goEnabled);
        QFETCH(bool, reset);
        QFETCH(int, position);
        QFETCH(int, step);
        if (afterProtected) Fixture.Choose(Protected);
        PrepareEarlierState();
        std::optional<QString> answer;
        if (choice == u"missing"_s) answer = Dir->filePath(u"missing.html"_s);
        if (choice == u"protected"_s) answer = Protected;
        if (choice == u"ordinary"_s) answer = Ordinary;
        auto radioStates = [] {
            return QList<bool>{Zor->install->isChecked(), Zor->install->isEnabled(), Zor->uninstall->isChecked(),
                               Zor->uninstall->isEnabled()};
        };
        const QList<bool> radiosBefore = radioStates();
        const std::uint32_t dateBefore = zor::ChosenFileDate();
        Fixture.Choose(answer);

        QCOMPARE(Zor->PathFile->text(), path == u"full"_s ? *answer : path);
        QCOMPARE(Zor->filesizeold->text(), informed ? QString::number(QFileInfo(*answer).size()) : QString());
        QCOMPARE(Zor->datetimeold->text().isEmpty(), !informed);
        QCOMPARE(Zor->zorstatedold->text(), stated);
        QCOMPARE(!Zor->fileinfoold->isHidden(), informed);
        QCOMPARE(!Zor->GB1->isHidden(), informed);
        if (radios == 0) {
            QCOMPARE(radioStates(), radiosBefore);
        } else {
            QCOMPARE(Zor->uninstall->isChecked(), radios == 1);
            QCOMPARE(Zor->uninstall->isEnabled(), radios == 1);
            QCOMPARE(Zor->install->isChecked(), radios == 2);
            QCOMPARE(Zor->install->isEnabled(), radios == 2);
        }
        QCOMPARE(Zor->Zorpc1->TabShown(Zor->Zorpanel2), tabs.at(0) == u'+');
        QCOMPARE(Zor->Zorpc1->TabShown(Zor->Zorpanel4), tabs.at(1) == u'+');
        QCOMPARE(Zor->Zorpc1->TabShown(Zor->Zorpanel5), tabs.at(2) == u'+');
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel1));
        QCOMPARE(Zor->go->isEnabled(), goEnabled);
        QCOMPARE(Zor->pswEdit->text().isEmpty(), reset);
        QCOMPARE(Zor->testhtml->isHidden(), reset);
        QCOMPARE(Zor->fileinfonew->isHidden(), reset);
        QCOMPARE(Zor->PB->Position(), position);
        QCOMPARE(Zor->PB->Step(), step);
        QVERIFY(Zor->OpenFileButton->isEnabled());
        if (informed) {
            QCOMPARE(Zor->ProbedFileSize, QFileInfo(*answer).size());
            QCOMPARE(zor::ChosenFileDate(), FileStamp(*answer));
        } else {
            QCOMPARE(zor::ChosenFileDate(), dateBefore);
            QCOMPARE(Zor->ProbedFileSize, 12345);
        }
    }

    // A cancelled dialog leaves the window as the earlier choice made it, and "go!" and "restore
    // original" still work on that file.
    void aCancelledChoiceKeepsTheChosenFile_data() {
        QTest::addColumn<QString>("before");  // nothing, ordinary, protected, missing, comments, protected-now
        QTest::newRow("nothing chosen yet") << u"nothing"_s;
        QTest::newRow("an ordinary page") << u"ordinary"_s;
        QTest::newRow("a protected page") << u"protected"_s;
        QTest::newRow("a file that cannot be opened") << u"missing"_s;
        QTest::newRow("an ordinary page, comments shown") << u"comments"_s;
        QTest::newRow("a page just protected") << u"protected-now"_s;
    }
    void aCancelledChoiceKeepsTheChosenFile() {
        QFETCH(QString, before);
        if (before == u"ordinary"_s || before == u"comments"_s || before == u"protected-now"_s)
            Fixture.Choose(Ordinary);
        if (before == u"protected"_s) Fixture.Choose(Protected);
        if (before == u"missing"_s) Fixture.Choose(Dir->filePath(u"missing.html"_s));
        if (before == u"comments"_s) TWindowFixture::ClickCheck(Zor->CommentsCheck);
        TWindowFixture::TypePassword(StrongPassphrase);
        if (before == u"protected-now"_s) {
            TWindowFixture::ClickButton(Zor->go);
            QVERIFY(TWindowFixture::WaitForWorkers());
        }
        const QStringList shown = WindowState();
        const std::uint32_t date = zor::ChosenFileDate();
        const std::int64_t size = Zor->ProbedFileSize;
        const qsizetype dialogs = Fixture.Desktop->Folders.size();
        Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel1);
        Fixture.Choose(std::nullopt);
        QCOMPARE(Fixture.Desktop->Folders.size(), dialogs + 1);
        QCOMPARE(WindowState(), shown);
        QCOMPARE(zor::ChosenFileDate(), date);
        QCOMPARE(Zor->ProbedFileSize, size);
        QVERIFY(InspectThread.isNull());
        QVERIFY(Fixture.Desktop->Messages.isEmpty());

        if (before == u"ordinary"_s) {
            TWindowFixture::ClickButton(Zor->go);
            QVERIFY(TWindowFixture::WaitForWorkers());
            QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
            QCOMPARE(ReadFile(Ordinary + u".BAK"_s), OrdinaryPage);
        }
        if (before == u"protected"_s) {
            Fixture.Desktop->PasswordAnswers.append(u"secret"_s);
            TWindowFixture::ClickButton(Zor->goun);
            QVERIFY(TWindowFixture::WaitForWorkers());
            QCOMPARE(ReadFile(Protected), OrdinaryPage);
        }
    }

    // The work is split in two: the click handler fills the path and date and clears the size and
    // state, and the worker fills those two and moves the bar. The button is clicked directly
    // because Fixture.Choose would return only after both parts.
    void afterTheHandlerTheInspectionIsStillToCome() {
        PrepareEarlierState();
        Fixture.Desktop->DialogAnswers.append(Ordinary);
        QTest::mouseClick(Zor->OpenFileButton, Qt::LeftButton);
        // Path, date and the group shown; the inspection runs once the handler has returned.
        QCOMPARE(Zor->PathFile->text(), Ordinary);
        QVERIFY(!Zor->datetimeold->text().isEmpty());
        QVERIFY(Zor->filesizeold->text().isEmpty());
        QVERIFY(Zor->zorstatedold->text().isEmpty());
        QVERIFY(!Zor->GB1->isHidden());
        QVERIFY(!Zor->fileinfoold->isHidden());
        QVERIFY(Zor->fileinfonew->isHidden());
        QVERIFY(Zor->go->isEnabled());
        // Still the prepared 50: the handler leaves the bar alone, and the worker sets it to 0
        // when it starts.
        QCOMPARE(Zor->PB->Position(), 50);
        QVERIFY(!InspectThread.isNull());
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
    }

    // A second choice before the first inspection ran replaces InspectThread: the first worker
    // must still end after its step rather than hand it over again and again.
    void replacedInspectionWorkerDoesNotRunItsStepForever() {
        // The answers are taken in order, so the first click gets the protected page and the
        // second the ordinary one, with no wait between them.
        Fixture.Desktop->DialogAnswers = {Protected, Ordinary};
        QTest::mouseClick(Zor->OpenFileButton, Qt::LeftButton);
        // A QPointer turns null when its object is deleted, which lets the check below prove that
        // the replaced worker is gone and did not merely lose its place in InspectThread.
        QPointer<TZorThread1> first = InspectThread;
        QTest::mouseClick(Zor->OpenFileButton, Qt::LeftButton);
        QVERIFY(InspectThread != first);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(first.isNull());
        QCOMPARE(Zor->PathFile->text(), Ordinary);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        QVERIFY(Zor->install->isChecked());
    }

    void barFollowsTheMarkerSearch_data() {
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<QList<int>>("positions");
        QList<int> everyFind = {0};
        // The bar moves by 3 at each find, so 26 finds give 3, 6 and so on up to 78, and the end
        // of the inspection jumps from there to 100. An ordinary page has no finds between 0 and
        // 100.
        for (int find = 1; find <= 26; ++find) everyFind << 3 * find;
        everyFind << 100;
        QTest::newRow("protected: 26 finds of step 3, then full") << true << everyFind;
        QTest::newRow("ordinary: start, then full") << false << QList<int>{0, 100};
    }
    void barFollowsTheMarkerSearch() {
        QFETCH(bool, isProtected);
        QFETCH(QList<int>, positions);
        // The signal is sent only when the value changes. A bar already at 0 would not report the
        // start, so it is moved away first, and before the connection so that 50 is not recorded.
        Zor->PB->SetPosition(50);
        QList<int> seen;
        QObject::connect(Zor->PB, &QProgressBar::valueChanged, Zor, [&](int value) { seen << value; });
        Fixture.Choose(isProtected ? Protected : Ordinary);
        QCOMPARE(seen, positions);
    }

    void openButtonIsDisabledWhileTheInspectionRuns() {
        // One bar move seen with the button disabled turns this false for good. The moves are the
        // test's only view into the running inspection, as Choose returns after the button is
        // enabled again.
        bool enabledDuringSearch = true;
        QObject::connect(Zor->PB, &QProgressBar::valueChanged, Zor,
                         [&] { enabledDuringSearch = enabledDuringSearch && Zor->OpenFileButton->isEnabled(); });
        Fixture.Choose(Protected);
        QVERIFY(!enabledDuringSearch);
        QVERIFY(Zor->OpenFileButton->isEnabled());
        QVERIFY(Zor->open1->isEnabled());
    }

    void popupItemOpenChoosesToo() {
        Fixture.Desktop->DialogAnswers.append(Ordinary);
        Zor->open1->trigger();
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Zor->PathFile->text(), Ordinary);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
    }

    // A page at the end of a file of 2 GiB is no page a restore takes: the window does not call it one.
    void fileLargerThanAnyPageIsNotStated() {
        QFile page(Protected);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        page.close();
        const QString large = Dir->filePath(u"large.html"_s);
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize((qint64{2} << 30) - bytes.size()));  // sparse: only the page is written
        QVERIFY(file.seek(file.size()));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        Fixture.Choose(large);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        QVERIFY(Zor->install->isChecked());
        QVERIFY(!Zor->goun->isEnabled());
    }

    // The second page gets its "uninstall" tab and working button although no radio button
    // changed, so these come from the inspection and not from the click handler.
    void twoProtectedPagesInARow() {
        Fixture.Choose(Protected);
        QVERIFY(Zor->uninstall->isChecked());
        QVERIFY(!Zor->go->isEnabled());
        const QString second = Dir->filePath(u"second.html"_s);
        MakeProtectedPage(second, true);
        Fixture.Choose(second);
        // uninstall was checked already: no handler ran, so "go!" stays enabled on the hidden tab.
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);
        QVERIFY(Zor->uninstall->isChecked());
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(Zor->goun->isEnabled());
    }

    void insertCommentsThenCancelThenAnOrdinaryPage() {
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        Fixture.Choose(std::nullopt);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        Fixture.Choose(Ordinary);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel2));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel3));
    }

    // A page that cannot be opened hides "comments"; an ordinary page chosen next leaves it hidden:
    // install was still checked, so installClick did not run.
    void insertCommentsThenAMissingFileThenAnOrdinaryPage() {
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        Fixture.Choose(Dir->filePath(u"missing.html"_s));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        Fixture.Choose(Ordinary);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel2));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
    }

    // Here the protected page moves the choice to "uninstall", so the ordinary page has to check
    // "install" anew. That runs its click handler, which shows the comments page again because the
    // box is still checked.
    void protectedThenOrdinaryWithCommentsBringsTheCommentsBack() {
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        Fixture.Choose(Protected);
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        Fixture.Choose(Ordinary);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(!Zor->goun->isEnabled());
    }

    void anEmptyFileIsNotStated() {
        const QString empty = Dir->filePath(u"empty.html"_s);
        WriteFile(empty, QByteArray());
        Fixture.Choose(empty);
        // "0" is a size that was found, unlike the blank field of a file that could not be opened.
        // The search also ends normally on no data, with the bar full.
        QCOMPARE(Zor->filesizeold->text(), u"0"_s);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        QCOMPARE(Zor->PB->Position(), 100);
    }

    void aReadOnlyFileCannotBeChosen() {
        const QString readOnly = Dir->filePath(u"read-only.html"_s);
        WriteFile(readOnly, OrdinaryPage);
        // The page can still be read, so this shows that a file is accepted only if it can be
        // written as well. The refusal looks the same as for a missing file, and no inspection is
        // started.
        QVERIFY(MakeReadOnly(readOnly));
        Fixture.Choose(readOnly);
        QCOMPARE(Zor->PathFile->text(), u"not possible open file"_s);
        QVERIFY(Zor->fileinfoold->isHidden());
        QVERIFY(Zor->GB1->isHidden());
        QVERIFY(InspectThread.isNull());
    }

    void dateIsShownInTheSystemFormats_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<QString>("shown");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("afternoon") << us << QDateTime(QDate(2023, 6, 15), QTime(13, 45, 58)) << u"6/15/23 1:45:58 PM"_s;
        QTest::newRow("odd seconds round down")
            << us << QDateTime(QDate(2023, 6, 15), QTime(9, 5, 7)) << u"6/15/23 9:05:06 AM"_s;
        QTest::newRow("exactly midnight: no time")
            << us << QDateTime(QDate(2023, 6, 15), QTime(0, 0, 0)) << u"6/15/23"_s;
        QTest::newRow("a second after midnight")
            << us << QDateTime(QDate(2023, 6, 15), QTime(0, 0, 2)) << u"6/15/23 12:00:02 AM"_s;
        QTest::newRow("another system's formats")
            << german << QDateTime(QDate(2023, 6, 15), QTime(13, 45, 58)) << u"15.06.23 13:45:58"_s;
    }
    void dateIsShownInTheSystemFormats() {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, written);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        SetLastWrite(Ordinary, written);
        Fixture.Choose(Ordinary);
        QCOMPARE(Zor->datetimeold->text(), shown);
        const zor::TDosFields fields = zor::UnpackDosDateTime(zor::ChosenFileDate());
        QCOMPARE(fields.Year, written.date().year());
        QCOMPARE(fields.Hour, written.time().hour());
    }

    // The fields are as wide as the system's formats need: no part of a date or time is cut off.
    void dateFieldsShowTheWholeDateAndTime_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English, United States") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void dateFieldsShowTheWholeDateAndTime() {
        QFETCH(QLocale, locale);
        // The window made by init has its widths from the English formats. It must be made again
        // after the locale changes, or the new formats would be measured in the old fields.
        Fixture.Destroy();
        QLocale::setDefault(locale);  // the system's formats, as the window finds them at start
        Fixture.Create();
        // Day, month, hour, minute and second all have two digits, also as 10:58:58 PM, which
        // makes the text long. The seconds are even and so are not rounded.
        SetLastWrite(Ordinary, QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58)));
        Fixture.Choose(Ordinary);
        // The field for the rewritten page gets the same text directly, so its room can be
        // measured without protecting a page first.
        Zor->datetimenew->setText(Zor->datetimeold->text());
        for (toolkit::TLabeledEdit* field : {Zor->datetimeold, Zor->datetimenew}) {
            QStyleOptionFrame option;
            // initFrom copies the general state of the widget but not the frame's width, so that
            // is added before the style is asked for the contents area.
            option.initFrom(field);
            option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
            // The area the edit draws its text in: its contents less a margin of 2 on each side.
            const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - 4;
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) <= room,
                     qPrintable(field->objectName() + u": "_s + field->text()));
        }
    }

    void randomPasswordUsesEveryLengthAndCharacter() {
        // The classic page's password: 5 to 9 characters (the strong page's has its own test).
        TWindowFixture::ClickCheck(Zor->strongCheck);
        TWindowFixture::ShowPageOf(Zor->SpeedButton1);
        // Typed text is put in first to show that a random password replaces what is there and is
        // not added to it.
        QTest::keyClicks(Zor->pswEdit, u"typed by hand"_s);
        const QString set = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/-"_s;
        QSet<qsizetype> lengths;
        QSet<QChar> characters;
        // The shortest passwords alone would give 15000 characters, over 230 for each of the 64 in
        // the set. A length or character still missing after that is one that cannot occur, not
        // bad luck.
        for (int press = 0; press < 3000; ++press) {
            QTest::mouseClick(Zor->SpeedButton1, Qt::LeftButton);
            const QString password = Zor->pswEdit->text();
            QVERIFY2(password.size() >= 5 && password.size() <= 9, qPrintable(password));
            for (const QChar c : password) {
                QVERIFY(set.contains(c));
                characters.insert(c);
            }
            lengths.insert(password.size());
        }
        QCOMPARE(lengths, (QSet<qsizetype>{5, 6, 7, 8, 9}));
        QCOMPARE(characters.size(), 64);
        QVERIFY(!Zor->pswEdit->text().contains(u"typed"_s));
    }

    void testOpensTheRewrittenPageNotTheBackup() {
        Fixture.Choose(Ordinary);
        QVERIFY(Zor->BAKcheck->isChecked());
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        Fixture.Desktop->YesNoAnswers = {true};  // written with the weak password anyway
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(QFileInfo::exists(Ordinary + u".BAK"_s));
        TWindowFixture::ClickButton(Zor->testhtml);
        QCOMPARE(Fixture.Desktop->Opened, QStringList{Ordinary});
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
    }

    // "test" when the desktop cannot open the page: a message box names the page and says why.
    void testReportsWhenTheDesktopCannotOpenThePage() {
        Fixture.Choose(Ordinary);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        Fixture.Desktop->YesNoAnswers = {true};  // written with the weak password anyway
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        Fixture.Desktop->OpenFailure = u"no program is set up to open it"_s;
        TWindowFixture::ClickButton(Zor->testhtml);
        QCOMPARE(Fixture.Desktop->Opened, QStringList{Ordinary});
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text,
                 u"Cannot open "_s + Ordinary + u": no program is set up to open it."_s);
        QVERIFY(Fixture.Desktop->Messages.at(0).Icon == toolkit::TMessageIcon::Error);
        QVERIFY(!Zor->testhtml->isHidden());
    }

    // The dialog starts where the last file was chosen, also in the next run of the program;
    // what is remembered lies in the settings folder (the test's own, never the user's).
    void openDialogStartsInTheFolderOfTheLastChoice() {
        Fixture.Choose(std::nullopt);
        QCOMPARE(Fixture.Desktop->Folders.value(0), QString());  // nothing chosen yet
        const QString sub = Dir->filePath(u"site"_s);
        QVERIFY(QDir().mkpath(sub));
        const QString page = sub + u"/index.html"_s;
        WriteFile(page, OrdinaryPage);
        Fixture.Choose(page);
        Fixture.Choose(std::nullopt);
        QCOMPARE(Fixture.Desktop->Folders.value(2), sub);

        // Another run: the windows made anew, the settings kept.
        TWindowFixture::WaitForWorkers();
        delete Zor;
        Zor = new TZor;
        About = new TAbout(Zor);
        Zor->show();
        Fixture.Choose(std::nullopt);
        QCOMPARE(Fixture.Desktop->Folders.value(3), sub);
#ifndef _WIN32
        // On Windows the settings are in the registry, which no folder stands in for.
        QStringList written;
        for (const QFileInfo& file :
             QDir(Fixture.SettingsDir->path()).entryInfoList(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot))
            written << file.fileName();
        QVERIFY2(!written.isEmpty(), "the folder was not remembered in the test's settings folder");
#endif

        // A name that could not be opened still tells where the user was looking.
        Fixture.Choose(Dir->filePath(u"missing.html"_s));
        Fixture.Choose(std::nullopt);
        QCOMPARE(Fixture.Desktop->Folders.value(5), Dir->path());
    }

    // A name that does not end in .html or .htm is rewritten only when the user says so, and
    // asked about once for each choice.
    void anUnusualNameIsAskedAboutOnceBeforeGo() {
        const QString notes = Dir->filePath(u"notes.txt"_s);
        WriteFile(notes, OrdinaryPage);
        Fixture.Choose(notes);
        QCOMPARE(Zor->PathFile->text(), notes);

        TWindowFixture::ShowPageOf(Zor->pswEdit);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        TWindowFixture::ClickButton(Zor->go);  // answered "No"
        QCOMPARE(Fixture.Desktop->Questions.size(), 1);
        QCOMPARE(Fixture.Desktop->Questions.at(0).Text,
                 u"notes.txt does not look like an HTML page. Protect it anyway?"_s);
        QCOMPARE(ReadFile(notes), OrdinaryPage);
        QVERIFY(!QFileInfo::exists(notes + u".BAK"_s));
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        QVERIFY(Zor->go->isEnabled());
        QCOMPARE(Zor->InfoBar->currentMessage(), u"notes.txt left as it was"_s);

        Zor->pswEdit->clear();
        Fixture.Desktop->YesNoAnswers = {true};
        TWindowFixture::ClickButton(Zor->go);  // "Yes", then refused for the empty password
        QCOMPARE(Fixture.Desktop->Questions.size(), 2);
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text, u"enter password!"_s);

        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        Fixture.Desktop->YesNoAnswers = {true};
        TWindowFixture::ClickButton(Zor->go);  // not asked again for this choice, only about the password
        QVERIFY(TWindowFixture::WaitForWorkers());
        // A build without a strength estimate calls no password weak, so it asks nothing of it.
        if (zor::EstimatedGuessesLog10("secret")) {
            QCOMPARE(Fixture.Desktop->Questions.size(), 3);
            QVERIFY(Fixture.Desktop->Questions.at(2).Text.startsWith(u"The password is weak"_s));
        } else {
            QCOMPARE(Fixture.Desktop->Questions.size(), 2);
        }
        QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
        QCOMPARE(ReadFile(notes + u".BAK"_s), OrdinaryPage);
    }

    void aPageNameIsNotAskedAbout_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow(".html") << u"a.html"_s;
        QTest::newRow(".htm") << u"a.htm"_s;
        QTest::newRow("capitals") << u"A.HTML"_s;
    }
    void aPageNameIsNotAskedAbout() {
        QFETCH(QString, name);
        const QString page = Dir->filePath(name);
        WriteFile(page, OrdinaryPage);
        Fixture.Choose(page);
        QTest::keyClicks(Zor->pswEdit, StrongPassphrase);  // nor about the password
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Fixture.Desktop->Questions.isEmpty());
        QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
    }

    void startUpWithAFileChoosesIt() {
        // The path goes straight to the same steps that follow the dialog. Each dialog would add
        // its filter to Filters, so an empty list proves that none was opened.
        Zor->ChooseFile(Protected);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Zor->PathFile->text(), Protected);
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);
        QVERIFY(Fixture.Desktop->Filters.isEmpty());
    }

private:
    TWindowFixture Fixture;
    // The folder is replaced for each test, and its name changes with it, so the two paths below
    // are set anew in init and hold only until cleanup.
    std::unique_ptr<QTemporaryDir> Dir;
    QString Ordinary;
    QString Protected;
};

// The test class is declared in a .cpp file with Q_OBJECT, so its generated code has to be
// included here at the end, after the class is complete.
QTEST_MAIN(FileSelectionTest)
#include "file_selection_test.moc"
