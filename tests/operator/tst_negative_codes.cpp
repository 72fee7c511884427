/*
 * Seeds products, a customer and a lot with negative keys, then works the till, sales, stock and
 * inventory windows as an operator would and compares the outcome with the database or the open
 * window. The slots run in declaration order on one database, so stock and counts left by one are
 * there for the next. foundByItsCode runs once per way of entering a code, and its last two rows
 * write the syrup's count. The validation test then reads a whole count file, validates it and
 * undoes the validation, which gives the book stock back. The last test compares the count table
 * before and after a refused file.
 */
#include "tests/operator/SalesSteps.h"
#include "tests/operator/StockSteps.h"
#include "tests/operator/TillSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "platform/data/DataSet.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Lots.h"
#include "stock/products/Products.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// Records keep random keys, about half of them negative: a product, a customer and a lot whose
// codes are negative are found on every road that looks a code up (the till's barcode, a note's
// customer and reference, a stock note's reference, the product card's and the inventory's
// barcode search, the count file), and the count file of the day: "Inventaire global"
// then "Valider l'inventaire" leaves the counted stock, not 0. A lot-managed product's count from
// a file goes to the lot the operator chooses.
class TestNegativeCodes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test pairs this slot with foundByItsCode by the _data suffix and runs that test once for
    // each row added here.
    void foundByItsCode_data();
    void foundByItsCode();
    void countFileThenValidation();
    void countFileOfALotManagedProduct();

private:
    // Asks for the active window at each call, so no pointer is kept from one opening of the
    // inventory to the next.
    static TEcartsStocks *Counts() { return Operator::Active<TEcartsStocks>(); }
    static void OpenCounts() { QVERIFY(StockSteps::Counts()); }
};

namespace
{
// The keys are written into the SQL as numbers and compared as int with the fields read back, so a
// lost sign shows up as a different code.
constexpr int Syrup = -1234567; // a product made in the program, its key negative
constexpr int Honey = -2345678; // a lot-managed one
constexpr int HoneyLot = -55;
constexpr int Customer = -7654321;
// Barcodes stay text: they are typed, written into count files and quoted in SQL, and 13 digits do
// not fit a 32-bit int.
const QString SyrupBarcode = QStringLiteral("3760123450089");
const QString HoneyBarcode = QStringLiteral("3760123450096");

// A value that cannot be converted comes back as 0, so a 0 from here does not prove that a row
// exists. Where the absence of a row matters, the test asks for COUNT(*) instead.
double Number(const QString &Sql)
{
    return Operator::Value(Sql).toDouble();
}

// Puts the pending messages on one line, for the failure text of the checks that expect none.
QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}
} // namespace

// BIN_OR adds the bit 512 and keeps the modules already on, for example 3 becomes 515; COALESCE is
// needed because an OR with NULL would stay NULL. Products go in before their lots, barcodes,
// price and stock movements, which refer to them by code.
void TestNegativeCodes::initTestCase()
{
    // The lots module on; each product received at a cost on the first day of the year.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 512)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, FAMILLE, ABREVUM, PRIX) "
                       "VALUES (%1, 'GRENADINE', 'Sirop de grenadine', 1, 10, 12, 'Bt', 0.5)")
            .arg(Syrup)));
    // LOT = 1 makes this product lot-managed, unlike the syrup, whose insert leaves LOT out. Its
    // counts therefore have to name a lot.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, ABREVUM, LOT) "
                                          "VALUES (%1, 'MIELNEG', 'Miel de lavande', 1, 5.5, 'Pot', 1)")
                               .arg(Honey)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, %2, 'L-NEG', 0)")
            .arg(Honey)
            .arg(HoneyLot)));
    // A second lot, with a positive key, gives the lot dialog a real choice and later shows what a
    // global count does to a lot the file does not name.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, 7, 'L-SEPT', 0)")
            .arg(Honey)));
    for (const auto &[produit, barcode] : {std::pair{Syrup, SyrupBarcode}, std::pair{Honey, HoneyBarcode}})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', %2)")
                                   .arg(barcode)
                                   .arg(produit)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (%1, 1, 0, 2.5)")
            .arg(Syrup)));
    // The markers are product, lot, date, quantity and cost. Each arg call fills the lowest marker
    // left, so the calls must keep that order. The syrup gets 24 at 0.4 under lot 0, the honey 10
    // in its negative lot and 4 in lot 7, both at 2.
    const QString received = QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(%1, %2, NULL, '%3', %4, %5)");
    const QString firstDay = QDate(QDate::currentDate().year(), 1, 1).toString(Qt::ISODate);
    QVERIFY(Operator::Exec(received.arg(Syrup).arg(0).arg(firstDay).arg(24).arg(0.4)));
    QVERIFY(Operator::Exec(received.arg(Honey).arg(HoneyLot).arg(firstDay).arg(10).arg(2)));
    QVERIFY(Operator::Exec(received.arg(Honey).arg(7).arg(firstDay).arg(4).arg(2)));
    // The operator types CL0009; the tests then expect the negative CODE behind it in the
    // document.
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX, SOLDEMAX) "
                                      "VALUES (%1, 1, 'CL0009', 'Café des Négociants', 1, -1)")
                           .arg(Customer)));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

// The value in the column is what foundByItsCode compares to choose its branch, so a new row needs
// a branch with exactly the same text. The order counts too: "inventory" leaves a count of 5 that
// "count file" must replace.
void TestNegativeCodes::foundByItsCode_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("till, barcode + Enter") << "till";
    QTest::newRow("delivery note, customer code and reference") << "delivery note";
    QTest::newRow("issue note, reference") << "issue note";
    QTest::newRow("product card, barcode search") << "product card";
    QTest::newRow("inventory, barcode") << "inventory";
    QTest::newRow("count file, partial") << "count file";
}

void TestNegativeCodes::foundByItsCode()
{
    QFETCH(QString, road);
    Operator::ClearMessages();
    if (road == QLatin1String("till")) {
        TillSteps::OpenTill();
        TillSteps::NewCounterTicket();
        TillSteps::FocusEntry();
        Operator::Enter(SyrupBarcode);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        // One barcode entered without a quantity charges one unit.
        QCOMPARE(TillSteps::Charged(TillSteps::Ticket(), Syrup), 1.0);
    } else if (road == QLatin1String("delivery note")) {
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
        SalesSteps::BeginDocument(QStringLiteral("CL0009"));
        TSalesEditor *w = SalesSteps::Editor();
        QVERIFY(w);
        // Checks the customer before any line is typed: the header must hold the negative key, not
        // just accept the code.
        QCOMPARE(w->Frame()->Header->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), Customer);
        SalesSteps::TypeLine(QStringLiteral("GRENADINE"), QStringLiteral("3"), QString());
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        // The line is read from the database through its note's customer, so one query proves that
        // both negative keys were stored.
        QCOMPARE(Number(QStringLiteral("SELECT SUM(D.QTE) FROM DETAILBL D JOIN BL B ON B.CODE=D.BL "
                                       "WHERE B.CLIENT=%1 AND D.PRODUIT=%2")
                            .arg(Customer)
                            .arg(Syrup)),
                 3.0);
    } else if (road == QLatin1String("issue note")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de sortie")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBonDeSortie")));
        Operator::Settle(100);
        Operator::MainWindowActive();
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        // Typed text goes to whatever has the focus, so the reference field is checked before the
        // typing starts.
        QVERIFY2(Operator::FocusName() == QLatin1String("eREF"), qPrintable(Operator::FocusName()));
        Operator::Type(QStringLiteral("GRENADINE"));
        // Return is pressed until the quantity field has the focus, at most four times so that a
        // stuck focus cannot loop for ever. The check after the loop then names the field where it
        // stopped.
        for (int i = 0; i < 4 && Operator::FocusName() != QLatin1String("QteEdit"); ++i)
            Operator::Key(Qt::Key_Return);
        QVERIFY2(Operator::FocusName() == QLatin1String("QteEdit"), qPrintable(Operator::FocusName()));
        Operator::Enter(QStringLiteral("2"));
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(Number(QStringLiteral("SELECT SUM(QTE) FROM DETAILSBS WHERE PRODUIT=%1").arg(Syrup)), 2.0);
    } else if (road == QLatin1String("product card")) {
        TProductsF *card = StockSteps::ProductCard();
        QVERIFY(card);
        // The card must start on another product, or the final check would pass without any
        // search.
        QVERIFY(card->Data->CurrentCode() != Syrup);
        auto *grid = card->GProduits;
        // The barcode search lies over the current row's barcode cell.
        QVERIFY(Operator::FocusOn(grid));
        grid->setSelectedIndex(grid->ColumnIndex(QStringLiteral("CODEBARRE")));
        Operator::Settle(50);
        QVERIFY(Operator::FocusOn(card->rechCodeBarre));
        // Selects what the field already holds, so that the barcode replaces it instead of being
        // added to it.
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(SyrupBarcode);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(card->Data->CurrentCode(), Syrup);
    } else if (road == QLatin1String("inventory")) {
        OpenCounts();
        QVERIFY(Operator::ShowTab(Counts()->Pages, QStringLiteral("Saisie manuelle")));
        QVERIFY(Operator::FocusOn(Counts()->eCB));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(SyrupBarcode);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(Counts()->Data->Inventaire->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Syrup);
        // Finding the product must move the focus to the quantity, because the 5 is typed without
        // focusing that field first.
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Counts()->QteEdit));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("5"));
        QCOMPARE(Number(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1 AND LOT=0").arg(Syrup)),
                 5.0);
    } else if (road == QLatin1String("count file")) {
        OpenCounts();
        // The file has one "barcode,quantity" pair per line, and lines for the same product add
        // up: 6 + 1 = 7. The 5 typed by the inventory road is replaced, otherwise the count would
        // be 12.
        StockSteps::ReadCountFile(SyrupBarcode.toLatin1() + ",6\n" + SyrupBarcode.toLatin1() + ",1\n",
                                  QStringLiteral("Inventaire partiel"));
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(Number(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1 AND LOT=0").arg(Syrup)),
                 7.0);
    }
}

// The day: the file counts 22 of the product made in the program (and 30 Orangina),
// "Inventaire global", "Valider l'inventaire": the stock is 22, not 0; "Dévalider l'inventaire"
// gives the book stock back.
void TestNegativeCodes::countFileThenValidation()
{
    Operator::ClearMessages();
    OpenCounts();
    // The book stock is read here rather than written as 24, since earlier runs have sold,
    // delivered and issued some syrup. It must differ from 22, or validating and undoing would
    // give the same figure and prove nothing.
    const double book = Number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Syrup));
    QVERIFY(book != 22 && book > 0);
    // The syrup stands on the first and last lines, 20 + 2 = 22, so its lines have to be added up
    // even when others come between. The same file is read twice, first refused and then accepted.
    const QByteArray file = SyrupBarcode.toLatin1() + ",20\n3760123450058,30\n" + HoneyBarcode.toLatin1() +
                            ",9\n" + SyrupBarcode.toLatin1() + ",2\n";
    const QString counted = QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE Q1 IS NOT NULL");
    const double countedBefore = Number(counted);
    // The lot dialog left without a lot: the file is refused and nothing is counted.
    Operator::OnDialog([](QWidget *d) {
        return qobject_cast<TFLots *>(d) && Operator::ClickButton(QStringLiteral("Annuler"), d);
    });
    StockSteps::ReadCountFile(file, QStringLiteral("Inventaire global"));
    // The size is checked first, since a failed QCOMPARE leaves the test before constFirst could
    // be called on an empty list.
    QCOMPARE(Operator::Messages().size(), 1);
    const QString refused = Operator::Messages().constFirst();
    QVERIFY2(refused.startsWith(
                 QStringLiteral("Le produit du code à barres %1 est géré par lot : aucun lot n'a été choisi.")
                     .arg(HoneyBarcode)) &&
                 refused.endsWith(QStringLiteral("Aucun comptage n'a été modifié.")),
             qPrintable(refused));
    QCOMPARE(Number(counted), countedBefore);
    // Drops the refusal just checked, so that the second reading can be required to give no
    // message.
    Operator::ClearMessages();
    // The lot-managed product's count goes to the lot chosen.
    Operator::OnDialog([](QWidget *d) {
        auto *l = qobject_cast<TFLots *>(d);
        if (!l || !Operator::FocusOn(l->rxLot))
            return false;
        // "L-N" is the start of L-NEG and not of L-SEPT, so these letters are enough to single out
        // the negative lot.
        Operator::Type(QStringLiteral("L-N"));
        Operator::Key(Qt::Key_Return);
        return true;
    });
    StockSteps::ReadCountFile(file, QStringLiteral("Inventaire global"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Number(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1 AND LOT=0").arg(Syrup)), 22.0);
    // The 9 must be stored under the chosen lot, with product and lot keys both negative.
    QCOMPARE(
        Number(
            QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1 AND LOT=%2").arg(Honey).arg(HoneyLot)),
        9.0);
    // The honey's other lot is listed and counted 0 by the global mode, as every row the file
    // does not name; its lot 0, which holds nothing, is not a row to count.
    QCOMPARE(Number(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1 AND LOT=7").arg(Honey)), 0.0);
    QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE PRODUIT=%1 AND LOT=0").arg(Honey)),
             0.0);

    QVERIFY(Operator::ShowTab(Counts()->Pages, QStringLiteral("Saisie manuelle")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider l'inventaire")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Inventaire validé avec succès")});
    // Validation makes the counts the stock: 22 for the syrup, 30 for product 5 from the file's
    // second line, and 9 in the honey's lot, which had received 10.
    QCOMPARE(Number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Syrup)), 22.0);
    QCOMPARE(Number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=5")), 30.0);
    QCOMPARE(
        Number(QStringLiteral("SELECT STOCK FROM LOTS WHERE PRODUIT=%1 AND LOT=%2").arg(Honey).arg(HoneyLot)),
        9.0);
    QCOMPARE(Number(QStringLiteral("SELECT STOCK FROM LOTS WHERE PRODUIT=%1 AND LOT=0").arg(Honey)), 0.0);
    // Undone, for the next count.
    QVERIFY(Operator::ClickButton(QStringLiteral("Dévalider l'inventaire")));
    Operator::Settle(200);
    QCOMPARE(Number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Syrup)), book);
}

// A count file naming a lot-managed product whose lot the operator does not choose: nothing
// counted, the file refused with the reason; the typed counts stay as they were.
void TestNegativeCodes::countFileOfALotManagedProduct()
{
    Operator::ClearMessages();
    OpenCounts();
    // Sorted by product and lot, so that the two readings can be compared row by row; without the
    // ORDER BY the same rows could come back in another order.
    const QList<QVariantList> before =
        Operator::Rows(QStringLiteral("SELECT PRODUIT, LOT, Q1 FROM STOCKINIT ORDER BY PRODUIT, LOT"));
    Operator::OnDialog([](QWidget *d) {
        if (!qobject_cast<TFLots *>(d))
            return false;
        return Operator::ClickButton(QStringLiteral("Annuler"), d);
    });
    // The syrup's line is valid and comes before the honey's, so the test also proves that a
    // refused file does not leave its first lines counted. Had the 3 been kept, the syrup's row
    // would differ from the one read before.
    StockSteps::ReadCountFile(SyrupBarcode.toLatin1() + ",3\n" + HoneyBarcode.toLatin1() + ",9\n",
                              QStringLiteral("Inventaire global"));
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Le produit du code à barres %1 est géré par lot : aucun lot n'a été "
                                        "choisi. Aucun comptage n'a été modifié.")
                             .arg(HoneyBarcode)});
    // Compares the quantities as well as the rows, so a count that was changed, added or removed
    // would show.
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, LOT, Q1 FROM STOCKINIT ORDER BY PRODUIT, LOT")),
             before);
}

// As the class is declared in this .cpp file, its moc output is included here, once the
// declaration has been seen.
OPERATOR_TEST_MAIN(TestNegativeCodes)
#include "tst_negative_codes.moc"
