#pragma once

#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;
class TLineEntry;
class TLineEntryOverlay;
class TProGrid;
class TProductDropDown;
class TStockDocumentData;

// The entry row of a stock document's lines: the controls float over the focused row of
// the line grid (search edits and depot/assignment on the new-product row, the comment edit
// on the comment row, the quantity on product lines) and confirm the entry with the keys
// of the document windows. One per window, whatever the document.
class TStockLineEntry : public QObject
{
    Q_OBJECT
public:
    TStockLineEntry(TStockDocumentData *Data, TProGrid *Grid, QCheckBox *Multipliers, QObject *parent);

    QLineEdit *eREF = nullptr;
    QLineEdit *eD = nullptr;
    QComboBox *eDepot = nullptr;
    QComboBox *eDestination = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *Texte = nullptr;
    QLineEdit *InfosEdit = nullptr;
    QToolButton *Minus = nullptr;
    TProductDropDown *DropDown = nullptr; // the product list under the row

    // Fills the depot and assignment lists (the tab manager re-reads them).
    void FillLists();
    // Shows the controls that fit the current row and lays them over it.
    void Sync();
    // Moves to the new-product row and focuses the search edit.
    void GoToNewLine();
    // The entry's confirmation: true when the caller may move to another row.
    bool ConfirmLine();
    // Something typed in the entry row that no line holds yet: a product chosen on the
    // new-product row, or a stored line's quantity changed.
    bool HasPendingEntry() const;
    // Writes what HasPendingEntry found before the row is left or the window closed; false
    // (with the refusal shown) when it could not be written, the typed values kept.
    bool ConfirmPending();
    // What the reference search edit searches: 0 REF, 1 REF_O, 2 a barcode, looked up
    // whole on Enter.
    void SetSearchField(int Field);
    int SearchField() const { return m_searchField; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void searchChanged(QLineEdit *Edit, const QString &Field);
    void proposeQuantity();
    void clearSearch();
    void place();
    void moveAfterConfirm(bool Forward);
    bool barcodeEntered();
    int m_searchField = 0;
    TStockDocumentData *m_data;
    TLineEntryOverlay *m_overlay;
    TLineEntry *m_keys;
    TProGrid *m_grid;
    QCheckBox *m_multipliers;
    int m_produit = 0;
    bool m_syncing = false;
};
