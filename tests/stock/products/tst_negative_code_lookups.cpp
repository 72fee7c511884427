// Records keep random keys, about half of them negative: each routine that looks a record up by
// its code finds a product, a lot, a customer and a supplier whose codes are negative, as it
// finds the same records under positive codes. (The windows' roads to them: the count file, the
// till, the notes' entry rows, operator.tst_negative_codes.)

#include "tests/stock/StockFixture.h"

#include "core/datamodule/ShownBarcodes.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"

#include <memory>

// Runs each code lookup twice, on a record with a negative code and on its twin with the positive
// one, and expects the same kind of answer. init() prepares both sets of records, lookups_data()
// crosses the lookup names with the two signs, and lookups() picks the routine by its name and
// turns the answer into text, so that one comparison serves them all. A lookup that takes a code
// below zero for "no record" fails in its negative row only.
class TestNegativeCodeLookups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lookups_data();
    void lookups();

private:
    std::unique_ptr<StockFixture> f;
};

void TestNegativeCodeLookups::init()
{
    QStringList rows;
    // The same records twice: under negative codes and under positive ones.
    for (const int sign : {-1, 1}) {
        // For sign -1 this gives product -1234567 with reference REFN, lot -55 numbered LN,
        // barcode CBN, customer -7654321 and supplier -7654322; for sign 1 the same figures are
        // positive and the letter is P. The letter makes an answer taken from the wrong twin
        // visible. LOT=1 on the product is what the "lot-managed" case reads, and FRCLT tells the
        // customer (1) from the supplier (-1).
        rows << QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (%1, 'REF%2', "
                               "'Produit %2', 1, 1)")
                    .arg(sign * 1234567)
                    .arg(sign < 0 ? QStringLiteral("N") : QStringLiteral("P"))
             << QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (%1, %2, 'L%3')")
                    .arg(sign * 1234567)
                    .arg(sign * 55)
                    .arg(sign < 0 ? QStringLiteral("N") : QStringLiteral("P"))
             << QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('CB%1', %2)")
                    .arg(sign < 0 ? QStringLiteral("N") : QStringLiteral("P"))
                    .arg(sign * 1234567)
             << QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1, 1, 'CL%2', "
                               "'Client %2')")
                    .arg(sign * 7654321)
                    .arg(sign < 0 ? QStringLiteral("N") : QStringLiteral("P"))
             << QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1, -1, "
                               "'FR%2', 'Fournisseur %2')")
                    .arg(sign * 7654322)
                    .arg(sign < 0 ? QStringLiteral("N") : QStringLiteral("P"));
    }
    // The lots module on.
    rows << QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 512)");
    // The rows are handed to the constructor rather than inserted afterwards. The last one sets
    // the module's bit with an OR, which leaves the other modules as they are, and COALESCE keeps
    // an empty MODULES from making the result null.
    f = std::make_unique<StockFixture>(1, rows);
    QVERIFY(f->sign.folder.isValid());
}

void TestNegativeCodeLookups::cleanup()
{
    f.reset();
}

void TestNegativeCodeLookups::lookups_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("expected"); // %1: "N" under negative codes, "P" under positive ones
    // Two marks are used in the expected texts: %1 becomes the letter of the twin and %c the
    // product's code, sign included.
    const QList<QPair<const char *, const char *>> cases = {
        {"product of a barcode", "%c"},
        {"products of barcodes", "%c"},
        {"list moved to a barcode's product", "%c"},
        {"reference", "REF%1"},
        {"designation", "Produit %1"},
        {"lot-managed", "true"},
        {"lot number", "L%1"},
        {"customer's name", "Client %1"},
        {"supplier's code", "FR%1"},
        {"prospect", "false"},
        {"barcode column", "CB%1"},
    };
    // Eleven lookups by two signs make 22 rows, each named after both, so a failure tells at once
    // which side broke.
    for (const int sign : {-1, 1})
        for (const auto &[lookup, expected] : cases)
            QTest::addRow("%s, %s", lookup, sign < 0 ? "negative" : "positive")
                << sign << QString::fromLatin1(lookup) << QString::fromLatin1(expected);
}

void TestNegativeCodeLookups::lookups()
{
    QFETCH(int, sign);
    QFETCH(QString, lookup);
    QFETCH(QString, expected);
    const QString letter = sign < 0 ? QStringLiteral("N") : QStringLiteral("P");
    const int product = sign * 1234567;
    const int lot = sign * 55;
    // With sign -1, "CB%1" becomes "CBN" and "%c" becomes "-1234567"; "true" and "false" have no
    // mark and stay as they are.
    expected = expected.arg(letter).replace(QStringLiteral("%c"), QString::number(product));
    // Opens a new list on each call, owned by the caller and holding both twins, with REFN sorted
    // before REFP.
    const auto list = [] {
        auto l = std::make_unique<TSimpleDataSet>();
        l->setConnectionName(TDM::SQLConName);
        l->setCommandText(QStringLiteral("SELECT CODE, REF FROM PRODUITS WHERE NATURE=1 ORDER BY REF"));
        l->Open();
        return l;
    };
    // Stays empty when no branch matches the lookup's name, so a case added to the table without
    // its branch here fails instead of passing unnoticed.
    QString found;
    if (lookup == QLatin1String("product of a barcode")) {
        found = QString::number(ProductOfBarcode(QStringLiteral("CB") + letter));
    } else if (lookup == QLatin1String("products of barcodes")) {
        found = QString::number(
            ProductsOfBarcodes({QStringLiteral("CB") + letter}).value(QStringLiteral("CB") + letter));
    } else if (lookup == QLatin1String("list moved to a barcode's product")) {
        const auto l = list();
        l->First();
        // Start from another row than the one sought. If the list already stood on the product,
        // the check would pass even if LocateByBarcode() did not move it.
        if (l->FieldByName(QStringLiteral("CODE"))->AsInteger() == product)
            l->Last();
        QVERIFY(LocateByBarcode(l.get(), QStringLiteral("CODE"), QStringLiteral("CB") + letter));
        found = l->FieldByName(QStringLiteral("CODE"))->AsString();
    } else if (lookup == QLatin1String("reference")) {
        found = ProductRef(product);
    } else if (lookup == QLatin1String("designation")) {
        found = ProductDesignation(product);
    } else if (lookup == QLatin1String("lot-managed")) {
        found = IsLotManaged(product) ? QStringLiteral("true") : QStringLiteral("false");
    } else if (lookup == QLatin1String("lot number")) {
        // A lot's key is the pair of product and lot, and both are negative in the negative rows.
        found = LotNumber(product, lot);
    } else if (lookup == QLatin1String("customer's name")) {
        found = ThirdPartyName(sign * 7654321);
    } else if (lookup == QLatin1String("supplier's code")) {
        found = ThirdPartyCode(sign * 7654322);
    } else if (lookup == QLatin1String("prospect")) {
        // Read at sign-in by the program; this routine does not open it itself.
        TDM::RefreshDataSet(DM->TX);
        found = IsProspect(sign * 7654321) ? QStringLiteral("true") : QStringLiteral("false");
    } else if (lookup == QLatin1String("barcode column")) {
        const auto l = list();
        TShownBarcodes shown;
        found = shown.Of(product, l.get(), QStringLiteral("CODE"));
    }
    QCOMPARE(found, expected);
    // A right answer is not enough: a lookup that raised a refusal on the way fails too.
    QCOMPARE(f->refusals, QStringList());
}

QTEST_MAIN(TestNegativeCodeLookups)
#include "tst_negative_code_lookups.moc"
