#pragma once

#include "core/DocumentLineEntry.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
class TProGrid;
class TRecherche;

// The entry row of a purchase document's lines (orders, receipts, invoices, kits): the
// product searches, the value edits in the columns they change and the delete button, laid
// over the grid's current row, with the product list dropping below it while a search is
// typed. The searches show on the insert line only, the delete button on a saved line.
class TEntryRow : public QObject
{
    Q_OBJECT
public:
    // Area holds Grid; the searches look through Products.
    TEntryRow(QWidget *Area, TProGrid *Grid, TDataSet *Products, int ColumnWidth, QObject *Owner);

    QWidget *Panel = nullptr;
    TRecherche *Ref = nullptr;
    TRecherche *Designation = nullptr;
    QToolButton *Minus = nullptr;
    QToolButton *InfosLine = nullptr; // the line's comment
    TLineEntry *Entry = nullptr;
    TProGrid *ProductList = nullptr;

    // A value edit in the next column.
    QLineEdit *AddValue(const QString &Name, TLineEntry::Role Role);
    // A column the row leaves to the grid; returned so that it can be hidden.
    QWidget *AddGap();
    // The delete button after the last column (its hint "Supprime cette ligne").
    void AddMinus();
    // The comment button beside it, on a saved line too.
    void AddInfos(const QString &Name);
    // The product list, over Source, below the row.
    void AddProductList(TDataSource *Source, const QList<QPair<QString, QString>> &Columns);

    // The buttons that move the current line up and down, added to Bar.
    static void AddLineMoves(QWidget *Parent, QHBoxLayout *Bar, const std::function<void(bool Up)> &Move);

    // Lays the row over the current line. True when the searches have just come back (the
    // insert line reached from a saved line): the owner empties the entry then.
    bool Follow(bool Placeholder);
    // The search a new line starts from (the company's choice: designation or reference).
    QWidget *StartSearch() const;
    void ClearSearches();
    // Empties the searches and the Zeroed edits, then takes the operator where the entry goes
    // on: the search on the insert line, Resume on a saved line.
    void Restart(const QList<QLineEdit *> &Zeroed, QWidget *Resume, bool Placeholder);
    // Takes the operator to the insert line of Lines (their last row) and its search.
    void GoToNewLine(TDataSet *Lines);

private:
    QWidget *m_area;
    TProGrid *m_grid;
    QHBoxLayout *m_layout;
    int m_columnWidth;
    int m_columns = 2;
};
