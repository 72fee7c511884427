// The third-party grids typed in place, as an operator types them: keys into the editors
// over the current row, Enter posts, Esc drops the line, and leaving the grid keeps what
// was typed.

#include "tests/core/tst_posting_fixture.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoExDBEdit.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/mainwindow/TMF.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/Delegates_Data.h"
#include "sales/thirdparties/StockTiers.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"
#include "sales/thirdparties/Tiers_Emballage.h"
#include "tests/support/TestMainWindow.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include "tests/sales/SalesWindowTest.h"

#include <QtTest>

namespace
{
template <class W> W *current()
{
    return CurrentSheet ? qobject_cast<W *>(CurrentSheet->Fenetre.data()) : nullptr;
}
QWidget *editor(TGridRowEditor *E, const QString &Name)
{
    return E->Grid()->viewport()->findChild<QWidget *>(Name);
}
void typeInto(QWidget *W, const QString &Text)
{
    W->setFocus();
    if (auto *l = qobject_cast<QLineEdit *>(W))
        l->selectAll();
    QTest::keyClicks(W, Text);
}
void press(QWidget *W, Qt::Key Key)
{
    QTest::keyClick(W, Key);
}
// A customer created in the customers window, left on the card's Tab.
TTiersF *customerOn(const QString &Tab)
{
    MF->RunCommand(QStringLiteral("MesClients"), nullptr);
    auto *w = current<TTiersF>();
    if (!w)
        return nullptr;
    w->Navigator->ChData(dxInsert);
    w->Data->Tiers->FieldByName(QStringLiteral("RSOUNOM"))->setAsString(QStringLiteral("Alpha Cafe"));
    w->Navigator->ChData(dxPost);
    w->LaPage->setCurrentWidget(w->Tab(Tab));
    return w;
}
// A delegate created in the delegates window.
TDelCom *delegateCreated()
{
    MF->RunCommand(QStringLiteral("DeleguesClick"), nullptr);
    auto *w = current<TDelCom>();
    if (!w)
        return nullptr;
    w->Navigator->ChData(dxInsert);
    w->Data->DELEGUES->FieldByName(QStringLiteral("RSOUNOM"))->setAsString(QStringLiteral("Karim Ali"));
    w->Navigator->ChData(dxPost);
    return w;
}
} // namespace

class TestRowEditors : public SalesWindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        MF->show();
        MF->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MF));
    }

    // Opening balance: date, observations, amount; Enter on the amount posts and opens the
    // next line; Esc drops a line; leaving for another control keeps the typed line.
    void openingBalanceByKeys()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        MsgDlgTestHook = [](const QString &, int, int) { return 6; };
        TTiersF *w = customerOn(QStringLiteral("Comptabilité"));
        QVERIFY(w);
        TGridRowEditor *E = w->AncienSoldeLines;
        TqoDataSet *S = w->Data->AncienSolde;
        QVERIFY(S->Active());
        QWidget *date = editor(E, QStringLiteral("xOPDATE"));
        QWidget *infos = editor(E, QStringLiteral("xINFOS"));
        QWidget *amount = editor(E, QStringLiteral("xMONTANT"));
        QVERIFY(date && infos && amount);
        QVERIFY(date->isVisible() && amount->isVisible());
        QCOMPARE(E->FirstEditor(), date);

        typeInto(date, QStringLiteral("05/01/2024"));
        press(date, Qt::Key_Return);
        QVERIFY(infos->hasFocus());
        typeInto(infos, QStringLiteral("Facture 12"));
        press(infos, Qt::Key_Return);
        QVERIFY(amount->hasFocus());
        typeInto(amount, QStringLiteral("2500"));
        press(amount, Qt::Key_Return);
        const QString tiers = QStringLiteral(" FROM ANCIEN_SOLDE WHERE TIERS=%1")
                                  .arg(w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger());
        QCOMPARE(f.value(QStringLiteral("SELECT INFOS || ':' || CAST(MONTANT AS INTEGER) || ':' || NATURE") +
                         tiers)
                     .toString(),
                 QStringLiteral("Facture 12:2500:1"));
        QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("NewSolde"))->AsFloat(), 2500.0);
        // A new line is open, the focus on its first editor.
        QCOMPARE(S->State(), dsInsert);
        QVERIFY(date->hasFocus());

        // Esc drops the line being typed.
        typeInto(infos, QStringLiteral("Erreur"));
        press(infos, Qt::Key_Escape);
        QCOMPARE(S->State(), dsBrowse);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*)") + tiers), 1);

        // Up on an existing line: the amount typed there is posted before moving.
        QVERIFY(S->Locate(QStringLiteral("INFOS"), QStringLiteral("Facture 12")));
        typeInto(amount, QStringLiteral("3000"));
        press(amount, Qt::Key_Up);
        QCOMPARE(f.value(QStringLiteral("SELECT MONTANT") + tiers).toDouble(), 3000.0);

        // Moving away to another control keeps the typed line.
        S->Append();
        typeInto(amount, QStringLiteral("40"));
        w->findChild<QWidget *>(QStringLiteral("ePCN"))->setFocus();
        QCOMPARE(S->State(), dsBrowse);
        QCOMPARE(f.value(QStringLiteral("SELECT SUM(MONTANT)") + tiers).toDouble(), 3040.0);

        // A locked balance offers no editor.
        E->setReadOnly(true);
        QVERIFY(!amount->isVisible());
    }

    // Transport tariffs: the route, loading type and goods are chosen on a new line only;
    // the price of an existing line is typed in place.
    void transportTariffsByKeys()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        for (const char *sql :
             {"INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION) VALUES (1, 'Oran', 'Alger')",
              "INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Vrac')",
              "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')"})
            QVERIFY(f.otherExec(QString::fromLatin1(sql)));
        TTiersF *w = customerOn(QStringLiteral("Tarification tiers"));
        QVERIFY(w);
        w->findChild<QTabWidget *>(QStringLiteral("TarifPages"))->setCurrentIndex(1);
        TqoDataSet *T = w->Data->PrixTPM;
        TGridRowEditor *E = w->PrixTPMLines;
        QWidget *route = editor(E, QStringLiteral("xITINERAIRE"));
        QWidget *price = editor(E, QStringLiteral("xPUHT"));
        QVERIFY(route && price);
        QVERIFY(route->isVisible()); // an empty list takes a new line
        T->Append();
        for (const char *k : {"ITINERAIRE", "TC", "PT"})
            T->FieldByName(QString::fromLatin1(k))->setAsInteger(1);
        typeInto(price, QStringLiteral("800"));
        press(price, Qt::Key_Return);
        QCOMPARE(f.value(QStringLiteral("SELECT PUHT FROM PRIX_TPM")).toDouble(), 800.0);
        QCOMPARE(T->State(), dsInsert); // the next line is open...
        press(price, Qt::Key_Escape);   // ...and Esc drops it
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(T->FieldByName(QStringLiteral("eItineraire"))->AsString(), QStringLiteral("Oran->Alger"));
        QVERIFY(!route->isVisible()); // the key of a stored line stays as it is
        QVERIFY(price->isVisible());
        typeInto(price, QStringLiteral("950"));
        press(price, Qt::Key_Return);
        QCOMPARE(f.value(QStringLiteral("SELECT PUHT FROM PRIX_TPM")).toDouble(), 950.0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRIX_TPM")), 1);
    }

    // Contacts: Enter walks the columns and posts on the last one, numbered per owner; the
    // delete button follows the line; a view-only card offers no editor.
    void contactsByKeys()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        MsgDlgTestHook = [](const QString &, int, int) { return 6; };
        TTiersF *w = customerOn(QStringLiteral("Contacts"));
        QVERIFY(w);
        TGridRowEditor *E = w->Contacts->Lines;
        const QStringList fields{"CONTACT", "TEL", "FAX", "MOBILE", "EMAIL"};
        for (const QString &name : {QStringLiteral("Marc"), QStringLiteral("Lea")}) {
            for (const QString &field : fields) {
                QWidget *e = editor(E, QStringLiteral("x") + field);
                QVERIFY2(e && (field == fields.first() || e->hasFocus()), qPrintable(field));
                typeInto(e, field == fields.first() ? name : QStringLiteral("0555"));
                press(e, Qt::Key_Return);
            }
        }
        const int code = w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QCOMPARE(f.value(QStringLiteral("SELECT LIST(NL || CONTACT || EMAIL) FROM (SELECT NL, CONTACT, EMAIL "
                                        "FROM CONTACTS WHERE TIERS=%1 ORDER BY NL)")
                             .arg(code))
                     .toString(),
                 QStringLiteral("1Marc0555,2Lea0555"));
        press(editor(E, QStringLiteral("xCONTACT")), Qt::Key_Escape); // the third, empty line goes
        QVERIFY(w->Contacts->Contacts->Locate(QStringLiteral("CONTACT"), QStringLiteral("Lea")));
        QVERIFY(w->Contacts->DeleteBtn->isVisible());
        w->Contacts->DeleteBtn->click();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CONTACTS WHERE TIERS=%1").arg(code)), 1);
        w->Contacts->setViewOnly(true);
        QVERIFY(!editor(E, QStringLiteral("xCONTACT"))->isVisible());
        QVERIFY(!w->Contacts->DeleteBtn->isVisible());
    }

    // Packaging: a packaging picked on the entry line and its quantity typed; the supplier's
    // panel stores it negated; only the entry line offers the picker.
    void packagingByKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("stored");
        QTest::newRow("customer") << 0 << 10.0;
        QTest::newRow("supplier") << 1 << -10.0;
    }
    void packagingByKeys()
    {
        QFETCH(int, kind);
        QFETCH(double, stored);
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (801, 'C1', 'Casier', 2)")));
        QWidget host;
        host.setLayout(new QVBoxLayout);
        host.resize(600, 300);
        host.show();
        TEmbTiers panel;
        panel.DockTo(&host, true);
        panel.OpenEmballage(kind, 55);
        QVERIFY(panel.OnEntryLine());
        QVERIFY(panel.Picker->isVisible());
        panel.Codes->DataSet()->Edit();
        panel.Codes->DataSet()->FieldByName(QStringLiteral("EMBALLAGE"))->setAsInteger(801);
        press(panel.Picker, Qt::Key_Return); // on to the quantity
        typeInto(panel.QteEdit, QStringLiteral("10"));
        press(panel.QteEdit, Qt::Key_Return);
        QCOMPARE(f.value(QStringLiteral("SELECT QTEINIT FROM EMBTIERS WHERE TIERS=55 AND EMBALLAGE=801"))
                     .toDouble(),
                 stored);
        QVERIFY(panel.OnEntryLine()); // ready for the next packaging
        QVERIFY(panel.EmbTiers->Locate(QStringLiteral("EMBALLAGE"), 801));
        QVERIFY(!panel.Picker->isVisible());
        QCOMPARE(panel.QteEdit->text().toDouble(), 10.0); // shown in the panel's direction
        typeInto(panel.QteEdit, QStringLiteral("4"));
        press(panel.QteEdit, Qt::Key_Down);
        QCOMPARE(f.value(QStringLiteral("SELECT QTEINIT FROM EMBTIERS WHERE TIERS=55 AND EMBALLAGE=801"))
                     .toDouble(),
                 stored * 0.4);
    }

    // The stock held's entry line is met on the designation picker when the company enters
    // its lines by designation, else on the reference picker: when the tab opens, after a line
    // is recorded, and when Down comes back onto it from a listed line.
    void stockHeldLandsOnItsPicker_data()
    {
        QTest::addColumn<bool>("byDesignation");
        QTest::newRow("by reference") << false;
        QTest::newRow("by designation") << true;
    }
    void stockHeldLandsOnItsPicker()
    {
        QFETCH(bool, byDesignation);
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        ExpandCompanyOptions(byDesignation ? 1 << 5 : 0, 0, 0, 0, 0);
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (501, 'P1', 'Eau', 1)")));
        TDelCom *w = delegateCreated();
        QVERIFY(w);
        w->LaPage->setCurrentWidget(w->Tab(QStringLiteral("Etat des stocks")));
        TStockTiers *S = w->Dotations;
        QWidget *landing = byDesignation ? S->DesignationPicker : S->RefPicker;
        QVERIFY(S->OnEntryLine());
        QVERIFY(landing->hasFocus()); // the tab opens on its entry line
        S->Codes->DataSet()->Edit();
        S->Codes->DataSet()->FieldByName(QStringLiteral("PX"))->setAsInteger(501);
        S->RefPicker->setFocus();
        press(S->RefPicker, Qt::Key_Return);
        press(S->RayonEdit, Qt::Key_Return);
        typeInto(S->QteEdit, QStringLiteral("6"));
        press(S->QteEdit, Qt::Key_Return);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM STOCKDOT WHERE PRODUIT=501")), 1);
        QVERIFY(S->OnEntryLine());
        QVERIFY(landing->hasFocus());

        // Up to the line just recorded, then Down back onto the entry line.
        S->QteEdit->setFocus();
        press(S->QteEdit, Qt::Key_Up);
        QVERIFY(!S->OnEntryLine());
        QVERIFY(S->RayonEdit->hasFocus());
        press(S->RayonEdit, Qt::Key_Down);
        QVERIFY(S->OnEntryLine());
        QVERIFY(landing->hasFocus());
        ExpandCompanyOptions(0, 0, 0, 0, 0);
    }
};

QTEST_MAIN(TestRowEditors)
#include "tst_row_editors.moc"
