#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSetModel.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QtTest>

// The third-party windows as each company set-up and each user sees them, signed in again for
// each: prices and balances written with the company's decimals and currency in every grid that
// shows them; which pages, list columns and "Nouveau" each window of the ribbon offers to whom.
class TestThirdPartySetups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pricesShownWithDecimalsAndCurrency_data();
    void pricesShownWithDecimalsAndCurrency();
    void windowOfEachKind_data();
    void windowOfEachKind();
};

namespace
{

// The customer who is also a supplier, with prices, a transport tariff and an opening balance.
const int Alpha = 9300;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The text a grid shows in column Field on the row whose KeyField reads Key.
QString Cell(TProGrid *Grid, const QString &KeyField, const QString &Key, const QString &Field)
{
    const TDataSetTableModel *m = Grid->Model();
    const int k = m->columnOf(KeyField), c = m->columnOf(Field);
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, k)).toString() == Key)
            return m->data(m->index(r, c)).toString();
    return QStringLiteral("<no row %1>").arg(Key);
}

// "value/decimals" as the program writes an amount of that many decimals in Currency.
QString Amount(const QString &Written, const QString &Currency)
{
    const QStringList p = Written.split(QLatin1Char('/'));
    return QLocale().toString(p.at(0).toDouble(), 'f', p.at(1).toInt()) + QLatin1Char(' ') + Currency;
}

// Signed in again as User, so that the folder's set-up and the user's rights are read anew.
bool SignInAgain(const QString &User)
{
    return Operator::ChangeUser(User, User.startsWith(QLatin1String("Lucas")) ? QStringLiteral("LUCAS")
                                                                              : QString());
}

// The window of the ribbon's Button (page Page), of class Class, on screen.
void Open(const QString &Page, const QString &Button, const QString &Class)
{
    Operator::ClearMessages();
    QVERIFY2(Operator::Ribbon(Page, Button), qPrintable(Button));
    QVERIFY(Operator::WaitForWindow(Class));
}

} // namespace

void TestThirdPartySetups::initTestCase()
{
    // Codes made from the names; import files, units and parent companies kept.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET FORMAT_TIERS = 204, "
                                          "MODULES = BIN_OR(COALESCE(MODULES, 0), %1)")
                               .arg(16 | 256 | 4096)));
    for (const char *sql :
         {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, PRIX_REF) VALUES (9501, 'P1', 'Café vert', 1, 0.125)",
          "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (9300, 0, 'AL0001', 'Alpha')",
          "INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (9501, 9300, 1250.5)",
          "INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) VALUES (9501, 9300, 0.12345678)",
          "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION) VALUES (1, 'Oran', 'Alger')",
          "INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Vrac')",
          "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')",
          "INSERT INTO PRIX_TPM (CLIENT, ITINERAIRE, TC, PT, PUHT) VALUES (9300, 1, 1, 1, 800)",
          "INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, MONTANT) VALUES (1, 9300, 1, 2500)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestThirdPartySetups::pricesShownWithDecimalsAndCurrency_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<int>("decPrix");
    QTest::addColumn<int>("decMontant");
    // "value/decimals": special price, last purchase price, transport tariff, purchase price,
    // balance; a price keeps up to eight decimals where it has them.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two decimals, DA")
        << "DA" << 100 << 100 << QStringList{"1250.5/2", "0.125/3", "800/2", "0.12345678/8", "2500/2"};
    QTest::newRow("three decimals, another currency")
        << "EUR" << 1000 << 1000 << QStringList{"1250.5/3", "0.125/3", "800/3", "0.12345678/8", "2500/3"};
}

void TestThirdPartySetups::pricesShownWithDecimalsAndCurrency()
{
    QFETCH(QString, currency);
    QFETCH(int, decPrix);
    QFETCH(int, decMontant);
    QFETCH(QStringList, expected);
    QStringList shown;
    for (const QString &e : expected)
        shown << Amount(e, currency);
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET CURRENCY='%1', DEC_PRIX=%2, DEC_MONTANT=%3")
                               .arg(currency)
                               .arg(decPrix)
                               .arg(decMontant)));
    QVERIFY(SignInAgain(QStringLiteral("Administrateur")));

    Open(QStringLiteral("Fichiers"), QStringLiteral("Clients"), QStringLiteral("TClientsF"));
    auto *w = Operator::Active<TTiersF>();
    QVERIFY(w);
    QCOMPARE(Cell(w->CltGrid, QStringLiteral("CODE"), QString::number(Alpha), QStringLiteral("NewSolde")),
             shown[4]);
    QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), Alpha, 1, true));
    Operator::Settle(100);
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Tarification tiers")));
    QCOMPARE(Cell(w->PrixGrid, QStringLiteral("REF"), QStringLiteral("P1"), QStringLiteral("PRIXHT")),
             shown[0]);
    QCOMPARE(Cell(w->PrixGrid, QStringLiteral("REF"), QStringLiteral("P1"), QStringLiteral("DPA")), shown[1]);
    QCOMPARE(Cell(w->PrixTPMGrid, QStringLiteral("eItineraire"), QStringLiteral("Oran->Alger"),
                  QStringLiteral("PUHT")),
             shown[2]);
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Comptabilité")));
    QCOMPARE(Cell(w->AncienSoldeGrid, QStringLiteral("NL"), QStringLiteral("1"), QStringLiteral("MONTANT")),
             shown[4]);
    // The editor over the current line shows it so as well until it is typed into.
    auto *amount = w->AncienSoldeGrid->viewport()->findChild<QLineEdit *>(QStringLiteral("xMONTANT"));
    QVERIFY(amount && amount->isVisible() && !amount->hasFocus());
    QCOMPARE(amount->text(), shown[4]);

    // The same third party in the suppliers window: its purchase price, and its balance as the
    // supplier's debt.
    Open(QStringLiteral("Fichiers"), QStringLiteral("Fournisseurs"), QStringLiteral("TFournisseursF"));
    w = Operator::Active<TTiersF>();
    QVERIFY(w);
    QCOMPARE(Cell(w->CltGrid, QStringLiteral("CODE"), QString::number(Alpha), QStringLiteral("SoldeFr")),
             QStringLiteral("-") + shown[4]);
    QVERIFY(Operator::ClickRow(w->CltGrid, QStringLiteral("CODE"), Alpha, 1, true));
    Operator::Settle(100);
    QVERIFY(Operator::ShowTab(w->LaPage, QStringLiteral("Prix d'achat")));
    auto *purchases = Operator::Child<TProGrid>(QStringLiteral("PrixFournisseursGrid"));
    QVERIFY(purchases);
    QCOMPARE(Cell(purchases, QStringLiteral("REF"), QStringLiteral("P1"), QStringLiteral("PRIXHT")),
             shown[3]);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestThirdPartySetups::windowOfEachKind_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rightsWord1"); // rights 101..132 of the waiter
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("columns"); // list columns (a balance column makes 3)
    QTest::addColumn<bool>("canInsert");
    const QString files = QStringLiteral("Fichiers"), admin = QStringLiteral("Administrateur"),
                  waiter = QStringLiteral("Lucas (serveur)");
    QTest::newRow("customers") << files << "Clients"
                               << "TClientsF" << admin << 0 << QStringList{"Prix d'achat"}
                               << QStringList{"Informations personnelles", "Tarification tiers",
                                              "Comptabilité"}
                               << 3 << true;
    QTest::newRow("customers, view only (116)")
        << files << "Clients"
        << "TClientsF" << waiter << (1 << 15) << QStringList{"Prix d'achat", "Tarification tiers"}
        << QStringList{"Comptabilité"} << 3 << false;
    QTest::newRow("customers with tariffs (105)")
        << files << "Clients"
        << "TClientsF" << waiter << (1 << 4) << QStringList{"Prix d'achat"}
        << QStringList{"Tarification tiers"} << 3 << true;
    QTest::newRow("suppliers") << files << "Fournisseurs"
                               << "TFournisseursF" << admin << 0
                               << QStringList{"Informations personnelles", "Tarification tiers"}
                               << QStringList{"Comptabilité", "Prix d'achat"} << 3 << true;
    QTest::newRow("suppliers, view only (117)")
        << files << "Fournisseurs"
        << "TFournisseursF" << waiter << (1 << 16) << QStringList{"Tarification tiers"}
        << QStringList{"Prix d'achat"} << 3 << false;
    QTest::newRow("customs") << files << "Douanes"
                             << "TDouanes" << admin << 0
                             << QStringList{"Informations personnelles", "Prix d'achat", "Tarification tiers"}
                             << QStringList{"Comptabilité"} << 3 << true;
    QTest::newRow("prospects") << files << "Prospects"
                               << "TProspectsF" << waiter << 0
                               << QStringList{"Informations personnelles", "Prix d'achat", "Comptabilité"}
                               << QStringList{"Tarification tiers"} << 2 << true;
    QTest::newRow("units") << files << "Unités"
                           << "TUnitsF" << admin << 0
                           << QStringList{"Informations personnelles", "Comptabilité", "Tarification tiers",
                                          "Prix d'achat"}
                           << QStringList{"Informations Tiers"} << 2 << true;
    QTest::newRow("structures") << files << "Structures"
                                << "TStructuresF" << admin << 0
                                << QStringList{"Comptabilité", "Tarification tiers"}
                                << QStringList{"Contacts"} << 2 << true;
    QTest::newRow("parent companies") << files << "Maisons mères"
                                      << "TMotherHouseF" << admin << 0 << QStringList{"Prix d'achat"}
                                      << QStringList{"Tarification tiers", "Comptabilité"} << 3 << true;
}

// Each kind of third party opened from the ribbon by the administrator or by a user given the
// window (and the rights of the row): the pages it offers, the columns of its list, and whether
// "Nouveau" starts a card.
void TestThirdPartySetups::windowOfEachKind()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, cls);
    QFETCH(QString, user);
    QFETCH(int, rightsWord1);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, shown);
    QFETCH(int, columns);
    QFETCH(bool, canInsert);
    // The windows themselves are open to the waiter (their rights, words 3 to 7).
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=%1, V2=0, V3=-1, V4=-1, V5=-1, V6=-1, V7=-1 "
                                      "WHERE CODE=2")
                           .arg(rightsWord1)));
    QVERIFY(SignInAgain(user));
    Open(page, button, cls);
    auto *w = Operator::Active<TTiersF>();
    QVERIFY(w);
    for (const QString &h : hidden)
        QVERIFY2(!w->Tab(h), qPrintable(h));
    for (const QString &s : shown)
        QVERIFY2(w->Tab(s), qPrintable(s));
    QCOMPARE(w->CltGrid->Columns().Count(), columns);
    TqoDataSet *T = w->Data->Tiers;
    const int before = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTS")).toInt();
    QWidget *insert = Operator::Button(QStringLiteral("Nouveau"));
    if (insert && insert->isEnabled()) {
        Operator::Click(insert);
        Operator::Settle(100);
    }
    QCOMPARE(T->State() == dsInsert, canInsert);
    if (T->State() == dsInsert)
        QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTS")).toInt(), before);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

OPERATOR_TEST_MAIN(TestThirdPartySetups)
#include "tst_thirdparty_setups.moc"
