// The data import of a year of delivery notes from another company, against the bare cost of
// the same work in the same run. The source is a copy of the large folder; the destination is
// another copy from which that year's notes were removed, so that every note is imported and
// every product and customer is found by its label, as between two companies that share
// their references. The bare side reads the same headers and lines and writes them with
// prepared INSERTs, committed in batches of documents like the program's, into its own copy
// of the destination.
// The process's peak memory is printed after each side, to show it does not grow with the
// rows.
//
// Usage: bench_import [runs, default 3]   (VORNA_BENCH_SCALE for a smaller folder)

#include "admin/import/ImportRun.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace
{

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QDate firstDay()
{
    return QDate(QDate::currentDate().year() - 1, 1, 1);
}

QDate lastDay()
{
    return QDate(QDate::currentDate().year() - 1, 12, 31);
}

const char *const Headers = "SELECT * FROM BL WHERE (DETAIL IN (0, 1)) AND OPDATE >= ? AND OPDATE < ?";

bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The destination: the large folder without the notes of the year (removed with the
// triggers off, so that the rest of the folder stays as it was built).
bool prepareDestination(const QString &path)
{
    bool ok = true;
    {
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("prep"));
        AddBenchKeyUser(db);
        const QStringList triggers{QStringLiteral("BL"), QStringLiteral("DETAILBL")};
        QStringList names;
        {
            QSqlQuery t(db);
            t.exec(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0 AND "
                                  "RDB$RELATION_NAME IN ('BL', 'DETAILBL')"));
            while (t.next())
                names << t.value(0).toString().trimmed();
        }
        for (const QString &n : std::as_const(names))
            ok = ok && exec(db, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(n));
        const QString where =
            QStringLiteral("(DETAIL IN (0, 1)) AND OPDATE >= '%1' AND OPDATE < '%2'")
                .arg(firstDay().toString(Qt::ISODate), lastDay().addDays(1).toString(Qt::ISODate));
        ok = ok && exec(db, QStringLiteral("DELETE FROM DETAILBL WHERE BL IN (SELECT CODE FROM BL WHERE %1)")
                                .arg(where));
        ok = ok && exec(db, QStringLiteral("DELETE FROM BL WHERE %1").arg(where));
        for (const QString &n : std::as_const(names))
            ok = ok && exec(db, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(n));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prep"));
    return ok;
}

QStringList writable(QSqlDatabase &db, const QString &table, const QSet<QString> &skip)
{
    QSet<QString> computed;
    {
        QSqlQuery c(db);
        c.prepare(QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS A, RDB$FIELDS B "
                                 "WHERE A.RDB$FIELD_SOURCE=B.RDB$FIELD_NAME AND B.RDB$COMPUTED_SOURCE IS NOT "
                                 "NULL AND A.RDB$RELATION_NAME=?"));
        c.addBindValue(table);
        c.exec();
        while (c.next())
            computed.insert(c.value(0).toString().trimmed());
    }
    QStringList out;
    const QSqlRecord r = db.record(table);
    for (int i = 0; i < r.count(); ++i)
        if (!computed.contains(r.fieldName(i)) && !skip.contains(r.fieldName(i)))
            out << r.fieldName(i);
    return out;
}

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// The same headers and lines read and written directly: statements prepared once per batch
// of documents, each batch committed as the program's are.
double bare(const QString &source, const QString &dest, int *rows)
{
    double ms = -1;
    // Measured as the program is: an operator signed in on the destination, the shared
    // datasets open (their open reads keep old row versions alive, which the triggers'
    // updates pay for).
    UseFolderAsFirstUser(dest);
    TDM dm;
    if (!ConnectFirstUser(dm))
        return -1;
    {
        QSqlDatabase s = BenchFolder::open(source, QStringLiteral("bare-src"));
        QSqlDatabase d = BenchFolder::open(dest, QStringLiteral("bare-dst"));
        const QStringList headCols = writable(d, QStringLiteral("BL"), {QStringLiteral("TTC")});
        const QStringList lineCols =
            writable(d, QStringLiteral("DETAILBL"), {QStringLiteral("PRIXHT"), QStringLiteral("QX")});
        QElapsedTimer timer;
        timer.start();
        QSqlQuery heads(s), lines(s), insHead(d), insLine(d);
        heads.setForwardOnly(true);
        heads.prepare(QString::fromLatin1(Headers));
        heads.addBindValue(QDateTime(firstDay(), QTime()));
        heads.addBindValue(QDateTime(lastDay().addDays(1), QTime()));
        lines.setForwardOnly(true);
        lines.prepare(QStringLiteral("SELECT * FROM DETAILBL WHERE BL=?"));
        // A statement belongs to the transaction it was prepared in.
        const auto begin = [&] {
            d.transaction();
            insHead = QSqlQuery(d);
            insLine = QSqlQuery(d);
            insHead.prepare(insertSql(QStringLiteral("BL"), headCols));
            insLine.prepare(insertSql(QStringLiteral("DETAILBL"), lineCols));
        };
        begin();
        heads.exec();
        int n = 0, documents = 0;
        while (heads.next()) {
            const QSqlRecord h = heads.record();
            for (int c = 0; c < headCols.size(); ++c)
                insHead.bindValue(c, h.value(headCols[c]));
            if (!insHead.exec())
                std::fprintf(stderr, "bare refused: %s\n", qPrintable(insHead.lastError().text()));
            lines.bindValue(0, h.value(QStringLiteral("CODE")));
            lines.exec();
            while (lines.next()) {
                const QSqlRecord l = lines.record();
                for (int c = 0; c < lineCols.size(); ++c)
                    insLine.bindValue(c, l.value(lineCols[c]));
                if (!insLine.exec())
                    std::fprintf(stderr, "bare refused: %s\n", qPrintable(insLine.lastError().text()));
                ++n;
            }
            if (++documents % TImportRun::DocumentsPerBatch == 0) {
                insHead.finish();
                insLine.finish();
                d.commit();
                begin();
            }
        }
        d.commit();
        ms = double(timer.nsecsElapsed()) / 1e6;
        *rows = n;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare-src"));
    QSqlDatabase::removeDatabase(QStringLiteral("bare-dst"));
    return ms;
}

double program(const QString &source, const QString &dest, int *rows)
{
    UseFolderAsFirstUser(dest);
    double ms = -1;
    {
        TDM dm;
        if (!ConnectFirstUser(dm))
            return -1;
        TImportRun run;
        run.Opt.Livraisons = true;
        run.Debut = firstDay();
        run.Fin = lastDay();
        const long before = residentKb();
        QElapsedTimer timer;
        timer.start();
        try {
            run.OpenSource(source);
            run.Execute();
            run.CloseSource();
        } catch (const Exception &e) {
            std::fprintf(stderr, "import refused: %s\n", qPrintable(e.Message));
            for (qsizetype i = qMax<qsizetype>(0, run.Log.size() - 3); i < run.Log.size(); ++i)
                std::fprintf(stderr, "  after: %s\n", qPrintable(run.Log[i]));
            return -1;
        }
        ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("resident memory %ld kB before the import, %ld kB after it\n", before, residentKb());
        QSqlQuery q(dm.SQLCon());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM DETAILBL D JOIN BL B ON B.CODE=D.BL WHERE "
                                 "(B.DETAIL IN (0, 1)) AND B.OPDATE >= ? AND B.OPDATE < ?"));
        q.addBindValue(QDateTime(firstDay(), QTime()));
        q.addBindValue(QDateTime(lastDay().addDays(1), QTime()));
        *rows = q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    AnswerEveryQuestionYes();
    QTemporaryDir dir;
    Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    const QString cached = EnsureBenchFolder();
    if (cached.isEmpty())
        return 1;
    const QString source = dir.filePath(QStringLiteral("SOURCE.QVB"));
    const QString prepared = dir.filePath(QStringLiteral("PREPARED.QVB"));
    for (const QString &f : {source, prepared}) {
        QFile::copy(cached, f);
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (!prepareDestination(prepared))
        return 1;
    QList<double> p, b;
    for (int i = 0; i < runs; ++i) {
        // Files of their own: the engine may keep the last run's files a while after it leaves them.
        const QString dest = dir.filePath(QStringLiteral("BENCH%1.QVB").arg(i));
        const QString bareDest = dir.filePath(QStringLiteral("BARE%1.QVB").arg(i));
        for (const QString &f : {dest, bareDest}) {
            QFile::remove(f);
            QFile::copy(prepared, f);
        }
        int bareRows = 0, programRows = 0;
        std::fprintf(stderr, "run %d: bare side\n", i + 1);
        b << bare(source, bareDest, &bareRows);
        const long afterBare = peakKb();
        std::fprintf(stderr, "run %d: program side\n", i + 1);
        p << program(source, dest, &programRows);
        std::printf("run %d: program %.0f ms (%d lines), bare %.0f ms (%d lines), peak memory %ld kB after "
                    "bare, %ld kB after program\n",
                    i + 1, p.last(), programRows, b.last(), bareRows, afterBare, peakKb());
    }
    const auto ps = BenchStats::of(p), bs = BenchStats::of(b);
    std::printf(
        "import of a year of delivery notes: program median %.0f ms (min %.0f, max %.0f); bare median "
        "%.0f ms (min %.0f, max %.0f); ratio %.2f\n",
        ps.median, ps.min, ps.max, bs.median, bs.min, bs.max, bs.median > 0 ? ps.median / bs.median : 0.0);
    return 0;
}
