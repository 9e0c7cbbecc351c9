// SPDX-License-Identifier: MIT
// Start-up: the application, its title, the main window, the About box hidden, the loop.
#include <QApplication>
#include <QFileInfo>

#include "zor/version.h"
#include "zor1.h"
#include "zor2.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zor-html"));
    QApplication::setApplicationVersion(QString::fromUtf8(QByteArrayView(zor::Version)));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(QByteArrayView(zor::ApplicationId)));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zor-html.png")));

    Zor = new TZor;
    Zor->show();
    About = new TAbout(Zor);

    // `zor-html FILE`: as if FILE had been chosen with "open".
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) Zor->ChooseFile(QFileInfo(arguments.at(1)).absoluteFilePath());

    const int result = QApplication::exec();
    delete Zor;
    return result;
}
