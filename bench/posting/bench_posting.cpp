// A record posted by an operator goes through TDM::SAUVEGARDE: ApplyUpdates, a second
// ApplyUpdates that finds nothing to send, and the re-read of the record, on a copy of the
// large folder with the 100,000 products in the form's dataset. Printed beside the bare cost
// of the same database work (UPDATE by key, SELECT of the row, each prepared once as the
// program would) measured in the same run: medians with minimum and maximum, and the ratio.
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Posting writes: a copy of the large folder.
    FirstUserBench bench;
    if (!bench.Start(true, false))
        return 1;
    TDM &dm = *bench.Dm;
    QSqlDatabase db = dm.SQLCon();

    // The products a form would hold: every row in a cached dataset, master-data handlers.
    auto *q = new TSQLQuery(&dm);
    q->setConnectionName(TDM::SQLConName);
    q->setSQL(QStringLiteral("SELECT * FROM PRODUITS"));
    auto *products = new TqoDataSet(&dm);
    products->setDataSet(q);
    dm.AttachPostingHandlers(products, TDM::ppMasterData);
    products->Open();
    const int n = products->RecordCount();
    if (n == 0) {
        std::fprintf(stderr, "no product\n");
        return 1;
    }
    TField *prix = products->FieldByName(QStringLiteral("PRIX"));

    std::printf("%d products in the dataset\n", n);
    BenchFolder::BareProductPost barePost(db);
    const int rounds = 300;
    std::vector<double> ours, bare;
    for (int i = 0; i < rounds; ++i) {
        if (!products->Locate(QStringLiteral("CODE"), 1 + (i * 7919) % n))
            return 1;
        const int code = products->FieldByName(QStringLiteral("CODE"))->AsInteger();
        const double old = prix->AsFloat();
        QElapsedTimer t;
        t.start();
        products->Edit();
        prix->setAsFloat(old + 1);
        products->Post(); // TDM::SAUVEGARDE
        ours.push_back(ms(t));
        if (products->ChangeCount() != 0)
            return 1;

        const double b = barePost.run(old, code);
        if (b < 0)
            return 1;
        bare.push_back(b);
        products->RefreshRecord(); // the bare UPDATE put the old price back
    }
    const BenchStats::Stats o = BenchStats::of(ours), b = BenchStats::of(bare);
    std::printf("post of one product, applied and re-read (%d rounds)\n", rounds);
    std::printf("  TDM::SAUVEGARDE       median %7.3f ms (min %7.3f, max %7.3f)\n", o.median, o.min, o.max);
    std::printf("  bare UPDATE + SELECT  median %7.3f ms (min %7.3f, max %7.3f)\n", b.median, b.min, b.max);
    std::printf("  ratio %5.2f (target <= 2x) %s\n", b.median > 0 ? o.median / b.median : 0.0,
                b.median > 0 && o.median / b.median <= 2.0 ? "OK" : "OVER");
    return 0;
}
