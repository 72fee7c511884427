/*
 * Drives the customer card through simulated keys and checks each step twice, in the data set's
 * state or the messages shown and in the CLIENTS row read back by SQL. The tests form a chain on
 * one window and one customer: initTestCase() opens the window, created() stores the new row's
 * code in m_customer, and renamed() and deleted() work on that same row. Qt Test runs the slots in
 * declaration order, so moving one breaks those after it.
 */
#include "tests/support/Operator.h"

#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <QLineEdit>
#include <QtTest>

// A customer created, renamed and deleted from "Clients" with the keyboard alone, as a new user
// works the card: Ctrl + keypad "+" begins a card, Ctrl+E keeps it, Ctrl + keypad "-" deletes
// it after its question.
class TestCustomerKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void created();
    void renamed();
    void deleted_data();
    void deleted();

private:
    // Stays 0 until created() has read the row back, so the QVERIFY(m_customer) in later tests
    // stops them when there is no customer to work on.
    int m_customer = 0;
};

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

// Name goes into the SQL text as an identifier, so pass a literal column name.
QVariant Column(const char *Name, int Code)
{
    return Operator::Value(
        QStringLiteral("SELECT %1 FROM CLIENTS WHERE CODE=%2").arg(QLatin1String(Name)).arg(Code));
}

// The bar's keys reach the card from the main window.
void BarKey(Qt::Key Key, Qt::KeyboardModifiers Modifiers)
{
    Operator::Key(Key, Modifiers);
    Operator::Settle(100);
}

} // namespace

void TestCustomerKeys::initTestCase()
{
    // Customer codes made from their names ("BI0001" for "Bistrot Lumière").
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET FORMAT_TIERS = 204")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestCustomerKeys::created()
{
    TTiersF *w = Card();
    QVERIFY(w);
    BarKey(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w->Data->Tiers->State(), dsInsert);
    // The name takes the keys at once.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxClient));
    Operator::Type(QStringLiteral("Bistrot Lumière"));
    BarKey(Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->Data->Tiers->State(), dsBrowse);
    const QList<QVariantList> rows = Operator::Rows(
        QStringLiteral("SELECT CODE, PRINCIPAL, FRCLT FROM CLIENTS WHERE RSOUNOM='Bistrot Lumière'"));
    QCOMPARE(rows.size(), 1);
    // Kept because renamed() changes the name this row was found by.
    m_customer = rows.first().at(0).toInt();
    QCOMPARE(rows.first().at(1).toString(), QStringLiteral("BI0001"));
    QCOMPARE(rows.first().at(2).toInt(), 1);
    QCOMPARE(w->CodeClt->text(), QStringLiteral("BI0001"));
}

void TestCustomerKeys::renamed()
{
    QVERIFY(m_customer);
    TTiersF *w = Card();
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->rxClient));
    // Selects the old name so that the typing replaces it.
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("Bistrot Lumière SARL"));
    BarKey(Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Column("RSOUNOM", m_customer).toString(), QStringLiteral("Bistrot Lumière SARL"));
    // The code stays the one the customer was given.
    QCOMPARE(Column("PRINCIPAL", m_customer).toString(), QStringLiteral("BI0001"));
}

void TestCustomerKeys::deleted_data()
{
    QTest::addColumn<int>("answer");
    // This row must come first: 7 leaves the customer in place for the next row, while 6 removes
    // him.
    QTest::newRow("Non keeps him") << 7;
    QTest::newRow("Oui deletes him") << 6;
}

void TestCustomerKeys::deleted()
{
    QFETCH(int, answer);
    QVERIFY(m_customer);
    TTiersF *w = Card();
    QVERIFY(w);
    QCOMPARE(w->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger(), m_customer);
    Operator::ClearMessages();
    // The answer is set before the key is sent, because the question comes up while that key is
    // being handled.
    Operator::Answer(QStringLiteral("supprimer ce tiers"), answer);
    QVERIFY(Operator::FocusOn(w->rxClient));
    BarKey(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    // Comparing the joined text also proves the question was asked once, as a second message would
    // add a "|" and more text.
    QCOMPARE(Shown(), QStringLiteral("Êtes vous sûr de vouloir supprimer ce tiers ?"));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CODE=%1").arg(m_customer)).toInt(),
        answer == 6 ? 0 : 1);
}

OPERATOR_TEST_MAIN(TestCustomerKeys)
#include "tst_customer_keys.moc"
