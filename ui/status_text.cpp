// SPDX-License-Identifier: MIT
#include "status_text.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "password_limits.h"
#include "toolkit/text.h"
#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/problem.h"

using namespace Qt::StringLiterals;

// Builds the sentences shown to the user from a path, a message and a reason, and looks at the
// file system for reasons an action may fail. An empty string stands for nothing to tell: no
// backup kept, no reason known, or no obstacle found. The sentence builders only format what they
// are given, while OpenProblem and BackupProblem probe the disk at the moment of the call, so
// their answers can be out of date soon after.
QString ShownFileName(const QString& path) { return QFileInfo(path).fileName(); }

QString ShownBackupName(const QString& pagePath, const QString& backupPath) {
    const QFileInfo page(pagePath);
    const QFileInfo backup(backupPath);
    // Folders are compared as text, without resolving links. For /a/page.html, the backup
    // /a/page.html.BAK shows as page.html.BAK, but /b/page.html.BAK shows with its full path.
    if (page.absolutePath() == backup.absolutePath()) return backup.fileName();
    return QDir::toNativeSeparators(backup.absoluteFilePath());
}

QString InspectedText(const QString& path, std::int64_t size, bool isProtected) {
    // All the texts go in with one call, so a file name that itself contains "%2" is not filled in
    // by a later argument. The size is grouped by the default locale, for example 1,234,567 in US
    // English.
    return u"%1: %2 bytes, %3"_s.arg(ShownFileName(path), QLocale().toString(static_cast<qlonglong>(size)),
                                     isProtected ? u"protected"_s : u"not protected"_s);
}

QString CannotChooseText(const QString& path, const QString& reason) {
    return WithReason(u"%1 cannot be opened"_s.arg(ShownFileName(path)), reason);
}

QString ProtectedText(const QString& path, const QString& backupPath, bool strong) {
    const QString subject = u"%1 protected (%2)"_s.arg(ShownFileName(path), strong ? u"strong"_s : u"classic"_s);
    if (backupPath.isEmpty()) return subject + u"; no backup was kept"_s;
    return subject + u"; the original is kept as %1"_s.arg(ShownBackupName(path, backupPath));
}

QString NotProtectedText(const QString& path, const QString& message, const QString& reason) {
    const QString name = ShownFileName(path);
    // An empty path gives an empty name, and the sentence then speaks of nothing instead of
    // starting with a blank.
    const QString subject = name.isEmpty() ? u"Nothing protected"_s : name + u" not protected"_s;
    return subject + u": "_s + WithReason(message, reason);
}

QString ProtectFailedText(const QString& path, const QString& systemText) {
    return u"Protecting %1 failed: %2"_s.arg(ShownFileName(path), systemText);
}

QString LeftAsItWasText(const QString& path) { return u"%1 left as it was"_s.arg(ShownFileName(path)); }

QString DerivingKeyText() { return u"Working: deriving the key from the password\u2026"_s; }

QString RestoringText(const QString& path) { return u"Working: restoring %1\u2026"_s.arg(ShownFileName(path)); }

QString LinkCopiedText(const QString& path) {
    return u"Share link to %1 copied: it opens the page and its site without the password"_s.arg(ShownFileName(path));
}

QString LinkSlotAddedText(const QString& path) {
    return u"Share link to %1 copied: the page now carries a link slot that opens it without the password; to "
           "withdraw the link, restore the page and protect it again, or run zor access with its site file"_s.arg(
               ShownFileName(path));
}

QString NoLinkText(const QString& path, const QString& reason) {
    // With a path the reason follows the file name, as in "No share link copied: page.html:
    // REASON"; without one it stands alone.
    return u"No share link copied: %1"_s.arg(path.isEmpty() ? reason : ShownFileName(path) + u": "_s + reason);
}

QString EngineErrorText(const QString& what, const QString& reason) { return u"%1: %2"_s.arg(what, reason); }

QString RestoredText(const QString& path, const QString& backupPath) {
    if (backupPath.isEmpty()) return u"%1 restored; no backup was kept"_s.arg(ShownFileName(path));
    return u"%1 restored; the protected page is kept as %2"_s.arg(ShownFileName(path),
                                                                  ShownBackupName(path, backupPath));
}

QString NotRestoredText(const QString& path, const QString& message, const QString& reason) {
    return u"%1 not restored: %2"_s.arg(ShownFileName(path), WithReason(message, reason));
}

QString WithReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + u" ("_s + reason + u")"_s;
}

QString OpenProblem(const QString& path) {
    if (path.isEmpty()) return u"no file chosen"_s;
    std::error_code error;
    // Asks for write access too, since a file that can merely be read could not be rewritten. The
    // file is closed again at once.
    auto file = zor::fs::TFile::Open(toolkit::NativePath(path), zor::fs::TOpenMode::ReadWriteShared, error);
    if (!file) return QString::fromLocal8Bit(zor::ReasonText(error));
    try {
        file->Close();
    } catch (const std::system_error&) {
        // Only the reason was wanted; the file was not changed.
    }
    return {};
}

QString BackupProblem(const QString& path) {
    // The backup belongs beside the file a symbolic link leads to: a link /a/page.html to
    // /b/real.html gives /b/real.html.BAK. canonicalFilePath is empty when the file does not
    // exist, and the path is then used as given.
    const QFileInfo page(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
    const QString backup = page.absoluteFilePath() + u".BAK"_s;
    // exists follows links and is false for one whose target is gone, yet such a link still
    // occupies the name, hence the second test.
    if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
        return u"%1 already exists"_s.arg(ShownBackupName(path, backup));
    // The folder is what matters here, as the backup is a new entry in it.
    if (!QFileInfo(page.absolutePath()).isWritable()) return u"the folder cannot be written to"_s;
    return {};
}

QString TooBigReason() {
    return u"the file and its add-ons would exceed %1 bytes"_s.arg(
        QLocale().toString(static_cast<qulonglong>(zor::ContentBufferSize)));
}

bool LooksLikeHtmlPage(const QString& path) {
    // Judges the name alone, not the content: PAGE.HTM passes, page.html.BAK does not.
    return path.endsWith(u".html"_s, Qt::CaseInsensitive) || path.endsWith(u".htm"_s, Qt::CaseInsensitive);
}

QString WeakPasswordQuestion(const QString& warning) {
    QString sentence = warning;
    // The guard is needed because an empty string has no first character to change.
    if (!sentence.isEmpty()) sentence[0] = sentence.at(0).toUpper();
    return sentence + u".\n\nWrite the page with this password anyway?"_s;
}

QString ClassicPasswordTooLongText(qsizetype length) {
    // The first arg fills %1 with the limit and the second fills %2, so a length of 40 reads "at
    // most 32 characters, and this one has 40". Chaining is harmless because numbers bring in no
    // new markers.
    return u"the classic page takes a password of at most %1 characters, and this one has %2: shorten it, or "
           "tick \"strong encryption\" for a passphrase"_s.arg(ClassicPasswordMaxLength)
               .arg(length);
}

QString NotHtmlQuestion(const QString& path) {
    return u"%1 does not look like an HTML page. Protect it anyway?"_s.arg(ShownFileName(path));
}
