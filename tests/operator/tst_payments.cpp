#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "documents/payments/PaymentForms.h"
#include "platform/data/SqlDataSet.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>

// Customer payments as the operator enters them: "Règlements client" of the ribbon (the demo
// company has no treasury module: the sales documents' page holds the button too),
// a new payment typed by keys (amount, customer by its code or its name, Enter), saved with
// the bar, then allocated to the customer's invoice from the page of documents still to pay.
// The folder is read back after each step: the payment, its allocation lines and the
// customer's balance that the database keeps.
class TestPayments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void paymentTypedByKeys_data();
    void paymentTypedByKeys();
    void allocationAmountTypedOnItsLine();
    void receiptPrinted();
    void partiesOfferedOnReturn_data();
    void partiesOfferedOnReturn();
    void selectedAmountReadable_data();
    void selectedAmountReadable();
    void nextPaymentShowsItsOwnLines_data();
    void nextPaymentShowsItsOwnLines();
    void paymentTypedAhead();

private:
    qint64 m_lastPayment = 0;
};

namespace
{

// The invoices of the fixture: CL0003 owes 60 and then 25 on two invoices (no VAT).
const int Customer = 1003;
const int FirstInvoice = 700, SecondInvoice = 701;

double Num(const QString &Sql)
{
    return qRound64(Operator::Value(Sql).toDouble() * 10000) / 10000.0;
}

double Balance()
{
    return Num(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=%1").arg(Customer));
}

// What remains to pay on an invoice, as the payment window lists it.
double Due(int Invoice)
{
    return Num(QStringLiteral("SELECT COALESCE(SUM(MONTANT) - SUM(REGLEMENT), 0) FROM V_RGC "
                              "WHERE DOCUMENT=4 AND CODE=%1")
                   .arg(Invoice));
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

TPaymentWindow *PaymentWindow()
{
    return qobject_cast<TPaymentWindow *>(Operator::ActiveWindow());
}

// The list of payments of the ribbon, then its "Nouveau": the payment window on a new
// payment, the caret in the amount.
TPaymentWindow *NewPayment()
{
    if (Operator::ActiveClass() != QLatin1String("TMvtClient")) {
        if (!Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Règlements client")) ||
            !Operator::WaitForWindow(QStringLiteral("TRGC")))
            return nullptr;
    }
    // Ctrl and the keypad's "+": the bar's "Nouveau".
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    if (!Operator::WaitForWindow(QStringLiteral("TMvtClient")))
        return nullptr;
    Operator::Settle(100);
    Operator::MainWindowActive();
    return PaymentWindow();
}

} // namespace

void TestPayments::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (90, 'SRV', 'Service', 0, 0)")));
    int number = 1;
    for (auto [invoice, amount] : {std::pair{FirstInvoice, 60}, {SecondInvoice, 25}}) {
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                          "VALUES (%1, %2, 10, 7, %3, CURRENT_DATE - %2)")
                               .arg(invoice)
                               .arg(900 + number++)
                               .arg(Customer)));
        QVERIFY(Operator::Exec(
            QStringLiteral(
                "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, TVA) VALUES (%1, 1, 90, 1, %2, 0)")
                .arg(invoice)
                .arg(amount)));
    }
    QCOMPARE(Due(FirstInvoice), 60.0);
    QCOMPARE(Due(SecondInvoice), 25.0);
    QCOMPARE(Balance(), 85.0);
}

// A payment typed by keys: the amount, the customer by its code (or the start of its name)
// and Enter, the bar's "Valider" (a payment left unallocated is said so); then the page of
// documents still to pay and a double-click on the invoice allocates it.
void TestPayments::paymentTypedByKeys_data()
{
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("invoice");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<double>("allocated");
    QTest::addColumn<double>("balance");
    // 40 of the 60 owed on the first invoice; then 30 on the second invoice of 25: 25 allocated,
    // 5 left unallocated on the payment. The balance follows what was received.
    QTest::newRow("by code, part of an invoice, Enter") << "ePrincipal"
                                                        << "CL0003"
                                                        << "40" << FirstInvoice << true << 40.0 << 45.0;
    QTest::newRow("by name, more than the invoice, double-click")
        << "eDenomination"
        << "Associ"
        << "30" << SecondInvoice << false << 25.0 << 15.0;
}

void TestPayments::paymentTypedByKeys()
{
    QFETCH(QString, picker);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(int, invoice);
    QFETCH(bool, byEnter);
    QFETCH(double, allocated);
    QFETCH(double, balance);
    Operator::ClearMessages();
    TPaymentWindow *w = NewPayment();
    QVERIFY(w);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eMontant));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(amount);
    // Enter moves on to the customer's code.
    auto *party = Operator::Child<TqoDBLookupEdit>(picker);
    if (party == w->eDenomination)
        Operator::Key(Qt::Key_Tab);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(party));
    Operator::Type(typed);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(!QApplication::activePopupWidget(), "the customer list stays open after Enter");
    QCOMPARE(w->ePrincipal->text(), QStringLiteral("CL0003"));
    QCOMPARE(w->eDenomination->text(), QStringLiteral("Association des commerçants"));
    QVERIFY2(QApplication::activeWindow() == static_cast<QWidget *>(Operator::MainWindow()),
             "the keyboard left the main window");
    // The customer's balance shows beside "Créance :".
    QVERIFY(!w->SC->text().isEmpty());

    // Ctrl+E: the bar's "Valider".
    Operator::Answer(QStringLiteral("pas été épuisé en entier"), 1);
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Le règlement n'a pas été épuisé en entier.")});
    const QList<QVariantList> saved = Operator::Rows(
        QStringLiteral("SELECT CODE, RECU, NUMERO FROM REGLEMENT_C WHERE TIERS=%1 ORDER BY NUMERO")
            .arg(Customer));
    QVERIFY(!saved.isEmpty());
    const QVariantList &payment = saved.constLast();
    m_lastPayment = payment.at(0).toLongLong();
    QCOMPARE(payment.at(1).toDouble(), amount.toDouble());
    QVERIFY(payment.at(2).toInt() > 0);

    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Documents, QStringLiteral("Pièces non réglées")));
    // the documents to pay filtered by the group "Filtres", on the payments by default
    auto *filters = w->findChild<QGroupBox *>(QStringLiteral("Filtres"));
    QVERIFY(filters && filters->isVisible() && filters->title() == QLatin1String("Filtres"));
    QVERIFY(w->Filtres[0]->parent() == filters && w->Filtres[0]->isChecked());
    QCOMPARE(w->Data->Documents->Filter(), QStringLiteral("NATURE=0"));
    QVERIFY(Operator::ClickRow(w->PiecesNonAffectees, QStringLiteral("CODE"), invoice, 1));
    if (byEnter) {
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PiecesNonAffectees));
        Operator::Key(Qt::Key_Return);
    } else {
        QVERIFY(Operator::ClickRow(w->PiecesNonAffectees, QStringLiteral("CODE"), invoice, 1, true));
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral("SELECT DOCUMENT, NUMERO, MONTANT FROM DETAILS_C WHERE CODE=%1").arg(m_lastPayment));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().at(0).toInt(), 4);
    QCOMPARE(lines.first().at(1).toInt(), invoice);
    QCOMPARE(lines.first().at(2).toDouble(), allocated);
    QCOMPARE(Num(QStringLiteral("SELECT REGLEMENT FROM REGLEMENT_C WHERE CODE=%1").arg(m_lastPayment)),
             allocated);
    QCOMPARE(Balance(), balance);
    // A settled invoice leaves the list of documents still to pay.
    QCOMPARE(w->Data->Documents->Locate(QStringLiteral("CODE"), invoice), Due(invoice) != 0);
    // The window shows what is left to allocate.
    const double left = amount.toDouble() - allocated;
    QCOMPARE(w->NotAffectedLabel->text().remove(QChar(u' ')).remove(QChar(0x00a0)).remove(QChar(0x202f)),
             QLocale(QLocale::French).toString(left, 'f', 2));
}

// On the page of allocated documents the amount of a line is typed over its cell: the line's
// amount changes, the invoice owes again what was taken off, the payment shows it unallocated.
void TestPayments::allocationAmountTypedOnItsLine()
{
    QVERIFY(m_lastPayment);
    TPaymentWindow *w = PaymentWindow();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Documents, QStringLiteral("Pièces assignées")));
    QVERIFY(Operator::ClickRow(w->PiecesAffectees, QStringLiteral("NUMERO"), SecondInvoice, 0));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eMontantDetail));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("20"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Num(QStringLiteral("SELECT MONTANT FROM DETAILS_C WHERE CODE=%1").arg(m_lastPayment)), 20.0);
    QCOMPARE(Due(SecondInvoice), 5.0);
    QCOMPARE(Num(QStringLiteral("SELECT REGLEMENT FROM REGLEMENT_C WHERE CODE=%1").arg(m_lastPayment)), 20.0);
    QCOMPARE(Balance(), 15.0);
}

// The bar's "Imprimer", "Reçu de règlement": the receipt names the payer, the payment's
// number and date and its amount, on an A5 page turned.
void TestPayments::receiptPrinted()
{
    QVERIFY(m_lastPayment);
    QVERIFY(PaymentWindow());
    Operator::ClearMessages();
    Operator::PrintToFiles();
    const auto chosen = Operator::ChooseReport(QStringLiteral("Reçu de règlement"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(300);
    QVERIFY(*chosen);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QStringList pdfs = Operator::Printed();
    QCOMPARE(pdfs.size(), 1);
    const QString text = Operator::PrintedText(pdfs.first());
    const QVariantList row =
        Operator::Rows(
            QStringLiteral("SELECT NUMERO, OPDATE FROM REGLEMENT_C WHERE CODE=%1").arg(m_lastPayment))
            .value(0);
    for (const QString &expected :
         {QStringLiteral("Association des commerçants"), QStringLiteral("Place de la République 69002 Lyon"),
          QStringLiteral("Café de la Place"), QStringLiteral("12, place de la République"),
          QStringLiteral("RC : RCS Lyon 123 456 789"), QStringLiteral("MF : FR12345678901"),
          QStringLiteral("Règlement N° %1").arg(row.value(0).toInt(), 5, 10, QLatin1Char('0')),
          QStringLiteral("Du %1").arg(row.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"))),
          QStringLiteral("30,00")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    // A5 turned: 210 mm wide, 148 mm high.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {Operator::PrintedPath(pdfs.first())});
    QVERIFY(info.waitForFinished(20000));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(pages.contains(QStringLiteral("Page size:       595 x 420 pts")), qPrintable(pages));
}

// The payment lists re-read the shared lists they offer each time their tab comes back
// (what another workstation changed shows), a screen of them at a time: the customers
// (suppliers) are read whole and ordered only once the operator drops a picker or types in
// it, and go back to their own order when the picker is left.
void TestPayments::partiesOfferedOnReturn_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("kind");      // FRCLT of the third parties added
    QTest::addColumn<int>("first");     // their codes: first + 1 to first + 400
    QTest::addColumn<QString>("names"); // and names: names + " 0001" ...
    QTest::newRow("customers") << "Documents de vente"
                               << "Règlements client"
                               << "TRGC"
                               << "CX"
                               << "CLIENT" << 1 << 50000 << "Zebulon";
    QTest::newRow("suppliers") << "Documents d'achat"
                               << "Règlements fournisseur"
                               << "TRGF"
                               << "FM"
                               << "FOURNISSEUR" << 0 << 60000 << "Zephyr";
}

void TestPayments::partiesOfferedOnReturn()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, list);
    QFETCH(QString, criteria);
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(QString, names);
    // More third parties than a screen of the list; a lot of the service.
    QVERIFY(Operator::Exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                       "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1 + :I, %2, "
                       "'%3' || LPAD(:I, 4, '0'), '%4 ' || LPAD(:I, 4, '0')); I = I + 1; END END")
            .arg(first)
            .arg(kind)
            .arg(names.left(2).toUpper(), names)));
    const bool lotMade =
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT = 90 AND LOT = 7")).toInt();
    if (!lotMade)
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (90, 7, 'L')")));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY(Operator::WaitForWindow(windowClass));
    auto *shared = qobject_cast<TClientDataSet *>(DM->FindDataSet(list));
    QVERIFY(shared);

    // Another workstation renames a third party of the first screen and a lot; the ribbon's
    // button brings the open list back (and has it re-read).
    const QString renamed = names + QStringLiteral(" renomme");
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE CLIENTS SET RSOUNOM = '%1' WHERE CODE = %2").arg(renamed).arg(first + 1)));
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE LOTS SET NUMERO = '%1' WHERE PRODUIT = 90 AND LOT = 7").arg(windowClass)));
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY(Operator::WaitForWindow(windowClass));
    QTRY_VERIFY(Operator::MainWindow()->isEnabled());
    QVERIFY2(!shared->IsFetchComplete() && shared->IndexFieldNames().isEmpty(),
             "the third parties were read whole before the operator asked for them");
    QVERIFY(shared->Locate(QStringLiteral("CODE"), first + 1));
    QCOMPARE(shared->FieldByName(QStringLiteral("RSOUNOM"))->AsString(), renamed);
    if (list == QLatin1String("CX")) {
        QVERIFY(DM->Lots->Locate(QStringLiteral("PRODUIT;LOT"), QVariantList{90, 7}));
        QCOMPARE(DM->Lots->FieldByName(QStringLiteral("NUMERO"))->AsString(), windowClass);
    }

    // The name picker dropped: every third party, by name; one far down found by typing.
    auto *name = Operator::Child<TqoDBLookupEdit>(QStringLiteral("eDenomination"));
    QVERIFY(name);
    QVERIFY(Operator::FocusOn(name));
    QTRY_VERIFY(name->PopupVisible());
    QCOMPARE(shared->IndexFieldNames(), QStringLiteral("RSOUNOM"));
    QVERIFY(shared->IsFetchComplete());
    Operator::Type(names + QStringLiteral(" 04"));
    QCOMPARE(name->text(), names + QStringLiteral(" 0400"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    auto *l = Operator::Active<TPaymentList>();
    QVERIFY(l);
    QCOMPARE(l->Criteria->FieldByName(criteria)->AsInteger(), first + 400);
    // Left: the list's own order is back.
    Operator::Key(Qt::Key_Tab);
    QTRY_VERIFY(shared->IndexFieldNames().isEmpty());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

namespace
{

// The colour of the text painted in a cell of Grid (row Row as shown, column Column): of the
// cell's pixels, the one farthest from its background.
QColor Ink(TProGrid *Grid, int Row, int Column)
{
    const QImage img = Grid->viewport()->grab().toImage();
    const TDataSet *d = Grid->DataSource()->DataSet();
    const bool current = d->RecNo() - 1 - Grid->DataLink->FirstRecord() == Row;
    const int height = current ? Grid->CurrentRowHeight() : Grid->RowHeight();
    const int middle = Operator::CellPoint(Grid, Row, Column).y();
    const QRect cell(QPoint(Grid->ColumnLeft(Column) + 2, middle - height / 2 + 2),
                     QPoint(Grid->ColumnLeft(Column) + Grid->Columns().GetItem(Column)->Width() - 2,
                            middle + height / 2 - 2));
    const QColor back = img.pixelColor(cell.topLeft());
    QColor ink = back;
    int farthest = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int far =
                qAbs(c.red() - back.red()) + qAbs(c.green() - back.green()) + qAbs(c.blue() - back.blue());
            if (far > farthest) {
                farthest = far;
                ink = c;
            }
        }
    return ink;
}

bool Near(const QColor &A, const QColor &B)
{
    return qAbs(A.red() - B.red()) + qAbs(A.green() - B.green()) + qAbs(A.blue() - B.blue()) < 90;
}

bool Red(const QColor &C)
{
    return C.red() > 160 && C.green() < 90 && C.blue() < 90;
}

} // namespace

// The highlighted payment of both lists shows its amount in the selection's text colour, as
// its other columns are, whether the list has the focus or not; the other rows keep their
// rule: a refund (an amount not above 0) in red, a payment in the list's text colour.
void TestPayments::selectedAmountReadable_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("party"); // its code, typed into the list's picker
    QTest::addColumn<QString>("payments");
    QTest::newRow("customers") << "Documents de vente"
                               << "Règlements client"
                               << "TRGC"
                               << "CL0001"
                               << "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, RENDU) "
                                  "VALUES (%1, %2, 1001, CURRENT_DATE - %3, %4, 0)";
    QTest::newRow("suppliers") << "Documents d'achat"
                               << "Règlements fournisseur"
                               << "TRGF"
                               << "FR0001"
                               << "INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, OPDATE, MONTANT) "
                                  "VALUES (%1, %2, 2001, CURRENT_DATE - %3, %4)";
}

void TestPayments::selectedAmountReadable()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, party);
    QFETCH(QString, payments);
    // A payment yesterday, a refund today: the list shows them in that order.
    QVERIFY(Operator::Exec(payments.arg(80001).arg(8001).arg(1).arg(40)));
    QVERIFY(Operator::Exec(payments.arg(80002).arg(8002).arg(0).arg(-15)));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY(Operator::WaitForWindow(windowClass));
    QTRY_VERIFY(Operator::MainWindow()->isEnabled());
    auto *list = Operator::Active<TPaymentList>();
    QVERIFY(list);
    auto *picker = Operator::Child<TqoDBLookupEdit>(QStringLiteral("ePrincipal"));
    QVERIFY(picker);
    QVERIFY(Operator::FocusOn(picker));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(party);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(picker->text(), party);
    TProGrid *grid = list->ToutG;
    QTRY_COMPARE(list->RG->RecordCount(), 2);
    const int number = grid->ColumnIndex(QStringLiteral("NUMERO"));
    const int amount = grid->ColumnIndex(QStringLiteral("MONTANT"));
    const int last = grid->Columns().Count() - 1;
    QVERIFY(number >= 0 && amount >= 0);

    for (const int selected : {8002, 8001}) {
        const int row = selected == 8002 ? 1 : 0, other = 1 - row;
        const bool refundSelected = selected == 8002;
        // Clicked in the last column, so that the number and the amount are both drawn on
        // the row's selection colour.
        QVERIFY(Operator::ClickRow(grid, QStringLiteral("NUMERO"), selected, last));
        QCOMPARE(list->RG->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), selected);
        for (const bool focused : {true, false}) {
            if (!focused)
                QVERIFY(Operator::FocusOn(picker));
            QTRY_COMPARE(grid->hasFocus(), focused);
            const QString state =
                QStringLiteral("%1 selected, list %2")
                    .arg(refundSelected ? QStringLiteral("refund") : QStringLiteral("payment"),
                         focused ? QStringLiteral("focused") : QStringLiteral("not focused"));
            const QColor selectedNumber = Ink(grid, row, number), selectedAmount = Ink(grid, row, amount);
            QVERIFY2(Near(selectedAmount, selectedNumber),
                     qPrintable(state + QStringLiteral(": the amount is drawn ") + selectedAmount.name() +
                                QStringLiteral(", its row's text ") + selectedNumber.name()));
            const QColor otherNumber = Ink(grid, other, number), otherAmount = Ink(grid, other, amount);
            if (refundSelected)
                QVERIFY2(Near(otherAmount, otherNumber) && !Red(otherAmount),
                         qPrintable(state + QStringLiteral(": the payment's amount is drawn ") +
                                    otherAmount.name()));
            else
                QVERIFY2(Red(otherAmount),
                         qPrintable(state + QStringLiteral(": the refund's amount is drawn ") +
                                    otherAmount.name()));
        }
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// Two payments entered one after the other in the same window, each allocated by hand to an
// opening balance of the third party, the first one's line then typed over and Enter pressed
// again on it unchanged: no message; the second payment starts with no line (the first one's
// are not shown as its own), and each payment keeps its own lines in the folder.
void TestPayments::nextPaymentShowsItsOwnLines_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("listClass");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("party");
    QTest::addColumn<int>("partyCode");
    QTest::addColumn<int>("balanceNature"); // ANCIEN_SOLDE.NATURE: -1 a supplier's
    QTest::addColumn<int>("firstLine");     // the opening balances' NL
    QTest::addColumn<QString>("details");   // the allocations: table and payment column
    QTest::newRow("customers") << "Documents de vente"
                               << "Règlements client"
                               << "TRGC"
                               << "TMvtClient"
                               << "CL0002" << 1002 << 0 << 9101 << "DETAILS_C:CODE";
    QTest::newRow("suppliers") << "Documents d'achat"
                               << "Règlements fournisseur"
                               << "TRGF"
                               << "TMvtFournisseur"
                               << "FR0001" << 2001 << -1 << 9201 << "DETAILS_F:REGLEMENT";
}

void TestPayments::nextPaymentShowsItsOwnLines()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, listClass);
    QFETCH(QString, windowClass);
    QFETCH(QString, party);
    QFETCH(int, partyCode);
    QFETCH(int, balanceNature);
    QFETCH(int, firstLine);
    QFETCH(QString, details);
    const QString table = details.section(QLatin1Char(':'), 0, 0),
                  key = details.section(QLatin1Char(':'), 1, 1);
    for (auto [line, amount] : {std::pair{firstLine, 50}, {firstLine + 1, 30}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, OPDATE, INFOS, MONTANT) "
                           "VALUES (%1, %2, %3, CURRENT_DATE, 'Reprise %1', %4)")
                .arg(line)
                .arg(partyCode)
                .arg(balanceNature)
                .arg(amount)));
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY(Operator::WaitForWindow(listClass));
    QTRY_VERIFY(Operator::MainWindow()->isEnabled());
    QList<int> payments;
    for (auto [line, amount] :
         {std::pair{firstLine, QStringLiteral("50")}, {firstLine + 1, QStringLiteral("30")}}) {
        Operator::ClearMessages();
        // Ctrl and the keypad's "+": the bar's "Nouveau", from the list and then from the
        // payment window itself.
        Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(Operator::WaitForWindow(windowClass));
        Operator::Settle(100);
        Operator::MainWindowActive();
        TPaymentWindow *w = PaymentWindow();
        QVERIFY(w);
        QVERIFY2(w->Data->Details->IsEmpty(), "a new payment shows the lines of the payment shown before it");
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eMontant));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(amount);
        Operator::Type(party);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        QCOMPARE(w->ePrincipal->text(), party);
        Operator::Answer(QStringLiteral("pas été épuisé en entier"), 1);
        Operator::Key(Qt::Key_E, Qt::ControlModifier);
        Operator::Settle(100);
        QVERIFY(Operator::MainWindowActive());
        QCOMPARE(Operator::Messages(),
                 QStringList{QStringLiteral("Le règlement n'a pas été épuisé en entier.")});
        payments << w->Data->Code();
        QVERIFY(payments.last() > 0 || payments.last() < -1);
        Operator::ClearMessages();
        QVERIFY(Operator::ShowTab(w->Documents, QStringLiteral("Pièces non réglées")));
        QVERIFY(Operator::ClickRow(w->PiecesNonAffectees, QStringLiteral("CODE"), line, 1));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        // The opening balance settled, the allocated lines come back: the line typed over, then
        // Enter on it again as it stands.
        QVERIFY(Operator::ShowTab(w->Documents, QStringLiteral("Pièces assignées")));
        QCOMPARE(w->Data->Details->RecordCount(), 1);
        QVERIFY(Operator::ClickRow(w->PiecesAffectees, QStringLiteral("NUMERO"), line, 0));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eMontantDetail));
        // The amount's editor stands on the line's row.
        QCOMPARE(w->eMontantDetail->geometry().top(), w->PiecesAffectees->PaintedTitleHeight());
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::number(amount.toInt() - 10));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    }
    QCOMPARE(payments.size(), 2);
    QVERIFY(payments.at(0) != payments.at(1));
    for (int i = 0; i < 2; ++i) {
        const QList<QVariantList> lines =
            Operator::Rows(QStringLiteral("SELECT DOCUMENT, NUMERO, MONTANT FROM %1 WHERE %2=%3")
                               .arg(table, key)
                               .arg(payments.at(i)));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().at(0).toInt(), 0);
        QCOMPARE(lines.first().at(1).toInt(), firstLine + i);
        QCOMPARE(lines.first().at(2).toDouble(), i == 0 ? 40.0 : 20.0);
    }
}

// A payment typed at once, faster than the window takes it (the amount, the customer's code, Enter,
// the bar's "Valider"): saved with its amount for its customer.
void TestPayments::paymentTypedAhead()
{
    Operator::ClearMessages();
    if (Operator::ActiveClass() != QLatin1String("TRGC")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Règlements client")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TRGC")));
        Operator::Settle(100);
    }
    const double received = Balance();
    Operator::Answer(QStringLiteral("pas été épuisé en entier"), 1);
    QVERIFY(Operator::TypeAhead(QStringLiteral("{Ctrl+Num++}{Ctrl+A}17\rCL0003\r{Ctrl+E}")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Le règlement n'a pas été épuisé en entier.")});
    QCOMPARE(Num(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C WHERE TIERS=%1 AND RECU=17").arg(Customer)),
             1.0);
    QCOMPARE(Balance(), received - 17);
}

OPERATOR_TEST_MAIN(TestPayments)
#include "tst_payments.moc"
