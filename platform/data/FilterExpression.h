#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

// A compiled dataset filter expression (see TDataSet::setFilter for the syntax). Field
// names are resolved once by `resolve`, which gives the record slot of a name or -1.
class FilterExpression
{
public:
    struct Node;
    // Throws EDatabaseError with a French message on a syntax error or an unknown field.
    FilterExpression(const QString &text, const std::function<int(const QString &)> &resolve,
                     bool caseInsensitive, bool partialCompare);
    ~FilterExpression();
    bool matches(const QVector<QVariant> &record) const;
    QVariant evaluate(const QVector<QVariant> &record) const;
    // True when every record this expression accepts is sure to be accepted by `older` too:
    // the same expression with a longer LIKE pattern, or with one more AND condition. A
    // keystroke in a search then only re-tests the rows the older filter kept.
    bool keepsOnlyRowsOf(const FilterExpression &older) const;

    // Shared helpers.
    static bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive);
    // Orders two values: numbers numerically, texts with or without case, dates; nulls first.
    static int compare(const QVariant &a, const QVariant &b, bool caseInsensitive);

private:
    std::unique_ptr<Node> m_root;
    bool m_ci;
    bool m_partial;
};
