#include "tests/operator/StockSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSource.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// "Saisie des inventaires" as the operator works it from the ribbon: the count list typed cell
// by cell (the team's text, the count, Up, Down, Enter, Esc, a count the database refuses, the
// other team's columns), a product found by its barcode, a count file read in partial mode,
// the validation. The folder is read back after each step.
class TestInventoryWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countGridByKeys();
    void barcodeFileAndValidation();
    void costsHiddenFromTheClerk_data();
    void costsHiddenFromTheClerk();

private:
    static TEcartsStocks *Counts() { return Operator::Active<TEcartsStocks>(); }
    static int Current()
    {
        return Counts()->Data->Inventaire->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    }
    static QVariant Count(int Produit, int Team = 1)
    {
        return Operator::Value(
            QStringLiteral("SELECT Q%1 FROM STOCKINIT WHERE PRODUIT=%2").arg(Team).arg(Produit));
    }
    static double Stock(int Produit)
    {
        return Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Produit))
            .toDouble();
    }
    static void Open();
};

void TestInventoryWindows::initTestCase()
{
    // The database refuses a negative count of the first team.
    QVERIFY(
        Operator::Exec(QStringLiteral("CREATE TRIGGER TEST_COUNT FOR STOCKINIT BEFORE INSERT OR UPDATE AS "
                                      "BEGIN IF (NEW.Q1 < 0) THEN EXCEPTION E_X3; END")));
    // Production, depots and units: every stock window of the ribbon shown.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 322)")));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

void TestInventoryWindows::Open()
{
    QVERIFY(StockSteps::Counts());
}

// A product found by its reference, the team's text then its count (Enter goes on to the
// count), Up and Enter save and move, Esc gives the row back as read, a count the database
// refuses stays typed with the French message and nothing written; the second team types in
// its own columns.
void TestInventoryWindows::countGridByKeys()
{
    Operator::ClearMessages();
    Open();
    QCOMPARE(Operator::Messages(), QStringList());
    TDataSet *l = Counts()->Data->Inventaire;
    QLineEdit *qte = Counts()->QteEdit;
    QVERIFY(Operator::FocusOn(Counts()->rxRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("ORA"));
    QCOMPARE(Current(), 5);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(qte));
    // Left at the start of the count: the team's text, in the cell before.
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Counts()->eInfos));
    Operator::Enter(QStringLiteral("carton ouvert"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(qte));
    QVERIFY(Count(5).isNull()); // not written before the row is left
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("14"));
    // Up saves the row and moves to the previous one, still in the count.
    Operator::Key(Qt::Key_Up);
    QCOMPARE(Count(5).toDouble(), 14.0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT T1 FROM STOCKINIT WHERE PRODUIT=5")).toString(),
             QStringLiteral("carton ouvert"));
    const int before = Current();
    QVERIFY(before != 5);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(qte));
    // Enter on the count saves it and goes to the next row's count.
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("3"));
    QCOMPARE(Count(before).toDouble(), 3.0);
    QCOMPARE(Current(), 5);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(qte));
    // Esc gives the row back as read.
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("99"));
    QCOMPARE(l->State(), dsEdit);
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(l->State(), dsBrowse);
    QCOMPARE(qte->text().toDouble(), 14.0);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(qte));
    QCOMPARE(Count(5).toDouble(), 14.0);
    QCOMPARE(Operator::Messages(), QStringList());
    // A refused count: the message, the row kept as typed, the database unchanged.
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("-4"));
    Operator::Key(Qt::Key_Down);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Stock négatif. Impossible de continuer")});
    QCOMPARE(Current(), 5);
    QCOMPARE(l->State(), dsEdit);
    QCOMPARE(qte->text(), QStringLiteral("-4"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(qte));
    QCOMPARE(Count(5).toDouble(), 14.0);
    // Corrected, it goes.
    Operator::ClearMessages();
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("4"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Count(5).toDouble(), 4.0);
    // The second team types in its own columns.
    QVERIFY(Operator::FocusOn(Counts()->eEquipe));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QCOMPARE(Counts()->eEquipe->currentIndex(), 1);
    QCOMPARE(Counts()->QteEdit->objectName(), QStringLiteral("xE2"));
    QVERIFY(Counts()->QteEdit->isVisible());
    QVERIFY(!Operator::Shown<QWidget>(QStringLiteral("xE1")));
    QVERIFY(Operator::FocusOn(Counts()->eEquipe));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(50);
    QCOMPARE(Counts()->QteEdit->objectName(), QStringLiteral("xE1"));
}

// A product by its barcode and its count; a count file read in partial mode keeps the typed
// counts and names the barcode no product has; the validation, asked with a count still typed,
// makes the counts the stock and freezes the validated rows against typing and count files.
void TestInventoryWindows::barcodeFileAndValidation()
{
    Operator::ClearMessages();
    Open();
    QVERIFY(Operator::FocusOn(Counts()->eCB));
    Operator::Enter(QStringLiteral("3760123450041"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Counts()->QteEdit));
    QCOMPARE(Current(), 4);
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("45"));
    QCOMPARE(Count(4).toDouble(), 45.0);

    // A count file and the validation show how far they are, and the bar goes once they are done.
    const auto progressShown = [](const std::function<void()> &Action) {
        QList<int> shown;
        const QMetaObject::Connection watched =
            QObject::connect(Counts()->Progress, &QProgressBar::valueChanged, [&shown](int v) {
                if (Counts()->Progress->isVisible())
                    shown << v;
            });
        Action();
        QObject::disconnect(watched);
        return shown;
    };
    QList<int> shown = progressShown(
        [] { StockSteps::ReadCountFile("3760123450058,30\nZZ,1\n", QStringLiteral("Inventaire partiel")); });
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), Counts()->Progress->maximum());
    QVERIFY(!Counts()->Progress->isVisible());
    QCOMPARE(Count(5).toDouble(), 30.0);
    QCOMPARE(Count(4).toDouble(), 45.0);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Aucun produit ne correspond au code à barre suivant :ZZ")});

    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(Counts()->Pages, QStringLiteral("Saisie manuelle")));
    // The file's count corrected by hand and not recorded yet when the validation is asked.
    QVERIFY(Operator::FocusOn(Counts()->eCB));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("3760123450058"));
    QCOMPARE(Current(), 5);
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("32"));
    shown = progressShown([] {
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider l'inventaire")));
        Operator::Settle(200);
    });
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), Counts()->Progress->maximum());
    QVERIFY(!Counts()->Progress->isVisible());
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Inventaire validé avec succès")});
    // The date counted is listed once among the inventories.
    int listed = 0;
    for (int i = 0; i < Counts()->Inventaires->count(); ++i)
        listed += Counts()->Inventaires->item(i)->data(Qt::UserRole).toDate() == Counts()->Data->Date();
    QCOMPARE(listed, 1);
    QCOMPARE(Stock(4), 45.0);
    QCOMPARE(Stock(5), 32.0);
    // The list shows the counts as the book stock, and a validated row's count cannot be
    // typed any more.
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("GProduits"));
    QVERIFY(grid);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("PRODUIT"), 5,
                               qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
    QCOMPARE(Current(), 5);
    QCOMPARE(Counts()->Data->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 32.0);
    QVERIFY(Counts()->QteEdit->isReadOnly());
    // Nor be changed by a count file.
    StockSteps::ReadCountFile("3760123450058,30\nZZ,1\n", QStringLiteral("Inventaire global"));
    QCOMPARE(Count(5).toDouble(), 32.0);
    QCOMPARE(Count(4).toDouble(), 45.0);
    QCOMPARE(Stock(5), 32.0);
}

void TestInventoryWindows::costsHiddenFromTheClerk_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("costs"); // the columns of costs and of values at cost
    const QStringList valued{"CMUP", "PMP", "MHT", "TotalHT"};
    QTest::newRow("inventories") << "Stock"
                                 << "Saisie des inventaires"
                                 << "TEcartsStocks" << QStringList{"CMUP"};
    QTest::newRow("issue notes") << "Stock"
                                 << "Bons de sortie"
                                 << "TBonDeSortie" << valued;
    QTest::newRow("write-offs") << "Stock"
                                << "PV de sortie"
                                << "TPV_F" << valued;
    QTest::newRow("transfers out") << "Stock"
                                   << "Cessions faites"
                                   << "TBonDeCessionF" << valued;
    QTest::newRow("reintegrations") << "Stock"
                                    << "Bons de réintégration"
                                    << "TFReintegration" << QStringList{"CMUP", "PMP", "PUHT", "MHT"};
    QTest::newRow("transfers received") << "Stock"
                                        << "Cessions reçues"
                                        << "TCRF" << QStringList{"CMUP"};
    QTest::newRow("internal transfers") << "Documents d'achat"
                                        << "Bon de dotation"
                                        << "TDotation" << QStringList{"CMUP", "PMP"};
    QTest::newRow("quick prices") << "home"
                                  << "Saisie rapide des prix"
                                  << "TSaisiePrixF" << QStringList{"CMUP", "DPA"};
    QTest::newRow("production") << "Stock"
                                << "Production"
                                << "TFabF" << QStringList{"CMUP", "PMP", "RESSOURCES", "PRIX"};
}

// "Masquer les coûts et les prix de revient": the stock clerk who has it sees no cost column in
// any grid of a stock window (its product lists included), where the administrator sees them;
// the production cost is not his to type.
void TestInventoryWindows::costsHiddenFromTheClerk()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QStringList, costs);
    // Lucas may open the stock windows (rights 5xx) and the sale prices (103, 104), and has the
    // right 115 that hides costs.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=16396, V5=2147483647 WHERE CODE=2")));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 2)")));
    const auto shownCosts = [&] {
        QStringList shown;
        for (TProGrid *g : Operator::ActiveWindow()->findChildren<TProGrid *>())
            for (const QString &c : costs)
                if (g->ColumnIndex(c) >= 0)
                    shown << g->objectName() + QLatin1Char('.') + c;
        return shown;
    };
    for (const bool clerk : {false, true}) {
        QVERIFY(
            Operator::ChangeUser(clerk ? QStringLiteral("Lucas (serveur)") : QStringLiteral("Administrateur"),
                                 clerk ? QStringLiteral("LUCAS") : QString()));
        QVERIFY(page == QLatin1String("home") ? Operator::Home(button) : Operator::Ribbon(page, button));
        QVERIFY(Operator::WaitForWindow(window));
        Operator::Settle(100);
        if (clerk)
            QCOMPARE(shownCosts(), QStringList());
        else
            QVERIFY(!shownCosts().isEmpty());
        if (window == QLatin1String("TFabF") && clerk) {
            QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
            Operator::Settle(100);
            auto *pu = Operator::ActiveWindow()->findChild<QLineEdit *>(QStringLiteral("PUEdit"));
            QVERIFY(pu);
            QVERIFY(!pu->isVisible());
        }
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(100);
    }
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
}

OPERATOR_TEST_MAIN(TestInventoryWindows)
#include "tst_inventory_windows.moc"
