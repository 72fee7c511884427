#pragma once

#include "documents/lineentry/LineOutcome.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TProGrid;
class TLineEntryRow;
class TRowDropDown;
class TStockDocumentData;

// The entry row of a stock document's lines: the documents level's product entry row (search
// edits, depot and assignment on the new-product row, the quantity on product lines), plus
// what only these documents have: the comment edits of the comment row and of a comment line.
// One per window, whatever the document.
class TStockLineEntry : public QObject
{
    Q_OBJECT
public:
    TStockLineEntry(TStockDocumentData *Data, TProGrid *Grid, QCheckBox *Multipliers, QObject *parent);

    TLineEntryRow *Row = nullptr;
    QLineEdit *eREF = nullptr;
    QLineEdit *eD = nullptr;
    QComboBox *eDepot = nullptr;
    QComboBox *eDestination = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *Texte = nullptr;
    QLineEdit *InfosEdit = nullptr;
    QToolButton *Minus = nullptr;
    TRowDropDown *DropDown = nullptr; // the product list under the row
    // Puts the frame's questions about a typed line and shows its refusal: the window's.
    TLineRunner Run;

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
    int SearchField() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void syncComments();
    TStockDocumentData *m_data;
    TProGrid *m_grid;
    QCheckBox *m_multipliers;
};
