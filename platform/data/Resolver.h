#pragma once

// Internal to the dataset framework: database catalogue and the statements that write one
// changed row. Used by TSQLQuery (live editing) and TClientDataSet (ApplyUpdates).

#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

struct SqlColumnMeta {
    bool computed = false;
    int fieldType = 0;
    int blobSubType = 0;
    int charLength = 0;
    int scale = 0;
    bool notNull = false;
};

struct SqlTableMeta {
    bool exists = false;
    QStringList primaryKey;
    QHash<QString, SqlColumnMeta> columns; // by upper-case name
};

namespace Resolver
{

// Catalogue of a table or view (cached per server and database file).
SqlTableMeta tableMeta(const QString &connectionName, const QString &table);
void clearMetaCache();
// The first table after FROM at the top level of a SELECT, upper-cased unless quoted; empty
// for a selectable procedure or when none is found.
QString firstTableOfSelect(const QString &sql);
// Sets pfInUpdate/pfInWhere/pfInKey of source columns for writing into `table`.
void assignProviderFlags(QList<TFieldDef> &defs, const QString &connectionName, const QString &table);
// Column of a field in `table`, empty when the field is not a column of it.
QString columnOf(const TField *f, const QString &table);

struct Failure {
    QString message;
    int code = 0;
    QString sql;
    bool recordChanged = false;
};

// Writes one change. Values are whole records indexed by field slot (TField::Index()). `alone`:
// the change is written and committed on its own, no transaction being open on the connection
// (CommittedReads::Write, a statement kept prepared).
bool writeRow(TUpdateKind kind, TUpdateMode mode, const QString &connectionName, const QString &table,
              const QList<TField *> &fields, const QVector<QVariant> &oldValues,
              const QVector<QVariant> &newValues, Failure *failure, bool alone = false);
// Re-reads the table's columns of the row whose key fields hold `keyRecord`'s values; the
// result is a record indexed by slot, with nulls for fields that are not columns.
bool readRow(const QString &connectionName, const QString &table, const QList<TField *> &fields,
             const QVector<QVariant> &keyRecord, QVector<QVariant> *out, bool *found, Failure *failure);
// Re-reads the table's columns of the rows whose key column (of the field in keySlot) holds one of
// `keys`, a few statements for them all; Row receives each as a record indexed by slot.
bool readRows(const QString &connectionName, const QString &table, const QList<TField *> &fields, int keySlot,
              const QVariantList &keys, const std::function<void(const QVector<QVariant> &)> &Row,
              Failure *failure);
bool hasKey(const QList<TField *> &fields, const QString &table);

} // namespace Resolver
