// SPDX-License-Identifier: MIT
// The window at the desktop's font, 8 to 16 points, and at the screen's scale (this test runs once
// more at QT_SCALE_FACTOR=2): no control covers another or leaves its parent, every caption fits
// its control, and both windows open wholly on the screen.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "toolkit/window_scale.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

QString Name(const QWidget* widget) { return widget->objectName(); }

// The controls the window places itself, one parent's at a time; frames drawn behind the
// controls (bevels, lines) lie under them on purpose and are left out.
QList<QWidget*> PlacedChildren(QWidget* parent) {
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->objectName().isEmpty() || child->objectName().startsWith(u"qt_"_s)) continue;
        if (child->metaObject() == &QFrame::staticMetaObject) continue;
        children << child;
    }
    return children;
}

QStringList Overlaps(QWidget* window) {
    QStringList faults;
    QList<QWidget*> parents = {window};
    parents << window->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        if (qobject_cast<QStackedWidget*>(parent) != nullptr || qobject_cast<QTabBar*>(parent) != nullptr) continue;
        const QList<QWidget*> children = PlacedChildren(parent);
        for (qsizetype i = 0; i < children.size(); ++i) {
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                if (children.at(i)->geometry().intersects(children.at(j)->geometry()))
                    faults << Name(children.at(i)) + u" covers "_s + Name(children.at(j));
            }
        }
    }
    return faults;
}

QStringList Outside(QWidget* window) {
    QStringList faults;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow() || widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_"_s)) continue;
        const QWidget* parent = widget->parentWidget();
        // The tab row's parts are the page control's own.
        if (qobject_cast<const QTabBar*>(parent) != nullptr) continue;
        // A page fills the page control's stack when it is shown; only the shown one has its place.
        if (qobject_cast<const QStackedWidget*>(parent) != nullptr) continue;
        const QWidget* stack = parent->parentWidget();
        const QRect room = qobject_cast<const QStackedWidget*>(stack) != nullptr ? stack->rect() : parent->rect();
        if (!room.contains(widget->geometry())) faults << Name(widget);
    }
    return faults;
}

QString TooNarrow(const QWidget* widget, int needed) {
    return u"%1 (%2 > %3)"_s.arg(Name(widget)).arg(needed).arg(widget->width());
}

// Each caption within its control, with the control's margins: a push button's few pixels on
// each side, a check box's mark, a group's caption inset, the lines of text in their height.
QStringList Clipped(QWidget* window) {
    QStringList faults;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto* push = qobject_cast<QPushButton*>(widget)) {
            const int needed = metrics.horizontalAdvance(push->text()) + 8;
            if (needed > push->width()) faults << TooNarrow(push, needed);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const int needed = std::max(button->sizeHint().width(),
                                        metrics.horizontalAdvance(button->text()) + button->iconSize().width());
            if (needed > button->width()) faults << TooNarrow(button, needed);
        } else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->pixmap().isNull()) {
            const int needed =
                std::max(label->sizeHint().width(),
                         label->textFormat() == Qt::PlainText ? metrics.horizontalAdvance(label->text()) : 0);
            if (needed > label->width()) faults << TooNarrow(label, needed);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            const int needed = metrics.horizontalAdvance(group->title()) + 16;
            if (needed > group->width()) faults << TooNarrow(group, needed);
        } else if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QStatusBar*>(widget)) {
            continue;
        }
        if (metrics.height() > widget->height()) faults << Name(widget) + u" (height)"_s;
    }
    // The tabs within the page control's row.
    for (auto* tabs : window->findChildren<QTabBar*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            if (!tabs->rect().contains(tab) || tab.width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                faults << u"tab "_s + tabs->tabText(i);
        }
        if (!tabs->parentWidget()->rect().contains(tabs->geometry())) faults << u"the tab row"_s;
    }
    return faults;
}

// Wholly inside the screen's available area; along a side where it is larger, at the area's start.
bool OnScreen(const QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    const QRect place = window->frameGeometry();
    const bool across = place.width() > area.width() ? place.left() == area.left()
                                                     : place.left() >= area.left() && place.right() <= area.right();
    const bool down = place.height() > area.height() ? place.top() == area.top()
                                                     : place.top() >= area.top() && place.bottom() <= area.bottom();
    return across && down;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Fixture.Destroy(); }

    void everyControlHasRoomAtTheDesktopsFont_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("16 pt") << 16;
    }
    void everyControlHasRoomAtTheDesktopsFont() {
        QFETCH(int, points);
        Fixture.Create(DesktopFont(points));
        QCOMPARE(Zor->font().pointSize(), points);
        QCOMPARE(About->font().pointSize(), points);
        QVERIFY(About->L4->font().bold());
        // Every page and group as it can be seen: all tabs, the new window's and the timer's groups.
        for (QWidget* page : {Zor->Zorpanel3, Zor->Zorpanel5}) Zor->Zorpc1->SetTabShown(page, true);
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        TWindowFixture::ClickCheck(Zor->timerCheck);
        Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel1);
        QVERIFY(QTest::qWaitForWindowExposed(Zor));
        QStringList faults;
        for (QWidget* window : QList<QWidget*>{Zor, About}) {
            faults << Overlaps(window);
            for (const QString& name : Outside(window)) faults << name + u" leaves its parent"_s;
            for (const QString& name : Clipped(window)) faults << name + u" clipped"_s;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
        // The window grows with the font, at least as much as the text's height.
        const double taller = double(Zor->fontMetrics().height()) / QFontMetrics(toolkit::WindowFont()).height();
        QVERIFY(Zor->LayoutScale >= taller);
        QCOMPARE(Zor->centralWidget()->width(), qRound(457 * Zor->LayoutScale));
    }

    // The padlock and the logo grow with their places: each picture fills its control as it does
    // at 8 points (within an eighth, the padlock's spare row and the logo's clipped edge).
    void everyPictureFillsItsScaledPlace_data() { everyControlHasRoomAtTheDesktopsFont_data(); }
    void everyPictureFillsItsScaledPlace() {
        QFETCH(int, points);
        Fixture.Create(DesktopFont(points));
        QStringList pictures;
        QStringList faults;
        for (QWidget* window : QList<QWidget*>{Zor, About}) {
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                if (label->window() != window || label->pixmap().isNull()) continue;
                pictures << Name(label);
                const QSize shown = label->pixmap().deviceIndependentSize().toSize();
                const QSize room = label->size();
                if (std::abs(shown.width() - room.width()) > room.width() / 8 + 1 ||
                    std::abs(shown.height() - room.height()) > room.height() / 8 + 1) {
                    faults << u"%1 (%2x%3 in %4x%5)"_s.arg(Name(label))
                                  .arg(shown.width())
                                  .arg(shown.height())
                                  .arg(room.width())
                                  .arg(room.height());
                }
            }
        }
        QCOMPARE(pictures, (QStringList{u"Image1"_s, u"Image2"_s, u"Image1"_s}));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void bothWindowsOpenWhollyOnTheScreen_data() { everyControlHasRoomAtTheDesktopsFont_data(); }
    void bothWindowsOpenWhollyOnTheScreen() {
        QFETCH(int, points);
        Fixture.Create(DesktopFont(points));
        QVERIFY(QTest::qWaitForWindowExposed(Zor));
        QVERIFY2(OnScreen(Zor), qPrintable(Describe(Zor)));
        // Drawn to open at (199, 144): there unless that would leave the screen.
        const QRect area = Zor->screen()->availableGeometry();
        if (199 + Zor->frameGeometry().width() <= area.right() + 1) QCOMPARE(Zor->x(), 199);
        if (144 + Zor->frameGeometry().height() <= area.bottom() + 1) QCOMPARE(Zor->y(), 144);
        bool aboutOnScreen = false;
        QString aboutPlace;
        QTimer::singleShot(0, About, [&] {
            aboutOnScreen = OnScreen(About);
            aboutPlace = Describe(About);
            About->reject();
        });
        Zor->about2->trigger();
        QVERIFY2(aboutOnScreen, qPrintable(aboutPlace));
    }

    // Wherever the window is asked to open, it lies on the screen: moved in from past an edge,
    // and at the top left of the screen's area where it is larger than the screen.
    void aWindowIsMovedOntoTheScreen_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("asked");
        QTest::newRow("past the bottom right") << QSize(300, 200) << QPoint(100000, 100000);
        QTest::newRow("past the top left") << QSize(300, 200) << QPoint(-500, -500);
        QTest::newRow("larger than the screen") << QSize(20000, 20000) << QPoint(50, 50);
    }
    void aWindowIsMovedOntoTheScreen() {
        QFETCH(QSize, size);
        QFETCH(QPoint, asked);
        QWidget window;
        window.setFixedSize(size);
        toolkit::PlaceOnScreen(&window, asked);
        QVERIFY2(OnScreen(&window), qPrintable(Describe(&window)));
        const QRect area = window.screen()->availableGeometry();
        if (size.width() > area.width()) QCOMPARE(window.pos(), area.topLeft());
    }

private:
    static QFont DesktopFont(int points) {
        QFont font = toolkit::WindowFont();
        font.setPointSize(points);
        return font;
    }
    static QString Describe(const QWidget* window) {
        const QRect place = window->frameGeometry();
        const QRect area = window->screen()->availableGeometry();
        return u"%1: %2,%3 %4x%5 on %6x%7"_s.arg(Name(window))
            .arg(place.x())
            .arg(place.y())
            .arg(place.width())
            .arg(place.height())
            .arg(area.width())
            .arg(area.height());
    }

    TWindowFixture Fixture;
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
