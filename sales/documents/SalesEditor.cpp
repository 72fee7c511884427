/*
 * Runs the window shared by the sales documents: a list page, a document page with header, line
 * grid and totals, and a row of edits laid over the current line. The frame, m_data, holds the
 * datasets and the rules; the editor turns keys and clicks into calls on it and shows what the
 * datasets then hold. Moving to a document ends in ScrollDocument, which reads the lines again
 * when the key differs from m_theCode and finishes with showTotals and scrollLines. m_scrolling is
 * on while the code itself fills controls or moves datasets, so that their signals do not write
 * back. A typed line goes from ChooseProduct and proposePrice through the edits to ConfirmLine,
 * which hands a TTypedLine to the frame.
 */
#include "sales/documents/SalesEditor.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/editor/LineOperations.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/LineEntryRow.h"
#include "core/datamodule/QueriesXI.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/FirstShow.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/AffecterDD.h"
#include "sales/documents/PFX_Select.h"
#include "sales/documents/SalesPricing.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Field names may hold accents or signs ("N°"), so the literal is decoded as UTF-8 before the
// lookup. Where a column may be missing, the code uses FindField and tests the pointer instead.
TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

QString U8(const char *Text)
{
    return QString::fromUtf8(Text);
}

// The list's columns when the editor's elements give none of their own. The entry with a null
// Field ends the table: buildListPage walks up to it, so it must stay last.
const GridColumn DeliveryListColumns[] = {{"BE", "Bon d'enlèvement", 90},   {"N°", "N°", 90},
                                          {"OPDATE", "Date", 90},           {"Dénomintation", "Client", 220},
                                          {"TotalTTC", "Total TTC", 100},   {"CHAUFFEUR", "Chauffeur", 110},
                                          {"MATRICULE", "Matricule", 90},   {"DT", "Date et heure", 130},
                                          {"EtabliPar", "Etabli par", 110}, {nullptr, nullptr, 0}};

// Tested before Edit(), so that a document already being edited or inserted is not opened a second
// time.
bool Editing(const TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

} // namespace

// A value takes one layout item per non-null widget plus one for the gap, and the index returned
// stands after that gap: two widgets put at 0 take 0 and 1, the gap takes 2, and 3 is returned.
// AddEtabliPar counts on the gap, and the search for the caption of the total with tax counts on
// the widgets being side by side.
int PutRowValue(QBoxLayout *Row, int At, std::initializer_list<QWidget *> Widgets)
{
    for (QWidget *w : Widgets)
        if (w)
            Row->insertWidget(At++, w);
    Row->insertSpacing(At++, 18);
    return At;
}

TCustomerFields AddCustomerFields(QWidget *Parent, QBoxLayout *Row, const char *Caption)
{
    TCustomerFields s;
    auto *customerLabel = new QLabel(QString::fromUtf8(Caption), Parent);
    Row->addWidget(customerLabel);
    s.Customer = new QLineEdit(Parent);
    s.Customer->setObjectName(QStringLiteral("rxClient"));
    // Alt and the caption's marked letter reach the customer's code.
    customerLabel->setBuddy(s.Customer);
    s.Customer->setMaximumWidth(110);
    Row->addWidget(s.Customer);
    s.CustomerName = new QLabel(Parent);
    s.CustomerName->setObjectName(QStringLiteral("CustomerName"));
    s.CustomerName->setMinimumWidth(200);
    Row->addWidget(s.CustomerName);
    return s;
}

// The base class needs the frame's data sources before this body runs, so the frame arrives
// already built; setParent then makes the editor its owner. The build calls depend on their order:
// buildDocumentPage sets up the line entry row and rxRef, which buildProductWindow takes up.
TSalesEditor::TSalesEditor(const TSalesEditorElements &Elements, TSalesDocumentData *Data, QWidget *parent)
    : TDocumentEditor({.Caption = U8(Elements.Caption),
                       .NavigatorCaption = U8(Elements.NavigatorCaption),
                       .Header = Data->dsHeader,
                       .Lines = Data->dsLines,
                       .Produits = Data->Produits},
                      parent),
      E(Elements), m_data(Data)
{
    m_data->setParent(this);
    m_data->setObjectName(QStringLiteral("Data"));

    // The document and its payments tab ("Règlements", shown where the editor attaches it).
    Pages->setObjectName(QStringLiteral("MP"));
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Pages"));
    auto *sheet = new QWidget(Tabs);
    sheet->setObjectName(QStringLiteral("TabSheet5"));
    // Tabs first takes the place of Pages in the window's layout, and Pages then moves into the
    // first tab's sheet, so the list and the document page stand one level deeper than the base
    // class put them.
    layout()->replaceWidget(Pages, Tabs);
    layout()->setContentsMargins(0, 0, 0, 0);
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(Pages);
    Tabs->addTab(sheet, U8(E.FirstPage));
    TBMvt = new QWidget(Tabs);
    TBMvt->setObjectName(QStringLiteral("TBMvt"));
    Tabs->addTab(TBMvt, QStringLiteral("Règlements"));
    // F7 in FormKey tests the visibility of tab 1 before turning to it, so the payments tab must
    // keep that index.
    Tabs->setTabVisible(1, false);

    buildListPage();
    buildDocumentPage();
    buildProductWindow();
    // The list page shows the documents' own columns: the customers, tariffs, lots and
    // other lists serve the document page.
    SharedListsWithDocumentPage();

    Navigator->setVisibleBtns(
        {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel, dxSearch, dxPrint});
    // While the code moves the header itself it shows the result once at the end; reacting here as
    // well would read the lines of documents merely passed over.
    Navigator->OnScroll = [this](QObject *) {
        if (!m_scrolling)
            Guarded([this] { ScrollDocument(); });
    };

    // A dataset of one row holding the list's criteria. PrepareData creates and fills it, and
    // FindCriteria gives it to the list's query template.
    m_criteria = new TqoDataSet(this);
    m_criteria->setObjectName(QStringLiteral("Criteria"));
    for (const char *name : {"CLIENT", "PRODUIT", "CX", "DCX", "FCX", "ACX", "CB", "UID"})
        m_criteria->FieldDefs().append(TFieldDef(U8(name), ftInteger));
    m_criteria->FieldDefs().append(TFieldDef(QStringLiteral("DEBUT"), ftDate));
    m_criteria->FieldDefs().append(TFieldDef(QStringLiteral("FIN"), ftDate));

    if (E.ReadFromEnd)
        m_data->Header->setPacketRecords(100);
    // Opening the lines in ScrollDocument moves their cursor with m_scrolling on; the line editors
    // are then placed once, by the scrollLines at its end.
    m_data->Lines->AfterScroll = [this](TDataSet *) {
        if (!m_scrolling)
            Guarded([this] { scrollLines(); });
    };
    // Comes last because the filter goes on the widgets that exist at this moment. One created
    // later has to be hooked on its own, as AddLineEditor does.
    hookKeys(this);
}

TSalesEditor::~TSalesEditor()
{
    // The handler captures this editor, while the frame, its child, is destroyed after this body
    // has run. Without the reset, a scroll of the lines during that time would call into an editor
    // already partly gone.
    if (m_data && m_data->Lines)
        m_data->Lines->AfterScroll = nullptr;
}

// The criteria row goes above what ListPage built, and its panel and layout are kept in m_rows so
// that AddDateCriteria can add to them later.
void TSalesEditor::buildListPage()
{
    QList<GridColumn> documents;
    for (const GridColumn *c = E.ListColumns ? E.ListColumns : DeliveryListColumns; c->Field; ++c)
        documents.append(*c);
    QWidget *page = ListPage(QString(), Grille, documents,
                             {{"REF", "Réf.", 90},
                              {"D", "Désignation", 260},
                              {"QTE", "Quantité", 80},
                              {"PUHT", "P.U.H.T", 90},
                              {"TVA", "TVA", 60},
                              {"MHT", "Montant H.T", 100},
                              {"REMISE", "Remise", 70}});
    auto *v = qobject_cast<QVBoxLayout *>(page->layout());
    auto *selection = new QWidget(page);
    selection->setObjectName(QStringLiteral("SelectionPanel"));
    auto *h = new QHBoxLayout(selection);
    h->addWidget(new QLabel(U8(E.NumberCriterion)));
    eNUMERO = new QLineEdit(selection);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    h->addWidget(eNUMERO);
    h->addStretch();
    v->insertWidget(0, selection);
    m_rows.Selection = selection;
    m_rows.SelectionRow = h;
    Pages->addWidget(page);
    Grille->OnDblClick = [this](QObject *) { DoEdit(); };
    connect(eNUMERO, &QLineEdit::returnPressed, this, GuardSlot([this] {
                bool ok = false;
                const int n = eNUMERO->text().trimmed().toInt(&ok);
                // Text that is not a whole number is ignored, and the search stays among the rows
                // of the header dataset. Unlike ValiderNumero, a number not found raises nothing
                // here.
                if (ok)
                    m_data->Header->Locate(QStringLiteral("NUMERO"), n);
            }));
}

// Builds the page from top to bottom: header row, the Corps tabs with the line grid and its tools,
// then the footer. The boxes are also set by ScrollDocument when it shows a document, so the slots
// that write to the header return at once while m_scrolling is on.
void TSalesEditor::buildDocumentPage()
{
    auto *page = new QWidget(Pages);
    auto *v = new QVBoxLayout(page);
    auto *entete = new QWidget(page);
    entete->setObjectName(QStringLiteral("Entete"));
    auto *h = new QHBoxLayout(entete);
    AddCaptioned(h, QStringLiteral("N° :"), NumberEdit(entete));
    AddCaptioned(h, QStringLiteral("Date :"), DateEdit(entete));
    eDate->setObjectName(QStringLiteral("DateBL"));
    const TCustomerFields customer = AddCustomerFields(entete, h, E.CustomerCaption);
    rxClient = customer.Customer;
    CustomerName = customer.CustomerName;
    SortieDetail = new QCheckBox(QStringLiteral("Vente en détail"), entete);
    SortieDetail->setObjectName(QStringLiteral("SortieDetail"));
    h->addWidget(SortieDetail);
    SortieDetail->setVisible(E.RetailBox);
    if (E.NatureChoice) {
        NatureFacture = new QComboBox(entete);
        NatureFacture->setObjectName(QStringLiteral("NatureFacture"));
        const char *natures[] = {"BL-Facture", "Facture complémentaire", "Facture précédant la livraison",
                                 "Facture établie à partir de BL"};
        // The value stored in DETAIL is the item's data, not its index: 7 for the first choice up
        // to 10 for the last. ScrollDocument finds the item again by that data and treats 10 as an
        // invoice made from delivery notes.
        for (int n = 0; n < 4; ++n)
            NatureFacture->addItem(U8(natures[n]), 7 + n);
        h->addWidget(NatureFacture);
        connect(NatureFacture, &QComboBox::currentIndexChanged, this, GuardSlot([this](int) {
                    if (m_scrolling || !IsReady())
                        return;
                    TDataSet *hd = m_data->Header;
                    if (!Editing(hd))
                        hd->Edit();
                    F(hd, "DETAIL")->setAsInteger(NatureFacture->currentData().toInt());
                    // The document's key has not changed, so ScrollDocument would keep the lines
                    // as they are. The reset makes it open them again, because the filter on the
                    // entry row depends on the nature just chosen.
                    m_theCode = -1;
                    // The operator walking the natures with the arrows stays on the list: the
                    // document shown again would send the keyboard to the line entry.
                    const bool picking = NatureFacture->hasFocus();
                    ScrollDocument();
                    if (picking && !NatureFacture->hasFocus())
                        NatureFacture->setFocus(Qt::OtherFocusReason);
                }));
    }
    Multiplicateurs = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), entete);
    Multiplicateurs->setObjectName(QStringLiteral("Multiplicateurs"));
    Multiplicateurs->setChecked(true);
    h->addWidget(Multiplicateurs);
    h->addStretch();
    v->addWidget(entete);
    m_rows.Header = entete;
    m_rows.HeaderRow = h;
    m_rows.Page = v;

    Corps = new QTabWidget(page);
    Corps->setObjectName(U8(E.BodyPages));
    auto *body = new QWidget(Corps);
    body->setObjectName(QStringLiteral("BLTab"));
    auto *bv = new QVBoxLayout(body);
    auto *tools = new QHBoxLayout;
    m_lineTools = tools;
    // The box starts unchecked, so with an HtCaption it starts with that text and the slot below
    // swaps it at each toggle. Without one, TtcCaption stays whatever the state.
    TTCHT = new QCheckBox(U8(E.HtCaption ? E.HtCaption : E.TtcCaption), body);
    TTCHT->setObjectName(QStringLiteral("TTCHT"));
    // The caption says how prices are being typed now.
    if (E.HtCaption)
        connect(TTCHT, &QCheckBox::toggled, TTCHT,
                [Box = TTCHT, Ttc = E.TtcCaption, Ht = E.HtCaption](bool On) {
                    Box->setText(U8(On ? Ttc : Ht));
                });
    tools->addWidget(TTCHT);
    tools->addStretch();
    bv->addLayout(tools);
    LineGrid = new TProGrid(body);
    LineGrid->setObjectName(U8(E.LineGrid));
    LineGrid->setDataSource(m_data->dsLines);
    AddGridColumns(LineGrid, {{"REF", "Réf.", 110},
                              {"D", "Désignation", 300},
                              {"NUMERO", "N° de lot", 80},
                              {"QTE", "Quantité", 80},
                              {"PUHT", "P.U.H.T", 100},
                              {"REMISE", "Remise", 70},
                              {"TVA", "TVA", 60},
                              {"MHT", "Montant H.T", 110}});
    bv->addWidget(LineGrid, 1);

    // The row of editors over the current line and its floating product window, shared by
    // every document editor; what is typed is confirmed by this editor's frame.
    LineEntry(LineGrid, rxRef, QStringLiteral("rxRef"), rxD, QStringLiteral("rxD"), QStringLiteral("D"));
    Row->SetSearchColumns(QStringLiteral("REF"), QStringLiteral("D"), 2);
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHT"), TLineEntry::Confirming);
    eRemise = Row->AddValue(QStringLiteral("eRemise"), QStringLiteral("REMISE"), TLineEntry::Confirming);
    Row->OnProductClicked = [this] { ChooseProduct(); };
    if (E.LineDesignation) {
        // Over the designation of a saved line: what is typed names this line alone.
        InfosEdit = new QLineEdit(LineGrid->viewport());
        InfosEdit->setObjectName(QStringLiteral("InfosEdit"));
        InfosEdit->setMaxLength(100);
        InfosEdit->hide();
        Row->AddEditor(InfosEdit, QStringLiteral("D"));
        // Qt emits editingFinished on Enter and also when the focus leaves, so a click elsewhere
        // stores the text too. The Modified flag tested in storeLineDesignation keeps the second
        // signal from storing it twice.
        connect(InfosEdit, &QLineEdit::editingFinished, this, GuardSlot([this] { storeLineDesignation(); }));
    }
    // They start hidden; scrollLines shows the ones that suit the line it stands on.
    for (QWidget *w :
         {static_cast<QWidget *>(rxRef), static_cast<QWidget *>(rxD), static_cast<QWidget *>(QteEdit),
          static_cast<QWidget *>(PUEdit), static_cast<QWidget *>(eRemise)})
        w->hide();

    // Two rows: on one, a document with every total, box and the retention stands wider than a
    // laptop's screen, and the main window with it.
    auto *bas = new QWidget(body);
    bas->setObjectName(QStringLiteral("Bas"));
    auto *rows = new QVBoxLayout(bas);
    rows->setSpacing(2);
    auto *options = new QHBoxLayout;
    auto *form = new QHBoxLayout;
    rows->addLayout(options);
    rows->addLayout(form);
    CreanceClient = new QLabel(bas);
    CreanceClient->setObjectName(QStringLiteral("CreanceClient"));
    PutRowValue(options, options->count(), {new QLabel(QStringLiteral("Créance :"), bas), CreanceClient});
    options->addStretch();
    form->addStretch();
    auto total = [&](const char *Caption, const char *Name) {
        auto *l = new QLabel(bas);
        l->setObjectName(U8(Name));
        l->setMinimumWidth(90);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PutRowValue(form, form->count(), {new QLabel(U8(Caption), bas), l});
        return l;
    };
    TotalHT = total("Total HT", "TotalHT");
    TotalTVA = total("TVA", "TotalTVA");
    TotalTTC = total("Total TTC", "TotalTTC");
    // PutRowValue set the caption just before its value, so it is the item preceding TotalTTC: the
    // stretch is at 0, each total takes three items, TotalTTC is at 8 and its caption at 7.
    // AddTotal inserts further totals before this caption.
    m_ttcCaption = qobject_cast<QLabel *>(form->itemAt(form->indexOf(TotalTTC) - 1)->widget());
    bv->addWidget(bas);
    m_rows.Footer = bas;
    m_rows.FooterOptions = options;
    m_rows.FooterRow = form;
    Corps->addTab(body, U8(E.FirstBodyPage));
    OfferLineOperations(m_data, E.LineOperations, m_lineTools, Corps, U8(E.RateCaption));
    // An operation over the lines may change what the totals show, whether the customer is still
    // free, and the values standing in the line editors, so the three are shown again together.
    Operations->Changed = [this] {
        showTotals();
        enableCustomer();
        scrollLines();
    };
    // textEdited fires for typing and not for setText, so a stored line shown by scrollLines keeps
    // its own discount. The tiers were loaded when the quantity took the focus, in eventFilter. A
    // result of -1 means there are no tiers, and the discount on screen then stays; 0 is a real
    // answer and is shown.
    if (E.QuantityTiers)
        connect(QteEdit, &QLineEdit::textEdited, this, GuardSlot([this](const QString &Text) {
                    bool ok = false;
                    const double q = TypedNumber(Text, ok);
                    if (!ok)
                        return;
                    const double d = m_data->QuantityDiscount(q, m_product, Multiplicateurs->isChecked());
                    if (d != -1)
                        showDiscount(d);
                }));
    if (E.Disbursements) {
        DD = new TAffecterDDF(Corps);
        DD->setObjectName(QStringLiteral("TDebours"));
        Corps->addTab(DD, QStringLiteral("Débours"));
    }
    connect(Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int index) {
                if (!DD || Corps->widget(index) != DD || !IsReady())
                    return;
                // The document is saved before its disbursements open, because a new one receives
                // its key when it is posted. When the post raises, OpenDebours is not reached.
                PostHeaderFor(DD);
                DD->OpenDebours(m_data->Header, m_data->CanDocument());
            }));
    v->addWidget(Corps, 1);
    Pages->addWidget(page);

    TakeEnter(rxClient, [this] { customerTyped(); });
    connect(SortieDetail, &QCheckBox::toggled, this, GuardSlot([this](bool on) {
                if (m_scrolling || !IsReady())
                    return;
                TDataSet *hd = m_data->Header;
                if (!Editing(hd))
                    hd->Edit();
                F(hd, "DETAIL")->setAsInteger(on ? 1 : 0);
            }));
    connect(TTCHT, &QCheckBox::toggled, this, GuardSlot([this](bool) { TTCHTClick(); }));
}

void TSalesEditor::buildProductWindow()
{
    VueProduit = Row->ProductWindow;
    // Editors add their pages (the tariff list) beside the products.
    ProductPages = new QTabWidget(VueProduit);
    ProductPages->setObjectName(QStringLiteral("ProductPages"));
    ProductPages->tabBar()->hide();
    dbProd = Row->ProductList;
    // The list leaves the window's own layout before it becomes a page of ProductPages, which then
    // takes its place there.
    Row->ProductLayout()->removeWidget(dbProd);
    dbProd->setParent(ProductPages);
    dbProd->setDataSource(m_data->dsProduits);
    AddGridColumns(dbProd, {{"REF", "Réf.", 100},
                            {"D", "Désignation", 260},
                            {"STOCK", "Stock", 70},
                            {"DISPONIBLE", "Disponible", 80},
                            {"QC", "Qté. Cond.", 70},
                            {"PRIX", "Prix", 80}});
    ProductPages->addTab(dbProd, QStringLiteral("Produits"));
    Row->ProductLayout()->addWidget(ProductPages);
    VueProduit->installEventFilter(this);
    dbProd->installEventFilter(this);
    rxRef->installEventFilter(this);
}

// Qt keeps a filter object once per watched widget, so the product window and the edits hooked in
// buildProductWindow and found again here still deliver an event to eventFilter once.
void TSalesEditor::hookKeys(QWidget *W)
{
    W->installEventFilter(this);
    for (QWidget *c : W->findChildren<QWidget *>())
        c->installEventFilter(this);
}

void TSalesEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Set before the work, so that a show event arriving during it, or after it has raised, does
    // not start it again.
    m_shown = true;
    Guarded([this] {
        TDM::ApplyFormLookOnce(this);
        // The remembered boxes are restored before PrepareData shows a first document, so that its
        // current line already follows the with-tax choice. A box without a stored value keeps its
        // default, and the key is not created by reading.
        if (E.OptionsKey) {
            Registry r;
            if (r.OpenKey(U8(E.OptionsKey), false))
                for (QCheckBox *b : RememberedBoxes())
                    if (r.ValueExists(b->objectName()))
                        b->setChecked(r.ReadBool(b->objectName()));
        }
        m_data->WirePostingHandlers();
        PrepareData();
        // Another year opened: its documents, its dates and its numbers.
        FollowFiscalYear(this, [this] { PrepareData(); });
        NavigatorLoaded();
    });
}

// showEvent reads and closeEvent writes this same list. A box is stored under its object name, so
// changing that name loses the choice users had stored.
QList<QCheckBox *> TSalesEditor::RememberedBoxes() const
{
    return {TTCHT, Multiplicateurs};
}

void TSalesEditor::AddDateCriteria()
{
    QBoxLayout *h = m_rows.SelectionRow;
    // buildListPage put the number's label and edit at 0 and 1, so the first date pair goes to 2
    // and 3 and the next to 4 and 5, ahead of the stretch. The position also tells the dates
    // apart: the pair begun at 2 is DEBUT, the other FIN.
    int at = 2;
    for (const char *caption : E.PeriodCaptions) {
        const bool start = at == 2;
        auto *d = new QDateEdit(SelectionPanel());
        d->setObjectName(start ? QStringLiteral("DEBUT") : QStringLiteral("FIN"));
        d->setCalendarPopup(true);
        h->insertWidget(at++, new QLabel(U8(caption), SelectionPanel()));
        h->insertWidget(at++, d);
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this, start](const QDate &day) {
                    if (m_scrolling || !m_criteria->Active() || m_criteria->IsEmpty())
                        return;
                    // A date equal to the criterion is no change; without this test the list would
                    // be queried again for nothing.
                    if (F(m_criteria, start ? "DEBUT" : "FIN")->AsDateTime().date() == day)
                        return;
                    m_criteria->Edit();
                    F(m_criteria, start ? "DEBUT" : "FIN")->setValue(day);
                    m_criteria->Post();
                    FindCriteria();
                    ScrollDocument();
                }));
    }
}

void TSalesEditor::closeEvent(QCloseEvent *e)
{
    if (E.OptionsKey) {
        Registry r;
        if (r.OpenKey(U8(E.OptionsKey), true))
            for (QCheckBox *b : RememberedBoxes())
                r.WriteBool(b->objectName(), b->isChecked());
    }
    // A document the server refuses keeps its window open with the reason: nothing typed is
    // lost by closing.
    bool saved = true;
    // The pending line is posted before the header, and the first refusal ends the loop. A
    // dataset's state is read when its turn comes, so a header that is no longer being edited
    // after the line was posted is passed over.
    for (TDataSet *d : {static_cast<TDataSet *>(m_data->Lines), static_cast<TDataSet *>(m_data->Header)}) {
        if (d->State() != dsEdit && d->State() != dsInsert)
            continue;
        saved = Guarded([&] {
            if (d == m_data->Header)
                PostHeader();
            else
                m_data->PostLine();
        });
        if (!saved)
            break;
    }
    if (saved)
        QWidget::closeEvent(e);
    else
        e->ignore();
}

// ---- List and header --------------------------------------------------------------------

void TSalesEditor::PrepareData()
{
    // A QDateEdit moves a date outside its range to the nearest bound, so this call may change the
    // date shown. ScrollDocument below sets it again from the document.
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    // Closed and created anew, so that there is one criteria row however often this runs, at the
    // first show and at each change of fiscal year. The Post matters: FindCriteria returns at once
    // while the row is still being inserted.
    m_criteria->Close();
    m_criteria->CreateDataSet();
    m_criteria->Append();
    F(m_criteria, "CX")->setAsInteger(1);
    F(m_criteria, "CB")->setAsInteger(1);
    F(m_criteria, "UID")->setAsInteger(UserCode);
    F(m_criteria, "DEBUT")->setValue(FiscalYearStart());
    F(m_criteria, "FIN")->setValue(FiscalYearEnd());
    m_criteria->Post();
    // With the flag on, filling the date edits does not start a search for each of them, and
    // FindCriteria leaves showing the document to the last call here. Restore clears the flag when
    // something raises on the way.
    m_scrolling = true;
    struct Restore {
        bool &Flag;
        ~Restore() { Flag = false; }
    } restore{m_scrolling};
    for (QDateEdit *d : SelectionPanel()->findChildren<QDateEdit *>())
        d->setDate(d->objectName() == QLatin1String("DEBUT") ? FiscalYearStart() : FiscalYearEnd());
    FindCriteria();
    m_theCode = -1;
    m_scrolling = false;
    ScrollDocument();
}

void TSalesEditor::FindCriteria()
{
    if (!m_criteria->Active() || m_criteria->IsEmpty() || m_criteria->State() == dsInsert)
        return;
    // The list shows the lines of the document it stops on (its last row): the scroll reaction
    // waits until it stands there, so no other document's lines are read on the way.
    const bool outer = m_scrolling;
    m_scrolling = true;
    struct Restore {
        bool &Flag;
        bool Was;
        ~Restore() { Flag = Was; }
    } restore{m_scrolling, outer};
    m_data->Header->Close();
    OpenTemplate(m_criteria, m_data->Header, ExeFolder + QStringLiteral("LocateQueries/") + ListTemplate(),
                 true);
    // The list may stop on the very document shown before; forgetting its key makes ScrollDocument
    // read its lines again all the same.
    m_theCode = -1;
    // A caller that had already set the flag, such as PrepareData, shows the document itself.
    if (outer)
        return;
    m_scrolling = false;
    ScrollDocument();
}

// For a change made to the stored document behind the editor: the header is read again first, then
// the forgotten key makes ScrollDocument reopen the lines although the document is the same.
void TSalesEditor::ForgetLinesAndScroll()
{
    m_data->RefreshHeader();
    m_theCode = -1;
    ScrollDocument();
}

QString TSalesEditor::ListTemplate() const
{
    return U8(E.ListTemplate);
}

// The constructor has already hooked the widgets it found, so an editor added afterwards needs its
// own hook to answer the window's keys.
void TSalesEditor::AddLineEditor(QWidget *Editor, const QString &Field)
{
    Row->AddEditor(Editor, Field);
    hookKeys(Editor);
}

void TSalesEditor::PlaceLineEditors()
{
    Row->Overlay->Place();
}

bool TSalesEditor::IsReady() const
{
    return HasDocument();
}

int TSalesEditor::Number() const
{
    return TypedDocumentNumber();
}

// Shows the current header record and everything that hangs on it. Lines, line filter and the
// product being typed are reset only for another document or a new one; called again for the same
// document, it refreshes the header controls and leaves the lines open. The controls are filled
// with m_scrolling on, because setting a box or a date fires the same slots as the operator's
// click.
void TSalesEditor::ScrollDocument()
{
    TDataSet *h = m_data->Header;
    if (!h->Active())
        return;
    m_scrolling = true;
    struct Restore {
        bool &Flag;
        ~Restore() { Flag = false; }
    } restore{m_scrolling};
    const bool ready = IsReady();
    const bool inserting = h->State() == dsInsert;
    const int code = ready ? m_data->DocumentKey().toInt() : 0;
    // A new document receives its key when it is posted, so until then the key cannot tell it from
    // what was shown before. It is therefore treated as another document at each call.
    if (code != m_theCode || inserting) {
        m_theCode = code;
        if (Corps)
            Corps->setCurrentIndex(0);
        // Invoices made from delivery notes take no line typed by hand.
        const bool fromNotes = ready && NatureFacture && F(h, "DETAIL")->AsInteger() == 10;
        // The entry row for a new product carries 0 in BL, so the filter hides it and leaves
        // nothing to type on. It is set before OpenDetails, so the lines are already filtered when
        // scrollLines looks at them.
        m_data->Lines->setFilter(fromNotes ? QStringLiteral("(BL<>0)") : QString());
        m_data->Lines->setFiltered(fromNotes);
        m_data->OpenDetails();
        rxRef->ForceClear();
        rxD->ForceClear();
        m_product = 0;
    }
    // While a document is being inserted, the edit holds the number BeginNew proposed or the
    // operator typed, and PostHeader takes it from there; writing the field's value over it would
    // lose it.
    if (ready && !inserting)
        eCODE->setText(QString::number(F(h, "NUMERO")->AsInteger()));
    if (ready) {
        eDate->setDate(F(h, "OPDATE")->AsDateTime().date());
        if (E.RetailBox)
            SortieDetail->setChecked(F(h, "DETAIL")->AsInteger() == 1);
        if (NatureFacture)
            NatureFacture->setCurrentIndex(NatureFacture->findData(F(h, "DETAIL")->AsInteger()));
    } else {
        eCODE->clear();
    }
    showCustomerTexts();
    // IsTied counts lines in the database. The answer is kept and handed to enableCustomer, so
    // that showing a document asks it once.
    const bool free = !(ready && !inserting && m_data->IsTied());
    for (QWidget *w :
         {static_cast<QWidget *>(eCODE), static_cast<QWidget *>(eDate), static_cast<QWidget *>(Corps)})
        w->setEnabled(ready);
    SortieDetail->setEnabled(ready && free && !RightBit(Rights::NoIssueDetail));
    // Disbursements go on retail notes and on invoices.
    if (DD)
        Corps->setTabVisible(Corps->indexOf(DD), ready && (!E.RetailBox || F(h, "DETAIL")->AsInteger() == 1));
    enableCustomer(free);
    DocumentShown(ready);
    m_scrolling = false;
    ChangeCustomer(nullptr);
    showTotals();
    scrollLines();
}

// Free is passed by a caller that has already asked whether the document is tied; left empty, the
// question is asked here. HasOwnLines is asked last, and just for documents whose customer is kept
// by their lines.
void TSalesEditor::enableCustomer(std::optional<bool> Free)
{
    const TDataSet *h = m_data->Header;
    const bool ready = IsReady();
    const bool inserting = h->State() == dsInsert;
    if (!Free)
        Free = !(ready && !inserting && m_data->IsTied());
    // A document counted in the customer's account from its first line on keeps the customer
    // it was typed for.
    const bool kept = ready && !inserting && CustomerKeptByLines() && m_data->HasOwnLines();
    rxClient->setEnabled(ready && *Free && !kept);
}

bool TSalesEditor::CustomerKeptByLines() const
{
    // A retail sale counts without an invoice.
    return E.RetailBox && F(m_data->Header, "DETAIL")->AsInteger() == 1;
}

// Nothing is computed here: the figures are the header's fields as they stand, so after a line is
// written the header must have been read again first. Without a document the labels are emptied.
void TSalesEditor::showTotals()
{
    const TDataSet *h = m_data->Header;
    const bool ready = IsReady();
    auto money = [&](const char *Field) {
        return ready ? QLocale().toString(F(h, Field)->AsFloat(), 'f', 2) : QString();
    };
    TotalHT->setText(money("MHT"));
    TotalTVA->setText(money("TVA"));
    TotalTTC->setText(money("TotalTTC"));
    for (const auto &[label, field] : m_totals)
        label->setText(money(field));
    if (EtabliPar)
        EtabliPar->setText(ready ? F(h, "EtabliPar")->AsString() : QString());
}

void TSalesEditor::AddHeaderTotals(bool Stamp, bool Disbursements)
{
    AddTotal("Remise", "TotalRemise", "REMISE", [this] { AffecterRemise(); });
    AddTotal("TIC", "TotalTIC", "TIC");
    if (Stamp)
        AddTotal("Timbre", "TotalTimbre", "TIMBRE");
    if (Disbursements)
        AddTotal("Débours", "TotalDebours", "DEBOURS");
}

void TSalesEditor::AddEtabliPar()
{
    QWidget *bas = m_rows.Footer;
    QBoxLayout *form = m_rows.FooterOptions;
    // After the customer's debt and the gap that follows it.
    const int at = form->indexOf(CreanceClient) + 2;
    EtabliPar = new QLabel(bas);
    EtabliPar->setObjectName(QStringLiteral("EtabliPar"));
    EtabliPar->setMinimumWidth(110);
    PutRowValue(form, at, {new QLabel(QStringLiteral("Etabli par"), bas), EtabliPar});
}

// The total is inserted just before the caption of the total with tax, so successive calls stand
// from left to right in the order they were made. Registering the label in m_totals is what makes
// showTotals fill it. Field is kept as a pointer and not copied, so it must outlive the editor, as
// a literal does.
QLabel *TSalesEditor::AddTotal(const char *Caption, const char *Name, const char *Field,
                               std::function<void()> Button)
{
    QWidget *bas = m_rows.Footer;
    QBoxLayout *form = m_rows.FooterRow;
    auto *l = new QLabel(bas);
    l->setObjectName(U8(Name));
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *caption = new QLabel(U8(Caption), bas);
    const int at = form->indexOf(m_ttcCaption);
    if (Button) {
        auto *b = new QToolButton(bas);
        b->setObjectName(U8(Name) + QStringLiteral("Button"));
        b->setText(QStringLiteral("..."));
        PutRowValue(form, at, {caption, l, b});
        connect(b, &QToolButton::clicked, this, GuardSlot([Button] { Button(); }));
    } else {
        PutRowValue(form, at, {caption, l});
    }
    m_totals.append({l, Field});
    return l;
}

// Writes one header field for a control. A value equal to the stored one returns before Edit(), so
// showing a document or leaving a field unchanged does not put the document in edit.
void TSalesEditor::WriteHeader(const char *Field, const QVariant &Value)
{
    if (m_scrolling || !IsReady())
        return;
    TDataSet *h = m_data->Header;
    TField *f = F(h, Field);
    if (f->Value() == Value)
        return;
    if (!Editing(h)) {
        // Putting the header in edit reads it again and shows the document anew: the operator
        // keeps the field he is typing in, with what he typed.
        const QPointer<QWidget> typing = QApplication::focusWidget();
        // Edit() can run the whole display again, which resets the edits and may move the focus or
        // even destroy the widget, hence the QPointer and the copies of text and caret. The caret
        // is put back after setText, which would leave it at the end.
        auto *edit = qobject_cast<QLineEdit *>(typing.data());
        const QString text = edit ? edit->text() : QString();
        const int caret = edit ? edit->cursorPosition() : 0;
        h->Edit();
        if (typing && typing->isVisible()) {
            typing->setFocus();
            if (edit && edit->text() != text) {
                edit->setText(text);
                edit->setCursorPosition(caret);
            }
        }
    }
    f->setValue(Value);
}

void TSalesEditor::DoNew()
{
    // Nothing changes on screen until the prefix is known.
    BeginNew(m_data->Kind.PrefixChoice ? ChooseDocumentPrefix(m_data->Kind.PrefixChoice) : 0);
}

void TSalesEditor::BeginNew(int prefix)
{
    // With a delay of 0 the document saved last stays open to changes; starting another one ends
    // that.
    if (m_data->Kind.LastSaved)
        *m_data->Kind.LastSaved = 0;
    Pages->setCurrentIndex(1);
    Corps->setCurrentIndex(0);
    TDataSet *h = m_data->Header;
    if (!h->Active())
        FindCriteria();
    // Append moves the header, and the reaction to that move would show the document before its
    // date and prefix are set. ScrollDocument is called once both are in.
    m_scrolling = true;
    h->Append();
    Multiplicateurs->setChecked(true);
    F(h, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    F(h, "PFX")->setAsInteger(prefix);
    m_scrolling = false;
    ScrollDocument();
    // Written after ScrollDocument, which leaves the number of a new document alone. It is a
    // proposal: what the edit holds when the header is posted is the number used.
    eCODE->setText(QString::number(m_data->NextDocumentNumber(prefix)));
    eCODE->setEnabled(true);
    eCODE->setFocus();
    eCODE->selectAll();
}

void TSalesEditor::DoEdit()
{
    Pages->setCurrentIndex(1);
}

// Enter in the number edit has two meanings. On a new document it accepts the number and goes on
// to the next field; otherwise it is a search for the document of that number. Changes under way
// are posted before the move, and a refusal raises before the header has left its record.
void TSalesEditor::ValiderNumero()
{
    TDataSet *h = m_data->Header;
    if (h->State() == dsInsert) {
        if (E.RetailBox && SortieDetail->isEnabled() && SortieDetail->isVisible())
            SortieDetail->setFocus();
        else
            eDate->setFocus();
        return;
    }
    if (h->State() == dsEdit)
        PostHeader();
    bool ok = false;
    const int n = eCODE->text().trimmed().toInt(&ok);
    if (!ok || (IsReady() && n == F(h, "NUMERO")->AsInteger()))
        return;
    if (!TDataFrame::GoToNumber(h, n))
        throw Exception(U8(m_data->Kind.NotFound));
}

// The code is looked up before the header is put in edit, so an unknown customer raises and leaves
// the document as it was. The search is limited to the FRCLT values the document's kind accepts.
// An empty text is no request and changes nothing.
void TSalesEditor::customerTyped()
{
    const QString text = rxClient->text().trimmed();
    if (text.isEmpty() || !IsReady())
        return;
    QVariant code =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT CODE FROM CLIENTS WHERE (PRINCIPAL=?) AND (FRCLT IN (%1))")
                        .arg(U8(m_data->Kind.CustomerKinds)),
                    {text});
    if (code.isNull())
        throw Exception(QStringLiteral("Client introuvable."));
    TDataSet *h = m_data->Header;
    if (!Editing(h))
        h->Edit();
    F(h, "CLIENT")->setAsInteger(code.toInt());
    CustomerName->setText(ThirdPartyName(code.toInt()));
    // A non-null sender tells ChangeCustomer that the operator chose this customer, so his tariff
    // goes into the header as well.
    ChangeCustomer(rxClient);
    focusNextChild();
}

// The customer's code, name and balance stand on the document page: while the list is shown
// they are owed to the page, so that showing a list (or moving in it) neither reads the
// customers' list nor asks a balance nobody sees.
bool TSalesEditor::ShowsCustomer(int Client)
{
    // Page 1 is the document page. Customer 0 has nothing to show and so owes nothing. The debt
    // only grows here; DocumentPageShown is where it is settled.
    const bool away = Client != 0 && Pages->currentIndex() != 1;
    m_customerOwed = m_customerOwed || away;
    return !away;
}

void TSalesEditor::showCustomerTexts()
{
    const int client = IsReady() ? F(m_data->Header, "CLIENT")->AsInteger() : 0;
    const bool shown = client != 0 && ShowsCustomer(client);
    CustomerName->setText(shown ? ThirdPartyName(client) : QString());
    rxClient->setText(shown ? ThirdPartyCode(client) : QString());
}

void TSalesEditor::DocumentPageShown()
{
    // The debt is read and cleared in one step, before the calls below go through ShowsCustomer
    // again, which would record a new debt if the page were not the one in front.
    if (!std::exchange(m_customerOwed, false))
        return;
    showCustomerTexts();
    ChangeCustomer(nullptr);
    CustomerBalancesShown();
}

// Without a sender this only shows the balance of the current customer, and ScrollDocument calls
// it so for each document. With one, the customer has just been chosen: his tariff is written to
// PRIX, exemptions may follow from it, and CustomerChosen lets the editor show the result.
void TSalesEditor::ChangeCustomer(QObject *Sender)
{
    TDataSet *h = m_data->Header;
    const int client = IsReady() ? F(h, "CLIENT")->AsInteger() : 0;
    const bool shown = client != 0 && (Sender || ShowsCustomer(client));
    CreanceClient->setText(shown && CanSeeCustomerBalance() ? CustomerBalanceText(client) : QString());
    if (!Sender || !client || !DM)
        return;
    const int tariff = DM->PrixClient(client);
    if (!Editing(h))
        h->Edit();
    const bool changed = F(h, "PRIX")->AsInteger() != tariff;
    if (changed)
        F(h, "PRIX")->setAsInteger(tariff);
    if (E.TariffExemptions)
        TakeTariffExemptions(tariff);
    else if (!changed && h->State() == dsInsert && DM->TPrix && DM->TPrix->Active() &&
             DM->TPrix->Locate(QStringLiteral("CODE"), tariff))
        if (TField *vat = DM->TPrix->FindField(QStringLiteral("TVA")))
            F(h, "NOTVA")->setAsInteger(vat->AsInteger());
    // The editor shows the customer's tariff and exemptions.
    CustomerChosen(client);
}

// Copies the exemptions of the tariff into the header. A tariff list that is closed or lacks this
// tariff leaves the header untouched. NOTIC is written only where both the tariff list and the
// header have the column.
void TSalesEditor::TakeTariffExemptions(int Tariff)
{
    TDataSet *h = m_data->Header;
    if (!DM || !DM->TPrix || !DM->TPrix->Active() || !DM->TPrix->Locate(QStringLiteral("CODE"), Tariff))
        return;
    if (!Editing(h))
        h->Edit();
    if (const TField *vat = DM->TPrix->FindField(QStringLiteral("TVA")))
        F(h, "NOTVA")->setAsInteger(vat->AsInteger());
    if (const TField *tic = DM->TPrix->FindField(QStringLiteral("TIC"));
        tic && h->FindField(QStringLiteral("NOTIC")))
        F(h, "NOTIC")->setAsInteger(tic->AsInteger());
    // The exemption boxes show what the tariff gave.
    DocumentShown(IsReady());
}

// The flag has to be kept besides hiding the edits, since scrollLines decides their visibility
// anew at each line. The parent of TotalTTC is the footer, so the customer's debt and the other
// totals go with it.
void TSalesEditor::HidePrices()
{
    m_pricesHidden = true;
    TTCHT->hide();
    TotalTTC->parentWidget()->hide();
    PUEdit->hide();
    eRemise->hide();
    for (const char *column : {"PUHT", "TVA", "MHT", "REMISE"})
        LineGrid->DeleteColumn(U8(column));
}

void TSalesEditor::PostHeader()
{
    m_data->PostHeader(Number());
}

void TSalesEditor::PostHeaderFor(QWidget *Page)
{
    PostHeader();
    // Turned back to the lines inside the turn to the page, the tabs would leave the page drawn
    // under the lines.
    StayOnPage(Page);
}

void TSalesEditor::StayOnPage(QWidget *Page)
{
    // Without the blocker, turning the tabs would emit currentChanged and run the slot that posts
    // the header and opens the page a second time.
    QSignalBlocker quiet(Corps);
    Corps->setCurrentWidget(Page);
}

// Returns false when nothing was done: no document, or the operator declined. A locked document
// raises instead, before any question is put. A document still being inserted is not stored yet,
// so cancelling the insertion is enough and the lock is not asked.
bool TSalesEditor::DeleteDocument()
{
    TDataSet *h = m_data->Header;
    if (h->State() == dsInsert) {
        if (E.CancelNewQuestion && MsgDlg(U8(E.CancelNewQuestion), mtConfirmation, mbYes | mbNo) != 6)
            return false;
        h->Cancel();
        ScrollDocument();
        return true;
    }
    if (!IsReady())
        return false;
    if (m_data->CanDocument() != TDataFrame::LockNone)
        throw Exception(QStringLiteral("Suppression impossible."));
    if (MsgDlg(U8(m_data->Kind.DeleteQuestion), mtConfirmation, mbYes | mbNo) != 6)
        return false;
    m_data->DeleteDocument();
    m_theCode = -1;
    ScrollDocument();
    return true;
}

void TSalesEditor::PrintDocument()
{
    // Posted first, so that what is printed is what is stored; a refusal raises and nothing is
    // printed.
    PostHeader();
    ::PrintDocument(m_data->Header, U8(m_data->Kind.ReportKind), U8(m_data->Kind.ReportKind));
    showTotals();
}

// Setting Continue to false keeps the navigator from acting on the dataset itself, so that
// inserting, deleting and posting pass through the document's rules. OwnNavigatorAction comes
// first and can take over any button. Cases that break end with the keys in the number edit; a new
// document has already placed its focus, and the list is another page, so those two return.
void TSalesEditor::NavigatorAction(int Index, bool &Continue)
{
    Corps->setCurrentIndex(0);
    if (OwnNavigatorAction(Index)) {
        Continue = false;
        return;
    }
    switch (Index) {
    case dxInsert:
        Continue = false;
        DoNew();
        return;
    case dxDelete:
        Continue = false;
        DeleteDocument();
        break;
    case dxEdit:
        DoEdit();
        break;
    case dxPost:
        Continue = false;
        PostHeader();
        ScrollDocument();
        break;
    case dxSearch:
        Continue = false;
        ShowList();
        return;
    case dxPrint:
        Continue = false;
        PrintDocument();
        break;
    default:
        return;
    }
    if (eCODE->isVisible() && eCODE->isEnabled())
        eCODE->setFocus();
}

void TSalesEditor::NavigatorExecute(int Index)
{
    Navigator->ChData(Index);
}

// ---- Line entry -------------------------------------------------------------------------

void TSalesEditor::setEditValue(QLineEdit *Edit, double Value) const
{
    Edit->setText(ShownNumber(Value, Edit == QteEdit ? nkQuantity : nkPercent));
}

// m_discount remembers the exact value behind the text, so that ConfirmLine can send it back as it
// was when the operator has not touched the edit.
void TSalesEditor::showDiscount(double Value, TNumberKind Kind)
{
    m_discount.Attach(eRemise);
    m_discount.Show(Value, Kind);
}

void TSalesEditor::ShowPrice(double Value, bool Whole)
{
    m_price.Attach(PUEdit);
    m_price.Show(Value);
    m_priceWhole = Whole;
}

// An untouched price goes back as the exact number given to ShowPrice, not as the digits
// displayed: 12.3456 stays 12.3456 even if fewer decimals are shown. Once the operator has typed,
// the text is read and Whole becomes false, so the frame treats it as a typed price and may round
// it.
double TSalesEditor::typedPrice(bool &Whole) const
{
    const bool untouched = m_price.Untouched();
    Whole = untouched && m_priceWhole;
    return untouched ? m_price.Value(0) : LineEditValue(PUEdit);
}

void TSalesEditor::ClearLineEditors()
{
    m_refKeys.clear();
    rxRef->ForceClear();
    rxD->ForceClear();
    for (QLineEdit *e : {QteEdit, PUEdit, eRemise})
        e->clear();
    // Reset before showLastPrice, which takes its product from here: with 0 it removes the last
    // price from the information panel.
    m_product = 0;
    showLastPrice();
}

void TSalesEditor::showLineDesignation(bool Shown)
{
    if (!InfosEdit)
        return;
    const bool visible = Shown && (IsAdmin() || OptTypeGest[Gest::UsersEditLabels]);
    InfosEdit->setVisible(visible);
    // The line's own designation when it has one, its product's otherwise: typed over, it
    // becomes the line's own.
    InfosEdit->setText(visible ? F(m_data->Lines, "D")->AsString() : QString());
    // storeLineDesignation relies on this flag to tell a text typed by the operator from one
    // merely shown.
    InfosEdit->setModified(false);
}

void TSalesEditor::storeLineDesignation()
{
    if (!InfosEdit || !InfosEdit->isVisible() || !InfosEdit->isModified())
        return;
    // Cleared before the write, which may scroll the lines or move the focus and so bring
    // editingFinished round again; the second call then finds nothing to store.
    InfosEdit->setModified(false);
    m_data->SetLineDesignation(InfosEdit->text());
    // Read back rather than left as typed: a blank text gives the line its product's designation
    // again, and that is what must be shown.
    InfosEdit->setText(F(m_data->Lines, "D")->AsString());
}

void TSalesEditor::showLastPrice()
{
    if (!E.LastPriceHint || !MF || !MF->InfoPanel)
        return;
    const QString hint = QStringLiteral("DPV : ");
    // The panel is shared with the rest of the program, so it is emptied only when its text starts
    // with this hint; another message stays.
    if (m_product == 0 || !OptTypeGest[Gest::LastSalePriceOnNote] || !IsReady()) {
        if (MF->InfoPanel->text().startsWith(hint))
            MF->InfoPanel->clear();
        return;
    }
    const double last = LastSalePrice(F(m_data->Header, "CLIENT")->AsInteger(), m_product);
    MF->InfoPanel->setText(hint + QLocale().toString(last, 'f', 2));
}

void TSalesEditor::GoToNewProductRow()
{
    if (!IsReady())
        return;
    Corps->setCurrentIndex(0);
    // Both fields are needed to find the row: the product number 2147483647 marks every
    // placeholder row, and the line document tells the new-product row from the new-comment row.
    m_data->Lines->Locate(QStringLiteral("PRODUIT;") + U8(m_data->Kind.LineDocument),
                          QVariantList{TSalesDocumentData::Placeholder, m_data->Kind.NewRowDocument});
    scrollLines();
    // Asked for, the entry row takes the keys wherever they stood (the number edit of a new one).
    if (rxRef->isVisible())
        (OptTypeGest[Gest::NewLineOnDesignation] ? rxD : rxRef)->setFocus();
}

// Fits the editors to the kind of the current line. PRODUIT 0 is a comment line; 2147483647 is a
// placeholder, either the new-product row or the new-comment row; another value is a stored
// product line. Comments of both sorts show no quantity, price or discount edit, the new-product
// row adds the two searches, and a product line shows its stored values.
void TSalesEditor::scrollLines()
{
    TDataSet *l = m_data->Lines;
    const bool any = l->Active() && !l->IsEmpty() && IsReady();
    const int product = any ? F(l, "PRODUIT")->AsInteger() : 0;
    const bool placeholder = product == TSalesDocumentData::Placeholder;
    const bool newRow = placeholder && m_data->IsNewProductRow();
    const bool comment = any && (product == 0 || (placeholder && !newRow));
    // Read before the visibility changes below: it tells arriving on the entry row from being
    // called again while already there.
    const bool wasShown = rxRef->isVisible();
    for (QWidget *w :
         {static_cast<QWidget *>(QteEdit), static_cast<QWidget *>(PUEdit), static_cast<QWidget *>(eRemise)})
        w->setVisible(any && !comment && (w == QteEdit || !m_pricesHidden));
    rxRef->setVisible(newRow);
    rxD->setVisible(newRow);
    showLineDesignation(any && !placeholder);
    Operations->LineShown();
    if (!newRow)
        VueProduit->hide();
    Row->Overlay->Place();
    if (newRow) {
        // Called again on the entry row after a product was chosen, for instance by a refresh,
        // this keeps what the operator has typed. The edits are emptied on arrival, or when no
        // product is chosen yet.
        const bool cleared = !wasShown || m_product == 0;
        if (cleared) {
            ClearLineEditors();
            setEditValue(QteEdit, 0);
            ShowPrice(0);
            showDiscount(0);
            // Only on the document's page: a document reached from the list (a criterion typed
            // there) leaves the keys where the operator types them.
            if (!eCODE->hasFocus() && rxRef->isVisibleTo(this))
                (OptTypeGest[Gest::NewLineOnDesignation] ? rxD : rxRef)->setFocus();
        }
        LineEditorsShown(true, cleared);
        return;
    }
    if (any && !comment) {
        setEditValue(QteEdit, F(l, "QTE")->AsFloat());
        ShowPrice(SalesPricing::ShownLinePrice(F(l, "PUHT")->AsFloat(), F(l, "MPRIX")->AsFloat(),
                                               F(l, "TIC")->AsFloat(), F(l, "UTIC")->AsFloat(),
                                               F(l, "TVA")->AsFloat(), TTCHT->isChecked()));
        double r = F(l, "REMISE")->AsFloat();
        // A discount given as an amount is stored without tax, so with the box checked it is
        // raised by the line's VAT to match the price shown: 10 at 20 % shows as 12. A percentage
        // is the same with or without tax and is left alone.
        if (F(l, "TREMISE")->AsInteger() == 1 && TTCHT->isChecked())
            r *= 1 + F(l, "TVA")->AsFloat() / 100;
        // A discount as an amount shows as the line's cell shows it.
        showDiscount(r, F(l, "TREMISE")->AsInteger() == 1 ? nkAmount : nkPercent);
    }
    LineEditorsShown(false, false);
}

void TSalesEditor::ChooseProduct()
{
    TDataSet *p = m_data->Produits;
    if (!p->Active() || p->IsEmpty())
        return;
    // Set before proposePrice, which reads the price of this product and does nothing while it is
    // 0.
    m_product = F(p, "CODE")->AsInteger();
    m_refKeys.clear();
    rxRef->setText(F(p, "REF")->AsString());
    rxD->setText(F(p, "D")->AsString());
    VueProduit->hide();
    proposePrice();
    QteEdit->setFocus();
    QteEdit->selectAll();
    ProductChosen();
}

void TSalesEditor::proposePrice()
{
    if (m_product == 0)
        return;
    const TDataSet *p = m_data->Produits;
    const TDataSet *h = m_data->Header;
    const bool ttc = TTCHT->isChecked();
    const double t = ttc ? 1 : 0;
    try {
        const double tva = F(p, "TVA")->AsFloat(), tic = F(p, "TIC")->AsFloat();
        const TField *mpxField = p->FindField(QStringLiteral("MPX"));
        // A missing MPX column or a 0 in it counts as 1, since the price is divided by it below.
        double mpx = mpxField ? mpxField->AsFloat() : 1;
        if (mpx == 0)
            mpx = 1;
        // The price is kept with the customer, product and tariff it was read for. ConfirmLine
        // passes it on, and the frame uses it again only while those still agree, which saves a
        // second reading.
        TSalesDocumentData::TPriceRead read{
            F(h, "CLIENT")->AsInteger(), m_product, F(h, "PRIX")->AsInteger(), {}};
        GetPrice(read.Customer, read.Product, read.Tariff, read.Price);
        m_priceRead = read;
        const PriceResult &price = read.Price;
        // With tax, the price is raised by the VAT, the consumption tax is added untaxed, and the
        // sum is divided by MPX. For a price of 100, VAT 20, TIC 5 and MPX 10 this gives (5 + 120)
        // / 10 = 12.5; without tax it is 100 / 10 = 10. A negative result is shown as 0.
        double shown = (t * tic + (1 + t * tva / 100) * price.Prix) / mpx;
        if (shown < 0)
            shown = 0;
        setEditValue(QteEdit, 0);
        ShowPrice(shown);
        showDiscount(price.Remise);
    } catch (const Exception &) {
        // The edits keep what they showed.
    }
    try {
        showLastPrice();
    } catch (const Exception &) {
        // A hint only: the line is typed without it.
    }
}

// Gathers what the edits hold, has the frame check and write it, then prepares the next line. On a
// refusal it returns false and leaves the edits as typed, so that the operator can correct them.
// Otherwise it moves one line up or down when Pas is -1 or 1; another value stays on the line.
bool TSalesEditor::ConfirmLine(int Pas, int LotNumber, int Depot, int LineBC, int Document)
{
    TSalesDocumentData::TTypedLine t;
    t.Product = m_product;
    t.Price = typedPrice(t.WholePrice);
    t.Discount = m_discount.Untouched() ? m_discount.Value(0) : LineEditValue(eRemise);
    t.Quantity = LineEditValue(QteEdit);
    t.Vat = m_data->Produits->Active() && m_product ? F(m_data->Produits, "TVA")->AsFloat() : 0;
    // A stored line keeps the VAT rate it was written with; the product's present rate serves the
    // entry row only.
    if (!m_data->IsPlaceholder())
        t.Vat = F(m_data->Lines, "TVA")->AsFloat();
    t.Ttc = TTCHT->isChecked();
    t.Lot = LotNumber;
    t.Depot = Depot < 0 ? 0 : Depot;
    t.LineBC = LineBC;
    t.Document = Document;
    // A hidden box sends -1 rather than its state, so the frame can tell "not used" from "the
    // operator was not offered the choice".
    t.Multipliers = Multiplicateurs->isVisible() ? (Multiplicateurs->isChecked() ? 1 : 0) : -1;
    t.Numero = Number();
    if (m_priceRead && m_priceRead->Product == t.Product)
        t.PriceRead = m_priceRead;
    // The hook comes after the common fields are filled, so a kind of document can replace any of
    // them before the line is confirmed.
    CompleteTypedLine(t);
    const TLineOutcome r = ConfirmTypedLine(t);
    if (r.What == TLineOutcome::Refused) {
        // No quantity: the frame says nothing, the beep does.
        if (r.Text.isEmpty() && r.Focus == TLineField::Quantity)
            QApplication::beep();
        return false;
    }
    // Forgotten before scrollLines, which empties the entry row for the next product when none is
    // chosen.
    m_product = 0;
    showLastPrice();
    if (r.What == TLineOutcome::Written) {
        showTotals();
        enableCustomer();
    }
    if (Pas == -1 || Pas == 1)
        m_data->Lines->MoveBy(Pas);
    scrollLines();
    return true;
}

// The frame may answer with a question instead of a result; the line is then confirmed again with
// the answers gathered so far. Line is captured by reference, so a price the frame read the first
// time is still there the next time.
TLineOutcome TSalesEditor::ConfirmTypedLine(TSalesDocumentData::TTypedLine &Line)
{
    return ConfirmTyped([&](const TLineAnswers &Answers) {
        Line.Answers = Answers;
        return m_data->ConfirmLine(Line);
    });
}

QWidget *TSalesEditor::LineFieldEdit(TLineField Field) const
{
    switch (Field) {
    case TLineField::Header:
        return rxClient;
    case TLineField::Product:
        return rxRef;
    case TLineField::Quantity:
        return QteEdit;
    case TLineField::Price:
        return PUEdit;
    case TLineField::Discount:
        return eRemise;
    default:
        return TDocumentEditor::LineFieldEdit(Field);
    }
}

bool TSalesEditor::IsNewLineRow() const
{
    return m_data->Lines->Active() && m_data->IsNewProductRow();
}

void TSalesEditor::ClearLine(QWidget *)
{
    Row->HideProducts();
    TDataSet *l = m_data->Lines;
    if (l->Active() && !l->IsEmpty() && !m_data->IsPlaceholder()) {
        // On a stored line Esc takes back what was typed over it, a refused save's values still
        // pending in the line included: the line shows as stored, and leaving it has nothing left
        // to confirm.
        if (l->State() == dsEdit)
            l->Cancel();
        if (m_data->Lines->UpdateStatus() != usUnmodified)
            m_data->Lines->RevertRecord();
        m_product = 0;
        scrollLines();
        FocusAndSelect(QteEdit);
        return;
    }
    ClearLineEditors();
    QteEdit->setFocus();
}

bool TSalesEditor::SearchEntered(QWidget *Search)
{
    // ChooseProduct takes the current row of the product list, so the check has to leave the list
    // on the product meant. A designation needs no such check and goes straight on.
    if (Search == rxRef && !referenceOrBarcodeEntered())
        return false;
    ChooseProduct();
    return false; // the product chosen, the quantity has the focus already
}

// Rebuilds what was really typed into the reference search, for referenceOrBarcodeEntered.
// Backspace takes the last character off, and a Ctrl or Alt combination forgets the lot, since a
// paste or a shortcut may have changed the text unseen.
void TSalesEditor::followRefKeys(const QKeyEvent *Key)
{
    if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        m_refKeys.clear();
        return;
    }
    if (Key->key() == Qt::Key_Backspace) {
        m_refKeys.chop(1);
        return;
    }
    const QString text = Key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        // An arrow, Home or Escape breaks the run of typed characters, so they are forgotten and
        // the edit's own text is used instead. Enter must keep them because it submits them, and
        // Shift because it is pressed in the middle of typing capitals.
        if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter && Key->key() != Qt::Key_Shift)
            m_refKeys.clear();
        return;
    }
    // The search shows the nearest reference whole, selected: the keys are followed from the
    // search's entry, not from what it shows.
    m_refKeys += text;
}

bool TSalesEditor::referenceOrBarcodeEntered()
{
    // A scanner types its barcode and Enter into the reference search whatever the search
    // chosen: the product carrying that barcode is the one meant, not the reference the letters
    // came nearest to. A text that is neither is refused rather than taken for another product.
    const QString field = rxRef->Field();
    // What the keys typed: the search drops a letter that no reference goes on with, so its own
    // text may no longer hold the code.
    const QString typed = (m_refKeys.isEmpty() ? rxRef->text() : m_refKeys).trimmed();
    m_refKeys.clear();
    TDataSet *p = m_data->Produits;
    if (field.isEmpty() || typed.isEmpty() || !p->Active() || p->State() != dsBrowse)
        return true; // the barcode search looks the code up itself
    const QString shown = p->IsEmpty() ? QString() : F(p, qPrintable(field))->AsString();
    // The tests go from the surest to the loosest. With "AB1" typed and the list on "AB12", the
    // reference is not equal, so a product with the barcode AB1 is taken if the list holds it;
    // failing that, "AB12" is accepted because it starts with what was typed. The barcode has to
    // come before the prefix, or a scan could end on a product whose reference merely begins
    // alike.
    if (shown.compare(typed, Qt::CaseInsensitive) == 0)
        return true;
    const QVariant scanned = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT PRODUIT\rFROM CODEBARRE\rWHERE CODEBARRE=?"), {typed});
    if (!scanned.isNull() && p->Locate(QStringLiteral("CODE"), scanned.toInt()))
        return true;
    if (!shown.isEmpty() && shown.startsWith(typed, Qt::CaseInsensitive))
        return true;
    rxRef->selectAll();
    MsgDlg(
        QStringLiteral("Aucun produit ne porte la référence ou le code à barres « %1 ».").arg(typed.left(60)),
        mtError, mbOK);
    FocusAndSelect(rxRef);
    return false;
}

void TSalesEditor::AskComment()
{
    if (!IsReady())
        return;
    Corps->setCurrentIndex(0);
    QString text;
    if (AskNote(QStringLiteral("Introduisez votre commentaire"), text, false))
        InsertComment(text);
}

// Returning true means the key is used up. F7 and F8 are used up even when they have nothing to
// do, while F5 without a document is left for others to handle.
bool TSalesEditor::FormKey(QKeyEvent *Event)
{
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (Event->key()) {
    case Qt::Key_F5:
        if (!IsReady())
            return false;
        AskComment();
        return true;
    case Qt::Key_F8:
        if (CompanyTG != 1)
            AffecterRemise();
        return true;
    case Qt::Key_F7:
        if (Tabs->isTabVisible(1) && Tabs->isTabEnabled(1))
            Tabs->setCurrentIndex(Tabs->currentIndex() == 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

bool TSalesEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    // The tiers of the product are loaded as the quantity takes the focus, before the first digit
    // makes the slot on QteEdit look for a discount among them.
    if (Event->type() == QEvent::FocusIn && Watched == QteEdit && E.QuantityTiers)
        Guarded([this] { m_data->OpenRemisesFor(m_product); });
    if (Event->type() == QEvent::FocusIn) {
        // Typing into a number or code edit replaces what it shows.
        if (auto *e = qobject_cast<QLineEdit *>(Watched);
            e && (e == QteEdit || e == PUEdit || e == eRemise || e == rxClient || e == eCODE ||
                  (e == InfosEdit && InfosEdit))) {
            e->selectAll();
            // A mouse press places the caret after the focus event and so undoes the selection; it
            // is made again once that event is over. Giving the edit as context drops the call if
            // the edit has been destroyed meanwhile.
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
        }
    }
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    if (Watched == rxRef)
        followRefKeys(key);
    if (InfosEdit && Watched == InfosEdit && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        // The designations are typed down the lines: the next line's is offered at once.
        Guarded([&] {
            // Stored before the move, because the designation is written to the current line:
            // after MoveBy it would name the neighbouring one.
            storeLineDesignation();
            m_data->Lines->MoveBy(key->key() == Qt::Key_Up ? -1 : 1);
            scrollLines();
            if (InfosEdit->isVisible()) {
                InfosEdit->setFocus();
                InfosEdit->selectAll();
            }
        });
        return true;
    }
    if (Watched == QteEdit && key->key() == Qt::Key_Left && key->modifiers() == Qt::NoModifier && InfosEdit &&
        InfosEdit->isVisible() && CaretAtStart(QteEdit)) {
        // On a saved line the designation stands before the quantity.
        InfosEdit->setFocus();
        InfosEdit->selectAll();
        return true;
    }
    // A key whose action raised was answered: the controls around it must not run it again.
    bool taken = false;
    if (!Guarded([&] { taken = FormKey(key) || RunNavigatorKeyAlone(key); }))
        return true;
    return taken || TDocumentEditor::eventFilter(Watched, Event);
}

// ---- Shared operations ------------------------------------------------------------------

void TSalesEditor::AffecterRemise()
{
    const TDataSet *h = m_data->Header;
    // A document without an amount offers no base to spread a discount on.
    if (!IsReady() || F(h, "MHT")->AsFloat() == 0)
        return;
    double answer = F(h, "REMISE")->AsFloat();
    if (!AskAmountOrPercent(QStringLiteral("Valeur de la remise"), answer, true, true))
        return;
    // A negative answer is a percentage and one of 0 or more an amount: -5 spreads 5 percent
    // through SpreadDiscount, while 50 goes to SpreadDiscountAmount, which makes the discount 50
    // to the cent. A rate below 0 means there is nothing to apply.
    const double rate = m_data->DiscountRate(answer);
    if (rate < 0)
        return;
    if (answer >= 0)
        m_data->SpreadDiscountAmount(answer);
    else
        m_data->SpreadDiscount(rate);
    showTotals();
}

void TSalesEditor::InsertComment(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return;
    // The document has to be saved first, as a new one has no key for a comment line to belong to
    // until it is posted.
    PostHeader();
    m_data->InsertComment(Text);
}

void TSalesEditor::TTCHTClick()
{
    // Only a stored line is shown again, its price converted from the stored one. On the entry row
    // the price typed stays as it is, and ConfirmLine reads the box when the line is confirmed, so
    // the same figure is then taken with or without tax.
    if (m_data->Lines->Active() && !m_data->Lines->IsEmpty() && !m_data->IsPlaceholder())
        scrollLines();
}

void TSalesEditor::ReturnToBL()
{
    Tabs->setCurrentIndex(0);
}

// ---- Interfaces -------------------------------------------------------------------------

TDataSet *TSalesEditor::WindowDataSet(WindowData Role)
{
    // Only the product list is handed out; a caller asking for another role gets a null pointer
    // and must expect it.
    return Role == WindowData::Produits ? TDocumentEditor::WindowDataSet(Role) : nullptr;
}

QString TSalesEditor::ShownPage() const
{
    return Tabs->currentWidget() ? Tabs->currentWidget()->objectName() : QString();
}

void TSalesEditor::ShowFirstPage()
{
    ReturnToBL();
}

// This and the payment methods below test for a current document before reading it, and answer
// with a fixed value when there is none.
int TSalesEditor::PaymentThirdParty() const
{
    return IsReady() ? F(m_data->Header, "CLIENT")->AsInteger() : 0;
}

int TSalesEditor::PaymentDocumentKind() const
{
    return IsReady() ? m_data->PaymentDocumentKind() : 2;
}

qint64 TSalesEditor::PaymentDocumentKey() const
{
    return IsReady() ? m_data->DocumentKey().toLongLong() : 0;
}

double TSalesEditor::PaymentAmount() const
{
    return IsReady() ? F(m_data->Header, "TotalTTC")->AsFloat() : 0;
}
