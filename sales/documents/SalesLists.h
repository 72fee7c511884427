#pragma once

// The small lists the sales pages dock beside a document (pending orders, notes still to
// invoice): a client dataset on the main connection and a grid over it.

#include <QString>

#include <initializer_list>
#include <tuple>

class QObject;
class QWidget;
class TDataSet;
class TProGrid;
class TSimpleDataSet;

namespace SalesLists
{

TSimpleDataSet *Simple(QObject *Owner, const char *Name, const QString &Sql = QString());
// Columns: field, title, width.
TProGrid *Grid(QWidget *Parent, const char *Name, TDataSet *Data,
               std::initializer_list<std::tuple<const char *, const char *, int>> Columns);

} // namespace SalesLists
