// SPDX-License-Identifier: MIT
#pragma once
// Creates the two windows as start-up does, with the desktop double in place, and tears
// them down again with every worker finished and the engine's globals reset.
#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "fake_desktop.h"
#include "toolkit/desktop.h"
#include "toolkit/window_font.h"
#include "zor/protect_job.h"
#include "zor1.h"
#include "zor2.h"
#include "zor_threads.h"

class TWindowFixture {
public:
    // The windows as the desktop with `desktopFont` shows them; at first the font the window's
    // places were drawn for.
    void Create(const QFont& desktopFont = toolkit::WindowFont()) {
        QApplication::setFont(desktopFont);
        // What the window remembers between runs goes to a folder of this test, never the user's.
        SettingsDir = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, SettingsDir->path());
        ForgetRemembered();
        Desktop = std::make_unique<TFakeDesktop>();
        toolkit::SetDesktop(Desktop.get());
        QCoreApplication::setApplicationName(QStringLiteral("Zor-html"));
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
        ForgetRemembered();
        SettingsDir.reset();
    }

    // On Windows what the window remembers is in the registry, which no path moves: each test
    // starts from nothing there (the window tests run one at a time there, see CMakeLists.txt).
    static void ForgetRemembered() {
#ifdef _WIN32
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zor-html"), QStringLiteral("zor-html"))
            .clear();
#endif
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

#ifndef _WIN32
    // A click during which no file of this process may grow past `limit` bytes (the signal
    // that limit raises ignored, so a write past it fails with its error instead).
    static void ClickWithFileSizeLimit(QAbstractButton* button, rlim_t limit) {
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        ClickButton(button);
        setrlimit(RLIMIT_FSIZE, &previous);
        static_cast<void>(std::signal(SIGXFSZ, previousHandler));
    }
#endif

    // The password typed into its field as a user types it, over what was there.
    static void TypePassword(const QString& password) {
        ShowPageOf(Zor->pswEdit);
        Zor->pswEdit->clear();
        QTest::keyClicks(Zor->pswEdit, password);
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
    std::unique_ptr<QTemporaryDir> SettingsDir;
};

// Small files for the tests.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "zor/file_system.h"

// For a test of what only POSIX systems have: skipped on Windows with the reason.
#ifdef _WIN32
#define ZOR_POSIX_ONLY(reason) QSKIP("POSIX only: " reason)
#else
#define ZOR_POSIX_ONLY(reason) static_cast<void>(0)
#endif

// No write permission for anyone (the read-only attribute on Windows).
inline bool MakeReadOnly(const QString& path) {
    return QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The file's last write as the engine reads it.
inline std::uint32_t FileStamp(const QString& path) {
    std::error_code error;
    auto file = zor::fs::TFile::Open(path.toStdString(), zor::fs::TOpenMode::ReadOnlyExclusive, error);
    if (!file) qFatal("cannot open %s", qPrintable(path));
    const std::uint32_t stamp = file->LastWriteDos();
    file->Close();
    return stamp;
}

// A password "go!" writes without asking, for the strong page and the classic page alike.
inline const QString StrongPassphrase = QStringLiteral("x3/Kp9-ZqR2mWv8/Lt4c");

inline const QByteArray OrdinaryPage =
    QByteArrayLiteral("<html><head><title>Hello</title></head>\r\n<body><p>The original page.</p></body></html>\r\n");

// A page protected by the engine at `path` (password "secret", or "only crypt"), no backup.
inline void MakeProtectedPage(const QString& path, bool onlyCrypt = false) {
    WriteFile(path, OrdinaryPage);
    zor::TProtectSettings settings;
    settings.Password = onlyCrypt ? "" : "secret";
    settings.OnlyCrypt = onlyCrypt;
    settings.MakeBak = false;
    std::uint32_t date = 0;
    const zor::ProtectOutcome outcome = zor::ProtectFile(path.toStdString(), settings, date);
    if (outcome.Kind != zor::TOutcomeKind::Done) qFatal("cannot protect %s", qPrintable(path));
}

// The windows, and a folder of the test's own holding one ordinary page at `Path`, to be chosen.
class TPageFixture : public TWindowFixture {
public:
    void Create(const QString& name) {
        Dir = std::make_unique<QTemporaryDir>();
        Path = Dir->filePath(name);
        WriteFile(Path, OrdinaryPage);
        TWindowFixture::Create();
    }
    void Destroy() {
        TWindowFixture::Destroy();
        Dir.reset();
    }

    std::unique_ptr<QTemporaryDir> Dir;
    QString Path;
};
