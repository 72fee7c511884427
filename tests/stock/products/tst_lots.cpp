// The lot dialog as the documents use it: which lots each kind offers, the creation of a lot
// (its key as saved, its values kept when the save fails) and the lots the database keeps.
// (The type-ahead and a lot created by keys through the main window:
// operator.tst_product_windows.)

#include "components/RxToolEdit.h"
#include "core/session/OptionNames.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include <QLabel>
#include "stock/products/Lots.h"
#include "tests/stock/StockFixture.h"

#include "core/datamodule/TDataG.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

// Drives the lot dialog directly, without the main window, over one product that has a lot of each
// nature 0, 1 and 2. OpenLots() fills the list for a product and a kind of document, NouveauLot()
// turns to the entry page, and OKClick() either chooses the current lot or saves the typed one.
// The outcome is read from result() (0 still open, 1 chosen, 2 cancelled) and the chosen lot's key
// from Tag. Each test function and data row gets its own fixture from init(), so rows changed by
// one test do not reach the next.
class TestLots : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kindsOfLots_data();
    void kindsOfLots();
    void availableOnly();
    void namesOfColourAndSize();
    void choosingNeedsALot();
    void newLotIsChosenWithItsSavedKey();
    void failedSaveKeepsTypedValues();
    void numberRequired();
    void commissionLotsAreCreatedAsCommission();
    void usedLotsStay_data();
    void usedLotsStay();

private:
    std::unique_ptr<StockFixture> f;
    QStringList numbers(TFLots &d);
};

void TestLots::init()
{
    f = std::make_unique<StockFixture>();
    QVERIFY(f->sign.folder.isValid());
    QVERIFY(
        f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (10, 'VIN', 'Vin rouge', 1, 1)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 5, 'AB-12', 0)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 6, 'CD-1', 1)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 7, 'EF-3', 2)"));
    // The lot options are global and outlive both dialog and fixture; failedSaveKeepsTypedValues()
    // turns two of them on, and they must be off again for the next test.
    OptLot = {};
}

void TestLots::cleanup()
{
    f.reset();
}

// Walks the dialog's own data set, so the current lot is lost: a test that needs a given lot must
// locate it afterwards. Rows with an empty number are dropped and do not show in the comparisons.
QStringList TestLots::numbers(TFLots &d)
{
    QStringList out;
    for (d.Lots->First(); !d.Lots->Eof(); d.Lots->Next())
        out << d.Lots->FieldByName("NUMERO")->AsString();
    out.removeAll(QString());
    return out;
}

void TestLots::kindsOfLots_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lots");
    QTest::addColumn<bool>("resaleRadio");
    QTest::addColumn<bool>("productionRadio");
    // The kind is not the nature of the lots: -2 offers natures 0 and 2, 0 only nature 0, 1
    // natures 0 and 1, 2 only nature 2, and -1 all three. The two radio columns tell which natures
    // a new lot may be given by hand.
    QTest::newRow("orders -2") << -2 << QStringList{"AB-12", "EF-3"} << true << false;
    QTest::newRow("till 0") << 0 << QStringList{"AB-12"} << false << false;
    QTest::newRow("recipes 1") << 1 << QStringList{"AB-12", "CD-1"} << true << true;
    QTest::newRow("commission 2") << 2 << QStringList{"EF-3"} << false << false;
    QTest::newRow("card -1") << -1 << QStringList{"AB-12", "CD-1", "EF-3"} << true << true;
}

void TestLots::kindsOfLots()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lots);
    QFETCH(bool, resaleRadio);
    QFETCH(bool, productionRadio);
    TFLots d;
    d.OpenLots(10, kind);
    QCOMPARE(numbers(d), lots);
    // isHidden() reads the button's own flag, so it works although the dialog is not shown here;
    // isVisible() would be false for both buttons.
    QCOMPARE(!d.rbNature0->isHidden(), resaleRadio);
    QCOMPARE(!d.rbNature1->isHidden(), productionRadio);
    QCOMPARE(d.PageIndex(), 1);
}

void TestLots::availableOnly()
{
    QVERIFY(f->exec("UPDATE LOTS SET STOCK=4 WHERE PRODUIT=10 AND LOT=5"));
    // A negative stock counts as available: the filter keeps CD-1 at -2 and drops only EF-3, which
    // was given no stock.
    QVERIFY(f->exec("UPDATE LOTS SET STOCK=-2 WHERE PRODUIT=10 AND LOT=6"));
    TFLots d;
    d.OpenLots(10, -1);
    d.cbDisponibles->setChecked(true); // reopens with the same product and kind
    // The outer parentheses keep the commas of the braced list from being read by the preprocessor
    // as further macro arguments.
    QCOMPARE(numbers(d), (QStringList{"AB-12", "CD-1"}));
    d.cbDisponibles->setChecked(false);
    QCOMPARE(numbers(d), (QStringList{"AB-12", "CD-1", "EF-3"}));
}

void TestLots::namesOfColourAndSize()
{
    QVERIFY(f->exec("INSERT INTO COULEURS (CODE, COULEUR) VALUES (1, 'Rouge')"));
    QVERIFY(f->exec("INSERT INTO TAILLE (CODE, LIBELLE) VALUES (2, 'Grande')"));
    QVERIFY(f->exec("UPDATE LOTS SET COULEUR=1, TAILLE=2, STOCK=7, EXTERIEUR=2 WHERE PRODUIT=10 AND LOT=5"));
    TFLots d;
    d.OpenLots(10, -1);
    QVERIFY(d.Lots->Locate("LOT", 5));
    QCOMPARE(d.Lots->FieldByName("_Couleur")->AsString(), QStringLiteral("Rouge"));
    QCOMPARE(d.Lots->FieldByName("_Taille")->AsString(), QStringLiteral("Grande"));
    // What is available is the stock less EXTERIEUR: 7 - 2 = 5.
    QCOMPARE(d.Lots->FieldByName("Disponible")->AsFloat(), 5.0);
}

void TestLots::choosingNeedsALot()
{
    TFLots d;
    d.OpenLots(10, 2);
    // Kind 2 offers lot 7 alone, so deleting it and opening again gives an empty list.
    QVERIFY(f->exec("DELETE FROM LOTS WHERE LOT=7"));
    d.OpenLots(10, 2);
    QVERIFY(d.Lots->IsEmpty());
    try {
        d.OKClick();
        QFAIL("chosen without a lot");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Aucun lot n'est sélectionné."));
    }
    // The refusal leaves the dialog open, with no result set.
    QCOMPARE(d.result(), 0);
}

void TestLots::newLotIsChosenWithItsSavedKey()
{
    TFLots d;
    d.OpenLots(10, 1);
    // Another workstation takes key 1, the key a new lot starts with, after the list was read.
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 1, 'AUTRE', 0)"));
    d.NouveauLot();
    QCOMPARE(d.PageIndex(), 0);
    QCOMPARE(d.LotCaption->text(), QStringLiteral("Nouveau lot"));
    d.eNumero->setText("L-2024");
    d.rbNature1->setChecked(true);
    d.OKClick();
    QCOMPARE(d.result(), 1);
    // Key 1 now belongs to 'AUTRE', so the save must have moved to another key, and Tag must carry
    // that one. Reading the row back through Tag proves that the caller is handed the key actually
    // stored, not the one first proposed.
    QVERIFY(d.Tag != 1);
    QVERIFY(d.Tag != 0);
    QCOMPARE(f->value(QStringLiteral("SELECT NUMERO || '/' || NATURE FROM LOTS WHERE PRODUIT=10 AND LOT=%1")
                          .arg(d.Tag))
                 .toString(),
             QStringLiteral("L-2024/1"));
}

void TestLots::failedSaveKeepsTypedValues()
{
    OptLot[LotField::Extension] = OptLot[LotField::ManufactureDate] = true;
    TFLots d;
    d.OpenLots(10, -1);
    d.show();
    d.NouveauLot();
    d.eNumero->setText("ab-12"); // the number of lot 5 in another case: refused by the database
    d.eExtension->setText("");
    d.eFabrication->setDate(QDate(2024, 3, 1));
    d.rbNature1->setChecked(true);
    d.OKClick();
    QCOMPARE(d.result(), 0);
    QCOMPARE(d.PageIndex(), 0);
    // After the refusal the record must still be in insertion: the second OKClick() saves this
    // same record, without another NouveauLot().
    QCOMPARE(d.Lots->State(), dsInsert);
    QCOMPARE(d.eNumero->text(), QStringLiteral("ab-12"));
    QCOMPARE(d.eFabrication->Date(), QDate(2024, 3, 1));
    QVERIFY(d.rbNature1->isChecked());
    QCOMPARE(f->questions.size(), 1); // the refusal was shown
    QCOMPARE(f->count("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=10"), 4);
    // Corrected, the same lot saves.
    d.eExtension->setText("A7");
    d.OKClick();
    QCOMPARE(d.result(), 1);
    QCOMPARE(f->value(QStringLiteral("SELECT EXTENSION FROM LOTS WHERE PRODUIT=10 AND LOT=%1").arg(d.Tag))
                 .toString(),
             QStringLiteral("A7"));
}

void TestLots::numberRequired()
{
    TFLots d;
    d.OpenLots(10, -1);
    d.NouveauLot();
    d.eNumero->setText("   ");
    // Blanks count as no number. This check raises an exception, whereas the database's refusal in
    // failedSaveKeepsTypedValues() is shown as a message and OKClick() returns normally.
    QVERIFY_THROWS_EXCEPTION(Exception, d.OKClick());
    QCOMPARE(d.Lots->State(), dsInsert);
    // Cancelling works in two steps: the first drops the entry and goes back to the list, where
    // the OK button selects again, and the second closes the dialog with result 2.
    d.AnnulerClick();
    QCOMPARE(d.PageIndex(), 1);
    QCOMPARE(d.OK->Caption(), QStringLiteral("Sélectionner ce lot"));
    d.AnnulerClick();
    QCOMPARE(d.result(), 2);
}

void TestLots::commissionLotsAreCreatedAsCommission()
{
    TFLots d;
    d.OpenLots(10, 2);
    d.NouveauLot();
    d.eNumero->setText("C-9");
    d.OKClick();
    QCOMPARE(d.result(), 1);
    // Both nature buttons are hidden for kind 2, so the nature must come from the kind itself.
    // count() is used here to read the NATURE value, not a number of rows.
    QCOMPARE(f->count(QStringLiteral("SELECT NATURE FROM LOTS WHERE PRODUIT=10 AND LOT=%1").arg(d.Tag)), 2);
}

void TestLots::usedLotsStay_data()
{
    QTest::addColumn<QString>("use");
    // Both uses name lot 5 of product 10, one as a component in a recipe of product 11 and the
    // other as consumed by a production. The empty text of the last row means that nothing uses
    // the lot, so its deletion must go through.
    QTest::newRow("recipe component") << "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, LOT) "
                                         "VALUES (11, 1, 1, 10, 1, 5)";
    QTest::newRow("production consumption") << "INSERT INTO KITFAB (FABRICATION, NL, PRODUIT, LOT, QTE) "
                                               "VALUES (77, 1, 10, 5, 1)";
    QTest::newRow("unused") << QString();
}

void TestLots::usedLotsStay()
{
    QFETCH(QString, use);
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (11, 'KIT', 'Coffret', 4)"));
    if (!use.isEmpty())
        QVERIFY(f->exec(use));
    TFLots d;
    d.OpenLots(10, -1);
    QVERIFY(d.Lots->Locate("LOT", 5));
    bool refused = false;
    try {
        d.SupprimerLot();
    } catch (const Exception &e) {
        refused = true;
        QCOMPARE(e.Message, QStringLiteral("Impossible de supprimer ce lot."));
    }
    // The confirmation is asked even for a lot in use; the refusal comes after it.
    QCOMPARE(f->questions.first(),
             QStringLiteral("Êtes vous sûr de vouloir supprimer ce lot de la liste des lots"));
    QCOMPARE(refused, !use.isEmpty());
    // The table and the open list must agree: a refused lot is still in both, a deleted one is
    // gone from both.
    QCOMPARE(f->count("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=10 AND LOT=5"), use.isEmpty() ? 0 : 1);
    QCOMPARE(d.Lots->Locate("LOT", 5), !use.isEmpty());
}

QTEST_MAIN(TestLots)
#include "tst_lots.moc"
