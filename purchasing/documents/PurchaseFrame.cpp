/*
 * Holds the logic shared by purchase documents, working on a header dataset, a lines dataset and
 * the names of the lines' table and parent column. SetDocument() has to supply these before the
 * other members are used. OpenLinesOf() then loads the lines and may record in m_wholeLinesOf that
 * they are complete, which lets HasRealLines() answer without a query. AdoptLines() carries that
 * mark over to a newly stored header, while InsertLines() drops it because it writes straight to
 * the database. Product texts are cached from one opening of the lines to the next.
 */
#include "purchasing/documents/PurchaseFrame.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/SqlDataSet.h"

TPurchaseFrame::TPurchaseFrame(QObject *parent) : TDataFrame(parent) {}

TPurchaseFrame::~TPurchaseFrame() = default;

// The table and column names are placed in the SQL text as they are, so they must be plain
// identifiers fixed in code; values are bound as parameters instead.
void TPurchaseFrame::SetDocument(TqoDataSet *Header, TqoDataSet *Lines, const QString &LinesTable,
                                 const QString &ParentField)
{
    m_header = Header;
    m_lines = Lines;
    m_linesTable = LinesTable;
    m_parentField = ParentField;
    OrderedLines.Setup.Lines = Lines;
    OrderedLines.Setup.Key = QStringLiteral("NAUTO");
    OrderedLines.Setup.Placeholder = [this] { return IsPlaceholderLine(); };
}

// Null means that no header is open; callers test for it or turn it into 0.
QVariant TPurchaseFrame::HeaderCode() const
{
    if (!m_header || !m_header->Active())
        return QVariant();
    return m_header->FieldByName(QStringLiteral("CODE"))->Value();
}

void TPurchaseFrame::KeyedByCode(TDataSet *Products)
{
    // The flag is set after opening, when the fields are there to be found. This replaces an
    // AfterOpen handler set earlier on the same dataset.
    Products->AfterOpen = [](TDataSet *D) {
        if (TField *code = D->FindField(QStringLiteral("CODE")))
            code->setProviderFlags(code->ProviderFlags() | pfInKey);
    };
}

bool TPurchaseFrame::Editing(TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

bool TPurchaseFrame::HasDocument() const
{
    // A header being inserted may not count as a row yet, so its state is tested as well.
    return m_header && m_header->Active() && (!m_header->IsEmpty() || m_header->State() == dsInsert);
}

void TPurchaseFrame::EditHeader()
{
    if (!Editing(m_header))
        m_header->Edit();
}

bool TPurchaseFrame::IsPlaceholderLine() const
{
    // A closed or empty dataset answers true, so a false result means that there is a real line to
    // read.
    return !m_lines->Active() || m_lines->IsEmpty() ||
           m_lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Placeholder;
}

bool TPurchaseFrame::HasRealLines() const
{
    if (!m_lines->Active())
        return false;
    const QVariant code = HeaderCode();
    if (code.isNull())
        return false;
    // The lines read whole for this document answer without asking the database again at
    // every line typed: the placeholder sorts last, so the first row is a real line when
    // there is one. Written and deleted lines are put back in them when their commit fails.
    if (m_lines->State() == dsBrowse && !m_wholeLinesOf.isNull() &&
        m_wholeLinesOf.toLongLong() == code.toLongLong())
        return !m_lines->IsEmpty() &&
               m_lines->valueAt(0, m_lines->FieldByName(QStringLiteral("PRODUIT"))).toInt() != Placeholder;
    // Asked when the dataset is not known to be complete, belongs to another code or is in the
    // middle of an edit; this sees stored rows, not the one being typed.
    return !SelectValue(TDM::SQLConName,
                        QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE (%2=?) AND (PRODUIT<>2147483647)")
                            .arg(m_linesTable, m_parentField),
                        {code})
                .isNull();
}

bool TPurchaseFrame::AdoptLines()
{
    // Example: a new header opens its lines with a null code, which is marked as 0. Once the
    // header is stored with code 41, the mark becomes 41 and HasRealLines() can trust the dataset
    // for it. A mark other than 0 belongs to a document already read and is refused.
    const QVariant code = HeaderCode();
    if (!m_lines->Active() || m_lines->State() != dsBrowse || code.isNull() || m_wholeLinesOf.isNull() ||
        m_wholeLinesOf.toLongLong() != 0)
        return false;
    m_wholeLinesOf = code;
    return true;
}

int TPurchaseFrame::NextLine() const
{
    const QVariant max =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT MAX(NAUTO)\nFROM %1\nWHERE (%2=?)\nAND (NAUTO<>2147483647)")
                        .arg(m_linesTable, m_parentField),
                    {HeaderCode()});
    return max.isNull() ? 1 : max.toInt() + 1;
}

void TPurchaseFrame::InsertLines(const QList<TLineValues> &Lines)
{
    if (Lines.isEmpty())
        return;
    // The mark is dropped before writing, so it is gone even when the transaction fails; the next
    // HasRealLines() then asks the database.
    const QVariant code = HeaderCode();
    // lines written behind the lines' dataset: it no longer holds them all until read again
    m_wholeLinesOf = QVariant();
    // The number is read once and counted up here, since none of these lines is stored until the
    // end. With 4 as the highest number, two lines get 5 and 6, each in both NAUTO and ITEM.
    int line = NextLine();
    QList<TBoundStatement> work;
    for (const TLineValues &values : Lines) {
        QStringList columns{m_parentField, QStringLiteral("NAUTO"), QStringLiteral("ITEM")};
        QVariantList bound{code, line, line};
        for (const auto &v : values)
            if (!v.second.isNull()) {
                // Column and value are added together: the marks are counted from the columns, and
                // the values are bound by position.
                columns << v.first;
                bound << v.second;
            }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        work << TBoundStatement{
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_linesTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            bound};
        ++line;
    }
    // The lines dataset does not show the new rows until it is opened again.
    ExecuteInOneTransaction(work);
}

void TPurchaseFrame::OpenLinesOf(TSQLQuery *Query, const QString &Param, const QVariant &Code, bool Whole)
{
    // Cleared first and set again after Open(), so a failed opening leaves no claim that the lines
    // are complete.
    m_wholeLinesOf = QVariant();
    m_lines->Close();
    // Dropping the texts lets a product renamed meanwhile show its new texts.
    m_productTexts.clear();
    Query->ParamByName(Param)->setValue(Code.isNull() ? QVariant(0) : Code);
    m_lines->Open();
    // The index is added on the first opening and just selected again on later ones.
    if (!m_linesIndexed) {
        m_lines->AddIndex(QStringLiteral("NL"), QStringLiteral("ITEM;NAUTO"));
        m_linesIndexed = true;
    }
    m_lines->setIndexName(QStringLiteral("NL"));
    if (Whole)
        m_wholeLinesOf = Code.isNull() ? QVariant(0) : Code;
    m_lines->Last();
}

bool TPurchaseFrame::LineProductCalc(TDataSet *D) const
{
    // During an edit the REF and D already in the row are left alone.
    if (D->State() == dsEdit || D->State() == dsInsert)
        return false;
    const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (product == Placeholder || product == 0)
        return false;
    auto it = m_productTexts.constFind(product);
    // The first line of a product reads its texts and later ones find them in the hash, so ten
    // lines of one product cost one read.
    if (it == m_productTexts.constEnd()) {
        const QVariantList row = m_productRead.Row(product);
        it = m_productTexts.insert(product, qMakePair(row.value(0).toString(), row.value(1).toString()));
    }
    D->FieldByName(QStringLiteral("REF"))->setValue(it->first);
    D->FieldByName(QStringLiteral("D"))->setValue(it->second);
    return true;
}

// The hash is mutable, so this const method can fill it. Placeholder and 0 are refused because
// LineProductCalc() does not look them up.
void TPurchaseFrame::KnowProductTexts(int Product, const QString &Ref, const QString &D) const
{
    if (Product != Placeholder && Product != 0)
        m_productTexts.insert(Product, qMakePair(Ref, D));
}

// The fixed tax, UTIC times TIC, comes off before the percentage is undone. With TTC 121, TVA 20,
// UTIC 0.5 and TIC 2: (121 - 1) / 1.2 = 100.
double TPurchaseFrame::PriceWithoutTaxes(double TTC, double TVA, double UTIC, double TIC)
{
    return (TTC - UTIC * TIC) / (1 + TVA / 100);
}

TPurchaseFrame::TPriceSuggestion TPurchaseFrame::SuggestPrice(int Product, double LastPurchasePrice, bool TTC,
                                                              bool WithCharges) const
{
    TPriceSuggestion s;
    // Stored prices are before taxes: at a TVA of 20 the factor is 1.2 when TTC is asked for, else
    // 1.
    auto factor = [TTC](double tva) { return TTC ? 1 + tva / 100 : 1.0; };
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(QStringLiteral("SELECT *\nFROM %1\nWHERE (%2=:DOC)\nAND   (PRODUIT=:PRODUIT)")
                 .arg(m_linesTable, m_parentField));
    const QVariant code = HeaderCode();
    // With no header code, 0 is bound in its place.
    q.ParamByName(QStringLiteral("DOC"))->setValue(code.isNull() ? QVariant(0) : code);
    q.ParamByName(QStringLiteral("PRODUIT"))->setValue(Product);
    q.Open();
    if (!q.IsEmpty()) {
        s.OnDocument = true;
        s.TVA = q.FieldByName(QStringLiteral("TVA"))->AsFloat();
        s.Prix = q.FieldByName(QStringLiteral("PUHT"))->AsFloat() * factor(s.TVA);
        s.Qte = q.FieldByName(QStringLiteral("QTE"))->AsFloat();
        s.Remise = q.FieldByName(QStringLiteral("REMISE"))->AsFloat();
        // The query takes every column of a table that varies by document, so AUTRES is looked for
        // and stays 0 where the table has none.
        if (TField *f = q.FindField(QStringLiteral("AUTRES")))
            s.Autres = f->AsFloat();
        return s;
    }
    q.Close();
    q.setSQL(QStringLiteral("SELECT TVA, PRIX, REMISE, TREMISE, AUTRES\nFROM PRODUITS\nWHERE CODE=:PRODUIT"));
    q.ParamByName(QStringLiteral("PRODUIT"))->setValue(Product);
    q.Open();
    s.TVA = q.FieldByName(QStringLiteral("TVA"))->AsFloat();
    s.Autres = WithCharges ? q.FieldByName(QStringLiteral("AUTRES"))->AsFloat() : 0;
    // Without an open header the supplier is 0.
    const int supplier = m_header && m_header->Active()
                             ? m_header->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger()
                             : 0;
    const QVariant supplierPrice = SelectValue(
        TDM::SQLConName,
        QStringLiteral("SELECT PRIXHT\nFROM PRIXFOURNISSEURS\nWHERE (PRODUIT=?)\nAND   (FOURNISSEUR=?)"),
        {Product, supplier});
    // Null means no row for this product and supplier, or a row without a price; both fall back on
    // the product's own price and discount.
    if (supplierPrice.isNull()) {
        s.Prix = q.FieldByName(QStringLiteral("PRIX"))->AsFloat() * factor(s.TVA);
        s.Remise = q.FieldByName(QStringLiteral("REMISE"))->AsFloat();
        // The last purchase price is taken as given, with no tax factor applied, and the product's
        // discount is dropped with the price it belonged to.
        if (s.Prix <= 0 && OptDefaultValues[DefaultShown::LastPurchasePriceAsNew]) {
            s.Prix = LastPurchasePrice;
            s.Remise = 0;
        }
    } else {
        // A supplier price stands alone, without discount or charges, even when WithCharges is
        // set. A price of 50 at a TVA of 20 gives 60 when TTC.
        s.Prix = supplierPrice.toDouble() * factor(s.TVA);
        s.Remise = 0;
        s.Autres = 0;
    }
    return s;
}
