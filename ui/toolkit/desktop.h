#pragma once
// The one narrow door to the desktop: modal message boxes, the open-file dialog, the password
// question and opening a file or link with its program. Tests put their own double in its place,
// so nothing there ever waits on a modal window.
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace toolkit {

enum class TMessageIcon { Error, Warning, Information };

class TDesktop {
public:
    virtual ~TDesktop() = default;
    // A modal box with one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text, TMessageIcon icon) = 0;
    // The open-file dialog; the chosen name, or nothing when it was cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& qtFilter) = 0;
    // A modal question for a password; nothing when it was cancelled.
    virtual std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt) = 0;
    // Hands a file path or a URL ("mailto:...", "https://...") to the desktop; the result is ignored.
    virtual void Open(const QString& target) = 0;
};

// The desktop in use: the system's unless a test has put another in place.
TDesktop& Desktop();
// Puts `desktop` in place (nullptr: the system's again). The caller keeps ownership.
void SetDesktop(TDesktop* desktop);

// What the system desktop hands to QDesktopServices: a URL stays a URL, anything else is a path.
QUrl UrlForDesktop(const QString& target);

}  // namespace toolkit
