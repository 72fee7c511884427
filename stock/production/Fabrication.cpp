/*
 * Builds and drives the production order window: a list page with search criteria, and an order
 * page whose tabs hold the order's lines and what the current line consumes. Edits go to the
 * datasets of the frame Data, and ScrollFab reads the current order back into the widgets.
 * m_syncing is set during such refreshes so that signals they cause are not taken for typing.
 * Confirming a line can pause between ConfirmerFab and AcceptCopy or CancelCopy while a one-off
 * recipe copy is edited, and leaving the order has to drop that copy.
 */
#include "stock/production/Fabrication.h"

#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/LineOperations.h"
#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "documents/lineentry/LineEntryRow.h"
#include "stock/production/DataFab.h"
#include "stock/production/DataNomenclature.h"
#include "stock/production/Nomenclatures.h"
#include "stock/production/ProductionWidgets.h"
#include "stock/documents/HiddenCosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace production;

namespace
{
constexpr int None = TDataFabF::None;

int intOf(TDataSet *d, const char *f)
{
    return d->FieldByName(QString::fromLatin1(f))->AsInteger();
}

// True when a stored row is current, not the entry line, whose key is None. The key is read last
// because there is no row to read it from when the dataset is closed or empty.
bool realRow(TDataSet *d, const char *keyField)
{
    return d->Active() && !d->IsEmpty() && intOf(d, keyField) != None;
}
} // namespace

TFabF::TFabF(QWidget *parent) : TFabF(new TDataFabF, parent) {}

// Frame is read while the base class is being initialised, so it must not be null. The window
// becomes its parent in the body and so deletes it when it is destroyed itself.
TFabF::TFabF(TDataFabF *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Fabrication et/ou transformation"),
                       .NavigatorCaption = QStringLiteral("Fiches de production"),
                       .Header = Frame->dsFab,
                       .Lines = Frame->dsLines,
                       .Produits = Frame->Produits},
                      parent),
      Data(Frame)
{
    setObjectName(QStringLiteral("FabF"));
    Data->setParent(this);
    // The list is added before the order page because PrepareData and RefreshData take index 1 to
    // be the order page.
    Pages->addWidget(buildList());
    Pages->addWidget(buildOrder());

    // Any action first drops a pending recipe copy, on the lines' page.
    Actions.BeforeAction = [this] {
        Details->setCurrentIndex(0);
        dropPendingCopy();
    };
    Actions.DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de production ?");
    // The bar asks again only for an order that has lines; an order being changed is left as
    // stored before it goes.
    Actions.HasLines = [this] { return Data->LineCount() > 0; };
    Actions.DeleteLines = [this] {
        if (Data->Fab->State() == dsEdit)
            Data->Fab->Cancel();
    };
    Actions.AfterDeleteAsked = [this] { ScrollFab(); };
    Actions.EditRuns = false;
    Actions.NewWhenEmpty = false;
    Actions.PrintsNewDocument = true;
    Actions.ReportKind = QStringLiteral("Fabrication");
    Actions.BoundName = QStringLiteral("Fabrication");
    Navigator->OnScroll = [this](QObject *) { Guarded([this] { ScrollFab(); }); };
    Navigator->PostDelete = [this](QObject *) {
        Data->OrderDeleted();
        ScrollFab();
    };

    TDM::ApplyFormLook(this);
    KeepPlacement(QStringLiteral("Fabrication"));
    SharedListsWithDocumentPage();
    Guarded([this] {
        // The recipes are opened before PrepareData because fillProducts reads them only from an
        // open dataset; otherwise the product box would offer nothing but "Tous les produits".
        Data->OpenFormules();
        PrepareData();
    });
    // Another year opened: its orders, its dates and its numbers; a recipe copy waiting for the
    // order left is dropped, as any other move away from it drops it.
    FollowFiscalYear(this, [this] {
        dropPendingCopy();
        PrepareData();
    });
    Pages->setCurrentIndex(0);
    HideCosts(this, {QStringLiteral("CMUP"), QStringLiteral("PMP"), QStringLiteral("RESSOURCES"),
                     QStringLiteral("PRIX")});
}

TFabF::~TFabF() = default;

// ---- Layout ---------------------------------------------------------------------------------

QWidget *TFabF::buildList()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *band = new QHBoxLayout;
    band->addWidget(new QLabel(QStringLiteral("N° du document :"), page));
    eNUMERO = new QLineEdit(page);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eNUMERO->setMaximumWidth(90);
    band->addWidget(eNUMERO);
    band->addWidget(new QLabel(QStringLiteral("Date :"), page));
    eDebut = new QDateEdit(page);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(page);
    eFin->setObjectName(QStringLiteral("eFin"));
    for (QDateEdit *d : {eDebut, eFin}) {
        d->setCalendarPopup(true);
        band->addWidget(d);
        connect(
            d, &QDateEdit::dateChanged, this, GuardSlot([this, d](const QDate &date) {
                // setDate emits dateChanged just as a typed date does. Without this test,
                // PrepareData would write the criteria and run the search again for each date it
                // sets.
                if (m_syncing)
                    return;
                TClientDataSet *c = Data->Criteria;
                c->Edit();
                c->FieldByName(d == eDebut ? QStringLiteral("DEBUT") : QStringLiteral("FIN"))->setValue(date);
                c->Post();
                Data->FindCriteria();
                ScrollFab();
            }));
    }
    band->addWidget(new QLabel(QStringLiteral("Produit"), page));
    eProduit = new QComboBox(page);
    eProduit->setObjectName(QStringLiteral("eProduit"));
    eProduit->setMinimumWidth(220);
    band->addWidget(eProduit);
    connect(eProduit, &QComboBox::activated, this, GuardSlot([this](int) {
                TClientDataSet *c = Data->Criteria;
                c->Edit();
                const int produit = eProduit->currentData().toInt();
                // The entry "Tous les produits" carries 0, which is stored as an empty criterion
                // and not as a product whose code is 0.
                if (produit == 0)
                    c->FieldByName(QStringLiteral("PRODUIT"))->Clear();
                else
                    c->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
                c->Post();
                Data->FindCriteria();
                ScrollFab();
            }));
    band->addStretch(1);
    v->addLayout(band);
    connect(eNUMERO, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                bool ok = false;
                const int n = t.toInt(&ok);
                // Text that is not a whole number, an emptied box included, leaves the current
                // order where it is.
                if (ok)
                    Data->Fab->Locate(QStringLiteral("NUMERO"), n);
            }));
    v->addWidget(new QLabel(QStringLiteral("Liste des Bons"), page));
    Grille = grid(page, "Grille", Data->dsFab,
                  {{"PRINTED", "", 24},
                   {"NUMERO", "N°", 70},
                   {"OPDATE", "Date", 100},
                   {"DT", "Date et heure", 150},
                   {"Utilisateur", "Utilisateur", 180}});
    Grille->OnDblClick = [this](QObject *) { NavigatorExecute(6); };
    SortByNumberOrDate(Grille, Data->Fab);
    v->addWidget(Grille, 3);
    GrilleLines = grid(page, "GrilleLines", Data->dsLines,
                       {{"REF", "Réf.", 100},
                        {"D", "Désignation", 260},
                        {"QTE", "Quantité", 80},
                        {"PRIX", "Prix de revient", 100}});
    v->addWidget(GrilleLines, 2);
    return page;
}

QWidget *TFabF::buildOrder()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *band = new QHBoxLayout;
    NumFab = NumberEdit(page, QStringLiteral("NumFab"), 80);
    NumberBelowOneLeftToFrame(); // the next number when below 1
    AddCaptioned(band, QStringLiteral("N° :"), NumFab);
    DateFab = eDate = PlainDateEdit(page, QStringLiteral("DateFab"));
    AddCaptioned(band, QStringLiteral("Date :"), DateFab);
    band->addWidget(new QLabel(QStringLiteral("Lieu de déstockage :"), page));
    Bdot = new QComboBox(page);
    Bdot->setObjectName(QStringLiteral("Bdot"));
    Bdot->setMinimumWidth(160);
    band->addWidget(Bdot);
    band->addWidget(new QLabel(QStringLiteral("Inf. complémentaires :"), page));
    infosCompEdit = new QLineEdit(page);
    infosCompEdit->setObjectName(QStringLiteral("infosCompEdit"));
    band->addWidget(infosCompEdit, 1);
    v->addLayout(band);
    // The day is stored as a date and time at midnight. ScrollFab also triggers this signal when
    // it shows another order, and headerEdited ignores it then because m_syncing is set.
    connect(DateFab, &QDateEdit::dateChanged, this,
            GuardSlot([this](const QDate &d) { headerEdited("OPDATE", QDateTime(d, QTime(0, 0))); }));
    connect(Bdot, &QComboBox::activated, this, GuardSlot([this](int) {
                // STOCK carries 0 in the box and is written as a null DEPOT; other entries write
                // their own code.
                const int code = Bdot->currentData().toInt();
                headerEdited("DEPOT", code == 0 ? QVariant() : QVariant(code));
            }));
    connect(infosCompEdit, &QLineEdit::textEdited, this,
            GuardSlot([this](const QString &t) { headerEdited("INFORMATIONS", t); }));

    Details = new QTabWidget(page);
    Details->setObjectName(QStringLiteral("Details"));
    Details->addTab(buildLines(), QStringLiteral("Détails du bon"));
    Details->addTab(buildConsumption(), QStringLiteral("Nomenclature"));
    // This is how the consumption gets loaded, whether the tab was clicked or selected by the
    // code. Going back to tab 0 emits the signal again, but index 0 is ignored, so ShowConsumption
    // can send the user back without looping.
    connect(Details, &QTabWidget::currentChanged, this, GuardSlot([this](int i) {
                if (i == 1)
                    ShowConsumption();
            }));
    v->addWidget(Details, 1);
    return page;
}

QWidget *TFabF::buildLines()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    LinesStack = new QStackedWidget(page);
    LinesStack->setObjectName(QStringLiteral("LinesStack"));

    auto *linesPage = new QWidget;
    auto *lv = new QVBoxLayout(linesPage);
    lv->setContentsMargins(0, 0, 0, 0);
    LinesG = grid(linesPage, "LinesG", Data->dsLines,
                  {{"REF", "Réf.", 100},
                   {"D", "Désignation", 240},
                   {"QTE", "Quantité", 80},
                   {"PMP", "Composition", 90},
                   {"RESSOURCES", "Ressources", 90},
                   {"PRIX", "Prix de revient", 100},
                   {"NUMERO", "N° de lot", 90},
                   {"Extension", "Extension", 80}});
    lv->addWidget(LinesG, 1);
    auto *checks = new QHBoxLayout;
    SaisieAuto = new QCheckBox(QStringLiteral("Saisie automatique du prix de revient"), linesPage);
    SaisieAuto->setObjectName(QStringLiteral("SaisieAuto"));
    cbBeforeValidation = new QCheckBox(
        QStringLiteral("Permettez moi de modifier la nomenclature avant sa validation"), linesPage);
    cbBeforeValidation->setObjectName(QStringLiteral("cbBeforeValidation"));
    checks->addWidget(SaisieAuto);
    checks->addWidget(cbBeforeValidation);
    checks->addStretch(1);
    lv->addLayout(checks);
    // clicked comes from the user's action and not from setChecked, so showing another order in
    // ScrollFab does not put that order into edit.
    connect(SaisieAuto, &QCheckBox::clicked, this,
            GuardSlot([this](bool on) { headerEdited("AUTOPRICE", on ? 1 : 0); }));
    LinesStack->addWidget(linesPage);

    buildLineEntry();
    // Selecting the tab is enough to open the consumption, through currentChanged. ShowConsumption
    // tests CanEditConsumption again because the tab can also be clicked directly.
    LinesG->OnDblClick = [this](QObject *) {
        if (Data->CanEditConsumption())
            Details->setCurrentIndex(1);
    };

    // The recipe editor where a one-off copy is changed before its line is written.
    auto *recipePage = new QWidget;
    auto *rv = new QVBoxLayout(recipePage);
    rv->setContentsMargins(0, 0, 0, 0);
    TNomenclature = new TFNomenclatures(recipePage);
    TNomenclature->Initialiser(Data->Formules);
    TNomenclature->TopBand->hide();
    rv->addWidget(TNomenclature, 1);
    auto *buttons = new QHBoxLayout;
    Accepter = new QPushButton(QStringLiteral("Accepter"), recipePage);
    Accepter->setObjectName(QStringLiteral("Accepter"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), recipePage);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    buttons->addStretch(1);
    buttons->addWidget(Accepter);
    buttons->addWidget(Annuler);
    rv->addLayout(buttons);
    connect(Accepter, &QPushButton::clicked, this, GuardSlot([this] { AcceptCopy(); }));
    connect(Annuler, &QPushButton::clicked, this, GuardSlot([this] { CancelCopy(); }));
    // The recipe page must stay at index 1 and the lines' page at 0: dropPendingCopy reads index 1
    // as a copy still waiting, and ConfirmerFab, AcceptCopy and CancelCopy switch by these
    // numbers.
    LinesStack->addWidget(recipePage);
    v->addWidget(LinesStack);
    return page;
}

// Must run once LinesG exists, since the entry row is built on that grid, and before the first
// ScrollFab, which hands LineRow to syncRecipeRow.
void TFabF::buildLineEntry()
{
    LineRow = recipeEntryRow(LinesG, Data->Formules, QStringLiteral("rxRef"), this);
    PUEdit = LineRow->AddPrice(QStringLiteral("PUEdit"), QStringLiteral("PMP"));
    rxRef = LineRow->Ref;
    rxD = LineRow->D;
    QteEdit = LineRow->QteEdit;
    LineRow->IsNewRow = [this] { return Data->OnEntryLine(); };
    // The cost is typed when the order does not compute it, by a user who sees costs; the
    // others' lines take the recipe's.
    LineRow->PriceEditable = [this] {
        return CanSeeCosts() && Data->Fab->Active() && intOf(Data->Fab, "AUTOPRICE") == 0;
    };
    // A recipe found offers its composition cost, as the product card shows the recipe's.
    LineRow->Infos = [this](int) {
        const std::optional<double> cost = Data->OfferedCost();
        // The offer is remembered as text, in the same locale format, so that AcceptCopy can tell
        // a price left as offered from one the user typed. It is emptied when the recipe's cost
        // could not be worked out, and the row is then given no price.
        m_offeredCost = cost ? QLocale().toString(*cost) : QString();
        return QPair<QVariant, QVariant>(0.0, cost ? QVariant(*cost) : QVariant());
    };
    LineRow->Confirm = [this](const ProductEntry &E) { return ConfirmerFab(E); };
    LineRow->Keys();
    KeepTyped(LineRow);
    // The deletion every document editor shares, on the button of the order's own row.
    Minus = LineRow->Minus;
    OfferLineOperations(&Data->OrderedLines, TLineOperations::Delete);
}

QWidget *TFabF::buildConsumption()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto *title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("  Modification de la composition du produit :"), page));
    LineTitle = new QLabel(page);
    LineTitle->setObjectName(QStringLiteral("LineTitle"));
    QFont bold = LineTitle->font();
    bold.setBold(true);
    LineTitle->setFont(bold);
    title->addWidget(LineTitle, 1);
    v->addLayout(title);
    KitPages = new QTabWidget(page);
    KitPages->setObjectName(QStringLiteral("KitPages"));
    KitGrid = grid(page, "KitGrid", Data->dsKitFab,
                   {{"eNature", "Cumul", 60},
                    {"REF", "Réf.", 100},
                    {"D", "Désignation", 240},
                    {"QTE", "Quantité", 90},
                    {"LIV", "Consommation", 100},
                    {"NUMERO", "N° de lot", 90}});
    KitPages->addTab(KitGrid, QStringLiteral("Composition"));
    GRessources = grid(page, "GRessources", Data->dsRessources,
                       {{"REF", "Réf.", 100},
                        {"LIBELLE", "Ressource", 240},
                        {"QTE", "Quantité", 90},
                        {"UNITE", "Valeur(U)", 90}});
    KitPages->addTab(GRessources, QStringLiteral("Ressources"));
    v->addWidget(KitPages, 1);

    // The consumption's entry rows: the components searched among the products that may go
    // into it, with the "Cumul" of a new one; the resources among the shared resources, with
    // their unit value.
    KitRow = new TLineEntryRow(KitGrid, Data->Produits, QStringLiteral("xRef"), QStringLiteral("xD"),
                               QStringLiteral("QTE"), QStringLiteral("D"), this);
    KitRow->SetListColumns({{"REF", "Réf.", 110}, {"D", "Désignation", 300}, {"STOCK", "Stock", 80}});
    rxNatures = cumulChoice(KitGrid, "rxNatures");
    KitRow->AddLeadingChoice(rxNatures, QStringLiteral("eNature"), false);
    xRef = KitRow->Ref;
    xD = KitRow->D;
    QteKIT = KitRow->QteEdit;
    QteKIT->setObjectName(QStringLiteral("QteKIT"));
    MinusKit = KitRow->Minus;
    MinusKit->setObjectName(QStringLiteral("MinusKit"));
    VueKit = KitRow->DropDown;
    VueKit->setObjectName(QStringLiteral("VueKit"));
    KitRow->ProductRequired = true;
    // A closed or empty consumption counts as a new row, as the entry line does, so the first
    // component can be entered where there is none yet.
    KitRow->IsNewRow = [this] { return !realRow(Data->KitFab, "PRODUIT"); };
    KitRow->Confirm = [this](const ProductEntry &E) { return ConfirmKit(E); };
    // A consumption row is searched by reference whatever the company's choice for documents;
    // the quantity hands back to the designation before it and to the reference after it.
    KitRow->FirstSearch = xRef;
    using End = TLineEntryRow::HandOver;
    KitRow->SetEnds(QteKIT, End{.Edit = xD}, End{.Edit = xRef});
    KitRow->KeepTyped();
    followLines(KitRow);
    new TLineOperations(&Data->KitLines, TLineOperations::Delete, {.Minus = MinusKit}, this);

    ResourceRow = resourceEntryRow(GRessources, this);
    U_RESSOURCE = ResourceRow->AddPrice(QStringLiteral("U_RESSOURCE"), QStringLiteral("UNITE"));
    REF_RESSOURCE = ResourceRow->Ref;
    LIBELLE_RESSOURCE = ResourceRow->D;
    QTE_RESSOURCE = ResourceRow->QteEdit;
    MinusRessource = ResourceRow->Minus;
    VueRessources = ResourceRow->DropDown;
    ResourceRow->IsNewRow = [this] { return !realRow(Data->Ressources, "RESSOURCE"); };
    ResourceRow->Confirm = [this](const ProductEntry &E) { return ConfirmRessource(E); };
    ResourceRow->FirstSearch = REF_RESSOURCE;
    // A new resource row lists the resources created since, even while the operator is elsewhere.
    ResourceRow->OnArrive = [] {
        if (DataG)
            TDM::RefreshDataSet(DataG->Ressources);
    };
    ResourceRow->KeepTyped();
    new TLineOperations(&Data->ResourceLines, TLineOperations::Delete, {.Minus = MinusRessource}, this);
    return page;
}

// Does nothing while the grid is off screen, as on the list page, on the "Nomenclature" tab or
// while a recipe copy is being edited.
void TFabF::GoToNewLine()
{
    if (LinesG->isVisible())
        LineRow->GoToNewLine();
}

// ---- Orders -----------------------------------------------------------------------------

void TFabF::PrepareData()
{
    // QDateEdit keeps its date within its range, so the ranges of the year are set before the
    // dates, and either step can emit dateChanged. The flag keeps these changes out of the
    // criteria and out of the current order; PrepareCriteria and ScrollFab then run once for the
    // whole change.
    m_syncing = true;
    eDebut->setDateRange(FiscalYearStart(), FiscalYearEnd());
    eFin->setDateRange(FiscalYearStart(), FiscalYearEnd());
    DateFab->setDateRange(FiscalYearStart(), FiscalYearEnd());
    eDebut->setDate(FiscalYearStart());
    eFin->setDate(FiscalYearEnd());
    m_syncing = false;
    // On the list page the places are left alone, since DocumentPageShown fills them when the
    // order page is opened.
    if (Pages->currentIndex() == 1)
        fillDepots();
    fillProducts();
    Data->PrepareCriteria();
    ScrollFab();
}

// The recipes are opened first because fillProducts builds the product box from them.
void TFabF::RefreshData()
{
    Data->OpenFormules();
    if (Pages->currentIndex() == 1)
        fillDepots();
    fillProducts();
}

void TFabF::fillProducts()
{
    // The products that have recipes, once each, by designation.
    const QVariant kept = eProduit->currentData();
    // The box reacts to activated, which Qt emits for a user's choice only, so emptying and
    // refilling it here needs no m_syncing and starts no search.
    eProduit->clear();
    eProduit->addItem(QStringLiteral("Tous les produits"), 0);
    QMap<QString, int> products;
    TDataSet *f = Data->Formules;
    if (f->Active())
        for (f->First(); !f->Eof(); f->Next())
            products.insert(f->FieldByName(QStringLiteral("D"))->AsString(),
                            f->FieldByName(QStringLiteral("CODE"))->AsInteger());
    for (auto it = products.cbegin(); it != products.cend(); ++it)
        eProduit->addItem(it.key(), it.value());
    // findData gives -1 for a product that has left the list, and qMax turns that into 0, the
    // first entry.
    eProduit->setCurrentIndex(qMax(0, eProduit->findData(kept)));
}

void TFabF::DocumentPageShown()
{
    // The places goods leave are the order page's, read from the whole third-party file.
    fillDepots();
    ScrollFab();
}

void TFabF::fillDepots()
{
    // The choice is kept by its code and not by its position, because places added or removed
    // since would shift the positions. A code no longer found falls back to index 0, STOCK.
    const QVariant kept = Bdot->currentData();
    m_syncing = true;
    Bdot->clear();
    Bdot->addItem(QStringLiteral("STOCK"), 0);
    if (DataG && DataG->DELEGUES) {
        TDataSet *d = DataG->DELEGUES;
        if (!d->Active())
            d->Open();
        for (d->First(); !d->Eof(); d->Next())
            Bdot->addItem(d->FieldByName(QStringLiteral("RSOUNOM"))->AsString(),
                          d->FieldByName(QStringLiteral("CODE"))->AsInteger());
    }
    Bdot->setCurrentIndex(qMax(0, Bdot->findData(kept)));
    m_syncing = false;
}

// Writes one header field of the current order, putting the order into edit if it was only being
// browsed. Nothing is posted here: the change stays pending until PostHeader, and CanCloseTab
// cancels it.
void TFabF::headerEdited(const char *Field, const QVariant &Value)
{
    if (m_syncing || !Data->Fab->Active())
        return;
    TDataSet *f = Data->Fab;
    // A new order that is not posted yet may be the only one, with the dataset still reported
    // empty, so the insert state is tested as well.
    if (f->IsEmpty() && f->State() != dsInsert)
        return;
    if (f->State() == dsBrowse)
        f->Edit();
    f->FieldByName(QString::fromLatin1(Field))->setValue(Value);
    // AUTOPRICE decides whether the entry row's price can be typed (see PriceEditable), so the row
    // is brought up to date at once.
    if (qstrcmp(Field, "AUTOPRICE") == 0)
        syncRecipeRow(LineRow);
}

// Shows the current order in the window, and has to follow whatever moves to another order or
// changes it. The lines are opened before the check boxes are set because SaisieAuto depends on
// how many there are. The entry row is synchronised last, when the header and the lines are both
// in place.
void TFabF::ScrollFab()
{
    m_syncing = true;
    TDataSet *f = Data->Fab;
    const bool inserting = f->State() == dsInsert;
    // The number of an order being inserted is left as it stands in the box, so a refresh does not
    // wipe what was typed there.
    if (!inserting)
        NumFab->setText(f->Active() && !f->IsEmpty() ? f->FieldByName(QStringLiteral("NUMERO"))->AsString()
                                                     : QString());
    NumFab->setEnabled(true);
    Data->OpenLines();
    const bool order = inserting || (f->Active() && !f->IsEmpty());
    if (order) {
        DateFab->setDate(f->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date());
        Bdot->setCurrentIndex(qMax(0, Bdot->findData(f->FieldByName(QStringLiteral("DEPOT"))->AsInteger())));
        infosCompEdit->setText(f->FieldByName(QStringLiteral("INFORMATIONS"))->AsString());
        SaisieAuto->setChecked(f->FieldByName(QStringLiteral("AUTOPRICE"))->AsInteger() == 1);
    } else {
        infosCompEdit->clear();
    }
    DateFab->setEnabled(order);
    infosCompEdit->setEnabled(order);
    // The way costs are obtained can be changed only while Lines holds fewer than two records:
    // with 1 the box is enabled, with 2 it is greyed.
    SaisieAuto->setEnabled(order && Data->Lines->RecordCount() < 2);
    m_syncing = false;
    syncRecipeRow(LineRow);
}

// The base class deals with the number first; the window is then refreshed for whichever order is
// current afterwards.
void TFabF::NumberEntered(int Number)
{
    TDocumentEditor::NumberEntered(Number);
    ScrollFab();
}

void TFabF::NewDocument()
{
    Data->NewOrder();
}

int TFabF::NextDocumentNumber()
{
    return Data->NextNumero();
}

TDataSet *TFabF::WindowDataSet(WindowData Role)
{
    switch (Role) {
    case WindowData::Formules:
        return Data->Formules;
    case WindowData::Produits:
        return Data->Produits;
    default:
        return nullptr;
    }
}

// NumFab is filled again from NUMERO after the post, so it shows the number the order holds and
// not merely the one typed.
void TFabF::PostHeader()
{
    Data->PostFabrication(TypedDocumentNumber());
    ScrollFab();
}

// Closing is never refused. A waiting recipe copy is dropped, and header changes that were not
// posted are cancelled, not saved.
bool TFabF::CanCloseTab()
{
    StorePlacement();
    dropPendingCopy();
    if (Data->Fab->State() == dsEdit || Data->Fab->State() == dsInsert)
        Data->Fab->Cancel();
    return true;
}

void TFabF::closeEvent(QCloseEvent *Event)
{
    Guarded([this] { CanCloseTab(); });
    TDocumentEditor::closeEvent(Event);
}

// ---- Line entry -------------------------------------------------------------------------

QWidget *TFabF::LineFieldEdit(TLineField Field) const
{
    // Only the quantity and the price have an edit to return to here; any other field gives null.
    return Field == TLineField::Quantity ? QteEdit : Field == TLineField::Price ? PUEdit : nullptr;
}

// Writes the line typed on the entry row. False does not always mean a refusal: when the frame has
// made a one-off recipe copy, the recipe page is shown and the line stays unwritten until
// AcceptCopy. An invalid quantity is passed on as 0.
bool TFabF::ConfirmerFab(const ProductEntry &E)
{
    TDataFabF::LineEntry e;
    e.NewLine = E.NewRow;
    e.Quantity = E.QuantityValid ? E.Quantity : 0;
    e.UnitCost = E.Price;
    e.EditRecipe = cbBeforeValidation->isChecked();
    e.Number = TypedDocumentNumber();
    // Cleared first, so that finding it set after the call means this very confirmation made a
    // copy.
    Data->CopyWaiting = false;
    const TLineOutcome r = ConfirmTyped([&](const TLineAnswers &Answers) {
        e.Answers = Answers;
        return Data->ConfirmerFab(e);
    });
    // The flag is read and cleared in one step, so it cannot be taken for a copy at the next
    // confirmation. The copy is opened before navFormulesScroll runs and before its page is shown.
    if (std::exchange(Data->CopyWaiting, false)) {
        TNomenclature->Data->OpenFormulas();
        TNomenclature->navFormulesScroll();
        Annuler->setProperty("Tag", Data->PendingLot);
        LinesStack->setCurrentIndex(1);
        return false;
    }
    if (!r.stored())
        return false;
    ScrollFab();
    return true;
}

// Writes the line ConfirmerFab left waiting, using the copy as its recipe. Quantity and price are
// read again from the entry row's edits, as the first entry was not kept. If the line is not
// stored, the recipe page stays open and the copy remains, so the user can accept again or cancel.
void TFabF::AcceptCopy()
{
    TDataSet *copy = TNomenclature->Data->Formules;
    if (!copy->Active() || copy->IsEmpty())
        return;
    TDataFabF::LineEntry e;
    e.Quantity = TLineEntryRow::Number(QteEdit).value_or(0);
    // A price still equal to the offer is not passed on as typed, since the offer was worked out
    // before the copy was edited. If "12,5" was offered and still stands, UnitCost keeps its
    // default; if "13" replaced it, 13 is passed. When nothing was offered, the text counts as
    // typed, and unreadable text gives 0.
    if (PUEdit->text() != m_offeredCost || m_offeredCost.isEmpty())
        e.UnitCost = TLineEntryRow::Number(PUEdit).value_or(0);
    const TLineOutcome r = ConfirmTyped([&](const TLineAnswers &Answers) {
        e.Answers = Answers;
        return Data->AcceptCopy(intOf(copy, "PC"), intOf(copy, "NUM"), e);
    });
    if (!r.stored())
        return;
    // The lines' page must be back before the entry row is asked for a new line, because LinesG is
    // hidden behind the recipe page until then.
    LinesStack->setCurrentIndex(0);
    ScrollFab();
    LineRow->GoToNewLine();
}

// Abandons the waiting line: its copy is handed to DropCopy and the pending lot is forgotten. The
// page is switched first, so a later dropPendingCopy finds nothing left to drop.
void TFabF::CancelCopy()
{
    LinesStack->setCurrentIndex(0);
    TDataSet *copy = TNomenclature->Data->Formules;
    if (copy->Active() && !copy->IsEmpty())
        TDataFabF::DropCopy(intOf(copy, "PC"), intOf(copy, "NUM"));
    Data->PendingLot = 0;
}

// ConfirmerFab has already cleared CopyWaiting by this time, so the page on show is what tells
// that a copy is waiting. Calling this with none waiting does nothing.
void TFabF::dropPendingCopy()
{
    if (LinesStack && LinesStack->currentIndex() == 1)
        CancelCopy();
}

// Opens the components and resources of the current line, or returns to the lines' tab when that
// line's consumption cannot be edited.
void TFabF::ShowConsumption()
{
    if (!Data->CanEditConsumption()) {
        Details->setCurrentIndex(0);
        return;
    }
    Data->OpenKITFab();
    LineTitle->setText(Data->Lines->FieldByName(QStringLiteral("REF"))->AsString() + QStringLiteral("  ") +
                       Data->Lines->FieldByName(QStringLiteral("D"))->AsString());
    // The entry rows are synchronised on the next turn of the event loop, once the tab change has
    // finished. The guard is repeated inside because the slot's own guard has returned by then,
    // and naming this as context cancels the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        Guarded([this] {
            syncRecipeRow(KitRow);
            syncRecipeRow(ResourceRow);
        });
    });
}

// An invalid quantity is refused before the frame is asked anything. The position in rxNatures is
// passed as the "Cumul" value, so the order of its choices matters. Whenever nothing is written,
// the quantity gets the focus back.
bool TFabF::ConfirmKit(const ProductEntry &E)
{
    const bool wrote = E.QuantityValid &&
                       ConfirmTyped([&](const TLineAnswers &Answers) {
                           return Data->ConfirmKit(E.NewRow, E.Quantity, rxNatures->currentIndex(), Answers);
                       }).stored();
    if (!wrote)
        FocusAndSelect(QteKIT);
    return wrote;
}

// As for a component, an invalid quantity stops here; the unit value goes along as the price, and
// the focus is not moved by this method itself.
bool TFabF::ConfirmRessource(const ProductEntry &E)
{
    return E.QuantityValid && ConfirmTyped([&](const TLineAnswers &Answers) {
                                  return Data->ConfirmRessource(E.NewRow, E.Quantity, E.Price, Answers);
                              }).stored();
}
