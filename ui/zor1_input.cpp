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
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

#include "action_keys.h"
#include "status_text.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

namespace {

bool OnTheMenuBar(const QMenuBar* bar, const QAction* item) {
    for (const QAction* top : bar->actions()) {
        if (top->menu() != nullptr && top->menu()->actions().contains(item)) return true;
    }
    return false;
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
    for (const TActionKey& action : ActionKeys()) {
        const QString tip = ActionToolTip(action);
        if (!action.Button.isEmpty()) {
            auto* button = findChild<QAbstractButton*>(action.Button);
            ButtonKeys << new toolkit::TButtonKey(button, action.Key, action.KeypadKey, this,
                                                  [this, button] { PressIfClickable(button); });
            button->setToolTip(tip);
            // Graphic buttons take no focus: a screen reader tells the key from here, and the shortcut.
            button->setAccessibleDescription(tip);
        }
        bool reached = !action.Button.isEmpty();
        for (const QString& name : action.MenuItems) {
            auto* item = findChild<QAction*>(name);
            // Shown beside the item. Qt takes the key of an item of the menu bar; one of the popup
            // menu alone is only shown, and needs the window's own key unless a button has it.
            item->setShortcut(action.Key);
            item->setToolTip(tip);
            reached = reached || OnTheMenuBar(MainMenu1, item);
        }
        if (!reached) {
            auto* item = findChild<QAction*>(action.MenuItems.value(0));
            auto* key = new QShortcut(action.Key, this);
            key->setObjectName(item->objectName() + u"Key"_s);
            key->setAutoRepeat(false);
            connect(key, &QShortcut::activated, item, &QAction::trigger);
            MenuKeys << key;
        }
    }
}

void TZor::PressIfClickable(QAbstractButton* button) {
    for (QWidget* page : {Zorpanel1, Zorpanel2, Zorpanel3, Zorpanel4, Zorpanel5}) {
        if (!page->isAncestorOf(button)) continue;
        if (Zorpc1->TabShown(page) && button->isEnabled() && button->isVisibleTo(page)) button->click();
        return;
    }
}

void TZor::NameControlsForScreenReaders() {
    const QList<std::pair<QWidget*, QString>> names = {
        {PB, u"progress"_s},
        {Zorpc1, u"pages"_s},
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
