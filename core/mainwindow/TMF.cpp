/*
 * Builds the main window's frame, connects its panels to their handlers, and lets the window
 * ignore the operator's input for a while. The constructor creates the rows from top to bottom and
 * wires them last, since the connections need the finished panels. Application-wide callbacks
 * reach the window through the global MF, which the destructor clears along with them. For input,
 * DisableWindow counts nested callers: the first puts an event filter on the whole application,
 * and the last EnableWindow, or ForceEnable at any depth, removes it and may hand the focus to the
 * form of CurrentSheet.
 */
#include "core/mainwindow/TMF.h"

#include <QTimer>

#include "core/mainwindow/Application.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/mainwindow/TabLayout.h"
#include "core/mainwindow/WindowInput.h"
#include "core/dialogs/qoMessages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TMF *MF = nullptr;
TqoTabsheet *CurrentSheet = nullptr;
int WindowCounter = 0;

// The zero margins and spacing let the form docked in this layout fill the whole page.
TqoTabsheet::TqoTabsheet(QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
}

TMF::TMF(QWidget *parent) : QWidget(parent)
{
    // The first window built becomes MF; a later one leaves it alone, and the destructor makes the
    // same distinction before clearing the globals.
    if (!MF)
        MF = this;
    setObjectName(QStringLiteral("MF"));
    setWindowTitle(AppTitle);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The value in the trailing note is ordered blue, green, red: D2 BD B6 there becomes red B6,
    // green BD, blue D2 here.
    pal.setColor(QPalette::Window, QColor(0xB6, 0xBD, 0xD2)); // $00D2BDB6
    setPalette(pal);
    resize(1324, 760);

    FormRegistry::instance().registerForm(QStringLiteral("TMenuFrame"),
                                          [](QWidget *p) -> QWidget * { return new TMenuFrame(p); });

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(BuildTopRow());
    v->addWidget(BuildRibbonBand());
    ShortCuts = new NavigatorBar(this);
    // This is the bar's own label under a second name, so it lives and dies with ShortCuts.
    InfoPanel = ShortCuts->InfoPanel;
    v->addWidget(ShortCuts);
    v->addWidget(BuildWindowsPanel(), 1);

    // The editor is a child of the window but lies in no layout, so it takes no room and is freed
    // with the window.
    RTF = new QTextEdit(this);
    RTF->setObjectName(QStringLiteral("RTF"));
    RTF->setEnabled(false);
    RTF->hide();

    BuildMenus();
    BuildRibbon();
    BuildQuickBar();
    WirePanels();
    AddKeyTips();

    // Nobody is signed in yet.
    DisableRightBearingCommands();
    ShortCuts->DisableButtons();
    InstallApplicationHooks();
    ListenToSession();
}

QWidget *TMF::BuildTopRow()
{
    // Top row: the quick-access bar and the ribbon's caption.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopRow"));
    auto *th = new QHBoxLayout(top);
    th->setContentsMargins(4, 0, 4, 0);
    QuickBar = new QToolBar(top);
    QuickBar->setObjectName(QStringLiteral("QuickBar"));
    QuickBar->setIconSize(QSize(16, 16));
    QuickBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QuickBar->setFocusPolicy(Qt::NoFocus);
    th->addWidget(QuickBar);
    auto *title = new QLabel(AppTitle, top);
    title->setObjectName(QStringLiteral("RibbonCaption"));
    title->setAlignment(Qt::AlignCenter);
    th->addWidget(title, 1);
    auto *minBtn = new QToolButton(top);
    minBtn->setAutoRaise(true);
    minBtn->setFocusPolicy(Qt::NoFocus);
    minBtn->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    connect(minBtn, &QToolButton::clicked, this, GuardSlot([this] { window()->showMinimized(); }));
    auto *closeBtn = new QToolButton(top);
    closeBtn->setAutoRaise(true);
    closeBtn->setFocusPolicy(Qt::NoFocus);
    closeBtn->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(closeBtn, &QToolButton::clicked, this, GuardSlot([this] { window()->close(); }));
    th->addWidget(minBtn);
    th->addWidget(closeBtn);
    return top;
}

Ribbon *TMF::BuildRibbonBand()
{
    MainTab = new Ribbon(this);
    FolderBtn = new QToolButton(MainTab);
    FolderBtn->setObjectName(QStringLiteral("FolderBtn"));
    FolderBtn->setText(QStringLiteral("Dossiers"));
    FolderBtn->setToolTip(QStringLiteral("Raccourci clavier\nAlt, puis D"));
    FolderBtn->setFocusPolicy(Qt::NoFocus);
    FolderBtn->setStyleSheet(QStringLiteral("QToolButton { background: #1f4e8c; color: white; font-weight: "
                                            "bold; padding: 2px 10px; border-radius: 3px; }"));
    connect(FolderBtn, &QToolButton::clicked, this, GuardSlot([this] { MenuPrincipal(); }));
    MainTab->setCornerWidget(FolderBtn, Qt::TopLeftCorner);
    return MainTab;
}

QTabWidget *TMF::BuildWindowsPanel()
{
    WindowsPanel = new QTabWidget(this);
    WindowsPanel->setObjectName(QStringLiteral("WindowsPanel"));
    KeepTabLayoutStill(WindowsPanel);
    // The operator can drag tabs, so an index is good only until the next move; keep the
    // TqoTabsheet pointer or look it up with FindTab.
    WindowsPanel->setMovable(true);
    WindowsPanel->setFocusPolicy(Qt::NoFocus);
    WindowsPanel->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The windows' tab row alone is styled: a style sheet on the panel would reach every control
    // of every window, each polished again whenever a page of it is laid in its place and drawn
    // through the sheet's rules (a fifth of a list's opening), and the windows' own page tabs
    // painted as the panel's.
    // Each window fills its page: no frame is drawn around them (the tab bar's base line
    // marks the row's edge).
    WindowsPanel->setDocumentMode(true);
    WindowsPanel->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #C8DBEE; border: 1px solid #8aa2c0; border-bottom: none;"
        " border-top-left-radius: 5px; border-top-right-radius: 5px; min-height: 23px; padding: 0 12px; }"
        "QTabBar::tab:selected { background: #FFFF00; }"));
    return WindowsPanel;
}

void TMF::WirePanels()
{
    // The flag is read when the signal arrives, so code that clears m_panelChangeOn can add, move
    // or remove tabs without running WindowsPanelChange for each step.
    connect(WindowsPanel, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
                if (m_panelChangeOn)
                    WindowsPanelChange();
            }));
    connect(MainTab, &QTabWidget::currentChanged, this, GuardSlot([this](int) { MainTabChange(); }));
    connect(MainTab, &Ribbon::helpClicked, this, GuardSlot([this] { MainTabHelpClick(); }));
    connect(ShortCuts, &NavigatorBar::actionClicked, this, GuardSlot([this](int tag) { Executer(tag); }));
    connect(ShortCuts, &NavigatorBar::previousWindow, this, GuardSlot([this] { ActiverFenetre(false); }));
    connect(ShortCuts, &NavigatorBar::nextWindow, this, GuardSlot([this] { ActiverFenetre(true); }));
    connect(ShortCuts, &NavigatorBar::closeWindow, this, GuardSlot([this] { FreeW(); }));
    // The home screen counts as a tab. With it and one window the count is 2 and the window closes
    // unasked; from 3 tabs on the question comes first, and any answer but 6 (yes) leaves
    // everything open.
    connect(ShortCuts, &NavigatorBar::closeAllWindows, this, GuardSlot([this] {
                // The button stands next to the one that closes a single tab: several tabs are
                // closed only when the operator says so.
                if (WindowsPanel->count() > 2 &&
                    MsgDlg(QStringLiteral("Fermer toutes les fenêtres ouvertes ?"), mtConfirmation,
                           mbYes | mbNo) != 6)
                    return;
                CloseAllWindows();
            }));
}

void TMF::AddKeyTips()
{
    // Key tips of the ribbon: Alt and the page's letter; Alt, D goes back to the home screen.
    const struct {
        char key;
        const char *page;
    } tips[] = {
        {'F', "tbFichiers"}, {'T', "tbTresorerie"}, {'A', "tbAchats"}, {'V', "tbVentes"}, {'S', "tbAutres"}};
    for (const auto &t : tips) {
        // The cast works because Qt's key codes for the letters equal their upper-case ASCII
        // codes, so a new entry in tips must use a capital letter.
        auto *sc = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(t.key)), this);
        const QString page = QString::fromLatin1(t.page);
        connect(sc, &QShortcut::activated, this, GuardSlot([this, page] {
                    // A page that is hidden at the moment of the key press is left alone, so the
                    // shortcut cannot bring up a page the ribbon does not show.
                    if (MainTab->IsPageVisible(page)) {
                        MainTab->SetActivePage(page);
                        MainTab->Expand();
                    }
                }));
    }
    auto *scD = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this);
    connect(scD, &QShortcut::activated, this, GuardSlot([this] {
                // isHidden tells whether the button itself was hidden, whereas isVisible would
                // also be false when a parent is not on screen.
                if (!FolderBtn->isHidden() && FolderBtn->isEnabled())
                    MenuPrincipal();
            }));
}

void TMF::InstallApplicationHooks()
{
    // The handler outlives any one window, so it captures nothing and looks MF up at each call,
    // doing nothing when there is none.
    Application::SetExceptionHandler([](std::exception_ptr e) {
        if (MF)
            MF->AppException(e);
    });
    Application::SetKeyPreview(
        [](QObject *receiver, QKeyEvent *event) { return MF && MF->PreviewKey(receiver, event); });
}

// The body runs while the child widgets still exist, which UnbindNavigatorBar needs because it
// disables the buttons of ShortCuts. QWidget's own destructor deletes the children afterwards.
TMF::~TMF()
{
    // The bar must not follow a form's dataset while the forms go.
    UnbindNavigatorBar();
    Application::SetKeyPreview(nullptr);
    if (MF == this) {
        StopListeningToSession();
        Application::SetExceptionHandler(nullptr);
        // The forms go before the window so that none of them outlives the globals.
        m_panelChangeOn = false;
        CurrentSheet = nullptr;
        MenuFrame = nullptr;
        MF = nullptr;
    }
}

void TMF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown again. The flag is set whether or not
    // StartSequenceOnShow is on, so turning that on after the first show does not start the
    // sequence.
    if (!m_shown) {
        m_shown = true;
        // Run once the window is on screen, so the sign-in dialog stands over it.
        if (StartSequenceOnShow)
            QTimer::singleShot(0, this, [this] { Guarded([this] { FormShow(); }); });
    }
}

namespace
{
// Drops mouse, wheel, key, shortcut, touch and tablet events meant for one main window. Painting,
// timers and focus changes go through, so the window keeps drawing itself while it is deaf, and
// dialogs keep working because they are windows of their own.
class InputGate : public QObject
{
public:
    explicit InputGate(TMF *mf) : QObject(mf), m_mf(mf) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return onMainWindow(o);
        default:
            return false;
        }
    }

private:
    // Finds the widget behind an event's receiver and compares its top-level window. Shortcut
    // events go to a QShortcut or QAction, which are not widgets, so the parent or the first
    // associated widget stands in for them. A receiver that leads to no widget is let through.
    bool onMainWindow(QObject *o) const
    {
        QWidget *w = qobject_cast<QWidget *>(o);
        if (!w) {
            if (auto *s = qobject_cast<QShortcut *>(o)) {
                w = qobject_cast<QWidget *>(s->parent());
            } else if (auto *a = qobject_cast<QAction *>(o)) {
                for (QObject *x : a->associatedObjects())
                    if ((w = qobject_cast<QWidget *>(x)))
                        break;
            }
        }
        return w && w->window() == m_mf;
    }

    TMF *m_mf;
};

// The QPointer turns null when the gate is deleted, either by Unblock or with the main window that
// is its parent, so no stale gate can be seen as still in force.
QPointer<InputGate> &gate()
{
    static QPointer<InputGate> g;
    return g;
}
} // namespace

// One gate exists at a time: a second call changes nothing, even for another window. The filter
// sits on the application because the events go to the child controls, not to the window itself.
void MainWindowInput::Block(TMF *Window)
{
    if (gate() || !Window)
        return;
    gate() = new InputGate(Window);
    qApp->installEventFilter(gate());
}

void MainWindowInput::Unblock()
{
    if (!gate())
        return;
    qApp->removeEventFilter(gate());
    delete gate();
}

// True means the main window is taking input, that is, no gate is in place.
bool MainWindowInput::Taken()
{
    return !gate();
}

// Only the step from 0 to 1 sets the gate; a nested call going from 1 to 2 just counts.
void TMF::DisableWindow()
{
    if (m_disableDepth++ == 0)
        MainWindowInput::Block(this);
}

// With two callers nested, the first return goes from 2 to 1 and keeps the gate; the second
// reaches 0 and lifts it. The test for a positive depth matters after AppException, which resets
// the count to 0 while WindowDisabled guards may still be waiting to call this.
void TMF::EnableWindow()
{
    if (m_disableDepth > 0)
        --m_disableDepth;
    if (m_disableDepth == 0)
        ForceEnable();
}

void TMF::ForceEnable()
{
    m_disableDepth = 0;
    // With no gate in place nothing was blocked, so the focus stays where it is.
    if (MainWindowInput::Taken())
        return;
    MainWindowInput::Unblock();
    // The keys go to the window on screen once the main window takes them again, whatever
    // its opening moved meanwhile (the tab row, the home screen hidden).
    QWidget *form = CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr;
    // A focus already on a control inside the form is kept, so the operator does not lose the
    // field. It is also left alone while a modal dialog is up, since the keys belong to the
    // dialog.
    QWidget *focused = QApplication::focusWidget();
    if (form && form->isVisible() && !QApplication::activeModalWidget() &&
        (!focused || !form->isAncestorOf(focused)))
        FocusForm(form);
}

int TMF::TabCount() const
{
    return WindowsPanel->count();
}

// Gives null for an index out of range and for a page that is not a TqoTabsheet, so callers must
// test the result.
TqoTabsheet *TMF::Tab(int index) const
{
    return qobject_cast<TqoTabsheet *>(WindowsPanel->widget(index));
}

// The comparison is exact, letter case included, and the first match from the left is returned.
TqoTabsheet *TMF::FindTab(const QString &C) const
{
    for (int i = 0; i < WindowsPanel->count(); ++i)
        if (TqoTabsheet *t = Tab(i); t && t->Classe == C)
            return t;
    return nullptr;
}
