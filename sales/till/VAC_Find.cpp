/*
 * Runs the till's ticket search around a one-row criteria set: the row feeds a query template that
 * fills the ticket list, and the lines shown below follow that list's cursor. A change of date,
 * customer or product is written to the criteria row first and the list is then read again from
 * it, so the row, not the widgets, decides what is found. ShowMe has to run before a search,
 * because it creates that row; until then the criteria handlers return at once. The number field
 * is no criterion: it moves the cursor within the tickets already listed. Choosing a ticket just
 * calls OnSelect, and the owner does the rest.
 */
#include "sales/till/VAC_Find.h"

#include "sales/till/DataVAC.h"

#include "sales/till/TillGrid.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "documents/PrintedMark.h"
#include "documents/lineentry/GridRowEditor.h"
#include "platform/Guard.h"
#include "sales/documents/ListCriteria.h"
#include "sales/documents/PickerTools.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

} // namespace

// The order of the calls matters: the grids need dsVAC and dsBL, the line searches need GDetails
// and BL, and the signals are connected last. Ticking UseMult in buildCriteria would otherwise
// reach showQuantities while GDetails is still null.
TFindVAC::TFindVAC(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindVAC"));
    createNoteList();
    createLineList();

    QFormLayout *criteria = buildCriteria();
    auto *select = new QPushButton(QStringLiteral("Sélectionner ce BL"), this);
    select->setObjectName(QStringLiteral("SelectBL"));
    buildGrids();
    // OnSelect is looked up at the click, so the owner may set it after construction; while it is
    // empty the button does nothing.
    connect(select, &QPushButton::clicked, this, [this] {
        if (OnSelect)
            OnSelect();
    });

    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addLayout(criteria, 1);
    top->addWidget(select, 0, Qt::AlignBottom);
    v->addLayout(top);
    v->addWidget(UDetails, 3);
    v->addWidget(GDetails, 2);
    buildLineSearches();
    wireCriteria();
}

// Prepares the criteria row's fields and the ticket list without opening either: ShowMe creates
// the row and Rechercher opens the list.
void TFindVAC::createNoteList()
{
    Codes = new TClientDataSet(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    // CLIENT and Produit are null while no customer or product is chosen. The code reads that null
    // as 0, so 0 stands for "no choice" in the comparisons below.
    Codes->AddField(QStringLiteral("CLIENT"), ftInteger);
    Codes->AddField(QStringLiteral("Produit"), ftInteger);
    Codes->AddField(QStringLiteral("DEBUT"), ftDate);
    Codes->AddField(QStringLiteral("FIN"), ftDate);

    VAC = new TSimpleDataSet(this);
    VAC->setObjectName(QStringLiteral("VAC"));
    VAC->setConnectionName(TDM::SQLConName);
    VAC->setCommandText(
        QStringLiteral("SELECT CODE, NUMERO, EXERCICE, OPDATE, CLIENT, PRINTED, DT, COMMERCIAL, TTC, "
                       "TTABLE\r\nFROM BL"));
    // Tickets are fetched a hundred at a time, so a wide range of dates can show its first rows
    // early. Sorting by an index gives that up, since it needs the whole result.
    VAC->setPacketRecords(100);
    VAC->AddField(QStringLiteral("EstablishedBy"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Etabli par"));
    VAC->AddField(QStringLiteral("Denomination"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Tiers"));
    VAC->AddField(QStringLiteral("Table"), ftString, 100, fkCalculated);
    // Runs for each row whose calculated fields are needed, so whatever is looked up here is paid
    // per ticket.
    VAC->OnCalcFields = [this](TDataSet *D) {
        F(D, "EstablishedBy")
            ->setAsString(DM ? DM->NomDuCommercial(F(D, "COMMERCIAL")->AsInteger()) : QString());
        // Names are read by key, each once for the life of the search.
        const int client = F(D, "CLIENT")->AsInteger();
        // Ten tickets of customer 12 make one call to CustomerName; the other nine find the entry.
        // insert returns the position of the new entry, so name can be read the same way on both
        // paths. A new search keeps the entries.
        auto name = m_names.constFind(client);
        if (name == m_names.constEnd())
            name = m_names.insert(client, TVACData::CustomerName(client));
        F(D, "Denomination")->setAsString(*name);
        // A ticket without a table has 0 or null here and shows a blank cell instead of looking up
        // a table name.
        const int table = F(D, "TTABLE")->AsInteger();
        F(D, "Table")->setAsString(table == 0 ? QString() : DiningTableName(table));
    };
    // TTC comes from the query and is not among the fields declared above, so its format is set
    // after each opening, when the field exists.
    VAC->AfterOpen = [](TDataSet *D) { F(D, "TTC")->setDisplayFormat(QStringLiteral(",0.00")); };
    VAC->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    // Used when sorting by number; two tickets both numbered 15 then come in date order.
    VAC->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO;OPDATE"));
    dsVAC = new TDataSource(this);
    dsVAC->setDataSet(VAC);
}

// Has to follow createNoteList: it hooks the change event of dsVAC, which is created there.
void TFindVAC::createLineList()
{
    BL = new TSimpleDataSet(this);
    BL->setObjectName(QStringLiteral("BL"));
    BL->setConnectionName(TDM::SQLConName);
    // The join with PRODUITS is an inner one, so a line whose product has no row there is not
    // listed. The :BL parameter is filled by showLines before each opening.
    BL->setCommandText(QStringLiteral("SELECT A.ITEM, A.PRODUIT, A.QTE, A.PUHT, A.MQX, A.LOT, B.REF, B.D, "
                                      "B.REF_O\r\nFROM DETAILBL A, PRODUITS B\r\nWHERE (A.BL=:BL)\r\nAND "
                                      "(A.PRODUIT=B.CODE)"));
    BL->AddField(QStringLiteral("LotNumber"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("N° de lot"));
    // Qt and eQX are two readings of the same quantity; showQuantities makes the grid's one
    // quantity column point at either.
    BL->AddField(QStringLiteral("Qt"), ftFloat, 0, fkCalculated);
    BL->AddField(QStringLiteral("eQX"), ftFloat, 0, fkCalculated);
    BL->OnCalcFields = [](TDataSet *D) {
        const int lot = F(D, "LOT")->AsInteger();
        F(D, "LotNumber")->setAsString(lot == 0 ? QString() : LotNumber(F(D, "PRODUIT")->AsInteger(), lot));
        F(D, "Qt")->setAsFloat(F(D, "QTE")->AsFloat());
        // A null multiplier counts as 1: QTE 3 with MQX 12 gives 36, and QTE 3 with no MQX gives
        // 3. An MQX stored as 0 is not replaced and gives 0.
        F(D, "eQX")->setAsFloat((F(D, "MQX")->IsNull() ? 1 : F(D, "MQX")->AsFloat()) *
                                F(D, "QTE")->AsFloat());
    };
    dsBL = new TDataSource(this);
    dsBL->setDataSet(BL);
    // A null Field means the current ticket or the whole list changed, not a single value, and
    // that is when other lines have to be read.
    dsVAC->OnDataChange = [this](TDataSource *, TField *Field) {
        if (!Field)
            showLines();
    };
}

QFormLayout *TFindVAC::buildCriteria()
{
    auto *criteria = new QFormLayout;
    eNUMERO = new QLineEdit(this);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eDebut = new QDateEdit(this);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(this);
    eFin->setObjectName(QStringLiteral("eFin"));
    for (QDateEdit *d : {eDebut, eFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // The placeholder appears while the edit is empty, which is how a null criterion is displayed,
    // so no choice reads as "all".
    const auto edit = [this](const char *Name, const char *Empty, int Width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(Name));
        e->setPlaceholderText(QString::fromUtf8(Empty));
        e->setMinimumWidth(Width);
        return e;
    };
    ePrincipal = edit("ePrincipal", "Tous (Toutes)", 90);
    eDenomination = edit("eDenomination", "Tous (Toutes)", 200);
    eProduit = edit("eProduit", "Tous les produits", 110);
    eDesignation = edit("eDesignation", "Tous les produits", 200);
    const auto pair = [](QLineEdit *Code, QLineEdit *Name) {
        auto *row = new QHBoxLayout;
        row->addWidget(Code);
        row->addWidget(Name, 1);
        return row;
    };
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    UseMult->setChecked(true);
    rbNumero = new QRadioButton(QStringLiteral("Numéro"), this);
    rbDate = new QRadioButton(QStringLiteral("Date"), this);
    // Date is the starting order because the query template already delivers the tickets that way.
    rbDate->setChecked(true);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("entre le :"), this));
    dates->addWidget(eDebut);
    dates->addWidget(new QLabel(QStringLiteral("et le :"), this));
    dates->addWidget(eFin);
    auto *sort = new QHBoxLayout;
    sort->addWidget(rbNumero);
    sort->addWidget(rbDate);
    sort->addStretch();
    criteria->addRow(QStringLiteral("N° du document :"), eNUMERO);
    criteria->addRow(QStringLiteral("Date du document comprise"), dates);
    criteria->addRow(QStringLiteral("Client "), pair(ePrincipal, eDenomination));
    criteria->addRow(QStringLiteral("Produit"), pair(eProduit, eDesignation));
    criteria->addRow(QStringLiteral("Trier par :"), sort);
    criteria->addRow(UseMult);
    return criteria;
}

void TFindVAC::buildGrids()
{
    UDetails = MakeTillGrid(this, "UDetails", dsVAC,
                            {{"PRINTED", " ", 24},
                             {"NUMERO", "N°", 70},
                             {"OPDATE", "Date", 90},
                             {"Denomination", "Tiers", 200},
                             {"TTC", "Total TTC", 100},
                             {"EstablishedBy", "Etabli par", 120},
                             {"DT", "Date et heure", 140},
                             {"Table", "Table", 90}});
    // showQuantities later finds the "Qt" column by its field name, and the searches find "REF"
    // and "D" likewise; renaming a field here breaks those lookups.
    GDetails = MakeTillGrid(this, "GDetails", dsBL,
                            {{"REF", "Réf.", 110},
                             {"D", "Désignation", 260},
                             {"Qt", "Quantité", 80},
                             {"PUHT", "P.U.H.T", 90},
                             {"LotNumber", "N° de lot", 90}});
    UDetails->OnDblClick = [this](QObject *) {
        if (OnSelect)
            OnSelect();
    };
    GDetails->OnDblClick = UDetails->OnDblClick;
    ShowPrintedMark(UDetails, VAC);
}

void TFindVAC::buildLineSearches()
{
    m_lineSearch = new TGridRowEditor(GDetails, dsBL);
    m_lineSearch->setObjectName(QStringLiteral("LineSearch"));
    m_lineSearch->RowsOnly = true;
    // The first letter tells the two fields apart when the new search is stored in rxREF or rxD; a
    // third field would need another test.
    for (const char *f : {"REF", "D"}) {
        const QString field = QString::fromLatin1(f);
        auto *search = new TRecherche;
        search->setObjectName(QStringLiteral("rx") + field);
        search->setDataSet(BL);
        search->setField(field);
        // Asked again at each use and matched by field name, so a search still belongs to its
        // column after the columns have changed places.
        m_lineSearch->AddEditor(search, field, TLineEntry::Search, [this, field] {
            return GDetails->SelectedIndex() == GDetails->ColumnIndex(field);
        });
        (f[0] == 'R' ? rxREF : rxD) = search;
    }
    // Enter in a search goes to the last column.
    m_lineSearch->Keys()->OnSearchEnter = [this](QWidget *) {
        // With the five columns of buildGrids this is index 4, the lot number. It has no search,
        // so the grid takes the focus and the next Enter goes on to the following line.
        selectLineColumn(GDetails->Columns().Count() - 1);
        return false;
    };
    // Left at the start of the designation goes back a column; Right at the end goes on: to
    // the last column from the designation, to the next from the reference.
    m_lineSearch->Keys()->OnEnd = [this](QWidget *Edit, bool Forward) {
        const int column = GDetails->SelectedIndex();
        // From the designation at 1, Left gives 0 and Right gives 4; from the reference at 0,
        // Right gives 1. Left in the reference has no column to go to and returns false as not
        // handled.
        if (!Forward && Edit == rxD)
            selectLineColumn(column - 1);
        else if (Forward)
            selectLineColumn(Edit == rxD ? GDetails->Columns().Count() - 1 : column + 1);
        else
            return false;
        return true;
    };
    // Key events reach the grid itself while mouse events reach its viewport, so both are watched.
    GDetails->installEventFilter(this);
    GDetails->viewport()->installEventFilter(this);
}

void TFindVAC::selectLineColumn(int Column)
{
    // Callers pass a column plus or minus one without checking it; a step past either edge is
    // dropped here and the selection stays.
    if (Column < 0 || Column >= GDetails->Columns().Count())
        return;
    GDetails->setSelectedIndex(Column);
    // The searches are laid out for the new column first, because the visibility tested below
    // depends on it.
    m_lineSearch->Refresh();
    QWidget *search = GDetails->SelectedIndex() == GDetails->ColumnIndex(QStringLiteral("REF"))
                          ? static_cast<QWidget *>(rxREF)
                      : GDetails->SelectedIndex() == GDetails->ColumnIndex(QStringLiteral("D"))
                          ? static_cast<QWidget *>(rxD)
                          : nullptr;
    // With no visible search the grid must hold the focus, or Enter would no longer reach
    // eventFilter.
    if (search && search->isVisible())
        search->setFocus();
    else
        GDetails->setFocus();
}

// Sees Enter only while the grid has the focus; in a search, OnSearchEnter answers instead. This
// filter runs before the grid handles an event, so after an arrow or a click the column is read
// through a queued call, once the grid has made its move.
bool TFindVAC::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == GDetails && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        // Enter goes to the next column; from the last, to the next line's second column.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int column = GDetails->SelectedIndex();
            if (column + 1 < GDetails->Columns().Count()) {
                selectLineColumn(column + 1);
            } else if (BL->Active() && !BL->IsEmpty()) {
                BL->Next();
                selectLineColumn(1);
            }
            // Enter is consumed even when there is no line to go to, so the grid does not act on
            // it as well.
            return true;
        }
    }
    // The grid's own moves between columns (arrows, a click) lay the searches again.
    if ((Watched == GDetails && Event->type() == QEvent::KeyRelease) ||
        (Watched == GDetails->viewport() && Event->type() == QEvent::MouseButtonRelease))
        QMetaObject::invokeMethod(
            this, [this] { selectLineColumn(GDetails->SelectedIndex()); }, Qt::QueuedConnection);
    return QWidget::eventFilter(Watched, Event);
}

void TFindVAC::wireCriteria()
{
    connect(eDebut, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    connect(eFin, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    // editingFinished also fires when the edit merely loses the focus, so these handlers must cope
    // with unchanged text. They can throw, and Qt does not support exceptions leaving a slot,
    // hence GuardSlot.
    for (QLineEdit *e : {ePrincipal, eDenomination})
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this, e] { customerTyped(e); }));
    for (QLineEdit *e : {eProduit, eDesignation})
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this, e] { productTyped(e); }));
    connect(UseMult, &QCheckBox::toggled, this, [this] { showQuantities(); });
    // textEdited follows typing only, not text set by code. Typing 152 looks for 1, then 15, then
    // 152, and the lines follow each ticket found. A ticket outside the current criteria is not in
    // the list and cannot be reached this way.
    connect(eNUMERO, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (VAC->Active() && !t.trimmed().isEmpty())
            VAC->Locate(QStringLiteral("NUMERO"), t.trimmed().toInt());
    });
    // The two buttons share a parent and exclude each other, so this one signal covers both
    // directions. Sorting by number reorders the present result; going back to dates runs the
    // query again, since that order comes from the template.
    connect(rbNumero, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            VAC->setIndexName(QStringLiteral("NUMERO"));
        else
            Rechercher();
    });
}

TFindVAC::~TFindVAC() = default;

// Starts a search with fresh criteria. Client 0 leaves the customer open; note that the end date
// comes before the start date in the parameters.
void TFindVAC::ShowMe(int Client, const QDate &Fin, const QDate &Debut)
{
    // Silences criteriaChanged while the edits are filled. Otherwise setting eDebut would store
    // the old date of eFin over the new FIN before it is read below.
    m_beginning = true;
    Codes->Close();
    Codes->CreateDataSet();
    Codes->Append();
    // A date not given becomes the working date, so with neither given the search covers that
    // single day.
    F(Codes, "DEBUT")->setValue(Debut.isValid() ? Debut : WorkingDate());
    F(Codes, "FIN")->setValue(Fin.isValid() ? Fin : WorkingDate());
    // A customer given by the caller is fixed: its edits are disabled and the name column,
    // identical on each row, is dropped.
    if (Client != 0) {
        UDetails->DeleteColumn(QStringLiteral("Denomination"));
        ePrincipal->setEnabled(false);
        eDenomination->setEnabled(false);
        F(Codes, "CLIENT")->setAsInteger(Client);
    }
    Codes->Post();
    // Read back from the row rather than from the parameters, so that the defaults put in above
    // are shown too.
    eDebut->setDate(F(Codes, "DEBUT")->AsDateTime().date());
    eFin->setDate(F(Codes, "FIN")->AsDateTime().date());
    showCriteria();
    m_beginning = false;
    // One search for all the criteria, instead of one for each date set.
    Rechercher();
    show();
}

void TFindVAC::criteriaChanged()
{
    if (m_beginning || !Codes->Active())
        return;
    // Both dates are stored whichever one changed, so the row matches the two edits.
    Codes->Edit();
    F(Codes, "DEBUT")->setValue(eDebut->date());
    F(Codes, "FIN")->setValue(eFin->date());
    Codes->Post();
    Rechercher();
}

void TFindVAC::customerTyped(QLineEdit *Edit)
{
    if (m_beginning || !Codes->Active())
        return;
    int client = 0;
    try {
        client = TDocumentListCriteria::FindCustomer(Edit->text(), "0, 1");
    } catch (...) {
        // The edits go back to the criterion still in force before the error travels on; the row
        // has not been touched yet.
        showCriteria();
        throw;
    }
    // Leaving the edit as it was keeps the list and the ticket chosen in it.
    if (client == F(Codes, "CLIENT")->AsInteger()) {
        // The texts are still rewritten: a partial spelling that led to the same customer is
        // replaced by the stored code and name.
        showCriteria();
        return;
    }
    Codes->Edit();
    // No customer is stored as null, not 0, in keeping with a row fresh from ShowMe.
    F(Codes, "CLIENT")->setValue(client ? QVariant(client) : QVariant());
    Codes->Post();
    showCriteria();
    Rechercher();
}

// Follows the same path as customerTyped: find, compare, store, show, search. With no product
// chosen, a result of 0 equals the null criterion and starts no search.
void TFindVAC::productTyped(QLineEdit *Edit)
{
    if (m_beginning || !Codes->Active())
        return;
    int product = 0;
    try {
        product = SalesLists::FindProduct(Edit->text());
    } catch (...) {
        showCriteria();
        throw;
    }
    if (product == F(Codes, "Produit")->AsInteger()) {
        showCriteria();
        return;
    }
    Codes->Edit();
    F(Codes, "Produit")->setValue(product ? QVariant(product) : QVariant());
    Codes->Post();
    showCriteria();
    Rechercher();
}

// Fills both edits of each pair from the code in the criteria row, so a customer found by name
// also shows its code. Codes must be active.
void TFindVAC::showCriteria()
{
    const auto show = [](QLineEdit *Edit, const QVariant &Text) {
        // setText emits neither editingFinished nor textEdited, so showing a criterion does not
        // start customerTyped or productTyped again.
        Edit->setText(Text.toString());
        Edit->setModified(false);
    };
    const int client = F(Codes, "CLIENT")->AsInteger();
    const int product = F(Codes, "Produit")->AsInteger();
    // Code 0 skips the query and gives a null value, which empties the edit and lets its
    // placeholder appear.
    const auto read = [](int Code, const char *Sql) {
        return Code ? SelectValue(TDM::SQLConName, QString::fromLatin1(Sql), {Code}) : QVariant();
    };
    const QVariantList customer{read(client, "SELECT PRINCIPAL FROM CLIENTS WHERE CODE=?"),
                                read(client, "SELECT RSOUNOM FROM CLIENTS WHERE CODE=?")};
    const QVariantList goods{read(product, "SELECT REF FROM PRODUITS WHERE CODE=?"),
                             read(product, "SELECT D FROM PRODUITS WHERE CODE=?")};
    show(ePrincipal, customer.value(0));
    show(eDenomination, customer.value(1));
    show(eProduit, goods.value(0));
    show(eDesignation, goods.value(1));
}

void TFindVAC::showQuantities()
{
    // The column bears one of the two names depending on the last switch, so both are tried; -1
    // means the grid has neither.
    const int column = GDetails->ColumnIndex(QStringLiteral("Qt")) >= 0
                           ? GDetails->ColumnIndex(QStringLiteral("Qt"))
                           : GDetails->ColumnIndex(QStringLiteral("eQX"));
    if (column < 0)
        return;
    // Both values are already calculated on each line, so the column is pointed at the other field
    // and repainted without reading BL again.
    GDetails->Columns()[column]->setFieldName(UseMult->isChecked() ? QStringLiteral("Qt")
                                                                   : QStringLiteral("eQX"));
    GDetails->viewport()->update();
}

// Reads the lines of the current ticket; called when the list's cursor moves and at the end of
// each search.
void TFindVAC::showLines()
{
    BL->Close();
    // BL is closed by now, so an empty list leaves no lines of an earlier ticket on screen. This
    // return also keeps the loop below from running before a first search, when the two searches
    // may not exist yet.
    if (!VAC->Active() || VAC->IsEmpty())
        return;
    BL->InnerQuery()->ParamByName(QStringLiteral("BL"))->setValue(F(VAC, "CODE")->Value());
    BL->Open();
    // The searches start from the first line's reference and designation.
    for (TRecherche *search : {rxREF, rxD}) {
        // Signals are held back so that this text is not taken for one the user typed.
        const QSignalBlocker quiet(search);
        search->setText(BL->IsEmpty() ? QString() : F(BL, search == rxREF ? "REF" : "D")->AsString());
    }
}

void TFindVAC::Rechercher()
{
    VAC->Close();
    // The index is removed before opening, or the new result would be sorted by number, and so
    // read in full, even when dates are wanted.
    VAC->setIndexName(QString());
    // The template is a file beside the program, read with the values of the criteria row; Codes
    // must therefore be posted before this call.
    OpenTemplate(Codes, VAC, ExeFolder + QStringLiteral("LocateQueries/VAC.SQL"), false);
    // The template orders by date: the rows come a screen at a time. Ordering by number
    // needs them all.
    if (rbNumero->isChecked())
        VAC->setIndexName(QStringLiteral("NUMERO"));
    // Called once the order is final, since sorting may change which ticket is current; it also
    // closes the lines when nothing was found.
    showLines();
}
