/*
 * Runs SQL on Firebird through Qt SQL and serves results as lists that can be edited, searched and
 * read from either end. A query's text passes through setSQL(), which adds any words condition and
 * order columns; opening runs it, describes its columns, then reads rows in windows, each a short
 * statement of its own. A jump to the end reads the reversed order first and leaves a gap, which a
 * count made aside later sizes. Raw rows follow the statement's columns, list rows the field
 * slots; describe() and the slot binding link the two. endCursor() resets the shared reading
 * position.
 */
#include "platform/data/SqlDataSet.h"

#include "platform/data/ActionRenewal.h"
#include "platform/data/CommittedReads.h"

#include "platform/Guard.h"

#include "platform/data/Resolver.h"
#include "platform/data/SideCounts.h"
#include "platform/data/StallWatch.h"
#include "platform/data/Statements.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlDriver>
#include <QtConcurrent/QtConcurrentRun>
#include <QSqlField>
#include <QSqlRecord>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <utility>

namespace
{

// Firebird's SQL type codes (XSQLVAR.sqltype without the null bit).
enum {
    // The codes are all even because describe() clears the low bit, the null marker, before it
    // compares: a nullable VARCHAR reported as 449 becomes 448.
    SqlVarying = 448,
    SqlText = 452,
    SqlDouble = 480,
    SqlFloat = 482,
    SqlLong = 496,
    SqlShort = 500,
    SqlTimestamp = 510,
    SqlBlob = 520,
    SqlDFloat = 530,
    SqlTypeTime = 560,
    SqlTypeDate = 570,
    SqlInt64 = 580,
    SqlBoolean = 32764
};

// Upper-case words that the server would read as syntax when they stand unquoted.
// QuoteIdentifier() asks for a name only once it is known to be made of upper-case letters,
// digits, _ and $, so an exact comparison is enough.
const QSet<QString> &reservedWords()
{
    // Built on the first call and shared afterwards, since QuoteIdentifier() runs for each name
    // put into a statement.
    static const QSet<QString> words = [] {
        const char *const list[] = {"ADD",
                                    "ADMIN",
                                    "ALL",
                                    "ALTER",
                                    "AND",
                                    "ANY",
                                    "AS",
                                    "AT",
                                    "AVG",
                                    "BEGIN",
                                    "BETWEEN",
                                    "BIGINT",
                                    "BIT_LENGTH",
                                    "BLOB",
                                    "BOOLEAN",
                                    "BOTH",
                                    "BY",
                                    "CASE",
                                    "CAST",
                                    "CHAR",
                                    "CHAR_LENGTH",
                                    "CHARACTER",
                                    "CHARACTER_LENGTH",
                                    "CHECK",
                                    "CLOSE",
                                    "COLLATE",
                                    "COLUMN",
                                    "COMMIT",
                                    "CONNECT",
                                    "CONSTRAINT",
                                    "CORR",
                                    "COUNT",
                                    "COVAR_POP",
                                    "COVAR_SAMP",
                                    "CREATE",
                                    "CROSS",
                                    "CURRENT",
                                    "CURRENT_CONNECTION",
                                    "CURRENT_DATE",
                                    "CURRENT_ROLE",
                                    "CURRENT_TIME",
                                    "CURRENT_TIMESTAMP",
                                    "CURRENT_TRANSACTION",
                                    "CURRENT_USER",
                                    "CURSOR",
                                    "DATE",
                                    "DAY",
                                    "DEC",
                                    "DECIMAL",
                                    "DECLARE",
                                    "DEFAULT",
                                    "DELETE",
                                    "DELETING",
                                    "DETERMINISTIC",
                                    "DISCONNECT",
                                    "DISTINCT",
                                    "DOUBLE",
                                    "DROP",
                                    "ELSE",
                                    "END",
                                    "ESCAPE",
                                    "EXECUTE",
                                    "EXISTS",
                                    "EXTERNAL",
                                    "EXTRACT",
                                    "FALSE",
                                    "FETCH",
                                    "FILTER",
                                    "FLOAT",
                                    "FOR",
                                    "FOREIGN",
                                    "FROM",
                                    "FULL",
                                    "FUNCTION",
                                    "GDSCODE",
                                    "GLOBAL",
                                    "GRANT",
                                    "GROUP",
                                    "HAVING",
                                    "HOUR",
                                    "IN",
                                    "INDEX",
                                    "INNER",
                                    "INSENSITIVE",
                                    "INSERT",
                                    "INSERTING",
                                    "INT",
                                    "INTEGER",
                                    "INTO",
                                    "IS",
                                    "JOIN",
                                    "LEADING",
                                    "LEFT",
                                    "LIKE",
                                    "LONG",
                                    "LOWER",
                                    "MAX",
                                    "MERGE",
                                    "MIN",
                                    "MINUTE",
                                    "MONTH",
                                    "NATIONAL",
                                    "NATURAL",
                                    "NCHAR",
                                    "NO",
                                    "NOT",
                                    "NULL",
                                    "NUMERIC",
                                    "OCTET_LENGTH",
                                    "OF",
                                    "OFFSET",
                                    "ON",
                                    "ONLY",
                                    "OPEN",
                                    "OR",
                                    "ORDER",
                                    "OUTER",
                                    "OVER",
                                    "PARAMETER",
                                    "PLAN",
                                    "POSITION",
                                    "POST_EVENT",
                                    "PRECISION",
                                    "PRIMARY",
                                    "PROCEDURE",
                                    "RDB$DB_KEY",
                                    "RDB$RECORD_VERSION",
                                    "REAL",
                                    "RECORD_VERSION",
                                    "RECREATE",
                                    "RECURSIVE",
                                    "REFERENCES",
                                    "REGR_AVGX",
                                    "REGR_AVGY",
                                    "REGR_COUNT",
                                    "REGR_INTERCEPT",
                                    "REGR_R2",
                                    "REGR_SLOPE",
                                    "REGR_SXX",
                                    "REGR_SXY",
                                    "REGR_SYY",
                                    "RELEASE",
                                    "RETURN",
                                    "RETURNING_VALUES",
                                    "RETURNS",
                                    "REVOKE",
                                    "RIGHT",
                                    "ROLLBACK",
                                    "ROW",
                                    "ROW_COUNT",
                                    "ROWS",
                                    "SAVEPOINT",
                                    "SCROLL",
                                    "SECOND",
                                    "SELECT",
                                    "SENSITIVE",
                                    "SET",
                                    "SIMILAR",
                                    "SMALLINT",
                                    "SOME",
                                    "SQLCODE",
                                    "SQLSTATE",
                                    "START",
                                    "STDDEV_POP",
                                    "STDDEV_SAMP",
                                    "SUM",
                                    "TABLE",
                                    "THEN",
                                    "TIME",
                                    "TIMESTAMP",
                                    "TO",
                                    "TRAILING",
                                    "TRIGGER",
                                    "TRIM",
                                    "TRUE",
                                    "UNION",
                                    "UNIQUE",
                                    "UNKNOWN",
                                    "UPDATE",
                                    "UPDATING",
                                    "UPPER",
                                    "USER",
                                    "USING",
                                    "VALUE",
                                    "VALUES",
                                    "VAR_POP",
                                    "VAR_SAMP",
                                    "VARCHAR",
                                    "VARIABLE",
                                    "VARYING",
                                    "VIEW",
                                    "WHEN",
                                    "WHERE",
                                    "WHILE",
                                    "WITH",
                                    "YEAR"};
        QSet<QString> s;
        for (const char *w : list)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

// Gives a name as it must stand in a statement. Firebird folds unquoted names to upper case, so a
// name goes bare only when folding changes nothing and it is not reserved: CLIENT stays CLIENT,
// while Client and DATE come back in double quotes. An empty name comes back as a pair of quotes.
QString QuoteIdentifier(const QString &name)
{
    // The first character must be an ASCII capital: a name that starts with a digit, _ or $ is
    // quoted even though the loop below accepts those characters further on.
    bool plain = !name.isEmpty() && (name.at(0).isUpper() && name.at(0).unicode() < 128);
    for (QChar c : name)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
              c == QLatin1Char('$')))
            plain = false;
    if (plain && !reservedWords().contains(name))
        return name;
    QString q = name;
    // Inside a quoted identifier a double quote is written twice, so A"B becomes "A""B".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Takes the server's text first, the driver's text next, and a general French sentence when both
// are blank, so the result is never empty.
QString SqlErrorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    if (!db.isEmpty())
        return db;
    const QString d = e.driverText().trimmed();
    return d.isEmpty() ? QStringLiteral("Erreur de la base de données") : d;
}

// Looks for known English fragments anywhere in the server's text, ignoring case, and gives the
// sentence for the operator. An empty result means that no case matched, and the caller has to
// show something else.
QString EngineTextInFrench(const QString &ServerText)
{
    struct Case {
        QStringList words;
        const char *french;
    };
    // The first case that matches wins: a connection lost while it waited on a lock is lost.
    static const QList<Case> cases = {
        {{QStringLiteral("Error reading data from the connection"),
          QStringLiteral("Error writing data to the connection"), QStringLiteral("connection shutdown"),
          QStringLiteral("connection lost"), QStringLiteral("connection closed"),
          QStringLiteral("Connection reset by peer"), QStringLiteral("Broken pipe"),
          QStringLiteral("Unable to complete network request")},
         "La connexion au serveur de la base de données a été perdue.\rCe qui était enregistré avant reste "
         "dans le dossier ; la dernière opération a peut-être été enregistrée : une fois le serveur revenu, "
         "rouvrez le dossier par le bouton « Rouvrir le dossier » de l'écran d'accueil et vérifiez-la avant "
         "de la saisir de nouveau."},
        {{QStringLiteral("deadlock"), QStringLiteral("lock conflict"),
          QStringLiteral("update conflicts with concurrent"), QStringLiteral("concurrent transaction")},
         "Un autre poste enregistre en ce moment les mêmes données : votre saisie n'a pas été enregistrée."
         "\rRéessayez dans un instant."},
        // Both come under "arithmetic exception, numeric overflow, or string truncation": the
        // detail tells them apart.
        {{QStringLiteral("string right truncation")}, "Le texte saisi est trop long."},
        {{QStringLiteral("numeric value is out of range")}, "Le nombre saisi est trop grand."},
        {{QStringLiteral("No space left on device"), QStringLiteral("Disk full"),
          QStringLiteral("I/O error during \"write\"")},
         "Le disque de la base de données est plein ou ne peut plus être écrit : rien n'a été enregistré."},
    };
    // Cases are tried in the order of the list, each with its words in turn, so a new case must be
    // placed with regard to those above it when one server text can hold fragments of both.
    for (const Case &c : cases)
        for (const QString &w : c.words)
            if (ServerText.contains(w, Qt::CaseInsensitive))
                return QString::fromUtf8(c.french);
    return QString();
}

// The same search for refusals that come from the table's own rules (keys, required values,
// checks). It also returns an empty string when nothing matches, so it can be tried beside
// EngineTextInFrench() without hiding a text that neither of them knows.
QString ConstraintTextInFrench(const QString &ServerText)
{
    struct Case {
        const char *words;
        const char *french;
    };
    // The two foreign key cases tell opposite directions apart: the first is a row that points to
    // a missing parent, the second a parent that other rows still point to.
    static const Case cases[] = {
        {"Foreign key reference target does not exist", "L'enregistrement auquel se rattache votre saisie "
                                                        "n'existe plus : il a peut-être été supprimé depuis "
                                                        "un autre poste."},
        {"Foreign key references are present",
         "Cet enregistrement est utilisé par d'autres : il ne peut être ni supprimé ni changé de code."},
        {"violation of PRIMARY or UNIQUE KEY constraint",
         "Un enregistrement portant la même référence existe déjà."},
        {"value \"*** null ***\"", "Une valeur obligatoire n'a pas été saisie."},
        {"violation of CHECK constraint", "La valeur saisie n'est pas acceptée."},
    };
    for (const Case &c : cases)
        if (ServerText.contains(QLatin1String(c.words), Qt::CaseInsensitive))
            return QString::fromUtf8(c.french);
    return QString();
}

namespace
{
// Throws the database error with the driver's native code (0 when that code is not a number).
// `cut` is handed in rather than read here, so that a caller can note it before doing more work on
// the connection, as Commit() does before its rollback. When it is set, the error's own text gives
// way to advice on checking the last operation.
[[noreturn]] void raiseSqlError(const QSqlError &e, bool cut)
{
    if (cut)
        throw EDatabaseError(
            QStringLiteral("Le serveur de la base de données ne répond plus : la connexion a été "
                           "coupée.\rCe qui était enregistré avant reste dans le dossier ; la dernière "
                           "opération a peut-être été enregistrée : une fois le serveur revenu, rouvrez le "
                           "dossier par le bouton « Rouvrir le dossier » de l'écran d'accueil et "
                           "vérifiez-la avant de la saisir de nouveau."),
            e.nativeErrorCode().toInt());
    throw EDatabaseError(SqlErrorText(e), e.nativeErrorCode().toInt());
}
} // namespace

// Does not return. Callers depend on that: the lines after a call assume that the statement
// succeeded.
void RaiseSqlError(const QSqlError &e)
{
    raiseSqlError(e, StallWatch::TakeCut());
}

// Gives an open connection or throws, so callers need no test of their own.
QSqlDatabase ConnectionByName(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        throw EDatabaseError(QStringLiteral("La connexion \"%1\" n'existe pas").arg(connectionName));
    // The second argument keeps Qt from opening a closed connection by itself, which would turn a
    // closed folder into a reopened one instead of the error below.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("La connexion \"%1\" n'est pas ouverte").arg(connectionName));
    return db;
}

namespace
{
// Common path of ExecSql() and ExecSQL(): runs one statement with its values bound in the order of
// the markers, raises any refusal, and returns the number of rows affected.
int runAlone(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlError error;
    int affected = 0;
    if (!Statements::Run(db, sql, values, &error, &affected))
        RaiseSqlError(error);
    return affected;
}
} // namespace

int ExecSql(const QString &connectionName, const QString &sql, const QVariantList &values)
{
    return runAlone(ConnectionByName(connectionName), sql, values);
}

// First column of the first row. A result without rows gives an invalid QVariant, and so does not
// raise; a refusal at any of the three steps (prepare, execute, read) does.
QVariant SelectValue(const QString &connectionName, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(ConnectionByName(connectionName));
    q.setForwardOnly(true);
    if (!Statements::Prepare(q, sql))
        RaiseSqlError(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!Statements::Exec(q))
        RaiseSqlError(q.lastError());
    // A false Next() means either the end of the rows or a failure while reading them; only
    // lastError() tells which, and a failure must not pass for "no value".
    if (!Statements::Next(q)) {
        if (q.lastError().isValid())
            RaiseSqlError(q.lastError());
        return QVariant();
    }
    QVariant v = q.value(0);
    // Bytes from a column that is not a blob are text, and callers expect a string; a real blob
    // keeps its bytes.
    if (v.typeId() == QMetaType::QByteArray && q.record().field(0).typeID() != SqlBlob)
        v = QString::fromUtf8(v.toByteArray());
    return v;
}

namespace
{
// Names of the connections on which a TActionTransaction has begun and not ended. No lock guards
// this set or the two tables below, so scopes have to be opened, used and ended on one thread.
QSet<QString> &actionTransactions()
{
    static QSet<QString> connections;
    return connections;
}

// What to put back in memory if the scope's transaction is rolled back, per connection and in the
// order registered; rollBack() walks the list backwards.
QHash<QString, std::vector<std::function<void()>>> &undoSteps()
{
    static QHash<QString, std::vector<std::function<void()>>> steps;
    return steps;
}

// The connection's count of writing statements when its scope's transaction began.
QHash<QString, quint64> &writesAtStart()
{
    static QHash<QString, quint64> counts;
    return counts;
}
} // namespace

// Swaps the scope's transaction for a fresh one, so that later reads see what others have
// committed since. It does so only while the scope has nothing to lose: no undo step registered
// and no writing statement run since it began. Returns false when the old transaction was kept or
// when no new one could begin.
bool RenewActionTransaction(const QString &connectionName)
{
    if (!actionTransactions().contains(connectionName) || !undoSteps().value(connectionName).empty())
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // The count noted by the constructor is compared with the present one. It needs no update
    // after the renewal, as the two have just been found equal.
    if (!db.isOpen() || Statements::Writes(db.driver()) != writesAtStart().value(connectionName))
        return false;
    StallWatch bounded(connectionName);
    // A rollback costs nothing here, because the tests above have established that nothing was
    // written.
    db.rollback();
    if (!db.transaction()) {
        // The scope's owner finds no transaction to commit and says so.
        actionTransactions().remove(connectionName);
        return false;
    }
    return true;
}

// Registers a step that restores something in memory when the transaction fails. Without an open
// scope on the connection the step is dropped, since no rollback would ever call it.
void TActionTransaction::OnRollback(const QString &connectionName, std::function<void()> Undo)
{
    if (actionTransactions().contains(connectionName))
        undoSteps()[connectionName].push_back(std::move(Undo));
}

// Ends the transaction that this scope began. A scope that did not start one, being nested in
// another or refused by the server, does nothing and leaves the decision to the outer scope. If
// the commit fails, the changes and the undo steps are rolled back before the error is thrown, so
// the caller finds the state from before the scope.
void TActionTransaction::Commit()
{
    if (!m_started || m_done)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlError error;
    if (!db.isOpen()) {
        // The connection went away under the scope. The words are among those EngineTextInFrench()
        // takes for a lost connection, so the operator can be given the same advice as for a
        // network failure.
        error = QSqlError(QStringLiteral("connection closed"), QString(), QSqlError::ConnectionError);
    } else {
        bool committed = false;
        {
            StallWatch bounded(m_connectionName);
            committed = Statements::Commit(db, &error);
        }
        if (committed) {
            // Cleared only once the commit has succeeded: on failure rollBack() still needs the
            // registered undo steps.
            m_done = true;
            actionTransactions().remove(m_connectionName);
            undoSteps().remove(m_connectionName);
            return;
        }
    }
    // Noted before rollBack(), which talks to the connection under a watch of its own and could
    // otherwise blur why the commit failed.
    const bool cut = StallWatch::TakeCut();
    rollBack();
    raiseSqlError(error, cut);
}

// Begins a transaction unless a scope is already open on the connection; an inner scope thus joins
// the outer one and its Commit() has no effect. The number of exceptions in flight is noted so
// that the destructor can recognise a new one, even if this scope is itself created while another
// exception unwinds.
TActionTransaction::TActionTransaction(const QString &connectionName)
    : m_connectionName(connectionName), m_exceptions(std::uncaught_exceptions())
{
    if (actionTransactions().contains(connectionName) || !QSqlDatabase::contains(connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return;
    CommittedReads::OtherRoad(db.driver());
    {
        StallWatch bounded(connectionName);
        if (!db.transaction())
            return;
    }
    // Set only once the server has granted the transaction. Until then Commit() and the destructor
    // do nothing, so the early returns above need no cleaning up.
    m_started = true;
    actionTransactions().insert(connectionName);
    // Steps left under this name would belong to a transaction that is over; they must not run if
    // this one fails.
    undoSteps().remove(connectionName);
    // Starting point for RenewActionTransaction(), which takes an unchanged count as proof that
    // the scope has written nothing.
    writesAtStart()[connectionName] = Statements::Writes(db.driver());
}

// Leaving the scope normally commits; leaving it through an exception rolls back. With 0
// exceptions noted at construction and 1 now, the scope is being unwound and its work is undone.
TActionTransaction::~TActionTransaction()
{
    if (!m_started || m_done)
        return;
    if (std::uncaught_exceptions() > m_exceptions) {
        rollBack();
        return;
    }
    try {
        // A commit can throw, and an exception that left a destructor would end the program, so it
        // is handed to the common handler. The rollback has already been done by Commit() at that
        // point.
        Commit();
    } catch (...) {
        HandleGuardedException();
    }
}

// Rolls back the database first, then what was changed in memory. The scope is unregistered and
// its steps taken out before either happens, so an undo step that asks Active() is told no, and
// one that calls OnRollback() registers nothing.
void TActionTransaction::rollBack()
{
    m_done = true;
    actionTransactions().remove(m_connectionName);
    std::vector<std::function<void()>> undo = undoSteps().take(m_connectionName);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // With the connection closed there is nothing left to roll back there, but the undo steps
    // below still have to run.
    if (db.isOpen()) {
        StallWatch bounded(m_connectionName);
        db.rollback();
    }
    // Last written, first put back.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
}

bool TActionTransaction::Active(const QString &connectionName)
{
    return actionTransactions().contains(connectionName);
}

// Replaces each :name by ? and lists the names in the order of the markers, repeats included,
// since values are bound by position. "A = :X AND B = :Y OR C = :X" becomes "A = ? AND B = ? OR C
// = ?" with the names X, Y, X. `names` may be null when only the text matters.
QString ParseSqlParams(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // Quoted text is copied untouched, so the colon in '12:30' is not taken for a parameter. A
        // doubled quote, as in 'l''eau', reads as two literals side by side, which copies the
        // same. Without a closing quote the rest of the text is copied.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype e = i + 1;
            while (e < n && sql.at(e) != c)
                ++e;
            out += sql.mid(i, e - i + 1);
            i = e;
            continue;
        }
        // Comments are copied too: they may hold colons, and an apostrophe in one would otherwise
        // open a literal that hides the parameters after it.
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            if (e < 0)
                e = n - 1;
            out += sql.mid(i, e - i + 1);
            i = e;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype e = sql.indexOf(QStringLiteral("*/"), i + 2);
            // Points at the closing slash, so that the copy includes it and the loop goes on just
            // after; an unclosed comment runs to the end of the text.
            e = e < 0 ? n - 1 : e + 1;
            out += sql.mid(i, e - i + 1);
            i = e;
            continue;
        }
        // A colon counts only before a letter, an underscore or a double quote; before a digit or
        // a space it is copied as it is.
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_') ||
             sql.at(i + 1) == QLatin1Char('"'))) {
            qsizetype e = i + 1;
            QString name;
            // The quoted form :"Name" allows names that are not plain identifiers; loadParams()
            // produces it for procedure inputs that need quoting. The quotes are not part of the
            // name.
            if (sql.at(e) == QLatin1Char('"')) {
                const qsizetype close = sql.indexOf(QLatin1Char('"'), e + 1);
                if (close < 0) {
                    out += c;
                    continue;
                }
                name = sql.mid(e + 1, close - e - 1);
                e = close + 1;
            } else {
                while (e < n && (sql.at(e).isLetterOrNumber() || sql.at(e) == QLatin1Char('_') ||
                                 sql.at(e) == QLatin1Char('$')))
                    ++e;
                name = sql.mid(i + 1, e - i - 1);
            }
            if (names)
                *names << name;
            out += QLatin1Char('?');
            // One less than the next character to read, because the loop adds one.
            i = e - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------

bool TParam::IsNull() const
{
    return m_value.isNull() || !m_value.isValid();
}

// Ignores case. The result still belongs to this list and is null when the name is unknown; with
// two parameters of one name the first is found.
TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// For callers that cannot go on without the parameter: throws instead of returning null.
TParam *TParams::ParamByName(const QString &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Paramètre '%1' introuvable").arg(name));
    return p;
}

// Adds without looking for an existing parameter of that name, so callers test with FindParam()
// first. The pointer stays good as the list grows, since the list holds the parameters by pointer.
TParam *TParams::CreateParam(const QString &name, TParamType type)
{
    m_items.push_back(std::make_unique<TParam>(name, type));
    return m_items.back().get();
}

// Makes the list match a new text: one parameter per distinct name, in order of first appearance.
// Parameters whose name is still used are moved over with their value and type. With X = 5 in the
// old list and the names X, Y, X, the result is X = 5 and a new Y. Those no longer named are
// destroyed, so pointers to them must not be kept across a change of text.
void TParams::assignNames(const QStringList &names)
{
    std::vector<std::unique_ptr<TParam>> old;
    old.swap(m_items);
    for (const QString &n : names) {
        // FindParam() searches the list being rebuilt, which is how a repeated name is recognised.
        if (FindParam(n))
            continue;
        std::unique_ptr<TParam> keep;
        // An entry already moved over is left null, hence the test of `o` before its name is read.
        for (auto &o : old)
            if (o && o->Name().compare(n, Qt::CaseInsensitive) == 0)
                keep = std::move(o);
        m_items.push_back(keep ? std::move(keep) : std::make_unique<TParam>(n));
    }
}

// ---------------------------------------------------------------------------------------

TSQLQuery::TSQLQuery(QObject *owner) : TDataSet(owner) {}

TSQLQuery::~TSQLQuery() = default;

// The rows held belong to the old connection, so a real change closes the list; setting the same
// name again leaves it open.
void TSQLQuery::setConnectionName(const QString &name)
{
    if (name == m_connectionName)
        return;
    Close();
    m_connectionName = name;
}

QSqlDatabase TSQLQuery::Connection() const
{
    return ConnectionByName(m_connectionName);
}

// Builds the text that is run from the text that was given. m_sql keeps the original; m_parsedSql
// gets the markers, then the words condition, then the chosen order. The setters of those two call
// this again with m_sql, so that nothing is ever added on top of an earlier addition. The list is
// closed and it is for the caller to reopen it.
void TSQLQuery::setSQL(const QString &sql)
{
    Close();
    // Set before the rest: withWordsCondition() compares tables through sourceTableName(), which
    // may read m_sql.
    m_sql = sql;
    m_paramOrder.clear();
    if (m_paramCheck) {
        m_parsedSql = ParseSqlParams(sql, &m_paramOrder);
        m_params.assignNames(m_paramOrder);
    } else {
        m_parsedSql = sql;
    }
    // Added after the parameters have been parsed, so a colon inside a searched word is not
    // mistaken for one. The words go in as literals and leave the order of the markers as it was.
    if (!m_words.isEmpty()) {
        const QString narrowed = withWordsCondition(m_parsedSql);
        // A new text that takes no condition lists its rows as they are.
        if (narrowed.isEmpty()) {
            m_words.clear();
            m_wordsField.clear();
            m_wordsNone = false;
        } else {
            m_parsedSql = narrowed;
        }
    }
    if (!m_orderColumns.isEmpty()) {
        const QString ordered = withOrderColumns(m_parsedSql);
        // A new text without a plain order of its own keeps it.
        if (ordered.isEmpty())
            m_orderColumns.clear();
        else
            m_parsedSql = ordered;
    }
}

// Goes through setSQL() again because the choice decides how the text is read. With the check off,
// colons stay in the text and no values are bound.
void TSQLQuery::setParamCheck(bool c)
{
    m_paramCheck = c;
    setSQL(m_sql);
}

// Table that writes go to: the one set explicitly, else the first one in FROM. It is empty when
// neither exists, and the list then cannot be modified.
QString TSQLQuery::sourceTableName() const
{
    return m_updateTable.isEmpty() ? Resolver::firstTableOfSelect(m_sql) : m_updateTable.toUpper();
}

// Runs the statement and leaves it in m_query for describe() and then readWindow(0), in that
// order. A negative count runs the text whole; otherwise the first window is asked, so 100 gives
// "ROWS 1 TO 100" after the text. A text that windowSql() refuses is run whole as well.
void TSQLQuery::execQuery(int count)
{
    if (m_sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Le texte SQL de la requête %1 est vide").arg(Name()));
    // Drops the former reading first, since the window arithmetic starts from m_served = 0 and an
    // empty m_tail.
    endCursor();
    m_windowSql = count < 0 ? QString() : windowSql();
    m_window = qMax(1, count);
    const QString sql =
        m_windowSql.isEmpty() ? m_parsedSql : m_windowSql + QStringLiteral("\nROWS 1 TO %1").arg(m_window);
    m_query = std::make_unique<QSqlQuery>(Connection());
    m_query->setForwardOnly(true);
    if (!Statements::Prepare(*m_query, sql)) {
        // Copied before the query is destroyed, as the error belongs to it.
        const QSqlError e = m_query->lastError();
        m_query.reset();
        RaiseSqlError(e);
    }
    // One value per marker, so a name used twice in the text is bound twice.
    for (const QString &n : std::as_const(m_paramOrder))
        m_query->addBindValue(m_params.ParamByName(n)->Value());
    if (!Statements::Exec(*m_query)) {
        const QSqlError e = m_query->lastError();
        m_query.reset();
        RaiseSqlError(e);
    }
}

// Reads the columns of the executed statement into m_defs, m_origins, m_computed, m_convert and
// m_scaleFactor. These lists run in parallel, indexed by result column, so an entry must be added
// to each of them per column. Needs m_query alive.
void TSQLQuery::describe()
{
    const QSqlRecord rec = m_query->record();
    m_defs.clear();
    m_origins.clear();
    m_computed.clear();
    m_convert.clear();
    m_scaleFactor.clear();
    QHash<QString, SqlTableMeta> metas;
    // Looks up the catalogue once per table in this call, however many of its columns the
    // statement returns.
    auto metaOf = [&](const QString &table) -> const SqlTableMeta & {
        auto it = metas.find(table);
        if (it == metas.end())
            it = metas.insert(table, Resolver::tableMeta(m_connectionName, table));
        return *it;
    };
    QSet<QString> seen;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField qf = rec.field(i);
        TFieldDef d;
        QString name = qf.name().trimmed();
        // An expression may come without a name; the third column of the result is then called
        // COLUMN3.
        if (name.isEmpty())
            name = QStringLiteral("COLUMN%1").arg(i + 1);
        // Field names must differ whatever their case: a second NAME becomes NAME_1, a third
        // NAME_2. The catalogue is still searched by the original name below.
        QString unique = name;
        for (int k = 1; seen.contains(unique.toUpper()); ++k)
            unique = name + QLatin1Char('_') + QString::number(k);
        seen.insert(unique.toUpper());
        d.Name = unique;
        const QString table = qf.tableName().trimmed();
        // Stays null for an expression or for a column that the catalogue does not list; size,
        // scale and blob kind are then judged from the result itself.
        const SqlColumnMeta *col = nullptr;
        if (!table.isEmpty()) {
            const SqlTableMeta &m = metaOf(table);
            auto it = m.columns.constFind(name.toUpper());
            if (it != m.columns.constEnd()) {
                col = &*it;
                d.Origin = table + QLatin1Char('.') + name.toUpper();
            }
        }
        // Clears the null marker: 497 and 496 are both a 32-bit integer.
        const int st = qf.typeID() & ~1;
        // A NUMERIC or DECIMAL column is stored as an integer with a scale. An integer type whose
        // value the driver hands over as a double is therefore a scaled one.
        const bool scaled =
            qf.metaType().id() == QMetaType::Double && (st == SqlShort || st == SqlLong || st == SqlInt64);
        // How valueOf() treats the column: 0 leaves the value alone, 1 reads bytes as UTF-8 text,
        // 2 rounds to the column's decimals.
        quint8 conv = 0;
        double factor = 1;
        switch (st) {
        case SqlVarying:
        case SqlText:
            d.DataType = ftString;
            // Size in characters. Without the catalogue it is the reported length divided by four,
            // the most bytes a UTF-8 character takes: 120 gives 30. It is at least 1.
            d.Size = col && col->charLength > 0 ? col->charLength : int(qMax<qsizetype>(1, qf.length() / 4));
            break;
        case SqlShort:
        case SqlLong:
        case SqlInt64:
            if (scaled) {
                d.DataType = ftBCD;
                d.Scale = col ? col->scale : int(qf.precision());
                // A scale of zero would make the column look like a whole number, although its
                // values arrive as doubles; the field's own precision is used instead.
                if (d.Scale <= 0)
                    d.Scale = int(qf.precision());
                // Digits that the storage holds whatever they are: 4 in 16 bits (up to 32767), 9
                // in 32 bits, 18 in 64 bits.
                d.Precision = st == SqlInt64 ? 18 : (st == SqlLong ? 9 : 4);
                conv = 2;
                // With two decimals the factor is 100, which valueOf() uses to round to
                // hundredths.
                factor = std::pow(10.0, d.Scale);
            } else {
                d.DataType = st == SqlShort ? ftSmallint : (st == SqlLong ? ftInteger : ftLargeint);
            }
            break;
        case SqlDouble:
        case SqlFloat:
        case SqlDFloat:
            d.DataType = ftFloat;
            break;
        case SqlTimestamp:
            d.DataType = ftDateTime;
            break;
        case SqlTypeTime:
            d.DataType = ftTime;
            break;
        case SqlTypeDate:
            d.DataType = ftDate;
            break;
        case SqlBoolean:
            d.DataType = ftBoolean;
            break;
        case SqlBlob:
            // Text blobs come as bytes: read them as UTF-8 text. An expression of unknown
            // kind is taken as text.
            if (!col || col->blobSubType == 1) {
                d.DataType = ftMemo;
                conv = 1;
            } else {
                d.DataType = ftBlob;
            }
            break;
        // A type not listed above is still shown, as text.
        default:
            d.DataType = ftString;
            break;
        }
        if (col) {
            d.Required = col->notNull;
            d.ReadOnly = col->computed;
        } else {
            d.ReadOnly = !d.Origin.isEmpty();
        }
        m_defs << d;
        m_origins << d.Origin;
        m_computed << (col && col->computed);
        m_convert << conv;
        m_scaleFactor << factor;
    }
}

// Opens the list: run the statement, describe it, bind columns to fields, read the first window,
// then turn its first rows into list rows. If a step up to the window fails, the cursor is ended
// before the error goes on, so no statement stays open.
void TSQLQuery::InternalOpen()
{
    m_wrote = false;
    // A negative packet means the whole result at once; zero is raised to 1, since a window of no
    // rows would bring nothing.
    execQuery(m_packetRecords < 0 ? -1 : qMax(1, m_packetRecords));
    try {
        describe();
        // The provider flags go on a copy, so m_defs stays the plain description of the result.
        QList<TFieldDef> defs = m_defs;
        Resolver::assignProviderFlags(defs, m_connectionName, sourceTableName());
        m_bindSlots = bindFields(defs);
        for (int i = 0; i < defs.size(); ++i) {
            // A negative slot is a result column without a field; its values are read but not kept
            // in the rows.
            if (m_bindSlots[i] < 0)
                continue;
            TField *f = Fields()[m_bindSlots[i]];
            f->setProviderFlags(defs[i].ProviderFlags);
            // Only tightens: a field the program made read-only stays so, even over a writable
            // column.
            if (defs[i].ReadOnly)
                f->setReadOnly(true);
        }
        // Takes the rows of the statement already run and destroys it; the rows wait in m_ahead
        // for InternalFetch().
        readWindow(0);
    } catch (...) {
        endCursor();
        throw;
    }
    // Must come before the fetch, which sets it back to true when the first packet already holds
    // the end.
    setFetchComplete(false);
    InternalFetch(m_packetRecords < 0 ? -1 : qMax(1, m_packetRecords));
}

namespace
{

// Positions of the top-level words of an SQL text (outside quotes, comments and
// parentheses), upper-cased, with their offsets.
QList<QPair<QString, qsizetype>> topLevelWords(const QString &sql)
{
    // A small scanner, not a parser. "SELECT A, (SELECT B FROM C) FROM T" gives SELECT, A, the
    // comma, FROM and T. Commas at the top level count as words so that callers can split lists.
    // Numbers, operators and quoted names leave no word, which callers must allow for.
    QList<QPair<QString, qsizetype>> words;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype e = sql.indexOf(c, i + 1);
            // An unclosed quote or comment ends the scan: what follows cannot be told apart from
            // its content.
            i = e < 0 ? n : e;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            words.append({QStringLiteral(","), i});
        } else if ((c.isLetter() || c == QLatin1Char('_')) && depth == 0) {
            qsizetype e = i;
            // A dot is part of the word, so C.NAME comes as one word with its qualifier.
            while (e < n && (sql.at(e).isLetterOrNumber() || sql.at(e) == QLatin1Char('_') ||
                             sql.at(e) == QLatin1Char('$') || sql.at(e) == QLatin1Char('.')))
                ++e;
            words.append({sql.mid(i, e - i).toUpper(), i});
            i = e - 1;
        }
    }
    return words;
}

// The statement alone: lines that are comments as a whole (a template's heading) say
// nothing of the order, nor do trailing semicolons.
QString statementText(const QString &parsedSql)
{
    // Only lines that begin with -- go. A comment at the end of a line stays, which is why callers
    // that rewrite the text still look for -- in the result.
    QStringList lines = parsedSql.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &l) { return l.trimmed().startsWith(QLatin1String("--")); });
    QString sql = lines.join(QLatin1Char('\n')).trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

} // namespace

// Gives the text with its order turned round, so that its first rows are the list's last: "ORDER
// BY NAME, CODE DESC" becomes "ORDER BY NAME DESC, CODE ASC". An empty result means that it cannot
// be done with certainty, and callers then read in order. They append a ROWS clause to what they
// get.
QString TSQLQuery::reversedOrderSql() const
{
    QString sql = statementText(m_parsedSql);
    const QList<QPair<QString, qsizetype>> words = topLevelWords(sql);
    // The last ORDER BY at the top level is the one that orders the result; those of subqueries
    // are in parentheses and are not seen.
    qsizetype order = -1;
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i].first == QLatin1String("ORDER") && words[i + 1].first == QLatin1String("BY"))
            order = i;
    // A remaining comment could swallow what is appended or hide part of an item.
    if (order < 0 || sql.contains(QStringLiteral("--")))
        return QString();
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i].first;
        // A text that limits its own rows, or orders nulls or collations explicitly, is
        // read in order.
        if (w == QLatin1String("ROWS") || w == QLatin1String("FIRST") || w == QLatin1String("SKIP") ||
            w == QLatin1String("OFFSET") || w == QLatin1String("FETCH") || w == QLatin1String("NULLS") ||
            w == QLatin1String("COLLATE") || (i > order + 1 && w == QLatin1String("FOR")))
            return QString();
    }
    // Just after BY, two characters long.
    const qsizetype start = words[order + 1].second + 2;
    QStringList items;
    qsizetype from = start;
    // Goes one past the last word, so that the end of the text closes the last item as a comma
    // does the others. A comma inside parentheses is not among the words, so COALESCE(A, B) stays
    // one item.
    for (qsizetype i = order + 2; i <= words.size(); ++i) {
        if (i == words.size() || words[i].first == QLatin1String(",")) {
            const qsizetype to = i == words.size() ? sql.size() : words[i].second;
            QString item = sql.mid(from, to - from).trimmed();
            if (item.isEmpty())
                return QString();
            const QString upper = item.toUpper();
            // An item without a direction runs upwards, so it falls to the last branch and gets
            // DESC.
            if (upper.endsWith(QLatin1String(" DESC")) || upper.endsWith(QLatin1String(" DESCENDING")))
                item = item.left(item.lastIndexOf(QLatin1Char(' '))) + QStringLiteral(" ASC");
            else if (upper.endsWith(QLatin1String(" ASC")) || upper.endsWith(QLatin1String(" ASCENDING")))
                item = item.left(item.lastIndexOf(QLatin1Char(' '))) + QStringLiteral(" DESC");
            else
                item += QStringLiteral(" DESC");
            items << item;
            from = to + 1;
        }
    }
    return sql.left(start) + QLatin1Char(' ') + items.join(QStringLiteral(", "));
}

// Narrows the text to rows whose column contains all the words. For the words BOIS and CLAIR on
// column NAME of a table with alias C, it adds (C.NAME CONTAINING 'BOIS') AND (C.NAME CONTAINING
// 'CLAIR'). Returns an empty string for a text that cannot take it; nothing in the object changes,
// so it can be used as a trial.
QString TSQLQuery::withWordsCondition(const QString &parsed) const
{
    const QString sql = statementText(parsed);
    const QList<QPair<QString, qsizetype>> words = topLevelWords(sql);
    if (words.isEmpty() || words[0].first != QLatin1String("SELECT") || sql.contains(QStringLiteral("--")))
        return QString();
    qsizetype from = -1, where = -1, order = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i].first;
        // With these the rows are grouped, merged or limited, and a condition put into the WHERE
        // would change which rows they work on, or would stand in the wrong place.
        if (w == QLatin1String("UNION") || w == QLatin1String("GROUP") || w == QLatin1String("HAVING") ||
            w == QLatin1String("PLAN") || w == QLatin1String("ROWS") || w == QLatin1String("FIRST") ||
            w == QLatin1String("SKIP") || w == QLatin1String("OFFSET") || w == QLatin1String("FETCH") ||
            w == QLatin1String("FOR") || w == QLatin1String("WITH") || w == QLatin1String("DISTINCT"))
            return QString();
        if (w == QLatin1String("FROM") && from < 0)
            from = i;
        else if (w == QLatin1String("WHERE") && from >= 0 && where < 0)
            where = i;
        else if (w == QLatin1String("ORDER") && i + 1 < words.size() &&
                 words[i + 1].first == QLatin1String("BY"))
            order = i;
    }
    // FROM must be followed by a word: a subquery or a quoted name there leaves none of its own.
    // An ORDER BY ahead of the WHERE is not the shape this handles.
    if (from < 0 || from + 1 >= words.size() || (where >= 0 && order >= 0 && order < where))
        return QString();
    // The first table, by its alias when it has one.
    const QString table = words[from + 1].first;
    // The condition is on a column of the source table, so the first table in FROM has to be that
    // one.
    if (table.contains(QLatin1Char('.')) || table != sourceTableName())
        return QString();
    QString name = table;
    qsizetype a = from + 2;
    if (a < words.size() && words[a].first == QLatin1String("AS"))
        ++a;
    // Words that may follow a table without being its alias. Once a table has an alias, Firebird
    // requires the alias in place of the table's name.
    static const QStringList NotAliases = {
        QStringLiteral("WHERE"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"),
        QStringLiteral("INNER"), QStringLiteral("JOIN"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
        QStringLiteral("ORDER"), QStringLiteral(",")};
    if (a < words.size() && !NotAliases.contains(words[a].first))
        name = words[a].first;
    QStringList conditions;
    // Set when a word is longer than the column: no row can match, and a false condition gives an
    // empty list without sending the word.
    if (m_wordsNone)
        conditions << QStringLiteral("(1=0)");
    else
        for (const QString &word : m_words)
            conditions << QStringLiteral("(%1.%2 CONTAINING '%3')")
                              .arg(name, m_wordsField,
                                   QString(word).replace(QLatin1Char('\''), QStringLiteral("''")));
    const QString condition = conditions.join(QStringLiteral(" AND "));
    // The condition goes before the ORDER BY, or at the end when there is none.
    const qsizetype end = order >= 0 ? words[order].second : sql.size();
    if (where < 0)
        return sql.left(end) + QStringLiteral("\nWHERE ") + condition + QLatin1Char('\n') + sql.mid(end);
    // Past the word WHERE, five characters long. The text's own condition is put in parentheses,
    // because AND binds tighter than OR: "A = 1 OR B = 2" must become "(A = 1 OR B = 2) AND ...",
    // else rows with A = 1 would escape the words.
    const qsizetype own = words[where].second + 5;
    return sql.left(own) + QStringLiteral(" (") + sql.mid(own, end - own).trimmed() +
           QStringLiteral(")\nAND ") + condition + QLatin1Char('\n') + sql.mid(end);
}

namespace
{
// The place of `column` (upper case) among the columns described when it is the first table's
// own, else -1.
qsizetype ownColumn(const QList<TFieldDef> &defs, const QVector<QString> &origins, const QString &table,
                    const QString &column)
{
    // Finds the first column of that name, then checks where it comes from. If the first one
    // belongs to a joined table the answer is -1, even when the source table has a column of the
    // same name further on, which describe() has renamed.
    const qsizetype at = std::find_if(defs.cbegin(), defs.cend(),
                                      [&column](const TFieldDef &d) {
                                          return d.Name.compare(column, Qt::CaseInsensitive) == 0;
                                      }) -
                         defs.cbegin();
    return at < defs.size() && origins.value(at) == table + QLatin1Char('.') + column ? at : -1;
}
} // namespace

// Sets, replaces or, with no words, removes the condition. False means that it cannot be applied
// and the former condition still holds. `changed` tells whether the text was rebuilt, in which
// case the list has been closed and must be reopened.
bool TSQLQuery::setWordsCondition(const QString &field, const QStringList &words, bool *changed)
{
    if (changed)
        *changed = false;
    const QString column = field.trimmed().toUpper();
    if (words.isEmpty()) {
        if (m_words.isEmpty())
            return true;
        m_words.clear();
        m_wordsField.clear();
        m_wordsNone = false;
        if (changed)
            *changed = true;
        setSQL(m_sql);
        return true;
    }
    // The column goes into the statement unquoted, so anything but a plain identifier is refused.
    static const QRegularExpression Identifier(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (!Identifier.match(column).hasMatch())
        return false;
    // The column must be the first table's, as the rows were described.
    const qsizetype at = ownColumn(m_defs, m_origins, sourceTableName(), column);
    if (at < 0)
        return false;
    if (column == m_wordsField && words == m_words)
        return true;
    // withWordsCondition() reads the members, so the new values are put in place for the trial and
    // the old ones restored if it fails.
    const QString before = m_wordsField;
    const QStringList beforeWords = m_words;
    const bool beforeNone = m_wordsNone;
    m_wordsField = column;
    m_words = words;
    // Such a word would only lengthen the statement past what the server takes.
    const int size = m_defs[at].Size;
    // A column of 10 characters cannot contain a word of 12. A size of 0 means that the length is
    // unknown, and the words are then sent as they are.
    m_wordsNone = size > 0 && std::any_of(words.cbegin(), words.cend(),
                                          [size](const QString &w) { return w.size() > size; });
    // The trial runs on the text without the present condition, with no list of names so that
    // m_paramOrder is left alone.
    const QString plain = m_paramCheck ? ParseSqlParams(m_sql, nullptr) : m_sql;
    if (withWordsCondition(plain).isEmpty()) {
        m_wordsField = before;
        m_words = beforeWords;
        m_wordsNone = beforeNone;
        return false;
    }
    if (changed)
        *changed = true;
    setSQL(m_sql);
    return true;
}

namespace
{

// The columns of a statement's top-level ORDER BY, by name without their table's alias, each
// with whether it runs downwards, and where the list of them begins; empty when the text has
// none or orders by anything else (an expression, a column's number, nulls or a collation).
QList<QPair<QString, bool>> plainOrder(const QString &sql, qsizetype *listAt = nullptr,
                                       QString *qualifier = nullptr)
{
    // Works in two passes: the words give the columns and directions, then the raw text is checked
    // for anything the words did not show.
    const QList<QPair<QString, qsizetype>> words = topLevelWords(sql);
    qsizetype order = -1;
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i].first == QLatin1String("ORDER") && words[i + 1].first == QLatin1String("BY"))
            order = i;
    if (order < 0)
        return {};
    QList<QPair<QString, bool>> columns;
    QStringList item;
    for (qsizetype i = order + 2; i <= words.size(); ++i) {
        if (i < words.size() && words[i].first != QLatin1String(",")) {
            item << words[i].first;
            continue;
        }
        bool down = false;
        // An item is a name, or a name and a direction. A second word that is no direction, such
        // as COLLATE or NULLS, rules the order out.
        if (item.size() == 2 && (item[1] == QLatin1String("DESC") || item[1] == QLatin1String("DESCENDING")))
            down = true;
        else if (item.size() == 2 && item[1] != QLatin1String("ASC") && item[1] != QLatin1String("ASCENDING"))
            return {};
        // "ORDER BY 2" ends here: a number leaves no word, so the item is empty.
        if (item.isEmpty() || item.size() > 2)
            return {};
        const qsizetype dot = item[0].lastIndexOf(QLatin1Char('.'));
        QString name = item[0].mid(dot + 1);
        if (name.isEmpty() || name.at(0).isDigit())
            return {};
        // Takes the alias and its dot from the first item, in the case in which the text writes
        // them: "c." for c.NAME, nothing for NAME.
        if (qualifier && columns.isEmpty())
            *qualifier = sql.mid(words[order + 2].second, dot + 1);
        columns.append({name, down});
        item.clear();
    }
    // Words the scan does not see (a number, an expression's operator) would make the item
    // look plainer than it is: the text between the commas must be the words alone.
    const qsizetype start = words[order + 1].second + 2;
    // Removes names, commas and spaces; something left over means more than plain columns.
    // UPPER(NAME) gives the single word UPPER above, but leaves "()" here and is refused.
    QString rest = sql.mid(start);
    rest.remove(QRegularExpression(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$.]*|,|\\s")));
    if (!rest.isEmpty())
        return {};
    if (listAt)
        *listAt = start;
    return columns;
}

} // namespace

// The order now in force, so columns chosen through setOrderColumns() show here too. An empty list
// means no order or one that is not made of plain columns.
QList<QPair<QString, bool>> TSQLQuery::OwnOrderColumns() const
{
    // Asked at each post of a list that keeps its rows in their order: the text is read once.
    if (m_ownOrderOf != m_parsedSql || m_ownOrderOf.isNull()) {
        m_ownOrder = plainOrder(statementText(m_parsedSql));
        m_ownOrderOf = m_parsedSql;
    }
    return m_ownOrder;
}

// Replaces the whole ORDER BY list by the chosen columns, upwards, each with the qualifier of the
// first original one: "ORDER BY C.NAME" with CITY and CODE becomes "ORDER BY C.CITY, C.CODE".
// Cutting the text at the list loses nothing else, since plainOrder() accepts a text only when the
// list is its end.
QString TSQLQuery::withOrderColumns(const QString &parsed) const
{
    const QString sql = statementText(parsed);
    qsizetype listAt = -1;
    QString qualifier;
    if (m_orderColumns.isEmpty() || plainOrder(sql, &listAt, &qualifier).isEmpty())
        return QString();
    QStringList items;
    for (const QString &column : m_orderColumns)
        items << qualifier + column;
    return sql.left(listAt) + QLatin1Char(' ') + items.join(QStringLiteral(", "));
}

// Orders the list by the given columns; an empty list goes back to the text's own order. False
// leaves the present order in place. As with the words condition, `changed` means that the list
// was closed for the new text.
bool TSQLQuery::setOrderColumns(const QStringList &columns, bool *changed)
{
    if (changed)
        *changed = false;
    static const QRegularExpression Identifier(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    QStringList wanted;
    for (const QString &c : columns) {
        wanted << c.trimmed().toUpper();
        if (!Identifier.match(wanted.last()).hasMatch())
            return false;
    }
    // Judged on the original text, not on m_parsedSql, which may already carry an earlier choice.
    const QString plain = m_paramCheck ? ParseSqlParams(m_sql, nullptr) : m_sql;
    const QList<QPair<QString, bool>> own = plainOrder(statementText(plain));
    if (own.isEmpty())
        return false;
    // The text's own order gives the wanted one when, past columns of its own that the wanted
    // order does not name, it runs upwards through the wanted columns (as far as it goes).
    bool ownOrder = wanted.isEmpty();
    // With the text's order NAME and the columns NAME, CITY wanted, the comparison stops after
    // NAME and the text's order is kept. With CODE, NAME and only NAME wanted, CODE is passed over
    // and NAME then matches. With NAME DESC and NAME wanted, the direction differs and the order
    // is replaced.
    for (qsizetype skip = 0; !ownOrder && skip < own.size(); ++skip) {
        bool same = true;
        for (qsizetype i = 0; same && skip + i < own.size() && i < wanted.size(); ++i)
            same = !own[skip + i].second && own[skip + i].first == wanted[i];
        if (same) {
            ownOrder = true;
            break;
        }
        // A wanted column is not passed over: the rows would be ordered by it first.
        if (wanted.contains(own[skip].first))
            break;
    }
    // An empty choice means that the text's order serves, so the statement stays as its author
    // wrote it.
    if (ownOrder)
        wanted.clear();
    // Each column must be the first table's, as the rows were described.
    for (const QString &column : std::as_const(wanted))
        if (ownColumn(m_defs, m_origins, sourceTableName(), column) < 0)
            return false;
    if (wanted == m_orderColumns)
        return true;
    m_orderColumns = wanted;
    if (changed)
        *changed = true;
    setSQL(m_sql);
    return true;
}

// Tells by comparison: unorderedSql() returns the same text when it finds no top-level ORDER BY to
// remove.
bool TSQLQuery::HasOwnOrder() const
{
    return unorderedSql() != statementText(m_parsedSql);
}

// The text up to its last top-level ORDER BY, used for counting, where sorting would be wasted
// work. What follows the ORDER BY goes too; the counts are asked for texts that reversedOrderSql()
// accepts, and those have no row limit there to lose.
QString TSQLQuery::unorderedSql() const
{
    QString sql = statementText(m_parsedSql);
    const QList<QPair<QString, qsizetype>> words = topLevelWords(sql);
    for (qsizetype i = words.size() - 2; i >= 0; --i)
        if (words[i].first == QLatin1String("ORDER") && words[i + 1].first == QLatin1String("BY"))
            return sql.left(words[i].second);
    return sql;
}

// The text when a ROWS clause may be put after it, else empty. A statement that limits its own
// rows or locks them cannot take a second limit, and one that does not start with SELECT or WITH
// gives no list to cut. Callers add the clause on a new line, so that a comment ending the text
// does not swallow it.
QString TSQLQuery::windowSql() const
{
    const QString sql = statementText(m_parsedSql);
    const QList<QPair<QString, qsizetype>> words = topLevelWords(sql);
    if (words.isEmpty() ||
        (words[0].first != QLatin1String("SELECT") && words[0].first != QLatin1String("WITH")))
        return QString();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &w = words[i].first;
        if (w == QLatin1String("ROWS") || w == QLatin1String("FIRST") || w == QLatin1String("SKIP") ||
            w == QLatin1String("OFFSET") || w == QLatin1String("FETCH") || w == QLatin1String("FOR") ||
            w == QLatin1String("LOCK"))
            return QString();
    }
    return sql;
}

// Builds the statement that counts the list and the values for its markers, in order. The line
// breaks around the inner text keep a comment at its end from hiding the closing parenthesis.
QString TSQLQuery::countSql(QVariantList &values) const
{
    QStringList names;
    QString sql;
    // The cheaper count knows nothing of the words condition: the text itself is counted then.
    if (m_countSql.isEmpty() || !m_words.isEmpty()) {
        sql = QStringLiteral("SELECT COUNT(*) FROM (\n") + unorderedSql() + QStringLiteral("\n) T_");
        names = m_paramOrder;
    } else {
        sql = ParseSqlParams(m_countSql, &names);
    }
    values.clear();
    for (const QString &n : std::as_const(names)) {
        // A separate count text may name a parameter that the query lacks; it is then bound as
        // null rather than refused.
        const TParam *p = m_params.FindParam(n);
        values << (p ? p->Value() : QVariant());
    }
    return sql;
}

// Starts the count on another connection, at most once per opening: m_counting stays true after
// the count has come, until InternalClose() clears it. It is not started when there is nothing
// left to read or when the order cannot be reversed, since no jump to the end would use it.
void TSQLQuery::AnticipateLast()
{
    if (m_counting || !cursorOpen() || IsFetchComplete() || m_packetRecords < 0 ||
        reversedOrderSql().isEmpty())
        return;
    m_counting = true;
    QVariantList values;
    const QString sql = countSql(values);
    m_count = SideCounts::Count(m_connectionName, sql, values);
    // An end read before the count is placed as soon as the count comes. The watcher goes
    // with this query: a count that ends after the list is gone reaches nobody.
    const quint64 mine = ++m_countSerial;
    auto *watch = new QFutureWatcher<int>(this);
    // The serial is captured by value: if the list is closed and reopened meanwhile, the number no
    // longer matches and the late count is ignored.
    connect(watch, &QFutureWatcher<int>::finished, this, [this, watch, mine] {
        watch->deleteLater();
        placeCountLater(mine);
    });
    // Set after the signal is connected, so that a count already finished is not missed.
    watch->setFuture(m_count);
}

namespace
{
// Asks a query to place the rows read from its end by the count numbered `serial`.
class PlaceCountEvent : public QEvent
{
public:
    static QEvent::Type kind()
    {
        // Registered once with Qt, which gives a number that no other event type of the program
        // uses.
        static const int k = QEvent::registerEventType();
        return QEvent::Type(k);
    }
    explicit PlaceCountEvent(quint64 serial) : QEvent(kind()), Serial(serial) {}
    quint64 Serial;
};
} // namespace

// Whether the places for the rows between the two ends are still being made, starting the work if
// needed. False means either that there is nothing to make (old serial, no gap, count failed or
// not longer than the rows held) or that they are ready. When the work ends it calls
// placeCountLater() again, which this time goes on to post the event. The finished test comes
// before result(), which would otherwise wait.
bool TSQLQuery::makingPlaces(quint64 serial)
{
    if (serial != m_countSerial || m_gapAt < 0 || !m_counting || !m_count.isFinished() ||
        m_count.result() <= int(rows().size()))
        return false;
    // Already started for this count: only its state is asked, so repeated calls do not launch it
    // twice.
    if (m_placesSerial == serial)
        return !m_places.isFinished();
    dropPlaces();
    m_placesSerial = serial;
    const int total = m_count.result();
    // The pool's thread receives the total alone and touches nothing of this object, which may be
    // closed or destroyed meanwhile.
    m_places = QtConcurrent::run([total] { return makePlaces(total); });
    auto *watch = new QFutureWatcher<std::shared_ptr<Places>>(this);
    connect(watch, &QFutureWatcherBase::finished, this, [this, watch, serial] {
        watch->deleteLater();
        if (serial == m_placesSerial)
            placeCountLater(serial);
    });
    watch->setFuture(m_places);
    return true;
}

// First step once a count is known: has the places made in the background, then posts the event
// that puts them into the list.
void TSQLQuery::placeCountLater(quint64 serial)
{
    if (makingPlaces(serial))
        return; // placed once they are made
    // Placing the rows of a long list takes the program a while: after whatever waits in
    // the queue, the screen of the end painted first among them (lower than a paint's own
    // priority).
    QCoreApplication::postEvent(this, new PlaceCountEvent(serial), Qt::LowEventPriority - 1);
}

// Ends the path AnticipateLast(), placeCountLater(), posted event; events of other kinds go to the
// base class.
void TSQLQuery::customEvent(QEvent *e)
{
    if (e->type() == PlaceCountEvent::kind())
        countArrived(static_cast<PlaceCountEvent *>(e)->Serial);
    else
        TDataSet::customEvent(e);
}

// Closes the gap on behalf of nobody in particular, so it gives way when the moment is wrong: an
// old serial, a gap already closed, an edit in progress or controls disabled. Nothing is lost, as
// Settled() or the next reading takes it up again.
void TSQLQuery::countArrived(quint64 serial)
{
    if (serial != m_countSerial || m_gapAt < 0 || State() != dsBrowse || ControlsDisabled())
        return; // placed once the rows may move again (Settled), or when needed before
    // A count come before its end was read: its places are made first.
    if (makingPlaces(serial))
        return;
    try {
        InternalCloseGap();
    } catch (const std::exception &) {
        return; // the reading that needs the rows says why
    }
    // True only while listeners handle this one event, and put back even if one of them throws.
    const QScopedValueRollback placing(m_rowsOnlyPlaced, true);
    DataEvent(deDataSetChange);
}

void TSQLQuery::Settled()
{
    // A count that came while the rows could not move has been waiting since.
    if (m_gapAt < 0 || !m_counting || !m_count.isFinished())
        return;
    placeCountLater(m_countSerial);
}

// One row in the layout of the fields, straight from a live statement. Columns without a field are
// left out; slots without a column stay invalid.
QVector<QVariant> TSQLQuery::convertRow(const QSqlQuery &q) const
{
    const int cols = int(m_defs.size());
    QVector<QVariant> v(slotCount());
    for (int c = 0; c < cols; ++c) {
        const int s = m_bindSlots.value(c, -1);
        if (s < 0)
            continue;
        v[s] = valueOf(q, c);
    }
    return v;
}

// Reading every column through here makes two readings of an unchanged row compare equal, which
// the search for known rows relies on. With a factor of 100, 12.3399999 becomes round(1233.99999)
// / 100 = 12.34. Nulls are passed through untouched.
QVariant TSQLQuery::valueOf(const QSqlQuery &q, int c) const
{
    QVariant x = q.value(c);
    if (m_convert[c] && !x.isNull()) {
        if (m_convert[c] == 1)
            x = QString::fromUtf8(x.toByteArray());
        else
            x = std::round(x.toDouble() * m_scaleFactor[c]) / m_scaleFactor[c];
    }
    return x;
}

// One row in the order of the statement's columns. The vector is resized and overwritten, so
// callers use one buffer for many rows and copy what they keep.
void TSQLQuery::rawRow(const QSqlQuery &q, QVector<QVariant> &values) const
{
    const int cols = int(m_defs.size());
    values.resize(cols);
    for (int c = 0; c < cols; ++c)
        values[c] = valueOf(q, c);
}

// Prepares, binds the query's own parameters and runs. Usable only for texts whose markers are
// exactly those of m_paramOrder, such as the windowed and reversed forms.
void TSQLQuery::runSelect(QSqlQuery &q, const QString &sql) const
{
    q.setForwardOnly(true);
    if (!Statements::Prepare(q, sql))
        RaiseSqlError(q.lastError());
    for (const QString &n : std::as_const(m_paramOrder))
        q.addBindValue(m_params.ParamByName(n)->Value());
    if (!Statements::Exec(q))
        RaiseSqlError(q.lastError());
}

// Runs a part of the list and puts its rows into places that exist already; place(n) gives the
// index for the n-th row received. An index outside the list stops the reading.
int TSQLQuery::readInto(const QString &sql, const std::function<int(int n)> &place)
{
    QSqlQuery q(Connection());
    runSelect(q, sql);
    int n = 0;
    const bool read = Statements::Fetch(q, [&] {
        const int r = place(n++);
        if (r < 0 || r >= int(rows().size()))
            return false;
        Row &row = rows()[size_t(r)];
        // A row already read is left alone, since it may have been edited since; m_unreadRows
        // counts down only for places really filled.
        if (row.unread) {
            row.v = convertRow(q);
            row.unread = false;
            --m_unreadRows;
        }
        return true;
    });
    if (!read)
        RaiseSqlError(q.lastError());
    if (m_nextPlace >= 0 && m_unreadRows == 0) {
        // Every place is read: the reading in order has nothing left to give.
        endCursor();
        setFetchComplete(true);
    }
    return n;
}

// Jumps to the end without reading what lies between. True means that the last rows are in the
// list, with a gap or unread places before them. False means that nothing was done here and the
// end has to be reached by reading in order.
bool TSQLQuery::InternalLast()
{
    // Only a plain on-demand read in a known order: the rows kept as places are the rows
    // the reading in order would give there.
    if (m_unreadRows > 0 || m_gapAt >= 0)
        return true; // the end is read already: places are kept for the rows between
    if (!cursorOpen() || Filtered() || OnFilterRecord || !IndexFieldNames().isEmpty() ||
        !IndexName().isEmpty() || State() != dsBrowse || m_packetRecords < 0)
        return false;
    const QString reversed = reversedOrderSql();
    if (reversed.isEmpty())
        return false;
    const int read = int(rows().size());
    // Rows read from the end: a packet, but no fewer than 100.
    const int tail = qMax(100, m_packetRecords);
    // Counted aside since a grid showed the list, else from now on. Counting a long list
    // takes the server longer than reading its end: the end is not kept waiting for it.
    AnticipateLast();
    if (!m_counting)
        return false;
    // (A count aside that failed is made again when the rows are needed.)
    if (!m_wrote) {
        const bool counted = m_count.isFinished() && m_count.result() >= 0;
        // A jump that would save little is not worth a gap: with 100 rows read, a tail of 100 and
        // a count of 250, the 150 left are within 200 and are read in order.
        if (counted && m_count.result() - read <= 2 * tail)
            return false;
        // Even counted, the end is shown first: a place for each of a million rows takes
        // longer than the screen may. The count places them once the screen is painted.
        if (!readEndBeforeCount(reversed, tail))
            return false;
        if (counted)
            placeCountLater(m_countSerial);
        return true;
    }
    // Rows written through this list since it opened: the end waits for the count.
    const int total = m_count.result();
    if (total < 0)
        return false;
    if (total - read <= 2 * tail)
        return false;
    // A place for every row not read yet, then the last rows read from the end. The places
    // are written in one pass: a million of them are most of the time of the jump.
    Row place;
    // With 100 rows read out of 1000, the list grows to 1000 rows, the view gets the entries 100
    // to 999, 900 places are unread and reading in order will go on at 100.
    place.unread = true;
    reserveRows(size_t(total));
    rows().resize(size_t(total), place);
    const qsizetype shown = view().size();
    view().resize(shown + (total - read));
    std::iota(view().begin() + shown, view().end(), read);
    // Set before readInto(), which counts it down as it fills the places.
    m_unreadRows = total - read;
    m_nextPlace = read;
    // The first row received is the last of the list: for a total of 1000, n = 0 goes to index 999
    // and n = 99 to 900.
    readInto(reversed + QStringLiteral(" ROWS %1").arg(tail), [total](int n) { return total - 1 - n; });
    return true;
}

// Runs a text to its end and returns its rows in the order received. The statement is gone when it
// returns.
std::vector<QVector<QVariant>> TSQLQuery::readRaw(const QString &sql) const
{
    std::vector<QVector<QVariant>> got;
    QSqlQuery q(Connection());
    runSelect(q, sql);
    QVector<QVariant> raw;
    if (!Statements::Fetch(q, [&] {
            rawRow(q, raw);
            got.push_back(raw);
            return true;
        }))
        RaiseSqlError(q.lastError());
    return got;
}

// Rows numbered from the end, the last one being 1, and given in that backward order. Bounds below
// 1 are raised to 1. False when the order cannot be reversed or when the columns have not been
// described yet.
bool TSQLQuery::readFromEnd(int from, int to, std::vector<QVector<QVariant>> &raw) const
{
    const QString reversed = reversedOrderSql();
    if (reversed.isEmpty() || m_defs.isEmpty())
        return false;
    raw = readRaw(reversed + QStringLiteral(" ROWS %1 TO %2").arg(qMax(1, from)).arg(qMax(1, to)));
    return true;
}

// Whether a piece read from the end meets what was read in order: the last row read in order is
// looked for by comparing whole rows. With no such row known the answer is yes, so that callers do
// not leave a gap whose start they cannot check.
bool TSQLQuery::reachesRowsInOrder(const std::vector<QVector<QVariant>> &raw) const
{
    return m_tail.empty() || std::find(raw.begin(), raw.end(), m_tail.back()) != raw.end();
}

// Shows the end before the length is known. With 100 rows read and a tail of 100, the list then
// holds 200 rows: 0 to 99 from the start, 100 to 199 from the end, and m_gapAt = 100 marks where
// an unknown number is missing.
bool TSQLQuery::readEndBeforeCount(const QString &reversed, int tail)
{
    const std::vector<QVector<QVariant>> end = readRaw(reversed + QStringLiteral(" ROWS %1").arg(tail));
    // A short list, or an end that reaches the last row read in order: what is left is
    // read in order.
    if (int(end.size()) < tail || reachesRowsInOrder(end))
        return false;
    m_gapAt = int(rows().size());
    // The rows came backwards, so the last one received is the first after the gap.
    // InternalReadBeforeGap() checks against it.
    m_gapEdge = end.back();
    for (auto it = end.rbegin(); it != end.rend(); ++it)
        appendRow(convertRaw(*it));
    return true;
}

// Scrolling up from the end while the length is still unknown: reads one more packet just before
// the gap's lower edge. False sends the caller to the slower way, through the length.
bool TSQLQuery::InternalReadBeforeGap(int count)
{
    // A page or so; further up, and after writes of this list, the length places the rows.
    const int packet = qMax(100, m_packetRecords);
    if (m_gapAt < 0 || count > packet || m_wrote || m_gapEdge.isEmpty())
        return false;
    const QString reversed = reversedOrderSql();
    if (reversed.isEmpty())
        return false;
    // The rows of the end from its first one read, which must come back first: rows written
    // or deleted meanwhile by another workstation would otherwise shift what comes before.
    const int fromEnd = int(rows().size()) - m_gapAt;
    std::vector<QVector<QVariant>> more =
        readRaw(reversed + QStringLiteral(" ROWS %1 TO %2").arg(fromEnd).arg(fromEnd + packet));
    // Fewer rows than asked means that the start of the list is near, a different first row that
    // the end has moved, and a known row that the two readings meet. In these cases the new rows
    // cannot simply be put in front.
    if (int(more.size()) <= packet || more.front() != m_gapEdge || reachesRowsInOrder(more))
        return false;
    m_gapEdge = more.back();
    std::vector<QVector<QVariant>> values;
    values.reserve(more.size() - 1);
    // Walks backwards to restore the list's order and stops before the first element, the edge,
    // which the list already holds.
    for (auto it = more.rbegin(); it + 1 != more.rend(); ++it)
        values.push_back(convertRaw(*it));
    placeBeforeGap(std::move(values));
    return true;
}

// Replaces the gap of unknown size by a known number of unread places, after which a row's index
// is its place in the whole list. Waits for the count if it is still running, and makes it here if
// it failed.
void TSQLQuery::InternalCloseGap()
{
    if (m_gapAt < 0)
        return;
    int total = m_counting ? m_count.result() : -1;
    if (total < 0) {
        // Not counted aside (no second connection): counted here, where a refusal reaches
        // whoever needs the rows.
        QVariantList values;
        const QString sql = countSql(values);
        QSqlQuery q(Connection());
        q.setForwardOnly(true);
        if (!Statements::Prepare(q, sql))
            RaiseSqlError(q.lastError());
        for (const QVariant &v : std::as_const(values))
            q.addBindValue(v);
        if (!Statements::Exec(q) || !Statements::Next(q))
            RaiseSqlError(q.lastError());
        total = q.value(0).toInt();
    }
    const int at = m_gapAt;
    // With 100 rows before the gap, 100 after and a total of 1000, 800 are missing; they take the
    // indexes 100 to 899 and reading in order goes on at 100.
    const int missing = total - int(rows().size());
    std::shared_ptr<Places> made;
    // Places made in the background are used only if they were made for this very count; otherwise
    // a null pointer is passed on.
    if (m_placesSerial == m_countSerial && m_places.isFinished() && m_places.resultCount() > 0)
        made = m_places.result();
    // Comes after `made` has taken its share of them, which keeps them alive for closeGap().
    dropPlaces();
    closeGap(missing, made.get());
    // What is left of them (the places the rows read took, or all when the list's length
    // changed) is freed away from the operator's keys too.
    if (made)
        QThreadPool::globalInstance()->start([made = std::move(made)]() mutable { made.reset(); });
    if (missing > 0) {
        m_nextPlace = at;
    } else {
        // Rows deleted since by another workstation: the ends meet.
        endCursor();
        setFetchComplete(true);
    }
}

// Fills the unread places around a row that is about to be shown. It has nothing to do without
// unread places.
void TSQLQuery::InternalReadRows(int first, int count)
{
    if (m_unreadRows <= 0 || first < 0)
        return;
    // A screenful or two around the row, from whichever end of the result is nearer.
    const int total = int(rows().size());
    const int window = qMax(200, m_packetRecords);
    // For row 850 of 1000, 20 rows shown and a window of 200, the range is 760 to 960, the end
    // excluded. The last line pulls the start back when the range hits the end: from row 995 it
    // becomes 800 to 1000.
    int a = qMax(0, first + count / 2 - window / 2);
    int b = qMin(total, a + window);
    a = qMax(0, b - window);
    const QString reversed = reversedOrderSql();
    // For 760 to 960 only 40 rows lie after the range against 760 before it, so it is read
    // backwards as ROWS 41 TO 240; the first row received goes to index 959. The server has to
    // pass over the rows before the range, which makes the nearer end the quicker one.
    if (total - b < a && !reversed.isEmpty()) {
        // Rows total-b+1 .. total-a counted from the end.
        readInto(reversed + QStringLiteral(" ROWS %1 TO %2").arg(total - b + 1).arg(total - a),
                 [b](int n) { return b - 1 - n; });
    } else {
        QString sql = m_parsedSql.trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        // ROWS counts from 1 and includes both bounds, while a and b count from 0 and exclude b.
        readInto(sql + QStringLiteral(" ROWS %1 TO %2").arg(a + 1).arg(b), [a](int n) { return a + n; });
    }
}

// Reads on in order, up to `count` rows or to the end when negative. With unread places it fills
// them and returns 0, since the list grows by nothing; otherwise it appends and returns the number
// added.
int TSQLQuery::InternalFetch(int count)
{
    // Rows read in order go before the end already read: its place first.
    if (m_gapAt >= 0)
        InternalCloseGap();
    if (!cursorOpen()) {
        setFetchComplete(true);
        return 0;
    }
    if (m_nextPlace >= 0 && m_unreadRows == 0) {
        endCursor();
        setFetchComplete(true);
        return 0;
    }
    QVector<QVariant> raw;
    if (m_unreadRows > 0) {
        // Places are kept: the reading in order fills them and stops at the rows read from
        // the end.
        int filled = 0;
        while ((count < 0 || filled < count) && m_unreadRows > 0 && m_nextPlace < int(rows().size())) {
            if (!nextRaw(raw, count))
                break;
            // The place advances for each row received, even one read earlier by another way, so
            // that the reading and the index stay in step.
            Row &row = rows()[size_t(m_nextPlace++)];
            if (row.unread) {
                row.v = convertRaw(raw);
                row.unread = false;
                --m_unreadRows;
            }
            ++filled;
        }
        if (m_unreadRows == 0 || !cursorOpen() || m_nextPlace >= int(rows().size())) {
            endCursor();
            // Rows gone since the count (another workstation deleted them) leave no place.
            if (m_unreadRows > 0) {
                for (Row &r : rows())
                    if (r.unread) {
                        r.unread = false;
                        r.dead = true;
                    }
                m_unreadRows = 0;
                // The rows just marked dead must leave the view; the current row is handed over so
                // that the cursor can stay on it.
                rebuildView(rowIndexOfCurrent());
            }
            setFetchComplete(true);
        }
        return 0;
    }
    int added = 0;
    while (count < 0 || added < count) {
        bool more;
        // A failed reading is ended and marked complete, so that later calls do not go on after
        // missing rows. The rows read so far stay in the list.
        try {
            more = nextRaw(raw, count < 0 ? -1 : count - added);
        } catch (...) {
            endCursor();
            setFetchComplete(true);
            throw;
        }
        if (!more) {
            setFetchComplete(true);
            break;
        }
        QVector<QVariant> v = convertRaw(raw);
        // A row inserted through this list is already in it, and the reading in order may come to
        // it too. The check is made only after a write, since it goes through the rows held.
        if (m_wrote && isKeptRow(v))
            continue;
        appendRow(std::move(v));
        ++added;
    }
    return added;
}

// Forgets the reading but not the rows. Its members have to be reset together: readWindow() works
// out its next range from m_served and m_tail, and m_nextPlace = -1 says that no places are being
// filled.
void TSQLQuery::endCursor()
{
    m_query.reset();
    m_nextPlace = -1;
    m_ahead.clear();
    m_tail.clear();
    m_served = 0;
    m_pending = false;
}

// Brings the next part of the result into m_ahead. Each window is a statement of its own, so other
// workstations may insert or delete rows between two of them. To find its place again, a window
// starts with up to 16 rows already known and looks for the last of them. Raises on failure.
void TSQLQuery::readWindow(int count)
{
    // The first window comes from the statement that described the list.
    std::vector<QVector<QVariant>> got;
    qint64 from = 0, asked = -1;
    qsizetype overlap = 0;
    const auto take = [&](QSqlQuery &q) {
        QVector<QVariant> raw;
        const bool read = Statements::Fetch(q, [&] {
            rawRow(q, raw);
            got.push_back(raw);
            return true;
        });
        if (!read)
            RaiseSqlError(q.lastError());
    };
    if (m_query) {
        // -1 stands for a text run whole: nothing can follow it.
        asked = m_windowSql.isEmpty() ? -1 : m_window;
        take(*m_query);
        m_query.reset(); // ends the read transaction
    } else {
        // With 100 rows served, 16 of them remembered and a window of 100, this asks for 116 rows
        // from offset 84: ROWS 85 TO 200.
        overlap = qsizetype(qMin<qint64>(m_served, qint64(m_tail.size())));
        from = m_served - overlap;
        asked = count < 0 ? -1 : overlap + qMax(count, m_window);
        const QString sql =
            m_windowSql + QStringLiteral("\nROWS %1 TO %2")
                              .arg(from + 1)
                              .arg(asked < 0 ? qint64(std::numeric_limits<int>::max()) : from + asked);
        QSqlQuery q(Connection());
        runSelect(q, sql);
        take(q);
        // Windows double, so that a long list takes few statements while a short look costs
        // little. The cap keeps the next doubling within an int.
        m_window = int(qMin<qint64>(qint64(m_window) * 2, std::numeric_limits<int>::max() / 4));
    }
    // A window that came back full may have more behind it; a short one was the last.
    m_pending = asked >= 0 && qint64(got.size()) >= asked;
    m_served = from + qint64(got.size());
    // Where the last row read before is now: the rows after it are new. Several rows alike
    // are told apart by their expected place.
    qsizetype start = qMin(overlap, qsizetype(got.size()));
    bool found = false;
    // Starts with the latest remembered row and goes back to earlier ones only if it has vanished.
    // If one row before it was deleted meanwhile, the last row, expected at 15, is found at 14,
    // and the new rows start at 15 instead of 16: without this, one would be skipped.
    for (qsizetype t = qsizetype(m_tail.size()) - 1; t >= 0 && overlap > 0 && !found; --t) {
        const qsizetype expected = overlap - (qsizetype(m_tail.size()) - t);
        qsizetype best = -1;
        // Looks up to about one overlap beyond the expected place, enough for a few rows inserted
        // before it.
        for (qsizetype j = 0; j < qsizetype(got.size()) && j < 2 * overlap + 1; ++j)
            if (got[size_t(j)] == m_tail[size_t(t)] &&
                (best < 0 || qAbs(j - expected) < qAbs(best - expected)))
                best = j;
        if (best >= 0) {
            start = best + 1;
            found = true;
        }
    }
    // How many of the last rows are remembered. They are copied into m_tail before the loop at the
    // end moves the new rows out of `got`.
    constexpr size_t TailRows = 16;
    for (size_t i = got.size() > TailRows ? got.size() - TailRows : 0; i < got.size(); ++i)
        m_tail.push_back(got[i]);
    while (m_tail.size() > TailRows)
        m_tail.pop_front();
    for (size_t i = size_t(start); i < got.size(); ++i)
        m_ahead.push_back(std::move(got[i]));
}

// Hands out the next raw row, reading another window when none is waiting; false is the end. The
// hint is the number of rows still wanted, negative for all the rest.
bool TSQLQuery::nextRaw(QVector<QVariant> &raw, int hint)
{
    // A loop, because a full window may hold nothing but rows already known, and the one after it
    // must then be asked.
    while (m_ahead.empty()) {
        if (!m_pending)
            return false;
        // A folder closed under an open list: the rows end there, as a cursor's did.
        if (!QSqlDatabase::contains(m_connectionName) ||
            !QSqlDatabase::database(m_connectionName, false).isOpen()) {
            endCursor();
            return false;
        }
        readWindow(hint);
        if (m_ahead.empty() && !m_pending)
            return false;
    }
    raw = std::move(m_ahead.front());
    m_ahead.pop_front();
    return true;
}

// The same change of layout as convertRow(), from a row already taken out of its statement;
// valueOf() has converted the values by then.
QVector<QVariant> TSQLQuery::convertRaw(const QVector<QVariant> &raw) const
{
    QVector<QVariant> v(slotCount());
    for (int c = 0; c < int(raw.size()) && c < int(m_bindSlots.size()); ++c)
        if (m_bindSlots[c] >= 0)
            v[m_bindSlots[c]] = raw[c];
    return v;
}

// Looks for the row by its key among those held. Without key fields nothing can be recognised and
// the answer is no; a null in the key matches nothing.
bool TSQLQuery::isKeptRow(const QVector<QVariant> &v) const
{
    QVector<int> keys;
    for (int i = 0; i < Fields().size(); ++i)
        if (Fields()[i]->FieldKind() == fkData && (Fields()[i]->ProviderFlags() & pfInKey))
            keys << i;
    if (keys.isEmpty())
        return false;
    // rows() is not const, hence the cast; the loop itself only reads.
    for (const Row &r : std::as_const(const_cast<TSQLQuery *>(this)->rows())) {
        if (r.dead || r.unread)
            continue;
        bool same = true;
        for (int k : std::as_const(keys))
            same = same && !r.v[k].isNull() && r.v[k] == v[k];
        if (same)
            return true;
    }
    return false;
}

// Gives up the places being made or not yet used, without making the caller wait for the work or
// for the freeing of a long list.
void TSQLQuery::dropPlaces()
{
    m_placesSerial = 0;
    if (!m_places.isValid())
        return;
    // The last hold on them goes with the pool's task: freed there, or by the thread still
    // making them.
    QThreadPool::globalInstance()->start(
        [places = std::exchange(m_places, {})]() mutable { places = QFuture<std::shared_ptr<Places>>(); });
}

// Ends the three things that may be under way: the places, the reading and the count.
void TSQLQuery::InternalClose()
{
    dropPlaces();
    endCursor();
    // A count still running finishes on its own connection; its result is not used.
    m_count = QFuture<int>();
    m_counting = false;
    // Makes the serials held by watchers and posted events out of date, so that nothing from this
    // opening touches the next.
    ++m_countSerial;
}

// Runs the text as a command that returns no rows, with the parameters bound marker by marker, and
// keeps the number of rows affected.
int TSQLQuery::ExecSQL()
{
    if (m_sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Le texte SQL de la requête %1 est vide").arg(Name()));
    QVariantList values;
    for (const QString &n : std::as_const(m_paramOrder))
        values << m_params.ParamByName(n)->Value();
    m_rowsAffected = runAlone(Connection(), m_parsedSql, values);
    return m_rowsAffected;
}

// Besides the base class's conditions, a write needs a table to go to.
bool TSQLQuery::CanModify() const
{
    return TDataSet::CanModify() && !sourceTableName().isEmpty();
}

void TSQLQuery::Refresh()
{
    TDataSet::Refresh();
}

// Writes the row to the database first and to the list second, so that a refusal leaves the list
// as it was and the edit open. An insert has no former values, so an empty record takes their
// place; a change finds its row by the key alone.
void TSQLQuery::InternalPost(bool inserting)
{
    Resolver::Failure fail;
    const QVector<QVariant> old = inserting ? QVector<QVariant>(slotCount()) : rows()[size_t(m_editRow)].v;
    if (!Resolver::writeRow(inserting ? ukInsert : ukModify, upWhereKeyOnly, m_connectionName,
                            sourceTableName(), Fields(), old, editBuffer(), &fail))
        throw EDatabaseError(fail.message, fail.code);
    // From now on the list may hold rows that the reading in order will meet again.
    // InternalFetch() then checks for them, and InternalLast() waits for the count instead of
    // showing the end first.
    m_wrote = true;
    TDataSet::InternalPost(inserting);
}

// Same order as a post: the database, then the list. `old` refers to the row inside the list, so
// it must not be used after the base class has removed it.
void TSQLQuery::InternalDelete()
{
    Resolver::Failure fail;
    const QVector<QVariant> &old = rows()[size_t(rowIndexOfCurrent())].v;
    if (!Resolver::writeRow(ukDelete, upWhereKeyOnly, m_connectionName, sourceTableName(), Fields(), old, old,
                            &fail))
        throw EDatabaseError(fail.message, fail.code);
    m_wrote = true;
    TDataSet::InternalDelete();
}

// Opens for a caller that takes raw rows through fetchRawRow() and has fields of its own: columns
// are described, but no field is bound and no list row made.
void TSQLQuery::openForProvider(int count)
{
    if (Active())
        Close();
    execQuery(count);
    try {
        describe();
        readWindow(0);
    } catch (...) {
        endCursor();
        throw;
    }
}

// Reads the last rows first, into `end` and in backward order, and prepares a reading from the
// first row for later. False means that the text cannot be read from its end and that nothing was
// run; the caller then opens in order.
bool TSQLQuery::openForProviderFromEnd(int count, std::vector<QVector<QVariant>> &end)
{
    if (Active())
        Close();
    if (m_sql.trimmed().isEmpty() || count <= 0)
        return false;
    const QString window = windowSql();
    const QString reversed = reversedOrderSql();
    if (window.isEmpty() || reversed.isEmpty())
        return false;
    endCursor();
    m_query = std::make_unique<QSqlQuery>(Connection());
    try {
        runSelect(*m_query, reversed + QStringLiteral(" ROWS 1 TO %1").arg(count));
        // The reversed text returns the same columns, so the description made here serves the
        // reading in order as well.
        describe();
        end.clear();
        QVector<QVariant> raw;
        if (!Statements::Fetch(*m_query, [&] {
                rawRow(*m_query, raw);
                end.push_back(raw);
                return true;
            }))
            RaiseSqlError(m_query->lastError());
    } catch (...) {
        endCursor();
        throw;
    }
    m_query.reset(); // ends the read transaction
    // The reading in order, in windows from the first row, once asked.
    m_windowSql = window;
    // endCursor() has left m_served at 0 and m_ahead empty, so the first fetchRawRow() asks from
    // row 1. With a count of 50 that is ROWS 1 TO 50, or more if the hint is larger.
    m_window = count;
    m_pending = true;
    return true;
}

// A failure ends the reading, so that a caller that tries again is told that it has ended instead
// of getting rows after a hole.
bool TSQLQuery::fetchRawRow(QVector<QVariant> &values, int hint)
{
    try {
        return nextRaw(values, hint);
    } catch (...) {
        endCursor();
        throw;
    }
}

void TSQLQuery::closeProviderCursor()
{
    endCursor();
}

namespace
{
// The first match of a prefix does not depend on the order the list is read in: a final
// ORDER BY of the query (outside any parenthesis) is left out, so that the server walks the
// searched column's index instead of sorting the whole list at each keystroke. A query that
// keeps only some rows (FIRST, SKIP, ROWS) keeps its order, which decides those rows.
QString withoutFinalOrder(const QString &Sql)
{
    static const QRegularExpression limits(QStringLiteral("\\b(FIRST|SKIP|ROWS)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression order(QStringLiteral("\\bORDER\\s+BY\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Tested anywhere in the text, subqueries included: keeping an order that was not needed costs
    // time, while dropping one that decides the rows would change the result.
    if (limits.match(Sql).hasMatch())
        return Sql;
    qsizetype last = -1;
    for (auto it = order.globalMatch(Sql); it.hasNext();)
        last = it.next().capturedStart();
    if (last < 0)
        return Sql;
    // Finds out whether the last ORDER BY stands inside parentheses or a literal. At the top level
    // the depth is 0 and no quote is open when it is reached.
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < last; ++i) {
        const QChar c = Sql[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
    }
    // A closing parenthesis after the ORDER BY also keeps it, so an order by a function such as
    // UPPER(NAME) is left in place.
    if (depth != 0 || quoted || Sql.indexOf(QLatin1Char(')'), last) >= 0)
        return Sql;
    return Sql.left(last).trimmed();
}
} // namespace

// First row, in the column's alphabetical order, whose value starts with the prefix, whatever the
// case. The cast gives the marker a type, which the server cannot work out from LOWER(?) alone,
// and the prefix is cut to the same 1000 characters. The query's own order does not matter here,
// so it may be dropped.
bool TSQLQuery::selectFirstWithPrefix(const QString &column, const QString &prefix,
                                      QVector<QVariant> &values) const
{
    const QString col = QStringLiteral("T_.") + QuoteIdentifier(column);
    return selectFirst(false,
                       QStringLiteral("LOWER(") + col +
                           QStringLiteral(") STARTING WITH LOWER(CAST(? AS VARCHAR(1000))) ORDER BY LOWER(") +
                           col + QLatin1Char(')'),
                       {prefix.left(1000)}, values);
}

// First row, in the list's own order, that matches all the keys. With CODE = 12 and CITY = "par"
// under both options, the condition is T_.CODE = ? AND LOWER(T_.CITY) STARTING WITH LOWER(CAST(?
// AS VARCHAR(1000))). The options apply to text keys only.
bool TSQLQuery::selectFirstMatch(const QStringList &columns, const QVariantList &keys, TLocateOptions options,
                                 QVector<QVariant> &values) const
{
    QStringList conditions;
    QVariantList bound;
    for (int i = 0; i < columns.size(); ++i) {
        QString col = QStringLiteral("T_.") + QuoteIdentifier(columns[i]);
        const QVariant &k = keys.value(i);
        // "= NULL" is true for no row, so a null key needs IS NULL, which takes no marker and
        // hence no bound value. A key missing from a list shorter than the columns counts as null.
        if (k.isNull()) {
            conditions << col + QStringLiteral(" IS NULL");
            continue;
        }
        if (k.typeId() != QMetaType::QString) {
            conditions << col + QStringLiteral(" = ?");
            bound << k;
            continue;
        }
        QString key = QStringLiteral("CAST(? AS VARCHAR(1000))");
        if (options & loCaseInsensitive) {
            col = QStringLiteral("LOWER(") + col + QLatin1Char(')');
            key = QStringLiteral("LOWER(") + key + QLatin1Char(')');
        }
        conditions << col +
                          ((options & loPartialKey) ? QStringLiteral(" STARTING WITH ")
                                                    : QStringLiteral(" = ")) +
                          key;
        bound << k.toString().left(1000);
    }
    return selectFirst(true, conditions.join(QStringLiteral(" AND ")), bound, values);
}

// Common part of both searches: wraps the query as a derived table T_ and takes the first row that
// meets the condition. False when there is none, with `values` left as they were. Needs the
// columns described, as the row is read with their conversions.
bool TSQLQuery::selectFirst(bool inOrder, const QString &condition, const QVariantList &bound,
                            QVector<QVariant> &values) const
{
    if (m_defs.isEmpty())
        return false;
    // Prepared at each search: a statement kept would keep its transaction.
    QSqlQuery seek(Connection());
    {
        QString inner = m_parsedSql.trimmed();
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        if (!inOrder)
            inner = withoutFinalOrder(inner);
        // The query's own text stays whole inside (its parameters first); a comment at its
        // end stops at the line break.
        const QString sql = QStringLiteral("SELECT FIRST 1 T_.* FROM (\n") + inner +
                            QStringLiteral("\n) T_ WHERE ") + condition;
        seek.setForwardOnly(true);
        if (!Statements::Prepare(seek, sql))
            RaiseSqlError(seek.lastError());
    }
    QSqlQuery &q = seek;
    // Markers are bound by position: those of the inner text come first in the statement, those of
    // the condition after them.
    for (const QString &n : std::as_const(m_paramOrder))
        q.addBindValue(m_params.ParamByName(n)->Value());
    for (const QVariant &v : bound)
        q.addBindValue(v);
    if (!Statements::Exec(q))
        RaiseSqlError(q.lastError());
    if (!Statements::Next(q)) {
        if (q.lastError().isValid())
            RaiseSqlError(q.lastError());
        return false;
    }
    // T_.* returns the query's columns in their own order, so the row has the same layout as those
    // from fetchRawRow().
    rawRow(q, values);
    return true;
}

// ---------------------------------------------------------------------------------------

TStoredProc::TStoredProc(QObject *owner) : TSQLQuery(owner)
{
    // What a procedure returns belongs to no table that a changed row could be written to.
    setReadOnly(true);
}

// Forgets the parameters and the statement's state of the former procedure; loadParams() fills
// them again at the next Open or ExecProc.
void TStoredProc::setStoredProcName(const QString &name)
{
    Close();
    m_procName = name;
    m_loaded = false;
    Params().Clear();
}

// Learns the procedure's inputs and outputs, creates their parameters and sets the text that Open
// runs. Does nothing once loaded for the present name. Parameters set by the program beforehand
// keep their values; only their direction is set.
void TStoredProc::loadParams()
{
    if (m_loaded)
        return;
    if (m_procName.isEmpty())
        throw EDatabaseError(QStringLiteral("Nom de procédure stockée absent"));
    // The name as the catalogue holds it: a quoted name loses its quotes and keeps its case, any
    // other is in upper case.
    const QString stored = m_procName.startsWith(QLatin1Char('"')) ? m_procName.mid(1, m_procName.size() - 2)
                                                                   : m_procName.toUpper();
    // A procedure's parameters are read once per database: a price asked at every till line
    // would otherwise read them each time.
    struct Signature {
        QStringList inputs, outputs;
    };
    static QHash<QString, Signature> signatures;
    const QSqlDatabase db = Connection();
    // Server, database file and name together, since two folders may hold different procedures
    // under one name.
    const QString key = db.hostName() + QLatin1Char('|') + db.databaseName() + QLatin1Char('|') + stored;
    auto known = signatures.constFind(key);
    if (known == signatures.constEnd()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        Statements::Prepare(
            q, QStringLiteral(
                   "SELECT TRIM(RDB$PARAMETER_NAME), RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS "
                   "WHERE RDB$PROCEDURE_NAME = ? ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"));
        q.addBindValue(stored);
        if (!Statements::Exec(q))
            RaiseSqlError(q.lastError());
        Signature sig;
        if (!Statements::Fetch(q, [&] {
                (q.value(1).toInt() == 1 ? sig.outputs : sig.inputs) << q.value(0).toString();
                return true;
            }))
            RaiseSqlError(q.lastError());
        // An unknown procedure is asked again next time (it may be created meanwhile).
        if (sig.inputs.isEmpty() && sig.outputs.isEmpty())
            known = signatures.constEnd();
        else
            known = signatures.insert(key, sig);
        m_inputs = sig.inputs;
        m_outputs = sig.outputs;
    } else {
        m_inputs = known->inputs;
        m_outputs = known->outputs;
    }
    for (const QString &n : std::as_const(m_inputs))
        if (TParam *p = Params().FindParam(n))
            p->setParamType(ptInput);
        else
            Params().CreateParam(n, ptInput);
    for (const QString &n : std::as_const(m_outputs))
        if (TParam *p = Params().FindParam(n))
            p->setParamType(ptOutput);
        else
            Params().CreateParam(n, ptOutput);
    m_loaded = true;
    // The select form serves Open; ExecProc builds its own statement.
    QStringList names;
    // QuoteIdentifier() may add quotes, which gives :"Name"; ParseSqlParams() reads that form back
    // to the bare name.
    for (const QString &i : std::as_const(m_inputs))
        names << QLatin1Char(':') + QuoteIdentifier(i);
    const QString selectSql =
        QStringLiteral("SELECT * FROM ") + QuoteIdentifier(stored) +
        (m_inputs.isEmpty() ? QString() : QStringLiteral("(%1)").arg(names.join(QLatin1String(", "))));
    // For inputs ITEM and QTY of a procedure PRICE_OF the text is SELECT * FROM PRICE_OF(:ITEM,
    // :QTY). setSQL() closes the list and matches the parameters to the names in the text.
    TSQLQuery::setSQL(selectSql);
    // setSQL rebuilds the list from the inputs: put the outputs back.
    for (const QString &o : std::as_const(m_outputs))
        if (!Params().FindParam(o))
            Params().CreateParam(o, ptOutput);
}

// The parameters come first, because loading them is what sets the text to open.
void TStoredProc::InternalOpen()
{
    loadParams();
    TSQLQuery::InternalOpen();
}

// Runs the procedure as a command instead of a list: inputs are bound by position in catalogue
// order, with three of them giving (?, ?, ?), and the single row that comes back fills the output
// parameters by name.
void TStoredProc::ExecProc()
{
    loadParams();
    const QString marks = QStringList(m_inputs.size(), QStringLiteral("?")).join(QLatin1String(", "));
    const QString name =
        m_procName.startsWith(QLatin1Char('"')) ? m_procName : QuoteIdentifier(m_procName.toUpper());
    const QString sql = QStringLiteral("EXECUTE PROCEDURE ") + name +
                        (m_inputs.isEmpty() ? QString() : QStringLiteral("(%1)").arg(marks));
    QSqlQuery q(Connection());
    if (!Statements::Prepare(q, sql))
        RaiseSqlError(q.lastError());
    for (const QString &i : std::as_const(m_inputs))
        q.addBindValue(Params().ParamByName(i)->Value());
    if (!Statements::Exec(q))
        RaiseSqlError(q.lastError());
    if (!m_outputs.isEmpty()) {
        // Without a row the outputs keep the values they had. As elsewhere, lastError() separates
        // that case from a failure.
        if (Statements::Next(q)) {
            const QSqlRecord rec = q.record();
            for (int c = 0; c < rec.count(); ++c) {
                TParam *p = Params().FindParam(rec.fieldName(c).trimmed());
                if (!p)
                    continue;
                QVariant v = q.value(c);
                // Text may arrive as bytes; it is decoded so that parameters hold strings. A null
                // is kept as null.
                if (v.typeId() == QMetaType::QByteArray && !v.isNull())
                    v = QString::fromUtf8(v.toByteArray());
                p->setValue(v);
            }
        } else if (q.lastError().isValid()) {
            RaiseSqlError(q.lastError());
        }
    }
    // Destroying the query commits the procedure's own transaction.
}
