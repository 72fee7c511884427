#pragma once

// What the line pickers add over their lines: a product chosen among the criteria, search
// boxes on the lines' reference and designation, and the lot typed for a line.

#include "sales/documents/SalesLists.h"

#include <QObject>

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QComboBox;
class QCompleter;
class QStringListModel;
class QLineEdit;
class QWidget;
class TDataSet;
class TRecherche;
class TProGrid;

namespace SalesLists
{

// The start of a typed text, for a message that names it: a text pasted by mistake can be any
// length, the message stays on one screen.
QString Quoted(const QString &Typed);

// The record a criterion names: the first row of ByCodeSql (ByNameSql first when ByName), else
// of the other, each given the trimmed text; 0 for an empty text; a text naming none is refused
// with Refusal, its %1 the text quoted.
int FindByCodeOrName(const QString &Typed, bool ByName, const QString &ByCodeSql, const QString &ByNameSql,
                     const QString &Refusal);
// The product a criterion names by its reference, else the first whose designation starts
// with the text (the designation first when ByDesignation); 0 for an empty text; a text naming
// none is refused in French.
int FindProduct(const QString &Typed, bool ByDesignation = false);

// A criterion chosen in either of two edits, by a record's code and by its name, with Enter;
// both empty for any record (Empty shown), each showing the record the other chose, read from
// Table's CodeField and NameField. Find turns a typed text into the record's CODE (0: any; the
// second argument tells the name edit) and refuses what names none; Chosen gets the CODE.
struct TCriterionPair {
    const char *Table;
    const char *CodeField, *NameField;
    const char *CodeEdit, *NameEdit; // the edits' object names
    const char *Empty;
    std::function<int(const QString &, bool)> Find;
};
// Adds the two edits to Row; returns the code edit, the name edit in Name when asked.
QLineEdit *CriterionEdits(QWidget *Parent, QBoxLayout *Row, const TCriterionPair &Pair,
                          std::function<void(int)> Chosen, QLineEdit **Name = nullptr);

// "Produit :" by reference ("eProduit", returned) or by designation ("eProduitD", in
// Designation when asked), Empty ("Tous les produits") for none.
QLineEdit *ProductCriterion(QWidget *Parent, QBoxLayout *Row, std::function<void(int)> Chosen,
                            QLineEdit **Designation = nullptr, const char *Empty = "Tous les produits");
// Search boxes on Fields of Lines; Enter in one hands the focus to Next (the quantity), and so
// do Left at the start of the first and Right at the end of the last.
QList<TRecherche *> LineSearches(QWidget *Parent, QBoxLayout *Row, TDataSet *Lines,
                                 std::initializer_list<const char *> Fields, QWidget *Next);

// The lot a line is served from, picked over the lot column among the lots offered (Lots:
// LOT, NUMERO, STOCK), their list dropped down by Down or F4 and completed as its number is
// typed; 0 or nothing: no lot. A number not offered is refused in French.
class TLotEditor : public TTypedQuantity
{
    Q_OBJECT
public:
    TLotEditor(TProGrid *Grid, TDataSet *Lines, const char *Column, TDataSet *Lots);
    // The line's lot shown, the lots offered listed.
    void Follow();
    // The edit Left at the start of the text goes back to.
    void SetPrevious(QWidget *Previous) { m_previous = Previous; }
    // The lot is the line's last field: Enter keeps it and goes on to the next line's first
    // typed field, First.
    void SetLineStart(QWidget *First) { m_lineStart = First; }

protected:
    QString CellText() const override;
    void StoreText(const QString &Text) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TDataSet *m_lots;
    QWidget *m_previous = nullptr;
    QWidget *m_lineStart = nullptr;
    QCompleter *m_completer;
    QStringListModel *m_numbers;
};

} // namespace SalesLists
