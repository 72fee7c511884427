// What a till line may add on the large folder (100,000 products): the recipe choice of a
// kit (TfrmSelect::OpenFormula, run inside the line) and the lot dialog with its first
// screen of lots (TFLots::OpenLots), each against the bare cost of the same SELECT run
// through Qt Sql in the same run (every row read, every column). Budget of a list's first
// screen: 100 ms.
//
// Usage: bench_stock_choices [--folder PATH]  (PATH: an existing benchmark folder, copied)

#include "bench/data/BenchFolder.h"
#include "core/datamodule/Globals.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"
#include "stock/production/FormulaSelect.h"
#include "stock/products/Lots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// Timings of one measured series in milliseconds. The zero defaults only matter for a value built
// empty, as measure fills all three.
struct Figures {
    double median = 0, min = 0, max = 0;
};

// Times each call of work separately and sorts the results, so min and max are the two ends of the
// list and the median its middle. With 21 runs the median is ms[10], ten results on either side;
// an even count would give the upper of the two middle ones. runs must be at least 1, since an
// empty list has no first or last element. The first call is not set apart as a warm-up, so its
// cost counts in the series.
Figures measure(int runs, const std::function<void()> &work)
{
    QList<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return {ms[runs / 2], ms.first(), ms.last()};
}

// Runs sql on the connection registered as "bare", which main must open first, and returns the
// number of rows read. The values are bound by position, so their order must follow the
// placeholders in the text.
int bareRead(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bare")));
    // Rows are walked once only, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        std::fprintf(stderr, "bare statement failed: %s\n", qPrintable(sql));
    int rows = 0;
    qint64 cells = 0;
    // Taken once before the loop, because record() builds a whole record description on every
    // call.
    const int columns = q.record().count();
    while (q.next()) {
        ++rows;
        // Fetching every value makes this side pay for the columns too, not just for stepping over
        // rows.
        for (int i = 0; i < columns; ++i)
            cells += q.value(i).isValid() ? 1 : 0;
    }
    // cells only grows from 0, so the row count is what comes back; the test makes the result
    // depend on the values read.
    return cells >= 0 ? rows : -1;
}

// A budget of 0 prints no verdict. Otherwise the program's median must be strictly below it:
// exactly 100 ms against 100 reads as missed. The ratio shows 0.00 when the bare median is 0,
// which avoids a division by zero.
void report(const char *what, const Figures &program, const Figures &bare, double budget)
{
    std::printf("%s\n  program %.2f ms (min %.2f, max %.2f)\n  bare    %.2f ms (min %.2f, max %.2f)\n"
                "  ratio %.2f%s\n",
                what, program.median, program.min, program.max, bare.median, bare.min, bare.max,
                bare.median > 0 ? program.median / bare.median : 0.0,
                budget > 0 ? (program.median < budget ? "; budget met" : "; budget MISSED") : "");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source;
    // indexOf gives -1 without the option, and index 0 is the program itself. An option given
    // last, with no path after it, falls back to the default benchmark folder.
    const int at = int(app.arguments().indexOf(QStringLiteral("--folder")));
    if (at > 0 && at + 1 < app.arguments().size()) {
        source = app.arguments().at(at + 1);
    } else {
        QString error;
        source = BenchFolder::ensure(&error);
        if (source.isEmpty()) {
            std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
            return 1;
        }
    }
    // Recipes and lots are added: work on a copy.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/BENCH.QVB");
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    // QFile::copy carries the source's permissions over, so a read-only source would leave a copy
    // the statements below could not change.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    int kit = 0, lotted = 0;
    {
        // db and q live in this block so that both are gone before removeDatabase, which requires
        // that nothing still uses the connection.
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("setup"));
        QSqlQuery q(db);
        // The lowest code becomes the kit and the highest the product with lots, which keeps the
        // two apart.
        q.exec(QStringLiteral("SELECT MIN(CODE), MAX(CODE) FROM PRODUITS WHERE NATURE=1 AND CODE>0"));
        q.next();
        kit = q.value(0).toInt();
        lotted = q.value(1).toInt();
        q.exec(QStringLiteral("UPDATE PRODUITS SET NATURE=4 WHERE CODE=%1").arg(kit));
        q.exec(QStringLiteral("UPDATE PRODUITS SET LOT=1 WHERE CODE=%1").arg(lotted));
        // Three recipes of five components, a hidden production copy and an empty recipe.
        for (int num = 1; num <= 5; ++num) {
            // %2 is replaced in both places, so num 3 gives number 3 and description 'F3'. Only
            // num 4 is hidden, and it has component lines like the first three.
            q.exec(QStringLiteral(
                       "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (%1, %2, 'F%2', %3)")
                       .arg(kit)
                       .arg(num)
                       .arg(num == 4 ? 1 : 0));
            // The test on num skips the lines of recipe 5, leaving it empty; the other four get
            // components kit+1 to kit+5.
            for (int nl = 1; num != 5 && nl <= 5; ++nl)
                q.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) "
                                      "VALUES (%1, %2, %3, %4, 1, 1)")
                           .arg(kit)
                           .arg(num)
                           .arg(nl)
                           .arg(kit + nl));
        }
        // A second kit with a single recipe: the till takes it without a question.
        q.exec(QStringLiteral("UPDATE PRODUITS SET NATURE=4 WHERE CODE=%1").arg(kit + 10));
        q.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (%1, 1, 'F1')")
                   .arg(kit + 10));
        // Its component, kit+11, lies outside the first kit's kit+1 to kit+5.
        q.exec(QStringLiteral(
                   "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (%1, 1, 1, %2, 1, 1)")
                   .arg(kit + 10)
                   .arg(kit + 11));
        // 200 lots, half of them for resale.
        for (int l = 1; l <= 200; ++l)
            q.exec(
                QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, %2, 'L-%2', %3)")
                    .arg(lotted)
                    .arg(l + 10)
                    .arg(l % 2));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    InitFileKinds();
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    // The folder and name globals are set before the connection is made, and point at the
    // temporary copy.
    DbFolder = dir.path() + u'/';
    DbName = QStringLiteral("BENCH");
    TDM dm;
    if (!dm.ConnectToDB(false)) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    // The shared lists the lot rows name their colour and size from, open after a sign-in.
    TDM::RefreshDataSet(dm.Couleurs);
    TDM::RefreshDataSet(dm.Taille);
    // Registers the connection bareRead looks up by name, on the same file as the program's own.
    BenchFolder::open(path, QStringLiteral("bare"));
    const int runs = 21;

    // Built once outside the timing, so the first series measures OpenFormula alone, whereas the
    // ChooseFormula series below includes making the dialog.
    TfrmSelect select;
    int offered = 0;
    const Figures formula = measure(runs, [&] {
        select.OpenFormula(kit);
        offered = select.RecordCount();
    });
    QStringList names;
    // The text is taken from the data set after OpenFormula has run, so both sides execute the
    // same SELECT; its one parameter is the kit's code.
    const QString formulaSql = ParseSqlParams(select.Formules->InnerQuery()->SQL(), &names);
    const Figures formulaBare = measure(runs, [&] { bareRead(formulaSql, {kit}); });
    std::printf("kit %d: %d recipes offered\n", kit, offered);
    report("recipe choice (OpenFormula, inside a till line)", formula, formulaBare, 0);
    int chosen = 0;
    // -1 would show that no recipe was returned; the only one inserted for this kit is number 1.
    const Figures single = measure(runs, [&] { chosen = ChooseFormula(nullptr, kit + 10).value_or(-1); });
    const Figures singleBare = measure(runs, [&] { bareRead(formulaSql, {kit + 10}); });
    std::printf("kit %d: recipe %d taken\n", kit + 10, chosen);
    report("recipe of a one-recipe kit as the till asks it (dialog made, not shown)", single, singleBare, 0);

    TFLots lots;
    lots.resize(720, 380);
    int shown = 0;
    const Figures lotDialog = measure(runs, [&] {
        lots.OpenLots(lotted, 0);
        shown = lots.Lots->RecordCount();
    });
    const QString lotsSql = ParseSqlParams(lots.QLots->SQL(), &names);
    const Figures lotsBare = measure(runs, [&] { bareRead(lotsSql, {lotted}); });
    std::printf("product %d: %d resale lots listed\n", lotted, shown);
    report("lot dialog (OpenLots, till kind 0)", lotDialog, lotsBare, 100);
    return 0;
}
