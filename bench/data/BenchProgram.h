#pragma once

// What the benchmarks of the whole program share: the program started as the operator runs it
// (the operator harness: its main routine, main window and every module) on a copy of the
// benchmark folder of the scale VORNA_BENCH_SCALE names, signed in as the administrator; the
// time from an operator's click or key to the end of the paint that shows its result; and the
// statements the program sent meanwhile, run again directly through Qt Sql for their bare
// cost.

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchStats.h"
#include "platform/data/Statements.h"
#include "core/mainwindow/TMF.h"
#include "tests/support/Operator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <functional>
#include <vector>

namespace BenchProgram
{

// The connection the bare statements run on: the program's copy of the folder.
inline const QString BareConnection = QStringLiteral("bare");

// Starts the program on a copy of the benchmark folder (built first when missing), writes
// Settings into that copy as the administrator's options would (the modules the company uses),
// signs the administrator in and runs Body; the exit code (1 when the folder, a setting or the
// sign-in fails).
inline int Run(int argc, char **argv, const std::function<int()> &Body, const QStringList &Settings = {})
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    // The folder is found before the program starts: beside the program's bin folder.
    if (qEnvironmentVariableIsEmpty("VORNA_BIN_DIR"))
        qputenv("VORNA_BIN_DIR", QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() +
                                                   QStringLiteral("/../bin")));
    const BenchFolder::Sizes s = BenchFolder::sizes();
    QString error;
    const QString folder = BenchFolder::ensure(&error);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not available: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Folder: %s\n  %d products, %d customers, %d documents of %d lines (a copy is used)\n",
                qPrintable(QFileInfo(folder).fileName()), s.products, s.customers, s.documents,
                s.linesPerDocument);
    return Operator::Run(
        argc, argv,
        [&Body, &Settings](int, char **) {
            for (const QString &sql : Settings)
                if (!Operator::Exec(sql)) {
                    std::fprintf(stderr, "setting refused: %s\n", qPrintable(sql));
                    return 1;
                }
            if (!Operator::SignIn()) {
                std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            Operator::ClearMessages();
            if (!BenchFolder::open(Operator::FolderFile(), BareConnection).isOpen()) {
                std::fprintf(stderr, "no bare connection\n");
                return 1;
            }
            return Body();
        },
        folder);
}

// The statements the program sends on its own thread while watched (those of a list counted
// aside on another thread keep nobody waiting and are left out).
class SentStatements
{
public:
    void Start()
    {
        {
            QMutexLocker lock(&m_lock);
            m_sent.clear();
        }
        QThread *main = QThread::currentThread();
        Statements::WatchValues([this, main](const QString &Sql, const QVariantList &Values) {
            if (QThread::currentThread() != main)
                return;
            QMutexLocker lock(&m_lock);
            m_sent << BenchStatement{Sql, Values, -1};
        });
    }
    QList<BenchStatement> Stop()
    {
        Statements::WatchValues({});
        QMutexLocker lock(&m_lock);
        return m_sent;
    }

private:
    QMutex m_lock;
    QList<BenchStatement> m_sent;
};

// Runs Action (the operator's click or key) and the program's events until every widget that
// Targets gives has ended a paint while Ready held: the milliseconds from the action to the end
// of the last of those paints; negative after TimeoutMs. An action that shows its progress paints
// its targets itself, the last time once its result is in them: when every target was painted
// during the action and none asks for a paint in the grace that follows its return, the screen
// was final when the action returned, and that is the time taken.
inline double UntilPainted(const std::function<void()> &Action,
                           const std::function<QList<QWidget *>()> &Targets,
                           const std::function<bool()> &Ready, int TimeoutMs = 120000)
{
    class Watch : public QObject
    {
    public:
        std::function<QList<QWidget *>()> targets;
        std::function<bool()> ready;
        QList<QObject *> painted, paintedBefore;
        bool done = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (done || e->type() != QEvent::Paint || !o->isWidgetType() || painted.contains(o))
                return false;
            const QList<QWidget *> all = targets();
            if (!all.contains(static_cast<QWidget *>(o)))
                return false;
            if (ready()) {
                painted << o;
                done = painted.size() == all.size();
            } else if (!paintedBefore.contains(o)) {
                paintedBefore << o;
            }
            return false;
        }
    } watch;
    watch.targets = Targets;
    watch.ready = Ready;
    qApp->installEventFilter(&watch);
    QElapsedTimer t;
    t.start();
    Action();
    const double returned = double(t.nsecsElapsed()) / 1e6;
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        std::printf("  the action itself returned after %.1f ms\n", returned);
    constexpr qint64 GraceMs = 200;
    const bool paintedBefore = Ready() && watch.paintedBefore.size() == Targets().size();
    while (!watch.done && t.elapsed() < TimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!watch.done && paintedBefore && watch.painted.isEmpty() && t.elapsed() - returned > GraceMs) {
            qApp->removeEventFilter(&watch);
            return returned;
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    return watch.done ? ms : -1;
}

// Closes the active window with the navigator bar's close button, as the operator does, and
// lets the program settle; false when it stays open.
inline bool CloseActiveWindow()
{
    QWidget *window = Operator::ActiveWindow();
    auto *close = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("CloseBtn"));
    if (!window || !close)
        return false;
    Operator::Click(close);
    const bool closed = Operator::WaitFor([window] { return Operator::ActiveWindow() != window; }, 10000);
    Operator::Settle(100);
    return closed;
}

// The sent statements run again on the bare connection: their time in ms (Detail prints each).
inline double Bare(const QList<BenchStatement> &Sent, bool Detail = false)
{
    return BareCost(Sent, BareConnection, Detail);
}

// The program's figure beside the bare one, with the budget in ms.
inline void Print(const char *What, const std::vector<double> &Ours, const std::vector<double> &BareRuns,
                  double Limit, const char *Target)
{
    PrintBesideBare(What, "program (action to painted)", BenchStats::of(Ours), "bare (the statements sent)",
                    BenchStats::of(BareRuns), Limit, Target);
}

} // namespace BenchProgram
