// Production and the quick price entry on the benchmark folder, each beside the bare cost of the
// same statements in the same run:
// - the quick price window's first screen (every product × every price category, read a screen
//   at a time), budget 100 ms;
// - a 500-line production order posted line by line through the order's frame, against the bare
//   INSERTs of the same lines (the database's triggers do the same consumption, stock and cost
//   work for both), budget twice the bare cost;
// - that order opened (its lines), budget 300 ms.
//
// Usage: bench_production  (on a copy of the benchmark folder)

#include "admin/ReportJob.h"
#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"
#include "stock/production/DataFab.h"
#include "stock/tools/SaisiePrix.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{
// Wall-clock time of one call of work, in milliseconds with fractions: 2,500,000 ns gives 2.5.
// Whatever must stay out of a measurement has to be done before the lambda is passed in.
double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// budget has two meanings: milliseconds for the program's median by default, or the highest
// accepted program/bare ratio when ratioBudget is true. With medians of 6 and 4 ms the ratio is
// 1.5, which meets a ratio budget of 2.
void report(const char *what, const BenchStats::Stats &program, const BenchStats::Stats &bare, double budget,
            bool ratioBudget = false)
{
    // A bare median of 0 yields a ratio of 0 instead of a division by zero.
    const double ratio = bare.median > 0 ? program.median / bare.median : 0.0;
    const bool met = ratioBudget ? ratio <= budget : program.median <= budget;
    // The strings built for the budget are temporaries that live until printf returns, so the
    // pointers from qPrintable stay valid during the call.
    std::printf("%s\n  program %.2f ms (min %.2f, max %.2f)\n  bare    %.2f ms (min %.2f, max %.2f)\n"
                "  ratio %.2f; budget %s %s\n",
                what, program.median, program.min, program.max, bare.median, bare.min, bare.max, ratio,
                ratioBudget ? qPrintable(QStringLiteral("%1x").arg(budget))
                            : qPrintable(QStringLiteral("%1 ms").arg(budget)),
                met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which chooses the platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // A product made of three components; two price categories beside the first.
    int made = 0;
    // made is captured by reference because the rest of main needs the product chosen here, both
    // to find its formula and for the bare INSERTs.
    const QString path = PrepareBenchCopy(dir.path(), [&made](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT MIN(CODE) FROM PRODUITS WHERE NATURE=1 AND CODE>0"));
        q.next();
        made = q.value(0).toInt();
        q.exec(
            QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (%1, 1, 'F1')").arg(made));
        // The components are the three codes following the product's own: if made is 1, they are
        // 2, 3 and 4.
        for (int nl = 1; nl <= 3; ++nl)
            q.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) "
                                  "VALUES (%1, 1, %2, %3, 1, 4)")
                       .arg(made)
                       .arg(nl)
                       .arg(made + nl));
        q.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 'Gros', 1)"));
        q.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (3, 'Demi-gros', 1)"));
        // The bare INSERTs fill this order, -77, while the program creates its own through
        // NewOrder. The two sides therefore never write lines into the same order.
        q.exec(QStringLiteral("INSERT INTO FABRICATION (CODE, NUMERO, OPDATE, AUTOPRICE) "
                              "VALUES (-77, 9001, CURRENT_DATE, 1)"));
    });
    if (path.isEmpty())
        return 1;
    TDM dm;
    if (!BenchSignIn(dm))
        return 1;
    TDataG dataG;
    // A second connection to the same copy, kept open to the end for the bare side, so its
    // attachment time is not part of any measurement.
    QSqlDatabase bare = BenchFolder::open(path, QStringLiteral("bare"));
    const int runs = 11;

    // ---- Quick prices: the first screen -------------------------------------------------
    QSqlQuery count(bare);
    count.exec(QStringLiteral("SELECT COUNT(*) FROM TARIFS"));
    count.next();
    std::printf("price list: %d rows (products × categories)\n", count.value(0).toInt());
    {
        TSaisiePrixData prices;
        QList<double> program, bareRuns, sortedRuns;
        // Program and bare reads alternate within each pass, so a change in the machine's load or
        // in the caches touches both sides alike.
        for (int r = 0; r < runs; ++r) {
            program << ms([&] {
                prices.OpenPrix(0); // the first packet: the grid's first screen
            });
            // The query is built inside the timed call, so its preparation counts in each run.
            // Forward-only spares Qt from caching the rows read.
            bareRuns << ms([&] {
                QSqlQuery q(bare);
                q.setForwardOnly(true);
                q.exec(QStringLiteral("SELECT * FROM TARIFS_PAR_REF(0)"));
                ReadRows(q, 60);
            });
            sortedRuns << ms([&] {
                QSqlQuery q(bare);
                q.setForwardOnly(true);
                q.exec(QStringLiteral("SELECT *\r\nFROM TARIFS\r\nORDER BY REF, TARIF"));
                ReadRows(q, 60);
            });
        }
        report("quick prices, first screen (OpenPrix)", BenchStats::of(program), BenchStats::of(bareRuns),
               100);
        // The view sorted whole before its first row, for comparison with the streamed order.
        const BenchStats::Stats sorted = BenchStats::of(sortedRuns);
        std::printf("  the view sorted whole before its first row (bare): %.2f ms (min %.2f, max %.2f)\n",
                    sorted.median, sorted.min, sorted.max);
    }

    // ---- A 500-line production order ------------------------------------------------------
    TDataFabF fab;
    fab.OpenFormules();
    fab.PrepareCriteria();
    fab.NewOrder();
    fab.PostFabrication(9000);
    // The entries posted below set only a quantity, so the formula is selected beforehand: number
    // 1 of the product made, inserted during the setup.
    fab.Formules->Locate(QStringLiteral("CODE;FORMULE"), QVariantList{made, 1});
    QList<double> program;
    for (int i = 0; i < 500; ++i) {
        TDataFabF::LineEntry e;
        // Quantities cycle from 1 to 7: i = 0 gives 1, i = 6 gives 7, i = 7 gives 1 again. The
        // bare loop uses the same expression and must keep matching it.
        e.Quantity = 1 + i % 7;
        program << ms([&] { fab.ConfirmerFab(e); });
    }
    QList<double> bareRuns;
    {
        QSqlQuery ins(bare);
        // Prepared once, outside the timing: the 500 bare samples hold execution only.
        ins.prepare(QStringLiteral(
            "INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, NOMENCLATURE) "
            "VALUES (-77, ?, ?, 0, ?, 1)"));
        QSqlQuery back(bare);
        // The program's figure includes reading the costs back after posting, so the bare side
        // also rereads its line once the triggers have run.
        back.prepare(QStringLiteral("SELECT * FROM DETAILSFABRICATION WHERE FABRICATION=-77 AND NL=?"));
        for (int i = 0; i < 500; ++i) {
            bareRuns << ms([&] {
                // Values bind by position: line number, product, quantity. Line numbers start at
                // 1, hence i + 1. After exec, Qt starts again from the first placeholder, so the
                // prepared query can be reused.
                ins.addBindValue(i + 1);
                ins.addBindValue(made);
                ins.addBindValue(double(1 + i % 7));
                if (!ins.exec())
                    std::fprintf(stderr, "bare insert refused: %s\n", qPrintable(ins.lastError().text()));
                back.addBindValue(i + 1);
                back.exec();
                ReadRows(back);
            });
        }
    }
    // Printed so that a reader can check that 500 lines were really stored before trusting the
    // times.
    std::printf("order of 500 lines: %d lines stored\n", fab.LineCount());
    // Each sample is one line, so the medians are over 500 postings; the last two arguments make
    // the budget a ratio of 2.
    report("one production line posted (ConfirmerFab: line, consumption, stock, costs read back)",
           BenchStats::of(program), BenchStats::of(bareRuns), 2.0, true);
    // A median hides a few slow lines, or lines that slow down as the order grows; the sums show
    // them.
    double totalProgram = 0, totalBare = 0;
    for (double v : program)
        totalProgram += v;
    for (double v : bareRuns)
        totalBare += v;
    std::printf("  whole order: program %.0f ms, bare %.0f ms\n", totalProgram, totalBare);

    // ---- Opening it ---------------------------------------------------------------------------
    QList<double> open, openBare;
    for (int r = 0; r < runs; ++r) {
        open << ms([&] {
            // Gives each run the same starting value, whatever the previous OpenLines left in
            // CODEFAB.
            fab.CODEFAB = -1;
            fab.OpenLines();
        });
        openBare << ms([&] {
            QSqlQuery q(bare);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral(
                "SELECT *\nFROM DETAILSFABRICATION\nWHERE (FABRICATION=?)\nOR    (NL=2147483647)"));
            // This is the order the program posted, not -77, so both sides read the same lines.
            q.addBindValue(fab.Fab->FieldByName(QStringLiteral("CODE"))->AsInteger());
            q.exec();
            ReadRows(q);
        });
    }
    report("the 500-line order opened (its lines and the last line's consumption)", BenchStats::of(open),
           BenchStats::of(openBare), 300);

    // ---- Previewing it --------------------------------------------------------------------
    // The print command up to the first page drawn as the preview shows it: the template's
    // queries opened, the template loaded and the report laid out. The bare cost reads the
    // template's two statements.
    TfrDM reports;
    TrepForm runnerForm;
    TDataScript script;
    RegisterReportScriptFunctions();
    registerReportRunnerService();
    int pages = 0;
    // Laying out the pages and drawing the first one happen in the hook, so they count in the
    // timed PrintDocument. The image itself is thrown away: only the cost of drawing it matters.
    TReportJob::OutputHook = [&pages](Report &Report, const ReportPreviewOptions &, bool) {
        Report.prepare();
        pages = Report.pageCount();
        const QImage first = Report.prepared().pageImage(0, 96);
        Q_UNUSED(first);
    };
    const int orderCode = fab.Fab->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QStringList statements;
    for (const char *file : {"LIGNES.sql", "CONSOMMATION.sql"}) {
        QFile f(DocumentReportFolder(QStringLiteral("Fabrication")) + QLatin1Char('/') + QLatin1String(file));
        f.open(QIODevice::ReadOnly);
        // The named parameter becomes a positional one, and a single value is bound per statement
        // below, so each file is expected to mention :CODE exactly once. Reading the files stays
        // outside the timing.
        statements << QString::fromUtf8(f.readAll()).replace(QStringLiteral(":CODE"), QStringLiteral("?"));
    }
    QList<double> preview, previewBare;
    for (int r = 0; r < 5; ++r) {
        preview << ms([&] {
            PrintDocument(fab.Fab, QStringLiteral("Fabrication"), QStringLiteral("Fabrication"),
                          QStringLiteral("Fabrication"));
        });
        previewBare << ms([&] {
            for (const QString &sql : statements) {
                QSqlQuery q(bare);
                q.setForwardOnly(true);
                q.prepare(sql);
                q.addBindValue(orderCode);
                q.exec();
                ReadRows(q);
            }
        });
    }
    // The hook is static and refers to the local pages, so it must not outlive main's variables.
    TReportJob::OutputHook = nullptr;
    std::printf("the 500-line order previewed: %d pages\n", pages);
    report("the 500-line order previewed (first page drawn)", BenchStats::of(preview),
           BenchStats::of(previewBare), 1000);
    // A missed budget shows only in the printed text; the exit code is 1 just for a failed setup
    // or sign-in.
    return 0;
}
