#pragma once

#include "documents/lineentry/LineEntryRow.h"

#include <QString>

#include <initializer_list>

class QLineEdit;
class QComboBox;
class QObject;
class QWidget;
class TDataSet;
class TLineEntryRow;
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

// The entry row of a grid whose lines are typed by recipe (production orders, the production
// plan): the documents level's product row over Grid (searches named RefName and "rxD", the
// quantity over QTE), listing the recipes of Formules and never taking the list's current row
// for a recipe its searches did not name. It is laid again whenever the lines move or the grid
// shows again, and takes the focus on those moves only while the operator is in the grid: the
// lines follow the header while it is typed. The window gives its hooks, then calls Keys().
TLineEntryRow *recipeEntryRow(TProGrid *Grid, TDataSet *Formules, const QString &RefName, QObject *Owner);
// The resources' entry row over Grid (a recipe's or an order line's resources): the searches
// REF_RESSOURCE and LIBELLE_RESSOURCE of the shared resources (read again when one takes the
// focus, for the resources created since), the quantity QTE_RESSOURCE over QTE, the list
// VueRessources and the button MinusRessource, never taking the list's current row for a
// resource its searches did not name; laid again as followLines does. The window adds its own
// edits and hooks, then calls Keys().
TLineEntryRow *resourceEntryRow(TProGrid *Grid, QObject *Owner);
// The "Cumul" list of a component row: "Non", "Oui".
QComboBox *cumulChoice(TProGrid *Grid, const char *Name);
// Lays Row again whenever its grid's lines move or the grid shows again; on those moves it
// takes the focus only while the operator is in the grid (the recipe rows, the components and
// resources of a recipe or of an order's line).
void followLines(TLineEntryRow *Row);
// Lays the row over the current line, when the lines are browsed and the grid is shown.
void syncRecipeRow(TLineEntryRow *Row);
} // namespace production
