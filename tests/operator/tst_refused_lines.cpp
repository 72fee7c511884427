#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/RecipeSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "stock/production/DataFab.h"
#include "stock/production/Fabrication.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <functional>

// A line the database refuses, typed on an entry row: the refusal is shown in French, nothing is
// stored, and the row still holds the reference and every value as typed, on the new-line row,
// so that the operator corrects what was refused and confirms once more; the corrected line is
// then stored once. The rows are the documents' (sales, purchase, stock, production order) and
// those typed outside a document: a recipe's components and resources on the product card, a
// production line's consumption. The refusal is a trigger of the fixture's: seven units on one
// line.
class TestRefusedLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedLineKeptTyped_data();
    void refusedLineKeptTyped();
    void refusedRowKeptTyped_data();
    void refusedRowKeptTyped();
};

namespace
{

constexpr int Structure = 3101; // takes goods out and brings them back
constexpr int Unit = 3102;      // a unit of the group that hands goods over
constexpr int Flour = 3107;     // managed by lots: F-1 (lot 5) and F-2 (lot 6)
constexpr int Labour = 3130;    // a resource, "MO"

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// An item of a list on the entry row: "@" and its text.
QString ItemOf(const QString &Typed)
{
    return Typed.startsWith(QLatin1Char('@')) ? Typed.mid(1) : QString();
}

// Control holds what was typed into it: an edit its text, a list the item chosen.
bool Holds(QWidget *Control, const QString &Typed)
{
    if (auto *edit = qobject_cast<QLineEdit *>(Control))
        return Typed.isEmpty() || edit->text() == Typed;
    auto *list = qobject_cast<QComboBox *>(Control);
    return !list || ItemOf(Typed).isEmpty() || list->currentText() == ItemOf(Typed);
}

// Count and total quantity of the rows of Table that Where selects.
QPair<int, double> RowsOf(const QString &Table, const QString &Where)
{
    const QList<QVariantList> r = Operator::Rows(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(QTE), 0) FROM %1 WHERE %2").arg(Table, Where));
    return r.isEmpty() ? qMakePair(-1, 0.0) : qMakePair(r[0][0].toInt(), r[0][1].toDouble());
}

// Count and total quantity of the lines of Product in Table.
QPair<int, double> LinesOf(const QString &Table, int Product)
{
    return RowsOf(Table, QStringLiteral("PRODUIT=%1").arg(Product));
}

// A new document of Class begun as the operator begins one, its party chosen and the keys on its
// entry row's reference: its window, or nullptr.
QWidget *Begin(const QString &Class)
{
    Operator::ClearMessages();
    bool begun = true;
    if (Class == QLatin1String("TBLF")) {
        if (!Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison")) ||
            !Operator::WaitForWindow(Class))
            return nullptr;
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
        Operator::Key(Qt::Key_Return);
        Operator::Key(Qt::Key_F10); // on to the customer
        Operator::Enter(QStringLiteral("CL0001"));
        Operator::Settle(50);
    } else if (Class == QLatin1String("TBE")) {
        begun = PurchaseSteps::NewReceipt();
    } else if (Class == QLatin1String("TBCFF")) {
        auto *w = PurchaseSteps::Open<TBCFF>(QStringLiteral("Bon de commande"), Class);
        if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")))
            return nullptr;
        Operator::Settle(50);
        Operator::Key(Qt::Key_Return);
        if (!PurchaseSteps::ChooseSupplier(w->Fournisseur))
            return nullptr;
    } else if (Class == QLatin1String("TBonDeSortie")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("Bons de sortie"), Class);
    } else if (Class == QLatin1String("TPV_F")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("PV de sortie"), Class);
    } else if (Class == QLatin1String("TBonDeCessionF")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("Cessions faites"), Class);
    } else if (Class == QLatin1String("TCRF")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("Cessions reçues"), Class, QStringLiteral("eUnit"),
                                           QStringLiteral("Unité S"));
    } else if (Class == QLatin1String("TFReintegration")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("Bons de réintégration"), Class,
                                           QStringLiteral("eStructure"), QStringLiteral("Chantier R"));
    } else if (Class == QLatin1String("TFabF")) {
        // A production order: its number as proposed, then its lines.
        if (!EntrySteps::BeginStockNote(QStringLiteral("Production"), Class) ||
            Operator::FocusName() != QLatin1String("NumFab"))
            return nullptr;
        Operator::Key(Qt::Key_Return);
        begun = Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef")));
    } else if (Class == QLatin1String("TDotation")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("Bon de dotation"), Class,
                                           QStringLiteral("eDestination"), QStringLiteral("ATE"),
                                           QStringLiteral("Documents d'achat"));
    }
    if (!begun)
        return nullptr;
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    return Operator::ActiveWindow();
}

// The line typed on W's entry row from its search Search (which has the keys): Lead first
// ("name=@item": the row's list before its searches, reached with Left and stepped with Down),
// the reference, then Values ("name=typed", see the tables) with Enter after each, the last one
// confirming. The line is refused: the message, nothing in Stored (the line's count and total
// quantity), the row as typed; then its quantity (the value typed "7") is corrected to 6, the
// rest passed as kept, and the line confirmed again: stored once. BeforeConfirm runs before each
// confirming key (the answer to a dialog the line opens).
void RefusedThenCorrected(QWidget *W, const QString &Search, const QString &Lead, const QString &Ref,
                          const QStringList &Values, const std::function<QPair<int, double>()> &Stored,
                          const std::function<void()> &BeforeConfirm = {})
{
    const QPair<int, double> before = Stored();
    auto *refEdit = Operator::Shown<QLineEdit>(Search, W);
    QVERIFY(refEdit);
    QVERIFY2(Operator::Focus() == refEdit, qPrintable(Operator::FocusName()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QList<QPair<QWidget *, QString>> row; // the controls after the search, what is typed in each
    for (const QString &v : Values) {
        QWidget *c = Operator::Shown(v.section(QLatin1Char('='), 0, 0), W);
        QVERIFY2(c, qPrintable(v));
        row.append({c, v.section(QLatin1Char('='), 1)});
    }
    QWidget *quantity = nullptr;
    for (const auto &[control, typed] : std::as_const(row))
        if (typed == QLatin1String("7"))
            quantity = control;
    QVERIFY(quantity);
    QWidget *confirming = row.constLast().first;
    const auto confirm = [&] {
        if (Operator::Focus() == confirming && BeforeConfirm)
            BeforeConfirm();
    };

    QComboBox *lead = nullptr;
    if (!Lead.isEmpty()) {
        lead = Operator::Shown<QComboBox>(Lead.section(QLatin1Char('='), 0, 0), W);
        QVERIFY2(lead, qPrintable(Lead));
        Operator::Key(Qt::Key_Home);
        Operator::Key(Qt::Key_Left);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(lead));
        for (int i = 0; i < lead->count() && !Holds(lead, Lead.section(QLatin1Char('='), 1)); ++i)
            Operator::Key(Qt::Key_Down);
        QVERIFY2(Holds(lead, Lead.section(QLatin1Char('='), 1)), qPrintable(Lead));
        Operator::Key(Qt::Key_Return);
        QVERIFY2(Operator::Focus() == refEdit, qPrintable(Operator::FocusName()));
    }
    Operator::Enter(Ref);
    for (const auto &[control, typed] : std::as_const(row)) {
        QVERIFY2(Operator::Focus() == control, qPrintable(Operator::FocusName()));
        if (auto *list = qobject_cast<QComboBox *>(control)) {
            for (int i = 0; i < list->count() && !Holds(list, typed); ++i)
                Operator::Key(Qt::Key_Down);
            QVERIFY2(Holds(list, typed), qPrintable(typed));
        }
        Operator::Type(ItemOf(typed).isEmpty() ? typed : QString());
        confirm();
        Operator::Key(Qt::Key_Return);
    }
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().constFirst().contains(QStringLiteral("Sept unités : refusé par le dépôt.")),
             qPrintable(Shown()));
    QCOMPARE(Stored(), before);
    // The entry row as the operator left it, on the new-line row, the keys where they were.
    QVERIFY(refEdit->isVisible());
    QCOMPARE(refEdit->text(), Ref);
    if (lead)
        QVERIFY2(Holds(lead, Lead.section(QLatin1Char('='), 1)), qPrintable(lead->currentText()));
    for (const auto &[control, typed] : std::as_const(row))
        QVERIFY2(Holds(control, typed), qPrintable(control->objectName() + QLatin1Char('=') + typed));
    QVERIFY2(Operator::Focus() == confirming, qPrintable(Operator::FocusName()));

    // The quantity corrected: back to it with Left, typed over, the rest passed as it was kept
    // and the line confirmed.
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Home);
    for (int i = 0; i < row.size() && Operator::Focus() != quantity; ++i)
        Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), quantity);
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Type(QStringLiteral("6"));
    bool after = false;
    for (const auto &[control, typed] : std::as_const(row)) {
        if (after) {
            QVERIFY2(Operator::Focus() == control, qPrintable(Operator::FocusName()));
            QVERIFY2(Holds(control, typed), qPrintable(control->objectName() + QLatin1Char('=') + typed));
        }
        after = after || control == quantity;
        if (after) {
            confirm();
            Operator::Key(Qt::Key_Return);
        }
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored(), qMakePair(before.first + 1, before.second + 6));
    // The row emptied for the next line.
    QVERIFY(refEdit->isVisible());
    QVERIFY(refEdit->text().isEmpty());
}

// A recipe begun on the product card: a product of its own made, its "Nomenclatures" page shown
// on Page; the product's code, 0 when it could not be begun.
int BeginRecipe(const QString &Page)
{
    static int made = 0;
    // The card of the row before closes first: "Nouveau" starts from its product page.
    if (Operator::ActiveClass() == QLatin1String("TProductsF")) {
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(100);
    }
    const QString ref = QStringLiteral("RECETTE%1").arg(++made);
    const int code = RecipeSteps::NewProduct(ref, QStringLiteral("Recette ") + ref);
    if (code == 0 || !RecipeSteps::ShowRecipes())
        return 0;
    auto *pages = Operator::Shown<QTabWidget>(QStringLiteral("Pages"));
    return pages && Operator::ShowTab(pages, Page) ? code : 0;
}

// A production order begun with one line of syrup (two made), that line's consumption shown on
// Page ("Nomenclature", then "Composition" or "Ressources"), the new row current: the order's
// code, 0 when it could not be begun.
int BeginConsumption(const QString &Page)
{
    if (!EntrySteps::BeginStockNote(QStringLiteral("Production"), QStringLiteral("TFabF")) ||
        Operator::FocusName() != QLatin1String("NumFab"))
        return 0;
    Operator::Key(Qt::Key_Return);
    if (!Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef"))))
        return 0;
    Operator::Enter(QStringLiteral("SIROP"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(100);
    auto *fab = Operator::Active<TFabF>();
    if (!fab || LinesOf(QStringLiteral("DETAILSFABRICATION"), 3105).first == 0)
        return 0;
    const int order = fab->Data->Fab->FieldByName(QStringLiteral("CODE"))->AsInteger();
    auto *details = Operator::Shown<QTabWidget>(QStringLiteral("Details"));
    auto *lines = Operator::Shown<TProGrid>(QStringLiteral("LinesG"));
    if (order == 0 || !details || !lines ||
        !Operator::ClickRow(lines, QStringLiteral("NL"), 1,
                            qMax(0, lines->ColumnIndex(QStringLiteral("D")))) ||
        !Operator::ShowTab(details, QStringLiteral("Nomenclature")))
        return 0;
    Operator::Settle(100);
    auto *pages = Operator::Shown<QTabWidget>(QStringLiteral("KitPages"));
    if (!pages || !Operator::ShowTab(pages, Page))
        return 0;
    Operator::Settle(50);
    const bool resources = Page == QLatin1String("Ressources");
    auto *grid =
        Operator::Shown<TProGrid>(resources ? QStringLiteral("GRessources") : QStringLiteral("KitGrid"));
    if (!grid || !Operator::ClickRow(
                     grid, resources ? QStringLiteral("RESSOURCE") : QStringLiteral("PRODUIT"), 2147483647,
                     qMax(0, grid->ColumnIndex(resources ? QStringLiteral("LIBELLE") : QStringLiteral("D")))))
        return 0;
    Operator::Settle(50);
    return order;
}

} // namespace

void TestRefusedLines::initTestCase()
{
    for (const char *table : {"DETAILBL", "DETAILSBR", "DETAILSBCF", "DETAILSBS", "DETAILSPV", "DETAILSCF",
                              "DETAILSCR", "REINTEGRATIONS", "DETAILSDOTATION", "DETAILSFABRICATION",
                              "FORMULE", "RESSOURCESFORMULE", "KITFAB", "RESSOURCESFABRICATION"})
        QVERIFY(Operator::Exec(
            QStringLiteral(
                "CREATE TRIGGER FX_REFUSE_%1 FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 99 AS "
                "BEGIN IF (NEW.QTE = 7) THEN EXCEPTION E_REFUS 'Sept unités : refusé par le dépôt.'; END")
                .arg(QString::fromLatin1(table))));
    // The depots, units, production and lots modules on (the transfers between places and units),
    // a unit and a structure to take goods, a kind of loss to write off, a product made by a
    // recipe (a component and a resource), a component managed by lots, another resource.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 834)")));
    for (const char *sql :
         {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (3105, 'SIROP', 'Sirop', 1, 1)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (3105, 1, 'Sirop', 0)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (3105, 1, 1, 4, 1)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LOT) VALUES (3107, 'FARINE', 'Farine', 1, 4, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (3107, 5, 'F-1', 0)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (3107, 6, 'F-2', 1)",
          "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (3130, 'MO', 'Main d''oeuvre', 1.5)",
          "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (3131, 'EL', 'Electricité', 2)",
          "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, NL, RESSOURCE, QTE) VALUES (3105, 1, 1, 3131, 1)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) "
                                          "VALUES (%1, 'U9', 'Unité Sud', 2)")
                               .arg(Unit)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) "
                                          "VALUES (%1, 'S9', 'Chantier Rive', 8)")
                               .arg(Structure)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TCASSE (CODE, LIBELLE) VALUES (31, 'Casse')")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestRefusedLines::refusedLineKeptTyped_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("search"); // the reference's search on the entry row
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("product");
    // The row's controls after the search, in their order, each "name=typed" then Enter (a list
    // passed with Enter as it stands, or "@item" chosen with Down first); the last one confirms
    // the line.
    QTest::addColumn<QStringList>("values");
    QTest::newRow("delivery note") << "TBLF"
                                   << "DETAILBL"
                                   << "rxRef"
                                   << "ORANGINA" << 5 << QStringList{"QteEdit=7", "PUEdit=4,5"};
    QTest::newRow("goods receipt") << "TBE"
                                   << "DETAILSBR"
                                   << "rxREF"
                                   << "COCA33" << 4
                                   << QStringList{"eDestination=", "QteEdit=7", "PUEdit=0,6"};
    QTest::newRow("supplier order") << "TBCFF"
                                    << "DETAILSBCF"
                                    << "rxRef"
                                    << "BIERE25" << 6 << QStringList{"QteEdit=7", "PUEdit=1,1"};
    QTest::newRow("issue note") << "TBonDeSortie"
                                << "DETAILSBS"
                                << "eREF"
                                << "COCA33" << 4 << QStringList{"eDepot=", "eDestination=", "QteEdit=7"};
    QTest::newRow("write-off") << "TPV_F"
                               << "DETAILSPV"
                               << "eREF"
                               << "ORANGINA" << 5 << QStringList{"eDestination=@Casse", "QteEdit=7"};
    QTest::newRow("transfer out") << "TBonDeCessionF"
                                  << "DETAILSCF"
                                  << "eREF"
                                  << "BIERE25" << 6 << QStringList{"QteEdit=7"};
    QTest::newRow("transfer received") << "TCRF"
                                       << "DETAILSCR"
                                       << "rxRef"
                                       << "COCA33" << 4 << QStringList{"QteEdit=7", "PUEdit=0,5"};
    QTest::newRow("reintegration") << "TFReintegration"
                                   << "REINTEGRATIONS"
                                   << "rxRef"
                                   << "ORANGINA" << 5 << QStringList{"QteEdit=7", "PUEdit=0,5"};
    QTest::newRow("production order") << "TFabF"
                                      << "DETAILSFABRICATION"
                                      << "rxRef"
                                      << "SIROP" << 3105 << QStringList{"QteEdit=7", "PUEdit=2"};
    QTest::newRow("internal transfer")
        << "TDotation"
        << "DETAILSDOTATION"
        << "rxRef"
        << "BIERE25" << 6 << QStringList{"QteEdit=7", "eQX=5", "eQL=1", "PUEdit=2"};
}

void TestRefusedLines::refusedLineKeptTyped()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, search);
    QFETCH(QString, ref);
    QFETCH(int, product);
    QFETCH(QStringList, values);

    QWidget *w = Begin(window);
    QVERIFY2(w && Operator::ActiveClass() == window, qPrintable(Operator::ActiveClass()));
    RefusedThenCorrected(w, search, QString(), ref, values, [&] { return LinesOf(table, product); });
}

void TestRefusedLines::refusedRowKeptTyped_data()
{
    QTest::addColumn<QString>("window"); // the product card's recipe or a production order's line
    QTest::addColumn<QString>("page");   // of the recipe or of the consumption
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("lead"); // the row's list before its searches, "name=@item"
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("lot"); // typed into the lot dialog each time the row is confirmed
    // The row in the database: its table and which rows (%1: the recipe's product or the order).
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::newRow("recipe component") << "TProductsF"
                                      << "Composition"
                                      << "eREF"
                                      << "eGROUPE=@Oui"
                                      << "COCA33" << QStringList{"QteEdit=7", "Divider=2"} << ""
                                      << "FORMULE"
                                      << "PC=%1 AND PRODUIT=4 AND GROUPE=1 AND DIVIDER=2";
    QTest::newRow("recipe component by lot") << "TProductsF"
                                             << "Composition"
                                             << "eREF"
                                             << ""
                                             << "FARINE" << QStringList{"QteEdit=7", "Divider=1"} << "F-1"
                                             << "FORMULE"
                                             << "PC=%1 AND PRODUIT=" + QString::number(Flour) + " AND LOT=5";
    QTest::newRow("recipe resource") << "TProductsF"
                                     << "Ressources"
                                     << "REF_RESSOURCE"
                                     << ""
                                     << "MO" << QStringList{"QTE_RESSOURCE=7"} << ""
                                     << "RESSOURCESFORMULE"
                                     << "PC=%1 AND RESSOURCE=" + QString::number(Labour);
    QTest::newRow("production consumption") << "TFabF"
                                            << "Composition"
                                            << "xRef"
                                            << "rxNatures=@Oui"
                                            << "BIERE25" << QStringList{"QteKIT=7"} << ""
                                            << "KITFAB"
                                            << "FABRICATION=%1 AND PRODUIT=6 AND GROUPE=1";
    QTest::newRow("production consumption by lot")
        << "TFabF"
        << "Composition"
        << "xRef"
        << ""
        << "FARINE" << QStringList{"QteKIT=7"} << "F-2"
        << "KITFAB"
        << "FABRICATION=%1 AND PRODUIT=" + QString::number(Flour) + " AND LOT=6";
    QTest::newRow("production resource")
        << "TFabF"
        << "Ressources"
        << "REF_RESSOURCE"
        << ""
        << "MO" << QStringList{"QTE_RESSOURCE=7", "U_RESSOURCE=2"} << ""
        << "RESSOURCESFABRICATION"
        << "FABRICATION=%1 AND RESSOURCE=" + QString::number(Labour) + " AND UNITE=2";
}

void TestRefusedLines::refusedRowKeptTyped()
{
    QFETCH(QString, window);
    QFETCH(QString, page);
    QFETCH(QString, search);
    QFETCH(QString, lead);
    QFETCH(QString, ref);
    QFETCH(QStringList, values);
    QFETCH(QString, lot);
    QFETCH(QString, table);
    QFETCH(QString, where);

    Operator::ClearMessages();
    const int owner = window == QLatin1String("TFabF") ? BeginConsumption(page) : BeginRecipe(page);
    QVERIFY2(owner != 0, qPrintable(Operator::ActiveClass() + QLatin1Char(' ') + Operator::FocusName()));
    QWidget *w = Operator::ActiveWindow();
    QVERIFY2(w && Operator::ActiveClass() == window, qPrintable(Operator::ActiveClass()));
    QVERIFY(Operator::FocusOn(Operator::Shown(search, w)));
    RefusedThenCorrected(
        w, search, lead, ref, values, [&] { return RowsOf(table, where.arg(owner)); },
        [&] {
            if (!lot.isEmpty())
                RecipeSteps::AnswerLot(lot);
        });
}

OPERATOR_TEST_MAIN(TestRefusedLines)
#include "tst_refused_lines.moc"
