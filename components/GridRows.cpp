/*
 * Gives the vertical position of the grid's current row below the painted title, or the first
 * row's when no data link is active.
 */
#include "components/GridRows.h"

#include "components/ProGrid.h"
#include "platform/data/DataSource.h"

#include <algorithm>

int CurrentRowTop(const TProGrid *Grid)
{
    int row = 0;
    if (Grid->DataLink && Grid->DataLink->Active()) {
        const TDataSet *ds = Grid->DataLink->DataSet();
        const int ins = ds ? ds->insertRow() : -1;
        // A row being inserted takes precedence: insert row 7 with first record 5 gives row 2.
        row = std::max(0, ins >= 0 ? ins - Grid->DataLink->FirstRecord() : Grid->DataLink->ActiveRecord());
    }
    return Grid->PaintedTitleHeight() + row * Grid->RowHeight();
}
