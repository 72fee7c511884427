// From process start to the first paint of the signed-in main window, on the large folder
// (100,000 products, 20,000 customers, 1,000,000 document lines), through the program's
// own main routine: the start sequence, the password dialog answered as an operator would
// (the user chosen, a real password typed, its salted hash checked, OK), every shared
// dataset opened and the main window painted. Budget: under 1 s.
//
// The parent run times child processes of this same executable (which stands beside the
// program, so that the start finds the template, the messages and the search lists as the
// program does). The bare cost beside it: a process that starts, attaches the folder,
// checks the same password hash and runs the sign-in's SELECTs through Qt Sql.
//
// Usage: bench_start [runs, default 7]

#include "admin/AdminModule.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchStats.h"
#include "bench/signin/StartFolder.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/MainRoutine.h"
#include "core/session/Passwords.h"
#include "core/mainwindow/StartUp.h"
#include "components/qoButton.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/UserPassWord.h"
#include "platform/Registry.h"
#include "purchasing/PurchasingModule.h"
#include "sales/SalesModule.h"
#include "stock/StockModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

const char *const kPassword = "Café du port 2024";
constexpr int kUser = 1;

// ---- the child: the program itself ------------------------------------------------------

// Answers the password dialog as an operator would and reports the first paint of the
// signed-in main window on stdout, then ends the process.
class Operator : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dlg = qobject_cast<TUserPassWordF *>(watched)) {
                QTimer::singleShot(0, dlg, [dlg] {
                    dlg->eUser->setCurrentIndex(dlg->eUser->findData(kUser));
                    dlg->ePassWord->setText(QString::fromUtf8(kPassword));
                    dlg->Ok->Click();
                });
            }
        } else if (event->type() == QEvent::Paint && DataSetsOpen && !m_reported) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && MF && w->window() == MF) {
                m_reported = true;
                // Once this paint (and the rest of the window's) is done.
                QTimer::singleShot(0, [] {
                    std::printf("painted\n");
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool m_reported = false;
};

void installOperator()
{
    qApp->installEventFilter(new Operator);
}

int runChild(int argc, char **argv)
{
    Registry::setFileName(qEnvironmentVariable("BENCH_START_REGISTRY"));
    qAddPreRoutine(installOperator);
    return RunProgram(argc, argv, [] {
        registerAdminModule();
        registerSalesModule();
        registerStockModule();
        registerPurchasingModule();
    });
}

// The bare cost in a child of its own: attach, check the hash, run the sign-in's reads.
int runBare(int argc, char **argv, const QString &path)
{
    QCoreApplication app(argc, argv);
    QSqlDatabase db = BenchFolder::open(path, QStringLiteral("bare"));
    if (!db.isOpen())
        return 1;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=%1").arg(kUser));
    q.next();
    if (!VerifyPassword(QString::fromUtf8(kPassword), q.value(0).toString()))
        return 1;
    const char *reads[] = {"SELECT * FROM ENTREPRISE",
                           "SELECT * FROM COMMERCIAUX WHERE CODE=1",
                           "SELECT FIRST 200 * FROM PX",
                           "SELECT FIRST 200 * FROM CODEBARRE",
                           "SELECT FIRST 200 CODE, PRINCIPAL, RSOUNOM, MOUVEMENT FROM CLIENTS",
                           "SELECT * FROM PARAMS",
                           "SELECT * FROM FAMILLE",
                           "SELECT * FROM CAISSES"};
    for (const char *sql : reads) {
        QSqlQuery r(db);
        r.setForwardOnly(true);
        r.exec(QString::fromLatin1(sql));
        const int n = r.record().count();
        while (r.next())
            for (int i = 0; i < n; ++i)
                (void)r.value(i);
    }
    std::printf("painted\n");
    std::fflush(stdout);
    std::_Exit(0);
}

// ---- the parent -------------------------------------------------------------------------

using BenchStats::Stats;

// Milliseconds from starting the process to its "painted" line; negative on failure.
double timeChild(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), args);
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (p.canReadLine()) {
            if (p.readLine().startsWith("painted")) {
                const double ms = double(t.nsecsElapsed()) / 1e6;
                p.waitForFinished(10000);
                return ms;
            }
            continue;
        }
        if (t.elapsed() > 60000) {
            p.kill();
            break;
        }
        p.waitForReadyRead(50);
    }
    std::fprintf(stderr, "child ended without painting: %s\n", p.readAllStandardError().constData());
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(1, argv);
    if (argc > 2 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(3, QByteArray(argv[1]).toInt()) : 7;
    QTemporaryDir dir;
    QString registry;
    const QString path = PrepareStartFolder(dir.path(), kUser, QString::fromUtf8(kPassword), &registry);
    if (path.isEmpty())
        return 1;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BENCH_START_REGISTRY"), registry);
    // The desktop entries the start writes go to a folder of the run's own.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

    std::printf("folder: %s\n", qPrintable(BenchFolder::ensure()));
    // The first start after a build makes the compressed template; later ones find it made.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/") + CopyTempExt);
    const double first = timeChild({QStringLiteral("--child")}, env);
    if (first < 0)
        return 1;
    std::vector<double> ours, bare;
    for (int r = 0; r < runs; ++r) {
        const double o = timeChild({QStringLiteral("--child")}, env);
        const double b = timeChild({QStringLiteral("--bare"), path}, env);
        if (o < 0 || b < 0)
            return 1;
        ours.push_back(o);
        bare.push_back(b);
    }
    const Stats o = BenchStats::of(ours), b = BenchStats::of(bare);
    std::printf("first start after a build (template compressed): %.0f ms\n", first);
    std::printf("start to signed-in main window painted, %d runs: median %.0f ms (min %.0f, max %.0f)\n",
                runs, o.median, o.min, o.max);
    std::printf(
        "bare: process start, attachment, password hash, sign-in reads: median %.0f ms (min %.0f, max "
        "%.0f)\n",
        b.median, b.min, b.max);
    std::printf("ratio %.2f; budget 1000 ms: %s\n", o.median / b.median,
                o.median < 1000.0 ? "met" : "MISSED");
    return o.median < 1000.0 ? 0 : 2;
}
