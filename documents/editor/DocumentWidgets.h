#pragma once

#include <QList>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;
class TDataSource;
class TProGrid;
class TqoDBEdit;

// Pieces every document window lays out the same way.
struct GridColumn {
    const char *Field;
    const char *Title;
    int Width;
};
// Adds the columns to Grid, in order.
void AddGridColumns(TProGrid *Grid, const QList<GridColumn> &Columns);
class TFieldColumn;
// Widens Column so that its title shows whole ("Année d'insertion", not "Année d'inse…").
void FitColumnToTitle(TFieldColumn *Column);
// A titled edit of a header field.
TqoDBEdit *HeaderEdit(QWidget *Parent, TDataSource *Source, const char *Field, const char *Caption,
                      int TitleWidth = 100);

class QDateEdit;
class QDateTime;
class TDataSet;
class TqoDataLink;
// A navigator over a document header with every button the document windows show; Act has its
// say on each action first and clears Continue where it did the work itself.
TqoDataLink *DocumentNavigator(QWidget *Window, TDataSource *Header, const QString &Caption,
                               std::function<void(int Index, bool &Continue)> Act);
// The date edit writes the header's OPDATE (the header goes into edit when stored).
void BindHeaderDate(QDateEdit *Edit, TDataSet *Header);
// Posts the row being edited or inserted; a refused row is cancelled before the refusal
// goes on, so that nothing stays pending behind its message.
void PostOrCancel(TDataSet *DataSet);
class TSimpleDataSet;
// The product list of a document window on the shared connection, searchable by the
// given fields.
TSimpleDataSet *ProductList(QObject *Owner, const QString &Sql, const QStringList &SearchFields);
// The places goods are kept or leave, as they stand now: OwnStock (code 0, the company's own
// stock) first, then the depots, units and delegates by name.
QList<QPair<int, QString>> PlaceChoices(const QString &OwnStock);
// The product of a barcode typed whole; when no product has it, the operator is asked whether
// to create one ("Le code à barres ... Désirez-vous le créer ?") and the quick product form
// opens with it. 0 when there is still none.
int ProductOfBarcodeOrNew(const QString &Barcode, QWidget *DialogParent);
class QEvent;
// The key of a key press typed without Shift, Ctrl or Alt (the entry rows' keys); 0 for
// any other event.
int PlainKey(QEvent *Event);
class QTabWidget;
class TqoRich;
// A page of Pages titled Title with a rich-text editor of the header's Field: the printed
// document's page header ("Entête de page", ENTETE) or footer ("Bas de page", BASDEPAGE).
TqoRich *AddRichTextPage(QTabWidget *Pages, TDataSource *Header, const char *Field, const char *Title);
// Clears a rich-text field whose plain text is blank: a page header or footer left empty
// is not kept (nor printed) as a few formatting marks.
void ClearBlankRichText(TDataSet *D, const char *Field);
// Fills a list with Items (text, code); the choice stays when it is still offered, else the
// first item is chosen.
void FillChoices(QComboBox *Which, const QList<QPair<QString, QVariant>> &Items);
// The number edit of a list's search: typing locates the document of that NUMERO in Header.
void LocateNumberWhileTyped(QLineEdit *Edit, TDataSet *Header);
// The period of a list's search: a date changed in either edit is handed to Changed as the
// criterion "DEBUT" or "FIN", at midnight.
void SearchPeriod(QDateEdit *Debut, QDateEdit *Fin,
                  const std::function<void(const QString &Name, const QDateTime &Day)> &Changed);
// A click on the title of a document list's number or date column orders the list by number
// then date, or by date then number, and shows the last document of that order; the other
// titles do nothing.
void SortByNumberOrDate(TProGrid *Grid, TDataSet *Documents);
inline bool IsEnterKey(int Key)
{
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}
