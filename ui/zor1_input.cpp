// SPDX-License-Identifier: MIT
// The window without a mouse and from the file manager: shortcuts, a page dropped on the
// window, and a name for every control that screen readers announce.
#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "status_text.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

namespace {

QAction* MakeShortcut(QWidget* window, const QString& name, const QList<QKeySequence>& keys) {
    auto* action = new QAction(window);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

// A caption as it shows: "&&" is one ampersand, a single one marks an access key.
QString ShownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size()) ++i;
        shown += caption.at(i);
    }
    return shown;
}

}  // namespace

void TZor::CreateShortcuts() {
    openKey = MakeShortcut(this, u"openKey"_s, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    goKey = MakeShortcut(this, u"goKey"_s,
                         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    testKey = MakeShortcut(this, u"testKey"_s, {QKeySequence(Qt::CTRL | Qt::Key_T)});
    aboutKey = MakeShortcut(this, u"aboutKey"_s, {QKeySequence(Qt::Key_F1)});
}

// Only what a click could do: "go!" enabled and on show, so that a page already protected
// (whose "go!" may stay enabled on the hidden tab "install") is never protected again.
void TZor::goKeyPress() {
    if (go->isEnabled() && Zorpc1->TabShown(Zorpanel4)) goClick();
}

void TZor::testhtmlKeyPress() {
    if (!testhtml->isHidden() && Zorpc1->TabShown(Zorpanel4)) testhtmlClick();
}

void TZor::NameControlsForScreenReaders() {
    const QList<std::pair<QWidget*, QString>> names = {
        {PB, u"progress"_s},
        {Zorpc1, u"pages"_s},
        {InfoBar, u"status"_s},
        {PathFile, u"chosen file"_s},
        {GB1, u"install or uninstall"_s},
        {pswEdit, u"password"_s},
        {newwin, u"new window"_s},
        {Width, u"window width"_s},
        {Height, u"window height"_s},
        {mintime, u"minutes"_s},
        {sectime, u"seconds"_s},
        {http, u"address to go to after the time"_s},
        {comments, u"comments"_s},
    };
    for (const auto& [widget, name] : names) widget->setAccessibleName(name);
    for (auto* button : findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty()) button->setAccessibleName(ShownCaption(button->text()));
    }
    for (auto* group : findChildren<QGroupBox*>()) {
        if (group->accessibleName().isEmpty()) group->setAccessibleName(ShownCaption(group->title()));
    }
    for (toolkit::TLabeledEdit* field : {filesizeold, datetimeold, zorstatedold})
        field->setAccessibleName(field->EditLabel()->text().remove(u':').trimmed());
    for (toolkit::TLabeledEdit* field : {filesizenew, datetimenew, zorstatednew})
        field->setAccessibleName(u"new "_s + field->EditLabel()->text().remove(u':').trimmed());
    fileinfonew->setAccessibleName(u"new file info"_s);
    // A label stands for the field beside it.
    wLabel->setBuddy(Width);
    hLabel->setBuddy(Height);
    minL->setBuddy(mintime);
    secL->setBuddy(sectime);
    afterl->setBuddy(http);
}

QString DroppedPage(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    QString path = urls.first().toLocalFile();
    if (!LooksLikeHtmlPage(path) || QFileInfo(path).isDir()) return {};
    return path;
}

void TZor::AcceptDroppedPages() {
    setAcceptDrops(true);
    // Edits take dropped text themselves; a page dropped on one is still a page for the window.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TZor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (DroppedPage(drop->mimeData()).isEmpty()) break;
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else {
                drop->acceptProposedAction();
            }
            return true;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TZor::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPage(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TZor::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedPage(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TZor::dropEvent(QDropEvent* event) {
    const QString path = DroppedPage(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // As if the name had been confirmed in the open-file dialog.
    ChooseFile(QFileInfo(path).absoluteFilePath());
}
