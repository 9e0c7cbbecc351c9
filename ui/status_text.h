// SPDX-License-Identifier: MIT
#pragma once
// The sentences the status bar tells after each action, and the reasons they give: the name of
// the file concerned, what happened, and why when something did not.
#include <QString>
#include <cstdint>
#include <system_error>

// The name the status bar shows for a file: its own name, without the folders.
QString ShownFileName(const QString& path);
// A backup named beside its page by its own name; one elsewhere (beside a link's target) whole.
QString ShownBackupName(const QString& pagePath, const QString& backupPath);

QString InspectedText(const QString& path, std::int64_t size, bool isProtected);
QString CannotChooseText(const QString& path, const QString& reason);
// The page's format in brackets after the name: "(strong)" or "(classic)".
QString ProtectedText(const QString& path, const QString& backupPath, bool strong);
QString NotProtectedText(const QString& path, const QString& message, const QString& reason);
QString ProtectFailedText(const QString& path, const QString& systemText);
QString LeftAsItWasText(const QString& path);
// Told in the status bar while long work runs off the window's thread.
QString DerivingKeyText();
QString RestoringText(const QString& path);
// "Error!" for an engine error: what was not done, and why.
QString EngineErrorText(const QString& what, const QString& reason);
QString RestoredText(const QString& path, const QString& backupPath);
// "Copy share link": the link is on the clipboard, or why there is none.
QString LinkCopiedText(const QString& path);
// The same for a page that was given a new link slot for the link, and how to withdraw it.
QString LinkSlotAddedText(const QString& path);
QString NoLinkText(const QString& path, const QString& reason);
QString NotRestoredText(const QString& path, const QString& message, const QString& reason);

// "MESSAGE (REASON)", or the message alone when there is no reason.
QString WithReason(const QString& message, const QString& reason);
// Why the file cannot be opened for reading and writing now; empty when it can.
QString OpenProblem(const QString& path);
// Why the backup NAME.BAK of the file cannot be made; empty when nothing explains it.
QString BackupProblem(const QString& path);
// Why a page holding this file and the add-ons would not fit.
QString TooBigReason();

// The question asked before a file whose name does not end in .html or .htm is rewritten.
bool LooksLikeHtmlPage(const QString& path);
QString NotHtmlQuestion(const QString& path);
// The question "go!" asks before it writes a page with a weak password, in the engine's words
// ("the password is weak: it could be guessed in about 3 days by one graphics card (...)").
QString WeakPasswordQuestion(const QString& warning);
// Why "go!" refuses a password longer than the classic page takes.
QString ClassicPasswordTooLongText(qsizetype length);
