// The till on the large folder (100,000 products, 20,000 customers, 1,000,000 lines):
//  - a line rung up by barcode through the till window (barcode to line shown with its price
//    and the ticket's total), beside the same statements run directly through Qt Sql: the
//    barcode and product reads, GET_PRICE, the line numbers, the INSERT, the line and header
//    re-reads; budget 16 ms and 2x the bare cost;
//  - opening the till on an occupied table (budget 200 ms);
//  - the first screen of the product list and of the ticket search (budget 100 ms).
// The shared cached folder is copied first: the benchmark writes tickets.
#include "bench/data/BenchFolder.h"
#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"
#include "sales/till/VAC_Find.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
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

struct Stats {
    double median = 0, min = 0, max = 0;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The newest complete folder of the shared cache, else one built now.
QString benchFolder(QString *error)
{
    const QString dir = qEnvironmentVariable("VORNA_BENCH_CACHE");
    if (!dir.isEmpty()) {
        const QFileInfoList found =
            QDir(dir).entryInfoList({QStringLiteral("QVK_BENCH_*.QVB")}, QDir::Files, QDir::Time);
        if (!found.isEmpty())
            return found.first().absoluteFilePath();
    }
    return BenchFolder::ensure(error);
}

bool exec(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return false;
}

QString barcodeOf(int product)
{
    return QStringLiteral("613") + QStringLiteral("%1").arg(product, 10, 10, QLatin1Char('0'));
}

void report(const char *what, const char *ours, const Stats &o, const char *bareWhat, const Stats *b,
            double budget)
{
    std::printf("%-40s %s median %7.2f ms (min %6.2f, max %7.2f)", what, ours, o.median, o.min, o.max);
    bool ok = o.median <= budget;
    if (b) {
        std::printf(" | %s median %7.2f ms (min %6.2f, max %7.2f) | ratio %5.2f", bareWhat, b->median, b->min,
                    b->max, b->median > 0 ? o.median / b->median : 0.0);
        ok = ok && b->median > 0 && o.median / b->median <= 2.0;
    }
    std::printf(" | budget %.0f ms%s %s\n", budget, b ? " and 2x" : "", ok ? "OK" : "OVER");
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    const QString shared = benchFolder(&error);
    if (shared.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not available: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("TILL_BENCH.QVB"));
    if (!QFile::copy(shared, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(shared));
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    std::printf("Folder: %s (copy of %s)\n", qPrintable(path), qPrintable(QFileInfo(shared).fileName()));
    std::fflush(stdout);

    // Nobody answers at a benchmark: every question is answered Oui and shown on stderr.
    MsgDlgTestHook = [](const QString &text, int, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return 6;
    };
    SetGuardHandler(
        [](std::exception_ptr e) { std::fprintf(stderr, "refused: %s\n", qPrintable(ExceptionText(e))); });
    InitFileKinds();
    ExeFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbServer.clear();
    DbFolder = work.path() + QLatin1Char('/');
    DbName = QStringLiteral("TILL_BENCH");
    UserCode = 1;
    TDM dm;
    if (!dm.ConnectToDB(false)) {
        std::fprintf(stderr, "connection refused\n");
        return 1;
    }
    dm.Entreprise->Open();
    dm.OpenDataSets();
    QSqlDatabase bare = BenchFolder::open(path, QStringLiteral("bare"));
    {
        // A folder made from the current template has the index of the ticket search; the
        // cached folder may come from an older one.
        QSqlQuery index(bare);
        if (!index.exec(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME='BL_OPDATE'")) ||
            !index.next()) {
            index.finish();
            index.exec(QStringLiteral("CREATE INDEX BL_OPDATE ON BL (OPDATE, NUMERO)"));
            bare.commit();
        }
    }
    {
        QSqlQuery q(bare);
        q.prepare(QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE, XY, COLOR, OCCUPIED) VALUES "
                                 "(10, 'T1', 1, 101, 32768, 255)"));
        if (!exec(q))
            return 1;
    }
    const int products =
        int(SelectValue(TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt());
    std::printf("Products: %d\n", products);

    TVAC till;
    till.resize(1366, 768);
    till.show();
    app.processEvents();
    TVACData *data = till.Data;
    auto *rng = QRandomGenerator::global();
    const auto ringThroughWindow = [&](int product) {
        till.eCB->setText(barcodeOf(product));
        till.EnterBarcode();
    };
    // A fresh counter ticket every 20 lines, as a counter sale is.
    const auto newCounterTicket = [&] {
        data->LibererTable();
        till.SelectTable(-1);
    };

    // ---- A till line -----------------------------------------------------------------------
    for (int i = 0; i < 10; ++i)
        ringThroughWindow(1 + int(rng->bounded(products)));
    newCounterTicket();
    // The bare road's ticket, for a customer of its own (two tickets of the anonymous
    // customer would wait on each other's balance update).
    const int bareTicket = 1999999001;
    const int bareCustomer =
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT MIN(CODE) FROM CLIENTS WHERE FRCLT=1")).toInt();
    {
        QSqlQuery q(bare);
        q.prepare(QStringLiteral(
            "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, CLIENT, PRIX) "
            "VALUES (?, 999999, 3, 1, CURRENT_DATE, 1, ?, 1)"));
        q.addBindValue(bareTicket);
        q.addBindValue(bareCustomer);
        if (!exec(q))
            return 1;
    }
    QSqlQuery qCb(bare), qProduct(bare), qPrice(bare), qMax(bare), qInsert(bare), qLine(bare), qHeader(bare);
    qCb.prepare(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE=?"));
    qProduct.prepare(
        QStringLiteral("SELECT REF, D, NATURE, LOT, JUMELABLE, PRINTON FROM PRODUITS WHERE CODE=?"));
    qPrice.prepare(QStringLiteral("EXECUTE PROCEDURE GET_PRICE(?, ?, ?)"));
    qMax.prepare(QStringLiteral("SELECT MAX(NAUTO), MAX(ITEM) FROM DETAILBL WHERE BL=?"));
    qInsert.prepare(QStringLiteral(
        "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, LOT, QTE, PUHT, REMISE, TREMISE, "
        "NOMENCLATURE, DOCUMENT, LINE, PRINTED) VALUES (?, ?, ?, ?, 0, 1, ?, ?, 0, 0, 0, 0, 0)"));
    qLine.prepare(QStringLiteral("SELECT * FROM DETAILBL WHERE BL=? AND NAUTO=?"));
    qHeader.prepare(QStringLiteral("SELECT * FROM BL WHERE CODE=?"));
    const auto readAll = [](QSqlQuery &q) {
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                (void)q.value(c);
        q.finish();
    };

    const int rounds = 200;
    std::vector<double> ours, bareTimes;
    for (int i = 0; i < rounds; ++i) {
        if (i > 0 && i % 20 == 0)
            newCounterTicket();
        const int product = 1 + int(rng->bounded(products));
        QElapsedTimer t;
        t.start();
        ringThroughWindow(product);
        ours.push_back(ms(t));

        const int other = 1 + int(rng->bounded(products));
        t.restart();
        qCb.addBindValue(barcodeOf(other));
        if (!exec(qCb) || !qCb.next())
            return 1;
        const int p = qCb.value(0).toInt();
        qCb.finish();
        qProduct.addBindValue(p);
        if (!exec(qProduct))
            return 1;
        readAll(qProduct);
        qPrice.addBindValue(bareCustomer);
        qPrice.addBindValue(p);
        qPrice.addBindValue(1);
        if (!exec(qPrice) || !qPrice.next())
            return 1;
        const double price = qPrice.value(0).toDouble(), remise = qPrice.value(1).toDouble();
        qPrice.finish();
        qMax.addBindValue(bareTicket);
        if (!exec(qMax) || !qMax.next())
            return 1;
        // The numbers come from the bench's own count: the cost of asking is what is measured.
        (void)qMax.value(0);
        qMax.finish();
        const int nauto = i + 1, item = i + 1;
        for (const QVariant &v : {QVariant(bareTicket), QVariant(nauto), QVariant(item), QVariant(p),
                                  QVariant(price), QVariant(remise)})
            qInsert.addBindValue(v);
        if (!exec(qInsert))
            return 1;
        qLine.addBindValue(bareTicket);
        qLine.addBindValue(nauto);
        if (!exec(qLine))
            return 1;
        readAll(qLine);
        qHeader.addBindValue(bareTicket);
        if (!exec(qHeader))
            return 1;
        readAll(qHeader);
        bareTimes.push_back(ms(t));
        if (data->Lines->RecordCount() == 0 || data->TotalTTC() == 0) {
            std::fprintf(stderr, "the line did not reach the ticket\n");
            return 1;
        }
    }
    const Stats o = stats(ours), b = stats(bareTimes);
    report("till line (barcode to line and total)", "window", o, "bare statements", &b, 16);

    // ---- Opening an occupied table ---------------------------------------------------------
    newCounterTicket();
    till.SelectTable(10);
    for (int i = 0; i < 10; ++i)
        ringThroughWindow(1 + int(rng->bounded(products)));
    std::vector<double> opening;
    for (int i = 0; i < 30; ++i) {
        till.SelectTable(-1);
        QElapsedTimer t;
        t.start();
        till.SelectTable(10);
        app.processEvents();
        opening.push_back(ms(t));
        if (data->Lines->RecordCount() != 10) {
            std::fprintf(stderr, "the table's ticket did not open\n");
            return 1;
        }
    }
    report("till opened on an occupied table", "window", stats(opening), nullptr, nullptr, 200);

    // ---- First screens -------------------------------------------------------------------------
    std::vector<double> list;
    for (int i = 0; i < 10; ++i) {
        data->Prix->Close();
        QElapsedTimer t;
        t.start();
        till.FindPX();
        till.GPX->repaint();
        list.push_back(ms(t));
    }
    report("product list, first screen", "window", stats(list), nullptr, nullptr, 100);

    std::vector<double> search, wide;
    for (int i = 0; i < 10; ++i) {
        till.ShowTicketPage();
        QElapsedTimer t;
        t.start();
        till.FindTicket();
        till.FindBL->UDetails->repaint();
        search.push_back(ms(t));
        t.restart();
        till.FindBL->eDebut->setDate(QDate(QDate::currentDate().year() - 3, 1, 1));
        till.FindBL->UDetails->repaint();
        wide.push_back(ms(t));
    }
    report("ticket search, today's tickets", "window", stats(search), nullptr, nullptr, 100);
    report("ticket search, three years", "window", stats(wide), nullptr, nullptr, 100);
    return 0;
}
