// Customer orders and quotes on the large folder (orders and quotes over three years, and one
// order and one quote of 500 lines):
// - opening the order and the quote editor's document on the 500-line one (lines read, grid
//   painted), budget 300 ms;
// - posting a line on the 500-line order through the frame (pricing, insert, re-reads of the
//   product and of the header), budget 2x the bare INSERT and re-reads;
// - printing the 500-line order from "Reports/BCC" (the template run into a PDF), budget 1 s;
// - the first screen of the order list, of the quote list and of the pending orders of the
//   customer with the most open orders, budget 100 ms.
// Each beside the bare cost of the same statements run through Qt Sql in the same run:
// medians of the runs, with the minimum and the maximum.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "bench/data/BenchDocuments.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/data/SqlDataSet.h"
#include "sales/orders/BCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{

constexpr int Big = 1999999001;
using namespace BenchDocuments;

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
    BenchFolder::open(path, QStringLiteral("bare"));
    QSqlQuery any(QSqlDatabase::database(QStringLiteral("bare")));
    any.exec(QStringLiteral("SELECT MIN(CODE) FROM BCC WHERE EXERCICE=EXTRACT(YEAR FROM CURRENT_DATE)"));
    any.next();
    const int smallOrder = any.value(0).toInt();
    any.exec(QStringLiteral("SELECT MIN(ID) FROM DEVIS WHERE CREATION=EXTRACT(YEAR FROM CURRENT_DATE)"));
    any.next();
    const int smallQuote = any.value(0).toInt();

    TBCCF orders;
    orders.resize(1300, 700);
    orders.show();
    QApplication::processEvents();
    TFDevis quotes;
    quotes.resize(1300, 700);
    quotes.show();
    QApplication::processEvents();

    firstScreen("Order list, first screen (BCC.sql, open year)", orders, [&] { orders.FindCriteria(); });
    firstScreen("Quote list, first screen (DEVIS.SQL, open year)", quotes, [&] { quotes.FindCriteria(); });

    openingTheBigDocument("Order editor on a 500-line order", orders, smallOrder, Big,
                          QStringLiteral("SELECT * FROM BCC WHERE CODE=?"));
    openingTheBigDocument("Quote editor on a 500-line quote", quotes, smallQuote, Big,
                          QStringLiteral("SELECT * FROM DEVIS WHERE ID=?"));

    // ---- Posting a line on the 500-line order.
    orders.Data->BC->Locate(QStringLiteral("CODE"), Big);
    postingALine("Posting a line on the 500-line order", *orders.Data, 999999, [](int Line) {
        return QList<BenchStatement>{
            {QStringLiteral("SELECT MAX(LINE)\nFROM DETAILSBCC\nWHERE (BC=?) AND (LINE<>2147483647)"), {Big}},
            {QStringLiteral(
                 "INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, PUHT) VALUES (?, ?, ?, ?, 2, "
                 "12.5)"),
             {Big, Line, Line, Line}},
            {QStringLiteral("SELECT * FROM PC_BCC WHERE CODE=?"), {Line}},
            {QStringLiteral("SELECT * FROM BCC WHERE CODE=?"), {Big}}};
    });

    // ---- Printing the 500-line order.
    orders.Data->BC->Locate(QStringLiteral("CODE"), Big);
    printingTheBigDocument(
        "Printing the 500-line order (Reports/BCC into a PDF)", orders.Data->BC, QStringLiteral("BCC"),
        QStringLiteral("BC"), QStringLiteral("BCC"),
        {{QStringLiteral("SELECT * FROM BCC WHERE CODE=?"), {Big}},
         {QStringLiteral("SELECT L.ITEM, P.REF, COALESCE(NULLIF(TRIM(L.INFOS), ''), P.D) AS D, L.QTE, "
                         "L.PUHT, L.TVA, L.PUHT * L.QTE * COALESCE(L.MPRIX, 1) * COALESCE(L.MQX, 1) AS "
                         "MONTANT FROM DETAILSBCC L LEFT JOIN PRODUITS P ON (P.CODE = L.PRODUIT) WHERE "
                         "(L.BC = ?) AND (L.LINE <> 2147483647) ORDER BY L.ITEM, L.LINE"),
          {Big}}});

    // ---- The pending orders of the customer with the most open orders.
    {
        any.exec(QStringLiteral(
            "SELECT FIRST 1 CLIENT, COUNT(*) FROM BCC WHERE ETAT=0 GROUP BY CLIENT ORDER BY 2 DESC"));
        any.next();
        const int client = any.value(0).toInt();
        // The page is shown in its editor's tab: the editors measured before are out of sight.
        orders.hide();
        quotes.hide();
        TReliquatsBCC pending;
        pending.resize(1300, 600);
        const QList<double> program = times(Runs, nullptr, [&] {
            pending.ShowMe(client);
            QApplication::processEvents();
        });
        const BenchStatement openOrders = StatementOf(qobject_cast<TSQLQuery *>(pending.BCC->DataSet()));
        const int code = pending.Code;
        // The rows the first screen read (the rest waits for the grid to scroll).
        const int shown = pending.DBCC->RecordCount();
        const QList<double> bare = times(Runs, nullptr, [&] {
            BareCost({openOrders,
                      {QStringLiteral(
                           "SELECT 0 AS DEPOT, A.TVA, C.REF, C.D, A.LINE, A.PRODUIT, (A.QTE-A.LIV) AS QTE, "
                           "A.PUHT, 0.00 AS LIV, C.LOT, C.STOCK, A.LOT AS LOTNUMBER, A.REMISE, A.TREMISE, C. "
                           "LIV AS MQX FROM DETAILSBCC A, PRODUITS C WHERE (A.BC=?) AND (A.QTE-A.LIV>0) AND "
                           "(A.PRODUIT=C.CODE)"),
                       {code},
                       shown},
                      {QStringLiteral("select * from STOCKDOT WHERE (PRODUIT=?) AND (STOCK<>0)"), {1}}});
        });
        std::printf("  (%d open orders, %d pending lines read for the first screen)\n",
                    pending.BCC->RecordCount(), shown);
        report("Pending orders of the busiest customer, first screen", program, bare,
               QStringLiteral("100 ms"), median(program) < 100);
    }
    return 0;
}
