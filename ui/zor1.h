// SPDX-License-Identifier: MIT
#pragma once
// The main window: the chosen file, every option, the job's outcome, and the two page sets.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <exception>
#include <functional>

#include "toolkit/button_key.h"
#include "toolkit/labeled_edit.h"
#include "toolkit/mask_edit.h"
#include "toolkit/memo.h"
#include "toolkit/open_dialog.h"
#include "toolkit/page_control.h"
#include "toolkit/progress_bar.h"
#include "toolkit/radio_button.h"
#include "toolkit/speed_button.h"
#include "toolkit/spin_edit.h"
#include "zor/random_password.h"
#include "zor/settings.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QShortcut;
class QStatusBar;

class TZor : public QMainWindow {
    Q_OBJECT
public:
    explicit TZor(QWidget* parent = nullptr);
    ~TZor() override;

    // Handlers, named after their control and event.
    void OpenFileButtonClick();
    void CommentsCheckClick();
    void cryptCheckClick();
    void strongCheckClick();
    void newwinCheckClick();
    void checkClick();
    void testhtmlClick();
    void goClick();
    void about2Click();
    void fullscreenClick();
    void installClick();
    void uninstallClick();
    void FormKeyPress(QChar key);
    void timerCheckClick();
    void exit1Click();
    void SpeedButton1Click();
    void pswEditChange();
    void gounClick();
    void copyLink1Click();

    // Steps of the two workers, run on the user-interface thread.
    void FinishProgress();
    void InspectSelectedFile();

    // The detector around the progress bar: 0 when the search starts, one step per find, full at the end.
    bool IsProtectedPage(const QString& path);

    // The option controls read into the record of one job.
    zor::TProtectSettings ProtectSettingsFromControls() const;

    // A name as if it had been confirmed in the open-file dialog (start-up with a FILE).
    void ChooseFile(const QString& fileName);

    // Where "random" and the strong page's salt take their random bytes: the system's generator
    // unless a test puts another in its place.
    zor::TRandomSource RandomSource;
    // How much larger than drawn the window's places are, for the desktop's font (1 at 8 points).
    double LayoutScale = 1;
    // True while long work runs off the window's thread (the window paints, takes no input).
    bool Working() const { return WorkingNow; }

    // Controls, by the names they are known by.
    QFrame* Bevel1;
    QLabel* Image1;
    QLabel* Image2;
    toolkit::TProgressBar* PB;
    toolkit::TPageControl* Zorpc1;
    QStatusBar* InfoBar;

    QWidget* Zorpanel1;
    QWidget* Zorpanel2;
    QWidget* Zorpanel3;
    QWidget* Zorpanel4;
    QWidget* Zorpanel5;

    toolkit::TSpeedButton* OpenFileButton;
    QLineEdit* PathFile;
    QGroupBox* GB1;
    toolkit::TRadioButton* install;
    toolkit::TRadioButton* uninstall;
    QGroupBox* fileinfoold;
    toolkit::TLabeledEdit* filesizeold;
    toolkit::TLabeledEdit* datetimeold;
    toolkit::TLabeledEdit* zorstatedold;

    QCheckBox* cryptCheck;
    QCheckBox* strongCheck;
    QCheckBox* newwinCheck;
    QCheckBox* fullscreen;
    QCheckBox* BAKcheck;
    QCheckBox* CommentsCheck;
    QCheckBox* datecheck;
    QCheckBox* timerCheck;
    QCheckBox* rightbuttonCheck;
    QCheckBox* textselectCheck;
    QCheckBox* statusbarCheck;
    QGroupBox* psw;
    toolkit::TSpeedButton* SpeedButton1;
    QLineEdit* pswEdit;
    QGroupBox* newwin;
    QLabel* wLabel;
    toolkit::TMaskEdit* Width;
    QLabel* hLabel;
    toolkit::TMaskEdit* Height;
    QCheckBox* toolbar;
    QCheckBox* status;
    QCheckBox* scrollbars;
    QCheckBox* location;
    QCheckBox* menubar;
    QCheckBox* resizable;
    QGroupBox* timeGB;
    QLabel* minL;
    toolkit::TSpinEdit* mintime;
    QLabel* secL;
    toolkit::TSpinEdit* sectime;
    QLabel* afterl;
    QLineEdit* http;

    toolkit::TSpeedButton* check;
    toolkit::TMemo* comments;

    toolkit::TSpeedButton* go;
    toolkit::TSpeedButton* testhtml;
    QGroupBox* fileinfonew;
    toolkit::TLabeledEdit* filesizenew;
    toolkit::TLabeledEdit* datetimenew;
    toolkit::TLabeledEdit* zorstatednew;

    toolkit::TSpeedButton* goun;
    QCheckBox* unBAKcheck;

    QMenuBar* MainMenu1;
    QMenu* file1;
    QAction* about2;
    QMenu* PM1;
    QAction* open1;
    QAction* copyLink1;
    QAction* N1;
    QAction* about1;
    QAction* N2;
    QAction* exit1;

    toolkit::TOpenDialog OpenFile;

    // Size in bytes of the file the last successful size probe opened.
    std::int64_t ProbedFileSize = 0;

    QCheckBox* pswShow;  // "show" beside the password

    // The key of each action (see action_keys.h): the buttons' own, and the one that stands in
    // for a menu item of the popup menu only.
    QList<toolkit::TButtonKey*> ButtonKeys;
    QList<QShortcut*> MenuKeys;
    // What a click on `button` does, for its key: only when a click could do it, with the button
    // enabled and on its page's tab shown (a protected page's "go!" may stay enabled on the
    // hidden tab "install").
    void PressIfClickable(QAbstractButton* button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreatePageFile();
    void CreatePageOptions();
    void CreatePageComments();
    void CreatePageInstall();
    void CreatePageUninstall();
    void CreateMenus();
    void SetTabOrder();
    void ConnectHandlers();
    void CreateShortcuts();
    void NameControlsForScreenReaders();
    void AcceptDroppedPages();
    void ApplyFileChoice(bool confirmed);
    // Asks once per chosen file whose name does not end in .html or .htm; false: leave it alone.
    bool ConfirmUnusualName(const QString& path);
    void RememberFolderOf(const QString& fileName);
    void ReadChosenFileDate(const QString& fileName);
    void ClearFilePage();
    // Runs `work` off the window's thread, telling `what` in the status bar meanwhile; the
    // window keeps painting but takes no input until it has ended. Raises what `work` raises.
    void RunWhileWorking(const QString& what, const std::function<void()>& work);
    // "Error!" with the reason, for an engine error behind "go!", "random" or "restore original".
    void ShowEngineError(const QString& what, const std::exception& error);

    // The chosen file whose unusual name the user has accepted for "go!".
    QString ConfirmedUnusualName;
    // Told in the status bar by the next inspection instead of what it found (after a restore).
    QString PendingStatus;
    bool WorkingNow = false;
};

extern TZor* Zor;

// The one .html or .htm file a drop carries; empty for anything else.
QString DroppedPage(const QMimeData* data);
// The caption of `newwin` for the state of "only crypt".
QString NewWindowCaption(bool onlyCrypt);
// The folder of the file last chosen, remembered between runs; empty when there is none.
QString LastChosenFolder();
// A date-time stamp in the system's short date, a blank and its long time; no time at midnight.
QString DosDateTimeText(std::uint32_t stamp);
