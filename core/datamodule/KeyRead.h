#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

// A row read by its key for the rows a grid paints together (Sql, "SELECT columns FROM ...", has
// one parameter, the key): one statement kept prepared on the connection, its read transaction
// ended as soon as the program is back to waiting for the operator. A list's first screen names a
// few dozen suppliers, customers or users: each is read by its key rather than searched for among
// every one held in memory, and the rows the list never shows are never named.
class TKeyRead
{
public:
    explicit TKeyRead(const char *Sql) : m_sql(Sql) {}
    // The columns of the row of Key; empty when there is none.
    QVariantList Row(const QVariant &Key);

private:
    const char *m_sql;
    int m_columns = 0;
};

// The text of the first column of Sql's row, each key read once until Clear; 0 names nothing.
class TKeyedTexts
{
public:
    explicit TKeyedTexts(const char *Sql) : m_read(Sql) {}
    QString Text(int Key);
    // What is read from now on is read afresh (the list shown again).
    void Clear() { m_texts.clear(); }

private:
    TKeyRead m_read;
    QHash<int, QString> m_texts;
};
