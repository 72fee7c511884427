/*
 * Builds data-bound grids from a list of columns, splits a stock into packs and loose units, and
 * maps a lot kind to its natures; the three functions share no state.
 */
#include "documents/lineentry/DocumentLineGrids.h"

#include "components/ProGrid.h"

#include <cmath>

TProGrid *BoundGrid(QWidget *Parent, const QString &Name, TDataSource *DataSource,
                    const QList<QPair<QString, QString>> &Columns, int Width)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(Name);
    g->setDataSource(DataSource);
    for (const auto &c : Columns) {
        TFieldColumn *col = g->AddColumn();
        col->setFieldName(c.first);
        col->Title()->setCaption(c.second);
        col->setWidth(Width);
    }
    return g;
}

// Truncation goes toward zero, so both parts keep the stock's sign: with packs of 12, 30 gives 2
// and 6, and -30 gives -2 and -6. Packs of 1 take the stock as it is, fraction included: 2.5 stays
// 2.5 with 0 loose.
void PackedQuantities(const QVariant &Recep, double Stock, QVariant &QC, QVariant &QCU)
{
    QC = QVariant();
    QCU = QVariant();
    if (Recep.isNull() || Recep.toDouble() == 0)
        return;
    const double r = Recep.toDouble();
    if (r == 1) {
        QC = Stock;
        QCU = 0.0;
        return;
    }
    const double packs = std::trunc(Stock / r);
    QC = packs;
    QCU = Stock - r * packs;
}

QList<int> LotKindNatures(int Kind)
{
    switch (Kind) {
    case -2:
        return {0, 2};
    case 0:
        return {0};
    case 1:
        return {0, 1};
    case 2:
        return {2};
    default:
        return {};
    }
}
