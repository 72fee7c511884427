#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class Report;

// A user under "Masquer les coûts et les prix de revient" reads no cost on paper either: every
// text of a template that prints a cost comes out blank, the rest of the paper as it is. A cost
// is a field that holds one (the average cost, the weighted price, the cost price, the last
// purchase price) or a column a report query computes from one (a value at cost, the cost of a
// production line). Nothing changes for a user who sees costs.
class TReportCosts
{
public:
    // The columns of the query Name (its report dataset) that SQL computes from a cost.
    void AddQuery(const QString &Name, const QStringList &Sql);
    // Blanks R's texts that print a cost, for as long as R is filled for this run; none when
    // the user sees costs.
    void Hide(Report &R) const;
    // Every text of R shown again (the end of a run).
    static void Show(Report &R);

    // The columns of a query's first select list computed from a cost, upper-cased.
    static QStringList CostColumns(const QStringList &Sql);
    // The names of R's template objects whose text reads a cost.
    QSet<QString> CostObjects(const Report &R) const;

private:
    QMap<QString, QStringList> m_columns; // upper-cased dataset name -> its cost columns
};
