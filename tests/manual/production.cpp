// The production and stock tool windows over a copy of the template folder with a bakery's
// products: "production --shots DIR" shows each window with a few rows and saves a picture
// of the screen per window and page (run it under xvfb-run; pictures taken with "import").
#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "stock/StockModule.h"
#include "stock/production/DataFab.h"
#include "stock/production/Fabrication.h"
#include "stock/production/DataSP.h"
#include "stock/production/SimulationProduction.h"
#include "stock/tools/Charges.h"
#include "stock/tools/FamillesProduits.h"
#include "stock/tools/SaisieMin.h"
#include "stock/tools/SaisiePrix.h"
#include "tests/manual/ManualRun.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/ProgramStart.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTabWidget>

namespace
{
// Seeds a small database, then drives each window as an operator would and captures the screen
// between steps. main sets shots and registers the stock forms before calling production() and
// others(), because shot() reads that variable and open() finds forms by their registered name.
// Windows are worked through their own data objects and public methods. Each one is held by a
// local unique_ptr, so it is destroyed before the next is opened and does not show in later
// pictures. With an empty folder name every step still runs, but no picture is written.
QString shots;

// The wait comes first so that pending paints and timers are done before the capture, and it also
// applies when no picture is wanted. QProcess::execute blocks until the tool exits, so the window
// cannot change under it. Capturing the root window also takes in drop-down lists that are windows
// of their own.
void shot(const char *name)
{
    settleFor(600);
    if (!shots.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QDir(shots).filePath(QString::fromLatin1(name))});
}

// The registry hands back a plain widget, which is cast to the class the caller needs. The result
// is null when the name does not give a T, so callers test it before use.
template <class T> std::unique_ptr<T> open(const char *name)
{
    std::unique_ptr<QWidget> raw(FormRegistry::instance().create(QString::fromLatin1(name), nullptr));
    std::unique_ptr<T> w(qobject_cast<T *>(raw.release()));
    if (w) {
        w->resize(1300, 700);
        w->move(20, 20);
        w->show();
        settleFor(300);
    }
    return w;
}

void production()
{
    auto w = open<TFabF>("TFabF");
    if (!w)
        return;
    w->NavigatorExecute(4);
    w->PostHeader();
    // The entry carries only a quantity. The product comes from the Formules row that Locate makes
    // current, so Locate has to precede each ConfirmerFab: 40 of product 20, then 12 of product
    // 22.
    for (const auto &[produit, qte] : {std::pair{20, 40.0}, std::pair{22, 12.0}}) {
        w->Data->Formules->Locate(QStringLiteral("CODE"), produit);
        TDataFabF::LineEntry e;
        e.Quantity = qte;
        w->Data->ConfirmerFab(e);
    }
    w->ScrollFab();
    w->Data->Lines->First();
    shot("fabrication-lignes.png");
    w->Data->Lines->Last();
    settleFor(100);
    w->rxRef->setFocus();
    // Key events, unlike setText, pass through the field's own key handling, which is what drops
    // the list. "P" begins PAIN, a reference inserted by main.
    QTest::keyClicks(w->rxRef, QStringLiteral("P"));
    shot("fabrication-liste-deroulante.png");
    // Escape closes the list, which would otherwise still cover the window in the next picture.
    QTest::keyClick(w->rxRef, Qt::Key_Escape);
    w->Details->setCurrentIndex(1);
    shot("fabrication-nomenclature.png");
    w->NavigatorExecute(10);
    shot("fabrication-liste.png");
}
// The blocks are independent: a window that cannot be created is skipped and the next one still
// runs. The codes they look up are rows seeded in main.
void others()
{
    if (auto w = open<TSPF>("TSPF")) {
        w->Data->Formules->Locate(QStringLiteral("CODE"), 20);
        w->Data->ConfirmerFab(true, 120);
        w->Data->Formules->Locate(QStringLiteral("CODE"), 22);
        w->Data->ConfirmerFab(true, 30);
        w->OpenFab();
        shot("simulation.png");
    }
    if (auto w = open<TSaisiePrixF>("TSaisiePrixF")) {
        w->Data->Prix->Locate(QStringLiteral("PRODUIT"), 20);
        shot("prix.png");
    }
    if (auto w = open<TSaisieMinF>("TSaisieMinF")) {
        // Append starts a new row, and only then can LIBELLE be assigned. The quantities that
        // follow go to the current Produits row: 10 for flour (30), 4 for butter (32).
        w->Data->Parents->Append();
        w->Data->Parents->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Hiver"));
        w->Data->Produits->Locate(QStringLiteral("CODE"), 30);
        w->Data->EnterQuantity(10);
        w->Data->Details->Last();
        w->Data->Produits->Locate(QStringLiteral("CODE"), 32);
        w->Data->EnterQuantity(4);
        w->Data->Details->Last();
        shot("stocks-min.png");
    }
    if (auto w = open<TChargesF>("TChargesF")) {
        w->X->Locate(QStringLiteral("CODE"), 90);
        shot("charges.png");
    }
    if (auto w = open<TFamillesProduitsF>("TFamillesProduitsF")) {
        // Family 2 is a child of family 1 through MASTER and has a seeded rate of 35, so both the
        // tree and the rates have something to show.
        w->X->Locate(QStringLiteral("CODE"), 2);
        w->FillTree(2);
        w->OpenRates();
        shot("familles.png");
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    shots = shotsFolder(app.arguments());
    // Rows are inserted before the ones that refer to them: recipe 1 of product 20 uses products
    // 30 and 31 and resource 40, that of product 22 uses 30 and 32. The closing UPDATE has no
    // WHERE, so every product ends with TVA 7, including 90 and 91, which were inserted with 19.
    StockFixture f(
        1, {"UPDATE ENTREPRISE SET TYPEGEST=128",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain de campagne 500 g', 1)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (22, 'BRI', 'Brioche tressée', 1)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (30, 'FAR', 'Farine T65 sac 25 kg', 1)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (31, 'SEL', 'Sel fin 1 kg', 1)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (32, 'BEU', 'Beurre doux 5 kg', 1)",
            "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (30, 0, 40, 18.5)",
            "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (31, 0, 20, 0.9)",
            "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (32, 0, 10, 32)",
            "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (40, 'FOUR', 'Four (heure)', 6)",
            "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Classique')",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 1, 30, "
            "1, 50, 0, 0)",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 2, 31, "
            "1, 100, 0, 0)",
            "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, 40, 0.02)",
            "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (22, 1, 'Beurre')",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (22, 1, 1, 30, "
            "1, 40, 0, 0)",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (22, 1, 2, 32, "
            "1, 25, 0, 0)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, ABREVUM, TVA) VALUES (90, 'TRP', 'Frais de "
            "transport', 10, 'km', 19)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, ABREVUM, TVA) VALUES (91, 'MAN', 'Manutention', 10, "
            "'h', 19)",
            "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (1, 'Boulangerie', 0, 0)",
            "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (2, 'Pains', 1, 0)",
            "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (3, 'Viennoiseries', 1, 0)",
            "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (4, 'Matières premières', 0, 0)",
            "INSERT INTO TAUXFAMILLE (FAMILLE, TARIF, TAUX, NATURE) VALUES (2, 1, 35, 2)",
            "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (20, 1, 0, 1.2)",
            "UPDATE PRODUITS SET ETAT=0, TVA=7"});
    registerStockModule();
    production();
    others();
    return 0;
}
