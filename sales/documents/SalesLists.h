#pragma once

// The small lists the sales pages dock beside a document (pending orders, notes still to
// invoice, earlier documents to take lines from): a client dataset on the main connection,
// a grid over it, and the controls every such picker has.

#include <QDate>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <tuple>

class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QWidget;
class TDataSet;
class TLineEntryOverlay;
class TProGrid;
class TSimpleDataSet;

namespace SalesLists
{

TSimpleDataSet *Simple(QObject *Owner, const char *Name, const QString &Sql = QString());
// Columns: field, title, width.
TProGrid *Grid(QWidget *Parent, const char *Name, TDataSet *Data,
               std::initializer_list<std::tuple<const char *, const char *, int>> Columns);
// The first day documents may be searched from: the company's start, else the fiscal year's.
QDate CompanyStart();

// The row over a picker: a document number search, the period, the multipliers box.
struct TPickerTop {
    QLineEdit *Number = nullptr;
    QDateEdit *Debut = nullptr;
    QDateEdit *Fin = nullptr;
    QCheckBox *UseMult = nullptr;
};
TPickerTop PickerTop(QWidget *Parent, QBoxLayout *Into, const char *NumberCaption, const char *DebutName,
                     const char *FinName);
// Typing in Number locates the document of that NUMERO in Documents.
void LocateByNumber(QLineEdit *Number, TDataSet *Documents);
// The remainder column shows packs ("Qt") or base units ("eQX").
void ShowRemainder(TProGrid *Grid, bool Packs);
// The column PRINTED of a document list painted as its printed mark (the row's PRINTED of Data).
void ShowPrintedMark(TProGrid *Grid, const TDataSet *Data);

// The quantity typed over a column of a picker's line grid: it follows the current line,
// Enter and Down keep it and go to the next line, Up to the previous one.
class TTypedQuantity : public QObject
{
    Q_OBJECT
public:
    TTypedQuantity(TProGrid *Grid, TDataSet *Lines, const QString &Field, const char *Name);
    QLineEdit *Edit = nullptr;
    // Shows the current line's quantity (after the lines moved).
    void Follow();
    // Keeps the quantity typed on the current line; a wrong one is refused in French.
    void Store();
    // The edit Right at the end of the text goes on to (the next column's), and back by Left.
    void SetNext(QWidget *Next) { m_next = Next; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // What the edit shows for the current line, and how a typed text is kept on it (a value
    // other than a quantity, such as a lot, says so here).
    virtual QString CellText() const;
    virtual void StoreText(const QString &Text);

    TDataSet *m_lines;
    const QString m_field;

    QWidget *m_next = nullptr;

private:
    TLineEntryOverlay *m_overlay;
};

} // namespace SalesLists
