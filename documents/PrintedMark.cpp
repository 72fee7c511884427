/*
 * Paints the check box of a grid's PRINTED column: the grid's draw callback reads the flag from
 * the documents' current record and passes it to the drawing function, which fills and frames the
 * cell before it adds the mark.
 */
#include "documents/PrintedMark.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"

#include <QIcon>
#include <QPainter>
#include <QRect>

void DrawPrintedMark(QPainter &Canvas, const QRect &Cell, bool Printed)
{
    // drawRect paints one pixel past the rectangle's width and height: in a 20-pixel cell the
    // frame runs from 2 to 17.
    const QRect box = Cell.adjusted(2, 2, -3, -3);
    Canvas.fillRect(Cell, Qt::white);
    Canvas.setPen(Qt::black);
    Canvas.drawRect(box);
    if (!Printed)
        return;
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("document-print"));
    if (icon.isNull())
        Canvas.drawText(box, Qt::AlignCenter, QStringLiteral("✓"));
    else
        icon.paint(&Canvas, box.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop);
}

void ShowPrintedMark(TProGrid *Grid, const TDataSet *Documents)
{
    Grid->OnDraw = [Documents](QObject *, const QRect &Rect, int, TFieldColumn *Column, TPaintState,
                               QPainter &Canvas) {
        if (!Column || Column->FieldName() != QLatin1String("PRINTED"))
            return;
        Column->LockDrawing = true;
        const TField *printed = Documents->FindField(QStringLiteral("PRINTED"));
        DrawPrintedMark(Canvas, Rect, printed && printed->AsInteger() == 1);
    };
}
