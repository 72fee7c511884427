#include "tests/support/Operator.h"
#include "components/qoDBEdit.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

// The stock side of the day, as the operator drives it: a second depot, an issue note, a
// write-off, a transfer between depots, an inventory count, the product card's barcode and
// opening stock, a recipe and a production order; every line typed and confirmed by keys, the
// folder read back after each step.
class TestStockDay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void secondDepot();
    void issueNote();
    void changedQuantityKeptOnClick();
    void typedLineKeptOnClose();
    void badQuantityRefused_data();
    void badQuantityRefused();
    void writeOff();
    void transferWithoutDeliveredQuantityTold();
    void transferBetweenDepots();
    void inventoryCount();
    void productCard();
    void recipe();
    void productionOrder();
    void transferOutFromADepot();

private:
    static double stockOf(int Produit);
    static double number(const QString &Sql);
    // The ribbon button, then "Nouveau" on the navigator bar.
    static bool openNew(const QString &Page, const QString &Button, const QString &Class);

    // Clicks row Row of a line grid, in a column no entry control covers.
    static void clickRow(TProGrid *Grid, int Row);
    // Clicks the rows of Grid until its dataset stands on Produit; false when none does.
    static bool clickLineOf(TProGrid *Grid, int Produit);
    static double issuedQuantity(int Produit)
    {
        return number(QStringLiteral("SELECT SUM(QTE) FROM DETAILSBS WHERE PRODUIT=%1").arg(Produit));
    }

    // Clicks the tab of that caption of the active window's first tab widget holding it.
    static bool clickTab(const QString &Caption);

    int m_depot = 0;
    int m_panache = 0;
};

bool TestStockDay::clickTab(const QString &Caption)
{
    for (QTabWidget *t : Operator::ActiveWindow()->findChildren<QTabWidget *>()) {
        if (!t->isVisible())
            continue;
        for (int i = 0; i < t->count(); ++i)
            if (t->tabText(i) == Caption && t->isTabVisible(i)) {
                Operator::Click(t->tabBar(), t->tabBar()->tabRect(i).center());
                Operator::Settle(100);
                return t->currentIndex() == i;
            }
    }
    return false;
}

void TestStockDay::clickRow(TProGrid *Grid, int Row)
{
    const int col = Grid->ColumnIndex(QStringLiteral("MHT"));
    const int x = Grid->ColumnLeft(col) + 10;
    const int y = Grid->PaintedTitleHeight() + Row * Grid->RowHeight() + Grid->RowHeight() / 2;
    Operator::Click(Grid->viewport(), QPoint(x, y));
    Operator::Settle(50);
}

bool TestStockDay::clickLineOf(TProGrid *Grid, int Produit)
{
    TDataSet *lines = Grid->DataSource()->DataSet();
    for (int row = 0; row < lines->RecordCount(); ++row) {
        clickRow(Grid, row);
        if (lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Produit)
            return true;
    }
    return false;
}

double TestStockDay::number(const QString &Sql)
{
    return Operator::Value(Sql).toDouble();
}

double TestStockDay::stockOf(int Produit)
{
    return number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Produit));
}

bool TestStockDay::openNew(const QString &Page, const QString &Button, const QString &Class)
{
    if (!Operator::Ribbon(Page, Button) || !Operator::WaitForWindow(Class))
        return false;
    Operator::Settle(100);
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return false;
    Operator::Settle(100);
    return true;
}

void TestStockDay::initTestCase()
{
    // The house makes some of what it sells, keeps a reserve and supplies a kiosk of its own: the
    // production, depots and units modules are on, as the owner sets them in the company's
    // options (the demo ships without them).
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 322)")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindow()->isActiveWindow());
}

// The demo has only the own stock; the transfer needs a depot to send goods to.
void TestStockDay::secondDepot()
{
    Operator::ClearMessages();
    QVERIFY(openNew(QStringLiteral("Fichiers"), QStringLiteral("Dépôts"), QStringLiteral("TFDepots")));
    // Depots are coded by the program: the name is typed first.
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxClient"));
    Operator::Type(QStringLiteral("Réserve"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
    m_depot = Operator::Value(QStringLiteral("SELECT CODE FROM DEPOTS WHERE DEPOT='Réserve'")).toInt();
    QVERIFY(m_depot != 0);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// An issue note: F4, the product by reference, the depot and assignment passed with Enter,
// the quantity confirmed with Enter. The line is stored, the stock falls, the average cost
// stays.
void TestStockDay::issueNote()
{
    Operator::ClearMessages();
    const double cmup = number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=4"));
    QVERIFY(
        openNew(QStringLiteral("Stock"), QStringLiteral("Bons de sortie"), QStringLiteral("TBonDeSortie")));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eCODE"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDate"));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("COCA33"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDepot"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDestination"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const auto lines =
        Operator::Rows(QStringLiteral("SELECT L.PRODUIT, L.QTE FROM DETAILSBS L JOIN BS H ON H.CODE=L.BS"
                                      " WHERE L.PRODUIT<>2147483647"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toInt(), 4);
    QCOMPARE(lines[0][1].toDouble(), 2.0);
    QCOMPARE(stockOf(4), 46.0);
    QCOMPARE(number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=4")), cmup);
    // The entry row waits on the new-product row for the next product.
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
}

// A stored line's quantity typed over, then a click on another line: the new quantity is
// the line's.
void TestStockDay::changedQuantityKeptOnClick()
{
    Operator::ClearMessages();
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("GrilleBS"));
    QVERIFY(grid);
    QVERIFY(clickLineOf(grid, 4));
    QLineEdit *qte = Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"));
    QVERIFY(Operator::FocusOn(qte));
    QCOMPARE(qte->text(), QStringLiteral("2"));
    qte->selectAll();
    Operator::Type(QStringLiteral("3"));
    QVERIFY(clickLineOf(grid, 2147483647));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(issuedQuantity(4), 3.0);
    QCOMPARE(stockOf(4), 45.0);
    QVERIFY(clickLineOf(grid, 4));
    QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"))->text(), QStringLiteral("3"));
}

// F4, a product and its quantity typed, then the tab closed by its button: the line is
// written, not dropped.
void TestStockDay::typedLineKeptOnClose()
{
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Type(QStringLiteral("4"));
    auto *close = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("CloseBtn"));
    QVERIFY(close && close->isVisible());
    Operator::Click(close);
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ActiveClass() != QLatin1String("TBonDeSortie"));
    QCOMPARE(issuedQuantity(5), 4.0);
    QCOMPARE(stockOf(5), 32.0);
}

// Letters or a negative quantity are refused in French; the typed text stays, nothing is
// written.
void TestStockDay::badQuantityRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("negative") << QStringLiteral("-3");
    QTest::newRow("zero") << QStringLiteral("0");
}

void TestStockDay::badQuantityRefused()
{
    QFETCH(QString, typed);
    if (Operator::ActiveClass() != QLatin1String("TBonDeSortie")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de sortie")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBonDeSortie")));
        QVERIFY(Operator::ClickButton(QStringLiteral("Modifier")));
        Operator::Settle(100);
    }
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("BIERE25"));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(typed);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Quantité invalide")});
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"))->text(), typed);
    QCOMPARE(issuedQuantity(6), 0.0);
    QCOMPARE(stockOf(6), 120.0);
    Operator::Key(Qt::Key_Escape);
}

// A write-off report: no depot on the row, the nature of the loss passed with Enter.
void TestStockDay::writeOff()
{
    Operator::ClearMessages();
    QVERIFY(openNew(QStringLiteral("Stock"), QStringLiteral("PV de sortie"), QStringLiteral("TPV_F")));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("ORANGINA"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDestination"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("3"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const auto lines =
        Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM DETAILSPV WHERE PRODUIT<>2147483647"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toInt(), 5);
    QCOMPARE(lines[0][1].toDouble(), 3.0);
    QCOMPARE(stockOf(5), 29.0);

    // Its own captions: the place the goods leave, and none of the issue note's order
    // number and carrier, which a report does not have.
    QStringList captions;
    for (QLabel *l : Operator::ActiveWindow()->findChildren<QLabel *>())
        if (l->isVisible())
            captions << l->text();
    for (TqoDBEdit *e : Operator::ActiveWindow()->findChildren<TqoDBEdit *>())
        if (e->isVisible())
            captions << e->TitleCaption();
    QVERIFY2(captions.contains(QStringLiteral("Lieu de déstockage :")),
             qPrintable(captions.join(QLatin1Char('|'))));
    for (const QString &foreign : {QStringLiteral("Structure"), QStringLiteral("BC N° :"),
                                   QStringLiteral("Enlevées par :"), QStringLiteral("Matricule :")})
        QVERIFY2(!captions.contains(foreign), qPrintable(foreign));

    // Printed from the bar: the report with its line.
    Operator::PrintToFiles();
    const auto chosen = Operator::ChooseReport(QStringLiteral("PV de sortie"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(300);
    QVERIFY(*chosen);
    QCOMPARE(Operator::Messages(), QStringList());
    const QStringList pdfs = Operator::Printed();
    QCOMPARE(pdfs.size(), 1);
    const QString text = Operator::PrintedText(pdfs.first());
    for (const QString &expected : {QStringLiteral("Procès-verbal N°"), QStringLiteral("Lieu : STOCK"),
                                    QStringLiteral("ORANGINA"), QStringLiteral("Orangina 25 cl")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
}

// An internal transfer from the own stock to the new depot: the four numbers of the row
// passed with Enter; the depot holds the goods, the company's stock is the same.
// A transfer line whose "Quantité livrée" was left empty is not written, and the operator is
// told why, in the edit concerned.
void TestStockDay::transferWithoutDeliveredQuantityTold()
{
    QVERIFY(m_depot != 0);
    Operator::ClearMessages();
    QVERIFY(openNew(QStringLiteral("Documents d'achat"), QStringLiteral("Bon de dotation"),
                    QStringLiteral("TDotation")));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    Operator::Enter(QStringLiteral("BIERE25"));
    Operator::Enter(QStringLiteral("10"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eQX"));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Quantité livrée invalide")});
    QCOMPARE(Operator::FocusName(), QStringLiteral("eQX"));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM DETAILSDOTATION WHERE PRODUIT<>2147483647")), 0.0);
    // The operator gives up the line (Escape) and closes the note.
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    auto *close = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("CloseBtn"));
    QVERIFY(close && close->isVisible());
    Operator::Click(close);
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ActiveClass() != QLatin1String("TDotation"));
}

void TestStockDay::transferBetweenDepots()
{
    QVERIFY(m_depot != 0);
    Operator::ClearMessages();
    QVERIFY(openNew(QStringLiteral("Documents d'achat"), QStringLiteral("Bon de dotation"),
                    QStringLiteral("TDotation")));
    auto *destination = Operator::Shown<QComboBox>(QStringLiteral("eDestination"));
    QVERIFY(destination);
    QVERIFY(Operator::FocusOn(destination));
    Operator::Type(QStringLiteral("Rés"));
    Operator::Settle(50);
    QCOMPARE(destination->currentText(), QStringLiteral("Réserve"));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    Operator::Enter(QStringLiteral("BIERE25"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("10"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eQX"));
    Operator::Enter(QStringLiteral("10"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eQL"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const auto lines =
        Operator::Rows(QStringLiteral("SELECT L.PRODUIT, L.QTE, L.QE, H.DESTINATION FROM DETAILSDOTATION L "
                                      "JOIN DOTATIONS H ON H.CODE=L.DOTATION"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toInt(), 6);
    QCOMPARE(lines[0][1].toDouble(), 10.0);
    QCOMPARE(lines[0][2].toDouble(), 10.0);
    QCOMPARE(lines[0][3].toInt(), m_depot);
    QCOMPARE(number(QStringLiteral("SELECT STOCK FROM STOCKDOT WHERE PRODUIT=6 AND TIERS=%1").arg(m_depot)),
             10.0);
    QCOMPARE(stockOf(6), 120.0);

    // The pick-up: the customer order's date, and a registration no note had yet, typed once
    // ("Nouveau matricule") and then offered by the note's list; the lines show their expiry.
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("DCFGrid"));
    QVERIFY(grid && grid->ColumnIndex(QStringLiteral("ExpDate")) >= 0);
    auto *orderDate = Operator::Shown(QStringLiteral("eDATEBC"));
    QVERIFY(orderDate && orderDate->isEnabled());
    QVERIFY(Operator::FocusOn(orderDate));
    Operator::Type(QStringLiteral("15/03/2026"));
    Operator::Key(Qt::Key_Tab);
    bool asked = false;
    Operator::OnDialog([&asked](QWidget *Dialog) {
        auto *typed = Dialog->findChild<QLineEdit *>(QStringLiteral("eEdit"));
        if (!typed || !typed->hasFocus())
            return false;
        asked = true;
        Operator::Type(QStringLiteral("AB-123-CD"));
        Operator::Key(Qt::Key_Return);
        return true;
    });
    auto *newRegistration = Operator::Shown(QStringLiteral("eVehiculeNew"));
    QVERIFY(newRegistration);
    QCOMPARE(newRegistration->toolTip(), QStringLiteral("Nouveau matricule"));
    Operator::Click(newRegistration);
    Operator::Settle(100);
    QVERIFY(asked);
    auto *registration = Operator::Shown<QComboBox>(QStringLiteral("eVehicule"));
    QVERIFY(registration);
    QCOMPARE(registration->currentText(), QStringLiteral("AB-123-CD"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT MATRICULE, CAST(DATEBC AS DATE) FROM DOTATIONS")),
             (QList<QVariantList>{{QStringLiteral("AB-123-CD"), QDate(2026, 3, 15)}}));
}

// A transfer out to another unit of the company, the goods taken from the reserve depot
// ("Origine"), not from the company's own stock: the depot holds less, the unit and the origin
// are the note's; the header shows the unit's own captions and no line nature; passing over
// the stored line shows nothing.
void TestStockDay::transferOutFromADepot()
{
    QVERIFY(m_depot != 0);
    Operator::ClearMessages();
    // The unit the café supplies (the demo has none).
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (3001, 2, 'UN0001', 'Kiosque du Parc')")));
    const double held =
        number(QStringLiteral("SELECT STOCK FROM STOCKDOT WHERE PRODUIT=6 AND TIERS=%1").arg(m_depot));
    QVERIFY2(held >= 4, qPrintable(QString::number(held)));
    const double stock = stockOf(6);
    QVERIFY(openNew(QStringLiteral("Stock"), QStringLiteral("Cessions faites"),
                    QStringLiteral("TBonDeCessionF")));
    QWidget *w = Operator::ActiveWindow();
    QStringList captions;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible())
            captions << l->text();
    for (const QString &caption :
         {QStringLiteral("Unité :"), QStringLiteral("Origine"), QStringLiteral("du")})
        QVERIFY2(captions.contains(caption),
                 qPrintable(caption + QStringLiteral(" missing: ") + captions.join('|')));
    QVERIFY2(!captions.contains(QStringLiteral("Structure")), qPrintable(captions.join(QLatin1Char('|'))));
    auto *lines = Operator::Shown<TProGrid>(QStringLiteral("GrilleBS"));
    QVERIFY(lines);
    QCOMPARE(lines->ColumnIndex(QStringLiteral("eDestination")), -1);
    QVERIFY(!Operator::Shown<QComboBox>(QStringLiteral("eDestination")));

    auto *unit = Operator::Shown<QComboBox>(QStringLiteral("eUNIT"));
    auto *origin = Operator::Shown<QComboBox>(QStringLiteral("bDot"));
    QVERIFY(unit && origin);
    QCOMPARE(origin->currentText(), QStringLiteral("STOCK"));
    QVERIFY(Operator::FocusOn(unit));
    Operator::Type(QStringLiteral("Kio"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(unit->currentData().toInt(), 3001);
    QVERIFY(Operator::FocusOn(origin));
    Operator::Type(QStringLiteral("Rés"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(origin->currentData().toInt(), m_depot);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("BIERE25"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("4"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const auto notes = Operator::Rows(QStringLiteral(
        "SELECT H.UNIT, H.ORIGINE, L.QTE FROM CF H JOIN DETAILSCF L ON L.CF=H.CODE WHERE L.PRODUIT=6"));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0][0].toInt(), 3001);
    QCOMPARE(notes[0][1].toInt(), m_depot);
    QCOMPARE(notes[0][2].toDouble(), 4.0);
    QCOMPARE(number(QStringLiteral("SELECT STOCK FROM STOCKDOT WHERE PRODUIT=6 AND TIERS=%1").arg(m_depot)),
             held - 4);
    QCOMPARE(stockOf(6), stock - 4);

    // Over the stored line and back to the new one: no field error.
    QVERIFY(clickLineOf(lines, 6));
    clickRow(lines, lines->DataSource()->DataSet()->RecordCount() - 1);
    QCOMPARE(Operator::Messages(), QStringList());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// The day's count typed by the first team on the manual page (each count confirmed with
// Enter, which moves to the next product), then validated: the stock becomes the count, the
// difference is recorded.
void TestStockDay::inventoryCount()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Saisie des inventaires")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TEcartsStocks")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("GProduits"));
    QVERIFY(grid);
    TDataSet *list = grid->DataSource()->DataSet();
    const QHash<int, double> counts{{6, 118}, {4, 45}, {5, 30}};
    QVERIFY2(list->RecordCount() >= counts.size(), qPrintable(QString::number(list->RecordCount())));
    // The first team's column of the first row, then the counts row after row.
    const int col = grid->ColumnIndex(QStringLiteral("E1"));
    QVERIFY(col >= 0);
    Operator::Click(grid->viewport(),
                    QPoint(grid->ColumnLeft(col) + 10, grid->PaintedTitleHeight() + grid->RowHeight() / 2));
    Operator::Settle(50);
    // The count edit of the first team, laid over the cell.
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("xE1"))));
    for (int row = 0; row < list->RecordCount(); ++row) {
        const int produit = list->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        Operator::Enter(QString::number(counts.value(produit, stockOf(produit))));
        Operator::Settle(20);
    }
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=6")), 118.0);
    QCOMPARE(number(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=5")), 30.0);
    const double cmup = number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=5"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider l'inventaire")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Inventaire validé avec succès")});
    QCOMPARE(stockOf(6), 118.0);
    QCOMPARE(stockOf(4), 45.0);
    QCOMPARE(stockOf(5), 30.0);
    QCOMPARE(number(QStringLiteral("SELECT ECART FROM ECARTS_INVENTAIRE WHERE PRODUIT=6")), -2.0);
    QCOMPARE(number(QStringLiteral("SELECT ECART FROM ECARTS_INVENTAIRE WHERE PRODUIT=5")), 1.0);
    // A surplus comes in at the product's cost: the average stays.
    QCOMPARE(number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=5")), cmup);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// A product made in the house: created on the card, a barcode added with Enter on its
// barcode page, its opening stock typed through "Stock initial" + Enter.
void TestStockDay::productCard()
{
    Operator::ClearMessages();
    QVERIFY(openNew(QStringLiteral("Fichiers"), QStringLiteral("Produits"), QStringLiteral("TProductsF")));
    QCOMPARE(Operator::FocusName(), QStringLiteral("CodeArt"));
    Operator::Type(QStringLiteral("PANACHE"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eDesignation"))));
    Operator::Type(QStringLiteral("Panaché maison"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    m_panache = Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='PANACHE'")).toInt();
    QVERIFY(m_panache != 0);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT NATURE FROM PRODUITS WHERE CODE=%1").arg(m_panache)).toInt(),
        1);

    QVERIFY(clickTab(QStringLiteral("Codes à barres")));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eNewCB"));
    Operator::Enter(QStringLiteral("3760123450072"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='3760123450072'"))
                 .toInt(),
             m_panache);

    QVERIFY(clickTab(QStringLiteral("Informations générales")));
    bool asked = false;
    Operator::OnDialog([&asked](QWidget *d) {
        asked = d->objectName() == QLatin1String("InitialStore");
        if (!asked)
            return false;
        Operator::Enter(QStringLiteral("12"));
        Operator::Enter(QStringLiteral("1,5"));
        return true;
    });
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eQteInit"))));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(200);
    QVERIFY(asked);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT QTE FROM STOCKINITIAL WHERE PRODUIT=%1").arg(m_panache)), 12.0);
    QCOMPARE(stockOf(m_panache), 12.0);
    QCOMPARE(number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=%1").arg(m_panache)), 1.5);
}

// Its recipe on the card's "Nomenclatures" page: one beer and one Orangina a glass, each
// component chosen by reference and confirmed with Enter.
void TestStockDay::recipe()
{
    QVERIFY(m_panache != 0);
    Operator::ClearMessages();
    QVERIFY(clickTab(QStringLiteral("Nomenclatures")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Insérer une nouvelle formule")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valide la création de cette formule")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM LESFORMULES WHERE PC=%1").arg(m_panache)), 1.0);
    // The entry line of the components, clicked.
    auto *components = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"));
    QVERIFY(components);
    QVERIFY(Operator::FocusOn(components->viewport()->findChild<QWidget *>(QStringLiteral("eREF"))));
    for (const QString &ref : {QStringLiteral("BIERE25"), QStringLiteral("ORANGINA")}) {
        Operator::Type(ref);
        Operator::Settle(50);
        // The list dropped down under the edit takes Enter: the product is chosen.
        Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("eREF"))->text(), ref);
        QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
        Operator::Enter(QStringLiteral("1"));
        QCOMPARE(Operator::FocusName(), QStringLiteral("Divider"));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    }
    QCOMPARE(Operator::Messages(), QStringList());
    const auto lines = Operator::Rows(
        QStringLiteral("SELECT PRODUIT, QTE, DIVIDER FROM FORMULE WHERE PC=%1 ORDER BY NL").arg(m_panache));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toInt(), 6);
    QCOMPARE(lines[1][0].toInt(), 5);
    QCOMPARE(lines[1][1].toDouble(), 1.0);
    QCOMPARE(lines[1][2].toInt(), 1);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// A production order of five glasses: the product is chosen by reference, the quantity
// confirmed with Enter; the made product comes in at its recipe's cost, the components go out.
void TestStockDay::productionOrder()
{
    QVERIFY(m_panache != 0);
    Operator::ClearMessages();
    const double beer = stockOf(6), orangina = stockOf(5), made = stockOf(m_panache);
    const double cost = number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=6")) +
                        number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=5"));
    const double cmup = number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=%1").arg(m_panache));
    QVERIFY(openNew(QStringLiteral("Stock"), QStringLiteral("Production"), QStringLiteral("TFabF")));
    QCOMPARE(Operator::FocusName(), QStringLiteral("NumFab"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("DateFab"));
    // The cost of what is made is the recipe's: the database computes it.
    auto *automatic = Operator::Shown<QCheckBox>(QStringLiteral("SaisieAuto"));
    QVERIFY(automatic && automatic->isEnabled());
    if (!automatic->isChecked())
        Operator::Click(automatic);
    QVERIFY(automatic->isChecked());
    QVERIFY(!Operator::Shown<QWidget>(QStringLiteral("PUEdit")));
    // The entry row of the lines, clicked.
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("rxRef"))));
    Operator::Enter(QStringLiteral("PANACHE"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("5"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const auto lines = Operator::Rows(
        QStringLiteral("SELECT PRODUIT, QTE FROM DETAILSFABRICATION WHERE PRODUIT<>2147483647"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toInt(), m_panache);
    QCOMPARE(lines[0][1].toDouble(), 5.0);
    QCOMPARE(stockOf(m_panache), made + 5);
    QCOMPARE(stockOf(6), beer - 5);
    QCOMPARE(stockOf(5), orangina - 5);
    QCOMPARE(number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=%1").arg(m_panache)),
             (made * cmup + 5 * cost) / (made + 5));
}

OPERATOR_TEST_MAIN(TestStockDay)
#include "tst_stock_day.moc"
