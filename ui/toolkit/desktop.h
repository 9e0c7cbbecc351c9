// SPDX-License-Identifier: MIT
#pragma once
// The one narrow door to the desktop: modal message boxes, the open-file dialog, the password
// question, a yes/no question and opening a file or link with its program. Tests put their own
// double in its place, so nothing there ever waits on a modal window.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace toolkit {

enum class TMessageIcon { Error, Warning, Information };

// Told why the desktop could not open a file or link ("no program is set up to open it").
using TOpenFailed = std::function<void(const QString& reason)>;

class TDesktop {
public:
    virtual ~TDesktop() = default;
    // A modal box with one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text, TMessageIcon icon) = 0;
    // The open-file dialog, opened in `folder` (empty: the dialog's own choice); the chosen
    // name, or nothing when it was cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& qtFilter, const QString& folder) = 0;
    // A modal question for a password; nothing when it was cancelled.
    virtual std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt) = 0;
    // A modal question answered "Yes" or "No" ("No" is the default); true for "Yes".
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& question) = 0;
    // Hands a file path or a URL ("mailto:...", "https://...") to the desktop. When the desktop
    // cannot open it, `failed` runs on the user-interface thread, possibly after Open has returned.
    virtual void Open(const QString& target, const TOpenFailed& failed) = 0;
};

// The desktop in use: the system's unless a test has put another in place.
TDesktop& Desktop();
// Puts `desktop` in place (nullptr: the system's again). The caller keeps ownership.
void SetDesktop(TDesktop* desktop);

// What the system desktop hands to its opener: a URL stays a URL, anything else is a path.
QUrl UrlForDesktop(const QString& target);

// Why the desktop's opener (xdg-open) ended with `exitCode`, in words for the user.
QString OpenerFailureReason(int exitCode);

}  // namespace toolkit
