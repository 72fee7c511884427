// The supplier-order frame on a real folder: numbering and keys, the line entry with prices
// typed with or without taxes, the order's states, the whole-order deletion and the
// automatic creation, with what the database computed read back.

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/documents/BCF_Data.h"

// Runs the supplier-order module against a real database folder and reads the results back with
// SQL, so triggers and computed columns are tested along with the code. A test builds a BEFixture,
// prepares rows, signs in, and then creates the TDM_BCF whose datasets it drives. newOrder leaves
// an unsaved header, which PostBCF or ConfirmBC later stores. ConfirmBC takes the typed values
// from entry() and the product from the current row of Produits, and reports through a
// TLineOutcome instead of opening a dialog.
class TestBCFData : public QObject
{
    Q_OBJECT
private slots:
    void numberingPerYear();
    void firstKeys_data();
    void firstKeys();
    void linePrices_data();
    void linePrices();
    void lineRefusals_data();
    void lineRefusals();
    void unchangedLineWritesNothing();
    void states_data();
    void states();
    void wholeOrderDeletion();
    void automaticCreation();
};

namespace
{
// A new order of supplier 50 dated today, lines open.
void newOrder(TDM_BCF &Data)
{
    // numberingPerYear calls this several times on one TDM_BCF, so the product list is opened the
    // first time and kept afterwards.
    if (!Data.Produits->Active())
        Data.Produits->Open();
    Data.OpenOrders();
    // The header stays in insert state when this function returns; nothing is stored until PostBCF
    // or ConfirmBC saves it.
    Data.BC->Append();
    // A null QTime with a valid date gives midnight, so the order carries the plain working day.
    Data.BC->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime()));
    Data.BC->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(50);
    Data.OpenDetails(0);
}
TBCFLineEntry entry(double qte, double prix, double remise = 0, bool ttc = false)
{
    TBCFLineEntry e;
    e.Qte = qte;
    e.Prix = prix;
    e.Remise = remise;
    e.TTC = ttc;
    // Marks the entry row as holding a product search. With true, ConfirmBC on the insert line
    // treats the row as empty and writes nothing.
    e.SearchEmpty = false;
    return e;
}
} // namespace

void TestBCFData::numberingPerYear()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BCF Data;
    QCOMPARE(Data.NextBCF(), 1);
    // Number 9 belongs to the previous year. If the year were ignored, the next number would be 10
    // instead of 1.
    fx.folder.exec(
        QStringLiteral("INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (5, 9, 50, '%1-01-03')")
            .arg(CurrentYear - 1));
    QCOMPARE(Data.NextBCF(), 1); // numbers restart each fiscal year
    newOrder(Data);
    // 0 asks for the next free number, while a positive value such as 14 below is kept as typed.
    Data.PostBCF(0);
    QCOMPARE(Data.BC->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
    QCOMPARE(Data.BC->FieldByName(QStringLiteral("UID"))->AsInteger(), UserCode);
    QVERIFY(!Data.BC->FieldByName(QStringLiteral("DT"))->IsNull());
    QCOMPARE(Data.NextBCF(), 2);
    newOrder(Data);
    Data.PostBCF(14);
    QCOMPARE(Data.BC->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 14);
    // Numbering continues from the highest number of the year: after 1 and 14 comes 15, and the
    // gap from 2 to 13 is not filled.
    QCOMPARE(Data.NextBCF(), 15);

    // the supplier is required
    newOrder(Data);
    Data.BC->FieldByName(QStringLiteral("FOURNISSEUR"))->Clear();
    // QFAIL records the failure and returns from the test. It throws nothing, so the catch below
    // sees only what PostBCF raises.
    try {
        Data.PostBCF(0);
        QFAIL("an order without supplier was saved");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("La saisie du fournisseur est obligatoire"));
    }
}

void TestBCFData::firstKeys_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("next");
    // Keys start one above the smallest 32-bit integer and climb from there, so they are negative
    // for a long time.
    QTest::newRow("first order ever") << QString() << -2147483647;
    QTest::newRow("counts up from the first") << QStringLiteral("-2147483647") << -2147483646;
    // The next key is the highest plus one, except that -1, 0 and 1 are never handed out: -2, -1
    // and 0 would lead to them, and all three jump to 2.
    QTest::newRow("-1 is kept") << QStringLiteral("-2") << 2;
    QTest::newRow("0 is kept") << QStringLiteral("-1") << 2;
    QTest::newRow("1 is kept") << QStringLiteral("0") << 2;
    QTest::newRow("above") << QStringLiteral("40") << 41;
}

void TestBCFData::firstKeys()
{
    QFETCH(QString, existing);
    QFETCH(int, next);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    // An empty value stands for a table without orders, so no row is inserted.
    if (!existing.isEmpty())
        fx.folder.exec(
            QStringLiteral("INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (%1, 1, 50, "
                           "'2020-01-01')")
                .arg(existing));
    QCOMPARE(TDM_BCF::NextCode(), next);
}

void TestBCFData::linePrices_data()
{
    QTest::addColumn<bool>("ttc");
    QTest::addColumn<int>("discountKind");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("puht");
    QTest::addColumn<double>("remise");
    QTest::newRow("without taxes") << false << 0 << 100.0 << 5.0 << 100.0 << 5.0;
    // Prices are stored without taxes: 119 / 1.19 = 100. A percentage discount is the same with or
    // without taxes, so 5 stays 5.
    QTest::newRow("with taxes, percentage") << true << 0 << 119.0 << 5.0 << 100.0 << 5.0;
    // A discount given as an amount includes taxes like the price, so it is converted too: 11.9 /
    // 1.19 = 10. In the next row nothing is typed with taxes and both values are stored unchanged.
    QTest::newRow("with taxes, amount") << true << 1 << 119.0 << 11.9 << 100.0 << 10.0;
    QTest::newRow("without taxes, amount") << false << 1 << 50.0 << 11.9 << 50.0 << 11.9;
}

void TestBCFData::linePrices()
{
    QFETCH(bool, ttc);
    QFETCH(int, discountKind);
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(double, puht);
    QFETCH(double, remise);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    // TREMISE decides how the discount is read, 0 as a percentage and 1 as an amount. It is set
    // before the product list is opened so that the list carries it.
    fx.folder.exec(QStringLiteral("UPDATE PRODUITS SET TREMISE=%1 WHERE CODE=10").arg(discountKind));
    fx.signInDirectly(1);
    TDM_BCF Data;
    newOrder(Data);
    // The entry holds no product: ConfirmBC uses the row Produits stands on, so this Locate
    // chooses what is ordered.
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    // No PostBCF comes first. ConfirmBC stores the pending header itself, which is why the order
    // has a CODE to query by afterwards.
    QCOMPARE(Data.ConfirmBC(entry(3, price, discount, ttc)).What, TLineOutcome::Written);
    const QString code = Data.BC->FieldByName(QStringLiteral("CODE"))->AsString();
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBCF WHERE BC=%1").arg(code)).toDouble(), puht);
    QCOMPARE(fx.value(QStringLiteral("SELECT REMISE FROM DETAILSBCF WHERE BC=%1").arg(code)).toDouble(),
             remise);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBCF WHERE BC=%1").arg(code)).toDouble(), 3.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT NAUTO FROM DETAILSBCF WHERE BC=%1").arg(code)).toInt(), 1);
    // the totals come back from the database
    QVERIFY(Data.BC->FieldByName(QStringLiteral("MHT"))->AsFloat() > 0);
    // back on the insert line
    QVERIFY(Data.IsPlaceholderLine());
}

void TestBCFData::lineRefusals_data()
{
    QTest::addColumn<double>("qte");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("answer"); // to the zero-price question: 1 Oui, 0 Non, -1 not asked
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("refusal");
    // Refused without any text, unlike the negative price, which has a message for the operator.
    QTest::newRow("quantity 0") << 0.0 << 10.0 << -1 << false << QString();
    QTest::newRow("zero price, Non") << 2.0 << 0.0 << 0 << false << QString();
    QTest::newRow("zero price, Oui") << 2.0 << 0.0 << 1 << true << QString();
    QTest::newRow("negative price") << 2.0 << -1.0 << -1 << false
                                    << QStringLiteral("Prix négatif.\rImpossible de continuer");
}

void TestBCFData::lineRefusals()
{
    QFETCH(double, qte);
    QFETCH(double, price);
    QFETCH(int, answer);
    QFETCH(bool, written);
    QFETCH(QString, refusal);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BCF Data;
    newOrder(Data);
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    TBCFLineEntry e = entry(qte, price);
    TLineOutcome o = Data.ConfirmBC(e);
    // The first call stops at Ask exactly when the row expects a question; nothing has been
    // written for the line at that point.
    QCOMPARE(o.What == TLineOutcome::Ask, answer >= 0);
    if (answer >= 0) {
        QCOMPARE(o.Asked, TLineOutcome::ZeroPrice);
        // The answer travels back inside the same entry, and the second call runs the checks again
        // with it. The caller does the asking, so fx.asked has to stay empty.
        e.Answers.ZeroPrice = answer == 1;
        o = Data.ConfirmBC(e);
    }
    QCOMPARE(o.What, written ? TLineOutcome::Written : TLineOutcome::Refused);
    QCOMPARE(o.Text, refusal);
    // Every refusal of an order's line sends the operator back to the price.
    QCOMPARE(o.Focus, written ? TLineField::None : TLineField::Price);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE PRODUIT=10")).toInt(),
             written ? 1 : 0);
    QVERIFY(fx.asked.isEmpty());
}

void TestBCFData::unchangedLineWritesNothing()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BCF Data;
    newOrder(Data);
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    QCOMPARE(Data.ConfirmBC(entry(4, 119, 5, true)).What, TLineOutcome::Written);
    // After a write the cursor is on the insert line. First() moves to the stored line, so the
    // next calls compare with it instead of adding another.
    Data.DBCF->First();
    QVERIFY(!Data.IsPlaceholderLine());
    // the same values shown with taxes again
    QCOMPARE(Data.ConfirmBC(entry(4, 119, 5, true)).What, TLineOutcome::Unchanged);
    // Only the quantity differs, 4 against 6. The line is updated in place: the count below stays
    // at 1.
    QCOMPARE(Data.ConfirmBC(entry(6, 119, 5, true)).What, TLineOutcome::Written);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBCF WHERE PRODUIT=10")).toDouble(), 6.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE PRODUIT=10")).toInt(), 1);
    // the product already on the order proposes its line
    const TPurchaseFrame::TPriceSuggestion s = Data.SuggestPrice(10, 0, true, false);
    // The line stores 100 without taxes, and the suggestion gives it back as 119, the price as it
    // was typed.
    QVERIFY(s.OnDocument);
    QCOMPARE(s.Qte, 6.0);
    QCOMPARE(s.Prix, 119.0);
    // empty searches on the insert line: nothing to write
    Data.DBCF->Last();
    // Quantity and price are valid here, so SearchEmpty alone accounts for the Unchanged result.
    TBCFLineEntry empty = entry(1, 1);
    empty.SearchEmpty = true;
    QCOMPARE(Data.ConfirmBC(empty).What, TLineOutcome::Unchanged);
}

void TestBCFData::states_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The codes are those of the CANCELED column: 0 open, 1 cancelled, 2 delivered. Toggling leads
    // to 1 from either of the other two, and from 1 back to 0.
    QTest::newRow("open -> cancelled") << 0 << 1;
    QTest::newRow("cancelled -> open") << 1 << 0;
    QTest::newRow("delivered -> cancelled") << 2 << 1;
}

void TestBCFData::states()
{
    QFETCH(int, from);
    QFETCH(int, to);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedOrder(3, 1, from);
    TDM_BCF Data;
    Data.OpenOrders();
    QVERIFY(Data.BC->Locate(QStringLiteral("CODE"), 3));
    // The database is read right after this call with no Post in between, so the toggle has to
    // store the new state itself.
    Data.ToggleCanceled();
    QCOMPARE(fx.value(QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=3")).toInt(), to);
    QCOMPARE(Data.BC->FieldByName(QStringLiteral("eEtat"))->AsString(),
             to == 1 ? QStringLiteral("Annulée") : QString());
}

void TestBCFData::wholeOrderDeletion()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedOrder(3, 1);
    fx.savedOrder(4, 2);
    for (int bc : {3, 4})
        for (int nl : {1, 2})
            fx.folder.exec(
                QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES "
                               "(%1, %2, 10, 5, 1, 2)")
                    .arg(bc)
                    .arg(nl));
    // order 4 was delivered in part by a receipt
    fx.savedDocument(9, 1, 0);
    fx.folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, NBC, BC) "
                                  "VALUES (9, 1, 10, 2, 1, 2, 4, 1)"));
    QCOMPARE(fx.value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=4 AND NAUTO=1")).toDouble(),
             2.0);
    TDM_BCF Data;
    Data.OpenOrders();
    QVERIFY(Data.BC->Locate(QStringLiteral("CODE"), 4));
    try {
        Data.DeleteLines();
        QFAIL("a delivered order lost its lines");
    } catch (const Exception &e) {
        QVERIFY(e.Message.startsWith(
            QStringLiteral("Cette commande a fait l'objet d'une livraison complète ou partielle")));
    }
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=4")).toInt(), 2);
    QVERIFY(Data.BC->Locate(QStringLiteral("CODE"), 3));
    Data.DeleteLines();
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=3")).toInt(), 0);
    // the insert line is spared
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE PRODUIT=2147483647")).toInt(), 1);
}

void TestBCFData::automaticCreation()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    // The stock is 0 and the minimum 10. The order is rounded up to whole units of 6, so 10
    // becomes 2 x 6 = 12, the quantity expected below.
    fx.folder.exec(QStringLiteral("UPDATE PRODUITS SET STOCKMIN=10, UC=6, FAMILLE=7 WHERE CODE=10"));
    // The supplier link and the supplier's price are both set up: the created line has to carry
    // this 4.5 as its PUHT.
    fx.folder.exec(QStringLiteral("INSERT INTO FOURPRODUITS (PRODUIT, FOURNISSEUR) VALUES (10, 50)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) VALUES (10, 50, 4.5)"));
    TDM_BCF Data;
    newOrder(Data);
    // Counted beforehand because the table may already hold events; the checks below look at the
    // difference.
    const int events = fx.value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt();
    Data.CreateAutomatically(7, 50);
    const QString code = Data.BC->FieldByName(QStringLiteral("CODE"))->AsString();
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=%1").arg(code)).toInt(), 1);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBCF WHERE BC=%1").arg(code)).toDouble(), 12.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBCF WHERE BC=%1").arg(code)).toDouble(), 4.5);
    QCOMPARE(Data.DBCF->RecordCount(), 2); // the line and the insert line
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt(), events + 1);
    // an order with lines is refused before any criteria row is written
    try {
        Data.CreateAutomatically(7, 50);
        QFAIL("an order with lines was filled again");
    } catch (const Exception &e) {
        QCOMPARE(
            e.Message,
            QStringLiteral("Cette opération est valable uniquement pour les bons n'ayant pas de détails."));
    }
    // Still one more than at the start: the refused second call has left no trace in EVENTS.
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt(), events + 1);
}

QTEST_MAIN(TestBCFData)
#include "tst_bcf_data.moc"
