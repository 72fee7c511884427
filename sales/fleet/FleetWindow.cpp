/*
 * Gives the fleet document windows their frame: a menu, a sheet page and a list page switched by
 * code, and a navigator whose actions are passed to the derived window. A search puts a new finder
 * on the list page; its choice comes back through OnSelect, moves the documents data set to the
 * same CODE and shows the sheet again. Setup that needs the derived class waits for the first
 * show. Key presses pass through one event filter, installed again whenever a new finder brings
 * new child widgets.
 */
#include "sales/fleet/FleetWindow.h"

#include "components/GMButtons.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "documents/DocumentActions.h"
#include "core/mainwindow/FirstShow.h"
#include "core/dialogs/OptionsControls.h"
#include "core/session/Rights.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "sales/fleet/FleetFinder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TFleetWindow::TFleetWindow(const QString &Caption, const QString &DocumentItem, const QString &ListName,
                           const QString &SheetName, int PaymentsRight, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(Caption);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    MMenu = new QMenuBar(this);
    MMenu->setObjectName(QStringLiteral("MMenu"));
    MenuDocument = MMenu->addAction(DocumentItem);
    MenuReglements = MMenu->addAction(QStringLiteral("Règlements"));
    // The payments item follows the main window's payments button and does nothing itself.
    MenuReglements->setEnabled(HasRight(PaymentsRight));
    connect(MenuDocument, &QAction::triggered, this, GuardSlot([this] { ShowSheet(); }));
    v->setMenuBar(MMenu);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->tabBar()->hide();
    ListPage = new QWidget;
    ListPage->setObjectName(QStringLiteral("ListPage"));
    new QVBoxLayout(ListPage);
    ListPage->layout()->setContentsMargins(0, 0, 0, 0);
    // The sheet gets no layout here; the derived window lays out its own content.
    SheetPage = new QWidget;
    SheetPage->setObjectName(QStringLiteral("SheetPage"));
    Pages->addTab(ListPage, ListName);
    Pages->addTab(SheetPage, SheetName);
    // The list was added first, so the sheet has to be made current explicitly; with the tab bar
    // hidden, only code changes the page.
    Pages->setCurrentWidget(SheetPage);
    v->addWidget(Pages);
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(Caption);
    Navigator->setVisibleBtns(
        {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel, dxSearch, dxPrint});
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        // Every action but the search shows the sheet first.
        if (Index != dxSearch)
            ShowSheet();
        navigatorExecute(Index, Continue);
    };
    // FormShow is pure virtual here, so it cannot be called from this constructor. hookKeys comes
    // last so that widgets created by FormShow get the filter too.
    RunOnFirstShow(this, [this] {
        TDM::ApplyFormLookOnce(this);
        FormShow();
        Navigator->Loaded();
        hookKeys();
    });
}

TFleetWindow::~TFleetWindow() = default;

TqoDBEdit *TFleetWindow::dbEdit(TDataSource *Source, const QString &Field, const QString &Caption,
                                int TitleWidth)
{
    auto *e = new TqoDBEdit(this);
    // OPDATE gives the object name "eOPDATE". Pickers take the prefix "r" and the check box of
    // numberRow "c", which keeps the names apart when one field has several controls.
    e->setObjectName(QStringLiteral("e") + Field);
    e->setShowTitle(true);
    e->setTitleCaption(Caption);
    e->setTitleWidth(TitleWidth);
    e->setDataSource(Source);
    e->setDataField(Field);
    return e;
}

TqoDBLookupEdit *TFleetWindow::dbPicker(TDataSource *Source, const QString &Field, const QString &Caption,
                                        TDataSet *List, const QString &Display, int TitleWidth)
{
    TqoDBLookupEdit *e = FleetPicker(this, Source, Field, Caption, List, Display, TitleWidth);
    e->setObjectName(QStringLiteral("r") + Field);
    return e;
}

QHBoxLayout *TFleetWindow::numberRow(TDataSource *Source, const QString &CheckField,
                                     const QString &CheckCaption)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("N° :"), this));
    eNUMERO = new QLineEdit(this);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eNUMERO->setMaximumWidth(90);
    // Without bounds the validator accepts any int, negative ones included. The edit owns it.
    eNUMERO->setValidator(new QIntValidator(eNUMERO));
    row->addWidget(eNUMERO);
    eOPDATE = dbEdit(Source, QStringLiteral("OPDATE"), QStringLiteral("Date :"), 60);
    row->addWidget(eOPDATE);
    auto *check = new TGMCheckBox(CheckCaption, this);
    check->setObjectName(QStringLiteral("c") + CheckField);
    BindCheckBox(check, Source, CheckField);
    row->addWidget(check);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Etabli par"), this));
    // Unlike the date and the check box, this label and eNUMERO are not bound to Source here; the
    // derived window has to fill them.
    EtabliPar = new QLabel(this);
    EtabliPar->setObjectName(QStringLiteral("EtabliPar"));
    row->addWidget(EtabliPar);
    return row;
}

QLabel *TFleetWindow::balanceLabel(const QString &Name)
{
    auto *l = new QLabel(this);
    l->setObjectName(Name);
    l->setMinimumWidth(160);
    l->setStyleSheet(QStringLiteral("color: #8b0000; font-weight: bold;"));
    return l;
}

void TFleetWindow::printCurrent(const QString &Table, const QString &Kind, const QString &BoundName)
{
    TDataSet *d = Documents();
    if (!d->Active() || d->IsEmpty())
        return;
    // The query lives only until this method returns, so PrintDocument must be done with it by
    // then. It reads the stored row, so edits not yet posted are not printed.
    TSQLQuery one;
    one.setConnectionName(TDM::SQLConName);
    // A table name cannot be a bound parameter, so it goes into the text; the code is bound.
    one.setSQL(QStringLiteral("SELECT *\nFROM %1\nWHERE CODE=:CODE").arg(Table));
    one.ParamByName(QStringLiteral("CODE"))->setValue(d->FieldByName(QStringLiteral("CODE"))->Value());
    one.Open();
    PrintDocument(&one, Kind, BoundName);
}

void TFleetWindow::ShowSheet()
{
    Pages->setCurrentWidget(SheetPage);
}

QString TFleetWindow::ShownPage() const
{
    return Pages->currentWidget() ? Pages->currentWidget()->objectName() : QString();
}

void TFleetWindow::NavigatorExecute(int Index)
{
    Navigator->ChData(Index);
}

void TFleetWindow::Rechercher()
{
    // A search asked for while the list is showing keeps the finder, with its criteria and current
    // row.
    if (Pages->currentWidget() == ListPage && Finder)
        return;
    // Deleting null is harmless on the first search, and a deleted widget leaves the page's layout
    // by itself.
    delete Finder;
    Finder = CreateFinder(ListPage);
    ListPage->layout()->addWidget(Finder);
    Finder->OnSelect = [this] { SelectFromFinder(); };
    TDataSet *d = Documents();
    // With document 450 current the finder is asked for 450; with no document it is asked for 0.
    Finder->ShowMe(d->Active() && !d->IsEmpty() ? d->FieldByName(QStringLiteral("NUMERO"))->AsInteger() : 0);
    Pages->setCurrentWidget(ListPage);
    // The new finder's widgets have no filter yet. Qt does not double a filter installed twice on
    // the same object, so hooking the whole window again is fine.
    hookKeys();
}

void TFleetWindow::SelectFromFinder()
{
    TDataSet *list = Finder->List;
    if (!list->Active() || list->IsEmpty())
        return;
    // The code is copied before any reload, so the second Locate looks for the same document.
    const QVariant code = list->FieldByName(QStringLiteral("CODE"))->Value();
    TDataSet *d = Documents();
    if (!d->Locate(QStringLiteral("CODE"), code)) {
        // Saved elsewhere since the window read its documents.
        ReloadDocuments();
        d->Locate(QStringLiteral("CODE"), code);
    }
    ShowSheet();
}

void TFleetWindow::hookKeys()
{
    installEventFilter(this);
    // The search is recursive but covers only widgets that exist now; those created later need
    // another call.
    for (QWidget *c : findChildren<QWidget *>())
        c->installEventFilter(this);
}

bool TFleetWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    // A number clicked into is typed over, as one reached by Tab: the caret left where the
    // click fell would put the new figures after the old ones (450 typed again gave 450450).
    if (Event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(Event)->reason() == Qt::MouseFocusReason)
        if (auto *edit = qobject_cast<TqoDBEdit *>(Watched); edit && edit->Field())
            switch (edit->Field()->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
            case ftFloat:
            case ftBCD:
                // The filter sees the focus event before the edit does, and the mouse press that
                // follows would move the caret and drop a selection made now. A zero timer selects
                // once these events are handled, and passing the edit as context cancels it if the
                // edit is destroyed first.
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
                break;
            default:
                break;
            }
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    // A window on its own (not in the main window's tabs) runs its navigator's keys.
    if (MF && MF->isAncestorOf(this))
        return QWidget::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    int k = key->key();
    Guarded([&] { Navigator->LaTouche(this, k, key->modifiers()); });
    // Returning true keeps the key from the watched widget. That happens when k is 0 after the
    // navigator's turn; any other value lets the key go on as usual.
    return k == 0 || QWidget::eventFilter(Watched, Event);
}
