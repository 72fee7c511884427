// The kit composition of a document line ("Nomenclature"): the recipe a delivered invoice's kit
// line needs of the operator. Typing a composition by keys and taking its components away are driven
// through the whole program in the operator tests.

#include "DocumentFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "sales/documents/BL_Data.h"

#include <QtTest>

namespace
{

// Kit 40 with recipes 1 (2 x CAF-01, 1 x SUC-02) and 2 (3 x THE-03); invoice 800 (Nature) of C002 with
// line 1 the kit (recipe 1) and line 2 plain CAF-01.
void AddKitInvoice(DocumentFixture &f, int Nature = 7)
{
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (40, 'KIT-01', 'Coffret café', 4, 19, 0, 1, 0, 1, 1)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (31, 'SRV-01', 'Installation', 0, 19, 0, 1, 0, 1, 1)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (40, 1, 'Classique')"));
    f.folder.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (40, 2, 'Thé')"));
    // Each string fills PC, FORMULE, NL, PRODUIT and QTE in that order: "40, 1, 2, 22, 1" is the
    // second component of recipe 1, one unit of product 22.
    for (const char *row : {"40, 1, 1, 21, 2", "40, 1, 2, 22, 1", "40, 2, 1, 23, 3"})
        f.folder.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1)")
                          .arg(QString::fromLatin1(row)));
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (800, 1, 10, %1, 11, 1, '%2')")
            .arg(Nature)
            .arg(WorkingDate().toString(Qt::ISODate)));
    // The kit line already names recipe 1 in NOMENCLATURE, so a delivery with recipe 2 shows that
    // the operator's answer counts and not the invoice's value.
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, NOMENCLATURE, QTE, MQX, PUHT, MPRIX, "
                       "TVA) VALUES (800, 1, 1, 40, 1, 2, 1, 100, 1, 19)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                       "VALUES (800, 2, 2, 21, 1, 1, 10, 1, 19)"));
}

// The stored components of one kit line as "product:quantity", in NL order and joined by spaces:
// recipe 1 reads "21:2 22:1". Rows holding 2147483647 as NL or PRODUIT are left out, and a line
// without components gives an empty string.
QString Composition(DocumentFixture &f, int Bl, int Nauto)
{
    QStringList out;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT PRODUIT, QTE FROM KITBL WHERE BL=? AND NAUTO=? AND NL<>2147483647 "
                             "AND PRODUIT<>2147483647 ORDER BY NL"));
    q.addBindValue(Bl);
    q.addBindValue(Nauto);
    q.exec();
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private slots:
    void deliveringAKitAsksItsRecipe_data();
    void deliveringAKitAsksItsRecipe();
};

// One kit is delivered in each row, so the expected quantities are the recipe's own. In the last
// row the composition is not compared, because no kit line exists to read it from.
void TestKit::deliveringAKitAsksItsRecipe_data()
{
    QTest::addColumn<QVariant>("recipe"); // the operator's choice, null: none given
    QTest::addColumn<QString>("delivered");
    QTest::newRow("recipe 2 chosen") << QVariant(2) << "23:3";
    QTest::newRow("recipe 1 chosen") << QVariant(1) << "21:2 22:1";
    QTest::newRow("no recipe: nothing delivered") << QVariant() << "";
}

void TestKit::deliveringAKitAsksItsRecipe()
{
    QFETCH(QVariant, recipe);
    QFETCH(QString, delivered);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddKitInvoice(f, 9);
    // The receiving note is for customer 11, as invoice 800 is. Its header is posted before the
    // lines are opened, so that they have a stored document to belong to.
    TBLDM bl;
    bl.BL->Open();
    bl.BL->Append();
    bl.BL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(11);
    bl.BL->FieldByName(QStringLiteral("DETAIL"))->setAsInteger(0);
    bl.BL->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    bl.PostBL(1);
    bl.OpenDetails();
    // The first number picks the invoice line, 1 the kit and 2 the plain product; the answers
    // start out empty.
    QList<TSalesDocumentData::TTakenLine> taken{{1, 1, 0, {}}, {2, 1, 0, {}}};
    // The kit's recipe is asked, the plain line asks nothing.
    const std::optional<TLineOutcome> asked = bl.DeliveryQuestion(800, taken[0]);
    // The optional is checked first because the next lines dereference it; QVERIFY leaves the test
    // if it is empty.
    QVERIFY(asked);
    QCOMPARE(int(asked->Asked), int(TLineOutcome::Formula));
    QCOMPARE(asked->Product, 40);
    QVERIFY(!bl.DeliveryQuestion(800, taken[1]));
    if (!recipe.isNull()) {
        taken[0].Answers.Formula = recipe.toInt();
        // Once the recipe is recorded in the line's answers, the same question is no longer asked.
        QVERIFY(!bl.DeliveryQuestion(800, taken[0]));
    }
    // The kit and the plain line together: a kit without its recipe takes neither.
    QString refused;
    try {
        bl.DeliverInvoiceLines(800, taken, false);
    } catch (const Exception &e) {
        refused = e.Message;
    }
    // The whole message is compared, so a refusal for another reason fails the test as well.
    QCOMPARE(refused, recipe.isNull() ? QStringLiteral("La formule du kit doit être choisie.") : QString());
    const int key = bl.DocumentKey().toInt();
    // The new line's number is read back from the table; it is null after a refusal and is then
    // not used.
    const QVariant line =
        f.value(QStringLiteral("SELECT NAUTO FROM DETAILBL WHERE BL=? AND PRODUIT=40"), {key});
    // Both taken lines or neither. With recipe 1, product 21 is also a component, yet the count
    // stays 2: components are stored in KITBL, not as document lines.
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=? AND PRODUIT IN (21, 40)"), {key})
            .toInt(),
        recipe.isNull() ? 0 : 2);
    if (!recipe.isNull()) {
        QCOMPARE(f.value(QStringLiteral("SELECT NOMENCLATURE FROM DETAILBL WHERE BL=? AND PRODUIT=40"), {key})
                     .toInt(),
                 recipe.toInt());
        QCOMPARE(Composition(f, key, line.toInt()), delivered);
    }
}

QTEST_MAIN(TestKit)
#include "tst_kit.moc"
