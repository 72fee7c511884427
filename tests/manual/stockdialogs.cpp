// The stock dialogs of a till line and of the product card over a copy of the template
// folder with a few products, lots and recipes: "stockdialogs NAME", NAME one of lots,
// newlot, quick, stock, recipes, choice. Each is shown as the operator meets it.
#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/SqlDataSet.h"
#include "stock/StockModule.h"
#include "stock/production/DataNomenclature.h"
#include "stock/production/FormulaSelect.h"
#include "stock/production/Nomenclatures.h"
#include "stock/products/Lots.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ProgramStart.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

// Fills a fresh test folder with products, lots and recipes, connects the program's global data
// modules to it, then shows a single dialog and stays in the event loop until it is closed. The
// order matters: the SQL comes first, then the globals that name the folder and database, then the
// connection, and only then a dialog that queries through it. Each branch builds its dialog and
// any datasets it needs on the stack and returns from app.exec(), so they outlive the loop and one
// run shows one dialog.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no argument the name is "lots". The name is not checked: one that matches no branch
    // below ends in the recipe choice, as "choice" itself does.
    const QString name = app.arguments().value(1, QStringLiteral("lots"));
    TestFolder folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(folder.errorString()));
        return 1;
    }
    // The statements run in order, so the colour and size come before the lot that uses them, and
    // the lots before their stock updates. Product 22 is the one with lots: lot 5 has 40 in stock,
    // lot 6 has 12, and lot 7 is given none here. Product 20 has two recipes, the first of which
    // names lot 5 of product 22.
    const char *setup[] = {
        "INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, MODULES) "
        "VALUES (0, 131, '2020-01-01', 2026, 0, '', 0, 512)",
        "UPDATE COMMERCIAUX SET COURANT=2024 WHERE CODE=1",
        "UPDATE PARAMS SET LOT=31",
        "INSERT INTO COULEURS (CODE, COULEUR) VALUES (1, 'Rouge')",
        "INSERT INTO TAILLE (CODE, LIBELLE) VALUES (1, 'Grande')",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (20, 'PANIER', 'Panier garni', 4, 0)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (21, 'SUC', 'Sucre en morceaux', 1, 10)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LOT) VALUES (22, 'FAR', 'Farine T55', 1, 4, 1)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (23, 'CHO', 'Chocolat noir', 1, 22.5)",
        "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, EXTENSION, NATURE, COULEUR, TAILLE, EXPDATE, "
        "MANUFACTUREDATE) "
        "VALUES (22, 5, 'AB-12', 'A7', 0, 1, 1, '2025-06-30', '2024-01-15')",
        "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE, EXPDATE) VALUES (22, 6, 'AB-19', 0, '2025-09-30')",
        "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (22, 7, 'CD-3', 1)",
        "UPDATE LOTS SET STOCK=40, EXTERIEUR=5, CMUP=4.2 WHERE PRODUIT=22 AND LOT=5",
        "UPDATE LOTS SET STOCK=12, CMUP=3.9 WHERE PRODUIT=22 AND LOT=6",
        "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (30, 'MO', 'Main d''oeuvre', 1.5)",
        "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Panier classique')",
        "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'Panier gourmand')",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 1, 21, 2, "
        "4, 0, 0)",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 2, 22, 1, "
        "1, 5, 1)",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 2, 1, 23, 3, "
        "1, 0, 0)",
        "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, 30, 3)",
    };
    // The first statement that fails ends the run, so no dialog is shown over partly filled
    // tables.
    for (const char *sql : setup)
        if (!folder.exec(QString::fromUtf8(sql)))
            return 1;
    // The file name is appended directly, so binDir() has to return a path that ends with a
    // separator.
    ExeFolder = TestFolder::binDir();
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbFolder = folder.folder();
    DbName = QStringLiteral("QVK_TEST");
    InitFileKinds();
    // Both modules are declared after the folder and are therefore destroyed before it.
    TDM dm;
    TDataG dataG;
    UserCode = 1;
    if (!dm.ConnectToDB(false))
        return 1;
    dm.Entreprise->Open();
    dm.OpenDataSets();
    registerStockModule();

    if (name == QLatin1String("lots") || name == QLatin1String("newlot")) {
        TFLots d;
        d.OpenLots(22, -1);
        d.show();
        if (name == QLatin1String("newlot")) {
            d.NouveauLot();
            d.eNumero->setText(QStringLiteral("EF-2025"));
        } else {
            // The timer fires once app.exec() is running, so the text arrives in a dialog already
            // on screen. Passing &d as context cancels it if the dialog goes first. AB-12 is lot
            // 5; AB-19 shares only its beginning.
            QTimer::singleShot(300, &d, [&d] { d.rxLot->setText(QStringLiteral("AB-12")); });
        }
        return app.exec();
    }
    if (name == QLatin1String("quick")) {
        // The fields are filled before show(), so the dialog appears with a product half
        // described. Nothing is saved unless the operator does it.
        TQProductsF d;
        d.SetBarcode(QStringLiteral("3017620422003"));
        d.eD->setText(QStringLiteral("Pâte à tartiner 400 g"));
        d.ePRIX_VENTE->setValue(4.2);
        d.show();
        return app.exec();
    }
    if (name == QLatin1String("stock")) {
        TSimpleDataSet product;
        product.setConnectionName(TDM::SQLConName);
        product.setCommandText(QStringLiteral("SELECT CODE, LOT FROM PRODUITS WHERE CODE=22"));
        product.Open();
        // Inserted before stock.Open() below, so that the query finds this row: 30 units of lot 5
        // at 4.1.
        folder.exec(
            QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (22, 5, 30, 4.1)"));
        TqoDataSet stock;
        TSQLQuery q;
        q.setConnectionName(TDM::SQLConName);
        q.setSQL(QStringLiteral("select *\nfrom STOCKINITIAL\nwhere (PRODUIT=22)"));
        stock.setDataSet(&q);
        // STOCKINITIAL stores only the lot's code, so the readable number is a calculated field,
        // declared before Open. For the seeded row the handler asks for product 22, lot 5, which
        // is numbered AB-12. The handler can use a fixed 22 because the query is limited to that
        // product.
        stock.AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
        for (const char *f : {"LOT", "PRODUIT", "QTE", "PRIX"})
            stock.AddField(QString::fromLatin1(f), ftUnknown);
        stock.OnCalcFields = [](TDataSet *D) {
            D->FieldByName(QStringLiteral("NUMERO"))
                ->setAsString(LotNumber(22, D->FieldByName(QStringLiteral("LOT"))->AsInteger()));
        };
        stock.Open();
        dm.AttachPostingHandlers(&stock, TDM::ppPlainTables);
        TInitialStore d;
        d.DataSet = &stock;
        d.Produits = &product;
        d.show();
        return app.exec();
    }
    if (name == QLatin1String("recipes")) {
        // The window takes its product from a dataset, so a one-row table in memory holding code
        // 20 plays the part of the product card's current record.
        TClientDataSet bd;
        bd.FieldDefs() = {TFieldDef(QStringLiteral("CODE"), ftInteger)};
        bd.CreateDataSet();
        bd.AppendRecord({20});
        TFNomenclatures e;
        e.resize(980, 420);
        e.setWindowTitle(QStringLiteral("Nomenclature"));
        // The product has to be known before its recipes are opened, and the recipes opened before
        // the scroll handler can show the details of the current one.
        e.Initialiser(&bd);
        e.Data->OpenFormules();
        e.navFormulesScroll();
        return app.exec();
    }
    TfrmSelect d;
    // Product 20 has two seeded recipes, so there is a real choice to make.
    d.OpenFormula(20);
    d.show();
    return app.exec();
}
