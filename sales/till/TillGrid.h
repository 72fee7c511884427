#pragma once

#include <initializer_list>
#include <tuple>

class QWidget;
class TDataSource;
class TProGrid;

// A read-only grid of the till over a data source, with its columns (field, title, width).
using TillColumns = std::initializer_list<std::tuple<const char *, const char *, int>>;
TProGrid *MakeTillGrid(QWidget *Parent, const char *Name, TDataSource *Source, TillColumns Columns);
void AddTillColumns(TProGrid *Grid, TillColumns Columns);
