// A record posted by an operator goes through TDM::SAUVEGARDE: ApplyUpdates, a second
// ApplyUpdates that finds nothing to send, and the re-read of the record. Printed beside the
// bare cost of the same database work (UPDATE by key, SELECT of the row) measured in the same
// run, as a ratio.
#include "bench/data/BenchFolder.h"
#include "components/qoDataSet.h"
#include "core/Globals.h"
#include "core/TDM.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    const QString path = BenchFolder::ensure(&error);
    if (path.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not available: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Folder: %s\n", qPrintable(path));
    const QFileInfo fi(path);
    InitFileKinds();
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbServer.clear();
    DbFolder = fi.absolutePath() + QLatin1Char('/');
    DbName = fi.completeBaseName();
    UserCode = 1;
    TDM dm;
    if (!dm.ConnectToDB(false)) {
        std::fprintf(stderr, "connection refused\n");
        return 1;
    }
    QSqlDatabase db = dm.SQLCon();

    // The products a form would hold: a thousand rows in a cached dataset, master-data handlers.
    auto *q = new TSQLQuery(&dm);
    q->setConnectionName(TDM::SQLConName);
    q->setSQL(QStringLiteral("SELECT * FROM PRODUITS WHERE CODE BETWEEN 1 AND 1000"));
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

        t.restart();
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE PRODUITS SET PRIX = ? WHERE CODE = ?"));
        u.addBindValue(old);
        u.addBindValue(code);
        if (!u.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(u.lastError().text()));
            return 1;
        }
        QSqlQuery s(db);
        s.setForwardOnly(true);
        s.prepare(QStringLiteral("SELECT * FROM PRODUITS WHERE CODE = ?"));
        s.addBindValue(code);
        if (!s.exec() || !s.next())
            return 1;
        QVector<QVariant> v(s.record().count());
        for (int c = 0; c < v.size(); ++c)
            v[c] = s.value(c);
        bare.push_back(ms(t));
        products->RefreshRecord(); // the bare UPDATE put the old price back
    }
    const double o = median(ours), b = median(bare);
    std::printf(
        "%-44s TDM::SAUVEGARDE %8.3f ms | bare UPDATE + SELECT %8.3f ms | ratio %5.2f (target <= 2x) %s\n",
        "post of one product, applied and re-read", o, b, b > 0 ? o / b : 0.0,
        b > 0 && o / b <= 2.0 ? "OK" : "OVER");
    return 0;
}
