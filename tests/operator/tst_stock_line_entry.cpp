#include "tests/support/Operator.h"

#include "components/ProGrid.h"

#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

// One line typed by keys in each family of stock documents, through the main window as the
// operator does it, and read back from the folder: the entry row is the same in every one of
// them (searches, the row's own choices, the quantity and, where it has one, the cost), so one
// table says what is typed where and what the folder must hold afterwards.
//
// A family's script is a list of steps, run in order:
//   open:Page|Button|Class   the ribbon's button, then the window of that class
//   button:Caption           a button of the main window (or of the open dialog)
//   focus:Name               a click in the visible control of that name
//   click:Name               a click on it whatever it does (a list drops down)
//   cell:Grid|Column         a click in that column of the grid's first row
//   tab:Caption              the page of that caption of the window's tab widgets
//   type:Text, enter:Text    typed (then Enter)
//   key:Return|F4|Escape     one key
//   expect:Name              the focus is in the control of that name
//   to:Name                  Enter until the focus reaches the control of that name (at most 4)
//   ahead:Text               typed at once, faster than the program takes it ("\r" is Enter)
//
// A family typed ahead types two lines in one run: each is stored as typed.
class TestStockLineEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineTypedByKeys_data();
    void lineTypedByKeys();

private:
    static bool clickTab(const QString &Caption);
    static bool clickCell(const QString &Grid, const QString &Column);
    static bool run(const QString &Step);
};

void TestStockLineEntry::initTestCase()
{
    // Production, packaging, depots and the other units are on, as the owner sets them in the
    // company's options; a structure receives goods and brings them back; a crate is the
    // returnable packaging.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 330)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (3001, 8, 'ST01', 'Atelier central')")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, ABREVUM, PRIX) "
                                          "VALUES (20, 'CAISSE', 'Caisse consignée', 2, 20, 'U', 2)")));
    // a unit of the group that hands goods over
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) "
                                          "VALUES (700, 'U1', 'Unité Nord', 2)")));
    QVERIFY(Operator::SignIn());
}

bool TestStockLineEntry::clickTab(const QString &Caption)
{
    for (QTabBar *bar : Operator::ActiveWindow()->findChildren<QTabBar *>()) {
        const int tab = [&] {
            for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
                if (bar->tabText(i) == Caption && bar->isTabVisible(i))
                    return i;
            return -1;
        }();
        if (tab < 0)
            continue;
        Operator::Click(bar, bar->tabRect(tab).center());
        Operator::Settle(100);
        return bar->currentIndex() == tab;
    }
    return false;
}

bool TestStockLineEntry::clickCell(const QString &Grid, const QString &Column)
{
    auto *grid = Operator::Shown<TProGrid>(Grid);
    if (!grid || grid->ColumnIndex(Column) < 0)
        return false;
    Operator::Click(grid->viewport(), QPoint(grid->ColumnLeft(grid->ColumnIndex(Column)) + 10,
                                             grid->PaintedTitleHeight() + grid->RowHeight() / 2));
    Operator::Settle(50);
    return true;
}

bool TestStockLineEntry::run(const QString &Step)
{
    const QString verb = Step.section(QLatin1Char(':'), 0, 0);
    const QString arg = Step.section(QLatin1Char(':'), 1);
    const QStringList args = arg.split(QLatin1Char('|'));
    if (verb == QLatin1String("open")) {
        if (!Operator::Ribbon(args.value(0), args.value(1)) || !Operator::WaitForWindow(args.value(2)))
            return false;
        Operator::Settle(100);
        return true;
    }
    if (verb == QLatin1String("button")) {
        const bool clicked = Operator::ClickButton(arg);
        Operator::Settle(100);
        return clicked;
    }
    if (verb == QLatin1String("focus"))
        return Operator::FocusOn(Operator::Shown(arg));
    if (verb == QLatin1String("click")) {
        QWidget *control = Operator::Shown(arg);
        Operator::Click(control);
        Operator::Settle(100);
        return control != nullptr;
    }
    if (verb == QLatin1String("cell"))
        return clickCell(args.value(0), args.value(1));
    if (verb == QLatin1String("tab"))
        return clickTab(arg);
    if (verb == QLatin1String("type") || verb == QLatin1String("enter")) {
        Operator::Type(arg);
        Operator::Settle(30);
        if (verb == QLatin1String("enter"))
            Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        return true;
    }
    if (verb == QLatin1String("ahead")) {
        const bool taken = Operator::TypeAhead(arg);
        Operator::Settle(200);
        return taken;
    }
    if (verb == QLatin1String("key")) {
        const int key = arg == QLatin1String("F4")       ? Qt::Key_F4
                        : arg == QLatin1String("Escape") ? Qt::Key_Escape
                                                         : Qt::Key_Return;
        Operator::Key(key);
        Operator::Settle(50);
        return true;
    }
    if (verb == QLatin1String("expect")) {
        if (Operator::FocusName() == arg)
            return true;
        qWarning("focus in %s, not %s", qPrintable(Operator::FocusName()), qPrintable(arg));
        return false;
    }
    if (verb == QLatin1String("to")) {
        for (int i = 0; i < 4 && Operator::FocusName() != arg; ++i)
            Operator::Key(Qt::Key_Return);
        return Operator::FocusName() == arg;
    }
    qWarning("unknown step %s", qPrintable(Step));
    return false;
}

void TestStockLineEntry::lineTypedByKeys_data()
{
    // A new reintegration, its structure chosen by the start of its name.
    const QStringList reintegration = {QStringLiteral("open:Stock|Bons de réintégration|TFReintegration"),
                                       QStringLiteral("button:Nouveau"), QStringLiteral("focus:eStructure"),
                                       QStringLiteral("type:Atel")};
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("readBack"); // counts the rows the lines must have written
    QTest::addColumn<int>("lines");
    // Each family types its own quantity, so that the read-back finds its line only.
    QTest::newRow("issue note") << QStringList{QStringLiteral("open:Stock|Bons de sortie|TBonDeSortie"),
                                               QStringLiteral("button:Nouveau"),
                                               QStringLiteral("key:F4"),
                                               QStringLiteral("expect:eREF"),
                                               QStringLiteral("enter:COCA33"),
                                               QStringLiteral("expect:eDepot"),
                                               QStringLiteral("to:QteEdit"),
                                               QStringLiteral("enter:11"),
                                               QStringLiteral("expect:eREF")}
                                << QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE PRODUIT=4 AND QTE=11")
                                << 1;
    QTest::newRow("write-off") << QStringList{QStringLiteral("open:Stock|PV de sortie|TPV_F"),
                                              QStringLiteral("button:Nouveau"),
                                              QStringLiteral("key:F4"),
                                              QStringLiteral("expect:eREF"),
                                              QStringLiteral("enter:ORANGINA"),
                                              QStringLiteral("expect:eDestination"),
                                              QStringLiteral("to:QteEdit"),
                                              QStringLiteral("enter:12"),
                                              QStringLiteral("expect:eREF")}
                               << QStringLiteral("SELECT COUNT(*) FROM DETAILSPV WHERE PRODUIT=5 AND QTE=12")
                               << 1;
    QTest::newRow("transfer out") << QStringList{QStringLiteral("open:Stock|Cessions faites|TBonDeCessionF"),
                                                 QStringLiteral("button:Nouveau"),
                                                 QStringLiteral("key:F4"),
                                                 QStringLiteral("expect:eREF"),
                                                 QStringLiteral("enter:BIERE25"),
                                                 QStringLiteral("to:QteEdit"),
                                                 QStringLiteral("enter:13"),
                                                 QStringLiteral("expect:eREF")}
                                  << QStringLiteral(
                                         "SELECT COUNT(*) FROM DETAILSCF WHERE PRODUIT=6 AND QTE=13")
                                  << 1;
    QTest::newRow("reintegration")
        << reintegration + QStringList{QStringLiteral("key:F4"),       QStringLiteral("expect:rxRef"),
                                       QStringLiteral("enter:COCA33"), QStringLiteral("expect:QteEdit"),
                                       QStringLiteral("enter:14"),     QStringLiteral("expect:PUEdit"),
                                       QStringLiteral("enter:0,5"),    QStringLiteral("expect:rxRef")}
        << QStringLiteral("SELECT COUNT(*) FROM REINTEGRATIONS WHERE PRODUIT=4 AND "
                          "QTE=14 AND PMP=0.5")
        << 1;
    // A click on the new-line row, where no editor lies, gives its search the keys as F4 does.
    QTest::newRow("reintegration, row clicked")
        << reintegration + QStringList{QStringLiteral("cell:GRL|MHT"), QStringLiteral("expect:rxRef"),
                                       QStringLiteral("enter:COCA33"), QStringLiteral("expect:QteEdit"),
                                       QStringLiteral("enter:19"),     QStringLiteral("expect:PUEdit"),
                                       QStringLiteral("enter:0,5"),    QStringLiteral("expect:rxRef")}
        << QStringLiteral("SELECT COUNT(*) FROM REINTEGRATIONS WHERE PRODUIT=4 AND "
                          "QTE=19 AND PMP=0.5")
        << 1;
    QTest::newRow("packaging")
        << QStringList{QStringLiteral("open:Documents d'achat|Bon de sortie|TSortieEmballage"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("focus:rxD"),
                       QStringLiteral("type:Cai"),
                       QStringLiteral("key:Return"),
                       QStringLiteral("expect:eInfos"),
                       QStringLiteral("enter:Casier bleu"),
                       QStringLiteral("expect:QteEdit"),
                       QStringLiteral("enter:15")}
        << QStringLiteral("SELECT COUNT(*) FROM DETAILBEMBALLAGE WHERE PRODUIT=20 AND QTE=15 "
                          "AND INFOS='Casier bleu'")
        << 1;
    // A product of the house: its recipe typed on the card, then an order that makes it.
    QTest::newRow("recipe") << QStringList{QStringLiteral("open:Fichiers|Produits|TProductsF"),
                                           QStringLiteral("button:Nouveau"),
                                           QStringLiteral("expect:CodeArt"),
                                           QStringLiteral("type:SIROP"),
                                           QStringLiteral("focus:eDesignation"),
                                           QStringLiteral("type:Sirop maison"),
                                           QStringLiteral("button:Valider"),
                                           QStringLiteral("tab:Nomenclatures"),
                                           QStringLiteral("focus:eREF"),
                                           QStringLiteral("enter:ORANGINA"),
                                           QStringLiteral("expect:QteEdit"),
                                           QStringLiteral("enter:16"),
                                           QStringLiteral("expect:Divider"),
                                           QStringLiteral("enter:4"),
                                           QStringLiteral("expect:eREF")}
                            << QStringLiteral(
                                   "SELECT COUNT(*) FROM FORMULE F JOIN PRODUITS P ON P.CODE=F.PC "
                                   "WHERE P.REF='SIROP' AND F.PRODUIT=5 AND F.QTE=16 AND F.DIVIDER=4")
                            << 1;
    QTest::newRow("production order")
        << QStringList{QStringLiteral("open:Stock|Production|TFabF"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("expect:NumFab"),
                       QStringLiteral("key:Return"),
                       QStringLiteral("focus:rxRef"),
                       QStringLiteral("enter:SIROP"),
                       QStringLiteral("expect:QteEdit"),
                       QStringLiteral("enter:17"),
                       QStringLiteral("expect:PUEdit"),
                       QStringLiteral("enter:1"),
                       QStringLiteral("expect:rxRef")}
        << QStringLiteral("SELECT COUNT(*) FROM DETAILSFABRICATION D JOIN PRODUITS P "
                          "ON P.CODE=D.PRODUIT WHERE P.REF='SIROP' AND D.QTE=17")
        << 1;
    QTest::newRow("inventory count") << QStringList{QStringLiteral(
                                                        "open:Stock|Saisie des inventaires|TEcartsStocks"),
                                                    QStringLiteral("cell:GProduits|E1"),
                                                    QStringLiteral("focus:xE1"), QStringLiteral("enter:18")}
                                     << QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE Q1=18") << 1;

    // Two lines typed at once, ahead of the program.
    QTest::newRow("issue note, typed ahead")
        << QStringList{QStringLiteral("open:Stock|Bons de sortie|TBonDeSortie"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("key:F4"),
                       QStringLiteral("expect:eREF"),
                       QStringLiteral("ahead:COCA33\r\r\r21\rORANGINA\r\r\r22\r"),
                       QStringLiteral("expect:eREF")}
        << QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE PRODUIT=4 AND QTE=21 OR PRODUIT=5 AND QTE=22")
        << 2;
    // The structure's list dropped down by a click and searched by keys, then F4 and the lines
    // typed on in the same run: the list closes and the lines get the keys that follow.
    QTest::newRow("issue note, list open, typed ahead")
        << QStringList{QStringLiteral("open:Stock|Bons de sortie|TBonDeSortie"),
                       QStringLiteral("button:Nouveau"), QStringLiteral("click:eSTRUCTURE"),
                       QStringLiteral("ahead:Ate{F4}COCA33\r\r\r37\rORANGINA\r\r\r38\r"),
                       QStringLiteral("expect:eREF")}
        << QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE PRODUIT=4 AND QTE=37 OR PRODUIT=5 AND QTE=38")
        << 2;
    QTest::newRow("reintegration, typed ahead")
        << reintegration + QStringList{QStringLiteral("key:F4"), QStringLiteral("expect:rxRef"),
                                       QStringLiteral("ahead:COCA33\r23\r0,5\rORANGINA\r24\r0,5\r"),
                                       QStringLiteral("expect:rxRef")}
        << QStringLiteral("SELECT COUNT(*) FROM REINTEGRATIONS WHERE PMP=0.5 AND (PRODUIT=4 AND QTE=23 OR "
                          "PRODUIT=5 AND QTE=24)")
        << 2;
    // A transfer received from a unit: the quantity and the price typed over.
    QTest::newRow("received transfer, typed ahead")
        << QStringList{QStringLiteral("open:Stock|Cessions reçues|TCRF"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("focus:eUnit"),
                       QStringLiteral("type:Unité N"),
                       QStringLiteral("key:F4"),
                       QStringLiteral("expect:rxRef"),
                       QStringLiteral(
                           "ahead:COCA33\r{Ctrl+A}33\r{Ctrl+A}2,5\rORANGINA\r{Ctrl+A}34\r{Ctrl+A}1\r"),
                       QStringLiteral("expect:rxRef")}
        << QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT=4 AND QTE=33 AND PUHT=2.5 OR "
                          "PRODUIT=5 AND QTE=34 AND PUHT=1")
        << 2;
    // An internal transfer to the workshop, F4 typed on with the lines: the quantity, the delivered
    // quantity, the transport units and the transport's cost.
    QTest::newRow("internal transfer, typed ahead")
        << QStringList{QStringLiteral("open:Documents d'achat|Bon de dotation|TDotation"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("focus:eDestination"),
                       QStringLiteral("type:ATE"),
                       QStringLiteral("ahead:{F4}COCA33\r{Ctrl+A}35\r{Ctrl+A}4\r{Ctrl+A}1\r{Ctrl+A}5\r"
                                      "ORANGINA\r{Ctrl+A}36\r{Ctrl+A}7\r{Ctrl+A}2\r{Ctrl+A}8\r"),
                       QStringLiteral("expect:rxRef")}
        << QStringLiteral("SELECT COUNT(*) FROM DETAILSDOTATION WHERE PRODUIT=4 AND QTE=35 AND QE=4 AND QL=1 "
                          "AND TRANSPORT=5 OR PRODUIT=5 AND QTE=36 AND QE=7 AND QL=2 AND TRANSPORT=8")
        << 2;
    QTest::newRow("packaging, typed ahead")
        << QStringList{QStringLiteral("open:Documents d'achat|Bon de sortie|TSortieEmballage"),
                       QStringLiteral("button:Nouveau"), QStringLiteral("focus:rxD"),
                       QStringLiteral("ahead:Cai\rCasier vert\r25\r")}
        << QStringLiteral(
               "SELECT COUNT(*) FROM DETAILBEMBALLAGE WHERE PRODUIT=20 AND QTE=25 AND INFOS='Casier vert'")
        << 1;
    QTest::newRow("recipe, typed ahead")
        << QStringList{QStringLiteral("open:Fichiers|Produits|TProductsF"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("expect:CodeArt"),
                       QStringLiteral("type:MENTHE"),
                       QStringLiteral("focus:eDesignation"),
                       QStringLiteral("type:Sirop de menthe"),
                       QStringLiteral("button:Valider"),
                       QStringLiteral("tab:Nomenclatures"),
                       QStringLiteral("focus:eREF"),
                       QStringLiteral("ahead:ORANGINA\r26\r4\rCOCA33\r27\r2\r"),
                       QStringLiteral("expect:eREF")}
        << QStringLiteral(
               "SELECT COUNT(*) FROM FORMULE F JOIN PRODUITS P ON P.CODE=F.PC WHERE P.REF='MENTHE' "
               "AND (F.PRODUIT=5 AND F.QTE=26 AND F.DIVIDER=4 OR F.PRODUIT=4 AND F.QTE=27 AND "
               "F.DIVIDER=2)")
        << 2;
    QTest::newRow("production order, typed ahead")
        << QStringList{QStringLiteral("open:Stock|Production|TFabF"),
                       QStringLiteral("button:Nouveau"),
                       QStringLiteral("expect:NumFab"),
                       QStringLiteral("key:Return"),
                       QStringLiteral("focus:rxRef"),
                       QStringLiteral("ahead:SIROP\r28\r1\rMENTHE\r29\r1\r"),
                       QStringLiteral("expect:rxRef")}
        << QStringLiteral(
               "SELECT COUNT(*) FROM DETAILSFABRICATION D JOIN PRODUITS P ON P.CODE=D.PRODUIT WHERE "
               "P.REF='SIROP' AND D.QTE=28 OR P.REF='MENTHE' AND D.QTE=29")
        << 2;
    // Enter on a count saves it and goes to the next row's count (the first row's count, clicked,
    // is typed over).
    QTest::newRow("inventory count, typed ahead")
        << QStringList{QStringLiteral("open:Stock|Saisie des inventaires|TEcartsStocks"),
                       QStringLiteral("cell:GProduits|E1"), QStringLiteral("focus:xE1"),
                       QStringLiteral("ahead:{Ctrl+A}30\r31\r32\r")}
        << QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE Q1 IN (30, 31, 32)") << 3;
}

void TestStockLineEntry::lineTypedByKeys()
{
    QFETCH(QStringList, script);
    QFETCH(QString, readBack);
    QFETCH(int, lines);
    Operator::ClearMessages();
    for (const QString &step : std::as_const(script))
        QVERIFY2(run(step), qPrintable(step));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Value(readBack).toInt(), lines);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestStockLineEntry)
#include "tst_stock_line_entry.moc"
