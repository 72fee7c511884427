/*
 * Finds the printed objects of a report that would show a cost price and blanks them for a user
 * who may not see costs. AddQuery reads a query's SQL and keeps, under the query's name, the
 * output columns computed from a cost. CostObjects then searches the template for texts and
 * barcodes that refer to such a column or directly to a cost field. Hide installs the result as
 * the report's OnBeforePrint hook, so the queries have to be added before it is called. The SQL is
 * matched by patterns, not parsed.
 */
#include "admin/ReportCosts.h"

#include "core/session/Rights.h"
#include "platform/report/Report.h"

#include <QRegularExpression>

namespace
{

// The fields that hold a cost wherever they are read.
const QRegularExpression &costField()
{
    // The look-arounds stand in for \b because "$" can be part of a name: DPA is found in "A.DPA *
    // 2" but not in "DPA$OLD" or "XDPA".
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Za-z0-9_$])(CMUP|PMP|PRIX_REF|DPA)(?![A-Za-z0-9_$])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isCostField(const QString &Field)
{
    // The match has to cover the whole name: in "A.CMUP" it spans 4 characters of 6, so that is no
    // cost field here.
    const QRegularExpressionMatch m = costField().match(Field);
    return m.hasMatch() && m.capturedLength() == Field.trimmed().size();
}

// The text without its comments and with its string literals emptied, so that neither a
// comment nor a caption reads as a column.
QString bareSql(const QStringList &Sql)
{
    QString s = Sql.join(QLatin1Char('\n'));
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("--[^\n]*"));
    static const QRegularExpression literal(QStringLiteral("'[^']*'"));
    // Comments go before literals: an apostrophe in a comment would otherwise pair with a later
    // one and swallow the columns between them. "'Prix CMUP' AS T" becomes "'' AS T" and no longer
    // reads as a cost.
    s.remove(block).remove(line).replace(literal, QStringLiteral("''"));
    return s;
}

bool wordAt(const QString &S, qsizetype I, const QString &Word)
{
    const auto isName = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    // Near the end of the text mid returns fewer characters, so the comparison fails without a
    // range test.
    if (S.mid(I, Word.size()).compare(Word, Qt::CaseInsensitive) != 0)
        return false;
    if (I > 0 && isName(S.at(I - 1)))
        return false;
    const qsizetype end = I + Word.size();
    return end >= S.size() || !isName(S.at(end));
}

// The items of the first select list, split at its own commas.
QStringList selectItems(const QString &S)
{
    QStringList items;
    qsizetype start = -1;
    int depth = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // Inside parentheses a comma or FROM belongs to a call or a sub-query: EXTRACT(YEAR FROM
        // D) neither ends the list nor splits an item.
        if (depth != 0)
            continue;
        if (start < 0) {
            if (wordAt(S, i, QStringLiteral("SELECT")))
                start = i + 6;
            continue;
        }
        if (c == QLatin1Char(',')) {
            items << S.mid(start, i - start);
            start = i + 1;
        } else if (wordAt(S, i, QStringLiteral("FROM"))) {
            items << S.mid(start, i - start);
            return items;
        }
    }
    // With no FROM outside parentheses, the rest of the text is the last item.
    if (start >= 0)
        items << S.mid(start);
    return items;
}

// The name a select item gives its column: its alias, else the field it reads.
QString columnName(const QString &Item)
{
    static const QRegularExpression alias(QStringLiteral("(?:\\bAS\\s+|[\\s)])\"?([A-Za-z0-9_$]+)\"?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression field(
        QStringLiteral("^\\s*(?:[A-Za-z0-9_$]+\\.)?\"?([A-Za-z0-9_$]+)\"?\\s*$"));
    // The plain field is tried first: "L.CMUP" gives CMUP. "L.CMUP * 2 AS V" is no plain field, so
    // its alias V is taken. Names are upper-cased because CostObjects looks them up that way.
    if (const auto m = field.match(Item); m.hasMatch())
        return m.captured(1).toUpper();
    if (const auto m = alias.match(Item); m.hasMatch())
        return m.captured(1).toUpper();
    return QString();
}

// A production line's price is its cost price: the names the query gives the lines' table.
QStringList productionLines(const QString &S)
{
    static const QRegularExpression table(
        QStringLiteral("\\bDETAILSFABRICATION(?:\\s+(?:AS\\s+)?([A-Za-z0-9_$]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    // The alias pattern takes the next word whatever it is; in "DETAILSFABRICATION WHERE" this
    // list keeps WHERE from passing as an alias.
    static const QStringList keywords{"JOIN",  "LEFT",  "RIGHT", "INNER",  "FULL", "WHERE", "ON",
                                      "ORDER", "GROUP", "UNION", "HAVING", "PLAN", "ROWS"};
    QStringList names;
    for (auto it = table.globalMatch(S); it.hasNext();) {
        const auto m = it.next();
        // The table's own name is kept beside its alias, as a query without an alias qualifies its
        // fields with it.
        names << QStringLiteral("DETAILSFABRICATION");
        if (!m.captured(1).isEmpty() && !keywords.contains(m.captured(1).toUpper()))
            names << m.captured(1);
    }
    return names;
}

} // namespace

QStringList TReportCosts::CostColumns(const QStringList &Sql)
{
    const QString s = bareSql(Sql);
    QString pricePattern;
    // For "SELECT D.PRIX * D.QTE AS M FROM DETAILSFABRICATION D" the names are DETAILSFABRICATION
    // and D, D.PRIX is found in the item, and M becomes a cost column.
    for (const QString &t : productionLines(s))
        pricePattern +=
            (pricePattern.isEmpty() ? QString() : QStringLiteral("|")) + QRegularExpression::escape(t);
    // An empty expression matches any text, so the loop below tests pricePattern before it uses
    // this one.
    const QRegularExpression productionPrice(
        pricePattern.isEmpty()
            ? QString()
            : QStringLiteral("(?<![A-Za-z0-9_$])(?:%1)\\.PRIX(?![A-Za-z0-9_$])").arg(pricePattern),
        QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    for (const QString &item : selectItems(s)) {
        const QString name = columnName(item);
        if (name.isEmpty())
            continue;
        if (costField().match(item).hasMatch() ||
            (!pricePattern.isEmpty() && productionPrice.match(item).hasMatch()))
            columns << name;
    }
    return columns;
}

void TReportCosts::AddQuery(const QString &Name, const QStringList &Sql)
{
    const QStringList columns = CostColumns(Sql);
    // The key is trimmed and upper-cased like the dataset names in CostObjects, so letter case
    // does not matter. A query without costs adds no entry, and the lookup then gives an empty
    // list.
    if (!columns.isEmpty())
        m_columns[Name.trimmed().toUpper()] = columns;
}

QSet<QString> TReportCosts::CostObjects(const Report &R) const
{
    // Dataset."Field", the dataset's name as templates write it (letters, digits, blanks).
    static const QRegularExpression reference(QStringLiteral("([\\p{L}\\p{N}_ ]+)\\.\"([^\"]+)\""));
    QSet<QString> objects;
    for (const ReportPage &page : R.reportTemplate().pages)
        for (const ReportBand &band : page.bands)
            for (const ReportObject &o : band.objects) {
                if (o.type != ReportObjectType::Text && o.type != ReportObjectType::Barcode)
                    continue;
                for (auto it = reference.globalMatch(o.text); it.hasNext();) {
                    const auto m = it.next();
                    const QString field = m.captured(2).trimmed().toUpper();
                    // A cost field counts under any dataset name; any other field counts only when
                    // its dataset's query was recorded with it.
                    if (isCostField(field) ||
                        m_columns.value(m.captured(1).trimmed().toUpper()).contains(field)) {
                        // One cost reference is enough to list the object, and its whole text will
                        // be cleared, other fields included.
                        objects << o.name;
                        break;
                    }
                }
            }
    return objects;
}

void TReportCosts::Hide(Report &R) const
{
    // The right is read when Hide is called, not during printing. Resetting the hook drops one
    // left by an earlier call for another user.
    if (CanSeeCosts()) {
        R.OnBeforePrint = nullptr;
        return;
    }
    const QSet<QString> objects = CostObjects(R);
    if (objects.isEmpty()) {
        R.OnBeforePrint = nullptr;
        return;
    }
    // The set is captured by value, so the hook stays valid after this function and this object
    // are gone. Only the text is cleared, and a band that shares a name with a listed object is
    // left alone.
    R.OnBeforePrint = [objects](ReportObjectState &state) {
        if (!state.isBand && objects.contains(state.name))
            state.text.clear();
    };
}

void TReportCosts::Show(Report &R)
{
    // The report has a single hook, so this drops whatever handler it holds and costs print again.
    R.OnBeforePrint = nullptr;
}
