#include "SalesSteps.h"
#include "GestureSteps.h"

#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/QueriesXI.h"
#include "documents/payments/PaymentForms.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/DocumentPages.h"
#include "sales/documents/DocumentPaymentsPage.h"
#include "sales/documents/Facture.h"
#include "sales/documents/SharedDialogs.h"
#include <QTextEdit>
#include "sales/documents/SalesEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The header of delivery notes and invoices as the operator fills it, from the ribbon's
// "Bon de livraison" and "Factures": the order reference, notes, removal, tariff, payment
// mode, discount kind and VAT exemption typed or picked by keys and saved with Ctrl+E; the
// delegate that follows the customer; the invoice's origin serving the lines typed after it;
// the subsidy page; the invoice's retention of guarantee asked with F9. The folder is read back
// after each step.
class TestSalesHeaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedFieldsAreStored_data();
    void typedFieldsAreStored();
    void impossibleDateRefused_data();
    void impossibleDateRefused();
    void tariffAddedWhileTheDocumentIsOpen_data();
    void tariffAddedWhileTheDocumentIsOpen();
    void vatExemptionChangesTheTotal_data();
    void vatExemptionChangesTheTotal();
    void tariffBringsItsVatExemption_data();
    void tariffBringsItsVatExemption();
    void delegateFollowsTheCustomer_data();
    void delegateFollowsTheCustomer();
    void invoiceOriginServesTypedLines();
    void subsidyTypedByKeys_data();
    void subsidyTypedByKeys();
    void retentionByF9_data();
    void retentionByF9();
    void paymentsTabByF7_data();
    void paymentsTabByF7();
    void instalmentsTypedByEnter();
    void newDocumentTurnedToAPage_data();
    void newDocumentTurnedToAPage();
    void retailSaleKeepsItsCustomer_data();
    void retailSaleKeepsItsCustomer();
    void tariffFollowsRights_data();
    void tariffFollowsRights();
    void retentionRefusedOnALockedInvoice();
    void invoiceLockedWhenItsWindowOpensAgain();
};

using SalesSteps::Choose;
using SalesSteps::Reach;
using SalesSteps::TypeOver;

namespace
{

// The delegate and the depot of the fixture.
const int Delegate = 9040, Depot = 9041;

using SalesSteps::Editor;

TDocumentHeaderWidgets *Header()
{
    return Editor() ? Editor()->findChild<TDocumentHeaderWidgets *>() : nullptr;
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

int DocumentCode()
{
    return Editor()->Frame()->DocumentKey().toInt();
}

QVariant Stored(const char *Field)
{
    return Operator::Value(
        QStringLiteral("SELECT %1 FROM BL WHERE CODE=%2").arg(QLatin1String(Field)).arg(DocumentCode()));
}

// The window of the ribbon's "Bon de livraison" or "Factures" on screen.
void OpenEditor(bool Invoice)
{
    SalesSteps::OpenSalesWindow(Invoice ? QStringLiteral("Factures") : QStringLiteral("Bon de livraison"),
                                Invoice ? QStringLiteral("TFactureF") : QStringLiteral("TBLF"));
}

// The customer's code typed over the one shown, then Enter.
void TypeCustomer(const QString &Customer)
{
    QVERIFY(Operator::FocusOn(Editor()->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Customer);
    Operator::Settle(50);
}

// Ctrl + keypad "+": a new document, Enter on its number, its customer by code.
void BeginDocument(bool Invoice, const QString &Customer)
{
    OpenEditor(Invoice);
    if (QTest::currentTestFailed())
        return;
    SalesSteps::BeginDocument(Customer);
}

// F4, then reference, quantity and price each with Enter.
void TypeLine(const QString &Ref, const QString &Quantity, const QString &Price)
{
    if (Operator::Focus() != Editor()->rxRef) {
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
    }
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Editor()->rxRef));
    Operator::Enter(Ref);
    Operator::Enter(Quantity);
    Operator::Enter(Price);
    Operator::Settle(100);
}

// A new document for CL0002 saved with one line of 2 × 40 excluding tax (COCA33, 10 % VAT).
void DocumentWithLine(bool Invoice)
{
    BeginDocument(Invoice, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("40"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// The bar's "Premier" (or "Dernier" when the document is the first) shows another document; its
// number typed into the number edit brings the document back.
void OtherDocumentAndBack()
{
    const int code = DocumentCode();
    const int number = Stored("NUMERO").toInt();
    QVERIFY(Operator::ClickButton(QStringLiteral("Premier")));
    Operator::Settle(100);
    if (DocumentCode() == code) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Dernier")));
        Operator::Settle(100);
    }
    QVERIFY(DocumentCode() != code);
    SalesSteps::TypeNumber(Editor()->eCODE, number);
    QCOMPARE(DocumentCode(), code);
}

// The invoice Code (number Number) shown in the invoice window on screen: double-clicked in the
// list the window opens on, or its number typed.
void ShowInvoice(int Code, int Number)
{
    auto *w = qobject_cast<TFactureF *>(Editor());
    QVERIFY(w);
    if (!w->eCODE->isVisible()) {
        QVERIFY(Operator::ClickRow(w->Grille, QStringLiteral("CODE"), Code, 0, true));
        Operator::Settle(100);
    } else {
        SalesSteps::TypeNumber(w->eCODE, Number);
    }
    QCOMPARE(DocumentCode(), Code);
}

void ClickBox(QCheckBox *Box)
{
    QVERIFY(Reach(Box));
    Operator::Click(Box);
    Operator::Settle(50);
}

} // namespace

void TestSalesHeaders::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // A delegate who follows CL0002, and a depot serving invoice lines.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (%1, 2, 'D01', 'Délégué Sud')")
                               .arg(Delegate)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (%1, 3, 'DP2', 'Dépôt Nord')")
                               .arg(Depot)));
    // Another note and invoice of CL0001, to go to and come back from.
    for (const int complement : {3, 10})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, "
                           "OPDATE) VALUES (%1, 700, %2, %3, 1001, 1, CURRENT_DATE - 1)")
                .arg(9600 + complement)
                .arg(complement)
                .arg(complement == 10 ? 7 : 0)));
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE CLIENTS SET COMMERCIAL=%1, INFOS='Paie à 30 jours' WHERE CODE=1002")
            .arg(Delegate)));
    Operator::ClearMessages();
}

void TestSalesHeaders::typedFieldsAreStored_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::newRow("delivery note") << false;
    QTest::newRow("invoice") << true;
}

void TestSalesHeaders::typedFieldsAreStored()
{
    QFETCH(bool, invoice);
    DocumentWithLine(invoice);
    if (QTest::currentTestFailed())
        return;
    TDocumentHeaderWidgets *h = Header();
    QVERIFY(h);
    TypeOver(h->BCN, QStringLiteral("BC-77"));
    TypeOver(h->eInfos, QStringLiteral("Livrer avant midi"));
    TypeOver(h->Chauffeur, QStringLiteral("Samir"));
    TypeOver(h->Matricule, QStringLiteral("123 TU 4567"));
    TypeOver(h->BonEnlevement, QStringLiteral("E-9"));
    Choose(h->eTarif, 2);
    Choose(h->ModePaiement, 3);
    QVERIFY(!h->TREMISE->isChecked());
    ClickBox(h->TREMISE);
    QCOMPARE(h->TREMISE->text(), QStringLiteral("Remise"));
    // "Informations tiers" shows the notes of the document's customer; "Fermer" closes it.
    auto info = std::make_shared<QString>();
    Operator::OnDialog([info](QWidget *d) {
        auto *f = qobject_cast<TInfosTiersF *>(d);
        if (!f)
            return false;
        *info = f->Infos->toPlainText();
        return Operator::ClickButton(QStringLiteral("Fermer"), d);
    });
    Operator::Click(h->InformationsTiers);
    Operator::Settle(100);
    QCOMPARE(*info, QStringLiteral("Paie à 30 jours"));
    // Ctrl+E saves the header.
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("NBC").toString(), QStringLiteral("BC-77"));
    QCOMPARE(Stored("INFOS").toString(), QStringLiteral("Livrer avant midi"));
    QCOMPARE(Stored("CHAUFFEUR").toString(), QStringLiteral("Samir"));
    QCOMPARE(Stored("MATRICULE").toString(), QStringLiteral("123 TU 4567"));
    QCOMPARE(Stored("BE").toString(), QStringLiteral("E-9"));
    QCOMPARE(Stored("PRIX").toInt(), 2);
    QCOMPARE(Stored("MP").toInt(), 3);
    QCOMPARE(Stored("TREMISE").toInt(), 1);

    // Another document with the bar, and back by its number: the widgets show what is stored.
    const int code = DocumentCode();
    OtherDocumentAndBack();
    QCOMPARE(DocumentCode(), code);
    QCOMPARE(h->BCN->text(), QStringLiteral("BC-77"));
    QCOMPARE(h->eTarif->currentData().toInt(), 2);
    QCOMPARE(h->ModePaiement->currentData().toInt(), 3);
    QVERIFY(h->TREMISE->isChecked());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestSalesHeaders::tariffAddedWhileTheDocumentIsOpen_data()
{
    typedFieldsAreStored_data();
}

// A price category added from the home screen while a document stays open is in the document's
// "Prix" list when the operator comes back to it, and the lines typed after choosing it are
// priced at it.
void TestSalesHeaders::tariffAddedWhileTheDocumentIsOpen()
{
    QFETCH(bool, invoice);
    BeginDocument(invoice, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    TDocumentHeaderWidgets *h = Header();
    QVERIFY(h);
    const QString label = invoice ? QStringLiteral("Grossistes facture") : QStringLiteral("Grossistes BL");
    QCOMPARE(h->eTarif->findText(label), -1);

    QVERIFY(Operator::Home(QStringLiteral("Catégories de prix")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TTarifsF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    Operator::Type(label);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int tariff =
        Operator::Value(QStringLiteral("SELECT CODE FROM TPRIX WHERE LIBELLE='%1'").arg(label)).toInt();
    QVERIFY(tariff != 0);
    // The soda at 7.25 without tax in the new category.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) SELECT "
                                          "CODE, %1, 1, 7.25 FROM PRODUITS WHERE REF='COCA33'")
                               .arg(tariff)));

    OpenEditor(invoice);
    QCOMPARE(Header(), h);
    QCOMPARE(h->eTarif->itemText(h->eTarif->findData(tariff)), label);
    Choose(h->eTarif, tariff);
    QCOMPARE(h->eTarif->currentText(), label);
    // The price shown is left as it is.
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QString());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("PRIX").toInt(), tariff);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1").arg(DocumentCode()))
                 .toDouble(),
             7.25);
}

void TestSalesHeaders::vatExemptionChangesTheTotal_data()
{
    typedFieldsAreStored_data();
}

// "Exonéré de TVA" ticked takes the VAT out of the stored and shown total; unticked, it comes
// back.
void TestSalesHeaders::vatExemptionChangesTheTotal()
{
    QFETCH(bool, invoice);
    DocumentWithLine(invoice);
    if (QTest::currentTestFailed())
        return;
    const double withVat = Stored("TTC").toDouble();
    const QString shownWithVat = Editor()->TotalTTC->text();
    TDocumentHeaderWidgets *h = Header();
    ClickBox(h->NoTVA);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("NOTVA").toInt(), 1);
    // The 10 % of 80 leaves the total, on screen too.
    QCOMPARE(withVat - Stored("TTC").toDouble(), 8.0);
    QVERIFY(Editor()->TotalTTC->text() != shownWithVat);
    ClickBox(h->NoTVA);
    QCOMPARE(Stored("TTC").toDouble(), withVat);
    QCOMPARE(Editor()->TotalTTC->text(), shownWithVat);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestSalesHeaders::tariffBringsItsVatExemption_data()
{
    typedFieldsAreStored_data();
}

// A document being made takes the VAT exemption of the tariff chosen for it, and is totalled
// without VAT; a tariff chosen for a saved document leaves its exemption as it is.
void TestSalesHeaders::tariffBringsItsVatExemption()
{
    QFETCH(bool, invoice);
    const int exempt = 9801;
    if (Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE CODE=%1").arg(exempt)).toInt() ==
        0) {
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE, TVA) VALUES "
                                              "(%1, 'Export exonéré', 1, 1)")
                                   .arg(exempt)));
        // Signed in again, the program knows the new tariff.
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    }
    BeginDocument(invoice, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    TDocumentHeaderWidgets *h = Header();
    QVERIFY(h);
    QVERIFY(!h->NoTVA->isChecked());
    Choose(h->eTarif, exempt);
    QVERIFY(h->NoTVA->isChecked());
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("40"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("PRIX").toInt(), exempt);
    QCOMPARE(Stored("NOTVA").toInt(), 1);
    QCOMPARE(Stored("TTC").toDouble(), 80.0);
    // The saved document given the ordinary tariff stays exempt.
    Choose(h->eTarif, 1);
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("PRIX").toInt(), 1);
    QCOMPARE(Stored("NOTVA").toInt(), 1);
}

void TestSalesHeaders::delegateFollowsTheCustomer_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<QStringList>("customers"); // typed one after the other
    QTest::addColumn<int>("delegate");          // stored ORIGINE (0: none)
    QTest::newRow("customer followed by a delegate") << false << QStringList{"CL0002"} << Delegate;
    QTest::newRow("customer without delegate") << false << QStringList{"CL0001"} << 0;
    QTest::newRow("another customer typed: his delegate")
        << false << QStringList{"CL0001", "CL0002"} << Delegate;
    QTest::newRow("another customer typed: no delegate left")
        << false << QStringList{"CL0002", "CL0001"} << 0;
    QTest::newRow("invoices have none") << true << QStringList{"CL0002"} << 0;
}

// A new note goes with the delegate who follows its customer.
void TestSalesHeaders::delegateFollowsTheCustomer()
{
    QFETCH(bool, invoice);
    QFETCH(QStringList, customers);
    QFETCH(int, delegate);
    BeginDocument(invoice, customers.first());
    for (const QString &c : customers.mid(1))
        TypeCustomer(c);
    if (!invoice)
        QCOMPARE(Header()->Bdot->currentData().toInt(), delegate);
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("10"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT COALESCE(ORIGINE, 0) FROM BL WHERE CODE=%1").arg(DocumentCode()))
                 .toInt(),
             delegate);
}

// On an invoice the origin list ("Stock" first) only serves the lines typed after it is chosen.
void TestSalesHeaders::invoiceOriginServesTypedLines()
{
    BeginDocument(true, QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    QComboBox *origin = Header()->Bdot;
    QCOMPARE(origin->itemText(0), QStringLiteral("Stock"));
    Choose(origin, Depot);
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("10"));
    Choose(origin, origin->itemData(0).toInt());
    TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("1"), QStringLiteral("10"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, COALESCE(ORIGINE, 0) FROM DETAILBL WHERE BL=%1 ORDER BY "
                                "PRODUIT")
                     .arg(DocumentCode())),
             (QList<QVariantList>{{4, Depot}, {5, 0}}));
}

void TestSalesHeaders::subsidyTypedByKeys_data()
{
    typedFieldsAreStored_data();
}

// "Subventions et prises en charge": the structure is chosen and the rate typed by keys; the
// database takes the rate's share of the amount as the subsidy, shown at once; a rate that is
// not one is refused and changes nothing; "(Aucune)" stores 0.
void TestSalesHeaders::subsidyTypedByKeys()
{
    QFETCH(bool, invoice);
    DocumentWithLine(invoice);
    if (QTest::currentTestFailed())
        return;
    TDocumentHeaderWidgets *h = Header();
    QVERIFY(Operator::ShowTab(h->eBas, QStringLiteral("Subventions et prises en charge")));
    QCOMPARE(h->Structure->currentText(), QStringLiteral("(Aucune)"));

    // The customers come with the focus; the first after "(Aucune)" is the first customer.
    QVERIFY(Operator::FocusOn(h->Structure));
    Operator::Key(Qt::Key_Down);
    const int structure = h->Structure->currentData().toInt();
    QVERIFY(structure != 0);
    Operator::Key(Qt::Key_Tab);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(h->TauxSubvention));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Enter(QStringLiteral("25"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("CENTRE").toInt(), structure);
    QCOMPARE(Stored("TAUXSUBVENTION").toDouble(), 25.0);
    // 25 % of the 80 excluding tax.
    QCOMPARE(Stored("SUBVENTION").toDouble(), 20.0);
    QCOMPARE(h->Subvention->text(), QLocale().toString(20.0, 'f', 2));

    for (const QString &wrong : {QStringLiteral("abc"), QStringLiteral("150"), QStringLiteral("-5")}) {
        Operator::ClearMessages();
        TypeOver(h->TauxSubvention, wrong);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Operator::Messages().first().contains(QStringLiteral("n'est pas un taux correct")),
                 qPrintable(wrong + QLatin1Char(':') + Shown()));
        QCOMPARE(Stored("TAUXSUBVENTION").toDouble(), 25.0);
        QCOMPARE(h->TauxSubvention->text(), QStringLiteral("25"));
    }
    Operator::ClearMessages();

    // Another document and back: the structure is shown by its name.
    const QString name = h->Structure->currentText();
    OtherDocumentAndBack();
    QVERIFY(Reach(h->Structure));
    QCOMPARE(h->Structure->currentText(), name);

    QVERIFY(Operator::FocusOn(h->Structure));
    Operator::Key(Qt::Key_Up);
    Operator::Key(Qt::Key_Tab);
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Enter(QStringLiteral("0"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("CENTRE").toInt(), 0);
    QCOMPARE(Stored("SUBVENTION").toDouble(), 0.0);
    QCOMPARE(h->Structure->currentText(), QStringLiteral("(Aucune)"));
}

void TestSalesHeaders::retentionByF9_data()
{
    QTest::addColumn<QStringList>("rates"); // typed in turn
    QTest::addColumn<QVariant>("stored");   // TAUX afterwards, null: no row
    QTest::addColumn<double>("retained");
    QTest::newRow("10 % of 80") << QStringList{"10"} << QVariant(10.0) << 8.0;
    QTest::newRow("changed") << QStringList{"10", "5"} << QVariant(5.0) << 4.0;
    QTest::newRow("0 removes it") << QStringList{"10", "0"} << QVariant() << 0.0;
    QTest::newRow("above 100 ignored") << QStringList{"10", "150"} << QVariant(10.0) << 8.0;
}

// F9 on an invoice asks the rate of the retention of guarantee; the database keeps the rate's
// share of the amount excluding tax, and the invoice shows it.
void TestSalesHeaders::retentionByF9()
{
    QFETCH(QStringList, rates);
    QFETCH(QVariant, stored);
    QFETCH(double, retained);
    DocumentWithLine(true);
    if (QTest::currentTestFailed())
        return;
    auto *w = qobject_cast<TFactureF *>(Editor());
    QVERIFY(w);
    for (const QString &r : rates) {
        auto asked = std::make_shared<bool>(false);
        Operator::OnDialog([r, asked](QWidget *d) {
            auto *q = qobject_cast<TxiQuery *>(d);
            if (!q)
                return false;
            *asked = true;
            Operator::FocusOn(q->eCalc);
            Operator::Key(Qt::Key_End);
            Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
            Operator::Type(r);
            Operator::Click(q->OkBtn);
            return true;
        });
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_F9);
        Operator::Settle(100);
        QVERIFY2(*asked, qPrintable(r));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString row = QStringLiteral(" FROM RETENUEGARANTIE WHERE BL=%1").arg(DocumentCode());
    const QVariant taux = Operator::Value(QStringLiteral("SELECT TAUX") + row);
    QCOMPARE(taux.isNull(), stored.isNull());
    if (!stored.isNull()) {
        QCOMPARE(taux.toDouble(), stored.toDouble());
        QCOMPARE(Operator::Value(QStringLiteral("SELECT RETENUE") + row).toDouble(), retained);
        QVERIFY2(w->RetenueGarantie->text().endsWith(QLocale().toString(retained, 'f', 2)),
                 qPrintable(w->RetenueGarantie->text()));
    } else {
        QVERIFY(w->RetenueGarantie->text().isEmpty());
    }
}

// The documents of the payments tab: a stored note, invoice or order of 100 excluding tax
// (no VAT) for CL0002, numbered from 801, and payments of 40 allocated to some of them.
enum Kind { NoteKind, InvoiceKind, OrderKind };

void TestSalesHeaders::paymentsTabByF7_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("paymentKind"); // the document kind of its payments
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("paid");   // a payment is allocated to it
    QTest::addColumn<bool>("opens");  // F7 shows the payments
    QTest::addColumn<bool>("offers"); // the offer to enter one is asked
    QTest::newRow("note being typed")
        << int(NoteKind) << 2 << "Règlements" << false << false << false << false;
    QTest::newRow("note without payment")
        << int(NoteKind) << 2 << "Règlements" << true << false << false << true;
    QTest::newRow("note with a payment")
        << int(NoteKind) << 2 << "Règlements" << true << true << true << false;
    QTest::newRow("invoice with a payment")
        << int(InvoiceKind) << 4 << "Règlements" << true << true << true << false;
    QTest::newRow("invoice without payment")
        << int(InvoiceKind) << 4 << "Règlements" << true << false << false << true;
    // Payments of the note's kind do not settle the invoice.
    QTest::newRow("invoice, another kind's payment")
        << int(InvoiceKind) << 2 << "Règlements" << true << true << false << true;
    QTest::newRow("order with an advance")
        << int(OrderKind) << 1 << "Avances" << true << true << true << false;
    QTest::newRow("order without advance")
        << int(OrderKind) << 1 << "Avances" << true << false << false << true;
}

// F7 switches a sales document to its payments tab ("Règlements", "Avances" of orders) only on a
// saved document with payments allocated to it; without, it offers to enter one; F7 again goes
// back.
void TestSalesHeaders::paymentsTabByF7()
{
    QFETCH(int, kind);
    QFETCH(int, paymentKind);
    QFETCH(QString, caption);
    QFETCH(bool, stored);
    QFETCH(bool, paid);
    QFETCH(bool, opens);
    QFETCH(bool, offers);
    static int row = 0;
    ++row;
    const int key = 9700 + row, number = 800 + row;
    if (stored) {
        if (kind == OrderKind) {
            QVERIFY(Operator::Exec(
                QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, COMMERCIAL, OPDATE, PFX) "
                               "VALUES (%1, %2, 1002, 1, CURRENT_DATE, 0)")
                    .arg(key)
                    .arg(number)));
            QVERIFY(Operator::Exec(
                QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, MQX, PUHT, "
                               "MPRIX, TVA) VALUES (%1, 1, 1, 4, 1, 1, 100, 1, 0)")
                    .arg(key)));
        } else {
            QVERIFY(Operator::Exec(
                QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, "
                               "OPDATE) VALUES (%1, %2, %3, %4, 1002, 1, CURRENT_DATE)")
                    .arg(key)
                    .arg(number)
                    .arg(kind == InvoiceKind ? 10 : 3)
                    .arg(kind == InvoiceKind ? 7 : 0)));
            QVERIFY(Operator::Exec(
                QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, "
                               "TVA) VALUES (%1, 1, 1, 4, 1, 1, 100, 1, 0)")
                    .arg(key)));
        }
    }
    if (paid) {
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU) "
                                              "VALUES (%1, %2, 1002, CURRENT_DATE, 40)")
                                   .arg(key)
                                   .arg(number)));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) "
                                              "VALUES (%1, %2, %1, 40)")
                                   .arg(key)
                                   .arg(paymentKind)));
    }
    Operator::ClearMessages();
    const QString cls = kind == OrderKind     ? QStringLiteral("TBCCF")
                        : kind == InvoiceKind ? QStringLiteral("TFactureF")
                                              : QStringLiteral("TBLF");
    SalesSteps::OpenSalesWindow(kind == OrderKind     ? QStringLiteral("Bon de commande")
                                : kind == InvoiceKind ? QStringLiteral("Factures")
                                                      : QStringLiteral("Bon de livraison"),
                                cls);
    if (QTest::currentTestFailed())
        return;
    TSalesEditor *w = Editor();
    QVERIFY(w);
    QCOMPARE(w->Tabs->tabText(1), caption);
    QVERIFY(w->Tabs->isTabVisible(1));
    if (stored) {
        if (!w->eCODE->isVisible()) {
            // The window opens on its list of documents: a double click shows the document.
            QVERIFY(Operator::ClickRow(w->Grille, QStringLiteral("CODE"), key, 0, true));
            Operator::Settle(100);
        } else {
            SalesSteps::TypeNumber(w->eCODE, number);
        }
        QCOMPARE(w->PaymentDocumentKey(), key);
    } else {
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
    }
    QVERIFY(w->IsReady());
    Operator::ClearMessages();
    // "Non": no payment is entered.
    if (offers)
        Operator::Answer(QStringLiteral("saisisse le règlement"), 7);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_F7);
    Operator::Settle(100);
    QCOMPARE(w->Tabs->currentIndex(), opens ? 1 : 0);
    QCOMPARE(Operator::Messages().size(), offers ? 1 : 0);
    if (offers)
        QVERIFY(Operator::Messages().first().endsWith(
            QStringLiteral("Désirez-vous que le logiciel saisisse le règlement de manière automatique ?")));
    auto *list = w->TBMvt->findChild<TPaymentDocumentList *>();
    QVERIFY(list);
    if (opens) {
        QCOMPARE(list->RG->RecordCount(), 1);
        QCOMPARE(list->RG->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 40.0);
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_F7);
        Operator::Settle(100);
        QCOMPARE(w->Tabs->currentIndex(), 0);
    }
    SalesSteps::AbandonNew();
}

// The instalments page of a stored invoice: Enter walks the number, the date and the amount, and
// on the amount records the instalment and comes back to the number for the next one; the row
// offered after the last one is not kept when the page is read again.
void TestSalesHeaders::newDocumentTurnedToAPage_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<QString>("page");
    QTest::newRow("invoice, disbursements") << true << "Débours";
    QTest::newRow("invoice, instalments") << true << "Echéances";
    QTest::newRow("note, instalments") << false << "Echéances";
}

// A new document whose tab of a page is clicked is saved, and the page it turned to stays shown
// alone: the lines the saved document shows again are not left drawn under it.
void TestSalesHeaders::newDocumentTurnedToAPage()
{
    QFETCH(bool, invoice);
    QFETCH(QString, page);
    BeginDocument(invoice, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    TSalesEditor *w = Editor();
    QCOMPARE(w->Frame()->Header->State(), dsInsert);
    int index = -1;
    for (int i = 0; i < w->Corps->count(); ++i)
        if (w->Corps->tabText(i) == page)
            index = i;
    QVERIFY2(index > 0 && w->Corps->isTabVisible(index), qPrintable(page));
    QVERIFY(Operator::ShowTab(w->Corps, page));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(w->Frame()->Header->State() != dsInsert);
    QCOMPARE(Stored("CLIENT").toInt() > 0, true);
    QCOMPARE(w->Corps->currentIndex(), index);
    QVERIFY(w->Corps->widget(index)->isVisible());
    for (int i = 0; i < w->Corps->count(); ++i)
        if (i != index)
            QVERIFY2(!w->Corps->widget(i)->isVisible(), qPrintable(w->Corps->tabText(i)));
    QVERIFY(Operator::ShowTab(w->Corps, w->Corps->tabText(0)));
}

void TestSalesHeaders::instalmentsTypedByEnter()
{
    DocumentWithLine(true);
    if (QTest::currentTestFailed())
        return;
    const int code = DocumentCode();
    TSalesEditor *w = Editor();
    auto *invoice = qobject_cast<TFactureF *>(w);
    QVERIFY(invoice);
    TInstalmentsPage *page = invoice->Echeances;
    QVERIFY(page);
    QVERIFY(w->Corps->isTabVisible(w->Corps->indexOf(page)));
    QVERIFY(Operator::ShowTab(w->Corps, w->Corps->tabText(w->Corps->indexOf(page))));
    Operator::Settle(100);
    auto *number = page->findChild<QLineEdit *>(QStringLiteral("eEcheance"));
    auto *date = page->findChild<QDateEdit *>(QStringLiteral("eDateEcheance"));
    auto *amount = page->findChild<QLineEdit *>(QStringLiteral("eMontant"));
    QVERIFY(number && date && amount);
    QVERIFY(Operator::FocusOn(number));
    for (const char *typed : {"60", "40,5"}) {
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(number));
        Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(date));
        Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(amount));
        Operator::Enter(QString::fromLatin1(typed));
        Operator::Settle(50);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    }
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(number));
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT ECHEANCE, MONTANT FROM ECHEANCES WHERE DOCUMENT=%1 ORDER BY "
                                      "ECHEANCE")
                           .arg(code)),
        (QList<QVariantList>{{1, 60.0}, {2, 40.5}}));
    // Read again: the row offered after the last one is not kept.
    QVERIFY(Operator::ShowTab(w->Corps, w->Corps->tabText(0)));
    QVERIFY(Operator::ShowTab(w->Corps, w->Corps->tabText(w->Corps->indexOf(page))));
    Operator::Settle(100);
    QCOMPARE(page->Echeances->RecordCount(), 2);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM ECHEANCES WHERE DOCUMENT=%1").arg(code)).toInt(),
        2);
}

void TestSalesHeaders::retailSaleKeepsItsCustomer_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<bool>("retail");
    QTest::addColumn<bool>("kept"); // the customer fixed once the document has a line
    QTest::newRow("ordinary note") << false << false << false;
    QTest::newRow("retail sale") << false << true << true;
    QTest::newRow("invoice") << true << false << true;
}

// A retail sale and an invoice count in their customer's account from their first line on:
// their customer can no longer be typed over (an invoice's only through "Modifier le client");
// an ordinary note's customer can until an invoice takes its lines.
void TestSalesHeaders::retailSaleKeepsItsCustomer()
{
    QFETCH(bool, invoice);
    QFETCH(bool, retail);
    QFETCH(bool, kept);
    OpenEditor(invoice);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    TSalesEditor *w = Editor();
    if (retail)
        ClickBox(w->SortieDetail);
    QVERIFY(w->rxClient->isEnabled());
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("40"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    if (!invoice)
        QCOMPARE(Stored("DETAIL").toInt(), retail ? 1 : 0);
    QCOMPARE(Stored("CLIENT").toInt(), 1002);
    QCOMPARE(w->rxClient->isEnabled(), !kept);
    // Shown again from the list, the document keeps the rule.
    OtherDocumentAndBack();
    QCOMPARE(w->rxClient->isEnabled(), !kept);
    QCOMPARE(Stored("CLIENT").toInt(), 1002);
}

void TestSalesHeaders::tariffFollowsRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rights"); // the waiter's first rights word
    QTest::addColumn<bool>("enabled");
    QTest::newRow("administrator") << "Administrateur" << 0 << true;
    QTest::newRow("waiter without right 112") << "Lucas (serveur)" << 0 << false;
    QTest::newRow("waiter with right 112") << "Lucas (serveur)" << (1 << 11) << true;
}

// A new delivery note's tariff may be changed only by a user given right 112.
void TestSalesHeaders::tariffFollowsRights()
{
    QFETCH(QString, user);
    QFETCH(int, rights);
    QFETCH(bool, enabled);
    // The delivery notes (507: fifth word, bit 6) beside the rights of the row.
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE COMMERCIAUX SET V1=%1, V5=BIN_OR(COALESCE(V5, 0), 64) WHERE CODE=2")
            .arg(rights)));
    QVERIFY(Operator::ChangeUser(user, user.startsWith(QLatin1String("Lucas")) ? QStringLiteral("LUCAS")
                                                                               : QString()));
    OpenEditor(false);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    auto *w = qobject_cast<TBLF *>(Editor());
    QVERIFY(w);
    QVERIFY(w->HeaderWidgets->eTarif->isVisible());
    QCOMPARE(w->HeaderWidgets->eTarif->isEnabled(), enabled);
    SalesSteps::AbandonNew();
}

// A user whose documents lock at once (a delay of 0) may change only the invoice he saved last:
// F9 on another one is refused in French before any question, and no retention is stored.
void TestSalesHeaders::retentionRefusedOnALockedInvoice()
{
    const int code = 9700;
    // The invoices (514: fifth word, bit 14) for the waiter, whose documents lock at once.
    QVERIFY(Operator::Exec(QStringLiteral(
        "UPDATE COMMERCIAUX SET BLOCAGE_BL=0, V5=BIN_OR(COALESCE(V5, 0), 8192) WHERE CODE=2")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, "
                                      "OPDATE) VALUES (%1, %1, 10, 7, 1002, 2, CURRENT_DATE)")
                           .arg(code)));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    OpenEditor(true);
    ShowInvoice(code, code);
    if (QTest::currentTestFailed())
        return;
    auto asked = std::make_shared<bool>(false);
    Operator::OnDialog([asked](QWidget *d) {
        auto *q = qobject_cast<TxiQuery *>(d);
        if (!q)
            return false;
        *asked = true;
        Operator::Click(q->CancelBtn);
        return true;
    });
    Operator::ClearMessages();
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_F9);
    Operator::Settle(100);
    QVERIFY(!*asked);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Modification impossible.")});
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM RETENUEGARANTIE WHERE BL=%1").arg(code)).toInt(),
        0);
}

// With a delay of 0 the invoice saved last may still be changed, but only until the invoice
// window is opened again: a line typed then is refused and not stored.
void TestSalesHeaders::invoiceLockedWhenItsWindowOpensAgain()
{
    QVERIFY(Operator::Exec(QStringLiteral(
        "UPDATE COMMERCIAUX SET BLOCAGE_BL=0, V5=BIN_OR(COALESCE(V5, 0), 8192) WHERE CODE=2")));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    const QString other =
        Operator::Value(
            QStringLiteral("SELECT FIRST 1 REF FROM PRODUITS WHERE NATURE=1 AND COALESCE(LOT, 0)=0 "
                           "AND REF NOT IN ('COCA33', 'ORANGINA') ORDER BY CODE"))
            .toString();
    QVERIFY(!other.isEmpty());
    auto reopen = [] {
        if (Operator::ActiveClass() == QLatin1String("TFactureF")) {
            // Ctrl+F6 closes the window.
            Operator::Key(Qt::Key_F6, Qt::ControlModifier);
            Operator::Settle(100);
        }
        QVERIFY(Operator::ActiveClass() != QLatin1String("TFactureF"));
        OpenEditor(true);
    };
    reopen();
    DocumentWithLine(true);
    if (QTest::currentTestFailed())
        return;
    const int code = DocumentCode();
    const int number = Stored("NUMERO").toInt();
    const QString lines = QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(code);
    // Saved last in this window: still open to changes.
    TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("1"), QStringLiteral("10"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(lines).toInt(), 2);

    reopen();
    ShowInvoice(code, number);
    if (QTest::currentTestFailed())
        return;
    Operator::ClearMessages();
    TypeLine(other, QStringLiteral("1"), QStringLiteral("10"));
    QVERIFY2(Shown().contains(QStringLiteral("Le délai qui vous est alloué est expiré.")),
             qPrintable(Shown()));
    QCOMPARE(Operator::Value(lines).toInt(), 2);
}

// A date no calendar has (31 February) typed into a document's date and Enter: refused in French,
// naming what was typed; the document keeps its date, and no other date is taken in silence.
void TestSalesHeaders::impossibleDateRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("quote") << "Devis et Proformas"
                           << "TFDevis";
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF";
    QTest::newRow("customer order") << "Bon de commande"
                                    << "TBCCF";
}

void TestSalesHeaders::impossibleDateRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    SalesSteps::OpenSalesWindow(button, windowClass);
    TSalesEditor *w = Editor();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    QVERIFY(w->eDate && w->eDate->isEnabled());
    const QDate kept = w->eDate->date();
    const int year = kept.year();
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(w->eDate));
    w->eDate->setSelectedSection(QDateTimeEdit::DaySection);
    const QString typed = QStringLiteral("31/02/%1").arg(year);
    Operator::Type(QString(typed).remove(QLatin1Char('/')));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Shown().contains(typed) && Shown().contains(QStringLiteral("n'existe pas")),
             qPrintable(Shown()));
    QCOMPARE(w->eDate->date(), kept);
    QCOMPARE(w->Frame()->Header->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date(), kept);
    SalesSteps::AbandonNew();
    GestureSteps::CloseWindows();
}

OPERATOR_TEST_MAIN(TestSalesHeaders)
#include "tst_sales_headers.moc"
