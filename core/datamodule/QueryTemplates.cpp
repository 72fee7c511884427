#include "core/datamodule/QueryTemplates.h"

#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SessionStatus.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSqlQuery>

QStringList TemplateGlobals;

namespace
{

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where Marker ("!CODE", "$CODE") stands in Text from From on, letter case ignored, as a
// whole name: "!CODE" is not found inside "!CODEX".
qsizetype FindMarker(const QString &text, const QString &marker, qsizetype from)
{
    // A marker begins with a sign no case changes ("$", "!"): that sign is looked for alone, the
    // rest compared where it stands. A template is searched for every criterion, line by line,
    // at every opening of its list.
    const bool signFirst = !marker.isEmpty() && marker.front().toLower() == marker.front().toUpper();
    for (;;) {
        qsizetype at = -1;
        if (!signFirst) {
            at = text.indexOf(marker, from, Qt::CaseInsensitive);
        } else {
            for (at = text.indexOf(marker.front(), from); at >= 0; at = text.indexOf(marker.front(), at + 1))
                if (QStringView(text).sliced(at).startsWith(marker, Qt::CaseInsensitive))
                    break;
        }
        if (at < 0)
            return -1;
        const qsizetype end = at + marker.size();
        if (end >= text.size() || !IsNameChar(text.at(end)))
            return at;
        from = at + 1;
    }
}

void DeleteMarkers(QStringList &lines, const QString &marker)
{
    for (QString &line : lines) {
        qsizetype at = 0;
        while ((at = FindMarker(line, marker, at)) >= 0)
            line.remove(at, marker.size());
    }
}

// One pass of RemoveMarkedBlocks: the text between pairs of Marker goes, across lines.
void RemoveBlocks(QStringList &lines, const QString &marker)
{
    bool inside = false;
    for (QString &line : lines) {
        QString kept;
        qsizetype from = 0;
        qsizetype at;
        while ((at = FindMarker(line, marker, from)) >= 0) {
            if (!inside)
                kept += line.mid(from, at - from);
            inside = !inside;
            from = at + marker.size();
        }
        if (!inside)
            kept += line.mid(from);
        line = kept;
    }
}

const TCriterion *FindCriterion(const TCriteria &criteria, QStringView name)
{
    for (const TCriterion &c : criteria)
        if (name.compare(c.Name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

enum class ValueKind { Text, Whole, Float, Date, None };

ValueKind KindOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
        return ValueKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return ValueKind::Whole;
    case ftFloat:
    case ftBCD:
        return ValueKind::Float;
    case ftDate:
    case ftDateTime:
        return ValueKind::Date;
    default:
        return ValueKind::None;
    }
}

QDate DateOf(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

// The SQL literal of a set value.
QString Literal(const TCriterion &c)
{
    switch (KindOf(c.DataType)) {
    case ValueKind::Text:
        return SqlQuote(c.Value.toString());
    case ValueKind::Whole:
        return QString::number(c.Value.toLongLong());
    case ValueKind::Float:
        return FloatToSql(c.Value.toDouble());
    case ValueKind::Date:
        return DateToSql(DateOf(c.Value));
    case ValueKind::None:
        break;
    }
    return QString();
}

// The value written inside a quoted string of the template: its bare text, quotes doubled.
QString QuotedBody(const TCriterion &c)
{
    QString text;
    switch (KindOf(c.DataType)) {
    case ValueKind::Text:
        text = c.Value.toString();
        break;
    case ValueKind::Date: {
        const QString literal = DateToSql(DateOf(c.Value));
        text = literal.startsWith(u'\'') ? literal.mid(1, literal.size() - 2) : literal;
        break;
    }
    default:
        text = Literal(c);
        break;
    }
    return text.replace(u'\'', QStringLiteral("''"));
}

QVariant BoundValue(const TCriterion &c)
{
    switch (KindOf(c.DataType)) {
    case ValueKind::Text:
        return c.Value.toString();
    case ValueKind::Whole:
        return c.DataType == ftLargeint ? QVariant(c.Value.toLongLong()) : QVariant(c.Value.toInt());
    case ValueKind::Float:
        return c.Value.toDouble();
    case ValueKind::Date:
        return DateOf(c.Value);
    case ValueKind::None:
        break;
    }
    return QVariant();
}

bool StartsWithAt(const QString &s, qsizetype i, QLatin1StringView token)
{
    return QStringView(s).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0;
}

QString GlobalValue(QStringView name, bool &found)
{
    for (const QString &entry : TemplateGlobals) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        if (name.compare(QStringView(entry).left(eq), Qt::CaseInsensitive) == 0) {
            found = true;
            return entry.mid(eq + 1);
        }
    }
    found = false;
    return QString();
}

// The one pass that puts values into the template. Every token is read from the
// template itself; what is written out is never looked at again.
QString FillText(const QString &s, const TCriteria &criteria, TSqlParams *params)
{
    QString out;
    out.reserve(s.size() + 64);
    bool inQuote = false;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'\'') {
            inQuote = !inQuote; // a doubled quote inside a string toggles twice
            out += c;
            ++i;
            continue;
        }
        if (c == u'[') {
            if (StartsWithAt(s, i, QLatin1StringView("[MAXINT]"))) {
                out += QStringLiteral("2147483647");
                i += 8;
                continue;
            }
            if (StartsWithAt(s, i, QLatin1StringView("[MININT]"))) {
                out += QStringLiteral("-2147483648");
                i += 8;
                continue;
            }
            if (StartsWithAt(s, i, QLatin1StringView("[TODAY]"))) {
                out += DateToSql(QDate::currentDate());
                i += 7;
                continue;
            }
            if (i + 1 < n && s.at(i + 1) == u'/') {
                const qsizetype close = s.indexOf(u']', i + 2);
                if (close > 0) {
                    bool found = false;
                    const QString value = GlobalValue(QStringView(s).mid(i + 2, close - i - 2), found);
                    if (found) {
                        out += value;
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        if (c == u':') {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(s.at(j)))
                ++j;
            const QStringView name = QStringView(s).mid(i + 1, j - i - 1);
            const TCriterion *crit = name.isEmpty() ? nullptr : FindCriterion(criteria, name);
            if (!crit) {
                out += QStringView(s).mid(i, j - i);
                i = j;
                continue;
            }
            const QChar before = i > 0 ? s.at(i - 1) : QChar();
            if (crit->IsNull()) {
                if (!crit->Default.isEmpty()) {
                    out += crit->Default;
                } else if (!inQuote && before == u'=') {
                    out.chop(1);
                    out += QStringLiteral(" IS NULL");
                } else {
                    out += QStringLiteral("NULL"); // "(:F" thus reads "(NULL"
                }
            } else if (inQuote) {
                out += QuotedBody(*crit);
            } else if (params && KindOf(crit->DataType) != ValueKind::None) {
                out += u':' + crit->Name;
                const bool listed = std::any_of(params->cbegin(), params->cend(), [&](const TSqlParam &p) {
                    return p.Name.compare(crit->Name, Qt::CaseInsensitive) == 0;
                });
                if (!listed)
                    params->append({crit->Name, BoundValue(*crit)});
            } else {
                out += Literal(*crit);
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool IsDanglingLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.compare(QLatin1StringView("WHERE"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1StringView("AND"), Qt::CaseInsensitive) == 0;
}

void FillTemplate(const TCriteria &criteria, QStringList &lines, TSqlParams *params)
{
    // Markers to drop first, so that the kept blocks lose theirs and the blocks to
    // remove keep theirs; then comments, then the blocks, then the values.
    for (const TCriterion &c : criteria)
        DeleteMarkers(lines, (c.IsSet() ? u'!' : u'$') + c.Name);
    StripSqlComments(lines);
    for (const TCriterion &c : criteria)
        RemoveMarkedBlocks(lines, c.Name.toUpper());

    lines = FillText(lines.join(u'\n'), criteria, params).split(u'\n');

    // Removed blocks may leave a condition keyword with nothing after it. Both are
    // taken off together, so an "AND" taken away never leaves the text ending in "WHERE".
    while (!lines.isEmpty() && IsDanglingLine(lines.last()))
        lines.removeLast();
}

} // namespace

QString FloatToSql(double Value)
{
    // QString::number never uses the locale: the decimal separator is always ".".
    return QString::number(Value, 'g', 15);
}

QString DateToSql(const QDate &Value)
{
    if (!Value.isValid())
        return QStringLiteral("NULL");
    return QStringLiteral("'%1/%2/%3'")
        .arg(Value.month(), 2, 10, QLatin1Char('0'))
        .arg(Value.day(), 2, 10, QLatin1Char('0'))
        .arg(Value.year());
}

QString DateToSql(const QDateTime &Value)
{
    return DateToSql(Value.date());
}

void ApplyCriteria(const TCriteria &Criteria, QStringList &Lines)
{
    FillTemplate(Criteria, Lines, nullptr);
}

void ApplyCriteria(const TCriteria &Criteria, QStringList &Lines, TSqlParams &Params)
{
    FillTemplate(Criteria, Lines, &Params);
}

void RemoveMarkedBlocks(QStringList &Lines, const QString &Name)
{
    RemoveBlocks(Lines, u'$' + Name);
    RemoveBlocks(Lines, u'!' + Name);
}

void StripSqlComments(QStringList &Lines)
{
    bool inBlock = false; // a block comment begun on an earlier line
    for (QString &line : Lines) {
        if (inBlock) {
            const qsizetype close = line.indexOf(QLatin1StringView("*/"));
            if (close < 0) {
                line.clear();
                continue;
            }
            line = line.mid(close + 2);
            inBlock = false;
        }
        for (;;) {
            const qsizetype open = line.indexOf(QLatin1StringView("/*"));
            const qsizetype dash = line.indexOf(QLatin1StringView("--"));
            if (open >= 0 && (dash < 0 || open < dash)) {
                const qsizetype close = line.indexOf(QLatin1StringView("*/"), open + 2);
                if (close >= 0) {
                    line = line.left(open) + line.mid(close + 2);
                    continue;
                }
                line = line.left(open);
                inBlock = true;
                break;
            }
            if (dash >= 0) {
                line = line.left(dash);
                continue;
            }
            break;
        }
    }
}

void ReplaceAllText(QStringList &Lines, const QString &Old, const QString &New)
{
    if (Lines.isEmpty() || Old.isEmpty())
        return;
    Lines = Lines.join(u'\n').replace(Old, New, Qt::CaseInsensitive).split(u'\n');
}

void TakeAlias(QStringList &Lines, QString &Alias)
{
    Alias.clear();
    if (Lines.isEmpty())
        return;
    const QString last = Lines.last().trimmed().toUpper();
    if (!last.startsWith(QLatin1StringView("ALIAS")))
        return;
    Alias = last.mid(5, 1000).trimmed();
    if (!Alias.isEmpty())
        Lines.removeLast();
}

QStringList ReadTemplateFile(const QString &FileName)
{
    return SplitTextLines(ReadTextFile(FileName));
}

QString LikeFilterText(const QString &SearchText, const QString &FieldName, const QString &BaseFilter)
{
    QString filter = BaseFilter;
    if (!filter.isEmpty() && !filter.startsWith(u'('))
        filter = u'(' + filter + u')';
    if (SearchText.size() < 2 || SearchText.at(0) != u'/')
        return filter;
    QStringList parts = SearchText.mid(1).split(u'/');
    if (parts.last().isEmpty()) // a final "/" adds nothing
        parts.removeLast();
    for (const QString &part : std::as_const(parts)) {
        const QString condition =
            u'(' + FieldName + QStringLiteral(" LIKE ") + SqlQuote(u'%' + part + u'%') + u')';
        filter = filter.isEmpty() ? condition : filter + QStringLiteral("AND") + condition;
    }
    return filter;
}

QString WordsFilterText(const QString &FieldName, const QString &Text)
{
    QString filter;
    const QStringList words = Text.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString condition =
            u'(' + FieldName + QStringLiteral(" LIKE ") + SqlQuote(u'%' + word + u'%') + u')';
        filter = filter.isEmpty() ? condition : filter + QStringLiteral("AND") + condition;
    }
    return filter;
}

// ---- Criteria records, lists and filters -------------------------------------------

TCriteria CriteriaOf(const TDataSet *Criteria)
{
    TCriteria criteria;
    if (!Criteria)
        return criteria;
    for (const TField *field : Criteria->Fields()) {
        TCriterion c;
        c.Name = field->FieldName();
        c.DataType = field->DataType();
        if (!field->IsNull()) {
            c.Value = field->Value();
            c.Text = field->AsString();
            // A criterion typed longer than its field (a search edit takes any length): what the
            // field holds, as the column it is compared with does, rather than a statement the
            // server refuses.
            if (field->IsText() && field->Size() > 0 && c.Text.size() > field->Size()) {
                c.Text = c.Text.left(field->Size());
                c.Value = c.Text;
            }
        }
        c.Default = field->DefaultExpression();
        criteria.append(c);
    }
    return criteria;
}

void ApplyCriteria(const TDataSet *Criteria, QStringList &Lines)
{
    ApplyCriteria(CriteriaOf(Criteria), Lines);
}

void ApplyCriteria(const TDataSet *Criteria, QStringList &Lines, TSqlParams &Params)
{
    ApplyCriteria(CriteriaOf(Criteria), Lines, Params);
}

namespace
{

void SetQuery(TSQLQuery *query, const QString &sql, const TSqlParams &params)
{
    query->setSQL(sql);
    for (const TSqlParam &p : params)
        if (TParam *param = query->Params().FindParam(p.Name))
            param->setValue(p.Value);
}

void CopyToClipboard(const QString &text)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

} // namespace

void OpenTemplate(const TDataSet *Criteria, TDataSet *DataSet, const QString &FileName, bool GoLast)
{
    auto *cached = qobject_cast<TqoDataSet *>(DataSet);
    OpenTemplateLines(Criteria, DataSet,
                      cached && FileName.isEmpty() ? cached->Query() : ReadTemplateFile(FileName), GoLast);
}

void OpenTemplateLines(const TDataSet *Criteria, TDataSet *DataSet, QStringList lines, bool GoLast)
{
    auto *cached = qobject_cast<TqoDataSet *>(DataSet);
    TSqlParams params;
    ApplyCriteria(Criteria, lines, params);
    const QString sql = lines.join(u'\n');

    // A cached list keeps its template in Query and gets the filled text in its source
    // query; a query takes it directly; any other dataset reopens as it stands.
    if (cached) {
        if (auto *source = qobject_cast<TSQLQuery *>(cached->DataSet())) {
            cached->Close();
            SetQuery(source, sql, params);
        }
    } else if (auto *query = qobject_cast<TSQLQuery *>(DataSet)) {
        query->Close();
        SetQuery(query, sql, params);
    }

    DataSet->Close();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // A list read in packets that opens on its last row reads its end first: the rows
        // before it are read as the operator walks up to them.
        if (auto *client = qobject_cast<TClientDataSet *>(DataSet); client && GoLast)
            client->OpenAtEnd();
        else
            DataSet->Open();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // The filled text goes to the clipboard for whoever looks into the template; the
        // operator is told why the list stays empty.
        CopyToClipboard(sql);
        throw Exception(QStringLiteral("La liste ne peut pas être ouverte.\r%1\r"
                                       "La requête a été copiée dans le presse-papiers.")
                            .arg(e.Message));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (GoLast) {
        DataSet->Last();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QString RunSqlFile(bool Silent, const TDataSet *Criteria, const QString &FileName,
                   const QSqlDatabase &Connection)
{
    QStringList lines = ReadTemplateFile(FileName);
    // Values are written as literals: such files may define views, which take no parameters.
    ApplyCriteria(Criteria, lines);
    const QString sql = lines.join(u'\n');
    // A definition is checked when it is committed: that refusal is the file's too.
    QSqlError error;
    if (Statements::Run(Connection, sql, {}, &error))
        return QString();
    const QString refusal = SqlErrorText(error) + QStringLiteral("\rQuery :\r") + sql;
    if (!Silent)
        emit TSessionStatus::instance().notice(refusal);
    return refusal;
}

void ApplyLikeFilter(bool Active, TDataSet *DataSet, const QString &SearchText, const QString &FieldName,
                     const QString &BaseFilter)
{
    if (!Active || FieldName.isEmpty() || !DataSet)
        return;
    DataSet->setFilterOptions(foCaseInsensitive);
    const QString filter = LikeFilterText(SearchText, FieldName, BaseFilter);
    DataSet->setFilter(filter);
    DataSet->setFiltered(!filter.isEmpty());
}

void ApplyWordsFilter(TDataSet *DataSet, const QString &FieldName, const QString &Text)
{
    if (!DataSet)
        return;
    // A list read from its end would be read whole to filter its rows here: the server picks
    // them and the list shows its last screen of them at once.
    if (auto *client = qobject_cast<TClientDataSet *>(DataSet);
        client && client->FilterWordsOnServer(FieldName, Text.split(u' ', Qt::SkipEmptyParts)))
        return;
    if (Text.trimmed().isEmpty()) {
        DataSet->setFiltered(false);
        return;
    }
    DataSet->setFilterOptions(foCaseInsensitive);
    const QString filter = WordsFilterText(FieldName, Text);
    DataSet->setFilter(filter);
    DataSet->setFiltered(!filter.isEmpty());
}
