#include "tests/support/Operator.h"

#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"

#include "core/mainwindow/TMF.h"
#include "sales/documents/SalesEditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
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
    void deliveryNoteShowsMoneyPricesAndRates();
    void footerValuesStandApart_data();
    void footerValuesStandApart();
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
    // An average cost is a unit price: the price decimals, whatever the quantities have.
    QTest::newRow("3 quantity decimals") << 100 << 1000 << 20.0769230769231 << QStringLiteral("20,08");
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

// A delivery note typed as the demo company keeps it (prices with 2 decimals, quantities with
// 3): the price proposed and the price typed with a point show with the price decimals and a
// comma, the quantity as typed, the lines' amounts and the totals with the currency's two
// decimals, the VAT rate with "%"; the price proposed is kept whole when confirmed untouched.
void TestShownNumbers::deliveryNoteShowsMoneyPricesAndRates()
{
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET DEC_PRIX=100, DEC_QTE=1000, DEC_MONTANT=100")));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    Operator::ClearMessages();
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    if (w->TTCHT->isChecked())
        Operator::Click(w->TTCHT);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    // COCA33 sells at 3,80 including 10 % VAT: 3,4545... without it.
    Operator::Enter(QStringLiteral("COCA33"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    QCOMPARE(w->PUEdit->text(), QStringLiteral("3,45"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("10"));
    QCOMPARE(w->QteEdit->text(), QStringLiteral("10"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    // The next line's price typed with a point.
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("6"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("4.00"));
    QCOMPARE(w->PUEdit->text(), QStringLiteral("4,00"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));

    const qlonglong note = w->Frame()->DocumentKey().toLongLong();
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT IN (4, 5)").arg(note))
                 .toInt(),
             2);
    const double proposed =
        Operator::Value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT=4").arg(note))
            .toDouble();
    QVERIFY2(std::abs(proposed - 3.80 / 1.10) < 1e-6, qPrintable(QString::number(proposed, 'g', 17)));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT=5").arg(note))
                 .toDouble(),
             4.0);

    // The lines as the grid shows them.
    TDataSet *lines = w->Frame()->Lines;
    TDataSetTableModel *model = w->LineGrid->Model();
    const auto cell = [&](int Product, const char *Field) {
        if (!lines->Locate(QStringLiteral("PRODUIT"), Product))
            return QStringLiteral("(no line)");
        const int column = model->columnOf(QString::fromLatin1(Field));
        return model->data(model->index(lines->RecNo() - 1, column)).toString();
    };
    QCOMPARE(cell(4, "QTE"), QStringLiteral("10"));
    QCOMPARE(cell(4, "PUHT"), QStringLiteral("3,45"));
    QCOMPARE(cell(4, "TVA"), QStringLiteral("10\u00A0%"));
    QCOMPARE(cell(4, "MHT"), QStringLiteral("34,55"));
    QCOMPARE(cell(5, "QTE"), QStringLiteral("6"));
    QCOMPARE(cell(5, "PUHT"), QStringLiteral("4,00"));
    QCOMPARE(cell(5, "MHT"), QStringLiteral("24,00"));
    // The totals with the currency's two decimals, as the folder counts them.
    const QList<QVariantList> totals =
        Operator::Rows(QStringLiteral("SELECT MHT, TVA FROM BL WHERE CODE=%1").arg(note));
    QCOMPARE(totals.size(), 1);
    const QLocale fr;
    QCOMPARE(w->TotalHT->text(), fr.toString(totals.first().at(0).toDouble(), 'f', 2));
    QCOMPARE(w->TotalHT->text(), QStringLiteral("58,55"));
    QCOMPARE(w->TotalTTC->text(), QStringLiteral("64,40"));
    QCOMPARE(Operator::Messages(), QStringList());
}

// Under a sales document's lines, each value (a total, the customer's debt, who made the
// document, the balances) stands apart from the caption that follows it on its row, and no
// control touches its neighbour: "34,55 TVA" read as one.
void TestShownNumbers::footerValuesStandApart_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF";
    QTest::newRow("invoice") << "Factures"
                             << "TFactureF";
    QTest::newRow("customer order") << "Bon de commande"
                                    << "TBCCF";
    QTest::newRow("quote") << "Devis et Proformas"
                           << "TFDevis";
}

void TestShownNumbers::footerValuesStandApart()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    SalesSteps::OpenSalesWindow(button, window);
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    const auto cleanUp = qScopeGuard([] { SalesSteps::AbandonNew(); });
    Operator::Settle(100);
    int checked = 0;
    for (const char *name : {"Bas", "Conditions"}) {
        auto *panel = w->findChild<QWidget *>(QLatin1String(name));
        if (!panel || !panel->isVisible())
            continue;
        QList<QWidget *> shown;
        for (QWidget *c : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                shown << c;
        std::sort(shown.begin(), shown.end(),
                  [](const QWidget *A, const QWidget *B) { return A->x() < B->x(); });
        for (int i = 0; i < shown.size(); ++i) {
            const QRect a = shown[i]->geometry();
            // The next control on the same row.
            const QWidget *next = nullptr;
            for (int j = i + 1; j < shown.size() && !next; ++j)
                if (shown[j]->geometry().top() <= a.bottom() && shown[j]->geometry().bottom() >= a.top())
                    next = shown[j];
            if (!next)
                continue;
            const int gap = next->x() - (a.x() + a.width());
            // A value shown (a named label) before a caption; its own button may follow it close.
            const auto *value = qobject_cast<const QLabel *>(shown[i]);
            const bool isValue =
                value && !value->objectName().isEmpty() && qobject_cast<const QLabel *>(next);
            const QString what = shown[i]->objectName() + QStringLiteral(" / ") + next->objectName() +
                                 QLatin1Char(' ') + QString::number(gap);
            QVERIFY2(gap >= (isValue ? 12 : 1), qPrintable(what));
            ++checked;
        }
    }
    QVERIFY(checked > 0);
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
