#pragma once

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

// What the report engine reads rows from. A data band walks its source with first()/next()
// until eof(); text objects read the current row's fields by index (fieldIndex() resolves a
// name once, when the template is prepared). An adapter over any cursor is a few lines:
// list the field names, move, and hand back values and display texts.
class ReportDataSource
{
public:
    virtual ~ReportDataSource();

    virtual QStringList fieldNames() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(int field) const = 0;

    // The text shown for a field written alone in a text object ([DS."FIELD"]): a field's
    // own display format applies here. By default, the value written the report's way.
    virtual QString displayText(int field) const;
    // The caption of a column (automatic column headers).
    virtual QString displayLabel(int field) const;
    // -1 when the source cannot tell without walking.
    virtual int recordCount() const { return -1; }

    // Case-insensitive, -1 when absent.
    int fieldIndex(const QString &name) const;
};

// Rows held in memory: the fixture of the tests, and what a program builds for a small
// list (criteria, a record of parameters).
class ReportRowsSource : public ReportDataSource
{
public:
    ReportRowsSource() = default;
    ReportRowsSource(const QStringList &fields, const QList<QVariantList> &rows = {})
        : m_fields(fields), m_rows(rows)
    {
    }
    void setFields(const QStringList &fields) { m_fields = fields; }
    void addRow(const QVariantList &row) { m_rows.append(row); }
    void clear() { m_rows.clear(); }

    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(int field) const override;
    int recordCount() const override { return int(m_rows.size()); }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_pos = 0;
};

// A table model (any grid's model): columns are the fields, named by the horizontal header.
class ReportModelSource : public ReportDataSource
{
public:
    explicit ReportModelSource(const QAbstractItemModel *model) : m_model(model) {}
    QStringList fieldNames() const override;
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    int recordCount() const override;

private:
    const QAbstractItemModel *m_model;
    int m_row = 0;
};

// An executed SELECT. A forward-only query is read once into memory on first(), since a
// report may walk a dataset more than once (details, two passes).
class ReportSqlSource : public ReportDataSource
{
public:
    explicit ReportSqlSource(QSqlQuery query);
    QStringList fieldNames() const override { return m_fields; }
    void first() override;
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(int field) const override;
    int recordCount() const override;

private:
    void fetch();
    QSqlQuery m_query;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    bool m_fetched = false;
    int m_pos = 0;
};

// Shows another source under other field names and hides some: "COLUMN=Alias" renames, a
// leading "-" ("-COLUMN=Alias") keeps the column out of the template's sight.
class ReportAliasSource : public ReportDataSource
{
public:
    ReportAliasSource(ReportDataSource *inner, const QStringList &aliases);
    QStringList fieldNames() const override { return m_names; }
    void first() override { m_inner->first(); }
    void next() override { m_inner->next(); }
    bool eof() const override { return m_inner->eof(); }
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    int recordCount() const override { return m_inner->recordCount(); }

private:
    ReportDataSource *m_inner;
    QStringList m_names;
    QList<int> m_map; // alias index -> inner field index
};
