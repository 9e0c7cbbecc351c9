// SPDX-License-Identifier: MIT
// Writes pictures of the window's pages, the About box, the open dialog and the password question,
// to look at the layout:
//   window_screenshots DIR   (under xvfb-run, or with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>

#include "toolkit/desktop.h"
#include "zor1.h"
#include "zor2.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    Zor = new TZor;
    About = new TAbout(Zor);
    Zor->show();
    // Every group and tab on show, as far as the option rules allow at once.
    Zor->newwinCheck->setChecked(true);
    Zor->timerCheck->setChecked(true);
    Zor->CommentsCheck->setChecked(true);
    Zor->GB1->show();
    Zor->fileinfoold->show();
    Zor->fileinfonew->show();
    Zor->testhtml->show();
    Zor->Zorpc1->SetTabShown(Zor->Zorpanel5, true);
    Zor->PathFile->setText(QStringLiteral("/home/user/pages/index.html"));
    Zor->filesizeold->setText(QStringLiteral("123456"));
    Zor->datetimeold->setText(DosDateTimeText(0x5AEF6B3Du));
    Zor->zorstatedold->setText(QStringLiteral("not stated"));
    Zor->InfoBar->showMessage(QStringLiteral("index.html protected (strong); the original is kept as index.html.BAK"));
    const QList<QWidget*> pages = {Zor->Zorpanel1, Zor->Zorpanel2, Zor->Zorpanel3, Zor->Zorpanel4, Zor->Zorpanel5};
    for (int i = 0; i < pages.size(); ++i) {
        Zor->Zorpc1->setCurrentWidget(pages.at(i));
        QApplication::processEvents();
        Zor->grab().save(out.filePath(QStringLiteral("page%1.png").arg(i + 1)));
    }
    About->show();
    QApplication::processEvents();
    About->grab().save(out.filePath(QStringLiteral("about.png")));
    // The open dialog and the password question, as the desktop shows them.
    for (const QString& name : {QStringLiteral("open-dialog.png"), QStringLiteral("password.png")}) {
        QTimer::singleShot(500, [&out, name] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->grab().save(out.filePath(name));
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            }
        });
        if (name.startsWith(QStringLiteral("open"))) {
            toolkit::Desktop().ChooseOpenFile(Zor, QStringLiteral("HTML (*.html, *.htm) (*.html *.htm)"),
                                              QDir::homePath());
        } else {
            toolkit::Desktop().AskPassword(Zor, QStringLiteral("restore original"), QStringLiteral("password:"));
        }
    }
    delete Zor;
    return 0;
}
