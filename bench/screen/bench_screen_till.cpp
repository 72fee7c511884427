// The till line as the operator's screen shows it (see Screen.h: an Xvfb of the run's own,
// the keys sent through XTest, the end taken from the server's damage events on the main
// window), in the whole program signed in on the benchmark folder of the scale VORNA_BENCH_SCALE
// names, the till opened from the home screen's "Salle" and a counter ticket begun:
//  - the scanner's 13 digits sent in one burst, their echo left to be drawn, then Enter: timed
//    from the Enter to the last drawing of the main window (the ticket's new row and total)
//    before it stays undrawn for 80 ms. The first line of each counter ticket is reported apart.
//  - beside it, the statements the program sent for that Enter, replayed bare right after it on
//    the bench's own connection, in one transaction committed at the end (the line's INSERT
//    onto a ticket of the bare road's own: the program's ticket code and number in the bound
//    values are swapped for the bare ticket's, whose header is the program's copied).
// Budget: p90 within 16 ms and the median within 2x the bare.
//
// Then the shipped program (ShippedProgram.h: the build's `vorna` in a process of its own, on a
// fresh copy of the same folder, signed in through its dialog by the keys sent through XTest, the
// till opened by a click on "Salle" where the harness's home screen has it): as many lines scanned
// the same way, each line's processor time of its main thread and the statements it sent (its
// statement log) beside the harness's. Budget: the harness's median processor time per line within
// 10 % of the shipped program's, and the same statements per line: the harness then measures the
// program the operator runs.
//
// Usage: bench_screen_till [lines, default 200] [lines per ticket, default 20];
// BENCH_DETAIL=1 lists what the first two Enters sent.

#include "bench/screen/ScreenProgram.h"
#include "bench/screen/ShippedProgram.h"
#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"
#include "bench/till/TillBench.h"

#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTimer>

#include <X11/keysym.h>

namespace
{

// The bare road's tickets: each ticket of the program gets a twin, under a code and a number of
// the bare road's own, on a table of its own (11, as the counter's tickets are on table -1): the
// statements of each line are replayed on the twin, the first line's making its header as the
// program's made the ticket's. The twins are a customer's of the folder: two tickets of the
// counter's anonymous customer would wait on each other's update of its balance.
class BareTickets
{
public:
    static constexpr int Table = 11;
    static constexpr qlonglong AnonymousCustomer = 2147483647;
    BareTickets()
    {
        QSqlQuery q(QSqlDatabase::database(BenchProgram::BareConnection));
        q.exec(QStringLiteral("SELECT MIN(CODE) FROM CLIENTS WHERE FRCLT = 1"));
        m_customer = q.next() ? q.value(0).toInt() : 0;
    }
    // Makes the bare road's table; false when refused.
    static bool MakeTable()
    {
        QSqlQuery q(QSqlDatabase::database(BenchProgram::BareConnection));
        if (q.exec(
                QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE, XY, COLOR, OCCUPIED) VALUES (%1, "
                               "'Banc', 1, 102, 32768, 255)")
                    .arg(Table)))
            return true;
        std::fprintf(stderr, "the bare table cannot be made: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    // The statements of a line of the program's ticket Code, made to work on its twin (a new
    // twin for a new ticket, its table let go first, as the counter lets go of its own).
    QList<BenchStatement> OnTwin(int Code, int Number, QList<BenchStatement> Sent)
    {
        if (Code != m_program) {
            QSqlQuery free(QSqlDatabase::database(BenchProgram::BareConnection));
            free.exec(QStringLiteral("UPDATE TABLES SET TICKET = NULL WHERE CODE = %1").arg(Table));
            m_program = Code;
            m_programNumber = Number;
            ++m_made;
        }
        const int twin = 2000000000 + m_made, twinNumber = 9000000 - m_made;
        for (BenchStatement &s : Sent) {
            // The header's table, where the statement names its columns.
            int table = -1;
            const QString sql = s.sql.simplified();
            if (sql.startsWith(QLatin1String("INSERT INTO BL ("), Qt::CaseInsensitive)) {
                const QStringList columns = sql.section(u'(', 1, 1).section(u')', 0, 0).split(u',');
                for (int i = 0; i < columns.size(); ++i)
                    if (columns[i].trimmed().compare(QLatin1String("TTABLE"), Qt::CaseInsensitive) == 0)
                        table = i;
            }
            for (int i = 0; i < s.values.size(); ++i) {
                QVariant &v = s.values[i];
                if (i == table) {
                    v = Table;
                    continue;
                }
                if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong)
                    continue;
                if (v.toLongLong() == AnonymousCustomer)
                    v = m_customer;
                else if (v.toLongLong() == m_program)
                    v = twin;
                else if (v.toLongLong() == m_programNumber)
                    v = twinNumber;
            }
        }
        return Sent;
    }

private:
    int m_program = -1, m_programNumber = -1, m_made = 0, m_customer = 0;
};

// When the program began drawing after the Enter (its first request to draw the main window):
// what came after it, to the last drawing, is the drawing's share of the line.
class DrawStart : public QObject
{
public:
    explicit DrawStart(QWidget *Window) : m_window(Window) {}
    void Start()
    {
        at = 0;
        qApp->installEventFilter(this);
    }
    void Stop() { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *O, QEvent *E) override
    {
        if (!at && E->type() == QEvent::UpdateRequest && O == m_window)
            at = ScreenBench::Now();
        return false;
    }
    qint64 at = 0;

private:
    QWidget *m_window;
};

// What the program did between the Enter and the drawings (BENCH_DETAIL=2): the key delivered,
// each paint with its widget, each flush of the window, each posted timer, stamped from Start,
// with the end of each event's handling (the next event seen).
class EventTrace : public ScreenProgram::EventLog
{
public:
    bool eventFilter(QObject *O, QEvent *E) override
    {
        const double at = At();
        if (m_open && !m_lines.isEmpty()) {
            m_lines.last() += QStringLiteral(" .. %1").arg(at, 0, 'f', 1);
            m_open = false;
        }
        const QEvent::Type t = E->type();
        // The bench's own tick.
        if (t == QEvent::Timer && O->objectName().isEmpty() && qobject_cast<QTimer *>(O))
            return false;
        const bool keep = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::Paint ||
                          t == QEvent::UpdateRequest || t == QEvent::LayoutRequest || t == QEvent::Timer ||
                          t == QEvent::MetaCall || t == QEvent::Expose || t == QEvent::UpdateLater;
        if (!keep)
            return false;
        QString what = QString::fromLatin1(O->metaObject()->className());
        if (!O->objectName().isEmpty())
            what += u'/' + O->objectName();
        if (O->isWidgetType() && t == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent *>(E)->rect();
            what += QStringLiteral(" %1x%2").arg(r.width()).arg(r.height());
        }
        m_lines << QStringLiteral("%1 ev%2 %3").arg(at, 0, 'f', 1).arg(int(t)).arg(what);
        m_open = true;
        return false;
    }

protected:
    void Started() override { m_open = false; }

private:
    bool m_open = false;
};

// What the program made the engine do, its attachments and the engine's own (the garbage
// collector cleaning the versions a line left), read on the bare connection in a transaction of
// its own, the bare connection's own work left out: the pages written (each a synchronous write
// under forced writes), the pages read and the transactions begun.
struct EngineWork {
    qint64 writes = 0, reads = 0, transactions = 0;
    EngineWork operator-(const EngineWork &o) const
    {
        return {writes - o.writes, reads - o.reads, transactions - o.transactions};
    }
};

EngineWork ProgramEngineWork()
{
    EngineWork w;
    QSqlDatabase db = QSqlDatabase::database(BenchProgram::BareConnection, false);
    if (!db.transaction())
        return w;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral(
                "SELECT COALESCE(SUM(I.MON$PAGE_WRITES), 0), COALESCE(SUM(I.MON$PAGE_READS), 0), "
                "(SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE) FROM MON$ATTACHMENTS A "
                "JOIN MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID "
                "WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION")) &&
            q.next())
            w = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
        else
            std::fprintf(stderr, "engine counters not read: %s\n", qPrintable(q.lastError().text()));
    }
    db.commit();
    return w;
}

// The shipped program's lines beside the harness's (see the top), with the verdict; false when
// the shipped program could not be driven.
bool ShippedBeside(ScreenProgram::Session &S, QPoint Salle, int Rounds, int Products,
                   const std::vector<double> &HarnessCpu, const std::vector<double> &HarnessStatements)
{
    // The harness's window out of the way, as the shipped program's is laid over the same screen.
    Operator::MainWindow()->hide();
    ScreenBench::Settle(S.X, 200);
    ShippedProgram::Program shipped;
    if (Salle.isNull() || !shipped.Start(S.X)) {
        std::fprintf(stderr, "the shipped program could not be driven\n");
        return false;
    }
    BenchStatementLog &log = shipped.Log();
    log.Skip();
    S.X.Move(Salle);
    S.X.Click();
    ScreenBench::Settle(S.X, 500, 30000);
    const bool tillOpened = !log.Take().isEmpty();
    S.X.Focus(shipped.Window());
    ScreenBench::Settle(S.X, 200);
    auto *rng = QRandomGenerator::global();
    std::vector<double> cpu, drawn, sent;
    int undrawn = 0;
    for (int i = 0; i < Rounds + 10; ++i) {
        S.X.Type(TillBench::BarcodeOf(1 + int(rng->bounded(Products))));
        ScreenBench::Settle(S.X, 40);
        log.Skip();
        QList<BenchStatement> one;
        const auto line = [&] {
            one << log.Take();
            for (const BenchStatement &s : one)
                if (s.sql.startsWith(QLatin1String("INSERT INTO DETAILBL"), Qt::CaseInsensitive))
                    return true;
            return false;
        };
        ScreenBench::Wait how;
        how.quietMs = 80;
        how.timeoutMs = 10000;
        how.id = shipped.Window();
        const double cpu0 = shipped.MainThreadCpuMs();
        const ScreenBench::Shown shown = ScreenBench::Measure(
            S.X, [&] { S.X.Key(XK_Return); }, line, how);
        const double used = shipped.MainThreadCpuMs() - cpu0;
        one << log.Take();
        if (!shown.ready || shown.endMs < 0) {
            ++undrawn;
            continue;
        }
        // The first ten lines warm the program (and the first makes the ticket's header).
        if (i < 10)
            continue;
        cpu.push_back(used);
        drawn.push_back(shown.endMs);
        sent.push_back(double(one.size()));
    }
    std::printf(
        "The shipped program (vorna, signed in through its dialog%s), %zu lines; the machine's load: %s\n",
        tillOpened ? "" : ", the till's opening unseen", cpu.size(), qPrintable(ScreenBench::Load()));
    if (undrawn)
        std::printf("  %d lines never drawn\n", undrawn);
    if (cpu.empty())
        return false;
    const ScreenBench::Figures shippedCpu = ScreenBench::Of(cpu), harnessCpu = ScreenBench::Of(HarnessCpu);
    const ScreenBench::Figures shippedSent = ScreenBench::Of(sent),
                               harnessSent = ScreenBench::Of(HarnessStatements);
    std::printf("  Enter to the line drawn: %s\n", qPrintable(ScreenBench::Text(ScreenBench::Of(drawn))));
    std::printf("  the main thread's processor time per line: shipped %s\n",
                qPrintable(ScreenBench::Text(shippedCpu)));
    std::printf("                                             harness %s\n",
                qPrintable(ScreenBench::Text(harnessCpu)));
    std::printf("  statements per line: shipped %s; harness %s\n",
                qPrintable(ScreenBench::Counted(shippedSent)), qPrintable(ScreenBench::Counted(harnessSent)));
    const double ratio = shippedCpu.median > 0 ? harnessCpu.median / shippedCpu.median : 0;
    const bool met = ratio >= 0.9 && ratio <= 1.1 && shippedSent.median == harnessSent.median;
    std::printf(
        "  budget  the harness's processor time per line within 10 %% of the shipped program's (%.2f), "
        "the same statements: %s\n",
        ratio, met ? "MET" : "MISSED");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Twenty first lines of a counter ticket by default: the p90 of ten is merely their second
    // slowest, which one stall of the disk decides.
    const int rounds = argc > 1 ? qMax(20, atoi(argv[1])) : 400;
    const int perTicket = argc > 2 ? qMax(2, atoi(argv[2])) : 20;
    return ScreenProgram::Run(argc > 1 ? 1 : argc, argv, [rounds, perTicket](ScreenProgram::Session &S) {
        const int products = BenchFolder::sizes().products;
        // Where the home screen shows "Salle": the shipped program, laid out alike on the same
        // display, is clicked there.
        QPoint salle;
        if (const QWidget *b = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("qoCart")))
            salle = ScreenProgram::Center(const_cast<QWidget *>(b));
        if (!Operator::Home(QStringLiteral("Salle")) || !Operator::WaitForWindow(QStringLiteral("TVAC"))) {
            std::fprintf(stderr, "the till does not open: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 1;
        }
        ScreenBench::Settle(S.X, 200);
        TVAC &window = *TillBench::Till();
        TVACData *data = window.Data;
        auto *rng = QRandomGenerator::global();
        BenchProgram::SentStatements sent;
        BareTickets bare;
        int showSent = qEnvironmentVariableIsSet("BENCH_DETAIL") ? 2 : 0;
        int showEvents = qEnvironmentVariableIntValue("BENCH_DETAIL") >= 2 ? 6 : 0;
        // Each bare statement's time, for the first twelve lines (BENCH_DETAIL=3).
        int showStatementTimes = qEnvironmentVariableIntValue("BENCH_DETAIL") >= 3 ? 12 : 0;
        EventTrace trace;
        DrawStart drawStart(Operator::MainWindow());
        // Where each kind of line goes: [0] the other lines, [1] the first of a counter ticket.
        struct Shares {
            std::vector<double> toDrawing, processor, drawing, pageWrites, pageReads, transactions;
        } shares[2];
        qint64 enterAt = 0;
        std::vector<double> lines, firsts, bareLines, bareFirsts, echo, repaints, statements;
        int failedBare = 0;

        // One line: the digits, their echo drawn, then Enter timed to the drawing of the line.
        const auto ring = [&](bool Timed, bool First) {
            const QString code = TillBench::BarcodeOf(1 + int(rng->bounded(products)));
            S.FocusMain();
            const qint64 typed = ScreenBench::Now();
            S.X.Type(code);
            if (!Operator::WaitFor([&] { return window.eCB->text() == code; }, 5000)) {
                std::fprintf(stderr, "the barcode never reached the entry (it shows %s)\n",
                             qPrintable(window.eCB->text()));
                return false;
            }
            ScreenBench::Settle(S.X, 40);
            const double digitsMs = ScreenBench::Ms(S.X.LastDamage(S.window) - typed);
            const int count = data->Lines->RecordCount();
            const double total = data->TotalTTC();
            const EngineWork engineBefore = ProgramEngineWork();
            sent.Start();
            const ScreenBench::Shown shown = ScreenBench::Measure(
                S.X,
                [&] {
                    if (Timed && showEvents > 0)
                        trace.Start(ScreenBench::Now());
                    drawStart.Start();
                    enterAt = ScreenBench::Now();
                    S.X.Key(XK_Return);
                },
                [&] { return data->Lines->RecordCount() != count || data->TotalTTC() != total; }, S.On(80));
            const QList<BenchStatement> one = sent.Stop();
            drawStart.Stop();
            // The reading of the counters begins a transaction of its own.
            const EngineWork engine = ProgramEngineWork() - engineBefore;
            if (!shown.ready || shown.endMs < 0) {
                std::fprintf(stderr, "the line was never drawn; messages: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return false;
            }
            if (showSent > 0) {
                --showSent;
                ScreenProgram::PrintSent(First ? "the first line's Enter" : "a line's Enter", one);
            }
            if (Timed && showEvents > 0) {
                --showEvents;
                const QStringList events = trace.Stop();
                std::printf("line %s: %.1f ms, processor %.1f ms, drawn %s\n", First ? "(first)" : "",
                            shown.endMs, shown.cpuMs, qPrintable(shown.Drawings()));
                for (const QString &e : events)
                    std::printf("    %s\n", qPrintable(e));
            }
            if (!Timed)
                return true;
            (First ? firsts : lines).push_back(shown.endMs);
            Shares &share = shares[First ? 1 : 0];
            share.processor.push_back(shown.cpuMs);
            share.pageWrites.push_back(double(engine.writes));
            share.pageReads.push_back(double(engine.reads));
            share.transactions.push_back(double(engine.transactions - 1));
            if (drawStart.at) {
                share.toDrawing.push_back(ScreenBench::Ms(drawStart.at - enterAt));
                share.drawing.push_back(shown.endMs - ScreenBench::Ms(drawStart.at - enterAt));
            }
            echo.push_back(digitsMs);
            repaints.push_back(shown.repaints);
            if (!First)
                statements.push_back(double(one.size()));
            // The bare road, right after, on the twin of the program's ticket.
            const int ticket = data->VC->FieldByName(QStringLiteral("CODE"))->AsInteger();
            const int number = data->VC->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
            (First ? bareFirsts : bareLines)
                .push_back(ScreenProgram::Replay(bare.OnTwin(ticket, number, one), &failedBare,
                                                 showStatementTimes > 0 && showStatementTimes--));
            return true;
        };

        if (!BareTickets::MakeTable())
            return 1;
        if (!TillBench::NewCounterTicket()) {
            std::fprintf(stderr, "no counter ticket: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 1;
        }
        for (int i = 0; i < 10; ++i)
            if (!ring(false, i == 0))
                return 1;
        for (int i = 0; i < rounds; ++i) {
            const bool first = i % perTicket == 0;
            if (first && !TillBench::NewCounterTicket())
                return 1;
            if (!ring(true, first))
                return 1;
        }
        std::printf("%zu lines, %zu of them the first of a counter ticket; the machine's load: %s\n",
                    lines.size() + firsts.size(), firsts.size(), qPrintable(ScreenBench::Load()));
        ScreenBench::Report("Till line: Enter to the line and total drawn on the screen", lines, bareLines,
                            16, ScreenBench::On::P90, 2.0);
        ScreenBench::Report("Till line, the first of a counter ticket", firsts, bareFirsts, 16,
                            ScreenBench::On::P90, 2.0);
        std::printf("  the 13 digits' burst to its echo drawn: %s\n",
                    qPrintable(ScreenBench::Text(ScreenBench::Of(echo))));
        std::printf("  drawings of the main window per line: %s\n",
                    qPrintable(ScreenBench::Counted(ScreenBench::Of(repaints))));
        // The first line of a ticket also stores its header (numbered, its own transaction):
        // each share is given for both kinds of line, to tell where the first one's time goes.
        for (int first = 0; first < 2; ++first) {
            const Shares &share = shares[first];
            std::printf("  %s:\n", first ? "the first line of a counter ticket" : "the other lines");
            const struct {
                const char *what;
                const std::vector<double> &values;
                bool ms;
            } rows[] = {
                {"from the Enter to the window's first request to draw (the line's work)", share.toDrawing,
                 true},
                {"from that request to the last drawing", share.drawing, true},
                {"the main thread's processor time (from the Enter to the quiet window)", share.processor,
                 true},
                {"the program's pages written (each a synchronous write)", share.pageWrites, false},
                {"the program's pages read", share.pageReads, false},
                {"transactions begun", share.transactions, false},
            };
            for (const auto &row : rows) {
                const ScreenBench::Figures f = ScreenBench::Of(row.values);
                std::printf("    %s: %s\n", row.what,
                            qPrintable(row.ms ? ScreenBench::Text(f) : ScreenBench::Counted(f)));
            }
        }
        if (failedBare)
            std::printf("  %d bare statements refused\n", failedBare);
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return ShippedBeside(S, salle, rounds, products, shares[0].processor, statements) ? 0 : 1;
    });
}
