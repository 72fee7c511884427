// A kit received on a receipt line broken down into its components: the line's value shared
// by the theoretical prices, components entered and changed, and the last one kept.

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoDataSet.h"
#include "purchasing/documents/TDM_BE.h"
#include "purchasing/documents/KITBE.h"

// Builds receipt 5 with one kit line through kitReceipt, opens its components with OpenKit on the
// current row of DetailsBE, then works on them through Calculer, ConfirmKit and KitLines. Results
// are read back from the KITBE table by SQL, which shows what was written and not just what the
// dataset holds. ConfirmKit returns an outcome: unchanged, written, or a question whose text the
// caller must send back as agreed.
class TestKitBreakdown : public QObject
{
    Q_OBJECT
private slots:
    void valueShared_data();
    void valueShared();
    void componentsEntered();
};

namespace
{
// Receipt 5 with a kit line (product 20) of the given unit price, components 10 (1 at 100)
// and 13 (2 at 50); the frame on that line.
void kitReceipt(BEFixture &fx, TDM_BE &Data, double Puht)
{
    fx.product(13, QStringLiteral("THE"), QStringLiteral("Thé vert"));
    fx.product(20, QStringLiteral("KIT"), QStringLiteral("Coffret"), 4);
    fx.savedDocument(5, 1, 0);
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, MPRIX, PUHT, REMISE) VALUES "
                       "(5, 1, 20, 1, 1, 1, %1, 0)")
            .arg(Puht));
    fx.folder.exec(
        QStringLiteral("INSERT INTO KITBE (BE, NAUTO, NL, PRODUIT, QTE, PRIX) VALUES (5, 1, 1, 10, 1, 100)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO KITBE (BE, NAUTO, NL, PRODUIT, QTE, PRIX) VALUES (5, 1, 2, 13, 2, 50)"));
    Data.Produits->Open();
    Data.OpenDocuments(0);
    // OpenDetailsBE is given no receipt number, so receipt 5 is made current first; the kit line
    // is located last because OpenKit works from the current row.
    QVERIFY(Data.BE->Locate(QStringLiteral("CODE"), 5));
    Data.OpenDetailsBE();
    QVERIFY(Data.DetailsBE->Locate(QStringLiteral("NAUTO"), 1));
}
} // namespace

void TestKitBreakdown::valueShared_data()
{
    QTest::addColumn<double>("puht");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    // The components are worth 1 x 100 + 2 x 50 = 200 in theory, so a line of 300 multiplies each
    // price by 1.5, giving 150 and 75; 1 x 150 + 2 x 75 makes 300 again.
    QTest::newRow("300 shared 150 and 75") << 300.0 << 150.0 << 75.0;
    QTest::newRow("a line of value 0") << 0.0 << 0.0 << 0.0;
}

void TestKitBreakdown::valueShared()
{
    QFETCH(double, puht);
    QFETCH(double, a);
    QFETCH(double, b);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    kitReceipt(fx, Data, puht);
    TKitBEData Kit;
    Kit.OpenKit(Data.DetailsBE);
    QCOMPARE(Kit.kitBE->RecordCount(), 3); // two components and the insert line
    Kit.Calculer();
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=5 AND PRODUIT=10")).toDouble(), a);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=5 AND PRODUIT=13")).toDouble(), b);
}

void TestKitBreakdown::componentsEntered()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    kitReceipt(fx, Data, 300);
    TKitBEData Kit;
    Kit.OpenKit(Data.DetailsBE);
    // the same quantity and price again writes nothing
    QVERIFY(Kit.kitBE->Locate(QStringLiteral("PRODUIT"), 10));
    // With false the call changes the row just located, here product 10, and the product argument
    // stays 0.
    QCOMPARE(Kit.ConfirmKit(false, 0, 0, 1, 100).What, TLineOutcome::Unchanged);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=5")).toInt(), 2);
    QCOMPARE(Kit.ConfirmKit(false, 0, 0, 3, 100).What, TLineOutcome::Written);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM KITBE WHERE BE=5 AND PRODUIT=10")).toDouble(), 3.0);
    // a service is no component; a product already there is updated only on Oui
    try {
        Kit.ConfirmKit(true, 12, 0, 1, 5);
        QFAIL("a service became a component");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Option non implémenté\rImpossible d'insérer"));
    }
    const TLineOutcome asked = Kit.ConfirmKit(true, 13, 1, 4, 50);
    QCOMPARE(asked.What, TLineOutcome::Ask);
    QCOMPARE(asked.Text, TKitBEData::UpdateQuestion);
    // The question alone changes nothing: the quantity is still 2 until the same call is repeated
    // with the question's text in Agreed.
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM KITBE WHERE BE=5 AND PRODUIT=13")).toDouble(), 2.0);
    TLineAnswers yes;
    yes.Agreed << asked.Text;
    QCOMPARE(Kit.ConfirmKit(true, 13, 1, 4, 50, yes).What, TLineOutcome::Written);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM KITBE WHERE BE=5 AND PRODUIT=13")).toDouble(), 4.0);
    QCOMPARE(Kit.ConfirmKit(true, 11, 1, 1, 20).What, TLineOutcome::Written);
    // The fixture's components are numbered 1 and 2; neither the refused service nor the update of
    // product 13 used up a number, so the new component gets 3.
    QCOMPARE(fx.value(QStringLiteral("SELECT NL FROM KITBE WHERE BE=5 AND PRODUIT=11")).toInt(), 3);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTEBE FROM KITBE WHERE BE=5 AND PRODUIT=11")).toDouble(), 1.0);
    // components go, the last one stays
    for (int product : {11, 13}) {
        // RemoveLine takes no argument and acts on the current row, so each component is located
        // first. Removing 11 and 13 leaves product 10 alone for the refusal below.
        QVERIFY(Kit.kitBE->Locate(QStringLiteral("PRODUIT"), product));
        Kit.KitLines.RemoveLine();
    }
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=5")).toInt(), 1);
    QVERIFY(Kit.kitBE->Locate(QStringLiteral("PRODUIT"), 10));
    try {
        Kit.KitLines.RemoveLine();
        QFAIL("the last component was deleted");
    } catch (const Exception &e) {
        QVERIFY(e.Message.startsWith(QStringLiteral("Impossible de supprimer cette ligne.")));
    }
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=5")).toInt(), 1);
}

QTEST_MAIN(TestKitBreakdown)
#include "tst_kit_breakdown.moc"
