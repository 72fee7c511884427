// The customers window on the large folder (20,000 customers, 100,000 products): its first
// screen, the first screen of a customer's special prices (every product), and saving a new
// customer (duplicate count, code, insert, re-read; three a run), each against the bare cost of
// the same statements run directly through Qt Sql in the same run.

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Drives.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace
{
void report(const char *what, QList<double> program, QList<double> bare, double budget, bool ratio)
{
    std::sort(program.begin(), program.end());
    std::sort(bare.begin(), bare.end());
    const int m = int(program.size()) / 2;
    const double r = program[m] / bare[m];
    std::printf("%s: program median %.1f ms (min %.1f, max %.1f); bare median %.1f ms (min %.1f, max %.1f); "
                "ratio %.2f; budget %s: %s\n",
                what, program[m], program.first(), program.last(), bare[m], bare.first(), bare.last(), r,
                ratio ? "2x" : "100 ms", (ratio ? r <= budget : program[m] < budget) ? "met" : "MISSED");
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = PrepareBenchCopy(dir.path(), [](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("UPDATE ENTREPRISE SET FORMAT_TIERS=204"));
        // A cached folder built from a template older than the third-party indexes (the code,
        // the name, the number within the kind) lacks what every folder of these scripts
        // has: the copy gets them (refused harmlessly when they are there already).
        for (const char *index :
             {"CREATE INDEX IDX_CLIENTS_PRINCIPAL ON CLIENTS (PRINCIPAL)",
              "CREATE INDEX IDX_CLIENTS_RSOUNOM ON CLIENTS (RSOUNOM)",
              "CREATE DESCENDING INDEX IDX_CLIENTS_FRCLT_NUMCLIENT ON CLIENTS (FRCLT, NUMCLIENT)"})
            q.exec(QString::fromLatin1(index));
    });
    if (path.isEmpty())
        return 1;
    AnswerEveryQuestionYes();
    TDM dm;
    if (!BenchSignIn(dm))
        return 1;
    BenchFolder::open(path, QStringLiteral("bare"));

    QTabWidget host;
    host.resize(1280, 800);
    host.show();
    QApplication::processEvents();
    host.activateWindow();
    QApplication::processEvents();
    const int runs = 7;
    const int SavesPerRun = 3;
    QList<double> list, listBare, prices, pricesBare, save, saveBare, search, searchBare;
    // A name and a code far down the list, not on its first screen.
    QString far, farCode;
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("bare")));
        q.exec(QStringLiteral(
            "SELECT FIRST 1 RSOUNOM, PRINCIPAL FROM CLIENTS WHERE FRCLT=1 ORDER BY PRINCIPAL DESC"));
        if (q.next()) {
            far = q.value(0).toString().left(6);
            farCode = q.value(1).toString();
        }
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto *w = new TTiersF(0, nullptr);
        host.setCurrentIndex(host.addTab(w, QStringLiteral("Clients")));
        QApplication::processEvents();
        w->CltGrid->repaint();
        list << double(t.nsecsElapsed()) / 1e6;
        TData_Tiers *d = w->Data;
        const QString listSql = d->QTiers->SQL();
        listBare << BareCost(
            {{listSql, {}, d->Tiers->RecordCount()},
             {QStringLiteral("SELECT CODE, DECOUPAGE, PARENT\nFROM DECOUPAGE\nWHERE CODE<>2147483647"),
              {},
              -1},
             {QStringLiteral("SELECT CODE, REGION\nFROM REGIONS\nWHERE CODE<>2147483647\nORDER BY REGION"),
              {},
              -1},
             {QStringLiteral("SELECT CODE, LIBELLE\nFROM FT\nORDER BY LIBELLE"), {}, -1}});

        // A search by name, then by code, typed into the list's search edits.
        t.restart();
        w->CltGrid->setSelectedIndex(1);
        w->ListSearch->Refresh();
        w->eDenominationFind->setFocus();
        w->eDenominationFind->selectAll();
        QTest::keyClicks(w->eDenominationFind, far);
        w->CltGrid->setSelectedIndex(0);
        w->ListSearch->Refresh();
        w->rxN->setFocus();
        w->rxN->selectAll();
        QTest::keyClicks(w->rxN, farCode);
        w->CltGrid->repaint();
        search << double(t.nsecsElapsed()) / 1e6;
        if (r == 0)
            std::printf("search '%s' found '%s'; code '%s' found '%s'\n", qPrintable(far),
                        qPrintable(d->Tiers->FieldByName(QStringLiteral("RSOUNOM"))->AsString()),
                        qPrintable(farCode),
                        qPrintable(d->Tiers->FieldByName(QStringLiteral("PRINCIPAL"))->AsString()));
        // The server's first match of a prefix: the list's own order is left out of it.
        const QString unordered = listSql.left(listSql.lastIndexOf(QStringLiteral("\nORDER BY")));
        const auto seek = [&unordered](const char *Column) {
            return QStringLiteral("SELECT FIRST 1 T_.* FROM (\n") + unordered +
                   QStringLiteral("\n) T_ WHERE LOWER(T_.%1) STARTING WITH LOWER(CAST(? AS VARCHAR(1000))) "
                                  "ORDER BY LOWER(T_.%1)")
                       .arg(QString::fromLatin1(Column));
        };
        QList<BenchStatement> seeks;
        for (int i = 1; i <= far.size(); ++i)
            seeks.append({seek("RSOUNOM"), {far.left(i)}, 1});
        for (int i = 1; i <= farCode.size(); ++i)
            seeks.append({seek("PRINCIPAL"), {farCode.left(i)}, 1});
        searchBare << BareCost(seeks);

        t.restart();
        d->OpenPC();
        prices << double(t.nsecsElapsed()) / 1e6;
        const QVariant code = d->Tiers->FieldByName(QStringLiteral("CODE"))->Value();
        pricesBare << BareCost({{qobject_cast<TSQLQuery *>(d->Prix->DataSet())
                                     ->SQL()
                                     .replace(QStringLiteral(":CLIENT2"), QStringLiteral("?"))
                                     .replace(QStringLiteral(":CLIENT"), QStringLiteral("?")),
                                 {code, code},
                                 d->Prix->RecordCount()}});

        // Several saves a run: a save is short, and one slow moment of a loaded machine would
        // otherwise weigh on the median of a few.
        for (int n = 0; n < SavesPerRun; ++n) {
            const QString name = QStringLiteral("Banc client %1-%2").arg(r).arg(n);
            t.restart();
            d->Tiers->Append();
            d->Tiers->FieldByName(QStringLiteral("RSOUNOM"))->setAsString(name);
            d->Tiers->Post();
            save << double(t.nsecsElapsed()) / 1e6;
            // The card's key is drawn at random (RandomKey): the bare insert lands anywhere in
            // the key's index as well.
            const int key = RandomKey();
            saveBare << BareCost(
                {{QStringLiteral("SELECT COUNT(*)\nFROM CLIENTS\nWHERE (RSOUNOM=?) AND (FRCLT IN (0,1))"),
                  {name},
                  1},
                 {QStringLiteral("SELECT MAX(PRINCIPAL) FROM CLIENTS WHERE PRINCIPAL BETWEEN ? AND ? AND "
                                 "PRINCIPAL LIKE ? AND FRCLT=?"),
                  {QStringLiteral("BA0001"), QStringLiteral("BA0009"), QStringLiteral("BA000%"), 1},
                  1},
                 {QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (?, 1, ?, ?)"),
                  {key, QStringLiteral("ZZ%1-%2").arg(r).arg(n), name},
                  0},
                 {QStringLiteral("SELECT * FROM CLIENTS WHERE CODE=?"), {key}, 1}});
        }
        if (r == 0)
            std::printf("customers listed: %d; special-price rows read: %d\n", d->Tiers->RecordCount(),
                        d->Prix->RecordCount());
        w->close();
        delete w;
    }
    report("customers window, first screen", list, listBare, 100, false);
    report("search by name then code (typed, each key a server search)", search, searchBare, 100, false);
    report("special prices, first screen", prices, pricesBare, 100, false);
    report("new customer saved", save, saveBare, 2, true);
    return 0;
}
