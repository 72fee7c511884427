#include "documents/lineentry/RowCells.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"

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
