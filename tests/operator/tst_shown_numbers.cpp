#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"

#include "core/mainwindow/TMF.h"

#include <QComboBox>
#include <QLocale>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// What the lists show: numbers with the company's decimals and thousands separators, not every
// digit the database keeps (a narrow column then showed only the last ones); rows another window
// or workstation added, once the list's tab is shown again.
class TestShownNumbers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void averageCostInTheProductList_data();
    void averageCostInTheProductList();
    void familyAddedElsewhereShown();
    void depotAddedElsewhereOffered_data();
    void depotAddedElsewhereOffered();
};

void TestShownNumbers::initTestCase()
{
    // The house keeps depots and lends packagings: those modules are on, as the owner sets them
    // in the company's options (the demo ships without them).
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 72)")));
    QVERIFY(Operator::SignIn());
}

void TestShownNumbers::averageCostInTheProductList_data()
{
    QTest::addColumn<int>("priceFactor");
    QTest::addColumn<int>("quantityFactor");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("shown");
    const QString g = QLocale().groupSeparator();
    QTest::newRow("2 decimals") << 100 << 100 << 1.40769230769231 << QStringLiteral("1,41");
    QTest::newRow("4 price decimals") << 10000 << 100 << 1.40769230769231 << QStringLiteral("1,4077");
    QTest::newRow("3 quantity decimals") << 100 << 1000 << 20.0769230769231 << QStringLiteral("20,077");
    QTest::newRow("thousands") << 100 << 100 << 1234567.5
                               << QStringLiteral("1") + g + QStringLiteral("234") + g +
                                      QStringLiteral("567,50");
    QTest::newRow("whole") << 100 << 100 << 12.0 << QStringLiteral("12,00");
    QTest::newRow("negative") << 100 << 100 << -0.0769230769231 << QStringLiteral("-0,08");
}

void TestShownNumbers::averageCostInTheProductList()
{
    QFETCH(int, priceFactor);
    QFETCH(int, quantityFactor);
    QFETCH(double, cost);
    QFETCH(QString, shown);
    // The decimals are the company's options, read when the user signs in.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET DEC_PRIX=%1, DEC_QTE=%2, DEC_MONTANT=100")
                               .arg(priceFactor)
                               .arg(quantityFactor)));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET CMUP=%1 WHERE CODE=3").arg(cost, 0, 'g', 17)));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("GProduits"));
    QVERIFY(grid);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("CODE"), 3, 3));
    TDataSet *products = grid->DataSource()->DataSet();
    QCOMPARE(products->FieldByName(QStringLiteral("CODE"))->AsInteger(), 3);
    TDataSetTableModel *model = grid->Model();
    const int column = model->columnOf(QStringLiteral("CMUP"));
    QVERIFY(column >= 0);
    QCOMPARE(model->data(model->index(products->RecNo() - 1, column)).toString(), shown);
    QCOMPARE(Operator::Messages(), QStringList());
}

// "Familles de produits" open in a tab, a family added meanwhile (here behind the program's back,
// as another workstation would): back on the tab, the tree shows it.
void TestShownNumbers::familyAddedElsewhereShown()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Familles")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFamillesProduitsF")));
    Operator::Settle(100);
    const auto shows = [](const QString &Label) {
        auto *tree = Operator::Shown<QTreeWidget>(QStringLiteral("Tree"));
        return tree && !tree->findItems(Label, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };
    QVERIFY(!shows(QStringLiteral("Glaces")));
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER) VALUES (500, 'Glaces', 0)")));
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Familles de produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFamillesProduitsF")));
    Operator::Settle(100);
    QVERIFY(shows(QStringLiteral("Glaces")));
    QCOMPARE(Operator::Messages(), QStringList());
}

// A transfer window open in a tab, a depot added meanwhile (behind the program's back, as another
// workstation would): back on the tab, its depot list offers it, and the place chosen stays.
void TestShownNumbers::depotAddedElsewhereOffered_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("depot");
    QTest::newRow("internal transfers") << "Bon de dotation"
                                        << "TDotation"
                                        << "Transferts inetrnes"
                                        << "eDestination" << 9101;
    QTest::newRow("packaging transfers") << "Transferts inter-dépôts"
                                         << "TTransfertEmballage"
                                         << "Emballages - Transferts inter-dépôts"
                                         << "eDepot" << 9102;
}

void TestShownNumbers::depotAddedElsewhereOffered()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, caption);
    QFETCH(QString, list);
    QFETCH(int, depot);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), button));
    QVERIFY(Operator::WaitForWindow(windowClass));
    Operator::Settle(100);
    QPointer<QComboBox> places = Operator::ActiveWindow()->findChild<QComboBox *>(list);
    QVERIFY(places);
    const QString name = QStringLiteral("Dépôt %1").arg(depot);
    QCOMPARE(places->findText(name), -1);
    const QVariant chosen = places->currentData();

    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (%1, 3, 'D%1', '%2')")
                               .arg(depot)
                               .arg(name)));
    QVERIFY(Operator::ShowTab(Operator::MainWindow()->WindowsPanel, caption));
    QVERIFY(Operator::WaitForWindow(windowClass));
    Operator::Settle(100);
    QVERIFY(places);
    QVERIFY2(places->findText(name) >= 0, qPrintable(name));
    QCOMPARE(places->currentData(), chosen);
    QCOMPARE(Operator::Messages(), QStringList());
}

OPERATOR_TEST_MAIN(TestShownNumbers)
#include "tst_shown_numbers.moc"
