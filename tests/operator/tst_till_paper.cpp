#include "tests/operator/PrintedSteps.h"
#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"
#include "sales/till/regCaisse.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace TillSteps;

// What the till leaves on paper and in the cash desks: a ticket with a discounted line, lines
// at two VAT rates and a price whose value without tax has many decimals, printed and read
// back (each line multiplies out, the lines add up to the total, the VAT by rate, the
// seller); a ticket paid in two rows, the second on another cash desk, the folder read back.
class TestTillPaper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void discountShownWithItsSign();
    void ticketPrintedAddsUp();
    void kitchenSlipReadable();
    void secondPaymentRowOnItsOwnRow();
    void vatByRateAsTheFolderHoldsIt();
};

namespace
{

const QString CroqueBarcode = QStringLiteral("3760123450072");
const QString CocaBarcode = QStringLiteral("3760123450041");
const QString BiereBarcode = QStringLiteral("3760123450065");

// An amount as printed ("1 234,50", "-1,70") read back.
double Amount(QString Text)
{
    Text.remove(QChar(u' ')).remove(QChar(0x00a0)).remove(QChar(0x202f));
    return Text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

qint64 Cents(double Value)
{
    return qRound64(Value * 100);
}

// The ticket's text as laid out on the paper, one printed row a line.
QString LaidOut(const QString &File)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), Operator::PrintedPath(File), QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A printed row of the VAT by rate: the rate, its base, its VAT.
const QRegularExpression &VatRow()
{
    static const QRegularExpression row(
        QStringLiteral("^\\s*(\\d+(?:,\\d+)?) %\\s+(-?\\d[\\d ]*,\\d{2})\\s+(-?\\d[\\d ]*,\\d{2})\\s*$"));
    return row;
}

// A product rung up by its barcode, then what the cashier types after it ("2*", "10%").
void Ring(const QString &Barcode, const QString &After = QString())
{
    Operator::Enter(Barcode);
    if (!After.isEmpty())
        Operator::Type(After);
    Operator::Settle(50);
}

// The till's pad button Button (by its name) pressed: the files it printed.
QStringList PrintedByButton(const QString &Button)
{
    const QStringList before = Operator::Printed();
    auto *button = Till()->findChild<QWidget *>(Button);
    if (!button)
        return {};
    Operator::Click(button);
    Operator::Settle(300);
    return NewlyPrinted(before);
}

} // namespace

void TestTillPaper::initTestCase()
{
    // The croque-monsieur gets a barcode: its price, 8,50 including 10 % VAT, is 7,7272... without.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', 7)").arg(CroqueBarcode)));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    Operator::PrintToFiles();
    Operator::ClearMessages();
    OpenTill();
    QCOMPARE(Operator::Messages(), QStringList());
}

// The discount column of the ticket says what its number is: a rate with "%", an amount as money.
void TestTillPaper::discountShownWithItsSign()
{
    NewCounterTicket();
    FocusEntry();
    Ring(CroqueBarcode, QStringLiteral("2*"));
    Operator::Type(QStringLiteral("10%"));
    Operator::Settle(50);
    TField *remise = Till()->Data->Lines->FieldByName(QStringLiteral("REMISE"));
    QCOMPARE(remise->AsFloat(), 10.0);
    QCOMPARE(remise->DisplayText(), QStringLiteral("10 %"));
    Operator::Type(QStringLiteral("12,5%"));
    Operator::Settle(50);
    QCOMPARE(remise->DisplayText(), QStringLiteral("12,5 %"));
    Operator::Type(QStringLiteral("1$"));
    Operator::Settle(50);
    QVERIFY2(remise->DisplayText().startsWith(QStringLiteral("1,00")), qPrintable(remise->DisplayText()));
    QVERIFY(!remise->DisplayText().contains(QLatin1Char('%')));
    // Back to the rate the ticket below is printed with.
    Operator::Type(QStringLiteral("10%"));
    Operator::Settle(50);
    QCOMPARE(remise->DisplayText(), QStringLiteral("10 %"));
    QCOMPARE(Operator::Messages(), QStringList());
}

// The ticket of the last test, with a beer (20 %) and a coke (10 %) added, printed by the
// button "Imprimer": each article's quantity × unit price is its amount, its discount on a row
// of its own, the rows add up to "TOTAL TTC", the VAT by rate adds up to it too, the seller's
// address, phone, RC and MF, the ticket's number and date.
void TestTillPaper::ticketPrintedAddsUp()
{
    FocusEntry();
    Ring(BiereBarcode, QStringLiteral("2*"));
    Ring(CocaBarcode);
    const int ticket = Ticket();
    const double total =
        Operator::Value(QStringLiteral("SELECT MHT + TVA + TIC - REMISE FROM BL WHERE CODE=%1").arg(ticket))
            .toDouble();
    // 2 × 8,50 less 10 %, 2 × 4,20, 3,80.
    QCOMPARE(Cents(total), Cents(27.50));
    const QStringList printed = PrintedByButton(QStringLiteral("Imprimer"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(printed.size(), 1);
    const QString text = LaidOut(printed.first());

    // The seller as the company form holds it, the ticket's number and date.
    const QVariantList company =
        Operator::Rows(QStringLiteral("SELECT RSENTREPRISE, ADRESSE, TEL, RC, MF FROM ENTREPRISE")).value(0);
    QVERIFY(company.size() == 5);
    for (const QString &expected : {company.at(0).toString(), QStringLiteral("12, place de la République"),
                                    QStringLiteral("69002 Lyon"), company.at(2).toString(),
                                    company.at(3).toString(), company.at(4).toString()})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    const QVariantList header =
        Operator::Rows(QStringLiteral("SELECT NUMERO, OPDATE FROM BL WHERE CODE=%1").arg(ticket)).value(0);
    QVERIFY2(text.contains(QStringLiteral("Ticket N° %1 du %2")
                               .arg(header.value(0).toInt())
                               .arg(header.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")))),
             qPrintable(text));

    // Articles: designation, quantity, unit price, amount; a discount: its rate and amount.
    static const QRegularExpression article(QStringLiteral(
        "^\\s*(\\S.*?)\\s{2,}(\\d[\\d ,]*)\\s+(\\d[\\d ,]*,\\d{2,4})\\s+(-?\\d[\\d ]*,\\d{2})\\s*$"));
    static const QRegularExpression discount(
        QStringLiteral("^\\s*(Remise[^-]*?)\\s{2,}(-\\d[\\d ]*,\\d{2})\\s*$"));
    static const QRegularExpression totalRow(QStringLiteral("TOTAL TTC :\\s+(\\d[\\d ]*,\\d{2})"));
    const QRegularExpression &vatRow = VatRow();
    qint64 lines = 0, vat = 0;
    QStringList articles, discounts;
    int rates = 0;
    for (QString row : text.split(QLatin1Char('\n'))) {
        row.replace(QChar(0x00a0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
        if (const auto m = article.match(row); m.hasMatch()) {
            const double qte = Amount(m.captured(2)), pu = Amount(m.captured(3)),
                         amount = Amount(m.captured(4));
            QVERIFY2(Cents(qte * pu) == Cents(amount),
                     qPrintable(QStringLiteral("does not multiply out: ") + row));
            lines += Cents(amount);
            // A long designation goes on over the next printed row: its first row is read.
            articles << m.captured(1).trimmed();
        } else if (const auto d = discount.match(row); d.hasMatch()) {
            lines += Cents(Amount(d.captured(2)));
            discounts << d.captured(1).trimmed() + QLatin1Char(' ') + d.captured(2);
        } else if (const auto v = vatRow.match(row); v.hasMatch()) {
            const double rate = Amount(v.captured(1)), base = Amount(v.captured(2)),
                         amount = Amount(v.captured(3));
            QVERIFY2(std::abs(Cents(base * rate / 100) - Cents(amount)) <= 1,
                     qPrintable(QStringLiteral("VAT: ") + row));
            vat += Cents(base) + Cents(amount);
            ++rates;
        }
    }
    QCOMPARE(articles,
             (QStringList{QStringLiteral("Croque-monsieur"), QStringLiteral("Bière blonde pression 25"),
                          QStringLiteral("Coca-Cola 33 cl")}));
    QCOMPARE(discounts, QStringList{QStringLiteral("Remise 10 % -1,70")});
    const auto t = totalRow.match(text);
    QVERIFY2(t.hasMatch(), qPrintable(text));
    QCOMPARE(Cents(Amount(t.captured(1))), Cents(total));
    QCOMPARE(lines, Cents(total));
    QCOMPARE(rates, 2);
    QCOMPARE(vat, Cents(total));
    // Nothing paid yet: no "Reçu : 0,00" nor "Rendu : 0,00" under the total.
    QVERIFY2(!text.contains(QStringLiteral("Reçu")) && !text.contains(QStringLiteral("Rendu")),
             qPrintable(text));

    // The page looked at: $VORNA_SHOTS/till-ticket.png.
    PrintedSteps::ShotOfPage(Operator::PrintedPath(printed.first()), QStringLiteral("till-ticket"));
}

// Fifteen croque-monsieurs rung one by one (each 7,73 without tax, a little above its price)
// and a beer, printed: the VAT by rate is the VAT the folder holds for the ticket, and the bases
// its amount without tax, not figures worked back from the total including tax.
void TestTillPaper::vatByRateAsTheFolderHoldsIt()
{
    NewCounterTicket();
    FocusEntry();
    for (int i = 0; i < 15; ++i)
        Ring(CroqueBarcode);
    Ring(BiereBarcode);
    const int ticket = Ticket();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(),
             16);
    const QVariantList held =
        Operator::Rows(QStringLiteral("SELECT TVA, MHT - REMISE FROM BL WHERE CODE=%1").arg(ticket)).value(0);
    QCOMPARE(held.size(), 2);
    const QStringList printed = PrintedByButton(QStringLiteral("Imprimer"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(printed.size(), 1);
    const QString text = LaidOut(printed.first());
    const QRegularExpression &vatRow = VatRow();
    qint64 bases = 0, vat = 0;
    int rates = 0;
    for (QString row : text.split(QLatin1Char('\n'))) {
        row.replace(QChar(0x00a0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
        if (const auto v = vatRow.match(row); v.hasMatch()) {
            bases += Cents(Amount(v.captured(2)));
            vat += Cents(Amount(v.captured(3)));
            ++rates;
        }
    }
    QVERIFY2(rates == 2, qPrintable(text.right(600)));
    QCOMPARE(vat, Cents(held.at(0).toDouble()));
    QCOMPARE(bases, Cents(held.at(1).toDouble()));
}

// "Imprimer commande (F6)" on that ticket: the kitchen's slip reads each dish with its quantity
// on one row (the bar's drinks go on the bar's slip).
void TestTillPaper::kitchenSlipReadable()
{
    const QStringList printed = PrintedByButton(QStringLiteral("ImprimerCuisine"));
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(printed.size(), 2);
    QString kitchen, bar;
    for (const QString &f : printed) {
        const QString text = LaidOut(f);
        (text.contains(QStringLiteral("Croque")) ? kitchen : bar) = text;
        if (text.contains(QStringLiteral("Croque")))
            PrintedSteps::ShotOfPage(Operator::PrintedPath(f), QStringLiteral("till-kitchen-slip"));
    }
    static const QRegularExpression croque(QStringLiteral("^\\s*2\\s+Croque-monsieur\\s*$"),
                                           QRegularExpression::MultilineOption);
    QVERIFY2(croque.match(kitchen).hasMatch(), qPrintable(kitchen));
    QVERIFY2(kitchen.contains(QStringLiteral("Ticket N° %1")
                                  .arg(Till()->Data->VC->FieldByName(QStringLiteral("NUMERO"))->AsInteger())),
             qPrintable(kitchen));
    for (const QString &drink :
         {QStringLiteral("Bière blonde pression 25 cl"), QStringLiteral("Coca-Cola 33 cl")})
        QVERIFY2(bar.contains(drink) && !kitchen.contains(drink), qPrintable(bar));
}

// F10 on a ticket of 27,50: 20,00 received, Enter to the change, Enter: a second row holds the
// 7,50 left. Its editors stand on the second row; a bank chosen there and a reference typed go
// to the second payment, the first stays on the bar's cash desk.
void TestTillPaper::secondPaymentRowOnItsOwnRow()
{
    NewCounterTicket();
    FocusEntry();
    // The ticket printed above: 27,50, a total the database sums from amounts without tax.
    Ring(CroqueBarcode, QStringLiteral("2*"));
    Operator::Type(QStringLiteral("10%"));
    Ring(BiereBarcode, QStringLiteral("2*"));
    Ring(CocaBarcode);
    const int ticket = Ticket();
    Operator::Key(Qt::Key_F10);
    TregCaisseF *pay = Till()->Reglement;
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    QCOMPARE(pay->eCell->text(), QStringLiteral("27,50"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("20"));
    QCOMPARE(pay->eCell->text(), QStringLiteral("20"));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    // The row proposed for the 7,50 left counts in what remains, which the rows settle exactly.
    QCOMPARE(pay->reste->text(), QStringLiteral("0,00"));
    QCOMPARE(pay->RG->RecordCount(), 1);
    QCOMPARE(pay->RG->State(), dsInsert);
    QCOMPARE(pay->SelectedColumn(), 2);
    QCOMPARE(pay->eCell->text(), QStringLiteral("7,50"));

    // Where the grid paints its second row.
    TProGrid *grid = pay->GRG;
    const int secondRow = grid->PaintedTitleHeight() + grid->RowHeight();
    QCOMPARE(pay->eCell->geometry().top(), secondRow);
    Operator::Click(grid->viewport(), QPoint(grid->ColumnLeft(0) + 8, secondRow + grid->RowHeight() / 2));
    Operator::Settle(50);
    QCOMPARE(pay->SelectedColumn(), 0);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->cbCaisse));
    QCOMPARE(pay->cbCaisse->geometry().top(), secondRow);
    QCOMPARE(pay->Minus->geometry().top(), secondRow);
    QCOMPARE(pay->RG->State(), dsInsert);
    const int bank = pay->cbCaisse->findText(QStringLiteral("Banque Populaire"));
    QVERIFY(bank >= 0);
    while (pay->cbCaisse->currentIndex() < bank)
        Operator::Key(Qt::Key_Down);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("CAISSE"))->AsInteger(), 2);
    Operator::Key(Qt::Key_Return);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    QCOMPARE(pay->eCell->geometry().top(), secondRow);
    Operator::Type(QStringLiteral("CB-42"));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(pay->reste->text(), QStringLiteral("0,00"));
    QCOMPARE(Operator::Messages(), QStringList());
    // The customer hands over a 10 note for the second row after all: typed over its stored
    // amount, the row gives 2,50 back and stays the one payment.
    QCOMPARE(pay->SelectedColumn(), 2);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("10"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(pay->SelectedColumn(), 3);
    QCOMPARE(pay->eCell->text(), QStringLiteral("2,50"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(pay->RG->RecordCount(), 2);
    QCOMPARE(pay->RG->State(), dsBrowse);
    QCOMPARE(pay->reste->text(), QStringLiteral("0,00"));

    const auto rows = Operator::Rows(
        QStringLiteral(
            "SELECT R.CAISSE, R.RECU, R.RENDU, COALESCE(R.OBSERVATION, ''), D.MONTANT FROM REGLEMENT_C R "
            "JOIN DETAILS_C D ON D.CODE=R.CODE WHERE D.DOCUMENT=3 AND D.NUMERO=%1 ORDER BY R.CAISSE")
            .arg(ticket));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(0).toInt(), 1);
    QCOMPARE(rows.at(0).at(1).toDouble(), 20.0);
    QCOMPARE(rows.at(0).at(3).toString(), QString());
    QCOMPARE(rows.at(1).at(0).toInt(), 2);
    QCOMPARE(rows.at(1).at(1).toDouble(), 10.0);
    QCOMPARE(rows.at(1).at(2).toDouble(), 2.5);
    QCOMPARE(rows.at(1).at(3).toString(), QStringLiteral("CB-42"));
    QCOMPARE(rows.at(1).at(4).toDouble(), 7.5);
    Operator::Shot(QStringLiteral("till-second-payment-row"));
}

OPERATOR_TEST_MAIN(TestTillPaper)
#include "tst_till_paper.moc"
