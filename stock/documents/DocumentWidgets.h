#pragma once

#include <initializer_list>

class QWidget;
class TDataSource;
class TProGrid;
class TqoDBEdit;

// Pieces every stock document window lays out the same way.
struct GridColumn {
    const char *Field;
    const char *Title;
    int Width;
};
// Adds the columns to Grid, in order.
void AddGridColumns(TProGrid *Grid, std::initializer_list<GridColumn> Columns);
// A titled edit of a header field.
TqoDBEdit *HeaderEdit(QWidget *Parent, TDataSource *Source, const char *Field, const char *Caption,
                      int TitleWidth = 100);
