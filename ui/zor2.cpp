// SPDX-License-Identifier: MIT
#include "zor2.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QShowEvent>
#include <algorithm>

#include "toolkit/message_box.h"
#include "toolkit/window_font.h"
#include "toolkit/window_scale.h"
#include "zor/publisher.h"
#include "zor/version.h"

using namespace Qt::StringLiterals;

// Builds a fixed-size modal dialog at pixel positions, showing product and publisher details and
// opening the publisher's addresses on the desktop. The constructor creates and places the
// children, then widens or shifts the texts that depend on configured values, and last connects
// the clicks. The button and the Esc and Enter keys all end in close(), the keys by way of
// FormKeyPress.
TAbout* About = nullptr;

namespace {

template <class TWidget>
TWidget* Named(TWidget* widget, const QString& name, QRect place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A caption and its link on one line. Both widen to fit their text; when the configured address
// would run past the box, the pair moves left so that the link ends 8 pixels inside the edge.
void PlaceLinkLine(QLabel* caption, QLabel* link, int boxWidth) {
    for (QLabel* label : {caption, link}) {
        if (label->sizeHint().width() > label->width()) label->resize(label->sizeHint().width(), label->height());
    }
    // right() is the last pixel inside the label, hence the + 1. In a box 225 wide the limit is
    // 217: a link at 152 widened to 100 ends at 252, overflows by 35 and moves to 117; a caption
    // 30 wide then goes to 81.
    const int overflow = link->geometry().right() + 1 - (boxWidth - 8);
    if (overflow > 0) {
        link->move(link->x() - overflow, link->y());
        caption->move(std::max(0, link->x() - 6 - caption->width()), caption->y());
    }
}

QLabel* BoldLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Bold alone: family and size follow the box's font.
    QFont bold;
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

}  // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(u"About"_s);
    setWindowTitle(u"About"_s);
    setFont(toolkit::WindowFont());
    setModal(true);
    setFixedSize(225, 273);
    move(315, 127);

    B1 = Named(new QFrame(this), u"B1"_s, {0, 2, 225, 271});
    B1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    B2 = Named(new QFrame(this), u"B2"_s, {24, 32, 50, 50});
    B2->setFrameStyle(QFrame::Box | QFrame::Raised);
    Image1 = Named(new QLabel(this), u"Image1"_s, {26, 34, 46, 45});
    // Drawn from the top left at the window's scale: the area clips the logo's last columns and rows.
    Image1->setPixmap(QPixmap(u":/pictures/about-logo.png"_s));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The name on one line, never broken at its hyphen (a non-breaking one); the version below.
    L4 = Named(BoldLabel(this, u"Zor\u2011html"_s), u"L4"_s, {88, 32, 109, 13});
    L5 = Named(BoldLabel(this, u"v"_s + FromView(zor::ProductVersion)), u"L5"_s, {132, 48, 53, 13});
    B3 = Named(new QFrame(this), u"B3"_s, {48, 168, 169, 1});
    B3->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    email = Named(new QLabel(u"e-mail:"_s, this), u"email"_s, {112, 176, 30, 13});
    email2 = Named(new toolkit::TLinkLabel(FromView(zor::PublisherEmail), this), u"email2"_s, {152, 176, 63, 13});
    www = Named(new QLabel(u"WWW:"_s, this), u"www"_s, {64, 192, 36, 13});
    email1 = Named(new toolkit::TLinkLabel(FromView(zor::PublisherHomePage), this), u"email1"_s, {110, 192, 105, 13});
    SpeedButton1 = Named(new toolkit::TSpeedButton(u"ok"_s, this), u"SpeedButton1"_s, {64, 232, 97, 25});
    if (L5->sizeHint().width() > L5->width()) L5->resize(L5->sizeHint().width(), L5->height());
    PlaceLinkLine(email, email2, width());
    PlaceLinkLine(www, email1, width());
    toolkit::FollowDesktopFont(this);

    // Names for screen readers.
    Image1->setAccessibleName(u"Zor logo"_s);
    L4->setAccessibleName(u"Zor-html "_s + L5->text());
    email2->setAccessibleName(u"e-mail: "_s + email2->Caption());
    email1->setAccessibleName(u"WWW: "_s + email1->Caption());
    // The links in reading order; "ok" is Enter's and Esc's.
    setTabOrder(email2, email1);
    SpeedButton1->setAccessibleName(u"ok"_s);

    connect(SpeedButton1, &QAbstractButton::clicked, this, &TAbout::SpeedButton1Click);
    connect(email1, &toolkit::TLinkLabel::Click, this, &TAbout::email1Click);
    connect(email2, &toolkit::TLinkLabel::Click, this, &TAbout::email2Click);
}

TAbout::~TAbout() {
    // Cleared only when it still points here, so destroying an older box leaves a pointer to a
    // newer one intact.
    if (About == this) About = nullptr;
}

void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With the desktop's frame, known once the box is made, it stays on the screen.
    if (!event->spontaneous()) toolkit::PlaceOnScreen(this, pos());
}

void TAbout::SpeedButton1Click() { close(); }

void TAbout::email1Click() { toolkit::OpenWithDesktop(this, email1->Caption()); }

void TAbout::email2Click() { toolkit::OpenWithDesktop(this, u"mailto:"_s + email2->Caption()); }

// Esc and Enter may come as a control character or without text, so the key code is the fallback;
// both routes hand FormKeyPress 27 or 13. The base handler is not called, so QDialog's own
// treatment of these keys does not run.
void TAbout::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1) {
        FormKeyPress(text.at(0));
    } else if (event->key() == Qt::Key_Escape) {
        FormKeyPress(QChar(27));
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        FormKeyPress(QChar(13));
    }
}

void TAbout::FormKeyPress(QChar key) {
    // Esc, and Enter as for the box's one button "ok".
    if (key == QChar(27) || key == QChar(13)) close();
}
