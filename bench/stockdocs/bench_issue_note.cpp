// The 500-line stock issue note of the large folder, each beside the bare cost of the same
// statements in the same run (medians of the runs, with the minimum and the maximum):
// - opening it in the issue-note window (header, lines read, grid painted), budget 300 ms;
// - posting a line on it through the frame (insert, re-read of the product), budget 2x the
//   bare INSERT and re-reads;
// - its preview: the "Reports/BS" template run into a PDF, budget 1 s.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/DocumentActions.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/TDM.h"
#include "core/TDM_Keys.h"
#include "core/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{

// CODE of the large note in BS and the BS value of its lines in DETAILSBS. main gives up if fewer
// than 500 lines carry it.
constexpr int Big = 1999999101;
constexpr int Small = 1999999102;
// Seven timed runs for each side of each comparison. The posting part uses up one product per run
// and side, so raising this also raises the number of products the folder must hold: 2 * 7 = 14
// now.
constexpr int Runs = 7;

// Before is run outside the clock ahead of each Work and may be null. The results come back in run
// order, the first run included, so a slow first run shows in the maximum.
QList<double> times(int N, const std::function<void()> &Before, const std::function<void()> &Work)
{
    QList<double> ms;
    for (int r = 0; r < N; ++r) {
        if (Before)
            Before();
        QElapsedTimer t;
        t.start();
        Work();
        // Nanoseconds to milliseconds, keeping the fraction: 2,500,000 ns gives 2.5.
        ms << double(t.nsecsElapsed()) / 1e6;
    }
    return ms;
}

double median(const QList<double> &L)
{
    return BenchStats::of(L).median;
}

// Met is decided by the caller and Budget is only its printed text, so the two must be changed
// together. The ratio is printed as 0.00 when the bare median is zero, which avoids the division.
void report(const char *What, const QList<double> &Program, const QList<double> &Bare, const char *Budget,
            bool Met)
{
    const BenchStats::Stats p = BenchStats::of(Program), b = BenchStats::of(Bare);
    std::printf("%s\n  program %.1f ms (min %.1f, max %.1f)\n  bare    %.1f ms (min %.1f, max %.1f)\n"
                "  ratio %.2f; budget %s: %s\n",
                What, p.median, p.min, p.max, b.median, b.min, b.max,
                b.median > 0 ? p.median / b.median : 0.0, Budget, Met ? "met" : "MISSED");
    // Flushed after each part, so that finished results are kept even if a later part ends the
    // process abruptly.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared ahead of dm and the window, so it is destroyed after them and the folder is removed
    // only then.
    QTemporaryDir dir;
    const QString path = PrepareBenchCopy(dir.path());
    if (path.isEmpty())
        return 1;
    TDM dm;
    if (!BenchSignIn(dm))
        return 1;
    // A connection of its own, by name, for the bare statements.
    QSqlDatabase bare = BenchFolder::open(path, QStringLiteral("bare"));
    if (BareValue(bare, QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE BS=?"), {Big}).toInt() < 500) {
        std::fprintf(stderr, "the folder holds no 500-line issue note: rebuild the benchmark folder\n");
        return 1;
    }
    // A one-line note beside it, so that opening the big one is a move between two notes.
    BareValue(bare,
              QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS, UID) VALUES (?, 999998, "
                             "EXTRACT(YEAR FROM CURRENT_DATE), CURRENT_DATE, 11, 1)"),
              {Small});
    BareValue(bare,
              QStringLiteral("INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX, DESTINATION) "
                             "VALUES (?, 1, 1, 1, 0, 1, 1, 0)"),
              {Small});

    TBonDeSortie window;
    window.resize(1300, 700);
    window.show();
    window.PrepareData();
    window.EditData();
    // Lets the pending show and paint events run now, so that they do not fall into the first
    // timed opening.
    QApplication::processEvents();
    TStockDocumentData &d = *window.Data;

    // ---- Opening the note.
    {
        // The untimed step goes back to the small note; without it, every run after the first
        // would locate the row that is already current. processEvents is inside the timed step so
        // that the queued painting counts as part of the opening.
        const QList<double> program = times(
            Runs,
            [&] {
                d.Header->Locate(QStringLiteral("CODE"), Small);
                QApplication::processEvents();
            },
            [&] {
                d.Header->Locate(QStringLiteral("CODE"), Big);
                QApplication::processEvents();
            });
        std::printf("  (%d line rows listed)\n", d.Lines->RecordCount());
        // Bare: the header, the lines, and the average cost of the day of the lines the first
        // screen shows.
        QList<int> shown;
        {
            QSqlQuery q(bare);
            q.exec(
                QStringLiteral("SELECT FIRST 25 PRODUIT FROM DETAILSBS WHERE BS=%1 ORDER BY ITEM").arg(Big));
            while (q.next())
                shown << q.value(0).toInt();
        }
        // With 25 products shown, each run passes 27 statements: the header, the lines and one
        // cost read per product.
        const QList<double> bareMs = times(Runs, nullptr, [&] {
            QList<BenchStatement> s = {
                {QStringLiteral("SELECT * FROM BS WHERE CODE=?"), {Big}},
                {QStringLiteral("SELECT * FROM DETAILSBS WHERE (BS=?) OR (PRODUIT=2147483647)"), {Big}}};
            for (int p : shown)
                s.append(BenchStatement{QStringLiteral("SELECT CMUP FROM INPUTOUTPUT WHERE (OPDATE=?) AND "
                                                       "(PRODUIT=?) AND (LOT=0)"),
                                        {QDateTime(WorkingDate(), QTime(0, 0)), p}});
            BareCost(s);
        });
        report("Issue-note window opening the 500-line note", program, bareMs, "300 ms",
               median(program) < 300);
    }

    // ---- Posting a line on it.
    {
        d.Header->Locate(QStringLiteral("CODE"), Big);
        // Not reset afterwards, so it holds for the rest of the process.
        SkipDuplicateLineDialog = true;
        // Stocked products the note does not hold yet, without lots: one per run of each side.
        QList<int> fresh;
        {
            QSqlQuery q(bare);
            q.exec(QStringLiteral(
                       "SELECT FIRST %1 CODE FROM PRODUITS WHERE NATURE IN (1, 2) AND COALESCE(LOT, 0)=0 "
                       "AND CODE NOT IN (SELECT PRODUIT FROM DETAILSBS WHERE BS=%2) ORDER BY CODE")
                       .arg(2 * Runs)
                       .arg(Big));
            while (q.next())
                fresh << q.value(0).toInt();
        }
        // Both sides index this list without a check, up to fresh[13], so a shorter list has to
        // stop here. The preview is then not run either.
        if (fresh.size() < 2 * Runs) {
            std::fprintf(stderr, "not enough products\n");
            return 1;
        }
        // Starts at -1 because the untimed step increments it before each run: the program side
        // uses fresh[0] to fresh[6].
        int product = -1;
        const QList<double> program = times(
            Runs,
            [&] {
                // Moves to the row with BS 0 and product 2147483647, the one the bare lines query
                // also fetches through its OR, before the clock starts.
                d.Lines->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{0, 2147483647});
                ++product;
            },
            [&] {
                StockLineEntry e;
                e.Produit = fresh[product];
                e.Quantity = 2;
                // A refused line is only reported on stderr; its time still enters the median.
                if (d.EnterLine(e) != TStockDocumentData::Entry::Written)
                    std::fprintf(stderr, "line not written\n");
            });
        int line = 0;
        const QList<double> bareMs = times(Runs, nullptr, [&] {
            ++line;
            const BenchStatement cost{
                QStringLiteral("SELECT CMUP FROM INPUTOUTPUT WHERE (OPDATE=?) AND (PRODUIT=?) "
                               "AND (LOT=0)"),
                {QDateTime(WorkingDate(), QTime(0, 0)), fresh[Runs + line - 1]}};
            // The line's cost as typed, its INSERT, the row and its cost read back, the product.
            BareCost({cost,
                      {QStringLiteral("INSERT INTO DETAILSBS (BS, LINE, PRODUIT, LOT, QTE, MX, DESTINATION) "
                                      "VALUES (?, ?, ?, 0, 2, 1, 0)"),
                       {Big, 900000 + line, fresh[Runs + line - 1]}},
                      {QStringLiteral("SELECT * FROM DETAILSBS WHERE BS=? AND LINE=?"), {Big, 900000 + line}},
                      cost,
                      {QStringLiteral("SELECT CODE, LOT, REF, D, REF_O, STOCK, CMUP, MARQUE, FAMILLE, LIV, "
                                      "QTE_EXT, COULEUR, TAILLE FROM PRODUITS WHERE CODE=?"),
                       {fresh[Runs + line - 1]}}});
        });
        // A limit relative to this run's own bare median: with 4 ms bare, up to and including 8 ms
        // is met.
        report("Posting a line on the 500-line issue note", program, bareMs, "2x bare",
               median(program) <= 2 * median(bareMs));
    }

    // ---- Its preview.
    {
        // These three objects live to the end of the block and so outlast every print below. The
        // registrations come before the runner is requested from Service.
        TfrDM reports;
        TrepForm runnerForm;
        TDataScript script;
        RegisterReportScriptFunctions();
        registerReportRunnerService();
        QTemporaryDir out;
        auto runner = Service<IReportRunner>::Get();
        d.Header->Locate(QStringLiteral("CODE"), Big);
        int run = 0;
        const QList<double> program = times(Runs, nullptr, [&] {
            // Each run gets its own subfolder, "1" to "7", so no run writes over the PDF of
            // another.
            runner->RouteOutputToPdf(out.filePath(QString::number(++run)));
            // The frame's printing with the template chosen, as the runner's dialog would.
            ::PrintDocument(d.Header, QStringLiteral("BS"), QStringLiteral("BS"),
                            QStringLiteral("Bon de sortie"));
        });
        // The bare side only reads the data, with no layout and no PDF, so the ratio includes all
        // the rendering. A line with a null MX counts as 1: QTE 3 gives 3.
        const QList<double> bareMs = times(Runs, nullptr, [&] {
            BareCost({{QStringLiteral("SELECT * FROM BS WHERE CODE=?"), {Big}},
                      {QStringLiteral("SELECT L.ITEM, P.REF, COALESCE(P.D, L.INFOSBS) AS D, L.QTE * "
                                      "COALESCE(L.MX, 1) AS QTE FROM DETAILSBS L LEFT JOIN PRODUITS P ON "
                                      "(P.CODE = L.PRODUIT) WHERE (L.BS = ?) AND (L.PRODUIT <> 2147483647) "
                                      "ORDER BY L.ITEM, L.LINE"),
                       {Big}}});
        });
        // Looks only in the first run's folder, and must do so before out is destroyed with its
        // files. A missing folder lists nothing and prints "no", without changing the verdict.
        const bool printed =
            !QDir(out.filePath(QStringLiteral("1"))).entryList({QStringLiteral("*.pdf")}).isEmpty();
        std::printf("  (PDF written: %s)\n", printed ? "yes" : "no");
        report("Preview of the 500-line issue note (Reports/BS into a PDF)", program, bareMs, "1 s",
               median(program) < 1000);
    }
    // A missed budget still exits with 0; only the printed text tells.
    return 0;
}
