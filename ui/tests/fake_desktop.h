// SPDX-License-Identifier: MIT
#pragma once
// The desktop double: records every message box and link, answers the file dialog and the
// password question from queues the test fills, and never blocks.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "toolkit/desktop.h"

struct TShownMessage {
    QString Caption;
    QString Text;
    toolkit::TMessageIcon Icon;
};

class TFakeDesktop final : public toolkit::TDesktop {
public:
    void ShowMessage(QWidget*, const QString& caption, const QString& text, toolkit::TMessageIcon icon) override {
        Messages.append({caption, text, icon});
        // A modal box runs the event loop while it is up; a test may run it too.
        if (WhileShown) WhileShown();
    }
    std::optional<QString> ChooseOpenFile(QWidget*, const QString& qtFilter, const QString& folder) override {
        Filters.append(qtFilter);
        Folders.append(folder);
        if (DialogAnswers.isEmpty()) return std::nullopt;
        return DialogAnswers.takeFirst();
    }
    std::optional<QString> AskPassword(QWidget*, const QString&, const QString&) override {
        ++PasswordQuestions;
        // The question is modal: other programs go on meanwhile.
        if (WhileAsked) WhileAsked();
        if (PasswordAnswers.isEmpty()) return std::nullopt;
        return PasswordAnswers.takeFirst();
    }
    bool AskYesNo(QWidget*, const QString& caption, const QString& question) override {
        Questions.append({caption, question, toolkit::TMessageIcon::Warning});
        return YesNoAnswers.isEmpty() ? AnswerYes : YesNoAnswers.takeFirst();
    }
    void Open(const QString& target, const toolkit::TOpenFailed& failed) override {
        Opened.append(target);
        if (OpenFailure) failed(*OpenFailure);
    }

    QList<TShownMessage> Messages;
    std::function<void()> WhileShown;             // empty: a message returns at once
    QList<std::optional<QString>> DialogAnswers;  // nullopt: the dialog is cancelled
    QStringList Filters;
    QStringList Folders;  // the folder each dialog started in
    QList<TShownMessage> Questions;
    QList<bool> YesNoAnswers;            // empty: AnswerYes
    bool AnswerYes = false;              // false: the questions' default answer, "No"
    std::optional<QString> OpenFailure;  // set: the desktop cannot open anything, for this reason
    QList<std::optional<QString>> PasswordAnswers;
    int PasswordQuestions = 0;
    std::function<void()> WhileAsked;  // run while the password is asked
    QStringList Opened;
};
