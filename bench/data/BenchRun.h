#pragma once

#include "platform/Drives.h"

#include <cstdio>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

// What the benchmarks on the large folder share: the signed-in user, the copy of the folder
// they work on, and the bare cost of the statements the program ran.

// The benchmarks sign in as user 9, whose removable-drive key is the drive below: no
// password dialog stands in the way.
class BenchKeyDrive : public DriveProvider
{
public:
    QList<QString> RemovableRoots() override { return {QStringLiteral("/media/cle")}; }
    void ReadVolumeSerial(const QString &, TDrives &D) override
    {
        D.NumSerie = QStringLiteral("-1412623871");
        D.Nom = QStringLiteral("CLE");
    }
};

// Adds user 9 (every right) to a copy of the large folder.
inline void AddBenchKeyUser(QSqlDatabase Db)
{
    QSqlQuery q(Db);
    q.exec(QStringLiteral(
        "INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, P2, CAISSE, MP, COURANT) "
        "VALUES (9, 'Banc', 1, '-1412623871', 0, 1, 1, EXTRACT(YEAR FROM CURRENT_DATE))"));
    q.exec(QStringLiteral("UPDATE COMMERCIAUX SET V3=-1, V4=-1, V5=-1 WHERE CODE=9"));
}

// Signing in writes (the key user): the benchmarks work on a copy of the cached folder, in
// Folder; the copy's path, empty (with the reason on stderr) when it cannot be made.
inline QString CopyBenchFolder(const QString &Cached, const QString &Folder)
{
    const QString path = Folder + QStringLiteral("/BENCH.QVB");
    if (!QFile::copy(Cached, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(Cached));
        return QString();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // The copy's pages go to the disk now: left to the system, they would be written back
    // when it chooses, maybe in the middle of the measures, and every synchronous write of the
    // program and of the bare statements would wait behind them.
    QFile written(path);
    if (written.open(QIODevice::ReadWrite))
        ::fsync(written.handle());
    return path;
}

// One statement the program ran, with its bound values and the rows it read (-1: all).
struct BenchStatement {
    QString sql;
    QVariantList values;
    int rows = -1;
};

// Runs the statements directly through Qt Sql on the connection Connection, reading the
// same rows and every column of them; the time taken in ms. Detail prints each one.
inline double BareCost(const QList<BenchStatement> &Statements,
                       const QString &Connection = QStringLiteral("bare"), bool Detail = false)
{
    QElapsedTimer t;
    t.start();
    qint64 cells = 0;
    for (const BenchStatement &s : Statements) {
        QElapsedTimer one;
        one.start();
        QSqlQuery q(QSqlDatabase::database(Connection, false));
        q.setForwardOnly(true);
        q.prepare(s.sql);
        for (const QVariant &v : s.values)
            q.addBindValue(v);
        if (!q.exec()) {
            std::fprintf(stderr, "bare statement failed: %s\n%s\n", qPrintable(s.sql),
                         qPrintable(q.lastError().text()));
            continue;
        }
        const int n = q.record().count();
        for (int read = 0; (s.rows < 0 || read < s.rows) && q.next(); ++read)
            for (int i = 0; i < n; ++i)
                cells += q.value(i).isValid() ? 1 : 0;
        if (Detail)
            std::printf("  %7.1f ms  %s\n", double(one.nsecsElapsed()) / 1e6,
                        qPrintable(s.sql.simplified().left(
                            qEnvironmentVariableIntValue("BENCH_DETAIL") > 1 ? 1000 : 90)));
    }
    if (cells < 0)
        std::printf("%lld\n", cells);
    return double(t.nsecsElapsed()) / 1e6;
}

// Reads up to Rows rows (negative: all) of the executed statement Q, every column of them, as
// a window fills its grid; the number of rows read.
inline int ReadRows(QSqlQuery &Q, int Rows = -1)
{
    int n = 0;
    const int columns = Q.record().count();
    while ((Rows < 0 || n < Rows) && Q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)Q.value(c);
        ++n;
    }
    return n;
}

// Binds Values in order to the prepared statement Q, runs it and reads up to Rows rows (see
// ReadRows); -1 when the statement fails.
inline int RunAndRead(QSqlQuery &Q, const QVariantList &Values, int Rows = -1)
{
    for (int i = 0; i < Values.size(); ++i)
        Q.bindValue(i, Values[i]);
    return Q.exec() ? ReadRows(Q, Rows) : -1;
}

// Prints the program's figures beside the bare cost of the same work, their ratio, and
// whether the program's median stays within Limit ms (Target says what that limit is).
// Figures: anything with median, min and max in ms.
template <typename Figures>
void PrintBesideBare(const char *What, const char *Ours, const Figures &O, const char *Bare, const Figures &B,
                     double Limit, const char *Target)
{
    std::printf("%s\n  %-32s median %8.3f ms (min %8.3f, max %8.3f)\n  %-32s median %8.3f ms (min %8.3f, max "
                "%8.3f)\n  ratio %5.2f; %s: %s\n",
                What, Ours, O.median, O.min, O.max, Bare, B.median, B.min, B.max,
                B.median > 0 ? O.median / B.median : 0, Target, O.median <= Limit ? "OK" : "OVER");
}

// The first value of a statement run directly on Db with Values bound in order: true when it
// ran without reading a row, an invalid variant when it was refused (the reason on stderr).
inline QVariant BareValue(QSqlDatabase &Db, const QString &Sql, const QVariantList &Values = {})
{
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    q.prepare(Sql);
    for (const QVariant &v : Values)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(Sql), qPrintable(q.lastError().text()));
        return QVariant();
    }
    // Asking a statement without output columns (EXECUTE BLOCK, INSERT) for a row crashes
    // the Firebird driver.
    if (q.record().isEmpty())
        return QVariant(true);
    return q.next() ? q.value(0) : QVariant(true);
}
