#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/editor/OrderedLines.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TDataSet;
class TSQLQuery;
class TqoDataSet;

// What supplier orders, receipts and purchase invoices share: a header over lines that keep
// a permanent placeholder row (the insert line), lines numbered within their document, the
// prices proposed for a product and the checks of a typed price.
class TPurchaseFrame : public TDataFrame
{
    Q_OBJECT
public:
    explicit TPurchaseFrame(QObject *parent = nullptr);
    ~TPurchaseFrame() override;

    static constexpr int Placeholder = 2147483647;

    bool IsPlaceholderLine() const;
    // Whether D holds a row being changed (a new one or an edited one).
    static bool Editing(TDataSet *D);
    // Whether a document stands on screen: a saved one, or a new one being entered. The
    // header's edits change nothing without one.
    bool HasDocument() const;
    // Puts the document's header in edit to take the operator's change.
    void EditHeader();
    // Whether the current document holds lines besides the placeholder, as stored.
    bool HasRealLines() const;
    // The lines read whole while the header was new (the placeholder alone), then written
    // through the dataset as its first lines: they are all of the header now stored, taken for
    // it without reading them again. False when they cannot be: they must be read.
    bool AdoptLines();
    // The next line number of the current document (1 for the first).
    int NextLine() const;
    // The lines as the editor's line operations take them (deleted, moved up and down); the
    // frame adds its lock and how a line goes.
    TOrderedLines OrderedLines;
    // The values of one line to write: columns and values, a null value leaving the column to
    // the database.
    using TLineValues = QList<QPair<QString, QVariant>>;
    // Writes new lines after the document's last one, all in one transaction: every line or,
    // on a refusal (raised in French), none. Lines taken from other documents in one go cost
    // one commit instead of one each.
    void InsertLines(const QList<TLineValues> &Lines);

    // The price before taxes of a price typed with its taxes.
    static double PriceWithoutTaxes(double TTC, double TVA, double UTIC, double TIC);
    // What the entry edits propose for a product: its line on this document when there is
    // one, else this supplier's price, else the product's own price and discount (the last
    // purchase price when the company asks for it and the price is not above 0). Prices
    // include the taxes when TTC.
    struct TPriceSuggestion {
        bool OnDocument = false;
        double Qte = 0, Prix = 0, Remise = 0, Autres = 0, TVA = 0;
    };
    TPriceSuggestion SuggestPrice(int Product, double LastPurchasePrice, bool TTC, bool WithCharges) const;

    // A product list read from a view: its rows are re-read one by one by CODE once a line
    // changed the product's stock and cost, instead of the whole list.
    static void KeyedByCode(TDataSet *Products);

protected:
    // The header, its lines table and the column of the lines that names the header.
    void SetDocument(TqoDataSet *Header, TqoDataSet *Lines, const QString &LinesTable,
                     const QString &ParentField);
    // Reopens the lines of Code in display order (the placeholder sorts last) on the last row.
    // Whole: every line of the document is read, and the frame writes none but through the
    // dataset or InsertLines; HasRealLines then answers from them.
    void OpenLinesOf(TSQLQuery *Query, const QString &Param, const QVariant &Code, bool Whole = false);
    // The product's reference and designation on a real line; false on the placeholder.
    bool LineProductCalc(TDataSet *D) const;
    // Product's reference and designation as the product list shows them: a line written for
    // the product chosen there shows them without reading the product again.
    void KnowProductTexts(int Product, const QString &Ref, const QString &D) const;
    QVariant HeaderCode() const;

    TqoDataSet *m_header = nullptr;
    TqoDataSet *m_lines = nullptr;
    QString m_linesTable, m_parentField;

private:
    bool m_linesIndexed = false;
    // the document whose lines are all in the lines' dataset, as stored (null: none known;
    // 0: no document, the placeholder alone)
    QVariant m_wholeLinesOf;
    // reference and designation by product: every line's are computed again whenever the
    // lines change; each product is read by its key once, not searched for in the shared list
    mutable QHash<int, QPair<QString, QString>> m_productTexts;
    mutable TKeyRead m_productRead{"SELECT REF, D FROM PRODUITS WHERE CODE=?"};
};
