#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/GridRowEditor.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/Delegates_Data.h"
#include "components/IceTabSet.h"
#include "sales/thirdparties/DataGroupes.h"
#include "sales/thirdparties/DataPartners.h"
#include "sales/thirdparties/Groupes.h"
#include "sales/thirdparties/Partners.h"
#include "sales/thirdparties/LocationTree.h"
#include "sales/thirdparties/StockTiers.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The third-party windows as the operator works them from the ribbon: a customer created by
// keys with its place picked in the territorial tree, its opening balance, special prices and
// contacts typed into the grids in place (Enter posts, Esc drops the line, leaving the grid
// keeps what was typed), the list searched by name, a prospect converted, and a delegate's
// commissions, minimum loads and stock held. The folder is read back after each step.
class TestThirdPartyWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void customerCreatedByKeys();
    void locationPickedInItsTree();
    void openingBalanceByKeys();
    void specialPricesByKeys();
    void contactsByKeys();
    void listSearchedByName();
    void prospectConvertedIntoACustomer();
    void delegateLinesByKeys();
    void stockHeldLandsOnItsPicker();
    void groupCreatedPlacedAndRenamed();
    void closingTheTabWithAPendingCard_data();
    void closingTheTabWithAPendingCard();
    void waitersGetTheirCodes();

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

// The customers window of the ribbon, on the card of the customer the test created.
void CustomerCard(int Code, const QString &Tab = QString())
{
    Operator::ClearMessages();
    if (Operator::ActiveClass() != QLatin1String("TClientsF")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    }
    TTiersF *w = Card();
    QVERIFY(w);
    if (w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger() != Code)
        QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), Code, 1, true));
    Operator::Settle(100);
    QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger(), Code);
    if (!Tab.isEmpty())
        QVERIFY2(Operator::ShowTab(w->LaPage, Tab), qPrintable(Tab));
    Operator::Settle(100);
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
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 68), "
                                          "FORMAT_TIERS = 204")));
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
// name; then the birth date and the notes typed on their tabs are stored as well; the default
// tariff is shown by its name.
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
    auto *tariff = Operator::Child<QLineEdit>(QStringLiteral("ePRIX"));
    QVERIFY(Reach(tariff));
    QCOMPARE(tariff->text(), QStringLiteral("Tarif normal"));
    // Each tab shown stores the card; what was typed on the last one is stored by "Valider".
    if (w->Data->Tiers->State() != dsBrowse)
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const QList<QVariantList> rows = Operator::Rows(QStringLiteral(
        "SELECT CODE, FRCLT, PRINCIPAL, EXTRACT(YEAR FROM BIRTHDATE) FROM CLIENTS WHERE RSOUNOM='Alpha Café'"));
    QCOMPARE(rows.size(), 1);
    m_customer = rows.first().at(0).toInt();
    QCOMPARE(rows.first().at(1).toInt(), 1);
    QCOMPARE(rows.first().at(2).toString(), QStringLiteral("AL0001"));
    QCOMPARE(rows.first().at(3).toInt(), 1990);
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
    const QString stored = QStringLiteral("SELECT COALESCE(DECOUPAGE, 0) FROM CLIENTS WHERE CODE=%1").arg(m_customer);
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
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?")});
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
    const QString stored = QStringLiteral("SELECT PRODUIT, PRIXHT FROM PRIXCLIENTS WHERE CLIENT=%1").arg(m_customer);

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
    QCOMPARE(Operator::Rows(stored), (QList<QVariantList>{{1, QStringLiteral("Marc"), QStringLiteral("0555")},
                                                          {2, QStringLiteral("Léa"), QStringLiteral("0555")}}));
    // The third, empty line goes with Esc; the cursor stays on Léa.
    QCOMPARE(Operator::Focus(), Editor(E, QStringLiteral("xCONTACT")));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(w->Contacts->Contacts->FieldByName(QStringLiteral("CONTACT"))->AsString(), QStringLiteral("Léa"));
    QVERIFY(w->Contacts->DeleteBtn->isVisible());
    Operator::Answer(QStringLiteral("supprimer"), 6);
    Operator::Click(w->Contacts->DeleteBtn);
    Operator::Settle(100);
    QCOMPARE(Operator::Rows(stored), (QList<QVariantList>{{1, QStringLiteral("Marc"), QStringLiteral("0555")}}));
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
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir modifier le présent prospect en client ?")});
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
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Type(QStringLiteral("Karim Ali"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    m_delegate = Operator::Value(QStringLiteral("SELECT CODE FROM CLIENTS WHERE RSOUNOM='Karim Ali'")).toInt();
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
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM CHARGEMENT_MIN WHERE TIERS=%1").arg(m_delegate)),
             (QList<QVariantList>{{4, 30.0}}));
    // A listed line keeps its product.
    QVERIFY(Operator::ClickRow(w->ChargementGrid, QStringLiteral("PRODUIT"), 4, 1));
    QCOMPARE(w->Data->ChargementMin->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("COCA33"));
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
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, RAYON, QTEINIT, CONSTAT FROM STOCKDOT WHERE TIERS=%1")
                                .arg(m_delegate)),
             (QList<QVariantList>{{4, QStringLiteral("B2"), 6.0, 5.0}}));
    QVERIFY(S->OnEntryLine());
}

// The stock held's entry line is met on the reference picker (the company enters its lines by
// reference): when the tab opens, after a line is recorded, and when Down comes back onto it
// from a listed line.
void TestThirdPartyWindows::stockHeldLandsOnItsPicker()
{
    QVERIFY(m_delegate);
    auto *w = Operator::Active<TDelCom>();
    QVERIFY(w);
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Chargement minimal")));
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Etat des stocks")));
    TStockTiers *S = w->Dotations;
    QVERIFY(S->OnEntryLine());
    QCOMPARE(Operator::Focus(), S->RefPicker); // the tab opens on its entry line
    PickProduct(S->RefPicker, QStringLiteral("ORANGINA"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->RayonEdit));
    Operator::Key(Qt::Key_Return);
    Operator::Enter(QStringLiteral("6"));
    Operator::Settle(50);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM STOCKDOT WHERE TIERS=%1 AND PRODUIT=5")
                                 .arg(m_delegate))
                 .toInt(),
             1);
    QVERIFY(S->OnEntryLine());
    QCOMPARE(Operator::Focus(), S->RefPicker);

    // Up to the line just recorded, then Down back onto the entry line.
    QVERIFY(Operator::FocusOn(S->QteEdit));
    Operator::Key(Qt::Key_Up);
    QVERIFY(!S->OnEntryLine());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(S->RayonEdit));
    Operator::Key(Qt::Key_Down);
    QVERIFY(S->OnEntryLine());
    QCOMPARE(Operator::Focus(), S->RefPicker);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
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
    const QList<QVariantList> rows =
        Operator::Rows(QStringLiteral("SELECT CODE, PRINCIPAL, DECOUPAGE FROM GROUPES WHERE RSOUNOM='Chaîne Nord'"));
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

    // The same name again is asked about; "Oui" creates it all the same.
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Type(QStringLiteral("Chaîne Nord"));
    Operator::Answer(QStringLiteral("même nom"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Un autre groupe portant le même nom figure dans la liste des groupes. "
                                        "Désirez vous le créer quand même ?")});
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES WHERE RSOUNOM='Chaîne Nord'")).toInt(), 2);
}

// Closing the tab of "Groupes de clients" on a card being created: without a name it is dropped
// without a word; with one it is stored.
void TestThirdPartyWindows::closingTheTabWithAPendingCard_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("nameless") << QString();
    QTest::newRow("named") << QStringLiteral("Chaîne Sud");
}

void TestThirdPartyWindows::closingTheTabWithAPendingCard()
{
    QFETCH(QString, name);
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
    QVERIFY(Operator::ActiveClass() != QLatin1String("TGroupesF"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES")).toInt(), before + (name.isEmpty() ? 0 : 1));
    if (!name.isEmpty())
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM GROUPES WHERE RSOUNOM='%1'").arg(name)).toInt(), 1);
}

// "Autres tiers", the waiters' tab: a waiter created by keys is a partner of kind 3 with a code
// made from his name, a second one of the same start the next code.
void TestThirdPartyWindows::waitersGetTheirCodes()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Trésorerie"), QStringLiteral("Autres tiers")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPartnersF")));
    auto *w = Operator::Active<TPartnersF>();
    QVERIFY(w);
    TIceTab *waiters = w->Selector->Tabs()->Items(3);
    QVERIFY(waiters);
    QPoint at;
    for (int x = 0; x < w->Selector->width() && at.isNull(); x += 2)
        for (int y = 1; y < w->Selector->height() && at.isNull(); y += 2)
            if (w->Selector->GetItemFromPos(x, y) == waiters)
                at = QPoint(x + 4, y + 2);
    QVERIFY(!at.isNull());
    Operator::Click(w->Selector, at);
    Operator::Settle(100);
    QCOMPARE(w->Data->TX, 3);
    QStringList codes;
    for (const QString &name : {QStringLiteral("Samir"), QStringLiteral("Sami")}) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        QVERIFY(Operator::FocusOn(w->rxClient));
        Operator::Type(name);
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        const QList<QVariantList> rows =
            Operator::Rows(QStringLiteral("SELECT FRCLT, TFX, PRINCIPAL FROM CLIENTS WHERE RSOUNOM='%1'").arg(name));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toInt(), 4);
        QCOMPARE(rows.first().at(1).toInt(), 3);
        codes << rows.first().at(2).toString().trimmed();
    }
    QCOMPARE(codes, (QStringList{QStringLiteral("SA0001"), QStringLiteral("SA0002")}));
}

OPERATOR_TEST_MAIN(TestThirdPartyWindows)
#include "tst_thirdparty_windows.moc"
