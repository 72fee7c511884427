// Customer and supplier payments on the large folder, with one payment per ticket of the open
// year added through the database's triggers (allocation, payment totals, balances):
// - the first screen of "Liste des règlements client" and "Liste des règlements fournisseur"
//   (criteria of the open year, the list opened on its last row);
// - the first screen of "Pièces non réglées" for the customer with the most documents;
// - saving a payment with one allocation through the payment data frame (numbering, key,
//   apply, re-reads of the payment and of the customer).
// Each is printed beside the bare cost of the same statements run directly, as a ratio.
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "bench/payments/BenchPayments.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/treasury/PaymentsF.h"
#include "sales/payments/PaymentsC.h"
#include "sales/payments/TC_RG.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

using BenchStats::Stats;

// Reads up to Rows rows of a statement, every column, as a grid would show them.
int readRows(QSqlDatabase &db, const QString &sql, const QVariantList &values, int Rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    return RunAndRead(q, values, Rows);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FirstUserBench bench;
    // Payments are added to the folder: a copy of its own.
    if (!bench.Start(true))
        return 1;
    TDM &dm = *bench.Dm;
    QSqlDatabase db = dm.SQLCon();
    std::printf("signed in: %d, year %d, connected %d\n", int(DataSetsOpen), CurrentYear,
                int(dm.Connected()));
    const int year = CurrentYear;
    if (!BenchPayments::addPayments(db, year))
        return 1;
    const int screen = 30, rounds = 7;

    // ---- the lists
    auto listBench = [&](const char *what, const std::function<TPaymentList *()> &make,
                         const QString &bareSql) {
        std::vector<double> ours, bare;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            std::unique_ptr<TPaymentList> list(make());
            try {
                list->PrepareData();
            } catch (const Exception &e) {
                std::printf("%s\n", qPrintable(e.Message));
                return;
            }
            for (int r = 0; r < screen && !list->RG->Eof(); ++r) {
                for (TField *f : list->RG->Fields())
                    (void)f->DisplayText();
                list->RG->Prior();
            }
            ours.push_back(ms(t));
            t.restart();
            readRows(db, bareSql, {QDate(year, 1, 1), QDate(year, 12, 31)},
                     1 << 30); // the list is opened on its last row
            bare.push_back(ms(t));
        }
        PrintBesideBare(what, "window (criteria, open, last)", BenchStats::of(ours), "bare SELECT, every row",
                        BenchStats::of(bare), 100, "first screen within 100 ms");
    };
    listBench(
        "Liste des règlements client, open year", [] { return new TRGC; },
        QStringLiteral(
            "SELECT R.CODE, R.NUMERO, R.OPDATE, R.DATEVALEUR, R.TIERS, R.ETAT, R.CAISSE, R.OBSERVATION, "
            "R.COMMERCIAL, R.MP, R.REGLEMENT, R.AVANCE, COALESCE(R.RECU, 0) - COALESCE(R.RENDU, 0) FROM "
            "REGLEMENT_C R JOIN CLIENTS A ON A.CODE = R.TIERS WHERE R.OPDATE >= ? AND R.OPDATE < "
            "DATEADD(DAY, 1, CAST(? AS DATE)) ORDER BY R.OPDATE, R.NUMERO"));
    listBench(
        "Liste des règlements fournisseur, open year", [] { return new TRGF; },
        QStringLiteral(
            "SELECT R.CODE, R.NUMERO, R.EXERCICE, R.OPDATE, R.DATEVALEUR, R.TIERS, R.ETAT, R.CAISSE, "
            "R.OBSERVATION, R.COMMERCIAL, R.MP, R.MONTANT, R.REGLEMENT, R.AVANCE, R.PRINTED, R.DT FROM "
            "REGLEMENT_F R JOIN CLIENTS A ON A.CODE = R.TIERS WHERE R.OPDATE >= ? AND R.OPDATE < "
            "DATEADD(DAY, 1, CAST(? AS DATE)) ORDER BY R.OPDATE, R.NUMERO"));

    // ---- documents still to pay of the customer with the most documents
    const int busiest =
        BareValue(db, QStringLiteral("SELECT FIRST 1 CLIENT FROM BL WHERE CLIENT <> 2147483647 GROUP BY "
                                     "CLIENT ORDER BY COUNT(*) DESC"))
            .toInt();
    {
        TC_RG data;
        std::vector<double> ours, bare;
        for (int i = 0; i < rounds; ++i) {
            data.OpenPayment(-1);
            data.RG_->Append();
            data.RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(busiest);
            QElapsedTimer t;
            t.start();
            data.OpenDocuments();
            for (int r = 0; r < screen && !data.Documents->Eof(); ++r) {
                for (TField *f : data.Documents->Fields())
                    (void)f->DisplayText();
                data.Documents->Next();
            }
            ours.push_back(ms(t));
            data.RG_->Cancel();
            t.restart();
            readRows(
                db,
                QString::fromUtf8(TC_RG::DocumentsSql).replace(QStringLiteral(":TIERS"), QStringLiteral("?")),
                {busiest}, screen);
            bare.push_back(ms(t));
        }
        std::printf(
            "customer %d: %d documents\n", busiest,
            BareValue(db, QStringLiteral("SELECT COUNT(*) FROM BL WHERE CLIENT = ?"), {busiest}).toInt());
        PrintBesideBare("Pièces non réglées of the customer with the most documents",
                        "frame (reopen, calculated)", BenchStats::of(ours), "bare SELECT of V_RGC",
                        BenchStats::of(bare), 100, "first screen within 100 ms");
    }

    // ---- saving a payment with one allocation
    {
        const QVariant ticket =
            BareValue(db,
                      QStringLiteral("SELECT FIRST 1 CODE FROM BL WHERE EXERCICE = ? AND DETAIL = 1 "
                                     "AND CLIENT = ?"),
                      {year - 1, busiest});
        if (ticket.isNull()) {
            std::fprintf(stderr, "no ticket of the customer the year before\n");
            return 1;
        }
        TC_RG data;
        std::vector<double> ours, bare;
        // Keys and numbers of the bare rows, clear of the program's own and of earlier runs.
        const int codeBase =
            BareValue(db, QStringLiteral("SELECT MAX(CODE) FROM REGLEMENT_C WHERE CODE < 2000000000"))
                .toInt() +
            100000;
        const int numberBase =
            BareValue(db, QStringLiteral("SELECT MAX(NUMERO) FROM REGLEMENT_C")).toInt() + 100000;
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer t;
            data.OpenPayment(-1);
            t.start();
            data.RG_->Append();
            data.RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(busiest);
            data.RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(1);
            data.PostRG(0);
            data.AppendDetail(3, ticket.toInt(), 0, ToMoney(1.0));
            ours.push_back(ms(t));

            t.restart();
            const int code = codeBase + i;
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, ETAT, CAISSE, OPDATE, "
                                       "COMMERCIAL, MP, RECU, RENDU) VALUES (?, ?, ?, 0, 1, ?, 1, 1, 1, 0)"));
            for (const QVariant &v :
                 QVariantList{code, numberBase + i, busiest, QDateTime(WorkingDate(), QTime())})
                ins.addBindValue(v);
            if (!ins.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(ins.lastError().text()));
                return 1;
            }
            readRows(db, QStringLiteral("SELECT * FROM REGLEMENT_C WHERE CODE = ?"), {code}, 1);
            readRows(db, QStringLiteral("SELECT * FROM CLIENTS WHERE CODE = ?"), {busiest}, 1);
            QSqlQuery det(db);
            det.prepare(
                QStringLiteral("INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, ECHEANCE, MONTANT) VALUES (?, "
                               "3, ?, 0, 1)"));
            det.addBindValue(code);
            det.addBindValue(ticket);
            if (!det.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(det.lastError().text()));
                return 1;
            }
            readRows(db, QStringLiteral("SELECT * FROM DETAILS_C WHERE CODE = ?"), {code}, 1);
            readRows(db, QStringLiteral("SELECT * FROM REGLEMENT_C WHERE CODE = ?"), {code}, 1);
            readRows(db, QStringLiteral("SELECT * FROM CLIENTS WHERE CODE = ?"), {busiest}, 1);
            bare.push_back(ms(t));
            // Out of the timing: the bare row goes, so that the program's numbering goes on.
            BenchPayments::run(db, QStringLiteral("DELETE FROM REGLEMENT_C WHERE CODE = %1").arg(code));
        }
        const Stats o = BenchStats::of(ours), b = BenchStats::of(bare);
        PrintBesideBare("saving a payment with one allocation", "frame (number, post, allocate)", o,
                        "bare INSERTs and re-reads", b, 2 * b.median, "within 2x the bare cost");
    }
    return 0;
}
