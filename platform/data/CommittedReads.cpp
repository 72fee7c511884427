#include "platform/data/CommittedReads.h"

#include "platform/data/SqlDataSet.h"
#include "platform/data/StallWatch.h"
#include "platform/data/Statements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace
{

// The client library's own types and constants (its legacy API, stable since InterBase 6), declared
// here as the library is loaded at run time.
using Status = intptr_t;
using Handle = unsigned int; // 64-bit builds; the driver's handle() holds the same
constexpr Handle NoHandle = 0;

struct SqlVar {
    short sqltype, sqlscale, sqlsubtype, sqllen;
    char *sqldata;
    short *sqlind;
    short sqlname_length;
    char sqlname[32];
    short relname_length;
    char relname[32];
    short ownname_length;
    char ownname[32];
    short aliasname_length;
    char aliasname[32];
};
struct SqlDa {
    short version;
    char sqldaid[8];
    int sqldabc;
    short sqln, sqld;
    SqlVar sqlvar[1];
};
struct Quad {
    int high;
    unsigned int low;
};
struct TransactionBlock {
    Handle *attachment;
    long tpbLength;
    const char *tpb;
};

constexpr unsigned short DaVersion = 1;
constexpr unsigned short Dialect = 3;
constexpr unsigned short CloseCursor = 1, DropStatement = 2;
constexpr char StatementTypeItem = 21; // isc_info_sql_stmt_type
constexpr char RecordsItem = 23;       // isc_info_sql_records
constexpr char EndItem = 1;            // isc_info_end
constexpr int SelectStatement = 1, InsertStatement = 2, UpdateStatement = 3, DeleteStatement = 4,
              ProcedureStatement = 8;
constexpr char InsertCount = 14, UpdateCount = 15, DeleteCount = 16; // isc_info_req_*_count
constexpr Status BadStatementHandle = 335544485;
constexpr Status ReadOnlyTransaction = 335544361;
constexpr Status Segment = 335544366, SegmentEnd = 335544367;

enum SqlType {
    Varying = 448,
    Text = 452,
    DoubleType = 480,
    FloatType = 482,
    Long = 496,
    Short = 500,
    Timestamp = 510,
    Blob = 520,
    TimeType = 560,
    DateType = 570,
    Int64 = 580,
    Boolean = 32764,
    NullType = 32766,
};

// Read-only, read committed, the last committed version of a row (no waiting on a writer): the
// server counts such a transaction as committed from its start.
const char ReadCommittedOnly[] = {3 /*version3*/, 8 /*read*/, 15 /*read_committed*/, 17 /*rec_version*/};
// The held writes' transaction: reads in it see the others' commits as the gesture's reads do.
const char ReadCommittedWrite[] = {3 /*version3*/, 9 /*write*/, 6 /*wait*/, 15 /*read_committed*/,
                                   17 /*rec_version*/};

struct Client {
    using StartMultiple = Status (*)(Status *, Handle *, short, void *);
    using EndTransaction = Status (*)(Status *, Handle *);
    using Detach = Status (*)(Status *, Handle *);
    using Allocate = Status (*)(Status *, Handle *, Handle *);
    using Prepare = Status (*)(Status *, Handle *, Handle *, unsigned short, const char *, unsigned short,
                               SqlDa *);
    using Describe = Status (*)(Status *, Handle *, unsigned short, SqlDa *);
    using Execute = Status (*)(Status *, Handle *, Handle *, unsigned short, const SqlDa *);
    using Execute2 = Status (*)(Status *, Handle *, Handle *, unsigned short, const SqlDa *, const SqlDa *);
    using Fetch = Status (*)(Status *, Handle *, unsigned short, const SqlDa *);
    using Free = Status (*)(Status *, Handle *, unsigned short);
    using Info = Status (*)(Status *, Handle *, short, const char *, short, char *);
    using OpenBlob = Status (*)(Status *, Handle *, Handle *, Handle *, Quad *, unsigned short,
                                const unsigned char *);
    using GetSegment = Status (*)(Status *, Handle *, unsigned short *, unsigned short, char *);
    using CloseBlob = Status (*)(Status *, Handle *);
    using SqlCode = int (*)(const Status *);
    using Interpret = int (*)(char *, unsigned int, const Status **);
    using VaxInteger = int (*)(const char *, short);

    StartMultiple startMultiple = nullptr;
    EndTransaction commit = nullptr, rollback = nullptr;
    Detach detach = nullptr;
    Allocate allocate = nullptr;
    Prepare prepare = nullptr;
    Describe describe = nullptr, describeBind = nullptr;
    Execute execute = nullptr;
    Execute2 execute2 = nullptr;
    Fetch fetch = nullptr;
    Free free = nullptr;
    Info info = nullptr;
    OpenBlob openBlob = nullptr;
    GetSegment getSegment = nullptr;
    CloseBlob closeBlob = nullptr;
    SqlCode sqlCode = nullptr;
    Interpret interpret = nullptr;
    VaxInteger vaxInteger = nullptr;
    bool ok = false;

    static const Client &get()
    {
        static const Client loaded = [] {
            Client c;
            QLibrary lib(QStringLiteral("fbclient"), 2);
            if (!lib.load())
                return c;
            const auto bind = [&lib](auto &f, const char *name) {
                f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib.resolve(name));
                return f != nullptr;
            };
            c.ok = bind(c.startMultiple, "isc_start_multiple") && bind(c.commit, "isc_commit_transaction") &&
                   bind(c.rollback, "isc_rollback_transaction") && bind(c.detach, "isc_detach_database") &&
                   bind(c.allocate, "isc_dsql_allocate_statement") && bind(c.prepare, "isc_dsql_prepare") &&
                   bind(c.describe, "isc_dsql_describe") && bind(c.describeBind, "isc_dsql_describe_bind") &&
                   bind(c.execute, "isc_dsql_execute") && bind(c.execute2, "isc_dsql_execute2") &&
                   bind(c.fetch, "isc_dsql_fetch") && bind(c.free, "isc_dsql_free_statement") &&
                   bind(c.info, "isc_dsql_sql_info") && bind(c.openBlob, "isc_open_blob2") &&
                   bind(c.getSegment, "isc_get_segment") && bind(c.closeBlob, "isc_close_blob") &&
                   bind(c.sqlCode, "isc_sqlcode") && bind(c.interpret, "fb_interpret") &&
                   bind(c.vaxInteger, "isc_vax_integer");
            return c;
        }();
        return loaded;
    }
};

// Whether the server's refusal names Code anywhere in its chain (a procedure adds its own).
bool mentions(const Status *status, Status Code)
{
    for (int i = 0; i < 18 && status[i] != 0;) {
        if (status[i] == 1 && status[i + 1] == Code)
            return true;
        i += status[i] == 3 ? 3 : 2; // a counted string takes its length too
    }
    return false;
}

// The statements read here: queries by their first word. A statement that writes (an insert
// returning its values, a procedure that writes) is refused by the read-only transaction and
// goes through Qt Sql from then on.
bool looksLikeQuery(const QString &Sql)
{
    const QString start = Sql.left(24).trimmed().toUpper();
    return start.startsWith(QLatin1String("SELECT")) || start.startsWith(QLatin1String("EXECUTE PROCEDURE"));
}

// The server's words as Qt's driver gives them: the messages joined by " - ", the SQL code.
QSqlError errorOf(const Status *status, const QString &what)
{
    const Client &c = Client::get();
    QString text;
    char buffer[512];
    const Status *p = status;
    while (c.interpret(buffer, sizeof buffer, &p)) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QString::fromUtf8(buffer);
    }
    return QSqlError(what, text, QSqlError::StatementError, QString::number(c.sqlCode(status)));
}

// A descriptor area with room for Count variables and the buffers of each.
class Area
{
public:
    explicit Area(int Count) { resize(Count); }
    SqlDa *da() { return reinterpret_cast<SqlDa *>(m_bytes.data()); }
    void resize(int Count)
    {
        const int n = std::max(Count, 1);
        m_bytes.assign(sizeof(SqlDa) + size_t(n - 1) * sizeof(SqlVar), 0);
        da()->version = DaVersion;
        da()->sqln = short(n);
    }
    // Buffers for what the server described.
    void allocate()
    {
        SqlDa *d = da();
        m_data.assign(size_t(d->sqld), {});
        m_nulls.assign(size_t(d->sqld), 0);
        for (int i = 0; i < d->sqld; ++i) {
            SqlVar &v = d->sqlvar[i];
            int size = v.sqllen;
            if ((v.sqltype & ~1) == Varying)
                size += int(sizeof(short));
            m_data[size_t(i)].assign(size_t(std::max(size, 8)), 0);
            v.sqldata = m_data[size_t(i)].data();
            v.sqlind = &m_nulls[size_t(i)];
        }
    }

private:
    std::vector<char> m_bytes;
    std::vector<std::vector<char>> m_data;
    std::vector<short> m_nulls;
};

const QDate BaseDate(1858, 11, 17);

QDate dateOf(const char *p)
{
    int days;
    std::memcpy(&days, p, sizeof days);
    return BaseDate.addDays(days);
}
QTime timeOf(const char *p)
{
    unsigned int t; // tenths of milliseconds
    std::memcpy(&t, p, sizeof t);
    return QTime(0, 0).addMSecs(int(t / 10));
}

// The null value of a column, typed as Qt's driver types it.
QVariant nullOf(const SqlVar &v)
{
    const bool scaled = v.sqlscale < 0;
    switch (v.sqltype & ~1) {
    case Varying:
    case Text:
        return QVariant(QMetaType(QMetaType::QString));
    case Int64:
        return QVariant(QMetaType(scaled ? QMetaType::Double : QMetaType::LongLong));
    case Long:
    case Short:
        return QVariant(QMetaType(scaled ? QMetaType::Double : QMetaType::Int));
    case FloatType:
    case DoubleType:
        return QVariant(QMetaType(QMetaType::Double));
    case Timestamp:
        return QVariant(QMetaType(QMetaType::QDateTime));
    case TimeType:
        return QVariant(QMetaType(QMetaType::QTime));
    case DateType:
        return QVariant(QMetaType(QMetaType::QDate));
    case Blob:
        return QVariant(QMetaType(QMetaType::QByteArray));
    case Boolean:
        return QVariant(QMetaType(QMetaType::Bool));
    default:
        return QVariant();
    }
}

// A statement kept prepared on one attachment.
struct Kept {
    QString sql;
    Handle statement = NoHandle;
    int type = 0;
    std::unique_ptr<Area> in, out;
    // A read stopped by a failure leaves its cursor open. Closing one already closed is refused
    // by the client through an exception it throws and catches itself, which costs more than
    // the read: only an open one is closed.
    bool cursorOpen = false;
};

// What is kept for one connection: its attachment and its statements, the last used first.
struct Connection {
    const QSqlDriver *driver = nullptr;
    Handle attachment = NoHandle;
    std::list<Kept> statements;
    QSet<QString> writing; // refused by a read-only transaction
    // The read transaction the reads of one gesture share, ended as soon as the event loop
    // is idle again: each transaction begun costs the server a forced write of its header
    // page, and a line reads several times.
    Handle transaction = NoHandle;
    bool endPlanned = false;
    // Writes handed over together (CommittedReads::Together): the open scopes, and the
    // transaction the first write is held in until the next one joins it. Reads meanwhile go
    // to it, so that what was written is read back.
    int together = 0;
    Handle held = NoHandle;
    // What the held transaction wrote, to be written again one by one should its commit be
    // refused: each write then meets its own refusal.
    std::vector<std::pair<QString, QVariantList>> heldWrites;
    // The scope's first write was held and, in the end, refused: it is not in the folder.
    bool heldRefused = false;
    QString heldRefusal; // the server's words then
};

constexpr int MaxKept = 64;

std::map<QString, Connection> &connections()
{
    static std::map<QString, Connection> all;
    return all;
}

Handle attachmentOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(Handle)))
        return NoHandle;
    return *static_cast<const Handle *>(handle.constData());
}

class Run
{
public:
    Run(Connection &Conn, const QString &Sql) : m_conn(Conn), m_sql(Sql) {}

    // The gesture's read transaction, begun now when there is none yet.
    bool start()
    {
        if (m_conn.held != NoHandle) {
            m_in = &m_conn.held;
            m_inherited = true;
            return true;
        }
        m_inherited = m_conn.transaction != NoHandle;
        if (m_inherited)
            return true;
        TransactionBlock block{&m_conn.attachment, long(sizeof ReadCommittedOnly), ReadCommittedOnly};
        if (c().startMultiple(m_status, &m_conn.transaction, 1, &block)) {
            m_conn.transaction = NoHandle;
            return fail("Could not start transaction");
        }
        return true;
    }

    // Whether the transaction was begun by an earlier read (it may have died since with its
    // attachment).
    bool inherited() const { return m_inherited; }

    // The statement of Sql, prepared now when it is not kept yet; null when the server refuses
    // it (error() says why) or it is not a query this path reads (with Writes, a statement that
    // writes rows). Prepared in the read transaction, or in Transaction when given.
    Kept *statement(Handle *Transaction = nullptr, bool Writes = false)
    {
        Handle *in = Transaction ? Transaction : m_in;
        auto &list = m_conn.statements;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->sql == m_sql) {
                list.splice(list.begin(), list, it);
                return &list.front();
            }
        Kept k;
        k.sql = m_sql;
        if (c().allocate(m_status, &m_conn.attachment, &k.statement)) {
            fail("Could not allocate statement");
            return nullptr;
        }
        const QByteArray text = m_sql.toUtf8();
        k.out = std::make_unique<Area>(1);
        k.in = std::make_unique<Area>(1);
        bool ok = !c().prepare(m_status, in, &k.statement, 0, text.constData(), Dialect, k.out->da());
        if (ok && k.out->da()->sqld > k.out->da()->sqln) {
            k.out->resize(k.out->da()->sqld);
            ok = !c().describe(m_status, &k.statement, DaVersion, k.out->da());
        }
        if (ok)
            ok = !c().describeBind(m_status, &k.statement, DaVersion, k.in->da());
        if (ok && k.in->da()->sqld > k.in->da()->sqln) {
            k.in->resize(k.in->da()->sqld);
            ok = !c().describeBind(m_status, &k.statement, DaVersion, k.in->da());
        }
        if (ok) {
            char item = StatementTypeItem;
            char buffer[16] = {};
            ok = !c().info(m_status, &k.statement, 1, &item, sizeof buffer, buffer);
            if (ok && buffer[0] == StatementTypeItem) {
                const short length = short(c().vaxInteger(buffer + 1, 2));
                k.type = c().vaxInteger(buffer + 3, length);
            }
        }
        if (!ok)
            fail("Unable to prepare statement");
        const bool served =
            Writes ? k.type == InsertStatement || k.type == UpdateStatement || k.type == DeleteStatement
                   : k.type == SelectStatement || k.type == ProcedureStatement;
        if (ok && served) {
            k.out->allocate();
            k.in->allocate();
            list.push_front(std::move(k));
            while (int(list.size()) > MaxKept) {
                Status s[20] = {};
                c().free(s, &list.back().statement, DropStatement);
                list.pop_back();
            }
            return &list.front();
        }
        Status s[20] = {};
        c().free(s, &k.statement, DropStatement);
        return nullptr;
    }

    // False when a value cannot be given this way (the caller then reads through Qt Sql).
    bool bind(Kept &K, const QVariantList &Values)
    {
        SqlDa *in = K.in->da();
        if (Values.size() != in->sqld)
            return false;
        for (int i = 0; i < in->sqld; ++i) {
            SqlVar &v = in->sqlvar[i];
            const QVariant &value = Values[i];
            const int type = v.sqltype & ~1;
            if (value.isNull()) {
                v.sqltype = short(v.sqltype | 1);
                *v.sqlind = -1;
                continue;
            }
            *v.sqlind = 0;
            const double scale = std::pow(10.0, -v.sqlscale);
            switch (type) {
            case Int64: {
                const qint64 n =
                    v.sqlscale < 0 ? qint64(std::floor(0.5 + value.toDouble() * scale)) : value.toLongLong();
                std::memcpy(v.sqldata, &n, sizeof n);
                break;
            }
            case Long: {
                const qint32 n = v.sqlscale < 0 ? qint32(std::floor(0.5 + value.toDouble() * scale))
                                                : qint32(value.toInt());
                std::memcpy(v.sqldata, &n, sizeof n);
                break;
            }
            case Short: {
                const short n =
                    v.sqlscale < 0 ? short(std::floor(0.5 + value.toDouble() * scale)) : short(value.toInt());
                std::memcpy(v.sqldata, &n, sizeof n);
                break;
            }
            case FloatType: {
                const float f = float(value.toDouble());
                std::memcpy(v.sqldata, &f, sizeof f);
                break;
            }
            case DoubleType: {
                const double d = value.toDouble();
                std::memcpy(v.sqldata, &d, sizeof d);
                break;
            }
            case Boolean:
                *v.sqldata = value.toBool() ? 1 : 0;
                break;
            case DateType: {
                const int days = int(BaseDate.daysTo(value.toDate()));
                std::memcpy(v.sqldata, &days, sizeof days);
                break;
            }
            case TimeType: {
                const unsigned int t = unsigned(QTime(0, 0).msecsTo(value.toTime())) * 10;
                std::memcpy(v.sqldata, &t, sizeof t);
                break;
            }
            case Timestamp: {
                const QDateTime dt = value.toDateTime();
                const int days = int(BaseDate.daysTo(dt.date()));
                const unsigned int t = unsigned(QTime(0, 0).msecsTo(dt.time())) * 10;
                std::memcpy(v.sqldata, &days, sizeof days);
                std::memcpy(v.sqldata + sizeof days, &t, sizeof t);
                break;
            }
            case Varying:
            case Text: {
                const QByteArray bytes = value.toString().toUtf8();
                // Too long for the marker: the server's own refusal is Qt Sql's to give.
                if (bytes.size() > v.sqllen)
                    return false;
                if (type == Varying) {
                    const short n = short(bytes.size());
                    std::memcpy(v.sqldata, &n, sizeof n);
                    std::memcpy(v.sqldata + sizeof n, bytes.constData(), size_t(bytes.size()));
                } else {
                    std::memset(v.sqldata, ' ', size_t(v.sqllen));
                    std::memcpy(v.sqldata, bytes.constData(), size_t(bytes.size()));
                }
                break;
            }
            default:
                return false; // blobs, arrays: Qt Sql writes them
            }
        }
        return true;
    }

    bool execute(Kept &K, int Columns, const CommittedReads::Row &Each)
    {
        SqlDa *out = K.out->da();
        if (out->sqld < Columns)
            return fail("Not enough columns");
        if (K.type == ProcedureStatement) {
            if (c().execute2(m_status, m_in, &K.statement, DaVersion, K.in->da(), out))
                return fail("Unable to execute query");
            if (out->sqld > 0) {
                const QVector<QVariant> values = row(out, Columns);
                ++m_rows;
                if (!m_failed)
                    Each(values);
            }
            return !m_failed;
        }
        Status s[20] = {};
        if (K.cursorOpen)
            c().free(s, &K.statement, CloseCursor);
        K.cursorOpen = false;
        if (c().execute(m_status, m_in, &K.statement, DaVersion, K.in->da()))
            return fail("Unable to execute query");
        K.cursorOpen = true;
        bool more = true;
        while (more) {
            const Status r = c().fetch(m_status, &K.statement, DaVersion, out);
            if (r == 100)
                break;
            if (r)
                return fail("Could not fetch next item");
            const QVector<QVariant> values = row(out, Columns);
            if (m_failed)
                return false;
            ++m_rows;
            more = Each(values);
        }
        c().free(s, &K.statement, CloseCursor);
        K.cursorOpen = false;
        return true;
    }

    // A transaction of the write's own, as Qt's driver begins one for a statement run alone
    // (Held: the transaction writes handed over together are held in).
    bool startWriting(Handle *Transaction, bool Held = false)
    {
        TransactionBlock block{&m_conn.attachment, Held ? long(sizeof ReadCommittedWrite) : 0,
                               Held ? ReadCommittedWrite : nullptr};
        if (c().startMultiple(m_status, Transaction, 1, &block)) {
            *Transaction = NoHandle;
            return fail("Could not start transaction");
        }
        return true;
    }

    // Runs the kept write in Transaction and commits it: false when the server refuses either,
    // the transaction still to be rolled back by the caller.
    bool write(Kept &K, Handle *Transaction, int *Affected, bool Commit = true)
    {
        if (c().execute(m_status, Transaction, &K.statement, DaVersion, K.in->da()))
            return fail("Unable to execute query");
        if (Affected)
            *Affected = rowsWritten(K);
        if (Commit && c().commit(m_status, Transaction))
            return fail("Unable to commit transaction");
        return true;
    }

    const QSqlError &error() const { return m_error; }
    bool statementGone() const { return mentions(m_status, BadStatementHandle); }
    bool wouldWrite() const { return mentions(m_status, ReadOnlyTransaction); }
    bool rowsGiven() const { return m_rows > 0; }

private:
    static const Client &c() { return Client::get(); }

    bool fail(const char *What)
    {
        if (!m_failed) {
            m_failed = true;
            m_error = errorOf(m_status, QString::fromLatin1(What));
        }
        return false;
    }

    // The rows the write inserted, changed or deleted, as the server counts them; -1 unknown.
    int rowsWritten(Kept &K)
    {
        const char counted = K.type == InsertStatement   ? InsertCount
                             : K.type == UpdateStatement ? UpdateCount
                                                         : DeleteCount;
        char item = RecordsItem;
        char buffer[64] = {};
        Status s[20] = {};
        if (c().info(s, &K.statement, 1, &item, sizeof buffer, buffer) || buffer[0] != RecordsItem)
            return -1;
        for (const char *p = buffer + 3; p < buffer + sizeof buffer - 3 && *p != EndItem;) {
            const char type = *p++;
            const short length = short(c().vaxInteger(p, 2));
            p += 2;
            if (length < 0 || p + length > buffer + sizeof buffer)
                break;
            const int value = c().vaxInteger(p, length);
            p += length;
            if (type == counted)
                return value;
        }
        return -1;
    }

    QVector<QVariant> row(SqlDa *Out, int Columns)
    {
        QVector<QVariant> values(Columns);
        for (int i = 0; i < Columns; ++i) {
            const SqlVar &v = Out->sqlvar[i];
            if ((v.sqltype & 1) && *v.sqlind) {
                values[i] = nullOf(v);
                continue;
            }
            const char *p = v.sqldata;
            const double scale = std::pow(10.0, v.sqlscale);
            switch (v.sqltype & ~1) {
            case Varying: {
                short n;
                std::memcpy(&n, p, sizeof n);
                values[i] = QString::fromUtf8(p + sizeof n, n);
                break;
            }
            case Text:
                values[i] = QString::fromUtf8(p, v.sqllen);
                break;
            case Int64: {
                qint64 n;
                std::memcpy(&n, p, sizeof n);
                values[i] = v.sqlscale < 0 ? QVariant(double(n) * scale) : QVariant(n);
                break;
            }
            case Long: {
                qint32 n;
                std::memcpy(&n, p, sizeof n);
                values[i] = v.sqlscale < 0 ? QVariant(n * scale) : QVariant(n);
                break;
            }
            case Short: {
                short n;
                std::memcpy(&n, p, sizeof n);
                values[i] = v.sqlscale < 0 ? QVariant(double(n) * scale) : QVariant(int(n));
                break;
            }
            case FloatType: {
                float f;
                std::memcpy(&f, p, sizeof f);
                values[i] = double(f);
                break;
            }
            case DoubleType: {
                double d;
                std::memcpy(&d, p, sizeof d);
                values[i] = d;
                break;
            }
            case Timestamp:
                values[i] = QDateTime(dateOf(p), timeOf(p + sizeof(int)));
                break;
            case TimeType:
                values[i] = timeOf(p);
                break;
            case DateType:
                values[i] = dateOf(p);
                break;
            case Boolean:
                values[i] = bool(*p);
                break;
            case Blob:
                values[i] = blob(p);
                break;
            default:
                values[i] = QVariant();
                break;
            }
        }
        return values;
    }

    QByteArray blob(const char *Id)
    {
        Quad id;
        std::memcpy(&id, Id, sizeof id);
        Handle handle = NoHandle;
        if (c().openBlob(m_status, &m_conn.attachment, m_in, &handle, &id, 0, nullptr)) {
            fail("Unable to open BLOB");
            return QByteArray();
        }
        QByteArray bytes;
        char chunk[16384];
        for (;;) {
            unsigned short got = 0;
            const Status r = c().getSegment(m_status, &handle, &got, sizeof chunk, chunk);
            if (r != 0 && r != Segment) {
                if (r != SegmentEnd)
                    fail("Unable to read BLOB");
                break;
            }
            bytes.append(chunk, got);
        }
        Status s[20] = {};
        c().closeBlob(s, &handle);
        return bytes;
    }

    Connection &m_conn;
    QString m_sql;
    Handle *m_in = &m_conn.transaction; // the reads' transaction
    Status m_status[20] = {};
    bool m_inherited = false;
    bool m_failed = false;
    int m_rows = 0;
    QSqlError m_error;
};

// Through Qt Sql, a fresh statement in a transaction of its own (or the connection's).
bool selectThroughQt(QSqlDatabase &db, const QString &Sql, const QVariantList &Values, int Columns,
                     const CommittedReads::Row &Each, QSqlError *Error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = Statements::Prepare(q, Sql);
    if (ok) {
        for (const QVariant &v : Values)
            q.addBindValue(v);
        ok = Statements::Exec(q);
    }
    if (ok) {
        QVector<QVariant> values(Columns);
        ok = Statements::Fetch(q, [&] {
            for (int i = 0; i < Columns; ++i)
                values[i] = q.value(i);
            return Each(values);
        });
    }
    if (!ok && Error)
        *Error = q.lastError();
    return ok;
}

// Whether an open connection of this thread is on the attachment.
bool attachmentInUse(Handle Attachment)
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.driverName() == QLatin1String("QIBASE") && attachmentOf(db) == Attachment)
            return true;
    }
    return false;
}

// Ends the connection's read transaction: it wrote nothing, so it is committed, or let go when
// the commit fails (its attachment lost). A connection closed under the open transaction had its
// goodbye refused by the server: its attachment, which no longer serves but still holds the
// folder, is ended here (Attached false).
void endReads(Connection &Conn, bool Attached)
{
    if (Conn.transaction == NoHandle)
        return;
    const Client &c = Client::get();
    Status s[20] = {};
    if (c.commit(s, &Conn.transaction))
        c.rollback(s, &Conn.transaction);
    Conn.transaction = NoHandle;
    if (!Attached && Conn.attachment != NoHandle) {
        Conn.statements.clear(); // they went with it
        if (!attachmentInUse(Conn.attachment))
            c.detach(s, &Conn.attachment);
        Conn.attachment = NoHandle;
    }
}

// Whether the connection is open on the attachment its statements were prepared on.
bool stillAttached(const Connection &Conn, const QSqlDatabase &db)
{
    return db.isOpen() && db.driver() == Conn.driver && attachmentOf(db) == Conn.attachment;
}

// The gesture's reads share the transaction until the event loop is idle again: nothing stays
// open between two gestures of the operator.
void planEnd(const QString &Name, Connection &Conn)
{
    if (Conn.transaction == NoHandle || Conn.endPlanned)
        return;
    Conn.endPlanned = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [Name] {
        auto &all = connections();
        const auto it = all.find(Name);
        if (it == all.end())
            return;
        it->second.endPlanned = false;
        if (it->second.transaction == NoHandle)
            return;
        // Closed meanwhile, the connection is no longer to be asked for by name.
        const QSqlDatabase db = QSqlDatabase::database(Name, false);
        if (stillAttached(it->second, db)) {
            StallWatch bounded(Name);
            endReads(it->second, true);
        } else {
            endReads(it->second, false);
        }
    });
}

// The kept statements of the connection, or null when its reads go through Qt Sql.
Connection *keptFor(const QString &Name, QSqlDatabase &db)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!Client::get().ok || !app || QThread::currentThread() != app->thread() ||
        db.driverName() != QLatin1String("QIBASE"))
        return nullptr;
    const Handle attachment = attachmentOf(db);
    if (attachment == NoHandle)
        return nullptr;
    Connection &conn = connections()[Name];
    // Another attachment (the connection closed and opened again): its statements went with
    // the old one.
    if (conn.driver != db.driver() || conn.attachment != attachment) {
        if (conn.held != NoHandle) {
            qWarning("A write held for the next one went with its attachment");
            conn.heldRefused = true;
        }
        conn.held = NoHandle; // its transaction went with the attachment
        conn.heldWrites.clear();
        endReads(conn, false);
        conn.statements.clear();
        conn.driver = db.driver();
        conn.attachment = attachment;
    }
    return &conn;
}

} // namespace

namespace CommittedReads
{

namespace
{
bool select(const QString &ConnectionName, const QString &Sql, const QVariantList &Values, int Columns,
            const Row &Each, QSqlError *Error, bool EvenInAction)
{
    QSqlDatabase db = ConnectionByName(ConnectionName);
    Connection *conn = keptFor(ConnectionName, db);
    // Asking the driver whether it holds a transaction would begin one, which the server forces
    // to the disk: the operator action's scope is what tells.
    if (!conn || !looksLikeQuery(Sql) || conn->writing.contains(Sql) ||
        (!EvenInAction && TActionTransaction::Active(ConnectionName)))
        return selectThroughQt(db, Sql, Values, Columns, Each, Error);
    StallWatch bounded(ConnectionName);
    for (int attempt = 0;; ++attempt) {
        Run run(*conn, Sql);
        Kept *k = run.start() ? run.statement() : nullptr;
        planEnd(ConnectionName, *conn);
        if (!k && run.error().type() == QSqlError::NoError)
            return selectThroughQt(db, Sql, Values, Columns, Each, Error); // not a query read here
        if (k && !run.bind(*k, Values))
            return selectThroughQt(db, Sql, Values, Columns, Each, Error);
        if (k && attempt == 0)
            Statements::Announce(Sql, Values);
        if (k && run.execute(*k, Columns, Each))
            return true;
        // A statement that failed is prepared again next time: the server may have changed
        // what it reads (a procedure altered), or the attachment gone.
        if (k) {
            Status s[20] = {};
            Client::get().free(s, &k->statement, DropStatement);
            conn->statements.remove_if([&Sql](const Kept &x) { return x.sql == Sql; });
        }
        if (run.wouldWrite() && !run.rowsGiven()) {
            conn->writing.insert(Sql);
            return selectThroughQt(db, Sql, Values, Columns, Each, Error);
        }
        if (attempt == 0 && run.statementGone())
            continue;
        // The transaction an earlier read began may have gone with the server since: it is
        // dropped and the read tried once more on a fresh one.
        if (attempt == 0 && run.inherited() && !run.rowsGiven()) {
            endReads(*conn, true);
            continue;
        }
        if (Error)
            *Error = run.error();
        return false;
    }
}

QVector<QVariant> firstRow(const QString &ConnectionName, const QString &Sql, const QVariantList &Values,
                           int Columns, bool EvenInAction)
{
    QVector<QVariant> first;
    QSqlError error;
    if (!select(
            ConnectionName, Sql, Values, Columns,
            [&first](const QVector<QVariant> &Row) {
                first = Row;
                return false;
            },
            &error, EvenInAction))
        RaiseSqlError(error);
    return first;
}
} // namespace

bool Select(const QString &ConnectionName, const QString &Sql, const QVariantList &Values, int Columns,
            const Row &Each, QSqlError *Error)
{
    return select(ConnectionName, Sql, Values, Columns, Each, Error, false);
}

namespace
{
// The statement alone, in a transaction of its own committed with it.
Written writeAlone(Connection *conn, const QString &ConnectionName, const QString &Sql,
                   const QVariantList &Values, int *Affected, QSqlError *Error)
{
    StallWatch bounded(ConnectionName);
    const Client &c = Client::get();
    for (int attempt = 0;; ++attempt) {
        Run run(*conn, Sql);
        Handle transaction = NoHandle;
        const auto rollBack = [&c, &transaction] {
            Status s[20] = {};
            if (transaction != NoHandle && c.rollback(s, &transaction))
                transaction = NoHandle; // gone with its attachment
        };
        Kept *k = run.startWriting(&transaction) ? run.statement(&transaction, true) : nullptr;
        if (!k && transaction != NoHandle && run.error().type() == QSqlError::NoError) {
            rollBack(); // not a write done here
            return Written::NotHere;
        }
        if (k && !run.bind(*k, Values)) {
            rollBack();
            return Written::NotHere;
        }
        if (k && attempt == 0)
            Statements::Announce(Sql, Values);
        if (k && run.write(*k, &transaction, Affected))
            return Written::Done;
        rollBack();
        // A statement that failed is prepared again next time: the server may have changed what
        // it writes (a trigger altered), or the attachment gone.
        if (k) {
            Status s[20] = {};
            c.free(s, &k->statement, DropStatement);
            conn->statements.remove_if([&Sql](const Kept &x) { return x.sql == Sql; });
        }
        if (attempt == 0 && run.statementGone())
            continue;
        if (Error)
            *Error = run.error();
        return Written::Refused;
    }
}

// Ends the held transaction. Should the server refuse its commit, it is rolled back and its
// writes run again one by one, each in a transaction of its own, so that the one refused meets
// its own refusal and those before it are kept, as if they had never been held. False, with
// Error, when one is refused (those after it are not written); the last write's rows in
// LastAffected.
bool commitHeld(Connection &Conn, const QString &Name, QSqlError *Error, int *LastAffected = nullptr)
{
    if (Conn.held == NoHandle)
        return true;
    const Client &c = Client::get();
    std::vector<std::pair<QString, QVariantList>> writes;
    writes.swap(Conn.heldWrites);
    Status s[20] = {};
    {
        StallWatch bounded(Name);
        if (!c.commit(s, &Conn.held)) {
            Conn.held = NoHandle;
            return true;
        }
        Status r[20] = {};
        c.rollback(r, &Conn.held);
    }
    Conn.held = NoHandle;
    for (size_t i = 0; i < writes.size(); ++i) {
        int *affected = i + 1 == writes.size() ? LastAffected : nullptr;
        QSqlError error;
        Written w = writeAlone(&Conn, Name, writes[i].first, writes[i].second, affected, &error);
        if (w == Written::NotHere)
            w = Statements::Run(ConnectionByName(Name), writes[i].first, writes[i].second, &error, affected)
                    ? Written::Done
                    : Written::Refused;
        if (w != Written::Done) {
            if (i == 0) {
                Conn.heldRefused = true;
                Conn.heldRefusal = SqlErrorText(error);
            }
            if (Error)
                *Error = error;
            return false;
        }
    }
    return true;
}

// The other roads (Qt Sql, an operator action) cannot see the held transaction: what it holds is
// committed before they run.
bool flushHeld(Connection &Conn, const QString &Name, QSqlError *Error)
{
    Conn.together = Conn.together > 0 ? -1 : Conn.together; // nothing held any more in the scope
    return commitHeld(Conn, Name, Error);
}

// A write while a Together scope is open: the first is held in a transaction left open; the
// next joins it and commits both.
Written writeTogether(Connection *conn, const QString &ConnectionName, const QString &Sql,
                      const QVariantList &Values, int *Affected, QSqlError *Error)
{
    StallWatch bounded(ConnectionName);
    const Client &c = Client::get();
    if (conn->held == NoHandle) {
        Run run(*conn, Sql);
        Kept *k = run.startWriting(&conn->held, true) ? run.statement(&conn->held, true) : nullptr;
        if (k && run.bind(*k, Values)) {
            Statements::Announce(Sql, Values);
            if (run.write(*k, &conn->held, Affected, false)) {
                conn->heldWrites.emplace_back(Sql, Values);
                return Written::Done;
            }
        }
        Status s[20] = {};
        if (conn->held != NoHandle)
            c.rollback(s, &conn->held);
        conn->held = NoHandle;
        conn->together = -1;
        // Not a write done here, or refused: alone, it meets its own answer.
        return writeAlone(conn, ConnectionName, Sql, Values, Affected, Error);
    }
    conn->together = -1; // one joins, the rest go alone
    Run run(*conn, Sql);
    Kept *k = run.statement(&conn->held, true);
    if (k && run.bind(*k, Values)) {
        Statements::Announce(Sql, Values);
        if (run.write(*k, &conn->held, Affected, false)) {
            conn->heldWrites.emplace_back(Sql, Values);
            return commitHeld(*conn, ConnectionName, Error, Affected) ? Written::Done : Written::Refused;
        }
    }
    // A refused statement leaves its transaction as it was: what was held is committed, and the
    // write goes alone (a refusal there is its own).
    if (!commitHeld(*conn, ConnectionName, Error))
        return Written::Refused;
    return writeAlone(conn, ConnectionName, Sql, Values, Affected, Error);
}
} // namespace

Written Write(const QString &ConnectionName, const QString &Sql, const QVariantList &Values, int *Affected,
              QSqlError *Error)
{
    QSqlDatabase db = ConnectionByName(ConnectionName);
    Connection *conn = keptFor(ConnectionName, db);
    if (!conn || TActionTransaction::Active(ConnectionName))
        return Written::NotHere;
    if (conn->together > 0)
        return writeTogether(conn, ConnectionName, Sql, Values, Affected, Error);
    return writeAlone(conn, ConnectionName, Sql, Values, Affected, Error);
}

void Prepare(const QString &ConnectionName, const QString &Sql, const QVariantList &Values)
{
    QSqlError error;
    try {
        (void)select(
            ConnectionName, Sql, Values, 0, [](const QVector<QVariant> &) { return false; }, &error, false);
    } catch (const std::exception &) {
    }
}

QVector<QVariant> FirstRow(const QString &ConnectionName, const QString &Sql, const QVariantList &Values,
                           int Columns)
{
    return firstRow(ConnectionName, Sql, Values, Columns, false);
}

QVector<QVariant> FirstRowCommittedByOthers(const QString &ConnectionName, const QString &Sql,
                                            const QVariantList &Values, int Columns)
{
    return firstRow(ConnectionName, Sql, Values, Columns, true);
}

Together::Together(const QString &ConnectionName) : m_name(ConnectionName)
{
    QSqlDatabase db = ConnectionByName(ConnectionName);
    Connection *conn = keptFor(ConnectionName, db);
    // Inside another scope, or an operator action's transaction, the writes go as they would.
    if (!conn || conn->together != 0 || TActionTransaction::Active(ConnectionName))
        return;
    conn->together = 1;
    conn->heldRefused = false;
    conn->heldRefusal.clear();
    m_open = m_began = true;
}

Together::~Together()
{
    QSqlError error;
    if (!end(&error))
        qWarning("Writes handed over together refused at their end: %s", qPrintable(error.text()));
}

void Together::Finish()
{
    QSqlError error;
    if (!end(&error))
        RaiseSqlError(error);
}

bool Together::FirstRefused() const
{
    const auto &all = connections();
    const auto it = all.find(m_name);
    return m_began && it != all.end() && it->second.heldRefused;
}

QString Together::FirstRefusal() const
{
    const auto &all = connections();
    const auto it = all.find(m_name);
    return FirstRefused() ? it->second.heldRefusal : QString();
}

bool Together::Holding() const
{
    const auto &all = connections();
    const auto it = all.find(m_name);
    return m_open && it != all.end() && it->second.held != NoHandle;
}

bool Together::end(QSqlError *Error)
{
    if (!m_open)
        return true;
    m_open = false;
    auto &all = connections();
    const auto it = all.find(m_name);
    if (it == all.end())
        return true;
    it->second.together = 0;
    return commitHeld(it->second, m_name, Error);
}

void OtherRoad(const QSqlDriver *Driver)
{
    for (auto &[name, conn] : connections())
        if (conn.held != NoHandle && conn.driver == Driver) {
            QSqlError error;
            if (!flushHeld(conn, name, &error))
                RaiseSqlError(error);
        }
}

void Release(const QString &ConnectionName)
{
    auto &all = connections();
    const auto it = all.find(ConnectionName);
    if (it == all.end())
        return;
    const QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    const bool attached = stillAttached(it->second, db);
    if (attached && it->second.held != NoHandle) {
        QSqlError error;
        if (!commitHeld(it->second, ConnectionName, &error))
            qWarning("Writes held at the connection's close refused: %s", qPrintable(error.text()));
    }
    endReads(it->second, attached);
    // Statements of an attachment already closed went with it.
    if (attached)
        for (Kept &k : it->second.statements) {
            Status s[20] = {};
            Client::get().free(s, &k.statement, DropStatement);
        }
    all.erase(it);
}

int KeptCount(const QString &ConnectionName)
{
    QSqlDatabase db = ConnectionByName(ConnectionName);
    const Connection *conn = keptFor(ConnectionName, db);
    return conn ? int(conn->statements.size()) : -1;
}

} // namespace CommittedReads
