// Opening the products window and the labels window on the large folder (100,000
// products): from the window's creation to its first screen of rows (the card on the last
// product, the label list on its first rows), against the bare cost of the same SELECTs
// run directly through Qt Sql, reading the same rows. Budget: first screen under 100 ms.

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Drives.h"
#include "platform/data/SqlDataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Products.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{

using Statement = BenchStatement;

// The large folder of the scale VORNA_BENCH_SCALE names, built when missing.
QString cachedFolder()
{
    QString error;
    const QString built = BenchFolder::ensure(&error);
    if (built.isEmpty())
        std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
    return built;
}

void report(const char *what, QList<double> program, QList<double> bareCost)
{
    std::sort(program.begin(), program.end());
    std::sort(bareCost.begin(), bareCost.end());
    const int m = int(program.size()) / 2;
    std::printf("%s: program median %.1f ms (min %.1f, max %.1f); bare median %.1f ms (min %.1f, max %.1f); "
                "ratio %.2f; budget 100 ms: %s\n",
                what, program[m], program.first(), program.last(), bareCost[m], bareCost.first(),
                bareCost.last(), program[m] / bareCost[m], program[m] < 100.0 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString cached = cachedFolder();
    if (cached.isEmpty())
        return 1;
    QTemporaryDir dir;
    const QString path = CopyBenchFolder(cached, dir.path());
    if (path.isEmpty())
        return 1;
    {
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("setup"));
        QSqlQuery q(db);
        AddBenchKeyUser(db);
        q.exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=8 WHERE CODE=9")); // prices (right 104), costs seen
        for (const char *ix :
             {"CREATE INDEX PRODUITS_UREF ON PRODUITS COMPUTED BY (UPPER(REF))",
              "CREATE INDEX PRODUITS_UD ON PRODUITS COMPUTED BY (UPPER(D))",
              "CREATE INDEX PRODUITS_UREF_O ON PRODUITS COMPUTED BY (UPPER(REF_O))",
              "CREATE DESCENDING INDEX PRODUITS_UREF_DESC ON PRODUITS COMPUTED BY (UPPER(REF))",
              "CREATE DESCENDING INDEX PRODUITS_UD_DESC ON PRODUITS COMPUTED BY (UPPER(D))",
              "CREATE DESCENDING INDEX PRODUITS_UREF_O_DESC ON PRODUITS COMPUTED BY (UPPER(REF_O))"})
            q.exec(QString::fromLatin1(ix)); // already there in a folder made from today's template
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    UseBenchFolder(dir.path());
    TDM dm;
    if (!BenchSignIn(dm))
        return 1;
    BenchFolder::open(path, QStringLiteral("bare"));

    // The windows open as tabs of the main window, which is already on screen.
    QTabWidget host;
    host.resize(1280, 800);
    host.show();
    QApplication::processEvents();
    const int runs = 7;
    QList<double> card, cardBare, labels, labelsBare;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto *form = new TProductsF;
        const double built = double(t.nsecsElapsed()) / 1e6;
        host.setCurrentIndex(host.addTab(form, QStringLiteral("Produits")));
        const double shown = double(t.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  built %.1f, shown %.1f, events %.1f ms\n", built, shown,
                        double(t.nsecsElapsed()) / 1e6);
        form->GProduits->repaint();
        card << double(t.nsecsElapsed()) / 1e6;

        // the same reads: the last product from the end, its place in the order, the
        // products shown, each product's STOCKS row
        TDataProduitsF *d = form->Data;
        const QString where = QStringLiteral("FROM PRODUITS\nWHERE NATURE IN (0, 1, 2, 3, 4, 5)");
        const int code = d->CurrentCode();
        QList<Statement> s;
        s << Statement{QStringLiteral("SELECT FIRST 1 CODE %1\nORDER BY UPPER(REF) DESC").arg(where), {}, 1};
        s << Statement{QStringLiteral("SELECT UPPER(REF) %1\nAND (CODE=?)").arg(where), {code}, 1};
        const QString key = SelectValue(TDM::SQLConName, s.last().sql, {code}).toString();
        s << Statement{
            QStringLiteral(
                "SELECT FIRST 1 SKIP 8 UPPER(REF) %1\nAND (UPPER(REF) < ?)\nORDER BY UPPER(REF) DESC")
                .arg(where),
            {key},
            1};
        QStringList names;
        const QString listSql = ParseSqlParams(d->QProduits->SQL(), &names);
        QVariantList values;
        for (const QString &n : names)
            values << d->QProduits->ParamByName(n)->Value();
        s << Statement{listSql, values, d->Produits->RecordCount()};
        QStringList codes;
        for (int row = 0; row < d->Produits->RecordCount(); ++row)
            codes << d->Produits->valueAt(row, d->Produits->FieldByName(QStringLiteral("CODE"))).toString();
        s << Statement{
            QStringLiteral("SELECT PRODUIT, RESERVATION, CCLIENT, ICLIENT, CFOURNISSEUR, IFOURNISSEUR\n"
                           "FROM STOCKS\nWHERE PRODUIT IN (%1)")
                .arg(codes.join(QLatin1Char(','))),
            {},
            int(codes.size())};
        // the texts and opening stock of the product shown (the families and kitchens are read
        // with the page that offers them)
        s << Statement{QStringLiteral("SELECT * FROM PRODUITS\nWHERE CODE=?"), {code}, 1};
        s << Statement{QStringLiteral("select *\nfrom STOCKINITIAL\nwhere (PRODUIT=?)"), {code}, 1};
        cardBare << BareCost(s);
        if (r == 0)
            std::printf("card: %d products read, %d STOCKS rows read\n", d->Produits->RecordCount(),
                        d->StockRowsRead());
        form->close();
        delete form;

        t.restart();
        auto *lab = new TFEtiquettes;
        const double lbuilt = double(t.nsecsElapsed()) / 1e6;
        host.setCurrentIndex(host.addTab(lab, QStringLiteral("Edition des étiquettes")));
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  labels built %.1f, shown %.1f ms\n", lbuilt, double(t.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        lab->GP->repaint();
        labels << double(t.nsecsElapsed()) / 1e6;
        const QString labSql = lab->Prix->CommandText();
        const int rows = lab->Prix->RecordCount();
        if (r == 0)
            std::printf("labels: %d rows read\n", rows);
        labelsBare << BareCost({Statement{labSql, {}, rows}});
        lab->close();
        delete lab;
    }
    report("products window, first screen", card, cardBare);
    report("labels window, first screen", labels, labelsBare);
    SetDriveProvider(nullptr);
    return 0;
}
