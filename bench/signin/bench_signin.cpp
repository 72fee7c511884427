// Sign-in to a usable main window on the large folder (100,000 products, 20,000 customers,
// 1,000,000 document lines): TDM::TestMe from the connection to every shared dataset open
// and the search lists filled, against the bare cost of the same SELECTs run directly
// through Qt Sql (every row fetched, every column read). Budget: under 1 s.

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchStats.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Drives.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{

using Statement = BenchStatement;

// The statement a dataset ran, with its bound values.
bool statementOf(TDataSet *d, Statement &s)
{
    // A TqoDataSet is looked through to the dataset it wraps; anything else is taken as the query
    // itself. The casts leave q null when no TSQLQuery is found either way.
    TSQLQuery *q = nullptr;
    if (auto *qo = qobject_cast<TqoDataSet *>(d))
        q = qobject_cast<TSQLQuery *>(qo->DataSet());
    else
        q = qobject_cast<TSQLQuery *>(d);
    // The refusal comes before s is written. The caller skips such datasets, so they count neither
    // in the bare cost nor in the printed totals.
    if (!q || !d->Active())
        return false;
    QStringList names;
    s.sql = ParseSqlParams(q->SQL(), &names);
    s.values.clear();
    // Values go in by position, in the order ParseSqlParams listed the names, so this order must
    // not change.
    for (const QString &n : names)
        s.values.append(q->ParamByName(n)->Value());
    return true;
}

bool g_detail = false;

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    // No display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_detail = app.arguments().contains(QStringLiteral("--detail"));
    QString error;
    // The cached folder is shared between runs of the benches; the user and indexes added below go
    // into a temporary copy, which QTemporaryDir deletes at the end.
    const QString cached = BenchFolder::ensure(&error);
    if (cached.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    const QString path = CopyBenchFolder(cached, dir.path());
    if (path.isEmpty())
        return 1;
    {
        // The inner block destroys db and q before removeDatabase, which Qt requires: a connection
        // still referenced there is reported as in use.
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("setup"));
        QSqlQuery q(db);
        AddBenchKeyUser(db);
        // What the folder would gain from indexes on the kinds the shared lists filter on.
        if (app.arguments().contains(QStringLiteral("--with-kind-indexes"))) {
            q.exec(QStringLiteral("CREATE INDEX BENCH_PRODUITS_NATURE ON PRODUITS (NATURE)"));
            q.exec(QStringLiteral("CREATE INDEX BENCH_CLIENTS_FRCLT ON CLIENTS (FRCLT)"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    InitFileKinds();
    ExeFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    // cleanPath resolves the ".." and drops the trailing slash, so it is put back: /b/x/../bin/
    // becomes /b/bin, then /b/bin/. MessagesFile is joined to it without a separator.
    ExeFolder = QDir::cleanPath(ExeFolder) + u'/';
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbFolder = dir.path() + u'/';
    DbName = QStringLiteral("BENCH");
    BenchKeyDrive drive;
    SetDriveProvider(&drive);
    QStringList notices;
    SignInNoticeHook = [&](const QString &t) { notices << t; };
    QElapsedTimer lineClock;
    QString lastLine;
    QList<QPair<double, QString>> lineTimes;
    // A step is announced when it begins, so its time is known only at the next announcement: each
    // call books the elapsed time to the previous step, then restarts the clock for its own.
    SignInProgressHook = [&](const QString &, const QString &what) {
        if (!lastLine.isEmpty())
            lineTimes.append({double(lineClock.nsecsElapsed()) / 1e6, lastLine});
        lastLine = what;
        lineClock.start();
    };

    TDM dm;
    const int runs = 5;
    QList<double> signIn, bare;
    std::printf("each run: a fresh attachment, as a real sign-in\n");
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        try {
            dm.TestMe();
        } catch (const Exception &e) {
            std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(e.Message));
            return 1;
        }
        signIn << double(t.nsecsElapsed()) / 1e6;
        // Returning without an exception is not taken as success: the expected user must be signed
        // in and the datasets open, or the time just taken would measure something else.
        if (UserCode != 9 || !DataSetsOpen) {
            std::fprintf(stderr, "not signed in\n");
            return 1;
        }
        QList<Statement> statements;
        int rows = 0;
        for (TDataSet *d : dm.DataSetsInOrder()) {
            Statement s;
            if (statementOf(d, s)) {
                // An empty dataset still gets a row count of 1 in its statement, while the printed
                // total adds its real 0.
                s.rows = qMax(1, d->RecordCount());
                statements << s;
                rows += d->RecordCount();
            }
        }
        // Closing has to follow the collection above, since statementOf refuses inactive datasets.
        // It also makes the next TestMe open them again.
        dm.CloseDataSets();
        // The bare cost starts as cold as the sign-in: a fresh attachment to the folder.
        {
            QElapsedTimer c;
            c.start();
            QSqlDatabase db = BenchFolder::open(path, QStringLiteral("bare"));
            const double connectMs = double(c.nsecsElapsed()) / 1e6;
            // The attachment is timed apart and added to what BareCost returns; closing and
            // removing the connection stay outside the figure.
            bare << connectMs + BareCost(statements, QStringLiteral("bare"), g_detail);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
        if (r == 0) {
            std::printf("%lld datasets open, %d rows in memory\n", qlonglong(statements.size()), rows);
            if (g_detail) {
                // Slowest first, so the loop below prints at most the eight longest steps.
                std::sort(lineTimes.begin(), lineTimes.end(),
                          [](auto &a, auto &b) { return a.first > b.first; });
                for (int i = 0; i < qMin(8, int(lineTimes.size())); ++i)
                    std::printf("  open %-16s %.1f ms\n", qPrintable(lineTimes[i].second),
                                lineTimes[i].first);
            }
        }
        // lineClock keeps running during the bare measurement. With lastLine left set, the next
        // run's first announcement would charge that time to this run's last step.
        lastLine.clear();
        lineTimes.clear();
    }
    const BenchStats::Stats s = BenchStats::of(signIn), b = BenchStats::of(bare);
    std::printf(
        "sign-in by drive key to every shared dataset open, %d runs: median %.1f ms (min %.1f, max %.1f)\n",
        runs, s.median, s.min, s.max);
    std::printf(
        "bare cost of the same SELECTs, same rows, through Qt Sql: median %.1f ms (min %.1f, max %.1f)\n",
        b.median, b.min, b.max);
    std::printf("ratio %.2f; budget 1000 ms: %s\n", s.median / b.median,
                s.median < 1000.0 ? "met" : "MISSED");
    std::printf("(the whole start with the password dialog and the window painted: bench_start, beside the "
                "program)\n");
    for (const QString &n : notices)
        if (n.contains(QStringLiteral("listes")))
            std::printf("note: %s\n", qPrintable(n));
    // The provider is a pointer to the local drive, so it is withdrawn before drive goes out of
    // scope.
    SetDriveProvider(nullptr);
    // Exit codes: 0 when the median is under 1000 ms, 2 when it is not, 1 for a failed setup or
    // sign-in.
    return s.median < 1000.0 ? 0 : 2;
}
