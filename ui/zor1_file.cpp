// SPDX-License-Identifier: MIT
// Choosing a file, reading its date, and the inspection step with the detector on the bar.
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QStatusBar>
#include <QTime>
#include <system_error>

#include "status_text.h"
#include "toolkit/text.h"
#include "toolkit/thread.h"
#include "zor/detector.h"
#include "zor/dos_time.h"
#include "zor/file_system.h"
#include "zor/protect_job.h"
#include "zor1.h"
#include "zor_threads.h"

using namespace Qt::StringLiterals;

namespace {

// The long time format without a time zone: a DOS stamp carries none. Quoted text stays.
QString LongTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        // The quote marks themselves are kept, so the result still works as a format string.
        // "HH:mm:ss t" loses its t and is trimmed to "HH:mm:ss", while a t between quotes stays as
        // literal text.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) result += c;
    }
    return result.trimmed();
}

// The one thing the window keeps between runs: the folder the open dialog starts in.
const QString LastFolderKey = u"open/lastFolder"_s;

}  // namespace

QString LastChosenFolder() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"zor-html"_s, u"zor-html"_s);
    const QString folder = settings.value(LastFolderKey).toString();
    // A folder that has since gone and a first run with nothing stored both give an empty string,
    // since an empty path is no directory either.
    return QFileInfo(folder).isDir() ? folder : QString();
}

// Runs for a confirmed name even when the file itself cannot be opened. A name whose folder does
// not exist leaves the stored value as it was.
void TZor::RememberFolderOf(const QString& fileName) {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir()) return;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"zor-html"_s, u"zor-html"_s);
    settings.setValue(LastFolderKey, folder);
}

QString DosDateTimeText(std::uint32_t stamp) {
    const zor::TDosFields fields = zor::UnpackDosDateTime(stamp);
    const QDate date(fields.Year, fields.Month, fields.Day);
    const QTime time(fields.Hour, fields.Minute, fields.Second);
    const QLocale locale;
    QString text = locale.toString(date, QLocale::ShortFormat);
    // A time of exactly midnight is left off, so such a stamp gives just the short date; any other
    // time follows it after a space.
    if (time != QTime(0, 0)) text += QLatin1Char(' ') + locale.toString(time, LongTimeFormat(locale));
    return text;
}

void TZor::OpenFileButtonClick() {
    OpenFile.InitialDir = LastChosenFolder();
    // A cancelled dialog changes nothing: the file chosen before stays, with all it set.
    if (!OpenFile.Execute()) return;
    ApplyFileChoice(true);
}

void TZor::ChooseFile(const QString& fileName) {
    OpenFile.FileName = fileName;
    ApplyFileChoice(!fileName.isEmpty());
}

// A file that can be probed resets the page and starts the inspection, a name that cannot be
// opened leaves an error in the path field and on the bar, and an empty name clears both. The open
// dialog, a dropped page and the reload after a restore all come through here.
void TZor::ApplyFileChoice(bool confirmed) {
    const QString name = OpenFile.FileName;
    // The probe is skipped for an unconfirmed choice. On success ProbedFileSize holds the size
    // that the inspection passes to the marker search and then shows.
    const bool probed = confirmed && zor::ProbeFileSize(toolkit::NativePath(name), ProbedFileSize);
    if (confirmed) RememberFolderOf(name);
    // A yes to the question about an unusual file name counts for the current choice; choosing the
    // same file again brings the question back at the next "go!".
    ConfirmedUnusualName.clear();
    // gounClick leaves its message here before it chooses the file again. If that file will not
    // open, the message has to go, or it would appear after the inspection of some later file.
    if (!probed) PendingStatus.clear();
    if (probed) {
        PathFile->setText(name);
        testhtml->hide();
        pswEdit->clear();
        zorstatedold->clear();
        filesizeold->clear();
        go->setEnabled(true);
        fileinfoold->show();
        fileinfonew->hide();
        ReadChosenFileDate(name);
        // InspectSelectedFile works from OpenFile.FileName and ProbedFileSize, both settled by
        // now, and terminates this thread at its end.
        InspectThread = toolkit::TThread::Start<TZorThread1>();
        GB1->show();
    } else if (!name.isEmpty()) {
        ClearFilePage();
        // This text is no absolute path, which is how goClick knows to leave it out of its status
        // messages.
        PathFile->setText(u"not possible open file"_s);
        InfoBar->showMessage(CannotChooseText(name, OpenProblem(name)));
    }
    if (name.isEmpty()) {
        ClearFilePage();
        PathFile->clear();
        InfoBar->clearMessage();
    }
}

// What a file that cannot be opened, or an empty name, leaves: no file information, an empty bar
// and every tab but "file" hidden.
void TZor::ClearFilePage() {
    filesizeold->clear();
    zorstatedold->clear();
    datetimeold->clear();
    PB->SetPosition(0);
    fileinfoold->hide();
    GB1->hide();
    Zorpc1->SetTabShown(Zorpanel2, false);
    Zorpc1->SetTabShown(Zorpanel3, false);
    Zorpc1->SetTabShown(Zorpanel4, false);
    Zorpc1->SetTabShown(Zorpanel5, false);
}

void TZor::ReadChosenFileDate(const QString& fileName) {
    const std::string path = toolkit::NativePath(fileName);
    std::error_code error;
    std::optional<zor::fs::TFile> file = zor::fs::TFile::Open(path, zor::fs::TOpenMode::ReadOnlyExclusive, error);
    if (!file) {
        // Another program holds the file: its date is still this file's, read through a shared
        // open, so that "save old date && time" never stamps a previous file's date on it.
        file = zor::fs::TFile::Open(path, zor::fs::TOpenMode::ReadWriteShared, error);
    }
    if (!file) return;
    const std::uint32_t stamp = file->LastWriteDos();
    // goClick fetches this stamp through ChosenFileDate and hands it to ProtectFile.
    zor::SetChosenFileDate(stamp);
    datetimeold->setText(DosDateTimeText(stamp));
    file->Close();
}

void TZor::InspectSelectedFile() {
    // Set before the search, whose progress callback moves the bar by this step.
    PB->SetStep(3);
    OpenFileButton->setEnabled(false);
    const bool isProtected = IsProtectedPage(OpenFile.FileName);
    const QString size = QString::number(ProbedFileSize);
    if (isProtected) {
        zorstatedold->setText(u"stated"_s);
        filesizeold->setText(size);
        Zorpc1->SetTabShown(Zorpanel2, false);
        Zorpc1->SetTabShown(Zorpanel4, false);
        Zorpc1->SetTabShown(Zorpanel5, true);
        uninstall->setChecked(true);
        uninstall->setEnabled(true);
        install->setChecked(false);
        install->setEnabled(false);
    } else {
        filesizeold->setText(size);
        zorstatedold->setText(u"not stated"_s);
        Zorpc1->SetTabShown(Zorpanel2, true);
        Zorpc1->SetTabShown(Zorpanel4, true);
        Zorpc1->SetTabShown(Zorpanel5, false);
        uninstall->setChecked(false);
        uninstall->setEnabled(false);
        install->setChecked(true);
        install->setEnabled(true);
    }
    goun->setEnabled(isProtected);
    // A message left by a restore takes the place of the inspection's own result once, and is then
    // cleared so that the next file reports normally.
    InfoBar->showMessage(PendingStatus.isEmpty() ? InspectedText(OpenFile.FileName, ProbedFileSize, isProtected)
                                                 : PendingStatus);
    PendingStatus.clear();
    OpenFileButton->setEnabled(true);
    if (InspectThread) InspectThread->Terminate();
}

bool TZor::IsProtectedPage(const QString& path) {
    const bool found = zor::SearchProtectedPageMarkers(
        toolkit::NativePath(path), ProbedFileSize, [this] { PB->SetPosition(0); }, [this] { PB->StepIt(); });
    // The search need not land on the end of the bar: 33 steps of 3 from zero stop at 99. Topping
    // it up gives FinishProgress the full bar it starts from.
    if (PB->Position() < 100) PB->SetPosition(100);
    return found;
}
