// The third-party windows on a small folder, for looking at them: "thirdparties --shots DIR"
// (under xvfb-run) saves customer-*.png (the card's tabs, the special prices and transport
// tariffs, the location tree open), suppliers.png, supplier-prices.png, delegates-stock.png,
// partners.png, groups.png and attendance.png of the screen.

#include "tests/core/tst_posting_fixture.h"

#include "ManualRun.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/LocationTree.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"
#include "tests/support/TestMainWindow.h"
#include "tests/support/DialogAnswerer.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Null when no sheet is current. qobject_cast passes that null on, so a null cast below means
// either no window or a window of another class.
QWidget *current()
{
    return CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr;
}
} // namespace

// Seeds a folder, shows the main window, then takes each window in turn: open it by name, bring it
// to the state wanted, shoot it, close everything. The steps share MF and CurrentSheet, so a
// window has to be opened before current() is read for it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = shotsFolder(app.arguments());
    // Removed with its contents when main returns, which is after MF is deleted, so the settings
    // file outlives the window that was started on it.
    QTemporaryDir registry;
    registerSalesModule();
    StartTestMainWindow(registry.filePath(QStringLiteral("registry.ini")));
    DialogAnswerer answerer;
    // The handler looks at nothing in the dialog, so each message passed to it gets the same
    // answer whatever it asks.
    answerer.OnMessage([](const TShownDialog &d) { return d.Either(6); });
    {
        // The inner block ends the fixture before MF is deleted. Every window opened on this
        // folder has been told to close by then.
        PostingFixture f(QStringLiteral("FORMAT_TIERS, CURRENCY"), QStringLiteral("204, 'DA'"));
        // The rows hang together by their codes, so changing one means following it through the
        // others. Customer 300 has DECOUPAGE 111, whose PARENT is 11, whose PARENT is 1: Centre,
        // Alger, Alger Centre, three levels for the location tree. The special prices, transport
        // tariff, old balance and contact also point at 300, the purchase prices at 310 and the
        // counted stock at 320; the other parties have no such rows, and their pages would have
        // none of these to show.
        const char *rows[] = {
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, PRIX_REF) VALUES (501, 'CAF01', 'Café moulu 250 g', "
            "1, 310)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (502, 'THE02', 'Thé vert 100 g', 1, "
            "145)",
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (503, 'SUC03', 'Sucre 1 kg', 1, 90)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (1, 'Centre', 0)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (2, 'Ouest', 0)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (11, 'Alger', 1)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (12, 'Blida', 1)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (111, 'Alger Centre', 11)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (112, 'Bab El Oued', 11)",
            "INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (21, 'Oran', 2)",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE, DECOUPAGE, PRIX, SOLDEMAX) "
            "VALUES (300, 1, 'AL0001', 'Alpha Café', '12 rue Didouche, Alger', 111, 1, 50000)",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (301, 1, 'BE0001', 'Beta "
            "Restaurant')",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (302, 0, 'GA0001', 'Gamma Négoce')",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (310, -1, 'MI0001', 'Minoterie du "
            "Sud')",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (320, 6, 'KA0001', 'Karim Ali')",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) VALUES (330, 4, 'SA0001', 'Samir "
            "Serveur', 3)",
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) VALUES (331, 4, 'NA0001', 'Nadia "
            "Employée', 0)",
            "INSERT INTO GROUPES (CODE, PRINCIPAL, RSOUNOM) VALUES (40, 'CH0001', 'Chaîne Nord')",
            "INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (501, 300, 290)",
            "INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (503, 300, 1250.5)",
            "INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) VALUES (501, 310, 212.125)",
            "INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) VALUES (503, 310, 78)",
            "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION) VALUES (1, 'Oran', 'Alger')",
            "INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Vrac')",
            "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')",
            "INSERT INTO PRIX_TPM (CLIENT, ITINERAIRE, TC, PT, PUHT) VALUES (300, 1, 1, 1, 18500)",
            "INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, OPDATE, INFOS, MONTANT) VALUES (1, 300, 1, "
            "'2024-01-05', "
            "'Facture 12', 2500)",
            "INSERT INTO CONTACTS (TIERS, NL, CONTACT, TEL, EMAIL) VALUES (300, 1, 'Marc Haddad', '021 55 10 "
            "10', "
            "'marc@alpha.dz')",
            "INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, RAYON, QTEINIT, CONSTAT) VALUES (501, 0, 320, 'A1', "
            "40, 38)",
            "INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, RAYON, QTEINIT, CONSTAT) VALUES (503, 0, 320, 'B2', "
            "25, 25)",
        };
        // The texts hold accents, hence fromUtf8. A refused row is only reported and the run goes
        // on, so look for these warnings first when a picture lacks data.
        for (const char *sql : rows)
            if (!f.otherExec(QString::fromUtf8(sql)))
                qWarning("not inserted: %s", sql);
        MF->resize(1360, 760);
        MF->move(0, 0);
        MF->show();
        MF->activateWindow();
        // Activation comes from the window system some time after the request, so it is waited
        // for. A timeout only warns, and the pictures are still taken.
        if (!QTest::qWaitForWindowActive(MF))
            qWarning("main window not active");

        MF->RunCommand(QStringLiteral("MesClients"), nullptr);
        // Read after RunCommand, since current() follows whichever sheet is in front at the time
        // of the call.
        auto *clients = qobject_cast<TTiersF *>(current());
        shootScreen(dir, QStringLiteral("customers-list"));
        // Moves to the customer with the seeded details before edit mode is entered, so the card
        // opens on that record.
        clients->Data->Tiers->Locate(QStringLiteral("CODE"), 300);
        clients->Navigator->ChData(dxEdit);
        for (const char *tab : {"Informations Tiers", "Comptabilité", "Tarification tiers", "Contacts"}) {
            clients->LaPage->setCurrentWidget(clients->Tab(QString::fromUtf8(tab)));
            // The name takes the first six characters of the title, counted after decoding so that
            // an accent is one character: "Comptabilité" gives customer-compta and "Tarification
            // tiers" gives customer-tarifi. Two titles with the same first six letters would share
            // one name.
            shootScreen(dir, QStringLiteral("customer-") + QString::fromUtf8(tab).left(6).toLower());
        }
        // The loop ended on "Contacts", so the tariff tab is brought back before one of its inner
        // pages is chosen.
        clients->LaPage->setCurrentWidget(clients->Tab(QStringLiteral("Tarification tiers")));
        // Indexes start at 0, so this is the third inner page. The loop's picture of this tab
        // shows the page that was current then.
        clients->findChild<QTabWidget *>(QStringLiteral("TarifPages"))->setCurrentIndex(2);
        shootScreen(dir, QStringLiteral("customer-tariffs"));
        clients->LaPage->setCurrentWidget(clients->Tab(QStringLiteral("Informations Tiers")));
        // Without this field only the location picture is skipped; the rest of the run carries on.
        if (auto *place = clients->findChild<TLocationTree *>(QStringLiteral("eDecoupage"))) {
            place->setFocus();
            QTest::keyClick(place, Qt::Key_F4);
            QTest::keyClick(place, Qt::Key_Down);
            QTest::keyClick(place, Qt::Key_Right);
            shootScreen(dir, QStringLiteral("customer-location"));
            // Sent after the picture, so the drop-down is dismissed before the windows are closed.
            QTest::keyClick(place, Qt::Key_Escape);
        }
        // The clients pointer belongs to the window closed here and is not used again; each later
        // window fetches its own.
        MF->CloseAllWindows();
        MF->RunCommand(QStringLiteral("MySuppliers"), nullptr);
        shootScreen(dir, QStringLiteral("suppliers"));
        auto *suppliers = qobject_cast<TTiersF *>(current());
        // The purchase prices were seeded for 310 alone, one of them with three decimals (212.125)
        // to show how the column prints it.
        suppliers->Data->Tiers->Locate(QStringLiteral("CODE"), 310);
        suppliers->Navigator->ChData(dxEdit);
        suppliers->LaPage->setCurrentWidget(suppliers->Tab(QStringLiteral("Prix d'achat")));
        shootScreen(dir, QStringLiteral("supplier-prices"));
        MF->CloseAllWindows();
        MF->RunCommand(QStringLiteral("DeleguesClick"), nullptr);
        auto *delegates = qobject_cast<TDelCom *>(current());
        // No record is located first, so the card shows the row the window opened on. The stock
        // rows belong to 320: product 501 has 40 against 38 counted, a gap of 2, while 503 agrees
        // at 25.
        delegates->Navigator->ChData(dxEdit);
        delegates->LaPage->setCurrentWidget(delegates->Tab(QStringLiteral("Etat des stocks")));
        shootScreen(dir, QStringLiteral("delegates-stock"));
        MF->CloseAllWindows();
        // Opened by class name through InsertW, where the windows before it went through a
        // command.
        MF->InsertW(QStringLiteral("TPartnersF"), 0);
        shootScreen(dir, QStringLiteral("partners"));
        MF->CloseAllWindows();
        MF->RunCommand(QStringLiteral("GClientsClick"), nullptr);
        shootScreen(dir, QStringLiteral("groups"));
        MF->CloseAllWindows();
        MF->InsertW(QStringLiteral("TFPresences"), 0);
        shootScreen(dir, QStringLiteral("attendance"));
        MF->CloseAllWindows();
    }
    // Done by hand while the application object still exists, as Qt widgets must be destroyed
    // before it.
    delete MF;
    return 0;
}
