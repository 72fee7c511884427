#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QWidget;
class TDataSource;
class TProGrid;

// What the document and card windows share about their grids, quantities and lots.

// A grid over DataSource showing Columns (field name, title), each Width pixels wide.
TProGrid *BoundGrid(QWidget *Parent, const QString &Name, TDataSource *DataSource,
                    const QList<QPair<QString, QString>> &Columns, int Width);

// Whole packs of Recep units in Stock and the loose units; both null when Recep is empty or 0.
void PackedQuantities(const QVariant &Recep, double Stock, QVariant &QC, QVariant &QCU);

// The lot natures a lot kind lists: -2 natures 0 and 2, 0 nature 0, 1 natures 0 and 1,
// 2 nature 2, any other kind every nature (empty list).
QList<int> LotKindNatures(int Kind);
