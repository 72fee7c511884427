#include "stock/production/ProductionWidgets.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/mainwindow/FocusRoutines.h"
#include "documents/lineentry/RowDropDown.h"
#include "platform/data/DataSource.h"
#include "platform/Guard.h"
#include "documents/lineentry/RowCells.h"

#include <QLineEdit>
#include <QToolButton>

namespace production
{

TProGrid *grid(QWidget *parent, const char *name, TDataSource *source, std::initializer_list<Col> cols,
               bool readOnly)
{
    auto *g = new TProGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSource(source);
    g->setReadOnly(readOnly);
    for (const Col &c : cols) {
        TFieldColumn *col = g->AddColumn();
        col->setFieldName(QString::fromLatin1(c.Field));
        col->Title()->setCaption(QString::fromUtf8(c.Title));
        col->setWidth(c.Width);
    }
    return g;
}

QLineEdit *floating(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->hide();
    return e;
}

TRxCalcEdit *calc(QWidget *parent, const char *name)
{
    auto *e = new TRxCalcEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimalPlaces(10);
    e->hide();
    return e;
}

// Search edits over one list: typing in one moves the list to the first row starting with the
// text (by that edit's column) and shows the row's other texts in the other edits.
void searchEdits(std::initializer_list<Search> Edits, TDataSet *List)
{
    const QList<Search> all(Edits);
    for (const Search &typed : all) {
        QObject::connect(typed.Edit, &QLineEdit::textEdited, typed.Edit, GuardSlot([=](const QString &Text) {
                             const QString &by = typed.Field;
                             if (!List || !List->Active() || Text.isEmpty())
                                 return;
                             List->setIndexName(by);
                             if (!List->Locate(by, Text, loCaseInsensitive | loPartialKey))
                                 return;
                             for (const Search &other : all)
                                 if (other.Edit != typed.Edit)
                                     other.Edit->setText(List->FieldByName(other.Field)->AsString());
                         }));
    }
}

void searchPair(QLineEdit *Ref, QLineEdit *D, TDataSet *List, const QString &RefField, const QString &DField)
{
    searchEdits({{Ref, RefField}, {D, DField}}, List);
}

TRowDropDown *dropDown(QWidget *Owner, const char *Name, TDataSet *List, std::initializer_list<Col> Cols,
                       TLineEntry *Keys, QLineEdit *Ref, QLineEdit *D, const QString &RefField,
                       const QString &DField, TProGrid *Grid, TDataSet *Rows, QWidget *Next)
{
    auto *source = new TDataSource(Owner);
    source->setDataSet(List);
    auto *list = new TRowDropDown(Owner, QString::fromLatin1(Name), source, {Ref, D});
    for (const Col &c : Cols)
        list->AddColumn(QString::fromLatin1(c.Field), QString::fromUtf8(c.Title), c.Width);
    Keys->OnSearchKey = [=](QWidget *) { list->Popup(Grid->viewport(), CurrentRowCell(Grid, Rows)); };
    list->OnChoose = [=] {
        if (!List || !List->Active() || List->IsEmpty())
            return;
        Ref->setText(List->FieldByName(RefField)->AsString());
        D->setText(List->FieldByName(DField)->AsString());
        FocusAndSelect(Next);
    };
    return list;
}

// Lays Control over its cell of the current row and shows it when Shown and the row is in view.
void lay(QWidget *Control, TProGrid *Grid, TDataSet *DataSet, const char *Field, bool Shown)
{
    QRect r = CurrentRowCell(Grid, DataSet, QString::fromLatin1(Field));
    if (qobject_cast<QToolButton *>(Control)) // a square at the end of the cell
        r.setLeft(r.right() - r.height());
    if (!Shown || r.isEmpty()) {
        Control->hide();
        return;
    }
    Control->setGeometry(r);
    Control->show();
    Control->raise();
}

} // namespace production
