// The payment lists in the whole program, signed in on a copy of the benchmark folder of the
// scale VORNA_BENCH_SCALE names, with one customer payment per ticket of the open year and a
// year of supplier payments added through the database's triggers:
// "Règlements client" and "Règlements fournisseur" of the ribbon's "Documents de vente" and
// "Documents d'achat" pages clicked in the main window ("Liste des règlements client/fournisseur", criteria
// of the open year, the list on its last row), timed from the click to the end of the paint of the list's
// grid on its last row. Beside it, the bare cost: the last screen (30 rows) of the year read
// directly; and the statements the program sent meanwhile on its own thread, run again
// directly through Qt Sql. Budget: 100 ms.
//
// Usage: bench_payment_lists [runs, default 7]; BENCH_DETAIL=1 lists the statements sent.

#include "bench/data/BenchProgram.h"
#include "bench/payments/BenchPayments.h"
#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "documents/payments/PaymentForms.h"
#include "platform/data/SqlDataSet.h"

namespace
{

TPaymentList *list()
{
    return qobject_cast<TPaymentList *>(Operator::ActiveWindow());
}

bool onLastRow()
{
    TPaymentList *l = list();
    return l && l->RG->Active() && !l->RG->IsEmpty() && l->RG->RecNo() == l->RG->RecordCount();
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    return BenchProgram::Run(argc > 1 ? 1 : argc, argv, [runs] {
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        QSqlDatabase bare = QSqlDatabase::database(BenchProgram::BareConnection);
        if (!BenchPayments::addPayments(bare, CurrentYear))
            return 1;
        struct Command {
            const char *page, *button, *lastScreen;
        };
        // The bare side: the list's last screen (30 rows) of the open year read directly, in the
        // list's order turned round, through the (OPDATE, NUMERO, CODE) index read backwards;
        // what the program sent is replayed beside it.
        const Command commands[] = {
            {"Documents de vente", "Règlements client",
             "SELECT FIRST 30 R.CODE, R.NUMERO, R.OPDATE, R.DATEVALEUR, R.TIERS, R.ETAT, R.CAISSE, "
             "R.OBSERVATION, R.COMMERCIAL, R.MP, R.REGLEMENT, R.AVANCE, "
             "COALESCE(R.RECU, 0) - COALESCE(R.RENDU, 0) AS MONTANT, A.RSOUNOM AS TIERS_NOM "
             "FROM REGLEMENT_C R JOIN CLIENTS A ON (A.CODE=R.TIERS) WHERE (R.OPDATE>=?) AND (R.OPDATE<?) "
             "ORDER BY R.OPDATE DESC, R.NUMERO DESC, R.CODE DESC"},
            {"Documents d'achat", "Règlements fournisseur",
             "SELECT FIRST 30 R.CODE, R.NUMERO, R.EXERCICE, R.OPDATE, R.DATEVALEUR, R.TIERS, R.ETAT, "
             "R.CAISSE, R.OBSERVATION, R.COMMERCIAL, R.MP, R.MONTANT, R.REGLEMENT, R.AVANCE, R.PRINTED, "
             "R.DT, A.RSOUNOM AS TIERS_NOM "
             "FROM REGLEMENT_F R JOIN CLIENTS A ON (A.CODE=R.TIERS) WHERE (R.OPDATE>=?) AND (R.OPDATE<?) "
             "ORDER BY R.OPDATE DESC, R.NUMERO DESC, R.CODE DESC"}};
        const QVariantList year{QDateTime(FiscalYearStart(), QTime(0, 0)),
                                QDateTime(FiscalYearEnd().addDays(1), QTime(0, 0))};
        for (const auto &[page, button, lastScreen] : commands) {
            std::vector<double> ours, bareRuns, sentRuns;
            BenchProgram::SentStatements sent;
            int rows = 0;
            for (int r = 0; r < runs; ++r) {
                QWidget *b = Operator::RibbonButton(QString::fromUtf8(page), QString::fromUtf8(button));
                if (!b)
                    return 1;
                sent.Start();
                const double ms = BenchProgram::UntilPainted(
                    [b] { Operator::Click(b); },
                    [] { return list() ? QList<QWidget *>{list()->ToutG->viewport()} : QList<QWidget *>{}; },
                    onLastRow);
                const QList<BenchStatement> opening = sent.Stop();
                if (ms < 0) {
                    std::fprintf(stderr, "%s: the list was never painted on its last row; messages: %s\n",
                                 button, qPrintable(Operator::Messages().join(u'|')));
                    return 1;
                }
                ours.push_back(ms);
                sentRuns.push_back(BenchProgram::Bare(opening, detail && r == 0));
                bareRuns.push_back(BenchProgram::Bare({{QString::fromUtf8(lastScreen), year}}));
                // The row painted current is the year's true last payment.
                QSqlQuery last(bare);
                last.prepare(QString::fromUtf8(lastScreen));
                for (const QVariant &v : year)
                    last.addBindValue(v);
                if (!last.exec() || !last.next() ||
                    last.value(0).toInt() != list()->RG->FieldByName(QStringLiteral("CODE"))->AsInteger()) {
                    std::fprintf(stderr, "%s: payment %d shown, the year's last is %d\n", button,
                                 list()->RG->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                                 last.value(0).toInt());
                    return 1;
                }
                // The rows of the year, counted aside (the list places its last rows before it
                // has counted them).
                QSqlQuery counted(bare);
                counted.prepare(
                    QStringLiteral("SELECT COUNT(*) FROM (%1) T_")
                        .arg(QString::fromUtf8(lastScreen).replace(QStringLiteral("FIRST 30 "), QString())));
                for (const QVariant &v : year)
                    counted.addBindValue(v);
                rows = counted.exec() && counted.next() ? counted.value(0).toInt() : -1;
                if (!BenchProgram::CloseActiveWindow())
                    return 1;
            }
            std::printf("%s: %d payments in the open year\n", button, rows);
            PrintBesideBare(qPrintable(QStringLiteral("Liste des %1: ribbon click to the last row painted")
                                           .arg(QString::fromUtf8(button).toLower())),
                            "program (action to painted)", BenchStats::of(ours), "bare (the last 30 rows)",
                            BenchStats::of(bareRuns), 100, "within 100 ms");
            const auto sentStats = BenchStats::of(sentRuns);
            std::printf("  the statements the program sent, replayed: median %.3f ms (min %.3f, max %.3f)\n",
                        sentStats.median, sentStats.min, sentStats.max);
        }
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return 0;
    });
}
