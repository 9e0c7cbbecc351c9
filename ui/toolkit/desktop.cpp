// SPDX-License-Identifier: MIT
#include "toolkit/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "toolkit/password_dialog.h"

using namespace Qt::StringLiterals;

namespace toolkit {

namespace {

// xdg-open may run the program in the foreground; an error it reports after this long comes
// from the program ending later, not from the page failing to open.
constexpr qint64 OpenerReportWindowMs = 20000;

// The dialog's detail view: the name takes the spare width, the other columns their contents.
void MakeColumnsReadable(QFileDialog& dialog) {
    dialog.resize(760, 460);
    auto* view = dialog.findChild<QTreeView*>(u"treeView"_s);
    if (view == nullptr) return;  // the desktop's own dialog
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

class TSystemDesktop final : public TDesktop {
public:
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text, TMessageIcon icon) override {
        QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }

    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& qtFilter, const QString& folder) override {
        QFileDialog dialog(parent, QString(), folder, qtFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name need not exist: the dialog takes it, and the size probe answers for it.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::Detail);
        MakeColumnsReadable(dialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QString name = dialog.selectedFiles().value(0);
        if (name.isEmpty()) return std::nullopt;
        return name;
    }

    std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt) override {
        TPasswordDialog dialog(parent, caption, prompt);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Field()->text();
    }

    bool AskYesNo(QWidget* parent, const QString& caption, const QString& question) override {
        QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.setWindowModality(Qt::ApplicationModal);
        return box.exec() == QMessageBox::Yes;
    }

    void Open(const QString& target, const TOpenFailed& failed) override {
        const QUrl url = UrlForDesktop(target);
        const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
        if (opener.isEmpty()) {
            if (!QDesktopServices::openUrl(url)) failed(u"no program is set up to open it"_s);
            return;
        }
        // Never through a shell: the target is one argument. A path is handed over whole
        // (absolute, so it cannot pass for an option); a URL as it is.
        const QString argument =
            url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : url.toString(QUrl::FullyEncoded);
        // Not owned by the window: a program started through it may outlive the window.
        auto* process = new QProcess;
        process->setProgram(opener);
        process->setArguments({argument});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        auto started = std::make_shared<QElapsedTimer>();
        QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            failed(u"the desktop's opener did not start"_s);
            process->deleteLater();
        });
        QObject::connect(
            process, &QProcess::finished, process,
            [process, failed, started](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && exitCode != 0 && started->elapsed() < OpenerReportWindowMs)
                    failed(OpenerFailureReason(exitCode));
                process->deleteLater();
            });
        started->start();
        process->start();
    }

private:
    static QMessageBox::Icon ToQtIcon(TMessageIcon icon) {
        switch (icon) {
            case TMessageIcon::Error:
                return QMessageBox::Critical;
            case TMessageIcon::Warning:
                return QMessageBox::Warning;
            case TMessageIcon::Information:
                return QMessageBox::Information;
        }
        return QMessageBox::NoIcon;
    }
};

TSystemDesktop SystemDesktop;
TDesktop* Current = &SystemDesktop;

}  // namespace

TDesktop& Desktop() { return *Current; }

void SetDesktop(TDesktop* desktop) { Current = desktop != nullptr ? desktop : &SystemDesktop; }

QUrl UrlForDesktop(const QString& target) {
    // A scheme of one letter would be a drive letter, not a URL.
    QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1) return url;
    return QUrl::fromLocalFile(target);
}

QString OpenerFailureReason(int exitCode) {
    switch (exitCode) {
        case 2:
            return u"there is no such file"_s;
        case 3:
            return u"no program is set up to open it"_s;
        case 4:
            return u"the program set up to open it did not start"_s;
        default:
            return u"the desktop could not open it"_s;
    }
}

}  // namespace toolkit
