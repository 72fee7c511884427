#include "core/mainwindow/TMF.h"

#include "core/mainwindow/Application.h"
#include "core/mainwindow/FolderReopen.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/PendingEdits.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/mainwindow/WindowInput.h"
#include "core/contracts/BusinessForm.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace
{

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Errors while closing a window are not allowed to stop the closing.
void Ignoring(const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
    }
}

// Clears the handlers that point into the form's data before it goes, and closes its
// datasets.
void ReleaseFormData(QWidget *form)
{
    if (!form)
        return;
    Ignoring([form] { TDM::UnhookFieldLinks(form); });
    Ignoring([form] { TDM::UnhookComponents(form); });
}
} // namespace

void TMF::PaintTabs()
{
    // The active tab is painted yellow by the panel's style sheet.
    WindowsPanel->tabBar()->update();
}

void TMF::UpdateTabRow()
{
    WindowsPanel->tabBar()->setVisible(WindowsPanel->count() > 1);
}

void TMF::DockForm(TqoTabsheet *sheet)
{
    if (!sheet || !sheet->Fenetre)
        return;
    QWidget *form = sheet->Fenetre;
    if (form->parentWidget() != sheet)
        form->setParent(sheet);
    if (sheet->layout()->indexOf(form) < 0)
        sheet->layout()->addWidget(form);
}

void TMF::FocusForm(QWidget *form)
{
    if (!form)
        return;
    try {
        // The control the form last gave the focus to, or the first one in tab order, its
        // text selected.
        QWidget *first = nullptr;
        if (QWidget *kept = form->focusWidget();
            kept && kept != form && form->isAncestorOf(kept) && kept->isEnabled() && kept->isVisibleTo(form))
            first = kept;
        for (QWidget *w = form->nextInFocusChain(); !first && w && w != form; w = w->nextInFocusChain()) {
            if (!form->isAncestorOf(w))
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form) &&
                !w->focusProxy()) {
                first = w;
                break;
            }
        }
        if (first)
            FocusAndSelect(first);
        else
            form->setFocus();
    } catch (...) {
    }
}

// However a window's opening or activation ends (a refresh step may refuse), the bar drives
// the window on screen, or nothing when it lends no navigator: never a hidden window.
TMF::BarFollows::~BarFollows()
{
    if (!m_sheet || CurrentSheet != m_sheet)
        return;
    try {
        if (m_sheet->Navigator)
            m_mf->SetNavigator(m_sheet->Navigator);
        else
            m_mf->UnbindNavigatorBar();
    } catch (...) {
        m_mf->UnbindNavigatorBar();
    }
}

bool TMF::InsertW(const QString &C, int Index)
{
    // A window whose subsystem has not registered it yet is refused before anything moves.
    if (!FindTab(C) && !FormRegistry::instance().isRegistered(C))
        throw EInformation(FormRegistry::notAvailableMessage(C));
    // Every road to a window ends here (the ribbon, the home screen, menus, keys, another
    // window's button): the rights of its commands are checked once, for all of them.
    CheckWindowRight(C);
    // Built now, it would ask the lost server for its data and fail without a word.
    if (C != QLatin1String("TMenuFrame") && WindowRefusedAfterLoss())
        return false;

    WindowDisabled disabled(this);
    RefreshReadOnce once;

    if (TqoTabsheet *found = FindTab(C)) {
        // Another tab: the panel's change handler re-reads it as it brings it forward.
        const bool changes = m_panelChangeOn && WindowsPanel->currentWidget() != found;
        WindowsPanel->setCurrentWidget(found);
        found->ParentW = Index;
        if (!changes)
            RefreshWindowData();
        return true;
    }

    m_panelChangeOn = false;
    struct Restore {
        TMF *mf;
        bool done = false;
        void Now()
        {
            if (done)
                return;
            done = true;
            mf->m_panelChangeOn = true;
            mf->UpdateTabRow();
            mf->PaintTabs();
        }
        ~Restore() { Now(); }
    } restore{this};

    // The tab is made inside the panel's page stack, so that the window is built in the style
    // it is shown in: moved there afterwards, every control would be polished a second time.
    auto *sheet =
        new TqoTabsheet(WindowsPanel->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly));
    sheet->hide();
    sheet->Classe = C;
    ++WindowCounter;

    QWidget *form = nullptr;
    try {
        form = FormRegistry::instance().create(C, sheet);
    } catch (...) {
        delete sheet;
        throw;
    }
    if (!form) {
        delete sheet;
        throw EInformation(FormRegistry::notAvailableMessage(C));
    }
    form->setWindowFlags(Qt::Widget);
    TDM::ApplyFormLook(form);
    // The window is painted once, built and read: not at each pause of its opening for the
    // pending events (while its lists are read), half done, again and again, nor the panel
    // around it first shown empty. The panel and the bar over it, whose caption and buttons
    // follow the window, are drawn again as a whole once, at the end.
    struct PaintOnce {
        QList<QPointer<QWidget>> parts;
        explicit PaintOnce(std::initializer_list<QWidget *> widgets)
        {
            for (QWidget *w : widgets)
                if (w) {
                    w->setUpdatesEnabled(false);
                    parts << w;
                }
        }
        void Now()
        {
            for (const QPointer<QWidget> &w : std::as_const(parts))
                if (w)
                    w->setUpdatesEnabled(true);
            parts.clear();
        }
        ~PaintOnce() { Now(); }
    } paintOnce{WindowsPanel, ShortCuts};

    // A caption such as "Caisses & banques" shows its "&" instead of a keyboard shortcut.
    WindowsPanel->addTab(sheet, form->windowTitle().replace(u'&', QStringLiteral("&&")));
    // The tab row shown now, before the window is laid out: shown at the end, it would shrink
    // the window just painted, and the window would be painted again.
    UpdateTabRow();
    sheet->WTag = WindowCounter;
    sheet->ParentW = Index;
    CurrentSheet = sheet;
    WindowsPanel->setCurrentWidget(sheet);

    sheet->Fenetre = form;
    form->setObjectName(QStringLiteral("P_") + QString::number(sheet->WTag));
    if (!sheet->Navigator)
        sheet->Navigator = FormNavigator(form);
    BarFollows follows(this, sheet);
    DockForm(sheet);

    RefreshReadOnce::WindowMade();
    RefreshLookupData();

    ShortCuts->SetCaption(form->windowTitle());
    ProcessMessages();

    SetNavigator(sheet->Navigator);

    WindowsPanel->tabBar()->moveTab(WindowsPanel->indexOf(sheet), WindowsPanel->count() - 1);
    form->show();
    FocusForm(form);
    // The tab row's last touch inside the one drawing, not in one of its own after it.
    restore.Now();
    paintOnce.Now();
    ProcessMessages();
    return true;
}

void TMF::WindowsPanelChange()
{
    WindowDisabled disabled(this);
    PaintTabs();
    auto *sheet = qobject_cast<TqoTabsheet *>(WindowsPanel->currentWidget());
    if (WindowWaitsForFolder(sheet))
        return;
    CurrentSheet = sheet;
    if (!sheet)
        return;
    BarFollows follows(this, sheet);
    DockForm(sheet);

    RefreshWindowData();
    ProcessMessages();
    if (sheet->Fenetre) {
        sheet->Fenetre->show();
        ShortCuts->SetCaption(sheet->Fenetre->windowTitle());
    }
    ProcessMessages();

    SetNavigator(sheet->Navigator);
    FocusForm(sheet->Fenetre);
}

void TMF::ActiverFenetre(bool Forward)
{
    const int n = WindowsPanel->count();
    if (n <= 1)
        return;
    int i = WindowsPanel->currentIndex() + (Forward ? 1 : -1);
    if (i < 0)
        i = n - 1;
    if (i >= n)
        i = 0;
    // The panel's change handler docks, re-reads, shows, captions, binds and focuses.
    WindowsPanel->setCurrentIndex(i);
}

void TMF::SelectW(int W)
{
    for (int i = 0; i < WindowsPanel->count(); ++i)
        if (TqoTabsheet *t = Tab(i); t && t->WTag == W) {
            WindowsPanel->setCurrentIndex(i);
            return;
        }
}

void TMF::DestroyWindow(TqoTabsheet *sheet, bool detach)
{
    if (!sheet)
        return;
    QWidget *form = sheet->Fenetre;
    if (detach)
        ReleaseFormData(form);
    if (form) {
        Ignoring([form] { form->close(); });
        Ignoring([form] { delete form; });
    }
    if (CurrentSheet == sheet)
        CurrentSheet = nullptr;
    const int i = WindowsPanel->indexOf(sheet);
    if (i >= 0)
        WindowsPanel->removeTab(i);
    delete sheet;
}

void TMF::CloseChilds()
{
    TqoTabsheet *active = CurrentSheet;
    if (!active)
        return;
    const int w = active->WTag;
    m_panelChangeOn = false;
    for (int i = WindowsPanel->count() - 1; i >= 1; --i) {
        TqoTabsheet *t = Tab(i);
        if (!t || t == active || t->ParentW != w)
            continue;
        ReleaseFormData(t->Fenetre);
        if (t->FOnRefresh)
            Ignoring([t] { t->FOnRefresh(nullptr); });
        DestroyWindow(t, false);
    }
    m_panelChangeOn = true;
    // Closing the children may not change which tab is active.
    if (WindowsPanel->currentWidget() != active && WindowsPanel->indexOf(active) >= 0)
        WindowsPanel->setCurrentWidget(active);
    CurrentSheet = active;
    UpdateTabRow();
    PaintTabs();
}

bool TMF::SavePendingEdits(const QList<TqoTabsheet *> &tabs)
{
    for (TqoTabsheet *t : tabs) {
        if (!t || !t->Fenetre)
            continue;
        // The operator sees the window that keeps itself open or whose record was refused,
        // with his typing.
        const auto showTab = [this, t] {
            if (WindowsPanel->indexOf(t) >= 0 && WindowsPanel->currentWidget() != t)
                WindowsPanel->setCurrentWidget(t);
        };
        try {
            // Whatever closes it (its tab, every tab, the program's end), a window stores what
            // was typed by its own rule first: a card or a payment keeps its record open until
            // then, and the datasets alone would not show it.
            if (IBusinessForm *form = BusinessFormOf(t->Fenetre); form && !form->CanCloseTab()) {
                showTab();
                return false;
            }
            ::PostPendingEdits(t->Fenetre);
        } catch (...) {
            showTab();
            throw;
        }
    }
    return true;
}

bool TMF::SavePendingEdits()
{
    QList<TqoTabsheet *> tabs;
    for (int i = 1; i < WindowsPanel->count(); ++i)
        tabs << Tab(i);
    return SavePendingEdits(tabs);
}

void TMF::FreeW()
{
    auto *sheet = qobject_cast<TqoTabsheet *>(WindowsPanel->currentWidget());
    if (!sheet || WindowsPanel->indexOf(sheet) <= 0)
        return; // the home screen is never closed
    // The window and the children that close with it keep nothing unsaved; a change the
    // window could not store keeps the tab open, with the refusal shown.
    QList<TqoTabsheet *> closing{sheet};
    for (int i = 1; i < WindowsPanel->count(); ++i)
        if (TqoTabsheet *t = Tab(i); t && t != sheet && t->ParentW == sheet->WTag)
            closing << t;
    bool mayClose = false;
    if (!Guarded([&] { mayClose = SavePendingEdits(closing); }) || !mayClose)
        return;
    {
        WindowDisabled disabled(this);
        CurrentSheet = sheet;
        CloseChilds();
        UnbindNavigatorBar();
        ReleaseFormData(sheet->Fenetre);
        ProcessMessages();

        const int i = WindowsPanel->indexOf(sheet);
        WindowsPanel->setCurrentIndex(qMax(0, i - 1)); // runs WindowsPanelChange
        ProcessMessages();

        m_panelChangeOn = false;
        DestroyWindow(sheet, false);
        m_panelChangeOn = true;
        ProcessMessages();
    }

    if (WindowsPanel->currentIndex() < 0 && WindowsPanel->count() > 0)
        WindowsPanel->setCurrentIndex(0);
    CurrentSheet = qobject_cast<TqoTabsheet *>(WindowsPanel->currentWidget());
    if (WindowsPanel->count() == 1) {
        UpdateTabRow();
        MainTab->SetActivePage(QStringLiteral("TestPage"));
        MainTab->Collapse();
    }
    PaintTabs();
}

void TMF::CloseAllWindows()
{
    if (WindowsPanel->count() <= 1)
        return;
    if (!SavePendingEdits())
        return;
    // The home screen put in the windows' place reads its lists; a server that no longer
    // answers is told (or kept quiet while the folder is let go) and the windows close all the
    // same: a sign-out or the program's end is never held by it.
    Guarded([this] { MenuPrincipal(); });
    WindowsPanel->tabBar()->hide();
    UnbindNavigatorBar();
    m_panelChangeOn = false;
    for (int i = WindowsPanel->count() - 1; i >= 1; --i) {
        TqoTabsheet *t = Tab(i);
        ReleaseFormData(t ? t->Fenetre.data() : nullptr);
        DestroyWindow(t, false);
        ProcessMessages();
    }
    m_panelChangeOn = true;
    CurrentSheet = Tab(0);
    UpdateTabRow();
    SetNavigator(CurrentSheet ? CurrentSheet->Navigator.data() : nullptr);
    MainTab->SetActivePage(QStringLiteral("TestPage"));
    MainTab->Collapse();
    PaintTabs();
}

void TMF::MenuPrincipal()
{
    InsertW(QStringLiteral("TMenuFrame"), 0);
    TqoTabsheet *home = FindTab(QStringLiteral("TMenuFrame"));
    if (home) {
        if (!home->Navigator && home->Fenetre)
            home->Navigator = FormNavigator(home->Fenetre);
        MenuFrame = qobject_cast<TMenuFrame *>(home->Fenetre);
        SetNavigator(home->Navigator);
    }
    UpdateTabRow();
    MainTab->SetActivePage(QStringLiteral("TestPage"));
    MainTab->Collapse();
    MainTab->ExpandButton()->hide();
}

void TMF::MainTabChange()
{
    const bool real = MainTab->ActivePageName() != QLatin1String("TestPage");
    MainTab->ExpandButton()->setVisible(real);
    if (real && MainTab->IsCollapsed())
        MainTab->Expand();
    if (!DataSetsOpen)
        return;
    // The company's options decide which of these show; each is set on its own.
    auto show = [this](const char *name, const std::function<bool()> &visible) {
        try {
            const bool v = visible();
            for (QWidget *w : findChildren<QWidget *>(QString::fromLatin1(name)))
                w->setVisible(v);
        } catch (...) {
        }
    };
    show("xiDelegues", [] { return HasDepotsAndRounds(); });
    show("DeleguesSeparator", [] { return HasDepotsAndRounds(); });
    show("Fournisseurs", [] { return HasTreasury() || IsTG0() || IsTG2(); });
    show("Prospects", [] { return true; });
    show("ProspectsVente", [] { return true; });
    show("DeleguesVente", [] { return HasDepotsAndRounds(); });
    show("xiUnits", [] { return HasMultiUnits(); });
}

void TMF::MainTabHelpClick()
{
    ShowMsg(QStringLiteral("Cette option n'est pas encore implémentée."));
}
