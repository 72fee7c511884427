#include "tests/support/Operator.h"
#include "tests/operator/RecipeSteps.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "stock/production/DataNomenclature.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QtTest>

// A recipe typed by keys on the product card's "Nomenclatures" page: the entry line of its
// components (the "Cumul" choice, the reference, the quantity and the divider), the lot asked
// for a lot-managed component, the entry line of its resources, and what the database keeps.
// Sugar (cost 10) and flour (lot-managed, cost 4, lots F-1 and F-2) are the components; labour
// (1,50 a unit) and power (2) the resources.
class TestRecipesKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { Operator::ClearMessages(); }
    // Each test's card closes after it.
    void cleanup()
    {
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(100);
    }
    void componentsTyped();
    void sameComponentAndLotReplaces();
    void realLineChangedInPlace();
    void rowEndsHandOver_data();
    void rowEndsHandOver();
    void resourcesTyped();

private:
    static QString rows(const QString &Sql);
    // A product of its own for each test, its recipe page shown: its code.
    static int newKit(const QString &Ref);
    // "Cumul" set to Choice by keys, from the edit that has the focus on the row: Left at its
    // start goes back to the list, Up and Down step it, Enter goes on to the next edit.
    static void cumul(const QString &Choice);
    static int count(const QString &Sql) { return Operator::Value(Sql).toInt(); }
};

QString TestRecipesKeys::rows(const QString &Sql)
{
    QStringList out;
    for (const QVariantList &r : Operator::Rows(Sql)) {
        QStringList cols;
        for (const QVariant &v : r)
            cols << v.toString();
        out << cols.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(';'));
}

int TestRecipesKeys::newKit(const QString &Ref)
{
    const int code = RecipeSteps::NewProduct(Ref, QStringLiteral("Coffret ") + Ref);
    if (code == 0 || !RecipeSteps::ShowRecipes())
        return 0;
    return code;
}

void TestRecipesKeys::cumul(const QString &Choice)
{
    auto *groupe = Operator::Shown<QComboBox>(QStringLiteral("eGROUPE"));
    QVERIFY(groupe);
    QWidget *from = Operator::Focus();
    QVERIFY(from);
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eGROUPE"));
    const int target = groupe->findText(Choice);
    for (int step = 0; step < groupe->count() && groupe->currentIndex() != target; ++step)
        Operator::Key(groupe->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(groupe->currentText(), Choice);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), from);
}

void TestRecipesKeys::initTestCase()
{
    // Production and lots are in use, as the owner sets them in the company's options.
    for (const char *sql :
         {"UPDATE ENTREPRISE SET MODULES = BIN_OR(BIN_OR(COALESCE(MODULES, 0), 2), 512)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (9201, 'SUCRE', 'Sucre', 1, 10)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LOT) VALUES (9202, 'FARINE', 'Farine', 1, 4, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (9202, 5, 'F-1', 0)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (9202, 6, 'F-2', 1)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LOT) VALUES (9203, 'LEVURE', 'Levure', 1, 2, 1)",
          "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (30, 'MO', 'Main d''oeuvre', 1.5)",
          "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (31, 'EL', 'Electricité', 2)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::SignIn());
}

// Nothing chosen on either entry line writes nothing, not even the recipe. The first component
// makes the recipe "1e formule" and is shown on its line with its cost, the entry line after
// it; typed again, it is changed in place, a quantity and a divider of 0 stored as 1; another
// component takes line 2.
void TestRecipesKeys::componentsTyped()
{
    const int kit = newKit(QStringLiteral("KITA"));
    QVERIFY(kit != 0);
    // The quantity and the divider typed with no component chosen.
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("QteEdit"))));
    RecipeSteps::SelectAll();
    Operator::Enter(QStringLiteral("5"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("Divider"));
    RecipeSteps::SelectAll();
    Operator::Enter(QStringLiteral("1"));
    Operator::Settle(50);
    auto *resources = Operator::Shown<QTabWidget>(QStringLiteral("Pages"));
    QVERIFY(resources);
    QVERIFY(Operator::ShowTab(resources, QStringLiteral("Ressources")));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("QTE_RESSOURCE"))));
    RecipeSteps::SelectAll();
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LESFORMULES WHERE PC=%1").arg(kit)), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FORMULE WHERE PC=%1").arg(kit)), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RESSOURCESFORMULE WHERE PC=%1").arg(kit)), 0);

    QVERIFY(Operator::ShowTab(resources, QStringLiteral("Composition")));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    cumul(QStringLiteral("Oui"));
    RecipeSteps::TypeComponent(QStringLiteral("SUCRE"), QStringLiteral("2"), QStringLiteral("4"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(rows(QStringLiteral("SELECT NUM, DESCRIPTION, HIDDEN FROM LESFORMULES WHERE PC=%1").arg(kit)),
             QStringLiteral("1,1e formule,0"));
    QCOMPARE(
        rows(QStringLiteral("SELECT FORMULE, NL, PRODUIT, LOT, QTE, DIVIDER, GROUPE FROM FORMULE WHERE PC=%1")
                 .arg(kit)),
        QStringLiteral("1,1,9201,0,2,4,1"));
    // The line shows its product, its "Cumul" and its cost; the entry line follows; the cost of
    // one unit is 2 / 4 at 10.
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"));
    QVERIFY(grid);
    TDataSet *lines = grid->DataSource()->DataSet();
    QCOMPARE(lines->RecordCount(), 2);
    QVERIFY(lines->Locate(QStringLiteral("PRODUIT"), 9201));
    QCOMPARE(lines->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("SUCRE"));
    QCOMPARE(lines->FieldByName(QStringLiteral("Groupage"))->AsString(), QStringLiteral("Oui"));
    QCOMPARE(lines->FieldByName(QStringLiteral("PMP"))->AsFloat(), 10.0);
    lines->Last();
    QCOMPARE(lines->FieldByName(QStringLiteral("D"))->AsString(),
             QStringLiteral("Cliquez ici pour insérer un nouveau produit"));
    QCOMPARE(Operator::Shown<QLabel>(QStringLiteral("ValeurPC"))->text(), TNomenclatureData::CostText(5));

    const QString stored =
        QStringLiteral("SELECT NL, PRODUIT, QTE, DIVIDER, GROUPE FROM FORMULE WHERE PC=%1 ORDER BY NL")
            .arg(kit);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    cumul(QStringLiteral("Non"));
    RecipeSteps::TypeComponent(QStringLiteral("SUCRE"), QStringLiteral("0"), QStringLiteral("0"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(rows(stored), QStringLiteral("1,9201,1,1,0"));
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    RecipeSteps::TypeComponent(QStringLiteral("COCA33"), QStringLiteral("3"), QStringLiteral("1"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(rows(stored), QStringLiteral("1,9201,1,1,0;2,4,3,1,0"));
}

// A lot-managed component asks its lot (lots of resale and production): the same component and
// lot typed again replaces the quantity, the divider and "Cumul"; another lot makes a second
// line; the lot dialog cancelled writes nothing and says so; a component without any lot yet gets
// the one created in the dialog.
void TestRecipesKeys::sameComponentAndLotReplaces()
{
    const int kit = newKit(QStringLiteral("KITB"));
    QVERIFY(kit != 0);
    int kind = -1;
    const auto typeFlour = [](const QString &Qte, const QString &Divider, const QString &Cumul = QString()) {
        QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
        if (!Cumul.isEmpty())
            cumul(Cumul);
        RecipeSteps::TypeComponent(QStringLiteral("FARINE"), Qte, Divider);
        Operator::Settle(100);
    };
    RecipeSteps::AnswerLot(QStringLiteral("F-1"), &kind);
    typeFlour(QStringLiteral("3"), QStringLiteral("1"));
    QCOMPARE(kind, 1);
    QCOMPARE(Operator::Messages(), QStringList());
    RecipeSteps::AnswerLot(QStringLiteral("F-1"));
    typeFlour(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("Oui"));
    RecipeSteps::AnswerLot(QStringLiteral("F-2"));
    typeFlour(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Non"));
    const QString stored =
        QStringLiteral("SELECT NL, LOT, QTE, DIVIDER, GROUPE FROM FORMULE WHERE PC=%1 ORDER BY NL").arg(kit);
    QCOMPARE(rows(stored), QStringLiteral("1,5,7,2,1;2,6,1,1,0"));
    // Cancelled, the lot dialog writes nothing and says why; the component stays typed.
    RecipeSteps::AnswerLot(QString());
    typeFlour(QStringLiteral("9"), QStringLiteral("1"));
    QCOMPARE(rows(stored), QStringLiteral("1,5,7,2,1;2,6,1,1,0"));
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Aucun lot n'est sélectionné.")});
    QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("eREF"))->text(), QStringLiteral("FARINE"));
    Operator::Key(Qt::Key_Escape);
    Operator::ClearMessages();
    // A component that has no lot yet: the lot typed in the dialog is created (Oui to its
    // question) and the component goes into the recipe with it.
    Operator::Answer(QStringLiteral("Désirez-vous le créer ?"), 6);
    Operator::OnDialog([](QWidget *d) {
        auto *lots = qobject_cast<TFLots *>(d);
        if (!lots || !Operator::FocusOn(lots->rxLot))
            return false;
        Operator::Type(QStringLiteral("L-NEUF"));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        return Operator::ClickButton(QStringLiteral("Valider"), d);
    });
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    RecipeSteps::TypeComponent(QStringLiteral("LEVURE"), QStringLiteral("2"), QStringLiteral("1"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().endsWith(QStringLiteral("Désirez-vous le créer ?")),
             qPrintable(Operator::Messages().first()));
    Operator::ClearMessages();
    QCOMPARE(
        rows(QStringLiteral("SELECT F.QTE, L.NUMERO FROM FORMULE F JOIN LOTS L ON L.PRODUIT=F.PRODUIT AND "
                            "L.LOT=F.LOT WHERE F.PC=%1 AND F.PRODUIT=9203")
                 .arg(kit)),
        QStringLiteral("2,L-NEUF"));
    // The lines show their lot's number.
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"));
    QVERIFY(grid);
    TDataSet *lines = grid->DataSource()->DataSet();
    QVERIFY(lines->Locate(QStringLiteral("NL"), 1));
    QCOMPARE(lines->FieldByName(QStringLiteral("NUMERO"))->AsString(), QStringLiteral("F-1"));
}

// A real line is changed on its row: Right at the end of the divider goes on to its "Cumul",
// Enter returns to the quantity, and Up writes the line and moves to the row above; the other
// line is left as it was.
void TestRecipesKeys::realLineChangedInPlace()
{
    const int kit = newKit(QStringLiteral("KITD"));
    QVERIFY(kit != 0);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    RecipeSteps::TypeComponent(QStringLiteral("SUCRE"), QStringLiteral("2"), QStringLiteral("1"));
    RecipeSteps::TypeComponent(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(Operator::Messages(), QStringList());
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"));
    QVERIFY(grid);
    QVERIFY(
        Operator::ClickRow(grid, QStringLiteral("NL"), 2, qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
    QTRY_COMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    // The searches belong to the entry line only.
    QVERIFY(!Operator::Shown(QStringLiteral("eREF")));
    RecipeSteps::SelectAll();
    Operator::Enter(QStringLiteral("6"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("Divider"));
    RecipeSteps::SelectAll();
    Operator::Type(QStringLiteral("3"));
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eGROUPE"));
    auto *groupe = Operator::Shown<QComboBox>(QStringLiteral("eGROUPE"));
    QVERIFY(groupe);
    Operator::Key(Qt::Key_Down);
    QCOMPARE(groupe->currentText(), QStringLiteral("Oui"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(
        rows(QStringLiteral("SELECT NL, PRODUIT, QTE, DIVIDER, GROUPE FROM FORMULE WHERE PC=%1 ORDER BY NL")
                 .arg(kit)),
        QStringLiteral("1,9201,2,1,0;2,4,6,3,1"));
    TDataSet *lines = grid->DataSource()->DataSet();
    QCOMPARE(lines->FieldByName(QStringLiteral("NL"))->AsInteger(), 1);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
}

// The keys at the ends of the quantity and the divider, on the entry line (a component found,
// nothing written yet) and on a real line: Left at the quantity's start gives the grid its
// designation column (the search takes it on the entry line), Right at its end the divider;
// Left at the divider's start the quantity, Right at its end the "Cumul" column and its list.
// The quantity and the divider reach each other with nothing selected, so that the next arrow
// moves on; a caret inside the text moves in the text. Esc empties the entry, the divider back
// to 1.
void TestRecipesKeys::rowEndsHandOver_data()
{
    QTest::addColumn<bool>("realLine");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("caret"); // start, end or inside
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("column"); // the grid's selected column, when it matters

    const int left = Qt::Key_Left, right = Qt::Key_Right, esc = Qt::Key_Escape;
    const QString q = QStringLiteral("QteEdit"), d = QStringLiteral("Divider");
    QTest::newRow("entry: quantity Left at start") << false << q << left << "start"
                                                   << "eD"
                                                   << "D";
    QTest::newRow("line: quantity Left at start") << true << q << left << "start"
                                                  << "FormuleGrid"
                                                  << "D";
    QTest::newRow("line: quantity Left inside") << true << q << left << "inside" << q << "";
    QTest::newRow("entry: quantity Right at end") << false << q << right << "end" << d << "";
    QTest::newRow("line: quantity Right at end") << true << q << right << "end" << d << "";
    QTest::newRow("line: divider Left at start") << true << d << left << "start" << q << "";
    QTest::newRow("entry: divider Right at end") << false << d << right << "end"
                                                 << "eGROUPE"
                                                 << "Groupage";
    QTest::newRow("line: divider Right at end") << true << d << right << "end"
                                                << "eGROUPE"
                                                << "Groupage";
    QTest::newRow("line: divider Right inside") << true << d << right << "inside" << d << "";
    QTest::newRow("entry: quantity Esc") << false << q << esc << "end" << q << "";
    QTest::newRow("entry: divider Esc") << false << d << esc << "end" << d << "";
}

void TestRecipesKeys::rowEndsHandOver()
{
    QFETCH(bool, realLine);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, caret);
    QFETCH(QString, focus);
    QFETCH(QString, column);
    static int made = 0;
    const int kit = newKit(QStringLiteral("KITE%1").arg(++made));
    QVERIFY(kit != 0);
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("FormuleGrid"));
    QVERIFY(grid);
    QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("eREF"))));
    if (realLine) {
        RecipeSteps::TypeComponent(QStringLiteral("SUCRE"), QStringLiteral("2"), QStringLiteral("1"));
        QVERIFY(Operator::ClickRow(grid, QStringLiteral("NL"), 1,
                                   qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
    } else {
        Operator::Type(QStringLiteral("SUCRE"));
        Operator::Key(Qt::Key_Return);
    }
    QTRY_COMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    RecipeSteps::SelectAll();
    Operator::Type(QStringLiteral("25"));
    if (from == QLatin1String("Divider")) {
        Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::FocusName(), from);
        RecipeSteps::SelectAll();
        Operator::Type(QStringLiteral("40"));
    }
    Operator::Key(caret == QLatin1String("end") ? Qt::Key_End : Qt::Key_Home);
    if (caret == QLatin1String("inside"))
        Operator::Key(Qt::Key_Right); // between the two digits
    Operator::Key(key);
    QCOMPARE(Operator::FocusName(), focus);
    if (!column.isEmpty())
        QCOMPARE(grid->SelectedIndex(), grid->ColumnIndex(column));
    // The quantity and the divider hand over to each other with nothing selected.
    auto *e = qobject_cast<QLineEdit *>(Operator::Focus());
    if (e && focus != from && e->objectName() != QLatin1String("eD"))
        QVERIFY2(!e->hasSelectedText(), qPrintable(e->selectedText()));
    if (key == Qt::Key_Escape) {
        QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("eREF"))->text(), QString());
        QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("eD"))->text(), QString());
        QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"))->text().toDouble(), 0.0);
        QCOMPARE(Operator::Shown<QLineEdit>(QStringLiteral("Divider"))->text(), QStringLiteral("1"));
    }
    // Moving about writes nothing beyond the line typed for the test.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FORMULE WHERE PC=%1").arg(kit)), realLine ? 1 : 0);
    QCOMPARE(Operator::Messages(), QStringList());
}

// Resources typed by reference and quantity: the first makes the recipe; the same resource
// again stays one row, with the quantity typed last, and the entry line is empty again for the
// next one; a quantity below 0 is stored as 1; the lines are numbered as typed and the cost of
// one unit counts them.
void TestRecipesKeys::resourcesTyped()
{
    const int kit = newKit(QStringLiteral("KITC"));
    QVERIFY(kit != 0);
    auto *pages = Operator::Shown<QTabWidget>(QStringLiteral("Pages"));
    QVERIFY(pages);
    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Ressources")));
    for (const auto &[ref, qte] : {std::pair{"MO", "2"}, std::pair{"MO", "3"}, std::pair{"EL", "-1"}}) {
        QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("REF_RESSOURCE"))));
        Operator::Type(QString::fromLatin1(ref));
        Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::FocusName(), QStringLiteral("QTE_RESSOURCE"));
        RecipeSteps::SelectAll();
        Operator::Enter(QString::fromLatin1(qte));
        Operator::Settle(50);
    }
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(rows(QStringLiteral("SELECT DESCRIPTION FROM LESFORMULES WHERE PC=%1").arg(kit)),
             QStringLiteral("1e formule"));
    QCOMPARE(rows(QStringLiteral("SELECT RESSOURCE, QTE, NL FROM RESSOURCESFORMULE WHERE PC=%1 ORDER BY NL")
                      .arg(kit)),
             QStringLiteral("30,3,1;31,1,2"));
    QCOMPARE(Operator::Shown<QLabel>(QStringLiteral("ValeurPC"))->text(),
             TNomenclatureData::CostText(3 * 1.5 + 1 * 2));
}

OPERATOR_TEST_MAIN(TestRecipesKeys)
#include "tst_recipes_keys.moc"
