#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/SalesSteps.h"

#include "components/qoDataSet.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/TDM_BE.h"
#include "sales/documents/SalesDocumentData.h"
#include "sales/documents/SalesEditor.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"

#include <QDateEdit>
#include <QtTest>

// The document windows read their product list a packet at a time: with more products than a
// packet holds, a product far beyond the rows read is still found by its reference on the entry
// row, its line written with it, and the product read back after the line is that product.
class TestLongProductLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void salesLineOfAProductNotReadYet_data();
    void salesLineOfAProductNotReadYet();
    void receiptLineOfAProductNotReadYet();
    void stockNoteLineOfAProductNotReadYet_data();
    void stockNoteLineOfAProductNotReadYet();
};

namespace
{

// Far more products than one packet of a list, written after the folder's own: the last of
// them comes last in the list's reading.
constexpr int First = 50001;
constexpr int Count = 900;
constexpr int Last = First + Count - 1;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

QString RefOf(int Code)
{
    return QStringLiteral("LONG%1").arg(Code);
}

} // namespace

void TestLongProductLists::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::Exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                       "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, FAMILLE, ABREVUM, PRIX) "
                       "VALUES (:I, 'LONG' || :I, 'Article ' || :I, 1, 20, 11, 'U', 7); I = I + 1; END END")
            .arg(First)
            .arg(Last)));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE CODE>=%1").arg(First)).toInt(),
        Count);
    QVERIFY(Operator::MainWindowActive());
}

void TestLongProductLists::salesLineOfAProductNotReadYet_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF";
    QTest::newRow("customer order") << "Bon de commande"
                                    << "TBCCF";
    QTest::newRow("quote") << "Devis et Proformas"
                           << "TFDevis";
}

void TestLongProductLists::salesLineOfAProductNotReadYet()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    SalesSteps::OpenSalesWindow(button, windowClass);
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    TDataSet *products = w->Frame()->Produits;
    // The list the window opens on reads no product; the document page its first packet only.
    QVERIFY(!products->Active());

    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(products->Active());
    QVERIFY(!products->IsFetchComplete());
    SalesSteps::TypeLine(RefOf(Last), QStringLiteral("3"), QStringLiteral("7"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The document's key, given when its first line posted it.
    const TSalesDocumentKind &kind = w->Frame()->Kind;
    const int code = w->Frame()->Header->FieldByName(QString::fromLatin1(kind.KeyField))->AsInteger();
    const QList<QVariantList> lines =
        Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM %1 WHERE %2=%3 AND PRODUIT<>2147483647")
                           .arg(QString::fromLatin1(kind.LinesTable), QString::fromLatin1(kind.LineDocument))
                           .arg(code));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].value(0).toInt(), Last);
    QCOMPARE(lines[0].value(1).toDouble(), 3.0);
    QCOMPARE(products->FieldByName(QStringLiteral("CODE"))->AsInteger(), Last);
    // A product of the first packet after it: the list still finds the rows it read.
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("5"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3 AND PRODUIT<>2147483647")
                            .arg(QString::fromLatin1(kind.LinesTable), QString::fromLatin1(kind.LineDocument))
                            .arg(code))
            .toInt(),
        2);
}

void TestLongProductLists::receiptLineOfAProductNotReadYet()
{
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(!w->Data->Produits->IsFetchComplete());
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxREF, RefOf(Last - 1), QStringLiteral("4"), QStringLiteral("2"));
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COCA"), QStringLiteral("6"), QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int receipt = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral(
            "SELECT PRODUIT, QTE FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647 ORDER BY NAUTO")
            .arg(receipt));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].value(0).toInt(), Last - 1);
    QCOMPARE(lines[0].value(1).toDouble(), 4.0);
    // The stock the receipt brought in, read back into the product list's row.
    QVERIFY(w->Data->Produits->Locate(QStringLiteral("CODE"), Last - 1));
    QCOMPARE(
        w->Data->Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat(),
        Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Last - 1)).toDouble());
}

void TestLongProductLists::stockNoteLineOfAProductNotReadYet_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key"); // the lines' field holding the note's key
    QTest::newRow("issue note") << "Bons de sortie"
                                << "TBonDeSortie"
                                << "DETAILSBS"
                                << "BS";
    QTest::newRow("write-off") << "PV de sortie"
                               << "TPV_F"
                               << "DETAILSPV"
                               << "PV";
}

// A stock note's product list is read a packet at a time too: a product beyond it found by its
// reference, its line written and shown with its names, also once the note is read again.
void TestLongProductLists::stockNoteLineOfAProductNotReadYet()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, table);
    QFETCH(QString, key);
    Operator::ClearMessages();
    QVERIFY(EntrySteps::BeginStockNote(button, windowClass));
    auto *w = Operator::Active<TStockDocumentForm>();
    QVERIFY(w);
    TStockDocumentData *data = w->Data;
    QVERIFY(data->Produits->Active());
    QVERIFY(!data->Produits->IsFetchComplete());
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    auto *ref = Operator::Shown<QLineEdit>(QStringLiteral("eREF"), w);
    QVERIFY(ref);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(ref));
    Operator::Enter(RefOf(Last - 2));
    // On through the row's other controls to the quantity, which confirms the line.
    auto *quantity = Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"), w);
    QVERIFY(quantity);
    for (int i = 0; i < 4 && Operator::Focus() != quantity; ++i)
        Operator::Enter(QString());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quantity));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const int note = data->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QList<QVariantList> lines =
        Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM %1 WHERE %2=%3 AND PRODUIT<>2147483647")
                           .arg(table, key)
                           .arg(note));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].value(0).toInt(), Last - 2);
    QCOMPARE(lines[0].value(1).toDouble(), 2.0);
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(data->Lines->Locate(QStringLiteral("PRODUIT"), Last - 2));
        QCOMPARE(data->Lines->FieldByName(QStringLiteral("REF"))->AsString(), RefOf(Last - 2));
        QCOMPARE(data->Lines->FieldByName(QStringLiteral("D"))->AsString(),
                 QStringLiteral("Article %1").arg(Last - 2));
        data->OpenDetails();
    }
    // The list searched by a product the list never read: the note holding it.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE %1 SET PRODUIT=%2 WHERE %3=%4 AND PRODUIT=%5")
                               .arg(table)
                               .arg(Last - 3)
                               .arg(key)
                               .arg(note)
                               .arg(Last - 2)));
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    Operator::Settle(50);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eProduitCritere"), w)));
    Operator::Enter(RefOf(Last - 3));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QTRY_COMPARE(data->Header->RecordCount(), 1);
    QCOMPARE(data->Header->FieldByName(QStringLiteral("CODE"))->AsInteger(), note);
}

OPERATOR_TEST_MAIN(TestLongProductLists)
#include "tst_long_product_lists.moc"
