#pragma once

#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/TypedRow.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
class TLineEntryOverlay;
class TProGrid;
class TRecherche;

// The entry row of a document's lines, the same in every document editor (sales notes,
// invoices, orders, quotes and returns; purchase receipts, invoices, orders, kits, returns and
// import files): the product
// searches and the value edits laid over the columns they change on the grid's current row,
// the row's buttons after its last column, the keys of core's line entry, and the floating
// product window that drops below the row while a search is typed. A window gives its
// columns, what its edits show and its confirming step (Keys->OnConfirm); the rest is here.
//
// The searches are offered on the new-line row only, the buttons on saved lines. The product
// window hides as soon as the focus leaves the searches for anything outside the window.
class TLineEntryRow : public QObject
{
    Q_OBJECT
public:
    // The searches look through Products (none: set later with the searches' setDataSet).
    TLineEntryRow(TProGrid *Grid, TDataSet *Products, QObject *Owner);
    ~TLineEntryRow() override;

    TRecherche *Ref = nullptr;
    TRecherche *Designation = nullptr;
    TLineEntry *Keys = nullptr;
    TLineEntryOverlay *Overlay = nullptr;
    QWidget *ProductWindow = nullptr; // "VueProduit", a tool window of its own
    TProGrid *ProductList = nullptr;  // "dbProd", over the products
    QToolButton *Minus = nullptr;     // the line's delete button
    QToolButton *InfosLine = nullptr; // the line's comment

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

    void ShowProducts();
    void HideProducts();
    bool ProductsShown() const;
    // The operator is choosing a product: the focus is in a search or in the product window,
    // or the window is shown (a click in its list moves the products first).
    bool ChoosingProduct() const;
    // A click on a product in the list (the list is hidden first). None given: the searches
    // take the product's texts and the first value edit the focus.
    std::function<void()> OnProductClicked;

    // Lays the row over the current line: the searches on the new-line row, the buttons on a
    // saved line. True when the searches have just come back (the owner empties the entry).
    bool Follow(bool NewRow);
    // The search a new line starts from (the company's choice: designation or reference).
    QWidget *StartSearch() const;
    void ClearSearches();
    // What the row holds typed (every edit's text and the focused edit), and the same put back
    // on the new-line row: the searches first, the product found again through Search (the
    // window's own step for Enter in a search), then the values over what it proposes.
    TTypedRow Typed() const;
    void PutBack(const TTypedRow &Typed, const std::function<void(QWidget *)> &Search);
    // Empties the searches and the Zeroed edits, then takes the operator where the entry goes
    // on: the search on the new-line row, Resume on a saved line.
    void Restart(const QList<QLineEdit *> &Zeroed, QWidget *Resume, bool NewRow);
    // The new-line row of Lines (their last row) and its search.
    void GoToNewLine(TDataSet *Lines);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void focusChanged(QWidget *Now);
    void keepBlank(TRecherche *Search);
    QToolButton *rowButton(const QString &Name, const QString &Text, const QString &Hint, bool First = false);
    QList<QToolButton *> m_rowButtons;
    QList<QPointer<QLineEdit>> m_values; // the row's own edits, after the searches
    TProGrid *m_grid;
    QHBoxLayout *m_tools = nullptr;
    QPointer<QWidget> m_typing; // the search the window was shown for
    bool m_blank = true;        // nothing typed in the searches since they were emptied
};
