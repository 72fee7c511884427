// Import files and supplier returns on a copy of the large folder, with purchase documents added through
// the database's triggers (a supplier's receipts of the year, a 500-line import file on 50 declaration
// lines with its rates and charges, returns of the year):
// - "Calculer maintenant" on the import file: the landed costs and everything read again (CALC_PRIX);
// - opening the import file: its lines, declaration lines, rates, charges, receipts and expenses;
// - the first screen of the returns list (criteria of the open year, opened on its last row);
// - the first screen of the line picker of a return (the supplier's receipts and the lines of the first).
// Each is printed beside the bare cost of the same statements run directly, as a ratio.
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchPurchases.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/returns/RF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int Runs = 15;
constexpr int File = 900001;
constexpr int Supplier = BenchPurchases::Supplier;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

bool run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Reads up to Rows rows of a statement, every column, as a grid would.
int readRows(QSqlDatabase &db, const QString &sql, int Rows = 1 << 30)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return -1;
    int n = 0;
    const int columns = q.record().count();
    while (n < Rows && q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++n;
    }
    return n;
}

std::vector<double> measure(const std::function<void()> &work, int runs = Runs,
                            const std::function<void()> &setup = {})
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup();
        QElapsedTimer t;
        t.start();
        work();
        v.push_back(ms(t));
    }
    return v;
}

void print(const char *what, const std::vector<double> &ours, const std::vector<double> &bare, double limit)
{
    const auto o = BenchStats::of(ours);
    const auto b = BenchStats::of(bare);
    std::printf(
        "%s\n  program median %8.3f ms (min %8.3f, max %8.3f)\n  bare    median %8.3f ms (min %8.3f, max "
        "%8.3f)\n  ratio %5.2f; within %.0f ms: %s\n",
        what, o.median, o.min, o.max, b.median, b.min, b.max, b.median > 0 ? o.median / b.median : 0, limit,
        o.median <= limit ? "OK" : "OVER");
}

// The purchase documents of the benchmark, written through the triggers.
bool addDocuments(QSqlDatabase &db, int year)
{
    QElapsedTimer t;
    t.start();
    for (const QString &sql : BenchPurchases::Statements(year, File))
        if (!run(db, sql))
            return false;
    std::printf("purchase documents added through the triggers in %.1f s\n", double(t.elapsed()) / 1000.0);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FirstUserBench bench;
    if (!bench.Start(true))
        return 1;
    TDM &dm = *bench.Dm;
    QSqlDatabase db = dm.SQLCon();
    const int year = QDate::currentDate().year();
    if (!addDocuments(db, year))
        return 1;

    // ---- landed costs
    {
        TBEI w;
        if (!w.Data->BEI->Locate(QStringLiteral("CODE"), File)) {
            std::fprintf(stderr, "import file not listed\n");
            return 1;
        }
        // the file on its document page, where "Calculer maintenant" is: its product list, rates,
        // declaration lines and charges are read there
        w.Pages->setCurrentIndex(1);
        // the product list holds the file's products, as after the operator typed its lines from it
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral(
                       "SELECT DISTINCT PRODUIT FROM DETAILSBEI WHERE BEI = %1 AND PRODUIT <> 2147483647")
                       .arg(File));
            while (q.next())
                w.Data->Produits->Locate(QStringLiteral("CODE"), q.value(0));
        }
        const QString code = QString::number(File);
        // a file not landed yet: its lines back at their provisional cost, their stock re-valued with them
        const auto provisional = [&] {
            run(db, QStringLiteral("UPDATE DETAILSBEI SET PUHT = COALESCE(PUHTEURO, 0) * 140 WHERE BEI = %1 "
                                   "AND PRODUIT <> 2147483647")
                        .arg(code));
        };
        // the same statements as the window: the lines' costs before and after, the exchange rate checked,
        // the procedure, the file read again, and the products whose cost moved (every product of the
        // file on a first landing)
        const auto landing = [&](bool moved) {
            const QString costs =
                QStringLiteral(
                    "SELECT PRODUIT, PUHT FROM DETAILSBEI WHERE BEI = %1 AND PRODUIT <> 2147483647")
                    .arg(code);
            readRows(db, costs);
            // the refusal of a file without any exchange rate, checked before the procedure
            readRows(db,
                     QStringLiteral("SELECT B.TXCHANGE, (SELECT SUM(T.MONTANT) FROM TAUXIMPORT T WHERE "
                                    "T.BEI=B.CODE), (SELECT SUM(T.TAUX*T.MONTANT) FROM TAUXIMPORT T WHERE "
                                    "T.BEI=B.CODE), (SELECT COUNT(*) FROM DETAILSBEI L WHERE (L.BEI=B.CODE) "
                                    "AND (L.PRODUIT<>2147483647)) FROM BEI B WHERE B.CODE=%1")
                         .arg(code));
            run(db, QStringLiteral("EXECUTE PROCEDURE CALC_PRIX(%1)").arg(code));
            readRows(db, QStringLiteral("SELECT * FROM BEI WHERE CODE = %1").arg(code));
            readRows(
                db,
                QStringLiteral("SELECT * FROM DETAILSBEI WHERE (BEI=%1) OR (PRODUIT=2147483647)").arg(code));
            for (const char *t :
                 {"TAUXIMPORT WHERE BEI=", "D10 WHERE BEI=", "CHARGESBE WHERE NATURE=0 AND BEI=",
                  "CHARGESBE WHERE NATURE=2 AND BEI=", "DEPENSES WHERE NATURE=1 AND DOCUMENT="})
                readRows(db, QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t) + code);
            readRows(db, costs);
            if (!moved)
                return;
            QStringList products;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(costs);
            while (q.next())
                products << q.value(0).toString();
            products.removeDuplicates();
            for (qsizetype first = 0; first < products.size(); first += 250)
                readRows(db, QStringLiteral(
                                 "SELECT CODE, REF, D, REF_O, STOCK, CMUP, TVA, NATURE, LOT, TIC, UTIC, "
                                 "MPRIXRECEP, MINMARGE, RECEP FROM PRODUITS WHERE CODE IN (%1)")
                                 .arg(products.mid(first, 250).join(QLatin1Char(','))));
        };
        if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
            // the statements of one first landing, as the window sends them
            provisional();
            QStringList sent;
            Statements::WatchValues([&sent](const QString &Sql, const QVariantList &) { sent << Sql; });
            w.Calculer();
            Statements::WatchValues({});
            std::printf("statements of a first landing: %d\n", int(sent.size()));
            for (const QString &sql : std::as_const(sent))
                std::printf("  %s\n", qPrintable(sql.simplified().left(110)));
        }
        if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
            // Where a first landing's time goes, its steps run one by one as CALC_PRIX runs them, in a
            // transaction given up afterwards: the lines' new costs (each re-valuing its day of stock
            // in place and noting its product), each product's days replayed from the file's day on,
            // and the last purchase price worked out for the products without a later receipt.
            provisional();
            const QString day =
                BareValue(db,
                          QStringLiteral("SELECT CAST(OPDATE AS DATE) FROM BEI WHERE CODE = %1").arg(code))
                    .toDate()
                    .toString(Qt::ISODate);
            db.transaction();
            const auto step = [&](const char *What, const QString &Sql) {
                QElapsedTimer t;
                t.start();
                run(db, Sql);
                std::printf("  %-58s %8.1f ms\n", What, ms(t));
            };
            step("the lines' new costs (500 line updates and their triggers)",
                 QStringLiteral(
                     "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'VORNA_CALC_PRIX', "
                     "'%1'); UPDATE DETAILSBEI SET PUHT = PUHT * 1.25 WHERE BEI = %1 AND PRODUIT <> "
                     "2147483647; RDB$SET_CONTEXT('USER_TRANSACTION', 'VORNA_CALC_PRIX', NULL); END")
                     .arg(code));
            std::printf(
                "  products and lots to replay: %s, their days from the file's on: %s\n",
                qPrintable(BareValue(db, QStringLiteral("SELECT COUNT(*) FROM BEI_REPLAY")).toString()),
                qPrintable(BareValue(db, QStringLiteral("SELECT COUNT(*) FROM BEI_REPLAY R JOIN INPUTOUTPUT "
                                                        "I ON I.PRODUIT = R.PRODUIT AND I.LOT = R.LOT "
                                                        "AND I.OPDATE >= '%1'")
                                             .arg(day))
                               .toString()));
            step("each product's days replayed (STOCK_RECALC)",
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE P INTEGER; DECLARE L INTEGER; BEGIN FOR SELECT "
                     "PRODUIT, LOT FROM BEI_REPLAY INTO :P, :L DO EXECUTE PROCEDURE STOCK_RECALC(:P, "
                     ":L, '%1'); END")
                     .arg(day));
            step("the last purchase prices (PRIX_REF_RECALC)",
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE P INTEGER; BEGIN FOR SELECT DISTINCT PRODUIT FROM "
                     "BEI_REPLAY INTO :P DO IF (NOT EXISTS (SELECT 1 FROM DETAILSBR D JOIN BE E ON "
                     "E.CODE = D.NBON WHERE D.PRODUIT = :P AND E.CMP = 0 AND D.NAUTO <> 2147483647 "
                     "AND COALESCE(D.QTE, 0) * COALESCE(D.MQX, 1) <> 0 AND CAST(E.OPDATE AS DATE) > "
                     "'%1')) THEN EXECUTE PROCEDURE PRIX_REF_RECALC(:P); END")
                     .arg(day));
            {
                QElapsedTimer t;
                t.start();
                db.rollback();
                std::printf("  %-58s %8.1f ms\n", "(given up)", ms(t));
            }
            QElapsedTimer t;
            t.start();
            run(db, QStringLiteral("EXECUTE PROCEDURE CALC_PRIX(%1)").arg(code));
            std::printf("  %-58s %8.1f ms\n", "the whole CALC_PRIX, committed", ms(t));
        }
        // Taken in turns: each landing leaves the folder with more to write and sweep, so that the
        // side measured last would pay the other's leftovers.
        std::vector<double> firstOurs, firstBare;
        const auto oursOnce = [&] {
            firstOurs.push_back(measure([&] { w.Calculer(); }, 1, provisional).front());
        };
        const auto bareOnce = [&] {
            firstBare.push_back(measure([&] { landing(true); }, 1, provisional).front());
        };
        for (int i = 0; i < 6; ++i) {
            if (i % 2 == 0) {
                oursOnce();
                bareOnce();
            } else {
                bareOnce();
                oursOnce();
            }
        }
        print("First landing of the 500-line import file (every line's cost moves)", firstOurs, firstBare,
              300);
        const auto ours = measure([&] { w.Calculer(); });
        const auto bare = measure([&] { landing(false); });
        print("\"Calculer maintenant\" on a 500-line import file when no cost moves (CALC_PRIX and the file "
              "read again)",
              ours, bare, 300);
        // the procedure alone, when no cost moves: what the landing itself costs the server
        const auto procedure =
            measure([&] { run(db, QStringLiteral("EXECUTE PROCEDURE CALC_PRIX(%1)").arg(code)); });
        const auto procedureBare =
            measure([&] { readRows(db, QStringLiteral("SELECT * FROM BEI WHERE CODE = %1").arg(code)); });
        print("CALC_PRIX alone when no cost moves (bare: reading the file's header)", procedure,
              procedureBare, 300);

        // ---- opening the file
        const auto open = measure([&] {
            w.CX = -1;
            w.ScrollBR();
        });
        const auto openBare = measure([&] {
            readRows(
                db,
                QStringLiteral("SELECT * FROM DETAILSBEI WHERE (BEI=%1) OR (PRODUIT=2147483647)").arg(code));
            for (const char *t :
                 {"TAUXIMPORT WHERE BEI=", "D10 WHERE BEI=", "CHARGESBE WHERE NATURE=0 AND BEI=",
                  "CHARGESBE WHERE NATURE=2 AND BEI=", "DEPENSES WHERE NATURE=1 AND DOCUMENT="})
                readRows(db, QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t) + code);
        });
        print(
            "Opening the 500-line import file (lines, declaration lines, rates, charges, receipts, expenses)",
            open, openBare, 300);
    }

    // ---- returns list, first screen
    {
        TretoursF w;
        const auto ours = measure([&] { w.PrepareData(); });
        const QString start = FiscalYearStart().toString(Qt::ISODate),
                      end = FiscalYearEnd().toString(Qt::ISODate);
        const auto bare = measure([&] {
            readRows(db,
                     QStringLiteral(
                         "SELECT * FROM RF WHERE (NATURE=0) AND (CAST(OPDATE AS DATE) BETWEEN '%1' AND '%2') "
                         "ORDER BY NUMERO DESC")
                         .arg(start, end),
                     30);
        });
        print("First screen of the returns list (the open year, on its last document)", ours, bare, 100);

        // ---- the picker's first screen
        TBESource picker;
        const auto pick = measure([&] { picker.ShowMe(Supplier, 5); });
        const auto pickBare = measure([&] {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral(
                "SELECT NUMERO, OPDATE, BE, TTC, BL_FACTURE FROM BE_TO_RF_DOCS WHERE "
                "(FOURNISSEUR=?) AND (CAST(OPDATE AS DATE) BETWEEN ? AND ?) ORDER BY OPDATE, NUMERO"));
            q.addBindValue(Supplier);
            q.addBindValue(QDate(1900, 1, 1));
            q.addBindValue(FiscalYearEnd());
            q.exec();
            int first = 0;
            if (q.next())
                first = q.value(2).toInt();
            while (q.next())
                (void)q.value(0);
            readRows(db, QStringLiteral("SELECT * FROM BE_TO_RF WHERE (BE=%1)").arg(first));
        });
        print("First screen of the line picker (the supplier's 2,000 receipts and the first one's lines)",
              pick, pickBare, 100);
    }
    return 0;
}
