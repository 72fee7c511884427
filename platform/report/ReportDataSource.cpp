/*
 * Gives report sources their default texts and name lookup, and implements the adapters over
 * stored rows, an item model, an SQL query and another source. Fields are addressed by index, and
 * the row-list and alias adapters answer an index out of range with an empty value. The SQL
 * adapter copies its result into memory on the first first(), so later walks only reset a
 * position. The alias adapter holds no rows: it translates the index and passes the call on.
 */
#include "platform/report/ReportDataSource.h"

#include "platform/report/ReportFormat.h"

#include <QAbstractItemModel>
#include <QSqlRecord>

ReportDataSource::~ReportDataSource() = default;

QString ReportDataSource::displayText(int field) const
{
    return ReportFormatter::valueToText(value(field));
}

QString ReportDataSource::displayLabel(int field) const
{
    const QStringList names = fieldNames();
    return field >= 0 && field < names.size() ? names[field] : QString();
}

// When two columns share a name, the first one wins.
int ReportDataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportRowsSource::value(int field) const
{
    if (m_pos < 0 || m_pos >= m_rows.size())
        return QVariant();
    const QVariantList &row = m_rows[m_pos];
    return field >= 0 && field < row.size() ? row[field] : QVariant();
}

QStringList ReportModelSource::fieldNames() const
{
    QStringList names;
    for (int c = 0; c < m_model->columnCount(); ++c)
        names << m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return names;
}

bool ReportModelSource::eof() const
{
    return m_row >= m_model->rowCount();
}

QVariant ReportModelSource::value(int field) const
{
    return m_model->data(m_model->index(m_row, field), Qt::EditRole);
}

QString ReportModelSource::displayText(int field) const
{
    // Reads the text the model displays, where value() takes the underlying value from EditRole.
    const QVariant v = m_model->data(m_model->index(m_row, field), Qt::DisplayRole);
    return ReportFormatter::valueToText(v);
}

int ReportModelSource::recordCount() const
{
    return m_model->rowCount();
}

ReportSqlSource::ReportSqlSource(QSqlQuery query) : m_query(std::move(query))
{
    const QSqlRecord rec = m_query.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
}

void ReportSqlSource::fetch()
{
    // Set before the test below, so an inactive query is not tried again and recordCount() goes
    // from -1 to 0.
    m_fetched = true;
    if (!m_query.isActive())
        return;
    // A forward-only query cannot be rewound: it is read only while still before its first row,
    // otherwise m_rows stays empty.
    if (!m_query.isForwardOnly() || m_query.at() == QSql::BeforeFirstRow) {
        if (!m_query.isForwardOnly())
            m_query.seek(QSql::BeforeFirstRow);
        const int n = int(m_fields.size());
        while (m_query.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << m_query.value(i);
            m_rows.append(row);
        }
    }
}

void ReportSqlSource::first()
{
    if (!m_fetched)
        fetch();
    m_pos = 0;
}

QVariant ReportSqlSource::value(int field) const
{
    if (m_pos < 0 || m_pos >= m_rows.size())
        return QVariant();
    const QVariantList &row = m_rows[m_pos];
    return field >= 0 && field < row.size() ? row[field] : QVariant();
}

int ReportSqlSource::recordCount() const
{
    return m_fetched ? int(m_rows.size()) : -1;
}

ReportAliasSource::ReportAliasSource(ReportDataSource *inner, const QStringList &aliases) : m_inner(inner)
{
    // Listed columns come first, in list order, then the unlisted ones. Fields A, B, C with
    // "B=Name" and "-C" give the names Name, A and the map 1, 0.
    const QStringList innerNames = inner->fieldNames();
    QList<bool> seen(innerNames.size(), false);
    for (const QString &entry : aliases) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        QString column = eq < 0 ? entry : entry.left(eq);
        const QString alias = eq < 0 ? entry : entry.mid(eq + 1);
        const bool hidden = column.startsWith(QLatin1Char('-'));
        if (hidden)
            column.remove(0, 1);
        const int idx = inner->fieldIndex(column.trimmed());
        if (idx < 0)
            continue;
        // Marked even when hidden, or the loop below would bring the column back under its own
        // name.
        seen[idx] = true;
        if (hidden)
            continue;
        m_names << alias;
        m_map << idx;
    }
    // Columns the list does not mention stay visible under their own names.
    for (int i = 0; i < innerNames.size(); ++i) {
        if (!seen[i]) {
            m_names << innerNames[i];
            m_map << i;
        }
    }
}

QVariant ReportAliasSource::value(int field) const
{
    return field >= 0 && field < m_map.size() ? m_inner->value(m_map[field]) : QVariant();
}

QString ReportAliasSource::displayText(int field) const
{
    return field >= 0 && field < m_map.size() ? m_inner->displayText(m_map[field]) : QString();
}
