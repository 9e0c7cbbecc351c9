// SPDX-License-Identifier: MIT
// Drives the real window as a user would, for the end-to-end browser test:
//   window_drive protect FILE   "open" FILE, the password from standard input, "disabled right
//                               button", "insert comments" with two lines, "go!" (writing with a
//                               weak password when asked), wait for "test"
//   window_drive inspect FILE   "open" FILE and wait for the inspection
//   window_drive keys           each action's key and the names of its button and menu items,
//                               as `key=ACTION<TAB>KEY<TAB>NAME...` lines (the AT-SPI test)
// Prints what the window shows as `name=value` lines. The caller chooses the platform
// (QT_QPA_PLATFORM=offscreen where there is no display).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>

#include "action_keys.h"
#include "fake_desktop.h"
#include "zor1.h"
#include "zor2.h"
#include "zor_threads.h"

namespace {

bool WaitForWorkers() {
    return QTest::qWaitFor([] { return InspectThread.isNull() && FinishThread.isNull(); }, 20000);
}

void Click(QAbstractButton* button, QWidget* page) {
    Zor->Zorpc1->setCurrentWidget(page);
    QTest::mouseClick(button, Qt::LeftButton, {},
                      qobject_cast<QCheckBox*>(button) ? QPoint(6, button->height() / 2) : button->rect().center());
}

void Print(const char* name, const QString& value) { std::printf("%s=%s\n", name, qPrintable(value)); }

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zor-html"));
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("keys")) {
        TZor window;
        for (const TActionKey& action : ActionKeys()) {
            QStringList line = {action.Action, action.Key.toString(QKeySequence::PortableText)};
            if (!action.Button.isEmpty()) line << window.findChild<QAbstractButton*>(action.Button)->accessibleName();
            for (const QString& item : action.MenuItems) line << window.findChild<QAction*>(item)->text();
            Print("key", line.join(u'\t'));
        }
        return 0;
    }
    if (argc != 3) {
        static_cast<void>(std::fprintf(stderr, "usage: window_drive protect|protect-classic|inspect FILE | keys\n"));
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);

    // Whatever the window remembers between runs stays in a folder of this run.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    TFakeDesktop desktop;
    // "go!" asks before it writes with a weak password: the user writes it anyway.
    desktop.AnswerYes = true;
    toolkit::SetDesktop(&desktop);
    Zor = new TZor;
    About = new TAbout(Zor);
    Zor->show();

    desktop.DialogAnswers.append(file);
    Click(Zor->OpenFileButton, Zor->Zorpanel1);
    if (!WaitForWorkers()) return 3;
    Print("PathFile", Zor->PathFile->text());
    Print("zorstatedold", Zor->zorstatedold->text());
    Print("filesizeold", Zor->filesizeold->text());

    if (mode == QStringLiteral("protect") || mode == QStringLiteral("protect-classic")) {
        // "strong encryption" is ticked at start; the classic page is had by unticking it.
        if (mode == QStringLiteral("protect-classic")) Click(Zor->strongCheck, Zor->Zorpanel2);
        std::string line;
        std::getline(std::cin, line);
        const QString password = QString::fromStdString(line);
        Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel2);
        for (const QChar c : password)
            QTest::sendKeyEvent(QTest::Click, Zor->pswEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        Click(Zor->rightbuttonCheck, Zor->Zorpanel2);
        Click(Zor->CommentsCheck, Zor->Zorpanel2);
        Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel3);
        Zor->comments->clear();
        QTest::keyClicks(Zor->comments, QStringLiteral("first line"));
        QTest::keyClick(Zor->comments, Qt::Key_Return);
        QTest::keyClicks(Zor->comments, QStringLiteral("second line"));
        Click(Zor->go, Zor->Zorpanel4);
        if (!WaitForWorkers()) return 3;
        Print("zorstatednew", Zor->zorstatednew->text());
        Print("filesizenew", Zor->filesizenew->text());
        Print("testhtml", Zor->testhtml->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
        Print("status", Zor->InfoBar->currentMessage());
    }
    for (const TShownMessage& message : desktop.Messages)
        Print("message", message.Caption + QStringLiteral(": ") + message.Text);
    for (const TShownMessage& question : desktop.Questions) Print("question", question.Text.section(u'\n', 0, 0));

    delete Zor;
    toolkit::SetDesktop(nullptr);
    return 0;
}
