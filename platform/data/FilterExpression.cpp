/*
 * Compiles the text of a record filter into a tree of nodes and evaluates that tree against one
 * record at a time. The Parser descends by operator precedence and turns field names into record
 * slots through the caller's resolver, so evaluation looks up no names. The Evaluator then walks
 * the tree over a record's vector of values, relying on compare for ordering and on likeMatch for
 * wildcards, neither of which needs a tree. Two compiled trees can also be set side by side, to
 * tell whether a newer filter can only shrink the set of rows an older one kept.
 */
#include "platform/data/FilterExpression.h"

#include "platform/data/DataSet.h"

#include <QDateTime>

#include <cmath>

namespace
{

// A new operator needs both a parser rule that builds it and a case in Evaluator::eval; without
// that case the switch falls through to the final null, which a filter takes as false.
enum class Op {
    Const,
    Field,
    Or,
    And,
    Not,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like,
    NotLike,
    IsNull,
    IsNotNull,
    In,
    NotIn,
    Add,
    Sub,
    Mul,
    Div,
    Neg,
    Upper,
    Lower,
    Trim
};

// Bool counts as a number, so TRUE equals a field holding 1: both sides compare as 1.0.
bool isNumericType(int t)
{
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
           t == QMetaType::Float || t == QMetaType::UInt || t == QMetaType::ULongLong ||
           t == QMetaType::Short || t == QMetaType::Bool;
}

bool isDateType(int t)
{
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// Brings dates, times and texts onto one scale so that compare can order them. A date counts as
// its midnight, hence before a timestamp of 08:30 on the same day. Two times get the same day, so
// only the clock separates them. `ok` turns false when a text fits none of the patterns.
QDateTime toDateTime(const QVariant &v, bool *ok)
{
    *ok = true;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    // A pattern has to fit the whole text. With slashes the day comes first: 03/04/2024 is 3
    // April.
    static const char *const formats[] = {
        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",    "dd/MM/yyyy", "d/M/yyyy",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "HH:mm:ss"};
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    *ok = false;
    return QDateTime();
}

} // namespace

// The shape the Evaluator relies on without checking: Const uses `value`, Field uses `slot`,
// binary operators hold left and right in kids[0] and kids[1], unary ones hold kids[0] alone. In
// and NotIn keep the tested value in kids[0] and the list from kids[1] on.
struct FilterExpression::Node {
    Op op = Op::Const;
    QVariant value;
    int slot = -1;
    std::vector<std::unique_ptr<Node>> kids;
};

// Three-way order returning -1, 0 or 1, whatever the two types. Nulls are settled first: two nulls
// are equal and a null sorts before any value. After that the type pairs are tried from the most
// specific to plain text, and a pair whose conversion fails drops through to the next test.
int FilterExpression::compare(const QVariant &a, const QVariant &b, bool ci)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    // Two texts are compared as texts even when they look like numbers or dates, so '10' sorts
    // before '9'. Conversion takes place only when at least one side has a numeric or date type.
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        // Texts compared in place: a sort of a large list compares millions of them, and each
        // copy taken out of a variant costs two atomic counts.
        const int c = QString::compare(*static_cast<const QString *>(a.constData()),
                                       *static_cast<const QString *>(b.constData()),
                                       ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (isNumericType(ta) && isNumericType(tb)) {
        // Integers stay integers because a double holds them exactly only up to 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal.
        if ((ta == QMetaType::Int || ta == QMetaType::LongLong) &&
            (tb == QMetaType::Int || tb == QMetaType::LongLong)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number against something else, typically a text. The plain conversion is tried first, then
    // one with the comma read as a decimal point, so the text '12,5' equals 12.5. If either side
    // still is no number, the pair goes on to the tests below.
    if (isNumericType(ta) || isNumericType(tb)) {
        bool ok1 = false, ok2 = false;
        double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
        if (!ok1)
            x = a.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok1);
        if (!ok2)
            y = b.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok2);
        if (ok1 && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateType(ta) || isDateType(tb)) {
        bool ok1 = false, ok2 = false;
        const QDateTime x = toDateTime(a, &ok1), y = toDateTime(b, &ok2);
        if (ok1 && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Last resort for mixed types, such as a date against a text that is no date: both are
    // compared in their text form.
    const int c = QString::compare(a.toString(), b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The pattern must cover the whole text: 'ab' does not match 'abc', 'ab%' does. '%' stands for any
// run of characters, the empty one included, '_' for exactly one, and there is no escape
// character.
bool FilterExpression::likeMatch(const QString &text, const QString &pattern, bool ci)
{
    // '%word%' (the search edit's filter) is a plain substring search; Qt folds case the
    // same way as the per-character comparison below, but far faster.
    const qsizetype pn0 = pattern.size();
    // The length test keeps a lone '%' out, where the first and last characters are the same one.
    // A word that itself holds '%' or '_' still needs the general matcher.
    if (pn0 >= 2 && pattern.front() == QLatin1Char('%') && pattern.back() == QLatin1Char('%')) {
        const QStringView word = QStringView(pattern).mid(1, pn0 - 2);
        if (!word.contains(QLatin1Char('%')) && !word.contains(QLatin1Char('_')))
            return QStringView(text).contains(word, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    // Iterative wildcard match with backtracking on the last '%'.
    const QChar *t = text.constData();
    const QChar *p = pattern.constData();
    const qsizetype tn = text.size(), pn = pattern.size();
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    auto eq = [ci](QChar a, QChar b) { return ci ? a.toCaseFolded() == b.toCaseFolded() : a == b; };
    // On a mismatch the last '%' swallows one more character and matching resumes just after it.
    // For 'abcbd' against 'a%bd': 'b' fits at 1, 'd' fails at 2, the '%' grows to cover 'bc', then
    // 'bd' fits at 3. Earlier '%' never need another try, since the last one can absorb whatever
    // they would have taken.
    while (ti < tn) {
        if (pi < pn && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starT = ti;
        } else if (pi < pn && (p[pi] == QLatin1Char('_') || eq(p[pi], t[ti]))) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so the rest of the pattern can only be '%' signs, each matching
    // nothing.
    while (pi < pn && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == pn;
}

namespace
{

// Recursive descent, one method per precedence level, loosest first: OR, AND, NOT, comparison, +
// and -, * and /, sign, primary. It keeps references to the text and the resolver, so both must
// outlive it; the FilterExpression constructor uses it only as a local.
class Parser
{
public:
    Parser(const QString &text, const std::function<int(const QString &)> &resolve)
        : s(text), resolve(resolve)
    {
    }

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto n = parseOr();
        skip();
        // Text left after a complete expression is an error. This is what refuses 'A = 1 B = 2' or
        // a chained 'A = B = C'.
        if (pos < s.size())
            fail();
        return n;
    }

private:
    using NodeP = std::unique_ptr<FilterExpression::Node>;
    const QString &s;
    const std::function<int(const QString &)> &resolve;
    qsizetype pos = 0;

    [[noreturn]] void fail() const
    {
        throw EDatabaseError(QStringLiteral("Expression de filtre incorrecte : %1").arg(s));
    }
    void skip()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    // Case-insensitive, and consumes the word only if it ends there: 'ORDER' is not taken as OR.
    // On failure only blanks have been skipped, so callers can try one keyword after another.
    bool keyword(const char *kw)
    {
        skip();
        const QString k = QString::fromLatin1(kw);
        if (s.mid(pos, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos + k.size();
        if (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == QLatin1Char('_')))
            return false;
        pos = end;
        return true;
    }
    // Matches a mere prefix, so callers must try longer symbols first: '<' tested before '<='
    // would leave a stray '='.
    bool symbol(const char *sym)
    {
        skip();
        const QString k = QString::fromLatin1(sym);
        if (s.mid(pos, k.size()) != k)
            return false;
        pos += k.size();
        return true;
    }
    static NodeP make(Op op, NodeP a = nullptr, NodeP b = nullptr)
    {
        auto n = std::make_unique<FilterExpression::Node>();
        n->op = op;
        if (a)
            n->kids.push_back(std::move(a));
        if (b)
            n->kids.push_back(std::move(b));
        return n;
    }
    // The loop nests to the left: A OR B OR C becomes (A OR B) OR C. The levels below that loop do
    // the same, which matters for 10 - 3 - 2, read as (10 - 3) - 2.
    NodeP parseOr()
    {
        auto l = parseAnd();
        while (keyword("OR"))
            l = make(Op::Or, std::move(l), parseAnd());
        return l;
    }
    NodeP parseAnd()
    {
        auto l = parseNot();
        while (keyword("AND"))
            l = make(Op::And, std::move(l), parseNot());
        return l;
    }
    // NOT sits above comparison, so NOT A = 1 means NOT (A = 1).
    NodeP parseNot()
    {
        if (keyword("NOT"))
            return make(Op::Not, parseNot());
        return parseCmp();
    }
    // Takes at most one comparison. Without an operator the left side is returned alone, which
    // lets a bare boolean field or an arithmetic expression stand as the whole text.
    NodeP parseCmp()
    {
        auto l = parseAdd();
        if (symbol("<>") || symbol("!="))
            return make(Op::Ne, std::move(l), parseAdd());
        if (symbol("<="))
            return make(Op::Le, std::move(l), parseAdd());
        if (symbol(">="))
            return make(Op::Ge, std::move(l), parseAdd());
        if (symbol("="))
            return make(Op::Eq, std::move(l), parseAdd());
        if (symbol("<"))
            return make(Op::Lt, std::move(l), parseAdd());
        if (symbol(">"))
            return make(Op::Gt, std::move(l), parseAdd());
        // NOT after an operand is valid only before LIKE or IN. For anything else the position is
        // put back, so the word remains unread and the caller meets it as leftover text.
        const qsizetype save = pos;
        bool negate = false;
        if (keyword("NOT"))
            negate = true;
        if (keyword("LIKE"))
            return make(negate ? Op::NotLike : Op::Like, std::move(l), parseAdd());
        if (keyword("IN")) {
            auto n = make(negate ? Op::NotIn : Op::In, std::move(l));
            if (!symbol("("))
                fail();
            // At least one item is required: 'IN ()' fails when the closing parenthesis is read as
            // an operand.
            do {
                n->kids.push_back(parseAdd());
            } while (symbol(","));
            if (!symbol(")"))
                fail();
            return n;
        }
        if (negate) {
            pos = save;
            return l;
        }
        if (keyword("IS")) {
            const bool no = keyword("NOT");
            if (!keyword("NULL"))
                fail();
            return make(no ? Op::IsNotNull : Op::IsNull, std::move(l));
        }
        return l;
    }
    NodeP parseAdd()
    {
        auto l = parseMul();
        for (;;) {
            if (symbol("+"))
                l = make(Op::Add, std::move(l), parseMul());
            else if (symbol("-"))
                l = make(Op::Sub, std::move(l), parseMul());
            else
                return l;
        }
    }
    NodeP parseMul()
    {
        auto l = parseUnary();
        for (;;) {
            if (symbol("*"))
                l = make(Op::Mul, std::move(l), parseUnary());
            else if (symbol("/"))
                l = make(Op::Div, std::move(l), parseUnary());
            else
                return l;
        }
    }
    NodeP parseUnary()
    {
        // A negative number is a Neg node over a constant, not a constant itself, and evaluates to
        // a double.
        if (symbol("-"))
            return make(Op::Neg, parseUnary());
        if (symbol("+"))
            return parseUnary();
        return parsePrimary();
    }
    NodeP constant(const QVariant &v)
    {
        auto n = make(Op::Const);
        n->value = v;
        return n;
    }
    // The resolver signals an unknown name with a negative slot; 0 is a valid one.
    NodeP field(const QString &name)
    {
        const int slot = resolve(name);
        if (slot < 0)
            throw EDatabaseError(QStringLiteral("Champ '%1' introuvable").arg(name));
        auto n = make(Op::Field);
        n->slot = slot;
        return n;
    }
    NodeP parsePrimary()
    {
        skip();
        if (pos >= s.size())
            fail();
        const QChar c = s.at(pos);
        if (c == QLatin1Char('(')) {
            ++pos;
            auto n = parseOr();
            if (!symbol(")"))
                fail();
            return n;
        }
        if (c == QLatin1Char('\'')) {
            QString v;
            ++pos;
            for (;;) {
                if (pos >= s.size())
                    fail();
                // A doubled quote is one quote inside the text: 'l''eau' reads as l'eau. A single
                // one ends it, and reaching the end of the input first is an error.
                if (s.at(pos) == QLatin1Char('\'')) {
                    if (pos + 1 < s.size() && s.at(pos + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                v += s.at(pos++);
            }
            return constant(v);
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // Brackets or double quotes let a field name hold blanks or equal a reserved word, as
            // in [Date vente] or "NULL". Single quotes are for text.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const qsizetype end = s.indexOf(close, pos + 1);
            if (end < 0)
                fail();
            const QString name = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            return field(name);
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            qsizetype e = pos;
            bool dot = false;
            while (e < s.size() && (s.at(e).isDigit() || (s.at(e) == QLatin1Char('.') && !dot))) {
                if (s.at(e) == QLatin1Char('.'))
                    dot = true;
                ++e;
            }
            const QString num = s.mid(pos, e - pos);
            pos = e;
            if (!dot) {
                bool ok = false;
                // Whole numbers stay 64-bit integers so that compare can treat them exactly. One
                // too large for that falls through and becomes a double.
                const qlonglong v = num.toLongLong(&ok);
                if (ok)
                    return constant(v);
            }
            return constant(num.toDouble());
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype e = pos;
            // The dot belongs to the name, so TABLE.COLUMN reaches the resolver in one piece.
            while (e < s.size() && (s.at(e).isLetterOrNumber() || s.at(e) == QLatin1Char('_') ||
                                    s.at(e) == QLatin1Char('$') || s.at(e) == QLatin1Char('.')))
                ++e;
            const QString name = s.mid(pos, e - pos);
            const QString up = name.toUpper();
            pos = e;
            if (up == QLatin1String("NULL"))
                return constant(QVariant());
            if (up == QLatin1String("TRUE"))
                return constant(true);
            if (up == QLatin1String("FALSE"))
                return constant(false);
            skip();
            // UPPER, LOWER and TRIM are functions only when a parenthesis follows; otherwise they
            // remain usable as field names.
            if (pos < s.size() && s.at(pos) == QLatin1Char('(') &&
                (up == QLatin1String("UPPER") || up == QLatin1String("LOWER") ||
                 up == QLatin1String("TRIM"))) {
                ++pos;
                auto arg = parseOr();
                if (!symbol(")"))
                    fail();
                return make(up == QLatin1String("UPPER")   ? Op::Upper
                            : up == QLatin1String("LOWER") ? Op::Lower
                                                           : Op::Trim,
                            std::move(arg));
            }
            return field(name);
        }
        fail();
    }
};

} // namespace

// Throws EDatabaseError on a syntax error, an empty text included, or on a field the resolver does
// not know.
FilterExpression::FilterExpression(const QString &text, const std::function<int(const QString &)> &resolve,
                                   bool caseInsensitive, bool partialCompare)
    : m_ci(caseInsensitive), m_partial(partialCompare)
{
    Parser p(text, resolve);
    m_root = p.parse();
}

// Defined here because deleting the tree needs the complete Node type, which this file provides.
FilterExpression::~FilterExpression() = default;

namespace
{

// Holds the record by reference and is built anew for each call, so it must not outlive that
// record.
struct Evaluator {
    const QVector<QVariant> &rec;
    bool ci;
    bool partial;

    // Returns a reference to the field or constant itself, and fills `scratch` only for computed
    // nodes. The result may point into `scratch`, which therefore has to live as long as the
    // reference does.
    const QVariant &operand(const FilterExpression::Node *n, QVariant &scratch) const
    {
        // Returned by reference for a slot beyond the end of a short record, which thus reads as
        // null; it must outlast the call, hence static.
        static const QVariant none;
        if (n->op == Op::Field)
            return n->slot < rec.size() ? rec.at(n->slot) : none;
        if (n->op == Op::Const)
            return n->value;
        scratch = eval(n);
        return scratch;
    }
    static const QString &textOf(const QVariant &v, QString &scratch)
    {
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString *>(v.constData());
        scratch = v.toString();
        return scratch;
    }

    // Logic has two values, not SQL's three: conditions give true or false, and a null operand is
    // settled by each operator in its own way. Only arithmetic passes null on.
    QVariant eval(const FilterExpression::Node *n) const
    {
        switch (n->op) {
        case Op::Const:
            return n->value;
        case Op::Field:
            return n->slot < rec.size() ? rec.at(n->slot) : QVariant();
        case Op::Or:
            return truth(n->kids[0].get()) || truth(n->kids[1].get());
        case Op::And:
            return truth(n->kids[0].get()) && truth(n->kids[1].get());
        case Op::Not:
            return !truth(n->kids[0].get());
        case Op::IsNull:
            return eval(n->kids[0].get()).isNull();
        case Op::IsNotNull:
            return !eval(n->kids[0].get()).isNull();
        case Op::Like:
        case Op::NotLike: {
            // Run once per row over the whole list at each search keystroke: field and
            // constant are read in place, not copied.
            QVariant ta, tb;
            // Each side needs its own scratch: in UPPER(A) LIKE UPPER(B) a shared one would let
            // the second result overwrite the first.
            const QVariant &a = operand(n->kids[0].get(), ta), &b = operand(n->kids[1].get(), tb);
            // A null is refused by LIKE and NOT LIKE alike. NOT (A LIKE 'x%') does accept a null
            // A, because there the false result is inverted.
            if (a.isNull() || b.isNull())
                return false;
            QString sa, sb;
            const bool m = FilterExpression::likeMatch(textOf(a, sa), textOf(b, sb), ci);
            return n->op == Op::Like ? m : !m;
        }
        case Op::In:
        case Op::NotIn: {
            const QVariant a = eval(n->kids[0].get());
            bool found = false;
            // A null is never found, not even by a NULL in the list, so A NOT IN (1, 2) accepts a
            // null A. The search stops at the first hit.
            for (size_t i = 1; i < n->kids.size() && !found; ++i)
                found = !a.isNull() && FilterExpression::compare(a, eval(n->kids[i].get()), ci) == 0;
            return n->op == Op::In ? found : !found;
        }
        case Op::Eq:
        case Op::Ne: {
            const QVariant a = eval(n->kids[0].get()), b = eval(n->kids[1].get());
            bool eq;
            // Null equals null here: A = NULL acts like A IS NULL, and A <> 5 accepts a null A.
            if (a.isNull() || b.isNull()) {
                eq = a.isNull() && b.isNull();
            } else if (partial && b.typeId() == QMetaType::QString &&
                       b.toString().endsWith(QLatin1Char('*')) && n->kids[1]->op == Op::Const) {
                const QString prefix = b.toString().chopped(1);
                eq = a.toString().startsWith(prefix, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                eq = FilterExpression::compare(a, b, ci) == 0;
            }
            return n->op == Op::Eq ? eq : !eq;
        }
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            const QVariant a = eval(n->kids[0].get()), b = eval(n->kids[1].get());
            // Without this test a null would pass every "less than", as compare places it before
            // all values.
            if (a.isNull() || b.isNull())
                return false;
            const int c = FilterExpression::compare(a, b, ci);
            switch (n->op) {
            case Op::Lt:
                return c < 0;
            case Op::Gt:
                return c > 0;
            case Op::Le:
                return c <= 0;
            default:
                return c >= 0;
            }
        }
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div: {
            const QVariant a = eval(n->kids[0].get()), b = eval(n->kids[1].get());
            if (a.isNull() || b.isNull())
                return QVariant();
            // One text operand is enough to make '+' a concatenation: 'A' + 1 gives 'A1'. This has
            // to come before the conversion to double.
            if (n->op == Op::Add && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
                return a.toString() + b.toString();
            const double x = a.toDouble(), y = b.toDouble();
            switch (n->op) {
            case Op::Add:
                return x + y;
            case Op::Sub:
                return x - y;
            case Op::Mul:
                return x * y;
            default:
                // Dividing by zero gives null, so a condition such as A / B > 2 is false on that
                // row instead of raising an error.
                return y == 0 ? QVariant() : QVariant(x / y);
            }
        }
        case Op::Neg: {
            const QVariant a = eval(n->kids[0].get());
            return a.isNull() ? QVariant() : QVariant(-a.toDouble());
        }
        case Op::Upper:
            return eval(n->kids[0].get()).toString().toUpper();
        case Op::Lower:
            return eval(n->kids[0].get()).toString().toLower();
        case Op::Trim:
            return eval(n->kids[0].get()).toString().trimmed();
        }
        return QVariant();
    }
    // Reduces a value to accept or refuse: null is false, a number is true unless 0, and other
    // values are true when their text is not empty. The text '0' is therefore true.
    bool truth(const FilterExpression::Node *n) const
    {
        const QVariant v = eval(n);
        if (v.isNull())
            return false;
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (isNumericType(v.typeId()))
            return v.toDouble() != 0;
        return !v.toString().isEmpty();
    }
};

} // namespace

bool FilterExpression::matches(const QVector<QVariant> &record) const
{
    Evaluator e{record, m_ci, m_partial};
    return e.truth(m_root.get());
}

namespace
{

// Structural equality: same operators, slots and constants in the same order, so A = 1 and 1 = A
// differ. Constants must also agree in type, which keeps 1 apart from 1.0.
bool sameNode(const FilterExpression::Node *a, const FilterExpression::Node *b)
{
    if (a->op != b->op || a->slot != b->slot || a->kids.size() != b->kids.size())
        return false;
    if (a->op == Op::Const && (a->value.typeId() != b->value.typeId() || a->value != b->value))
        return false;
    for (size_t i = 0; i < a->kids.size(); ++i)
        if (!sameNode(a->kids[i].get(), b->kids[i].get()))
            return false;
    return true;
}

bool isText(const FilterExpression::Node *n)
{
    return n->op == Op::Const && n->value.typeId() == QMetaType::QString;
}

// Whether `n` accepts no record that `o` refuses.
bool narrows(const FilterExpression::Node *n, const FilterExpression::Node *o)
{
    if (sameNode(n, o))
        return true;
    // An AND accepts only what both of its sides accept, so one side that narrows `o` is enough: A
    // = 1 AND B = 2 narrows A = 1.
    if (n->op == Op::And && (narrows(n->kids[0].get(), o) || narrows(n->kids[1].get(), o)))
        return true;
    if (n->op != o->op)
        return false;
    // Sides are paired left with left and right with right; the same conditions in swapped order
    // are not recognised.
    if (n->op == Op::And || n->op == Op::Or)
        return narrows(n->kids[0].get(), o->kids[0].get()) && narrows(n->kids[1].get(), o->kids[1].get());
    if (n->op == Op::Like && sameNode(n->kids[0].get(), o->kids[0].get()) && isText(n->kids[1].get()) &&
        isText(o->kids[1].get())) {
        // A match of "%abc%" holds "ab" followed by more: it matches "%ab%" too.
        const QString p = o->kids[1]->value.toString(), q = n->kids[1]->value.toString();
        return p.endsWith(QLatin1Char('%')) && q.endsWith(QLatin1Char('%')) && q.startsWith(p.chopped(1));
    }
    // False also covers "could not be shown". Sides of a NOT are not examined, since narrowing the
    // inside of a NOT widens its result.
    return false;
}

} // namespace

// True means that rows refused by `older` need no new test. Both expressions must have been
// compiled against the same record layout, as fields are compared by slot number. Differing case
// or partial options give false at once, because they change what the same tree accepts.
bool FilterExpression::keepsOnlyRowsOf(const FilterExpression &older) const
{
    return m_ci == older.m_ci && m_partial == older.m_partial && m_root && older.m_root &&
           narrows(m_root.get(), older.m_root.get());
}

// Gives the raw result, null included, where matches reduces it to true or false; this suits an
// expression that computes a value, such as A * 2.
QVariant FilterExpression::evaluate(const QVector<QVariant> &record) const
{
    Evaluator e{record, m_ci, m_partial};
    return e.eval(m_root.get());
}
