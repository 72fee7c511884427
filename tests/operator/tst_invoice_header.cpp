#include "tests/operator/SalesSteps.h"

#include "components/qoDataSet.h"
#include "sales/documents/Facture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

// The header of a product invoice as the administrator keys it: its number changed through
// the renumbering button, its customer changed through "Modifier le client" while it is
// unpaid and refused once it is paid, the totals it carries beside HT, TVA and TTC, and a
// "bis" invoice typed under the number of another where the company allows it.
class TestInvoiceHeader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void renumbered_data();
    void renumbered();
    void customerChanged();
    void paidInvoiceKeepsItsCustomer();
    void totalsBesideTheAmounts();
    void bisInvoiceTakesATakenNumber();
    void multipliersBesideNewLines_data();
    void multipliersBesideNewLines();

private:
    qint64 m_invoice = 0;
};

namespace
{

TFF *Invoice()
{
    return qobject_cast<TFF *>(Operator::ActiveWindow());
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

QVariant Column(const char *Name, qint64 Code)
{
    return Operator::Value(
        QStringLiteral("SELECT %1 FROM BL WHERE CODE=%2").arg(QLatin1String(Name)).arg(Code));
}

// The renumbering question answered with Answer typed over the number it proposes.
void AnswerNumber(const QString &Answer, QString *Asked)
{
    Operator::OnDialog([Answer, Asked](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
        auto *prompt = d->findChild<QLabel *>(QStringLiteral("Prompt"));
        if (!edit || !Operator::FocusOn(edit))
            return false;
        *Asked = (prompt ? prompt->text() : QString()) + QLatin1Char('|') + edit->text();
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(Answer);
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
}

// "Modifier le client", the code typed where the caret then stands, the header saved with
// Ctrl+E; false when the caret did not go to the customer's code.
bool ChangeCustomer(TFF *W, const QString &Code)
{
    Operator::Click(W->ModifierClient);
    Operator::Settle(50);
    if (Operator::Focus() != W->rxClient)
        return false;
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Code);
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    return true;
}

} // namespace

// A BL-Facture for CL0002 typed by keys: two Coca-Cola at 40.
void TestInvoiceHeader::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureF")));
    TFF *w = Invoice();
    QVERIFY(w);
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QVERIFY(SalesSteps::TypeCustomer(w, QStringLiteral("CL0002")));
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("40"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    m_invoice = w->Data->DocumentKey().toLongLong();
    QVERIFY(m_invoice != 0);
    QCOMPARE(Column("CLIENT", m_invoice).toInt(), 1002);
    // Another invoice of the same year and series, numbered 4400.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, EXERCICE, COMPLEMENT, PFX, DETAIL, CLIENT, "
                       "OPDATE) SELECT 9400, 4400, EXERCICE, COMPLEMENT, PFX, DETAIL, CLIENT, "
                       "OPDATE FROM BL WHERE CODE=%1")
            .arg(m_invoice)));
}

void TestInvoiceHeader::renumbered_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a number") << "4321" << true << QString();
    QTest::newRow("with spaces") << " 4322 " << true << QString();
    QTest::newRow("zero") << "0" << false << QString();
    QTest::newRow("negative") << "-5" << false << QString();
    QTest::newRow("words") << "douze" << false << QString();
    QTest::newRow("another invoice's")
        << "4400" << false << QStringLiteral("Une autre facture portant le même numéro existe déjà.");
}

// The button beside the number asks the new number with the current one; a whole number
// above 0 that no other invoice holds is stored, anything else changes nothing.
void TestInvoiceHeader::renumbered()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    QFETCH(QString, refusal);
    TFF *w = Invoice();
    QVERIFY(w);
    QVERIFY(w->btnEdit->isVisible());
    Operator::ClearMessages();
    const int before = Column("NUMERO", m_invoice).toInt();
    QString asked;
    AnswerNumber(answer, &asked);
    Operator::Click(w->btnEdit);
    Operator::Settle(100);
    Operator::MainWindowActive();
    QCOMPARE(Shown(), refusal);
    QCOMPARE(asked,
             QStringLiteral("Veuillez introduire un nouveau numéro pour cette facture|%1").arg(before));
    const int expected = taken ? answer.trimmed().toInt() : before;
    QCOMPARE(Column("NUMERO", m_invoice).toInt(), expected);
    QCOMPARE(w->eCODE->text(), QString::number(expected));
    QCOMPARE(w->Data->BL->State(), dsBrowse);
}

// "Modifier le client" opens the customer of the saved invoice to the keyboard; the code
// typed and the header saved (Ctrl+E), the invoice is the other customer's.
void TestInvoiceHeader::customerChanged()
{
    TFF *w = Invoice();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(w->ModifierClient->isEnabled());
    QVERIFY(ChangeCustomer(w, QStringLiteral("CL0003")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Column("CLIENT", m_invoice).toInt(), 1003);
    QCOMPARE(w->CustomerName->text(),
             Operator::Value(QStringLiteral("SELECT RSOUNOM FROM CLIENTS WHERE CODE=1003")).toString());
}

// Once a payment is allocated to it, the folder refuses another customer in French and the
// invoice stays its customer's.
void TestInvoiceHeader::paidInvoiceKeepsItsCustomer()
{
    TFF *w = Invoice();
    QVERIFY(w);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, OPDATE, TIERS, RECU, MP, "
                                          "CAISSE) VALUES (9901, 9901, CURRENT_DATE, 1003, 10, 1, 1)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (9901, 4, %1, 10)")
            .arg(m_invoice)));
    Operator::ClearMessages();
    QVERIFY(ChangeCustomer(w, QStringLiteral("CL0002")));
    QVERIFY2(Shown().contains(QStringLiteral("Impossible de modifier le client.")), qPrintable(Shown()));
    QCOMPARE(Column("CLIENT", m_invoice).toInt(), 1003);
    // The refusal keeps what was typed until the operator gives it up.
    QCOMPARE(w->Data->BL->State(), dsEdit);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(w->Data->BL->State(), dsBrowse);
    QCOMPARE(w->Data->BL->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 1003);
}

// "Remise", "TIC", "Timbre" and "Débours" show what the invoice carries.
void TestInvoiceHeader::totalsBesideTheAmounts()
{
    TFF *w = Invoice();
    QVERIFY(w);
    for (const auto &[label, column] :
         {std::pair{"TotalRemise", "REMISE"}, std::pair{"TotalTIC", "TIC"},
          std::pair{"TotalTimbre", "TIMBRE"}, std::pair{"TotalDebours", "DEBOURS"}}) {
        auto *shown = w->findChild<QLabel *>(QLatin1String(label));
        QVERIFY2(shown && shown->isVisible(), label);
        QCOMPARE(shown->text(), QLocale().toString(Column(column, m_invoice).toDouble(), 'f', 2));
    }
    QCOMPARE(w->TotalTTC->text(), QLocale().toString(Column("TTC", m_invoice).toDouble(), 'f', 2));
    Operator::Shot(QStringLiteral("invoice_totals"));
}

// With "bis" and "ter" invoices allowed, a new invoice typed under the number of another, "bis"
// picked beside it, is stored beside that one in the "bis" series; the invoices' own series goes
// on from where it was, and the choice is no longer offered once the invoice is saved.
void TestInvoiceHeader::bisInvoiceTakesATakenNumber()
{
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST = BIN_OR(COALESCE(TYPEGEST, 0), %1)").arg(1 << 29)));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureF")));
    TFF *w = Invoice();
    QVERIFY(w);
    const QString series =
        QStringLiteral(" FROM BL WHERE COMPLEMENT=10 AND EXERCICE=(SELECT EXERCICE FROM BL "
                       "WHERE CODE=9400)");
    const int next = Operator::Value(QStringLiteral("SELECT MAX(NUMERO) + 1") + series).toInt();
    QVERIFY(!w->eSUPP->isVisible());
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QVERIFY(w->eSUPP->isVisible());
    QCOMPARE(w->eCODE->text(), QString::number(next));
    SalesSteps::TypeOver(w->eCODE, QStringLiteral("4400"));
    SalesSteps::Choose(w->eSUPP, 20);
    QVERIFY(Operator::FocusOn(w->eCODE));
    Operator::Key(Qt::Key_Return);
    QVERIFY(SalesSteps::TypeCustomer(w, QStringLiteral("CL0003")));
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(!w->eSUPP->isVisible());
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT COMPLEMENT, CLIENT FROM BL WHERE NUMERO=4400 ORDER BY COMPLEMENT")),
             (QList<QVariantList>{{10, 1002}, {20, 1003}}));
    // The next invoice follows the invoices' own series.
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->eCODE->text(), QString::number(next));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    SalesSteps::AbandonNew();
}

void TestInvoiceHeader::multipliersBesideNewLines_data()
{
    QTest::addColumn<int>("nature");
    QTest::addColumn<bool>("shown");
    QTest::newRow("BL-Facture") << 7 << true;
    QTest::newRow("invoice before delivery") << 9 << true;
    QTest::newRow("complementary invoice") << 8 << false;
}

// "Mult..." is offered beside the new line of the invoices whose lines are typed as delivered,
// not beside a line already typed nor on the other natures.
void TestInvoiceHeader::multipliersBesideNewLines()
{
    QFETCH(int, nature);
    QFETCH(bool, shown);
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureF")));
    TFF *w = Invoice();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"), nature);
    Operator::Settle(50);
    Operator::ClearMessages();
    QVERIFY(w->Data->IsNewProductRow());
    QCOMPARE(w->Multiplicateurs->text(), QStringLiteral("Mult..."));
    QCOMPARE(w->Multiplicateurs->isVisible(), shown);
    if (shown) {
        SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("40"));
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QVERIFY(w->Data->Lines->Locate(QStringLiteral("PRODUIT"), 4));
        Operator::Settle(50);
        QVERIFY(!w->Multiplicateurs->isVisible());
    }
    SalesSteps::AbandonNew();
}

OPERATOR_TEST_MAIN(TestInvoiceHeader)
#include "tst_invoice_header.moc"
