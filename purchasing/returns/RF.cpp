/*
 * Runs the window in which supplier returns and credit notes are listed, typed and filled from
 * earlier documents. Header edits go into the header dataset through headerEdited and lines go in
 * through ConfirmRF or ValiderSelection. The data frame does the posting, and ScrollRF then shows
 * the result. TheCode holds the header whose lines are loaded, and setting it to -1 makes ScrollRF
 * read them again. m_following is raised while ScrollRF fills the widgets, so that their signals
 * are not taken for edits. The header has to be posted before a line, since the line takes its
 * key.
 */
#include "purchasing/returns/RF.h"
#include "core/mainwindow/FirstShow.h"
#include "core/session/OptionNames.h"
#include "documents/editor/LineOperations.h"
#include "documents/lineentry/EntryEdits.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ThirdPartyPicker.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/PrintedMark.h"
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
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/imports/ListCriteria.h"
#include "purchasing/returns/BESource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PurchaseForms;

namespace
{
constexpr int ColumnWidth = 100;

} // namespace

// The frame is created first, without a parent, because the base editor needs its data sources and
// product list while it is being constructed. The other constructor then takes it over.
TRFF::TRFF(const TRFKind &Kind, QWidget *parent) : TRFF(new TRFData(Kind, nullptr), parent) {}

TRFF::TRFF(TRFData *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = Frame->Kind.Caption,
                       .NavigatorCaption = Frame->Kind.Caption,
                       .Header = Frame->dsRF,
                       .Lines = Frame->dsDetailsRF,
                       .Produits = Frame->Produits,
                       .NumberNotFound = QStringLiteral("Document introuvable.")},
                      parent),
      Data(Frame)
{
    // Makes the frame a child of the window, so Qt deletes it after the body of ~TRFF has run and
    // the destructor can still use it.
    Data->setParent(this);
    Pages->setObjectName(QStringLiteral("MP"));
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    wireActions();
    // The scroll handlers touch widgets of both pages, so they are set once the pages exist, and
    // before PrepareData opens the documents.
    Data->RF->AfterScroll = [this](TDataSet *) { ScrollRF(); };
    Data->DetailsRF->AfterScroll = [this](TDataSet *) { DetailsScroll(); };
    // The list page shows the documents' own columns: the products and the shared lists serve
    // the document page, read when it is first shown, and so is the header of the current one.
    SharedListsWithDocumentPage();
    // While the list is shown, ScrollRF stops before the header fields. Turning to page 1
    // therefore has to run it again to fill them.
    connect(Pages, &QStackedWidget::currentChanged, this, GuardSlot([this](int Index) {
                if (Index == 1)
                    ScrollRF();
            }));
    // Runs here and again at each change of fiscal year, so whatever PrepareData does must bear
    // being repeated.
    PrepareData();
    // Another year opened: its returns, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    NavigatorLoaded();
}

QWidget *TRFF::buildList()
{
    GC = BoundGrid(Pages, QStringLiteral("GC"), Data->dsRF,
                   {{QStringLiteral("PRINTED"), QStringLiteral(" ")}, // a blank title
                    {QStringLiteral("NUMERO"), QStringLiteral("N°")},
                    {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                    {QStringLiteral("Denomination"), QStringLiteral("Fournisseur")},
                    {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                    {QStringLiteral("Utilisateur"), QStringLiteral("Utilisateur")},
                    {QStringLiteral("DT"), QStringLiteral("Créé le")}},
                   130);
    GC->Columns()[0]->setWidth(22);
    ShowPrintedMark(GC, Data->RF);
    GC->OnDblClick = [this](QObject *) { Pages->setCurrentIndex(1); };
    auto *list = new QWidget(Pages);
    // Forgetting TheCode makes ScrollRF read the lines again even when the new list opens on the
    // same document as before.
    Criteres = AddListPage(list, GC, Data->Criteria, Data->RF, [this] {
        TheCode = -1;
        Data->OpenDocuments();
        ScrollRF();
    });
    Criteres->OfferProducts();
    return list;
}

// The document: its header, then the lines and the page the lines are taken from.
QWidget *TRFF::buildDocument()
{
    auto *doc = new QWidget(Pages);
    auto *dl = new QVBoxLayout(doc);
    buildHeader(doc, dl);
    Details = new QTabWidget(doc);
    Details->setObjectName(QStringLiteral("Pages"));
    Details->addTab(buildLines(), Data->Kind.LinesPage);
    Details->addTab(buildSource(), Data->Kind.SourcePage);
    dl->addWidget(Details, 1);
    // The source page lists one supplier's documents, so without a supplier the user is put back
    // on the lines. A new header still being inserted counts as a document here.
    connect(Details, &QTabWidget::currentChanged, this, GuardSlot([this](int page) {
                TDataSet *H = Data->RF;
                const bool hasSupplier = H->Active() && (H->State() == dsInsert || !H->IsEmpty()) &&
                                         F(H, "FOURNISSEUR")->AsInteger() != 0;
                if (!hasSupplier) {
                    if (page != 0) {
                        // Going back to page 0 would raise currentChanged again and re-enter this
                        // handler. The blocker keeps that signal in.
                        const QSignalBlocker b(Details);
                        Details->setCurrentIndex(0);
                    }
                    return;
                }
                // The picker is rebuilt at each entry, so it follows a supplier or goods choice
                // changed in the header since the last visit.
                if (page == 1)
                    ShowSource();
            }));
    return doc;
}

// The number, the supplier with his debt and the date; the supplier's document, the goods
// going back and the remark. Each writes the header when left.
void TRFF::buildHeader(QWidget *Doc, QBoxLayout *Page)
{
    auto *head = new QHBoxLayout;
    eRF = NumberEdit(Doc, QStringLiteral("eRF"), 80);
    NumberBelowOneLeftToFrame(); // 1 when below 1
    const SupplierHeader supplier =
        NewSupplierHeader(Doc, QStringLiteral("eFournisseur"), QStringLiteral("eDENOMINATION"));
    Fournisseur = supplier.Supplier;
    eFournisseur = Fournisseur->CodeEdit;
    eDENOMINATION = Fournisseur->NameEdit;
    SF = supplier.Balance;
    eDate = supplier.Date;
    LayOutSupplierHeader(head, eRF, supplier);
    Page->addLayout(head);
    auto *head2 = new QHBoxLayout;
    lFACTURE = new QLabel(Data->Kind.InvoiceLabel, Doc);
    eFACTURE = new QLineEdit(Doc);
    eFACTURE->setObjectName(QStringLiteral("eFACTURE"));
    eFACTURE->setMaxLength(50);
    xStock = new QCheckBox(QStringLiteral("Retour de marchandises"), Doc);
    xStock->setObjectName(QStringLiteral("xStock"));
    // Hidden when the kind leaves no choice about the goods. headerEdited then writes STOCK as 1
    // whatever the box holds.
    xStock->setVisible(Data->Kind.StockChoice);
    eINFOS = new QLineEdit(Doc);
    eINFOS->setObjectName(QStringLiteral("eINFOS"));
    eINFOS->setMaxLength(100);
    eINFOS->setPlaceholderText(QStringLiteral("Remarque"));
    head2->addWidget(lFACTURE);
    head2->addWidget(eFACTURE);
    head2->addWidget(xStock);
    head2->addWidget(eINFOS, 1);
    Page->addLayout(head2);
    // The document number is not among these signals: PostRF writes it, and only when a new header
    // is posted.
    connect(Fournisseur, &TThirdPartyPicker::Chosen, this, GuardSlot([this] { headerEdited(); }));
    connect(eDate, &QDateEdit::editingFinished, this, GuardSlot([this] { headerEdited(); }));
    connect(eFACTURE, &QLineEdit::editingFinished, this, GuardSlot([this] { headerEdited(); }));
    connect(eINFOS, &QLineEdit::editingFinished, this, GuardSlot([this] { headerEdited(); }));
    // Unlike editingFinished, toggled is also raised when ScrollRF sets the box itself. Without
    // the m_following test in headerEdited, merely showing a document could put its header in
    // edit.
    connect(xStock, &QCheckBox::toggled, this, GuardSlot([this] { headerEdited(); }));
}

// The totals over the lines, and the entry row over them: searches on the new line, quantity
// and price over their columns, the product list floating under the row.
QWidget *TRFF::buildLines()
{
    auto *linesPage = new QWidget(Details);
    auto *ll = new QVBoxLayout(linesPage);
    lTotaux = new QLabel(linesPage);
    lTotaux->setObjectName(QStringLiteral("lTotaux"));
    ll->addWidget(lTotaux);
    auto *linesArea = new QWidget(linesPage);
    auto *la = new QVBoxLayout(linesArea);
    la->setContentsMargins(0, 0, 0, 0);
    rfGrid = LineGrid(linesArea, QStringLiteral("rfGrid"),
                      {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                       {QStringLiteral("D"), QStringLiteral("Désignation")},
                       {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                       {QStringLiteral("PUHT"), QStringLiteral("P.U.H.T")},
                       {QStringLiteral("TVA"), QStringLiteral("TVA")},
                       {QStringLiteral("MHT"), QStringLiteral("Montant HT")},
                       {QStringLiteral("NUMERO"), LotNumberCaption()}},
                      ColumnWidth);
    // A double click on a line goes to its quantity, which can be changed on typed and copied
    // lines alike.
    rfGrid->OnDblClick = [this](QObject *) { FocusAndSelect(QteEdit); };
    la->addWidget(rfGrid);
    ll->addWidget(linesArea, 1);
    LineEntry(rfGrid, rxRef, QStringLiteral("rxRef"), rxD, QStringLiteral("rxD"));
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHT"), TLineEntry::Confirming);
    Price.Attach(PUEdit);
    OfferLineOperations(&Data->OrderedLines, TLineOperations::Delete);
    Row->SetProductColumns(Data->dsProduits, TLineEntryRow::StockColumns(), 110);
    VueProduit = Row->ProductList;
    // the quantity confirms the line itself when the price may not be changed (a copied line)
    QteEdit->installEventFilter(this);
    return linesPage;
}

// The page the lines are taken from: the supplier's receipts or invoices, in a picker made
// anew when the page is entered.
QWidget *TRFF::buildSource()
{
    SourcePage = new QWidget(Details);
    SourcePage->setObjectName(QStringLiteral("SourcePage"));
    auto *sl = new QVBoxLayout(SourcePage);
    Valider = new QToolButton(SourcePage);
    Valider->setObjectName(QStringLiteral("Valider"));
    Valider->setText(QStringLiteral("Valider la sélection"));
    sl->addWidget(Valider, 0, Qt::AlignLeft);
    connect(Valider, &QToolButton::clicked, this, GuardSlot([this] { ValiderSelection(); }));
    return SourcePage;
}

// The navigator by the documents' convention: every action shows the lines first; a deletion
// takes the lines, then the navigator deletes the header.
void TRFF::wireActions()
{
    Actions.BeforeAction = [this] { Details->setCurrentIndex(0); };
    Actions.HasLines = [this] { return Data->HasRealLines(); };
    Actions.DeleteLines = [this] { Data->DeleteAllDetails(); };
    Actions.AfterDeleteAsked = [this] {
        TheCode = -1;
        ScrollRF();
    };
    Actions.EditRuns = false;
    Actions.NewWhenEmpty = false;
    Actions.SearchRuns = true;
    Actions.PrintsNewDocument = true;
    Actions.ReportKind = Data->Kind.ReportFolder;
    Actions.BoundName = QStringLiteral("RF");
    Navigator->setConfirmDelete(false);
    // Once the header is gone another row is current. The lines on screen belong to the deleted
    // document, so they are dropped and read for the new row.
    Navigator->PostDelete = [this](QObject *) {
        TheCode = -1;
        ScrollRF();
    };
}

// An unfinished header edit is given up, not posted, when the window closes.
TRFF::~TRFF()
{
    if (Data->RF->Active() && Editing(Data->RF))
        Data->RF->Cancel();
}

bool TRFF::SearchEntered(QWidget *)
{
    Row->HideProducts();
    return true;
}

// ---- Documents --------------------------------------------------------------------------------

void TRFF::PrepareData()
{
    // Lets pending repaints through before the reads below. User input is held back, so no click
    // or key can act on a form that is half prepared.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Data->Wire();
    // The date edit takes only days of the open fiscal year, hence the new range each time the
    // year changes.
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    Fournisseur->SetParties(QStringLiteral(
        "SELECT CODE, PRINCIPAL, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, -1)\nORDER BY RSOUNOM"));
    // Shows the supplier chosen before once more, now that the party list has been replaced.
    Fournisseur->Show(Fournisseur->Value());

    TClientDataSet *C = Data->Criteria;
    // The criteria are a single record in memory. Closing and creating the dataset again empties
    // it, so that a second call does not add a second record.
    C->Close();
    C->CreateDataSet();
    C->Append();
    F(C, "UID")->setAsInteger(UserCode);
    F(C, "FX")->setAsInteger(1);
    F(C, "CB")->setAsInteger(1);
    // The user's own settings replace the defaults only where they hold a value. With FX at 0 and
    // CB null, for example, the list opens with FX 0 and CB still 1.
    if (DM && DM->Agents && DM->Agents->Active() && !DM->Agents->IsEmpty())
        for (const char *f : {"FX", "CB", "FFX", "AFX", "DFX"})
            if (TField *a = DM->Agents->FindField(QString::fromLatin1(f)); a && !a->IsNull())
                F(C, f)->setValue(a->Value());
    F(C, "DEBUT")->setValue(FiscalYearStart());
    F(C, "FIN")->setValue(FiscalYearEnd());
    C->Post();
    Criteres->Follow();
    TheCode = -1;
    Data->OpenDocuments();
    ScrollRF();
}

// Starts a header in insert state with its defaults and posts nothing. CODE and NUMERO stay unset
// until PostRF, so a document given up before that leaves no row behind.
void TRFF::NewDocument()
{
    TheCode = -1;
    Details->setCurrentIndex(0);
    TDataSet *H = Data->RF;
    // A header edit still open is dropped here and does not reach the database.
    if (Editing(H))
        H->Cancel();
    H->Append();
    F(H, "OPDATE")->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    F(H, "NATURE")->setAsInteger(Data->Kind.Nature);
    F(H, "STOCK")->setAsInteger(1);
    F(H, "UID")->setAsInteger(UserCode);
}

int TRFF::NextDocumentNumber()
{
    return Data->NumeroMax();
}

// Copies the header widgets into the current header and leaves it in edit. Nothing is posted here:
// PostRF does that when a line is confirmed or a selection is taken.
void TRFF::headerEdited()
{
    if (m_following)
        return;
    TDataSet *H = Data->RF;
    if (!H->Active() || (H->IsEmpty() && H->State() != dsInsert))
        return;
    const QDateTime date(eDate->date(), QTime(0, 0));
    const int supplier = Fournisseur->Value();
    // A return gives 1 whatever the box says. A credit note gives 1 when the box is ticked and 0
    // when it is not.
    const int stock = xStock->isChecked() || !Data->Kind.StockChoice ? 1 : 0;
    // editingFinished also comes when an edit is left unchanged. Without this comparison, tabbing
    // through the header would put it in edit. The date is compared by day, so a time held in
    // OPDATE does not count as a change.
    const bool same = F(H, "OPDATE")->AsDateTime().date() == eDate->date() &&
                      F(H, "FOURNISSEUR")->AsInteger() == supplier &&
                      F(H, "FACTURE")->AsString() == eFACTURE->text() &&
                      F(H, "INFOS")->AsString() == eINFOS->text() && F(H, "STOCK")->AsInteger() == stock;
    if (same)
        return;
    if (!Editing(H))
        H->Edit();
    F(H, "OPDATE")->setValue(date);
    // No supplier is stored as null, not as code 0, and empty texts are stored as null too.
    F(H, "FOURNISSEUR")->setValue(supplier == 0 ? QVariant() : QVariant(supplier));
    F(H, "FACTURE")->setValue(eFACTURE->text().isEmpty() ? QVariant() : QVariant(eFACTURE->text()));
    F(H, "INFOS")->setValue(eINFOS->text().isEmpty() ? QVariant() : QVariant(eINFOS->text()));
    F(H, "STOCK")->setAsInteger(stock);
    SF->setText(SupplierBalanceText(supplier));
}

// Brings the form in line with the current header: first the lines if the document changed, then
// the number, then the header fields when the document page is shown. Calls made while it is
// already running return at once.
void TRFF::ScrollRF()
{
    if (m_following)
        return;
    // The rollback lowers the flag on each way out, including the early returns below and an
    // exception.
    const QScopedValueRollback<bool> following(m_following, true);
    TDataSet *H = Data->RF;
    if (!H->Active())
        return;
    const bool inserting = H->State() == dsInsert;
    const bool current = inserting || !H->IsEmpty();
    const int code = current && !inserting ? F(H, "CODE")->AsInteger() : 0;
    // Lines are reopened only when they belong to another header, because OpenDetails ends on the
    // last row and the current line would be lost. A header being inserted records -1, so its
    // lines are read again once it has a real code.
    if (code != TheCode || inserting || !Data->DetailsRF->Active()) {
        Data->OpenDetails();
        TheCode = inserting ? -1 : code;
    }
    // A header being inserted has no NUMERO yet. Writing the edit now would erase the number
    // waiting there for PostRF.
    if (!inserting)
        eRF->setText(current ? F(H, "NUMERO")->AsString() : QString());
    // The rest belongs to the document page: worked out, with the supplier's debt, when that
    // page is shown.
    if (Pages->currentIndex() != 1)
        return;
    const int supplier = current ? F(H, "FOURNISSEUR")->AsInteger() : 0;
    Fournisseur->Show(supplier);
    SF->setText(supplier != 0 ? SupplierBalanceText(supplier) : QString());
    const QDateTime d = F(H, "OPDATE")->AsDateTime();
    eDate->setDate(current && d.isValid() ? d.date() : WorkingDate());
    eFACTURE->setText(current ? F(H, "FACTURE")->AsString() : QString());
    eINFOS->setText(current ? F(H, "INFOS")->AsString() : QString());
    xStock->setChecked(!current || F(H, "STOCK")->AsInteger() == 1);
    // The supplier is locked as soon as the document has a real line, since copied lines come from
    // that supplier's documents.
    Fournisseur->setEnabled(current && !Data->HasRealLines());
    xStock->setEnabled(current);
    const QLocale fr(QLocale::French);
    lTotaux->setText(current
                         ? QStringLiteral("Total HT : %1    TVA : %2    TIC/Taxe VN : %3    Total TTC : %4")
                               .arg(fr.toString(F(H, "MHT")->AsFloat(), 'f', 2),
                                    fr.toString(F(H, "TVA")->AsFloat(), 'f', 2),
                                    fr.toString(F(H, "TIC")->AsFloat(), 'f', 2),
                                    fr.toString(F(H, "TTC")->AsFloat(), 'f', 2))
                         : QString());
    DetailsScroll();
}

// The typed number counts for a new header only. PostRF leaves the number of an existing one as it
// is.
void TRFF::PostHeader()
{
    Data->PostRF(TypedDocumentNumber());
}

// ---- Lines ------------------------------------------------------------------------------------

void TRFF::DetailsScroll()
{
    // Fits the entry row to the current line: the placeholder row takes a new product, while
    // another line shows its own quantity and price.
    TDataSet *L = Data->DetailsRF;
    const bool placeholder = Data->IsPlaceholderLine();
    const bool wasHidden = Row->Follow(placeholder);
    const bool rows = L->Active() && !L->IsEmpty();
    QteEdit->setVisible(rows);
    // a line copied from a document keeps that document's price
    PUEdit->setVisible(placeholder || F(L, "BE")->AsInteger() == 0);
    // A line in edit keeps what is typed. For the placeholder row the entry is emptied only when
    // wasHidden is set, otherwise a further scroll event on that row would wipe a half-typed line.
    if (!placeholder && !Editing(L)) {
        QteEdit->setText(ShownNumber(F(L, "QTE")->AsFloat()));
        Price.Show(F(L, "PUHT")->AsFloat());
    } else if (wasHidden) {
        rxRef->ForceClear();
        rxD->ForceClear();
        QteEdit->setText(ShownNumber(0));
        PUEdit->setText(ShownNumber(0));
    }
}

void TRFF::ClearEntry()
{
    Row->HideProducts();
    rxRef->ForceClear();
    rxD->ForceClear();
    QteEdit->setText(ShownNumber(0));
    PUEdit->setText(ShownNumber(0));
    FocusAndSelect(QteEdit);
}

// Confirms the entry row as a new line or as a change to the current one. Returns false, leaving
// the typed text in place, when the entry is incomplete or not stored. Step matters only for an
// existing line: above 0 goes to the next one, otherwise to the previous one.
bool TRFF::ConfirmRF(int Step)
{
    TRFLineEntry e;
    const bool placeholder = Data->IsPlaceholderLine();
    if (placeholder) {
        // A new line needs a text in one of the searches and a product found. The product taken is
        // the current row of the product list.
        if ((rxRef->text().isEmpty() && rxD->text().isEmpty()) || Data->Produits->IsEmpty())
            return false;
        e.Produit = F(Data->Produits, "CODE")->AsInteger();
    }
    e.Qte = TypedNumber(QteEdit);
    // This is read for copied lines too, although their price edit is hidden. DetailsScroll has
    // handed Price the line's own PUHT, so confirming a new quantity does not need a typed price.
    e.Prix = Price.Value(TypedNumber(PUEdit));
    e.Number = TypedDocumentNumber();
    if (e.Qte <= 0) {
        FocusAndSelect(QteEdit);
        QApplication::beep();
        return false;
    }
    // ConfirmLine may answer with a question about the lot instead of writing. The answers are put
    // into the entry at each call, so the same entry can be tried again with the lot chosen.
    if (!ConfirmTyped([&](const TLineAnswers &Answers) {
             e.Answers = Answers;
             return Data->ConfirmLine(e);
         }).stored())
        return false;
    TDataSet *L = Data->DetailsRF;
    // After an addition the last row is the placeholder, ready for the next product. A changed
    // line moves on by Step.
    if (placeholder)
        L->Last();
    else
        Step > 0 ? L->Next() : L->Prior();
    TheCode = F(Data->RF, "CODE")->AsInteger();
    ScrollRF();
    rxRef->ForceClear();
    rxD->ForceClear();
    if (Data->IsPlaceholderLine())
        FocusAndSelect(OptTypeGest[Gest::NewLineOnDesignation] ? static_cast<QWidget *>(rxD)
                                                               : static_cast<QWidget *>(rxRef));
    else
        FocusAndSelect(QteEdit);
    return true;
}

// On a copied line PUEdit is hidden, so plain Enter in the quantity confirms the line. With Shift,
// Ctrl or Alt held, or with the price visible, the key goes to the base editor.
bool TRFF::eventFilter(QObject *o, QEvent *e)
{
    if (o == QteEdit && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !PUEdit->isVisibleTo(this) &&
            !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // ConfirmRF can throw, and an exception must not pass through Qt's event delivery,
            // hence Guarded. The key counts as handled even when the line is refused.
            Guarded([this] { ConfirmRF(1); });
            return true;
        }
    }
    return TDocumentEditor::eventFilter(o, e);
}

// ---- Lines taken from documents ---------------------------------------------------------------

void TRFF::ShowSource()
{
    // The former picker goes with the quantities typed in it. Source is a QPointer, so it turns
    // null by itself when the widget is deleted.
    delete Source;
    Source = new TBESource(SourcePage);
    SourcePage->layout()->addWidget(Source);
    TDataSet *H = Data->RF;
    Source->ShowMe(F(H, "FOURNISSEUR")->AsInteger(), Data->Kind.PickerKind(F(H, "STOCK")->AsInteger() == 1));
}

// Copies the picked lines into the document. The header is posted first, because each copied line
// takes its CODE as key.
void TRFF::ValiderSelection()
{
    TDataSet *H = Data->RF;
    if (F(H, "FOURNISSEUR")->AsInteger() == 0)
        throw Exception(QStringLiteral("Le champ fournisseur doit avoir une valeur."));
    PostHeader();
    if (H->IsEmpty() || !Source)
        return;
    // a quantity typed and not yet confirmed by Enter is taken as well
    Source->PostTyped();
    // Forces the lines to be opened for the header just posted before CopyLines appends to them.
    TheCode = -1;
    ScrollRF();
    try {
        Data->CopyLines(Source->DetailsBE, Source->UseMult->isChecked());
    } catch (...) {
        // Lines are posted one by one, so those copied before the failure stay in the document.
        // Picker and document are both read again to show them, then the error goes on to the
        // caller.
        Source->ReloadLines();
        ScrollRF();
        throw;
    }
    // Reading the picker again forgets the quantities taken, so a second click does not copy them
    // twice.
    Source->ReloadLines();
    ScrollRF();
}

// ---- The two kinds ----------------------------------------------------------------------------

TretoursF::TretoursF(QWidget *parent) : TRFF(TRFKind::Return(), parent)
{
    setObjectName(QStringLiteral("TretoursF"));
}

TAvoirsFF::TAvoirsFF(QWidget *parent) : TRFF(TRFKind::CreditNote(), parent)
{
    setObjectName(QStringLiteral("TAvoirsFF"));
}
