/*
 * Evaluates the expressions of a report template: those between brackets in texts, and band
 * conditions. A text is cut at its brackets by pieces(), then compile() has translate() rewrite
 * the expression as JavaScript that calls back into the engine through the global __r, and value()
 * runs that or, when it is a single such call, reads the result directly. Expressions, fields,
 * variables, functions and aggregates are referred to by list index, between methods and inside
 * the generated JavaScript alike. Since begin() empties or rebuilds those lists, indexes obtained
 * before it are void after it. Aggregates take in one row per accumulate() call and keep their
 * running totals until one of the reset methods is called.
 */
#include "platform/report/ReportEngine.h"

#include "platform/Exceptions.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonValue>

#include <algorithm>

namespace
{

// translate() writes these numbers into the generated code, as in __r.s(0) for Page#, and
// systemValue() reads them back.
enum SystemValue { SysPage, SysTotalPages, SysLine };

// Letters are Unicode letters, so an accented name such as Numéro is one identifier.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Neither '.' nor '#' belongs to an identifier; translate() looks at both itself, for member
// access and for Page#.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// QJsonDocument holds an array or an object, not a bare string, hence the one-element array whose
// brackets are cut off again: ["abc"] gives "abc", with inner quotes and control characters
// escaped.
QString jsString(const QString &s)
{
    // A JSON string is a valid JavaScript string literal.
    const QByteArray json = QJsonDocument(QJsonArray{QJsonValue(s)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Index just past the bracket or parenthesis that closes the one at `open`, skipping quotes;
// -1 when it is not closed.
int matching(const QString &s, int open, QChar opening, QChar closing)
{
    // With "[a[1]]" and open = 0 the depth goes 1, 2, 1, 0 and the result is 6, the length of the
    // text.
    int depth = 0;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        // Brackets inside quotes do not count. A doubled Pascal quote needs no special case:
        // 'it''s' is skipped as two strings side by side. A quote left open makes the whole search
        // fail.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = int(s.indexOf(c, i + 1));
            if (end < 0)
                return -1;
            i = end;
            continue;
        }
        if (c == opening)
            ++depth;
        else if (c == closing && --depth == 0)
            return i + 1;
    }
    return -1;
}

// Splits the text between parentheses on its top-level commas.
QStringList splitArguments(const QString &inner)
{
    // "Iif(a, b), MasterData1" gives two arguments, because the first comma is met at depth 1.
    QStringList out;
    int depth = 0;
    QString cur;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the text into the current argument.
            int end = int(inner.indexOf(c, i + 1));
            if (end < 0)
                end = int(inner.size()) - 1;
            cur += inner.mid(i, end - i + 1);
            i = end;
            continue;
        }
        // The depth is held at 0 because '>' is also a comparison: in "a > b, Band" it would
        // otherwise fall to -1 and the comma would no longer split.
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('>'))
            depth = qMax(0, depth - 1);
        if (c == QLatin1Char(',') && depth == 0) {
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Empty text gives an empty list, so COUNT() has no arguments, while "a," gives "a" and an
    // empty second one.
    if (!cur.trimmed().isEmpty() || !out.isEmpty())
        out << cur.trimmed();
    return out;
}

// Identifies a band by its address, and no band at all by "0". Cache keys built from it hold only
// while the template's bands stay where they are in memory; after a change to the band lists,
// begin() has to run before anything is compiled or expanded.
QString bandKey(const ReportBand *band)
{
    return QString::number(reinterpret_cast<quintptr>(band), 16);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Bridge: every entry catches, since no C++ exception may cross the script engine.

#define BRIDGE_GUARD(expr)                                                                                   \
    try {                                                                                                    \
        return expr;                                                                                         \
    } catch (const Exception &e) {                                                                           \
        m_engine->m_js->throwError(e.Message);                                                               \
    } catch (const std::exception &e) {                                                                      \
        m_engine->m_js->throwError(QString::fromUtf8(e.what()));                                             \
    }                                                                                                        \
    return QVariant();

// The index was fixed by fieldRef() during translation, so no name is looked up while printing.
QVariant ReportScriptBridge::f(int ref)
{
    return m_engine->fieldValue(m_engine->m_fields[ref]);
}

// An Exception caught by the guard becomes a JavaScript error. The running script function then
// fails, and value() turns the failure back into an Exception that quotes the expression.
QVariant ReportScriptBridge::v(int variable){BRIDGE_GUARD(m_engine->variableValue(variable))}

QVariant ReportScriptBridge::s(int system)
{
    return m_engine->systemValue(system);
}

QVariant ReportScriptBridge::a(int aggregate)
{
    return m_engine->aggregateValue(aggregate);
}

QVariant ReportScriptBridge::g(const QString &name){BRIDGE_GUARD(m_engine->askValue(name))}

// Reached through the wrappers that begin() generates; the index is the function's position in
// m_functions.
QVariant ReportScriptBridge::call(int function, const QVariantList &args){
    BRIDGE_GUARD(m_engine->callFunction(function, args))}

// ---------------------------------------------------------------------------------------

ReportEngine::ReportEngine(Report *report)
    : m_report(report)
{
}

ReportEngine::~ReportEngine() = default;

// Prepares a run: drops what was compiled before, creates the script engine, collects the names
// that translate() recognises, then evaluates the function wrappers and the report's script.
// Throws Exception when either fails to evaluate. Names are gathered here once, so a variable or
// function added to the report later is not recognised until the next call.
void ReportEngine::begin()
{
    m_compiled.clear();
    m_compiledByKey.clear();
    m_fields.clear();
    m_fieldByKey.clear();
    m_aggregates.clear();
    m_variableExpression.clear();
    m_texts.clear();
    page = totalPages = line = 0;

    m_js = std::make_unique<QJSEngine>();
    m_js->installExtensions(QJSEngine::ConsoleExtension);
    m_bridge = std::make_unique<ReportScriptBridge>(this);
    m_js->globalObject().setProperty(QStringLiteral("__r"), m_js->newQObject(m_bridge.get()));
    // The bridge belongs to m_bridge. Without this the engine would own an object that has no
    // parent, and its garbage collector could delete it a second time.
    QJSEngine::setObjectOwnership(m_bridge.get(), QJSEngine::CppOwnership);

    m_datasetNames = m_report->dataSourceNames();
    // Longest first, so that where one dataset name begins another, matchField() tries the longer
    // one before the shorter.
    std::sort(m_datasetNames.begin(), m_datasetNames.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });

    // Template variables come first, then those the program has set that the template does not
    // declare. A position in this list is the number used in __r.v(n).
    m_variableNames.clear();
    for (const ReportVariable &v : tpl().variables)
        m_variableNames << v.name;
    for (auto it = m_report->m_variableNames.cbegin(); it != m_report->m_variableNames.cend(); ++it)
        if (variableIndex(it.value()) < 0)
            m_variableNames << it.value();

    // Functions: this report's first, then the global ones not overridden.
    m_functions = m_report->m_functions.all();
    for (const ReportFunction &f : ReportFunctions::global().all()) {
        bool shadowed = false;
        for (const ReportFunction &l : std::as_const(m_functions))
            if (l.name.compare(f.name, Qt::CaseInsensitive) == 0)
                shadowed = true;
        if (!shadowed)
            m_functions << f;
    }
    // Stays parallel to m_functions: the symbol at index i calls the function at index i.
    m_functionSymbols.clear();
    QString prelude;
    QJSValue global = m_js->globalObject();
    for (int i = 0; i < m_functions.size(); ++i) {
        const QString &name = m_functions[i].name;
        // Only a name that is a valid identifier can be declared in JavaScript. One with a space,
        // at index 3, gets the symbol __fn3.
        bool plain = !name.isEmpty() && isIdentStart(name[0]);
        for (const QChar c : name)
            plain = plain && isIdentChar(c);
        // A name the language already uses (Date) keeps its JavaScript meaning in scripts;
        // expressions reach our function through its own symbol.
        const QString symbol = plain && !global.hasProperty(name) ? name : QStringLiteral("__fn%1").arg(i);
        m_functionSymbols << symbol;
        // The wrapper copies arguments into a real array, which the bridge receives as a
        // QVariantList.
        prelude +=
            QStringLiteral("function %1(){return __r.call(%2,Array.prototype.slice.call(arguments));}\n")
                .arg(symbol)
                .arg(i);
        // JavaScript is case-sensitive, so scripts also get the name in capitals: Trim can be
        // called as TRIM. An existing global is left alone; a function named Json gets no alias,
        // since that would replace the language's JSON object.
        const QString upper = name.toUpper();
        if (plain && upper != name && !global.hasProperty(upper))
            prelude += QStringLiteral("var %1=%2;\n").arg(upper, symbol);
    }
    const QJSValue r = m_js->evaluate(prelude, QStringLiteral("prelude"));
    if (r.isError())
        throw Exception(QStringLiteral("Fonctions de l'état incorrectes : %1").arg(scriptError(r)));
    // Runs after the prelude, so its top-level code can already call the report's functions. The
    // functions it declares become globals, which is where beforePrint(), askValue() and
    // translate() look for them.
    if (!tpl().script.trimmed().isEmpty()) {
        const QJSValue s = m_js->evaluate(tpl().script, QStringLiteral("script"));
        if (s.isError())
            throw Exception(QStringLiteral("Erreur dans le script de l'état : %1").arg(scriptError(s)));
    }
}

// Falls back on the text of the thrown value when it has no message, and adds the line number only
// when the engine gives one above 0.
QString ReportEngine::scriptError(const QJSValue &error) const
{
    QString msg = error.property(QStringLiteral("message")).toString();
    if (msg.isEmpty())
        msg = error.toString();
    const int line = error.property(QStringLiteral("lineNumber")).toInt();
    return line > 0 ? QStringLiteral("%1 (ligne %2)").arg(msg).arg(line) : msg;
}

// Position of the name in m_variableNames whatever its letter case, or -1.
int ReportEngine::variableIndex(const QString &name) const
{
    for (int i = 0; i < m_variableNames.size(); ++i)
        if (m_variableNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Returns the index of the field in m_fields, registering it on first use. An unknown field of a
// bound dataset throws, so a misspelt name is reported while compiling and not while printing.
int ReportEngine::fieldRef(const QString &dataset, const QString &field)
{
    // The separator keeps the two names apart: without it, dataset AB with field C and dataset A
    // with field BC would share a key.
    const QString key = dataset.toUpper() + QLatin1Char('\x1f') + field.toUpper();
    auto it = m_fieldByKey.constFind(key);
    if (it != m_fieldByKey.constEnd())
        return *it;
    FieldRef r;
    r.source = m_report->dataSource(dataset);
    if (r.source) {
        r.field = r.source->fieldIndex(field);
        if (r.field < 0)
            throw Exception(QStringLiteral("Champ inconnu : %1.\"%2\"").arg(dataset, field));
    }
    // A dataset the program did not bind (a query that failed to open) prints empty.
    m_fields.append(r);
    m_fieldByKey.insert(key, int(m_fields.size()) - 1);
    return int(m_fields.size()) - 1;
}

// Turns our expression language into JavaScript: DS."FIELD" and <DS."FIELD"> read fields,
// names of variables and functions are found whatever their letter case, Pascal strings,
// '=' and '<>' comparisons and the words and/or/not/mod are accepted, SUM/COUNT/AVG/MIN/MAX
// become the band's aggregates.
QString ReportEngine::translate(const QString &src, const ReportBand *band, const ReportPage *page)
{
    QString out;
    const int n = int(src.size());
    // Last non-blank token written, reduced to one character. Only '.' is ever tested: a name
    // after it is a member, as in Math.round, and must not be taken for a field, variable or
    // keyword. The other values merely have to differ from '.'.
    QChar prevSignificant;

    // A field reference at i: a bound dataset's name (spaces allowed) or an identifier,
    // then ."FIELD". Returns the index after it, or -1.
    auto matchField = [&](int i, QString *js) -> int {
        auto tail = [&](int at, const QString &dataset) -> int {
            if (at + 1 < n && src[at] == QLatin1Char('.') && src[at + 1] == QLatin1Char('"')) {
                const int end = int(src.indexOf(QLatin1Char('"'), at + 2));
                if (end < 0)
                    return -1;
                const QString field = src.mid(at + 2, end - at - 2);
                *js = QStringLiteral("__r.f(%1)").arg(fieldRef(dataset, field));
                return end + 1;
            }
            return -1;
        };
        // Bound names are tried first because they may contain spaces, which the identifier scan
        // below would stop at.
        for (const QString &ds : std::as_const(m_datasetNames)) {
            if (i + ds.size() <= n &&
                QStringView(src).mid(i, ds.size()).compare(ds, Qt::CaseInsensitive) == 0) {
                const int end = tail(i + int(ds.size()), ds);
                if (end > 0)
                    return end;
            }
        }
        // Reached for a dataset that is not bound: fieldRef() still registers it, with no source,
        // and it reads as empty.
        if (i < n && isIdentStart(src[i])) {
            int j = i;
            while (j < n && isIdentChar(src[j]))
                ++j;
            return tail(j, src.mid(i, j - i));
        }
        return -1;
    };

    for (int i = 0; i < n;) {
        const QChar c = src[i];
        if (c.isSpace()) {
            out += c;
            ++i;
            continue;
        }
        // Rewritten by jsString() and not copied, since JavaScript does not read a doubled quote
        // as one: 'it''s' becomes "it's".
        if (c == QLatin1Char('\'')) {
            // Pascal string: '' is a quote.
            QString s;
            int j = i + 1;
            for (; j < n; ++j) {
                if (src[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && src[j + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                s += src[j];
            }
            if (j >= n)
                throw Exception(QStringLiteral("Texte non terminé dans l'expression « %1 »").arg(src));
            out += jsString(s);
            i = j + 1;
            prevSignificant = QLatin1Char('\'');
            continue;
        }
        // Copied as it stands, being a JavaScript string already. A backslash takes the next
        // character with it, so \" does not end the string.
        if (c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && src[j] != QLatin1Char('"')) {
                if (src[j] == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            out += src.mid(i, j - i + 1);
            i = j + 1;
            prevSignificant = QLatin1Char('"');
            continue;
        }
        // '<' opens a field only if '>' directly follows the closing quote. In x <DS."MAX" + 1 it
        // does not, so '<' is written as a comparison and the field is matched on the next turn of
        // the loop.
        if (c == QLatin1Char('<')) {
            QString js;
            const int end = matchField(i + 1, &js);
            if (end > 0 && end < n && src[end] == QLatin1Char('>')) {
                out += js;
                i = end + 1;
                prevSignificant = QLatin1Char(')');
                continue;
            }
            // Pascal's "not equal": a <> b becomes a != b.
            if (i + 1 < n && src[i + 1] == QLatin1Char('>')) {
                out += QStringLiteral("!=");
                i += 2;
            } else if (i + 1 < n && src[i + 1] == QLatin1Char('=')) {
                out += QStringLiteral("<=");
                i += 2;
            } else {
                out += c;
                ++i;
            }
            prevSignificant = QLatin1Char('<');
            continue;
        }
        // The '=' is taken together with its operator. Left for the '=' branch below, >= would
        // come out as >==.
        if (c == QLatin1Char('>') || c == QLatin1Char('!')) {
            if (i + 1 < n && src[i + 1] == QLatin1Char('=')) {
                out += c;
                out += QLatin1Char('=');
                i += 2;
                if (c == QLatin1Char('!') && i < n && src[i] == QLatin1Char('=')) {
                    out += QLatin1Char('=');
                    ++i;
                }
            } else {
                out += c;
                ++i;
            }
            prevSignificant = c;
            continue;
        }
        if (c == QLatin1Char('=')) {
            // '=' compares, as '==' does; ':=' stays out of expressions.
            int j = i;
            while (j < n && src[j] == QLatin1Char('='))
                ++j;
            // One or two signs give ==, three or more give ===.
            out += j - i >= 3 ? QStringLiteral("===") : QStringLiteral("==");
            i = j;
            prevSignificant = c;
            continue;
        }
        if (isIdentStart(c)) {
            QString js;
            // Fields come before keywords and variables, so a dataset may bear the name of either:
            // the dot and quote after the name decide.
            const int fieldEnd = prevSignificant == QLatin1Char('.') ? -1 : matchField(i, &js);
            if (fieldEnd > 0) {
                out += js;
                i = fieldEnd;
                prevSignificant = QLatin1Char(')');
                continue;
            }
            int j = i;
            while (j < n && isIdentChar(src[j]))
                ++j;
            QString ident = src.mid(i, j - i);
            // Page# gives __r.s(0), TotalPages# gives __r.s(1) and Line# gives __r.s(2), in any
            // letter case. Other names before a '#' go on as ordinary identifiers.
            if (j < n && src[j] == QLatin1Char('#')) {
                const QString u = ident.toUpper();
                if (u == QLatin1String("PAGE") || u == QLatin1String("TOTALPAGES") ||
                    u == QLatin1String("LINE")) {
                    const int sys = u == QLatin1String("PAGE")   ? SysPage
                                    : u == QLatin1String("LINE") ? SysLine
                                                                 : SysTotalPages;
                    out += QStringLiteral("__r.s(%1)").arg(sys);
                    i = j + 1;
                    prevSignificant = QLatin1Char(')');
                    continue;
                }
            }
            i = j;
            if (prevSignificant == QLatin1Char('.')) {
                out += ident;
                prevSignificant = QLatin1Char('a');
                continue;
            }
            // Blanks are allowed between a name and its parenthesis, so "Sum (x)" is a call too.
            int k = j;
            while (k < n && src[k].isSpace())
                ++k;
            const bool call = k < n && src[k] == QLatin1Char('(');
            const QString upper = ident.toUpper();
            prevSignificant = QLatin1Char('a');
            // The words from here to NIL are tested before variables and functions, so a variable
            // named Mod cannot be reached from an expression.
            if (upper == QLatin1String("AND")) {
                out += QStringLiteral("&&");
                prevSignificant = QLatin1Char('&');
                continue;
            }
            if (upper == QLatin1String("OR")) {
                out += QStringLiteral("||");
                prevSignificant = QLatin1Char('|');
                continue;
            }
            if (upper == QLatin1String("NOT")) {
                out += QLatin1Char('!');
                prevSignificant = QLatin1Char('!');
                continue;
            }
            if (upper == QLatin1String("MOD")) {
                out += QLatin1Char('%');
                prevSignificant = QLatin1Char('%');
                continue;
            }
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE") ||
                upper == QLatin1String("NULL")) {
                out += ident.toLower();
                continue;
            }
            if (upper == QLatin1String("NIL")) {
                out += QStringLiteral("null");
                continue;
            }
            // The position found is cast to Aggregate::Func, so this order must match that enum.
            static const QStringList aggregates = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                                   QStringLiteral("AVG"), QStringLiteral("MIN"),
                                                   QStringLiteral("MAX")};
            const int aggKind = int(aggregates.indexOf(upper));
            // Without a parenthesis these names are ordinary identifiers, so a variable may be
            // called Max.
            if (aggKind >= 0 && call) {
                const int end = matching(src, k, QLatin1Char('('), QLatin1Char(')'));
                if (end < 0)
                    throw Exception(
                        QStringLiteral("Parenthèse non fermée dans l'expression « %1 »").arg(src));
                // end is just past the ')'. For SUM(ab), k is 3 and end is 7, which takes 2
                // characters from index 4: "ab".
                const QStringList args = splitArguments(src.mid(k + 1, end - k - 2));
                Aggregate agg;
                agg.func = Aggregate::Func(aggKind);
                // The band holding the expression owns the total and decides when
                // resetAggregates() clears it; dataBand names the band whose rows feed it. In a
                // variable's expression the owner is null, so only resetAllAggregates() clears it.
                agg.owner = band;
                QString argument = args.value(0);
                QString dataBand = args.value(1);
                // COUNT(MasterData1) counts the rows of that band.
                if (page && args.size() == 1 && page->indexOfBand(argument) >= 0) {
                    dataBand = argument;
                    argument.clear();
                }
                // With no band named, the first MasterData band of the page feeds the aggregate. A
                // variable's expression has no page, so its aggregates have no default band.
                if (dataBand.isEmpty() && page) {
                    for (const ReportBand &b : page->bands) {
                        if (b.type == ReportBandType::MasterData) {
                            dataBand = b.name;
                            break;
                        }
                    }
                }
                agg.dataBand = dataBand;
                // May add aggregates of its own to m_aggregates, which is why this one is
                // appended, and its index taken, only afterwards.
                if (!argument.isEmpty())
                    agg.argument = compile(argument, band, page);
                m_aggregates.append(agg);
                out += QStringLiteral("__r.a(%1)").arg(m_aggregates.size() - 1);
                i = end;
                prevSignificant = QLatin1Char(')');
                continue;
            }
            const int var = variableIndex(ident);
            // A name followed by a parenthesis is left to the functions, even if a variable is
            // called the same.
            if (var >= 0 && !call) {
                out += QStringLiteral("__r.v(%1)").arg(var);
                prevSignificant = QLatin1Char(')');
                continue;
            }
            int fn = -1;
            for (int f = 0; f < m_functions.size(); ++f) {
                if (m_functions[f].name.compare(ident, Qt::CaseInsensitive) == 0) {
                    fn = f;
                    break;
                }
            }
            if (fn >= 0) {
                // The symbol carries the declared spelling, so trim(x) reaches a function declared
                // as Trim.
                out += m_functionSymbols[fn];
                // Pascal calls a function without arguments without parentheses.
                if (!call)
                    out += QStringLiteral("()");
                prevSignificant = QLatin1Char(')');
                continue;
            }
            // Left to JavaScript: existing globals, including what the report's script declares,
            // anything called, and anything followed by a member. This global lookup is
            // case-sensitive, unlike those above.
            if (m_js->globalObject().hasProperty(ident) || call || (k < n && src[k] == QLatin1Char('.'))) {
                out += ident;
                continue;
            }
            // Any other name is asked for at print time. An unknown one therefore compiles, and
            // fails only when askValue() finds no answer.
            out += QStringLiteral("__r.g(%1)").arg(jsString(ident));
            prevSignificant = QLatin1Char(')');
            continue;
        }
        out += c;
        if (!c.isSpace())
            prevSignificant = c;
        ++i;
    }
    return out;
}

// Returns the id to pass to value(). The same text in the same band gives the same id, so two
// identical SUM expressions there share one total. The band is part of the key because in another
// band the same text needs an aggregate with its own owner.
int ReportEngine::compile(const QString &expression, const ReportBand *band, const ReportPage *page)
{
    const QString key = bandKey(band) + QLatin1Char('\x1f') + expression;
    auto it = m_compiledByKey.constFind(key);
    if (it != m_compiledByKey.constEnd())
        return *it;
    // Must come before translate(), which needs the script engine and the name lists.
    if (!m_js)
        begin();
    Compiled c;
    c.source = expression;
    const QString js = translate(expression, band, page).trimmed();
    // Recognises an expression that is a single bridge call. Page# translates to __r.s(0) and is
    // stored as Kind::System with index 0, so value() answers it without running JavaScript.
    static const QRegularExpression simple(QStringLiteral("^__r\\.([fvsa])\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = simple.match(js);
    // An empty expression is valid and has no value.
    if (js.isEmpty()) {
        c.kind = Kind::Null;
    } else if (m.hasMatch()) {
        const QChar k = m.captured(1)[0];
        c.kind = k == QLatin1Char('f')   ? Kind::Field
                 : k == QLatin1Char('v') ? Kind::Variable
                 : k == QLatin1Char('s') ? Kind::System
                                         : Kind::Aggregate;
        c.index = m.captured(2).toInt();
    } else {
        c.kind = Kind::Script;
        // Compiled once here and called at each evaluation; a syntax error shows up now. The line
        // break before the closing parenthesis keeps a trailing // comment in the expression from
        // swallowing it.
        c.function = m_js->evaluate(QStringLiteral("(function(){return (") + js + QStringLiteral("\n);})"));
        if (c.function.isError())
            throw Exception(
                QStringLiteral("Expression incorrecte « %1 » : %2").arg(expression, scriptError(c.function)));
    }
    m_compiled.append(c);
    const int id = int(m_compiled.size()) - 1;
    m_compiledByKey.insert(key, id);
    return id;
}

// The id must come from compile() since the last begin(). Direct kinds go straight to their
// reader; the rest run as script, where a failure is thrown as an Exception quoting the source
// text.
QVariant ReportEngine::value(int expression)
{
    const Compiled &c = m_compiled[expression];
    switch (c.kind) {
    case Kind::Field:
        return fieldValue(m_fields[c.index]);
    case Kind::Variable:
        return variableValue(c.index);
    case Kind::System:
        return systemValue(c.index);
    case Kind::Aggregate:
        return aggregateValue(c.index);
    case Kind::Null:
        return QVariant();
    case Kind::Script:
        break;
    }
    QJSValue fn = c.function;
    const QJSValue r = fn.call();
    if (r.isError())
        throw Exception(QStringLiteral("Erreur dans l'expression « %1 » : %2").arg(c.source, scriptError(r)));
    // Undefined and null both become an invalid QVariant, the same "no value" that an empty
    // expression or an exhausted dataset gives.
    if (r.isUndefined() || r.isNull())
        return QVariant();
    return r.toVariant();
}

// Copies the current row, raw values and display texts both in field order, so it can be read
// after the source has moved on. Empty for a null source or one at its end.
ReportEngine::Snapshot ReportEngine::snapshot(ReportDataSource *source)
{
    Snapshot s;
    if (!source || source->eof())
        return s;
    const int n = int(source->fieldNames().size());
    s.values.reserve(n);
    s.texts.reserve(n);
    for (int i = 0; i < n; ++i) {
        s.values << source->value(i);
        s.texts << source->displayText(i);
    }
    return s;
}

// While m_frozen holds a snapshot of the source, that row is read in place of the current one. An
// empty snapshot, or a source at its end, gives no value.
QVariant ReportEngine::fieldValue(const FieldRef &r) const
{
    if (!r.source)
        return QVariant();
    if (!m_frozen.isEmpty()) {
        auto it = m_frozen.constFind(r.source);
        if (it != m_frozen.constEnd())
            return it->values.value(r.field);
    }
    return r.source->eof() ? QVariant() : r.source->value(r.field);
}

// Chooses between snapshot and current row just as fieldValue() does; the two must stay in step,
// or a field's text and value could come from different rows.
QString ReportEngine::fieldText(const FieldRef &r) const
{
    if (!r.source)
        return QString();
    if (!m_frozen.isEmpty()) {
        auto it = m_frozen.constFind(r.source);
        if (it != m_frozen.constEnd())
            return it->texts.value(r.field);
    }
    return r.source->eof() ? QString() : r.source->displayText(r.field);
}

QVariant ReportEngine::variableValue(int index)
{
    const QString &name = m_variableNames[index];
    const QString upper = name.toUpper();
    // A value set by the program wins over the template's expression and is looked up at each
    // call, so a change shows at once.
    auto set = m_report->m_variables.constFind(upper);
    if (set != m_report->m_variables.constEnd())
        return *set;
    int expr = m_variableExpression.value(index, -1);
    if (expr < 0) {
        QString text;
        for (const ReportVariable &v : tpl().variables)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                text = v.expression;
        // Compiled on first use, with no band or page because a variable belongs to neither. A
        // variable the template does not declare has empty text here and so yields no value.
        expr = compile(text, nullptr, nullptr);
        m_variableExpression.insert(index, expr);
    }
    if (++m_variableDepth > 32) {
        m_variableDepth = 0;
        throw Exception(QStringLiteral("La variable %1 se définit par elle-même.").arg(name));
    }
    QVariant v;
    try {
        v = value(expr);
    } catch (...) {
        --m_variableDepth;
        throw;
    }
    --m_variableDepth;
    return v;
}

// Reads the engine's public counters as they stand at the call; begin() sets them to 0.
QVariant ReportEngine::systemValue(int index) const
{
    switch (index) {
    case SysPage:
        return page;
    case SysTotalPages:
        return totalPages;
    case SysLine:
        return line;
    default:
        break;
    }
    return QVariant();
}

// Before any row has been counted, Sum and Count give 0 and Avg gives 0.0, avoiding a division by
// zero, while Min and Max give no value.
QVariant ReportEngine::aggregateValue(int index) const
{
    const Aggregate &a = m_aggregates[index];
    switch (a.func) {
    case Aggregate::Sum:
        return a.sum;
    case Aggregate::Count:
        return a.count;
    case Aggregate::Avg:
        return a.count ? a.sum / a.count : 0.0;
    case Aggregate::Min:
        return a.count ? QVariant(a.min) : QVariant();
    case Aggregate::Max:
        return a.count ? QVariant(a.max) : QVariant();
    }
    return QVariant();
}

// The program's handler is asked first, and its answer counts only if it returns true. Then comes
// the script function named by the template, where undefined means "not mine" but null is a valid
// answer. If neither replies, the name is reported as unknown.
QVariant ReportEngine::askValue(const QString &name)
{
    QVariant v;
    if (m_report->OnGetValue && m_report->OnGetValue(name, &v))
        return v;
    if (!tpl().onGetValue.isEmpty()) {
        QJSValue fn = m_js->globalObject().property(tpl().onGetValue);
        if (fn.isCallable()) {
            const QJSValue r = fn.call({QJSValue(name)});
            if (r.isError())
                throw Exception(scriptError(r));
            if (!r.isUndefined())
                return r.toVariant();
        }
    }
    throw Exception(QStringLiteral("Variable inconnue : %1").arg(name));
}

QVariant ReportEngine::callFunction(int index, const QVariantList &args)
{
    const ReportFunction &f = m_functions[index];
    if (!f.call)
        return QVariant(); // declared without a routine: no value
    return f.call(args);
}

// Cuts a text into literals, marked by expression -1, and compiled expressions. "Total: [Page#]"
// has its bracket at 7 and end at 14, giving the literal "Total: " and the 5 characters "Page#".
QList<ReportEngine::TextPiece> ReportEngine::pieces(const QString &text, const ReportBand *band,
                                                    const ReportPage *page)
{
    const QString key = bandKey(band) + QLatin1Char('\x1f') + text;
    auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd())
        return *it;
    QList<TextPiece> out;
    QString literal;
    for (int i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('[')) {
            const int end = matching(text, i, QLatin1Char('['), QLatin1Char(']'));
            // Fails for "[]", where end is i + 2, and for a bracket never closed, where it is -1;
            // the bracket is then printed as plain text.
            if (end > i + 2) {
                if (!literal.isEmpty()) {
                    out.append({literal, -1});
                    literal.clear();
                }
                out.append({QString(), compile(text.mid(i + 1, end - i - 2), band, page)});
                i = end;
                continue;
            }
        }
        literal += text[i];
        ++i;
    }
    if (!literal.isEmpty())
        out.append({literal, -1});
    m_texts.insert(key, out);
    return out;
}

// Returns the text with its expressions replaced by their formatted values. If the whole text is
// one expression, alone also receives its unformatted value; otherwise it is left invalid, so the
// caller can tell the two cases apart.
QString ReportEngine::expand(const QString &text, const ReportFormat &format, const ReportBand *band,
                             const ReportPage *page, QVariant *alone)
{
    if (alone)
        *alone = QVariant();
    if (!text.contains(QLatin1Char('[')))
        return text;
    const QList<TextPiece> list = pieces(text, band, page);
    if (alone && list.size() == 1 && list.first().expression >= 0)
        *alone = value(list.first().expression);
    QString out;
    for (const TextPiece &p : list) {
        if (p.expression < 0) {
            out += p.literal;
            continue;
        }
        const Compiled &c = m_compiled[p.expression];
        // A field alone shows the dataset's own display text unless the object formats it.
        if (c.kind == Kind::Field && format.kind == ReportFormat::None) {
            out += fieldText(m_fields[c.index]);
            continue;
        }
        out += ReportFormatter::formatValue(value(p.expression), format);
    }
    return out;
}

// Keeps the type of the value when the text is a single expression; otherwise gives the expanded
// string.
QVariant ReportEngine::expandValue(const QString &text, const ReportBand *band, const ReportPage *page)
{
    const QString t = text.trimmed();
    // Testing only the first and last characters would not do: in "[A] [B]" the first bracket
    // closes at 3 while the text is 7 long, so it goes to expand().
    if (t.startsWith(QLatin1Char('[')) && matching(t, 0, QLatin1Char('['), QLatin1Char(']')) == t.size())
        return value(compile(t.mid(1, t.size() - 2), band, page));
    return expand(text, ReportFormat(), band, page);
}

// Compiles the template ahead of printing, so that mistakes appear before any page is made and
// aggregates are registered before the first accumulate(); one added later would have missed the
// earlier rows. Later calls with the same band and text find their entry in the caches. Variables'
// expressions are not included: they compile on first use.
void ReportEngine::precompile()
{
    for (const ReportPage &p : tpl().pages) {
        for (const ReportBand &b : p.bands) {
            if (!b.condition.trimmed().isEmpty())
                compile(b.condition, &b, &p);
            for (const ReportObject &o : b.objects) {
                try {
                    if (o.type == ReportObjectType::Text || o.type == ReportObjectType::Barcode)
                        pieces(o.text, &b, &p);
                    else if (o.type == ReportObjectType::Picture && o.picture.contains(QLatin1Char('[')))
                        pieces(o.picture, &b, &p);
                } catch (const Exception &e) {
                    // Puts the object's name before the message, since the expression alone does
                    // not tell where it stands.
                    throw Exception(QStringLiteral("%1 : %2").arg(o.name, e.Message));
                }
            }
        }
    }
}

// Adds one row to the aggregates fed by this band. Their arguments are evaluated here, against the
// current row or its snapshot, so the call must come before the source moves on. The values 3,
// null and "4,5" leave a sum of 7.5 and a count of 2, so Avg gives 3.75.
void ReportEngine::accumulate(const ReportBand &dataBand)
{
    for (Aggregate &a : m_aggregates) {
        if (a.dataBand.compare(dataBand.name, Qt::CaseInsensitive) != 0)
            continue;
        // No argument means rows are counted, whatever they contain.
        if (a.argument < 0) {
            ++a.count;
            continue;
        }
        const QVariant v = value(a.argument);
        // Null values are left out of the count as well, so they do not lower an average.
        if (!v.isValid() || v.isNull())
            continue;
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok && v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed();
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            d = s.toDouble(&ok);
        }
        if (!ok) {
            // COUNT takes in text that is not a number; the other functions pass over it.
            if (a.func == Aggregate::Count)
                ++a.count;
            continue;
        }
        // The first number sets both bounds. Starting from 0 would give a minimum of 0 for purely
        // positive values.
        if (a.count == 0) {
            a.min = a.max = d;
        } else {
            a.min = qMin(a.min, d);
            a.max = qMax(a.max, d);
        }
        a.sum += d;
        ++a.count;
    }
}

// Matches the owner by address, whereas accumulate() matches the data band by name, so the band
// passed must be the template's own and not a copy.
void ReportEngine::resetAggregates(const ReportBand &owner)
{
    for (Aggregate &a : m_aggregates) {
        if (a.owner == &owner) {
            a.sum = 0;
            a.count = 0;
            a.min = a.max = 0;
        }
    }
}

// Also clears the aggregates of variables, which have no owning band.
void ReportEngine::resetAllAggregates()
{
    for (Aggregate &a : m_aggregates) {
        a.sum = 0;
        a.count = 0;
        a.min = a.max = 0;
    }
}

// Lets the script, then the program, change an object before it is printed. The program's handler
// comes second, so it sees the script's changes and has the last word. Naming a script function
// requires the engine made by begin().
void ReportEngine::beforePrint(const QString &scriptFunction, ReportObjectState &state)
{
    if (!scriptFunction.isEmpty()) {
        QJSValue fn = m_js->globalObject().property(scriptFunction);
        if (!fn.isCallable())
            throw Exception(QStringLiteral("Fonction de script introuvable : %1").arg(scriptFunction));
        // The script works on a copy. Text, visibility, barcode type and height are read back
        // after the call; changes to name and band are ignored, as is the return value.
        QJSValue obj = m_js->newObject();
        obj.setProperty(QStringLiteral("name"), state.name);
        obj.setProperty(QStringLiteral("band"), state.bandName);
        obj.setProperty(QStringLiteral("text"), state.text);
        obj.setProperty(QStringLiteral("visible"), state.visible);
        // The barcode type crosses as its name, so the script can compare or assign it as a
        // string.
        obj.setProperty(QStringLiteral("barType"), reportBarcodeTypeName(state.barType));
        obj.setProperty(QStringLiteral("height"), state.height);
        const QJSValue r = fn.call({obj});
        if (r.isError())
            throw Exception(QStringLiteral("Erreur dans %1 : %2").arg(scriptFunction, scriptError(r)));
        state.text = obj.property(QStringLiteral("text")).toString();
        state.visible = obj.property(QStringLiteral("visible")).toBool();
        state.barType = reportBarcodeTypeFromName(obj.property(QStringLiteral("barType")).toString());
        state.height = obj.property(QStringLiteral("height")).toNumber();
    }
    if (m_report->OnBeforePrint)
        m_report->OnBeforePrint(state);
}
