/*
 * Drives a return or credit-note window over one TFDataRL frame, whose header rows (Data->RL) and
 * lines feed both a list page and a document page. Criteria go through FindCriteria() into the
 * header rows, ScrollRL() copies the current row into the edits, the edits write back through
 * editHeader(), and PostHeader() and ConfirmRL() hand header and line to the frame for storing.
 * m_busy is raised while code moves rows, tabs or edits itself, so that the handlers do not take
 * this for typing. CodeRL remembers whose lines are open; setting it to -1 makes the next
 * ScrollRL() that finds a document open them again. The first data is read when the window is
 * first shown, and a TRCVariant supplies what differs between the two windows.
 */
#include "sales/returns/TRC.h"
#include "sales/documents/PickerTools.h"
#include "sales/documents/ListCriteria.h"
#include "core/session/OptionNames.h"

#include "documents/editor/DocumentWidgets.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/editor/LineOperations.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/LineEntryRow.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/AffecterDD.h"
#include "sales/documents/SalesEditor.h"

#include <QSqlQuery>
#include "sales/documents/DocumentPieces.h"
#include "sales/documents/SalesLists.h"
#include "sales/documents/TrouveBL.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace SalesPieces;

namespace
{

TProGrid *Grid(QWidget *Parent, const char *Name, TDataSource *Source,
               std::initializer_list<GridColumn> Columns)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(U8(Name));
    g->setDataSource(Source);
    AddGridColumns(g, Columns);
    return g;
}

// The lines of a document, on the list page and on the document page.
const std::initializer_list<GridColumn> LineColumns = {
    {"REF", "Réf.", 100}, {"DESIGNATION", "Désignation", 260}, {"QTE", "Quantité", 80},
    {"PUHT", "PUHT", 90}, {"MPRIX", "Mult. Prix", 70},         {"TVA", "TVA", 50},
    {"PMP", "PMP", 80},   {"MHT", "Montant HT", 100},          {"eLot", "N° de lot", 90}};

// Each field is searched from the last column down because Delete() shifts the following columns;
// counting up would step over the column after a deleted one. A field without a column is simply
// passed over.
void RemoveColumns(TProGrid *G, std::initializer_list<const char *> Fields)
{
    for (const char *f : Fields)
        for (int i = G->Columns().Count() - 1; i >= 0; --i)
            if (G->Columns()[i]->FieldName() == U8(f))
                G->Columns().Delete(i);
}

} // namespace

// The frame is created in the call to the other constructor because the base class needs its data
// sources before any member of this window exists.
TRC::TRC(const TRCVariant &Variant, QWidget *parent) : TRC(Variant, new TFDataRL(Variant.Tag), parent) {}

// The base is initialised before the members, so its settings are read from the Frame parameter;
// Data is not set yet at that point.
TRC::TRC(const TRCVariant &Variant, TFDataRL *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = U8(Variant.Caption),
                       .NavigatorCaption = U8(Variant.Caption),
                       .Header = Frame->dsRL,
                       .Lines = Frame->dsDetailsRL,
                       .Produits = Frame->Produits},
                      parent),
      V(Variant), Data(Frame)
{
    // The frame was created without a parent, as the window did not exist yet. From here the
    // window owns it and Qt deletes it along with the other children.
    Data->setParent(this);
    SQLFile = ExeFolder + QStringLiteral("LocateQueries/") + U8(V.ListTemplate);
    // The credit-note kinds.
    Data->TRL->AppendRecord({10, QStringLiteral("Retour de marchandises")});
    // Both kinds must be in the table before buildDocument() runs, as it copies the rows into the
    // eRL box.
    Data->TRL->AppendRecord({11, QStringLiteral("Avoir complémentaire /financier")});

    // The order of the pages matters: the list becomes index 0 and the document index 1, the index
    // that DoNew() and ShowFirstPage() select.
    Pages->setObjectName(QStringLiteral("MP"));
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    layout()->setContentsMargins(0, 0, 0, 0);
    // Comes after buildDocument(), because the product window and its grid belong to the entry row
    // that is set up there.
    buildProductList();
    // The list page shows the documents' own columns: the products and the shared lists of the
    // entry row serve the document page, read when it is first shown.
    SharedListsWithDocumentPage();

    // Scrolls caused by the window's own work are skipped: PrepareData() and DoNew(), for
    // instance, end with one ScrollRL() of their own once the row is complete.
    Navigator->OnScroll = [this](QObject *) {
        if (!m_busy)
            Guarded([this] { ScrollRL(); });
    };

    m_criteria = NewListCriteria(this, {"CLIENT", "PRODUIT", "CX", "CB", "UID", "FCX", "ACX", "DCX", "RCX"});

    // The entry edits lie over the current line, so they have to be placed and filled again each
    // time the line changes. ConfirmRL() holds this back while it moves and then does it once
    // itself.
    Data->DetailsRL->AfterScroll = [this](TDataSet *) {
        if (!m_busy)
            Guarded([this] { placeLineEditors(); });
    };
    // The loop reaches only the widgets that exist at this moment, so it has to stay after the
    // build methods.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Waits for the first show, so building the window reads no list. The columns are trimmed
    // before PrepareData() brings in the first rows.
    RunOnFirstShow(this, [this] {
        TDM::ApplyFormLookOnce(this);
        Data->WirePostingHandlers();
        if (!CanSeeCosts())
            RemoveColumns(dbProd, {"CMUP"});
        // This mode shows no prices in the entry grid: the totals go with the price columns, and
        // placeLineEditors() keeps PUEdit hidden on the same test.
        if (IsTG2()) {
            FooterRL->hide();
            RemoveColumns(GRL, {"TVA", "PUHT", "MPRIX"});
        }
        ShowList();
        PrepareData();
        NavigatorLoaded();
    });
    // The date limits and the starting criteria come from the fiscal year, so following it means
    // the same full preparation as on the first show.
    FollowFiscalYear(this, [this] { PrepareData(); });
}

// The frame is a child object and is deleted only after this body, when the TRC part of the window
// is already gone. A scroll raised by the lines then would call placeLineEditors() on a destroyed
// window, so the handler is taken off first.
TRC::~TRC()
{
    Data->DetailsRL->AfterScroll = nullptr;
}

// Stores one criterion and runs the search again at once. An invalid Value empties the criterion.
// As long as the criteria have no row, which is the case until PrepareData() starts them, a change
// is ignored; the date edits may therefore move earlier without starting a search.
void TRC::criterionChanged(const char *Field, const QVariant &Value)
{
    if (!m_criteria->Active() || m_criteria->IsEmpty())
        return;
    m_criteria->Edit();
    F(m_criteria, Field)->setValue(Value);
    m_criteria->Post();
    FindCriteria();
}

QWidget *TRC::buildList()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("N° du document :")));
    eNUMERO = new QLineEdit(page);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eNUMERO->setMaximumWidth(80);
    panel->addWidget(eNUMERO);
    panel->addWidget(new QLabel(QStringLiteral("Date du document comprise entre le :")));
    eDebut = new QDateEdit(page);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    panel->addWidget(eDebut);
    panel->addWidget(new QLabel(QStringLiteral("et le :")));
    eFin = new QDateEdit(page);
    eFin->setObjectName(QStringLiteral("eFin"));
    panel->addWidget(eFin);
    panel->addWidget(new QLabel(QStringLiteral("Client ")));
    // Both criteria rerun the search; the boxes of each name the customer or the product the
    // other chose.
    ePrincipal = SalesLists::CriterionEdits(
        page, panel,
        {"CLIENTS", "PRINCIPAL", "RSOUNOM", "ePrincipal", "eDenomination", "Tous (Toutes)",
         [](const QString &Typed, bool ByName) {
             return TDocumentListCriteria::FindCustomer(Typed, "0, 1", ByName);
         }},
        [this](int Client) { criterionChanged("CLIENT", Client ? QVariant(Client) : QVariant()); },
        &eDenomination);
    // Code 0 means that nothing is chosen. Here as for the customer it is turned into an invalid
    // variant, so the search drops the criterion and does not look for a product numbered 0.
    eProduit = SalesLists::ProductCriterion(
        page, panel,
        [this](int Product) { criterionChanged("PRODUIT", Product ? QVariant(Product) : QVariant()); },
        &eProduitD);
    panel->addStretch();
    v->addLayout(panel);
    auto *split = new QSplitter(Qt::Vertical, page);
    UDetails = Grid(split, "UDetails", Data->dsRL,
                    {{"PRINTED", " ", 24},
                     {"NUMERO", "N°", 80},
                     {"Dénomination", "Client", 240},
                     {"OPDATE", "Date", 90},
                     {"TTC", "Total TTC", 100},
                     {"EstablishedBy", "Etabli par", 120},
                     {"DT", "Date et heure", 130}});
    // Shares its source with the GRL grid of the document page, so both show the lines that
    // ScrollRL() opened last.
    Grid(split, "LinesList", Data->dsDetailsRL, LineColumns);
    SalesLists::ShowPrintedMark(UDetails, Data->RL);
    v->addWidget(split, 1);

    UDetails->OnDblClick = [this](QObject *) { Guarded([this] { EditData(); }); };
    SortByNumberOrDate(UDetails, Data->RL);
    // Searches only the rows already loaded: a number outside the current dates or criteria is not
    // found. Text that is not a number counts as 0.
    connect(eNUMERO, &QLineEdit::returnPressed, this, GuardSlot([this] {
                if (Data->RL->Active())
                    Data->RL->Locate(QStringLiteral("NUMERO"), eNUMERO->text().trimmed().toInt());
            }));
    connect(eDebut, &QDateEdit::dateChanged, this,
            GuardSlot([this](const QDate &d) { criterionChanged("DEBUT", d); }));
    connect(eFin, &QDateEdit::dateChanged, this,
            GuardSlot([this](const QDate &d) { criterionChanged("FIN", d); }));
    return page;
}

// Builds the header row above the Corps tabs: the lines at index 0, then the page for adding
// lines, then the disbursements if the variant has them. Index 0 must remain the lines page, since
// the code returns to it by number.
QWidget *TRC::buildDocument()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    AddCaptioned(header, U8(V.NumberLabel), NumberEdit(page));
    eCODE->setMaximumWidth(80);
    AddCaptioned(header, QStringLiteral("Date :"), DateEdit(page));
    eDate->setObjectName(QStringLiteral("DateRL"));
    const TCustomerFields customer = AddCustomerFields(page, header);
    rxClient = customer.Customer;
    CustomerName = customer.CustomerName;
    // One field, CMP, serves both variants: a credit note chooses 10 or 11 in a box, a return
    // stores 1 or 0 from a check box. Only one of eRL and eNature is created, so code using them
    // tests the pointer first.
    if (Data->IsCreditNote()) {
        eRL = new QComboBox(page);
        eRL->setObjectName(QStringLiteral("eRL"));
        for (Data->TRL->First(); !Data->TRL->Eof(); Data->TRL->Next())
            eRL->addItem(F(Data->TRL, "LIBELLE")->AsString(), F(Data->TRL, "CODE")->AsInteger());
        header->addWidget(eRL);
        // Connected after the box is filled, because adding the first item already changes the
        // current index. The value written is the CODE kept as item data, not the position in the
        // box.
        connect(eRL, &QComboBox::currentIndexChanged, this,
                GuardSlot([this](int) { editHeader("CMP", eRL->currentData()); }));
    } else {
        eNature = new QCheckBox(QStringLiteral("Comptabiliser"), page);
        eNature->setObjectName(QStringLiteral("eNature"));
        header->addWidget(eNature);
        connect(eNature, &QCheckBox::toggled, this,
                GuardSlot([this](bool on) { editHeader("CMP", on ? 1 : 0); }));
    }
    InfosComp = new QLineEdit(page);
    InfosComp->setObjectName(QStringLiteral("InfosComp"));
    InfosComp->setMaxLength(100);
    InfosComp->setPlaceholderText(QStringLiteral("Informations"));
    header->addWidget(InfosComp, 1);
    v->addLayout(header);

    Corps = new QTabWidget(page);
    Corps->setObjectName(QStringLiteral("Corps"));
    auto *linesPage = new QWidget;
    linesPage->setObjectName(QStringLiteral("LinesPage"));
    auto *lv = new QVBoxLayout(linesPage);
    GRL = Grid(linesPage, "GRL", Data->dsDetailsRL, LineColumns);
    lv->addWidget(GRL, 1);
    // The document editors' entry row: its keys, its editors over their columns and the
    // product list floating under the row; a return confirms its line its own way.
    LineEntry(GRL, rxRef, QStringLiteral("rxRef"), rxD, QStringLiteral("rxD"), QStringLiteral("DESIGNATION"));
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHT"), TLineEntry::Value);
    ePMP = Row->AddValue(QStringLiteral("ePMP"), QStringLiteral("PMP"), TLineEntry::Value);
    // A return offers the shared delete of a line, on the line.
    OfferLineOperations(Data, TLineOperations::Delete);
    // Deleting a line can alter the totals and may leave the document without lines, which frees
    // the customer again; ScrollRL() refreshes both.
    Operations->Changed = [this] { ScrollRL(); };
    // Hidden until placeLineEditors() knows the current line and which of its values may be typed.
    for (QWidget *w : std::initializer_list<QWidget *>{QteEdit, PUEdit, ePMP})
        w->hide();
    Row->OnProductClicked = [this] { ChooseProduct(); };

    FooterRL = new QWidget(linesPage);
    FooterRL->setObjectName(QStringLiteral("FooterRL"));
    auto *fl = new QHBoxLayout(FooterRL);
    const char *totals[][2] = {{"EstablishedBy", "Etabli par"},
                               {"MHT", "Total HT"},
                               {"REMISE", "Remise"},
                               {"TIC", "TIC/ Timbre VN"},
                               {"TVA", "TVA"},
                               {"DEBOURS", "Débours"},
                               {"TTC", "Total TTC"}};
    // Each label carries its field name in the "field" property, from which showTotals() fills it.
    // The count must agree with the rows of the table above and with the size of m_totals.
    for (int i = 0; i < 7; ++i) {
        fl->addWidget(new QLabel(U8(totals[i][1])));
        m_totals[i] = new QLabel(FooterRL);
        m_totals[i]->setObjectName(QStringLiteral("Total") + U8(totals[i][0]));
        m_totals[i]->setProperty("field", U8(totals[i][0]));
        m_totals[i]->setMinimumWidth(70);
        fl->addWidget(m_totals[i]);
    }
    NoTva = new QCheckBox(QStringLiteral("Exon. TVA"), FooterRL);
    NoTva->setObjectName(QStringLiteral("NOTVA"));
    fl->addWidget(NoTva);
    lv->addWidget(FooterRL);
    // On a stored document the change is posted at once and the totals are shown from the posted
    // header. A new document is in dsInsert, so it only keeps the value until something posts it.
    // When ScrollRL() sets the box, m_busy makes both steps do nothing.
    connect(NoTva, &QCheckBox::toggled, this, GuardSlot([this](bool on) {
                editHeader("NOTVA", on ? 1 : 0);
                if (!m_busy && Data->RL->State() == dsEdit) {
                    PostHeader();
                    showTotals();
                }
            }));
    Corps->addTab(linesPage, U8(V.LinesPage));

    // Holds only the button at first; corpsChanging() puts the picker above it when the page is
    // opened.
    LesBL = new QWidget;
    LesBL->setObjectName(QStringLiteral("LesBL"));
    auto *bv = new QVBoxLayout(LesBL);
    FacturerBon = new QPushButton(QStringLiteral("Valider la séléction"), LesBL);
    FacturerBon->setObjectName(QStringLiteral("FacturerBon"));
    bv->addStretch();
    bv->addWidget(FacturerBon, 0, Qt::AlignRight);
    Corps->addTab(LesBL, QStringLiteral("Ajouter des lignes"));
    if (V.Disbursements) {
        DeboursPage = new TAffecterDDF(Data->Debours, Data->BEC, QStringLiteral("RL"), QStringLiteral("RL"));
        DeboursPage->setObjectName(QStringLiteral("Debours"));
        Corps->addTab(DeboursPage, QStringLiteral("Débours"));
    }
    v->addWidget(Corps, 1);

    TakeEnter(rxClient, [this] { customerEntered(); });
    connect(InfosComp, &QLineEdit::editingFinished, this, GuardSlot([this] { takeInfos(); }));
    // The tab has already changed when this signal arrives, so a refusal has to switch it back.
    // Going from 0 to 1 without a customer, corpsChanging() restores m_page to 0 and throws, and
    // the tab returns to 0; m_busy keeps that second change from being checked as well.
    connect(Corps, &QTabWidget::currentChanged, this, [this](int Index) {
        if (m_busy)
            return;
        if (!Guarded([this, Index] { corpsChanging(Index); })) {
            // A page the document may not reach yet: back to where the operator was.
            m_busy = true;
            Corps->setCurrentIndex(m_page);
            m_busy = false;
        }
    });
    connect(FacturerBon, &QPushButton::clicked, this, GuardSlot([this] { FacturerBonClick(); }));
    return page;
}

void TRC::buildProductList()
{
    VueProduit = Row->ProductWindow;
    VueProduit->setToolTip(
        QStringLiteral("Dans cet onglet , vous retrouverez la liste de tous vos produits, \r\nil "
                       "vous suffit de double-cliquer dessus pour sélectionner un article"));
    VueProduit->resize(700, 220);
    dbProd = Row->ProductList;
    dbProd->setDataSource(Data->dsProduits);
    AddGridColumns(dbProd, {{"REF", "Réf.", 100},
                            {"D", "Désignation", 260},
                            {"STOCK", "Stock", 70},
                            {"CMUP", "PMP", 70},
                            {"DISPONIBLE", "Disponible", 80},
                            {"MQX", "Qté. Cond.", 70}});
    // An empty stock shows silver, a negative one green, so the operator sees at a glance
    // what he takes back.
    dbProd->OnDraw = [this](QObject *, const QRect &Rect, int, TFieldColumn *Column, TPaintState State,
                            QPainter &Canvas) {
        // Other columns, and cells in a special state such as selected, keep the grid's own
        // drawing.
        if (!Column || Column->FieldName() != QLatin1String("STOCK") || State != psNone)
            return;
        // The value comes from the current record of the products, not from a row argument. With 5
        // the method returns and the grid draws; 0 and -3 are painted here.
        const double stock = F(Data->Produits, "STOCK")->AsFloat();
        if (stock > 0)
            return;
        Column->LockDrawing = true;
        Canvas.fillRect(Rect, stock == 0 ? QColor(Qt::lightGray) : QColor(Qt::green));
        Canvas.setPen(stock == 0 ? QColor(Qt::darkBlue) : QColor(Qt::black));
        Canvas.drawText(Rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                        F(Data->Produits, "STOCK")->DisplayText());
    };
}

// ---- List ------------------------------------------------------------------------------

void TRC::PrepareData()
{
    // Puts the window back to its starting state for the fiscal year: dates, tab, criteria, list
    // and lines.
    const QDate start = FiscalYearStart(), end = FiscalYearEnd();
    const QScopedValueRollback busy(m_busy, true);
    Data->RL->Close();
    for (QDateEdit *d : {eDebut, eFin, eDate})
        d->setDateRange(start, end);
    eDebut->setDate(start);
    eFin->setDate(end);
    // The tab handler does nothing while m_busy is set, so m_page has to be set by hand to stay in
    // step with the tab.
    Corps->setCurrentIndex(0);
    m_page = 0;
    StartListCriteria(m_criteria);
    // CX and CB replace the starting criteria only if the agent has a value for them; FCX, ACX and
    // DCX are copied even when null.
    if (DM && DM->Agents && DM->Agents->Active()) {
        for (const char *f : {"CX", "CB"})
            if (const QVariant v = DM->Agents->FieldByName(U8(f))->Value(); !v.isNull())
                F(m_criteria, f)->setValue(v);
        for (const char *f : {"FCX", "ACX", "DCX"})
            F(m_criteria, f)->setValue(DM->Agents->FieldByName(U8(f))->Value());
    }
    m_criteria->Post();
    FindCriteria();
    // Repeated here because FindCriteria() returns before its own reset when the criteria are not
    // ready.
    CodeRL = -1;
    // Lowered before the closing ScrollRL(). The rollback object still restores the value found on
    // entry, also when an exception leaves the method early.
    m_busy = false;
    ScrollRL();
}

void TRC::FindCriteria()
{
    if (!ListCriteriaReady(m_criteria))
        return;
    // The new list may land on the document that was current before; without the reset ScrollRL()
    // would see the same code and leave its lines as they are.
    CodeRL = -1;
    Data->ForgetNames();
    // By number: the list stands on its last row, the newest, read from the end.
    OpenTemplate(m_criteria, Data->RL, SQLFile, true);
}

// ---- Document ---------------------------------------------------------------------------

void TRC::DoNew()
{
    // Starts a document in memory; nothing is posted here. m_busy covers the change of tab, the
    // append and the first values, so that handlers do not see a half-filled row. The closing
    // ScrollRL() then shows the finished one.
    Pages->setCurrentIndex(1);
    m_busy = true;
    Corps->setCurrentIndex(0);
    m_page = 0;
    CodeRL = -1;
    // A row can be appended only to an open dataset, so a closed list is searched first.
    if (!Data->RL->Active())
        FindCriteria();
    Data->RL->Append();
    // The key is set before the row is stored, because ScrollRL() reads it at once to open the
    // document's lines.
    F(Data->RL, "CODE")->setAsInteger(RandomKey());
    F(Data->RL, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    F(Data->RL, "COMMERCIAL")->setAsInteger(UserCode);
    // A credit note starts as 10, goods returned. A return starts as 1 if the agent's TLIVRAISONS
    // is not 0, and as 0 otherwise, which includes having no agent row open. With 1 the eNature
    // box shows ticked.
    int kind = 10;
    if (!Data->IsCreditNote())
        kind = DM && DM->Agents && DM->Agents->Active()
                   ? (DM->Agents->FieldByName(QStringLiteral("TLIVRAISONS"))->AsInteger() != 0 ? 1 : 0)
                   : 0;
    F(Data->RL, "CMP")->setAsInteger(kind);
    for (const char *zero : {"NOTVA", "PRINTED", "MHT", "TVA", "REMISE", "TIC", "DEBOURS"})
        F(Data->RL, zero)->setAsInteger(0);
    m_busy = false;
    ScrollRL();
    // ScrollRL() leaves the number edit alone during an insert, so the proposed number is written
    // after it. It stays plain text, selected for overtyping, until posting reads it.
    eCODE->setText(QString::number(Data->NextRL()));
    eCODE->setEnabled(true);
    eCODE->setFocus();
    eCODE->selectAll();
}

// Single way for the header controls to write a field. It ignores changes made by ScrollRL()
// itself and puts a stored row into edit mode when needed. An empty dataset is accepted only
// during an insert, which is the first document of an empty list. The value stays unposted until
// PostHeader() runs.
void TRC::editHeader(const char *Field, const QVariant &Value)
{
    if (m_busy || !Data->RL->Active() || (Data->RL->IsEmpty() && Data->RL->State() != dsInsert))
        return;
    if (!Editing(Data->RL))
        Data->RL->Edit();
    F(Data->RL, Field)->setValue(Value);
}

// The number is not bound to a field: it is read from its edit and passed along at each post.
void TRC::PostHeader()
{
    Data->PostRL(TypedDocumentNumber());
}

// The comparison keeps a mere visit to the edit from putting the header into edit mode, which
// would cause a needless post later.
void TRC::takeInfos()
{
    if (Data->RL->Active() && F(Data->RL, "INFOS")->AsString() != InfosComp->text())
        editHeader("INFOS", InfosComp->text());
}

bool TRC::CanCloseTab()
{
    if (!TDocumentEditor::CanCloseTab())
        return false;
    // The bar's close button takes no focus: information still being typed has not left its
    // edit yet and would be lost with the tab.
    takeInfos();
    // Comes after takeInfos(), which may itself have started the edit. A new document is posted
    // only if it has lines; one without lines is left unposted and does not hold up the closing.
    if (Data->RL->State() == dsEdit || (Data->RL->State() == dsInsert && Data->HasLines()))
        PostHeader();
    return true;
}

void TRC::closeEvent(QCloseEvent *Event)
{
    if (Guarded([this] { CanCloseTab(); }))
        QWidget::closeEvent(Event);
    else
        Event->ignore();
}

void TRC::NumberConfirmed()
{
    if (!GoToTypedNumber(
            Data->RL, eCODE, [this] { PostHeader(); }, QStringLiteral("Recherche infructueuse.")))
        eDate->setFocus();
}

// Turns the typed customer code into the internal one the header stores. Only customers with FRCLT
// 0 or 1 are accepted. An empty edit changes nothing, and an unknown code throws before the header
// is touched, so the previous customer stays in it.
void TRC::customerEntered()
{
    const QString code = rxClient->text().trimmed();
    if (code.isEmpty())
        return;
    const QVariant client = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT CODE FROM CLIENTS WHERE (PRINCIPAL=?) AND (FRCLT IN (0, 1))"),
        {code});
    if (client.isNull())
        throw Exception(QStringLiteral("Client introuvable."));
    editHeader("CLIENT", client);
    CustomerName->setText(ThirdPartyName(client.toInt()));
    focusNextChild();
}

// Brings the whole document page in line with the current header row. Call it after anything that
// changes the row or its state. A closed dataset is ignored; an open but empty one clears the
// customer and the totals and disables the controls.
void TRC::ScrollRL()
{
    TDataSet *h = Data->RL;
    if (!h->Active())
        return;
    QScopedValueRollback busy(m_busy, true);
    const bool inserting = h->State() == dsInsert;
    const bool ready = inserting || !h->IsEmpty();
    const int code = ready ? F(h, "CODE")->AsInteger() : -1;
    // Lines are reopened only for another document or during an insert. Moving from code 512 to
    // 513 opens them; a second call on 513, after a post for example, keeps the lines and the
    // position in them.
    if (code != CodeRL || inserting) {
        CodeRL = code;
        Data->OpenRL();
    }
    // During an insert the edit holds a proposed or typed number that the row does not have yet;
    // writing the row's value would wipe it out.
    if (ready && !inserting)
        eCODE->setText(QString::number(F(h, "NUMERO")->AsInteger()));
    const auto [customerCode, customerName] =
        Data->CustomerCodeAndName(ready ? F(h, "CLIENT")->AsInteger() : 0);
    rxClient->setText(customerCode);
    CustomerName->setText(customerName);
    if (ready) {
        eDate->setDate(F(h, "OPDATE")->AsDateTime().date());
        InfosComp->setText(F(h, "INFOS")->AsString());
        NoTva->setChecked(F(h, "NOTVA")->AsInteger() == 1);
        if (eRL)
            eRL->setCurrentIndex(eRL->findData(F(h, "CMP")->AsInteger()));
        if (eNature)
            eNature->setChecked(F(h, "CMP")->AsInteger() == 1);
    }
    // The customer stays while the document has lines or vouchers.
    rxClient->setEnabled(ready && (inserting || !Data->HasLines()) && F(h, "DEBOURS")->AsFloat() == 0);
    // Corps is among them, so without a document neither lines nor the other tabs can be reached.
    for (QWidget *w : std::initializer_list<QWidget *>{eDate, InfosComp, Corps, eCODE})
        w->setEnabled(ready);
    if (eNature)
        eNature->setEnabled(ready);
    if (eRL)
        eRL->setEnabled(ready);
    // The filling is over. The rollback object still hands the caller its own value of m_busy on
    // return.
    m_busy = false;
    showTotals();
    placeLineEditors();
}

// Shows what the header row holds and adds up nothing itself, so a change to the lines appears
// only once the header carries the new sums.
void TRC::showTotals()
{
    const TDataSet *h = Data->RL;
    const bool ready = h->Active() && (!h->IsEmpty() || h->State() == dsInsert);
    for (QLabel *l : m_totals) {
        const QString field = l->property("field").toString();
        if (!ready)
            l->clear();
        else if (field == QLatin1String("EstablishedBy"))
            l->setText(h->FieldByName(field)->AsString());
        else
            l->setText(QLocale().toString(h->FieldByName(field)->AsFloat(), 'f', 2));
    }
}

// ---- Lines ------------------------------------------------------------------------------

void TRC::placeLineEditors()
{
    const TDataSet *l = Data->DetailsRL;
    const TDataSet *h = Data->RL;
    const bool any = l->Active() && !l->IsEmpty() && h->Active();
    const bool newDocument = h->State() == dsInsert && h->IsEmpty();
    // The placeholder is the line waiting for input: it has the reserved ID, and the search edits
    // are offered on it.
    const bool placeholder = any && F(l, "ID")->AsInteger() == TFDataRL::Placeholder;
    const bool fromSource = any && !placeholder && F(l, "BL")->AsInteger() != 0;
    // Must be read before the setVisible() calls below. Only the change from hidden to shown
    // empties the entry and moves the focus; a further call on the same waiting line keeps what
    // has been typed.
    const bool wasSearching = rxRef->isVisible();
    const bool searching = placeholder && !newDocument;
    Operations->LineShown();
    QteEdit->setVisible(any && !newDocument);
    rxRef->setVisible(searching);
    rxD->setVisible(searching);
    // A line whose BL is not 0 keeps its price and cost as they are, so neither edit is offered.
    // The cost is also withheld on a credit note of kind 11.
    PUEdit->setVisible(any && !IsTG2() && !fromSource);
    ePMP->setVisible(any && !fromSource && !(Data->IsCreditNote() && F(h, "CMP")->AsInteger() == 11));
    if (!searching)
        VueProduit->hide();
    Row->Overlay->Place();
    if (searching && !wasSearching) {
        clearEntry();
        (OptTypeGest[Gest::NewLineOnDesignation] ? static_cast<QWidget *>(rxD)
                                                 : static_cast<QWidget *>(rxRef))
            ->setFocus();
    } else if (any && !placeholder) {
        // Up to 12 significant digits without padding, so 2.5 is shown with one decimal and typing
        // starts from the value itself, not from a rounded one.
        QteEdit->setText(QLocale().toString(F(l, "QTE")->AsFloat(), 'g', 12));
        PUEdit->setText(QLocale().toString(F(l, "PUHT")->AsFloat(), 'g', 12));
        // A null cost is shown as empty, not as 0, because ConfirmRL() reports an empty edit to
        // the frame separately from a typed 0.
        ePMP->setText(F(l, "PMP")->IsNull() ? QString()
                                            : QLocale().toString(F(l, "PMP")->AsFloat(), 'g', 12));
    }
}

// Dropping m_product matters as much as the texts: a product left over would make ConfirmRL()
// treat the next line as one already searched.
void TRC::clearEntry()
{
    rxRef->ForceClear();
    rxD->ForceClear();
    m_product = 0;
    QteEdit->setText(QStringLiteral("0"));
    PUEdit->setText(QStringLiteral("0"));
    ePMP->setText(QStringLiteral("0"));
}

// Takes the product the list stands on. With 0 nothing was taken, and both the earlier choice and
// the focus stay as they were.
void TRC::ChooseProduct()
{
    const int product = TakeListedProduct(Data->Produits, rxRef, rxD, VueProduit);
    if (product == 0)
        return;
    m_product = product;
    QteEdit->setFocus();
    QteEdit->selectAll();
}

// Gathers what is typed into one TTypedLine, lets the frame check and store it, then moves by Pas
// lines. Returns false, without moving, if the line was not stored. The rules for a line are in
// the frame; this method reads the edits and shows the result.
bool TRC::ConfirmRL(int Pas)
{
    const auto typed = [](const QLineEdit *Edit, bool Shown) {
        TFDataRL::TTypedAmount a;
        a.Shown = Shown;
        a.Empty = Edit->text().trimmed().isEmpty();
        // Text that is no valid amount is passed on as a refusal, not thrown, so the frame
        // receives all three fields and can decide in its own order which one to report.
        try {
            a.Value = LineEditValue(Edit);
        } catch (const Exception &e) {
            a.Refusal = e.Message;
        }
        return a;
    };
    TFDataRL::TTypedLine t;
    t.Product = m_product;
    // Also true for text typed without choosing a product, so an untouched row can be told from an
    // unfinished search.
    t.Searched = !rxRef->text().trimmed().isEmpty() || !rxD->text().trimmed().isEmpty() || m_product != 0;
    t.Quantity = typed(QteEdit, true);
    // What the row shows, whether the window is on screen or not (a line left for another tab).
    t.Price = typed(PUEdit, PUEdit->isVisibleTo(this));
    t.Cost = typed(ePMP, ePMP->isVisibleTo(this));
    t.Numero = TypedDocumentNumber();
    // Read before storing, since the row may no longer be the placeholder afterwards.
    const bool placeholder = Data->IsNewLineRow();
    // The edits are read once, outside the lambda; a call of it adds only the answers given so
    // far.
    const TLineOutcome r = ConfirmTyped([&](const TLineAnswers &Answers) {
        t.Answers = Answers;
        return Data->ConfirmLine(t);
    });
    if (!r.stored()) {
        // A negative cost or no quantity: the frame says nothing, the beep does.
        if (r.Text.isEmpty() && (r.Focus == TLineField::Quantity || r.Focus == TLineField::Cost))
            QApplication::beep();
        return false;
    }
    TDataSet *l = Data->DetailsRL;
    // Records the document as the one whose lines are open, so the next ScrollRL() on it, if it is
    // not inserting, keeps them open and in place.
    if (r.What == TLineOutcome::Written) {
        CodeRL = F(Data->RL, "CODE")->AsInteger();
        showTotals();
    }
    m_busy = true;
    // Going forward from the placeholder stays put, ready for the next entry. With Pas 1 an
    // ordinary line moves to the next one; with Pas -1 both kinds move up. m_busy holds back the
    // scroll handler meanwhile.
    if (!(placeholder && Pas > 0))
        l->MoveBy(Pas);
    m_busy = false;
    // In this order: placeLineEditors() fills the edits from the line just reached, and clearing
    // afterwards would replace its values with zeros.
    clearEntry();
    placeLineEditors();
    if (rxRef->isVisible())
        (OptTypeGest[Gest::NewLineOnDesignation] ? static_cast<QWidget *>(rxD)
                                                 : static_cast<QWidget *>(rxRef))
            ->setFocus();
    else
        QteEdit->setFocus();
    return true;
}

// Tells which edit belongs to a field named in an outcome. Fields without an edit of their own
// here give null, so callers must allow for that.
QWidget *TRC::LineFieldEdit(TLineField Field) const
{
    switch (Field) {
    case TLineField::Header:
        return rxClient;
    case TLineField::Quantity:
        return QteEdit;
    case TLineField::Price:
        return PUEdit;
    case TLineField::Cost:
        return ePMP;
    default:
        return nullptr;
    }
}

// The quantity gets the focus even if the search found no product to take.
bool TRC::SearchEntered(QWidget *)
{
    ChooseProduct();
    FocusAndSelect(QteEdit);
    return false;
}

void TRC::ClearLine(QWidget *From)
{
    Row->HideProducts();
    clearEntry();
    // Comes after clearEntry(), which writes 0 into the cost. From the quantity the cost is left
    // empty instead, and ConfirmRL() then reports it as empty.
    if (From == QteEdit)
        ePMP->clear();
    FocusAndSelect(QteEdit);
}

void TRC::FacturerBonClick()
{
    // The picker exists only once its tab has been opened, and it may have no lines loaded.
    if (!FindBL || !FindBL->Lines->Active())
        return;
    const int written = Data->AddPickedLines(FindBL->Lines, FindBL->UseMult->isChecked());
    FindBL->Taken();
    if (written > 0) {
        // The document is still the same one, so without this reset ScrollRL() would not reopen
        // the lines and the added ones would not show.
        CodeRL = -1;
        ScrollRL();
    }
}

// Lets the operator change tab only with a customer chosen and the header posted, because the
// other pages work on that document and customer. This applies in every direction, including back
// to the lines. A refusal restores m_page and throws; the signal handler then turns the tab back.
void TRC::corpsChanging(int Index)
{
    const int leaving = m_page;
    m_page = Index;
    if (Index == leaving)
        return;
    const int client = Data->RL->Active() ? F(Data->RL, "CLIENT")->AsInteger() : 0;
    if (client == 0 || client == TFDataRL::Placeholder || !Data->PostRL(TypedDocumentNumber())) {
        m_page = leaving;
        throw Exception(QStringLiteral("La définition de l'entête est manquante"));
    }
    ScrollRL();
    QWidget *page = Corps->widget(Index);
    if (page == LesBL) {
        // The picker is rebuilt at each visit, so it starts afresh for the document's present
        // customer. Deleting a null pointer on the first visit does nothing.
        delete FindBL;
        FindBL = V.Picker(LesBL);
        qobject_cast<QVBoxLayout *>(LesBL->layout())->insertWidget(0, FindBL, 1);
        FindBL->ShowMe(0, F(Data->RL, "CLIENT")->AsInteger(), false);
    } else if (DeboursPage && page == DeboursPage) {
        DeboursPage->OpenDebours(Data->RL, 0);
    }
}

// ---- Navigator, printing, deletion --------------------------------------------------------

void TRC::NavigatorAction(int Index, bool &Continue)
{
    // The commands act from the lines page. m_busy bypasses corpsChanging(), which would post the
    // header or refuse the change; a new document without a customer could then not even be
    // cancelled.
    if (Corps->currentIndex() != 0) {
        m_busy = true;
        Corps->setCurrentIndex(0);
        m_page = 0;
        m_busy = false;
    }
    // Continue is set to false for the commands carried out here; other buttons leave it as it
    // came.
    switch (Index) {
    case dxInsert:
        Continue = false;
        DoNew();
        break;
    case dxDelete:
        Continue = false;
        deleteDocument();
        break;
    case dxEdit:
        Continue = false;
        EditData();
        break;
    case dxPost:
        Continue = false;
        PostHeader();
        ScrollRL();
        break;
    case dxSearch:
        Continue = false;
        ShowList();
        break;
    case dxPrint:
        Continue = false;
        printDocument();
        break;
    default:
        break;
    }
}

void TRC::deleteDocument()
{
    TDataSet *h = Data->RL;
    // A document not yet posted is merely cancelled, without a question, as nothing has been
    // stored under it.
    if (h->State() == dsInsert) {
        h->Cancel();
        CodeRL = -1;
        ScrollRL();
        return;
    }
    if (Data->DocumentCode() == 0)
        return;
    // Asked once: the document goes with its lines, or stays whole.
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de retour ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    Data->DeleteDocument();
    // Forces the lines to be opened again for whichever document is current after the deletion.
    CodeRL = -1;
    ScrollRL();
}

// Posts pending header changes first, so that the stored document includes them. In IsTG2() mode
// the variant's StockReports is used if it has one: TRLF then takes "RL/STOCK", while TAvoirsF has
// none and stays with "Avoirs". ScrollRL() afterwards shows the row as printing left it.
void TRC::printDocument()
{
    if (Editing(Data->RL))
        PostHeader();
    if (Data->DocumentCode() == 0)
        return;
    ::PrintDocument(Data->RL, U8(IsTG2() && V.StockReports ? V.StockReports : V.Reports),
                    QStringLiteral("RL"));
    ScrollRL();
}

void TRC::NavigatorExecute(int Index)
{
    Navigator->ChData(Index);
}

TDataSet *TRC::WindowDataSet(WindowData Role)
{
    // the products as the base hands them over: left unread while the list is shown
    return Role == WindowData::Produits ? TDocumentEditor::WindowDataSet(Role) : nullptr;
}

// The first page here is the document, index 1, not the list at index 0.
void TRC::ShowFirstPage()
{
    Pages->setCurrentIndex(1);
}

// ---- Keys ---------------------------------------------------------------------------------

bool TRC::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only key presses go through the navigator and the base editor's filter; other events pass
    // straight to QWidget.
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    // A key whose action raised was answered: the controls around it must not run it again.
    bool taken = false;
    if (!Guarded([&] { taken = RunNavigatorKeyAlone(key); }))
        return true;
    // A key the navigator has taken stops here. The others go on to the base editor's own key
    // handling.
    return taken || TDocumentEditor::eventFilter(Watched, Event);
}

// ---- Variants -------------------------------------------------------------------------------

const TRCVariant TRLF::Variant = {
    .Tag = 0,
    .Caption = "Bon de réintégration",
    .NumberLabel = "Bon N° :",
    .LinesPage = "Détails du retour",
    .ListTemplate = "RL.sql",
    .Reports = "RL",
    .StockReports = "RL/STOCK",
    .Disbursements = false,
    .Picker = [](QWidget *Parent) -> TFTrouveBL * { return new TBL_To_RL(Parent); },
};

// The null StockReports makes printDocument() use Reports in either mode, and Disbursements adds
// the third tab. Designated initialisers must follow the order in which the struct declares its
// fields.
const TRCVariant TAvoirsF::Variant = {
    .Tag = 1,
    .Caption = "Facture d'avoir",
    .NumberLabel = "Avoir n°",
    .LinesPage = "Détails de l'avoir",
    .ListTemplate = "Avoirs.sql",
    .Reports = "Avoirs",
    .StockReports = nullptr,
    .Disbursements = true,
    .Picker = [](QWidget *Parent) -> TFTrouveBL * { return new TFacture_To_Avoir(Parent); },
};

// Variant is a static member, so it can be passed to the base before this object is constructed.
TRLF::TRLF(QWidget *parent) : TRC(Variant, parent)
{
    setObjectName(QStringLiteral("RLF"));
}

TAvoirsF::TAvoirsF(QWidget *parent) : TRC(Variant, parent)
{
    setObjectName(QStringLiteral("AvoirsF"));
}
