#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

// The large folder the benchmarks measure on: a copy of the template database QVK.QVB with
// 100,000 products (prices, barcodes), 20,000 customers and 1,000,000 ticket and delivery
// note lines (100,000 documents of BL/DETAILBL) spread over three years, written through the
// database's own triggers so that stock movements, totals and balances are filled as in use.
//
// It is built once and kept in a cache folder (VORNA_BENCH_CACHE, else "bench-cache" beside
// the build's bin folder) under a name made of a digest of the template's scripts, so that
// every benchmark, in every work tree on the same scripts, reuses it until they change. VORNA_BENCH_SCALE (a
// fraction, default 1) builds a smaller folder for quick runs.
namespace BenchFolder
{

struct Sizes {
    int products = 100000;
    int customers = 20000;
    int documents = 100000;
    int linesPerDocument = 10;
};

Sizes sizes();
// Path of the cached folder, building it when missing (progress on stderr). Empty on
// failure, with the reason in *error.
QString ensure(QString *error = nullptr);
// A copy of the cached folder as `folder`/BENCH.QVB, for benchmarks that write; its path,
// empty on failure.
QString copyTo(const QString &folder);
// Runs statements on `path` through a connection of their own (setting up a copy).
void exec(const QString &path, const QStringList &statements);
// An embedded connection on `path` under `connectionName` (UNICODE_FSS, SYSDBA).
QSqlDatabase open(const QString &path, const QString &connectionName);
// Adds the customer orders and quotes (BenchFolder_orders.cpp): Run executes one statement.
bool generateOrdersAndQuotes(const Sizes &s, const QString &Start,
                             const std::function<bool(const QString &)> &Run);
// Adds the product invoices and the 500-line note and invoice (BenchFolder_sales.cpp).
bool generateSalesDocuments(const Sizes &s, const QString &Start,
                            const std::function<bool(const QString &)> &Run);
// The 500-line stock issue note (BenchFolder_stockdocs.cpp): Run executes one statement.
bool generateStockDocuments(const Sizes &s, const std::function<bool(const QString &)> &Run);
// A year of receipts, purchase invoices and orders, supplier and customer returns and credit
// notes, stock notes, transfers, production orders and import files
// (BenchFolder_purchasing.cpp): Run executes one statement.
bool generatePurchasesAndStockNotes(const Sizes &s, const std::function<bool(const QString &)> &Run);
// The missions and mission invoices of the folder (BenchFolder_fleet.cpp).
bool generateFleet(QSqlDatabase &db, const Sizes &s, QString *error);

// The template beside the program (the bin folder of the build).
QString templatePath();

// The bare side of one product's post: the UPDATE of the price by key, prepared once, then
// the SELECT of the whole row as written, every column read. The driver keeps a SELECT in the
// transaction it first ran in, so that one kept prepared reads the row as it was then, never
// the price just written: the SELECT is prepared at each run, as the program's re-read is,
// and the price it reads is checked.
class BareProductPost
{
public:
    explicit BareProductPost(const QSqlDatabase &db);
    // Milliseconds; negative when refused or when the row read is not the one written (the
    // reason on stderr).
    double run(double price, int code);

private:
    QSqlDatabase m_db;
    QSqlQuery m_update;
};

} // namespace BenchFolder
