#include "documents/lineentry/RowCells.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/DataSet.h"

#include <QLineEdit>
#include <QToolButton>

QRect CurrentRowCell(TProGrid *Grid, TDataSet *DataSet, const QString &FieldName)
{
    if (!Grid || !DataSet || !DataSet->Active())
        return QRect();
    const int rowH = Grid->RowHeight();
    // The first record the grid shows (its data link's window), not its scroll position.
    const int first = Grid->DataLink ? qMax(Grid->DataLink->FirstRecord(), 0) : 0;
    // An empty grid has its (empty) first row.
    const int index = qMax(DataSet->State() == dsInsert ? DataSet->insertRow() : DataSet->RecNo() - 1, 0);
    const int top = Grid->PaintedTitleHeight() + (index - first) * rowH;
    if (index - first < 0 || top + rowH > Grid->viewport()->height())
        return QRect();
    if (FieldName.isEmpty())
        return QRect(0, top, Grid->viewport()->width(), rowH);
    const int col = Grid->ColumnIndex(FieldName);
    if (col < 0)
        return QRect();
    return QRect(Grid->ColumnLeft(col), top, Grid->Columns()[col]->Width(), rowH);
}

void LayOverCurrentRow(QWidget *Control, TProGrid *Grid, TDataSet *DataSet, const QString &FieldName, int DY)
{
    if (!Control)
        return;
    const QRect r = CurrentRowCell(Grid, DataSet, FieldName);
    if (r.isEmpty()) {
        Control->hide();
        return;
    }
    Control->setGeometry(r.translated(0, DY));
}

QToolButton *RowDeleteButton(QWidget *Viewport, const QString &Name, const QString &Hint)
{
    auto *b = new QToolButton(Viewport);
    b->setObjectName(Name);
    b->setText(QStringLiteral("X"));
    b->setToolTip(Hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Search edits over one list: typing in one moves the list to the first row starting with the
// text (by that edit's column) and shows the row's other texts in the other edits.
void LinkSearchEdits(std::initializer_list<SearchEdit> Edits, TDataSet *List)
{
    const QList<SearchEdit> all(Edits);
    for (const SearchEdit &typed : all) {
        QObject::connect(typed.Edit, &QLineEdit::textEdited, typed.Edit, GuardSlot([=](const QString &Text) {
                             const QString &by = typed.Field;
                             if (!List || !List->Active() || Text.isEmpty())
                                 return;
                             List->setIndexName(by);
                             if (!List->Locate(by, Text, loCaseInsensitive | loPartialKey))
                                 return;
                             for (const SearchEdit &other : all)
                                 if (other.Edit != typed.Edit)
                                     other.Edit->setText(List->FieldByName(other.Field)->AsString());
                         }));
    }
}

void LayInRow(QWidget *Control, TProGrid *Grid, TDataSet *DataSet, const char *Field, bool Shown)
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
