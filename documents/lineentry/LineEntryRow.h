#pragma once

#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/TypedRow.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

class QBoxLayout;
class QEvent;
class QHBoxLayout;
class QLineEdit;
class QMouseEvent;
class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
// A column of a grid or of a drop-down list: field, title, width.
struct RowColumn {
    const char *Field;
    const char *Title;
    int Width;
};

class TLineEntryOverlay;
class TProGrid;
class TRecherche;
class TRowDropDown;

// What the operator typed on a product row (the row's own confirmation, ProductRow).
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

// The entry row of a document's lines, the one of every window that types lines on a grid: the
// product searches and the value edits laid over the columns they change on the grid's current
// row, the row's buttons after its last column, the keys of the line entry (TLineEntry), and the
// product list that drops below the row while a search is typed. The searches are offered on the
// new-line row only, the buttons on saved lines; the list hides as soon as the focus leaves the
// searches for anything outside it.
//
// Two sets of searches, as the windows need them:
// - the document editors' (sales notes, invoices, orders, quotes and returns; purchase receipts,
//   invoices, orders, kits, returns and import files): searches over the product list itself
//   (TRecherche), the products in a window of their own with the window's tools under the list;
//   the window gives its columns, what its edits show and its confirming step (Keys()->OnConfirm);
// - a product row (stock notes, write-offs, transfers, reintegrations, received transfers,
//   production, recipes): searches by reference, original reference or barcode over a list that
//   drops down under the row, the window's own choices, the quantity, number edits and a unit
//   price or cost, in that order; the row follows the lines itself (Sync), proposes what the
//   document already holds of a product (Infos) and hands the typed line to Confirm.
class TLineEntryRow : public QObject
{
    Q_OBJECT
public:
    // What the reference search of a product row searches.
    enum SearchField { RefIndex = 0, RefOIndex = 1, CbIndex = 2 };

    // A document editor's row: the searches look through Products (none: set later with the
    // searches' setDataSet).
    TLineEntryRow(TProGrid *Grid, TDataSet *Products, QObject *Owner);
    // A product row: the searches are named RefName and DName and look through Produits;
    // QuantityField and DesignationField are the grid's columns under the quantity edit and the
    // designation search.
    TLineEntryRow(TProGrid *Grid, TDataSet *Produits, const QString &RefName, const QString &DName,
                  const QString &QuantityField, const QString &DesignationField, QObject *Owner);
    ~TLineEntryRow() override;

    QLineEdit *Ref = nullptr;
    QLineEdit *D = nullptr;
    TLineEntryOverlay *Overlay = nullptr;
    QWidget *ProductWindow = nullptr; // "VueProduit", a tool window of its own
    TProGrid *ProductList = nullptr;  // the products it shows ("dbProd" in a window of its own)
    TRowDropDown *DropDown = nullptr; // a product row's list, dropped down under the row
    QToolButton *Minus = nullptr;     // the line's delete button
    QToolButton *InfosLine = nullptr; // the line's comment

    // The row's keys: a product row makes them once every edit of the row is known (in the
    // row's order).
    TLineEntry *Keys();
    // The searches of a document editor's row (none on a product row).
    TRecherche *RefSearch() const;
    TRecherche *DSearch() const;

    // ---- Building the row ---------------------------------------------------------------------
    // The searches over the columns of RefColumn and DColumn (DSpan columns wide).
    void SetSearchColumns(const QString &RefColumn, const QString &DColumn, int DSpan = 1);
    // A value edit named Name over Column.
    QLineEdit *AddValue(const QString &Name, const QString &Column, TLineEntry::Role Role);
    // An edit of the window's own over Column, in the row's keys unless Role is none.
    void AddEditor(QWidget *Editor, const QString &Column, std::optional<TLineEntry::Role> Role = {});
    // The delete button ("Supprime cette ligne") and the comment button, after the last column.
    void AddMinus();
    void AddInfos(const QString &Name);
    // A button of the window's own after those two, shown like them on saved lines only.
    QToolButton *AddButton(const QString &Name, const QString &Text, const QString &Hint);
    // The product list's columns (Width pixels each) over Source.
    void SetProductColumns(TDataSource *Source, const QList<QPair<QString, QString>> &Columns,
                           int Width = 90);
    // Reference, designation, stock and average cost: the list of windows that show no more.
    static QList<QPair<QString, QString>> StockColumns();
    // A control kept under the product list in the floating window (a filter box ...).
    void AddProductTool(QWidget *Tool);
    QBoxLayout *ProductLayout() const;

    // ---- The product list -----------------------------------------------------------------------
    void ShowProducts();
    void HideProducts();
    bool ProductsShown() const;
    // The operator is choosing a product: the focus is in a search or in the product window,
    // or the window is shown (a click in its list moves the products first).
    bool ChoosingProduct() const;
    // A click on a product in the list (the list is hidden first). None given: the searches
    // take the product's texts, the product is taken (TakeSearchedProduct) and the first value
    // edit gets the focus.
    std::function<void()> OnProductClicked;
    // The product the list stands on, taken for the new line: the window proposes its values
    // for it (OnProductTaken) once per product, not again each time the same product is reached
    // or taken. The list moving while the operator chooses (ProductListMoved, from the window's
    // scroll of its products) proposes the product it reaches; a click in the list and the keys
    // leaving the searches for the row's own edits take it, the window takes it on Enter in a
    // search. A product proposed keeps what the edits hold until the searches are emptied or
    // another line is shown; nothing is taken while both searches are empty (the list then
    // stands on the product last taken or written, not on a choice).
    void TakeSearchedProduct();
    void ProductListMoved();
    std::function<void(int Produit)> OnProductTaken;

    // ---- Following the lines ------------------------------------------------------------------
    // Lays the row over the current line: the searches on the new-line row, the buttons on a
    // saved line. True when the searches have just come back (the owner empties the entry).
    bool Follow(bool NewRow);
    // The search a new line starts from: FirstSearch, else the company's choice (designation or
    // reference).
    QLineEdit *StartSearch() const;
    QLineEdit *FirstSearch = nullptr;
    void ClearSearches();
    // Empties the searches and the Zeroed edits, then takes the operator where the entry goes
    // on: the search on the new-line row, Resume on a saved line.
    void Restart(const QList<QLineEdit *> &Zeroed, QWidget *Resume, bool NewRow);
    // The new-line row of Lines (their last row) and its search.
    void GoToNewLine(TDataSet *Lines);

    // ---- What was typed -----------------------------------------------------------------------
    // What the row holds typed (its lists before the searches included, every edit's text and
    // the focused edit), and the same put back on the new-line row: the searches first, the
    // product found again (through Search, the window's own step for Enter in a search, where
    // given, else by the search's text), then the window's choices and the values over what the
    // product proposes.
    TTypedRow Typed() const;
    void PutBack(const TTypedRow &Typed, const std::function<void(QWidget *)> &Search = {});
    // From now on a new line the database refuses comes back on the new-line row as typed, the
    // refusal shown: the row's confirmation (Keys()->OnConfirm, set before) is wrapped.
    // ToNewLine brings the lines back there (a product row's GoToNewLine when unset); OnNewRow
    // says the row stands on the new-line row as laid (a product row's searches shown when
    // unset); Search finds the product again as PutBack does.
    void KeepTyped(std::function<void()> ToNewLine = {}, std::function<bool()> OnNewRow = {},
                   std::function<void(QWidget *)> Search = {});

    // ---- A product row ------------------------------------------------------------------------
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr; // only once AddPrice made it
    QList<QLineEdit *> Middle;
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
    // The lines back on their new-line row, the row laid over it and its search focused.
    void GoToNewLine();
    // The entry's confirmation: true when the caller may move to another row.
    bool ConfirmLine();
    // Something typed on the row that no line holds yet: on a product row a product chosen on
    // the new-line row with its quantity typed; on every row a stored line's value typed over.
    bool HasPending() const;
    // Writes what HasPending found, as Enter would, before the row is left; false (the refusal
    // shown or raised) when it could not be written, the typing kept. A click on another row of
    // the grid runs it first and lands only once it is written.
    bool ConfirmPending();
    void Clear();
    TProGrid *Grid() const { return m_grid; }
    // A typed number: the French decimal comma or a point, thousands apart or not; an empty
    // edit reads 0. None when the text is no number at all.
    static std::optional<double> Number(const QLineEdit *Edit);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void init();
    TDataSet *lines() const;
    // A document editor's row.
    void focusChanged(QWidget *Now);
    void keepBlank(QLineEdit *Search);
    bool productWindowEvent(QObject *Watched, QEvent *Event);
    // A press on the grid's viewport; true when it goes no further.
    bool leaveRowFor(const QMouseEvent *Press);
    // What is pending written as the row's confirming key writes it (Forward: the window's
    // move after it); true when nothing typed is left unwritten.
    bool writePending(bool Forward);
    void writeOnceHidden();
    // The edits that write a value of the line.
    QList<QLineEdit *> lineEdits() const;
    // A product row.
    void makeProductKeys();
    bool productRowEvent(QObject *Watched, QEvent *Event);
    void searchChanged(QLineEdit *Edit);
    bool barcodeEntered();
    void place();
    void orderBy(const QString &Field);
    void setProduct(int Produit);
    void takeProduct(bool Chosen);
    bool handOver(QWidget *Edit, bool Forward);

    QToolButton *rowButton(const QString &Name, const QString &Text, const QString &Hint, bool First = false);
    TProGrid *m_grid;
    TLineEntry *m_keys = nullptr;
    bool m_productRow = false;
    QList<QToolButton *> m_rowButtons;
    QList<QPointer<QLineEdit>> m_values;     // the row's own edits, after the searches
    QList<QPointer<QLineEdit>> m_lineValues; // those that write a value of the line
    QHBoxLayout *m_tools = nullptr;
    QPointer<QWidget> m_typing; // the search the window was shown for
    bool m_blank = true;        // nothing typed in the searches since they were emptied
    int m_taken = 0;            // the product whose values the window proposed (TakeSearchedProduct)
    bool m_puttingBack = false; // a typed row comes back (PutBack): its values are the operator's

    TDataSet *m_produits = nullptr;
    QHash<QWidget *, HandOver> m_atStart, m_atEnd;
    QStringList m_middleFields;
    QList<QWidget *> m_choices;
    struct Leading {
        QWidget *Choice;
        bool EveryRow;
    };
    QList<Leading> m_leading;
    QString m_refField = QStringLiteral("REF"), m_dField = QStringLiteral("D");
    QString m_qty, m_price, m_designation;
    int m_index = RefIndex;
    int m_produit = 0;
    bool m_syncing = false;
    bool m_hiddenWrite = false; // a write of the row left unseen is waiting
};
