/*
 * Edits supplier orders in a window of two pages: a searchable list, and the document with its
 * header, lines, automatic creation, payments and page texts. Data holds the data sets, and the
 * window follows their AfterScroll events. Most changes end in ScrollBC, which repaints the header
 * and totals from the current order, opens its lines if they are not the ones open, and goes on to
 * ScrollDetails for the entry row. m_open remembers the order whose lines are open and is cleared
 * where they must be read again. Header fields are changed after EditHeader and written by
 * PostHeader.
 */
#include "purchasing/documents/BCF.h"
#include "documents/PrintedMark.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ListCriteria.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/ThirdPartyInfo.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/LineOperations.h"
#include "documents/editor/NavigatorActions.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryRow.h"
#include "purchasing/treasury/PaymentsF.h"

#include <QApplication>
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
#include <QTabWidget>
#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
constexpr int ColumnWidth = 100;
} // namespace

// The frame is made without a parent because this window is not built yet; the other constructor
// adopts it.
TBCFF::TBCFF(QWidget *parent) : TBCFF(new TDM_BCF(nullptr), parent) {}

// Frame must not be null: its data sources go to the base class before the body runs. The window
// then becomes its owner through setParent. Both pages are built before PrepareData, whose
// ScrollBC writes into their widgets.
TBCFF::TBCFF(TDM_BCF *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Bon de Commande fournisseur"),
                       .Header = Frame->dsBC,
                       .Lines = Frame->dsDBCF,
                       .Produits = Frame->Produits},
                      parent),
      Data(Frame)
{
    setObjectName(QStringLiteral("TBCFF"));
    Data->setParent(this);
    Pages->setObjectName(QStringLiteral("MP"));
    // The order of these two calls gives the page numbers used further on: PrepareData and
    // FocusNewLine count on index 1 being the document.
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    // delivered lines refuse the whole order before its header goes
    Actions.HasLines = [this] { return Data->HasRealLines(); };
    Actions.DeleteLines = [this] { Data->DeleteLines(); };
    Actions.AfterDeleteAsked = [this] { Details->setCurrentIndex(0); };
    Actions.EditRuns = false;
    Actions.ReportKind = QStringLiteral("BCF");
    Actions.BoundName = QStringLiteral("BC");
    // The navigator and the data set lead to the same refresh; m_following in ScrollBC drops a
    // call that arrives while another is running.
    Navigator->OnScroll = [this](QObject *) { ScrollBC(); };
    Data->BC->AfterScroll = [this](TDataSet *) { ScrollBC(); };
    Data->DBCF->AfterScroll = [this](TDataSet *) { ScrollDetails(); };
    // what a product proposes is read once per product reached or taken for the line
    Data->Produits->AfterScroll = [this](TDataSet *) { Row->ProductListMoved(); };
    Row->OnProductTaken = [this](int) { ScrollProduits(); };
    wireHeader();
    // The list page shows the orders' own columns: the suppliers, families, products and shared
    // lists serve the document page, read when it is first shown.
    SharedListsWithDocumentPage();
    PrepareData();
    // Another year opened: its orders, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    NavigatorLoaded();
}

QWidget *TBCFF::buildList()
{
    auto *list = new QWidget(Pages);
    auto *ll = new QVBoxLayout(list);
    Criteres = new TListCriteria(
        Data->Criteria, Data->BC,
        [this] {
            // Forgets the open order, so that ScrollBC reads the lines again even when the search
            // lands on the same one.
            m_open = QVariant();
            Data->FindOrders();
            ScrollBC();
        },
        list);
    Criteres->CaptionsOfGoodsLists();
    Criteres->OfferProducts();
    ll->addWidget(Criteres);
    GC = DocumentList(list, QStringLiteral("GC"),
                      {{QStringLiteral("PRINTED"), QStringLiteral(" ")}, // a blank title
                       {QStringLiteral("NUMERO"), QStringLiteral("N°")},
                       {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                       {QStringLiteral("FX"), QStringLiteral("Fournisseur")},
                       {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                       {QStringLiteral("EtabliPar"), QStringLiteral("Utilisateur")},
                       {QStringLiteral("DT"), QStringLiteral("Date et heure")},
                       {QStringLiteral("eEtat"), QStringLiteral("Etat")}},
                      120);
    // Column 0 is PRINTED, which has a mark to show and no title. Another column put first in the
    // list above would be narrowed in its place.
    GC->Columns()[0]->setWidth(22);
    ShowPrintedMark(GC, Data->BC);
    SortByNumberOrDate(GC, Data->BC);
    ll->addWidget(GC);
    bAnnuler = new QPushButton(QStringLiteral("Annuler cette commande"), list);
    bAnnuler->setObjectName(QStringLiteral("bAnnuler"));
    ll->addWidget(bAnnuler, 0, Qt::AlignLeft);
    // ScrollBC gives the button its other caption afterwards, from the CANCELED field.
    connect(bAnnuler, &QPushButton::clicked, this, GuardSlot([this] {
                Data->ToggleCanceled();
                ScrollBC();
            }));
    return list;
}

// The order: its header, the lines and the pages beside them, the totals.
QWidget *TBCFF::buildDocument()
{
    auto *doc = new QWidget(Pages);
    auto *dl = new QVBoxLayout(doc);
    auto *head = new QHBoxLayout;
    FP = NumberEdit(doc, QStringLiteral("FP"), 80);
    eDate = PlainDateEdit(doc, QStringLiteral("eDate"));
    eLivraison = PlainDateEdit(doc, QStringLiteral("eLivraison"));
    Fournisseur =
        new TPartyCombo(doc, QStringLiteral("Fournisseur"), QStringLiteral("Fournisseur introuvable"));
    Fournisseur->setMinimumWidth(220);
    AddCaptioned(head, QStringLiteral("N° :"), FP);
    AddCaptioned(head, QStringLiteral("Date :"), eDate);
    AddCaptioned(head, QStringLiteral("Fournisseur :"), Fournisseur, 1);
    InfosTiers = new QToolButton(doc);
    InfosTiers->setObjectName(QStringLiteral("InfosTiers"));
    InfosTiers->setText(QStringLiteral("Informations sur le tiers"));
    InfosTiers->setToolTip(QStringLiteral("Informations sur le tiers"));
    // Takes the button out of the Tab order, so the keyboard goes straight from the supplier to
    // the delivery date, and a click leaves the focus where it was.
    InfosTiers->setFocusPolicy(Qt::NoFocus);
    head->addWidget(InfosTiers);
    AddCaptioned(head, QStringLiteral("Date de livraison :"), eLivraison);
    dl->addLayout(head);

    auto *tools = new QHBoxLayout;
    AddNewLineButton(doc, tools);
    TTCHT = new QCheckBox(QStringLiteral("Saisie des prix en TTC"), doc);
    TTCHT->setObjectName(QStringLiteral("TTCHT"));
    tools->addWidget(TTCHT);
    tools->addStretch(1);
    dl->addLayout(tools);

    Details = new QTabWidget(doc);
    Details->setObjectName(QStringLiteral("Details"));
    // Tab positions are used as numbers elsewhere: 0 for the lines, 1 for the automatic creation,
    // and 2 for the payments, the first page that buildHeaderPages adds. ScrollBC enables tabs 1
    // and 2 by index, so a tab inserted between them would shift its tests.
    Details->addTab(buildLines(doc), QStringLiteral("Détails de la commande"));
    Details->addTab(buildAutomatic(doc), QStringLiteral("Création automatique"));
    buildHeaderPages();
    OfferLineOperations(&Data->OrderedLines,
                        TLineOperations::Delete | TLineOperations::Move | TLineOperations::Comment, tools,
                        Details);
    dl->addWidget(Details, 1);
    lTotaux = new QLabel(doc);
    lTotaux->setObjectName(QStringLiteral("lTotaux"));
    noTVA = new QCheckBox(QStringLiteral("Exon. TVA"), doc);
    noTVA->setObjectName(QStringLiteral("noTVA"));
    auto *foot = new QHBoxLayout;
    foot->addWidget(lTotaux, 1);
    foot->addWidget(noTVA);
    dl->addLayout(foot);
    return doc;
}

// The lines and the entry row over their current one.
QWidget *TBCFF::buildLines(QWidget *Doc)
{
    auto *linesArea = new QWidget(Doc);
    auto *la = new QVBoxLayout(linesArea);
    la->setContentsMargins(0, 0, 0, 0);
    dProfGrid = LineGrid(linesArea, QStringLiteral("dProfGrid"),
                         {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                          {QStringLiteral("TEXTE"), QStringLiteral("Désignation")},
                          {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                          {QStringLiteral("PUHT"), QStringLiteral("P.U. HT")},
                          {QStringLiteral("REMISE"), QStringLiteral("Remise")},
                          {QStringLiteral("MPRIX"), QStringLiteral("Mult.")},
                          {QStringLiteral("TVA"), QStringLiteral("TVA")},
                          {QStringLiteral("MHT"), QStringLiteral("Montant HT")}},
                         ColumnWidth);
    la->addWidget(dProfGrid);

    LineEntry(dProfGrid, rxRef, QStringLiteral("rxRef"), eD, QStringLiteral("eD"), QStringLiteral("TEXTE"));
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHT"), TLineEntry::Confirming);
    // From here on the window shows a suggested or stored price with Price.Show and reads it back
    // through Price.Value, not from the text of PUEdit alone.
    Price.Attach(PUEdit);
    eRemise = Row->AddValue(QStringLiteral("eRemise"), QStringLiteral("REMISE"), TLineEntry::Confirming);
    Row->AddInfos(QStringLiteral("InfosLine"));
    InfosLine = Row->InfosLine;
    Row->SetProductColumns(Data->dsProduits,
                           {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                            {QStringLiteral("D"), QStringLiteral("Désignation")},
                            {QStringLiteral("STOCK"), QStringLiteral("Stock")},
                            {QStringLiteral("CMUP"), QStringLiteral("PMP")},
                            {QStringLiteral("PRIX_REF"), QStringLiteral("Dernier prix d'achat")},
                            {QStringLiteral("QX"), QStringLiteral("Quantité conditionnée")},
                            {QStringLiteral("QU"), QStringLiteral("Quantité unitaire")}});
    dbProd = Row->ProductList;
    return linesArea;
}

// "Création automatique": the order filled with a family's products of a supplier.
QWidget *TBCFF::buildAutomatic(QWidget *Doc)
{
    auto *automatic = new QWidget(Doc);
    auto *al = new QHBoxLayout(automatic);
    // Both boxes are empty until FillDocumentLists runs. Their item data, not their texts, is what
    // CreateNow hands on.
    cbFamille = new QComboBox(automatic);
    cbFamille->setObjectName(QStringLiteral("cbFamille"));
    cbFournisseurAuto = new QComboBox(automatic);
    cbFournisseurAuto->setObjectName(QStringLiteral("cbFournisseurAuto"));
    auto *create = new QPushButton(QStringLiteral("Créer maintenant"), automatic);
    create->setObjectName(QStringLiteral("Creer"));
    AddCaptioned(al, QStringLiteral("Famille :"), cbFamille);
    AddCaptioned(al, QStringLiteral("Fournisseur :"), cbFournisseurAuto);
    al->addWidget(create);
    al->addStretch(1);
    connect(create, &QPushButton::clicked, this, GuardSlot([this] { CreateNow(); }));
    return automatic;
}

// "Avances" (the payments of the order) and the printed order's page header and footer.
void TBCFF::buildHeaderPages()
{
    auto *advances = new QWidget(Details);
    Mvt = new TRGFDOCUMENT(advances);
    Mvt->Host = this;
    (new QVBoxLayout(advances))->addWidget(Mvt);
    Details->addTab(advances, QStringLiteral("Avances"));
    WatchPaymentsPage(Details, advances);
    Entete = AddRichTextPage(Details, Data->dsBC, "ENTETE", "Entête de page");
    BasDePage = AddRichTextPage(Details, Data->dsBC, "BASDEPAGE", "Bas de page");
}

bool TBCFF::ShowPayments()
{
    TDataSet *H = Data->BC;
    // Posted before CODE and TTC are read, so that the payments open on a stored order and not on
    // one still being typed.
    PostHeader();
    return Mvt->OpenFromDocument(H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger(), 1,
                                 H->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                                 H->FieldByName(QStringLiteral("TTC"))->AsFloat());
}

// The supplier and the dates write the header as they are chosen.
void TBCFF::wireHeader()
{
    // activated comes from the user's choice alone, so the setCurrentIndex call in ScrollBC does
    // not write the field back. The supplier is set in the header but not posted here; ScrollBC
    // then enables what needs a supplier, such as the automatic creation tab.
    connect(Fournisseur, &QComboBox::activated, this, GuardSlot([this] {
                if (!Data->HasDocument())
                    return;
                Data->EditHeader();
                Data->BC->FieldByName(QStringLiteral("FOURNISSEUR"))->setValue(Fournisseur->currentData());
                ScrollBC();
            }));
    connect(InfosTiers, &QToolButton::clicked, this, GuardSlot([this] {
                // 0 stands for no supplier, whether there is no document or none has been chosen,
                // and the click then does nothing.
                const int supplier = Data->HasDocument()
                                         ? Data->BC->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger()
                                         : 0;
                if (supplier != 0)
                    Service<IThirdPartyInfo>::Get()->ShowThirdPartyInfo(supplier, this);
            }));
    // The order's VAT follows at once: the database totals it without VAT when exempt.
    connect(noTVA, &QCheckBox::clicked, this, GuardSlot([this](bool Exempt) {
                if (!Data->HasDocument())
                    return;
                Data->EditHeader();
                Data->BC->FieldByName(QStringLiteral("EXONERATION"))->setAsInteger(Exempt ? 1 : 0);
                // Posted, then read back: the totals come from the database, and without
                // RefreshRecord the label would still show those from before the change.
                PostHeader();
                Data->BC->RefreshRecord();
                ScrollBC();
            }));
    // The slot keeps field as a bare pointer, so it must be given a string that lives as long as
    // the window, such as the literals below.
    auto dateTo = [this](QDateEdit *e, const char *field) {
        connect(e, &QDateEdit::editingFinished, this, GuardSlot([this, e, field] {
                    if (!Data->HasDocument())
                        return;
                    TField *f = Data->BC->FieldByName(QString::fromLatin1(field));
                    // editingFinished also comes when the focus merely leaves the box. Without
                    // this test, walking through the dates would put an unchanged order in edit.
                    if (f->AsDateTime().date() == e->date())
                        return;
                    Data->EditHeader();
                    f->setValue(QDateTime(e->date(), QTime(0, 0)));
                }));
    };
    dateTo(eDate, "OPDATE");
    dateTo(eLivraison, "DATELIMITE");
}

TBCFF::~TBCFF()
{
    // These handlers capture this, and Data, a child of the window, is destroyed by the base class
    // after this body. A scroll during that time would call into a window already partly gone.
    Data->BC->AfterScroll = nullptr;
    Data->DBCF->AfterScroll = nullptr;
    Data->Produits->AfterScroll = nullptr;
    // an order being entered is kept, as on every way out of the window
    Guarded([this] {
        // Posts only a header being entered or changed, so closing on an order that was merely
        // looked at writes nothing.
        if (Data->BC->Active() && Data->Editing(Data->BC))
            PostHeader();
    });
}

// ---- Orders -------------------------------------------------------------------------------

void TBCFF::PrepareData()
{
    // Set before the orders are shown, because FindCriteria ends in ScrollBC, which puts a date in
    // this box: it must meet the new year's range and not the former one's. eLivraison gets no
    // range here, so a delivery may fall after the end of the year.
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    // The suppliers and families made since are offered when the document page is shown again.
    m_documentListsRead = false;
    // On the list page the reading waits for DocumentPageShown, which finds the flag down.
    if (Pages->currentIndex() == 1)
        FillDocumentLists();
    FindCriteria();
}

void TBCFF::DocumentPageShown()
{
    if (!m_documentListsRead)
        FillDocumentLists();
    // Comes after the lists are filled: ScrollBC selects the supplier with findData, which finds
    // nothing in a box still empty.
    ScrollBC();
}

void TBCFF::FillDocumentLists()
{
    // Raised before the reading, so that a query that fails is not run again each time the page is
    // shown; the next PrepareData lowers it.
    m_documentListsRead = true;
    PurchaseForms::FillSuppliers(Fournisseur);
    PurchaseForms::FillSuppliers(cbFournisseurAuto);
    cbFamille->clear();
    // A blank first entry with code 0, so that no family is preselected.
    cbFamille->addItem(QString(), 0);
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(QStringLiteral("SELECT CODE, LIBELLE FROM FAMILLE ORDER BY LIBELLE"));
    Guarded([&] {
        q.Open();
        for (; !q.Eof(); q.Next())
            cbFamille->addItem(q.Fields().at(1)->AsString(), q.Fields().at(0)->AsInteger());
    });
    // Opened at the first filling and left open by later ones, which read the suppliers and
    // families again but not the products.
    if (!Data->Produits->Active())
        Data->Produits->Open();
}

void TBCFF::FindCriteria()
{
    // The list is about to be opened again, so the lines must be too, even if the same order comes
    // first.
    m_open = QVariant();
    Data->OpenOrders();
    Criteres->Follow();
    ScrollBC();
}

void TBCFF::NewDocument()
{
    // Cleared so that ScrollBC opens the details of key 0 for the new order in place of the lines
    // of the one just left.
    m_open = QVariant();
    Details->setCurrentIndex(0);
    TDataSet *H = Data->BC;
    // Cancel discards whatever is not posted, so a header that must be kept has to be posted
    // before this call.
    if (Data->Editing(H))
        H->Cancel();
    H->Append();
    H->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    H->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
}

int TBCFF::NextDocumentNumber()
{
    return Data->NextBCF();
}

void TBCFF::ScrollBC()
{
    // Opening the lines or posting may scroll BC and lead back here. Such a nested call is
    // dropped, and the running one finishes the refresh.
    if (m_following)
        return;
    // The rollback puts the flag down again on each way out, the early return below and an
    // exception included.
    const QScopedValueRollback following(m_following, true);
    TDataSet *H = Data->BC;
    if (!H->Active())
        return;
    const bool inserting = H->State() == dsInsert;
    // An order being inserted counts as current even when the list holds no other.
    const bool current = inserting || !H->IsEmpty();
    bAnnuler->setText(H->FieldByName(QStringLiteral("CANCELED"))->AsInteger() == 0
                          ? QStringLiteral("Annuler cette commande")
                          : QStringLiteral("Reprendre cette commande"));
    // An order not yet stored has no key to look its lines up by, so it uses 0, as an empty list
    // does.
    const QVariant code =
        current && !inserting ? H->FieldByName(QStringLiteral("CODE"))->Value() : QVariant(0);
    // Lines are opened again only when the order changes. Going from order 12 to 15, the code
    // differs from m_open and OpenDetails(15) runs; a second refresh on 15 leaves the lines, and
    // the position in them, alone.
    if (code != m_open || !Data->DBCF->Active()) {
        m_open = code;
        Data->OpenDetails(code);
    }
    // During an insertion the box is left alone, so that a refresh does not wipe a number being
    // typed there.
    if (!inserting)
        FP->setText(H->IsEmpty() ? QString() : H->FieldByName(QStringLiteral("NUMERO"))->AsString());
    const QDateTime d = H->FieldByName(QStringLiteral("OPDATE"))->AsDateTime();
    // The fallback covers the moment when Append has scrolled but NewDocument has not yet set
    // OPDATE; it is the same working date.
    eDate->setDate(d.isValid() ? d.date() : WorkingDate());
    const QDateTime limit = H->FieldByName(QStringLiteral("DATELIMITE"))->AsDateTime();
    // Without a delivery date the box shows the order's date. This does not write the field, since
    // setDate does not raise editingFinished.
    eLivraison->setDate(limit.isValid() ? limit.date() : eDate->date());
    const int supplier = H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
    // findData gives -1 for a supplier that is not in the list; qMax turns it into 0, the first
    // entry.
    Fournisseur->setCurrentIndex(qMax(0, Fournisseur->findData(supplier)));
    noTVA->setChecked(current && H->FieldByName(QStringLiteral("EXONERATION"))->AsInteger() == 1);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget *w : {static_cast<QWidget *>(eDate), static_cast<QWidget *>(eLivraison),
                       static_cast<QWidget *>(Fournisseur), static_cast<QWidget *>(dProfGrid),
                       static_cast<QWidget *>(noTVA)})
        w->setEnabled(current);
    InfosTiers->setEnabled(supplier != 0);
    Details->setTabEnabled(1, supplier != 0);
    // Payments need more than a supplier: ShowPayments ties them to the order's CODE, so the tab
    // stays closed during an insertion.
    Details->setTabEnabled(2, !inserting && current && supplier != 0);
    if (supplier == 0 && Details->currentIndex() == 1)
        Details->setCurrentIndex(0);
    if (current) {
        // French whatever the workstation's locale, with grouped thousands and a decimal comma:
        // 1234.5 shows as 1 234,50.
        const QLocale fr(QLocale::French);
        lTotaux->setText(QStringLiteral("Total HT : %1    Remise : %2    TVA : %3    Total TTC : %4")
                             .arg(fr.toString(H->FieldByName(QStringLiteral("MHT"))->AsFloat(), 'f', 2),
                                  fr.toString(H->FieldByName(QStringLiteral("REMISE"))->AsFloat(), 'f', 2),
                                  fr.toString(H->FieldByName(QStringLiteral("TVA"))->AsFloat(), 'f', 2),
                                  fr.toString(H->FieldByName(QStringLiteral("TTC"))->AsFloat(), 'f', 2)));
    } else {
        lTotaux->clear();
    }
    // Last, because the entry row reads the lines opened above.
    ScrollDetails();
}

void TBCFF::PostHeader()
{
    Data->PostBCF(TypedDocumentNumber());
}

// ---- Lines --------------------------------------------------------------------------------

void TBCFF::ScrollDetails()
{
    TDataSet *L = Data->DBCF;
    const bool placeholder = Data->IsPlaceholderLine();
    const bool cameBack = Row->Follow(placeholder);
    // A stored line at rest fills the edits from its fields. On the placeholder, or on a line
    // being edited, the typed values are kept, so a refresh in the middle of an entry does not
    // lose them; they are cleared only when Follow returns true.
    if (!placeholder && !Data->Editing(L)) {
        const double tva = L->FieldByName(QStringLiteral("TVA"))->AsFloat();
        // PUHT is stored without tax and shown with it when TTCHT is ticked: 100 with a TVA of 20
        // gives a factor of 1.2 and shows 120.
        const double factor = TTCHT->isChecked() ? 1 + tva / 100 : 1.0;
        // With TREMISE at 1 the discount is an amount of money and follows the tax factor as the
        // price does: 10 shows as 12 at a TVA of 20. Otherwise the factor is left out and 10 stays
        // 10.
        const bool amount = L->FieldByName(QStringLiteral("TREMISE"))->AsInteger() == 1;
        QteEdit->setText(ShownNumber(L->FieldByName(QStringLiteral("QTE"))->AsFloat()));
        Price.Show(L->FieldByName(QStringLiteral("PUHT"))->AsFloat() * factor);
        eRemise->setText(
            ShownNumber(L->FieldByName(QStringLiteral("REMISE"))->AsFloat() * (amount ? factor : 1.0)));
    } else if (cameBack) {
        ClearEntry();
    }
}

void TBCFF::ScrollProduits()
{
    TDataSet *P = Data->Produits;
    // No tax factor is applied here, unlike in ScrollDetails: SuggestPrice is told the state of
    // TTCHT, and its price is shown as it comes.
    const TPurchaseFrame::TPriceSuggestion p =
        Data->SuggestPrice(P->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                           P->FieldByName(QStringLiteral("PRIX_REF"))->AsFloat(), TTCHT->isChecked(), false);
    Price.Show(p.Prix);
    QteEdit->setText(ShownNumber(p.Qte));
    eRemise->setText(ShownNumber(p.Remise));
}

void TBCFF::ClearEntry()
{
    Row->Restart({PUEdit, QteEdit, eRemise}, QteEdit, Data->IsPlaceholderLine());
}

void TBCFF::FocusNewLine()
{
    // The document page and its lines tab come forward first, since the entry row is on them.
    Pages->setCurrentIndex(1);
    Details->setCurrentIndex(0);
    Row->GoToNewLine(Data->DBCF);
}

// Gathers the entry row into a TBCFLineEntry, turns back what cannot be a line, and leaves the
// storing to Data->ConfirmBC. False means that the row has not moved on; true means that the line
// is stored and MoveAfterLine has been called.
bool TBCFF::ConfirmBC(bool Forward)
{
    TBCFLineEntry e;
    e.SearchEmpty = rxRef->text().isEmpty() && eD->text().isEmpty();
    e.Qte = TypedNumber(QteEdit);
    e.Prix = Price.Value(TypedNumber(PUEdit));
    e.Remise = TypedNumber(eRemise);
    e.TTC = TTCHT->isChecked();
    e.Number = TypedDocumentNumber();
    // Read before the line is stored: MoveAfterLine needs to know where the entry started, and the
    // current line may be another by then.
    const bool placeholder = Data->IsPlaceholderLine();
    // On the new line, a search text that matches no product sends the user back to the search.
    // When both search edits are empty the entry goes on, and Data->ConfirmBC learns of it through
    // SearchEmpty.
    if (placeholder && !e.SearchEmpty && Data->Produits->IsEmpty()) {
        FocusAndSelect(Row->StartSearch());
        return false;
    }
    // Written as a negation so that a NaN would be refused along with zero and negative
    // quantities.
    if (!(e.Qte > 0)) {
        QApplication::beep();
        FocusAndSelect(QteEdit);
        return false;
    }
    // The typed values are read once, above; only Answers changes from one run of the lambda to
    // another, so a repeated run works on the same entry.
    const TLineOutcome r = ConfirmTyped([&](const TLineAnswers &Answers) {
        e.Answers = Answers;
        return Data->ConfirmBC(e);
    });
    if (!r.stored())
        return false;
    MoveAfterLine(placeholder, false, Forward);
    return true;
}

QWidget *TBCFF::LineFieldEdit(TLineField Field) const
{
    // Falls through to the price when there is no discount edit; TLineField::None gives no widget
    // at all.
    if (Field == TLineField::Discount && eRemise)
        return eRemise;
    // The order sends every other refusal back to the price.
    return Field == TLineField::None ? nullptr : PUEdit;
}

bool TBCFF::SearchEntered(QWidget *)
{
    Row->TakeSearchedProduct();
    Row->HideProducts();
    // False when the search leaves no product to go on with, the case that ConfirmBC also turns
    // back on a new line.
    return !Data->Produits->IsEmpty();
}

void TBCFF::CreateNow()
{
    // A box with nothing selected gives code 0, because toInt on an empty QVariant is 0.
    Data->CreateAutomatically(cbFamille->currentData().toInt(), cbFournisseurAuto->currentData().toInt());
    ScrollBC();
}

// This and the next two methods give the supplier, key and total of the current order for its
// payments; each answers 0 when there is no document, so the caller need not test for one first.
int TBCFF::PaymentThirdParty() const
{
    return Data->HasDocument() ? Data->BC->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() : 0;
}

qint64 TBCFF::PaymentDocumentKey() const
{
    return Data->HasDocument() ? Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger() : 0;
}

double TBCFF::PaymentAmount() const
{
    return Data->HasDocument() ? Data->BC->FieldByName(QStringLiteral("TTC"))->AsFloat() : 0;
}
