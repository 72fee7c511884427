// The third-party windows as each user and company set-up shows them: prices and balances with
// the company's decimals and currency, and what each window shows to whom.

#include "tests/core/tst_posting_fixture.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "documents/lineentry/GridRowEditor.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSetModel.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/LocationTree.h"
#include "sales/thirdparties/Register.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"
#include "tests/support/TestMainWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include "tests/sales/SalesWindowTest.h"

#include <QtTest>

namespace
{
// Opens the third-party windows through the main window by class name and checks what their grids,
// tabs and insert action give under a chosen company set-up and user. Each data row builds its own
// PostingFixture, puts table rows or user rights in place, and only then calls MF->InsertW, so the
// window opens under those settings. The helper here fetches that window from the CurrentSheet
// global and gives null when there is no sheet or it holds another class, which is why the tests
// verify the pointer first. Grid texts are read from the grid's model. The default locale,
// UserCode and the rights are global, so the tests put them back at their end.
TTiersF *current()
{
    return CurrentSheet ? qobject_cast<TTiersF *>(CurrentSheet->Fenetre.data()) : nullptr;
}
// Goes through the window's navigator instead of calling the dataset, so a view-only window has
// its say before the dataset changes state.
void nav(TTiersF *w, int action)
{
    w->Navigator->ChData(action);
}
// The text a grid shows in column Field on the row whose KeyField reads Key.
QString shown(TProGrid *Grid, const QString &KeyField, const QString &Key, const QString &Field)
{
    const TDataSetTableModel *m = Grid->Model();
    // Columns are looked up by field name, so the order in which a grid shows its columns does not
    // matter here.
    const int k = m->columnOf(KeyField), c = m->columnOf(Field);
    // The key is compared as displayed text, not as a raw value, and the first matching row wins.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, k)).toString() == Key)
            return m->data(m->index(r, c)).toString();
    // A missing row gives a text that names the key, so the comparison fails with a readable
    // reason instead of an empty string.
    return QStringLiteral("<no row %1>").arg(Key);
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
class TestTiersWindows : public SalesWindowTest
{
    Q_OBJECT

private slots:

    // Prices and balances read as the company writes them: its decimals (prices with up to
    // eight when they have them) and its currency, in every grid and list that shows them.
    void pricesShownWithDecimalsAndCurrency_data()
    {
        QTest::addColumn<QString>("currency");
        // The decimals are given as a power of ten: 100 stands for two decimals and 1000 for
        // three.
        QTest::addColumn<int>("decPrix");
        QTest::addColumn<int>("decMontant");
        // The list is read by position. With two decimals 1250.5 is padded to 1~250,50, while the
        // prices 0.125 and 0.12345678 keep their longer fractions instead of being rounded to 0,13
        // and 0,12.
        QTest::addColumn<QStringList>("expected"); // special, last purchase, tariff, purchase, balance
        // '~' stands for the thousands separator of the French locale.
        QTest::newRow("two decimals, DA")
            << "DA" << 100 << 100
            << QStringList{"1~250,50 DA", "0,125 DA", "800,00 DA", "0,12345678 DA", "2~500,00 DA"};
        // With 1000 the tariff 800 becomes 800,000 and the balance 2500 becomes 2~500,000. The
        // prices 0.125 and 0.12345678 already have three decimals or more, so only their currency
        // differs from the first row.
        QTest::newRow("three decimals, another currency")
            << "EUR" << 1000 << 1000
            << QStringList{"1~250,500 EUR", "0,125 EUR", "800,000 EUR", "0,12345678 EUR", "2~500,000 EUR"};
    }
    void pricesShownWithDecimalsAndCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(int, decPrix);
        QFETCH(int, decMontant);
        QFETCH(QStringList, expected);
        // A default-constructed QLocale takes the current default, so it must be created before
        // the next line changes that default.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // The separator comes from Qt's own locale data, so this has to follow setDefault.
        for (QString &e : expected)
            e.replace(QLatin1Char('~'), QLocale().groupSeparator());
        // The two strings pair up by position, columns with values; the currency is text and needs
        // its quotes.
        PostingFixture f(QStringLiteral("FORMAT_TIERS, CURRENCY, DEC_PRIX, DEC_MONTANT"),
                         QStringLiteral("204, '%1', %2, %3").arg(currency).arg(decPrix).arg(decMontant));
        // A customer who is also a supplier, with a special price, a purchase price, a transport
        // tariff and an opening balance.
        for (const char *sql :
             {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, PRIX_REF) VALUES (501, 'P1', 'Cafe', 1, 0.125)",
              "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (300, 0, 'AL0001', 'Alpha')",
              "INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (501, 300, 1250.5)",
              "INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) VALUES (501, 300, 0.12345678)",
              "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION) VALUES (1, 'Oran', 'Alger')",
              "INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Vrac')",
              "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')",
              "INSERT INTO PRIX_TPM (CLIENT, ITINERAIRE, TC, PT, PUHT) VALUES (300, 1, 1, 1, 800)",
              "INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, MONTANT) VALUES (1, 300, 1, 2500)"})
            QVERIFY2(f.otherExec(QString::fromLatin1(sql)), sql);
        MF->InsertW(QStringLiteral("TClientsF"), 0);
        TTiersF *w = current();
        QVERIFY(w);
        QCOMPARE(shown(w->CltGrid, QStringLiteral("PRINCIPAL"), QStringLiteral("AL0001"),
                       QStringLiteral("NewSolde")),
                 expected[4]);
        w->LaPage->setCurrentWidget(w->Tab(QStringLiteral("Tarification tiers")));
        QCOMPARE(shown(w->PrixGrid, QStringLiteral("REF"), QStringLiteral("P1"), QStringLiteral("PRIXHT")),
                 expected[0]);
        QCOMPARE(shown(w->PrixGrid, QStringLiteral("REF"), QStringLiteral("P1"), QStringLiteral("DPA")),
                 expected[1]);
        // The key is the route of ITINERAIRE row 1, its origin and destination joined by an arrow.
        QCOMPARE(shown(w->PrixTPMGrid, QStringLiteral("eItineraire"), QStringLiteral("Oran->Alger"),
                       QStringLiteral("PUHT")),
                 expected[2]);
        w->LaPage->setCurrentWidget(w->Tab(QStringLiteral("Comptabilité")));
        QCOMPARE(
            shown(w->AncienSoldeGrid, QStringLiteral("NL"), QStringLiteral("1"), QStringLiteral("MONTANT")),
            expected[4]);
        // The editor over the current line shows it so as well until it is typed into.
        auto *amount = w->AncienSoldeGrid->viewport()->findChild<QLineEdit *>(QStringLiteral("xMONTANT"));
        // The focus check matters because the formatted text is only expected while nobody is
        // typing in the editor.
        QVERIFY(amount && !amount->hasFocus());
        QCOMPARE(amount->text(), expected[4]);
        MF->CloseAllWindows();

        // The same third party in the suppliers window: its purchase price, and its balance as
        // the supplier's debt.
        MF->InsertW(QStringLiteral("TFournisseursF"), 0);
        w = current();
        QVERIFY(w);
        // The same opening balance of 2500 changes sign here: 2~500,00 DA for the customer reads
        // -2~500,00 DA for the supplier.
        QCOMPARE(shown(w->CltGrid, QStringLiteral("PRINCIPAL"), QStringLiteral("AL0001"),
                       QStringLiteral("SoldeFr")),
                 QStringLiteral("-") + expected[4]);
        w->LaPage->setCurrentWidget(w->Tab(QStringLiteral("Prix d'achat")));
        auto *purchases = w->findChild<TProGrid *>(QStringLiteral("PrixFournisseursGrid"));
        QVERIFY(purchases);
        QCOMPARE(shown(purchases, QStringLiteral("REF"), QStringLiteral("P1"), QStringLiteral("PRIXHT")),
                 expected[3]);
        MF->CloseAllWindows();
        QLocale::setDefault(saved);
    }

    void windowConfigurations_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("user");        // 1 administrator
        // Right n is bit n - 101 of this word: 105 is 1 << 4, 116 is 1 << 15 and 117 is 1 << 16.
        QTest::addColumn<int>("rightsWord1"); // rights 101..132
        // A tab named in neither list is not checked for that row.
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("columns"); // list columns (a balance column makes 3)
        QTest::addColumn<bool>("canInsert");
        const QStringList all{"Informations Tiers", "Informations personnelles", "Comptabilité",
                              "Tarification tiers", "Prix d'achat"};
        QTest::newRow("customers") << "TClientsF" << 1 << 0 << QStringList{"Prix d'achat"}
                                   << QStringList{"Informations personnelles", "Tarification tiers",
                                                  "Comptabilité"}
                                   << 3 << true;
        // An ordinary user holding only right 116 loses both the tariff tab and inserting, though
        // the administrator above has both with no right set.
        QTest::newRow("customers, view only (116)")
            << "TClientsF" << 2 << (1 << 15) << QStringList{"Prix d'achat", "Tarification tiers"}
            << QStringList{"Comptabilité"} << 3 << false;
        // Right 105 brings the tariff tab back, and inserting works because bit 15 is clear.
        QTest::newRow("customers with tariffs (105)")
            << "TClientsF" << 2 << (1 << 4) << QStringList{"Prix d'achat"}
            << QStringList{"Tarification tiers"} << 3 << true;
        QTest::newRow("suppliers") << "TFournisseursF" << 1 << 0
                                   << QStringList{"Informations personnelles", "Tarification tiers"}
                                   << QStringList{"Comptabilité", "Prix d'achat"} << 3 << true;
        // Suppliers have their own view-only bit, 117 instead of 116; the purchase price tab stays
        // visible.
        QTest::newRow("suppliers, view only (117)")
            << "TFournisseursF" << 2 << (1 << 16) << QStringList{"Tarification tiers"}
            << QStringList{"Prix d'achat"} << 3 << false;
        QTest::newRow("customs") << "TDouanes" << 1 << 0
                                 << QStringList{"Informations personnelles", "Prix d'achat",
                                                "Tarification tiers"}
                                 << QStringList{"Comptabilité"} << 3 << true;
        // Prospects show the tariff tab to an ordinary user even without right 105, and have no
        // balance column, hence two columns.
        QTest::newRow("prospects") << "TProspectsF" << 2 << 0
                                   << QStringList{"Informations personnelles", "Prix d'achat", "Comptabilité"}
                                   << QStringList{"Tarification tiers"} << 2 << true;
        QTest::newRow("units") << "TUnitsF" << 1 << 0
                               << QStringList{"Informations personnelles", "Comptabilité",
                                              "Tarification tiers", "Prix d'achat"}
                               << QStringList{"Informations Tiers"} << 2 << true;
        QTest::newRow("structures") << "TStructuresF" << 1 << 0
                                    << QStringList{"Comptabilité", "Tarification tiers"}
                                    << QStringList{"Contacts"} << 2 << true;
        QTest::newRow("parent companies") << "TMotherHouseF" << 1 << 0 << QStringList{"Prix d'achat"}
                                          << QStringList{"Tarification tiers", "Comptabilité"} << 3 << true;
        Q_UNUSED(all);
    }
    void windowConfigurations()
    {
        QFETCH(QString, cls);
        QFETCH(int, user);
        QFETCH(int, rightsWord1);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        QFETCH(int, columns);
        QFETCH(bool, canInsert);
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        // Set after the fixture is built and before the window opens, which is when the user's
        // rights count.
        UserCode = user;
        // The windows themselves are open to the user (their own rights, words 3 to 7).
        ExpandUserRights({rightsWord1, 0, -1, -1, -1, -1, -1});
        MF->InsertW(cls, 0);
        TTiersF *w = current();
        QVERIFY(w);
        // Tab gives null for a caption the window does not show, so captions must match to the
        // accent.
        for (const QString &h : hidden)
            QVERIFY2(!w->Tab(h), qPrintable(h));
        for (const QString &s : shown)
            QVERIFY2(w->Tab(s), qPrintable(s));
        QCOMPARE(w->CltGrid->Columns().Count(), columns);
        QCOMPARE(w->ViewOnly, !canInsert);
        // Counted before the insert attempt, to prove later that neither a refused nor a cancelled
        // insert leaves a row behind.
        const int before = w->Data->Tiers->RecordCount();
        nav(w, NavAction::Insert);
        // Checks both directions: insert state must be reached when allowed and must not be
        // reached when view only.
        QCOMPARE(w->Data->Tiers->State() == dsInsert, canInsert);
        // Cancelling drops the pending row, so the count below must equal the first one in either
        // case.
        if (canInsert)
            w->Data->Tiers->Cancel();
        QCOMPARE(w->Data->Tiers->RecordCount(), before);
        MF->CloseAllWindows();
        // User and rights outlive the window, so they go back to the administrator with empty
        // rights for the next row.
        UserCode = 1;
        ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
    }
};

// Supplies main() with a QApplication, which widgets need; the moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTiersWindows)
#include "tst_tiers_windows.moc"
