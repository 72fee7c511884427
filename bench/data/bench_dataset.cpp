// The dataset framework against the bare Qt Sql cost of the same work, on the large folder:
//   1. 100,000 product rows opened into a client dataset   (target: within 1.5x a bare fetch)
//   2. one edited record posted, applied and re-read        (target: within 2x UPDATE + SELECT)
//   3. Locate on an indexed field of 100,000 rows           (target: under 1 ms)
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchStats.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const QString Conn = QStringLiteral("FBConnection");
const QString ProductsSql = QStringLiteral("SELECT * FROM PRODUITS ORDER BY CODE");

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Medians of the runs, with the minimum and the maximum.
void report(const char *what, const std::vector<double> &oursRuns, const std::vector<double> &bareRuns,
            double target, const char *targetText)
{
    const BenchStats::Stats ours = BenchStats::of(oursRuns), bare = BenchStats::of(bareRuns);
    const double ratio = bare.median > 0 ? ours.median / bare.median : 0;
    std::printf("%-44s framework median %8.3f ms (min %8.3f, max %8.3f) | bare Qt Sql median %8.3f ms (min "
                "%8.3f, max %8.3f) | ratio %5.2f (target %s) %s\n",
                what, ours.median, ours.min, ours.max, bare.median, bare.min, bare.max, ratio, targetText,
                ratio <= target ? "OK" : "OVER");
}

std::unique_ptr<TClientDataSet> openProducts(TSQLQuery &q, TDataSetProvider &p)
{
    q.setSQL(ProductsSql);
    p.setDataSet(&q);
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetProvider(&p);
    cds->Open();
    return cds;
}

double bareFetch(int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(QSqlDatabase::database(Conn));
    q.setForwardOnly(true);
    if (!q.exec(ProductsSql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    const int cols = q.record().count();
    std::vector<QVector<QVariant>> store;
    store.reserve(100000);
    while (q.next()) {
        QVector<QVariant> v(cols);
        for (int c = 0; c < cols; ++c)
            v[c] = q.value(c);
        store.push_back(std::move(v));
    }
    *rows = int(store.size());
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The edits below write: a copy of the large folder.
    QTemporaryDir dir;
    const QString path = BenchFolder::copyTo(dir.path());
    if (path.isEmpty())
        return 1;
    QSqlDatabase db = BenchFolder::open(path, Conn);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    std::printf("Folder: %s\n", qPrintable(path));

    // 1. Opening.
    {
        int rows = 0;
        bareFetch(&rows); // warm the page cache and the catalogue
        std::vector<double> ours, bare;
        for (int i = 0; i < 5; ++i) {
            bare.push_back(bareFetch(&rows));
            TSQLQuery q;
            TDataSetProvider p;
            QElapsedTimer t;
            t.start();
            auto cds = openProducts(q, p);
            ours.push_back(ms(t));
            if (cds->RecordCount() != rows) {
                std::fprintf(stderr, "row count differs: %d / %d\n", cds->RecordCount(), rows);
                return 1;
            }
        }
        char what[80];
        std::snprintf(what, sizeof what, "open %d products into a client dataset", rows);
        report(what, ours, bare, 1.5, "<= 1.5x");
    }

    TSQLQuery q;
    TDataSetProvider p;
    auto cds = openProducts(q, p);
    const int n = cds->RecordCount();

    // 2. One edited record: Post, ApplyUpdates twice (as the posting routine), RefreshRecord.
    {
        const int rounds = 200;
        std::vector<double> ours, bare;
        QVector<int> codes;
        for (int i = 0; i < rounds; ++i)
            codes << 1 + (i * 7919) % n;
        TField *prix = cds->FieldByName(QStringLiteral("PRIX"));
        BenchFolder::BareProductPost barePost(db);
        for (int i = 0; i < rounds; ++i) {
            const int code = codes[i];
            if (!cds->Locate(QStringLiteral("CODE"), code))
                return 1;
            const double old = prix->AsFloat();
            QElapsedTimer t;
            t.start();
            cds->Edit();
            prix->setAsFloat(old + 1);
            cds->Post();
            if (cds->ApplyUpdates(0) != 0 || cds->ApplyUpdates(0) != 0)
                return 1;
            cds->RefreshRecord();
            ours.push_back(ms(t));

            // The same work with bare statements: UPDATE by key, then SELECT the row.
            const double b = barePost.run(old, code);
            if (b < 0)
                return 1;
            bare.push_back(b);
            // The bare UPDATE restored the price: re-read so the cache matches for the next round.
            cds->RefreshRecord();
        }
        report("edit + post + apply + refresh of one product", ours, bare, 2.0, "<= 2x");
    }

    // 3. Locate on an indexed field.
    {
        cds->setIndexFieldNames(QStringLiteral("REF"));
        const int rounds = 2000;
        QStringList refs;
        for (int i = 0; i < rounds; ++i)
            refs << QStringLiteral("P%1").arg(1 + (i * 104729) % n, 6, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        int found = 0;
        for (const QString &r : std::as_const(refs))
            found += cds->Locate(QStringLiteral("REF"), r) ? 1 : 0;
        const double ours = ms(t) / rounds;
        if (found != rounds)
            std::fprintf(stderr, "only %d of %d references found\n", found, rounds);
        // The bare cost of finding one product by reference: an indexed-less server lookup.
        t.restart();
        const int bareRounds = 50;
        QSqlQuery s(db);
        s.setForwardOnly(true);
        s.prepare(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF = ?"));
        for (int i = 0; i < bareRounds; ++i) {
            s.addBindValue(refs[i]);
            if (!s.exec() || !s.next())
                return 1;
        }
        const double bare = ms(t) / bareRounds;
        std::printf("%-48s framework %9.4f ms | bare Qt Sql SELECT by REF %9.3f ms | target < 1 ms %s\n",
                    "Locate on an indexed field of the products", ours, bare, ours < 1.0 ? "OK" : "OVER");
        // For reference: the same Locate without the index.
        cds->setIndexFieldNames(QString());
        t.restart();
        for (int i = 0; i < 50; ++i)
            cds->Locate(QStringLiteral("REF"), refs[i]);
        std::printf("%-48s framework %9.4f ms (no index, for reference)\n",
                    "Locate on the same field, no index", ms(t) / 50);
    }
    cds.reset();
    q.Close();
    db.close();
    return 0;
}
