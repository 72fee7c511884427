#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/GridRowEditor.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/Delegates_Data.h"
#include "components/GMButtons.h"
#include "components/IceTabSet.h"
#include "sales/thirdparties/DataGroupes.h"
#include "sales/thirdparties/DataPartners.h"
#include "sales/thirdparties/Groupes.h"
#include "sales/thirdparties/Partners.h"
#include "sales/thirdparties/LocationTree.h"
#include "sales/thirdparties/Presences.h"
#include "sales/thirdparties/StockTiers.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"
#include "sales/thirdparties/Tiers_Emballage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The third-party windows as the operator works them from the ribbon: a customer created by
// keys with its place picked in the territorial tree, its opening balance, special prices and
// contacts typed into the grids in place (Enter posts, Esc drops the line, leaving the grid
// keeps what was typed), the list searched by name, a prospect converted, a delegate's
// commissions, minimum loads and stock held, the depots, and the delegates' attendance from the
// home screen. The folder is read back after each step.
class TestThirdPartyWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void customerCreatedByKeys();
    void locationPickedInItsTree();
    void openingBalanceByKeys();
    void specialPricesByKeys();
    void transportTariffsByKeys();
    void packagingByKeys_data();
    void packagingByKeys();
    void contactsByKeys();
    void listSearchedByName();
    void prospectConvertedIntoACustomer();
    void delegateLinesByKeys();
    void depotsKeepTheirOwnAndSayOutside();
    void presencesMarkedForADay();
    void stockHeldLandsOnItsPicker_data();
    void stockHeldLandsOnItsPicker();
    void groupCreatedPlacedAndRenamed();
    void closingTheTabWithAPendingCard_data();
    void closingTheTabWithAPendingCard();
    void waitersGetTheirCodes_data();
    void waitersGetTheirCodes();
    void partnerKindsFollowTheUser_data();
    void partnerKindsFollowTheUser();
    void packagingUnchangedWithoutTheRight();

private:
    int m_customer = 0;
    int m_delegate = 0;
};

using SalesSteps::Reach;
using SalesSteps::TypeOver;

namespace
{

TTiersF *Card()
{
    return Operator::Active<TTiersF>();
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The editor named Name over the current row of a grid typed in place.
QWidget *Editor(TGridRowEditor *Lines, const QString &Name)
{
    return Lines ? Lines->Grid()->viewport()->findChild<QWidget *>(Name) : nullptr;
}

// The third-party window of the ribbon's Button (page Page) on screen, on the card of Code.
void ThirdPartyCard(const QString &Page, const QString &Button, const QString &Class, int Code,
                    const QString &Tab = QString())
{
    Operator::ClearMessages();
    if (Operator::ActiveClass() != Class) {
        QVERIFY(Operator::Ribbon(Page, Button));
        QVERIFY(Operator::WaitForWindow(Class));
    }
    TTiersF *w = Card();
    QVERIFY(w);
    // A double click on its row shows the card (the list may already stand on it).
    if (w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger() != Code ||
        w->Pages->currentIndex() == 0)
        QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), Code, 1, true));
    Operator::Settle(100);
    QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger(), Code);
    if (!Tab.isEmpty())
        QVERIFY2(Operator::ShowTab(w->LaPage, Tab), qPrintable(Tab));
    Operator::Settle(100);
}

// The customers window of the ribbon, on the card of the customer the test created.
void CustomerCard(int Code, const QString &Tab = QString())
{
    ThirdPartyCard(QStringLiteral("Documents de vente"), QStringLiteral("Clients"),
                   QStringLiteral("TClientsF"), Code, Tab);
}

// A product picker of an entry line: the reference typed drops its list down, Enter takes the
// product, Enter again goes on.
void PickProduct(QWidget *Picker, const QString &Ref)
{
    Operator::Type(Ref);
    Operator::Key(Qt::Key_Return);
    if (Operator::Focus() == Picker)
        Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
}

} // namespace

void TestThirdPartyWindows::initTestCase()
{
    // The company works with depots and rounds (delegates) and keeps its treasury (other third
    // parties).
    // Third parties coded from their names ("AL0001" for "Alpha Café").
    // It lends returnable packaging (a crate) and carries goods on routes at tariffs of its own.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 76), "
                                          "FORMAT_TIERS = 204")));
    for (const char *sql : {"INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (801, 'C1', 'Casier', 2)",
                            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (802, 'F1', 'Fût', 2)",
                            "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION) VALUES (1, 'Oran', 'Alger')",
                            "INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Vrac')",
                            "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO SECTEURS (CODE, SECTEUR) VALUES (3, 'Hôtellerie')")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // The territorial tree the card picks a place in, and an activity.
    for (const char *row : {"(1, 'Ouest', 0)", "(2, 'Centre', 0)", "(11, 'Oran', 1)", "(12, 'Tlemcen', 1)",
                            "(111, 'Es Senia', 11)", "(21, 'Alger', 2)", "(5, 'Sans parent', 99)"})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES ") +
                               QString::fromLatin1(row)));
    Operator::ClearMessages();
}

// "Nouveau" in "Clients": the name typed, "Valider" stores the customer with a code made from his
// name; then the birth date, the notes and the activity typed on their tabs are stored as well;
// the default tariff is shown by its name.
void TestThirdPartyWindows::customerCreatedByKeys()
{
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    TTiersF *w = Card();
    QVERIFY(w);
    QCOMPARE(w->Data->Tiers->State(), dsInsert);
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Type(QStringLiteral("Alpha Café"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->CodeClt->text(), QStringLiteral("AL0001"));
    TypeOver(Operator::Child<QWidget>(QStringLiteral("eBIRTHDATE")), QStringLiteral("02/03/1990"));
    TypeOver(Operator::Child<QWidget>(QStringLiteral("eINFOS")), QStringLiteral("Client fidèle"));
    // The activity picked by the start of its name.
    auto *activity = Operator::Child<QLineEdit>(QStringLiteral("eActivity"));
    TypeOver(activity, QStringLiteral("Hôtel"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(activity->text(), QStringLiteral("Hôtellerie"));
    auto *tariff = Operator::Child<QLineEdit>(QStringLiteral("ePRIX"));
    QVERIFY(Reach(tariff));
    QCOMPARE(tariff->text(), QStringLiteral("Tarif normal"));
    // Each tab shown stores the card; what was typed on the last one is stored by "Valider".
    if (w->Data->Tiers->State() != dsBrowse)
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const QList<QVariantList> rows = Operator::Rows(
        QStringLiteral("SELECT CODE, FRCLT, PRINCIPAL, EXTRACT(YEAR FROM BIRTHDATE), ACTIVITY FROM CLIENTS "
                       "WHERE RSOUNOM='Alpha Café'"));
    QCOMPARE(rows.size(), 1);
    m_customer = rows.first().at(0).toInt();
    QCOMPARE(rows.first().at(1).toInt(), 1);
    QCOMPARE(rows.first().at(2).toString(), QStringLiteral("AL0001"));
    QCOMPARE(rows.first().at(3).toInt(), 1990);
    QCOMPARE(rows.first().at(4).toInt(), 3);
    QVERIFY2(Operator::Value(QStringLiteral("SELECT INFOS FROM CLIENTS WHERE CODE=%1").arg(m_customer))
                 .toString()
                 .contains(QStringLiteral("Client fidèle")),
             "notes");
}

// The place of a customer picked by keys in the territorial tree: places under their parents,
// opened with Right, taken with Enter, left as they were with Esc, cleared with Delete; a
// place whose parent is unknown stands at the top.
void TestThirdPartyWindows::locationPickedInItsTree()
{
    QVERIFY(m_customer);
    CustomerCard(m_customer, QStringLiteral("Informations Tiers"));
    TTiersF *w = Card();
    auto *place = Operator::Shown<TLocationTree>(QStringLiteral("eDecoupage"));
    QVERIFY(place);
    QVERIFY(Operator::FocusOn(place));
    const auto current = [place] {
        return place->Tree()->currentItem() ? place->Tree()->currentItem()->text(0) : QString();
    };
    Operator::Key(Qt::Key_F4);
    QVERIFY(place->TreeVisible());
    QCOMPARE(place->Tree()->topLevelItemCount(), 3);
    QCOMPARE(current(), QStringLiteral("Centre"));
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
        Operator::Key(k);
    QCOMPARE(current(), QStringLiteral("Es Senia"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(!place->TreeVisible());
    QCOMPARE(place->text(), QStringLiteral("Ouest / Oran / Es Senia"));

    // Opened again on the place chosen; Left climbs to its parent; Esc changes nothing.
    Operator::Key(Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(current(), QStringLiteral("Es Senia"));
    Operator::Key(Qt::Key_Left);
    QCOMPARE(current(), QStringLiteral("Oran"));
    Operator::Key(Qt::Key_Escape);
    QVERIFY(!place->TreeVisible());
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString stored =
        QStringLiteral("SELECT COALESCE(DECOUPAGE, 0) FROM CLIENTS WHERE CODE=%1").arg(m_customer);
    QCOMPARE(Operator::Value(stored).toInt(), 111);

    // A letter opens the tree on the next place of that name; Delete clears the place, and the
    // bar's "Annuler" brings the stored one back.
    QVERIFY(Operator::FocusOn(place));
    Operator::Key(Qt::Key_T);
    QVERIFY(place->TreeVisible());
    QCOMPARE(current(), QStringLiteral("Tlemcen"));
    Operator::Key(Qt::Key_Enter);
    QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("DECOUPAGE"))->AsInteger(), 12);
    Operator::Key(Qt::Key_Delete);
    QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("DECOUPAGE"))->AsInteger(), 0);
    QVERIFY(place->text().isEmpty());
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(place->text(), QStringLiteral("Ouest / Oran / Es Senia"));
    QCOMPARE(Operator::Value(stored).toInt(), 111);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// Opening balance: date, observations, amount; Enter on the amount posts and opens the next
// line; Esc drops a line; Up posts what was typed on a listed line; leaving for another control
// keeps the typed line; its delete button takes the line away after the question.
void TestThirdPartyWindows::openingBalanceByKeys()
{
    QVERIFY(m_customer);
    CustomerCard(m_customer, QStringLiteral("Comptabilité"));
    TTiersF *w = Card();
    TGridRowEditor *E = w->AncienSoldeLines;
    TqoDataSet *S = w->Data->AncienSolde;
    QVERIFY(S->Active());
    QWidget *date = Editor(E, QStringLiteral("xOPDATE"));
    QWidget *infos = Editor(E, QStringLiteral("xINFOS"));
    QWidget *amount = Editor(E, QStringLiteral("xMONTANT"));
    QVERIFY(date && infos && amount);
    QVERIFY(date->isVisible() && amount->isVisible());

    QVERIFY(Operator::FocusOn(date));
    Operator::Enter(QStringLiteral("05/01/2024"));
    QCOMPARE(Operator::Focus(), infos);
    Operator::Enter(QStringLiteral("Facture 12"));
    QCOMPARE(Operator::Focus(), amount);
    Operator::Enter(QStringLiteral("2500"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString tiers = QStringLiteral(" FROM ANCIEN_SOLDE WHERE TIERS=%1").arg(m_customer);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT INFOS, MONTANT, NATURE") + tiers),
             (QList<QVariantList>{{QStringLiteral("Facture 12"), 2500.0, 1}}));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=%1").arg(m_customer))
                 .toDouble(),
             2500.0);
    // A new line is open, the keys on its first editor.
    QCOMPARE(S->State(), dsInsert);
    QCOMPARE(Operator::Focus(), date);

    // Esc drops the line being typed.
    QVERIFY(Operator::FocusOn(infos));
    Operator::Type(QStringLiteral("Erreur"));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(S->State(), dsBrowse);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*)") + tiers).toInt(), 1);

    // On the listed line: the amount typed there is posted by Up.
    QCOMPARE(S->FieldByName(QStringLiteral("INFOS"))->AsString(), QStringLiteral("Facture 12"));
    TypeOver(amount, QStringLiteral("3000"));
    Operator::Key(Qt::Key_Up);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MONTANT") + tiers).toDouble(), 3000.0);

    // Down past the last line opens a new one; leaving the grid for another control keeps it.
    Operator::Key(Qt::Key_Down);
    QCOMPARE(S->State(), dsInsert);
    TypeOver(amount, QStringLiteral("40"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("ePCN"))));
    QCOMPARE(S->State(), dsBrowse);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT SUM(MONTANT)") + tiers).toDouble(), 3040.0);

    // The delete button, after its question, takes the current line away, and the balance with it.
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer cette ligne"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("DeleteAncienSolde"), w));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?")});
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*)") + tiers).toInt(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=%1").arg(m_customer))
                 .toDouble(),
             Operator::Value(QStringLiteral("SELECT SUM(MONTANT)") + tiers).toDouble());
}

// Special prices: the product searched by its reference, Enter to the price, Enter records it;
// an erased price deletes the row.
void TestThirdPartyWindows::specialPricesByKeys()
{
    QVERIFY(m_customer);
    CustomerCard(m_customer, QStringLiteral("Tarification tiers"));
    TTiersF *w = Card();
    TqoDataSet *P = w->Data->Prix;
    QWidget *price = Editor(w->PrixLines, QStringLiteral("xPRIXHT"));
    auto *ref = qobject_cast<TRecherche *>(Editor(w->PrixLines, QStringLiteral("PrixGrid_REF")));
    QVERIFY(price && ref);
    const QString stored =
        QStringLiteral("SELECT PRODUIT, PRIXHT FROM PRIXCLIENTS WHERE CLIENT=%1").arg(m_customer);

    TypeOver(ref, QStringLiteral("THE"));
    QCOMPARE(P->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 3);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), price);
    Operator::Enter(QStringLiteral("2,8"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(stored), (QList<QVariantList>{{3, 2.8}}));

    TypeOver(ref, QStringLiteral("THE"));
    QCOMPARE(P->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 3);
    Operator::Key(Qt::Key_Return);
    TypeOver(price, QString());
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(stored), QList<QVariantList>());
}

// Transport tariffs: route, loading type and goods picked by their names on a new line, the price
// typed and Enter records it; Esc drops the next line; on a stored line only the price is typed.
void TestThirdPartyWindows::transportTariffsByKeys()
{
    QVERIFY(m_customer);
    CustomerCard(m_customer, QStringLiteral("Tarification tiers"));
    TTiersF *w = Card();
    auto *pages = Operator::Child<QTabWidget>(QStringLiteral("TarifPages"));
    QVERIFY(pages);
    QVERIFY(Operator::ShowTab(pages, QStringLiteral("Tarifs TPM")));
    TqoDataSet *T = w->Data->PrixTPM;
    TGridRowEditor *E = w->PrixTPMLines;
    QWidget *route = Editor(E, QStringLiteral("xITINERAIRE"));
    QWidget *price = Editor(E, QStringLiteral("xPUHT"));
    QVERIFY(route && price);
    QVERIFY(route->isVisible()); // an empty list takes a new line
    const QString stored =
        QStringLiteral("SELECT ITINERAIRE, TC, PT, PUHT FROM PRIX_TPM WHERE CLIENT=%1").arg(m_customer);

    QVERIFY(Operator::FocusOn(route));
    for (const char *name : {"Oran", "Vrac", "Ciment"}) {
        QWidget *picker = Operator::Focus();
        Operator::Type(QString::fromLatin1(name));
        Operator::Key(Qt::Key_Return);
        if (Operator::Focus() == picker)
            Operator::Key(Qt::Key_Return);
    }
    QCOMPARE(Operator::Focus(), price);
    Operator::Enter(QStringLiteral("800"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(stored), (QList<QVariantList>{{1, 1, 1, 800.0}}));
    QCOMPARE(T->State(), dsInsert); // the next line is open...
    Operator::Key(Qt::Key_Escape);  // ...and Esc drops it
    QCOMPARE(T->State(), dsBrowse);
    QCOMPARE(T->FieldByName(QStringLiteral("eItineraire"))->AsString(), QStringLiteral("Oran->Alger"));
    QVERIFY(!route->isVisible()); // the key of a stored line stays as it is
    TypeOver(price, QStringLiteral("950"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(stored), (QList<QVariantList>{{1, 1, 1, 950.0}}));
}

void TestThirdPartyWindows::packagingByKeys_data()
{
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<double>("stored"); // the crates typed (10), as the folder keeps them
    QTest::newRow("customer") << false << 10.0;
    QTest::newRow("supplier, kept in its own direction") << true << -10.0;
}

// Packaging held: a crate picked by its name on the entry line, its quantity typed and Enter
// records it; the listed line shows the quantity as typed and only the entry line offers the
// picker; a quantity typed over it is recorded by Down; what is still out follows the movements,
// and only a line without movements can be deleted.
void TestThirdPartyWindows::packagingByKeys()
{
    QFETCH(bool, supplier);
    QFETCH(double, stored);
    const int code = supplier ? 2001 : m_customer;
    QVERIFY(code);
    if (supplier)
        ThirdPartyCard(QStringLiteral("Fichiers"), QStringLiteral("Fournisseurs"),
                       QStringLiteral("TFournisseursF"), code, QStringLiteral("Emballages"));
    else
        CustomerCard(code, QStringLiteral("Emballages"));
    TTiersF *w = Card();
    QVERIFY(w && w->Emballage);
    TEmbTiers *P = w->Emballage;
    QVERIFY(P->OnEntryLine());
    QVERIFY(P->Picker->isVisible());
    QVERIFY(Operator::FocusOn(P->Picker));
    PickProduct(P->Picker, QStringLiteral("Casier"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(P->QteEdit));
    Operator::Enter(QStringLiteral("10"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString held =
        QStringLiteral("SELECT QTEINIT FROM EMBTIERS WHERE TIERS=%1 AND EMBALLAGE=801").arg(code);
    QCOMPARE(Operator::Value(held).toDouble(), stored);
    QVERIFY(P->OnEntryLine()); // ready for the next packaging, nothing picked
    QVERIFY2(P->Picker->text().isEmpty(), qPrintable(P->Picker->text()));

    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 801, 1));
    QVERIFY(!P->OnEntryLine());
    QVERIFY(!P->Picker->isVisible());
    QCOMPARE(P->QteEdit->text().toDouble(), 10.0);
    TypeOver(P->QteEdit, QStringLiteral("4"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(held).toDouble(), stored * 0.4);

    // One crate gone out: shown again, the line tells the four lent and the three still out,
    // and a line with movements is not deleted.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE EMBTIERS SET MVT=%1 WHERE TIERS=%2 AND EMBALLAGE=801")
                               .arg(supplier ? -1 : 1)
                               .arg(code)));
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Contacts")));
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Emballages")));
    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 801, 1));
    QCOMPARE(P->QteEdit->text().toDouble(), 4.0);
    QCOMPARE(P->EmbTiers->FieldByName(QStringLiteral("EnCours"))->AsFloat(), 3.0);
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), P));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString lines = QStringLiteral("SELECT COUNT(*) FROM EMBTIERS WHERE TIERS=%1").arg(code);
    QCOMPARE(Operator::Value(lines).toInt(), 1);

    // A barrel lent and given back at once: its line goes after the question.
    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 2147483647, 1));
    QVERIFY(P->OnEntryLine());
    QVERIFY(Operator::FocusOn(P->Picker));
    PickProduct(P->Picker, QStringLiteral("Fût"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(50);
    QCOMPARE(Operator::Value(lines).toInt(), 2);
    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 802, 1));
    Operator::Answer(QStringLiteral("supprimer cette ligne"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), P));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?")});
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT EMBALLAGE FROM EMBTIERS WHERE TIERS=%1").arg(code)),
             (QList<QVariantList>{{801}}));

    // The crate picked again on the entry line: its one line takes the quantity.
    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 2147483647, 1));
    QVERIFY(Operator::FocusOn(P->Picker));
    PickProduct(P->Picker, QStringLiteral("Casier"));
    Operator::Enter(QStringLiteral("7"));
    Operator::Settle(50);
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT EMBALLAGE, QTEINIT FROM EMBTIERS WHERE TIERS=%1").arg(code)),
        (QList<QVariantList>{{801, stored * 0.7}}));
}

// Contacts: Enter walks the columns and posts on the last one, numbered per owner whatever
// others hold; Esc drops
// the next empty line; the delete button follows the current line.
void TestThirdPartyWindows::contactsByKeys()
{
    QVERIFY(m_customer);
    // Another owner's contacts hold numbers of their own.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CONTACTS (TIERS, NL, CONTACT) VALUES (999, 7, 'x')")));
    CustomerCard(m_customer, QStringLiteral("Contacts"));
    TTiersF *w = Card();
    TGridRowEditor *E = w->Contacts->Lines;
    const QStringList fields{"CONTACT", "TEL", "FAX", "MOBILE", "EMAIL"};
    QVERIFY(Operator::FocusOn(Editor(E, QStringLiteral("xCONTACT"))));
    for (const QString &name : {QStringLiteral("Marc"), QStringLiteral("Léa")}) {
        for (const QString &field : fields) {
            QCOMPARE(Operator::Focus(), Editor(E, QStringLiteral("x") + field));
            Operator::Enter(field == fields.first() ? name : QStringLiteral("0555"));
        }
    }
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString stored =
        QStringLiteral("SELECT NL, CONTACT, EMAIL FROM CONTACTS WHERE TIERS=%1 ORDER BY NL").arg(m_customer);
    QCOMPARE(Operator::Rows(stored),
             (QList<QVariantList>{{1, QStringLiteral("Marc"), QStringLiteral("0555")},
                                  {2, QStringLiteral("Léa"), QStringLiteral("0555")}}));
    // The third, empty line goes with Esc; the cursor stays on Léa.
    QCOMPARE(Operator::Focus(), Editor(E, QStringLiteral("xCONTACT")));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(w->Contacts->Contacts->FieldByName(QStringLiteral("CONTACT"))->AsString(),
             QStringLiteral("Léa"));
    QVERIFY(w->Contacts->DeleteBtn->isVisible());
    Operator::Answer(QStringLiteral("supprimer"), 6);
    Operator::Click(w->Contacts->DeleteBtn);
    Operator::Settle(100);
    QCOMPARE(Operator::Rows(stored),
             (QList<QVariantList>{{1, QStringLiteral("Marc"), QStringLiteral("0555")}}));
}

// A long list is read a screen at a time; the search edit over the name column finds a
// customer not read yet, and Enter opens its card.
void TestThirdPartyWindows::listSearchedByName()
{
    QVERIFY(Operator::Exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 400) DO BEGIN "
                       "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (:I + 5000, 1, "
                       "'CM' || LPAD(:I, 4, '0'), 'Client ' || :I); I = I + 1; END END")));
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (9000, 1, 'ZZ01', 'Zeta Bar')")));
    // Opened afresh so that the list is read again: the tab closed, then the ribbon.
    Operator::ClearMessages();
    if (Operator::ActiveClass() == QLatin1String("TClientsF")) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Ferme cette fenêtre")));
        Operator::Settle(100);
    }
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    TTiersF *w = Card();
    QVERIFY(w);
    QCOMPARE(w->Pages->currentIndex(), 0);
    TqoDataSet *T = w->Data->Tiers;
    QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), 1001, 0));
    QVERIFY(!T->IsFetchComplete());
    // The code column's search shows; the name column's one replaces it on that column.
    QVERIFY(w->rxN->isVisible() && !w->eDenominationFind->isVisible());
    QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), 1001, 1));
    QVERIFY(!w->rxN->isVisible() && w->eDenominationFind->isVisible());
    TypeOver(w->eDenominationFind, QStringLiteral("zet"));
    QCOMPARE(T->FieldByName(QStringLiteral("CODE"))->AsInteger(), 9000);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(w->Pages->currentIndex(), 1);
    QCOMPARE(w->CodeClt->text(), QStringLiteral("ZZ01"));
    // While a card is being created no search shows; "Annuler" leaves nothing.
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(!w->rxN->isVisible() && !w->eDenominationFind->isVisible());
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// "Prospects": "Convertir en client" asks once, then the prospect is a customer with a code of
// the code it had.
void TestThirdPartyWindows::prospectConvertedIntoACustomer()
{
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (9100, 5, 'BE0001', 'Beta')")));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Prospects")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProspectsF")));
    TTiersF *w = Card();
    QVERIFY(w);
    QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), 9100, 1, true));
    Operator::Settle(100);
    QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger(), 9100);
    QVERIFY(w->eClt->isEnabled());
    QCOMPARE(w->eClt->text(), QStringLiteral("Convertir en client"));
    Operator::Answer(QStringLiteral("prospect en client"), 6);
    Operator::Click(w->eClt);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral(
                                       "Êtes vous sûr de vouloir modifier le présent prospect en client ?")});
    if (w->Data->Tiers->State() != dsBrowse)
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT FRCLT, PRINCIPAL FROM CLIENTS WHERE CODE=9100")),
             (QList<QVariantList>{{1, QStringLiteral("BE0001")}}));
}

// "Délégués commerciaux": a delegate created by keys; his commission tiers typed column by
// column; minimum loads: a product searched by its reference and its quantity typed, the same
// product again replaces the quantity; stock held: product, shelf, quantity and count.
void TestThirdPartyWindows::delegateLinesByKeys()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Délégués commerciaux")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TDelCom")));
    auto *w = Operator::Active<TDelCom>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(w->rxClient->TitleCaption(), QStringLiteral("Nom et prénom :"));
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Type(QStringLiteral("Karim Ali"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    m_delegate =
        Operator::Value(QStringLiteral("SELECT CODE FROM CLIENTS WHERE RSOUNOM='Karim Ali'")).toInt();
    QVERIFY(m_delegate);

    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Commissions")));
    QVERIFY(Operator::FocusOn(Editor(w->PaliersLines, QStringLiteral("xPOINTS"))));
    for (const char *value : {"100", "2", "0"})
        Operator::Enter(QString::fromLatin1(value));
    Operator::Settle(50);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT POINTS, COMMISSION, DIVISEUR FROM PALIERS WHERE TIERS=%1")
                                .arg(m_delegate)),
             (QList<QVariantList>{{100.0, 2.0, 1.0}}));

    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Chargement minimal")));
    for (const char *qty : {"12", "30"}) {
        QVERIFY(w->rxRef->isVisible());
        TypeOver(w->rxRef, QStringLiteral("COCA33"));
        Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
        Operator::Enter(QString::fromLatin1(qty));
        Operator::Settle(50);
    }
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, QTE FROM CHARGEMENT_MIN WHERE TIERS=%1").arg(m_delegate)),
             (QList<QVariantList>{{4, 30.0}}));
    // A listed line keeps its product.
    QVERIFY(Operator::ClickRow(w->ChargementGrid, QStringLiteral("PRODUIT"), 4, 1));
    QCOMPARE(w->Data->ChargementMin->FieldByName(QStringLiteral("REF"))->AsString(),
             QStringLiteral("COCA33"));
    QVERIFY(!w->rxRef->isVisible());

    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Etat des stocks")));
    TStockTiers *S = w->Dotations;
    QVERIFY(S->OnEntryLine());
    QVERIFY(Operator::FocusOn(S->RefPicker));
    PickProduct(S->RefPicker, QStringLiteral("COCA33"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->RayonEdit));
    Operator::Enter(QStringLiteral(" B2 "));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->QteEdit));
    Operator::Type(QStringLiteral("6"));
    Operator::Key(Qt::Key_Right); // the caret at the end: on to the count
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->ConstatEdit));
    Operator::Enter(QStringLiteral("5"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT PRODUIT, RAYON, QTEINIT, CONSTAT FROM STOCKDOT WHERE TIERS=%1")
                           .arg(m_delegate)),
        (QList<QVariantList>{{4, QStringLiteral("B2"), 6.0, 5.0}}));
    QVERIFY(S->OnEntryLine());
}

// "Dépôts": the house's own depot (code 0) is not deleted, not even asked about; a new depot is
// coded among the depots and says, when it is created only, that it is outside ("Externe", the
// same field as holding no stock). Depots earn no commissions.
void TestThirdPartyWindows::depotsKeepTheirOwnAndSayOutside()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Dépôts")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFDepots")));
    auto *w = Operator::Active<TFDepots>();
    QVERIFY(w && w->Externe && w->NoStock);
    QVERIFY(!w->Tab(QStringLiteral("Commissions")));
    QVERIFY(w->Tab(QStringLiteral("Etat des stocks")));

    if (w->Pages && w->Pages->currentIndex() != 0) {
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(50);
    }
    QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), 0, 1));
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CODE=0")).toInt(), 1);
    QVERIFY(!w->Externe->isEnabled());

    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(w->Externe->isEnabled());
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Type(QStringLiteral("Magasin Est"));
    Operator::Click(w->Externe);
    QVERIFY(w->Externe->Checked());
    QVERIFY(w->NoStock->Checked());
    // Its documents count units, not packs.
    QVERIFY(w->IgnoreMult && w->IgnoreMult->isVisible());
    Operator::Click(w->IgnoreMult);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(QStringLiteral(
                 "SELECT FRCLT, TFX, TCHARGEMENT, PRINCIPAL FROM CLIENTS WHERE RSOUNOM='Magasin Est'")),
             (QList<QVariantList>{{3, 1, 1, QStringLiteral("MA0001")}}));
    QCOMPARE(w->rxClient->TitleCaption(), QStringLiteral("Dénomination :"));
    QVERIFY(!w->Externe->isEnabled());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// "Saisie des présences" from the home screen: a day typed, "Charger la liste des délégués" twice
// lists each delegate once; a line's state picked by keys is stored at once; the navigator's
// "Nouveau" adds no line, its "Supprimer" deletes the line at once.
void TestThirdPartyWindows::presencesMarkedForADay()
{
    QVERIFY(m_delegate);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (601, 6, 'D601', 'Délégué Nord')")));
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Saisie des présences")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFPresences")));
    auto *w = Operator::Active<TFPresences>();
    QVERIFY(w);
    // Only the days of the working year may be picked.
    QCOMPARE(w->DateJour->minimumDate(), QDate(CurrentYear, 1, 1));
    QCOMPARE(w->DateJour->maximumDate(), QDate(CurrentYear, 12, 31));

    // 4 March of the working year typed over the date.
    const QDate day(CurrentYear, 3, 4);
    QVERIFY(Operator::FocusOn(w->DateJour));
    // the day selected, then the date typed over from there (each full section moves on)
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Right, Qt::ShiftModifier);
    Operator::Key(Qt::Key_Right, Qt::ShiftModifier);
    Operator::Type(day.toString(QStringLiteral("ddMMyyyy")));
    QCOMPARE(w->DateJour->date(), day);
    const QString ofTheDay =
        QStringLiteral(" FROM PRESENCES WHERE CAST(OPDATE AS DATE)='%1'").arg(day.toString(Qt::ISODate));
    const QList<QVariantList> delegates = Operator::Rows(
        QStringLiteral("SELECT CODE FROM CLIENTS WHERE FRCLT=6 AND COALESCE(ETAT, 0)=0 ORDER BY CODE"));
    QVERIFY(delegates.contains(QVariantList{m_delegate}) && delegates.contains(QVariantList{601}));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Charger la liste des délégués")));
        Operator::Settle(100);
    }
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT DELEGUE") + ofTheDay + QStringLiteral(" ORDER BY DELEGUE")),
        delegates);
    QCOMPARE(w->Presences->RecordCount(), delegates.size());

    // The new delegate's day counts: picked by keys, stored at once.
    QVERIFY(Operator::ClickRow(w->DBGrid1, QStringLiteral("DELEGUE"), 601, 1));
    QVERIFY(Operator::FocusOn(w->eEtat));
    Operator::Type(QStringLiteral("C"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(w->eEtat->currentText(), QStringLiteral("Comptabiliser"));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT DELEGUE") + ofTheDay + QStringLiteral(" AND ETAT=1")),
             (QList<QVariantList>{{601}}));

    // The navigator adds no line.
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(w->Presences->RecordCount(), delegates.size());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*)") + ofTheDay).toInt(), delegates.size());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // A line deleted, once confirmed, goes at once.
    QVERIFY(Operator::ClickRow(w->DBGrid1, QStringLiteral("DELEGUE"), m_delegate, 1));
    Operator::Answer(QStringLiteral("Supprimer l'enregistrement ?"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT DELEGUE") + ofTheDay +
                            QStringLiteral(" AND DELEGUE=%1").arg(m_delegate)),
             QList<QVariantList>());
    QCOMPARE(w->Presences->RecordCount(), delegates.size() - 1);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::ClearMessages();
}

void TestThirdPartyWindows::stockHeldLandsOnItsPicker_data()
{
    QTest::addColumn<bool>("byDesignation"); // the company enters its lines by designation
    QTest::addColumn<QString>("typed");
    QTest::newRow("by reference") << false << "ORANGINA";
    QTest::newRow("by designation") << true << "Café expresso";
}

// The stock held's entry line is met on the picker the company enters its lines with (the
// designation or the reference): when the tab opens, after a line is recorded, and when Down
// comes back onto it from a listed line.
void TestThirdPartyWindows::stockHeldLandsOnItsPicker()
{
    QFETCH(bool, byDesignation);
    QFETCH(QString, typed);
    QVERIFY(m_delegate);
    if (byDesignation) {
        // The company's choice is read at sign-in.
        QVERIFY(Operator::Exec(
            QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST = BIN_OR(COALESCE(TYPEGEST, 0), 32)")));
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
        QVERIFY(
            Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Délégués commerciaux")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TDelCom")));
        auto *w = Operator::Active<TDelCom>();
        QVERIFY(w);
        QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), m_delegate, 1, true));
        Operator::Settle(100);
    }
    auto *w = Operator::Active<TDelCom>();
    QVERIFY(w);
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Chargement minimal")));
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Etat des stocks")));
    TStockTiers *S = w->Dotations;
    QWidget *landing = byDesignation ? S->DesignationPicker : S->RefPicker;
    QVERIFY(S->OnEntryLine());
    QCOMPARE(Operator::Focus(), landing); // the tab opens on its entry line
    PickProduct(landing, typed);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->RayonEdit));
    Operator::Key(Qt::Key_Return);
    Operator::Enter(QStringLiteral("6"));
    Operator::Settle(50);
    const int product = byDesignation ? 1 : 5;
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM STOCKDOT WHERE TIERS=%1 AND PRODUIT=%2")
                                 .arg(m_delegate)
                                 .arg(product))
                 .toInt(),
             1);
    QVERIFY(S->OnEntryLine());
    QCOMPARE(Operator::Focus(), landing);

    // Up to the line just recorded, then Down back onto the entry line.
    QVERIFY(Operator::FocusOn(S->QteEdit));
    Operator::Key(Qt::Key_Up);
    QVERIFY(!S->OnEntryLine());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->RayonEdit));
    Operator::Key(Qt::Key_Down);
    QVERIFY(S->OnEntryLine());
    QCOMPARE(Operator::Focus(), landing);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    if (byDesignation) {
        QVERIFY(Operator::Exec(
            QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST = BIN_AND(TYPEGEST, %1)").arg(~32)));
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    }
}

// "Groupes de clients": a group typed by keys with its place picked in the tree gets a code of
// the company's format; "Renommer" gives it another code that survives the next saves; the
// same name again is asked about.
void TestThirdPartyWindows::groupCreatedPlacedAndRenamed()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Groupes de clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TGroupesF")));
    auto *w = Operator::Active<TGroupesF>();
    QVERIFY(w);
    TqoDataSet *G = w->Data->Groupes;
    QVERIFY(!G->Locate(QStringLiteral("CODE"), 0)); // "no group" is never listed
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Type(QStringLiteral("Chaîne Nord"));
    auto *place = Operator::Shown<TLocationTree>(QStringLiteral("eDecoupage"));
    QVERIFY(place);
    QVERIFY(Operator::FocusOn(place));
    for (Qt::Key k : {Qt::Key_F4, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return})
        Operator::Key(k);
    QCOMPARE(place->text(), QStringLiteral("Centre / Alger"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QList<QVariantList> rows = Operator::Rows(
        QStringLiteral("SELECT CODE, PRINCIPAL, DECOUPAGE FROM GROUPES WHERE RSOUNOM='Chaîne Nord'"));
    QCOMPARE(rows.size(), 1);
    const int code = rows.first().at(0).toInt();
    QCOMPARE(rows.first().at(1).toString(), QStringLiteral("CH0001"));
    QCOMPARE(rows.first().at(2).toInt(), 21);

    // "Renommer": the new code typed in its question, then the address changed and saved.
    auto renamed = std::make_shared<bool>(false);
    Operator::OnDialog([renamed](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Type(QStringLiteral("nord"));
        *renamed = Operator::ClickButton(QStringLiteral("OK"), d);
        return *renamed;
    });
    Operator::Click(w->RenameBtn);
    Operator::Settle(100);
    QVERIFY(*renamed);
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Informations Tiers")));
    TypeOver(Operator::Shown<QWidget>(QStringLiteral("eADRESSE")), QStringLiteral("Lille"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRINCIPAL, ADRESSE FROM GROUPES WHERE CODE=%1").arg(code)),
             (QList<QVariantList>{{QStringLiteral("NORD"), QStringLiteral("Lille")}}));

    // The same name again is asked about: "Oui" creates it all the same, "Non" drops the new
    // card, saying so.
    const QString twin =
        QStringLiteral("Un autre groupe portant le même nom figure dans la liste des groupes. "
                       "Désirez vous le créer quand même ?");
    for (const int answer : {6, 7}) {
        Operator::ClearMessages();
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        QVERIFY(Operator::FocusOn(w->rxClient));
        Operator::Type(QStringLiteral("Chaîne Nord"));
        Operator::Answer(QStringLiteral("même nom"), answer);
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
        Operator::Settle(100);
        const QStringList said =
            answer == 6 ? QStringList{twin} : QStringList{twin, QStringLiteral("Opération abandonnée.")};
        QCOMPARE(Operator::Messages(), said);
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES WHERE RSOUNOM='Chaîne Nord'"))
                     .toInt(),
                 2);
    }
    Operator::ClearMessages();
}

// Closing the tab of "Groupes de clients" on a card being created: without a name it is dropped
// without a word; with one it is stored. Where the operator types the codes himself, a named
// card without its code is refused in French and the tab stays open on what was typed.
void TestThirdPartyWindows::closingTheTabWithAPendingCard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("typedCodes");
    QTest::newRow("nameless") << QString() << false;
    QTest::newRow("named") << QStringLiteral("Chaîne Sud") << false;
    QTest::newRow("named, its code not typed") << QStringLiteral("Chaîne Est") << true;
}

void TestThirdPartyWindows::closingTheTabWithAPendingCard()
{
    QFETCH(QString, name);
    QFETCH(bool, typedCodes);
    if (typedCodes) {
        // The company's code format is read at sign-in.
        QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET FORMAT_TIERS = 0")));
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    }
    Operator::ClearMessages();
    if (Operator::ActiveClass() != QLatin1String("TGroupesF")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Groupes de clients")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TGroupesF")));
    }
    auto *w = Operator::Active<TGroupesF>();
    QVERIFY(w);
    const int before = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES")).toInt();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    if (!name.isEmpty()) {
        QVERIFY(Operator::FocusOn(w->rxClient));
        Operator::Type(name);
    }
    QVERIFY(Operator::ClickButton(QStringLiteral("Ferme cette fenêtre")));
    Operator::Settle(200);
    if (typedCodes) {
        QCOMPARE(Operator::Messages(),
                 QStringList{QStringLiteral("Le champ \"Code client\" doit avoir une valeur")});
        QCOMPARE(Operator::Active<TGroupesF>(), w);
        QCOMPARE(w->Data->Groupes->State(), dsInsert);
        QCOMPARE(w->Data->Groupes->FieldByName(QStringLiteral("RSOUNOM"))->AsString(), name);
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES")).toInt(), before);
        // The operator gives the card up.
        QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
        Operator::Settle(100);
        QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET FORMAT_TIERS = 204")));
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
        return;
    }
    QVERIFY(Operator::ActiveClass() != QLatin1String("TGroupesF"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES")).toInt(),
             before + (name.isEmpty() ? 0 : 1));
    if (!name.isEmpty())
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES WHERE RSOUNOM='%1'").arg(name))
                     .toInt(),
                 1);
}

void TestThirdPartyWindows::waitersGetTheirCodes_data()
{
    QTest::addColumn<bool>("numbered"); // customers numbered (NCLIENT 0)
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("customers coded") << false << QStringList{"Samir", "Sami"}
                                     << QStringList{"SA0001", "SA0002"};
    QTest::newRow("customers numbered")
        << true << QStringList{"Nadia", "Nadir"} << QStringList{"NA0001", "NA0002"};
}

// "Autres tiers", the waiters' tab: a waiter created by keys is a partner of kind 3 with a code
// made from his name, a second one of the same start the next code; numbered customers leave
// the partners their codes.
void TestThirdPartyWindows::waitersGetTheirCodes()
{
    QFETCH(bool, numbered);
    QFETCH(QStringList, names);
    QFETCH(QStringList, codes);
    if (numbered) {
        QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NCLIENT = 0")));
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    }
    Operator::ClearMessages();
    if (Operator::ActiveClass() != QLatin1String("TPartnersF")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Trésorerie"), QStringLiteral("Autres tiers")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TPartnersF")));
    }
    auto *w = Operator::Active<TPartnersF>();
    QVERIFY(w);
    TIceTab *waiters = w->Selector->Tabs()->Items(3);
    QVERIFY(waiters);
    if (w->Data->TX != 3) {
        QPoint at;
        for (int x = 0; x < w->Selector->width() && at.isNull(); x += 2)
            for (int y = 1; y < w->Selector->height() && at.isNull(); y += 2)
                if (w->Selector->GetItemFromPos(x, y) == waiters)
                    at = QPoint(x + 4, y + 2);
        QVERIFY(!at.isNull());
        Operator::Click(w->Selector, at);
        Operator::Settle(100);
    }
    QCOMPARE(w->Data->TX, 3);
    QStringList stored;
    for (const QString &name : names) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        QVERIFY(Operator::FocusOn(w->rxClient));
        Operator::Type(name);
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        const QList<QVariantList> rows = Operator::Rows(
            QStringLiteral("SELECT FRCLT, TFX, PRINCIPAL FROM CLIENTS WHERE RSOUNOM='%1'").arg(name));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toInt(), 4);
        QCOMPARE(rows.first().at(1).toInt(), 3);
        stored << rows.first().at(2).toString().trimmed();
    }
    QCOMPARE(stored, codes);
}

void TestThirdPartyWindows::partnerKindsFollowTheUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("tx");         // the user's COMMERCIAUX.TX: every kind when 1
    QTest::addColumn<QList<int>>("ctx"); // else the kinds he is given
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("selected"); // the kind listed on opening, -1: none
    QTest::newRow("administrator") << "Administrateur" << 0 << QList<int>{}
                                   << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("every kind") << "Lucas (serveur)" << 1 << QList<int>{}
                                << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("associates only") << "Lucas (serveur)" << 0 << QList<int>{1}
                                     << QList<bool>{false, true, false, true} << 1;
    QTest::newRow("waiters only") << "Lucas (serveur)" << 0 << QList<int>{3}
                                  << QList<bool>{false, false, false, true} << -1;
}

// "Autres tiers" signed in as each user: the kinds of partner he may see are the tabs he can
// pick, and the window opens on the first of them (the waiters' tab is always there, the list
// stays closed when it is his only one).
void TestThirdPartyWindows::partnerKindsFollowTheUser()
{
    QFETCH(QString, user);
    QFETCH(int, tx);
    QFETCH(QList<int>, ctx);
    QFETCH(QList<bool>, enabled);
    QFETCH(int, selected);
    // "Autres tiers" (402: fourth word, bit 2) for the waiter, and his kinds.
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE COMMERCIAUX SET TX=%1, V4=BIN_OR(COALESCE(V4, 0), 2) WHERE CODE=2").arg(tx)));
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM CTX WHERE UID=2")));
    for (int k : ctx)
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CTX (UID, TX) VALUES (2, %1)").arg(k)));
    QVERIFY(Operator::ChangeUser(user, user.startsWith(QLatin1String("Lucas")) ? QStringLiteral("LUCAS")
                                                                               : QString()));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Trésorerie"), QStringLiteral("Autres tiers")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPartnersF")));
    auto *w = Operator::Active<TPartnersF>();
    QVERIFY(w);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(w->Selector->Tabs()->Items(i)->Enabled() == enabled[i], qPrintable(QString::number(i)));
    QCOMPARE(w->Data->Tiers->Active(), selected >= 0);
    if (selected >= 0)
        QCOMPARE(w->Data->TX, selected);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The strip offers no close crosses.
    QVERIFY(!w->Selector->CloseTab());

    // The waiters' tab dragged onto the first one shown: it moves there when that tab is enabled and
    // still lists the waiters; a disabled tab takes no drop. The category follows the tab, never
    // the place it was dropped on.
    const auto pointOf = [w](TIceTab *Tab) {
        for (int x = 0; x < w->Selector->width(); x += 2)
            for (int y = 1; y < w->Selector->height(); y += 2)
                if (w->Selector->GetItemFromPos(x, y) == Tab)
                    return QPoint(x + 4, y + 2);
        return QPoint();
    };
    // The strip places its tabs as it paints.
    w->Selector->repaint();
    Operator::Settle(50);
    TIceTab *waiters = w->Selector->Tabs()->Items(3);
    const int firstShown = w->Selector->FirstIndex();
    TIceTab *first = w->Selector->Tabs()->Items(firstShown);
    const QPoint from = pointOf(waiters), onto = pointOf(first);
    QVERIFY(!from.isNull() && !onto.isNull());
    Operator::Drag(w->Selector, from, onto - from);
    Operator::Settle(100);
    // Picked up, the waiters' tab is chosen: the waiters are listed wherever it lands.
    QCOMPARE(w->Selector->Tabs()->Items(firstShown), first->Enabled() ? waiters : first);
    QVERIFY(w->Data->Tiers->Active());
    QCOMPARE(w->Data->TX, 3);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The window goes with the order its strip was given.
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(Operator::ActiveClass() != QLatin1String("TPartnersF"));
}

// A user who may open the customers but not change their packaging (no right 118) sees the
// crates held; what he types there changes nothing.
void TestThirdPartyWindows::packagingUnchangedWithoutTheRight()
{
    QVERIFY(m_customer);
    // The customers (301: third word, bit 1) for the waiter, without right 118 (first word, bit 18).
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V3=BIN_OR(COALESCE(V3, 0), 1), "
                                          "V1=BIN_AND(COALESCE(V1, 0), %1) WHERE CODE=2")
                               .arg(~(1 << 17))));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    const QString held =
        QStringLiteral("SELECT EMBALLAGE, QTEINIT FROM EMBTIERS WHERE TIERS=%1").arg(m_customer);
    const QList<QVariantList> before = Operator::Rows(held);
    QCOMPARE(before.size(), 1);
    CustomerCard(m_customer, QStringLiteral("Emballages"));
    TTiersF *w = Card();
    QVERIFY(w && w->Emballage);
    TEmbTiers *P = w->Emballage;
    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 801, 1));
    TypeOver(P->QteEdit, QStringLiteral("99"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickRow(P->Grid, QStringLiteral("EMBALLAGE"), 2147483647, 1));
    QVERIFY(Operator::FocusOn(P->Picker));
    PickProduct(P->Picker, QStringLiteral("Fût"));
    Operator::Enter(QStringLiteral("5"));
    Operator::Settle(50);
    QCOMPARE(Operator::Rows(held), before);
}

OPERATOR_TEST_MAIN(TestThirdPartyWindows)
#include "tst_thirdparty_windows.moc"
