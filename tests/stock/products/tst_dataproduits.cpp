// The product record frame: its rules without a database, then on a real folder copy:
// creation and automatic references, the options' required fields, the copy and what
// follows it, the price grid, the lot flag, replacement and the fast product list.

#include "tests/stock/products/ProductsFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "stock/products/DataProduits.h"

#include <QSignalSpy>

#include <memory>

// The four rule tests call ProductRules directly and touch neither fx nor data. The folder tests
// call signIn() first, which replaces both, so no rows or options pass from one test to the next.
// Qt Test runs the private slots in the order declared and feeds a slot from the one of the same
// name ending in _data, once per row.
class TestDataProduits : public QObject
{
    Q_OBJECT
private slots:
    void priceModes_data();
    void priceModes();
    void packedQuantities_data();
    void packedQuantities();
    void quantityToOrder_data();
    void quantityToOrder();
    void multipliers_data();
    void multipliers();

    void creation_data();
    void creation();
    void requiredOptionFields();
    void averageCostIsUnitCost();
    void copyRunsDuplicationOnce();
    void failedCopyKeepsProductAndSaysWhat();
    void priceGridWritesAndDeletes();
    void lotFlagMovesOnlyBetweenZeroAndOne();
    void openingStockPriceNotNegative();
    void replaceProduct();
    void replaceKitByProduct();
    void fastListSeeksAndEndsOnLast();
    void orderedQuantitiesOfEveryListedProduct_data();
    void orderedQuantitiesOfEveryListedProduct();

private:
    // Members are destroyed in reverse order, so the frame in data goes before the fixture it
    // works on. signIn() keeps the same order when it resets them; keep fx declared first.
    std::unique_ptr<ProductsFixture> fx;
    std::unique_ptr<TDataProduitsF> data;
    // Declared outside the slots section, otherwise Qt Test would run it as a test of its own.
    void signIn();
};

// ---- Rules -------------------------------------------------------------------------------

void TestDataProduits::priceModes_data()
{
    // The tax is UTIC x TIC = 2 x 1.5 = 3 and is added after VAT: 100 x 1.19 + 3 = 122. Mode 0
    // goes back the same way, (122 - 3) / 1.19 = 100.
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("valeur");
    QTest::addColumn<double>("ht");
    QTest::addColumn<double>("ttc");
    // TVA 19, UTIC 2, TIC 1.5 (tax 3), CMUP 10, PRIX_REF 12, PRIX 8, theoretical 9
    QTest::newRow("0 TTC typed") << 0 << 122.0 << 100.0 << 122.0;
    QTest::newRow("1 HT typed") << 1 << 100.0 << 100.0 << 122.0;
    // From here valeur is a margin in percent: 10 x 1.5 = 15 before tax, then 15 x 1.19 + 3 =
    // 20.85.
    QTest::newRow("2 margin on PMP") << 2 << 50.0 << 15.0 << 20.85;
    QTest::newRow("3 margin on last price") << 3 << 50.0 << 18.0 << 24.42;
    // The larger of CMUP 10 and PRIX_REF 12 is the base, hence the same result as mode 3.
    QTest::newRow("4 margin on the larger") << 4 << 50.0 << 18.0 << 24.42;
    // The base is PRIX: 8 x 1.5 = 12. PRIX_REF, despite its name, is the base of mode 3.
    QTest::newRow("5 margin on reference") << 5 << 50.0 << 12.0 << 17.28;
    // The typed 50 has no effect in this mode: HT is the theoretical price as it stands.
    QTest::newRow("6 theoretical cost") << 6 << 50.0 << 9.0 << 13.71;
}

void TestDataProduits::priceModes()
{
    QFETCH(int, mode);
    QFETCH(double, valeur);
    QFETCH(double, ht);
    QFETCH(double, ttc);
    ProductRules::PriceInput in;
    in.Mode = mode;
    in.Valeur = valeur;
    in.TVA = 19;
    in.UTIC = 2;
    in.TIC = 1.5;
    in.CMUP = 10;
    in.PrixRef = 12;
    in.Prix = 8;
    in.PMP = 10;
    // Given as a function, not a number; its 9 differs from the other costs, so mode 6 cannot pass
    // by using one of them.
    in.TheoreticalPrice = [] { return 9.0; };
    const auto out = ProductRules::ComputePrice(in);
    QCOMPARE(out.HT.toDouble(), ht);
    QVERIFY(qAbs(out.TTC.toDouble() - ttc) < 1e-9);
    QVERIFY(qAbs(out.HT_TIC.toDouble() - (ht + 3)) < 1e-9);
    // Both margins are worked back from HT whatever the mode. With HT 15, the margin on PMP 10 is
    // 50 % and the one on PRIX_REF 12 is 25 %.
    QVERIFY(qAbs(out.MargePMP.toDouble() - (ht / 10 * 100 - 100)) < 1e-9);
    QVERIFY(qAbs(out.MargeDPA.toDouble() - (ht / 12 * 100 - 100)) < 1e-9);
    QVERIFY(!ProductRules::PriceModeLabel(mode).isEmpty());

    // With no value typed HT must be null, not 0, and this holds in each mode, mode 6 included
    // although it does not use the value.
    in.Valeur = QVariant();
    QVERIFY(ProductRules::ComputePrice(in).HT.isNull());
    in.Valeur = valeur;
    // Both margins divide by these costs. A zero cost must give a null margin, not an infinite one
    // or a false 0 %.
    in.PMP = 0;
    in.PrixRef = 0;
    const auto bare = ProductRules::ComputePrice(in);
    QVERIFY(bare.MargePMP.isNull());
    QVERIFY(bare.MargeDPA.isNull());
}

void TestDataProduits::packedQuantities_data()
{
    // recep is the pack size, qc the whole packs and qcu the units left over: 30 in packs of 12
    // gives 2 and 6. The nullable columns are QVariant so that a row can expect "no value", as for
    // a zero or empty pack size.
    QTest::addColumn<QVariant>("recep");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QVariant>("qc");
    QTest::addColumn<QVariant>("qcu");
    QTest::newRow("12 per pack") << QVariant(12.0) << 30.0 << QVariant(2.0) << QVariant(6.0);
    QTest::newRow("units") << QVariant(1.0) << 30.0 << QVariant(30.0) << QVariant(0.0);
    QTest::newRow("zero") << QVariant(0.0) << 30.0 << QVariant() << QVariant();
    QTest::newRow("empty") << QVariant() << 30.0 << QVariant() << QVariant();
    // -30 gives -2 packs and -6 units, so that -2 x 12 - 6 is the stock again. Rounding down would
    // give -3 packs and +6 units.
    QTest::newRow("negative stock truncates toward zero")
        << QVariant(12.0) << -30.0 << QVariant(-2.0) << QVariant(-6.0);
}

void TestDataProduits::packedQuantities()
{
    QFETCH(QVariant, recep);
    QFETCH(double, stock);
    QFETCH(QVariant, qc);
    QFETCH(QVariant, qcu);
    QVariant c, u;
    ProductRules::PackedQuantities(recep, stock, c, u);
    QCOMPARE(c.isNull(), qc.isNull());
    QCOMPARE(u.isNull(), qcu.isNull());
    if (!qc.isNull()) {
        QCOMPARE(c.toDouble(), qc.toDouble());
        QCOMPARE(u.toDouble(), qcu.toDouble());
    }
}

void TestDataProduits::quantityToOrder_data()
{
    // The need is worked out from a fixed first argument of 10: 10 - 3 in stock = 7, raised to the
    // next multiple of uc, so 8 when uc is 4. A uc of 0 means no rounding, not a division by zero.
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("ordered");
    QTest::addColumn<double>("reserved");
    QTest::addColumn<int>("uc");
    QTest::addColumn<double>("expected");
    QTest::newRow("rounded to UC") << 3.0 << 0.0 << 0.0 << 4 << 8.0;
    QTest::newRow("UC 0") << 3.0 << 0.0 << 0.0 << 0 << 7.0;
    // 10 - 12 is negative; the result stops at 0.
    QTest::newRow("enough stock") << 12.0 << 0.0 << 0.0 << 4 << 0.0;
    // What is already ordered lowers the need, 10 - 3 - 5 = 2, while in the next row what is
    // reserved raises it, 10 - 3 + 2 = 9.
    QTest::newRow("ordered counts") << 3.0 << 5.0 << 0.0 << 1 << 2.0;
    QTest::newRow("reservation counts") << 3.0 << 0.0 << 2.0 << 1 << 9.0;
}

void TestDataProduits::quantityToOrder()
{
    QFETCH(double, stock);
    QFETCH(double, ordered);
    QFETCH(double, reserved);
    QFETCH(int, uc);
    QFETCH(double, expected);
    QCOMPARE(ProductRules::QuantityToOrder(10, stock, ordered, 0, 0, 0, reserved, uc), expected);
}

void TestDataProduits::multipliers_data()
{
    // The tag chooses the formula: volume is 2 x 3 x 4 = 24, surface is 2 x 3 = 6, and tag 10
    // gives the thickness 4 alone. The weight counts only in the 1/poids rows.
    QTest::addColumn<int>("tag");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("expected");
    // L 2, W 3, T 4
    QTest::newRow("volume") << 0 << 5.0 << 24.0;
    QTest::newRow("surface") << 1 << 5.0 << 6.0;
    QTest::newRow("1/poids") << 7 << 5.0 << 0.2;
    // A product without weight gives 0 where 1/weight would divide by zero.
    QTest::newRow("1/poids without weight") << 7 << 0.0 << 0.0;
    QTest::newRow("longueur/volume") << 8 << 5.0 << 2.0 / 24;
    QTest::newRow("epaisseur") << 10 << 5.0 << 4.0;
}

void TestDataProduits::multipliers()
{
    QFETCH(int, tag);
    QFETCH(double, weight);
    QFETCH(double, expected);
    QVERIFY(qAbs(ProductRules::MultiplierValue(tag, 2, 3, 4, weight) - expected) < 1e-12);
}

// ---- On a folder ---------------------------------------------------------------------------

void TestDataProduits::signIn()
{
    // the old fixture's clean-up must not undo the new one's dialog answers
    data.reset();
    // The explicit reset matters: make_unique builds the new fixture before the assignment
    // destroys the old one, so without it the old destructor would run last.
    fx.reset();
    fx = std::make_unique<ProductsFixture>();
    QVERIFY(fx->folder.isValid());
    fx->signInDirectly(1);
    data = std::make_unique<TDataProduitsF>();
    // The list is wired but not opened. Tests first add their rows and set the company options,
    // then call OpenList() themselves.
    data->WireProducts();
}

void TestDataProduits::creation_data()
{
    // format goes to the company's FORMAT_PRODUIT, typegest to its TYPEGEST, and taken lists
    // references that exist before the new product is posted.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("typegest");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected"); // reference, or "!" + message start
    QTest::newRow("no format, empty reference refused") << 0 << 0 << QString() << QStringLiteral("!Le champ");
    QTest::newRow("numeric codes") << 0 << 2 << QString() << QStringLiteral("1");
    QTest::newRow("numeric codes after 1 and 2") << 0 << 2 << QStringLiteral("1,2") << QStringLiteral("3");
    // 203 reads as 2 letters and 3 digits: "Café moulu" gives "Ca", and the first free number is
    // 001.
    QTest::newRow("format 2 letters 3 digits") << 203 << 0 << QString() << QStringLiteral("Ca001");
    // One letter and one digit leave nine references, 1 to 9. The taken ones are in lower case
    // while the name starts with a capital C, so the refusal also shows that case does not make a
    // reference free.
    QTest::newRow("every code taken") << 101 << 0 << QStringLiteral("c1,c2,c3,c4,c5,c6,c7,c8,c9")
                                      << QStringLiteral("!Le programme ne peut pas affecter");
}

void TestDataProduits::creation()
{
    QFETCH(int, format);
    QFETCH(int, typegest);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    signIn();
    fx->folder.exec(
        QStringLiteral("UPDATE ENTREPRISE SET FORMAT_PRODUIT=%1, TYPEGEST=%2").arg(format).arg(typegest));
    // The update went straight to the table; the company dataset must be closed and opened again
    // to see it. The expanded options are then set separately from the same typegest.
    fx->reloadCompany();
    ExpandCompanyOptions(typegest, 0, 0, 0, 0);
    int code = 100;
    // Skipping empty parts makes an empty list add no product; otherwise one with an empty
    // reference would be inserted.
    for (const QString &t : taken.split(QLatin1Char(','), Qt::SkipEmptyParts))
        fx->product(code++, t, QStringLiteral("Café ") + t);
    data->OpenList();
    data->Produits->Append();
    // REF is left empty on purpose, so that Post() has to make it; the name typed here supplies
    // the letters.
    data->Produits->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Café moulu"));
    QString error;
    try {
        data->Produits->Post();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Only the start of the message is compared, after dropping the "!". If Post() went through,
    // error is empty and the check fails, so a missing refusal is caught too.
    if (expected.startsWith(QLatin1Char('!'))) {
        QVERIFY2(error.startsWith(expected.mid(1)), qPrintable(error));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), expected);
    // Counted in the table, not read from the dataset, to show that the reference was really
    // stored and stored once.
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE REF='%1'").arg(expected)).toInt(),
             1);
    // a new product takes the company's VAT and its discount kind
    QCOMPARE(fx->value(QStringLiteral("SELECT TVA FROM PRODUITS WHERE REF='%1'").arg(expected)).toDouble(),
             19.0);
}

void TestDataProduits::requiredOptionFields()
{
    signIn();
    ExpandCompanyOptions(0, 2, 0, 0, 0); // "Famille" (bit 1) required
    data->OpenList();
    data->Produits->Append();
    data->Produits->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("F1X"));
    data->Produits->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Farine"));
    try {
        data->Produits->Post();
        QFAIL("a product without family was accepted");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Le champ \"Famille du produit\" doit avoir une valeur"));
    }
    // A refused Post() leaves the record in insertion with what was typed, so the family can be
    // corrected below and the same record posted again.
    QCOMPARE(data->Produits->State(), dsInsert);
    // an empty family is not the "none" code: it passes
    data->Produits->FieldByName(QStringLiteral("FAMILLE"))->Clear();
    data->Produits->Post();
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE REF='F1X'")).toInt(), 1);
}

void TestDataProduits::averageCostIsUnitCost()
{
    signIn();
    fx->product(50, QStringLiteral("LOT50"), QStringLiteral("Lot géré"), 1,
                QStringLiteral("LOT=1, RECEP=12"));
    // Only the opening stock is inserted here; the product's STOCK and CMUP must follow from it.
    fx->folder.exec(
        QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (50, 0, 10, 500)"));
    data->OpenList();
    QVERIFY(data->PositionAt(50));
    TDataSet *P = data->Produits;
    QCOMPARE(P->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 10.0);
    // CMUP is the cost of one unit, 500, not the value of the stock. Montant is then 10 x 500 =
    // 5000; a total kept in CMUP would be multiplied by the quantity a second time.
    QCOMPARE(P->FieldByName(QStringLiteral("CMUP"))->AsFloat(), 500.0);
    QCOMPARE(P->FieldByName(QStringLiteral("PMP"))->AsFloat(), 500.0);
    QCOMPARE(P->FieldByName(QStringLiteral("Montant"))->AsFloat(), 5000.0);
    QCOMPARE(P->FieldByName(QStringLiteral("MHT"))->AsFloat(), 5000.0);
    // 10 units in packs of 12 make 0 whole packs and 10 loose units. QC must be that 0 and not
    // null, since the pack size is known.
    QVERIFY(P->FieldByName(QStringLiteral("QC"))->IsNull() == false);
    QCOMPARE(P->FieldByName(QStringLiteral("QCU"))->AsFloat(), 10.0);
}

void TestDataProduits::copyRunsDuplicationOnce()
{
    signIn();
    fx->product(60, QStringLiteral("SRC"), QStringLiteral("Source"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (60, 1, 1, 250)"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('6001', 60)"));
    data->OpenList();
    QVERIFY(data->PositionAt(60));

    // cancelled: nothing runs, nothing stays pending
    data->CopyProduct();
    // Origine holds the code of the source while a copy is pending, and 0 when there is none.
    // Posting the new product uses it to know whose prices to copy.
    QCOMPARE(data->Origine, 60);
    data->Origine = 0; // the card's cancel
    data->Produits->Cancel();
    // This counts the price rows of all other products, so it needs a folder that starts without
    // any.
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT<>60")).toInt(), 0);

    // CopyProduct() works on the current product, so the list must stand on the source again after
    // the cancel.
    QVERIFY(data->PositionAt(60));
    data->CopyProduct();
    // The copy takes the description but not the reference, which must be typed or made for the
    // new product.
    QVERIFY(data->Produits->FieldByName(QStringLiteral("REF"))->IsNull());
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Source"));
    data->Produits->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("COPY"));
    data->Produits->Post();
    // Post() must clear Origine once the prices are copied; left set, the edit further down would
    // start the copy again.
    QCOMPARE(data->Origine, 0);
    const int copy = fx->value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='COPY'")).toInt();
    // value() gives an invalid QVariant when no row matches, which toInt() turns into 0, so the
    // second check tells that the copy was stored.
    QVERIFY(copy != 60 && copy != 0);
    QCOMPARE(
        fx->value(QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1").arg(copy)).toDouble(),
        250.0);
    // The previous query reads only the first row; the count is what shows that the duplication
    // ran a single time.
    QCOMPARE(
        fx->value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=%1").arg(copy)).toInt(), 1);
    // barcodes are unique: they stay with the source
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM CODEBARRE WHERE PRODUIT=%1").arg(copy)).toInt(),
             0);
    // a later edit of the copy runs nothing more
    data->Produits->Edit();
    data->Produits->FieldByName(QStringLiteral("STOCKMIN"))->setAsFloat(3);
    data->Produits->Post();
    QCOMPARE(
        fx->value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=%1").arg(copy)).toInt(), 1);
}

void TestDataProduits::failedCopyKeepsProductAndSaysWhat()
{
    signIn();
    fx->product(61, QStringLiteral("SRC2"), QStringLiteral("Source"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (61, 1, 1, 9)"));
    // The trigger refuses price rows for products other than the source, so the new product itself
    // is stored and only the step after it, the copy of its prices, fails.
    fx->folder.exec(QStringLiteral("CREATE TRIGGER PRIXPRODUITS_TEST FOR PRIXPRODUITS BEFORE INSERT AS "
                                   "BEGIN IF (NEW.PRODUIT <> 61) THEN EXCEPTION E_REFUS; END"));
    data->OpenList();
    QVERIFY(data->PositionAt(61));
    data->CopyProduct();
    data->Produits->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("COPY2"));
    // Emptied so that the list compared below holds only the dialogs opened from here on. The spy
    // must also exist before Post(), which sends the signal.
    fx->dialogs.clear();
    QSignalSpy told(data.get(), &TDataProduitsF::CopyIncomplete);
    data->Produits->Post();
    // The product stays although its prices could not be copied, and Post() ends normally in
    // browse state instead of throwing.
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE REF='COPY2'")).toInt(), 1);
    QCOMPARE(data->Produits->State(), dsBrowse);
    // Said once, by the window: the frame opens nothing.
    QCOMPARE(told.count(), 1);
    QCOMPARE(fx->dialogs, QStringList());
    QVERIFY(TDataProduitsF::CopyIncompleteText().contains(QStringLiteral("prix de vente")));
}

void TestDataProduits::priceGridWritesAndDeletes()
{
    signIn();
    fx->folder.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 'Gros', 2)"));
    fx->product(70, QStringLiteral("P70"), QStringLiteral("Prix"), 1, QStringLiteral("PRIX_REF=10, CMUP=8"));
    data->OpenList();
    QVERIFY(data->PositionAt(70));
    data->OpenPrix();
    TDataSet *Prix = data->Prix;
    // The grid has one row for each tariff in TPRIX, whether or not the product has a price for
    // it; product 70 has none yet.
    QCOMPARE(Prix->RecordCount(), fx->value(QStringLiteral("SELECT COUNT(*) FROM TPRIX")).toInt());
    QVERIFY(Prix->Locate(QStringLiteral("TARIF"), 2));
    QCOMPARE(Prix->FieldByName(QStringLiteral("QX"))->AsFloat(), 1.0);
    Prix->Edit();
    Prix->FieldByName(QStringLiteral("NATURE"))->setAsInteger(3);
    Prix->FieldByName(QStringLiteral("VALEUR"))->setAsFloat(50);
    Prix->Post();
    // Nature 3 takes PRIX_REF: 10 x 1.5 = 15. The average cost 8 would give 12, so the two bases
    // cannot be confused.
    QCOMPARE(Prix->FieldByName(QStringLiteral("HT"))->AsFloat(), 15.0);
    QCOMPARE(Prix->FieldByName(QStringLiteral("eNature"))->AsString(),
             QStringLiteral("Marge - Dernier prix d'achat"));
    // Posting a grid row must write to PRIXPRODUITS, where no row existed for this tariff.
    QCOMPARE(
        fx->value(QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=70 AND TARIF=2")).toDouble(),
        50.0);
    // an insert into the grid is refused at once: one row per tariff
    const int rows = Prix->RecordCount();
    Prix->Append();
    // The refusal is silent: Append() throws nothing and the dataset is simply back in browse
    // state with the same rows.
    QCOMPARE(Prix->State(), dsBrowse);
    QCOMPARE(Prix->RecordCount(), rows);
    // clearing the value deletes the row; the tariff shows again unpriced
    QVERIFY(Prix->Locate(QStringLiteral("TARIF"), 2));
    Prix->Edit();
    Prix->FieldByName(QStringLiteral("VALEUR"))->Clear();
    Prix->Post();
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=70")).toInt(), 0);
    // Read again from the tables, so that the defaults checked below, no discount and a QX of 1,
    // are those of a tariff without a price row.
    data->OpenPrix();
    QVERIFY(Prix->Locate(QStringLiteral("TARIF"), 2));
    QCOMPARE(Prix->FieldByName(QStringLiteral("REMISE"))->AsFloat(), 0.0);
    QCOMPARE(Prix->FieldByName(QStringLiteral("QX"))->AsFloat(), 1.0);
}

void TestDataProduits::lotFlagMovesOnlyBetweenZeroAndOne()
{
    signIn();
    fx->product(80, QStringLiteral("L80"), QStringLiteral("Lot"));
    fx->product(81, QStringLiteral("L81"), QStringLiteral("Lot bloqué"), 1, QStringLiteral("LOT=2"));
    data->OpenList();
    QVERIFY(data->PositionAt(80));
    data->Produits->Edit();
    data->Produits->FieldByName(QStringLiteral("LOT"))->setAsInteger(1);
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("LOT"))->AsInteger(), 1);
    // Written while the flag is 1, a value that is neither 0 nor 1 puts it back to 0; the 5 is not
    // kept.
    data->Produits->FieldByName(QStringLiteral("LOT"))->setAsInteger(5);
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("LOT"))->AsInteger(), 0);
    data->Produits->Post();
    QVERIFY(data->PositionAt(81));
    data->Produits->Edit();
    data->Produits->FieldByName(QStringLiteral("LOT"))->setAsInteger(0);
    // A flag of 2 is locked: writing 0 has no effect, and the product still shows 2.
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("LOT"))->AsInteger(), 2);
    data->Produits->Cancel();
}

void TestDataProduits::openingStockPriceNotNegative()
{
    signIn();
    fx->product(90, QStringLiteral("S90"), QStringLiteral("Stock"));
    data->OpenList();
    QVERIFY(data->PositionAt(90));
    // Opens the opening stock of the current product, so the list must be placed first. The test
    // never fills PRODUIT, yet the quantity reaches product 90 below.
    data->OpenStockInit();
    data->StockInitial->Append();
    data->StockInitial->FieldByName(QStringLiteral("QTE"))->setAsFloat(4);
    data->StockInitial->FieldByName(QStringLiteral("PRIX"))->setAsFloat(-1);
    try {
        data->StockInitial->Post();
        QFAIL("a negative price was accepted");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("La valeur du prix de réouverture ne peut pas être négative"));
    }
    // The refused row is still being inserted, so correcting its price is enough to post it.
    data->StockInitial->FieldByName(QStringLiteral("PRIX"))->setAsFloat(3);
    data->StockInitial->Post();
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=90")).toDouble(), 4.0);
    // a product without lots has one opening-stock row
    data->StockInitial->Append();
    // As in the price grid, the second insertion is dropped without an exception.
    QCOMPARE(data->StockInitial->State(), dsBrowse);
}

void TestDataProduits::replaceProduct()
{
    signIn();
    fx->product(101, QStringLiteral("OLD"), QStringLiteral("Ancien"));
    fx->product(102, QStringLiteral("NEW"), QStringLiteral("Nouveau"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (101, 0, 5, 2)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (102, 0, 5, 4)"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('101', 101)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (101, 1, 1, 7)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (102, 1, 1, 9)"));
    // The codes are the product to replace, then the one that remains. The method is static and
    // needs no open list. Stocks add up, 5 + 5 = 10, and the cost is weighted: (5 x 2 + 5 x 4) /
    // 10 = 3.
    TDataProduitsF::RunProductProcedure(QStringLiteral("REPLACEPX"), {101, 102, 0});
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=102")).toDouble(), 10.0);
    QCOMPARE(fx->value(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=102")).toDouble(), 3.0);
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=101")).toDouble(), 0.0);
    // Barcodes move to the remaining product, unlike in a copy, because the old product gives them
    // up.
    QCOMPARE(fx->value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='101'")).toInt(), 102);
    // the remaining product keeps its own price
    QCOMPARE(fx->value(QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=102")).toDouble(), 9.0);
    // Both products had a price for tariff 1; the replaced product's one is dropped, not moved.
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=101")).toInt(), 0);
    // the replaced product stays, unused
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE CODE=101")).toInt(), 1);
    // a product replaced by itself is refused by the database
    QVERIFY_THROWS_EXCEPTION(Exception,
                             TDataProduitsF::RunProductProcedure(QStringLiteral("REPLACEPX"), {102, 102, 0}));
}

void TestDataProduits::replaceKitByProduct()
{
    signIn();
    fx->product(110, QStringLiteral("COMP"), QStringLiteral("Composant"));
    fx->product(111, QStringLiteral("KIT"), QStringLiteral("Menu"), 4);
    fx->product(112, QStringLiteral("PLAT"), QStringLiteral("Plat"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (110, 0, 10, 1)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (112, 0, 10, 1)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (111, 1, 'F', 0)"));
    // One kit uses 2 of product 110. The formula must be there before the delivery line below,
    // whose insertion takes the components out of stock.
    fx->folder.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT) "
                                   "VALUES (111, 1, 1, 110, 2, 1, 0)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, OPDATE, CLIENT, COMPLEMENT, DETAIL) "
                                   "VALUES (500, 1, '2024-03-02', 0, 3, 0)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, LOT, QTE, MQX, PUHT, NOMENCLATURE) "
                       "VALUES (500, 1, 111, 0, 1, 1, 5, 1)"));
    // Checks the starting point: one kit delivered took 1 x 2 components, 10 - 2 = 8. Without it,
    // the 10 expected at the end would prove nothing.
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=110")).toDouble(), 8.0);
    TDataProduitsF::RunProductProcedure(QStringLiteral("REPLACEPX"), {111, 112, 1});
    QCOMPARE(fx->value(QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=500 AND NAUTO=1")).toInt(), 112);
    // The line now holds a plain product, so it no longer refers to a formula.
    QCOMPARE(fx->value(QStringLiteral("SELECT NOMENCLATURE FROM DETAILBL WHERE BL=500 AND NAUTO=1")).toInt(),
             0);
    // Rows whose NL is 2147483647, the largest 32-bit integer, are left out of the count.
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM KITBL WHERE BL=500 AND NL<>2147483647")).toInt(),
             0);
    // The two components come back, 8 + 2 = 10, and the delivery now takes one unit of the new
    // product, 10 - 1 = 9.
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=110")).toDouble(), 10.0);
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=112")).toDouble(), 9.0);
}

void TestDataProduits::fastListSeeksAndEndsOnLast()
{
    signIn();
    // References rise while descriptions fall (R0000 is "Article 299"), so the two orders differ
    // and a list sorted the wrong way shows at the next product.
    for (int i = 0; i < 300; ++i)
        fx->product(1000 + i, QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("Article %1").arg(299 - i));
    data->OpenList();
    QVERIFY(!data->Windowed());
    QVERIFY(data->Produits->RecordCount() < 300); // read on demand
    QVERIFY(data->GoToLastProduct());
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0299"));
    // Few rows are held at the end, so the last product was reached by reading near it and not by
    // fetching all that come before.
    QVERIFY(data->Produits->RecordCount() < 20);
    // The search ignores case and stops at the first reference with this start: R0150 comes before
    // R0151 to R0159.
    QVERIFY(data->Seek(QStringLiteral("REF"), QStringLiteral("r015")));
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0150"));
    // a key that keeps the product found leaves the list as it was read: only the search is sent
    QStringList sent;
    Statements::Watch([&sent](const QString &Sql) { sent << Sql.simplified(); });
    // The result is kept in a variable so that the watcher, which refers to the local list, is
    // removed before a failed check can leave the test.
    const bool kept = data->Seek(QStringLiteral("REF"), QStringLiteral("r0150"));
    Statements::Watch({});
    QVERIFY(kept);
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0150"));
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().contains(QLatin1String("STARTING WITH")), qPrintable(sent.first()));
    // nothing starts with it: the nearest after
    QVERIFY(data->Seek(QStringLiteral("REF"), QStringLiteral("R01500")));
    // As text, R01500 falls between R0150 and R0151.
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0151"));
    // another order keeps the product
    data->SetListOrder(QStringLiteral("D"));
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0151"));
    // R0151 is "Article 148", so the next one by description is 149; by reference it would have
    // been R0152, "Article 147".
    data->Produits->Next();
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Article 149"));
    // a search in the other order lists the products in that order, from the one found
    QVERIFY(data->Seek(QStringLiteral("REF"), QStringLiteral("r0010")));
    // Seeking on a field also makes it the order of the list; SetListOrder() is not needed first.
    QCOMPARE(data->ListOrder(), QStringLiteral("REF"));
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0010"));
    data->Produits->Next();
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("R0011"));
    QVERIFY(data->Seek(QStringLiteral("D"), QStringLiteral("article 2")));
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Article 2"));
    data->Produits->Next();
    // Descriptions sort as text: "Article 20" follows "Article 2", ahead of "Article 3".
    QCOMPARE(data->Produits->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Article 20"));
}

// The customer orders of each product of the list ("Commandes clients" and what is left to
// order), whether the rows read are a few, a screenful or more than one read of the orders takes,
// with or without a grid showing some of them. A grid's rows are read together, and only they:
// the first product asked brings the others the grid shows, not the rest of the rows read.
void TestDataProduits::orderedQuantitiesOfEveryListedProduct_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("shown"); // rows of the grid over the list; 0: none
    QTest::newRow("a few") << 4 << 0;
    QTest::newRow("a screenful") << 25 << 0;
    QTest::newRow("many") << 140 << 0;
    // The grid has more rows than there are products to show, so the number on screen is limited
    // by the list.
    QTest::newRow("a few in a taller grid") << 4 << 20;
    QTest::newRow("many, a grid of 20 rows") << 140 << 20;
}

void TestDataProduits::orderedQuantitiesOfEveryListedProduct()
{
    QFETCH(int, products);
    QFETCH(int, shown);
    signIn();
    fx->folder.exec(
        QStringLiteral("INSERT INTO BCC (CODE, CLIENT, ETAT, RESERVATION) VALUES (77001, 0, 0, 0)"));
    for (int i = 0; i < products; ++i) {
        // With no stock, a minimum of 1000 and no rounding (UC=0), the quantity to order is 1000
        // plus what customers have ordered.
        fx->product(2000 + i, QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("Stock %1").arg(i), 1, QStringLiteral("STOCKMIN=1000, UC=0"));
        // Each product gets its own quantity, i + 1, so an order credited to the wrong product
        // cannot pass unseen.
        fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, MQX, LIV) "
                                       "VALUES (77001, %1, %2, %3, 1, 0)")
                            .arg(i + 1)
                            .arg(2000 + i)
                            .arg(i + 1));
    }
    TDataLink grid;
    QSet<int> read;
    if (shown) {
        // The link plays the part of a grid: it is tied to the list before it opens and states how
        // many rows it shows. With shown at 0 it stays unattached.
        grid.setDataSource(data->dsProduits);
        grid.setBufferCount(shown);
        // Gathers the values bound to the statements that read STOCKS. They are all taken as
        // product codes, so any other value bound there would make the comparison below fail.
        Statements::WatchValues([&read](const QString &Sql, const QVariantList &Values) {
            if (Sql.contains(QLatin1String("FROM STOCKS")))
                for (const QVariant &v : Values)
                    read << v.toInt();
        });
    }
    data->OpenList();
    TDataSet *P = data->Produits;
    if (shown) {
        // The value is not used: reading this field on one row is what starts the read for the
        // rows on screen.
        P->FieldByName(QStringLiteral("CDEClient"))->AsFloat();
        // Stopped before the walk through the whole list, whose later reads would add products
        // that are not on screen.
        Statements::WatchValues({});
        QSet<int> onScreen;
        const TField *code = P->FieldByName(QStringLiteral("CODE"));
        for (int row = grid.FirstRecord(); row < grid.FirstRecord() + grid.RecordCount(); ++row)
            onScreen << P->valueAt(row, code).toInt();
        QCOMPARE(onScreen.size(), qMin(shown, P->RecordCount()));
        // Equal sets: a product shown but not read fails the test, and so does one read but not
        // shown.
        QCOMPARE(read, onScreen);
    }
    int seen = 0;
    for (P->First(); !P->Eof(); P->Next()) {
        const int code = P->FieldByName(QStringLiteral("CODE"))->AsInteger();
        // Products already in the folder have codes below 2000 and no order from this test.
        if (code < 2000)
            continue;
        const double ordered = code - 2000 + 1;
        QCOMPARE(P->FieldByName(QStringLiteral("CDEClient"))->AsFloat(), ordered);
        // For code 2004, the fifth product, 5 are ordered and 1000 + 5 = 1005 are to be ordered.
        QCOMPARE(P->FieldByName(QStringLiteral("ACommander"))->AsFloat(), 1000 + ordered);
        ++seen;
    }
    // Without this count, a list that was empty or cut short would pass, since the checks in the
    // loop would simply not run.
    QCOMPARE(seen, products);
}

QTEST_MAIN(TestDataProduits)
#include "tst_dataproduits.moc"
