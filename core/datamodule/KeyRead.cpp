#include "core/datamodule/KeyRead.h"

#include "core/datamodule/TDM.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlError>

namespace
{
// The columns a "SELECT a, b FROM ..." names: the commas outside parentheses before its FROM.
int ColumnsOf(const QString &Sql)
{
    const qsizetype from = Sql.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    int columns = 1, depth = 0;
    for (qsizetype i = 0; i < from; ++i) {
        const QChar c = Sql.at(i);
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        columns += c == u',' && depth == 0 ? 1 : 0;
    }
    return columns;
}
} // namespace

QVariantList TKeyRead::Row(const QVariant &Key)
{
    // The statement is kept prepared on the connection from one list's opening to the next: it
    // costs the server more to prepare than to run. Its read ends with the operator's turn.
    const QString sql = QString::fromLatin1(m_sql);
    if (m_columns == 0)
        m_columns = ColumnsOf(sql);
    QVariantList row;
    QSqlError error;
    const bool read = CommittedReads::Select(
        TDM::SQLConName, sql, {Key}, m_columns,
        [&row](const QVector<QVariant> &Values) {
            row = QVariantList(Values.begin(), Values.end());
            return false;
        },
        &error);
    if (!read)
        RaiseSqlError(error);
    return row;
}

QString TKeyedTexts::Text(int Key)
{
    if (Key == 0)
        return QString();
    auto it = m_texts.constFind(Key);
    if (it == m_texts.constEnd())
        it = m_texts.insert(Key, m_read.Row(Key).value(0).toString());
    return *it;
}
