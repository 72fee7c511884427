#include "platform/data/Statements.h"

#include "platform/data/CommittedReads.h"
#include "platform/data/StallWatch.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTime>

#include <cstdio>
#include <ctime>

namespace Statements
{

namespace
{
Watcher &watcher()
{
    static Watcher w;
    return w;
}
// Statements also run on other threads (a list counted aside): the watcher is taken under a
// lock, so that it can be set or cleared while they run.
QMutex valuesLock;
ValuesWatcher &valuesWatcherSlot()
{
    static ValuesWatcher w;
    return w;
}
ValuesWatcher valuesWatcher()
{
    QMutexLocker lock(&valuesLock);
    return valuesWatcherSlot();
}

// The statement log: when VORNA_STATEMENT_LOG names a file, every statement sent is appended to
// it as it goes, one JSON object a line, so that what the running program asks of the server
// can be read from outside it (a benchmark replays an operator action's statements bare; a
// support person sees what a slow window sends):
//   {"ns": monotonic clock, "cpu": the sending thread's processor time (ns), "main": sent from
//    the main thread, "sql": the text, "values": [[kind, value], ...]}
// Each value's kind keeps what JSON would lose: "i" an integer (its digits as text beyond what a
// double holds exactly), "f" a float, "s" a text, "d" a date, "t" a time, "dt" a date and time,
// "b" bytes in base 64, "n" null. The file is opened once, appended to and flushed at each line.
QMutex logLock;
std::FILE *statementLog()
{
    static std::FILE *const log = [] {
        const QByteArray name = qgetenv("VORNA_STATEMENT_LOG");
        return name.isEmpty() ? nullptr : std::fopen(name.constData(), "a");
    }();
    return log;
}

qint64 clockNs(clockid_t Clock)
{
    timespec t{};
    clock_gettime(Clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QJsonArray loggedValue(const QVariant &V)
{
    if (V.isNull())
        return {QStringLiteral("n"), QJsonValue()};
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return {QStringLiteral("i"), V.toInt()};
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return {QStringLiteral("i"), QString::number(V.toLongLong())};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QStringLiteral("f"), V.toDouble()};
    case QMetaType::QDate:
        return {QStringLiteral("d"), V.toDate().toString(Qt::ISODate)};
    case QMetaType::QTime:
        return {QStringLiteral("t"), V.toTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QDateTime:
        return {QStringLiteral("dt"), V.toDateTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QByteArray:
        return {QStringLiteral("b"), QString::fromLatin1(V.toByteArray().toBase64())};
    default:
        return {QStringLiteral("s"), V.toString()};
    }
}

void logStatement(const QString &Sql, const QVariantList &Values)
{
    std::FILE *log = statementLog();
    if (!log)
        return;
    QJsonArray values;
    for (const QVariant &v : Values)
        values.append(loggedValue(v));
    const QCoreApplication *app = QCoreApplication::instance();
    const QJsonObject line{{QStringLiteral("ns"), QString::number(clockNs(CLOCK_MONOTONIC))},
                           {QStringLiteral("cpu"), QString::number(clockNs(CLOCK_THREAD_CPUTIME_ID))},
                           {QStringLiteral("main"), app && app->thread() == QThread::currentThread()},
                           {QStringLiteral("sql"), Sql},
                           {QStringLiteral("values"), values}};
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    QMutexLocker lock(&logLock);
    std::fwrite(text.constData(), 1, size_t(text.size()), log);
    std::fflush(log);
}

QMutex writesLock;
QHash<const QSqlDriver *, quint64> &writesSlot()
{
    static QHash<const QSqlDriver *, quint64> writes;
    return writes;
}

// A text searched for that is longer than the column it is compared with: the server refuses
// the statement ("string right truncation", naming the column's length) rather than find
// nothing. A reading statement keeps of each such text what the column can hold, and runs
// again; a writing one is refused, as the operator's text would not be stored whole.
bool cutSearchedTexts(QSqlQuery &Query)
{
    const QString refusal = Query.lastError().databaseText();
    if (!refusal.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression reading(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression expected(QStringLiteral("expected length (\\d+)"));
    const QRegularExpressionMatch length = expected.match(refusal);
    if (!length.hasMatch() || !reading.match(Query.lastQuery()).hasMatch())
        return false;
    const int column = length.captured(1).toInt();
    bool cut = false;
    const QVariantList values = Query.boundValues();
    for (int i = 0; i < values.size(); ++i)
        if (values[i].typeId() == QMetaType::QString && values[i].toString().size() > column) {
            Query.bindValue(i, values[i].toString().left(column));
            cut = true;
        }
    return cut;
}

// The next row; the server compares a searched text with its column as it reads the rows,
// so the refusal of a text too long may come with the first one: the statement then runs
// again with its texts cut.
bool nextRow(QSqlQuery &Query)
{
    const bool first = Query.at() == QSql::BeforeFirstRow;
    bool row = Query.next();
    for (int runs = 0; !row && first && runs < 16 && Query.lastError().isValid() && cutSearchedTexts(Query);
         ++runs)
        row = Query.exec() && Query.next();
    return row;
}

bool counted(QSqlQuery &Query, bool Done)
{
    if (Done && !Query.isSelect()) {
        QMutexLocker lock(&writesLock);
        ++writesSlot()[Query.driver()];
    }
    return Done;
}
} // namespace

quint64 Writes(const QSqlDriver *Driver)
{
    QMutexLocker lock(&writesLock);
    return writesSlot().value(Driver);
}

bool Prepare(QSqlQuery &Query, const QString &Sql)
{
    CommittedReads::OtherRoad(Query.driver());
    StallWatch bounded(Query);
    return Query.prepare(Sql);
}

void Announce(const QString &Sql, const QVariantList &Values)
{
    logStatement(Sql, Values);
    if (watcher())
        watcher()(Sql);
    if (const ValuesWatcher w = valuesWatcher())
        w(Sql, Values);
}

bool Exec(QSqlQuery &Query)
{
    logStatement(Query.lastQuery(), Query.boundValues());
    if (watcher())
        watcher()(Query.lastQuery());
    if (const ValuesWatcher w = valuesWatcher())
        w(Query.lastQuery(), Query.boundValues());
    // A server that stops answering fails the statement in a bounded time.
    StallWatch bounded(Query);
    bool done = Query.exec();
    // Each run cuts the texts longer than the column named: a few at most.
    for (int runs = 0; !done && runs < 16 && cutSearchedTexts(Query); ++runs)
        done = Query.exec();
    return counted(Query, done);
}

bool Exec(QSqlQuery &Query, const QString &Sql)
{
    CommittedReads::OtherRoad(Query.driver());
    logStatement(Sql, {});
    if (watcher())
        watcher()(Sql);
    if (const ValuesWatcher w = valuesWatcher())
        w(Sql, {});
    StallWatch bounded(Query);
    return counted(Query, Query.exec(Sql));
}

bool Next(QSqlQuery &Query)
{
    // A server that stops answering between two rows fails the read in a bounded time.
    StallWatch bounded(Query);
    return nextRow(Query);
}

bool Fetch(QSqlQuery &Query, const std::function<bool()> &Row)
{
    {
        StallWatch bounded(Query);
        for (bool more = nextRow(Query); more; more = Query.next())
            if (!Row())
                break;
    }
    return !Query.lastError().isValid();
}

bool Commit(QSqlDatabase &Db, QSqlError *Error)
{
    if (Db.driverName() != QLatin1String("QIBASE")) {
        const bool done = Db.commit();
        if (!done && Error)
            *Error = Db.lastError();
        return done;
    }
    // Qt's Firebird driver forgets its transaction even when the server refuses to commit it:
    // its rollback then does nothing, and the transaction stays open on the server, holding
    // the rows it wrote locked, until the connection closes. The commit is therefore sent as a
    // statement inside the transaction, which leaves the driver holding it when it fails.
    bool done = false;
    {
        QSqlQuery q(Db);
        done = q.exec(QStringLiteral("COMMIT"));
        if (!done && Error)
            *Error = q.lastError();
    }
    // Committed, the transaction is gone from the server and the client, but the driver still
    // holds its number: the rollback makes it let go (the client answers that it knows no such
    // transaction, and nothing reaches the server).
    if (done)
        Db.rollback();
    return done;
}

Alone::Alone(const QSqlDatabase &Db) : m_db(Db)
{
    CommittedReads::OtherRoad(m_db.driver());
    // Refused when a transaction is open on the connection already: the statement runs in it.
    StallWatch bounded(m_db.connectionName());
    m_own = m_db.transaction();
}

Alone::~Alone()
{
    if (m_own) {
        StallWatch bounded(m_db.connectionName());
        m_db.rollback();
    }
}

bool Alone::Finish(bool Ok, QSqlError *Error)
{
    if (!m_own)
        return Ok;
    m_own = false;
    StallWatch bounded(m_db.connectionName());
    if (Ok && Commit(m_db, Error))
        return true;
    m_db.rollback();
    return false;
}

bool Run(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Values, QSqlError *Error,
         int *Affected)
{
    Alone own(Db);
    bool ok = false;
    {
        QSqlQuery q(Db);
        ok = Prepare(q, Sql);
        if (ok) {
            for (const QVariant &v : Values)
                q.addBindValue(v);
            ok = Exec(q);
        }
        if (ok && Affected)
            *Affected = q.isSelect() ? 0 : q.numRowsAffected();
        if (!ok && Error)
            *Error = q.lastError();
    }
    return own.Finish(ok, Error);
}

void Watch(Watcher W)
{
    watcher() = std::move(W);
}

void WatchValues(ValuesWatcher W)
{
    QMutexLocker lock(&valuesLock);
    valuesWatcherSlot() = std::move(W);
}

} // namespace Statements
