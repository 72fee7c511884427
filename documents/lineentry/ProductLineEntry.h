#pragma once

#include "documents/lineentry/RowCells.h"
#include "documents/lineentry/TypedRow.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QEvent;
class QLineEdit;
class QToolButton;
class QWidget;
class TDataSet;
class TLineEntry;
class TLineEntryOverlay;
class TProGrid;
class TRowDropDown;

// What the operator typed on a product entry row.
struct ProductEntry {
    int Produit = 0;          // found by the search edits; 0 on a real line
    bool NewRow = false;      // the row is the document's placeholder
    bool SearchEmpty = false; // both search edits empty on the new-line row
    double Quantity = 0;
    bool QuantityValid = true; // false: the quantity edit holds no number
    bool PriceShown = false;   // the price edit takes a value on this row
    double Price = 0;
    QList<double> Middle; // the number edits between the quantity and the price, in order
};

// The entry row of the stock and production documents whose lines name a product and a
// quantity (issue notes, write-offs, transfers, reintegrations, received transfers): the
// reference and designation searches on the new-line row, with the product list dropping
// down under the row while they are typed; the edits of the row in their order (the
// window's own choices, the quantity, number edits, a unit price or cost); the delete button
// on real lines; all floating over the current row of the line grid, with the keys of the
// document windows (core's line entry). The window says through its hooks which row is new,
// what a product already holds and how a line is written.
class TProductLineEntry : public QObject
{
    Q_OBJECT
public:
    // What the reference search edit searches.
    enum SearchField { RefIndex = 0, RefOIndex = 1, CbIndex = 2 };

    // The searches are named RefName and DName; QuantityField and DesignationField are the
    // grid's columns under the quantity edit and the designation search.
    TProductLineEntry(TProGrid *Grid, TDataSet *Produits, const QString &RefName, const QString &DName,
                      const QString &QuantityField, const QString &DesignationField, QObject *parent);

    QLineEdit *Ref = nullptr;
    QLineEdit *D = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;      // only once AddPrice made it
    QToolButton *Minus = nullptr;     // "Supprime cette ligne": the editor's line operations run it
    TRowDropDown *DropDown = nullptr; // "VueProduit", the product list under the row
    TLineEntryOverlay *Overlay = nullptr;

    // The product list's columns, in place of the stock columns it shows by default.
    void SetListColumns(std::initializer_list<RowColumn> Columns);
    // The list's fields the searches read and fill (REF and D unless set): a list of
    // resources is searched by REF and LIBELLE.
    void SetListFields(const QString &RefField, const QString &DField);
    // A control of the window's own between the searches and the quantity (a list of
    // depots ...), over Column, shown on the new-line row.
    void AddChoice(QWidget *Choice, const QString &Column);
    // A list of the row's own before its searches (a recipe's "Cumul"), over Column: Up and
    // Down step its items, Enter goes on to the searches (the quantity on a real line), and a
    // search's Enter passes it by. Shown on the new-line row, or on every row when EveryRow.
    void AddLeadingChoice(QWidget *Choice, const QString &Column, bool EveryRow);
    // A number edit after the quantity, showing Field of the line.
    QLineEdit *AddMiddleEdit(const QString &Name, const QString &Field);
    QList<QLineEdit *> Middle;
    // The price edit, last of the row, showing Field of the line.
    QLineEdit *AddPrice(const QString &Name, const QString &Field);

    std::function<bool()> IsNewRow;
    // Whether the current row takes an entry at all (a document is shown; not a comment).
    std::function<bool()> Editable;
    // Whether the price edit takes a value on the current row (always, when unset).
    std::function<bool()> PriceEditable;
    // What the document already holds of a product: its quantity and price (none: 0 and 0).
    std::function<QPair<QVariant, QVariant>(int Produit)> Infos;
    // On the new-line row only a product the searches found reaches Confirm: while they are
    // empty nothing happens, when they name none the search takes the keys again (a beep).
    // For lists whose current row would otherwise be taken for the operator's choice.
    bool ProductRequired = false;
    // Writes the entry; true when the caller may move to another row. Refusals raise.
    std::function<bool(const ProductEntry &)> Confirm;
    // Whether the delete button shows on the current row (unset: on real lines of an
    // editable row).
    std::function<bool()> Deletable;
    // Esc, after the searches and the edits were emptied.
    std::function<void()> OnClear;
    // Whether Sync may take the focus to the row (always, when unset): a window whose lines
    // move while the operator types elsewhere (its header) keeps the focus there.
    std::function<bool()> TakesFocus;
    // The search the new-line row starts from whatever the company's choice (none: that choice).
    QLineEdit *FirstSearch = nullptr;
    // Arriving on the new-line row from another row, once the searches were emptied: what the
    // window reads again for the next line. Its errors are ignored (the row is laid all the same).
    std::function<void()> OnArrive;
    // Where Left with the caret at an edit's start, or Right at its end, takes the operator in
    // place of the row's previous or next edit: another edit (its text selected unless Select
    // is false), a column of the grid (selected, the grid focused, then OnGridColumn), or, with
    // neither, nowhere (the key is the row's all the same). A hidden edit takes nothing.
    struct HandOver {
        QWidget *Edit = nullptr;
        int Column = -1;
        bool Select = true;
    };
    void SetEnds(QWidget *Edit, std::optional<HandOver> AtStart, std::optional<HandOver> AtEnd);
    // The grid took the focus on Column from an end of the row (the window's control of that
    // column may take it in turn).
    std::function<void(int Column)> OnGridColumn;
    // After each Sync, for the window's own controls of the row.
    std::function<void()> OnSync;
    // A search edit takes the focus: a list read late is read again (what was created since).
    std::function<void(QLineEdit *Search)> OnSearchFocus;

    void SetSearchField(int Field);
    int SearchFieldIndex() const { return m_index; }
    // The product the searches found on the new-line row (0: none).
    int Product() const { return m_produit; }
    // Shows the controls that fit the current row and lays them over it.
    void Sync();
    void GoToNewLine();
    // The search a new line starts from (the company's choice: designation or reference).
    QLineEdit *StartSearch() const;
    // The entry's confirmation: true when the caller may move to another row.
    bool ConfirmLine();
    // Something typed on the row that no line holds yet: a product chosen on the new-line row
    // with its quantity typed, or a stored line's value typed over.
    bool HasPending() const;
    // Writes what HasPending found, as Enter would, before the row is left; false (the refusal
    // raised) when it could not be written, the typing kept. A click on another row of the grid
    // runs it first and lands only once it is written.
    bool ConfirmPending();
    void Clear();
    // The row's keys, made once every edit of the row is known (in the row's order).
    TLineEntry *Keys();
    // What the row holds typed (its lists before the searches included), and the same put back on
    // the new-line row: the search first, the product found again by its text, then the window's
    // choices and the values over what the product proposes.
    TTypedRow Typed() const;
    void PutBack(const TTypedRow &Typed);
    // From now on a new line the database refuses comes back on the new-line row as typed, the
    // refusal shown; ToNewLine brings the lines back there (GoToNewLine when unset).
    void KeepTyped(std::function<void()> ToNewLine = {});
    TProGrid *Grid() const { return m_grid; }
    // A typed number: the French decimal comma or a point, thousands apart or not; an empty
    // edit reads 0. None when the text is no number at all.
    static std::optional<double> Number(const QLineEdit *Edit);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TDataSet *lines() const;
    void searchChanged(QLineEdit *Edit);
    bool barcodeEntered();
    void place();
    void orderBy(const QString &Field);
    void setProduct(int Produit);
    void takeProduct(bool Chosen);
    bool handOver(QWidget *Edit, bool Forward);
    QHash<QWidget *, HandOver> m_atStart, m_atEnd;
    QStringList m_middleFields;
    QList<QWidget *> m_choices;
    struct Leading {
        QWidget *Choice;
        bool EveryRow;
    };
    QList<Leading> m_leading;
    QString m_refField = QStringLiteral("REF"), m_dField = QStringLiteral("D");
    TProGrid *m_grid;
    TDataSet *m_produits;
    TLineEntry *m_keys = nullptr;
    QString m_qty, m_price, m_designation;
    int m_index = RefIndex;
    int m_produit = 0;
    bool m_syncing = false;
};
