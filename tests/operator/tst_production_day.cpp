#include "tests/support/Operator.h"
#include "core/session/OptionNames.h"
#include "tests/operator/EntrySteps.h"
#include "tests/operator/RecipeSteps.h"
#include "tests/operator/TillSteps.h"
#include "tests/operator/YearSteps.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "core/session/Rights.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// What the house makes, as the operator drives it through the main window: a lemonade created
// on the product card with its recipe typed on the card's recipe page, then production orders
// typed by keys: the cost typed on the line, the recipes' list under the entry row, a recipe
// changed for one line before it is written, the consumption typed over and its rows deleted,
// an order deleted after its questions.
//
// At the till, a kit sold rings the recipe it is made by: the only one without asking, the one
// chosen in the list when it has several.
class TestProductionDay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recipeTypedOnTheCard();
    void lineWithTypedCost();
    void recipeListUnderTheEntryRow();
    void recipeChangedForOneLine();
    void pendingCopyDroppedByTheBar();
    void consumptionTypedOver();
    void consumptionRowsTypedByKeys();
    void consumptionRowEnds_data();
    void consumptionRowEnds();
    void consumptionEntryRowStartsAtTheReference_data();
    void consumptionEntryRowStartsAtTheReference();
    void consumptionRowsDeleted();
    void orderDeletedAfterItsQuestions();
    void productionPlanByKeys();
    void recipeChosenAtSale_data();
    void recipeChosenAtSale();
    void ordersSortedByTheirTitles();
    void costOfferedFromTheRecipe();

private:
    static void selectAll() { RecipeSteps::SelectAll(); }
    static double number(const QString &Sql) { return Operator::Value(Sql).toDouble(); }
    static double stockOf(int Produit)
    {
        return number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Produit));
    }
    int lines() const
    {
        return Operator::Value(
                   QStringLiteral("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE PRODUIT=%1").arg(m_limonade))
            .toInt();
    }
    int hiddenRecipes() const
    {
        return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM LESFORMULES WHERE PC=%1 AND HIDDEN=1")
                                   .arg(m_limonade))
            .toInt();
    }
    // A production line typed on the entry row: reference, Enter, quantity, Enter, cost, Enter.
    static void typeLine(const QString &Qte, const QString &Cost);
    // The order's first line clicked, then its "Nomenclature" page: the order's pages, or nullptr.
    static QTabWidget *showFirstLineConsumption();
    static bool newOrder();

    int m_limonade = 0;
    double m_coca = 0, m_orangina = 0; // the stocks before any production
};

void TestProductionDay::typeLine(const QString &Qte, const QString &Cost)
{
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    Operator::Enter(QStringLiteral("LIMONADE"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(Qte);
    QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    Operator::Enter(Cost);
    Operator::Settle(100);
}

QTabWidget *TestProductionDay::showFirstLineConsumption()
{
    auto *details = Operator::Shown<QTabWidget>(QStringLiteral("Details"));
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("LinesG"));
    if (!details || !grid ||
        !Operator::ClickRow(grid, QStringLiteral("NL"), 1, qMax(0, grid->ColumnIndex(QStringLiteral("D")))) ||
        !Operator::ShowTab(details, QStringLiteral("Nomenclature")))
        return nullptr;
    Operator::Settle(100);
    return details;
}

bool TestProductionDay::newOrder()
{
    if (!Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Production")) ||
        !Operator::WaitForWindow(QStringLiteral("TFabF")) ||
        !Operator::ClickButton(QStringLiteral("Nouveau")))
        return false;
    Operator::Settle(100);
    if (Operator::FocusName() != QLatin1String("NumFab"))
        return false;
    Operator::Key(Qt::Key_Return);
    return Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef")));
}

void TestProductionDay::initTestCase()
{
    // The production module is on, as the owner sets it in the company's options.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 2)")));
    QVERIFY(Operator::SignIn());
    m_coca = stockOf(4);
    m_orangina = stockOf(5);
}

// The first component of a product without recipe makes the recipe "1e formule"; the product
// itself is refused as its own component; a quantity and a divider of 0 are stored as 1.
void TestProductionDay::recipeTypedOnTheCard()
{
    Operator::ClearMessages();
    m_limonade = RecipeSteps::NewProduct(QStringLiteral("LIMONADE"), QStringLiteral("Limonade maison"));
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(m_limonade != 0);
    QVERIFY(RecipeSteps::ShowRecipes());
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    RecipeSteps::TypeComponent(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("4"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT NUM, DESCRIPTION FROM LESFORMULES WHERE PC=%1").arg(m_limonade)),
             (QList<QVariantList>{{1, QStringLiteral("1e formule")}}));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));

    RecipeSteps::TypeComponent(QStringLiteral("LIMONADE"), QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(
        Operator::Messages(),
        QStringList{QStringLiteral("Le produit que vous tentez d'introduire est identique au produit dont "
                                   "vous saisissez la nomenclature. Impossible de continuer.")});
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Escape);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    RecipeSteps::TypeComponent(QStringLiteral("ORANGINA"), QStringLiteral("0"), QStringLiteral("0"));
    QCOMPARE(Operator::Messages(), QStringList());
    const auto rows =
        Operator::Rows(QStringLiteral("SELECT NL, PRODUIT, QTE, DIVIDER FROM FORMULE WHERE PC=%1 ORDER BY NL")
                           .arg(m_limonade));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], (QVariantList{1, 4, 2.0, 4}));
    QCOMPARE(rows[1], (QVariantList{2, 5, 1.0, 1}));

    // A component typed by mistake goes by its row's "Supprime cette ligne": Non keeps it, Oui
    // deletes it, the others stay.
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    RecipeSteps::TypeComponent(QStringLiteral("BIERE25"), QStringLiteral("1"), QStringLiteral("1"));
    const QString components =
        QStringLiteral("SELECT PRODUIT FROM FORMULE WHERE PC=%1 ORDER BY NL").arg(m_limonade);
    QCOMPARE(Operator::Rows(components), (QList<QVariantList>{{4}, {5}, {6}}));
    auto *recipe = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"));
    QVERIFY(recipe);
    for (const int answer : {7, 6}) {
        QVERIFY(Operator::ClickRow(recipe, QStringLiteral("PRODUIT"), 6,
                                   qMax(0, recipe->ColumnIndex(QStringLiteral("D")))));
        Operator::Settle(50); // the row's button follows the row
        Operator::Answer(QStringLiteral("supprimer cette ligne"), answer);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), recipe));
        Operator::Settle(100);
        QCOMPARE(Operator::Rows(components),
                 answer == 7 ? (QList<QVariantList>{{4}, {5}, {6}}) : (QList<QVariantList>{{4}, {5}}));
    }
    QCOMPARE(Operator::Messages(),
             QStringList(2, QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?")));
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// The cost is typed on the line when the order does not compute it: a line without a recipe
// named, or a quantity of 0, is refused without a word and nothing is written; 3 at 2,50 come
// in, their components go out.
void TestProductionDay::lineWithTypedCost()
{
    QVERIFY(m_limonade != 0);
    Operator::ClearMessages();
    const double coca = stockOf(4), orangina = stockOf(5);
    QVERIFY(newOrder());
    QVERIFY(!Operator::Shown<QCheckBox>(QStringLiteral("SaisieAuto"))->isChecked());
    // No recipe named in the searches: the quantity and the cost confirmed write nothing (the
    // recipes list's current row is not the operator's choice).
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    Operator::Enter(QStringLiteral("1"));
    Operator::Settle(100);
    QCOMPARE(lines(), 0);
    QCOMPARE(Operator::Messages(), QStringList());
    Operator::Key(Qt::Key_Escape);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef"))));
    typeLine(QStringLiteral("0"), QStringLiteral("1"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    QCOMPARE(lines(), 0);
    selectAll();
    Operator::Enter(QStringLiteral("3"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    selectAll();
    Operator::Enter(QStringLiteral("2,5"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT QTE, PMP, NOMENCLATURE FROM DETAILSFABRICATION WHERE PRODUIT=%1")
                     .arg(m_limonade)),
             (QList<QVariantList>{{3.0, 2.5, 1}}));
    QCOMPARE(stockOf(m_limonade), 3.0);
    QCOMPARE(number(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=%1").arg(m_limonade)), 2.5);
    QCOMPARE(stockOf(4), coca - 3 * 2.0 / 4);
    QCOMPARE(stockOf(5), orangina - 3);
    // The entry row waits for the next product.
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
}

// The recipes' list drops down under the entry row while a reference is typed and leaves the
// focus in the search; Esc hides it and clears the entry; a click on a row chooses it.
void TestProductionDay::recipeListUnderTheEntryRow()
{
    Operator::ClearMessages();
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    QWidget *rxRef = Operator::Focus();
    TProGrid *list = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("VueProduit") && w->parentWidget() &&
            Operator::ActiveWindow()->isAncestorOf(w->parentWidget()))
            list = qobject_cast<TProGrid *>(w);
    QVERIFY(list);
    Operator::Type(QStringLiteral("LIM"));
    QVERIFY(Operator::WaitFor([list] { return list->isVisible(); }, 2000));
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    const QRect row(rxRef->mapToGlobal(QPoint(0, 0)), rxRef->size());
    QVERIFY(list->geometry().top() > row.bottom() || list->geometry().bottom() < row.top());
    Operator::Key(Qt::Key_Escape);
    QVERIFY(Operator::WaitFor([list] { return !list->isVisible(); }, 2000));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    QVERIFY(static_cast<QLineEdit *>(rxRef)->text().isEmpty());

    QVERIFY(Operator::FocusOn(rxRef));
    Operator::Type(QStringLiteral("L"));
    QVERIFY(Operator::WaitFor([list] { return list->isVisible(); }, 2000));
    TDataSet *recipes = list->DataSource()->DataSet();
    QVERIFY(recipes->Locate(QStringLiteral("REF"), QStringLiteral("LIMONADE")));
    Operator::Click(list->viewport(),
                    QPoint(20, list->PaintedTitleHeight() + (recipes->RecNo() - 1) * list->RowHeight() +
                                   list->RowHeight() / 2));
    Operator::Settle(50);
    QCOMPARE(static_cast<QLineEdit *>(rxRef)->text(), QStringLiteral("LIMONADE"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    QVERIFY(!list->isVisible());
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(lines(), 1);
}

// "Permettez moi de modifier la nomenclature avant sa validation": the line's recipe is copied
// and shown; "Annuler" drops the copy and writes nothing; the copy changed by keys and
// "Accepter" write the line by the copy, which then goes.
void TestProductionDay::recipeChangedForOneLine()
{
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Escape); // whatever the entry row holds goes
    auto *before = Operator::Shown<QCheckBox>(QStringLiteral("cbBeforeValidation"));
    QVERIFY(before);
    Operator::Click(before);
    QVERIFY(before->isChecked());
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef"))));
    typeLine(QStringLiteral("2"), QStringLiteral("1"));
    auto *stack = Operator::Shown<QStackedWidget>(QStringLiteral("LinesStack"));
    QVERIFY(stack);
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(hiddenRecipes(), 1);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler"), stack));
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(hiddenRecipes(), 0);
    QCOMPARE(lines(), 1);

    const double coca = stockOf(4);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef"))));
    typeLine(QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(stack->currentIndex(), 1);
    const int copy =
        Operator::Value(
            QStringLiteral("SELECT NUM FROM LESFORMULES WHERE PC=%1 AND HIDDEN=1").arg(m_limonade))
            .toInt();
    QVERIFY(copy > 1);
    // The copy's first component (the Coca-Cola, 2 for 4): its quantity typed over.
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"), stack->currentWidget());
    QVERIFY(grid);
    const int col = grid->ColumnIndex(QStringLiteral("QTE"));
    Operator::Click(grid->viewport(),
                    QPoint(grid->ColumnLeft(col) + 5, grid->PaintedTitleHeight() + grid->RowHeight() / 2));
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    selectAll();
    Operator::Enter(QStringLiteral("4"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("Divider"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT QTE FROM FORMULE WHERE PC=%1 AND FORMULE=%2 AND PRODUIT=4")
                        .arg(m_limonade)
                        .arg(copy)),
             4.0);
    QVERIFY(Operator::ClickButton(QStringLiteral("Accepter"), stack));
    Operator::Settle(100);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(lines(), 2);
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT NOMENCLATURE FROM DETAILSFABRICATION WHERE PRODUIT=%1 AND NL=2")
                     .arg(m_limonade))
                 .toInt(),
             copy);
    QCOMPARE(hiddenRecipes(), 0);
    // Two made by the changed recipe: 4 for 4 a unit.
    QCOMPARE(stockOf(4), coca - 2 * 4.0 / 4);
    // The card's recipe is left as it was.
    QCOMPARE(number(QStringLiteral("SELECT QTE FROM FORMULE WHERE PC=%1 AND FORMULE=1 AND PRODUIT=4")
                        .arg(m_limonade)),
             2.0);
}

// A recipe copy waiting for "Accepter" goes, with nothing written, when the operator turns to
// the bar's search (Ctrl+F), opens another year or closes the window.
void TestProductionDay::pendingCopyDroppedByTheBar()
{
    Operator::ClearMessages();
    const int written = lines();
    auto *stack = Operator::Shown<QStackedWidget>(QStringLiteral("LinesStack"));
    QVERIFY(stack);
    QVERIFY(Operator::Shown<QCheckBox>(QStringLiteral("cbBeforeValidation"))->isChecked());
    // The entry row ("Cliquez ici ...") clicked: its reference search takes the keys.
    const auto entryRow = [] {
        auto *grid = Operator::Shown<TProGrid>(QStringLiteral("LinesG"));
        QVERIFY(grid);
        QVERIFY(Operator::ClickRow(grid, QStringLiteral("NL"), 2147483647,
                                   qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
        QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef"))));
    };
    entryRow();
    typeLine(QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(hiddenRecipes(), 1);
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    Operator::Settle(100);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(hiddenRecipes(), 0);
    QCOMPARE(lines(), written);

    // Nor does it stay for another order when the owner opens another year meanwhile.
    QVERIFY(Operator::ClickButton(QStringLiteral("Modifier")));
    Operator::Settle(100);
    entryRow();
    typeLine(QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(hiddenRecipes(), 1);
    const int year = CurrentYear;
    QVERIFY(YearSteps::OpenYear(year - 1));
    QCOMPARE(hiddenRecipes(), 0);
    QVERIFY(YearSteps::OpenYear(year));
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Production")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFabF")));
    Operator::Settle(100);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(lines(), written);

    QVERIFY(Operator::ClickButton(QStringLiteral("Modifier")));
    Operator::Settle(100);
    entryRow();
    typeLine(QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(hiddenRecipes(), 1);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(200);
    QVERIFY(Operator::ActiveClass() != QLatin1String("TFabF"));
    QCOMPARE(hiddenRecipes(), 0);
    QCOMPARE(lines(), written);
    QCOMPARE(Operator::Messages(), QStringList());
    // Back on the order, the recipe shown before each line no more.
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Production")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFabF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Modifier")));
    Operator::Settle(100);
    auto *before = Operator::Shown<QCheckBox>(QStringLiteral("cbBeforeValidation"));
    QVERIFY(before);
    if (before->isChecked())
        Operator::Click(before);
    QVERIFY(!before->isChecked());
}

// The consumption of a line ("Nomenclature"): the component's quantity per unit typed over is
// what goes out of its stock for the units made.
void TestProductionDay::consumptionTypedOver()
{
    Operator::ClearMessages();
    auto *details = Operator::Shown<QTabWidget>(QStringLiteral("Details"));
    QVERIFY(details);
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("LinesG"));
    QVERIFY(grid);
    // The entry row has no consumption: the lines stay shown.
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("NL"), 2147483647,
                               qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
    Operator::ShowTab(details, QStringLiteral("Nomenclature"));
    Operator::Settle(50);
    QCOMPARE(details->currentIndex(), 0);
    QCOMPARE(showFirstLineConsumption(), details);
    auto *kit = Operator::Shown<TProGrid>(QStringLiteral("KitGrid"));
    QVERIFY(kit);
    const double consumed =
        number(QStringLiteral(
                   "SELECT F.QTE FROM KITFAB F JOIN DETAILSFABRICATION L ON L.FABRICATION=F.FABRICATION AND "
                   "L.NL=F.NL WHERE L.PRODUIT=%1 AND F.NL=1 AND F.PRODUIT=4")
                   .arg(m_limonade));
    const double coca = stockOf(4);
    QVERIFY(Operator::ClickRow(kit, QStringLiteral("PRODUIT"), 4,
                               qMax(0, kit->ColumnIndex(QStringLiteral("QTE")))));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("QteKIT"))));
    selectAll();
    Operator::Enter(QStringLiteral("3"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral(
                        "SELECT F.QTE FROM KITFAB F JOIN DETAILSFABRICATION L ON L.FABRICATION=F.FABRICATION "
                        "AND L.NL=F.NL WHERE L.PRODUIT=%1 AND F.NL=1 AND F.PRODUIT=4")
                        .arg(m_limonade)),
             3.0);
    // The consumption is a quantity per unit made.
    const double made = number(
        QStringLiteral("SELECT QTE FROM DETAILSFABRICATION WHERE PRODUIT=%1 AND NL=1").arg(m_limonade));
    QCOMPARE(stockOf(4), coca + (consumed - 3) * made);
    QVERIFY(Operator::ShowTab(details, QStringLiteral("Détails du bon")));
}

// The consumption's entry rows typed by keys: a new component with its "Cumul" (Left from the
// search goes back to it, Down steps it, Enter returns to the search), its quantity going out
// of stock whatever the line made; a component already there asks before it is replaced (Non
// keeps it); a resource created since the order opened, with its quantity and unit value.
void TestProductionDay::consumptionRowsTypedByKeys()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) "
                                          "VALUES (31, 'FOUR', 'Four (heure)', 6) MATCHING (CODE)")));
    QTabWidget *details = showFirstLineConsumption();
    QVERIFY(details);
    const int order = Operator::Value(QStringLiteral("SELECT FABRICATION FROM DETAILSFABRICATION WHERE "
                                                     "PRODUIT=%1 AND NL=1")
                                          .arg(m_limonade))
                          .toInt();
    QVERIFY(order != 0);
    auto *kit = Operator::Shown<TProGrid>(QStringLiteral("KitGrid"));
    QVERIFY(kit);
    QVERIFY(Operator::ClickRow(kit, QStringLiteral("PRODUIT"), 2147483647,
                               qMax(0, kit->ColumnIndex(QStringLiteral("D")))));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("xRef"))));
    const double beer = stockOf(6);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxNatures"));
    Operator::Key(Qt::Key_Down);
    QCOMPARE(Operator::Shown<QComboBox>(QStringLiteral("rxNatures"))->currentText(), QStringLiteral("Oui"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("xRef"));
    Operator::Enter(QStringLiteral("BIERE25"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteKIT"));
    selectAll();
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const QString components =
        QStringLiteral("SELECT PRODUIT, QTE, GROUPE FROM KITFAB WHERE FABRICATION=%1 AND NL=1 AND "
                       "PRODUIT<>2147483647 ORDER BY PRODUIT")
            .arg(order);
    const QList<QVariantList> before = Operator::Rows(components);
    QCOMPARE(before.size(), 3);
    QCOMPARE(before.last(), (QVariantList{6, 2.0, 1}));
    QCOMPARE(stockOf(6), beer - 2);
    QCOMPARE(Operator::FocusName(), QStringLiteral("xRef"));

    // The Coca-Cola again: the question, answered Non, keeps its row as it was.
    Operator::Answer(QStringLiteral("existe déja"), 7);
    Operator::Enter(QStringLiteral("COCA33"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteKIT"));
    selectAll();
    Operator::Enter(QStringLiteral("9"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Le produit inséré existe déja. Désirez-vous le mettre à jour ?")});
    Operator::ClearMessages();
    QCOMPARE(Operator::Rows(components), before);
    Operator::Key(Qt::Key_Escape);

    auto *pages = Operator::Shown<QTabWidget>(QStringLiteral("KitPages"));
    QVERIFY(pages);
    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Ressources")));
    Operator::Settle(50);
    auto *resources = Operator::Shown<TProGrid>(QStringLiteral("GRessources"));
    QVERIFY(resources);
    QVERIFY(Operator::ClickRow(resources, QStringLiteral("RESSOURCE"), 2147483647,
                               qMax(0, resources->ColumnIndex(QStringLiteral("LIBELLE")))));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("REF_RESSOURCE"))));
    Operator::Enter(QStringLiteral("FOUR"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QTE_RESSOURCE"));
    selectAll();
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("U_RESSOURCE"));
    selectAll();
    Operator::Enter(QStringLiteral("6,5"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT RESSOURCE, QTE, UNITE FROM RESSOURCESFABRICATION WHERE "
                                           "FABRICATION=%1 AND NL=1 AND RESSOURCE<>2147483647")
                                .arg(order)),
             (QList<QVariantList>{{31, 2.0, 6.5}}));
    QCOMPARE(Operator::FocusName(), QStringLiteral("REF_RESSOURCE"));
    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Composition")));
    QVERIFY(Operator::ShowTab(details, QStringLiteral("Détails du bon")));
}

// The arrows at the ends of the consumption's entry row: the quantity hands back to the
// designation at its start and to the reference at its end; the searches hand over to each
// other and to the quantity. On a real component the searches are not there and the quantity
// keeps the keys. Nothing is written.
void TestProductionDay::consumptionRowEnds_data()
{
    QTest::addColumn<bool>("realRow");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("atStart"); // the caret at the start, else at the end
    QTest::addColumn<QString>("focus");

    const int left = Qt::Key_Left, right = Qt::Key_Right;
    QTest::newRow("quantity Left at start") << false << "QteKIT" << left << true << "xD";
    QTest::newRow("quantity Right at end") << false << "QteKIT" << right << false << "xRef";
    QTest::newRow("designation Left at start") << false << "xD" << left << true << "xRef";
    QTest::newRow("designation Right at end") << false << "xD" << right << false << "QteKIT";
    QTest::newRow("reference Right at end") << false << "xRef" << right << false << "xD";
    QTest::newRow("real row: quantity Left at start") << true << "QteKIT" << left << true << "QteKIT";
    QTest::newRow("real row: quantity Right at end") << true << "QteKIT" << right << false << "QteKIT";
}

void TestProductionDay::consumptionRowEnds()
{
    QFETCH(bool, realRow);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(bool, atStart);
    QFETCH(QString, focus);
    Operator::ClearMessages();
    QTabWidget *details = showFirstLineConsumption();
    QVERIFY(details);
    const QString stored =
        QStringLiteral("SELECT F.PRODUIT, F.QTE FROM KITFAB F JOIN DETAILSFABRICATION L ON "
                       "L.FABRICATION=F.FABRICATION AND L.NL=F.NL WHERE L.PRODUIT=%1 ORDER BY 1, 2")
            .arg(m_limonade);
    const QList<QVariantList> before = Operator::Rows(stored);
    auto *kit = Operator::Shown<TProGrid>(QStringLiteral("KitGrid"));
    QVERIFY(kit);
    QVERIFY(Operator::ClickRow(kit, QStringLiteral("PRODUIT"), realRow ? 4 : 2147483647,
                               qMax(0, kit->ColumnIndex(QStringLiteral("D")))));
    Operator::Settle(50);
    if (!realRow) {
        QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("xRef"))));
        Operator::Enter(QStringLiteral("BIERE25"));
    }
    QVERIFY(Operator::FocusOn(Operator::Shown(from)));
    Operator::Key(atStart ? Qt::Key_Home : Qt::Key_End);
    Operator::Key(key);
    QCOMPARE(Operator::FocusName(), focus);
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    QCOMPARE(Operator::Rows(stored), before);
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ShowTab(details, QStringLiteral("Détails du bon")));
}

// Coming back to the entry row of the consumption's components or resources, its searches are
// empty again and the reference takes the focus, whether or not the company starts documents'
// lines at the designation.
void TestProductionDay::consumptionEntryRowStartsAtTheReference_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("key"); // the grid's column of the row's item
    QTest::addColumn<int>("real");    // a real row's item
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("designationFirst");

    for (const bool byDesignation : {false, true}) {
        const char *option = byDesignation ? " (designation first)" : "";
        QTest::addRow("components%s", option) << "Composition"
                                              << "KitGrid"
                                              << "PRODUIT" << 4 << "xRef"
                                              << "xD" << byDesignation;
        QTest::addRow("resources%s", option) << "Ressources"
                                             << "GRessources"
                                             << "RESSOURCE" << 31 << "REF_RESSOURCE"
                                             << "LIBELLE_RESSOURCE" << byDesignation;
    }
}

void TestProductionDay::consumptionEntryRowStartsAtTheReference()
{
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(QString, key);
    QFETCH(int, real);
    QFETCH(QString, search);
    QFETCH(QString, other);
    QFETCH(bool, designationFirst);
    Operator::ClearMessages();
    const bool option = OptTypeGest[Gest::NewLineOnDesignation];
    OptTypeGest[Gest::NewLineOnDesignation] = designationFirst;
    const auto restore = qScopeGuard([option] { OptTypeGest[Gest::NewLineOnDesignation] = option; });
    QTabWidget *details = showFirstLineConsumption();
    QVERIFY(details);
    auto *pages = Operator::Shown<QTabWidget>(QStringLiteral("KitPages"));
    QVERIFY(pages);
    QVERIFY(Operator::ShowTab(pages, page));
    Operator::Settle(50);
    auto *g = Operator::Shown<TProGrid>(grid);
    QVERIFY(g);
    const int column = qMax(0, g->ColumnIndex(QStringLiteral("QTE")));
    QVERIFY(Operator::ClickRow(g, key, 2147483647, column));
    QVERIFY(Operator::FocusOn(Operator::Shown(search)));
    Operator::Type(QStringLiteral("ZZ"));
    QVERIFY(Operator::ClickRow(g, key, real, column));
    QTRY_VERIFY(!Operator::Shown(search));
    QVERIFY(Operator::ClickRow(g, key, 2147483647, column));
    QTRY_COMPARE(Operator::FocusName(), search);
    QCOMPARE(Operator::Shown<QLineEdit>(search)->text(), QString());
    QCOMPARE(Operator::Shown<QLineEdit>(other)->text(), QString());
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Composition")));
    QVERIFY(Operator::ShowTab(details, QStringLiteral("Détails du bon")));
}

// The rows of a line's consumption go by their own "Supprime cette ligne", the line deletion of
// every editor: a resource, and a component (Non keeps it, Oui deletes it and its stock comes
// back); the last component is refused after the question while empty recipes are not
// accepted, and stays.
void TestProductionDay::consumptionRowsDeleted()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=0")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) "
                                          "VALUES (30, 'MO', 'Main d''oeuvre', 1.5) MATCHING (CODE)")));
    const QString line =
        QStringLiteral("SELECT FABRICATION FROM DETAILSFABRICATION WHERE PRODUIT=%1 AND NL=1")
            .arg(m_limonade);
    const int order = Operator::Value(line).toInt();
    QVERIFY(order != 0);
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO RESSOURCESFABRICATION (FABRICATION, NL, RESSOURCE, QTE) "
                                      "VALUES (%1, 1, 30, 2)")
                           .arg(order)));
    QTabWidget *details = showFirstLineConsumption();
    QVERIFY(details);
    auto *pages = Operator::Shown<QTabWidget>(QStringLiteral("KitPages"));
    QVERIFY(pages);
    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Ressources")));
    Operator::Settle(50);
    auto *resources = Operator::Shown<TProGrid>(QStringLiteral("GRessources"));
    QVERIFY(resources);
    const QString resource =
        QStringLiteral(
            "SELECT COUNT(*) FROM RESSOURCESFABRICATION WHERE FABRICATION=%1 AND NL=1 AND RESSOURCE=30")
            .arg(order);
    QCOMPARE(Operator::Value(resource).toInt(), 1);
    QVERIFY(Operator::ClickRow(resources, QStringLiteral("RESSOURCE"), 30,
                               qMax(0, resources->ColumnIndex(QStringLiteral("LIBELLE")))));
    Operator::Settle(50);
    Operator::Answer(QStringLiteral("supprimer cette ressource"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ressource"), resources));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette ressource ?")});
    Operator::ClearMessages();
    QCOMPARE(Operator::Value(resource).toInt(), 0);

    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Composition")));
    Operator::Settle(50);
    auto *kit = Operator::Shown<TProGrid>(QStringLiteral("KitGrid"));
    QVERIFY(kit);
    const QString components =
        QStringLiteral("SELECT PRODUIT FROM KITFAB WHERE FABRICATION=%1 AND NL=1 AND PRODUIT<>2147483647 "
                       "ORDER BY PRODUIT")
            .arg(order);
    QCOMPARE(Operator::Rows(components), (QList<QVariantList>{{4}, {5}, {6}}));
    const double made =
        number(QStringLiteral("SELECT QTE FROM DETAILSFABRICATION WHERE FABRICATION=%1 AND NL=1").arg(order));
    const double perUnit = number(
        QStringLiteral("SELECT QTE FROM KITFAB WHERE FABRICATION=%1 AND NL=1 AND PRODUIT=5").arg(order));
    const double orangina = stockOf(5);
    const QString question = QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?");
    const auto deleteRow = [kit](int Product, int Answer) {
        QVERIFY(Operator::ClickRow(kit, QStringLiteral("PRODUIT"), Product,
                                   qMax(0, kit->ColumnIndex(QStringLiteral("D")))));
        Operator::Settle(50);
        Operator::Answer(QStringLiteral("supprimer cette ligne"), Answer);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), kit));
        Operator::Settle(100);
    };
    deleteRow(5, 7);
    QCOMPARE(Operator::Rows(components), (QList<QVariantList>{{4}, {5}, {6}}));
    deleteRow(5, 6);
    deleteRow(6, 6);
    QCOMPARE(Operator::Messages(), (QStringList{question, question, question}));
    Operator::ClearMessages();
    QCOMPARE(Operator::Rows(components), (QList<QVariantList>{{4}}));
    QCOMPARE(stockOf(5), orangina + perUnit * made);
    // The last component stays.
    deleteRow(4, 6);
    QCOMPARE(Operator::Messages().size(), 2);
    QCOMPARE(Operator::Messages().first(), question);
    QVERIFY2(Operator::Messages().last().startsWith(QStringLiteral("Impossible de supprimer cette ligne.")),
             qPrintable(Operator::Messages().last()));
    Operator::ClearMessages();
    QCOMPARE(Operator::Rows(components), (QList<QVariantList>{{4}}));
    QVERIFY(Operator::ShowTab(details, QStringLiteral("Détails du bon")));
}

// "Supprimer" asks first; Non keeps the order and its lines; Oui, then the bar's own question,
// deletes both and gives the components back.
void TestProductionDay::orderDeletedAfterItsQuestions()
{
    Operator::ClearMessages();
    const int orders = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM FABRICATION")).toInt();
    const int written = lines();
    QVERIFY(written > 0);
    Operator::Answer(QStringLiteral("supprimer ce bon de production"), 7);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QCOMPARE(lines(), written);
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer ce bon de production"), 6);
    Operator::Answer(QStringLiteral("supprimer"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages().size(), 2);
    QCOMPARE(lines(), 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM FABRICATION")).toInt(), orders - 1);
    // The only order gone, the stocks are the demo's again.
    QCOMPARE(stockOf(m_limonade), 0.0);
    QCOMPARE(stockOf(4), m_coca);
    QCOMPARE(stockOf(5), m_orangina);
}

// "Prévisions de production": rows typed by reference and quantity (no recipe named or a
// quantity of 0 refused, nothing written), keyed from the bottom of the range; a row's quantity
// typed over; the plan printed with the needs of its components; a row being typed dropped when
// the window closes.
void TestProductionDay::productionPlanByKeys()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Prévisions de production")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TSPF")));
    Operator::Settle(200);
    auto plan = [] {
        QStringList rows;
        for (const QVariantList &r : Operator::Rows(QStringLiteral(
                 "SELECT CODE, PRODUIT, FORMULE, QTE FROM SP WHERE CODE<>2147483647 ORDER BY CODE")))
            rows << QStringLiteral("%1,%2,%3,%4")
                        .arg(r.value(0).toInt())
                        .arg(r.value(1).toInt())
                        .arg(r.value(2).toInt())
                        .arg(r.value(3).toDouble());
        return rows;
    };
    auto type = [](const QString &Qte) {
        QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
        selectAll();
        Operator::Enter(QStringLiteral("LIMONADE"));
        QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
        selectAll();
        Operator::Enter(Qte);
        Operator::Settle(50);
    };
    // No recipe named: the quantity confirmed writes nothing.
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("4"));
    Operator::Settle(50);
    QCOMPARE(plan(), QStringList());
    type(QStringLiteral("0"));
    QCOMPARE(plan(), QStringList());
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    type(QStringLiteral("12"));
    type(QStringLiteral("3"));
    // By the product's first recipe.
    const QString first = QStringLiteral("-2147483647,%1,1,").arg(m_limonade);
    const QString second = QStringLiteral("-2147483646,%1,1,").arg(m_limonade);
    QCOMPARE(plan(), (QStringList{first + QStringLiteral("12"), second + QStringLiteral("3")}));
    QCOMPARE(Operator::Messages(), QStringList());

    // The first row clicked, its quantity typed over.
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("LinesG"));
    if (!grid)
        for (TProGrid *g : Operator::ActiveWindow()->findChildren<TProGrid *>())
            if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() &&
                g->DataSource()->DataSet()->FindField(QStringLiteral("QTE")))
                grid = g;
    QVERIFY(grid);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("CODE"), -2147483647,
                               qMax(0, grid->ColumnIndex(QStringLiteral("QTE")))));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("QteEdit"))));
    selectAll();
    Operator::Enter(QStringLiteral("5"));
    Operator::Settle(50);
    QCOMPARE(plan(), (QStringList{first + QStringLiteral("5"), second + QStringLiteral("3")}));

    // Printed with its rows.
    Operator::PrintToFiles();
    const auto chosen = Operator::ChooseReport();
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(300);
    QVERIFY(*chosen);
    QVERIFY(!Operator::Printed().isEmpty());
    // What the plan needs of each component.
    const QString printed = Operator::PrintedText(Operator::Printed().last());
    QVERIFY2(printed.contains(QStringLiteral("Coca-Cola 33 cl")) &&
                 printed.contains(QStringLiteral("Orangina 25 cl")),
             qPrintable(printed));

    // A quantity typed and not confirmed goes with the window.
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("CODE"), -2147483647,
                               qMax(0, grid->ColumnIndex(QStringLiteral("QTE")))));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("QteEdit"))));
    selectAll();
    Operator::Type(QStringLiteral("99"));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(200);
    QVERIFY(Operator::ActiveClass() != QLatin1String("TSPF"));
    QCOMPARE(plan(), (QStringList{first + QStringLiteral("5"), second + QStringLiteral("3")}));
    QCOMPARE(Operator::Messages(), QStringList());
}

// A kit rung at the counter by its barcode: with one recipe that can be made (hidden one-off
// copies and recipes without components left out), the line takes it without a question;
// with two, the list opens and the one chosen by keys is the line's; Esc in the list rings
// nothing; without a recipe that can be made, the till refuses it in French.
void TestProductionDay::recipeChosenAtSale_data()
{
    QTest::addColumn<QStringList>("recipes"); // NUM, HIDDEN, components
    QTest::addColumn<int>("keyDown");         // -1: no list expected; else Down pressed that often, -2: Esc
    QTest::addColumn<int>("expected");        // the recipe rung; -1: nothing rung
    QTest::addColumn<QString>("refusal");     // the till's refusal; empty: none
    const QString empty = QStringLiteral("La nomenclature du produit que vous venez d'insérer est vide.");
    QTest::newRow("none, refused") << QStringList{} << -1 << -1 << empty;
    QTest::newRow("only an empty recipe, refused") << QStringList{"5,0,0"} << -1 << -1 << empty;
    QTest::newRow("one") << QStringList{"3,0,1"} << -1 << 3 << QString();
    QTest::newRow("one and a hidden copy") << QStringList{"3,0,1", "4,1,1"} << -1 << 3 << QString();
    QTest::newRow("one and an empty recipe") << QStringList{"3,0,1", "5,0,0"} << -1 << 3 << QString();
    QTest::newRow("two, the second chosen") << QStringList{"3,0,1", "6,0,2"} << 1 << 6 << QString();
    QTest::newRow("two, the list left") << QStringList{"3,0,1", "6,0,2"} << -2 << -1 << QString();
}

void TestProductionDay::recipeChosenAtSale()
{
    QFETCH(QStringList, recipes);
    QFETCH(int, keyDown);
    QFETCH(int, expected);
    QFETCH(QString, refusal);
    constexpr int Kit = 9100;
    const QString barcode = QStringLiteral("3760123459100");
    if (Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE CODE=%1").arg(Kit)).toInt() ==
        0) {
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, FAMILLE, ABREVUM, "
                           "PRIX, PRINTON) VALUES (%1, 'COFFRET', 'Coffret apéritif', 4, 10, "
                           "12, 'U', 1, 2)")
                .arg(Kit)));
        QVERIFY(Operator::Exec(
            QStringLiteral(
                "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (%1, 1, 0, 9.50)")
                .arg(Kit)));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', %2)")
                                   .arg(barcode)
                                   .arg(Kit)));
    }
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM FORMULE WHERE PC=%1").arg(Kit)));
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM LESFORMULES WHERE PC=%1").arg(Kit)));
    for (const QString &r : std::as_const(recipes)) {
        const QStringList v = r.split(QLatin1Char(','));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) "
                                              "VALUES (%1, %2, 'F%2', %3)")
                                   .arg(Kit)
                                   .arg(v[0], v[1])));
        for (int nl = 1; nl <= v[2].toInt(); ++nl)
            QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) "
                                                  "VALUES (%1, %2, %3, 4, 1)")
                                       .arg(Kit)
                                       .arg(v[0])
                                       .arg(nl)));
    }
    Operator::ClearMessages();
    TillSteps::OpenTill();
    TillSteps::NewCounterTicket();
    bool listed = false;
    if (keyDown != -1)
        Operator::OnDialog([&listed, keyDown](QWidget *Dialog) {
            listed = QLatin1String(Dialog->metaObject()->className()) == QLatin1String("TfrmSelect");
            if (keyDown == -2) {
                Operator::Key(Qt::Key_Escape);
                return true;
            }
            for (int i = 0; i < keyDown; ++i)
                Operator::Key(Qt::Key_Down);
            Operator::Key(Qt::Key_Return);
            return true;
        });
    TillSteps::FocusEntry();
    Operator::Enter(barcode);
    Operator::Settle(100);
    QCOMPARE(listed, keyDown != -1);
    if (refusal.isEmpty()) {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    } else {
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Operator::Messages().first().startsWith(refusal), qPrintable(Operator::Messages().first()));
    }
    const int ticket = TillSteps::Ticket();
    const auto rung = Operator::Rows(
        QStringLiteral("SELECT NOMENCLATURE FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2").arg(ticket).arg(Kit));
    if (expected < 0) {
        QVERIFY(rung.isEmpty());
    } else {
        QCOMPARE(rung.size(), 1);
        QCOMPARE(rung[0].value(0).toInt(), expected);
    }
}

// A click on the list's date or number title orders the orders by it; another title orders
// nothing. Three orders of this year whose dates run against their numbers.
void TestProductionDay::ordersSortedByTheirTitles()
{
    for (const auto &[code, numero, day] :
         {std::tuple{9701, 9001, "01-25"}, std::tuple{9702, 9002, "01-10"}, std::tuple{9703, 9003, "01-15"}})
        QVERIFY(Operator::Exec(
            QStringLiteral(
                "INSERT INTO FABRICATION (CODE, NUMERO, EXERCICE, OPDATE, DEPOT, UID) VALUES (%1, %2, "
                "EXTRACT(YEAR FROM CURRENT_DATE), CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-%3' AS "
                "TIMESTAMP), 1, 1)")
                .arg(code)
                .arg(numero)
                .arg(QLatin1String(day))));
    // opened afresh, so that its list reads the orders just made
    for (int opened = 0; opened < 2; ++opened) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Production")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TFabF")));
        Operator::Settle(100);
        if (opened == 0) {
            Operator::Key(Qt::Key_F6, Qt::ControlModifier);
            Operator::Settle(100);
        }
    }
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("Grille"));
    QVERIFY(grid);
    TDataSet *list = grid->DataSource()->DataSet();
    // The three orders' numbers in the list's order.
    const auto ours = [list] {
        QStringList n;
        list->DisableControls();
        for (list->First(); !list->Eof(); list->Next())
            if (list->FieldByName(QStringLiteral("NUMERO"))->AsInteger() > 9000)
                n << list->FieldByName(QStringLiteral("NUMERO"))->AsString();
        list->First();
        list->EnableControls();
        return n.join(QLatin1Char(' '));
    };
    QTRY_COMPARE(ours(), QStringLiteral("9001 9002 9003"));
    const auto clickTitle = [grid](const char *Field) { EntrySteps::ClickTitle(grid, Field); };
    clickTitle("OPDATE");
    QCOMPARE(ours(), QStringLiteral("9002 9003 9001"));
    clickTitle("NUMERO");
    QCOMPARE(ours(), QStringLiteral("9001 9002 9003"));
    clickTitle("OPDATE");
    clickTitle("Utilisateur");
    QCOMPARE(ours(), QStringLiteral("9002 9003 9001"));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM FABRICATION WHERE CODE BETWEEN 9701 AND 9703")));
}

// An order whose cost is typed offers, once the recipe is named, its components at their
// average cost; left as offered, the units made enter stock at it. A cost of 0 is asked first:
// "Non" writes nothing and leaves the operator on the cost, "Oui" writes it.
void TestProductionDay::costOfferedFromTheRecipe()
{
    QVERIFY(m_limonade != 0);
    Operator::ClearMessages();
    const double offered =
        number(QStringLiteral("SELECT SUM(F.QTE*P.CMUP/F.DIVIDER) FROM FORMULE F JOIN PRODUITS P ON "
                              "P.CODE=F.PRODUIT WHERE F.PC=%1 AND F.FORMULE=1")
                   .arg(m_limonade));
    QVERIFY(offered > 0);
    const int before = lines();
    QVERIFY(newOrder());
    QVERIFY(!Operator::Shown<QCheckBox>(QStringLiteral("SaisieAuto"))->isChecked());
    Operator::Enter(QStringLiteral("LIMONADE"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    auto *pu = Operator::Shown<QLineEdit>(QStringLiteral("PUEdit"));
    QVERIFY(pu);
    QCOMPARE(pu->text(), QLocale().toString(offered));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(lines(), before + 1);
    const QString lastLine =
        QStringLiteral(
            "SELECT %2 FROM DETAILSFABRICATION WHERE PRODUIT=%1 AND FABRICATION=(SELECT FIRST 1 CODE "
            "FROM FABRICATION ORDER BY NUMERO DESC) ORDER BY NL DESC")
            .arg(m_limonade);
    QVERIFY(qAbs(number(lastLine.arg(QStringLiteral("PMP"))) - offered) < 1e-4);
    QVERIFY(qAbs(number(lastLine.arg(QStringLiteral("PRIX"))) - offered) < 1e-4);

    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    Operator::Enter(QStringLiteral("LIMONADE"));
    Operator::Enter(QStringLiteral("1"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    selectAll();
    const QString question = QStringLiteral("Le prix de revient de la composition est nul");
    for (const int answer : {7, 6}) {
        Operator::Answer(question, answer);
        Operator::Enter(answer == 7 ? QStringLiteral("0") : QString());
        Operator::Settle(100);
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY(Operator::Messages().first().startsWith(question));
        Operator::ClearMessages();
        QCOMPARE(lines(), answer == 7 ? before + 1 : before + 2);
        if (answer == 7)
            QCOMPARE(Operator::FocusName(), QStringLiteral("PUEdit"));
    }
    QCOMPARE(number(lastLine.arg(QStringLiteral("PMP"))), 0.0);
}

OPERATOR_TEST_MAIN(TestProductionDay)
#include "tst_production_day.moc"
