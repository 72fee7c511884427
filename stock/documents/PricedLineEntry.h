#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QToolButton;
class TDataSet;
class TDataSource;
class TLineEntry;
class TLineEntryOverlay;
class TProGrid;
class TProductDropDown;

// What the operator typed on a priced entry row.
struct PricedEntry {
    int Produit = 0;          // found by the search edits; 0 on a real line
    bool NewRow = false;      // the row is the document's placeholder
    bool SearchEmpty = false; // both search edits empty on the new-line row
    double Quantity = 0;
    bool PriceShown = true; // the price edit takes a value on this row
    double Price = 0;
    QList<double> Middle; // the edits between the quantity and the price, in order
};

// The entry row of the documents whose lines carry a quantity and a unit price or cost
// (received transfers, reintegrations): search edits on the new-line row, the quantity
// and price edits on every row, the delete button on real lines, all floating over the
// current row of the line grid, and the keys of the document windows. The document says
// through its hooks which row is new, what a product already holds and how a line is
// confirmed.
class TPricedLineEntry : public QObject
{
    Q_OBJECT
public:
    // What the reference search edit searches.
    enum SearchField { RefIndex = 0, RefOIndex = 1, CbIndex = 2 };

    TPricedLineEntry(TProGrid *Grid, TDataSet *Produits, const QString &QuantityField,
                     const QString &PriceField, const QString &DesignationField, QObject *parent);

    QLineEdit *rxRef = nullptr;
    QLineEdit *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QToolButton *Minus = nullptr;
    TProductDropDown *DropDown = nullptr; // the product list under the row

    std::function<bool()> IsNewRow;
    std::function<bool()> HasDocument;
    // Whether the price edit takes a value on the current row (always, when unset).
    std::function<bool()> PriceEditable;
    // The quantity and price the document already holds for a product.
    std::function<QPair<double, double>(int)> Infos;
    // Writes the entry; true when the caller may move to another row. Refusals raise.
    std::function<bool(const PricedEntry &)> Confirm;
    std::function<bool()> DeleteLine;

    // A number edit between the quantity and the price (in that order of the chain),
    // showing Field of the line.
    QLineEdit *AddMiddleEdit(const QString &Name, const QString &Field);
    QList<QLineEdit *> Middle;

    void SetSearchField(int Field);
    int SearchFieldIndex() const { return m_index; }
    // Shows the controls that fit the current row and lays them over it.
    void Sync();
    void GoToNewLine();
    // The entry's confirmation: true when the caller may move to another row.
    bool ConfirmLine();
    void Clear();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void searchChanged(QLineEdit *Edit);
    bool barcodeEntered();
    void place();
    // The row's keys, made once every edit of the row is known (in the row's order).
    TLineEntry *keys();
    void setProduct(int Produit);
    void focusSearch();
    QStringList m_middleFields;
    TProGrid *m_grid;
    TDataSet *m_produits;
    TLineEntryOverlay *m_overlay;
    TLineEntry *m_keys = nullptr;
    QString m_qty, m_price, m_designation;
    int m_index = RefIndex;
    int m_produit = 0;
    bool m_syncing = false;
};
