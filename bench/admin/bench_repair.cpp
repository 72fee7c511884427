// The copy step of the folder repair on the large folder's delivery-note lines (DETAILBL),
// against the bare cost of the same work in the same run: the rows read with one SELECT
// and written with one prepared INSERT, committed every 1000 rows, into a fresh template
// whose triggers are off. The repair's figure is the time from the start of its copy phase
// to the end of it (the drops and scripts before it are not part of the comparison). The
// process's peak memory is printed after each side, to show it does not grow with the rows.
//
// Usage: bench_repair [runs, default 3]   (VORNA_BENCH_SCALE for a smaller folder)

#include "admin/repair/RepairRun.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchStats.h"
#include "core/datamodule/Globals.h"
#include "platform/Registry.h"

#include <QCoreApplication>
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

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double bare(const QString &source, const QString &dir)
{
    const QString dest = dir + QStringLiteral("/BARE.QVB");
    QFile::remove(dest);
    QFile::copy(BenchFolder::templatePath(), dest);
    QFile::setPermissions(dest, QFile::permissions(dest) | QFileDevice::WriteOwner);
    double ms = -1;
    {
        QSqlDatabase s = BenchFolder::open(source, QStringLiteral("bare-src"));
        QSqlDatabase d = BenchFolder::open(dest, QStringLiteral("bare-dst"));
        QStringList triggers;
        {
            QSqlQuery t(d);
            t.exec(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0"));
            while (t.next())
                triggers << t.value(0).toString().trimmed();
        }
        for (const QString &t : triggers) {
            d.transaction();
            QSqlQuery(d).exec(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(t));
            d.commit();
        }
        QSqlQuery(d).exec(QStringLiteral("DELETE FROM DETAILBL"));
        QElapsedTimer timer;
        timer.start();
        QSqlQuery src(s);
        src.setForwardOnly(true);
        src.exec(QStringLiteral("SELECT * FROM DETAILBL"));
        const QSqlRecord rec = src.record();
        QStringList cols, marks;
        QList<int> from;
        const QSqlRecord target = d.record(QStringLiteral("DETAILBL"));
        for (int i = 0; i < rec.count(); ++i) {
            const QString n = rec.fieldName(i);
            if (n == QLatin1String("QX") || n == QLatin1String("PRIXHT") || !target.contains(n))
                continue;
            cols << n;
            marks << QStringLiteral("?");
            from << i;
        }
        const QString sql = QStringLiteral("INSERT INTO DETAILBL (%1) VALUES (%2)")
                                .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // A statement belongs to the transaction it was prepared in.
        d.transaction();
        QSqlQuery ins(d);
        ins.prepare(sql);
        int n = 0;
        while (src.next()) {
            for (int c = 0; c < from.size(); ++c)
                ins.bindValue(c, src.value(from[c]));
            if (!ins.exec())
                fprintf(stderr, "bare refused: %s\n", qPrintable(ins.lastError().text()));
            if (++n % 1000 == 0) {
                ins.finish();
                d.commit();
                d.transaction();
                ins = QSqlQuery(d);
                ins.prepare(sql);
            }
        }
        d.commit();
        ms = double(timer.nsecsElapsed()) / 1e6;
        fprintf(stderr, "bare: %d rows\n", n);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare-src"));
    QSqlDatabase::removeDatabase(QStringLiteral("bare-dst"));
    return ms;
}

double program(const QString &source, const QString &dir)
{
    const QString prog = dir + QStringLiteral("/prog/");
    QDir().mkpath(prog);
    QFile::remove(prog + QStringLiteral("QVK.QVB"));
    QFile::copy(BenchFolder::templatePath(), prog + QStringLiteral("QVK.QVB"));
    QFile map(prog + QStringLiteral("Files.fr"));
    map.open(QIODevice::WriteOnly | QIODevice::Truncate);
    map.write("ENTREPRISE;ENTREPRISE\nDETAILBL;DETAILBL\n");
    map.close();
    QFile supp(prog + QStringLiteral("Supp.fr"));
    supp.open(QIODevice::WriteOnly | QIODevice::Truncate);
    supp.write("DELETE FROM DETAILBL\n>>\n");
    supp.close();
    TRepairRun run;
    run.FolderFile = source;
    run.ProgramFolder = prog;
    run.WorkRoot = dir + QStringLiteral("/qolma/");
    QElapsedTimer timer;
    double ms = -1;
    TRepairRun::PhaseHook = [&](const QString &phase) {
        if (phase == QLatin1String("transfert"))
            timer.start();
        else if (phase == QLatin1String("options"))
            ms = double(timer.nsecsElapsed()) / 1e6;
    };
    run.Execute();
    TRepairRun::PhaseHook = nullptr;
    // The repaired folder holds every row: a copy that stopped early would only look fast.
    {
        QSqlDatabase db = BenchFolder::open(source, QStringLiteral("repaired"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM DETAILBL"));
        fprintf(stderr, "program: %d rows\n", q.next() ? q.value(0).toInt() : -1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("repaired"));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    QTemporaryDir dir;
    Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    QString error;
    if (BenchFolder::ensure(&error).isEmpty()) {
        fprintf(stderr, "no bench folder: %s\n", qPrintable(error));
        return 1;
    }
    QList<double> p, b;
    for (int i = 0; i < runs; ++i) {
        // The repair replaced the last run's copy: a fresh one for each run.
        QFile::remove(dir.filePath(QStringLiteral("BENCH.QVB")));
        const QString source = BenchFolder::copyTo(dir.path());
        b << bare(source, dir.path());
        const long afterBare = peakKb();
        p << program(source, dir.path());
        printf("run %d: program %.0f ms, bare %.0f ms, peak memory %ld kB after bare, %ld kB after program\n",
               i + 1, p.last(), b.last(), afterBare, peakKb());
        fflush(stdout);
    }
    const auto ps = BenchStats::of(p), bs = BenchStats::of(b);
    printf("repair copy of DETAILBL: program median %.0f ms (min %.0f, max %.0f); bare median %.0f ms (min "
           "%.0f, "
           "max %.0f); ratio %.2f\n",
           ps.median, ps.min, ps.max, bs.median, bs.min, bs.max, bs.median > 0 ? ps.median / bs.median : 0.0);
    return 0;
}
