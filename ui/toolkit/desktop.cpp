#include "toolkit/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace toolkit {

namespace {

class TSystemDesktop final : public TDesktop {
public:
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text, TMessageIcon icon) override {
        QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }

    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& qtFilter) override {
        QFileDialog dialog(parent, QString(), QString(), qtFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name need not exist: the dialog takes it, and the size probe answers for it.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QString name = dialog.selectedFiles().value(0);
        if (name.isEmpty()) return std::nullopt;
        return name;
    }

    std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt) override {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, QString(), &ok);
        if (!ok) return std::nullopt;
        return text;
    }

    void Open(const QString& target) override { QDesktopServices::openUrl(UrlForDesktop(target)); }

private:
    static QMessageBox::Icon ToQtIcon(TMessageIcon icon) {
        switch (icon) {
        case TMessageIcon::Error: return QMessageBox::Critical;
        case TMessageIcon::Warning: return QMessageBox::Warning;
        case TMessageIcon::Information: return QMessageBox::Information;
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
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1) return url;
    return QUrl::fromLocalFile(target);
}

}  // namespace toolkit
