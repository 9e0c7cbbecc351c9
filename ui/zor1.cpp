// SPDX-License-Identifier: MIT
// The main window's controls, places, captions, first states and tab order.
#include "zor1.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "password_limits.h"
#include "remembered_options.h"
#include "toolkit/group_box.h"
#include "toolkit/password_field.h"
#include "toolkit/status_bar.h"
#include "toolkit/window_font.h"
#include "toolkit/window_scale.h"
#include "zor/dos_time.h"
#include "zor/publisher.h"

using namespace Qt::StringLiterals;

TZor* Zor = nullptr;

namespace {

template <class TWidget>
TWidget* Named(TWidget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Linux fonts run wider than the ones the places were drawn for: a caption that would be
// clipped widens its control to fit, nothing else changes.
template <class TWidget>
TWidget* WidenToFit(TWidget* widget) {
    const int needed = widget->sizeHint().width();
    if (needed > widget->width()) widget->resize(needed, widget->height());
    return widget;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    box->setGeometry(place);
    return WidenToFit(box);
}

toolkit::TGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* group = Named(new toolkit::TGroupBox(caption, parent), name);
    group->setGeometry(place);
    return group;
}

// The caption stands on the frame line; a control drawn to start higher than the caption's
// bottom moves down just below it, so that nothing crosses the frame or the caption. The row
// is kept free also while a group has no caption yet (`newwin` gets its caption later).
void KeepBelowCaption(QGroupBox* group) {
    const int top = static_cast<toolkit::TGroupBox*>(group)->CaptionRowHeight();
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->y() < top) child->move(child->x(), top);
    }
}

// The width an edit needs to show a text `textWidth` pixels wide, frame and margins included.
int EditWidthFor(const QLineEdit* edit, int textWidth) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    constexpr int TextMargins = 4;  // the edit keeps 2 pixels free on each side of its text
    const QSize size(textWidth + TextMargins, edit->height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, size, edit).width();
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* label = Named(new QLabel(caption, parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return WidenToFit(label);
}

toolkit::TSpeedButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* button = Named(new toolkit::TSpeedButton(caption, parent), name);
    button->setGeometry(place);
    // A push button needs its caption and a small margin on each side.
    const int needed = button->fontMetrics().horizontalAdvance(caption) + 8;
    if (needed > button->width()) button->resize(needed, button->height());
    return button;
}

toolkit::TLabeledEdit* MakeInfoField(QWidget* parent, const QString& name, const QString& label,
                                     toolkit::TLabelPosition side, QRect place) {
    auto* edit = Named(new toolkit::TLabeledEdit(label, side, parent), name);
    edit->EditLabel()->setObjectName(name + u"Label"_s);
    edit->setReadOnly(true);
    edit->Place(place.x(), place.y(), place.width(), place.height());
    return edit;
}

// The widest date and time the system's formats write: two-digit days and hours, every month.
QString WidestDateTimeText(const QFontMetrics& metrics) {
    QString widest;
    for (int month = 1; month <= 12; ++month) {
        for (const int hour : {10, 22}) {
            const QString text = DosDateTimeText(zor::PackDosDateTime({2028, month, 28, hour, 58, 58}));
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
        }
    }
    return widest;
}

// Four digits with room for a fifth, in a window's size field.
const QString WindowSizeDigits = QStringLiteral("00000");

// Linux fonts and formats run wider than the drawn places: the fields of a file-information
// group widen together until a whole date and time fits, so that none of it is cut off.
void WidenFieldsForDateTime(const QList<toolkit::TLabeledEdit*>& fields) {
    const toolkit::TLabeledEdit* sample = fields.first();
    const int needed =
        EditWidthFor(sample, sample->fontMetrics().horizontalAdvance(WidestDateTimeText(sample->fontMetrics())));
    for (toolkit::TLabeledEdit* field : fields) {
        if (needed > field->width()) field->Place(field->x(), field->y(), needed, field->height());
    }
}

// Fields and the labels beside them must stay inside the group: where one would cross the
// group's edge, the group grows on that side by as much, and its fields move with the frame.
void GrowGroupToHoldFields(QGroupBox* group, const QList<toolkit::TLabeledEdit*>& fields) {
    constexpr int Margin = 4;
    int leftOverflow = 0;
    int rightOverflow = 0;
    for (const toolkit::TLabeledEdit* field : fields) {
        const QRect label = field->EditLabel()->geometry();
        leftOverflow = std::max(leftOverflow, Margin - label.left());
        const int right = std::max(label.right(), field->geometry().right());
        rightOverflow = std::max(rightOverflow, right + 1 + Margin - group->width());
    }
    if (leftOverflow == 0 && rightOverflow == 0) return;
    const QRect place = group->geometry();
    group->setGeometry(place.x() - leftOverflow, place.y(), place.width() + leftOverflow + rightOverflow,
                       place.height());
    for (toolkit::TLabeledEdit* field : fields) {
        field->Place(field->x() + leftOverflow, field->y(), field->width(), field->height());
    }
}

QLabel* MakePicture(QWidget* parent, const QString& name, const QString& resource, QRect place) {
    auto* picture = Named(new QLabel(parent), name);
    picture->setPixmap(QPixmap(resource));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setGeometry(place);
    return picture;
}

}  // namespace

TZor::TZor(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      OpenFile(this) {
    setObjectName(u"Zor"_s);
    setWindowTitle(u"Zor-html"_s);
    setWindowIcon(QIcon(u":/pictures/zor-html.png"_s));
    setFont(toolkit::WindowFont());
    // The window itself can hold the focus (a click on its surface), outside the tab order.
    setFocusPolicy(Qt::ClickFocus);

    auto* client = Named(new QWidget(this), u"client"_s);
    client->setFixedSize(457, 325);
    setCentralWidget(client);

    Bevel1 = Named(new QFrame(client), u"Bevel1"_s);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(0, 0, 457, 305);
    // As wide as its picture: one column more would lie under the picture beside it.
    Image1 = MakePicture(client, u"Image1"_s, u":/pictures/image1.png"_s, {384, 8, 32, 33});
    Image2 = MakePicture(client, u"Image2"_s, u":/pictures/image2.png"_s, {416, 8, 17, 33});
    PB = Named(new toolkit::TProgressBar(client), u"PB"_s);
    PB->setGeometry(8, 16, 355, 25);
    PB->SetStep(3);
    PB->SetPosition(0);
    Zorpc1 = Named(new toolkit::TPageControl(client), u"Zorpc1"_s);
    Zorpc1->setGeometry(8, 48, 441, 249);
    InfoBar = Named(new toolkit::TStatusBar(u"status"_s, client), u"InfoBar"_s);
    InfoBar->setGeometry(0, 305, 457, 20);

    Zorpanel1 = Named(new QWidget, u"Zorpanel1"_s);
    Zorpanel2 = Named(new QWidget, u"Zorpanel2"_s);
    Zorpanel3 = Named(new QWidget, u"Zorpanel3"_s);
    Zorpanel4 = Named(new QWidget, u"Zorpanel4"_s);
    Zorpanel5 = Named(new QWidget, u"Zorpanel5"_s);
    Zorpc1->AddPage(Zorpanel1, u"file"_s);
    Zorpc1->AddPage(Zorpanel2, u"options"_s);
    Zorpc1->AddPage(Zorpanel3, u"comments"_s);
    Zorpc1->AddPage(Zorpanel4, u"install"_s);
    Zorpc1->AddPage(Zorpanel5, u"uninstall"_s);

    CreatePageFile();
    CreatePageOptions();
    CreatePageComments();
    CreatePageInstall();
    CreatePageUninstall();
    CreateMenus();

    Zorpc1->SetTabShown(Zorpanel3, false);
    Zorpc1->SetTabShown(Zorpanel5, false);
    Zorpc1->setCurrentWidget(Zorpanel1);

    OpenFile.Filter = u"HTML (*.html, *.htm)|*.html; *.htm"_s;

    SetTabOrder();
    CreateShortcuts();
    ConnectHandlers();
    NameControlsForScreenReaders();
    AcceptDroppedPages();

    // The places were drawn for an 8-point font: a larger desktop font scales them all alike.
    LayoutScale = toolkit::FollowDesktopFont(this, {WidestDateTimeText(fontMetrics()), WindowSizeDigits});
    // Fixed size: the client area plus the menu bar, nothing resizable.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ensurePolished();
    layout()->activate();
    toolkit::PlaceOnScreen(this, {199, 144});
}

void TZor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The desktop's frame is known once the window is made: the frame too stays on the screen.
    if (!event->spontaneous()) toolkit::PlaceOnScreen(this, pos());
}

TZor::~TZor() {
    if (Zor == this) Zor = nullptr;
}

void TZor::CreatePageFile() {
    QWidget* page = Zorpanel1;
    OpenFileButton = MakeButton(page, u"OpenFileButton"_s, u"open"_s, {24, 88, 81, 25});
    PathFile = Named(new QLineEdit(page), u"PathFile"_s);
    PathFile->setReadOnly(true);
    PathFile->setGeometry(24, 128, 385, 21);

    GB1 = MakeGroup(page, u"GB1"_s, QString(), {24, 8, 153, 65});
    install = Named(new toolkit::TRadioButton(u"install"_s, GB1), u"install"_s);
    install->setGeometry(16, 16, 49, 17);
    WidenToFit(install);
    install->setChecked(true);
    uninstall = Named(new toolkit::TRadioButton(u"uninstall"_s, GB1), u"uninstall"_s);
    uninstall->setGeometry(16, 40, 65, 17);
    WidenToFit(uninstall);
    uninstall->setEnabled(false);
    KeepBelowCaption(GB1);
    GB1->hide();

    fileinfoold = MakeGroup(page, u"fileinfoold"_s, u"file info"_s, {192, 8, 217, 104});
    using toolkit::TLabelPosition;
    filesizeold =
        MakeInfoField(fileinfoold, u"filesizeold"_s, u"file size:"_s, TLabelPosition::Left, {72, 16, 121, 21});
    datetimeold =
        MakeInfoField(fileinfoold, u"datetimeold"_s, u"date & time:"_s, TLabelPosition::Left, {72, 43, 121, 21});
    zorstatedold = MakeInfoField(fileinfoold, u"zorstatedold"_s, u"Zor:"_s, TLabelPosition::Left, {72, 71, 121, 21});
    WidenFieldsForDateTime({filesizeold, datetimeold, zorstatedold});
    GrowGroupToHoldFields(fileinfoold, {filesizeold, datetimeold, zorstatedold});
    KeepBelowCaption(fileinfoold);
    fileinfoold->hide();
}

void TZor::CreatePageOptions() {
    QWidget* page = Zorpanel2;
    // The right column stands 18 pixels further right than drawn, so that the widest caption
    // of the left column ("disabled status bar text") fits beside it.
    constexpr int RightColumn = 186;
    cryptCheck = MakeCheck(page, u"cryptCheck"_s, u"only crypt"_s, {24, 8, 73, 17});
    newwinCheck = MakeCheck(page, u"newwinCheck"_s, u"create new window"_s, {24, 27, 113, 17});
    fullscreen = MakeCheck(page, u"fullscreen"_s, u"fullscreen"_s, {24, 47, 73, 17});
    BAKcheck = MakeCheck(page, u"BAKcheck"_s, u"make .BAK"_s, {24, 67, 81, 17});
    BAKcheck->setChecked(true);
    CommentsCheck = MakeCheck(page, u"CommentsCheck"_s, u"insert comments"_s, {24, 88, 97, 17});
    datecheck = MakeCheck(page, u"datecheck"_s, u"save old date && time"_s, {24, 108, 121, 17});
    timerCheck = MakeCheck(page, u"timerCheck"_s, u"time for viewing"_s, {24, 127, 97, 17});
    rightbuttonCheck = MakeCheck(page, u"rightbuttonCheck"_s, u"disabled right button"_s, {24, 146, 121, 17});
    textselectCheck = MakeCheck(page, u"textselectCheck"_s, u"disabled text selection"_s, {24, 165, 129, 17});
    statusbarCheck = MakeCheck(page, u"statusbarCheck"_s, u"disabled status bar text"_s, {24, 184, 129, 17});
    // The row below the left column: AES-256-GCM instead of the classic page; "only crypt" excludes it.
    // Ticked unless the user left it unticked: the classic page keeps nobody out who reads its script.
    strongCheck = MakeCheck(page, u"strongCheck"_s, u"strong encryption"_s, {24, 203, 129, 17});
    strongCheck->setChecked(RememberedStrongEncryption());
    cryptCheck->setEnabled(!strongCheck->isChecked());

    psw = MakeGroup(page, u"psw"_s, u"password"_s, {RightColumn, 8, 241, 41});
    // Drawn as a button, not flat: a flat one shows only its caption and reads as a label.
    SpeedButton1 = MakeButton(psw, u"SpeedButton1"_s, u"random"_s, {8, 13, 49, 19});
    pswEdit = Named(new QLineEdit(psw), u"pswEdit"_s);
    // Room for a passphrase; the classic page's shorter limit is told at "go!", never cut silently.
    pswEdit->setMaxLength(StrongPasswordMaxLength);
    pswEdit->setGeometry(62, 12, 113, 21);
    pswShow = Named(new toolkit::TShowPasswordBox(pswEdit, psw), u"pswShow"_s);
    pswShow->setGeometry(180, 14, 57, 17);
    WidenToFit(pswShow);
    KeepBelowCaption(psw);

    newwin = MakeGroup(page, u"newwin"_s, QString(), {RightColumn, 50, 241, 87});
    wLabel = MakeLabel(newwin, u"wLabel"_s, u"width"_s, {19, 21, 25, 13});
    Width = Named(new toolkit::TMaskEdit(u"9999;1; "_s, u"0   "_s, newwin), u"Width"_s);
    Width->setGeometry(51, 13, 33, 21);
    hLabel = MakeLabel(newwin, u"hLabel"_s, u"height"_s, {106, 21, 29, 13});
    Height = Named(new toolkit::TMaskEdit(u"9999;1; "_s, u"0   "_s, newwin), u"Height"_s);
    Height->setGeometry(144, 13, 33, 21);
    // Four digits with room for a fifth, however wide this machine's digits are.
    for (QLineEdit* size : {static_cast<QLineEdit*>(Width), static_cast<QLineEdit*>(Height)}) {
        const int needed = EditWidthFor(size, size->fontMetrics().horizontalAdvance(WindowSizeDigits));
        if (needed > size->width()) size->resize(needed, size->height());
    }
    // The three columns of window features start further left, so that the widened captions fit.
    toolbar = MakeCheck(newwin, u"toolbar"_s, u"toolbar"_s, {8, 43, 57, 17});
    status = MakeCheck(newwin, u"status"_s, u"status"_s, {80, 43, 57, 17});
    scrollbars = MakeCheck(newwin, u"scrollbars"_s, u"scrollbars"_s, {158, 43, 65, 17});
    location = MakeCheck(newwin, u"location"_s, u"location"_s, {8, 65, 65, 17});
    menubar = MakeCheck(newwin, u"menubar"_s, u"menubar"_s, {80, 65, 65, 17});
    resizable = MakeCheck(newwin, u"resizable"_s, u"resizable"_s, {158, 65, 65, 17});
    KeepBelowCaption(newwin);
    newwin->hide();

    timeGB = MakeGroup(page, u"timeGB"_s, u"timer"_s, {RightColumn, 138, 241, 73});
    minL = MakeLabel(timeGB, u"minL"_s, u"min:"_s, {14, 17, 19, 13});  // 2 left: room for the widened caption
    mintime = Named(new toolkit::TSpinEdit(1, 10, 1, 2, timeGB), u"mintime"_s);
    mintime->setGeometry(40, 13, 41, 22);
    secL = MakeLabel(timeGB, u"secL"_s, u"sec:"_s, {88, 17, 20, 13});
    sectime = Named(new toolkit::TSpinEdit(0, 59, 0, 2, timeGB), u"sectime"_s);
    sectime->setGeometry(112, 13, 41, 22);
    afterl = MakeLabel(timeGB, u"afterl"_s, u"after:"_s, {8, 48, 24, 13});
    http = Named(new QLineEdit(QString::fromUtf8(zor::PublisherHomePage.data(),
                                                 static_cast<qsizetype>(zor::PublisherHomePage.size())),
                               timeGB),
                 u"http"_s);
    http->setGeometry(40, 43, 185, 21);
    KeepBelowCaption(timeGB);
    timeGB->hide();
}

void TZor::CreatePageComments() {
    QWidget* page = Zorpanel3;
    check = MakeButton(page, u"check"_s, u"check"_s, {24, 24, 81, 25});
    comments = Named(new toolkit::TMemo(page), u"comments"_s);
    comments->SetText(u"This page is protected by Zor-html."_s);
    comments->setGeometry(168, 16, 241, 137);
}

void TZor::CreatePageInstall() {
    QWidget* page = Zorpanel4;
    go = MakeButton(page, u"go"_s, u"go!"_s, {320, 24, 89, 25});
    testhtml = MakeButton(page, u"testhtml"_s, u"test"_s, {320, 64, 89, 25});
    testhtml->hide();
    fileinfonew = MakeGroup(page, u"fileinfonew"_s, u"file info"_s, {24, 8, 217, 104});
    using toolkit::TLabelPosition;
    filesizenew =
        MakeInfoField(fileinfonew, u"filesizenew"_s, u":file size"_s, TLabelPosition::Right, {24, 16, 121, 21});
    datetimenew =
        MakeInfoField(fileinfonew, u"datetimenew"_s, u":date & time"_s, TLabelPosition::Right, {24, 44, 121, 21});
    zorstatednew = MakeInfoField(fileinfonew, u"zorstatednew"_s, u":Zor"_s, TLabelPosition::Right, {24, 71, 121, 21});
    WidenFieldsForDateTime({filesizenew, datetimenew, zorstatednew});
    GrowGroupToHoldFields(fileinfonew, {filesizenew, datetimenew, zorstatednew});
    KeepBelowCaption(fileinfonew);
    fileinfonew->hide();
}

void TZor::CreatePageUninstall() {
    goun = MakeButton(Zorpanel5, u"goun"_s, u"restore original"_s, {256, 24, 153, 25});
    goun->setEnabled(false);
    // The restore's own choice, beside its button and on the same line.
    unBAKcheck = MakeCheck(Zorpanel5, u"unBAKcheck"_s, u"keep the protected page as .BAK"_s, {24, 28, 185, 17});
    unBAKcheck->setChecked(true);
}

void TZor::CreateMenus() {
    MainMenu1 = Named(menuBar(), u"MainMenu1"_s);
    file1 = Named(MainMenu1->addMenu(u"help"_s), u"file1"_s);
    about2 = Named(file1->addAction(u"about"_s), u"about2"_s);

    PM1 = Named(new QMenu(this), u"PM1"_s);
    open1 = Named(PM1->addAction(u"open"_s), u"open1"_s);
    copyLink1 = Named(PM1->addAction(u"Copy share link"_s), u"copyLink1"_s);
    N1 = Named(PM1->addSeparator(), u"N1"_s);
    about1 = Named(PM1->addAction(u"about"_s), u"about1"_s);
    N2 = Named(PM1->addSeparator(), u"N2"_s);
    exit1 = Named(PM1->addAction(u"exit"_s), u"exit1"_s);

    centralWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(centralWidget(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PM1->popup(centralWidget()->mapToGlobal(at)); });
}

void TZor::SetTabOrder() {
    // Reading order on each page and in each group: left to right, top to bottom, a group's
    // contents where the group stands; the options' column of boxes before the groups beside it.
    const QList<QList<QWidget*>> pages = {
        {install, uninstall, filesizeold, datetimeold, zorstatedold, PathFile},
        {cryptCheck,      newwinCheck,    fullscreen,  BAKcheck, CommentsCheck, datecheck, timerCheck, rightbuttonCheck,
         textselectCheck, statusbarCheck, strongCheck, pswEdit,  pswShow,       Width,     Height,     toolbar,
         status,          scrollbars,     location,    menubar,  resizable,     mintime,   sectime,    http},
        {comments},
        {filesizenew, datetimenew, zorstatednew},
        {unBAKcheck},
    };
    QList<QWidget*> order = {Zorpc1};
    for (const QList<QWidget*>& controls : pages) order << controls;
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order.at(i), order.at(i + 1));
}
