#include "purchasing/documents/BE.h"
#include "core/mainwindow/FirstShow.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoExDBEdit.h"
#include "components/qoExDBMemo.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "documents/PrintedMark.h"
#include "purchasing/imports/ListCriteria.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/QueriesXI.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/WindowPlacement.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/ConvertFCF.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/LineComment.h"
#include "documents/editor/LineOperations.h"
#include "documents/editor/NavigatorActions.h"
#include "documents/lineentry/EntryEdits.h"
#include "purchasing/documents/KITBE.h"
#include "purchasing/documents/ReliquatsBCF.h"
#include "purchasing/documents/SaisiePrixBE.h"
#include "purchasing/imports/FormTools.h"
#include "documents/lineentry/GridRowEditor.h"
#include "purchasing/treasury/PaymentsF.h"
#include "core/services/ProductCard.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QActionGroup>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace
{
// A header value set by a control of the window, on a document that may still change.
void WriteHeader(TDM_BE *Data, const char *Field, const QVariant &Value)
{
    if (!Data->HasDocument())
        return;
    Data->CanBE();
    Data->EditHeader();
    Data->BE->FieldByName(QString::fromLatin1(Field))->setValue(Value);
}
} // namespace

namespace
{
TProGrid *grid(QWidget *parent, const QString &name, TDataSource *ds,
               const QList<QPair<QString, QString>> &columns, int width = 100)
{
    TProGrid *g = BoundGrid(parent, name, ds, columns, width);
    g->setReadOnly(true);
    return g;
}

constexpr int ColumnWidth = 90;

} // namespace

TBE::TBE(QWidget *parent) : TBE(parent, 0) {}

TFactureAchatF::TFactureAchatF(QWidget *parent) : TBE(parent, 4)
{
    setObjectName(QStringLiteral("TFactureAchatF"));
}

TBE::TBE(QWidget *parent, int DocumentNature) : TBE(new TDM_BE(nullptr), parent, DocumentNature) {}

TBE::TBE(TDM_BE *Frame, QWidget *parent, int DocumentNature)
    : TDocumentEditor({.Caption = DocumentNature == 4 ? QStringLiteral("Facture d'achat")
                                                      : QStringLiteral("Bon d'entrée"),
                       .NavigatorCaption = DocumentNature == 4 ? QStringLiteral("Facture d''achat")
                                                               : QStringLiteral("Bon d'entrée"),
                       .Header = Frame->dsBE,
                       .Lines = Frame->dsDetailsBE,
                       .Produits = Frame->Produits},
                      parent),
      Nature(DocumentNature), Data(Frame)
{
    const QString title = windowTitle();
    setObjectName(QStringLiteral("TBE"));
    Data->setParent(this);
    if (Nature == 4)
        Data->QProduits->setSQL(QStringLiteral("SELECT * FROM P_FA"));
    buildPages(title);
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    wireActions();
    Data->DetailsBE->AfterScroll = [this](TDataSet *) { DetailsBEScroll(); };
    // what a product proposes is read once per product reached or taken for the line
    Data->Produits->AfterScroll = [this](TDataSet *) { Row->ProductListMoved(); };
    Row->OnProductTaken = [this](int) { ScrollProduct(); };
    Data->BE->AfterScroll = [this](TDataSet *) { ScrollBR(); };
    QteEdit->installEventFilter(this);
    // receipts and purchase invoices keep one placement and one search choice
    KeepPlacement(QStringLiteral("BE"));
    // The list page shows the receipts' own columns: the suppliers, payment modes, places and
    // products serve the document page, read when it is first shown.
    SharedListsWithDocumentPage();
    PrepareData();
    // Another year opened: its receipts, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    NavigatorLoaded();
}

// The document, its supplier payments and, for an invoice, its own lot wizard.
void TBE::buildPages(const QString &Title)
{
    Pages->setObjectName(QStringLiteral("MP"));
    tbMvt = new QWidget(this);
    tbMvt->setObjectName(QStringLiteral("tbMvt"));
    Mvt = new TRGFDOCUMENT(tbMvt);
    Mvt->Host = this;
    (new QVBoxLayout(tbMvt))->addWidget(Mvt);
    PageDesBE = PaymentTabs(QStringLiteral("PageDesBE"), Title, tbMvt, QStringLiteral("Règlements"));
    if (Nature == 4) {
        Lots = new TFCumulLots(PageDesBE);
        PageDesBE->addTab(Lots, QStringLiteral("Lots"));
        PageDesBE->setTabEnabled(PageDesBE->indexOf(Lots), false);
    }
}

void TBE::PaymentsLeft()
{
    TDM::BindNavigatorBar(Navigator);
    TiersCodeChange();
}

// The list of documents and, under it, the lines of the one it stands on.
QWidget *TBE::buildList()
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("ListPage"));
    auto *pl = new QVBoxLayout(page);
    // an old document of one supplier, or holding one product, is searched for, not scrolled to
    Criteres = new TListCriteria(
        Data->Criteria, Data->BE,
        [this] {
            TheCode = -1;
            Data->FindDocuments(Nature);
            ScrollBR();
        },
        page);
    Criteres->CaptionsOfGoodsLists();
    Criteres->OfferProducts();
    pl->addWidget(Criteres);
    auto *listPage = new QSplitter(Qt::Vertical, page);
    pl->addWidget(listPage, 1);
    GC = DocumentList(listPage, QStringLiteral("GC"),
                      {{QStringLiteral("PRINTED"), QStringLiteral(" ")}, // a blank title
                       {QStringLiteral("NUMERO"), QStringLiteral("N°")},
                       {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                       {QStringLiteral("Dénomination"), QStringLiteral("Fournisseur")},
                       {QStringLiteral("LIVFACT"), QStringLiteral("BL/ Facture")},
                       {QStringLiteral("DATEFACT"), QStringLiteral("Date")},
                       {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                       {QStringLiteral("DT"), QStringLiteral("Date et heure")},
                       {QStringLiteral("EtabliPar"), QStringLiteral("Etabli par")}},
                      120);
    GC->Columns()[0]->setWidth(22);
    ShowPrintedMark(GC, Data->BE);
    SortByNumberOrDate(GC, Data->BE);
    listPage->addWidget(GC);
    listPage->addWidget(ListedLines(listPage,
                                    {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                                     {QStringLiteral("D"), QStringLiteral("Désignation")},
                                     {QStringLiteral("NUMERO"), LotNumberCaption()},
                                     {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                                     {QStringLiteral("PUHT"), QStringLiteral("P.U. HT")},
                                     {QStringLiteral("TVA"), QStringLiteral("TVA")},
                                     {QStringLiteral("MHT"), QStringLiteral("Total HT")}},
                                    ColumnWidth + 30));
    listPage->setStretchFactor(0, 3);
    listPage->setStretchFactor(1, 2);
    return page;
}

// The receipt: its header and the supplier's references, the tools over the lines, the lines
// and the pages beside them, the footer and the totals.
QWidget *TBE::buildDocument()
{
    auto *doc = new QWidget(Pages);
    auto *dl = new QVBoxLayout(doc);
    auto *head = new QHBoxLayout;
    buildHeader(doc, head);
    dl->addLayout(head);
    auto *references = new QHBoxLayout;
    dl->addLayout(references);
    auto *tools = new QHBoxLayout;
    buildTools(doc, tools);
    dl->addLayout(tools);
    buildDetails(doc, buildLines(doc), tools);
    dl->addWidget(xpDetails, 1);
    auto *footer = new QHBoxLayout;
    dl->addLayout(footer);
    auto *totals = new QHBoxLayout;
    dl->addLayout(totals);
    buildReferences(doc, references, footer);
    buildTotals(doc, totals);
    return doc;
}

// The totals the database keeps, with the header's discount and stamp: read-only, each changed
// by its own button (the discount by F8 too, the stamp by any key typed in its edit).
void TBE::buildTotals(QWidget *Doc, QBoxLayout *Totals)
{
    auto amount = [Doc, Totals](const QString &Caption, const QString &Name) {
        Totals->addWidget(new QLabel(Caption, Doc));
        auto *l = new QLabel(Doc);
        l->setObjectName(Name);
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Totals->addWidget(l);
        return l;
    };
    auto changed = [this, Doc, Totals](const QString &Caption, const QString &Name,
                                       std::function<void()> Change) {
        Totals->addWidget(new QLabel(Caption, Doc));
        auto *e = new QLineEdit(Doc);
        e->setObjectName(Name);
        e->setReadOnly(true);
        e->setFixedWidth(90);
        e->setAlignment(Qt::AlignRight);
        Totals->addWidget(e);
        auto *b = new QToolButton(Doc);
        b->setObjectName(Name + QStringLiteral("Button"));
        b->setText(QStringLiteral("..."));
        Totals->addWidget(b);
        connect(b, &QToolButton::clicked, this, GuardSlot([Change] { Change(); }));
        return e;
    };
    // F8 wherever the operator stands in the window: the grids and edits under the focus would
    // take the key for themselves before the window saw it
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    f8->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f8, &QShortcut::activated, this, GuardSlot([this] { HeaderDiscount(); }));
    MHT = amount(QStringLiteral("Total HT :"), QStringLiteral("MHT"));
    eRemise = changed(QStringLiteral("Remise :"), QStringLiteral("eRemise"), [this] { HeaderDiscount(); });
    MTVA = amount(QStringLiteral("TVA :"), QStringLiteral("MTVA"));
    TIC = amount(QStringLiteral("TIC :"), QStringLiteral("TIC"));
    eTimbre = changed(QStringLiteral("Timbre :"), QStringLiteral("eTimbre"), [this] { Stamp(); });
    eTimbre->installEventFilter(this);
    TTC = amount(QStringLiteral("Total TTC :"), QStringLiteral("TTC"));
    Totals->addStretch(1);
}

// "N° :" with the renumbering button, "Date :", "Fournisseur :" with the button that lets it
// change, and the receipt's "BL - Facture".
void TBE::buildHeader(QWidget *Doc, QBoxLayout *Head)
{
    const bool invoice = Nature == 4;
    NumberEdit(Doc, QStringLiteral("eCODE"), 80);
    NumberBelowOneLeftToFrame(); // the next number of the nature when below 1
    eDate = PlainDateEdit(Doc, QStringLiteral("eDATE"));
    connect(eDate, &QDateEdit::editingFinished, this, GuardSlot([this] { dateChosen(); }));
    TiersCode = new TPartyCombo(Doc, QStringLiteral("TiersCode"), QStringLiteral("Fournisseur introuvable"));
    TiersCode->setMinimumWidth(220);
    connect(TiersCode, &QComboBox::activated, this, GuardSlot([this] { supplierChosen(); }));
    AddCaptioned(Head, QStringLiteral("N° :"), eCODE);
    btnEdit = new QToolButton(Doc);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setText(QStringLiteral("..."));
    // invoices may be renumbered by every user, receipts by the administrator
    btnEdit->setVisible(invoice || IsAdmin());
    Head->addWidget(btnEdit);
    connect(btnEdit, &QToolButton::clicked, this, GuardSlot([this] { Renumber(); }));
    AddCaptioned(Head, QStringLiteral("Date :"), eDate);
    AddCaptioned(Head, QStringLiteral("Fournisseur :"), TiersCode, 1);
    Modifier = new QToolButton(Doc);
    Modifier->setObjectName(QStringLiteral("Modifier"));
    Modifier->setText(QStringLiteral("..."));
    Modifier->setToolTip(QStringLiteral("Modifier le fournisseur"));
    Head->addWidget(Modifier);
    connect(Modifier, &QToolButton::clicked, this, GuardSlot([this] { ChangeSupplier(); }));
    if (invoice)
        return;
    eDette = new QCheckBox(QStringLiteral("BL - Facture"), Doc);
    eDette->setObjectName(QStringLiteral("eDette"));
    eDette->setToolTip(
        QStringLiteral("Lorsque cette case est cochée\rLa présente entrée est comptabilisée dans "
                       "l'état des dettes fournisseur"));
    Head->addWidget(eDette);
    connect(eDette, &QCheckBox::clicked, this, GuardSlot([this](bool debt) {
                if (!Data->HasDocument())
                    return;
                Data->CanBE();
                Data->EditHeader();
                Data->BE->FieldByName(QStringLiteral("DETTE"))->setAsInteger(debt ? 1 : 0);
                ScrollBR();
            }));
}

// "Nouvelle ligne (F4)", the TTC entry, the product charges and the search field.
void TBE::buildTools(QWidget *Doc, QBoxLayout *Tools)
{
    NewLine = AddNewLineButton(Doc, Tools);
    TTCHT = new QCheckBox(QStringLiteral("Saisie des prix en TTC"), Doc);
    TTCHT->setObjectName(QStringLiteral("TTCHT"));
    Tools->addWidget(TTCHT);
    xCharges = new QCheckBox(QStringLiteral("Inclure les charges produit"), Doc);
    xCharges->setObjectName(QStringLiteral("xCharges"));
    connect(xCharges, &QCheckBox::clicked, this,
            GuardSlot([this](bool on) { WriteHeader(Data, "CHARGES", on ? 1 : 0); }));
    Tools->addWidget(xCharges);
    btnRecherche = AddSearchFieldButton(Doc, Tools, QStringLiteral("btnRecherche"));
    Tools->addStretch(1);
}

// The lines and the entry edits over the current row, in the columns of what they change.
QWidget *TBE::buildLines(QWidget *Doc)
{
    auto *linesArea = new QWidget(Doc);
    linesArea->setObjectName(QStringLiteral("LinesArea"));
    auto *la = new QVBoxLayout(linesArea);
    la->setContentsMargins(0, 0, 0, 0);
    const bool places = HasDepotsAndRounds();
    QList<QPair<QString, QString>> columns{{QStringLiteral("REF"), QStringLiteral("Réf.")},
                                           {QStringLiteral("D"), QStringLiteral("Désignation")},
                                           {QStringLiteral("NUMERO"), LotNumberCaption()}};
    if (places)
        columns.append({QStringLiteral("eDestination"), QStringLiteral("Lieu de stockage")});
    columns.append({{QStringLiteral("QTE"), QStringLiteral("Quantité")},
                    {QStringLiteral("MQX"), QStringLiteral("Mult.Qté")},
                    {QStringLiteral("PUHT"), QStringLiteral("P.U. HT")},
                    {QStringLiteral("TVA"), QStringLiteral("TVA")},
                    {QStringLiteral("MHT"), QStringLiteral("Total HT")},
                    {QStringLiteral("AUTRES"), QStringLiteral("Charges")},
                    {QStringLiteral("REMISE"), QStringLiteral("Remise")}});
    GrilleBE = LineGrid(linesArea, QStringLiteral("GrilleBE"), columns, ColumnWidth);
    la->addWidget(GrilleBE);
    LineEntry(GrilleBE, rxREF, QStringLiteral("rxREF"), rxD, QStringLiteral("rxD"));
    if (places) {
        eDestination = new QComboBox(GrilleBE->viewport());
        eDestination->setObjectName(QStringLiteral("eDestination"));
        Row->AddEditor(eDestination, QStringLiteral("eDestination"), TLineEntry::Value);
    }
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHT"), TLineEntry::Confirming);
    Price.Attach(PUEdit);
    eTVA = Row->AddValue(QStringLiteral("eTVA"), QStringLiteral("TVA"), TLineEntry::Confirming);
    rxAutres = Row->AddValue(QStringLiteral("rxAutres"), QStringLiteral("AUTRES"), TLineEntry::Value);
    remise = Row->AddValue(QStringLiteral("remise"), QStringLiteral("REMISE"), TLineEntry::Confirming);
    Row->AddInfos(QStringLiteral("InfosLineBE"));
    InfosLineBE = Row->InfosLine;
    if (Nature == 0) {
        // beside the line's comment: a kit received on the line is broken down there
        eKIT = Row->AddButton(QStringLiteral("eKIT"), QStringLiteral("Kit"),
                              QStringLiteral("Désassembler cet article"));
        connect(eKIT, &QToolButton::clicked, this, GuardSlot([this] { ShowKit(); }));
    }
    eTVA->setVisible(OptTypeGest[Gest::VatEditable]);
    // a receipt counts the packages in stock; an invoice tells the size and colour bought
    QList<QPair<QString, QString>> products{{QStringLiteral("REF"), QStringLiteral("Réf.")},
                                            {QStringLiteral("D"), QStringLiteral("Désignation")},
                                            {QStringLiteral("STOCK"), QStringLiteral("Stock")},
                                            {QStringLiteral("RECEP"), QStringLiteral("Mult. Qté")}};
    if (Nature != 4)
        products.append({{QStringLiteral("QC"), QStringLiteral("Quantité cond.")},
                         {QStringLiteral("QCU"), QStringLiteral("Quantité/U")}});
    products.append({{QStringLiteral("CMUP"), QStringLiteral("PMP")},
                     {QStringLiteral("PRIX_REF"), QStringLiteral("Dernier prix d'achat")}});
    if (Nature == 4)
        products.append({{QStringLiteral("eTAILLE"), QStringLiteral("Taille")},
                         {QStringLiteral("eCOULEUR"), QStringLiteral("Couleur")}});
    Row->SetProductColumns(Data->dsProduits, products);
    // the filter on the lines of the product being chosen, under the list it filters by
    qoFilter = new QCheckBox(QStringLiteral("Afficher uniquement les détails contenant ce produit"), Doc);
    qoFilter->setObjectName(QStringLiteral("qoFilter"));
    connect(qoFilter, &QCheckBox::clicked, this, GuardSlot([this] { qoFilterClick(); }));
    Row->AddProductTool(qoFilter);
    dbProd = Row->ProductList;
    return linesArea;
}

// The pages beside the lines: the lines with their comments, kit and deviations under them,
// then the orders, the costs, the documents to take lines from and the sale prices.
void TBE::buildDetails(QWidget *Doc, QWidget *Lines, QBoxLayout *Tools)
{
    const bool invoice = Nature == 4;
    xpDetails = new QTabWidget(Doc);
    xpDetails->setObjectName(QStringLiteral("xpDetails"));
    const QString linesTitle =
        invoice ? QStringLiteral("Détails de la facture") : QStringLiteral("Détails du bon");
    Bas = new QTabWidget(xpDetails);
    Bas->setObjectName(QStringLiteral("Bas"));
    Bas->setTabPosition(QTabWidget::South);
    Bas->addTab(Lines, linesTitle);
    OfferLineOperations(&Data->OrderedLines,
                        TLineOperations::Delete | TLineOperations::Move | TLineOperations::Comment |
                            TLineOperations::Rate,
                        Tools, Bas, QStringLiteral("+/- Prix d'achat"));
    // an invoice reaches its line comments by their button only, and keeps no deviations
    if (!invoice) {
        buildKitPage();
        LinePages.Build(Bas, Data->dsDetailsBE, LotNumberCaption());
    }
    Bas->tabBar()->setVisible(!invoice);
    xpDetails->addTab(Bas, linesTitle);
    buildPickerPages();
}

// "Kit", between the line's comments and the deviations: the tab taken directly breaks the
// current line down as its button does; on the insert line, or when the operator declines,
// the lines stay shown.
void TBE::buildKitPage()
{
    tbKit = new QWidget(Bas);
    tbKit->setObjectName(QStringLiteral("tbKit"));
    (new QVBoxLayout(tbKit))->setContentsMargins(0, 0, 0, 0);
    Bas->insertTab(Bas->indexOf(Operations->Commentaires) + 1, tbKit, QStringLiteral("Kit"));
    connect(Bas, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
                if (Bas->currentWidget() != tbKit || m_showingKit)
                    return;
                const QSignalBlocker quiet(Bas);
                Bas->setCurrentIndex(0);
                ShowKit();
            }));
}

// "Commandes", "Charges liées" (a receipt's), "Factures" or "Entrées", "Prix de vente": each
// made anew when entered.
void TBE::buildPickerPages()
{
    const bool invoice = Nature == 4;
    auto pickerPage = [this](const QString &button, QPushButton *&b) {
        auto *page = new QWidget(xpDetails);
        auto *l = new QVBoxLayout(page);
        b = new QPushButton(button, page);
        l->addWidget(b, 0, Qt::AlignLeft);
        return page;
    };
    tbCommandes = pickerPage(QStringLiteral("Ajouter"), AddBtn);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    xpDetails->addTab(tbCommandes, QStringLiteral("Commandes"));
    if (!invoice) {
        // its cost pages and their choice lists are made when it is first entered
        tbCharges = new QWidget(xpDetails);
        new QVBoxLayout(tbCharges);
        xpDetails->addTab(tbCharges, QStringLiteral("Charges liées"));
    }
    tbConversion = pickerPage(QStringLiteral("Valider la sélection"), Button1);
    Button1->setObjectName(QStringLiteral("Button1"));
    xpDetails->addTab(tbConversion, invoice ? QStringLiteral("Entrées") : QStringLiteral("Factures"));
    tbPrix = new QWidget(xpDetails);
    new QVBoxLayout(tbPrix);
    xpDetails->addTab(tbPrix, QStringLiteral("Prix de vente"));
    connect(xpDetails, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
                QWidget *page = xpDetails->currentWidget();
                if (page && page == tbCharges) {
                    if (tbCharges->layout()->count() == 0)
                        buildCharges(tbCharges);
                    Data->OpenCharges();
                } else if (page == tbCommandes)
                    ShowOrders();
                else if (page == tbConversion)
                    ShowConversion();
                else if (page == tbPrix)
                    ShowPrices();
            }));
    connect(AddBtn, &QPushButton::clicked, this, GuardSlot([this] { LivrerBCF(); }));
    connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { LivrerFacture(); }));
}

// The navigator by the documents' convention; the header's deletion takes its lines with it
// in the same statement, so a refused line keeps the whole document.
void TBE::wireActions()
{
    Actions.HasLines = [this] { return Data->HasRealLines(); };
    Actions.ReportKind = Nature == 4 ? QStringLiteral("BE-Factures") : QStringLiteral("BE");
    Actions.BoundName = QStringLiteral("BE");
    // the operator's refresh reads the supplier's balance again, whatever moved it
    Actions.Refresh = [this] {
        m_balance.reset();
        ScrollBR();
    };
    Navigator->OnScroll = [this](QObject *) { ScrollBR(); };
    Navigator->PostDelete = [this](QObject *) {
        TheCode = -1;
        ScrollBR();
    };
}

TBE::~TBE()
{
    StorePlacement();
    if (Data->BE->Active() && Data->Editing(Data->BE))
        Data->BE->Cancel();
}

// The supplier's references (his order, his delivery note or invoice, each with its date) under
// the supplier, what he is owed beside them, and the payment mode, VAT exemption and (for a
// receipt) who collected the goods under the lines.
void TBE::buildReferences(QWidget *Doc, QBoxLayout *Head, QBoxLayout *Foot)
{
    const bool invoice = Nature == 4;
    auto text = [this, Doc](const QString &Name, const QString &Field, int Width) {
        auto *e = new TExDBEdit(Doc);
        e->setObjectName(Name);
        e->setDataSource(Data->dsBE);
        e->setDataField(Field);
        if (Width > 0)
            e->setFixedWidth(Width);
        return e;
    };
    auto date = [this, Doc](const QString &Name, const char *Field) {
        QDateEdit *e = OptionalDateEdit(Doc, Name);
        connect(e, &QDateEdit::editingFinished, this, GuardSlot([this, e, Field] {
                    if (!Data->HasDocument())
                        return;
                    TField *f = Data->BE->FieldByName(QString::fromLatin1(Field));
                    const QVariant typed = OptionalDate(e);
                    if (typed.isNull() == f->IsNull() &&
                        (typed.isNull() || typed.toDateTime() == f->AsDateTime()))
                        return;
                    Data->CanBE();
                    Data->EditHeader();
                    f->setValue(typed);
                }));
        return e;
    };
    NFactLiv = text(QStringLiteral("NFactLiv"), QStringLiteral("LIVFACT"), 140);
    Dateliv = date(QStringLiteral("Dateliv"), "DATEFACT");
    eBC = text(QStringLiteral("eBC"), QStringLiteral("NBC"), 110);
    DateBC = date(QStringLiteral("DateBC"), "DATEBC");
    SF = new QLabel(Doc);
    SF->setObjectName(QStringLiteral("SF"));
    Head->addWidget(
        new QLabel(invoice ? QStringLiteral("Facture n°") : QStringLiteral("BL/ Facture n° :"), Doc));
    Head->addWidget(NFactLiv);
    Head->addWidget(new QLabel(QStringLiteral("Date :"), Doc));
    Head->addWidget(Dateliv);
    Head->addWidget(new QLabel(QStringLiteral("BC N° :"), Doc));
    Head->addWidget(eBC);
    Head->addWidget(new QLabel(QStringLiteral("du :"), Doc));
    Head->addWidget(DateBC);
    Head->addWidget(new QLabel(QStringLiteral("Dette fournisseur :"), Doc));
    Head->addWidget(SF);
    Head->addStretch(1);

    ModePaiement = new QComboBox(Doc);
    ModePaiement->setObjectName(QStringLiteral("ModePaiement"));
    connect(ModePaiement, &QComboBox::activated, this, GuardSlot([this] {
                const int mode = ModePaiement->currentData().toInt();
                WriteHeader(Data, "MP", mode == 0 ? QVariant() : QVariant(mode));
            }));
    EtabliPar = new QLabel(Doc);
    EtabliPar->setObjectName(QStringLiteral("EtabliPar"));
    noTVA = new QCheckBox(QStringLiteral("Exon. TVA"), Doc);
    noTVA->setObjectName(QStringLiteral("noTVA"));
    connect(noTVA, &QCheckBox::clicked, this,
            GuardSlot([this](bool exempt) { WriteHeader(Data, "NOTVA", exempt ? 1 : 0); }));
    Foot->addWidget(new QLabel(
        invoice ? QStringLiteral("Mode de règlement :") : QStringLiteral("Mode de paiement :"), Doc));
    Foot->addWidget(ModePaiement);
    Foot->addWidget(new QLabel(QStringLiteral("Document établi par :"), Doc));
    Foot->addWidget(EtabliPar);
    if (!invoice) {
        eCHAUFFEUR = text(QStringLiteral("eCHAUFFEUR"), QStringLiteral("CHAUFFEUR"), 160);
        eMATRICULE = text(QStringLiteral("eMATRICULE"), QStringLiteral("MATRICULE"), 110);
        Foot->addWidget(new QLabel(QStringLiteral("Enlevées par :"), Doc));
        Foot->addWidget(eCHAUFFEUR);
        Foot->addWidget(new QLabel(QStringLiteral("Matricule :"), Doc));
        Foot->addWidget(eMATRICULE);
    }
    Foot->addWidget(noTVA);
    Foot->addStretch(1);

    auto *notes = new QWidget(xpDetails);
    notes->setObjectName(QStringLiteral("tbInfosComp"));
    InfosComp = new TExDBMemo(notes);
    InfosComp->setObjectName(QStringLiteral("INFOSCOMP"));
    InfosComp->setDataSource(Data->dsBE);
    InfosComp->setDataField(QStringLiteral("INFOSCOMP"));
    InfosComp->setWantReturns(true);
    (new QVBoxLayout(notes))->addWidget(InfosComp);
    xpDetails->insertTab(xpDetails->indexOf(tbPrix), notes, QStringLiteral("Informations complémentaires"));
}

void TBE::showReferences()
{
    if (!SF)
        return;
    TDataSet *H = Data->BE;
    const bool current = Data->HasDocument();
    const int supplier = current ? H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() : 0;
    if (supplier != 0)
        showBalance();
    else {
        SF->clear();
        m_balance.reset();
    }
    ShowOptionalDate(Dateliv, current ? H->FieldByName(QStringLiteral("DATEFACT"))->Value() : QVariant());
    ShowOptionalDate(DateBC, current ? H->FieldByName(QStringLiteral("DATEBC"))->Value() : QVariant());
    const int mode = current ? H->FieldByName(QStringLiteral("MP"))->AsInteger() : 0;
    ModePaiement->setCurrentIndex(qMax(0, ModePaiement->findData(mode)));
    noTVA->setChecked(current && H->FieldByName(QStringLiteral("NOTVA"))->AsInteger() == 1);
    for (QWidget *w : {static_cast<QWidget *>(Dateliv), static_cast<QWidget *>(DateBC),
                       static_cast<QWidget *>(ModePaiement), static_cast<QWidget *>(noTVA)})
        w->setEnabled(current);
}

void TBE::showBalance()
{
    TDataSet *H = Data->BE;
    const bool stored = H->State() == dsBrowse;
    const BalanceOf of{H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger(),
                       stored ? H->FieldByName(QStringLiteral("CODE"))->AsLargeInt() : 0,
                       H->FieldByName(QStringLiteral("DETTE"))->AsInteger(), stored};
    const double total = H->FieldByName(QStringLiteral("TTC"))->AsFloat();
    // A stored document being changed (its stamp, its payment mode ...) is owed as the folder
    // last wrote it: what is shown moves by its new total once it is written, not before, and
    // not from what is owed read while the change is on its way.
    if (H->State() == dsEdit && m_balance && m_balance->Of.Stored &&
        m_balance->Of.Document == H->FieldByName(QStringLiteral("CODE"))->AsLargeInt() &&
        m_balance->Of.Supplier == of.Supplier && m_balance->Of.Debt == of.Debt)
        return;
    if (m_balance && stored && m_balance->Of == of) {
        if (total == m_balance->Total)
            return;
        // The database adds a stored document's total to what is owed when the document is
        // an invoice or a receipt booked as one, by the same sum as its TTC.
        if (Nature == 4 || of.Debt == 1)
            m_balance->Owed += total - m_balance->Total;
        m_balance->Total = total;
    } else {
        m_balance = BalanceShown{of, total, -ClientBalance(of.Supplier), H->State() == dsInsert};
    }
    SF->setText(CanSeeSupplierBalance() ? FormatFloat(QStringLiteral(",0.00"), m_balance->Owed) : QString());
}

void TBE::newHeaderStored()
{
    if (!m_balance || !m_balance->NewHeader)
        return;
    TDataSet *H = Data->BE;
    const BalanceOf of{H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger(),
                       H->FieldByName(QStringLiteral("CODE"))->AsLargeInt(),
                       H->FieldByName(QStringLiteral("DETTE"))->AsInteger(), true};
    m_balance->NewHeader = false;
    if (of.Supplier != m_balance->Of.Supplier || of.Debt != m_balance->Of.Debt)
        return;
    // Not written when what is owed was read, it owed nothing: from here the database moves
    // what is owed by its total as for any stored document.
    m_balance->Of = of;
    m_balance->Total = 0;
}

// The receipt's costs and their allocation over the lines, into Page.
void TBE::buildCharges(QWidget *page)
{
    auto *l = static_cast<QVBoxLayout *>(page->layout());
    auto *ventiler = new QToolButton(page);
    ventiler->setObjectName(QStringLiteral("Ventiler"));
    ventiler->setText(QStringLiteral("Ventiler maintenant"));
    l->addWidget(ventiler, 0, Qt::AlignLeft);
    auto *costs = new QTabWidget(page);
    costs->setObjectName(QStringLiteral("CostPages"));
    const auto kinds = [] {
        TGridRowEditor::Choices k;
        for (int i = 0; i < 4; ++i)
            k << qMakePair(QVariant(i), AllocationKindLabel(i));
        return k;
    };
    const auto choices = [](const char *Sql) {
        return [Sql] { return PurchaseForms::CodeChoices(QString::fromLatin1(Sql)); };
    };
    const auto charges =
        choices("SELECT CODE, D FROM CHARGES WHERE (CODE<>2147483647) AND (CODE<>0) ORDER BY D");
    const auto suppliers =
        choices("SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT IN (0, -1) ORDER BY RSOUNOM");
    // the grids are built on their pages, where they stay
    auto *expensesPage = new QWidget;
    costs->addTab(expensesPage, QStringLiteral("Dépenses"));
    auto *expenses = grid(expensesPage, QStringLiteral("GDepenses"), Data->dsDepenses,
                          {{QStringLiteral("LIBELLE"), QStringLiteral("Libellé / N° de facture")},
                           {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                           {QStringLiteral("eCB"), QStringLiteral("Caisse/ Compte bancaire")},
                           {QStringLiteral("eCHARGE"), QStringLiteral("Charge")},
                           {QStringLiteral("eVentilation"), QStringLiteral("Ventilation")},
                           {QStringLiteral("MONTANT"), QStringLiteral("Montant")}},
                          150);
    TypedRows(expenses, Data->dsDepenses,
              {{QStringLiteral("LIBELLE"), {}, {}},
               {QStringLiteral("OPDATE"), {}, {}},
               {QStringLiteral("ORIGINE"), QStringLiteral("eCB"),
                choices("SELECT CODE, LIBELLE FROM CAISSES ORDER BY LIBELLE")},
               {QStringLiteral("CHARGE"), QStringLiteral("eCHARGE"), charges},
               {QStringLiteral("VENTILATION"), QStringLiteral("eVentilation"), kinds},
               {QStringLiteral("MONTANT"), {}, {}}},
              true);
    auto *invoicesPage = new QWidget;
    costs->addTab(invoicesPage, QStringLiteral("Factures"));
    auto *invoices = grid(invoicesPage, QStringLiteral("GCharges"), Data->dsChargesBEI,
                          {{QStringLiteral("FACTURE"), QStringLiteral("Facture")},
                           {QStringLiteral("DATEFACTURE"), QStringLiteral("Date")},
                           {QStringLiteral("eFournisseur"), QStringLiteral("Fournisseur")},
                           {QStringLiteral("eCompte"), QStringLiteral("Créancier")},
                           {QStringLiteral("eCharge"), QStringLiteral("Charge")},
                           {QStringLiteral("eDD"), QStringLiteral("Ventilation")},
                           {QStringLiteral("HT"), QStringLiteral("Montant HT")},
                           {QStringLiteral("TVA"), QStringLiteral("TVA")},
                           {QStringLiteral("TIMBRE"), QStringLiteral("Timbre")},
                           {QStringLiteral("TTC"), QStringLiteral("Montant TTC")}},
                          115);
    TypedRows(invoices, Data->dsChargesBEI,
              {{QStringLiteral("FACTURE"), {}, {}},
               {QStringLiteral("DATEFACTURE"), {}, {}},
               {QStringLiteral("FOURNISSEUR"), QStringLiteral("eFournisseur"), suppliers},
               {QStringLiteral("COMPTE"), QStringLiteral("eCompte"), suppliers},
               {QStringLiteral("CHARGE"), QStringLiteral("eCharge"), charges},
               {QStringLiteral("DD"), QStringLiteral("eDD"), kinds},
               {QStringLiteral("HT"), {}, {}},
               {QStringLiteral("TVA"), {}, {}},
               {QStringLiteral("TIMBRE"), {}, {}}},
              true);
    l->addWidget(costs, 1);
    connect(ventiler, &QToolButton::clicked, this, GuardSlot([this] {
                Data->Ventiler();
                ScrollBR();
            }));
}

// ---- Documents ----------------------------------------------------------------------------

void TBE::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    // Supplier payments are shown to whoever may open them from the ribbon: the rights are
    // settled at sign-in, so the window asks when it is made or refreshed, not at each line.
    // A tab set again lays out and repaints the whole window even unchanged.
    const int payments = PageDesBE->indexOf(tbMvt);
    const bool paymentsOpen = PurchaseForms::SupplierPaymentsOpen();
    if (PageDesBE->isTabVisible(payments) != paymentsOpen)
        PageDesBE->setTabVisible(payments, paymentsOpen);
    m_balance.reset();
    // The suppliers, modes and places chosen since are offered when the document page is
    // shown again.
    m_documentListsRead = false;
    if (Pages->currentIndex() == 1)
        FillDocumentLists();
    // who may book a receipt as its supplier's invoice is settled at sign-in: right 708 keeps the
    // box from the user (his receipts still take his own kind)
    if (eDette)
        eDette->setVisible(IsAdmin() || !RightBit(Rights::HideReceiptInvoiceBox));
    TheCode = -1;
    Data->OpenDocuments(Nature);
    Criteres->Follow();
    ScrollBR();
}

void TBE::DocumentPageShown()
{
    if (!m_documentListsRead)
        FillDocumentLists();
    ScrollBR();
}

void TBE::FillDocumentLists()
{
    m_documentListsRead = true;
    PurchaseForms::FillSuppliers(TiersCode);
    PurchaseForms::FillCodes(ModePaiement, QStringLiteral("SELECT CODE, MPAIEMENT\nFROM MP\nWHERE "
                                                          "CODE<>2147483647\nORDER BY MPAIEMENT"));
    FillPlaces();
    if (!Data->Produits->Active())
        Data->Produits->Open();
}

void TBE::NewDocument()
{
    TheCode = -1;
    TDataSet *H = Data->BE;
    if (Data->Editing(H))
        H->Cancel();
    H->Append();
    H->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    H->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
    H->FieldByName(QStringLiteral("CMP"))->setAsInteger(Nature);
    QVariant kind = 1;
    if (DM && DM->Agents && DM->Agents->Active() && !DM->Agents->IsEmpty()) {
        if (TField *f = DM->Agents->FindField(QStringLiteral("TENTREES")); f && !f->IsNull())
            kind = f->Value();
        if (TField *f = DM->Agents->FindField(QStringLiteral("MP")); f && !f->IsNull())
            H->FieldByName(QStringLiteral("MP"))->setValue(f->Value());
    }
    H->FieldByName(QStringLiteral("DETTE"))->setValue(kind);
}

int TBE::NextDocumentNumber()
{
    return Data->NextBE(Nature);
}

void TBE::ScrollBR()
{
    if (m_following)
        return;
    const QScopedValueRollback following(m_following, true);
    TDataSet *H = Data->BE;
    if (!H->Active())
        return;
    const bool inserting = H->State() == dsInsert;
    followHeader();
    if (!inserting)
        eCODE->setText(H->IsEmpty() ? QString() : H->FieldByName(QStringLiteral("NUMERO"))->AsString());
    const QDateTime d = H->FieldByName(QStringLiteral("OPDATE"))->AsDateTime();
    eDate->setDate(d.isValid() ? d.date() : WorkingDate());
    const int supplier = H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
    showTotals();
    // The rest belongs to the document page (what the list shows follows the lines opened
    // above): worked out, with the supplier's balance, when that page is shown.
    if (Pages->currentIndex() != 1)
        return;
    // the box is searched for the supplier only when another is shown
    if (TiersCode->currentIndex() < 0 || TiersCode->currentData().toInt() != supplier)
        TiersCode->setCurrentIndex(qMax(0, TiersCode->findData(supplier)));
    const bool current = inserting || !H->IsEmpty();
    const bool lines = current && Data->HasRealLines();
    TiersCode->setEnabled(current && !lines);
    // the charges are chosen before the first line takes them
    xCharges->setChecked(H->FieldByName(QStringLiteral("CHARGES"))->AsInteger() == 1);
    xCharges->setEnabled(current && !lines);
    Modifier->setVisible(lines);
    if (eDette) {
        // a receipt's kind of debt is chosen before its lines are
        eDette->setChecked(H->FieldByName(QStringLiteral("DETTE"))->AsInteger() == 1);
        eDette->setEnabled(current && !lines);
    }
    // costs belong to a saved receipt of a supplier; orders and other documents are taken
    // for a document that has its supplier
    const bool costs = !inserting && !H->IsEmpty() && supplier != 0;
    const bool linked = current && supplier != 0;
    for (QWidget *page : {tbCharges, tbCommandes, tbConversion, tbPrix}) {
        if (!page)
            continue;
        const int i = xpDetails->indexOf(page);
        const bool enabled = page == tbCommandes || page == tbConversion ? linked : costs;
        if (xpDetails->isTabEnabled(i) != enabled)
            xpDetails->setTabEnabled(i, enabled);
        if (!xpDetails->isTabEnabled(i) && xpDetails->currentIndex() == i)
            xpDetails->setCurrentIndex(0);
    }
    // a receipt takes invoiced goods only when it is not its own supplier invoice
    if (Nature == 0) {
        const int conversion = xpDetails->indexOf(tbConversion);
        const bool shown = H->FieldByName(QStringLiteral("DETTE"))->AsInteger() == 0;
        if (xpDetails->isTabVisible(conversion) != shown)
            xpDetails->setTabVisible(conversion, shown);
    }
    showReferences();
    DetailsBEScroll();
}

void TBE::followHeader()
{
    TDataSet *H = Data->BE;
    const bool inserting = H->State() == dsInsert;
    const int code = H->IsEmpty() && !inserting ? 0 : H->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (code != TheCode || inserting || !Data->DetailsBE->Active()) {
        Data->OpenDetailsBE();
        TheCode = inserting ? -1 : code;
    }
}

void TBE::TiersCodeChange()
{
    m_balance.reset();
    showTotals();
    if (Pages->currentIndex() == 1)
        showReferences();
}

void TBE::showTotals()
{
    const bool current = Data->HasDocument();
    TDataSet *H = Data->BE;
    auto amount = [H, current](const char *Field) {
        return current ? FormatFloat(QStringLiteral(",0.00"),
                                     H->FieldByName(QString::fromLatin1(Field))->AsFloat())
                       : QString();
    };
    MHT->setText(amount("MHT"));
    MTVA->setText(amount("MTVA"));
    TIC->setText(amount("TIC"));
    TTC->setText(amount("TTC"));
    eRemise->setText(amount("REMISE"));
    eTimbre->setText(amount("TIMBRE"));
    EtabliPar->setText(current ? H->FieldByName(QStringLiteral("EtabliPar"))->AsString() : QString());
}

void TBE::supplierChosen()
{
    if (!Data->HasDocument())
        return;
    Data->CanBE();
    Data->EditHeader();
    Data->BE->FieldByName(QStringLiteral("FOURNISSEUR"))->setValue(TiersCode->currentData());
    // the supplier's orders and documents to take over, and his balance, follow him
    ScrollBR();
}

void TBE::dateChosen()
{
    if (!Data->HasDocument())
        return;
    TField *opdate = Data->BE->FieldByName(QStringLiteral("OPDATE"));
    const QDateTime old = opdate->AsDateTime();
    if (old.isValid() && old.date() == eDate->date())
        return;
    Data->EditHeader();
    opdate->setValue(QDateTime(eDate->date(), QTime(0, 0)));
    Data->CanBE();
}

void TBE::Renumber()
{
    TDataSet *H = Data->BE;
    if (!H->Active() || H->IsEmpty() || H->State() == dsInsert)
        return;
    // the lock holds for the administrator's renumbering as for any change
    Data->CanBE();
    if (RenumberAsked(H, Nature == 4
                             ? QStringLiteral("Veuillez introduire un nouveau numéro pour cette facture")
                             : QStringLiteral("Veuillez introduire un nouveau numéro pour ce bon d'entrée")))
        eCODE->setText(H->FieldByName(QStringLiteral("NUMERO"))->AsString());
}

void TBE::PostHeader()
{
    Data->PostBE(TypedDocumentNumber(), Nature);
}

TDataSet *TBE::WindowDataSet(WindowData Role)
{
    // the products as the base hands them over: left unread while the list is shown
    return Role == WindowData::Produits ? TDocumentEditor::WindowDataSet(Role) : nullptr;
}

void TBE::NumberEntered(int Number)
{
    if (Data->Editing(Data->BE))
        Data->PostBE(Number, Nature);
    if (Number != Data->BE->FieldByName(QStringLiteral("NUMERO"))->AsInteger() &&
        !TDataFrame::GoToNumber(Data->BE, Number))
        ShowMsg(Nature == 4 ? QStringLiteral("Facture introuvable.") : QStringLiteral("Entrée introuvable."));
}

// ---- Line entry ---------------------------------------------------------------------------

void TBE::FillPlaces()
{
    if (!eDestination)
        return;
    const QVariant kept = eDestination->currentData();
    const QSignalBlocker b(eDestination);
    eDestination->clear();
    for (const auto &[code, label] : PlaceChoices(QStringLiteral("Stock")))
        eDestination->addItem(label, code);
    eDestination->setCurrentIndex(qMax(0, eDestination->findData(kept)));
}

void TBE::DetailsBEScroll()
{
    TDataSet *L = Data->DetailsBE;
    const bool placeholder = Data->IsPlaceholderLine();
    const bool cameBack = Row->Follow(placeholder);
    if (!placeholder && !Data->Editing(L)) {
        const double tva = L->FieldByName(QStringLiteral("TVA"))->AsFloat();
        double price = L->FieldByName(QStringLiteral("PUHT"))->AsFloat();
        if (TTCHT->isChecked())
            price = price * (1 + tva / 100) + L->FieldByName(QStringLiteral("UTIC"))->AsFloat() *
                                                  L->FieldByName(QStringLiteral("TIC"))->AsFloat();
        QteEdit->setText(ShownNumber(L->FieldByName(QStringLiteral("QTE"))->AsFloat()));
        Price.Show(price);
        remise->setText(ShownNumber(L->FieldByName(QStringLiteral("REMISE"))->AsFloat()));
        rxAutres->setText(ShownNumber(L->FieldByName(QStringLiteral("AUTRES"))->AsFloat()));
        eTVA->setText(ShownNumber(tva));
        if (eDestination)
            eDestination->setCurrentIndex(
                qMax(0, eDestination->findData(L->FieldByName(QStringLiteral("DESTINATION"))->AsInteger())));
    } else if (cameBack) {
        ClearEntry(false);
    }
}

void TBE::ScrollProduct()
{
    TDataSet *P = Data->Produits;
    const bool charges = Data->BE->FieldByName(QStringLiteral("CHARGES"))->AsInteger() == 1;
    const TPurchaseFrame::TPriceSuggestion p = Data->SuggestPrice(
        P->FieldByName(QStringLiteral("CODE"))->AsInteger(),
        P->FieldByName(QStringLiteral("PRIX_REF"))->AsFloat(), TTCHT->isChecked(), charges);
    Price.Show(p.Prix);
    QteEdit->setText(ShownNumber(p.Qte));
    remise->setText(ShownNumber(p.Remise));
    rxAutres->setText(ShownNumber(p.Autres));
    eTVA->setText(ShownNumber(p.TVA));
}

void TBE::ClearEntry(bool ClearVat)
{
    if (ClearVat)
        eTVA->setText(ShownNumber(0));
    Row->Restart({PUEdit, QteEdit}, QteEdit, Data->IsPlaceholderLine());
}

void TBE::FocusNewLine()
{
    Pages->setCurrentIndex(1);
    Row->GoToNewLine(Data->DetailsBE);
}

bool TBE::ConfirmQX(bool Forward)
{
    TBELineEntry e;
    e.SearchEmpty = rxREF->text().isEmpty() && rxD->text().isEmpty();
    e.Qte = TypedNumber(QteEdit);
    e.Prix = Price.Value(TypedNumber(PUEdit));
    e.Remise = TypedNumber(remise);
    e.Autres = TypedNumber(rxAutres);
    e.TVA = TypedNumber(eTVA);
    e.TvaVisible = eTVA->isVisibleTo(this);
    e.TTC = TTCHT->isChecked();
    e.Depot = eDestination ? eDestination->currentData().toInt()
                           : Data->Codes->FieldByName(QStringLiteral("Depot"))->AsInteger();
    e.Number = TypedDocumentNumber();
    // an invoice chooses lots only when the company lets it
    e.LotsRequired = Nature == 0 || OptTypeGest[Gest::LotOnPurchaseInvoice];
    const bool placeholder = Data->IsPlaceholderLine();
    if (placeholder && !e.SearchEmpty && Data->Produits->IsEmpty())
        return false;
    // The header is shown once the line is written rather than at each re-read of it on the
    // way too: each showing asks the database again whether the receipt has lines and what
    // the supplier's balance is. A new receipt's first line stores its header on the way: it
    // is shown once too, and only once stored (a header refused before that is as it was).
    TDataSet *H = Data->BE;
    const bool inserting = H->State() == dsInsert;
    const bool held =
        !m_following &&
        (inserting || (!H->IsEmpty() && H->FieldByName(QStringLiteral("CODE"))->AsInteger() == TheCode));
    auto showHeld = [&] {
        if (held && !(inserting && H->State() == dsInsert))
            ScrollBR();
    };
    // A refusal shows the header before its message, as a refused header would be.
    bool shown = false;
    auto showRefused = [&] {
        if (!std::exchange(shown, true))
            showHeld();
    };
    TLineOutcome r;
    try {
        r = ConfirmTyped([&](const TLineAnswers &Answers) {
            e.Answers = Answers;
            const QScopedValueRollback hold(m_following, m_following || held);
            TLineOutcome o = Data->ConfirmQX(e, Nature);
            if (o.What == TLineOutcome::Refused)
                showRefused();
            return o;
        });
    } catch (...) {
        showHeld();
        throw;
    }
    if (!r.stored()) {
        showRefused();
        return false;
    }
    // The first line went into the lines read for the header not yet stored: they are the
    // stored header's now, taken for it before moving to the new-line row (read again when
    // they cannot be), or the header shown would read them again and land on the line.
    if (held && inserting && H->State() != dsInsert) {
        newHeaderStored();
        if (Data->AdoptLines())
            TheCode = H->FieldByName(QStringLiteral("CODE"))->AsInteger();
        else
            followHeader();
    }
    MoveAfterLine(placeholder, r.What == TLineOutcome::Written, Forward);
    return true;
}

QWidget *TBE::LineFieldEdit(TLineField Field) const
{
    switch (Field) {
    case TLineField::Quantity:
        return QteEdit;
    case TLineField::Price:
        return PUEdit;
    case TLineField::Vat:
        return eTVA;
    case TLineField::Discount:
        return remise;
    default:
        return TDocumentEditor::LineFieldEdit(Field);
    }
}

void TBE::ClearLine(QWidget *From)
{
    ClearEntry(From == PUEdit || From == eTVA);
}

bool TBE::SearchEntered(QWidget *Search)
{
    if (Search == rxREF && SearchField() == 2)
        return BarcodeEntered();
    Row->TakeSearchedProduct();
    Row->HideProducts();
    return !Data->Produits->IsEmpty();
}

void TBE::ApplySearchField(int Item)
{
    const QString field = Item == 1 ? QStringLiteral("REF_O") : QStringLiteral("REF");
    // a barcode is looked up whole on Enter, not while it is typed
    rxREF->setField(Item == 2 ? QString() : field);
    rxREF->setPlaceholderText(Item == 2 ? QStringLiteral("Code à barres") : QString());
    dbProd->Columns()[0]->setFieldName(field);
    GrilleBE->Columns()[0]->setFieldName(field);
}

bool TBE::BarcodeEntered()
{
    const QString text = rxREF->text().trimmed();
    if (text.isEmpty())
        return false;
    if (ProductOfBarcode(text) == 0 && ProductOfBarcodeOrNew(text, this) != 0)
        Data->Produits->Refresh();
    if (!LocateByBarcode(Data->Produits, QStringLiteral("CODE"), text))
        return false;
    Row->TakeSearchedProduct();
    Row->HideProducts();
    return true;
}

void TBE::qoFilterClick()
{
    TDataSet *P = Data->Produits;
    Data->FiltreProduit = qoFilter->isChecked() && P->Active() && !P->IsEmpty()
                              ? P->FieldByName(QStringLiteral("CODE"))->AsInteger()
                              : 0;
    if (qoFilter->isChecked() && Data->FiltreProduit == 0)
        qoFilter->setChecked(false);
    Data->OpenDetailsBE();
    Data->DetailsBE->Last();
    Row->ShowProducts();
    qoFilter->setFocus();
}

// ---- Lots of a new line -------------------------------------------------------------------------

int TBE::WindowNumber() const
{
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sheet = qobject_cast<TqoTabsheet *>(p))
            return sheet->WTag;
    return 0;
}

bool TBE::eventFilter(QObject *o, QEvent *e)
{
    if (o == QteEdit && e->type() == QEvent::FocusIn)
        Guarded([this] { SelectLots(); });
    if (o == eTimbre && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // the keys that leave the edit still leave it
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && !static_cast<QKeyEvent *>(e)->text().isEmpty()) {
            Guarded([this] { Stamp(); });
            return true;
        }
    }
    return TDocumentEditor::eventFilter(o, e);
}

int TBE::lotKind() const
{
    const int dette = Data->BE->FieldByName(QStringLiteral("DETTE"))->AsInteger();
    if (Nature == 4)
        return dette == 2 ? 2 : 0;
    return dette == 1 ? 0 : -2;
}

void TBE::openLotWizard(int Product, std::function<void(TFCumulLots *)> Accept)
{
    if (Lots) {
        Lots->FDoIt = [Accept](QObject *w) {
            if (auto *wizard = qobject_cast<TFCumulLots *>(w))
                Accept(wizard);
        };
        Lots->OpenLots(Product, lotKind());
        PageDesBE->setTabEnabled(PageDesBE->indexOf(Lots), true);
        PageDesBE->setCurrentWidget(Lots);
        TDM::BindNavigatorBar(Lots->Navigator);
        return;
    }
    if (!MF || !MF->InsertW(QStringLiteral("TFCumulLots"), WindowNumber()))
        return;
    auto *wizard = CurrentSheet ? qobject_cast<TFCumulLots *>(CurrentSheet->Fenetre.data()) : nullptr;
    if (!wizard)
        return;
    wizard->OpenLots(Product, lotKind());
    wizard->FDoIt = [Accept](QObject *w) {
        if (auto *x = qobject_cast<TFCumulLots *>(w))
            Accept(x);
    };
}

void TBE::closeLotWizard(const std::function<void()> &Then)
{
    if (Lots) {
        PageDesBE->setCurrentIndex(0);
        PageDesBE->setTabEnabled(PageDesBE->indexOf(Lots), false);
        TDM::BindNavigatorBar(Navigator);
        if (Then)
            QTimer::singleShot(0, this, [Then] { Guarded(Then); });
        return;
    }
    // the wizard is closed once its own handler has returned
    const int opener = WindowNumber();
    QTimer::singleShot(0, this, [opener, Then] {
        Guarded([opener, Then] {
            if (MF) {
                MF->SelectW(opener);
                MF->CloseChilds();
            }
            if (Then)
                Then();
        });
    });
}

void TBE::SelectLots()
{
    TDataSet *H = Data->BE;
    const bool current = H->Active() && (H->State() == dsInsert || !H->IsEmpty());
    if (!current || H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() == 0)
        return;
    if (Nature == 4 && !OptTypeGest[Gest::LotOnPurchaseInvoice])
        return;
    if ((rxREF->text().isEmpty() && rxD->text().isEmpty()) || !Data->IsPlaceholderLine())
        return;
    TDataSet *P = Data->Produits;
    if (P->IsEmpty() || P->FieldByName(QStringLiteral("LOT"))->AsInteger() == 0)
        return;
    if (!Lots && !MF)
        return;
    PUEdit->setFocus();
    openLotWizard(P->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                  [this](TFCumulLots *w) { BE_AcceptLots(w); });
}

void TBE::BE_AcceptLots(QObject *Wizard)
{
    auto *wizard = qobject_cast<TFCumulLots *>(Wizard);
    if (!wizard)
        return;
    const int product = wizard->Data->_Produit;
    const double total = Data->PrepareLots(wizard->Data->Cumul, product, 0);
    Data->Produits->Locate(QStringLiteral("CODE"), product);
    QteEdit->setText(ShownNumber(total));
    closeLotWizard([this] { FocusAndSelect(PUEdit); });
}

// ---- Lines from orders and from other purchase documents ------------------------------------

void TBE::ShowOrders()
{
    delete BCF;
    BCF = new TReliquatsBCF(tbCommandes);
    tbCommandes->layout()->addWidget(BCF);
    BCF->OnDivide = [this](QObject *) { DividePicked(BCF); };
    BCF->OnChangeTab = [this](QObject *) { AddBtn->setEnabled(BCF->HasLines()); };
    // the customs line of an order line is the import files' business
    for (int i = BCF->GDetails->Columns().Count() - 1; i >= 0; --i)
        if (BCF->GDetails->Columns()[i]->FieldName() == QStringLiteral("D10"))
            BCF->GDetails->Columns().Delete(i);
    BCF->ShowMe(Data->BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger());
}

void TBE::ShowConversion()
{
    delete CF;
    CF = new TConvertFCF(tbConversion);
    tbConversion->layout()->addWidget(CF);
    // a receipt splits an invoice line over lots; an invoice takes receipt lines as they are
    if (Nature == 0)
        CF->OnDivide = [this](QObject *) { DividePicked(CF); };
    CF->ShowMe(Data->BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger(),
               Nature == 4 ? QStringLiteral("BE_TO_FACTURE.sql") : QStringLiteral("BE_FROM_FACTURE.sql"));
}

void TBE::ShowPrices()
{
    delete Prices;
    Prices = new TSaisiePrixBE(tbPrix);
    tbPrix->layout()->addWidget(Prices);
    Prices->Data->Open(Data->BE->FieldByName(QStringLiteral("CODE"))->Value());
    Prices->show();
}

void TBE::ShowKit()
{
    TDataSet *L = Data->DetailsBE;
    if (Data->IsPlaceholderLine())
        return;
    if (L->FieldByName(QStringLiteral("NOMENCLATURE"))->AsInteger() == 0) {
        Data->CanBE();
        if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir désassembler cet article ?"), mtConfirmation,
                   mbYes | mbNo) != 6)
            return;
        L->Edit();
        L->FieldByName(QStringLiteral("NOMENCLATURE"))->setAsInteger(1);
        Data->PostDetailsBE();
    }
    if (!Kit) {
        Kit = new TFKITBE(tbKit);
        tbKit->layout()->addWidget(Kit);
        connect(Kit->Revenir, &QPushButton::clicked, this, [this] {
            Bas->setCurrentIndex(0);
            FocusAndSelect(QteEdit);
        });
    }
    {
        const QScopedValueRollback showing(m_showingKit, true);
        xpDetails->setCurrentIndex(0);
        Bas->setCurrentWidget(tbKit);
    }
    Kit->OpenKit(L);
    FocusAndSelect(Kit->rxRef_->isVisibleTo(Kit) ? static_cast<QWidget *>(Kit->rxRef_) : Kit->QteKit);
}

int TBE::PaymentThirdParty() const
{
    return Data->HasDocument() ? Data->BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() : 0;
}

int TBE::PaymentDocumentKind() const
{
    // a receipt booked as its supplier's invoice is paid as one
    return Nature == 4 ? 4 : Data->BE->FieldByName(QStringLiteral("DETTE"))->AsInteger() == 1 ? 3 : 2;
}

qint64 TBE::PaymentDocumentKey() const
{
    return Data->HasDocument() ? Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger() : 0;
}

double TBE::PaymentAmount() const
{
    return Data->HasDocument() ? Data->BE->FieldByName(QStringLiteral("TTC"))->AsFloat() : 0;
}

void TBE::PaymentsChanged()
{
    // what is owed to the supplier
    m_balance.reset();
    showReferences();
}

bool TBE::ShowPayments()
{
    return PurchaseForms::ShowDocumentPayments(Mvt, this, Data->BE, PaymentDocumentKind(), "TTC");
}

void TBE::HeaderDiscount()
{
    TDataSet *H = Data->BE;
    if (!Data->HasDocument() || H->FieldByName(QStringLiteral("MHT"))->AsFloat() == 0)
        return;
    Data->CanBE();
    PostHeader();
    double value = H->FieldByName(QStringLiteral("REMISE"))->AsFloat();
    if (!AskNumber(QStringLiteral("Valeur de la remise"), value, true))
        return;
    if (Data->ApplyHeaderDiscount(value, TypedDocumentNumber(), Nature))
        ScrollBR();
}

void TBE::Stamp()
{
    TDataSet *H = Data->BE;
    if (!Data->HasDocument())
        return;
    if (Nature == 0 && H->FieldByName(QStringLiteral("DETTE"))->AsInteger() != 1)
        return;
    double value = H->FieldByName(QStringLiteral("TIMBRE"))->AsFloat();
    if (!AskNumber(QStringLiteral("Valeur du timbre"), value, true))
        return;
    if (Data->SetStamp(value, TypedDocumentNumber(), Nature))
        ScrollBR();
}

void TBE::ChangeSupplier()
{
    Data->CanBE();
    if (Data->HasRealLines() &&
        MsgDlg(QStringLiteral(
                   "Vous êtes sur le point de modifier le fournisseur de ce bon.\rÊtes vous sûr(e) de "
                   "vouloir continuer"),
               mtConfirmation, mbYes | mbNo) == 6)
        TiersCode->setEnabled(true);
}

void TBE::LivrerBCF()
{
    if (!BCF)
        return;
    // a lot-managed product taken without its lot: its lots are asked first, then the lines go
    if (TDM_BE::LotsRequired(Nature) && TDM_BE::FindLineWithoutLot(BCF->Details)) {
        Data->CanBE();
        DividePicked(BCF, [this] { LivrerBCF(); });
        return;
    }
    const bool ttc = TTCHT->isChecked();
    TTCHT->setChecked(false);
    struct Restore {
        QCheckBox *Box;
        bool Was;
        ~Restore() { Box->setChecked(Was); }
    } restore{TTCHT, ttc};
    Data->DeliverOrderLines(BCF->Details, BCF->OpenCode(), Nature, TypedDocumentNumber());
    TheCode = -1;
    ScrollBR();
    BCF->ShowMe(Data->BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger());
}

void TBE::LivrerFacture()
{
    if (!CF)
        return;
    if (Nature == 0 && TDM_BE::FindLineWithoutLot(CF->Details)) {
        Data->CanBE();
        DividePicked(CF, [this] { LivrerFacture(); });
        return;
    }
    Data->TakeDocumentLines(CF->Details, CF->OpenCode(), CF->UseMult->isChecked(), Nature,
                            TypedDocumentNumber());
    TheCode = -1;
    ScrollBR();
    CF->FindData();
}

void TBE::DividePicked(TLinePicker *Picker, std::function<void()> Then)
{
    TDataSet *H = Data->BE;
    const bool current = H->Active() && (H->State() == dsInsert || !H->IsEmpty());
    if (!current || H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() == 0 ||
        !Picker->Details->Active() || Picker->Details->IsEmpty())
        return;
    const int product = Picker->Details->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (!IsLotManaged(product) || Picker->Details->FieldByName(QStringLiteral("LOT"))->AsInteger() != 0)
        return;
    QPointer<TLinePicker> picker(Picker);
    openLotWizard(product, [this, picker, product, Then](TFCumulLots *w) {
        Data->PrepareLots(w->Data->Cumul, product, 0);
        QList<QPair<int, double>> lots;
        TDataSet *S = Data->SelectedLots;
        for (S->First(); !S->Eof(); S->Next())
            if (S->FieldByName(QStringLiteral("Lot"))->AsInteger() != 0)
                lots << qMakePair(S->FieldByName(QStringLiteral("Lot"))->AsInteger(),
                                  S->FieldByName(QStringLiteral("QX"))->AsFloat());
        Data->PrepareLots(nullptr, 0, 0);
        if (picker && !lots.isEmpty()) {
            // the line's quantity goes to its lots: taken as well, it would enter a second
            // time without a lot
            TDM_BE::TakeNothingFrom(picker->Details);
            picker->AppendCopies(lots);
        }
        closeLotWizard([this, chosen = !lots.isEmpty(), Then] {
            if (!Then)
                return;
            if (!chosen)
                throw Exception(QStringLiteral("Veuillez choisir le ou les lots de cet article."));
            Then();
        });
    });
}
