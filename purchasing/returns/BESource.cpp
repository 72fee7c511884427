/*
 * Shows a supplier's documents beside the lines of the current one, on which the quantities to
 * take are typed. ShowMe() sets the supplier and the kind of document, then Rechercher() builds
 * and opens the document query from the dates and the number. Moving in that list calls
 * loadLines(), which reads the lines of the document by its BE. The last criteria and the last BE
 * loaded are remembered, so that a signal repeating them does not read again; whoever needs a
 * fresh read must reset them first.
 */
#include "purchasing/returns/BESource.h"
#include "documents/lineentry/EntryEdits.h"

#include "purchasing/imports/FormTools.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoExDBEdit.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace
{
// Prefers the company record already open in DM and queries ENTREPRISE only when that record is
// closed, empty or without a DEBUT. An invalid date comes back when neither has one, and
// SearchRange() then sets no lower limit from it.
QDate companyStart()
{
    if (DM && DM->Entreprise && DM->Entreprise->Active() && !DM->Entreprise->IsEmpty())
        if (TField *f = DM->Entreprise->FindField(QStringLiteral("DEBUT")); f && !f->IsNull())
            return f->AsDateTime().date();
    const QVariant v = SelectValue(TDM::SQLConName, QStringLiteral("SELECT FIRST 1 DEBUT FROM ENTREPRISE"));
    return v.isNull() ? QDate() : v.toDate();
}
} // namespace

TBESource::TBESource(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TBESource"));
    createLists();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addLayout(buildCriteria());
    auto *body = new QHBoxLayout;
    body->addWidget(buildDocumentGrid());
    auto *right = new QVBoxLayout;
    right->addWidget(buildLineGrid(), 1);
    buildLineEditors();
    body->addLayout(right, 1);
    root->addLayout(body, 1);
    // Wired last: the handlers reach the grids and Lines, which have to exist by then, and values
    // set while building the criteria start no search.
    wireCriteria();
}

void TBESource::createLists()
{
    QBE = new TSimpleDataSet(this);
    QBE->setObjectName(QStringLiteral("QBE"));
    QBE->setConnectionName(TDM::SQLConName);
    // a supplier of many years has thousands of documents: the grid's screen is read first
    TDataFrame::ReadAsNeeded(QBE);
    dsQBE = new TDataSource(this);
    dsQBE->setDataSet(QBE);
    DetailsBE = new TSimpleDataSet(this);
    DetailsBE->setObjectName(QStringLiteral("DetailsBE"));
    DetailsBE->setConnectionName(TDM::SQLConName);
    // These two are not read from the view: linesCalcFields() fills them for each line, and the
    // grid shows them under the same names as its other columns.
    DetailsBE->AddField(QStringLiteral("LotNumber"), ftString, 100, fkCalculated);
    DetailsBE->AddField(QStringLiteral("Stock"), ftFloat, 0, fkCalculated);
    DetailsBE->OnCalcFields = [this](TDataSet *D) { linesCalcFields(D); };
    dsDetailsBE = new TDataSource(this);
    dsDetailsBE->setDataSet(DetailsBE);
}

QHBoxLayout *TBESource::buildCriteria()
{
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Critères de recherche"), this));
    top->addWidget(new QLabel(QStringLiteral("N° :"), this));
    rechBR = new QLineEdit(this);
    rechBR->setObjectName(QStringLiteral("rechBR"));
    rechBR->setFixedWidth(80);
    // Accepts the empty text too, so the number can be erased. Nine digits at most keep the value
    // within a 32-bit integer.
    rechBR->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), rechBR));
    top->addWidget(rechBR);
    top->addWidget(new QLabel(QStringLiteral("Date :"), this));
    Date1 = OptionalDateEdit(this, QStringLiteral("Date1"));
    Date2 = OptionalDateEdit(this, QStringLiteral("Date2"));
    top->addWidget(Date1);
    top->addWidget(Date2);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Options de saisie"), this));
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    UseMult->setChecked(true);
    top->addWidget(UseMult);
    top->addStretch(1);
    return top;
}

TProGrid *TBESource::buildDocumentGrid()
{
    GBE = BoundGrid(this, QStringLiteral("GBE"), dsQBE,
                    {{QStringLiteral("NUMERO"), QStringLiteral("N°")},
                     {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                     {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                     {QStringLiteral("BL_FACTURE"), QStringLiteral("BL / Facture")}},
                    80);
    GBE->setFixedWidth(340);
    return GBE;
}

TProGrid *TBESource::buildLineGrid()
{
    // The first column has to stay the remaining quantity: multipliersChanged() finds it by its
    // index, 0, and changes the field it shows.
    GDetails = BoundGrid(this, QStringLiteral("GDetails"), dsDetailsBE,
                         {{QStringLiteral("QX"), QStringLiteral("Reliquats")},
                          {QStringLiteral("LIV"), QStringLiteral("Quantité")},
                          {QStringLiteral("Stock"), QStringLiteral("Stock")},
                          {QStringLiteral("REF"), QStringLiteral("Réf.")},
                          {QStringLiteral("D"), QStringLiteral("Désignation")},
                          {QStringLiteral("LotNumber"), LotNumberCaption()},
                          {QStringLiteral("PUHT"), QStringLiteral("P.U.H.T")}},
                         90);
    // Quantities are not typed through the grid itself but in eLIV, the editor that Lines holds
    // for the LIV column.
    GDetails->setReadOnly(true);
    return GDetails;
}

void TBESource::buildLineEditors()
{
    // the quantity to take is typed in its own cell of the current line, as in the other
    // pickers: Enter keeps it and goes on to the next line, Esc drops it
    Lines = new TGridRowEditor(GDetails, dsDetailsBE);
    Lines->AppendAtEnd = false; // the lines are the documents' own: none is added here
    // Tests the dataset when called, not now: DetailsBE is closed and opened again with each
    // document.
    const auto anyLine = [this] { return DetailsBE->Active() && !DetailsBE->IsEmpty(); };
    eLIV = Lines->AddField(QStringLiteral("LIV"), TLineEntry::Confirming, anyLine);
    eLIV->setObjectName(QStringLiteral("eLIV"));
    eLIV->setAlignment(Qt::AlignRight);
    // and the lines are searched by reference and by designation in the cells of those columns;
    // Enter in a search lands on the quantity of the line found
    rxREF = new TRecherche(GDetails->viewport());
    rxREF->setObjectName(QStringLiteral("rxREF"));
    rxREF->setDataSet(DetailsBE);
    rxREF->setField(QStringLiteral("REF"));
    rxD = new TRecherche(GDetails->viewport());
    rxD->setObjectName(QStringLiteral("rxD"));
    rxD->setDataSet(DetailsBE);
    rxD->setField(QStringLiteral("D"));
    Lines->AddEditor(rxREF, QStringLiteral("REF"), TLineEntry::Search, anyLine);
    Lines->AddEditor(rxD, QStringLiteral("D"), TLineEntry::Search, anyLine);
    // a click on a line, or Tab into the lines, leaves the operator typing its quantity
    TypeInRows(Lines);
}

void TBESource::wireCriteria()
{
    // Only the number is passed on; Rechercher() reads both dates from their edits itself.
    connect(Date1, &QDateEdit::dateChanged, this, GuardSlot([this] { Rechercher(rechBR->text()); }));
    connect(Date2, &QDateEdit::dateChanged, this, GuardSlot([this] { Rechercher(rechBR->text()); }));
    // A text worth 0 is passed as empty. Typing "0" in the empty edit therefore repeats the
    // criteria already searched, and nothing is read again.
    connect(rechBR, &QLineEdit::textChanged, this,
            GuardSlot([this](const QString &t) { Rechercher(t.toLongLong() == 0 ? QString() : t); }));
    connect(UseMult, &QCheckBox::toggled, this, GuardSlot([this] { multipliersChanged(); }));
    QBE->AfterScroll = [this](TDataSet *) { Guarded([this] { loadLines(); }); };
}

TBESource::~TBESource() = default;

// Gives the view of the lines; the same name followed by _DOCS is the view of the documents, so a
// new kind needs both. A kind not listed falls to BE_TO_RF without an error.
QString TBESource::ViewName(int Kind)
{
    switch (Kind) {
    case 1:
        return QStringLiteral("BE_FROM_FACTURE");
    case 2:
        return QStringLiteral("BE_TO_FACTURE");
    case 3:
        return QStringLiteral("BE_TO_AVOIR");
    case 4:
        return QStringLiteral("BE_FROM_RETOUR");
    default:
        return QStringLiteral("BE_TO_RF");
    }
}

// Turns a null from the edit into an invalid QDate, which SearchRange() takes as a limit not
// given.
QDate TBESource::DateOf(const QDateEdit *Edit)
{
    const QVariant v = OptionalDate(Edit);
    return v.isNull() ? QDate() : v.toDate();
}

// Never starts before the company does, and replaces an end that is missing or comes before the
// start. With a company start of 1 January 2020, a search from 1 May 2019 to 31 December 2019
// starts on 1 January 2020; its end now comes before that, so the fiscal year end takes its place.
QPair<QDate, QDate> TBESource::SearchRange(const QDate &CompanyStart, const QDate &First, const QDate &Last,
                                           const QDate &FiscalYearEnd)
{
    QDate first = First;
    if (!first.isValid() || (CompanyStart.isValid() && CompanyStart > first))
        first = CompanyStart;
    QDate last = Last;
    // Compared with the start already corrected above, not with the one typed, so this step has to
    // come second.
    if (!last.isValid() || (first.isValid() && first > last))
        last = FiscalYearEnd;
    return {first, last};
}

void TBESource::ShowMe(int Supplier, int Kind)
{
    Fournisseur = Supplier;
    eCMP = Kind;
    Debut = companyStart();
    Fin = QDate();
    nBE.clear();
    cBE = -1;
    // Makes Rechercher() read whatever the criteria: its test for repeated criteria looks at the
    // dates and the number, not at the supplier or the kind, which have just changed.
    m_showing = true;
    QBE->Close();
    const bool first = Rechercher(QString());
    m_showing = false;
    Q_UNUSED(first);
    multipliersChanged();
    show();
}

// Returns false when the criteria are those of the list already open, and true once the list has
// been read again.
bool TBESource::Rechercher(const QString &Number)
{
    const QPair<QDate, QDate> range =
        SearchRange(companyStart(), DateOf(Date1), DateOf(Date2), FiscalYearEnd());
    if (QBE->Active() && !m_showing && range.first == Debut && range.second == Fin && Number == nBE)
        return false;
    // No document has been loaded for the new search yet: without this, loadLines() would keep the
    // old lines when the new list starts on the same BE.
    cBE = -1;
    Debut = range.first;
    Fin = range.second;
    nBE = Number;
    QBE->Close();
    // the documents' own view lists each document once, without reading all their lines first
    QString sql =
        QStringLiteral("SELECT NUMERO, OPDATE, BE, TTC, BL_FACTURE\nFROM ") + ViewName(eCMP) +
        QStringLiteral("_DOCS") +
        QStringLiteral(
            "\nWHERE (FOURNISSEUR=:FOURNISSEUR)\nAND (CAST(OPDATE AS DATE) BETWEEN :DEBUT AND :FIN)");
    // the number as the operator reads it, matched on its leading digits
    QString digits = Number;
    // Keeps the digits alone, so "N° 12" searches 12.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // a number of 0, wherever it comes from, searches every number
    if (digits.toLongLong() == 0)
        digits.clear();
    // 12 finds 12, 120 and 1234, but not 312. The parameter exists only when this condition is
    // added, hence the same test before it is given a value below.
    if (!digits.isEmpty())
        sql += QStringLiteral("\nAND (CAST(NUMERO AS VARCHAR(11)) STARTING WITH :NUMERO)");
    sql += QStringLiteral("\nORDER BY OPDATE, NUMERO");
    // The text comes before the values, as the parameters looked up by name are those of this
    // statement.
    QBE->setCommandText(sql);
    TSQLQuery *q = QBE->InnerQuery();
    q->ParamByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(Fournisseur);
    // Both limits are always in the statement, so a missing one gets a far date, here 1900 and for
    // the end 9999. Debut and Fin themselves stay invalid, to be compared with the next search.
    q->ParamByName(QStringLiteral("DEBUT"))
        ->setValue(Debut.isValid() ? QVariant(Debut) : QVariant(QDate(1900, 1, 1)));
    q->ParamByName(QStringLiteral("FIN"))
        ->setValue(Fin.isValid() ? QVariant(Fin) : QVariant(QDate(9999, 12, 31)));
    if (!digits.isEmpty())
        q->ParamByName(QStringLiteral("NUMERO"))->setAsString(digits);
    QBE->Open();
    // Asked for here whatever the opening did; if AfterScroll has already loaded the lines, the
    // test on cBE ends this call at once.
    loadLines();
    return true;
}

// Brings the lines in step with the current document. It does nothing while the document list is
// closed, or when the lines of that document are already open.
void TBESource::loadLines()
{
    if (!QBE->Active())
        return;
    // An empty document list gives 0, and the query is still run with it, so that the lines of the
    // previous document do not stay on screen.
    const int be = QBE->IsEmpty() ? 0 : QBE->FieldByName(QStringLiteral("BE"))->AsInteger();
    // Reading the same document again would also send the operator back to its first line.
    if (be == cBE && DetailsBE->Active())
        return;
    cBE = be;
    DetailsBE->Close();
    DetailsBE->setCommandText(QStringLiteral("SELECT *\nFROM ") + ViewName(eCMP) +
                              QStringLiteral("\nWHERE (BE=:BE)"));
    DetailsBE->InnerQuery()->ParamByName(QStringLiteral("BE"))->setAsInteger(be);
    DetailsBE->Open();
    // The statement selects every column of the view, so the fields are locked once it is open:
    // LIV alone can be changed. Calculated fields are passed over, as linesCalcFields() has to
    // write them.
    for (TField *f : DetailsBE->Fields())
        if (f->FieldKind() == fkData)
            f->setReadOnly(f->FieldName() != QLatin1String("LIV"));
    DetailsBE->First();
    Lines->Refresh();
}

// For use before the quantities are read from DetailsBE, as one may still be pending in its
// editor.
void TBESource::PostTyped()
{
    Lines->PostPending();
}

// Reads the lines of the current document again without reading the document list. Resetting cBE
// marks them as not loaded; if the document list is closed, the lines are left closed.
void TBESource::ReloadLines()
{
    cBE = -1;
    DetailsBE->Close();
    loadLines();
}

// Writes to the current line, so DetailsBE has to be open and placed on the line wanted. The
// quantity replaces the one there: taking 5, then 3, leaves 3.
void TBESource::TakeQuantity(double Quantity)
{
    TField *liv = DetailsBE->FieldByName(QStringLiteral("LIV"));
    DetailsBE->Edit();
    liv->setAsFloat(Quantity);
    DetailsBE->Post();
}

// Switches the first column between QX, with the multipliers, and QTE, without them. Only the
// display changes: the quantity in LIV is not converted and no line is read again. ShowMe() calls
// it too, so the column follows the box from the start.
void TBESource::multipliersChanged()
{
    if (GDetails->Columns().Count() == 0)
        return;
    GDetails->Columns().GetItem(0)->setFieldName(UseMult->isChecked() ? QStringLiteral("QX")
                                                                      : QStringLiteral("QTE"));
    GDetails->Columns().Changed();
}

void TBESource::linesCalcFields(TDataSet *D)
{
    const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    const int lot = D->FieldByName(QStringLiteral("LOT"))->AsInteger();
    // A lot of 0 means the line has none, and its LotNumber is left unset.
    if (lot != 0)
        D->FieldByName(QStringLiteral("LotNumber"))->setValue(LotNumber(product, lot));
    // The stock is the one DM holds for the product at this moment, not a figure of the document.
    // It stays null, rather than 0, when the product list is closed or gives no stock for the
    // product.
    if (DM && DM->Produits && DM->Produits->Active()) {
        const QVariant stock = DM->Produits->Lookup(QStringLiteral("CODE"), product, QStringLiteral("STOCK"));
        if (!stock.isNull())
            D->FieldByName(QStringLiteral("Stock"))->setValue(stock);
    }
}
