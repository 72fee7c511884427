#include "tests/support/Operator.h"

#include "components/qoDataSet.h"
#include "sales/documents/TBLF.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

// A delivery note as the operator keys it in "Bon de livraison" (ribbon "Documents de vente"):
// begun with Ctrl and the keypad's "+", its customer and lines typed, printed with F11, then
// another note deleted with Ctrl and the keypad's "-" after one question. The folder is read
// back after each step.
class TestSalesNote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newNoteTypedAndPrinted();
    void deleteAsksOnceAndRemovesEverything_data();
    void deleteAsksOnceAndRemovesEverything();
    void lineTypedRightAfterNew_data();
    void lineTypedRightAfterNew();
    void lineHeldToLimits_data();
    void lineHeldToLimits();
};

namespace
{

TBLF *Note()
{
    return Operator::Active<TBLF>();
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// Ctrl + keypad "+": a new note, its number proposed and focused; Enter, F10 to the customer,
// its code and Enter.
void BeginNote(const QString &Customer)
{
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Note()->Data->BL->State(), dsInsert);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Note()->eCODE));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_F10);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxClient")));
    Operator::Enter(Customer);
    Operator::Settle(50);
}

// F4, then reference, quantity and price each with Enter.
void TypeLine(const QString &Ref, const QString &Quantity, const QString &Price)
{
    if (Operator::Focus() != Operator::Child<QWidget>(QStringLiteral("rxRef"))) {
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
    }
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef")));
    Operator::Enter(Ref);
    Operator::Enter(Quantity);
    Operator::Enter(Price);
    Operator::Settle(100);
}

} // namespace

void TestSalesNote::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // The workstation prints to files: what is printed can be read back.
    Operator::PrintToFiles();
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBLF")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestSalesNote::newNoteTypedAndPrinted()
{
    BeginNote(QStringLiteral("CL0001"));
    QCOMPARE(Note()->Data->BL->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 1001);
    TypeLine(QStringLiteral("COCA33"), QStringLiteral("3"), QStringLiteral("12,5"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The written line leaves the editors on the new-product row for the next one.
    TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("2"), QStringLiteral("10"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const int code = Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(code)).toInt(),
             2);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(code)).toDouble(), 57.5);
    QCOMPARE(Note()->TotalHT->text(), QLocale().toString(57.5, 'f', 2));

    // F11 shows the note's reports: "BL" chosen, "Imprimer - F11".
    const auto chosen = Operator::ChooseReport(QStringLiteral("BL"));
    Operator::Key(Qt::Key_F11);
    Operator::Settle(300);
    QVERIFY(*chosen);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QStringList pdfs = Operator::Printed();
    QCOMPARE(pdfs.size(), 1);
    const QString text = Operator::PrintedText(pdfs.first());
    const int numero =
        Operator::Value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(code)).toInt();
    QVERIFY2(text.contains(
                 QStringLiteral("Bon de livraison N° %1/%2").arg(numero).arg(QDate::currentDate().year())),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Coca-Cola 33 cl")) && text.contains(QStringLiteral("ORANGINA")),
             qPrintable(text));
    const double ttc =
        Operator::Value(QStringLiteral("SELECT MHT + TVA FROM BL WHERE CODE=%1").arg(code)).toDouble();
    QVERIFY(ttc > 57.5);
    QVERIFY2(text.contains(QStringLiteral("Total TTC")), qPrintable(text));
    QVERIFY2(text.contains(QString::number(ttc, 'f', 2)) ||
                 text.contains(QString::number(ttc, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))),
             qPrintable(QString::number(ttc) + QLatin1Char('\n') + text));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=%1").arg(code)).toInt(), 1);
}

// Ctrl + keypad "-": one question; "Non" keeps the note, "Oui" removes its lines and header
// together.
void TestSalesNote::deleteAsksOnceAndRemovesEverything_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("declined") << 7;
    QTest::newRow("accepted") << 6;
}

void TestSalesNote::deleteAsksOnceAndRemovesEverything()
{
    QFETCH(int, answer);
    static int code = 0;
    if (!code) {
        BeginNote(QStringLiteral("CL0002"));
        TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("5"));
        code = Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QCOMPARE(
            Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(code)).toInt(),
            1);
    }
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer ce document"), answer);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?")});
    const int left = answer == 6 ? 0 : 1;
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(code)).toInt(),
             left);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=%1").arg(code)).toInt(),
             left);
}

// "Nouveau" leaves the keys in the number edit; F4 pressed right then goes to the entry row, so
// the reference typed next is the line's, never the note's number. (The same after Ctrl and the
// keypad's "+".)
void TestSalesNote::lineTypedRightAfterNew_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("navigator bar's Nouveau") << true;
    QTest::newRow("Ctrl + keypad +") << false;
}

void TestSalesNote::lineTypedRightAfterNew()
{
    QFETCH(bool, byButton);
    Operator::MainWindowActive();
    Operator::ClearMessages();
    if (byButton)
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    else
        Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Note()->Data->BL->State(), dsInsert);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Note()->eCODE));
    const QString number = Note()->eCODE->text();
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Note()->eCODE->text(), number);
    const int code = Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(code)).toString(),
             number);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM DETAILBL WHERE BL=%1").arg(code)),
             (QList<QVariantList>{{5, 2.0}}));
}

// A line that would take the customer's balance and the note past the credit limit he was given
// (CL0001: 500,00) is refused with the limit and the balance it would reach; a customer without a
// limit takes it. A unit price with a few zeros too many is refused whoever the customer.
void TestSalesNote::lineHeldToLimits_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("refusal"); // what the message says; empty: the line is written
    QTest::newRow("within the limit") << "CL0001"
                                      << "10"
                                      << "4" << QStringList();
    QTest::newRow("beyond the limit")
        << "CL0001"
        << "1000"
        << "4"
        << QStringList{QStringLiteral("Créance maximale autorisée atteinte."), QStringLiteral("500,00")};
    QTest::newRow("no limit") << "CL0002"
                              << "1000"
                              << "4" << QStringList();
    QTest::newRow("price of 99 999 999")
        << "CL0002"
        << "1"
        << "99999999" << QStringList{QStringLiteral("Prix trop élevé"), QStringLiteral("10 000 000")};
}

void TestSalesNote::lineHeldToLimits()
{
    QFETCH(QString, customer);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QStringList, refusal);
    Operator::ClearMessages();
    BeginNote(customer);
    TypeLine(QStringLiteral("COCA33"), quantity, price);
    const QString said = Shown();
    const int code = Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const int lines =
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=4").arg(code))
            .toInt();
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    if (refusal.isEmpty()) {
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QCOMPARE(lines, 1);
        return;
    }
    for (const QString &part : refusal)
        QVERIFY2(said.contains(part), qPrintable(said));
    QCOMPARE(lines, 0);
}

OPERATOR_TEST_MAIN(TestSalesNote)
#include "tst_sales_note.moc"
