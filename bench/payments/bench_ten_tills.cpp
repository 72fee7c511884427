// Ten tills on one Firebird server, as a shop with several tills has them: the benchmark starts a
// server of its own on a copy of the demo folder, then the whole program ten times, each signed
// in and opening its till from the home screen. Each till rings and pays tickets on a table of its
// own (three barcodes, F10, Enter on the amount and on the change, "Libérer ..."), and the first
// two also ring one line on a table they share after each of their tickets. First one till alone
// on the same server, then the ten at once.
//
// Each till is worked at an operator's cadence, the same alone and among ten: every gesture (a
// table touched, a barcode scanned, F10, Enter on the payment page, "Libérer ...") follows the one
// before after 150 to 300 ms drawn at random for each gesture and each till, so that the ten never
// ring in step. That is a scan every 150 to 300 ms, far above what a real shop's cashier keeps up
// (a few seconds between articles): ten tills at that rate are a busy shop's peak many times over.
// Between gestures the program waits as it does for its operator, without using the processor.
//
// Figures: the till line (Enter after a barcode to the line rung) of each till, median and p90,
// beside the till alone; the p90 of each is to stay within 2x the lone till's. Beside them, from
// the server's own counters of the till's connection (MON$RECORD_STATS), the share of lines whose
// writing waited on a row another till held, or met one another till had changed meanwhile (the
// line then written again), and their median; at the end, the tables whose rows the tills waited
// on or met changed. The server counts these events, not the time spent waiting on them.
// Checks at the end, on the folder through the server: every line rung on the ticket it was rung
// on, none elsewhere; every ticket paid once by its total, no payment without its allocation;
// ticket and payment numbers unique; the stock of each product rung moved by exactly its lines.
// The exit code is 1 when a check fails.
//
// Usage: bench_ten_tills [tickets per till, default 100] [tills, default 10]
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"
#include "sales/till/regCaisse.h"
#include "tests/support/Operator.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/Statements.h"
#include "tests/support/Workstations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

const char *const Barcodes[] = {"3760123450041", "3760123450058", "3760123450065"}; // products 4, 5, 6
constexpr int FirstTable = 3001;
constexpr int SharedTable = 3100;
constexpr int LoneTable = 3099;

// ---- A till --------------------------------------------------------------------------------------

struct Station {
    int Index = 0;
    int Tickets = 0;
    int Table = 0;
    bool Shares = false;
    QString Out;
    int Tills = 1;
};

Station stationOfEnvironment()
{
    Station s;
    s.Index = qEnvironmentVariableIntValue("VT_STATION");
    s.Tickets = qEnvironmentVariableIntValue("VT_TICKETS");
    s.Table = qEnvironmentVariableIntValue("VT_TABLE");
    s.Shares = qEnvironmentVariableIntValue("VT_SHARES") == 1;
    s.Out = qEnvironmentVariable("VT_OUT");
    s.Tills = qEnvironmentVariableIntValue("VT_TILLS");
    return s;
}

TVAC *till()
{
    return Operator::Active<TVAC>();
}

// The program waits for its operator's next gesture as it waits for a real one: its events
// served as they come, the processor left to the other tills and the server meanwhile.
void idle(int Ms)
{
    QEventLoop wait;
    QTimer::singleShot(Ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// The server's counters of the till's own connection: the writes that waited on a row another
// transaction held, and those that met a row changed meanwhile.
struct Held {
    qint64 Waits = 0, Conflicts = 0;
};

Held heldNow()
{
    const QVector<QVariant> r = CommittedReads::FirstRow(
        TDM::SQLConName,
        QStringLiteral("SELECT R.MON$RECORD_WAITS, R.MON$RECORD_CONFLICTS FROM MON$ATTACHMENTS A JOIN "
                       "MON$RECORD_STATS R ON R.MON$STAT_ID=A.MON$STAT_ID WHERE "
                       "A.MON$ATTACHMENT_ID=CURRENT_CONNECTION"),
        {}, 2);
    return {r.value(0).toLongLong(), r.value(1).toLongLong()};
}

// Every ready before the first ticket, so that the ten ring at once.
bool meet(const Station &S)
{
    QFile f(QDir(S.Out).filePath(QStringLiteral("ready.%1").arg(S.Index)));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    QElapsedTimer t;
    t.start();
    while (QDir(S.Out).entryList({QStringLiteral("ready.*")}).size() < S.Tills) {
        if (t.elapsed() > 300000)
            return false;
        idle(50);
    }
    return true;
}

int runStation(const Station &S)
{
    QFile out(QDir(S.Out).filePath(QStringLiteral("till.%1").arg(S.Index)));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream w(&out);
    auto said = [&w](const QString &Step) {
        for (const QString &m : Operator::Messages())
            w << "M " << Step << ": " << QString(m).replace(u'\r', u' ').replace(u'\n', u' ') << "\n";
        Operator::ClearMessages();
    };
    // VT_TRACE: every statement the till sends, with its values, in a file of its own beside
    // its figures, to follow a check that failed back to what was sent.
    QFile trace(QDir(S.Out).filePath(QStringLiteral("trace.%1").arg(S.Index)));
    if (qEnvironmentVariableIsSet("VT_TRACE") && trace.open(QIODevice::WriteOnly | QIODevice::Text))
        Statements::WatchValues([&trace](const QString &Sql, const QVariantList &Values) {
            QStringList v;
            for (const QVariant &x : Values)
                v << x.toString();
            trace.write((QString(Sql).replace(u'\r', u' ').replace(u'\n', u' ') + QStringLiteral(" | ") +
                         v.join(u',') + u'\n')
                            .toUtf8());
        });
    if (!Operator::SignIn())
        return 1;
    QApplication::setActiveWindow(Operator::MainWindow());
    if (!Operator::Home(QStringLiteral("Salle")) || !Operator::WaitForWindow(QStringLiteral("TVAC")))
        return 1;
    Operator::Settle(200);
    Operator::ClearMessages();
    if (!meet(S))
        return 1;
    // Each till its own draw, the same from run to run.
    QRandomGenerator cadence(quint32(1000 + S.Index));
    const auto pause = [&cadence] { idle(150 + int(cadence.bounded(151))); };
    // Read before a ring unless nothing was written since the last ring's reading (the pause
    // alone writes nothing); the readings stay out of the line's time.
    std::optional<Held> before;
    auto ring = [&](const char *Barcode) {
        pause();
        Operator::MainWindowActive();
        Operator::FocusOn(till()->eCB);
        Operator::Type(QString::fromLatin1(Barcode));
        if (!before)
            before = heldNow();
        QElapsedTimer t;
        t.start();
        Operator::Key(Qt::Key_Return);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const Held after = heldNow();
        w << "T " << ms << " " << (after.Waits - before->Waits) << " "
          << (after.Conflicts - before->Conflicts) << "\n";
        before = after;
    };
    // A gesture that writes: what it waited on is not the next line's.
    auto gesture = [&](const std::function<void()> &Do) {
        pause();
        Do();
        before.reset();
    };
    for (int i = 0; i < S.Tickets; ++i) {
        gesture([&] { till()->SelectTable(S.Table); });
        for (int b = 0; b < 3; ++b)
            ring(Barcodes[(i + b) % 3]);
        const int ticket = till()->Data->TicketCode();
        w << "K " << ticket << "\n";
        said(QStringLiteral("ticket %1").arg(i));
        TregCaisseF *pay = till()->Reglement;
        gesture([&] {
            Operator::Key(Qt::Key_F10);
            Operator::WaitFor([pay] { return Operator::Focus() == static_cast<QWidget *>(pay->eCell); },
                              10000);
        });
        gesture([&] {
            Operator::Key(Qt::Key_Return);
            Operator::WaitFor([pay] { return Operator::Focus() == static_cast<QWidget *>(pay->eCell); },
                              10000);
        });
        gesture([&] { Operator::Key(Qt::Key_Return); });
        said(QStringLiteral("payment %1").arg(i));
        gesture([&] {
            Operator::Key(Qt::Key_F10);
            Operator::WaitFor([] { return till()->Details->currentWidget() == till()->P_VC; }, 10000);
        });
        gesture([&] { Operator::ClickButton(QStringLiteral("Libérer ..."), till()); });
        said(QStringLiteral("freed %1").arg(i));
        if (S.Shares) {
            gesture([&] { till()->SelectTable(SharedTable); });
            ring(Barcodes[S.Index % 3]);
            w << "S " << till()->Data->TicketCode() << "\n";
            said(QStringLiteral("shared %1").arg(i));
        }
    }
    // What the till's connection waited on or met changed, table by table, over the whole run.
    CommittedReads::Select(
        TDM::SQLConName,
        QStringLiteral("SELECT TRIM(T.MON$TABLE_NAME), R.MON$RECORD_WAITS, R.MON$RECORD_CONFLICTS FROM "
                       "MON$ATTACHMENTS A JOIN MON$TABLE_STATS T ON T.MON$STAT_ID=A.MON$STAT_ID JOIN "
                       "MON$RECORD_STATS R ON R.MON$STAT_ID=T.MON$RECORD_STAT_ID WHERE "
                       "A.MON$ATTACHMENT_ID=CURRENT_CONNECTION AND (R.MON$RECORD_WAITS>0 OR "
                       "R.MON$RECORD_CONFLICTS>0)"),
        {}, 3,
        [&w](const QVector<QVariant> &Row) {
            w << "H " << Row.value(0).toString() << " " << Row.value(1).toLongLong() << " "
              << Row.value(2).toLongLong() << "\n";
            return true;
        },
        nullptr);
    w << "E\n";
    Statements::WatchValues({});
    return 0;
}

// ---- The benchmark -------------------------------------------------------------------------------

struct Run {
    std::vector<std::vector<double>> Times; // by till
    std::vector<std::vector<bool>> Met;     // by till and line: it waited on or met another's row
    std::vector<QList<int>> Tickets;        // by till
    QMap<QString, std::pair<qint64, qint64>> HeldTables; // waits and rows met changed, by table
    QList<int> Shared;
    QStringList Messages;
    bool Ended = true;
};

double percentile(std::vector<double> v, double P)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(P * double(v.size() - 1) + 0.5));
    return v[i];
}

// Starts Tills programs at once (the first at Table, the others at the tables after it) and
// reads what each left.
Run runTills(const QString &FolderFile, const QString &Server, int Tills, int Tickets, int Table)
{
    Run r;
    QTemporaryDir out;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < Tills; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VT_STATION"), QString::number(i));
        e.insert(QStringLiteral("VT_TICKETS"), QString::number(Tickets));
        e.insert(QStringLiteral("VT_TABLE"), QString::number(Table + i));
        e.insert(QStringLiteral("VT_SHARES"), Tills > 1 && i < 2 ? QStringLiteral("1") : QStringLiteral("0"));
        e.insert(QStringLiteral("VT_OUT"), out.path());
        e.insert(QStringLiteral("VT_TILLS"), QString::number(Tills));
        e.insert(QStringLiteral("VT_FOLDER"), FolderFile);
        e.insert(QStringLiteral("VT_SERVER"), Server);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        programs.push_back(std::move(p));
    }
    r.Times.resize(Tills);
    r.Met.resize(Tills);
    r.Tickets.resize(Tills);
    const QString kept = qEnvironmentVariable("VT_TRACE");
    for (int i = 0; i < Tills; ++i) {
        QProcess &p = *programs[size_t(i)];
        const bool finished = p.waitForFinished(3600000);
        if (qEnvironmentVariableIsSet("VT_SAID"))
            std::fprintf(stderr, "till %d said:\n%s\n", i, p.readAll().constData());
        if (!finished || p.exitCode() != 0) {
            r.Ended = false;
            std::fprintf(stderr, "till %d ended badly:\n%s\n", i, p.readAll().constData());
        }
        QFile f(QDir(out.path()).filePath(QStringLiteral("till.%1").arg(i)));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            r.Ended = false;
            continue;
        }
        bool ended = false;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            const QString value = line.mid(2);
            if (line.startsWith(QLatin1String("T "))) {
                const QStringList t = value.split(u' ');
                r.Times[size_t(i)].push_back(t.value(0).toDouble());
                r.Met[size_t(i)].push_back(t.value(1).toLongLong() > 0 || t.value(2).toLongLong() > 0);
            } else if (line.startsWith(QLatin1String("H "))) {
                const QStringList t = value.split(u' ');
                auto &held = r.HeldTables[t.value(0)];
                held.first += t.value(1).toLongLong();
                held.second += t.value(2).toLongLong();
            } else if (line.startsWith(QLatin1String("K ")))
                r.Tickets[size_t(i)] << value.toInt();
            else if (line.startsWith(QLatin1String("S ")))
                r.Shared << value.toInt();
            else if (line.startsWith(QLatin1String("M ")))
                r.Messages << QStringLiteral("till %1, %2").arg(i).arg(value);
            else if (line == QLatin1String("E"))
                ended = true;
        }
        r.Ended = r.Ended && ended;
        if (!kept.isEmpty() && QDir().mkpath(kept))
            QFile::copy(QDir(out.path()).filePath(QStringLiteral("trace.%1").arg(i)),
                        QDir(kept).filePath(QStringLiteral("trace.%1.%2").arg(Tills).arg(i)));
    }
    return r;
}

int runBenchmark(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int tickets = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const int tills = argc > 2 ? std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 2, 50) : 10;
    // A server of the benchmark's own and a copy of the demo folder in its folder, read and changed
    // through it.
    Workstations folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no server or no copy of the demo folder: %s\n",
                     qPrintable(folder.unavailableReason()));
        return 1;
    }
    const QString file = folder.FolderFile();
    // A table for each till (and the lone one), and the shared one, in the first room.
    for (int t : [&] {
             QList<int> all{LoneTable, SharedTable};
             for (int i = 0; i < tills; ++i)
                 all << FirstTable + i;
             return all;
         }())
        if (!folder.Exec(QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE, XY, WIDTH, HEIGHT) VALUES "
                                        "(%1, 'Banc %1', 1, %2, 1, 1)")
                             .arg(t)
                             .arg(1100 + t % 50)))
            return 1;
    auto stockOf = [&folder](int Product) {
        return folder.Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product))
            .toDouble();
    };
    const double stockBefore[] = {stockOf(4), stockOf(5), stockOf(6)};
    // The documents already there: the tickets' keys are drawn at random, not in order.
    const QString before = QStringLiteral("(SELECT CODE FROM BL_BEFORE)");
    if (!folder.Exec(QStringLiteral("CREATE TABLE BL_BEFORE (CODE INTEGER)")) ||
        !folder.Exec(QStringLiteral("INSERT INTO BL_BEFORE SELECT CODE FROM BL")))
        return 1;
    const int unallocatedBefore =
        folder
            .Value(
                QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C R WHERE NOT EXISTS (SELECT 1 FROM DETAILS_C "
                               "D WHERE D.CODE=R.CODE)"))
            .toInt();

    std::printf("Ten tills on one server (%s), demo folder; %d tickets of 3 lines a till, paid; a gesture "
                "every 150-300 ms\n",
                qPrintable(folder.Server()), tickets);
    QElapsedTimer clock;
    clock.start();
    const Run lone = runTills(file, folder.Server(), 1, tickets, LoneTable);
    std::printf("  one till alone: %.0f s\n", double(clock.restart()) / 1000);
    const Run all = runTills(file, folder.Server(), tills, tickets, FirstTable);
    std::printf("  %d tills at once: %.0f s\n", tills, double(clock.restart()) / 1000);

    bool ok = lone.Ended && all.Ended;
    const double loneP90 = percentile(lone.Times[0], 0.9);
    // The lines that waited on a row another till held, or met one changed meanwhile: their share
    // of the till's lines and their median.
    const auto met = [](const std::vector<double> &Times, const std::vector<bool> &Met) {
        std::vector<double> v;
        for (size_t i = 0; i < Times.size() && i < Met.size(); ++i)
            if (Met[i])
                v.push_back(Times[i]);
        char text[64];
        if (v.empty())
            std::snprintf(text, sizeof text, "%5.1f %%       -", 0.0);
        else
            std::snprintf(text, sizeof text, "%5.1f %% %7.1f",
                          100.0 * double(v.size()) / double(Times.size()), percentile(v, 0.5));
        return std::string(text);
    };
    std::printf("\nTill line (Enter to the line rung), ms      median    p90     max   p90/alone"
                "   met a held row: share, median\n");
    std::printf("  alone                                   %7.1f %7.1f %7.1f           %s\n",
                percentile(lone.Times[0], 0.5), loneP90, percentile(lone.Times[0], 1),
                met(lone.Times[0], lone.Met[0]).c_str());
    for (int i = 0; i < tills; ++i) {
        const auto &v = all.Times[size_t(i)];
        const double p90 = percentile(v, 0.9);
        const bool within = p90 <= 2 * loneP90;
        ok = ok && within;
        std::printf("  till %-2d%s                        %7.1f %7.1f %7.1f   %4.2f %-9s %s\n", i,
                    i < 2 ? " (shares a table)" : "                ", percentile(v, 0.5), p90,
                    percentile(v, 1), loneP90 > 0 ? p90 / loneP90 : 0.0, within ? "" : "BEYOND 2x",
                    met(v, all.Met[size_t(i)]).c_str());
    }
    const auto heldTables = [](const Run &R) {
        QStringList t;
        for (auto it = R.HeldTables.cbegin(); it != R.HeldTables.cend(); ++it)
            t << QStringLiteral("%1 %2/%3").arg(it.key()).arg(it.value().first).arg(it.value().second);
        return t.isEmpty() ? QStringLiteral("none") : t.join(QStringLiteral(", "));
    };
    std::printf("\nRows waited on / met changed, by table, over the whole run (payments included)\n");
    std::printf("  alone: %s\n", qPrintable(heldTables(lone)));
    std::printf("  %d tills: %s\n", tills, qPrintable(heldTables(all)));

    // ---- Checks ----------------------------------------------------------------------------------
    auto check = [&ok](bool Held, const QString &What) {
        ok = ok && Held;
        std::printf("  %-4s %s\n", Held ? "ok" : "FAIL", qPrintable(What));
    };
    std::printf("\nChecks\n");
    QList<int> own = lone.Tickets[0];
    for (const QList<int> &t : all.Tickets)
        own += t;
    const int expectedOwn = tickets * (tills + 1);
    QList<int> distinct = own;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    check(own.size() == expectedOwn && distinct.size() == expectedOwn,
          QStringLiteral("%1 tickets rung, each on a ticket of its own (%2 distinct)")
              .arg(own.size())
              .arg(distinct.size()));
    QStringList ownText;
    for (int t : distinct)
        ownText << QString::number(t);
    const QString ownList = ownText.join(u',');
    // Each ticket: its three lines, no more; its one payment, by its total.
    const int linesOnOwn =
        folder.Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL IN (%1)").arg(ownList)).toInt();
    check(linesOnOwn == 3 * expectedOwn,
          QStringLiteral("lines on the tills' tickets: %1 of %2").arg(linesOnOwn).arg(3 * expectedOwn));
    const int wrongLines =
        folder
            .Value(QStringLiteral("SELECT COUNT(*) FROM BL B WHERE B.CODE IN (%1) AND (SELECT "
                                  "COUNT(*) FROM DETAILBL D WHERE D.BL=B.CODE) <> 3")
                       .arg(ownList))
            .toInt();
    check(wrongLines == 0, QStringLiteral("tickets without exactly their 3 lines: %1").arg(wrongLines));
    QList<int> shared = all.Shared;
    std::sort(shared.begin(), shared.end());
    shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
    const int sharedTicket = shared.size() == 1 ? shared.first() : 0;
    const int sharedLines =
        folder.Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(sharedTicket)).toInt();
    check(shared.size() == 1 && sharedLines == 2 * tickets,
          QStringLiteral("the shared table: %1 ticket(s), %2 lines of %3")
              .arg(shared.size())
              .arg(sharedLines)
              .arg(2 * tickets));
    const int strayLines =
        folder
            .Value(QStringLiteral(
                       "SELECT COUNT(*) FROM DETAILBL D JOIN BL B ON B.CODE=D.BL WHERE B.CODE NOT IN %1 "
                       "AND B.CODE NOT IN (%2) AND B.CODE<>%3")
                       .arg(before)
                       .arg(ownList)
                       .arg(sharedTicket))
            .toInt();
    check(strayLines == 0, QStringLiteral("lines on any other ticket: %1").arg(strayLines));
    const int paidRight =
        folder
            .Value(QStringLiteral(
                       "SELECT COUNT(*) FROM BL B WHERE B.CODE IN (%1) AND (SELECT COUNT(*) FROM "
                       "DETAILS_C D WHERE D.DOCUMENT=3 AND D.NUMERO=B.CODE)=1 AND ABS((SELECT "
                       "SUM(D.MONTANT) FROM DETAILS_C D WHERE D.DOCUMENT=3 AND D.NUMERO=B.CODE)-B.TTC) "
                       "< 0.005")
                       .arg(ownList))
            .toInt();
    check(paidRight == expectedOwn,
          QStringLiteral("tickets paid once, by their total: %1 of %2").arg(paidRight).arg(expectedOwn));
    const int unallocated =
        folder
            .Value(
                QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C R WHERE NOT EXISTS (SELECT 1 FROM DETAILS_C "
                               "D WHERE D.CODE=R.CODE)"))
            .toInt();
    check(unallocated == unallocatedBefore,
          QStringLiteral("payments without their allocation: %1 new").arg(unallocated - unallocatedBefore));
    if (unallocated != unallocatedBefore)
        std::printf(
            "       %s\n",
            qPrintable(folder
                           .Value(QStringLiteral(
                               "SELECT LIST(CODE || ' ' || TIERS || ' ' || COALESCE(RECU, 0) || '/' || "
                               "COALESCE(RENDU, 0) || ' ' || COALESCE(COMMERCIAL, 0) || ' n' || "
                               "COALESCE(PREFIXE, -1) || '-' || COALESCE(NUMERO, -1), '; ') FROM "
                               "REGLEMENT_C R WHERE NOT EXISTS (SELECT 1 FROM DETAILS_C D WHERE "
                               "D.CODE=R.CODE)"))
                           .toString()));
    const int twiceNumbered =
        folder
            .Value(
                QStringLiteral("SELECT COUNT(*) FROM (SELECT EXERCICE, COMPLEMENT, PFX, NUMERO FROM BL GROUP "
                               "BY 1, 2, 3, 4 HAVING COUNT(*) > 1)"))
            .toInt() +
        folder
            .Value(
                QStringLiteral("SELECT COUNT(*) FROM (SELECT PREFIXE, NUMERO FROM REGLEMENT_C GROUP BY 1, 2 "
                               "HAVING COUNT(*) > 1)"))
            .toInt();
    check(twiceNumbered == 0, QStringLiteral("ticket or payment numbers given twice: %1").arg(twiceNumbered));
    if (twiceNumbered != 0)
        std::printf(
            "       tickets %s; payments %s\n",
            qPrintable(
                folder
                    .Value(QStringLiteral(
                        "SELECT LIST(B.CODE || ' ' || COALESCE(B.EXERCICE, -1) || '/' || "
                        "COALESCE(B.COMPLEMENT, -1) || '/' || COALESCE(B.PFX, -1) || '/' || "
                        "COALESCE(B.NUMERO, -1), '; ') FROM BL B WHERE (SELECT COUNT(*) FROM BL C WHERE "
                        "C.EXERCICE IS NOT DISTINCT FROM B.EXERCICE AND C.COMPLEMENT IS NOT DISTINCT "
                        "FROM B.COMPLEMENT AND C.PFX IS NOT DISTINCT FROM B.PFX AND C.NUMERO IS NOT "
                        "DISTINCT FROM B.NUMERO) > 1"))
                    .toString()),
            qPrintable(folder
                           .Value(QStringLiteral(
                               "SELECT LIST(R.CODE || ' ' || COALESCE(R.PREFIXE, -1) || '-' || "
                               "COALESCE(R.NUMERO, -1), '; ') FROM REGLEMENT_C R WHERE (SELECT COUNT(*) FROM "
                               "REGLEMENT_C S WHERE S.PREFIXE IS NOT DISTINCT FROM R.PREFIXE AND S.NUMERO IS "
                               "NOT DISTINCT FROM R.NUMERO) > 1"))
                           .toString()));
    for (int p = 0; p < 3; ++p) {
        const int product = 4 + p;
        const double rung =
            folder
                .Value(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL NOT IN %1 "
                                      "AND PRODUIT=%2")
                           .arg(before)
                           .arg(product))
                .toDouble();
        const double now = stockOf(product);
        check(std::abs(stockBefore[p] - rung - now) < 0.0001,
              QStringLiteral("product %1: stock %2 = %3 less the %4 rung")
                  .arg(product)
                  .arg(now)
                  .arg(stockBefore[p])
                  .arg(rung));
    }
    std::printf("\nMessages the tills showed: %lld\n", qlonglong(lone.Messages.size() + all.Messages.size()));
    for (const QString &m : lone.Messages + all.Messages)
        std::printf("  %s\n", qPrintable(m));
    std::printf("\n%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VORNA_BIN_DIR"))
        qputenv("VORNA_BIN_DIR", QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() +
                                                   QStringLiteral("/../bin")));
    if (qEnvironmentVariableIsSet("VT_STATION")) {
        const Station s = stationOfEnvironment();
        return Operator::RunOnServer(
            argc, argv, [s](int, char **) { return runStation(s); }, qEnvironmentVariable("VT_FOLDER"),
            qEnvironmentVariable("VT_SERVER"));
    }
    return runBenchmark(argc, argv);
}
