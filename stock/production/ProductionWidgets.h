#pragma once

#include <QString>

#include <initializer_list>

class QLineEdit;
class QWidget;
class TDataSet;
class TLineEntry;
class TRowDropDown;
class TDataSource;
class TProGrid;
class TRxCalcEdit;

namespace production
{

// The pieces the production windows build their line entries from: a read-only grid over
// lines, the edits that float over its current row, and the pairs of search edits.
struct Col {
    const char *Field;
    const char *Title;
    int Width;
};

TProGrid *grid(QWidget *parent, const char *name, TDataSource *source, std::initializer_list<Col> cols,
               bool readOnly = true);
// A hidden search edit, and a hidden calculator edit with 10 decimals.
QLineEdit *floating(QWidget *parent, const char *name);
TRxCalcEdit *calc(QWidget *parent, const char *name);
// Two search edits over one list: typing in either moves the list to the first row starting
// with the text (by that edit's column) and shows the row's other text in the other edit.
void searchPair(QLineEdit *Ref, QLineEdit *D, TDataSet *List, const QString &RefField, const QString &DField);
// The same for any number of search edits, each with its own column.
struct Search {
    QLineEdit *Edit;
    QString Field;
};
void searchEdits(std::initializer_list<Search> Edits, TDataSet *List);
// The list dropping down under Grid's current row (Rows' current record) while Ref or D is
// typed in: a click copies the list row's RefField and DField into the two edits and moves the
// focus to Next. Esc and any move out of the two edits hide it.
TRowDropDown *dropDown(QWidget *Owner, const char *Name, TDataSet *List, std::initializer_list<Col> Cols,
                       TLineEntry *Keys, QLineEdit *Ref, QLineEdit *D, const QString &RefField,
                       const QString &DField, TProGrid *Grid, TDataSet *Rows, QWidget *Next);
// Lays Control over its cell of the current row and shows it when Shown and the row is in view;
// a button is a square at the end of the cell.
void lay(QWidget *Control, TProGrid *Grid, TDataSet *DataSet, const char *Field, bool Shown);

} // namespace production
