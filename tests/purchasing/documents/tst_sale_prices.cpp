// Quick sale prices after a purchase: the price each mode gives, and the document's products
// listed per tariff with each change written to the product's price at once.

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "purchasing/documents/SaisiePrixBE.h"

// Checks sale prices at two levels: the calculation alone, then the list that stores its results.
// The table of modes feeds SalePriceOf with fixed costs and compares the price without tax, the
// price with tax and the margin. The other test opens a stored purchase document in
// TSaisiePrixBEData and edits the rows as a grid would. After each Post it reads PRIXPRODUITS
// directly, because the price must already be in the database without any further save.
class TestSalePrices : public QObject
{
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void pricesWrittenPerTariff();
};

// The margin is worked out over puht, the purchase price of the row, whatever base the mode uses
// for the price: 100 over 80 gives 25.
void TestSalePrices::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("valeur");
    QTest::addColumn<double>("puht");
    QTest::addColumn<QVariant>("ht");
    QTest::addColumn<QVariant>("ttc");
    QTest::addColumn<QVariant>("marge");
    // rate 19, no tax per unit; cost 8, last purchase 10, reference 20
    QTest::newRow("0 with taxes: 119")
        << 0 << QVariant(119.0) << 80.0 << QVariant(100.0) << QVariant(119.0) << QVariant(25.0);
    QTest::newRow("1 without taxes: 100")
        << 1 << QVariant(100.0) << 80.0 << QVariant(100.0) << QVariant(119.0) << QVariant(25.0);
    // 8 × 1.5 = 12, then 12 × 1.19 = 14.28. The margin differs from the 50 typed, as it is taken
    // over the purchase at 10: 2 / 10 = 20.
    QTest::newRow("2 margin over cost")
        << 2 << QVariant(50.0) << 10.0 << QVariant(12.0) << QVariant(14.28) << QVariant(20.0);
    QTest::newRow("3 margin over last purchase")
        << 3 << QVariant(50.0) << 10.0 << QVariant(15.0) << QVariant(17.85) << QVariant(50.0);
    // The larger of cost 8 and last purchase 10 is the base: 10 × 1.25 = 12.5.
    QTest::newRow("4 margin over the larger: 12.5")
        << 4 << QVariant(25.0) << 10.0 << QVariant(12.5) << QVariant(14.875) << QVariant(25.0);
    // 20 × 1.1 = 22. With a purchase price of 0 there is nothing to divide by, so the margin is
    // null and not 0.
    QTest::newRow("5 margin over reference")
        << 5 << QVariant(10.0) << 0.0 << QVariant(22.0) << QVariant(26.18) << QVariant();
    QTest::newRow("no value: nothing") << 1 << QVariant() << 10.0 << QVariant() << QVariant() << QVariant();
}

void TestSalePrices::modes()
{
    QFETCH(int, mode);
    QFETCH(QVariant, valeur);
    QFETCH(double, puht);
    QFETCH(QVariant, ht);
    QFETCH(QVariant, ttc);
    QFETCH(QVariant, marge);
    const TSalePrice p = SalePriceOf(mode, valeur, 19, 0, 8, 10, 20, puht, 1000);
    QCOMPARE(p.HT.isNull(), ht.isNull());
    QCOMPARE(p.TTC.isNull(), ttc.isNull());
    QCOMPARE(p.Marge.isNull(), marge.isNull());
    if (!ht.isNull()) {
        QCOMPARE(p.HT.toDouble(), ht.toDouble());
        QVERIFY(qAbs(p.TTC.toDouble() - ttc.toDouble()) < 1e-9);
    }
    if (!marge.isNull())
        QVERIFY(qAbs(p.Marge.toDouble() - marge.toDouble()) < 1e-9);
}

void TestSalePrices::pricesWrittenPerTariff()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    // NATURE 2 is the mode of the new tariff itself; its row shows it as long as the product has
    // no price there.
    fx.folder.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 'Grossistes', 2)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 1, 1, 4)"));
    fx.savedDocument(5, 1, 0);
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (5, 1, 10, 3, 1, 2)"));
    TSaisiePrixBEData Data;
    Data.Open(5);
    // one row per tariff: the one with a price, the other with its own mode and no value
    QCOMPARE(Data.Prix->RecordCount(), 2);
    QVERIFY(Data.Prix->Locate(QStringLiteral("TARIF"), 2));
    QVERIFY(Data.Prix->FieldByName(QStringLiteral("VALEUR"))->IsNull());
    QCOMPARE(Data.Prix->FieldByName(QStringLiteral("eNature"))->AsString(), QStringLiteral("Marge - PMP"));
    QVERIFY(Data.Prix->FieldByName(QStringLiteral("HT"))->IsNull());
    // a value typed creates the price row
    Data.Prix->Edit();
    // The mode is changed with the value: 3 is now a price without tax, and over the purchase at 2
    // it gives the margin of 50 checked below.
    Data.Prix->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
    Data.Prix->FieldByName(QStringLiteral("VALEUR"))->setAsFloat(3);
    Data.Prix->Post();
    QCOMPARE(
        fx.value(QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=10 AND TARIF=2")).toDouble(),
        3.0);
    QCOMPARE(Data.Prix->FieldByName(QStringLiteral("Marge"))->AsFloat(), 50.0);
    // a value cleared removes it
    QVERIFY(Data.Prix->Locate(QStringLiteral("TARIF"), 1));
    Data.Prix->Edit();
    // Clear() makes the value null, which removes the price; a 0 would be a value.
    Data.Prix->FieldByName(QStringLiteral("VALEUR"))->Clear();
    Data.Prix->Post();
    QCOMPARE(
        fx.value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=10 AND TARIF=1")).toInt(),
        0);
    // the grid cannot add a row that names no product
    const int rows = Data.Prix->RecordCount();
    // Append may end in EAbort, the silent exception. What counts is checked after it: the dataset
    // is back to browsing and has no extra row.
    try {
        Data.Prix->Append();
    } catch (const EAbort &) {
    }
    QCOMPARE(Data.Prix->State(), dsBrowse);
    QCOMPARE(Data.Prix->RecordCount(), rows);
}

QTEST_MAIN(TestSalePrices)
#include "tst_sale_prices.moc"
