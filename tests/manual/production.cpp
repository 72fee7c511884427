// The production and stock tool windows over a copy of the template folder with a bakery's
// products: "production --shots DIR" shows each window with a few rows and saves a picture
// of the screen per window and page (run it under xvfb-run; pictures taken with "import").
#include "components/qoDataSet.h"
#include "core/FormRegistry.h"
#include "stock/StockModule.h"
#include "stock/production/DataFab.h"
#include "stock/production/Fabrication.h"
#include "tests/manual/ManualRun.h"
#include "tests/stock/StockFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QTabWidget>

namespace
{
QString shots;

void shot(const char *name)
{
    settleFor(600);
    if (!shots.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QDir(shots).filePath(QString::fromLatin1(name))});
}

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
    for (const auto &[produit, qte] : {std::pair{20, 40.0}, std::pair{22, 12.0}}) {
        w->Data->Formules->Locate(QStringLiteral("CODE"), produit);
        TDataFabF::LineEntry e;
        e.Quantity = qte;
        w->Data->ConfirmerFab(e);
    }
    w->ScrollFab();
    w->Data->Lines->First();
    shot("fabrication-lignes.png");
    w->Details->setCurrentIndex(1);
    shot("fabrication-nomenclature.png");
    w->NavigatorExecute(10);
    shot("fabrication-liste.png");
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    shots = shotsFolder(app.arguments());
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
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 1, 30, 1, 50, 0, 0)",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 2, 31, 1, 100, 0, 0)",
            "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, 40, 0.02)",
            "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (22, 1, 'Beurre')",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (22, 1, 1, 30, 1, 40, 0, 0)",
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (22, 1, 2, 32, 1, 25, 0, 0)"});
    registerStockModule();
    production();
    return 0;
}
