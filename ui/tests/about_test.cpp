// SPDX-License-Identifier: MIT
// The About box: placed beside the main window at each showing, closed by "ok" or Esc,
// its links reached by Tab, readable on any ground and handed to the desktop exactly.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "toolkit/contrast.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Runs `whileShown` once the box is up in its modal loop; closes it by force if that leaves it open.
void ShowAbout(QAction* item, const std::function<void()>& whileShown) {
    // The timer is armed before the trigger because trigger() returns only after the modal box has
    // closed; the zero timeout then fires inside the box's own event loop. The function is copied
    // into the timer, but what it captures by reference still belongs to the calling test.
    QTimer::singleShot(0, About, [whileShown] {
        whileShown();
        // A last pass through the event loop lets a close that is merely pending take effect. The
        // box is rejected before the failure is recorded, as otherwise trigger() would never
        // return. QFAIL leaves just this lambda, so the calling test goes on with its own checks.
        if (About->isVisible()) {
            QTest::qWait(0);
            if (About->isVisible()) {
                About->reject();
                QFAIL("the About box stayed open");
            }
        }
    });
    item->trigger();
}

}  // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Fixture.Create(); }
    void cleanup() { Fixture.Destroy(); }

    void boxIsModalWithoutACloseBox() {
        QCOMPARE(About->windowTitle(), u"About"_s);
        QVERIFY(About->isHidden());
        QVERIFY(About->isModal());
        QVERIFY(!(About->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(About->windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(About->size(), QSize(225, 273));
        QCOMPARE(About->Image1->pixmap().size(), QSize(48, 48));
        QCOMPARE(QImage(u":/pictures/about-logo.png"_s).depth(), 1);  // one bit per pixel
        QCOMPARE(About->Image1->size(), QSize(46, 45));
        QCOMPARE(About->L4->text(), u"Zor\u2011html"_s);
        QCOMPARE(About->L5->text(), u"v1.2"_s);
        QCOMPARE(About->L4->accessibleName(), u"Zor-html v1.2"_s);
        QVERIFY(About->L4->font().bold());
        QCOMPARE(About->SpeedButton1->text(), u"ok"_s);
        // Only the links are reached by Tab; "ok" is Enter's.
        for (QWidget* child : About->findChildren<QWidget*>()) {
            const bool link = child == About->email1 || child == About->email2;
            QCOMPARE((child->focusPolicy() & Qt::TabFocus) != 0, link);
        }
    }

    void controlsStandAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("widens");  // a text that may need more room on this machine's fonts
        QTest::newRow("B1") << u"B1"_s << QRect(0, 2, 225, 271) << false;
        // B2 frames the picture: Image1 starts 2 pixels inside it at (26, 34) and ends at x = 72
        // and y = 79, before B2 ends at 74 and 82.
        QTest::newRow("B2") << u"B2"_s << QRect(24, 32, 50, 50) << false;
        QTest::newRow("Image1") << u"Image1"_s << QRect(26, 34, 46, 45) << false;
        QTest::newRow("L4") << u"L4"_s << QRect(88, 32, 109, 13) << true;
        QTest::newRow("L5") << u"L5"_s << QRect(132, 48, 53, 13) << true;
        QTest::newRow("B3") << u"B3"_s << QRect(48, 168, 169, 1) << false;
        QTest::newRow("SpeedButton1") << u"SpeedButton1"_s << QRect(64, 232, 97, 25) << false;
    }
    void controlsStandAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(bool, widens);
        auto* widget = About->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->pos(), place.topLeft());
        QCOMPARE(widget->height(), place.height());
        // Only the width may grow with the fonts. L4 passes at 109 or wider, but its position and
        // its height of 13 stay exact.
        if (widens) {
            QVERIFY(widget->width() >= place.width());
        } else {
            QCOMPARE(widget->width(), place.width());
        }
    }

    void linksStandBesideTheirCaptions() {
        QCOMPARE(About->email->y(), 176);
        QCOMPARE(About->email2->y(), 176);
        QCOMPARE(About->www->y(), 192);
        QCOMPARE(About->email1->y(), 192);
        // right() is the last pixel column inside the widget, so touching is allowed and
        // overlapping is not: a caption at x = 10 with width 50 gives 59, and a link at 60 passes.
        QVERIFY(About->email->geometry().right() < About->email2->x());
        QVERIFY(About->www->geometry().right() < About->email1->x());
    }

    void boxIsPlacedBesideTheMainWindowAtEachShowing_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("main menu") << u"about2"_s;
        QTest::newRow("popup menu") << u"about1"_s;
    }
    void boxIsPlacedBesideTheMainWindowAtEachShowing() {
        QFETCH(QString, item);
        auto* action = Zor->findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        // Two positions prove that the place is worked out anew at each showing: (40, 30) puts the
        // box at (154, 40), and (300, 210) at (414, 220).
        for (const QPoint& at : {QPoint(40, 30), QPoint(300, 210)}) {
            Zor->move(at);
            QPoint shownAt;
            bool shown = false;
            ShowAbout(action, [&] {
                shown = About->isVisible();
                shownAt = About->pos();
                QTest::keyClick(About, Qt::Key_Escape);
            });
            QVERIFY(shown);
            QCOMPARE(shownAt, Zor->pos() + QPoint(114, 10));
            QVERIFY(About->isHidden());
        }
    }

    void escapeClosesWhateverWasClickedBefore() {
        bool closed = false;
        ShowAbout(Zor->about2, [&] {
            QTest::mouseClick(About->email, Qt::LeftButton);
            QTest::mouseClick(About->www, Qt::LeftButton);
            QTest::keyClick(About, Qt::Key_A);
            // Read before Esc is sent, so that a box closed early by one of the clicks or the
            // letter key cannot pass for one closed by Esc.
            const bool stillOpen = About->isVisible();
            QTest::keyClick(About, Qt::Key_Escape);
            closed = stillOpen && !About->isVisible();
        });
        QVERIFY(closed);
        QVERIFY(Fixture.Desktop->Opened.isEmpty());  // the plain labels do nothing
    }

    void okCloses() {
        ShowAbout(Zor->about2, [] { QTest::mouseClick(About->SpeedButton1, Qt::LeftButton); });
        QVERIFY(About->isHidden());
        QVERIFY(Zor->isVisible());
    }

    void linksAreHandedOverExactly() {
        QVERIFY(BothLinksClickedStayOpen());
        QCOMPARE(About->email1->Caption(), home);
        QCOMPARE(About->email2->Caption(), mail);
        QCOMPARE(Fixture.Desktop->Opened, (QStringList{home, u"mailto:"_s + mail}));
        QCOMPARE(About->email1->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(About->email1->font().underline());
    }

    // A link the desktop cannot open is reported, naming the address; the box stays open.
    void aLinkTheDesktopCannotOpenIsReported() {
        Fixture.Desktop->OpenFailure = u"no program is set up to open it"_s;
        QVERIFY(BothLinksClickedStayOpen());
        QCOMPARE(Fixture.Desktop->Messages.size(), 2);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text,
                 u"Cannot open "_s + home + u": no program is set up to open it."_s);
        QCOMPARE(Fixture.Desktop->Messages.at(1).Text,
                 u"Cannot open mailto:"_s + mail + u": no program is set up to open it."_s);
    }

    void enterClosesTheBoxAsOkDoes() {
        bool closed = false;
        ShowAbout(Zor->about2, [&] {
            // Active, the box gives its first link the focus, unmarked: Enter is still "ok"'s.
            QApplication::setActiveWindow(About);
            static_cast<void>(QTest::qWaitForWindowActive(About));
            QTest::mouseClick(About->email, Qt::LeftButton);
            QTest::keyClick(FocusedIn(About), Qt::Key_Return);
            closed = !About->isVisible();
        });
        QVERIFY(closed);
        QVERIFY(Fixture.Desktop->Opened.isEmpty());
    }

    void linksAreReachedByTabAndOpenedByEnter() {
        QStringList focused;
        bool active = false;
        bool stayedOpen = false;
        ShowAbout(Zor->about2, [&] {
            // Keys go where a user's go: to the box once the desktop has made it the active window.
            QApplication::setActiveWindow(About);
            active = QTest::qWaitForWindowActive(About);
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(FocusedIn(About), Qt::Key_Tab);
                focused << FocusedIn(About)->objectName();
                QTest::keyClick(FocusedIn(About), Qt::Key_Return);
            }
            stayedOpen = About->isVisible();
            QTest::keyClick(About, Qt::Key_Escape);
        });
        QVERIFY(active);
        QCOMPARE(focused, (QStringList{u"email2"_s, u"email1"_s}));
        QVERIFY(stayedOpen);
        QCOMPARE(Fixture.Desktop->Opened, (QStringList{u"mailto:"_s + mail, home}));
        QVERIFY(About->isHidden());
    }

    // A narrow line breaks the title at its first chance: a plain hyphen would leave "Zor-" alone.
    void theTitleIsNeverBrokenInsideTheName() {
        const QString title = About->L4->text();
        QTextLayout layout(title, About->L4->font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(1);
        layout.endLayout();
        QCOMPARE(title.left(first.textLength()).trimmed(), u"Zor\u2011html"_s);
        QVERIFY(QFontMetrics(About->L4->font()).inFontUcs4(0x2011));
        QVERIFY(!About->L4->wordWrap());
        QVERIFY(About->L4->fontMetrics().horizontalAdvance(title) <= About->L4->width());
    }

    // The link's colour against the box's ground, by the contrast the accessibility guidelines ask
    // for normal text, both as the label says and as its pixels are drawn.
    void linksStayReadableOnEveryGround_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("link");
        QTest::addColumn<bool>("kept");  // the desktop's own link colour is readable and is used as it is
        QTest::newRow("dark, the light palette's blue") << QColor(0x20, 0x20, 0x20) << QColor(Qt::blue) << false;
        QTest::newRow("dark, a dark link colour") << QColor(0x35, 0x35, 0x35) << QColor(0x2a, 0x82, 0xda) << false;
        QTest::newRow("dark, a light link colour") << QColor(0x1e, 0x1e, 0x1e) << QColor(0x8a, 0xb4, 0xf8) << true;
        QTest::newRow("light, blue") << QColor(0xf0, 0xf0, 0xf0) << QColor(Qt::blue) << true;
        QTest::newRow("light, a pale link colour") << QColor(Qt::white) << QColor(0x80, 0xb0, 0xff) << false;
    }
    void linksStayReadableOnEveryGround() {
        QFETCH(QColor, ground);
        QFETCH(QColor, link);
        QFETCH(bool, kept);
        QPalette colors = About->palette();
        colors.setColor(QPalette::Window, ground);
        colors.setColor(QPalette::WindowText, ground.lightness() < 128 ? Qt::white : Qt::black);
        colors.setColor(QPalette::Link, link);
        About->setPalette(colors);
        for (toolkit::TLinkLabel* label : {About->email1, About->email2}) {
            QVERIFY2(toolkit::ContrastRatio(label->LinkColor(), ground) >= 4.5, qPrintable(label->LinkColor().name()));
            QVERIFY(label->text().contains(label->LinkColor().name()));
            QCOMPARE(label->LinkColor() == link, kept);
            QVERIFY(DrawnContrast(label, ground) >= 4.5);
        }
    }

private:
    static QWidget* FocusedIn(QWidget* window) {
        QWidget* focused = window->focusWidget();
        return focused != nullptr ? focused : window;
    }

    // The strongest contrast of any pixel the label draws with its ground.
    static double DrawnContrast(QWidget* label, const QColor& ground) {
        const QImage drawn = label->grab().toImage();
        double strongest = 1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                strongest = std::max(strongest, toolkit::ContrastRatio(drawn.pixelColor(x, y), ground));
        }
        return strongest;
    }

    // Both links clicked in the box, then Esc; true when the box stayed open through the clicks.
    static bool BothLinksClickedStayOpen() {
        bool stayedOpen = false;
        ShowAbout(Zor->about2, [&] {
            QTest::mouseClick(About->email1, Qt::LeftButton);
            QTest::mouseClick(About->email2, Qt::LeftButton);
            stayedOpen = About->isVisible();
            QTest::keyClick(About, Qt::Key_Escape);
        });
        return stayedOpen;
    }

    // The expected texts are built from the program's own constants, with their lengths given, so
    // a changed address needs no change here.
    const QString home = QString::fromUtf8(zor::PublisherHomePage.data(), zor::PublisherHomePage.size());
    const QString mail = QString::fromUtf8(zor::PublisherEmail.data(), zor::PublisherEmail.size());
    TWindowFixture Fixture;
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
