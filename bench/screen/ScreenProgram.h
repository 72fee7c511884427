#pragma once

// The whole program on the screen harness's display: the operator harness (the program's main
// routine, main window and every module, on a copy of the benchmark folder of the scale
// VORNA_BENCH_SCALE names, signed in as the administrator) started on an Xvfb of the run's own
// through Qt's xcb platform, its main window watched for the server's damage events, the
// keyboard focus given to it, and the statements it sends replayed bare on a connection of the
// bench's own (see Screen.h for how an action is timed).

#include "bench/data/BenchProgram.h"
#include "bench/screen/Screen.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace ScreenProgram
{

struct Session {
    ScreenBench::Driver X;
    unsigned long window = 0; // the main window's X window
    QSize size;               // and its size

    // The wait for an action on the main window, the echo timed apart on Echo when given.
    ScreenBench::Wait On(int QuietMs, QWidget *Echo = nullptr) const
    {
        ScreenBench::Wait w;
        w.quietMs = QuietMs;
        w.id = window;
        w.window = size;
        if (Echo)
            w.echo = QRect(Echo->mapTo(Echo->window(), QPoint(0, 0)), Echo->size());
        return w;
    }
    // The keyboard focus back on the main window (after a dialog, as the desktop gives it).
    void FocusMain() { X.Focus(window); }
};

// The middle of Control on the screen.
inline QPoint Center(QWidget *Control)
{
    return Control->mapToGlobal(Control->rect().center());
}

// Starts the display, then the program on it (see BenchProgram::Run for Settings), and runs Body
// once signed in; the exit code.
inline int Run(int argc, char **argv, const std::function<int(Session &)> &Body,
               const QStringList &Settings = {})
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    ScreenBench::Display display;
    if (!display.Start())
        return 1;
    const int rc = BenchProgram::Run(
        argc, argv,
        [&Body] {
            // A blinking caret would be drawn between the program's answers.
            QApplication::setCursorFlashTime(0);
            Session s;
            if (!s.X.Open())
                return 1;
            QWidget *main = Operator::MainWindow();
            s.window = (unsigned long)main->winId();
            s.size = main->size();
            s.X.Watch(s.window);
            s.FocusMain();
            ScreenBench::Settle(s.X, 300);
            std::printf("Main window: %dx%d\n", s.size.width(), s.size.height());
            return Body(s);
        },
        Settings);
    display.Stop();
    return rc;
}

// Whether a statement writes (it then runs, with the others of its action, in one transaction
// committed at the end, as the program commits an operator's action).
inline bool Writes(const QString &Sql)
{
    const QString s = Sql.trimmed().left(16).toUpper();
    return s.startsWith(QLatin1String("INSERT")) || s.startsWith(QLatin1String("UPDATE")) ||
           s.startsWith(QLatin1String("DELETE")) || s.startsWith(QLatin1String("MERGE")) ||
           s.startsWith(QLatin1String("EXECUTE BLOCK"));
}

// Runs the statements on the bare connection, every row and column read (as BareCost does);
// the number refused (each said on stderr).
inline int BareReplay(const QList<BenchStatement> &Sent, bool Detail)
{
    int refused = 0;
    for (const BenchStatement &s : Sent) {
        const qint64 t0 = ScreenBench::Now();
        QSqlQuery q(QSqlDatabase::database(BenchProgram::BareConnection, false));
        q.setForwardOnly(true);
        bool done = q.prepare(s.sql);
        for (const QVariant &v : s.values)
            q.addBindValue(v);
        done = done && q.exec();
        if (!done) {
            std::fprintf(stderr, "bare statement refused: %s\n%s\n", qPrintable(s.sql.simplified().left(200)),
                         qPrintable(q.lastError().text()));
            ++refused;
            continue;
        }
        // Asking a statement without output columns for a row upsets the Firebird driver, and a
        // procedure's one row of output is given again at every ask.
        const bool procedure =
            s.sql.trimmed().startsWith(QLatin1String("EXECUTE PROCEDURE"), Qt::CaseInsensitive);
        if (!q.record().isEmpty())
            ReadRows(q, procedure ? 1 : s.rows);
        if (Detail)
            std::printf("  %7.1f ms  %s\n", ScreenBench::Ms(ScreenBench::Now() - t0),
                        qPrintable(s.sql.simplified().left(100)));
    }
    return refused;
}

// The statements the program sent for one action, run again on the bare connection through Qt
// Sql (every row the program could read, every column of it): the milliseconds taken (and the
// processor time of the thread in CpuMs). When one of them writes, they run in one transaction and
// its commit is counted.
inline double Replay(const QList<BenchStatement> &Sent, int *Refused = nullptr, bool Detail = false,
                     double *CpuMs = nullptr)
{
    const double cpu0 = ScreenBench::ThreadCpuMs();
    bool writes = false;
    for (const BenchStatement &s : Sent)
        writes = writes || Writes(s.sql);
    QSqlDatabase db = QSqlDatabase::database(BenchProgram::BareConnection, false);
    const qint64 t0 = ScreenBench::Now();
    if (writes)
        db.transaction();
    const int failed = BareReplay(Sent, Detail);
    const qint64 committing = ScreenBench::Now();
    if (writes && !db.commit())
        std::fprintf(stderr, "the bare commit failed\n");
    if (Detail && writes)
        std::printf("  %7.1f ms  COMMIT\n", ScreenBench::Ms(ScreenBench::Now() - committing));
    if (Refused)
        *Refused += failed;
    if (CpuMs)
        *CpuMs = ScreenBench::ThreadCpuMs() - cpu0;
    return ScreenBench::Ms(ScreenBench::Now() - t0);
}

// Lines about the program's events while it watches them (from Start to Stop), each stamped with
// its time from Start: what an action was made of (BENCH_DETAIL=2).
class EventLog : public QObject
{
public:
    void Start(qint64 T0 = ScreenBench::Now())
    {
        m_t0 = T0;
        m_lines.clear();
        Started();
        qApp->installEventFilter(this);
    }
    QStringList Stop()
    {
        qApp->removeEventFilter(this);
        return m_lines;
    }

protected:
    virtual void Started() {}
    double At() const { return ScreenBench::Ms(ScreenBench::Now() - m_t0); }
    QStringList m_lines;

private:
    qint64 m_t0 = 0;
};

// The paints of the program's large widgets (half the window's width or more): what each
// drawing of the window was made of.
class PaintLog : public EventLog
{
public:
    explicit PaintLog(int MinWidth) : m_minWidth(MinWidth) {}
    bool eventFilter(QObject *O, QEvent *E) override
    {
        if (E->type() == QEvent::Paint && O->isWidgetType()) {
            auto *w = static_cast<QWidget *>(O);
            if (w->width() >= m_minWidth)
                m_lines << QStringLiteral("%1 ms %2 %3 %4x%5")
                               .arg(At(), 0, 'f', 1)
                               .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                               .arg(w->width())
                               .arg(w->height());
        }
        return false;
    }

private:
    int m_minWidth;
};

// Prints what one action sent (BENCH_DETAIL).
inline void PrintSent(const char *What, const QList<BenchStatement> &Sent)
{
    std::printf("%s sent %lld statements:\n", What, qlonglong(Sent.size()));
    for (const BenchStatement &s : Sent) {
        QStringList values;
        for (const QVariant &v : s.values)
            values << v.toString().left(20);
        std::printf("  %s  [%s]\n", qPrintable(s.sql.simplified().left(140)), qPrintable(values.join(u',')));
    }
}

} // namespace ScreenProgram
