#include "tests/operator/TillSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "purchasing/documents/BE.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

// What the operator typed survives the ordinary gestures that follow typing: "Nouveau" on the
// navigator bar, a click on a button of the window, closing the tab. And the reverse: a document
// nobody typed into is not stored because its tab closed.
class TestTypedValues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void priceKeptOnNewProduct_data();
    void priceKeptOnNewProduct();
    void chargeKeptOnNextRow();
    void tillPriceKeptOnClose();
    void untypedReceiptNotStored();
    void untouchedDocumentNotStored_data();
    void untouchedDocumentNotStored();
    void closingEveryTabAsks_data();
    void closingEveryTabAsks();

private:
    static double number(const QString &Sql) { return Operator::Value(Sql).toDouble(); }
    // The tab's close button, right of the tab bar.
    static void closeTab();
    static bool open(const QString &Page, const QString &Button, const QString &Class);
};

void TestTypedValues::closeTab()
{
    auto *close = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("CloseBtn"));
    QVERIFY(close && close->isVisible());
    Operator::Click(close);
    Operator::Settle(200);
}

bool TestTypedValues::open(const QString &Page, const QString &Button, const QString &Class)
{
    if (Operator::ActiveClass() == Class)
        return true;
    if (!Operator::Ribbon(Page, Button) || !Operator::WaitForWindow(Class))
        return false;
    Operator::Settle(100);
    return true;
}

void TestTypedValues::initTestCase()
{
    // The house imports some of its goods, keeps depots and lends packagings: those modules are
    // on, as the owner sets them in the company's options (the demo ships without them).
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 88)")));
    QVERIFY(Operator::SignIn());
}

// Product card, "Prix de vente": a price typed over and left with Tab (the row shows its
// pencil), then "Nouveau" and "Annuler" for the new product: the typed price is the product's.
void TestTypedValues::priceKeptOnNewProduct_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("tariff");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("Tarif normal") << QStringLiteral("THE") << 3 << 1 << QStringLiteral("3,90") << 3.90;
    QTest::newRow("Terrasse") << QStringLiteral("CAFE") << 1 << 2 << QStringLiteral("2,30") << 2.30;
}

void TestTypedValues::priceKeptOnNewProduct()
{
    QFETCH(QString, reference);
    QFETCH(int, product);
    QFETCH(int, tariff);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    Operator::ClearMessages();
    QVERIFY(open(QStringLiteral("Fichiers"), QStringLiteral("Produits"), QStringLiteral("TProductsF")));
    // The product found by its reference in the list's search.
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("rxRef"))));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(reference);
    Operator::Settle(100);
    QCOMPARE(Operator::Shown<TProGrid>(QStringLiteral("GProduits"))
                 ->DataSource()
                 ->DataSet()
                 ->FieldByName(QStringLiteral("CODE"))
                 ->AsInteger(),
             product);
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("PageProduit")),
                              QStringLiteral("Prix de vente")));
    auto *prices = Operator::Shown<TProGrid>(QStringLiteral("GPrix"));
    QVERIFY(prices);
    QVERIFY(Operator::ClickRow(prices, QStringLiteral("TARIF"), tariff, 0));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eValeur"))));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(typed);
    Operator::Key(Qt::Key_Tab);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1 AND TARIF=%2")
                        .arg(product)
                        .arg(tariff)),
             stored);
}

// Import file, "Charges": a charge's VAT typed, then "+" for the next charge without leaving the
// edit: the charge is stored with the VAT typed.
void TestTypedValues::chargeKeptOnNextRow()
{
    Operator::ClearMessages();
    QVERIFY(open(QStringLiteral("Documents d'achat"), QStringLiteral("Dossiers d'importation"),
                 QStringLiteral("TBEI")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(
        Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("Details")), QStringLiteral("Charges")));
    QWidget *charges = Operator::Shown<QWidget>(QStringLiteral("ChargesPages"));
    QVERIFY(charges);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouvelle ligne"), charges));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::FocusOn(Operator::Shown<QLineEdit>(QStringLiteral("eHT"), charges)));
    Operator::Type(QStringLiteral("250"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QLineEdit>(QStringLiteral("eTVA"), charges)));
    Operator::Type(QStringLiteral("9"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouvelle ligne"), charges));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT TVA FROM CHARGESBE WHERE HT=250")), 9.0);
}

// The till: a line rung, its price typed over in the price edit and not confirmed, the tab
// closed: the line carries the typed price.
void TestTypedValues::tillPriceKeptOnClose()
{
    Operator::ClearMessages();
    TillSteps::OpenTill();
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450041"));
    Operator::Settle(100);
    const int ticket = TillSteps::Ticket();
    QCOMPARE(TillSteps::Charged(ticket, 4), 1.0);
    QVERIFY(Operator::FocusOn(TillSteps::Till()->e1));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("3,50"));
    closeTab();
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ActiveClass() != QLatin1String("TVAC"));
    const double ht =
        number(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT=4").arg(ticket));
    const double vat =
        number(QStringLiteral("SELECT TVA FROM DETAILBL WHERE BL=%1 AND PRODUIT=4").arg(ticket));
    QVERIFY2(qAbs(ht * (1 + vat / 100) - 3.50) < 0.005, qPrintable(QString::number(ht)));
}

// A new goods receipt where only the supplier was chosen, its tab closed: no receipt stored.
void TestTypedValues::untypedReceiptNotStored()
{
    Operator::ClearMessages();
    const double before = number(QStringLiteral("SELECT COUNT(*) FROM BE"));
    QVERIFY(open(QStringLiteral("Documents d'achat"), QStringLiteral("Bon d'entrée"), QStringLiteral("TBE")));
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::FocusOn(w->TiersCode));
    Operator::Type(QStringLiteral("Bra"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY(w->TiersCode->currentIndex() >= 0);
    closeTab();
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ActiveClass() != QLatin1String("TBE"));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BE")), before);
}

// "Nouveau" in a document window, then its tab closed without anything typed: no document is
// stored, whatever the kind.
void TestTypedValues::untouchedDocumentNotStored_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("table");
    QTest::newRow("issue note") << "Stock"
                                << "Bons de sortie"
                                << "TBonDeSortie"
                                << "BS";
    QTest::newRow("write-off") << "Stock"
                               << "PV de sortie"
                               << "TPV_F"
                               << "PV";
    QTest::newRow("reinstatement") << "Stock"
                                   << "Bons de réintégration"
                                   << "TFReintegration"
                                   << "REINTEGRATION";
    QTest::newRow("internal transfer") << "Documents d'achat"
                                       << "Bon de dotation"
                                       << "TDotation"
                                       << "DOTATIONS";
    QTest::newRow("packaging transfer") << "Documents d'achat"
                                        << "Transferts inter-dépôts"
                                        << "TTransfertEmballage"
                                        << "BONEMBALLAGE";
    QTest::newRow("goods receipt") << "Documents d'achat"
                                   << "Bon d'entrée"
                                   << "TBE"
                                   << "BE";
}

void TestTypedValues::untouchedDocumentNotStored()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, table);
    Operator::ClearMessages();
    const double before = number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    QVERIFY(open(page, button, windowClass));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    closeTab();
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ActiveClass() != windowClass);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), before);
}

// The large button right of the tab bar closes every tab: only once the operator said so.
void TestTypedValues::closingEveryTabAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Non") << 7 << false;
    QTest::newRow("Oui") << 6 << true;
}

void TestTypedValues::closingEveryTabAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QVERIFY(open(QStringLiteral("Fichiers"), QStringLiteral("Produits"), QStringLiteral("TProductsF")));
    QVERIFY(open(QStringLiteral("Documents d'achat"), QStringLiteral("Bon d'entrée"), QStringLiteral("TBE")));
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("Fermer toutes les fenêtres"), answer);
    auto *all = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("ToutFermer"));
    QVERIFY(all && all->isVisible());
    Operator::Click(all);
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Fermer toutes les fenêtres ouvertes ?")});
    // Only the home screen is left, or every tab is still there.
    const int tabs = Operator::MainWindow()->WindowsPanel->count();
    QCOMPARE(tabs == 1, closed);
    if (!closed)
        QCOMPARE(Operator::ActiveClass(), QStringLiteral("TBE"));
}

OPERATOR_TEST_MAIN(TestTypedValues)
#include "tst_typed_values.moc"
