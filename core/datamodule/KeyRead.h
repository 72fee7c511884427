#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

class QSqlQuery;

// A row read by its key for the rows a grid paints together (Sql has one parameter, the key):
// one statement prepared for them, let go (with its transaction) as soon as the program is back
// to waiting for the operator. A list's first screen names a few dozen suppliers, customers or
// users: each is read by its key rather than searched for among every one held in memory, and
// the rows the list never shows are never named.
class TKeyRead
{
public:
    // Owner: whose life bounds the statement kept for the turn (the frame holding the read).
    TKeyRead(QObject *Owner, const char *Sql) : m_owner(Owner), m_sql(Sql) {}
    // The columns of the row of Key; empty when there is none.
    QVariantList Row(const QVariant &Key);

private:
    QObject *m_owner;
    const char *m_sql;
    std::shared_ptr<QSqlQuery> m_query;
};

// The text of the first column of Sql's row, each key read once until Clear; 0 names nothing.
class TKeyedTexts
{
public:
    TKeyedTexts(QObject *Owner, const char *Sql) : m_read(Owner, Sql) {}
    QString Text(int Key);
    // What is read from now on is read afresh (the list shown again).
    void Clear() { m_texts.clear(); }

private:
    TKeyRead m_read;
    QHash<int, QString> m_texts;
};
