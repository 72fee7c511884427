// The till in the whole program, signed in on the benchmark folder of the scale
// VORNA_BENCH_SCALE names (100,000 products, 20,000 customers, 1,000,000 lines at 1), opened
// from the home screen's "Salle" as the waiter does:
//  - a line rung up by barcode at the counter: the barcode typed into the order entry, then
//    Enter, timed from the Enter to the end of the paints of the ticket grid and of the total
//    that show it; beside it the same statements run directly through Qt Sql (the barcode read
//    with its product, GET_PRICE, the line numbers, the INSERT, the line and header re-reads) on
//    a ticket of their own; budget 16 ms and 2x the bare cost. The first line of each new
//    counter ticket is reported apart, beside the bare line and beside a bare first line (the
//    new ticket's number read, its header written and read back, then the line's statements,
//    the bare road beginning a ticket of its own on a table of its own at the same rounds);
//  - opening the till on an occupied table (budget 200 ms);
//  - the first screen of the product list and of the ticket search (budget 100 ms).
// The program works on a copy of the cached folder.
//
// Usage: bench_till [lines, default 200] [lines per ticket, default 20: the first lines measured
// are lines / lines per ticket]; BENCH_DETAIL=1 lists the statements the first two Enters sent
// (the first line of a ticket, and the next).
#include "bench/data/BenchProgram.h"
#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"
#include "bench/till/TillBench.h"
#include "sales/till/VAC_Find.h"

#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

using BenchStats::Stats;
Stats stats(const std::vector<double> &v)
{
    return BenchStats::of(v);
}

// The database pages (16 KiB) the process wrote to the disk so far, each write forced: beside the
// times, which the machine's load stretches, what a line costs the disk.
double pagesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return double(line.mid(12).trimmed().toLongLong()) / 16384;
    return 0;
}

// The processor time of this thread so far, in ms: the share of a line the program computes
// itself (the embedded engine's work included), which waiting on the disk does not stretch.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double p90(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.9))];
}

bool exec(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return false;
}

void report(const char *what, const char *ours, const Stats &o, const char *bareWhat, const Stats *b,
            double budget)
{
    std::printf("%-40s %s median %7.2f ms (min %6.2f, max %7.2f)", what, ours, o.median, o.min, o.max);
    bool ok = o.median <= budget;
    if (b) {
        std::printf(" | %s median %7.2f ms (min %6.2f, max %7.2f) | ratio %5.2f", bareWhat, b->median, b->min,
                    b->max, b->median > 0 ? o.median / b->median : 0.0);
        ok = ok && b->median > 0 && o.median / b->median <= 2.0;
    }
    std::printf(" | budget %.0f ms%s %s\n", budget, b ? " and 2x" : "", ok ? "OK" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? qMax(20, atoi(argv[1])) : 200;
    const int perTicket = argc > 2 ? qMax(2, atoi(argv[2])) : 20;
    return BenchProgram::Run(argc > 1 ? 1 : argc, argv, [rounds, perTicket] {
        QSqlDatabase bare = QSqlDatabase::database(BenchProgram::BareConnection);
        // Table 10 for the occupied table's opening; table 11 the bare road's, whose tickets
        // take it as the counter's take table -1.
        for (const char *table : {"(10, 'T1', 1, 101, 32768, 255)", "(11, 'T2', 1, 102, 32768, 255)"}) {
            QSqlQuery q(bare);
            q.prepare(
                QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE, XY, COLOR, OCCUPIED) VALUES ") +
                QString::fromLatin1(table));
            if (!exec(q))
                return 1;
        }
        const int products = BenchFolder::sizes().products;
        std::printf("Products: %d\n", products);

        if (!Operator::Home(QStringLiteral("Salle")) || !Operator::WaitForWindow(QStringLiteral("TVAC"))) {
            std::fprintf(stderr, "the till does not open: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 1;
        }
        Operator::Settle(200);
        TVAC &tillWindow = *TillBench::Till();
        TVACData *data = tillWindow.Data;
        auto *rng = QRandomGenerator::global();
        // The barcode typed, then Enter: from the Enter to the ticket grid and the total painted.
        BenchProgram::SentStatements sent;
        // The first line of a ticket and the next one.
        int showSent = qEnvironmentVariableIsSet("BENCH_DETAIL") ? 2 : 0;
        const auto ringThroughWindow = [&](int product) {
            Operator::Type(TillBench::BarcodeOf(product));
            const int lines = data->Lines->RecordCount();
            const double total = data->TotalTTC();
            sent.Start();
            const double t = BenchProgram::UntilPainted(
                [] { Operator::Key(Qt::Key_Return); },
                [&tillWindow] {
                    return QList<QWidget *>{tillWindow.GTICKET->viewport(), tillWindow.lTotal};
                },
                [data, lines, total] {
                    return data->Lines->RecordCount() != lines || data->TotalTTC() != total;
                },
                10000);
            const QList<BenchStatement> one = sent.Stop();
            if (showSent > 0) {
                --showSent;
                std::printf("one Enter sent %lld statements:\n", qlonglong(one.size()));
                for (const BenchStatement &s : one)
                    std::printf("  %s\n", qPrintable(s.sql.simplified().left(110)));
            }
            return t;
        };
        const auto ringThroughMethods = [&](int product) {
            tillWindow.eCB->setText(TillBench::BarcodeOf(product));
            tillWindow.EnterBarcode();
        };
        if (!TillBench::NewCounterTicket()) {
            std::fprintf(stderr, "no counter ticket: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 1;
        }

        // ---- A till line -----------------------------------------------------------------------
        for (int i = 0; i < 10; ++i)
            ringThroughWindow(1 + int(rng->bounded(products)));
        if (!TillBench::NewCounterTicket())
            return 1;
        // The bare road's tickets, for a customer of their own (two tickets of the anonymous
        // customer would wait on each other's balance update), on table 11 as the counter's are
        // on table -1. A statement Qt Sql keeps prepared runs its first time in the transaction
        // its preparing began, and a query reads through that snapshot ever after: each statement
        // is prepared once the rows it needs exist and run once before the timing (a first
        // ticket and its line), and the numbers given come from the bench's own count, the
        // cost of asking being what is measured.
        int bareTicket = 2140000000;
        int bareLines = 0;
        const int bareCustomer =
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT MIN(CODE) FROM CLIENTS WHERE FRCLT=1"))
                .toInt();
        const int year = QDate::currentDate().year();
        QSqlQuery qNumber(bare), qTicket(bare), qCb(bare), qPrice(bare), qMax(bare), qInsert(bare),
            qLine(bare), qHeader(bare);
        // A new ticket as the till stores it: its number, its header, the header read back.
        qNumber.prepare(QStringLiteral("SELECT MAX(NUMERO) FROM BL WHERE EXERCICE=? AND COMPLEMENT=3"));
        qTicket.prepare(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, DT, "
                                       "COMMERCIAL, CLIENT, MP, NOTVA, PRIX, "
                                       "PRINTED, TTABLE) VALUES (?, ?, 3, 1, CURRENT_DATE, "
                                       "CURRENT_TIMESTAMP, 1, ?, NULL, 0, 1, 0, 11)"));
        qHeader.prepare(QStringLiteral("SELECT * FROM BL WHERE CODE=?"));
        const auto readAll = [](QSqlQuery &q) {
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    (void)q.value(c);
            q.finish();
        };
        // The table let go, as the counter's is, by a statement whose transaction begins now.
        const auto bareFreeTable = [&bare] {
            QSqlQuery free(bare);
            if (free.exec(QStringLiteral("UPDATE TABLES SET TICKET = NULL WHERE CODE = 11")))
                return true;
            std::fprintf(stderr, "%s\n", qPrintable(free.lastError().text()));
            return false;
        };
        const auto bareHeader = [&] {
            ++bareTicket;
            bareLines = 0;
            qNumber.addBindValue(year);
            if (!exec(qNumber) || !qNumber.next())
                return false;
            (void)qNumber.value(0);
            qNumber.finish();
            // Below a start far above the program's numbers, which its tickets pass at once.
            const int number = 9000000 - (bareTicket - 2140000000);
            for (const QVariant &v : {QVariant(bareTicket), QVariant(number), QVariant(bareCustomer)})
                qTicket.addBindValue(v);
            if (!exec(qTicket))
                return false;
            qHeader.addBindValue(bareTicket);
            if (!exec(qHeader))
                return false;
            readAll(qHeader);
            return true;
        };
        const auto bareLine = [&](int product) {
            qCb.addBindValue(TillBench::BarcodeOf(product));
            if (!exec(qCb) || !qCb.next())
                return false;
            const int p = qCb.value(0).toInt();
            for (int c = 1; c < qCb.record().count(); ++c)
                (void)qCb.value(c);
            qCb.finish();
            qPrice.addBindValue(bareCustomer);
            qPrice.addBindValue(p);
            qPrice.addBindValue(1);
            if (!exec(qPrice) || !qPrice.next())
                return false;
            const double price = qPrice.value(0).toDouble(), remise = qPrice.value(1).toDouble();
            qPrice.finish();
            qMax.addBindValue(bareTicket);
            if (!exec(qMax) || !qMax.next())
                return false;
            (void)qMax.value(0);
            qMax.finish();
            const int nauto = ++bareLines, item = bareLines;
            for (const QVariant &v : {QVariant(bareTicket), QVariant(nauto), QVariant(item), QVariant(p),
                                      QVariant(price), QVariant(remise)})
                qInsert.addBindValue(v);
            if (!exec(qInsert))
                return false;
            qLine.addBindValue(bareTicket);
            qLine.addBindValue(nauto);
            if (!exec(qLine))
                return false;
            readAll(qLine);
            qHeader.addBindValue(bareTicket);
            if (!exec(qHeader))
                return false;
            readAll(qHeader);
            return true;
        };
        if (!bareHeader())
            return 1;
        // The barcode and its product in one read, as the till reads them.
        qCb.prepare(
            QStringLiteral("SELECT C.PRODUIT, P.CODE, P.REF, P.D, P.NATURE, P.LOT, P.JUMELABLE, P.PRINTON "
                           "FROM CODEBARRE C LEFT JOIN PRODUITS P ON P.CODE = C.PRODUIT "
                           "WHERE C.CODEBARRE=?"));
        qPrice.prepare(QStringLiteral("EXECUTE PROCEDURE GET_PRICE(?, ?, ?)"));
        qMax.prepare(QStringLiteral("SELECT MAX(NAUTO), MAX(ITEM) FROM DETAILBL WHERE BL=?"));
        qInsert.prepare(QStringLiteral(
            "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, LOT, QTE, PUHT, REMISE, TREMISE, "
            "NOMENCLATURE, DOCUMENT, LINE, PRINTED) VALUES (?, ?, ?, ?, 0, 1, ?, ?, 0, 0, 0, 0, 0)"));
        qLine.prepare(QStringLiteral("SELECT * FROM DETAILBL WHERE BL=? AND NAUTO=?"));
        if (!bareLine(1 + int(rng->bounded(products))))
            return 1;

        std::vector<double> ours, first, bareTimes, bareFirst, oursWrites, firstWrites, bareWrites,
            bareFirstWrites, oursCpu, firstCpu, bareCpu, bareFirstCpu;
        for (int i = 0; i < rounds; ++i) {
            const bool firstLine = i % perTicket == 0;
            if (i > 0 && firstLine && !TillBench::NewCounterTicket())
                return 1;
            const int product = 1 + int(rng->bounded(products));
            const double writesBefore = pagesWritten(), cpuBefore = cpuMs();
            const double rung = ringThroughWindow(product);
            (firstLine ? firstCpu : oursCpu).push_back(cpuMs() - cpuBefore);
            (firstLine ? firstWrites : oursWrites).push_back(pagesWritten() - writesBefore);
            if (rung < 0) {
                std::fprintf(stderr, "the line was never painted; messages: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            (firstLine ? first : ours).push_back(rung);

            if (firstLine && !bareFreeTable())
                return 1;
            const int other = 1 + int(rng->bounded(products));
            const double bareBefore = pagesWritten(), bareCpuBefore = cpuMs();
            QElapsedTimer t;
            t.start();
            if ((firstLine && !bareHeader()) || !bareLine(other))
                return 1;
            (firstLine ? bareFirst : bareTimes).push_back(ms(t));
            (firstLine ? bareFirstWrites : bareWrites).push_back(pagesWritten() - bareBefore);
            (firstLine ? bareFirstCpu : bareCpu).push_back(cpuMs() - bareCpuBefore);
            if (data->Lines->RecordCount() == 0 || data->TotalTTC() == 0) {
                std::fprintf(stderr, "the line did not reach the ticket\n");
                return 1;
            }
        }
        const Stats o = stats(ours), f = stats(first), b = stats(bareTimes), bf = stats(bareFirst);
        std::printf("%zu lines, %zu of them the first of a ticket\n", ours.size() + first.size(),
                    first.size());
        report("till line (Enter to line and total painted)", "program", o, "bare statements", &b, 16);
        report("first line of a counter ticket", "program", f, "bare statements", &b, 16);
        report("first line of a counter ticket", "program", f, "bare first line", &bf, 16);
        std::printf("  p90: till line %.2f ms, first line %.2f ms, bare %.2f ms, bare first line %.2f ms\n",
                    p90(ours), p90(first), p90(bareTimes), p90(bareFirst));
        std::printf("  pages written to the disk (median): till line %.1f, first line %.1f, bare %.1f, "
                    "bare first line %.1f\n",
                    stats(oursWrites).median, stats(firstWrites).median, stats(bareWrites).median,
                    stats(bareFirstWrites).median);
        std::printf("  processor time of the main thread (median): till line %.2f ms, first line %.2f ms, "
                    "bare %.2f ms, bare first line %.2f ms\n",
                    stats(oursCpu).median, stats(firstCpu).median, stats(bareCpu).median,
                    stats(bareFirstCpu).median);
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));

        // ---- Opening an occupied table (through the window's methods) ------------------------
        tillWindow.SelectTable(10);
        for (int i = 0; i < 10; ++i)
            ringThroughMethods(1 + int(rng->bounded(products)));
        std::vector<double> opening;
        for (int i = 0; i < 30; ++i) {
            tillWindow.SelectTable(-1);
            QElapsedTimer t;
            t.start();
            tillWindow.SelectTable(10);
            QCoreApplication::processEvents();
            opening.push_back(ms(t));
            if (data->Lines->RecordCount() != 10) {
                std::fprintf(stderr, "the table's ticket did not open\n");
                return 1;
            }
        }
        report("till opened on an occupied table", "window", stats(opening), nullptr, nullptr, 200);

        // ---- First screens -------------------------------------------------------------------------
        std::vector<double> list;
        for (int i = 0; i < 10; ++i) {
            data->Prix->Close();
            QElapsedTimer t;
            t.start();
            tillWindow.FindPX();
            tillWindow.GPX->repaint();
            list.push_back(ms(t));
        }
        report("product list, first screen", "window", stats(list), nullptr, nullptr, 100);

        std::vector<double> search, wide;
        for (int i = 0; i < 10; ++i) {
            tillWindow.ShowTicketPage();
            QElapsedTimer t;
            t.start();
            tillWindow.FindTicket();
            tillWindow.FindBL->UDetails->repaint();
            search.push_back(ms(t));
            t.restart();
            tillWindow.FindBL->eDebut->setDate(QDate(QDate::currentDate().year() - 3, 1, 1));
            tillWindow.FindBL->UDetails->repaint();
            wide.push_back(ms(t));
        }
        report("ticket search, today's tickets", "window", stats(search), nullptr, nullptr, 100);
        report("ticket search, three years", "window", stats(wide), nullptr, nullptr, 100);
        return 0;
    });
}
