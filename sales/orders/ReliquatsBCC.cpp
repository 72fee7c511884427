/*
 * Lets an operator choose which pending order lines of one customer go into a document, and how
 * much of each. Codes holds the search criteria in a single row; Rechercher runs the order search
 * from it, orderScrolled loads the lines of the selected order, and lineScrolled loads depots,
 * lots and editors for the selected line. What is typed goes back into DBCC through storeEditors
 * and leaves through Take. ShowMe must come first, since it creates the criteria row, and Served
 * follows once the taken lines are written. The m_loading flag silences the scroll and date
 * handlers while code moves or reopens the lists.
 */
#include "sales/orders/ReliquatsBCC.h"
#include "core/session/OptionNames.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/EntryEdits.h"

#include "sales/documents/SalesLists.h"
#include "sales/documents/SalesPricing.h"

#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/DocumentPieces.h"
#include "sales/documents/PickerTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using namespace SalesPieces;

using SalesLists::Grid;
using SalesLists::Simple;

// The order of these calls matters: the grids need their data sets, the line editors need
// G_Details, and wireLists connects controls that must all exist by then.
TReliquatsBCC::TReliquatsBCC(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReliquatsBCC"));
    createDataSets();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buildCriteria());
    v->addWidget(buildLists(), 1);
    buildLineEditors();
    wireLists();
}

void TReliquatsBCC::createDataSets()
{
    // A data set in memory with one row: the criteria handed to the search template. ShowMe
    // creates it, and the date and product controls then edit that same row.
    Codes = new TqoDataSet(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    for (const char *n : {"CLIENT", "PRODUIT"})
        Codes->FieldDefs().append(TFieldDef(QString::fromLatin1(n), ftInteger));
    for (const char *n : {"DEBUT", "FIN"})
        Codes->FieldDefs().append(TFieldDef(QString::fromLatin1(n), ftDate));

    // No statement is given here, because Rechercher opens this list from a template file.
    BCC = Simple(this, "BCC");
    BCC->AddField(QStringLiteral("EstablishedBy"), ftString, 100, fkCalculated);
    BCC->OnCalcFields = [](TDataSet *D) {
        if (DM)
            F(D, "EstablishedBy")->setAsString(DM->NomDuCommercial(F(D, "COMMERCIAL")->AsInteger()));
    };
    // QTE is what remains to deliver, not what was ordered: 10 ordered with 4 delivered gives 6,
    // and a line fully delivered is left out. LIV and DEPOT are constants of the SELECT, so each
    // reading starts with no quantity typed and with the company's own stock. The operator's
    // values live only in this data set and are lost when it is reopened.
    DBCC = Simple(
        this, "DBCC",
        QStringLiteral("SELECT 0 AS DEPOT, A.TVA, C.REF, C.D, A.LINE, A.PRODUIT, (A.QTE-A.LIV) AS QTE, "
                       "A.PUHT, 0.00 AS LIV, C.LOT, C.STOCK, A.LOT AS LOTNUMBER, A.REMISE, A.TREMISE, "
                       "C. LIV AS MQX\r\nFROM DETAILSBCC A, PRODUITS C\r\nWHERE (A.BC=:BCC)\r\n"
                       "AND   (A.QTE-A.LIV>0)\r\nAND   (A.PRODUIT=C.CODE)"));
    // An order of hundreds of lines shows its first screen at once; the rest is read as the
    // grid scrolls or a delivery goes through it.
    DBCC->setPacketRecords(100);
    DBCC->AddField(QStringLiteral("eLot"), ftString, 100, fkCalculated);
    DBCC->AddField(QStringLiteral("eDepot"), ftString, 100, fkCalculated);
    // The line holds only codes; the names shown are worked out here. Depot 0 stands for the
    // company's own stock and so has no third party to look up.
    DBCC->OnCalcFields = [](TDataSet *D) {
        F(D, "eLot")->setAsString(LotNumber(F(D, "PRODUIT")->AsInteger(), F(D, "LOTNUMBER")->AsInteger()));
        const int depot = F(D, "DEPOT")->AsInteger();
        F(D, "eDepot")->setAsString(depot ? ThirdPartyName(depot) : QStringLiteral("Stock de l'entreprise"));
    };
    // The test is on non-zero stock rather than positive stock, so a depot whose stock has gone
    // negative is listed too.
    QLieux =
        Simple(this, "QLieux",
               QStringLiteral("select *\r\nfrom STOCKDOT\r\nWHERE (PRODUIT=:PRODUIT)\r\nAND   (STOCK<>0)"));
    QLieux->AddField(QStringLiteral("Dépôt"), ftString, 100, fkCalculated);
    QLieux->OnCalcFields = [](TDataSet *D) {
        F(D, "Dépôt")->setAsString(ThirdPartyName(F(D, "TIERS")->AsInteger()));
    };
    Lots = Simple(this, "Lots");
}

QHBoxLayout *TReliquatsBCC::buildCriteria()
{
    auto *criteria = new QHBoxLayout;
    // Returns the editor with its own type, so that a QLineEdit or a QDateEdit can be assigned
    // straight to its member.
    auto labelled = [&](const char *Caption, auto *Editor, const char *Name) {
        criteria->addWidget(new QLabel(QString::fromUtf8(Caption), this));
        Editor->setObjectName(QString::fromLatin1(Name));
        criteria->addWidget(Editor);
        return Editor;
    };
    eNUMERO = labelled("N° du document :", new QLineEdit(this), "eNUMERO");
    eNUMERO->setMaximumWidth(90);
    DEBUT = labelled("entre le :", new QDateEdit(this), "DEBUT");
    FIN = labelled("et le :", new QDateEdit(this), "FIN");
    for (QDateEdit *d : {DEBUT, FIN})
        d->setCalendarPopup(true);
    eProduit = SalesLists::ProductCriterion(
        this, criteria,
        [this](int Product) {
            // Before ShowMe has made the criteria row there is nothing to edit and no customer to
            // search for.
            if (!Codes->Active() || Codes->IsEmpty())
                return;
            Codes->Edit();
            // Product 0 means no product chosen and is stored as null, so the template is not
            // given 0 as if it were a product code.
            F(Codes, "PRODUIT")->setValue(Product ? QVariant(Product) : QVariant());
            Codes->Post();
            Rechercher();
        },
        &eProduitD);
    qoAvailableLots = new QCheckBox(QStringLiteral("Afficher uniquement les lots disponibles"), this);
    qoAvailableLots->setObjectName(QStringLiteral("qoAvailableLots"));
    // Checked before wireLists connects the box, so this does not run lineScrolled on lists that
    // are still closed.
    qoAvailableLots->setChecked(true);
    criteria->addWidget(qoAvailableLots);
    UseMult = AddMultipliersBox(this, criteria, QStringLiteral("UseMult"));
    criteria->addStretch();
    return criteria;
}

QSplitter *TReliquatsBCC::buildLists()
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    G_BCC = Grid(split, "G_BCC", BCC,
                 {{"NUMERO", "N°", 70},
                  {"OPDATE", "Date", 90},
                  {"REFBON", "Réf. client", 90},
                  {"DATEBON", "Date d'établissement", 110},
                  {"EstablishedBy", "Saisi par", 110}});
    SortByNumberOrDate(G_BCC, BCC);
    auto *right = new QWidget(split);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    // The overlay finds its columns by these field names: LIV, REMISE, eLot and eDepot must stay
    // the same here and in buildLineEditors.
    G_Details = Grid(right, "G_Details", DBCC,
                     {{"eDepot", "Lieu de déstockage", 130},
                      {"REF", "Réf.", 90},
                      {"D", "Désignation", 220},
                      {"eLot", qPrintable(LotNumberCaption()), 90},
                      {"STOCK", "Stock", 70},
                      {"QTE", "Reliquat", 70},
                      {"LIV", "Quantité", 70},
                      {"PUHT", "P.U.H.T", 90},
                      {"REMISE", "Remise", 70}});
    rv->addWidget(G_Details, 3);
    rv->addWidget(new QLabel(QStringLiteral("Lieux de stockage")));
    G_Lieux = Grid(right, "G_Lieux", QLieux,
                   {{"Dépôt", "Dépôt", 160}, {"RAYON", "Rayon", 80}, {"STOCK", "Stock", 80}});
    rv->addWidget(G_Lieux, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({420, 880});
    return split;
}

void TReliquatsBCC::buildLineEditors()
{
    m_overlay = new TLineEntryOverlay(G_Details);
    eLIV = new QLineEdit;
    eLIV->setObjectName(QStringLiteral("eLIV"));
    eLIV->setAlignment(Qt::AlignRight);
    eREMISE = new QLineEdit;
    eREMISE->setObjectName(QStringLiteral("eREMISE"));
    eREMISE->setAlignment(Qt::AlignRight);
    eLOT = new QComboBox;
    eLOT->setObjectName(QStringLiteral("eLOT"));
    eDepot = new QComboBox;
    eDepot->setObjectName(QStringLiteral("eDepot"));
    m_overlay->AddEditor(eLIV, QStringLiteral("LIV"));
    m_overlay->AddEditor(eREMISE, QStringLiteral("REMISE"));
    m_overlay->AddEditor(eLOT, QStringLiteral("eLot"));
    m_overlay->AddEditor(eDepot, QStringLiteral("eDepot"));
    // The editors stay hidden until lineScrolled finds a line they apply to. The filter gives them
    // the keys handled in eventFilter; the grid gets it too, for the shortcut that splits a line.
    for (QWidget *w : {static_cast<QWidget *>(eLIV), static_cast<QWidget *>(eREMISE),
                       static_cast<QWidget *>(eLOT), static_cast<QWidget *>(eDepot)}) {
        w->hide();
        w->installEventFilter(this);
    }
    G_Details->installEventFilter(this);
}

void TReliquatsBCC::wireLists()
{
    // Moving to another order loads its lines, except while m_loading is set, when the code that
    // moves the list calls orderScrolled itself at the end.
    BCC->AfterScroll = [this](TDataSet *) {
        if (!m_loading)
            Guarded([this] { orderScrolled(); });
    };
    DBCC->AfterScroll = [this](TDataSet *) {
        if (!m_loading)
            Guarded([this] { lineScrolled(); });
    };
    // Connected to textEdited, so only typing moves the list. Each keystroke tries the number so
    // far: typing 125 looks for 1, then 12, then 125. Text that is not a whole number leaves the
    // list where it is.
    connect(eNUMERO, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                bool ok = false;
                const int n = t.trimmed().toInt(&ok);
                if (ok && BCC->Active())
                    BCC->Locate(QStringLiteral("NUMERO"), n);
            }));
    for (QDateEdit *d : {DEBUT, FIN})
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &) {
                    // ShowMe sets both dates under m_loading and searches once at its end; without
                    // this test each date would start a search of its own.
                    if (m_loading || !Codes->Active())
                        return;
                    Codes->Edit();
                    F(Codes, "DEBUT")->setValue(DEBUT->date());
                    F(Codes, "FIN")->setValue(FIN->date());
                    Codes->Post();
                    Rechercher();
                }));
    // The lots offered depend on this box, so the current line's editors are refilled before the
    // lot list takes the focus.
    connect(qoAvailableLots, &QCheckBox::toggled, this, GuardSlot([this](bool) {
                lineScrolled();
                eLOT->setFocus();
            }));
    // Leaving an edit keeps what it holds; not while its key is being dealt with (the refusal
    // shown takes the focus: it is said once).
    for (QLineEdit *e : {eLIV, eREMISE})
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this] {
                    if (!m_keyStoring)
                        storeEditors();
                }));
    // The signal activated comes only from a choice made by the user. lineScrolled refills these
    // two boxes for each line, and a signal sent by code would write to the line while it is being
    // shown.
    connect(eLOT, &QComboBox::activated, this, GuardSlot([this](int) { storeEditors(); }));
    // The depot is stored first because lineScrolled reads it back from the line to find the lots
    // available there.
    connect(eDepot, &QComboBox::activated, this, GuardSlot([this](int) {
                storeEditors();
                lineScrolled();
            }));
}

// Prepares the lists for one customer and shows them. The criteria row is filled directly and the
// date controls are set to match under m_loading, so a single search runs, over the whole period
// allowed.
void TReliquatsBCC::ShowMe(int Client)
{
    // The look and the columns are set once; each customer only reopens the lists.
    if (!m_prepared) {
        m_prepared = true;
        TDM::ApplyFormLook(this);
        // Without the column, lineScrolled keeps the depot editor hidden, and storeEditors then
        // leaves DEPOT at 0, the company's own stock.
        if (!HasDepotsAndRounds())
            G_Details->DeleteColumn(QStringLiteral("eDepot"));
    }
    m_loading = true;
    // The period starts at the company's DEBUT when that record is open and has the field,
    // otherwise at the start of the fiscal year. An invalid date falls back to the fiscal year as
    // well.
    const QDate start =
        DM && DM->Entreprise && DM->Entreprise->Active() && DM->Entreprise->FindField(QStringLiteral("DEBUT"))
            ? DM->Entreprise->FieldByName(QStringLiteral("DEBUT"))->AsDateTime().date()
            : FiscalYearStart();
    for (QDateEdit *d : {DEBUT, FIN})
        d->setDateRange(start.isValid() ? start : FiscalYearStart(), FiscalYearEnd());
    if (!Codes->Active())
        Codes->CreateDataSet();
    // The row is appended for the first customer and edited for the next ones, so Codes never gets
    // a second row.
    if (Codes->IsEmpty())
        Codes->Append();
    else
        Codes->Edit();
    F(Codes, "DEBUT")->setValue(DEBUT->minimumDate());
    F(Codes, "FIN")->setValue(FiscalYearEnd());
    F(Codes, "CLIENT")->setAsInteger(Client);
    Codes->Post();
    DEBUT->setDate(DEBUT->minimumDate());
    FIN->setDate(FiscalYearEnd());
    m_loading = false;
    Rechercher();
    show();
}

// Runs the order search with the current criteria, then loads the lines of the order it lands on.
// Needs the criteria row made by ShowMe.
void TReliquatsBCC::Rechercher()
{
    // Forgetting the order makes orderScrolled read the lines again even when the search lands on
    // the same order as before.
    Code = -1;
    // Opening a list lets the window repaint while the statement runs: here the lists are
    // painted once, filled, rather than emptied first.
    const bool painting = updatesEnabled();
    setUpdatesEnabled(false);
    // Its destructor also runs when the template fails to open, so an exception cannot leave the
    // widget without repainting or the handlers silenced.
    struct Restore {
        QWidget *W;
        bool Painting;
        bool &Loading;
        ~Restore()
        {
            Loading = false;
            W->setUpdatesEnabled(Painting);
        }
    } restore{this, painting, m_loading};
    m_loading = true;
    BCC->Close();
    OpenTemplate(Codes, BCC, ExeFolder + QStringLiteral("LocateQueries/ReliquatsBCC.SQL"), false);
    m_loading = false;
    orderScrolled();
}

// Shows the lines of the current order, or sets Code to -1 when there is none.
void TReliquatsBCC::orderScrolled()
{
    const int code = BCC->Active() && !BCC->IsEmpty() ? F(BCC, "CODE")->AsInteger() : -1;
    // A scroll that ends on the same order must not reopen the lines, because that would wipe the
    // quantities, lots and depots typed so far.
    if (code == Code && DBCC->Active())
        return;
    Code = code;
    m_loading = true;
    DBCC->Close();
    DBCC->InnerQuery()->ParamByName(QStringLiteral("BCC"))->setValue(Code);
    DBCC->Open();
    DBCC->LogChanges = true;
    m_loading = false;
    lineScrolled();
}

// Brings all that depends on the current line up to date: its stock places, its lots and the
// editors laid over it. Without a line, product 0 is used for the lists and the editors are
// hidden.
void TReliquatsBCC::lineScrolled()
{
    const bool any = DBCC->Active() && !DBCC->IsEmpty();
    const int product = any ? F(DBCC, "PRODUIT")->AsInteger() : 0;
    QLieux->Close();
    QLieux->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setValue(product);
    QLieux->Open();
    OpenLots(qoAvailableLots->isChecked(), product, any ? F(DBCC, "DEPOT")->AsInteger() : 0);
    eLIV->setVisible(any);
    // Format 'g' with 12 digits drops trailing zeros: 2.50 is shown as 2.5 and 3.00 as 3.
    eLIV->setText(any ? QString::number(F(DBCC, "LIV")->AsFloat(), 'g', 12) : QString());
    // When the order's prices are kept the discount cannot be changed, and storeEditors relies on
    // this visibility to leave REMISE alone.
    eREMISE->setVisible(any && !pricesKept());
    eREMISE->setText(any ? QString::number(F(DBCC, "REMISE")->AsFloat(), 'g', 12) : QString());
    // The lot editor is offered only on lines of products managed by lot.
    const bool byLot = any && F(DBCC, "LOT")->AsInteger() != 0;
    eLOT->setVisible(byLot);
    eLOT->clear();
    // The first entry is blank and carries 0, the value for no lot.
    eLOT->addItem(QString(), 0);
    if (byLot)
        for (Lots->First(); !Lots->Eof(); Lots->Next())
            eLOT->addItem(F(Lots, "NUMERO")->AsString(), F(Lots, "LOT")->AsInteger());
    // findData gives -1 for a lot missing from the list, for instance one with no available stock;
    // max turns that into 0, the blank entry.
    if (byLot)
        eLOT->setCurrentIndex(std::max(0, eLOT->findData(F(DBCC, "LOTNUMBER")->AsInteger())));
    eDepot->setVisible(any && G_Details->ColumnIndex(QStringLiteral("eDepot")) >= 0);
    if (eDepot->isVisible()) {
        eDepot->clear();
        eDepot->addItem(QStringLiteral("Stock de l'entreprise"), 0);
        if (DM && DM->Depots && DM->Depots->Active())
            for (DM->Depots->First(); !DM->Depots->Eof(); DM->Depots->Next()) {
                const int depot = DM->Depots->FieldByName(QStringLiteral("CODE"))->AsInteger();
                eDepot->addItem(ThirdPartyName(depot), depot);
            }
        eDepot->setCurrentIndex(std::max(0, eDepot->findData(F(DBCC, "DEPOT")->AsInteger())));
    }
    m_overlay->Place();
}

bool TReliquatsBCC::pricesKept() const
{
    return OptTypeGest[Gest::PricesFromOrderOnNote];
}

// Reads the discount for the current line and throws if it is not a number or is negative. The
// upper limit depends on the line's TREMISE: 150 is refused as a percentage but accepted when
// TREMISE is 1.
double TReliquatsBCC::typedDiscount() const
{
    bool ok = false;
    const double v = TypedNumber(eREMISE->text(), ok);
    // A percentage unless the order line's discount is an amount per unit.
    const bool percent = F(DBCC, "TREMISE")->AsInteger() != 1;
    if (!ok || v < 0 || (percent && v > 100))
        throw Exception(QStringLiteral("« %1 » n'est pas une remise correcte.").arg(eREMISE->text()));
    return v;
}

// Throws on text that is not a number and on negative values. Zero is accepted, and Take then
// skips the line in a selection.
double TReliquatsBCC::typed(const QLineEdit *Edit) const
{
    bool ok = false;
    const double v = TypedNumber(Edit->text(), ok);
    if (!ok || v < 0)
        throw Exception(QStringLiteral("« %1 » n'est pas une quantité correcte.").arg(Edit->text()));
    return v;
}

// Writes the visible editors into the current line. A quantity above what is pending is stored as
// typed; Take limits it later.
void TReliquatsBCC::storeEditors()
{
    if (!DBCC->Active() || DBCC->IsEmpty())
        return;
    // Both numbers are checked before Edit, so a refused value throws with the line unchanged and
    // the data set not left in edit mode.
    const double liv = typed(eLIV);
    const bool discount = eREMISE->isVisible();
    const double remise = discount ? typedDiscount() : 0;
    DBCC->Edit();
    F(DBCC, "LIV")->setAsFloat(liv);
    if (discount)
        F(DBCC, "REMISE")->setAsFloat(remise);
    if (eLOT->isVisible())
        F(DBCC, "LOTNUMBER")->setAsInteger(eLOT->currentData().toInt());
    if (eDepot->isVisible())
        F(DBCC, "DEPOT")->setAsInteger(eDepot->currentData().toInt());
    DBCC->Post();
}

// Lists a product's lots in one of three ways: every lot, the lots in stock at one depot, or those
// in the company's own stock. The last subtracts what is held outside: a STOCK of 10 with an
// EXTERIEUR of 4 is offered as 6.
void TReliquatsBCC::OpenLots(bool Disponible, int Produit, int Depot)
{
    // Every value is bound: nothing typed reaches the statement's text.
    QString sql;
    QVariantList values;
    if (!Disponible) {
        sql = QStringLiteral("SELECT A.LOT, A.NUMERO, A.EXPDATE, A.STOCK, A.MANUFACTUREDATE\rFROM LOTS A\r"
                             "WHERE (A.PRODUIT=:PRODUIT)");
    } else if (Depot != 0) {
        sql = QStringLiteral(
            "SELECT A.LOT, A.NUMERO, A.EXPDATE, B.STOCK, A.MANUFACTUREDATE\rFROM LOTS A, STOCKDOT B\r"
            "WHERE (A.PRODUIT=B.PRODUIT)\rAND   (A.LOT=B.LOT)\rAND   (B.STOCK>0)\r"
            "AND   (B.TIERS=:DEPOT)\rAND   (B.PRODUIT=:PRODUIT)");
    } else {
        sql = QStringLiteral(
            "SELECT A.LOT, A.NUMERO, A.EXPDATE, A.STOCK-A.EXTERIEUR AS STOCK, A.MANUFACTUREDATE\r"
            "FROM LOTS A\rWHERE (A.STOCK-A.EXTERIEUR>0)\rAND   (A.PRODUIT=:PRODUIT)");
    }
    // Each of the three statements ends inside its WHERE clause, so this condition can be added to
    // whichever was chosen.
    sql += QStringLiteral("\rAND   (A.NATURE IN (0, 2))");
    Lots->Close();
    Lots->setCommandText(sql);
    Lots->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setValue(Produit);
    // Only the depot statement has a DEPOT parameter, so this test must match the branch that
    // chose it.
    if (Disponible && Depot != 0)
        Lots->InnerQuery()->ParamByName(QStringLiteral("DEPOT"))->setValue(Depot);
    Lots->Open();
    // Sorted by lot number unless the list already has an order, which is kept.
    if (Lots->IndexFieldNames().isEmpty())
        Lots->setIndexFieldNames(QStringLiteral("NUMERO"));
}

// Appends a copy of the current line to the data set in memory. The copy keeps the same LINE, so
// both rows refer to one order line and can each be given their own lot, depot and quantity.
void TReliquatsBCC::SplitLine()
{
    if (!DBCC->Active() || DBCC->IsEmpty())
        return;
    QVariantList values;
    const QList<TField *> fields = DBCC->Fields();
    // The values are read before Append, which makes the new empty row the current one.
    for (TField *f : fields)
        values << f->Value();
    m_loading = true;
    DBCC->Append();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        TField *f = fields[i];
        // Calculated fields are worked out again by OnCalcFields, and read-only fields refuse a
        // value, so neither is copied.
        if (f->FieldKind() == fkData && !f->ReadOnly())
            f->setValue(values[i]);
    }
    F(DBCC, "LOTNUMBER")->setAsInteger(0);
    DBCC->Post();
    m_loading = false;
    lineScrolled();
}

// Returns the chosen lines without writing to the database. The list is empty when no order or no
// line is shown.
QList<TPendingLine> TReliquatsBCC::Take(TTake What)
{
    QList<TPendingLine> lines;
    if (!DBCC->Active() || DBCC->IsEmpty() || Code == -1)
        return lines;
    // A value still in an editor counts even if the operator never left the field. If it is
    // refused, the exception ends the call before any line is taken.
    if (DBCC->State() == dsBrowse && eLIV->isVisible())
        storeEditors();
    // Copies the data set's current row, so it must be called while the wanted line is current.
    // Only the quantity comes from outside, as it depends on the mode.
    auto row = [this](double Quantity) {
        TPendingLine l;
        l.Order = Code;
        l.Line = F(DBCC, "LINE")->AsInteger();
        l.Product = F(DBCC, "PRODUIT")->AsInteger();
        l.Quantity = Quantity;
        l.Price = F(DBCC, "PUHT")->AsFloat();
        l.Discount = F(DBCC, "REMISE")->AsFloat();
        l.Vat = F(DBCC, "TVA")->AsFloat();
        l.Lot = F(DBCC, "LOTNUMBER")->AsInteger();
        l.Depot = F(DBCC, "DEPOT")->AsInteger();
        return l;
    };
    if (What == CurrentLine) {
        // Takes the full pending quantity, whatever was typed in LIV.
        lines << row(F(DBCC, "QTE")->AsFloat());
        return lines;
    }
    // Otherwise each step of the loop would reopen the depots and lots and refill the editors.
    m_loading = true;
    for (DBCC->First(); !DBCC->Eof(); DBCC->Next()) {
        const double pending = F(DBCC, "QTE")->AsFloat();
        // With 6 pending, a typed 10 gives 6, a typed 2 gives 2, and a typed 0 leaves the line
        // out. The whole order gives 6 in each case.
        const double now = What == WholeOrder ? pending : std::min(pending, F(DBCC, "LIV")->AsFloat());
        if (now > 0)
            lines << row(now);
    }
    m_loading = false;
    return lines;
}

// Treats the three ways of taking alike. The order is found again by its code, and resetting Code
// forces orderScrolled to reread its lines, which also puts the typed quantities back to zero. If
// the order is no longer listed, the one the list stands on is shown.
void TReliquatsBCC::Served(TTake)
{
    // What was served is read back from the database: the order lines count it now.
    const int code = Code;
    Code = -1;
    m_loading = true;
    BCC->Refresh();
    if (code != -1)
        BCC->Locate(QStringLiteral("CODE"), code);
    m_loading = false;
    orderScrolled();
}

bool TReliquatsBCC::eventFilter(QObject *Watched, QEvent *Event)
{
    // Typing a quantity or a discount replaces the one shown.
    auto *typedEdit = Watched == eLIV || Watched == eREMISE ? static_cast<QLineEdit *>(Watched) : nullptr;
    // Queued because a mouse click gives the focus first and then places the cursor, which would
    // undo a selection made at once.
    if (typedEdit && Event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(typedEdit, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (Watched == G_Details && key->key() == Qt::Key_Slash && (key->modifiers() & Qt::ControlModifier)) {
            Guarded([this] { SplitLine(); });
            return true;
        }
        // Stores the line, then goes to the previous one on Up and to the next one on Down, Return
        // or Enter. A refused value keeps the operator on the same line.
        if (typedEdit && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                          key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            m_keyStoring = true;
            const bool ok = Guarded([this] { storeEditors(); });
            m_keyStoring = false;
            if (ok && key->key() != Qt::Key_Up)
                DBCC->Next();
            else if (ok)
                DBCC->Prior();
            // Moving has put the new line's value in the editor, so it is selected again for the
            // next number to replace it.
            typedEdit->setFocus();
            typedEdit->selectAll();
            return true;
        }
        // Return or Right hands the keyboard back to the grid, where the shortcut to split the
        // line works.
        if (Watched == eDepot && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Right)) {
            G_Details->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
