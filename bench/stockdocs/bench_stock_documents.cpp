// The stock documents on the large folder, each beside the bare Firebird cost of the same
// work in the same run:
// - an inventory count file of one line per barcoded product (10,000 at most) imported through the
//   frame alone (the window's import is bench_inventory_window's) (global mode:
//   every row of the count list gets its count) and validated, against the same count writes
//   (UPDATE OR INSERT, prepared once, all in one transaction as the program's) and the
//   validation's set-based statements written apart from the program's (BenchInventory.h);
//   budget 2x;
// - a transfer note of as many lines written to its transfer file and read back; budget 1 s;
// - the folder's 500-line issue note opened in its window (budget 300 ms), a line posted on it
//   through the frame (budget 2x the bare INSERT and re-reads) and previewed from its
//   template into a PDF (budget 1 s).
//
// Usage: bench_stock_documents [note|files]  (VORNA_BENCH_SCALE, VORNA_BENCH_CACHE as for
// every benchmark; "note": the issue note only; "files": the issue note and the transfer file;
// BENCH_REPEATS: runs of the transfer file and the inventory, default 3)

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchInventory.h"
#include "bench/data/BenchReports.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/data/ClientDataSet.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"

#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void report(const char *what, const QList<double> &program, const QList<double> &bare, double budgetRatio,
            double budgetMs)
{
    const auto p = BenchStats::of(program);
    const auto b = BenchStats::of(bare);
    std::printf(
        "%s\n  program %.1f ms (min %.1f, max %.1f)\n  bare    %.1f ms (min %.1f, max %.1f)\n  ratio %.2f",
        what, p.median, p.min, p.max, b.median, b.min, b.max, b.median > 0 ? p.median / b.median : 0.0);
    if (budgetRatio > 0)
        std::printf("; budget %.0fx %s", budgetRatio, p.median <= budgetRatio * b.median ? "met" : "MISSED");
    if (budgetMs > 0)
        std::printf("; budget %.0f ms %s", budgetMs, p.median <= budgetMs ? "met" : "MISSED");
    std::printf("\n");
}
// Runs Work N times, each after Before (untimed); the times in ms.
QList<double> runs(int N, const std::function<void()> &Before, const std::function<void()> &Work)
{
    QList<double> ms;
    for (int r = 0; r < N; ++r) {
        if (Before)
            Before();
        ms << timed(Work);
    }
    return ms;
}

constexpr int Big = 1999999101;   // the folder's 500-line issue note
constexpr int Small = 1999999102; // a one-line note beside it
constexpr int Runs = 7;

// The 500-line issue note: opened in its window, a line posted on it, previewed.
void issueNote(QSqlDatabase &bare)
{
    if (BareValue(bare, QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE BS=?"), {Big}).toInt() < 500) {
        std::fprintf(stderr, "the folder holds no 500-line issue note: rebuild the benchmark folder\n");
        return;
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
    QApplication::processEvents();
    TStockDocumentData &d = *window.Data;

    // ---- Opening the note.
    {
        const QList<double> program = runs(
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
        // Bare: the header, the costs of the day of the note's lines, the lines.
        const QList<double> bareMs = runs(Runs, nullptr, [&] {
            BareCost(
                {{QStringLiteral("SELECT * FROM BS WHERE CODE=?"), {Big}},
                 {QStringLiteral("SELECT DISTINCT B.PRODUIT, B.LOT, C.CMUP FROM DETAILSBS B LEFT JOIN "
                                 "INPUTOUTPUT C ON (C.PRODUIT=B.PRODUIT) AND (C.LOT=B.LOT) AND (C.OPDATE=?) "
                                 "WHERE (B.BS=?) AND (B.PRODUIT<>0)"),
                  {WorkingDate(), Big}},
                 {QStringLiteral("SELECT * FROM DETAILSBS WHERE (BS=?) OR (PRODUIT=2147483647)"), {Big}}});
        });
        report("Issue-note window opening the 500-line note", program, bareMs, 0, 300);
    }

    // ---- Posting a line on it.
    {
        d.Header->Locate(QStringLiteral("CODE"), Big);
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
        if (fresh.size() < 2 * Runs) {
            std::fprintf(stderr, "not enough products\n");
            return;
        }
        int product = -1;
        // Each run types a product the note does not hold yet on its new-product row.
        auto onTheNewRow = [&] {
            d.Lines->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{0, 2147483647});
            ++product;
        };
        auto enterTheLine = [&] {
            StockLineEntry e;
            e.Produit = fresh[product];
            e.Quantity = 2;
            if (d.EnterLine(e).What != TLineOutcome::Written)
                std::fprintf(stderr, "line not written\n");
        };
        const QList<double> program = runs(Runs, onTheNewRow, enterTheLine);
        int line = 0;
        const QList<double> bareMs = runs(Runs, nullptr, [&] {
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
        report("Posting a line on the 500-line issue note", program, bareMs, 2, 0);
    }

    // ---- Its preview.
    {
        const BenchReportEngine engine;
        QTemporaryDir out;
        auto runner = Service<IReportRunner>::Get();
        d.Header->Locate(QStringLiteral("CODE"), Big);
        int run = 0;
        const QList<double> program = runs(Runs, nullptr, [&] {
            runner->RouteOutputToPdf(out.filePath(QString::number(++run)));
            // The frame's printing with the template chosen, as the runner's dialog would.
            ::PrintDocument(d.Header, QStringLiteral("BS"), QStringLiteral("BS"),
                            QStringLiteral("Bon de sortie"));
        });
        // Bare: the header, then the lines as the template's own LIGNES.sql reads them.
        QFile linesSql(ExeFolder + QStringLiteral("Reports/BS/LIGNES.sql"));
        linesSql.open(QIODevice::ReadOnly);
        QString linesText = QString::fromUtf8(linesSql.readAll());
        linesText.remove(QRegularExpression(QStringLiteral("/\\*.*\\*/")))
            .replace(QStringLiteral(":CODE"), QStringLiteral("?"));
        const QList<double> bareMs = runs(Runs, nullptr, [&] {
            BareCost({{QStringLiteral("SELECT * FROM BS WHERE CODE=?"), {Big}}, {linesText, {Big}}});
        });
        std::printf("  (%d PDF files written)\n",
                    int(QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
        report("Preview of the 500-line issue note (Reports/BS into a PDF)", program, bareMs, 0, 1000);
    }
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = PrepareBenchCopy(dir.path());
    if (path.isEmpty())
        return 1;
    TDM dm;
    if (!BenchSignIn(dm))
        return 1;
    QSqlDatabase bare = BenchFolder::open(path, QStringLiteral("bare"));
    issueNote(bare);
    // "note": the issue note only.
    if (argc > 1 && qstrcmp(argv[1], "note") == 0)
        return 0;

    // 10,000 barcoded products of the folder (or as many as there are) and their count file.
    QList<QPair<QString, int>> codes;
    {
        QSqlQuery q(bare);
        q.exec(QStringLiteral("SELECT FIRST 10000 C.CODEBARRE, C.PRODUIT FROM CODEBARRE C JOIN PRODUITS P "
                              "ON P.CODE=C.PRODUIT WHERE P.NATURE IN (1, 2) ORDER BY C.PRODUIT"));
        while (q.next())
            codes.append({q.value(0).toString(), q.value(1).toInt()});
    }
    const QString countFile = dir.filePath(QStringLiteral("comptage.txt"));
    {
        QFile f(countFile);
        f.open(QIODevice::WriteOnly);
        for (const auto &[cb, p] : codes)
            f.write(QStringLiteral("%1,%2\n").arg(cb).arg(p % 17 + 1).toUtf8());
    }
    std::printf("count file: %lld lines\n", qlonglong(codes.size()));

    // runs of the long parts (BENCH_REPEATS, default 3)
    const int asked = qEnvironmentVariableIntValue("BENCH_REPEATS");
    const int repeats = asked > 0 ? asked : 3;

    // A transfer note of 10,000 lines, written by bare INSERTs, then its file.
    int note = 0;
    {
        QSqlQuery q(bare);
        note = 777001;
        q.exec(QStringLiteral(
                   "INSERT INTO CF (CODE, NUMERO, PREFIXE, OPDATE, UNIT) VALUES (%1, 9999, %2, '%3', 0)")
                   .arg(note)
                   .arg(CurrentYear)
                   .arg(WorkingDate().toString(Qt::ISODate)));
        QSqlQuery l(bare);
        l.prepare(QStringLiteral(
            "INSERT INTO DETAILSCF (CF, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (?, ?, ?, ?, 0, 1, 1)"));
        int line = 0;
        for (const auto &[cb, p] : codes) {
            ++line;
            l.addBindValue(note);
            l.addBindValue(line);
            l.addBindValue(line);
            l.addBindValue(p);
            l.exec();
        }
    }
    QList<double> exportRuns, exportBare;
    for (int r = 0; r < repeats; ++r) {
        TData_CF cf;
        cf.OpenList(FiscalYearStart(), FiscalYearEnd());
        if (!cf.Header->Locate(QStringLiteral("CODE"), note))
            std::fprintf(stderr, "transfer note not listed\n");
        cf.OpenDetails();
        const QString file = dir.filePath(QStringLiteral("cession%1.Exp").arg(r));
        int records = 0;
        exportRuns << timed([&] {
            cf.ExportTo(file);
            TClientDataSet back;
            back.LoadFromFile(file);
            records = back.RecordCount();
        });
        exportBare << timed([&] {
            QSqlQuery q(bare);
            q.setForwardOnly(true);
            q.exec(QStringLiteral(
                       "SELECT P.REF, L.QTE, L.MX, C.CMUP FROM DETAILSCF L JOIN PRODUITS P ON "
                       "P.CODE=L.PRODUIT LEFT JOIN INPUTOUTPUT C ON C.PRODUIT=L.PRODUIT AND C.LOT=L.LOT "
                       "AND C.OPDATE='%1' WHERE L.CF=%2")
                       .arg(WorkingDate().toString(Qt::ISODate))
                       .arg(note));
            while (q.next())
                ;
        });
        if (r == 0)
            std::printf("transfer file: %d records\n", records);
    }
    report("transfer file: the note written and read back (its lines already listed)", exportRuns, exportBare,
           0, 1000);
    // "files": the issue note and the transfer file only.
    if (argc > 1 && qstrcmp(argv[1], "files") == 0)
        return 0;

    // The rows of the count list (each product, each lot of a lot-managed one) and what the
    // file counts per product.
    QList<QPair<int, int>> listed;
    {
        QSqlQuery q(bare);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT C.CODE, COALESCE(D.LOT, 0) FROM PRODUITS C LEFT JOIN LOTS D ON "
                              "(D.PRODUIT = C.CODE) AND (C.LOT <> 0) WHERE C.NATURE IN (1, 2)"));
        while (q.next())
            listed.append({q.value(0).toInt(), q.value(1).toInt()});
    }
    QHash<int, double> counted;
    for (const auto &[cb, p] : codes)
        counted[p] += p % 17 + 1;
    std::printf("count list: %lld rows\n", qlonglong(listed.size()));

    QList<double> program, bareRuns;
    for (int r = 0; r < repeats; ++r) {
        const QDate day = WorkingDate().addDays(-r - 1);
        TInventaireData inv;
        inv.SetDate(day);
        program << timed([&] {
            inv.Import(TInventaireData::ReadCountFile(countFile), true);
            inv.Validate();
        });
        // The same writes and the same call, bare, on the same day: every row the count list
        // holds gets its count (what the file counts for its product, 0 for the others, as the
        // global mode does), then the validation. Validating a day recomputes the stock of the
        // days after it, its cost growing with them: the program's counts are withdrawn and
        // deleted first (untimed), so that both sides validate the same day.
        const QDateTime other(day, QTime(0, 0));
        if (BareValue(bare, QStringLiteral("EXECUTE PROCEDURE DEVALIDER_INVENTAIRE(?)"), {other}).isNull() ||
            BareValue(bare, QStringLiteral("DELETE FROM STOCKINIT WHERE OPDATE=?"), {other}).isNull())
            return 1;
        bareRuns << timed([&] {
            // One transaction for the file, as the program's; the statement prepared inside it.
            if (!bare.transaction())
                std::fprintf(stderr, "bare transaction: %s\n", qPrintable(bare.lastError().text()));
            QSqlQuery w(bare);
            w.prepare(QStringLiteral(
                "UPDATE OR INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1, T1) VALUES (?, ?, ?, ?, "
                "'') MATCHING (PRODUIT, OPDATE, LOT)"));
            for (const auto &[p, lot] : listed) {
                w.addBindValue(p);
                w.addBindValue(other);
                w.addBindValue(lot);
                w.addBindValue(counted.value(p, 0.0));
                if (!w.exec())
                    std::fprintf(stderr, "bare count: %s\n", qPrintable(w.lastError().text()));
            }
            w.finish();
            if (!bare.commit())
                std::fprintf(stderr, "bare commit: %s\n", qPrintable(bare.lastError().text()));
            if (const QString refused = BenchInventory::Validate(bare, day, false); !refused.isEmpty())
                std::fprintf(stderr, "bare validation: %s\n", qPrintable(refused));
        });
    }
    report("inventory frame alone (no window; the window: bench_inventory_window): the count file imported "
           "(global mode) and validated",
           program, bareRuns, 2, 0);

    return 0;
}
