#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/support/Operator.h"

#include "components/Recherche.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// A line the database refuses, typed on a document's entry row: the refusal is shown in French,
// nothing is stored, and the row still holds the reference and every value as typed, on the
// new-line row, so that the operator corrects what was refused and confirms once more; the
// corrected line is then stored once. The refusal is a trigger of the fixture's: seven units of
// a product on one line.
class TestRefusedLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedLineKeptTyped_data();
    void refusedLineKeptTyped();
};

namespace
{

constexpr int Structure = 3101; // takes goods out and brings them back
constexpr int Unit = 3102;      // a unit of the group that hands goods over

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

// Count and total quantity of the lines of Product in Table.
QPair<int, double> LinesOf(const QString &Table, int Product)
{
    const QList<QVariantList> r = Operator::Rows(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(QTE), 0) FROM %1 WHERE PRODUIT=%2").arg(Table).arg(Product));
    return r.isEmpty() ? qMakePair(-1, 0.0) : qMakePair(r[0][0].toInt(), r[0][1].toDouble());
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
        PurchaseSteps::ChooseSupplier(w->Fournisseur);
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
        begun = EntrySteps::BeginStockNote(QStringLiteral("Bons de réintégration"), Class, QStringLiteral("eStructure"),
                               QStringLiteral("Chantier R"));
    } else if (Class == QLatin1String("TFabF")) {
        // A production order: its number as proposed, then its lines.
        if (!EntrySteps::BeginStockNote(QStringLiteral("Production"), Class) ||
            Operator::FocusName() != QLatin1String("NumFab"))
            return nullptr;
        Operator::Key(Qt::Key_Return);
        begun = Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef")));
    } else if (Class == QLatin1String("TDotation")) {
        begun = EntrySteps::BeginStockNote(QStringLiteral("Bon de dotation"), Class, QStringLiteral("eDestination"),
                               QStringLiteral("ATE"), QStringLiteral("Documents d'achat"));
    }
    if (!begun)
        return nullptr;
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    return Operator::ActiveWindow();
}

} // namespace

void TestRefusedLines::initTestCase()
{
    for (const char *table : {"DETAILBL", "DETAILSBR", "DETAILSBCF", "DETAILSBS", "DETAILSPV", "DETAILSCF",
                              "DETAILSCR", "REINTEGRATIONS", "DETAILSDOTATION", "DETAILSFABRICATION"})
        QVERIFY(Operator::Exec(
            QStringLiteral("CREATE TRIGGER FX_REFUSE_%1 FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 99 AS "
                           "BEGIN IF (NEW.QTE = 7) THEN EXCEPTION E_REFUS 'Sept unités : refusé par le dépôt.'; END")
                .arg(QString::fromLatin1(table))));
    // The depots, units and production modules on (the transfers between places and units), a
    // unit and a structure to take goods, a kind of loss to write off, a product made by a recipe.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 322)")));
    for (const char *sql :
         {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (3105, 'SIROP', 'Sirop', 1, 1)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (3105, 1, 'Sirop', 0)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (3105, 1, 1, 4, 1)"})
        QVERIFY2(Operator::Exec(QString::fromLatin1(sql)), sql);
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
    QTest::newRow("delivery note") << "TBLF" << "DETAILBL" << "rxRef" << "ORANGINA" << 5
                                   << QStringList{"QteEdit=7", "PUEdit=4,5"};
    QTest::newRow("goods receipt") << "TBE" << "DETAILSBR" << "rxREF" << "COCA33" << 4
                                   << QStringList{"eDestination=", "QteEdit=7", "PUEdit=0,6"};
    QTest::newRow("supplier order") << "TBCFF" << "DETAILSBCF" << "rxRef" << "BIERE25" << 6
                                    << QStringList{"QteEdit=7", "PUEdit=1,1"};
    QTest::newRow("issue note") << "TBonDeSortie" << "DETAILSBS" << "eREF" << "COCA33" << 4
                                << QStringList{"eDepot=", "eDestination=", "QteEdit=7"};
    QTest::newRow("write-off") << "TPV_F" << "DETAILSPV" << "eREF" << "ORANGINA" << 5
                               << QStringList{"eDestination=@Casse", "QteEdit=7"};
    QTest::newRow("transfer out") << "TBonDeCessionF" << "DETAILSCF" << "eREF" << "BIERE25" << 6
                                  << QStringList{"QteEdit=7"};
    QTest::newRow("transfer received") << "TCRF" << "DETAILSCR" << "rxRef" << "COCA33" << 4
                                       << QStringList{"QteEdit=7", "PUEdit=0,5"};
    QTest::newRow("reintegration") << "TFReintegration" << "REINTEGRATIONS" << "rxRef" << "ORANGINA" << 5
                                   << QStringList{"QteEdit=7", "PUEdit=0,5"};
    QTest::newRow("production order") << "TFabF" << "DETAILSFABRICATION" << "rxRef" << "SIROP" << 3105
                                      << QStringList{"QteEdit=7", "PUEdit=2"};
    QTest::newRow("internal transfer") << "TDotation" << "DETAILSDOTATION" << "rxRef" << "BIERE25" << 6
                                       << QStringList{"QteEdit=7", "eQX=5", "eQL=1", "PUEdit=2"};
}

void TestRefusedLines::refusedLineKeptTyped()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, search);
    QFETCH(QString, ref);
    QFETCH(int, product);
    QFETCH(QStringList, values);
    const QPair<int, double> before = LinesOf(table, product);

    QWidget *w = Begin(window);
    QVERIFY2(w && Operator::ActiveClass() == window, qPrintable(Operator::ActiveClass()));
    auto *refEdit = Operator::Shown<QLineEdit>(search, w);
    QVERIFY(refEdit);
    QVERIFY2(Operator::Focus() == refEdit, qPrintable(Operator::FocusName()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QList<QPair<QWidget *, QString>> row; // the controls after the search, what is typed in each
    for (const QString &v : std::as_const(values)) {
        QWidget *c = Operator::Shown(v.section(QLatin1Char('='), 0, 0), w);
        QVERIFY2(c, qPrintable(v));
        row.append({c, v.section(QLatin1Char('='), 1)});
    }
    auto *quantity = qobject_cast<QLineEdit *>(Operator::Shown(QStringLiteral("QteEdit"), w));
    QVERIFY(quantity);
    QWidget *confirming = row.constLast().first;

    Operator::Enter(ref);
    for (const auto &[control, typed] : std::as_const(row)) {
        QVERIFY2(Operator::Focus() == control, qPrintable(Operator::FocusName()));
        if (auto *list = qobject_cast<QComboBox *>(control)) {
            for (int i = 0; i < list->count() && !Holds(list, typed); ++i)
                Operator::Key(Qt::Key_Down);
            QVERIFY2(Holds(list, typed), qPrintable(typed));
        }
        Operator::Enter(ItemOf(typed).isEmpty() ? typed : QString());
    }
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().constFirst().contains(QStringLiteral("Sept unités : refusé par le dépôt.")), qPrintable(Shown()));
    QCOMPARE(LinesOf(table, product), before);
    // The entry row as the operator left it, on the new-line row, the keys where they were.
    QVERIFY(refEdit->isVisible());
    QCOMPARE(refEdit->text(), ref);
    for (const auto &[control, typed] : std::as_const(row))
        QVERIFY2(Holds(control, typed), qPrintable(control->objectName() + QLatin1Char('=') + typed));
    QVERIFY2(Operator::Focus() == confirming, qPrintable(Operator::FocusName()));

    // The quantity corrected: back to it with Left, typed over, the rest passed as it was kept
    // and the line confirmed.
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Home);
    for (int i = 0; i < row.size() && Operator::Focus() != quantity; ++i)
        Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quantity));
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
        if (after)
            Operator::Key(Qt::Key_Return);
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 6));
    // The row emptied for the next line.
    QVERIFY(refEdit->isVisible());
    QVERIFY(refEdit->text().isEmpty());
}

OPERATOR_TEST_MAIN(TestRefusedLines)
#include "tst_refused_lines.moc"
