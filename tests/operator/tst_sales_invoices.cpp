#include "tests/support/Operator.h"

#include "components/qoDataSet.h"
#include "components/Recherche.h"
#include "sales/documents/Facture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

// Invoices as the operator keys them, from the ribbon's "Factures" and "Factures prestation":
// each nature begun with Ctrl and the keypad's "+", its customer typed, a line typed where the
// nature takes typed lines or the header saved with Ctrl+E; a new invoice abandoned with
// Ctrl and the keypad's "-" after its question. The folder is read back after each step.
class TestSalesInvoices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachNatureTypedByKeyboard_data();
    void eachNatureTypedByKeyboard();
    void abandoningANewInvoiceAsks();
};

namespace
{

TFF *Invoice()
{
    return qobject_cast<TFF *>(Operator::ActiveWindow());
}

TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The invoices of Family (10 goods, 11 services) on screen.
bool OpenInvoices(int Family)
{
    const QString cls = Family == 11 ? QStringLiteral("TFacturePrestationF") : QStringLiteral("TFactureF");
    if (Operator::ActiveClass() == cls)
        return true;
    if (!Operator::Ribbon(QStringLiteral("Documents de vente"),
                          Family == 11 ? QStringLiteral("Factures prestation") : QStringLiteral("Factures")))
        return false;
    return Operator::WaitForWindow(cls);
}

} // namespace

void TestSalesInvoices::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // A service for the service invoices.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, "
                       "MPRIXLIV) VALUES (931, 'SRV-01', 'Installation', 0, 20, 0, 1, 0, 1, 1)")));
}

void TestSalesInvoices::eachNatureTypedByKeyboard_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("nature");
    QTest::addColumn<bool>("typedLines"); // the new-product row is offered
    QTest::newRow("BL-Facture") << 10 << 7 << true;
    QTest::newRow("complementary") << 10 << 8 << true;
    QTest::newRow("before delivery") << 10 << 9 << true;
    QTest::newRow("from delivery notes") << 10 << 10 << false;
    QTest::newRow("services") << 11 << 11 << true;
}

void TestSalesInvoices::eachNatureTypedByKeyboard()
{
    QFETCH(int, family);
    QFETCH(int, nature);
    QFETCH(bool, typedLines);
    Operator::ClearMessages();
    QVERIFY(OpenInvoices(family));
    TFF *w = Invoice();
    QVERIFY(w);
    QCOMPARE(w->NatureFacture != nullptr, family == 10);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Data->BL->State(), dsInsert);
    // A window's first invoice starts as a BL-Facture (a service invoice for the services); the
    // next ones keep the nature last chosen.
    static QList<int> opened;
    if (!opened.contains(family))
        QCOMPARE(F(w->Data->BL, "DETAIL")->AsInteger(), family == 11 ? 11 : 7);
    opened << family;
    QCOMPARE(F(w->Data->BL, "COMPLEMENT")->AsInteger(), family);
    const int proposed = w->eCODE->text().toInt();
    QVERIFY(proposed > 0);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eCODE));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eDate));
    if (w->NatureFacture) {
        // The nature picked in its list with the arrows.
        QVERIFY(Operator::FocusOn(w->NatureFacture));
        for (int i = 0;
             i < 2 * w->NatureFacture->count() && w->NatureFacture->currentData().toInt() != nature; ++i)
            Operator::Key(i < w->NatureFacture->count() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(w->NatureFacture->currentData().toInt(), nature);
    }
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("CL0002"));
    Operator::Settle(50);
    QCOMPARE(F(w->Data->BL, "DETAIL")->AsInteger(), nature);

    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(w->rxRef->isVisible(), typedLines);
    if (typedLines) {
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
        Operator::Enter(family == 11 ? QStringLiteral("SRV-01") : QStringLiteral("COCA33"));
        Operator::Enter(QStringLiteral("2"));
        Operator::Enter(QStringLiteral("40"));
    } else {
        // Ctrl+E saves the header; its lines will come from delivery notes.
        Operator::Key(Qt::Key_E, Qt::ControlModifier);
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = F(w->Data->BL, "CODE")->AsInteger();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT DETAIL FROM BL WHERE CODE=%1").arg(code)).toInt(),
             nature);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(code)).toInt(),
             proposed);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(code)).toInt(),
             typedLines ? 1 : 0);
    if (typedLines)
        QCOMPARE(Operator::Value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(code)).toDouble(),
                 80.0);
}

// Ctrl + keypad "-" on a new invoice asks whether to abandon it: "Non" keeps it, "Oui" drops
// it unsaved.
void TestSalesInvoices::abandoningANewInvoiceAsks()
{
    QVERIFY(OpenInvoices(10));
    TFF *w = Invoice();
    QVERIFY(w);
    const int before = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE COMPLEMENT=10")).toInt();
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Data->BL->State(), dsInsert);
    Operator::ClearMessages();
    const QString question = QStringLiteral("Désirez vous abandonner la création de cette facture");
    Operator::Answer(question, 7);
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Data->BL->State(), dsInsert);
    Operator::MainWindowActive();
    Operator::Answer(question, 6);
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Data->BL->State(), dsBrowse);
    QCOMPARE(Operator::Messages(), QStringList(2, question));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE COMPLEMENT=10")).toInt(), before);
}

OPERATOR_TEST_MAIN(TestSalesInvoices)
#include "tst_sales_invoices.moc"
