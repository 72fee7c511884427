#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class NavigatorBar;
class NavigatorLink;
class Ribbon;
class TMenuFrame;

// One page of the window panel: the tab of one business window.
class TqoTabsheet : public QWidget
{
    Q_OBJECT
public:
    explicit TqoTabsheet(QWidget *parent = nullptr);

    // Called with a nil sender by TMF::CloseChilds before the window of this tab closes.
    std::function<void(QObject *Sender)> FOnRefresh;
    // The window number: WindowCounter when the tab was made; also the form's name "P_" + WTag.
    int WTag = 0;
    // Window number of the window that opened this one (0: the ribbon, the home screen, menus).
    int ParentW = 0;
    // The form-class name the window was opened with; at most one tab per class.
    QString Classe;
    // The form docked in the tab, freed with the tab.
    QPointer<QWidget> Fenetre;
    // The form's record navigator, set by TMF::SetNavigator.
    QPointer<QObject> Navigator;
};

// The main window: the ribbon with the business commands, the single navigator bar, and
// the window panel in which every business window lives as a tab. One instance, `MF`.
class TMF : public QWidget
{
    Q_OBJECT
public:
    explicit TMF(QWidget *parent = nullptr);
    ~TMF() override;

    // ---- Start (TMF_Start.cpp) ---------------------------------------------------------
    // The start sequence, run once when the window is first shown (unless a test turned
    // StartSequenceOnShow off to drive the window by itself).
    void FormShow();
    static inline bool StartSequenceOnShow = true;
    // The folder of the files beside the program; empty: the executable's own. The operator
    // tests start the whole program from a folder of their own.
    static inline QString ProgramFolder;
    // Opens the folder a link file names; true when the company row is open afterwards.
    bool LoadFromLink(const QString &Link);

    // ---- Tab-window manager (TMF_Windows.cpp) --------------------------------------------
    // Opens form class C in its tab, or activates the tab that holds it; Index becomes the
    // tab's ParentW. A class that no subsystem registered is refused in French.
    bool InsertW(const QString &C, int Index);
    void SelectW(int W);
    // Closing a window first saves what was typed in it (and in its children); a refused
    // save keeps it open, shows the refusal and closes nothing.
    void FreeW();
    void CloseChilds();
    void CloseAllWindows();
    // Saves the pending edits of every window before they all close (sign-out, quitting), each
    // window by its own closing rule first: false when a window keeps itself open, a refusal
    // raised; either activates the window concerned.
    bool SavePendingEdits();
    void ActiverFenetre(bool Forward);
    void MenuPrincipal();
    void WindowsPanelChange();
    void MainTabChange();
    void MainTabHelpClick();
    // Re-reads the shared lookups and the current record for the window of CurrentSheet
    // (TMF_Refresh.cpp).
    void RefreshLookupData();
    void RefreshWindowData();

    // The tabs, home screen first.
    int TabCount() const;
    TqoTabsheet *Tab(int index) const;
    TqoTabsheet *FindTab(const QString &C) const;

    // ---- Navigator bar and keyboard (TMF_Keys.cpp) ----------------------------------------
    // Lends a form's record navigator to the bar; nullptr changes nothing.
    void SetNavigator(QObject *Navigator);
    void UnbindNavigatorBar();
    // The navigator the bar drives (nullptr when none).
    NavigatorLink *BarNavigator() const;
    void ButtonSetChanged();
    void Executer(int Tag);
    // Key-down handler: the main window previews every key of its controls, Enter excepted,
    // which it only answers when no control or window has taken it (keyPressEvent).
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // Whether the focused control answers Enter itself, though it lets the key go on (a
    // handler of its own, a slot on its Enter signal, a grid, a memo, an open list).
    static bool AnswersEnterItself(QWidget *Control, Qt::KeyboardModifiers Shift);

    // ---- Ribbon and menu commands (TMF_Ribbon.cpp) ----------------------------------------
    // Runs the command bound to a ribbon button, menu item or quick-access button.
    void RunCommand(const QString &Command, QObject *Sender);
    // TMF::InsertW with the class and 0, then the form's navigator onto the bar.
    void OpenWindow(const QString &C, bool BindOnlyWhenOpened = false);
    void MonEntrepriseClick();
    void Utilisateurs();
    // A report item of the reports menu.
    void MenuPrint(QAction *Item);
    // Every ribbon button; each carries its right number in the property "Tag" (0: none).
    QList<QToolButton *> RibbonButtons() const;
    // Every item of the main window's menus (pop-up menus and their sub-menus); "Tag" as above.
    QList<QAction *> MenuItems() const;
    // The signed-out state: every ribbon button with a right and every menu item disabled.
    void DisableRightBearingCommands();
    // The form class a command opens, as the window's library declared it where it registers
    // ("" when none declared it: the window is refused as not available).
    static QString CommandFormClass(const QString &Command);

    // Shows a modal form of another subsystem registered under className; setup runs
    // before it is shown. Returns the dialog's result. Refused in French when missing.
    int ShowModalForm(const QString &className, const std::function<void(QWidget *)> &setup = {});
    // Shows a pop-up menu under the button or quick-access item that ran a command.
    void PopupUnder(QMenu *menu, QObject *Sender);
    // True when the active window is of form class Class (or one of its variants).
    bool IsActive(const char *Class) const;

    // ---- Shut-down and exceptions (TMF_Close.cpp) ------------------------------------------
    // The close handler: false keeps the program running.
    bool FormClose();
    // A quit asked from outside (logout, kill): the dialogs open are answered by their cancel
    // and the program ends as on leaving, signing out without a question.
    void QuitOnSignal();
    // The application's exception handler: shows the message (error, OK) and gives the
    // main window back its input. EAbort is silent.
    void AppException(std::exception_ptr E);
    void AppException(const std::exception &E);

    // The operator's clicks and keys on the main window are dropped while windows open and
    // refresh (see WindowInput.h). Nested: taken again when the outermost caller is done,
    // and always by AppException; the window on screen then has the keys.
    void DisableWindow();
    void EnableWindow();
    void ForceEnable();

    // ---- Components -------------------------------------------------------------------------
    Ribbon *MainTab = nullptr;
    QToolBar *QuickBar = nullptr;
    QToolButton *FolderBtn = nullptr;
    NavigatorBar *ShortCuts = nullptr;
    QTabWidget *WindowsPanel = nullptr;
    QLabel *InfoPanel = nullptr;
    QTextEdit *RTF = nullptr;
    QMenu *MFacture = nullptr;
    QMenu *PPFacture = nullptr;
    QMenu *MenuBC = nullptr;
    QMenu *MenuProducts = nullptr;
    QMenu *MenuTiers = nullptr;
    QMenu *OptionsMenu = nullptr;
    QMenu *Impression_ = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Where a key nobody took ends: Enter moves on to the next field.
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TMFKeyPreview;
    class BarFollows
    {
    public:
        BarFollows(TMF *mf, TqoTabsheet *sheet) : m_mf(mf), m_sheet(sheet) {}
        ~BarFollows();

    private:
        TMF *m_mf;
        QPointer<TqoTabsheet> m_sheet;
    };
    QWidget *BuildTopRow();
    Ribbon *BuildRibbonBand();
    QTabWidget *BuildWindowsPanel();
    void WirePanels();
    void AddKeyTips();
    void InstallApplicationHooks();
    // Shows what the data module tells of the session (TMF_Session.cpp).
    void ListenToSession();
    void StopListeningToSession();
    void BuildRibbon();
    void BuildMenus();
    void BuildQuickBar();
    void PaintTabs();
    void UpdateTabRow();
    void DockForm(TqoTabsheet *sheet);
    void FocusForm(QWidget *form);
    void DestroyWindow(TqoTabsheet *sheet, bool detach);
    bool SavePendingEdits(const QList<TqoTabsheet *> &tabs);
    bool PreviewKey(QObject *receiver, QKeyEvent *event);
    bool EnterMovesOn(Qt::KeyboardModifiers Shift);
    QWidget *PopupAnchor(QObject *Sender) const;
    void ShowCurrentException();

    // Commands of core that do more than open a window (the business libraries register
    // theirs in CommandRegistry).
    void AssociesClick();
    void P1Click(int Page);
    void qoScriptClick();

    bool m_shown = false;
    bool m_panelChangeOn = true;
    int m_disableDepth = 0;
    QPointer<QObject> m_barNavigatorObject;
    NavigatorLink *m_barNavigator = nullptr;
};

extern TMF *MF;

// Keeps the main window deaf for a scope: no click reaches it while a window opens,
// closes or re-reads its data, whatever way the scope is left.
class WindowDisabled
{
public:
    explicit WindowDisabled(TMF *mf) : m_mf(mf) { m_mf->DisableWindow(); }
    ~WindowDisabled() { m_mf->EnableWindow(); }
    WindowDisabled(const WindowDisabled &) = delete;
    WindowDisabled &operator=(const WindowDisabled &) = delete;

private:
    TMF *m_mf;
};
// The tab of the active window, or none.
extern TqoTabsheet *CurrentSheet;
// Number given to the last business window opened; never decreases during a run.
extern int WindowCounter;

// Earlier names of the program's dialogs, kept for the callers that use them: they are
// the dialogs of qoMessages.h.
int MFMsgDlg(const QString &Text, int Kind, int Buttons);
void MFShowMsg(const QString &Text);
bool MFAskText(const QString &Prompt, QString &Value);
