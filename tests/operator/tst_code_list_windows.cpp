#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "components/qoPanel.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/TRefTableF.h"
#include "stock/tools/CodeLists.h"
#include "stock/tools/FamillesProduits.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

// The small code lists of the "Fichiers" page typed as the operator does, through the main
// window: activities edited in place in their grid, a family's margin rates typed over the
// rates' grid (two of them typed ahead), an assignment's structure picked by its name. The folder is read
// back after each step.
class TestCodeListWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void activitiesEditedInPlace();
    void familyMarginRates();
    void familyRatesTypedAhead();
    void assignmentStructurePicked();
    void listsSearchedByTyping_data();
    void listsSearchedByTyping();
    void familyFoundByTyping();

private:
    static double number(const QString &Sql) { return Operator::Value(Sql).toDouble(); }
    static bool open(const QString &Button, const QString &Class);
    // A family clicked in the tree of the "Familles" window: its rates shown.
    static bool clickFamily(TFamillesProduitsF *W, int Family);
};

namespace
{
QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}
} // namespace

void TestCodeListWindows::initTestCase()
{
    for (const char *sql :
         {"INSERT INTO SECTEURS (CODE, SECTEUR) VALUES (5, 'Boulangerie')",
          "INSERT INTO SECTEURS (CODE, SECTEUR) VALUES (6, 'Hôtellerie')",
          "INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (7, 'Détail', 2)",
          "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (300, 'S02', 'Atelier', 8)",
          "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (301, 'S01', 'Bureau', 8)",
          // Two rows in each list searched by typing.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (901, 'TRANSP', 'Transport routier', 10)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (902, 'DOUANE', 'Frais de douane', 10)",
          "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, KIND, UNITE) VALUES (901, 'MO', 'Main d''oeuvre', 2, "
          "12)",
          "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, KIND, UNITE) VALUES (902, 'FOUR', 'Four à pain', 0, "
          "3)",
          "INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (901, 'Cuisine chaude', 38)",
          "INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (902, 'Pâtisserie', 38)",
          "INSERT INTO FJ (CODE, REF, LIBELLE) VALUES (901, 'SARL', 'Société à responsabilité limitée')",
          "INSERT INTO FJ (CODE, REF, LIBELLE) VALUES (902, 'EI', 'Entreprise individuelle')",
          "INSERT INTO COMPTES (CODE, COMPTE, LIBELLE) VALUES (901, '601000', 'Achats de matières')",
          "INSERT INTO COMPTES (CODE, COMPTE, LIBELLE) VALUES (902, '706000', 'Prestations de services')",
          "INSERT INTO FAMILLE (CODE, MASTER, LIBELLE, NATURE) VALUES (901, 0, 'Boissons chaudes', 0)",
          "INSERT INTO FAMILLE (CODE, MASTER, LIBELLE, NATURE) VALUES (902, 901, 'Thés', 0)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    // Production and import files are on: the resources and the charges are listed.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 18)")));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

bool TestCodeListWindows::open(const QString &Button, const QString &Class)
{
    Operator::ClearMessages();
    Operator::MainWindowActive();
    if (!Operator::Ribbon(QStringLiteral("Fichiers"), Button) || !Operator::WaitForWindow(Class))
        return false;
    Operator::Settle(200);
    return true;
}

bool TestCodeListWindows::clickFamily(TFamillesProduitsF *W, int Family)
{
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItem *i : W->Tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (i->data(0, Qt::UserRole).toInt() == Family)
            item = i;
    if (!item)
        return false;
    W->Tree->scrollToItem(item);
    Operator::Click(W->Tree->viewport(), W->Tree->visualItemRect(item).center());
    Operator::Settle(100);
    return W->CurrentCode() == Family;
}

// "Activités": the edit lies over the clicked row's cell; typed over, Down writes the row and
// goes to the next one, still in the edit; Enter writes that one.
void TestCodeListWindows::activitiesEditedInPlace()
{
    QVERIFY(open(QStringLiteral("Activités"), QStringLiteral("TFActivities")));
    auto *w = qobject_cast<TCodeListF *>(Operator::ActiveWindow());
    QVERIFY(w);
    QVERIFY(!w->EditPanel->isVisible());
    const int column = w->Grid->ColumnIndex(QStringLiteral("SECTEUR"));
    QVERIFY(Operator::ClickRow(w->Grid, QStringLiteral("CODE"), 5, column));
    Operator::Settle(50);
    auto *edit = qobject_cast<QLineEdit *>(w->LabelEdit);
    QVERIFY(edit);
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->parentWidget(), w->Grid->viewport());
    QCOMPARE(edit->x(), w->Grid->ColumnLeft(column));
    QVERIFY(Operator::FocusOn(edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("Patisserie"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT SECTEUR FROM SECTEURS WHERE CODE=5")).toString(),
             QStringLiteral("Patisserie"));
    QCOMPARE(w->X->FieldByName(QStringLiteral("CODE"))->AsInteger(), 6);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("Traiteur"));
    Operator::Settle(50);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT SECTEUR FROM SECTEURS WHERE CODE=6")).toString(),
             QStringLiteral("Traiteur"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// "Familles": a family clicked in the tree; over its rates' row the tariff and the margin's
// base picked by their first letters, the rate typed and Enter: written. A rate the database
// refuses is told, and the stored one is shown again.
void TestCodeListWindows::familyMarginRates()
{
    QVERIFY(open(QStringLiteral("Familles"), QStringLiteral("TFamillesProduitsF")));
    auto *w = qobject_cast<TFamillesProduitsF *>(Operator::ActiveWindow());
    QVERIFY(w);
    const int family = 12;
    QVERIFY(clickFamily(w, family));
    QVERIFY(Operator::WaitFor([w] { return w->eTaux->isVisible(); }, 2000));
    QCOMPARE(w->eTaux->parentWidget(), w->RatesGrid->viewport());
    QVERIFY(Operator::FocusOn(w->eTarif));
    Operator::Type(QStringLiteral("D"));
    QCOMPARE(w->eTarif->currentData().toInt(), 7);
    QVERIFY(Operator::FocusOn(w->eNature));
    Operator::Type(QStringLiteral("D"));
    QCOMPARE(w->eNature->currentData().toInt(), 3);
    QVERIFY(Operator::FocusOn(w->eTaux));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("25"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Rows(
            QStringLiteral("SELECT NATURE, TAUX FROM TAUXFAMILLE WHERE FAMILLE=%1 AND TARIF=7").arg(family)),
        (QList<QVariantList>{{3, 25.0}}));
    QVERIFY(w->Taux->Locate(QStringLiteral("TARIF"), 7));
    QCOMPARE(w->Taux->FieldByName(QStringLiteral("eTarif"))->AsString(), QStringLiteral("Détail"));

    // Refused by the database: told, the stored rate shown again.
    QVERIFY(Operator::Exec(QStringLiteral("CREATE TRIGGER TAUXFAMILLE_REFUS FOR TAUXFAMILLE ACTIVE BEFORE "
                                          "UPDATE AS BEGIN EXCEPTION E_REFUS; END")));
    QVERIFY(Operator::WaitFor([w] { return w->eTaux->isVisible(); }, 2000));
    QVERIFY(Operator::FocusOn(w->eTarif));
    Operator::Type(QStringLiteral("D"));
    QVERIFY(Operator::FocusOn(w->eTaux));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("40"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QCOMPARE(number(QStringLiteral("SELECT TAUX FROM TAUXFAMILLE WHERE FAMILLE=%1 AND TARIF=7").arg(family)),
             25.0);
    QCOMPARE(w->Taux->State(), dsBrowse);
    QVERIFY(w->Taux->Locate(QStringLiteral("TARIF"), 7));
    QCOMPARE(w->Taux->FieldByName(QStringLiteral("TAUX"))->AsFloat(), 25.0);
    QCOMPARE(w->eTaux->text(), QStringLiteral("25"));
    QVERIFY(Operator::Exec(QStringLiteral("DROP TRIGGER TAUXFAMILLE_REFUS")));
}

// The rates of a family's two tariffs typed down their column in one run, faster than the window
// writes them: Enter writes a rate and goes on to the next tariff's, each stored for its own
// tariff with its base kept.
void TestCodeListWindows::familyRatesTypedAhead()
{
    const int family = 12;
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO TAUXFAMILLE (FAMILLE, TARIF, NATURE, TAUX) VALUES (%1, 1, 2, 10)")
            .arg(family)));
    QVERIFY(open(QStringLiteral("Familles"), QStringLiteral("TFamillesProduitsF")));
    auto *w = qobject_cast<TFamillesProduitsF *>(Operator::ActiveWindow());
    QVERIFY(w);
    QVERIFY(clickFamily(w, family));
    QCOMPARE(w->Taux->RecordCount(), 2);
    w->Taux->First();
    const int first = w->Taux->FieldByName(QStringLiteral("TARIF"))->AsInteger();
    const int second = first == 1 ? 7 : 1;
    QVERIFY(Operator::WaitFor([w] { return w->eTaux->isVisible(); }, 2000));
    QVERIFY(Operator::FocusOn(w->eTaux));
    QVERIFY(Operator::TypeAhead(QStringLiteral("{Ctrl+A}12\r{Ctrl+A}27\r")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString rate = QStringLiteral("SELECT NATURE, TAUX FROM TAUXFAMILLE WHERE FAMILLE=%1 AND TARIF=%2");
    QCOMPARE(Operator::Rows(rate.arg(family).arg(first)), (QList<QVariantList>{{first == 1 ? 2 : 3, 12.0}}));
    QCOMPARE(Operator::Rows(rate.arg(family).arg(second)),
             (QList<QVariantList>{{second == 1 ? 2 : 3, 27.0}}));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eTaux));
}

// "Affectations", "Nouveau": no structure yet; entering the code picker sorts the structures on
// their codes, the name picker on their names; a name begun and Enter picks the structure, its
// code shows in the other picker; "Valider" stores it.
void TestCodeListWindows::assignmentStructurePicked()
{
    QVERIFY(open(QStringLiteral("Affectations"), QStringLiteral("TDestinationsF")));
    auto *w = qobject_cast<TDestinationsF *>(Operator::ActiveWindow());
    QVERIFY(w);
    auto *byName = w->findChild<TqoDBLookupEdit *>(QStringLiteral("eStructure"));
    auto *byCode = w->findChild<TqoDBLookupEdit *>(QStringLiteral("ePrincipal"));
    QVERIFY(byName && byCode);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(w->X->State(), dsInsert);
    QCOMPARE(Operator::Focus(), w->LabelEdit);
    Operator::Type(QStringLiteral("Cuisine"));
    QCOMPARE(byName->text(), QStringLiteral("(Aucune)"));
    QVERIFY(Operator::FocusOn(byCode));
    QCOMPARE(DM->Structures->IndexName(), QStringLiteral("PRINCIPAL"));
    QVERIFY(Operator::FocusOn(byName));
    QCOMPARE(DM->Structures->IndexName(), QStringLiteral("RSOUNOM"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("Bur"));
    Operator::Settle(50);
    QCOMPARE(w->X->FieldByName(QStringLiteral("STRUCTURE"))->AsInteger(), 301);
    QCOMPARE(byCode->text(), QStringLiteral("S01"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT STRUCTURE FROM DESTINATION WHERE LIBELLE='Cuisine'")).toInt(),
        301);
}

void TestCodeListWindows::listsSearchedByTyping_data()
{
    // "ribbon:Page|Button", "home:Button" or "menu:Item" of the products' menu
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("search"); // the search over the column clicked
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found"); // the row's CODE
    QTest::newRow("charges by reference") << "ribbon:Fichiers|Charges et prestations"
                                          << "TChargesF"
                                          << "rxRef"
                                          << "REF"
                                          << "dou" << 902;
    QTest::newRow("charges by designation") << "ribbon:Fichiers|Charges et prestations"
                                            << "TChargesF"
                                            << "rxD"
                                            << "D"
                                            << "transport" << 901;
    QTest::newRow("legal forms by label") << "home:qoFJ"
                                          << "TFormesF"
                                          << "rxD"
                                          << "LIBELLE"
                                          << "entreprise" << 902;
    QTest::newRow("kitchens") << "ribbon:Fichiers|Cuisines"
                              << "TKitchenF"
                              << "rxD"
                              << "LIBELLE"
                              << "pât" << 902;
    QTest::newRow("accounts by number") << "menu:Comptes comptables"
                                        << "TFComptes"
                                        << "rxRef"
                                        << "COMPTE"
                                        << "706" << 902;
    QTest::newRow("resources by label") << "ribbon:Fichiers|Ressources"
                                        << "TRessourcesF"
                                        << "rxD"
                                        << "LIBELLE"
                                        << "four" << 902;
    QTest::newRow("resources by reference") << "ribbon:Fichiers|Ressources"
                                            << "TRessourcesF"
                                            << "rxRef"
                                            << "REF"
                                            << "mo" << 901;
}

// A list's search is laid over the cell clicked in its column and takes the keys: what is
// typed brings the first row starting with it (any case); the other column's search hides.
void TestCodeListWindows::listsSearchedByTyping()
{
    QFETCH(QString, road);
    QFETCH(QString, window);
    QFETCH(QString, search);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, found);
    Operator::ClearMessages();
    Operator::MainWindowActive();
    const QString how = road.section(u':', 0, 0), what = road.section(u':', 1);
    if (how == QLatin1String("ribbon")) {
        QVERIFY(Operator::Ribbon(what.section(u'|', 0, 0), what.section(u'|', 1)));
    } else if (how == QLatin1String("home")) {
        QVERIFY(Operator::Home(what));
    } else {
        QAction *item = nullptr;
        for (QAction *a : Operator::MainWindow()->MenuProducts->actions())
            if (a->text() == what)
                item = a;
        QVERIFY(item);
        item->trigger();
    }
    QVERIFY(Operator::WaitForWindow(window));
    Operator::Settle(200);
    auto *list = qobject_cast<TRefTableF *>(Operator::ActiveWindow());
    QVERIFY(list);
    TProGrid *grid = list->Grid;
    // Another row than the one looked for, clicked in the column searched.
    QVERIFY(
        Operator::ClickRow(grid, QStringLiteral("CODE"), found == 901 ? 902 : 901, grid->ColumnIndex(field)));
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName(), search);
    auto *edit = Operator::Shown<QLineEdit>(search, grid);
    QVERIFY(edit);
    for (QLineEdit *other : grid->viewport()->findChildren<QLineEdit *>())
        if (other != edit &&
            (other->objectName() == QLatin1String("rxRef") || other->objectName() == QLatin1String("rxD")))
            QVERIFY(!other->isVisible());
    Operator::Type(typed);
    Operator::Settle(50);
    QCOMPARE(list->X->FieldByName(QStringLiteral("CODE"))->AsInteger(), found);
    QCOMPARE(Shown(), QString());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// "Rechercher :" over the family tree: the first family starting with what is typed is chosen,
// under its parent as well.
void TestCodeListWindows::familyFoundByTyping()
{
    QVERIFY(open(QStringLiteral("Familles"), QStringLiteral("TFamillesProduitsF")));
    auto *w = Operator::Active<TFamillesProduitsF>();
    QVERIFY(w && w->Rechercher);
    QVERIFY(Operator::FocusOn(w->Rechercher));
    Operator::Type(QStringLiteral("th"));
    Operator::Settle(50);
    QCOMPARE(w->CurrentCode(), 902);
    QCOMPARE(w->X->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Thés"));
    QCOMPARE(Shown(), QString());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestCodeListWindows)
#include "tst_code_list_windows.moc"
