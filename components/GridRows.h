#pragma once

class TProGrid;

// Top of the current row in Grid's viewport, where the grid paints it: a record being
// inserted is drawn at its own place, below the rows before it, not where the cursor stood
// before it. The editors that float over the current row of a grid take their place here.
int CurrentRowTop(const TProGrid *Grid);
