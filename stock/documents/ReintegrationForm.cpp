/*
 * Builds the window in which goods sent out on issue notes are taken back: a list page with search
 * criteria, and a document page with an entry row and a picker of open issue lines. Window and
 * picker share one data object. The picker reads notes and lines from it and emits a signal when a
 * button is pressed; the window then passes the lines to the data object and makes the picker read
 * again. A change of tab goes through storing the note first, with m_corps holding the tab last
 * accepted. A change of fiscal year runs PrepareData, which resets dates and criteria on both
 * pages.
 */
#include "stock/documents/ReintegrationForm.h"

#include "documents/editor/LineOperations.h"
#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/PrintedMark.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/LineEntryRow.h"
#include "core/session/Rights.h"
#include "stock/documents/HiddenCosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// ---- The picker ------------------------------------------------------------------------

namespace
{
// The issue notes' printed mark, as the document lists draw it.
class PrintedMarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class gets an empty index, so it paints the cell's background without text. The
    // mark is then drawn on top from the value under Qt::UserRole, where fillNotes puts PRINTED: 1
    // is passed as true, another value as false.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::paint(Painter, Option, QModelIndex());
        DrawPrintedMark(*Painter, Option.rect, Index.data(Qt::UserRole).toInt() == 1);
    }
};
} // namespace

TReliquatsBSM::TReliquatsBSM(TDataReintegration *Data, QWidget *parent) : QWidget(parent), m_data(Data)
{
    setObjectName(QStringLiteral("TReliquatsBSM"));
    auto *v = new QVBoxLayout(this);
    auto *crit = new QHBoxLayout;
    eDebut = new QDateEdit(this);
    eFin = new QDateEdit(this);
    for (QDateEdit *d : {eDebut, eFin}) {
        d->setCalendarPopup(true);
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &) { fillNotes(); }));
    }
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    // Ticked before the signal is connected: fillLines works on Lines, which is created further
    // down.
    UseMult->setChecked(true);
    connect(UseMult, &QCheckBox::toggled, this, GuardSlot([this](bool) { fillLines(); }));
    rechBL = new QLineEdit(this);
    rechBL->setObjectName(QStringLiteral("rechBL"));
    rechBL->setMaximumWidth(80);
    // The validator keeps the text within what a positive 32-bit integer can hold.
    rechBL->setValidator(new QIntValidator(0, 2147483647, rechBL));
    // textEdited is sent for the operator's typing and not for a setText in code.
    connect(rechBL, &QLineEdit::textEdited, this,
            GuardSlot([this](const QString &Typed) { findNote(Typed); }));
    crit->addWidget(new QLabel(QStringLiteral("N° :"), this));
    crit->addWidget(rechBL);
    crit->addWidget(new QLabel(QStringLiteral("Du :"), this));
    crit->addWidget(eDebut);
    crit->addWidget(new QLabel(QStringLiteral("au :"), this));
    crit->addWidget(eFin);
    crit->addWidget(UseMult);
    crit->addStretch();
    v->addLayout(crit);

    auto *h = new QHBoxLayout;
    BSM = new QTableWidget(0, 3, this);
    BSM->setObjectName(QStringLiteral("BSM"));
    BSM->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Date"), QString()});
    // The view does not take ownership of a delegate set for a column; having the table as parent
    // is what gets it deleted.
    BSM->setItemDelegateForColumn(2, new PrintedMarkDelegate(BSM));
    BSM->setColumnWidth(2, 24);
    BSM->setSelectionBehavior(QAbstractItemView::SelectRows);
    BSM->setSelectionMode(QAbstractItemView::SingleSelection);
    BSM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(BSM, &QTableWidget::currentCellChanged, this,
            GuardSlot([this](int, int, int, int) { fillLines(); }));
    // Row r of this table shows entry r of m_lines. OpenLines and CurrentLine depend on that, so
    // the table must not be sorted or filtered on its own.
    Lines = new QTableWidget(0, 5, this);
    Lines->setObjectName(QStringLiteral("LinesG"));
    Lines->setHorizontalHeaderLabels({QStringLiteral("Référence"), QStringLiteral("Désignation"),
                                      LotNumberCaption(), QStringLiteral("Reliquat"),
                                      QStringLiteral("Quantité")});
    Lines->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    h->addWidget(BSM, 1);
    h->addWidget(Lines, 3);
    v->addLayout(h, 1);

    auto *bar = new QHBoxLayout;
    // Captured by value below, so each button keeps the number it had when it was made: 0, 1 and 2
    // in the order of the captions. Changing that order changes what Reintegrate does.
    int mode = 0;
    for (const char *t :
         {"Réintégrer tout le bon", "Réintégrer la ligne sélectionnée", "Réintégrer mes choix"}) {
        auto *b = new QPushButton(QString::fromUtf8(t), this);
        b->setObjectName(QStringLiteral("Reintegrer%1").arg(mode));
        connect(b, &QPushButton::clicked, this, [this, mode] { emit reintegrate(mode); });
        bar->addWidget(b);
        ++mode;
    }
    bar->addStretch();
    v->addLayout(bar);
}

void TReliquatsBSM::ShowMe(int TX)
{
    // Kept because fillNotes takes the structure from here, also when a date changes or Reload
    // runs later.
    m_tx = TX;
    // Ranges and dates change in four steps that could each send dateChanged and read the notes
    // for a half-set period. With the signals held, one reading is made at the end.
    const QSignalBlocker a(eDebut), b(eFin);
    eDebut->setDateRange(FiscalYearStart(), FiscalYearEnd());
    eFin->setDateRange(FiscalYearStart(), FiscalYearEnd());
    eDebut->setDate(FiscalYearStart());
    eFin->setDate(FiscalYearEnd());
    fillNotes();
}

void TReliquatsBSM::fillNotes()
{
    // Filling the table and choosing its row would send currentCellChanged and run fillLines along
    // the way. It is held back and fillLines is called once at the end, which also empties the
    // lines when no note was found.
    const QSignalBlocker block(BSM);
    BSM->setRowCount(0);
    m_data->OpenBSM(m_tx, eDebut->date(), eFin->date());
    TDataSet *notes = m_data->BSM;
    for (notes->First(); !notes->Eof(); notes->Next()) {
        const int r = BSM->rowCount();
        BSM->insertRow(r);
        auto *n = new QTableWidgetItem(notes->FieldByName(QStringLiteral("NUMERO"))->AsString());
        // The number is what the operator sees; the key under Qt::UserRole is what fillLines opens
        // the note with.
        n->setData(Qt::UserRole, notes->FieldByName(QStringLiteral("CODE"))->AsInteger());
        BSM->setItem(r, 0, n);
        BSM->setItem(
            r, 1,
            new QTableWidgetItem(QLocale().toString(
                notes->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date(), QLocale::ShortFormat)));
        auto *printed = new QTableWidgetItem;
        printed->setData(Qt::UserRole, notes->FieldByName(QStringLiteral("PRINTED"))->AsInteger());
        BSM->setItem(r, 2, printed);
    }
    // The last note becomes the current one: with 5 notes, row 4.
    if (BSM->rowCount() > 0)
        BSM->setCurrentCell(BSM->rowCount() - 1, 0);
    fillLines();
}

void TReliquatsBSM::findNote(const QString &Typed)
{
    // The note of that number, else the first whose number starts with what is typed so far.
    const QString typed = Typed.trimmed();
    // Any number starts with an empty text, so the second search below would otherwise jump to the
    // first note.
    if (typed.isEmpty())
        return;
    // Two passes, so that a whole number wins over a beginning. With the notes 120 and 12 in that
    // order, typing 12 stops at the second; a single search by beginning would have stopped at
    // 120.
    int found = -1;
    for (int r = 0; r < BSM->rowCount() && found < 0; ++r)
        if (BSM->item(r, 0)->text() == typed)
            found = r;
    for (int r = 0; r < BSM->rowCount() && found < 0; ++r)
        if (BSM->item(r, 0)->text().startsWith(typed))
            found = r;
    // Moving the current cell sends currentCellChanged, which fills the lines of the note found.
    // When nothing matches, the current note stays.
    if (found >= 0 && found != BSM->currentRow())
        BSM->setCurrentCell(found, 0);
}

void TReliquatsBSM::fillLines()
{
    // Table and list are emptied before the row is tested, so that without a current note both are
    // empty and still agree.
    Lines->setRowCount(0);
    m_lines.clear();
    const int row = BSM->currentRow();
    if (row < 0)
        return;
    m_lines = m_data->OpenLines(BSM->item(row, 0)->data(Qt::UserRole).toInt());
    // With 24 units open and a multiplier of 6, the column shows 4 when the box is ticked and 24
    // when it is not. The same box is read again in TFReintegration::Reintegrate, so what is typed
    // is taken in the measure shown.
    const bool mult = UseMult->isChecked();
    for (const OpenIssueLine &l : m_lines) {
        const int r = Lines->rowCount();
        Lines->insertRow(r);
        // Makes a cell that can be selected but not edited; the quantity column below is created
        // without it.
        auto ro = [](const QString &t) {
            auto *i = new QTableWidgetItem(t);
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            return i;
        };
        Lines->setItem(r, 0, ro(ProductRef(l.Produit)));
        Lines->setItem(r, 1, ro(ProductDesignation(l.Produit)));
        Lines->setItem(r, 2, ro(l.Lot ? LotNumber(l.Produit, l.Lot) : QString()));
        // The open quantity in packages with the multipliers, in units without.
        Lines->setItem(r, 3, ro(QLocale().toString(mult ? l.QX / l.MX : l.QX)));
        // A line left alone counts as 0. The table is rebuilt when the box is toggled or another
        // note is chosen, so quantities typed before that go back to 0.
        Lines->setItem(r, 4, new QTableWidgetItem(QStringLiteral("0")));
    }
}

QList<OpenIssueLine> TReliquatsBSM::OpenLines() const
{
    // Works on a copy: the quantities are read from the cells at each call and m_lines keeps what
    // was read from the data.
    QList<OpenIssueLine> r = m_lines;
    for (int i = 0; i < r.size(); ++i) {
        QString t = Lines->item(i, 4) ? Lines->item(i, 4)->text().trimmed() : QString();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        r[i].Chosen = t.toDouble();
    }
    return r;
}

int TReliquatsBSM::CurrentLine() const
{
    // Is -1 when no line is selected; the caller has to test for it before using it as an index
    // into OpenLines.
    return Lines->currentRow();
}

void TReliquatsBSM::Reload()
{
    // The place is kept by row, not by key. fillNotes goes to the last note, then the old row is
    // taken up again if it still exists; with fewer notes than before, the last one stays current.
    const int row = BSM->currentRow();
    fillNotes();
    if (row >= 0 && row < BSM->rowCount())
        BSM->setCurrentCell(row, 0);
}

// ---- The window ------------------------------------------------------------------------

TFReintegration::TFReintegration(QWidget *parent) : TFReintegration(new TDataReintegration, parent) {}

// Takes the data object ready made, because the base class is constructed before the member Data
// and needs its sources and product list at that moment.
TFReintegration::TFReintegration(TDataReintegration *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Bon de réintégration"),
                       .NavigatorCaption = QStringLiteral("Bon de réintégration"),
                       .Header = Frame->dsRL,
                       .Lines = Frame->dsDetailsRL,
                       .Produits = Frame->Produits},
                      parent),
      Data(Frame)
{
    FollowChanges();
    FrameKeepsDocument();
    // Makes the window the owner of the data object, which is then destroyed with it.
    Data->setParent(this);
    setObjectName(QStringLiteral("TFReintegration"));
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    // The list page shows the notes' own columns: the products and the shared lists of the
    // entry row serve the document page, read when it is first shown.
    Data->ListOpensProducts = false;
    SharedListsWithDocumentPage();
    // Comes after both pages are built: it sets the date edit of the document page as well as the
    // search fields of the list page.
    PrepareData();
    // Another year opened: its notes, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    Pages->setCurrentIndex(0);
    // The goods come back at a cost: the one typed, or the issue's.
    HideCosts(this,
              {QStringLiteral("CMUP"), QStringLiteral("PMP"), QStringLiteral("PUHT"), QStringLiteral("MHT")});
}

QWidget *TFReintegration::buildList()
{
    QWidget *page = ListPage(QStringLiteral("Liste des bons"), UDetails,
                             {{"PRINTED", "", 24},
                              {"NUMERO", "N°", 70},
                              {"Dénomination", "Structure", 220},
                              {"OPDATE", "Date", 90},
                              {"EstablishedBy", "Etabli par", 140},
                              {"DT", "Date et heure", 140}},
                             {{"REF", "Référence", 100},
                              {"DESIGNATION", "Désignation", 240},
                              {"QTE", "Quantité", 80},
                              {"PUHT", "PMP", 80},
                              {"MHT", "Montant HT", 100},
                              {"eLot", "N° de lot", 90}});
    UDetails->setObjectName(QStringLiteral("UDetails"));
    SortByNumberOrDate(UDetails, Data->RL);
    // Puts the criteria above what ListPage laid out. The cast is not checked, so ListPage must go
    // on returning a page with a box layout.
    static_cast<QBoxLayout *>(page->layout())->insertLayout(0, buildSearchPanel(page));
    return page;
}

TqoDBLookupEdit *TFReintegration::criterionLookup(QWidget *Page, const QString &Name, const QString &Field,
                                                  TDataSource *List, const QString &Display,
                                                  const QString &Empty)
{
    // The edit shows Display but writes the row's CODE into Field of the criteria. Two edits on
    // the same Field, such as the structure by code and by name, are two views of one value:
    // choosing in one changes the other.
    auto *e = new TqoDBLookupEdit(Page);
    e->setObjectName(Name);
    e->setLookupSource(List);
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(Display);
    e->LookupColumns().Add()->setFieldName(Display);
    e->setDataSource(Data->dsCriteria);
    e->setDataField(Field);
    e->setDisplayEmpty(Empty);
    e->setEscapeClear(true);
    // Long lists read a packet at a time: a chosen row's label is asked of the server.
    e->setLabelFromServer(true);
    return e;
}

QLayout *TFReintegration::buildSearchPanel(QWidget *Page)
{
    auto *row = new QHBoxLayout;
    eNumero = new QLineEdit(Page);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setMaximumWidth(80);
    LocateNumberWhileTyped(eNumero, Data->RL);
    // Enter looks further: a note made elsewhere since the list was read is found too.
    TakeEnter(eNumero, [this] {
        // An empty field does nothing on Enter. A number that cannot be found ends in the message
        // below.
        const QString typed = eNumero->text().trimmed();
        if (!typed.isEmpty() && !TDataFrame::GoToNumber(Data->RL, typed.toInt()))
            throw Exception(QStringLiteral("Recherche infructueuse."));
    });
    row->addWidget(new QLabel(QStringLiteral("N° :"), Page));
    row->addWidget(eNumero);

    eDebut = new QDateEdit(Page);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(Page);
    eFin->setObjectName(QStringLiteral("eFin"));
    // Each date changed by the operator goes into the criterion of that name, then the header is
    // shown for the note that has become current.
    SearchPeriod(eDebut, eFin, [this](const QString &Name, const QDateTime &Day) {
        Data->SetCriterion(Name, Day);
        ShowHeader();
    });
    row->addWidget(new QLabel(QStringLiteral("Du :"), Page));
    row->addWidget(eDebut);
    row->addWidget(new QLabel(QStringLiteral("au :"), Page));
    row->addWidget(eFin);

    auto *structures = new TDataSource(this);
    // Without DM the source stays without a data set, which is why the handlers below test the
    // list before they use it.
    if (DM)
        structures->setDataSet(DM->Structures);
    eStructureCode =
        criterionLookup(Page, QStringLiteral("eStructureCode"), QStringLiteral("STRUCTURE"), structures,
                        QStringLiteral("PRINCIPAL"), QStringLiteral("Tous (Toutes)"));
    eStructureNom = criterionLookup(Page, QStringLiteral("eStructureNom"), QStringLiteral("STRUCTURE"),
                                    structures, QStringLiteral("RSOUNOM"), QStringLiteral("Tous (Toutes)"));
    eProduitRef =
        criterionLookup(Page, QStringLiteral("eProduitRef"), QStringLiteral("PRODUIT"), Data->dsProduits,
                        QStringLiteral("REF"), QStringLiteral("Tous les produits"));
    eProduitD = criterionLookup(Page, QStringLiteral("eProduitD"), QStringLiteral("PRODUIT"),
                                Data->dsProduits, QStringLiteral("D"), QStringLiteral("Tous les produits"));
    // The structures are searched and shown in the order of what the edit displays. The
    // products keep the server's order: ordered here, the list would be read whole first.
    for (TqoDBLookupEdit *e : {eStructureCode, eStructureNom})
        e->OnBeforeList = [e](QObject *) {
            // Both structure edits share this list, so whichever is about to show it puts it in
            // its own order: PRINCIPAL for one, RSOUNOM for the other. The comparison avoids
            // sorting again when the order is already right.
            TDataSet *list = e->LookupSource()->DataSet();
            if (list && list->Active() && list->IndexFieldNames() != e->LookupDisplay())
                list->setIndexFieldNames(e->LookupDisplay());
        };
    eStructureCode->setMaximumWidth(150);
    eProduitRef->setMaximumWidth(170);
    // The lists stay unread while the page shows only the notes: the lookup reads its own
    // when the operator comes to it.
    for (TqoDBLookupEdit *e : {eStructureCode, eStructureNom, eProduitRef, eProduitD})
        e->installEventFilter(this);
    row->addWidget(new QLabel(QStringLiteral("Structure :"), Page));
    row->addWidget(eStructureCode);
    row->addWidget(eStructureNom, 1);
    row->addWidget(new QLabel(QStringLiteral("Produit :"), Page));
    row->addWidget(eProduitRef);
    row->addWidget(eProduitD, 1);
    return row;
}

bool TFReintegration::eventFilter(QObject *Watched, QEvent *Event)
{
    // A list is opened the first time one of its edits gets the focus, and the event then goes on
    // to the base class. Qt does not support exceptions leaving an event handler, hence the
    // guarded call around the opening.
    if (Event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<TqoDBLookupEdit *>(Watched); e && e->LookupSource())
            Guarded([e] {
                TDataSet *list = e->LookupSource()->DataSet();
                if (list && !list->Active())
                    list->Open();
            });
    return TDocumentEditor::eventFilter(Watched, Event);
}

QWidget *TFReintegration::buildDocument()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    NumberEdit(page);
    NumberBelowOneLeftToFrame(); // the next number when below 1
    DateEdit(page);
    eStructure = FieldChoice(page, QStringLiteral("eStructure"), QStringLiteral("CLIENT"));
    eStructure->setMinimumWidth(220);

    head->addWidget(new QLabel(QStringLiteral("N°"), page));
    head->addWidget(eCODE);
    head->addWidget(new QLabel(QStringLiteral("Date"), page));
    head->addWidget(eDate);
    head->addWidget(new QLabel(QStringLiteral("Structure"), page));
    head->addWidget(eStructure);
    head->addWidget(HeaderEdit(page, Data->dsRL, "INFOS", "Observations :", 90), 1);
    v->addLayout(head);

    Corps = new QTabWidget(page);
    Corps->setObjectName(QStringLiteral("Corps"));
    auto *linesPage = new QWidget;
    auto *lv = new QVBoxLayout(linesPage);
    lv->setContentsMargins(0, 0, 0, 0);
    GRL = new TProGrid(linesPage);
    GRL->setObjectName(QStringLiteral("GRL"));
    GRL->setDataSource(Data->dsDetailsRL);
    AddGridColumns(GRL, {{"REF", "Référence", 110},
                         {"DESIGNATION", "Désignation", 260},
                         {"eLot", "N° de lot", 90},
                         {"QTE", "Quantité", 80},
                         {"MQX", "Mult. Qté", 60},
                         {"PMP", "PMP", 90},
                         {"MHT", "Montant HT", 100}});
    lv->addWidget(GRL, 1);
    Row = new TLineEntryRow(GRL, Data->Produits, QStringLiteral("rxRef"), QStringLiteral("rxD"),
                            QStringLiteral("QTE"), QStringLiteral("DESIGNATION"), this);
    Row->AddPrice(QStringLiteral("PUEdit"), QStringLiteral("PMP"));
    Row->IsNewRow = [this] { return Data->IsPlaceholder(); };
    // Lines can be typed on a note still being inserted as well as on a listed one; otherwise
    // there is no header for them to belong to.
    Row->Editable = [this] { return !Data->RL->IsEmpty() || Data->RL->State() == dsInsert; };
    // The cost of a line that came from an issue note is the issue's, never typed.
    Row->PriceEditable = [this] {
        return CanSeeCosts() && (Data->IsPlaceholder() ||
                                 Data->DetailsRL->FieldByName(QStringLiteral("BL"))->AsInteger() == 0);
    };
    Minus = Row->Minus;
    OfferLineOperations(&Data->OrderedLines, TLineOperations::Delete);
    // Turns what the shared entry row collected into this document's own entry. The cost is filled
    // in when the price was on show; otherwise it keeps its default, so a hidden price is not
    // passed on as a typed one.
    Row->Confirm = [this](const ProductEntry &E) {
        TDataReintegration::LineEntry e;
        e.Produit = E.Produit;
        e.SearchEmpty = E.SearchEmpty;
        e.Quantity = E.Quantity;
        if (E.PriceShown)
            e.Cost = E.Price;
        // The entry is captured by reference and receives the answers at each call, so a call
        // repeated after a question sends the same typed values with the answers added.
        if (!ConfirmTyped([&](const TLineAnswers &Answers) {
                 e.Answers = Answers;
                 return Data->ConfirmRL(e, TypedDocumentNumber());
             }).stored())
            return false;
        ShowHeader();
        return true;
    };
    KeepTyped(Row);
    Entry = Row->Keys();
    Corps->addTab(linesPage, QStringLiteral("Détails du retour"));
    auto *pickPage = new QWidget;
    auto *pv = new QVBoxLayout(pickPage);
    pv->setContentsMargins(0, 0, 0, 0);
    Picker = new TReliquatsBSM(Data, pickPage);
    pv->addWidget(Picker);
    connect(Picker, &TReliquatsBSM::reintegrate, this, GuardSlot([this](int Mode) { Reintegrate(Mode); }));
    Corps->addTab(pickPage, QStringLiteral("Ajouter des lignes"));
    connect(Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int To) {
                // Qt has already changed the page when this signal arrives. The page is put back,
                // the note is stored, and the new page is shown if that was accepted. Both moves
                // are made with signals held, or this handler would run inside itself.
                if (To == m_corps)
                    return;
                // The page stays where it was until the note is stored: a refusal leaves it there.
                {
                    const QSignalBlocker b(Corps);
                    Corps->setCurrentIndex(m_corps);
                }
                if (!corpsChanging(To))
                    return;
                {
                    const QSignalBlocker b(Corps);
                    Corps->setCurrentIndex(To);
                }
                m_corps = To;
                // The picker is read at each arrival on its tab. corpsChanging has refused a note
                // without a structure by then, so the value passed is not 0.
                if (To == 1)
                    Picker->ShowMe(Data->RL->FieldByName(QStringLiteral("CLIENT"))->AsInteger());
            }));
    v->addWidget(Corps, 1);
    auto *foot = new QHBoxLayout;
    TqoDBEdit *by = HeaderEdit(page, Data->dsRL, "EstablishedBy", "Etabli par", 80);
    by->setReadOnly(true);
    by->setVisible(!IsTG2());
    foot->addWidget(by);
    foot->addStretch(1);
    v->addLayout(foot);
    return page;
}

bool TFReintegration::corpsChanging(int To)
{
    // The note is stored before its lines are chosen, and the picker needs its structure.
    const bool stored = Data->PostRL(TypedDocumentNumber());
    // Without a structure, the picker is refused even when the note was stored, while the first
    // tab is refused when the note could not be stored.
    if ((!stored || To == 1) && Data->RL->FieldByName(QStringLiteral("CLIENT"))->AsInteger() == 0) {
        ShowMsg(QStringLiteral("La définition de l'entête est manquante"));
        return false;
    }
    ShowHeader();
    return true;
}

void TFReintegration::Reintegrate(int Mode)
{
    QList<OpenIssueLine> lines = Picker->OpenLines();
    // Mode 1 cuts the list down to the selected line, and does nothing when none is selected.
    // Modes 0 and 2 send the whole list; the second argument below sets mode 2 apart, the one that
    // goes by the typed quantities.
    if (Mode == 1) {
        const int r = Picker->CurrentLine();
        if (r < 0 || r >= lines.size())
            return;
        lines = {lines[r]};
    }
    Data->Reintegrate(lines, Mode != 2, Picker->UseMult->isChecked(), TypedDocumentNumber());
    // The open quantities have changed with the writing, so the picker is read again before the
    // operator can choose from the old ones.
    Picker->Reload();
    ShowHeader();
}

void TFReintegration::DocumentPageShown()
{
    // The structures are the document page's: they are read for it, not for the list.
    eStructure->clear();
    // The blank first entry carries 0, the value CLIENT has when no structure is chosen.
    eStructure->addItem(QString(), 0);
    if (DM && DM->Structures) {
        if (!DM->Structures->Active())
            DM->Structures->Open();
        for (DM->Structures->First(); !DM->Structures->Eof(); DM->Structures->Next())
            eStructure->addItem(DM->Structures->FieldByName(QStringLiteral("RSOUNOM"))->AsString(),
                                DM->Structures->FieldByName(QStringLiteral("CODE"))->AsInteger());
    }
    // The choice was emptied above, so the note's own structure has to be put back into it.
    ShowHeader();
}

void TFReintegration::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    for (QDateEdit *d : {eDebut, eFin}) {
        // Setting a range or a date would otherwise reach the criteria through the handler of
        // SearchPeriod and read the list at each step.
        const QSignalBlocker b(d);
        d->setDateRange(FiscalYearStart(), FiscalYearEnd());
        d->setDate(d == eDebut ? FiscalYearStart() : FiscalYearEnd());
    }
    eNumero->clear();
    m_shownCode = 0;
    // The criteria are renewed first; the four edits then take over the values they now hold.
    Data->PrepareCriteria();
    for (TqoDBLookupEdit *e : {eStructureCode, eStructureNom, eProduitRef, eProduitD})
        e->RefreshValues();
    // On the document page the structures are loaded again as well, and that path ends in
    // ShowHeader too.
    if (Pages->currentIndex() == 1)
        DocumentPageShown();
    else
        ShowHeader();
}

void TFReintegration::ShowHeader()
{
    if (!ShowHeaderFields())
        return;
    // The structure is chosen before the first line, and stays.
    eStructure->setEnabled(Data->DetailsRL->Active() && Data->DetailsRL->RecordCount() < 2);
}

void TFReintegration::OpenLines()
{
    Data->OpenRL();
}

void TFReintegration::NavigatorAction(int Index, bool &Continue)
{
    // Every action of the document shows the lines, not the picker.
    const bool own = Index == 4 || Index == 5 || Index == 6 || Index == 7 || Index == 11;
    // The page is changed with signals held, so the currentChanged handler does not run and the
    // note is not stored on the way. m_corps must therefore be set by hand, or the next change of
    // tab would start from the wrong page.
    if (own && Corps->currentIndex() != 0) {
        const QSignalBlocker b(Corps);
        Corps->setCurrentIndex(0);
        m_corps = 0;
    }
    TDocumentEditor::NavigatorAction(Index, Continue);
}

void TFReintegration::NewDocument()
{
    Data->NewNote();
}

int TFReintegration::NextDocumentNumber()
{
    return Data->NextRL();
}

bool TFReintegration::DeleteDocument()
{
    // PrepareDelete says whether there is something to delete, and the lambda runs the deletion
    // itself once the question is settled.
    return DeleteAsked(Data->PrepareDelete(), TDataReintegration::DeleteQuestion,
                       [this] { Data->DeleteNote(); });
}

void TFReintegration::PrintDocument()
{
    RunReport(Data->PrintRequest());
}

void TFReintegration::SyncEntry()
{
    Row->Sync();
}

void TFReintegration::GoToNewLine()
{
    // Signals are not held here: coming from the picker, the note is stored first, and a refusal
    // leaves the picker on show.
    Corps->setCurrentIndex(0);
    Row->GoToNewLine();
}

void TFReintegration::NumberEntered(int Number)
{
    TDataSet *h = Data->RL;
    // The typed number is offered to the current note first. If the note then bears it, nothing is
    // left to look for; if not, the number is taken as that of another note to go to.
    Data->PostRL(Number);
    if (Number != h->FieldByName(QStringLiteral("NUMERO"))->AsInteger() && !TDataFrame::GoToNumber(h, Number))
        throw Exception(QStringLiteral("Recherche infructueuse."));
}

void TFReintegration::PostHeader()
{
    Data->PostRL(TypedDocumentNumber());
    ShowHeader();
}
