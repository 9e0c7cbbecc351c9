// SPDX-License-Identifier: MIT
// The main window at start, its option rules, page sets, comments preview, keys and menus.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "toolkit/group_box.h"
#include "toolkit/memo.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Fixture.Create(); }
    void cleanup() { Fixture.Destroy(); }

    void windowIsFixedWithItsCaptionAndClientArea() {
        QCOMPARE(Zor->windowTitle(), u"Zor-html"_s);
        // The height is made up of the 305 pixels of the bevel and the 20 of the status bar below
        // it.
        QCOMPARE(Zor->centralWidget()->size(), QSize(457, 325));
        QCOMPARE(Zor->pos(), QPoint(199, 144));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(Zor->minimumSize(), Zor->maximumSize());
        QVERIFY(!(Zor->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Zor->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!Zor->windowIcon().isNull());
        QCOMPARE(Zor->font().pointSize(), 8);
        QCOMPARE(Zor->PB->minimum(), 0);
        QCOMPARE(Zor->PB->maximum(), 100);
        // The bar starts with a step of 3; a job sets it to 1, as go_test.cpp checks.
        QCOMPARE(Zor->PB->Step(), 3);
        QCOMPARE(Zor->PB->Position(), 0);
        QVERIFY(Zor->InfoBar->currentMessage().isEmpty());
    }

    void controlsStartWithTheirCaptionsPlacesAndStates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked");  // -1: not a check box or radio button
        auto row = [](const char* tag, const QString& name, const QString& caption, QRect place, bool shown,
                      bool enabled = true, int checked = -1) {
            QTest::newRow(tag) << name << caption << place << shown << enabled << checked;
        };
        row("Bevel1", u"Bevel1"_s, QString(), {0, 0, 457, 305}, true);
        row("Image1", u"Image1"_s, QString(), {384, 8, 32, 33}, true);
        row("Image2", u"Image2"_s, QString(), {416, 8, 17, 33}, true);
        row("PB", u"PB"_s, QString(), {8, 16, 355, 25}, true);
        row("Zorpc1", u"Zorpc1"_s, QString(), {8, 48, 441, 249}, true);
        row("InfoBar", u"InfoBar"_s, QString(), {0, 305, 457, 20}, true);
        row("OpenFileButton", u"OpenFileButton"_s, u"open"_s, {24, 88, 81, 25}, true);
        row("PathFile", u"PathFile"_s, QString(), {24, 128, 385, 21}, true);
        row("GB1", u"GB1"_s, QString(), {24, 8, 153, 65}, false);
        row("install", u"install"_s, u"install"_s, {16, 16, 49, 17}, true, true, 1);
        row("uninstall", u"uninstall"_s, u"uninstall"_s, {16, 40, 65, 17}, true, false, 0);
        row("fileinfoold", u"fileinfoold"_s, u"file info"_s, {192, 8, 217, 104}, false);
        row("filesizeold", u"filesizeold"_s, QString(), {72, 16, 121, 21}, true);
        row("datetimeold", u"datetimeold"_s, QString(), {72, 43, 121, 21}, true);
        row("zorstatedold", u"zorstatedold"_s, QString(), {72, 71, 121, 21}, true);
        // "strong encryption" ticked at start: "only crypt" is offered only once it is unticked.
        row("cryptCheck", u"cryptCheck"_s, u"only crypt"_s, {24, 8, 73, 17}, true, false, 0);
        row("newwinCheck", u"newwinCheck"_s, u"create new window"_s, {24, 27, 113, 17}, true, true, 0);
        row("fullscreen", u"fullscreen"_s, u"fullscreen"_s, {24, 47, 73, 17}, true, true, 0);
        row("BAKcheck", u"BAKcheck"_s, u"make .BAK"_s, {24, 67, 81, 17}, true, true, 1);
        row("CommentsCheck", u"CommentsCheck"_s, u"insert comments"_s, {24, 88, 97, 17}, true, true, 0);
        row("datecheck", u"datecheck"_s, u"save old date && time"_s, {24, 108, 121, 17}, true, true, 0);
        row("timerCheck", u"timerCheck"_s, u"time for viewing"_s, {24, 127, 97, 17}, true, true, 0);
        row("rightbuttonCheck", u"rightbuttonCheck"_s, u"disabled right button"_s, {24, 146, 121, 17}, true, true, 0);
        row("textselectCheck", u"textselectCheck"_s, u"disabled text selection"_s, {24, 165, 129, 17}, true, true, 0);
        row("statusbarCheck", u"statusbarCheck"_s, u"disabled status bar text"_s, {24, 184, 129, 17}, true, true, 0);
        row("strongCheck", u"strongCheck"_s, u"strong encryption"_s, {24, 203, 129, 17}, true, true, 1);
        row("psw", u"psw"_s, u"password"_s, {186, 8, 241, 41}, true);
        row("SpeedButton1", u"SpeedButton1"_s, u"random"_s, {8, 13, 49, 19}, true);
        row("pswEdit", u"pswEdit"_s, QString(), {62, 12, 113, 21}, true);
        row("pswShow", u"pswShow"_s, u"show"_s, {180, 14, 57, 17}, true, true, 0);
        row("newwin", u"newwin"_s, QString(), {186, 50, 241, 87}, false);
        row("wLabel", u"wLabel"_s, u"width"_s, {19, 21, 25, 13}, true);
        row("Width", u"Width"_s, u"0   "_s, {51, 13, 33, 21}, true);
        row("hLabel", u"hLabel"_s, u"height"_s, {106, 21, 29, 13}, true);
        row("Height", u"Height"_s, u"0   "_s, {144, 13, 33, 21}, true);
        row("toolbar", u"toolbar"_s, u"toolbar"_s, {8, 43, 57, 17}, true, true, 0);
        row("status", u"status"_s, u"status"_s, {80, 43, 57, 17}, true, true, 0);
        row("scrollbars", u"scrollbars"_s, u"scrollbars"_s, {158, 43, 65, 17}, true, true, 0);
        row("location", u"location"_s, u"location"_s, {8, 65, 65, 17}, true, true, 0);
        row("menubar", u"menubar"_s, u"menubar"_s, {80, 65, 65, 17}, true, true, 0);
        row("resizable", u"resizable"_s, u"resizable"_s, {158, 65, 65, 17}, true, true, 0);
        row("timeGB", u"timeGB"_s, u"timer"_s, {186, 138, 241, 73}, false);
        row("minL", u"minL"_s, u"min:"_s, {14, 17, 19, 13}, true);
        row("mintime", u"mintime"_s, u"1"_s, {40, 13, 41, 22}, true);
        row("secL", u"secL"_s, u"sec:"_s, {88, 17, 20, 13}, true);
        row("sectime", u"sectime"_s, u"0"_s, {112, 13, 41, 22}, true);
        row("afterl", u"afterl"_s, u"after:"_s, {8, 48, 24, 13}, true);
        row("http", u"http"_s, QString::fromUtf8(zor::PublisherHomePage.data()), {40, 43, 185, 21}, true);
        row("check", u"check"_s, u"check"_s, {24, 24, 81, 25}, true);
        row("comments", u"comments"_s, QString(), {168, 16, 241, 137}, true);
        row("go", u"go"_s, u"go!"_s, {320, 24, 89, 25}, true);
        row("testhtml", u"testhtml"_s, u"test"_s, {320, 64, 89, 25}, false);
        row("fileinfonew", u"fileinfonew"_s, u"file info"_s, {24, 8, 217, 104}, false);
        row("filesizenew", u"filesizenew"_s, QString(), {24, 16, 121, 21}, true);
        row("datetimenew", u"datetimenew"_s, QString(), {24, 44, 121, 21}, true);
        row("zorstatednew", u"zorstatednew"_s, QString(), {24, 71, 121, 21}, true);
        row("goun", u"goun"_s, u"restore original"_s, {256, 24, 153, 25}, true, false);
        row("unBAKcheck", u"unBAKcheck"_s, u"keep the protected page as .BAK"_s, {24, 28, 185, 17}, true, true, 1);
    }
    void controlsStartWithTheirCaptionsPlacesAndStates() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        QFETCH(int, checked);
        auto* widget = TWindowFixture::Find<QWidget>(name);
        // A caption wider than its place on this machine's fonts widens the control, nothing else.
        if (widget == Zor->fileinfoold || Zor->fileinfoold->isAncestorOf(widget)) {
            QVERIFY(qAbs(widget->x() - place.x()) <= 16);  // the group grew to the left
            QCOMPARE(widget->y(), place.y());
        } else if (auto* group = qobject_cast<toolkit::TGroupBox*>(widget->parentWidget())) {
            // Inside a group a control starts no higher than just below the caption's row.
            QCOMPARE(widget->x(), place.x());
            QCOMPARE(widget->y(), std::max(place.y(), group->CaptionRowHeight()));
            QVERIFY(widget->y() - place.y() <= 3);
        } else {
            QCOMPARE(widget->pos(), place.topLeft());
        }
        QCOMPARE(widget->height(), place.height());
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget)) {
            QVERIFY(widget->width() >= place.width());
        } else if (widget == Zor->fileinfoold || widget == Zor->fileinfonew || Zor->fileinfoold->isAncestorOf(widget) ||
                   Zor->fileinfonew->isAncestorOf(widget)) {
            // The file-information groups grow where their labels need room (checked below), and
            // their fields where a whole date and time needs it.
            QVERIFY(widget->width() >= place.width());
        } else if (widget == Zor->Width || widget == Zor->Height) {
            QVERIFY(widget->width() >= place.width());  // four digits and room for a fifth
        } else {
            QCOMPARE(widget->width(), place.width());
        }
        QCOMPARE(!widget->isHidden(), shown);
        QCOMPARE(widget->isEnabled(), enabled);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), caption);
            if (checked >= 0) QCOMPARE(button->isChecked(), checked == 1);
            if (checked < 0) QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            QCOMPARE(group->title(), caption);
        } else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !caption.isEmpty()) {
            QCOMPARE(label->text(), caption);
        } else if (auto* edit = qobject_cast<toolkit::TMaskEdit*>(widget)) {
            QCOMPARE(edit->EditText(), caption);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            QCOMPARE(spin->text(), caption);
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(line->text(), caption);
        }
    }

    // "010" and "059" would be valid as 10 and 59. They are typed to show that the third character
    // is refused by length and not by range: the fields keep "01" and "05".
    void timerSpinEditsKeepTheirRanges_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("minutes") << u"mintime"_s << 1 << 10 << u"010"_s << u"01"_s;
        QTest::newRow("seconds") << u"sectime"_s << 0 << 59 << u"059"_s << u"05"_s;
    }
    void timerSpinEditsKeepTheirRanges() {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The timer group is hidden at the start, and its fields can take focus and keys only once
        // it is shown.
        TWindowFixture::ClickCheck(Zor->timerCheck);
        auto* spin = TWindowFixture::Find<QSpinBox>(name);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);  // two characters at most
        QCOMPARE(spin->text(), shown);
        spin->setValue(maximum);
        // Up at the maximum and Down at the minimum must leave the value alone, which also proves
        // that the field does not wrap around.
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), maximum);
        spin->setValue(minimum);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), minimum);
        QTest::keyClick(spin, Qt::Key_Up);
        // One step from the minimum gives 2 minutes or 1 second, so the arrow keys move by one.
        QCOMPARE(spin->value(), minimum + 1);
    }

    void infoFieldsAreReadOnlyWithTheirLabelsBeside_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("labelOnTheLeft");
        QTest::newRow("filesizeold") << u"filesizeold"_s << u"file size:"_s << true;
        QTest::newRow("datetimeold") << u"datetimeold"_s << u"date & time:"_s << true;
        QTest::newRow("zorstatedold") << u"zorstatedold"_s << u"Zor:"_s << true;
        QTest::newRow("filesizenew") << u"filesizenew"_s << u":file size"_s << false;
        QTest::newRow("datetimenew") << u"datetimenew"_s << u":date & time"_s << false;
        QTest::newRow("zorstatednew") << u"zorstatednew"_s << u":Zor"_s << false;
    }
    void infoFieldsAreReadOnlyWithTheirLabelsBeside() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(bool, labelOnTheLeft);
        auto* edit = TWindowFixture::Find<toolkit::TLabeledEdit>(name);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->EditLabel()->text(), label);
        const QRect labelPlace = edit->EditLabel()->geometry();
        if (labelOnTheLeft) {
            QCOMPARE(labelPlace.right() + 1 + 5, edit->x());
        } else {
            QCOMPARE(edit->geometry().right() + 1 + 5, labelPlace.x());
        }
        QCOMPARE(Zor->pswEdit->maxLength(), 1024);
        QVERIFY(Zor->PathFile->isReadOnly());
    }

    void tabsStartAsFileOptionsInstall() {
        // The hidden tabs are not in the tab row at all; their pages stay in the control.
        const QStringList captions = {u"file"_s, u"options"_s, u"install"_s};
        QCOMPARE(Zor->Zorpc1->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) QCOMPARE(Zor->Zorpc1->tabText(i), captions.at(i));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(Zor->Zorpc1->isAncestorOf(Zor->Zorpanel3));
        QCOMPARE(Zor->Zorpc1->currentWidget(), Zor->Zorpanel1);
    }

    // The page set a state shows is all that the tab row offers: the arrow keys, the mouse and a
    // screen reader find the tabs shown and nothing else.
    void hiddenTabsCannotBeReached_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("at start") << u"start"_s << QStringList{u"file"_s, u"options"_s, u"install"_s};
        QTest::newRow("an ordinary page, insert comments")
            << u"comments"_s << QStringList{u"file"_s, u"options"_s, u"comments"_s, u"install"_s};
        QTest::newRow("a protected page") << u"protected"_s << QStringList{u"file"_s, u"uninstall"_s};
        QTest::newRow("a protected page after insert comments")
            << u"comments, then protected"_s << QStringList{u"file"_s, u"uninstall"_s};
    }
    void hiddenTabsCannotBeReached() {
        QFETCH(QString, state);
        QFETCH(QStringList, tabs);
        QTemporaryDir dir;
        const QString page = dir.filePath(u"page.html"_s);
        if (state.startsWith(u"comments"_s)) TWindowFixture::ClickCheck(Zor->CommentsCheck);
        if (state.endsWith(u"protected"_s)) {
            MakeProtectedPage(page);
            Fixture.Choose(page);
        }
        QTabBar* bar = Zor->Zorpc1->tabBar();
        QStringList shown;
        for (int i = 0; i < bar->count(); ++i) shown << bar->tabText(i);
        QCOMPARE(shown, tabs);

        // What a screen reader lists: the page tabs of the tab row.
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(row != nullptr);
        QStringList announced;
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface* tab = row->child(i);
            if (tab->role() == QAccessible::PageTab && !tab->state().invisible)
                announced << tab->text(QAccessible::Name);
        }
        QCOMPARE(announced, tabs);

        // Right from the first tab visits each shown tab once and comes back; Left goes back.
        Zor->Zorpc1->setCurrentIndex(0);
        bar->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int i = 0; i < tabs.size(); ++i) {
            QTest::keyClick(bar, Qt::Key_Right);
            visited << Zor->Zorpc1->tabText(Zor->Zorpc1->currentIndex());
        }
        for (int i = 0; i < tabs.size(); ++i) {
            QTest::keyClick(bar, Qt::Key_Left);
            visited << Zor->Zorpc1->tabText(Zor->Zorpc1->currentIndex());
        }
        QStringList expected = tabs.mid(1);
        expected << tabs.last();  // the last tab stays
        for (qsizetype i = tabs.size() - 2; i >= 0; --i) expected << tabs.at(i);
        expected << tabs.first();  // the first tab stays
        QCOMPARE(visited, expected);
        // And a page behind a hidden tab never shows.
        for (QWidget* hidden : {Zor->Zorpanel2, Zor->Zorpanel3, Zor->Zorpanel4, Zor->Zorpanel5}) {
            if (!Zor->Zorpc1->TabShown(hidden)) QVERIFY(!hidden->isVisible());
        }
    }

    void tabOrderFollowsTheTables() {
        const QList<QWidget*> expected = {Zor->Zorpc1,
                                          Zor->install,
                                          Zor->uninstall,
                                          Zor->filesizeold,
                                          Zor->datetimeold,
                                          Zor->zorstatedold,
                                          Zor->PathFile,
                                          Zor->cryptCheck,
                                          Zor->newwinCheck,
                                          Zor->fullscreen,
                                          Zor->BAKcheck,
                                          Zor->CommentsCheck,
                                          Zor->datecheck,
                                          Zor->timerCheck,
                                          Zor->rightbuttonCheck,
                                          Zor->textselectCheck,
                                          Zor->statusbarCheck,
                                          Zor->strongCheck,
                                          Zor->pswEdit,
                                          Zor->pswShow,
                                          Zor->Width,
                                          Zor->Height,
                                          Zor->toolbar,
                                          Zor->status,
                                          Zor->scrollbars,
                                          Zor->location,
                                          Zor->menubar,
                                          Zor->resizable,
                                          Zor->mintime,
                                          Zor->sectime,
                                          Zor->http,
                                          Zor->comments,
                                          Zor->filesizenew,
                                          Zor->datetimenew,
                                          Zor->zorstatednew,
                                          Zor->unBAKcheck};
        QList<QWidget*> chain;
        QWidget* widget = Zor->Zorpc1;
        do {
            if (expected.contains(widget)) chain << widget;
            widget = widget->nextInFocusChain();
        } while (widget != Zor->Zorpc1 && chain.size() < expected.size());
        QCOMPARE(chain, expected);
        for (auto* button : Zor->findChildren<toolkit::TSpeedButton*>()) QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    // Tab from the tab row goes through the page in reading order, left to right and top to
    // bottom, a group's controls where the group stands (the options' column of boxes before the
    // groups beside it), and back to the tab row; what is disabled or hidden is passed over.
    void tabKeyFollowsTheReadingOrder_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("file, an ordinary page")
            << u"ordinary"_s << u"Zorpanel1"_s
            << QStringList{u"install"_s, u"filesizeold"_s, u"datetimeold"_s, u"zorstatedold"_s, u"PathFile"_s};
        QTest::newRow("file, a protected page")
            << u"protected"_s << u"Zorpanel1"_s
            << QStringList{u"uninstall"_s, u"filesizeold"_s, u"datetimeold"_s, u"zorstatedold"_s, u"PathFile"_s};
        QTest::newRow("options, the strong page")
            << u"start"_s << u"Zorpanel2"_s
            << QStringList{u"newwinCheck"_s,    u"fullscreen"_s,  u"BAKcheck"_s,         u"CommentsCheck"_s,
                           u"datecheck"_s,      u"timerCheck"_s,  u"rightbuttonCheck"_s, u"textselectCheck"_s,
                           u"statusbarCheck"_s, u"strongCheck"_s, u"pswEdit"_s,          u"pswShow"_s};
        // Width before height, the window's features row by row, minutes before seconds.
        QTest::newRow("options, the classic page with a new window and the timer")
            << u"classic, new window, timer"_s << u"Zorpanel2"_s
            << QStringList{u"cryptCheck"_s,      u"newwinCheck"_s, u"fullscreen"_s, u"BAKcheck"_s,
                           u"CommentsCheck"_s,   u"datecheck"_s,   u"timerCheck"_s, u"rightbuttonCheck"_s,
                           u"textselectCheck"_s, u"strongCheck"_s, u"pswEdit"_s,    u"pswShow"_s,
                           u"Width"_s,           u"Height"_s,      u"toolbar"_s,    u"status"_s,
                           u"scrollbars"_s,      u"location"_s,    u"menubar"_s,    u"resizable"_s,
                           u"mintime"_s,         u"sectime"_s,     u"http"_s};
        QTest::newRow("install, after go!") << u"protected by go!"_s << u"Zorpanel4"_s
                                            << QStringList{u"filesizenew"_s, u"datetimenew"_s, u"zorstatednew"_s};
        QTest::newRow("uninstall") << u"protected"_s << u"Zorpanel5"_s << QStringList{u"unBAKcheck"_s};
    }
    void tabKeyFollowsTheReadingOrder() {
        QFETCH(QString, state);
        QFETCH(QString, page);
        QFETCH(QStringList, order);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"page.html"_s);
        WriteFile(path, OrdinaryPage);
        if (state == u"protected"_s) MakeProtectedPage(path);
        if (state != u"start"_s && !state.startsWith(u"classic"_s)) Fixture.Choose(path);
        if (state.startsWith(u"classic"_s)) {
            TWindowFixture::ClickCheck(Zor->strongCheck);
            TWindowFixture::ClickCheck(Zor->newwinCheck);
            TWindowFixture::ClickCheck(Zor->timerCheck);
        }
        if (state == u"protected by go!"_s) {
            TWindowFixture::TypePassword(StrongPassphrase);
            TWindowFixture::ClickButton(Zor->go);
            QVERIFY(TWindowFixture::WaitForWorkers());
        }
        Zor->Zorpc1->setCurrentWidget(TWindowFixture::Find<QWidget>(page));
        QApplication::setActiveWindow(Zor);
        QVERIFY(QTest::qWaitForWindowActive(Zor));
        QTabBar* bar = Zor->Zorpc1->tabBar();
        bar->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), bar);
        QStringList visited;
        for (qsizetype i = 0; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            visited << (focused == bar ? u"the tab row"_s : focused->objectName());
        }
        QCOMPARE(visited, order + QStringList{u"the tab row"_s});
    }

    void optionRulesHoldInBothDirections_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("whenChecked");
        QTest::newRow("only crypt hides the password") << u"cryptCheck"_s << u"psw"_s << u"shown"_s << false;
        QTest::newRow("new window shows its group") << u"newwinCheck"_s << u"newwin"_s << u"shown"_s << true;
        QTest::newRow("fullscreen disables width") << u"fullscreen"_s << u"Width"_s << u"enabled"_s << false;
        QTest::newRow("fullscreen disables height") << u"fullscreen"_s << u"Height"_s << u"enabled"_s << false;
        QTest::newRow("fullscreen disables wLabel") << u"fullscreen"_s << u"wLabel"_s << u"enabled"_s << false;
        QTest::newRow("fullscreen disables hLabel") << u"fullscreen"_s << u"hLabel"_s << u"enabled"_s << false;
        QTest::newRow("timer shows its group") << u"timerCheck"_s << u"timeGB"_s << u"shown"_s << true;
        QTest::newRow("only crypt disables strong encryption")
            << u"cryptCheck"_s << u"strongCheck"_s << u"enabled"_s << false;
        QTest::newRow("strong encryption disables only crypt")
            << u"strongCheck"_s << u"cryptCheck"_s << u"enabled"_s << false;
        QTest::newRow("timer disables the status bar box")
            << u"timerCheck"_s << u"statusbarCheck"_s << u"enabled"_s << false;
    }
    void optionRulesHoldInBothDirections() {
        QFETCH(QString, box);
        QFETCH(QString, target);
        QFETCH(QString, property);
        QFETCH(bool, whenChecked);
        auto* check = TWindowFixture::Find<QCheckBox>(box);
        auto* widget = TWindowFixture::Find<QWidget>(target);
        // Every rule from both boxes unticked, "strong encryption" included.
        TWindowFixture::ClickCheck(Zor->strongCheck);
        QVERIFY(!Zor->strongCheck->isChecked());
        auto value = [&] { return property == u"shown"_s ? !widget->isHidden() : widget->isEnabled(); };
        QCOMPARE(value(), !whenChecked);
        TWindowFixture::ClickCheck(check);
        QVERIFY(check->isChecked());
        QCOMPARE(value(), whenChecked);
        TWindowFixture::ClickCheck(check);
        QVERIFY(!check->isChecked());
        QCOMPARE(value(), !whenChecked);
    }

    void onlyCryptAndStrongEncryptionUntickEachOther() {
        // Through the controls the other box is disabled while one is ticked; set by code it is unticked.
        Zor->strongCheck->setChecked(true);
        // The rule has disabled this box because "strong encryption" is ticked, so it is enabled
        // by force to reach a state that clicks cannot produce.
        Zor->cryptCheck->setEnabled(true);
        Zor->cryptCheck->setChecked(true);
        QVERIFY(!Zor->strongCheck->isChecked());
        // Unticking "strong encryption" is not enough: it must also stay disabled for as long as
        // "only crypt" is ticked.
        QVERIFY(!Zor->strongCheck->isEnabled());
        Zor->cryptCheck->setChecked(false);
        QVERIFY(Zor->strongCheck->isEnabled());
        Zor->strongCheck->setChecked(true);
        QVERIFY(!Zor->cryptCheck->isEnabled());
        Zor->strongCheck->setChecked(false);
        QVERIFY(Zor->cryptCheck->isEnabled());
    }

    // The title follows "only crypt" whether or not the group is shown. It is checked in all four
    // combinations: changed while hidden, kept on showing, changed back while shown and kept on
    // hiding.
    void onlyCryptRetitlesTheHiddenNewWindowGroup() {
        TWindowFixture::ClickCheck(Zor->strongCheck);  // "only crypt" is offered once it is unticked
        TWindowFixture::ClickCheck(Zor->cryptCheck);
        QVERIFY(Zor->newwin->isHidden());
        QCOMPARE(Zor->newwin->title(), u"create new window, if valid crc"_s);
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        QVERIFY(!Zor->newwin->isHidden());
        QCOMPARE(Zor->newwin->title(), u"create new window, if valid crc"_s);
        TWindowFixture::ClickCheck(Zor->cryptCheck);
        QCOMPARE(Zor->newwin->title(), u"create new window, if valid password"_s);
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        QVERIFY(Zor->newwin->isHidden());
        QCOMPARE(Zor->newwin->title(), u"create new window, if valid password"_s);
    }

    // The group has no title at the start and "only crypt" is never touched here, so ticking
    // "create new window" has to set the title by itself.
    void newWindowTakesItsCaptionFromOnlyCrypt() {
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        QCOMPARE(Zor->newwin->title(), u"create new window, if valid password"_s);
    }

    // "only crypt" hides the password group but must not empty the field, so a user who ticks it
    // by mistake gets the password back by unticking it.
    void onlyCryptLeavesThePasswordText() {
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        TWindowFixture::ClickCheck(Zor->strongCheck);
        TWindowFixture::ClickCheck(Zor->cryptCheck);
        QVERIFY(Zor->cryptCheck->isChecked());
        TWindowFixture::ClickCheck(Zor->cryptCheck);
        QCOMPARE(Zor->pswEdit->text(), u"secret"_s);
    }

    void fullscreenKeepsTheTypedSizeVisible() {
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        // Deleting the selection leaves four blanks, and home puts the cursor on the first of
        // them. Without it the digits could start further right; this way "640" fills three places
        // and the fourth stays blank.
        Zor->Width->selectAll();
        QTest::keyClick(Zor->Width, Qt::Key_Delete);
        Zor->Width->home(false);
        QTest::keyClicks(Zor->Width, u"640"_s);
        TWindowFixture::ClickCheck(Zor->fullscreen);
        QVERIFY(!Zor->Width->isEnabled());
        // isVisible also needs every parent to be shown, so this proves that the field can really
        // be seen and is merely disabled.
        QVERIFY(Zor->Width->isVisible());
        QVERIFY(!Zor->newwin->isHidden());
        QCOMPARE(Zor->Width->EditText(), u"640 "_s);
    }

    void timerKeepsTheStatusBarMark() {
        TWindowFixture::ClickCheck(Zor->statusbarCheck);
        TWindowFixture::ClickCheck(Zor->timerCheck);
        QVERIFY(!Zor->statusbarCheck->isEnabled());
        // The timer blocks the status bar box without unticking it, so the user's earlier mark is
        // back in force once the timer is switched off.
        QVERIFY(Zor->statusbarCheck->isChecked());
        TWindowFixture::ClickCheck(Zor->timerCheck);
        QVERIFY(Zor->statusbarCheck->isEnabled());
        QVERIFY(Zor->statusbarCheck->isChecked());
    }

    // The tab has to follow the box in both directions; it is hidden at the start, as
    // tabsStartAsFileOptionsInstall checks.
    void insertCommentsShowsAndHidesItsTab() {
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
    }

    void radioButtonsSwitchThePageSets_data() {
        QTest::addColumn<bool>("comments");
        QTest::newRow("without comments") << false;
        QTest::newRow("with comments") << true;
    }
    void radioButtonsSwitchThePageSets() {
        QFETCH(bool, comments);
        if (comments) TWindowFixture::ClickCheck(Zor->CommentsCheck);
        // As after an inspection: the group shown and both choices usable.
        Zor->GB1->show();
        // "uninstall" is disabled at the start and its group hidden, so a click could not reach it
        // without these two calls.
        Zor->uninstall->setEnabled(true);
        TWindowFixture::ClickButton(Zor->uninstall);
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel2));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel3));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel1));
        // The two action buttons exclude each other: whichever page set is hidden also has its
        // button disabled.
        QVERIFY(!Zor->go->isEnabled());
        QVERIFY(Zor->goun->isEnabled());

        TWindowFixture::ClickButton(Zor->install);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel2));
        // Switching to "uninstall" hid the comments tab but did not untick its box. Switching back
        // must therefore show the tab again only if the box was ticked before.
        QCOMPARE(Zor->Zorpc1->TabShown(Zor->Zorpanel3), comments);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(!Zor->goun->isEnabled());
    }

    // A click on a radio button that is already ticked does not change it, so the switch of page
    // sets must not run. The test first sets up a state that the switch would alter, an extra tab
    // and a disabled "go!", and then looks for both unchanged.
    void clickingTheCheckedRadioButtonChangesNothing() {
        Zor->GB1->show();
        Zor->Zorpc1->SetTabShown(Zor->Zorpanel5, true);  // a state installClick would undo
        Zor->go->setEnabled(false);
        TWindowFixture::ClickButton(Zor->install);
        QVERIFY(Zor->install->isChecked());
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(!Zor->go->isEnabled());
    }

    void checkPreviewsTheComments_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("empty") << QString() << u"Error!"_s << u"enter comments"_s
                               << static_cast<int>(toolkit::TMessageIcon::Error);
        QTest::newRow("only a line break")
            << u"\n"_s << u"namebrowser"_s << u"\r\n"_s << static_cast<int>(toolkit::TMessageIcon::Warning);
        QTest::newRow("two lines") << u"hello\nworld"_s << u"namebrowser"_s << u"hello\r\nworld"_s
                                   << static_cast<int>(toolkit::TMessageIcon::Warning);
    }
    void checkPreviewsTheComments() {
        QFETCH(QString, memo);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, icon);
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        Zor->comments->SetText(memo);
        TWindowFixture::ClickButton(Zor->check);
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, caption);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text, text);
        QCOMPARE(static_cast<int>(Fixture.Desktop->Messages.at(0).Icon), icon);
        QCOMPARE(Zor->comments->Text(), text == u"enter comments"_s ? QString() : text);
    }

    // An empty name stands for the window itself, the one row in which Esc closes it. In the
    // others the key is pressed in a control, and the window must stay open.
    void escapeClosesOnlyWhenTheWindowHoldsTheFocus_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("closes");
        QTest::newRow("the window itself") << QString() << true;
        QTest::newRow("the path field") << u"PathFile"_s << false;
        QTest::newRow("the password edit") << u"pswEdit"_s << false;
        QTest::newRow("a check box") << u"BAKcheck"_s << false;
        QTest::newRow("the page control") << u"Zorpc1"_s << false;
    }
    void escapeClosesOnlyWhenTheWindowHoldsTheFocus() {
        QFETCH(QString, focused);
        QFETCH(bool, closes);
        QApplication::setActiveWindow(Zor);
        QVERIFY(QTest::qWaitForWindowActive(Zor));
        QWidget* target = Zor;
        if (!focused.isEmpty()) {
            target = TWindowFixture::Find<QWidget>(focused);
            TWindowFixture::ShowPageOf(target);
        }
        target->setFocus();
        // A widget may pass its focus on: a tab widget hands it to its tab bar. The check has to
        // look for the widget that really receives the focus.
        QWidget* holder = target->focusProxy() != nullptr ? target->focusProxy() : target;
        QTRY_COMPARE(QApplication::focusWidget(), holder);
        // A letter key goes first and must not close the window in any row, so a closing
        // afterwards is due to Esc alone.
        QTest::keyClick(target, Qt::Key_A);
        QVERIFY(Zor->isVisible());
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(!Zor->isVisible(), closes);
    }

    void exitClosesTheWindow() {
        Zor->exit1->trigger();
        QVERIFY(!Zor->isVisible());
    }

    void menusHoldTheirItems() {
        QCOMPARE(Zor->findChild<QMenuBar*>(u"MainMenu1"_s), Zor->menuBar());
        QCOMPARE(Zor->findChild<QMenu*>(u"file1"_s), Zor->file1);
        QCOMPARE(Zor->findChild<QMenu*>(u"PM1"_s), Zor->PM1);
        const QList<std::pair<QString, QAction*>> items = {
            {u"about2"_s, Zor->about2}, {u"open1"_s, Zor->open1}, {u"copyLink1"_s, Zor->copyLink1}, {u"N1"_s, Zor->N1},
            {u"about1"_s, Zor->about1}, {u"N2"_s, Zor->N2},       {u"exit1"_s, Zor->exit1}};
        for (const auto& [name, item] : items) QCOMPARE(Zor->findChild<QAction*>(name), item);
        const QList<QAction*> top = Zor->menuBar()->actions();
        QCOMPARE(top.size(), 1);
        QCOMPARE(top.at(0)->text(), u"help"_s);
        QCOMPARE(Zor->file1->actions(), QList<QAction*>{Zor->about2});
        QCOMPARE(Zor->about2->text(), u"about"_s);
        const QList<QAction*> popup = Zor->PM1->actions();
        QCOMPARE(popup, (QList<QAction*>{Zor->open1, Zor->copyLink1, Zor->N1, Zor->about1, Zor->N2, Zor->exit1}));
        QCOMPARE(Zor->open1->text(), u"open"_s);
        QCOMPARE(Zor->copyLink1->text(), u"Copy share link"_s);
        QVERIFY(Zor->N1->isSeparator());
        QCOMPARE(Zor->about1->text(), u"about"_s);
        QVERIFY(Zor->N2->isSeparator());
        QCOMPARE(Zor->exit1->text(), u"exit"_s);
        QCOMPARE(Zor->centralWidget()->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void rightClickOnTheSurfaceOpensThePopupMenu() {
        // The bar starts at y = 16 and the page control at y = 48, so y = 10 meets the bevel
        // alone. The bevel passes the unhandled event up to the central widget, whose policy is
        // checked above.
        const QPoint at(200, 10);  // on the bevel, above the page control
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Zor->Bevel1->mapToGlobal(at));
        QApplication::sendEvent(Zor->Bevel1, &event);
        QTRY_VERIFY(Zor->PM1->isVisible());
        // An open popup holds the mouse and keyboard, so it is closed before the window is torn
        // down.
        Zor->PM1->hide();
    }

    void openDialogOffersTheHtmlFilter() {
        Fixture.Choose(std::nullopt);
        // The patterns appear twice because Qt takes them from the last pair of parentheses; the
        // first pair is part of the text that the user reads.
        QCOMPARE(Fixture.Desktop->Filters, QStringList{u"HTML (*.html, *.htm) (*.html *.htm)"_s});
    }

    // Places can be compared only between widgets with the same parent. That is why the first loop
    // takes just the direct children of the options page and leaves the boxes inside newwin to the
    // second loop.
    void controlsDoNotOverlapTheirNeighbours() {
        // The widened captions of the left column end before the right column starts.
        for (QCheckBox* box : Zor->Zorpanel2->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(box->geometry().right() < Zor->psw->x(), qPrintable(box->objectName()));
        QVERIFY(Zor->psw->geometry().right() < Zor->Zorpanel2->width());
        for (QCheckBox* box : Zor->newwin->findChildren<QCheckBox*>())
            QVERIFY2(box->geometry().right() < Zor->newwin->width() - 1, qPrintable(box->objectName()));
        // "toolbar" starts at 8 and "status" at 80, so the first may grow to 72 pixels: its last
        // pixel is then 8 + 72 - 1 = 79. One more would touch its neighbour.
        QVERIFY(Zor->toolbar->geometry().right() < Zor->status->x());
        QVERIFY(Zor->status->geometry().right() < Zor->scrollbars->x());
        QVERIFY(Zor->minL->geometry().right() < Zor->mintime->x());
        QVERIFY(Zor->wLabel->geometry().right() < Zor->Width->x());
        QVERIFY(Zor->hLabel->geometry().right() < Zor->Height->x());
        for (QLabel* link : {About->email1, About->email2}) {
            QVERIFY(link->x() >= 0);
            QVERIFY(link->geometry().right() < About->width());
        }
    }

    void noCaptionIsClipped() {
        // Every caption fits its place with the fonts of this machine.
        QStringList clipped;
        for (QWidget* window : QList<QWidget*>{Zor, About}) {
            for (auto* button : window->findChildren<QAbstractButton*>()) {
                const bool pushButton = qobject_cast<QPushButton*>(button) != nullptr;
                const int needed = pushButton ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                                              : button->sizeHint().width();
                if (needed > button->width())
                    clipped << button->objectName() + u" "_s + QString::number(needed) + u">"_s +
                                   QString::number(button->width());
            }
            for (auto* label : window->findChildren<QLabel*>()) {
                if (label->pixmap().isNull() && label->sizeHint().width() > label->width())
                    clipped << label->objectName() + u" "_s + QString::number(label->sizeHint().width()) + u">"_s +
                                   QString::number(label->width());
                if (label->pixmap().isNull() && label->fontMetrics().height() > label->height())
                    clipped << label->objectName() + u" (height)"_s;
            }
            for (auto* group : window->findChildren<QGroupBox*>()) {
                if (group->fontMetrics().horizontalAdvance(group->title()) + 16 > group->width())
                    clipped << group->objectName();
            }
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u", "_s)));
    }

    // Each group's caption stands on its frame's top line, and every control of the group lies
    // inside the frame and below the caption: none crosses the line or the caption.
    void everyChildOfAGroupLiesInsideItsFrameBelowTheCaption() {
        TWindowFixture::ClickCheck(Zor->newwinCheck);  // newwin gets its caption
        TWindowFixture::ClickCheck(Zor->timerCheck);
        const QList<toolkit::TGroupBox*> groups = Zor->findChildren<toolkit::TGroupBox*>();
        QCOMPARE(groups.size(), 6);
        QStringList faults;
        for (toolkit::TGroupBox* group : groups) {
            const QRect frame = group->FrameRect();
            const QRect caption = group->CaptionRect();
            if (!group->title().isEmpty()) {
                if (!(caption.top() < frame.top() && frame.top() < caption.bottom()))
                    faults << group->objectName() + u": the caption is not on the frame line"_s;
                if (caption.right() >= frame.right()) faults << group->objectName() + u": the caption is too long"_s;
            }
            // The frame's lines are one pixel wide on each side.
            const QRect inside = frame.adjusted(1, 1, -1, -1);
            for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect place = child->geometry();
                if (!inside.contains(place))
                    faults << child->objectName() + u" crosses the frame of "_s + group->objectName();
                if (!caption.isEmpty() && place.top() <= caption.bottom())
                    faults << child->objectName() + u" reaches into the caption of "_s + group->objectName();
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    // Five zeros have to fit although four digits are the limit, which leaves one digit's width to
    // spare.
    void sizeFieldsHoldFourDigitsWithRoom() {
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        for (QLineEdit* field : {static_cast<QLineEdit*>(Zor->Width), static_cast<QLineEdit*>(Zor->Height)}) {
            // The frame's thickness differs from style to style, so the usable width is asked of
            // the style and not computed from the field's own width.
            QStyleOptionFrame option;
            option.initFrom(field);
            option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
            const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - 4;
            QVERIFY2(field->fontMetrics().horizontalAdvance(u"00000"_s) <= room, qPrintable(field->objectName()));
            // Only Width stands to the left of the "height" label and has to end before it. Height
            // stands to the right of it, so it is let through.
            QVERIFY(field->geometry().right() < Zor->hLabel->x() || field == Zor->Height);
        }
    }

    void randomLooksLikeAButtonAndTheEmptyBarLikeABar() {
        QVERIFY(!Zor->SpeedButton1->isFlat());
        QCOMPARE(Zor->PB->Position(), 0);
        // The bar's empty trough is shaded; an edit field's ground is not.
        QVERIFY(Zor->PB->palette().color(QPalette::Base) != Zor->PathFile->palette().color(QPalette::Base));
        QVERIFY(Zor->PB->palette().color(QPalette::Base) != Zor->Zorpanel1->palette().color(QPalette::Window));
    }

    void everyControlHasANameForScreenReaders() {
        QStringList unnamed;
        for (QWidget* widget : Zor->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                                 qobject_cast<QProgressBar*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                                 qobject_cast<QTabWidget*>(widget) || qobject_cast<QStatusBar*>(widget);
            const QString name = widget->objectName();
            // The tab row's own scroll buttons are the page control's parts, named by Qt.
            if (!control || name.isEmpty() || name.startsWith(u"qt_"_s) ||
                qobject_cast<QTabBar*>(widget->parentWidget()))
                continue;
            if (widget->accessibleName().isEmpty()) unnamed << name;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
        QCOMPARE(Zor->datecheck->accessibleName(), u"save old date & time"_s);
        QCOMPARE(Zor->Width->accessibleName(), u"window width"_s);
        QCOMPARE(Zor->filesizeold->accessibleName(), u"file size"_s);
        QCOMPARE(Zor->wLabel->buddy(), Zor->Width);
        for (QWidget* widget : {static_cast<QWidget*>(About->SpeedButton1), static_cast<QWidget*>(About->email1),
                                static_cast<QWidget*>(About->email2)})
            QVERIFY(!widget->accessibleName().isEmpty());
    }

    void everyControlLiesInsideItsParent() {
        QStringList outside;
        for (QWidget* window : QList<QWidget*>{Zor, About}) {
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                const QString name = widget->objectName();
                if (name.isEmpty() || name.startsWith(u"qt_"_s) || widget->isWindow()) continue;
                // Pages and tab-bar parts are placed by the page control itself.
                if (qobject_cast<QStackedWidget*>(widget->parentWidget()) ||
                    qobject_cast<QTabBar*>(widget->parentWidget()))
                    continue;
                if (!widget->parentWidget()->rect().contains(widget->geometry())) outside << name;
            }
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u", "_s)));
    }

private:
    // No test here reads or writes a page, so the plain window fixture is enough; the other two
    // test classes use TPageFixture for the page file it brings.
    TWindowFixture Fixture;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
