// Purchase documents on the large folder (products, customers and sales of BenchFolder),
// on a copy to which a supplier, an open order of 500 lines and a receipt of 500 lines are
// added through the database's triggers:
// - the frame's receipt line (TDM_BE::ConfirmQX, no window: the INSERT, the line's, the
//   product's and the header's re-reads) against the bare INSERT and the same re-reads in one
//   transaction, as the program's line (budget: 2x); the line typed in the window, to its row
//   and totals painted, is bench_receipt_window's;
// - the frame's 500-line receipt line by line against the same 500 bare lines (budget: 2x), with
//   the cost of a line among the first and among the last hundred;
// - opening that receipt's lines (the first screen drawn) against the bare SELECT (300 ms);
// - its preview through the report runner and the receipt's template, the first page drawn,
//   against the bare reading of its header and lines (1 s);
// - the first screen of the order-line and receipt-line pickers against their bare
//   SELECTs (100 ms);
// - a 500-line document posted at once (an order's 500 lines delivered into a receipt)
//   against the same 500 INSERTs run bare in one transaction, as the program's (budget: 2x).
// Each figure is the median of its runs with the minimum and maximum.
//
// Usage: bench_purchase_documents   (VORNA_BENCH_SCALE / VORNA_BENCH_CACHE as for every bench)

#include "admin/ReportJob.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "components/qoDataSet.h"
#include "core/reports/_reports.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "platform/report/Report.h"
#include "purchasing/documents/TDM_BE.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/ReliquatsBCF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int Supplier = 999001;
constexpr int Lines = 500;
constexpr int Screen = 30;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs one statement on the bare connection, reading every row and column; false on refusal.
bool bare(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bare"), false));
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "bare statement failed: %s\n%s\n", qPrintable(sql),
                     qPrintable(q.lastError().text()));
        return false;
    }
    const int n = q.record().count();
    qint64 cells = 0;
    while (q.next())
        for (int i = 0; i < n; ++i)
            cells += q.value(i).isValid() ? 1 : 0;
    return cells >= 0;
}

void report(const char *what, const std::vector<double> &program, const std::vector<double> &bareRuns,
            double budget, bool ratioBudget)
{
    const BenchStats::Stats p = BenchStats::of(program), b = BenchStats::of(bareRuns);
    const double ratio = b.median > 0 ? p.median / b.median : 0;
    const bool met = ratioBudget ? ratio <= budget : p.median <= budget;
    std::printf("%s\n  program %.2f ms (min %.2f, max %.2f)\n  bare    %.2f ms (min %.2f, max %.2f)\n"
                "  ratio %.2f; budget %s%.0f%s %s\n",
                what, p.median, p.min, p.max, b.median, b.min, b.max, ratio, ratioBudget ? "" : "", budget,
                ratioBudget ? "x" : " ms", met ? "met" : "MISSED");
}

// A new receipt of the bench supplier, saved, its lines open.
void newReceipt(TDM_BE &Data)
{
    Data.BE->Append();
    Data.BE->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime()));
    Data.BE->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(Supplier);
    Data.BE->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
    Data.BE->FieldByName(QStringLiteral("DETTE"))->setAsInteger(0);
    Data.PostBE(0, 0);
    Data.OpenDetailsBE();
}

// The bare side of one typed line: its INSERT, the line, the product and the header read
// back, in one transaction as the program's line; the time in ms.
double bareLine(int Receipt, int Line, int Product, double Qte, double Price)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bare"), false);
    QElapsedTimer t;
    t.start();
    db.transaction();
    bare(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, ITEM, PRODUIT, LOT, QTE, PUHT, REMISE, AUTRES) "
                        "VALUES (?, ?, ?, ?, 0, ?, ?, 0, 0)"),
         {Receipt, Line, Line, Product, Qte, Price});
    bare(QStringLiteral("SELECT * FROM DETAILSBR WHERE (NBON=?) AND (NAUTO=?)"), {Receipt, Line});
    bare(QStringLiteral("SELECT * FROM P_BE WHERE CODE=?"), {Product});
    bare(QStringLiteral("SELECT * FROM BE WHERE CODE=?"), {Receipt});
    if (!db.commit())
        std::fprintf(stderr, "bare commit refused: %s\n", qPrintable(db.lastError().text()));
    return ms(t);
}

bool enterLine(TDM_BE &Data, int Product, double Qte, double Price)
{
    if (!Data.Produits->Locate(QStringLiteral("CODE"), Product))
        return false;
    TBELineEntry e;
    e.Qte = Qte;
    e.Prix = Price;
    return Data.ConfirmQX(e, 0).What == TLineOutcome::Written;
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
    const QString &path = bench.Path;
    QSqlQuery setup(dm.SQLCon());
    setup.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM) VALUES (%1, 0, 'Fournisseur banc')")
                   .arg(Supplier));
    QList<int> products;
    setup.exec(QStringLiteral("SELECT FIRST %1 CODE FROM PRODUITS WHERE NATURE=1 AND COALESCE(LOT, 0)=0 AND "
                              "COALESCE(ETAT, 0)=0 AND CODE>0 ORDER BY CODE")
                   .arg(Lines + 50));
    while (setup.next())
        products << setup.value(0).toInt();
    if (products.size() < Lines + 50) {
        std::fprintf(stderr, "not enough products\n");
        return 1;
    }
    // the open order of 500 lines the pickers list
    const QString today = WorkingDate().toString(Qt::ISODate);
    setup.exec(
        // numbered after the folder's own orders of the year
        QStringLiteral(
            "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (999001, (SELECT "
            "COALESCE(MAX(NUMERO), 0) + 1 FROM BCF WHERE EXERCICE = EXTRACT(YEAR FROM DATE '%2')), "
            "%1, '%2')")
            .arg(Supplier)
            .arg(today));
    for (int i = 0; i < Lines; ++i)
        setup.exec(
            QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (999001, %1, "
                           "%2, 10, 1, 2.5)")
                .arg(i + 1)
                .arg(products.at(i)));
    {
        QSqlDatabase b = BenchFolder::open(path, QStringLiteral("bare"));
        if (!b.isOpen())
            return 1;
    }

    // a receipt header the bare runs write their lines under
    // (written on the bare connection, which commits it at once: the program's connection may
    // be inside a transaction of its own)
    const auto bareHeader = [&today](int code) {
        bare(QStringLiteral(
                 "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (?, ?, 0, ?, "
                 "?, 0)"),
             {code, code, Supplier, today});
    };

    // Every header the bare runs use, written before the program numbers its receipts: a
    // receipt's number follows the highest one.
    for (const int code : {999101, 999200, 999201, 999202, 999400, 999401, 999402})
        bareHeader(code);

    TDM_BE Data;
    Data.Produits->Open();
    Data.OpenDocuments(0);

    // ---- one line through the entry, against the bare INSERT and re-reads
    {
        std::vector<double> ours, bareRuns;
        newReceipt(Data);
        const int nbon = Data.BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
        for (int i = 0; i < 25; ++i) {
            const int product = products.at(Lines + i % 50);
            QElapsedTimer t;
            t.start();
            if (!enterLine(Data, product, 2, 3.5))
                std::fprintf(stderr, "line refused\n");
            ours.push_back(ms(t));
            bareRuns.push_back(bareLine(999101, i + 1, product, 2, 3.5));
        }
        (void)nbon;
        report("the frame's receipt line (TDM_BE::ConfirmQX, no window)", ours, bareRuns, 2, true);
    }

    // BENCH_DETAIL: the statements one typed line sends, on a new receipt and on a 500-line one.
    const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
    const auto showStatements = [&](const char *when, int product) {
        QStringList sent;
        Statements::WatchValues(
            [&sent](const QString &Sql, const QVariantList &) { sent << Sql.simplified(); });
        enterLine(Data, product, 1, 2);
        Statements::WatchValues({});
        std::printf("statements of a typed line %s: %lld\n", when, qlonglong(sent.size()));
        for (const QString &s : std::as_const(sent))
            std::printf("  %s\n", qPrintable(s.left(160)));
    };

    // ---- a 500-line receipt typed line by line, against the same lines typed bare (each its
    // INSERT and re-reads in one transaction); the cost per line over the first and the last
    // hundred lines shows whether a line costs more as the receipt grows.
    int bigReceipt = 0;
    {
        std::vector<double> ours, bareRuns, oursFirst, oursLast, bareFirst, bareLast;
        for (int round = 0; round < 3; ++round) {
            newReceipt(Data);
            bigReceipt = Data.BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
            double total = 0, first = 0, last = 0;
            for (int i = 0; i < Lines; ++i) {
                QElapsedTimer t;
                t.start();
                if (!enterLine(Data, products.at(i), 1, 2))
                    std::fprintf(stderr, "line %d refused\n", i + 1);
                const double one = ms(t);
                total += one;
                if (i < 100)
                    first += one;
                else if (i >= Lines - 100)
                    last += one;
            }
            if (detail && round == 0)
                showStatements("on a 500-line receipt", products.at(Lines + 40));
            ours.push_back(total);
            oursFirst.push_back(first / 100);
            oursLast.push_back(last / 100);
            const int code = 999200 + round;
            total = first = last = 0;
            for (int i = 0; i < Lines; ++i) {
                const double one = bareLine(code, i + 1, products.at(i), 1, 2);
                total += one;
                if (i < 100)
                    first += one;
                else if (i >= Lines - 100)
                    last += one;
            }
            bareRuns.push_back(total);
            bareFirst.push_back(first / 100);
            bareLast.push_back(last / 100);
        }
        report("the frame's 500-line receipt, line by line (no window)", ours, bareRuns, 2, true);
        report("  a line among the first hundred", oursFirst, bareFirst, 2, true);
        report("  a line among the last hundred", oursLast, bareLast, 2, true);
    }

    // ---- opening the 500-line receipt: its lines and the first screen drawn
    {
        std::vector<double> ours, bareRuns;
        for (int round = 0; round < 7; ++round) {
            QElapsedTimer t;
            t.start();
            Data.BE->Locate(QStringLiteral("CODE"), bigReceipt);
            Data.OpenDetailsBE();
            Data.DetailsBE->First();
            for (int r = 0; r < Screen && !Data.DetailsBE->Eof(); ++r, Data.DetailsBE->Next())
                for (TField *f : Data.DetailsBE->Fields())
                    (void)f->DisplayText();
            ours.push_back(ms(t));
            t.restart();
            bare(QStringLiteral("SELECT * FROM DETAILSBR WHERE (NBON=?) OR (PRODUIT=2147483647)"),
                 {bigReceipt});
            bareRuns.push_back(ms(t));
        }
        report("opening a 500-line receipt", ours, bareRuns, 300, false);
    }

    // ---- the 500-line receipt's preview: the runner fills the receipt's template ("Reports/BE")
    // and the first page is drawn, against the bare reading of its header and lines
    {
        std::vector<double> ours, bareRuns;
        RegisterReportScriptFunctions();
        TrepForm runner;
        bool drawn = false;
        TReportJob::OutputHook = [&drawn](Report &R, const ReportPreviewOptions &, bool) {
            R.prepare();
            drawn = !R.prepared().pageImage(0, 96).isNull();
        };
        for (int round = 0; round < 5; ++round) {
            Data.BE->Locate(QStringLiteral("CODE"), bigReceipt);
            QElapsedTimer t;
            t.start();
            BindReportDocuments(Data.BE, QStringLiteral("BE"));
            runner.LoadedDataSet = Data.BE;
            ReportFolder = ExeFolder + QStringLiteral("Reports/BE");
            runner.PrintByName(QStringLiteral("Bon d'entrée"));
            ours.push_back(ms(t));
            if (!drawn)
                std::fprintf(stderr, "no page drawn\n");
            t.restart();
            bare(QStringLiteral("SELECT * FROM BE WHERE CODE=?"), {bigReceipt});
            bare(QStringLiteral(
                     "SELECT L.ITEM, L.NAUTO, P.REF, P.D, L.QTE * COALESCE(L.MQX, 1) AS QTE, L.PUHT, "
                     "L.TVA, L.REMISE, L.PRIXHT AS MONTANT FROM DETAILSBR L LEFT JOIN PRODUITS P ON "
                     "(P.CODE = L.PRODUIT) WHERE (L.NBON = ?) AND (L.PRODUIT <> 2147483647) ORDER BY "
                     "L.ITEM, L.NAUTO"),
                 {bigReceipt});
            bareRuns.push_back(ms(t));
        }
        TReportJob::OutputHook = nullptr;
        report("preview of the 500-line receipt (first page drawn)", ours, bareRuns, 1000, false);
    }

    // ---- the pickers' first screen: opened for the supplier, their lines drawn
    auto pickerBench = [](const char *what, const std::function<std::unique_ptr<TLinePicker>()> &open,
                          const std::function<void(const QVariant &)> &bareReads) {
        std::vector<double> ours, bareRuns;
        for (int round = 0; round < 7; ++round) {
            QElapsedTimer t;
            t.start();
            std::unique_ptr<TLinePicker> picker = open();
            for (int r = 0; r < Screen && !picker->Details->Eof(); ++r, picker->Details->Next())
                for (TField *f : picker->Details->Fields())
                    (void)f->DisplayText();
            ours.push_back(ms(t));
            const QVariant code = picker->OpenCode().isValid() ? picker->OpenCode() : QVariant(0);
            t.restart();
            bareReads(code);
            bareRuns.push_back(ms(t));
        }
        report(what, ours, bareRuns, 100, false);
    };
    pickerBench(
        "order-line picker, first screen",
        [] {
            auto picker = std::make_unique<TReliquatsBCF>();
            picker->ShowMe(Supplier);
            return std::unique_ptr<TLinePicker>(std::move(picker));
        },
        [](const QVariant &code) {
            bare(QStringLiteral(
                     "SELECT DISTINCT B.OPDATE, B.CODE, B.NUMERO FROM DETAILSBCF A, BCF B WHERE "
                     "(B.CANCELED=0) AND (A.BC=B.CODE) AND (A.QX-A.MOVEMENT>0) AND (A.PRODUIT<>2147483647) "
                     "AND (B.FOURNISSEUR=?)"),
                 {Supplier});
            bare(QStringLiteral(
                     "SELECT A.TVA, A.NAUTO, A.PRODUIT, (A.QTE-A.MOVEMENT) AS QTE, A.PUHT FROM DETAILSBCF A "
                     "WHERE (A.BC=?) AND (A.QX-A.MOVEMENT>0) AND (A.PRODUIT<>2147483647)"),
                 {code});
        });
    pickerBench(
        "receipt-line picker, first screen",
        [] {
            auto picker = std::make_unique<TConvertFCF>();
            picker->ShowMe(Supplier, QStringLiteral("BE_TO_FACTURE.sql"));
            return std::unique_ptr<TLinePicker>(std::move(picker));
        },
        [](const QVariant &code) {
            bare(QStringLiteral(
                     "SELECT B.CODE, B.NUMERO, B.OPDATE FROM BE B WHERE (B.CMP=0) AND (B.DETTE=0) AND "
                     "(B.FOURNISSEUR=?) AND EXISTS (SELECT 1 FROM DETAILSBR D WHERE (D.NBON=B.CODE) AND "
                     "(D.PRODUIT<>2147483647) AND (D.DOCUMENT=0) AND (D.QTE*D.MQX>D.MOUVEMENT))"),
                 {Supplier});
            bare(QStringLiteral(
                     "SELECT B.PRODUIT, B.LOT, B.QTE, B.MQX, B.PUHT, C.REF, C.D FROM DETAILSBR B, PRODUITS "
                     "C WHERE (B.NBON=?) AND (B.QTE*B.MQX>B.MOUVEMENT) AND (B.PRODUIT=C.CODE) AND "
                     "(B.DOCUMENT=0)"),
                 {code});
        });

    // ---- a 500-line document posted at once: the open order's 500 lines delivered into a new
    // receipt ("Ajouter"), against the same 500 INSERTs run bare
    {
        std::vector<double> ours, bareRuns;
        for (int round = 0; round < 3; ++round) {
            TReliquatsBCF picker;
            picker.ShowMe(Supplier);
            TDataSet *L = picker.Details;
            for (L->First(); !L->Eof(); L->Next()) {
                L->Edit();
                L->FieldByName(QStringLiteral("LIV"))->setAsFloat(1);
                L->Post();
            }
            newReceipt(Data);
            QElapsedTimer t;
            t.start();
            const int written = Data.DeliverOrderLines(L, picker.OpenCode(), 0, 0);
            ours.push_back(ms(t));
            if (written != Lines)
                std::fprintf(stderr, "%d lines delivered\n", written);
            const int code = 999400 + round;
            t.restart();
            // in one transaction, as the program writes them
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bare"), false);
            db.transaction();
            for (int i = 0; i < Lines; ++i)
                bare(QStringLiteral(
                         "INSERT INTO DETAILSBR (NBON, NAUTO, ITEM, NBC, BC, PRODUIT, LOT, QTE, PUHT, "
                         "REMISE, AUTRES) VALUES (?, ?, ?, 999001, ?, ?, 0, 1, 2.5, 0, 0)"),
                     {code, i + 1, i + 1, i + 1, products.at(i)});
            if (!db.commit())
                std::fprintf(stderr, "bare commit refused: %s\n", qPrintable(db.lastError().text()));
            bareRuns.push_back(ms(t));
        }
        report("500-line order delivered into a receipt at once", ours, bareRuns, 2, true);
    }
    return 0;
}
