// SPDX-License-Identifier: MIT
// Writes pictures of the window's pages and the About box, to look at the layout:
//   window_screenshots DIR   (under xvfb-run, or with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPixmap>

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
    const QList<QWidget*> pages = {Zor->Zorpanel1, Zor->Zorpanel2, Zor->Zorpanel3, Zor->Zorpanel4, Zor->Zorpanel5};
    for (int i = 0; i < pages.size(); ++i) {
        Zor->Zorpc1->setCurrentWidget(pages.at(i));
        QApplication::processEvents();
        Zor->grab().save(out.filePath(QStringLiteral("page%1.png").arg(i + 1)));
    }
    About->show();
    QApplication::processEvents();
    About->grab().save(out.filePath(QStringLiteral("about.png")));
    delete Zor;
    return 0;
}
