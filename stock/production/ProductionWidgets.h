#pragma once

#include "documents/lineentry/RowCells.h"

#include <QString>

#include <initializer_list>

class QLineEdit;
class QWidget;
class TDataSource;
class TProGrid;
class TRxCalcEdit;

namespace production
{

// The pieces the production windows build their line entries from: a read-only grid over
// lines and the edits that float over its current row (the documents level's line entry lays
// them and links their searches).
using Col = RowColumn;

TProGrid *grid(QWidget *parent, const char *name, TDataSource *source, std::initializer_list<Col> cols,
               bool readOnly = true);
// A hidden search edit, and a hidden calculator edit with 10 decimals.
QLineEdit *floating(QWidget *parent, const char *name);
TRxCalcEdit *calc(QWidget *parent, const char *name);
} // namespace production
