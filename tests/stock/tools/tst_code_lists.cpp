// The code lists and small reference editors on a folder copy: kitchens keyed by the folder's
// counter, the family and area trees with their moves and refused cycles, the family's discount
// and rates applied, renaming of accounts and resources, blank labels. (Activities edited in
// place, a family's margin rates and an assignment's structure typed through the main window:
// operator.tst_code_list_windows.)

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "components/qoPanel.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "stock/StockModule.h"
#include "stock/tools/CodeLists.h"
#include "stock/tools/FamillesProduits.h"
#include "tests/stock/StockFixture.h"

#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Exercises the small reference editors one window at a time, editing through the dataset X or the
// window's own methods and checking the tables by SQL. init gives every test a fresh fixture with
// the same small family tree, on which the family tests rely for their codes and parents. Windows
// come from show, which hands over ownership, so they are gone before cleanup releases the
// fixture. Refusals surface as exceptions and are caught by raises, while some methods report that
// they did nothing by returning false.
class TestCodeLists : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kitchens();
    void familyZeroLocked();
    void treeMoves_data();
    void treeMoves();
    void areasRefuseCyclesToo();
    void secondNewFamilyGetsAnotherKey();
    void discount_data();
    void discount();
    void ratesAppliedThroughTheSelection();
    void blankLabels();
    void renaming_data();
    void renaming();
    void resourcesClosing();
    void prefixLogo();
    void registered();

private:
    std::unique_ptr<StockFixture> f;
    // Owns the window from the start and gives it a fixed size before showing it.
    template <class T> std::unique_ptr<T> show(T *w)
    {
        std::unique_ptr<T> p(w);
        p->resize(900, 600);
        p->show();
        // QVERIFY returns without a value on failure, which only a void function allows, hence the
        // lambda. The window is returned even when the wait has failed.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(p.get())); }();
        return p;
    }
    std::unique_ptr<TFamillesProduitsF> families();
    // Text receives the message only when Step throws; otherwise it is left untouched.
    bool raises(const std::function<void()> &Step, QString *Text = nullptr);
};

// MASTER holds the parent's code, so the chain from 3 reads 2, 1, 0. Family 0 is not inserted
// here: the tests count on the folder already having it.
void TestCodeLists::init()
{
    // Families: 0 > 1 > 2 > 3, 0 > 4.
    f = std::make_unique<StockFixture>(
        1,
        QStringList{"INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (1, 'Boissons', 0, 0)",
                    "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (2, 'Sodas', 1, 0)",
                    "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (3, 'Colas', 2, 0)",
                    "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (4, 'Viennoiserie', 0, 0)"});
    QVERIFY(f->sign.folder.isValid());
}

void TestCodeLists::cleanup()
{
    f.reset();
}

bool TestCodeLists::raises(const std::function<void()> &Step, QString *Text)
{
    try {
        Step();
    } catch (...) {
        // The message has to be taken inside the handler, where current_exception still refers to
        // what Step threw.
        if (Text)
            *Text = ExceptionText(std::current_exception());
        return true;
    }
    return false;
}

std::unique_ptr<TFamillesProduitsF> TestCodeLists::families()
{
    return show(new TFamillesProduitsF);
}

void TestCodeLists::kitchens()
{
    // Both rows live in GC, but nature 5 is not a kitchen: the RecordCount of 1 below proves that
    // code 70 is filtered out.
    QVERIFY(f->exec("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (70, 'Couleur', 5)"));
    QVERIFY(f->exec("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (71, 'Grill', 38)"));
    auto w = show(new TKitchenF);
    QCOMPARE(w->X->RecordCount(), 1);
    w->X->Append();
    w->X->FieldByName("LIBELLE")->setAsString(QStringLiteral("Pizza"));
    w->X->Post();
    // Nature 38 and a key from the folder's counter 4, never below the codes already there.
    QCOMPARE(f->count("SELECT NATURE FROM GC WHERE LIBELLE='Pizza'"), 38);
    QVERIFY(f->count("SELECT CODE FROM GC WHERE LIBELLE='Pizza'") > 71);
    // Grill and the new Pizza; Couleur keeps its nature 5 and is not counted.
    QCOMPARE(f->count("SELECT COUNT(*) FROM GC WHERE NATURE=38"), 2);
    // Read and posted on the second connection, as the till's kitchen printing reads them.
    QCOMPARE(w->Q->ConnectionName(), TDM::I3CName);
}

// Family 0 is the root, so its fields are disabled and it can be neither deleted nor moved. Family
// 1 shows the other side: it can be edited, but it has no higher level to go to.
void TestCodeLists::familyZeroLocked()
{
    auto w = families();
    QVERIFY(w->X->Locate("CODE", 0));
    QTest::qWait(10);
    QVERIFY(!w->LabelEdit->isEnabled());
    QVERIFY(!w->ePCN->isEnabled());
    bool go = true;
    // Command 5 is the deletion; go set to false keeps the navigator from carrying it out.
    w->Navigator->OnExecute(w->Navigator, 5, go);
    QVERIFY(!go);
    QVERIFY(!w->LevelUp()); // its parent is nobody
    QVERIFY(w->X->Locate("CODE", 1));
    QVERIFY(w->LabelEdit->isEnabled());
    // Going up would put 1 beside the root. LevelUp returns false instead of raising, and MASTER
    // stays 0.
    QVERIFY(!w->LevelUp()); // a family under 0 stays
    QCOMPARE(f->count("SELECT MASTER FROM FAMILLE WHERE CODE=1"), 0);
}

// A level up takes the parent's parent: 3 sits under 2, which sits under 1, so 3 goes to 1. A move
// is refused when the way up from the new parent meets the family itself: from 3 it goes 2, then
// 1, so 1 cannot go under 3. For refused rows master is the parent held before.
void TestCodeLists::treeMoves_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("parent"); // -1: "Niveau supérieur"
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("master"); // stored afterwards
    QTest::newRow("level up from the third level") << 3 << -1 << false << 1;
    QTest::newRow("level up from the second") << 2 << -1 << false << 0;
    QTest::newRow("under another branch") << 2 << 4 << false << 4;
    QTest::newRow("under itself") << 2 << 2 << true << 1;
    QTest::newRow("under its child") << 1 << 2 << true << 0;
    QTest::newRow("under its grandchild") << 1 << 3 << true << 0;
}

void TestCodeLists::treeMoves()
{
    QFETCH(int, family);
    QFETCH(int, parent);
    QFETCH(bool, refused);
    QFETCH(int, master);
    auto w = families();
    QVERIFY(w->X->Locate("CODE", family));
    QString text;
    // LevelUp works on the row located above, while MoveUnder is told the family. LevelUp returns
    // a bool, so it is cast to void to give both branches of the conditional the same type.
    const bool r = raises([&] { parent < 0 ? void(w->LevelUp()) : w->MoveUnder(family, parent); }, &text);
    QCOMPARE(r, refused);
    if (r)
        QVERIFY(text.startsWith(QStringLiteral("Impossible de placer cet élément")));
    QCOMPARE(f->count(QStringLiteral("SELECT MASTER FROM FAMILLE WHERE CODE=%1").arg(family)), master);
    // Neither a stored nor a refused move may leave the row in edit mode, where a later Post would
    // write it.
    QCOMPARE(w->X->State(), dsBrowse);
    // The tree shows the stored shape.
    const QList<QTreeWidgetItem *> items =
        w->Tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    // Each item keeps its family's code under UserRole. An item without a parent counts as -1,
    // which no expected master equals, so a family wrongly shown at the top level fails.
    for (QTreeWidgetItem *i : items)
        if (i->data(0, Qt::UserRole).toInt() == family)
            QCOMPARE(i->parent() ? i->parent()->data(0, Qt::UserRole).toInt() : -1, master);
}

void TestCodeLists::areasRefuseCyclesToo()
{
    QVERIFY(f->exec("INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (10, 'Nord', 0)"));
    QVERIFY(f->exec("INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (11, 'Lille', 10)"));
    auto w = show(new TFDecoupage);
    // 11 is already under 10, so this would close a loop between them.
    QVERIFY(raises([&] { w->MoveUnder(10, 11); }));
    QCOMPARE(f->count("SELECT PARENT FROM DECOUPAGE WHERE CODE=10"), 0);
    QVERIFY(w->X->Locate("CODE", 11));
    // Up from 10, whose parent is 0, so 11 ends directly under 0.
    QVERIFY(w->LevelUp());
    QCOMPARE(f->count("SELECT PARENT FROM DECOUPAGE WHERE CODE=11"), 0);
    // The database refuses a cycle written by any other way.
    QVERIFY(f->exec("UPDATE DECOUPAGE SET PARENT=11 WHERE CODE=10"));
    QVERIFY(!f->exec("UPDATE DECOUPAGE SET PARENT=10 WHERE CODE=11"));
}

// Both rows are added through the same open window, so a key worked out once when it opens would
// serve twice. DISTINCT makes such a repeat count as 1.
void TestCodeLists::secondNewFamilyGetsAnotherKey()
{
    auto w = families();
    for (const char *name : {"Glaces", "Sorbets"}) {
        w->X->Append();
        w->X->FieldByName("LIBELLE")->setAsString(QString::fromLatin1(name));
        w->X->Post();
    }
    QCOMPARE(f->count("SELECT COUNT(DISTINCT CODE) FROM FAMILLE WHERE LIBELLE IN ('Glaces', 'Sorbets')"), 2);
}

// Zero is a real discount and replaces the old one; only a negative value is held back.
void TestCodeLists::discount_data()
{
    QTest::addColumn<double>("remise");
    QTest::addColumn<bool>("sent");
    QTest::newRow("zero is sent") << 0.0 << true;
    QTest::newRow("positive") << 12.5 << true;
    QTest::newRow("negative is not") << -5.0 << false;
}

void TestCodeLists::discount()
{
    QFETCH(double, remise);
    QFETCH(bool, sent);
    // The product is in family 3, two levels below the family 1 chosen later, so the discount
    // reaches it only if the whole branch is covered.
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, FAMILLE) VALUES (50, 'COC', 'Cola', 1, 3)"));
    QVERIFY(
        f->exec("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR, REMISE) VALUES (50, 1, 0, 2, 9)"));
    auto w = families();
    QVERIFY(w->X->Locate("CODE", 1));
    QCOMPARE(w->ApplyDiscount(remise), sent);
    // The price starts with a discount of 9, a value no data row uses: finding it again proves
    // nothing was written.
    QCOMPARE(f->value("SELECT REMISE FROM PRIXPRODUITS WHERE PRODUIT=50").toDouble(), sent ? remise : 9.0);
    // A failure of the procedure is shown, not swallowed.
    QVERIFY(f->exec(
        "CREATE OR ALTER PROCEDURE APPLIQUER_MIN (DESTINATION INTEGER = 0, FOURNISSEUR INTEGER = 0, "
        "ORIGINE INTEGER = NULL, MARQUE INTEGER = NULL, FAMILLE INTEGER = NULL, REMISE DOUBLE PRECISION "
        "= NULL) AS BEGIN EXCEPTION E_REFUS; END"));
    QCOMPARE(raises([&] { w->ApplyDiscount(1); }), true);
}

// The rate sits on family 2, product 50 in family 3 below it, product 51 in the separate family 4.
// Choosing family 1 must reach 50 with the rate of 2, and leave 51 without a price.
void TestCodeLists::ratesAppliedThroughTheSelection()
{
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, FAMILLE) VALUES (50, 'COC', 'Cola', 1, 3)"));
    QVERIFY(f->exec(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, FAMILLE) VALUES (51, 'CRO', 'Croissant', 1, 4)"));
    QVERIFY(f->exec("INSERT INTO TAUXFAMILLE (FAMILLE, TARIF, TAUX, NATURE) VALUES (2, 1, 30, 3)"));
    auto w = families();
    QVERIFY(w->X->Locate("CODE", 2));
    TFChangeTaux dlg;
    dlg.DataSet = w->X;
    // Found by the family's code stored with the entry, not by its place in the list.
    dlg.eFamille->setCurrentIndex(dlg.eFamille->findData(1)); // Boissons and below
    QCOMPARE(dlg.Nature(), 6);
    dlg.TauxFamilles();
    QCOMPARE(f->questions.last(), QStringLiteral("Opération réussie"));
    // The price takes over nature 3 and value 30 from the rate: the percentage is stored as such,
    // not worked out into an amount.
    QCOMPARE(f->count("SELECT NATURE FROM PRIXPRODUITS WHERE PRODUIT=50 AND TARIF=1"), 3);
    QCOMPARE(f->value("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=50 AND TARIF=1").toDouble(), 30.0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=51"), 0);
}

// Blanks are treated in two ways: a destination refuses them, a brand accepts them and stores no
// text.
void TestCodeLists::blankLabels()
{
    auto d = show(new TDestinationsF);
    d->X->Append();
    d->X->FieldByName("LIBELLE")->setAsString(QStringLiteral("   "));
    QVERIFY(raises([&] { d->X->Post(); }));
    // The refused row is still pending after the failed Post, so it is dropped by hand.
    d->X->Cancel();
    // Code 2147483647 is left out here, and 0 as well for the brands below, so that only rows
    // added by the test are looked at.
    QCOMPARE(f->count("SELECT COUNT(*) FROM DESTINATION WHERE NATURE=0 AND CODE<>2147483647"), 0);
    auto m = show(new TFMarques);
    m->X->Append();
    m->X->FieldByName("MARQUE")->setAsString(QStringLiteral("   "));
    m->X->Post();
    // COALESCE lets a null and an empty text both read []; the brackets would make any stored
    // blanks visible.
    QCOMPARE(
        f->value("SELECT '[' || COALESCE(MARQUE, '') || ']' FROM MARQUES WHERE CODE NOT IN (0, 2147483647)")
            .toString(),
        QStringLiteral("[]"));
}

// Blanks inside the code stay: "512 ban" becomes "512 BAN". An answer of blanks only keeps 411.
void TestCodeLists::renaming_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("upper-cased") << "512 ban"
                                 << "512 BAN";
    QTest::newRow("blanks ignored") << "   "
                                    << "411";
}

// The account and the resource share code 5 and reference 411, so one answer and one expected
// value serve both windows.
void TestCodeLists::renaming()
{
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    QVERIFY(f->exec("INSERT INTO COMPTES (CODE, COMPTE, LIBELLE) VALUES (5, '411', 'Clients')"));
    QVERIFY(f->exec("INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (5, '411', 'Four', 2)"));
    f->answerer.OnTextQuestion([answer](const TShownDialog &, QString &Value) {
        Value = answer;
        return true;
    });
    auto c = show(new TFComptes);
    QVERIFY(c->X->Locate("CODE", 5));
    c->Rename();
    QCOMPARE(f->value("SELECT COMPTE FROM COMPTES WHERE CODE=5").toString(), stored);
    auto r = show(new TRessourcesF);
    QVERIFY(r->X->Locate("CODE", 5));
    r->Rename();
    QCOMPARE(f->value("SELECT REF FROM RESSOURCES WHERE CODE=5").toString(), stored);
    // The code edit of a stored resource does not change it.
    auto *ref = r->findChild<QWidget *>("eREF");
    QVERIFY(ref && !ref->isEnabled());
}

void TestCodeLists::resourcesClosing()
{
    auto r = show(new TRessourcesF);
    // A resource missing its label is dropped on closing.
    r->X->Append();
    r->X->FieldByName("REF")->setAsString(QStringLiteral("FOUR"));
    // Called directly rather than through close, since the same window goes on to take the next
    // resource.
    r->LeavePending();
    QCOMPARE(f->count("SELECT COUNT(*) FROM RESSOURCES WHERE REF='FOUR'"), 0);
    // A whole one is stored.
    r->X->Append();
    r->X->FieldByName("REF")->setAsString(QStringLiteral("FOUR"));
    r->X->FieldByName("LIBELLE")->setAsString(QStringLiteral("Four à sole"));
    r->X->FieldByName("UNITE")->setAsFloat(6);
    // The row has not been posted: closing stores it. The window object survives, as the deletion
    // below still uses it.
    r->close();
    QCOMPARE(f->count("SELECT COUNT(*) FROM RESSOURCES WHERE REF='FOUR'"), 1);
    // Deletion asks; Non keeps it.
    f->answer = [](const QString &) { return 7; };
    QVERIFY(r->X->Locate("REF", QStringLiteral("FOUR")));
    bool go = true;
    // The deletion acts on the current row, hence the Locate before it. The question alone is not
    // enough, so the count checks that the row is still there.
    r->NavigatorExecute(r->Navigator, 5, go);
    QCOMPARE(f->questions.last(), QStringLiteral("Êtes vous sûr de vouloir supprimer cette ressource ?"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM RESSOURCES WHERE REF='FOUR'"), 1);
}

void TestCodeLists::prefixLogo()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(file));
    auto w = show(new TPrefixesF);
    w->X->Append();
    w->X->FieldByName("LIBELLE")->setAsString(QStringLiteral("Siège"));
    w->LoadLogo(file);
    w->X->Post();
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    QVERIFY(q.exec("SELECT LOGO FROM PFX WHERE LIBELLE='Siège'") && q.next());
    // The blob is decoded and its size compared, so the check does not depend on the bytes being
    // those of the file.
    QVERIFY(QImage::fromData(q.value(0).toByteArray()).size() == QSize(8, 8));
    QVERIFY(w->X->Locate("LIBELLE", QStringLiteral("Siège")));
    // Called on a row in browse mode, so ClearLogo has to open the edit itself for the Post that
    // follows.
    w->ClearLogo();
    w->X->Post();
    // The field must be null, not merely an empty blob.
    QCOMPARE(f->count("SELECT COUNT(*) FROM PFX WHERE LIBELLE='Siège' AND LOGO IS NULL"), 1);
    // An unreadable file is named, the prefix left as it was.
    QVERIFY(raises([&] { w->LoadLogo(dir.filePath(QStringLiteral("absent.png"))); }));
    // The failed load must not leave the row in edit mode.
    QCOMPARE(w->X->State(), dsBrowse);
}

void TestCodeLists::registered()
{
    // The names are known to the registry only after this call. Each window is then made from its
    // name alone, as a caller without its header would do, and destroyed at the end of its turn.
    registerStockModule();
    for (const char *name :
         {"TKitchenF", "TFamillesProduitsF", "TFDecoupage", "TFActivities", "TFamillesTiersF", "TFRegions",
          "TFMarques", "TDestinationsF", "TFComptes", "TRessourcesF", "TPrefixesF", "TFabF", "TSPF"}) {
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(QString::fromLatin1(name), nullptr));
        // The name is the failure message, as all the windows share this one check.
        QVERIFY2(w, name);
    }
}

QTEST_MAIN(TestCodeLists)
#include "tst_code_lists.moc"
