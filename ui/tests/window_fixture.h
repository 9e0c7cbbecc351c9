#pragma once
// Creates the two windows as start-up does, with the desktop double in place, and tears
// them down again with every worker finished and the engine's globals reset.
#include <QCheckBox>
#include <QTest>

#include "fake_desktop.h"
#include "toolkit/desktop.h"
#include "zor/protect_job.h"
#include "zor1.h"
#include "zor2.h"
#include "zor_threads.h"

class TWindowFixture {
public:
    void Create() {
        Desktop = std::make_unique<TFakeDesktop>();
        toolkit::SetDesktop(Desktop.get());
        QCoreApplication::setApplicationName(QStringLiteral("Zor-html"));
        zor::SetProbedFileSize(0);
        zor::SetChosenFileDate(0);
        Zor = new TZor;
        Zor->show();
        About = new TAbout(Zor);
    }

    void Destroy() {
        WaitForWorkers();
        delete Zor;
        toolkit::SetDesktop(nullptr);
        Desktop.reset();
    }

    // Lets the event loop run every handed-over step until both workers have ended.
    static bool WaitForWorkers() {
        return QTest::qWaitFor([] { return InspectThread.isNull() && FinishThread.isNull(); }, 10000);
    }

    template <class TWidget>
    static TWidget* Find(const QString& name) {
        auto* widget = Zor->findChild<TWidget*>(name);
        if (widget == nullptr) qFatal("no control named %s", qPrintable(name));
        return widget;
    }

    // A click where a user clicks a check box: on its mark, with its page in front.
    static void ClickCheck(QCheckBox* box) {
        ShowPageOf(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    static void ClickButton(QAbstractButton* button) {
        ShowPageOf(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void ShowPageOf(QWidget* widget) {
        for (QWidget* page : {Zor->Zorpanel1, Zor->Zorpanel2, Zor->Zorpanel3, Zor->Zorpanel4, Zor->Zorpanel5}) {
            if (page->isAncestorOf(widget)) Zor->Zorpc1->setCurrentWidget(page);
        }
    }

    // "open" pressed with the dialog answering `name` (nullopt: cancelled); the inspection run.
    void Choose(const std::optional<QString>& name) {
        Desktop->DialogAnswers.append(name);
        Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel1);
        QTest::mouseClick(Zor->OpenFileButton, Qt::LeftButton);
        WaitForWorkers();
    }

    std::unique_ptr<TFakeDesktop> Desktop;
};
