// The start as the operator's screen shows it (see Screen.h: an Xvfb of the run's own, the keys
// sent through XTest, the ends taken from the server's damage events): the program's own main
// routine (RunProgram with every module, as the program's main) in a process of its own, started
// on a copy of the benchmark folder of the scale VORNA_BENCH_SCALE names given on its command line,
// as the desktop starts it on a folder file. The administrator's password is set; the bench
// answers the sign-in dialog as the operator does: the keyboard focus given to it, the password
// typed, Enter.
//  - start to the sign-in dialog drawn: from starting the process to the last drawing of the
//    dialog before it stays undrawn for 150 ms;
//  - Enter to the signed-in window drawn: from the Enter to the last drawing of the main window
//    before it stays undrawn for 500 ms, once the program says every shared list is open;
//  - start to the signed-in window: the two added (the time the operator takes to type left out).
// The first start after a build (the template compressed) is reported apart. Beside it: the
// statements the program sent until signed in (recorded by the child as it sends them), replayed
// bare on a fresh attachment of the folder, with the password's hash checked. Budget: every start
// within 1 s.
//
// The parent runs child processes of this same executable (which stands beside the program, so
// that the start finds the template, the messages and the search lists as the program does).
// The first start remakes the compressed template beside the program: run one start bench at a
// time (this one or bench_start), or a start of the one may not find the template of the other.
//
// Usage: bench_screen_start [starts, default 7]

#include "app/Modules.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/screen/Screen.h"
#include "bench/signin/StartFolder.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/MainRoutine.h"
#include "core/mainwindow/StartUp.h"
#include "core/mainwindow/TMF.h"
#include "core/session/Passwords.h"
#include "core/dialogs/UserPassWord.h"
#include "platform/Registry.h"
#include "platform/data/Statements.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <X11/keysym.h>

#include <cstdio>
#include <vector>

namespace
{

const char *const kPassword = "Port2024cafe";
constexpr int kUser = 1;

// ---- the child: the program itself ------------------------------------------------------

QFile *g_sent = nullptr;
bool g_signedIn = false;
bool g_answered = false; // the sign-in dialog has closed

// Says on stdout which X window the sign-in dialog is (for the bench to type into), and once
// signed in (the dialog answered, every shared list open); the statements stop being recorded
// then.
class Recorder : public QObject
{
public:
    Recorder()
    {
        auto *check = new QTimer(this);
        connect(check, &QTimer::timeout, this, [check] {
            if (!g_answered || !DataSetsOpen || UserCode == 0)
                return;
            check->stop();
            g_signedIn = true;
            Statements::WatchValues({});
            g_sent->flush();
            std::printf("signed-in\n");
            std::fflush(stdout);
        });
        check->start(10);
    }
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (qobject_cast<TUserPassWordF *>(Watched)) {
            if (Event->type() == QEvent::Show) {
                std::printf("dialog %llu\n", qulonglong(static_cast<QWidget *>(Watched)->winId()));
                std::fflush(stdout);
            } else if (Event->type() == QEvent::Hide) {
                g_answered = true;
            }
        }
        return false;
    }
};

// Every statement, of whichever thread: until signed in, the operator waits for all of them.
void installRecorder()
{
    Statements::WatchValues([](const QString &Sql, const QVariantList &Values) {
        static QMutex lock;
        QMutexLocker locked(&lock);
        if (g_signedIn)
            return;
        QDataStream out(g_sent);
        out << Sql << Values;
    });
    qApp->installEventFilter(new Recorder);
}

int runProgram(int argc, char **argv)
{
    Registry::setFileName(qEnvironmentVariable("BENCH_SCREEN_REGISTRY"));
    g_sent = new QFile(qEnvironmentVariable("BENCH_SCREEN_SENT"));
    if (!g_sent->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    qAddPreRoutine(installRecorder);
    return RunProgram(argc, argv, registerAllModules);
}

QList<BenchStatement> readSent(const QString &File)
{
    QList<BenchStatement> sent;
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return sent;
    QDataStream in(&f);
    while (!in.atEnd()) {
        BenchStatement s;
        in >> s.sql >> s.values;
        if (in.status() != QDataStream::Ok)
            break;
        sent << s;
    }
    return sent;
}

// The bare side of a start: a fresh attachment of the folder, the password's hash checked and the
// statements the program sent until signed in replayed; prints "bare <ms>".
int runBare(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = app.arguments().value(1);
    const QList<BenchStatement> sent = readSent(app.arguments().value(2));
    const qint64 b0 = ScreenBench::Now();
    {
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("bare"));
        if (!db.isOpen())
            return 1;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=%1").arg(kUser));
        if (!q.next() || !VerifyPassword(QString::fromLatin1(kPassword), q.value(0).toString()))
            return 1;
        q.finish();
        BareCost(sent, QStringLiteral("bare"));
    }
    std::printf("bare %.1f\n", ScreenBench::Ms(ScreenBench::Now() - b0));
    return 0;
}

// ---- the parent -------------------------------------------------------------------------

struct Start {
    double dialog = -1, signedIn = -1, bare = -1;
    int statements = 0;
};

// Runs events until Done holds or Ms pass; false on the time-out.
bool waitFor(const std::function<bool()> &Done, int Ms)
{
    const qint64 end = ScreenBench::Now() + qint64(Ms) * 1000000;
    while (!Done()) {
        if (ScreenBench::Now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
    }
    return true;
}

// One start of the program on Path, the dialog answered; its times, or negative ones.
Start startOnce(ScreenBench::Driver &X, const QString &Path, const QProcessEnvironment &Env,
                const QString &SentFile)
{
    Start s;
    QProcess p;
    p.setProcessEnvironment(Env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 t0 = ScreenBench::Now();
    p.start(QCoreApplication::applicationFilePath(), {Path});
    // The dialog (the program says which window it is), drawn and left undrawn 150 ms.
    unsigned long dialog = 0, main = 0;
    QByteArray said;
    const auto windows = [&] {
        said += p.readAllStandardOutput();
        const int at = said.indexOf("dialog ");
        if (!dialog && at >= 0 && said.indexOf('\n', at) > at)
            dialog = said.mid(at + 7, said.indexOf('\n', at) - at - 7).toULongLong();
        for (const ScreenBench::Mapped &m : X.MappedSince(t0))
            if (!m.unmapped && !m.transient && !main)
                main = m.window;
    };
    bool shown = waitFor(
        [&] {
            windows();
            const qint64 last = dialog ? X.LastDamage(dialog) : 0;
            return last > t0 && ScreenBench::Now() - last > 150000000;
        },
        60000);
    if (!shown) {
        std::fprintf(stderr,
                     "no sign-in dialog drawn (state %d, error %d, exit %d; the program said: %s): %s\n",
                     int(p.state()), int(p.error()), p.exitCode(), said.constData(),
                     p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.dialog = ScreenBench::Ms(X.LastDamage(dialog) - t0);
    X.Focus(dialog);
    X.Type(QString::fromLatin1(kPassword));
    X.Sync();
    const qint64 enter = ScreenBench::Now();
    X.Key(XK_Return);
    const bool signedIn = waitFor(
        [&] {
            windows();
            const qint64 last = main ? X.LastDamage(main) : 0;
            return said.contains("signed-in") && last > enter && ScreenBench::Now() - last > 500000000;
        },
        60000);
    if (signedIn)
        s.signedIn = ScreenBench::Ms(X.LastDamage(main) - enter);
    else
        std::fprintf(stderr, "the signed-in window was never drawn: %s\n",
                     p.readAllStandardError().constData());
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    // The bare side, in a process of its own: the embedded engine keeps a folder it attached
    // open a while after, and the next start could not attach it.
    const QList<BenchStatement> sent = readSent(SentFile);
    s.statements = int(sent.size());
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        for (const BenchStatement &one : sent)
            std::printf("  %s\n", qPrintable(one.sql.simplified().left(120)));
    QProcessEnvironment bareEnv = Env;
    bareEnv.remove(QStringLiteral("BENCH_SCREEN_PROGRAM"));
    bareEnv.insert(QStringLiteral("BENCH_SCREEN_BARE"), QStringLiteral("1"));
    QProcess b;
    b.setProcessEnvironment(bareEnv);
    b.start(QCoreApplication::applicationFilePath(), {Path, SentFile});
    if (b.waitForFinished(120000) && b.exitCode() == 0)
        s.bare = QString::fromLatin1(b.readAllStandardOutput()).section(u' ', 1).toDouble();
    else
        std::fprintf(stderr, "the bare start failed: %s\n", b.readAllStandardError().constData());
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("BENCH_SCREEN_PROGRAM"))
        return runProgram(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_SCREEN_BARE"))
        return runBare(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int runs = argc > 1 ? qMax(3, atoi(argv[1])) : 7;
    ScreenBench::Display display;
    if (!display.Start())
        return 1;
    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        QString registry;
        const QString path = PrepareStartFolder(dir.path(), kUser, QString::fromLatin1(kPassword), &registry);
        if (path.isEmpty())
            return 1;
        const BenchFolder::Sizes sizes = BenchFolder::sizes();
        std::printf("Folder: %s\n  %d products, %d customers, %d documents (a copy is used)\n",
                    qPrintable(BenchFolder::ensure()), sizes.products, sizes.customers, sizes.documents);

        ScreenBench::Driver x;
        if (!x.Open())
            return 1;
        x.FollowNewWindows();
        const QString sentFile = dir.filePath(QStringLiteral("sent.bin"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_SCREEN_PROGRAM"), QStringLiteral("1"));
        env.insert(QStringLiteral("BENCH_SCREEN_REGISTRY"), registry);
        env.insert(QStringLiteral("BENCH_SCREEN_SENT"), sentFile);
        // The settings, data and runtime folders of the run's own.
        for (const char *var :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = dir.filePath(QString::fromLatin1(var).toLower());
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QString::fromLatin1(var), folder);
        }

        // The first start after a build makes the compressed template; later ones find it made.
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/") + CopyTempExt);
        const Start first = startOnce(x, path, env, sentFile);
        if (first.signedIn < 0)
            return 1;
        std::vector<double> dialogs, signedIn, totals, bare;
        int statements = 0;
        for (int r = 0; r < runs; ++r) {
            const Start s = startOnce(x, path, env, sentFile);
            if (s.signedIn < 0)
                return 1;
            std::printf(
                "start %d: dialog drawn %.0f ms, Enter to the signed-in window %.0f ms, total %.0f ms; "
                "bare %.0f ms (%d statements)\n",
                r + 1, s.dialog, s.signedIn, s.dialog + s.signedIn, s.bare, s.statements);
            dialogs.push_back(s.dialog);
            signedIn.push_back(s.signedIn);
            totals.push_back(s.dialog + s.signedIn);
            bare.push_back(s.bare);
            statements = s.statements;
        }
        std::printf("the machine's load: %s\n", qPrintable(ScreenBench::Load()));
        std::printf("the first start after a build (the template compressed): %.0f ms (dialog %.0f, signed "
                    "in %.0f)\n",
                    first.dialog + first.signedIn, first.dialog, first.signedIn);
        std::printf("start to the sign-in dialog drawn: %s\n",
                    qPrintable(ScreenBench::Text(ScreenBench::Of(dialogs))));
        std::printf("Enter to the signed-in window drawn: %s\n",
                    qPrintable(ScreenBench::Text(ScreenBench::Of(signedIn))));
        std::printf("(%d statements sent until signed in)\n", statements);
        ScreenBench::Report("Start to the signed-in window drawn (the typing left out)", totals, bare, 1000,
                            ScreenBench::On::Max);
    }
    display.Stop();
    return rc;
}
