/*
 * Fills a copy of the template database with generated rows and keeps the result in a cache folder
 * for the benchmarks. ensure returns the cached file when its name already exists; otherwise it
 * copies the template to a temporary name, has generate fill it and renames it at the end. copyTo
 * builds on ensure to give a benchmark a copy it may write to, and exec runs setup statements on
 * such a file. Both generate and exec work through a named connection of their own, which they
 * remove when done. BareProductPost stands apart: it times one price update and the re-read of the
 * row on a connection supplied by its caller.
 */
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace BenchFolder
{

namespace
{

// Changes to the generator below must change this number, so that old caches are rebuilt.
constexpr int GeneratorVersion = 6;

// Unset, non-numeric and out-of-range values all give 1.0, so the folder can be shrunk but never
// enlarged: 0.1 is taken as it is, while 0, -1 and 5 mean full size.
double scale()
{
    bool ok = false;
    const double s = qEnvironmentVariable("VORNA_BENCH_SCALE").toDouble(&ok);
    return ok && s > 0 && s <= 1 ? s : 1.0;
}

// The result ends with a slash, which callers count on when they append a file name. cleanPath
// strips a trailing slash, hence the one added afterwards.
QString binDir()
{
    QString dir = qEnvironmentVariable("VORNA_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return QDir::cleanPath(dir) + QLatin1Char('/');
}

// On failure the error text carries only the first 400 characters of the statement, since the
// generated blocks are long.
bool run(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().databaseText() + QStringLiteral("\n") + sql.left(400);
        return false;
    }
    return true;
}

// The carriage return makes each call overwrite the previous line; the newline comes only once
// done reaches total. The seconds count from the start of t, which generate shares between its
// stages, so they are cumulative.
void progress(const char *what, int done, int total, const QElapsedTimer &t)
{
    std::fprintf(stderr, "\r  %s: %d / %d (%.0f s)   ", what, done, total, double(t.elapsed()) / 1000.0);
    if (done >= total)
        std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// Each stage runs only while ok holds, so the first failure skips the rest but still reaches the
// closing of the connection. Products and customers come first because the documents use their
// codes.
bool generate(const QString &path, QString *error)
{
    const Sizes s = sizes();
    QSqlDatabase db = open(path, QStringLiteral("bench-generator"));
    if (!db.isOpen()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QElapsedTimer t;
    t.start();
    bool ok = true;
    const int year = QDate::currentDate().year();
    // The first of January two years back, so that the three years of documents end in the current
    // one.
    const QString start = QStringLiteral("%1-01-01").arg(year - 2);
    ok = ok &&
         run(db,
             QStringLiteral(
                 "INSERT INTO ENTREPRISE (CODE, DBVERSION, RSENTREPRISE, DEBUT, FIN, TG, DEC_PRIX, DEC_QTE, "
                 "DEC_MONTANT, NCLIENT, FORMAT_TIERS, FORMAT_PRODUIT, CB) VALUES (0, 131, 'Banc d''essai', "
                 "'%1', %2, 0, 100, 100, 100, 1, 6, 0, 1)")
                 .arg(start)
                 .arg(year),
             error);
    // Products with a price for the default tariff and one barcode each, 10,000 per statement.
    const int chunk = 10000;
    // Codes run from 1 to s.products without gaps, which lets the document lines pick a product by
    // a modulo. The last chunk is cut short by qMin.
    for (int from = 1; ok && from <= s.products; from += chunk) {
        const int to = qMin(s.products, from + chunk - 1);
        ok = run(db,
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE P DOUBLE PRECISION; BEGIN WHILE (I <= "
                     "%2) DO BEGIN "
                     "P = 10 + MOD(I * 37, 500) + MOD(I, 100) / 100.0; "
                     "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, PRIX, CMUP, FAMILLE, ABREVUM) VALUES "
                     "(:I, 'P' || LPAD(:I, 6, '0'), 'Produit numéro ' || :I, 1, 19, :P, :P * 0.6, "
                     "2147483647, 'U'); "
                     "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (:I, 1, 0, :P * 1.3); "
                     "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('613' || LPAD(:I, 10, '0'), :I); "
                     "I = I + 1; END END")
                     .arg(from)
                     .arg(to),
                 error);
        progress("produits", to, s.products, t);
    }
    // Customer codes start at 11 (I + 10). The documents below draw from 11 + MOD(D * 37,
    // customers), which stays within this range; a change to the offset must be made in both
    // places.
    for (int from = 1; ok && from <= s.customers; from += chunk) {
        const int to = qMin(s.customers, from + chunk - 1);
        ok = run(db,
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                     "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE, PRIX, SOLDEMAX) VALUES "
                     "(:I + 10, 1, 'C' || LPAD(:I, 6, '0'), 'Client numéro ' || :I, 'Rue ' || :I, 1, -1); "
                     "I = I + 1; END END")
                     .arg(from)
                     .arg(to),
                 error);
        progress("clients", to, s.customers, t);
    }
    // Documents over three years, each with its lines, written through the triggers (stock,
    // totals, balances). Numbers restart each year.
    const int docChunk = 1000;
    // Document D falls (D - 1) * 1095 / documents days after the start. With 100,000 documents the
    // first is on day 0 and the last on day 1094, still in the third year.
    const int days = 3 * 365;
    // Y starts at 0 in each block, so the first document looks up the highest NUMERO of its year
    // and numbering carries on from the previous chunk; a new year finds none and restarts at 1.
    // Document 1 goes to customer 11 + 37 = 48, and its first line takes product 1 + 131 + 7919 =
    // 8051 at full scale, quantity 3. Every fourth document has the client 2147483647 instead.
    // PUHT repeats the formula of the product's PRIX, so the two should change together.
    for (int from = 1; ok && from <= s.documents; from += docChunk) {
        const int to = qMin(s.documents, from + docChunk - 1);
        ok = run(
            db,
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = %1; DECLARE K INTEGER; DECLARE P INTEGER; "
                "DECLARE DT TIMESTAMP; DECLARE Y INTEGER = 0; DECLARE N INTEGER = 0; DECLARE Y2 INTEGER; "
                "BEGIN "
                "WHILE (D <= %2) DO BEGIN "
                "DT = DATEADD(DAY, (D - 1) * %3 / %4, CAST('%5' AS TIMESTAMP)) + (MOD(D, 600) / 1440.0); "
                "Y2 = EXTRACT(YEAR FROM DT); "
                "IF (Y2 <> Y) THEN BEGIN Y = Y2; "
                "N = COALESCE((SELECT MAX(NUMERO) FROM BL WHERE EXERCICE = :Y AND COMPLEMENT = 3 AND PFX = "
                "0), 0); END "
                "N = N + 1; "
                "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, COMMERCIAL, CLIENT, OPDATE, DT, MP, PRIX, "
                "PFX) "
                "VALUES (:D + 1, :N, 3, IIF(MOD(:D, 3) = 0, 0, 1), 1, "
                "IIF(MOD(:D, 4) = 0, 2147483647, 11 + MOD(:D * 37, %6)), :DT, :DT, 1, 1, 0); "
                "K = 1; WHILE (K <= %7) DO BEGIN "
                "P = MOD(:D * 131 + :K * 7919, %8) + 1; "
                "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES "
                "(:D + 1, :K, :K, :P, 1 + MOD(:D + :K, 5), 10 + MOD(:P * 37, 500) + MOD(:P, 100) / 100.0); "
                "K = K + 1; END "
                "D = D + 1; END END")
                .arg(from)
                .arg(to)
                .arg(days)
                .arg(s.documents)
                .arg(start)
                .arg(s.customers)
                .arg(s.linesPerDocument)
                .arg(s.products),
            error);
        progress("lignes", to * s.linesPerDocument, s.documents * s.linesPerDocument, t);
    }
    // The generators in other files receive a callback that runs one statement on this connection
    // and fills the same error; generateFleet takes the connection itself.
    ok = ok && generateOrdersAndQuotes(s, start, [&](const QString &sql) { return run(db, sql, error); });
    ok = ok && generateFleet(db, s, error);
    ok = ok && generateSalesDocuments(s, start, [&](const QString &sql) { return run(db, sql, error); });
    ok = ok && generatePurchasesAndStockNotes(s, [&](const QString &sql) { return run(db, sql, error); });
    ok = ok && generateStockDocuments(s, [&](const QString &sql) { return run(db, sql, error); });
    db.close();
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so the local handle
    // is emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-generator"));
    return ok;
}

// What the folder's content depends on: the scripts the template is built from. The template's
// own size and time differ between clones and builds of the same scripts, so that several
// work trees sharing one cache would each build a folder of their own.
QString templateDigest(const QFileInfo &tpl)
{
    const QDir scripts(QStringLiteral(VORNA_DATABASE_SCRIPTS));
    const QFileInfoList files = scripts.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // Without scripts to read, the template's size and modification time stand in for the digest.
    if (files.isEmpty())
        return QStringLiteral("%1_%2").arg(tpl.size()).arg(tpl.lastModified().toMSecsSinceEpoch());
    QCryptographicHash h(QCryptographicHash::Sha1);
    // The files come sorted by name, so the same scripts give the same digest on each machine.
    // Names are hashed along with contents: renaming a script also leads to a new folder.
    for (const QFileInfo &f : files) {
        QFile in(f.filePath());
        if (in.open(QIODevice::ReadOnly)) {
            h.addData(f.fileName().toUtf8());
            h.addData(in.readAll());
        }
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

} // namespace

// The fraction applies to products, customers and documents, with a floor of 100 each;
// linesPerDocument keeps its default. A scale of 0.1 gives 10,000 products, 2,000 customers and
// 10,000 documents, while 0.001 would give 20 customers and is raised to 100.
Sizes sizes()
{
    Sizes s;
    const double f = scale();
    s.products = qMax(100, int(s.products * f));
    s.customers = qMax(100, int(s.customers * f));
    s.documents = qMax(100, int(s.documents * f));
    return s;
}

QString templatePath()
{
    return binDir() + QStringLiteral("QVK.QVB");
}

// The reason for a failed build goes to stderr here, since the caller only gets an empty path.
QString copyTo(const QString &folder)
{
    QString error;
    const QString cached = ensure(&error);
    if (cached.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
        return QString();
    }
    return CopyBenchFolder(cached, folder);
}

// A refused statement is printed and the following ones still run. The inner block ends the life
// of the query and the connection handle before removeDatabase is called.
void exec(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = open(path, QStringLiteral("bench-setup"));
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
}

// The connection is returned even when opening failed, so callers have to test isOpen, as generate
// does. Reusing a name replaces the connection that had it.
QSqlDatabase open(const QString &path, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
    db.open();
    return db;
}

// A file under the final name is taken as complete without looking inside. That holds because
// generation works on the temporary name and the rename comes last.
QString ensure(QString *error)
{
    const QFileInfo tpl(templatePath());
    if (!tpl.exists()) {
        if (error)
            *error = QStringLiteral("template database missing: ") + tpl.filePath();
        return QString();
    }
    QString dir = qEnvironmentVariable("VORNA_BENCH_CACHE");
    if (dir.isEmpty())
        dir = binDir() + QStringLiteral("../bench-cache");
    QDir().mkpath(dir);
    const Sizes s = sizes();
    // The document count alone stands for the scale, as the other sizes follow from the same
    // fraction. A changed default for products, customers or lines per document does not show in
    // the name, so it calls for a new GeneratorVersion.
    const QString name = QStringLiteral("QVK_BENCH_v%1_%2_%3.QVB")
                             .arg(GeneratorVersion)
                             .arg(templateDigest(tpl))
                             .arg(s.documents);
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
    if (QFile::exists(path))
        return path;
    std::fprintf(stderr, "Building the benchmark folder %s\n", qPrintable(path));
    // Each builder writes a file of its own: another work tree may be building the same folder.
    const QString tmp = path + QStringLiteral(".building.%1").arg(QCoreApplication::applicationPid());
    // QFile::copy refuses to overwrite, so a file left by an earlier process with the same id has
    // to go first.
    QFile::remove(tmp);
    if (!QFile::copy(tpl.filePath(), tmp)) {
        if (error)
            *error = QStringLiteral("cannot copy the template to ") + tmp;
        return QString();
    }
    // The copy inherits the template's permissions; a read-only template would otherwise give a
    // file that cannot be filled.
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    QString why;
    if (!generate(tmp, &why)) {
        QFile::remove(tmp);
        if (error)
            *error = why;
        return QString();
    }
    // Folders of other scripts stay: the cache may be shared by work trees on other branches.
    // Another builder may have finished the same folder meanwhile: either copy will do.
    if (QFile::exists(path)) {
        QFile::remove(tmp);
        return path;
    }
    if (!QFile::rename(tmp, path)) {
        if (error)
            *error = QStringLiteral("cannot rename ") + tmp;
        return QString();
    }
    return path;
}

BareProductPost::BareProductPost(const QSqlDatabase &db) : m_db(db), m_update(db)
{
    m_update.prepare(QStringLiteral("UPDATE PRODUITS SET PRIX = ? WHERE CODE = ?"));
    // The driver starts an UPDATE's first transaction when it is prepared: it runs once now,
    // so that each later run has a transaction of its own, as a fresh statement has.
    m_update.addBindValue(0);
    // Generated product codes start at 1, so this first run with code -1 changes none of their
    // prices.
    m_update.addBindValue(-1);
    m_update.exec();
}

// The clock covers the update, the preparation of the SELECT and the reading of the row. Values
// are bound by position, price before code, matching the markers of the prepared UPDATE.
double BareProductPost::run(double price, int code)
{
    QElapsedTimer t;
    t.start();
    m_update.addBindValue(price);
    m_update.addBindValue(code);
    if (!m_update.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(m_update.lastError().text()));
        return -1;
    }
    QSqlQuery select(m_db);
    select.setForwardOnly(true);
    if (!select.prepare(QStringLiteral("SELECT * FROM PRODUITS WHERE CODE = ?")))
        return -1;
    select.addBindValue(code);
    if (!select.exec() || !select.next())
        return -1;
    const int cols = select.record().count();
    // Each column is fetched into a variant so that the cost of reading the whole row is part of
    // the measure.
    QVector<QVariant> v(cols);
    for (int c = 0; c < cols; ++c)
        v[c] = select.value(c);
    // The time is taken before the check below, which therefore does not count.
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    // The tolerance of 0.005 absorbs rounding but not a difference of one cent: 12.34 read after
    // writing 12.35 is refused. If there were no PRIX column, the index -1 would give an empty
    // variant, read as 0.
    const QVariant read = v.value(select.record().indexOf(QStringLiteral("PRIX")));
    if (qAbs(read.toDouble() - price) > 0.005) {
        std::fprintf(stderr, "the bare re-read gives the price %s, not the %.2f just written\n",
                     qPrintable(read.toString()), price);
        return -1;
    }
    return elapsed;
}

} // namespace BenchFolder
