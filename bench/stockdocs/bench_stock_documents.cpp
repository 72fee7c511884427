// The stock documents on the large folder, each beside the bare Firebird cost of the same
// work in the same run:
// - an inventory count file of one line per barcoded product (10,000 at most) imported (global mode) and
// validated, against
//   the same count writes (UPDATE OR INSERT, prepared once) and the same validation call;
//   budget 2x;
// - a transfer note of as many lines written to its transfer file and read back; budget 1 s.
//
// Usage: bench_stock_documents  (VORNA_BENCH_SCALE, VORNA_BENCH_CACHE as for every benchmark)

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/TDM_Keys.h"
#include "platform/data/ClientDataSet.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/StockDocumentData.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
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

    const int runs = 3;
    QList<double> program, bareRuns;
    for (int r = 0; r < runs; ++r) {
        const QDate day = WorkingDate().addDays(-r - 1);
        TInventaireData inv;
        inv.SetDate(day);
        program << timed([&] {
            inv.Import(TInventaireData::ReadCountFile(countFile), true);
            inv.Validate();
        });
        // The same writes and the same call, bare, on the day before.
        const QDateTime other(day.addDays(-10), QTime(0, 0));
        bareRuns << timed([&] {
            QSqlQuery w(bare);
            w.prepare(QStringLiteral(
                "UPDATE OR INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1, T1) VALUES (?, ?, 0, ?, "
                "'') MATCHING (PRODUIT, OPDATE, LOT)"));
            for (const auto &[cb, p] : codes) {
                w.addBindValue(p);
                w.addBindValue(other);
                w.addBindValue(double(p % 17 + 1));
                w.exec();
            }
            QSqlQuery v(bare);
            v.prepare(QStringLiteral("EXECUTE PROCEDURE VALIDER_INVENTAIRE(0, ?)"));
            v.addBindValue(other);
            if (!v.exec())
                std::fprintf(stderr, "bare validation: %s\n", qPrintable(v.lastError().text()));
        });
    }
    report("inventory: the count file imported (global mode) and validated", program, bareRuns, 2, 0);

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
    for (int r = 0; r < runs; ++r) {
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
    return 0;
}
