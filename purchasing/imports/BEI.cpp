/*
 * Edits import files: a header with its purchase lines, the supplier's orders, the customs
 * declaration, the charges and the exchange rates. ScrollBR() shows the current file and reopens
 * its lines when the file has changed; headerEdited() takes the header edits back into the record.
 * The lists of choices and the import details wait until the document page shows, tracked by
 * m_choicesLeft and m_importLeft. ConfirmBR() gathers the entry row and hands it to the data
 * frame, which stores the line. CX holds the key of the file whose lines are open, and -1 forces
 * them to be read again.
 */
#include "purchasing/imports/BEI.h"
#include "documents/editor/LineOperations.h"
#include "documents/lineentry/EntryEdits.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ThirdPartyPicker.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/documents/ReliquatsBCF.h"
#include "purchasing/imports/ListCriteria.h"
#include "documents/lineentry/GridRowEditor.h"
#include "purchasing/treasury/PaymentsF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace PurchaseForms;

namespace
{
constexpr int ColumnWidth = 90;

QLineEdit *numberEdit(QWidget *parent, const QString &name, int width = ColumnWidth)
{
    return NumberEdit(parent, name, width);
}
// A new page of Tabs, in its place before anything is built on it: a control moved under another
// parent is styled again, with everything below it.
QWidget *placedPage(QTabWidget *Tabs, const QString &Title)
{
    auto *page = new QWidget;
    Tabs->addTab(page, Title);
    return page;
}
// The suppliers and creditors a charge or a receipt is written with.
QList<QPair<QVariant, QString>> suppliers()
{
    return CodeChoices(
        QStringLiteral("SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT IN (0, -1) ORDER BY RSOUNOM"));
}
// The grid itself cannot be typed in. Where rows can be changed, a row editor laid over the grid
// by TypedRows() does the writing.
TProGrid *grid(QWidget *parent, const QString &name, TDataSource *ds,
               const QList<QPair<QString, QString>> &columns, int width = ColumnWidth)
{
    TProGrid *g = BoundGrid(parent, name, ds, columns, width);
    g->setReadOnly(true);
    return g;
}
} // namespace

TBEI::TBEI(QWidget *parent) : TBEI(new TBEIData(nullptr), parent) {}

// The base class takes the header, line and product sources of Frame while it is being
// constructed, before the member Data exists. The frame must therefore be created first, which the
// public constructor does.
TBEI::TBEI(TBEIData *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Dossiers d'importation"),
                       .NavigatorCaption = QStringLiteral("Dossier d'importation"),
                       .Header = Frame->dsBEI,
                       .Lines = Frame->dsDetailsBE,
                       .Produits = Frame->Produits,
                       .NumberNotFound = QStringLiteral("Dossier introuvable.")},
                      parent),
      Data(Frame)
{
    setObjectName(QStringLiteral("TBEI"));
    Data->setParent(this);
    Pages->setObjectName(QStringLiteral("MP"));
    // the pages are built where they stay (placedPage)
    Mvt = new TRGFDOCUMENT(this);
    Mvt->Host = this;
    PageDesBE = PaymentTabs(QStringLiteral("Pages"), QStringLiteral("Bon d'entrée"), Mvt,
                            QStringLiteral("Règlements"));
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    // Connects the edits, buttons and tabs through their member pointers, so both pages must be
    // built before it.
    wireHeader();
    wireActions();
    Data->BEI->AfterScroll = [this](TDataSet *) { ScrollBR(); };
    // a header change cancelled stays on the same file: its pickers must show the stored parties
    // again, or the next change of the header would store the cancelled one with it
    Data->BEI->AfterCancel = [this](TDataSet *) { ScrollBR(); };
    // Each move to another purchase line brings the entry row over it and loads its values.
    Data->DetailsBE->AfterScroll = [this](TDataSet *) { MesAffichages(); };
    Data->Produits->AfterScroll = [this](TDataSet *) { ScrollProducts(); };
    SharedListsWithDocumentPage();
    // Page 1 is the document. Opening it is the moment when the reading put off by ScrollBR() and
    // PrepareData() is done.
    connect(Pages, &QStackedWidget::currentChanged, this, GuardSlot([this](int Index) {
                if (Index == 1)
                    ShowDocumentPage();
            }));
    // Comes before PrepareData(), because the first ScrollBR() already uses m_linesRight to decide
    // which header edits are enabled.
    ApplyRights();
    PrepareData();
    NavigatorLoaded();
}

// The list of files and the lines of the current one.
QWidget *TBEI::buildList()
{
    auto *list = new QWidget(Pages);
    auto *ll = new QVBoxLayout(list);
    GC = grid(list, QStringLiteral("GC"), Data->dsBEI,
              {{QStringLiteral("NUMERO"), QStringLiteral("N°")},
               {QStringLiteral("OPDATE"), QStringLiteral("Date")},
               {QStringLiteral("Dénomination"), QStringLiteral("Fournisseur")},
               {QStringLiteral("LIVFACT"), QStringLiteral("Facture")},
               {QStringLiteral("DATEFACT"), QStringLiteral("Date d'acquisition")},
               {QStringLiteral("Total"), QStringLiteral("Montant")},
               {QStringLiteral("DT"), QStringLiteral("Date et heure")},
               {QStringLiteral("EtabliPar"), QStringLiteral("Etabli par")},
               {QStringLiteral("IDENTIFIANT"), QStringLiteral("Identifiant")}},
              110);
    GC->OnDblClick = [this](QObject *) { Pages->setCurrentIndex(1); };
    Criteres = new TListCriteria(
        Data->Criteria, Data->BEI,
        [this] {
            // A new search may land on the file already shown. Without the reset ScrollBR() would
            // see the same key and keep the lines it had opened before.
            CX = -1;
            Data->FindCriteria();
            ScrollBR();
        },
        list);
    ll->addWidget(Criteres);
    ll->addWidget(GC, 2);
    ListLines = ListedLines(list,
                            {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                             {QStringLiteral("D"), QStringLiteral("Désignation")},
                             {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                             {QStringLiteral("PUHTEURO"), QStringLiteral("P.U. devise")},
                             {QStringLiteral("PHT"), QStringLiteral("Coût unitaire")}},
                            120);
    ll->addWidget(ListLines, 1);
    return list;
}

// The file: its header, then its purchase lines, orders, declaration, charges and rates.
QWidget *TBEI::buildDocument()
{
    auto *doc = new QWidget(Pages);
    auto *dl = new QVBoxLayout(doc);
    buildHeader(doc, dl);
    Details = new QTabWidget(doc);
    Details->setObjectName(QStringLiteral("Details"));
    // The five calls fix the tab numbers that ApplyRights() relies on: 0 purchase lines, 1 orders,
    // 2 declaration, 3 charges, 4 rates. A page added between them shifts the numbers after it.
    buildPurchasePage();
    buildOrdersPage();
    buildCustomsPage();
    buildChargesPage();
    buildRatesPage();
    // a new file is stored before its first charge, receipt, expense or rate
    for (TGridRowEditor *e : {QuittancesEditor, ChargesEditor, DepensesEditor, RatesEditor})
        e->BeforeAppend = [this] {
            // The header edits are taken into the record first, so the file is stored with what is
            // typed and not with the older values.
            headerEdited();
            Data->PostBEI(eCODE->text().trimmed().toInt());
            // The file now has its key. Recording it keeps the next ScrollBR() from taking it for
            // another file and reopening its data sets while a row is being added.
            CX = F(Data->BEI, "CODE")->AsInteger();
        };
    dl->addWidget(Details, 1);
    return doc;
}

// The number, the supplier with his debt and the button that lets him change, the date; the
// currency, the supplier's invoice and its date, the identifier; the customs office, the
// letter of credit and "Calculer maintenant".
void TBEI::buildHeader(QWidget *Doc, QBoxLayout *Page)
{
    QWidget *doc = Doc;
    auto *head = new QHBoxLayout;
    NumberEdit(doc, QStringLiteral("eCODE"), 80)->setAlignment(Qt::AlignRight);
    const SupplierHeader supplier = NewSupplierHeader(doc, QStringLiteral("eCodeFournisseur"),
                                                      QStringLiteral("eDenominationFournisseur"));
    Fournisseur = supplier.Supplier;
    // The two edits belong to the picker. These members only point to them, so the picker must
    // outlive their use.
    eCodeFournisseur = Fournisseur->CodeEdit;
    eDenominationFournisseur = Fournisseur->NameEdit;
    SF = supplier.Balance;
    eDate = supplier.Date;
    Modifier = new QToolButton(doc);
    Modifier->setObjectName(QStringLiteral("Modifier"));
    Modifier->setText(QStringLiteral("..."));
    Modifier->setToolTip(QStringLiteral("Modifier le fournisseur"));
    LayOutSupplierHeader(head, eCODE, supplier, Modifier);
    Page->addLayout(head);
    auto *head2 = new QHBoxLayout;
    eLIVFACT = new QLineEdit(doc);
    eLIVFACT->setObjectName(QStringLiteral("eLIVFACT"));
    eLIVFACT->setMaxLength(100);
    Douane = new TThirdPartyPicker(doc, QStringLiteral("eCodeDouane"), QStringLiteral("eDenominationDouane"),
                                   QStringLiteral("Douane introuvable."));
    eCodeDouane = Douane->CodeEdit;
    eDenominationDouane = Douane->NameEdit;
    CalculerImport = new QToolButton(doc);
    CalculerImport->setObjectName(QStringLiteral("CalculerImport"));
    CalculerImport->setText(QStringLiteral("Calculer maintenant"));
    eDevise = new QComboBox(doc);
    eDevise->setObjectName(QStringLiteral("eDevise"));
    eDevise->setMinimumWidth(90);
    eDevise->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A party typed that the lists miss: created since (read them again), else why not.
    Fournisseur->Reload = Douane->Reload = [this] { readChoices(); };
    // The names are asked for when the explanation is needed, not when the form is built, so a
    // list read again in between is taken into account.
    Fournisseur->Explain = [this](const QString &Typed) {
        return TBEIData::WhyNoSupplier(Typed, Fournisseur->Names());
    };
    Douane->Explain = [this](const QString &Typed) { return TBEIData::WhyNoCustoms(Typed, Douane->Names()); };
    eDATEFACT = OptionalDateEdit(doc, QStringLiteral("eDATEFACT"));
    eIDENTIFIANT = new QLineEdit(doc);
    eIDENTIFIANT->setObjectName(QStringLiteral("eIDENTIFIANT"));
    eIDENTIFIANT->setMaxLength(300);
    eLC = new QLineEdit(doc);
    eLC->setObjectName(QStringLiteral("eLC"));
    eLC->setMaxLength(300);
    head2->addWidget(new QLabel(QStringLiteral("Devise :"), doc));
    head2->addWidget(eDevise);
    head2->addWidget(new QLabel(QStringLiteral("Facture : "), doc));
    head2->addWidget(eLIVFACT);
    head2->addWidget(new QLabel(QStringLiteral("du : "), doc));
    head2->addWidget(eDATEFACT);
    head2->addWidget(new QLabel(QStringLiteral("Identifiant :"), doc));
    head2->addWidget(eIDENTIFIANT);
    Page->addLayout(head2);
    auto *head3 = new QHBoxLayout;
    head3->addWidget(new QLabel(QStringLiteral("Douane :"), doc));
    head3->addWidget(Douane, 1);
    head3->addWidget(new QLabel(QStringLiteral("N° LC :"), doc));
    head3->addWidget(eLC);
    head3->addWidget(CalculerImport);
    Page->addLayout(head3);
}

// "Facture d'achat": the totals and disbursements, the tools over the lines, the lines with
// their comments and deviations under them, the entry row over the current line.
QWidget *TBEI::buildPurchasePage()
{
    // The lines sit inside a second set of tabs, DF, whose tabs are at the bottom, so that pages
    // about the current line can be added beside the grid. The entry row is attached to DBRGrid
    // and given one edit for each field that can be typed; ConfirmBR() later reads those same
    // edits.
    auto *purchase = placedPage(Details, QStringLiteral("Facture d'achat"));
    auto *pl = new QVBoxLayout(purchase);
    auto *totals = new QHBoxLayout;
    lTotaux = new QLabel(purchase);
    lTotaux->setObjectName(QStringLiteral("lTotaux"));
    eDEBOURS = numberEdit(purchase, QStringLiteral("eDEBOURS"));
    xDEBOURSFRET = new QCheckBox(QStringLiteral("Débours, Frais"), purchase);
    xDEBOURSFRET->setObjectName(QStringLiteral("xDEBOURSFRET"));
    ModePaiement = new QComboBox(purchase);
    ModePaiement->setObjectName(QStringLiteral("ModePaiement"));
    ModePaiement->setMinimumWidth(140);
    totals->addWidget(lTotaux, 1);
    AddCaptioned(totals, QStringLiteral("Mode de règlement :"), ModePaiement);
    AddCaptioned(totals, QStringLiteral("Débours :"), eDEBOURS);
    totals->addWidget(xDEBOURSFRET);
    pl->addLayout(totals);
    auto *tools = new QHBoxLayout;
    AddNewLineButton(purchase, tools);
    tools->addStretch(1);
    pl->addLayout(tools);
    auto *linesArea = new QWidget(purchase);
    auto *la = new QVBoxLayout(linesArea);
    la->setContentsMargins(0, 0, 0, 0);
    DBRGrid = LineGrid(linesArea, QStringLiteral("DBRGrid"),
                       {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                        {QStringLiteral("D"), QStringLiteral("Désignation")},
                        {QStringLiteral("LIGNED10"), QStringLiteral("N° d'article (DD)")},
                        {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                        {QStringLiteral("PUHTEURO"), QStringLiteral("P.U. devise")},
                        {QStringLiteral("ONDA"), QStringLiteral("Autres frais")},
                        {QStringLiteral("PHT"), QStringLiteral("Coût unitaire")},
                        {QStringLiteral("MHT"), QStringLiteral("Montant")},
                        {QStringLiteral("NUMERO"), LotNumberCaption()},
                        {QStringLiteral("TD"), QStringLiteral("Position tarifaire")}},
                       ColumnWidth);
    la->addWidget(DBRGrid);
    DF = new QTabWidget(purchase);
    DF->setObjectName(QStringLiteral("DF"));
    DF->setTabPosition(QTabWidget::South);
    DF->addTab(linesArea, QStringLiteral("Facture d'achat"));
    pl->addWidget(DF, 1);
    LineEntry(DBRGrid, eRef, QStringLiteral("eRef"), eD, QStringLiteral("eD"));
    eD10 = Row->AddValue(QStringLiteral("eD10"), QStringLiteral("LIGNED10"), TLineEntry::Value);
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHTEURO"), TLineEntry::Value);
    // The unit price passes through Price both ways: Price.Show() puts it into the edit and
    // Price.Value() reads it back in ConfirmBR(). Setting the edit's text directly goes round that
    // pair.
    Price.Attach(PUEdit);
    eONDA = Row->AddValue(QStringLiteral("eONDA"), QStringLiteral("ONDA"), TLineEntry::Confirming);
    Row->AddInfos(QStringLiteral("InfosLineBE"));
    InfosLineBE = Row->InfosLine;
    OfferLineOperations(&Data->OrderedLines,
                        TLineOperations::Delete | TLineOperations::Move | TLineOperations::Comment, tools,
                        DF);
    // After an operation on the lines the header is shown again as well as the entry row, because
    // the totals above the lines are read from the header record.
    Operations->Changed = [this] {
        ShowHeader();
        MesAffichages();
    };
    LinePages.Build(DF, Data->dsDetailsBE, LotNumberCaption());
    Row->SetProductColumns(Data->dsProduits, TLineEntryRow::StockColumns(), 110);
    VueProduits = Row->ProductList;
    // Chooses which lines are read, not just which are visible: wireHeader() sets the product on
    // the frame and reopens the lines.
    qoFilter =
        new QCheckBox(QStringLiteral("Afficher uniquement les détails contenant ce produit"), purchase);
    qoFilter->setObjectName(QStringLiteral("qoFilter"));
    pl->addWidget(qoFilter);
    return purchase;
}

// "Commandes": the supplier's open order lines (the pending-order panel takes this page),
// "Ajouter" taking the selected order's, split into units when asked.
QWidget *TBEI::buildOrdersPage()
{
    tbCommandes = placedPage(Details, QStringLiteral("Commandes"));
    auto *ol = new QVBoxLayout(tbCommandes);
    auto *ob = new QHBoxLayout;
    AddBtn = new QPushButton(QStringLiteral("Ajouter"), tbCommandes);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    // Starts disabled because no order panel exists yet. ShowOrders() enables it once the supplier
    // has open lines.
    AddBtn->setEnabled(false);
    SaisieU = new QCheckBox(QStringLiteral("Convertir en unités"), tbCommandes);
    SaisieU->setObjectName(QStringLiteral("SaisieU"));
    ob->addWidget(AddBtn);
    ob->addWidget(SaisieU);
    ob->addStretch(1);
    ol->addLayout(ob);
    connect(AddBtn, &QPushButton::clicked, this, GuardSlot([this] { AddOrders(); }));
    return tbCommandes;
}

// "Déclaration de douane": the rate and freight, the declaration's lines and the other
// receipts.
QWidget *TBEI::buildCustomsPage()
{
    auto *customs = placedPage(Details, QStringLiteral("Déclaration de douane"));
    auto *cl = new QVBoxLayout(customs);
    auto *ch = new QHBoxLayout;
    eTXCHANGE = numberEdit(customs, QStringLiteral("eTXCHANGE"), 110);
    eFRETDEVISE = numberEdit(customs, QStringLiteral("eFRETDEVISE"), 110);
    ch->addWidget(new QLabel(QStringLiteral("Taux de change :"), customs));
    ch->addWidget(eTXCHANGE);
    ch->addWidget(new QLabel(QStringLiteral("Fret en devise :"), customs));
    ch->addWidget(eFRETDEVISE);
    ch->addStretch(1);
    cl->addLayout(ch);
    auto *customsPages = new QTabWidget(customs);
    auto *d10 = placedPage(customsPages, QStringLiteral("D10"));
    GD10 = grid(d10, QStringLiteral("GD10"), Data->dsD10,
                {{QStringLiteral("NUMERO"), QStringLiteral("N°")},
                 {QStringLiteral("TAUX"), QStringLiteral("Taux")},
                 {QStringLiteral("POIDS"), QStringLiteral("Poids")},
                 {QStringLiteral("ARTICLES"), QStringLiteral("Quantité")},
                 {QStringLiteral("MHT"), QStringLiteral("Montant HT (€,$)")},
                 {QStringLiteral("FRET_DEVISE"), QStringLiteral("Frêt devises")},
                 {QStringLiteral("DROITS"), QStringLiteral("Droits de douane")},
                 {QStringLiteral("CHARGES"), QStringLiteral("Charges")},
                 {QStringLiteral("TIC"), QStringLiteral("Autres taxes")},
                 {QStringLiteral("TVA"), QStringLiteral("Taux TVA")},
                 {QStringLiteral("MTVA"), QStringLiteral("TVA calculée")},
                 {QStringLiteral("TVAD10"), QStringLiteral("TVA D10")}},
                85);
    // Each entry names the field written, the grid column used when its name differs, and the
    // choices offered. What is typed in the column CHARGES is stored in CHARGES_DD. Columns
    // without an entry, such as MHT and MTVA, are only shown.
    D10Editor = TypedRows(GD10, Data->dsD10,
                          {{QStringLiteral("TAUX"), {}, {}},
                           {QStringLiteral("POIDS"), {}, {}},
                           {QStringLiteral("DROITS"), {}, {}},
                           {QStringLiteral("CHARGES_DD"), QStringLiteral("CHARGES"), {}},
                           {QStringLiteral("TVA"), {}, {}},
                           {QStringLiteral("TVAD10"), {}, {}}},
                          false);
    auto *receipts = placedPage(customsPages, QStringLiteral("Autres quittances"));
    GrilleQuittance = grid(receipts, QStringLiteral("GrilleQuittance"), Data->dsQuittances,
                           {{QStringLiteral("FACTURE"), QStringLiteral("Quittance")},
                            {QStringLiteral("DATEFACTURE"), QStringLiteral("Date")},
                            {QStringLiteral("eCompte"), QStringLiteral("Créancier")},
                            {QStringLiteral("HT"), QStringLiteral("Montant HT")}},
                           130);
    // COMPTE stores the creditor's code, while the column eCompte shows the name.
    QuittancesEditor = TypedRows(GrilleQuittance, Data->dsQuittances,
                                 {{QStringLiteral("FACTURE"), {}, {}},
                                  {QStringLiteral("DATEFACTURE"), {}, {}},
                                  {QStringLiteral("COMPTE"), QStringLiteral("eCompte"), suppliers},
                                  {QStringLiteral("HT"), {}, {}}},
                                 true);
    cl->addWidget(customsPages, 1);
    return customs;
}

// "Charges": the charge invoices and the direct expenses, shared by weight or by value.
QWidget *TBEI::buildChargesPage()
{
    // the invoices' suppliers and creditors come from one list, read once
    const auto parties = std::make_shared<QList<QPair<QVariant, QString>>>();
    // Both the supplier and the creditor columns use this function, and each keeps its own copy of
    // it after the method has returned. The shared pointer makes the copies work on one list: the
    // first use fills it, the next ones find it ready. A list that came back empty is read again
    // at the next use.
    const auto partiesOnce = [parties] {
        if (parties->isEmpty())
            *parties = suppliers();
        return *parties;
    };
    // Items with LOT 0 or 2 are the ones offered on an import file, for the invoices and the
    // direct expenses alike. The codes 0 and 2147483647 are not offered.
    const auto chargeItems = [] {
        return CodeChoices(QStringLiteral("SELECT CODE, D FROM CHARGES WHERE (CODE<>2147483647) AND "
                                          "(CODE<>0) AND (LOT IN (0, 2)) ORDER BY D"));
    };
    auto *charges = placedPage(Details, QStringLiteral("Charges"));
    auto *chl = new QVBoxLayout(charges);
    ChargesPages = new QTabWidget(charges);
    ChargesPages->setObjectName(QStringLiteral("ChargesPages"));
    auto *invoices = placedPage(ChargesPages, QStringLiteral("Factures"));
    GCharges = grid(invoices, QStringLiteral("GCharges"), Data->dsChargesBEI,
                    {{QStringLiteral("FACTURE"), QStringLiteral("Facture")},
                     {QStringLiteral("DATEFACTURE"), QStringLiteral("Date")},
                     {QStringLiteral("eFournisseur"), QStringLiteral("Fournisseur")},
                     {QStringLiteral("eCompte"), QStringLiteral("Créancier")},
                     {QStringLiteral("eCharge"), QStringLiteral("Charge")},
                     {QStringLiteral("eDD"), QStringLiteral("Douane")},
                     {QStringLiteral("HT"), QStringLiteral("Total HT")},
                     {QStringLiteral("TVA"), QStringLiteral("TVA")},
                     {QStringLiteral("TIMBRE"), QStringLiteral("Timbre")},
                     {QStringLiteral("TTC"), QStringLiteral("Montant TTC")}});
    // The codes are stored in FOURNISSEUR, COMPTE, CHARGE and DD, and the columns beginning with e
    // show their wording. DD says how an invoice enters the cost: 0 keeps it out, 1 shares it by
    // weight, 2 by value. TTC has no entry and cannot be typed.
    ChargesEditor = TypedRows(GCharges, Data->dsChargesBEI,
                              {{QStringLiteral("FACTURE"), {}, {}},
                               {QStringLiteral("DATEFACTURE"), {}, {}},
                               {QStringLiteral("FOURNISSEUR"), QStringLiteral("eFournisseur"), partiesOnce},
                               {QStringLiteral("COMPTE"), QStringLiteral("eCompte"), partiesOnce},
                               {QStringLiteral("CHARGE"), QStringLiteral("eCharge"), chargeItems},
                               {QStringLiteral("DD"), QStringLiteral("eDD"),
                                [] {
                                    return TGridRowEditor::Choices{{0, QStringLiteral("Ne pas intégrer")},
                                                                   {1, QStringLiteral("Partager au poids")},
                                                                   {2, QStringLiteral("Partager en valeur")}};
                                }},
                               {QStringLiteral("HT"), {}, {}},
                               {QStringLiteral("TVA"), {}, {}},
                               {QStringLiteral("TIMBRE"), {}, {}}},
                              true);
    auto *expenses = placedPage(ChargesPages, QStringLiteral("Dépenses directes"));
    GDepenses = grid(expenses, QStringLiteral("GDepenses"), Data->dsDepenses,
                     {{QStringLiteral("LIBELLE"), QStringLiteral("BL/ Facture")},
                      {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                      {QStringLiteral("eCB"), QStringLiteral("Caisse/ Compte bancaire")},
                      {QStringLiteral("eCHARGE"), QStringLiteral("Charge")},
                      {QStringLiteral("MONTANT"), QStringLiteral("Montant")}},
                     130);
    DepensesEditor = TypedRows(
        GDepenses, Data->dsDepenses,
        {{QStringLiteral("LIBELLE"), {}, {}},
         {QStringLiteral("OPDATE"), {}, {}},
         {QStringLiteral("ORIGINE"), QStringLiteral("eCB"),
          [] { return CodeChoices(QStringLiteral("SELECT CODE, LIBELLE FROM CAISSES ORDER BY LIBELLE")); }},
         {QStringLiteral("CHARGE"), QStringLiteral("eCHARGE"), chargeItems},
         {QStringLiteral("MONTANT"), {}, {}}},
        true);
    chl->addWidget(ChargesPages, 1);
    xFRAIS_AU_POIDS = new QCheckBox(QStringLiteral("Les charges sont partagées au poids"), charges);
    xFRAIS_AU_POIDS->setObjectName(QStringLiteral("xFRAIS_AU_POIDS"));
    chl->addWidget(xFRAIS_AU_POIDS);
    return charges;
}

// "Taux de change": the rates the file was paid at.
QWidget *TBEI::buildRatesPage()
{
    auto *rates = placedPage(Details, QStringLiteral("Taux de change"));
    GChanges = grid(rates, QStringLiteral("GChanges"), Data->dsTauxImport,
                    {{QStringLiteral("TAUX"), QStringLiteral("Taux")},
                     {QStringLiteral("MONTANT"), QStringLiteral("Montant réglé")},
                     {QStringLiteral("ePG"), QStringLiteral("Perte/Gain")}},
                    130);
    // PG is stored as 1 or 0 and shown through ePG.
    RatesEditor = TypedRows(GChanges, Data->dsTauxImport,
                            {{QStringLiteral("TAUX"), {}, {}},
                             {QStringLiteral("MONTANT"), {}, {}},
                             {QStringLiteral("PG"), QStringLiteral("ePG"),
                              [] {
                                  return TGridRowEditor::Choices{{1, QStringLiteral("Perte/Gain")},
                                                                 {0, QStringLiteral("Produit")}};
                              }}},
                            true);
    return rates;
}

// Every header edit writes the header when left; "Modifier" lets the supplier change on a
// file that has lines; the filter box shows the lines of the chosen product only.
void TBEI::wireHeader()
{
    // All these signals end in headerEdited(), which compares the whole header with the record. It
    // does not matter which edit was left, and one that was not changed starts no edit.
    for (TThirdPartyPicker *p : {Fournisseur, Douane})
        connect(p, &TThirdPartyPicker::Chosen, this, GuardSlot([this] { headerEdited(); }));
    for (QComboBox *c : {eDevise, ModePaiement})
        connect(c, &QComboBox::activated, this, GuardSlot([this] { headerEdited(); }));
    // dateChanged is also emitted when the program sets the date, which is why ScrollBR() blocks
    // this edit while it fills it. eDate below signals only when the user has finished with it.
    connect(eDATEFACT, &QDateEdit::dateChanged, this, GuardSlot([this] { headerEdited(); }));
    connect(eDate, &QDateEdit::editingFinished, this, GuardSlot([this] { headerEdited(); }));
    for (QLineEdit *e : {eLIVFACT, eTXCHANGE, eFRETDEVISE, eDEBOURS, eIDENTIFIANT, eLC})
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this] { headerEdited(); }));
    for (QCheckBox *c : {xDEBOURSFRET, xFRAIS_AU_POIDS})
        connect(c, &QCheckBox::toggled, this, GuardSlot([this] { headerEdited(); }));
    connect(CalculerImport, &QToolButton::clicked, this, GuardSlot([this] { Calculer(); }));
    // The lock is tested first, so a locked file raises its refusal before any question is asked.
    // A file without real lines needs no confirmation; otherwise only the answer 6, Yes, frees the
    // picker. It stays free until ScrollBR() next disables it.
    connect(Modifier, &QToolButton::clicked, this, GuardSlot([this] {
                Data->CanBE();
                if (!Data->HasRealLines() ||
                    MsgDlg(QStringLiteral(
                               "Vous êtes sur le point de modifier le fournisseur de ce bon.\rÊtes vous "
                               "sûr(e) de vouloir continuer"),
                           mtConfirmation, mbYes | mbNo) == 6)
                    Fournisseur->setEnabled(true);
            }));
    // 0 means no filter. When the box is checked the code of the current product is used, and if
    // the product list is empty the value stays 0 and the lines are shown unfiltered.
    connect(qoFilter, &QCheckBox::toggled, this, GuardSlot([this](bool on) {
                Data->FiltreProduit =
                    on && !Data->Produits->IsEmpty() ? F(Data->Produits, "CODE")->AsInteger() : 0;
                Data->OpenDetailsBE();
                MesAffichages();
            }));
    connect(Details, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
                // a declaration line left being changed is stored before another page shows
                if (Data->D10->Active() && Editing(Data->D10))
                    Data->D10->Post();
                // The orders are read when their tab is opened, so the other tabs do not pay for
                // that query.
                if (Details->currentWidget() == tbCommandes)
                    ShowOrders();
            }));
}

// The navigator by the documents' convention: every action shows the purchase lines first
// (to a user who may see them); a deletion takes the lines, then the navigator the header.
void TBEI::wireActions()
{
    Actions.BeforeAction = [this] {
        if (m_linesRight)
            Details->setCurrentIndex(0);
    };
    Actions.DeleteQuestion = QStringLiteral("Supprimer ce Bon ?");
    Actions.HasLines = [this] { return Data->HasRealLines(); };
    Actions.DeleteLines = [this] { Data->DeleteBE(); };
    // Once the file is gone, the key in CX must not match whatever record becomes current, so the
    // lines are always read again.
    Actions.AfterDeleteAsked = [this] {
        CX = -1;
        ScrollBR();
    };
    Actions.EditRuns = false;
    Actions.NewWhenEmpty = false;
    Actions.SearchRuns = true;
    Actions.PrintsNewDocument = true;
    Actions.ReportKind = QStringLiteral("Importations");
    Actions.BoundName = QStringLiteral("BE");
    Navigator->PostDelete = [this](QObject *) {
        CX = -1;
        ScrollBR();
    };
}

void TBEI::PaymentsLeft()
{
    if (MF)
        MF->SetNavigator(Navigator);
}

// The supplier's open order lines, read anew each time the page shows.
void TBEI::ShowOrders()
{
    // Deleting a null pointer does nothing, which covers the first visit. On later ones the old
    // panel goes, and leaves the page's layout, before its successor is created, so there is one
    // panel at a time.
    delete BCF;
    BCF = new TReliquatsBCF(tbCommandes);
    tbCommandes->layout()->addWidget(BCF);
    // Follows the order chosen in the panel: the button and the quantities are open only for an
    // order that has lines.
    BCF->OnChangeTab = [this](QObject *) {
        AddBtn->setEnabled(BCF->HasLines());
        BCF->GDetails->setReadOnly(!BCF->HasLines());
    };
    // Goes from the last column to the first because Delete() moves the following ones down. With
    // five columns, removing index 3 turns 4 into 3, and a forward loop would skip it.
    for (int i = BCF->GDetails->Columns().Count() - 1; i >= 0; --i)
        if (BCF->GDetails->Columns()[i]->FieldName() == QStringLiteral("REMISE"))
            BCF->GDetails->Columns().Delete(i);
    BCF->ShowMe(Data->BEI->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger());
    // Sets the button for the order first shown, without counting on OnChangeTab having been
    // called by ShowMe().
    AddBtn->setEnabled(BCF->HasLines());
}

// "Ajouter": the order's lines become the file's, split into units when asked.
void TBEI::AddOrders()
{
    if (!BCF || !BCF->HasLines())
        return;
    // Refuses a locked file before any line is taken from the order.
    Data->CanBE();
    // Leaves the orders tab on purpose. The panel BCF still exists for AddOrderLines() below, and
    // the return to the tab at the end is then a real change of page.
    Details->setCurrentIndex(0);
    PageDesBE->setCurrentIndex(0);
    Data->AddOrderLines(BCF->Details, BCF->OpenCode().toInt(), SaisieU->isChecked(),
                        eCODE->text().trimmed().toInt());
    // The file can be the same as before although its lines are not. The reset makes ScrollBR()
    // read them again.
    CX = -1;
    ScrollBR();
    // Coming back to this tab fires currentChanged, which calls ShowOrders(). The panel is rebuilt
    // from what is still open after the lines just taken.
    Details->setCurrentWidget(tbCommandes);
}

// A header still being changed is dropped when the form closes. The handler is removed first,
// because Cancel() would otherwise call ScrollBR() and refill a form that is being destroyed.
TBEI::~TBEI()
{
    Data->BEI->AfterCancel = nullptr;
    if (Data->BEI->Active() && Editing(Data->BEI))
        Data->BEI->Cancel();
}

// Works out which tabs a user sees; an administrator passes every test. Bit 206 covers the lines,
// the orders and the header edits, 207 the declaration, 208 the direct expenses, 209 the rates and
// 210 the charge invoices. A user with 210 alone sees the Charges tab, without its inner tab bar,
// on the invoices.
void TBEI::ApplyRights()
{
    const bool admin = IsAdmin();
    m_linesRight = admin || RightBit(206);
    const bool customs = admin || RightBit(207);
    const bool expenses = admin || RightBit(208);
    const bool rates = admin || RightBit(209);
    const bool invoices = admin || RightBit(210);
    Details->setTabVisible(0, m_linesRight);
    Details->setTabVisible(1, m_linesRight);
    ListLines->setVisible(m_linesRight);
    Details->setTabVisible(2, customs);
    Details->setTabVisible(3, expenses || invoices);
    ChargesPages->tabBar()->setVisible(expenses && invoices);
    ChargesPages->setTabVisible(0, invoices);
    ChargesPages->setTabVisible(1, expenses);
    // Starts on the invoices when they are allowed, else on the expenses, so a hidden page is not
    // left as the current one.
    ChargesPages->setCurrentIndex(invoices ? 0 : 1);
    Details->setTabVisible(4, rates);
    for (QWidget *w : headerEdits())
        w->setProperty("vornaReadOnly", !m_linesRight);
    // Opens the first tab that is visible: with bit 207 alone that is index 2, the declaration. If
    // none is visible the current index stays as it is.
    for (int i = 0; i < Details->count(); ++i)
        if (Details->isTabVisible(i)) {
            Details->setCurrentIndex(i);
            break;
        }
    // keyPressEvent() tests this same visibility, so hiding the tab also takes away the F7
    // shortcut.
    PageDesBE->setTabVisible(1, SupplierPaymentsOpen());
}

// Reopens everything for the current fiscal year. The choices are only marked as out of date; they
// are read at once if the document page is showing, otherwise when it is opened.
void TBEI::PrepareData()
{
    Data->WirePostingHandlers();
    m_choicesLeft = true;
    if (Pages->currentIndex() == 1)
        ShowDocumentPage();
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    // The files are about to be reopened, so the lines must be read again even if the same key
    // becomes current.
    CX = -1;
    Data->OpenDocuments();
    Criteres->Follow();
    ScrollBR();
}

// Reads the parties first, because the two pickers take their lists from the data sets that
// OpenThirdParties() opens. When ShowDocumentPage() calls this, showChoices() follows and selects
// the entries of the current file in the renewed lists.
void TBEI::readChoices()
{
    Data->OpenThirdParties();
    Fournisseur->SetParties(Data->FE);
    Douane->SetParties(Data->Douanes);
    const QSignalBlocker a(eDevise), b(ModePaiement);
    FillCodes(eDevise, QStringLiteral("SELECT CODE, ABREVIATION\nFROM DEVISES\nORDER BY ABREVIATION"));
    FillCodes(ModePaiement,
              QStringLiteral("SELECT CODE, MPAIEMENT\nFROM MP\nWHERE CODE<>2147483647\nORDER BY MPAIEMENT"));
}

void TBEI::RefreshData()
{
    // the lists serve the document page: while the list is shown they are read when it is
    m_choicesLeft = true;
    if (TDataSet *products = WindowDataSet(WindowData::Produits); products && products->Active())
        products->Refresh();
    // With the list showing, the mark left above is enough: opening the document page will do the
    // reading.
    if (Pages->currentIndex() != 1)
        return;
    ShowDocumentPage();
    // The balance is worked out anew, since it can change without any change to this file, for
    // instance through a payment.
    const int supplier = Data->BEI->Active() ? F(Data->BEI, "FOURNISSEUR")->AsInteger() : 0;
    SF->setText(supplier != 0 ? SupplierBalanceText(supplier) : QString());
}

// Does what was put off while the list was showing. std::exchange() reads each mark and clears it
// in one step, so going back and forth between the pages reads nothing twice. The choices come
// first, then the declaration, charges and rates.
void TBEI::ShowDocumentPage()
{
    if (std::exchange(m_choicesLeft, false)) {
        readChoices();
        showChoices();
    }
    if (std::exchange(m_importLeft, false))
        Data->OpenImport();
}

void TBEI::showChoices()
{
    // Selecting entries here must not be taken for the user's input. Called from ScrollBR() the
    // flag is already true and goes back to true, so the outer protection holds until that method
    // ends.
    const QScopedValueRollback<bool> following(m_following, true);
    TDataSet *H = Data->BEI;
    // Without a file each choice is looked up with code 0, and a code the list lacks falls back to
    // entry 0.
    const bool exists = H->Active() && (H->State() == dsInsert || !H->IsEmpty());
    Fournisseur->Show(exists ? F(H, "FOURNISSEUR")->AsInteger() : 0);
    Douane->Show(exists ? F(H, "DOUANE")->AsInteger() : 0);
    eDevise->setCurrentIndex(qMax(0, eDevise->findData(exists ? F(H, "DEVISE")->AsInteger() : 0)));
    ModePaiement->setCurrentIndex(qMax(0, ModePaiement->findData(exists ? F(H, "MP")->AsInteger() : 0)));
}

void TBEI::DoNew()
{
    // The page is shown first, so the lists of suppliers and currencies are read before a new file
    // needs them. A user without the right to the lines gets the page but no new file.
    Pages->setCurrentIndex(1);
    if (m_linesRight)
        TDocumentEditor::DoNew();
}

// Starts a header with its defaults and nothing else; the file gets stored later, by the first
// confirmed line, row or post. Its supplier stays open to choice until it has real lines.
void TBEI::NewDocument()
{
    CX = -1;
    Details->setCurrentIndex(0);
    TDataSet *H = Data->BEI;
    // Drops header changes not yet posted. The cancel calls ScrollBR(), which shows the stored
    // file for a moment before the new one is appended.
    if (Editing(H))
        H->Cancel();
    H->Append();
    F(H, "OPDATE")->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    F(H, "COMMERCIAL")->setAsInteger(UserCode);
    F(H, "DEBOURS")->setAsFloat(0);
    F(H, "DEBOURSFRET")->setAsInteger(0);
    // Charges are shared by weight unless the box is cleared, matching the state ScrollBR() shows
    // when there is no file.
    F(H, "FRAIS_AU_POIDS")->setAsInteger(1);
}

int TBEI::NextDocumentNumber()
{
    return Data->NextBEI();
}

void TBEI::headerEdited()
{
    TDataSet *H = Data->BEI;
    // Returns while the form is being filled, with no open file to write to, and for a user
    // without the right to the lines. In that last case the header edits are disabled as well.
    if (m_following || !H->Active() || (!Editing(H) && H->IsEmpty()) || !m_linesRight)
        return;
    auto code = [](QComboBox *C) { return C->currentData().toInt() == 0 ? QVariant() : C->currentData(); };
    auto party = [](const TThirdPartyPicker *P) {
        return P->Value() == 0 ? QVariant() : QVariant(P->Value());
    };
    // The whole header as it stands in the edits. A code of 0 or an empty text becomes null, so
    // clearing an edit clears the field.
    const QList<QPair<const char *, QVariant>> values = {
        {"OPDATE", QDateTime(eDate->date(), QTime(0, 0))},
        {"FOURNISSEUR", party(Fournisseur)},
        {"DOUANE", party(Douane)},
        {"LIVFACT", eLIVFACT->text().isEmpty() ? QVariant() : QVariant(eLIVFACT->text())},
        {"DEVISE", code(eDevise)},
        {"MP", code(ModePaiement)},
        {"DATEFACT", OptionalDate(eDATEFACT)},
        {"IDENTIFIANT", eIDENTIFIANT->text().isEmpty() ? QVariant() : QVariant(eIDENTIFIANT->text())},
        {"LC", eLC->text().isEmpty() ? QVariant() : QVariant(eLC->text())},
        {"TXCHANGE", TypedNumber(eTXCHANGE)},
        {"FRETDEVISE", TypedNumber(eFRETDEVISE)},
        {"DEBOURS", TypedNumber(eDEBOURS)},
        {"DEBOURSFRET", xDEBOURSFRET->isChecked() ? 1 : 0},
        {"FRAIS_AU_POIDS", xFRAIS_AU_POIDS->isChecked() ? 1 : 0}};
    bool changed = false;
    for (const auto &v : values) {
        TField *f = F(H, v.first);
        // One side null and the other not is a change; both null is none. Otherwise the texts are
        // compared, and numbers that print differently still count as equal within 1e-12: 0.1 +
        // 0.2 and 0.3 differ in text but by far less than that.
        if (f->IsNull() != v.second.isNull())
            changed = true;
        else if (!f->IsNull() && f->Value().toString() != v.second.toString() &&
                 !(v.second.typeId() == QMetaType::Double &&
                   qAbs(f->AsFloat() - v.second.toDouble()) < 1e-12))
            changed = true;
    }
    if (!changed)
        return;
    // Tested only once a real difference is found, so moving through the edits of a locked file
    // raises nothing. The refusal comes before Edit(), which leaves the stored record untouched. A
    // new file has no stored state to protect.
    if (H->State() != dsInsert)
        Data->CanBE();
    if (!Editing(H))
        H->Edit();
    for (const auto &v : values)
        F(H, v.first)->setValue(v.second);
    // The supplier may be what has just changed, so the balance beside him is renewed from the
    // picker.
    SF->setText(SupplierBalanceText(Fournisseur->Value()));
}

// The one list that ApplyRights() and ScrollBR() both go through. A header edit added to the form
// must be put here to follow the rights, and also into wireHeader() and the values of
// headerEdited() to be stored.
QList<QWidget *> TBEI::headerEdits() const
{
    return {Fournisseur, eDate,     eLIVFACT,    Douane,   eDevise,      eDATEFACT,       eIDENTIFIANT,
            eLC,         eTXCHANGE, eFRETDEVISE, eDEBOURS, xDEBOURSFRET, xFRAIS_AU_POIDS, ModePaiement};
}

void TBEI::ScrollBR()
{
    // Opening the lines or filling the edits can bring control back here. The inner call returns,
    // and the outer one finishes the copy.
    if (m_following)
        return;
    const QScopedValueRollback<bool> following(m_following, true);
    TDataSet *H = Data->BEI;
    if (!H->Active())
        return;
    const bool inserting = H->State() == dsInsert;
    const bool exists = inserting || !H->IsEmpty();
    const int supplier = exists ? F(H, "FOURNISSEUR")->AsInteger() : 0;
    SF->setText(supplier != 0 ? SupplierBalanceText(supplier) : QString());
    // A file being inserted counts as 0 here, as does the absence of a file, because neither has a
    // key to read lines by.
    const int code = exists && !inserting ? F(H, "CODE")->AsInteger() : 0;
    // Going from file 12 to file 13 reopens the lines, while showing 12 again after a header
    // change keeps them and the user's place in them. A file being inserted is reopened each time.
    if (code != CX || inserting || !Data->DetailsBE->Active()) {
        // the list shows the lines; the rates, declaration and charges wait for the document page
        Data->OpenDetailsBE();
        m_importLeft = true;
        // -1 equals no key worked out above, since an absent file gives 0. A new file that has
        // since been stored is therefore read again under its own key.
        CX = inserting ? -1 : code;
    }
    if (Pages->currentIndex() == 1 && std::exchange(m_importLeft, false))
        Data->OpenImport();
    // The number of a new file is not in the record yet, so the text in eCODE is left as it is.
    if (!inserting)
        eCODE->setText(exists ? F(H, "NUMERO")->AsString() : QString());
    // before the document page read them, the choices would be looked up one by one
    if (!m_choicesLeft)
        showChoices();
    const QDateTime d = F(H, "OPDATE")->AsDateTime();
    // An absent file or an unset date shows the working date.
    eDate->setDate(exists && d.isValid() ? d.date() : WorkingDate());
    eLIVFACT->setText(exists ? F(H, "LIVFACT")->AsString() : QString());
    {
        // This edit is connected through dateChanged, which setting the stored date would emit.
        const QSignalBlocker b(eDATEFACT);
        ShowOptionalDate(eDATEFACT, exists ? F(H, "DATEFACT")->Value() : QVariant());
    }
    eIDENTIFIANT->setText(exists ? F(H, "IDENTIFIANT")->AsString() : QString());
    eLC->setText(exists ? F(H, "LC")->AsString() : QString());
    eTXCHANGE->setText(exists ? ShownNumber(F(H, "TXCHANGE")->AsFloat()) : QString());
    eFRETDEVISE->setText(exists ? ShownNumber(F(H, "FRETDEVISE")->AsFloat()) : QString());
    eDEBOURS->setText(exists ? ShownNumber(F(H, "DEBOURS")->AsFloat()) : QString());
    {
        const QSignalBlocker a(xDEBOURSFRET), b(xFRAIS_AU_POIDS);
        xDEBOURSFRET->setChecked(exists && F(H, "DEBOURSFRET")->AsInteger() != 0);
        // Checked when there is no file, and otherwise only for the value 1. The box for
        // disbursements above works the other way: unchecked without a file, checked for any value
        // but 0.
        xFRAIS_AU_POIDS->setChecked(!exists || F(H, "FRAIS_AU_POIDS")->AsInteger() == 1);
    }
    const QLocale fr(QLocale::French);
    lTotaux->setText(exists ? QStringLiteral("Total HT : %1    Total : %2    Valeur : %3")
                                  .arg(fr.toString(F(H, "EURO")->AsFloat(), 'f', 2),
                                       fr.toString(F(H, "Total")->AsFloat(), 'f', 2),
                                       fr.toString(F(H, "ValeurDA")->AsFloat(), 'f', 2))
                            : QString());
    const bool editable = exists && m_linesRight;
    for (QWidget *w : headerEdits())
        w->setEnabled(editable);
    CalculerImport->setEnabled(editable);
    // Must come after the loop, which has just enabled every header edit. A file with real lines
    // keeps its supplier fixed, and the button beside him appears as the way to release him.
    Fournisseur->setEnabled(editable && !Data->HasRealLines());
    Modifier->setVisible(Data->HasRealLines());
    // Rows can be added to a new file as well, since the editors store the header before their
    // first row.
    for (TGridRowEditor *e : {D10Editor, QuittancesEditor, ChargesEditor, DepensesEditor, RatesEditor})
        if (e)
            e->setReadOnly(!exists);
    MesAffichages();
}

void TBEI::PostHeader()
{
    // Until the document page has shown the file, its pickers show no supplier, customs office,
    // currency or payment mode: nothing was typed there, and the file keeps what it holds (a
    // print from the list posts the file).
    if (!m_choicesLeft)
        headerEdited();
    // An empty or non-numeric text gives 0.
    Data->PostBEI(eCODE->text().trimmed().toInt());
}

int TBEI::PaymentThirdParty() const
{
    return F(Data->BEI, "FOURNISSEUR")->AsInteger();
}

qint64 TBEI::PaymentDocumentKey() const
{
    return F(Data->BEI, "CODE")->AsInteger();
}

double TBEI::PaymentAmount() const
{
    return F(Data->BEI, "ValeurDA")->AsFloat();
}

// The payments are opened on ValeurDA, the field PaymentAmount() also returns. The two must stay
// the same, or the amount tested here would differ from the amount paid against.
bool TBEI::ShowPayments()
{
    return ShowDocumentPayments(Mvt, this, Data->BEI, 5, "ValeurDA");
}

void TBEI::Calculer()
{
    // The calculation works on the stored file. What is typed goes into the record first, and the
    // record is posted only if that or an earlier change left it being edited.
    headerEdited();
    if (Editing(Data->BEI))
        Data->PostBEI(eCODE->text().trimmed().toInt());
    // the frame reads the landed file again itself: showing it must not read it a second time
    Data->CalculerImport();
    ScrollBR();
}

void TBEI::keyPressEvent(QKeyEvent *e)
{
    // Same shortcut as on the disbursement notes: F7 switches between the file and its payments,
    // and goes to the base class when the payments tab is hidden.
    if (e->key() == Qt::Key_F7 && PageDesBE->isTabVisible(1)) {
        PageDesBE->setCurrentIndex(PageDesBE->currentIndex() == 0 ? 1 : 0);
        return;
    }
    TDocumentEditor::keyPressEvent(e);
}

// ---- Lines ------------------------------------------------------------------------------------

void TBEI::MesAffichages()
{
    TDataSet *L = Data->DetailsBE;
    // The placeholder is the line on which a new article is entered, so it has no values of its
    // own to load.
    const bool placeholder = Data->IsPlaceholderLine();
    const bool wasHidden = Row->Follow(placeholder);
    // A line being edited keeps what is in the entry row. On the placeholder the row is cleared
    // only when Follow() returns true; later calls on the same line leave the text being typed
    // alone.
    if (!placeholder && !Editing(L)) {
        QteEdit->setText(ShownNumber(F(L, "QTE")->AsFloat()));
        eD10->setText(QString::number(F(L, "LIGNED10")->AsInteger()));
        Price.Show(F(L, "PUHTEURO")->AsFloat());
        eONDA->setText(ShownNumber(F(L, "ONDA")->AsFloat()));
    } else if (wasHidden) {
        ClearEntry();
    }
}

void TBEI::ScrollProducts()
{
    // The product list also scrolls when nobody is choosing from it, for example when it is
    // reopened. The query below runs only during a choice.
    if (!Row->ChoosingProduct())
        return;
    TDataSet *P = Data->Produits;
    if (P->IsEmpty())
        return;
    const QVariant code = F(Data->BEI, "CODE")->Value();
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(QStringLiteral(
        "SELECT QTE, PUHT, PUHTEURO, LIGNED10\nFROM DETAILSBEI\nWHERE (BEI=:BE)AND(PRODUIT=:PRODUIT)"));
    // A file not stored yet has no key, and -1 is sent in its place.
    q.ParamByName(QStringLiteral("BE"))
        ->setValue(Data->BEI->State() == dsInsert || code.isNull() ? QVariant(-1) : code);
    q.ParamByName(QStringLiteral("PRODUIT"))->setValue(F(P, "CODE")->Value());
    q.Open();
    // If the file already holds the product, its price, quantity and declaration line are offered
    // again: 10 units at 4.50 come back as such. Otherwise the three start at 0. With several
    // lines of the same product, the first row returned is used.
    const bool found = !q.IsEmpty();
    Price.Show(found ? q.FieldByName(QStringLiteral("PUHTEURO"))->AsFloat() : 0);
    QteEdit->setText(ShownNumber(found ? q.FieldByName(QStringLiteral("QTE"))->AsFloat() : 0));
    eD10->setText(QString::number(found ? q.FieldByName(QStringLiteral("LIGNED10"))->AsInteger() : 0));
}

void TBEI::ClearEntry()
{
    Row->HideProducts();
    eRef->ForceClear();
    eD->ForceClear();
    QteEdit->setText(ShownNumber(0));
    PUEdit->setText(ShownNumber(0));
    eONDA->setText(ShownNumber(0));
    // On the placeholder an article must be found first, so a search edit gets the focus: the name
    // or the reference, as OptTypeGest[5] says. On an existing line the article is known and the
    // quantity comes next.
    if (Data->IsPlaceholderLine())
        FocusAndSelect(OptTypeGest[5] ? static_cast<QWidget *>(eD) : static_cast<QWidget *>(eRef));
    else
        FocusAndSelect(QteEdit);
}

void TBEI::FocusNewLine()
{
    if (!m_linesRight)
        return;
    // Both pages are brought forward before the focus is set, because the entry edits are on them.
    Pages->setCurrentIndex(1);
    Details->setCurrentIndex(0);
    if (Data->DetailsBE->Active())
        Data->DetailsBE->Last();
    FocusAndSelect(OptTypeGest[5] ? static_cast<QWidget *>(eD) : static_cast<QWidget *>(eRef));
}

// Stores the entry row as a line. True means that the line was dealt with and the row has moved
// on; false means that it was refused and the user stays on the price.
bool TBEI::ConfirmBR(bool Forward)
{
    TBEILineEntry e;
    e.SearchEmpty = eRef->text().isEmpty() && eD->text().isEmpty();
    const bool placeholder = Data->IsPlaceholderLine();
    // A product is sent only from the placeholder, and only if something was typed to search for
    // it. Confirming an existing line leaves Produit as it was constructed, so a product that
    // happens to be current in the list does not replace the line's own.
    if (placeholder && !e.SearchEmpty && !Data->Produits->IsEmpty())
        e.Produit = F(Data->Produits, "CODE")->AsInteger();
    e.Qte = TypedNumber(QteEdit);
    e.Prix = Price.Value(TypedNumber(PUEdit));
    e.Onda = TypedNumber(eONDA);
    e.D10 = eD10->text().trimmed().toInt();
    e.Number = eCODE->text().trimmed().toInt();
    // A new file may be stored together with its first line, so the header must hold what is typed
    // before the line is confirmed.
    headerEdited();
    TBEIData::ConfirmResult r;
    try {
        r = Data->ConfirmBR(e);
    } catch (const Exception &x) {
        // The edit at fault is recognised by the exact wording of the message, so a message
        // reworded in the frame must be reworded here too. The exception goes on after the focus
        // is set, and the user still sees it.
        if (x.Message == QLatin1String("Quantité invalide"))
            FocusAndSelect(QteEdit);
        else if (x.Message == QLatin1String("Erreur ! Prix négatif"))
            FocusAndSelect(PUEdit);
        throw;
    }
    if (r == TBEIData::Refused) {
        FocusAndSelect(PUEdit);
        return false;
    }
    // The first line of a new file gives the file its key. Recording it keeps ScrollBR() from
    // treating the file as another one and reopening the lines just written.
    CX = F(Data->BEI, "CODE")->AsInteger();
    // Uses the placeholder state read before the line was confirmed, since confirming can change
    // which line is current.
    MoveAfterLine(placeholder, r == TBEIData::Written, Forward);
    return true;
}
