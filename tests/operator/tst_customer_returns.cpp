#include "tests/support/Operator.h"

#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "sales/documents/AffecterDD.h"
#include "sales/documents/TrouveBL.h"
#include "sales/returns/TRC.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

// The customer returns and credit notes as the operator keys them on the demo folder: the list
// searched by its criteria, a return begun without a customer, part of a delivery taken back
// through "Ajouter des lignes" with a line typed by hand, printed and closed, a return deleted
// after one question, an invoice credited with its voucher. Stock and balances read back.
class TestCustomerReturns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listFollowsItsCriteria();
    void headerFirst();
    void deliveryReturnedInPart();
    void deleteAsksOnceAndGivesBack();
    void invoiceCreditedWithItsVoucher();
    void typedLineRefused_data();
    void typedLineRefused();
};

namespace
{

const int Delivery = 9001; // a delivery note of CL0002: 5 Coca-Cola and 4 Orangina
const int Invoice = 9002;  // an invoice of CL0003 with the same lines and a voucher of 50.00

double Num(const QString &Sql)
{
    return qRound64(Operator::Value(Sql).toDouble() * 10000) / 10000.0;
}

double Stock(int Product)
{
    return Num(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product));
}

double Balance(int Customer)
{
    return Num(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=%1").arg(Customer));
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

// "Documents de vente" → Button: the returns window of class Class on screen.
TRC *OpenReturns(const QString &Button, const QString &Class)
{
    SalesSteps::OpenSalesWindow(Button, Class);
    Operator::Settle(100);
    return qobject_cast<TRC *>(Operator::ActiveWindow());
}

// Ctrl + keypad "+", Enter on the number and on the date, the customer's code + Enter.
void NewReturnFor(TRC *W, const QString &Customer)
{
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(W->Data->RL->State(), dsInsert);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(W->eCODE));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(W->eDate));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(W->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Customer);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// On the page "Ajouter des lignes": the document Source clicked, then for each product its line
// clicked and the quantity typed with Enter; "Valider la séléction" takes them.
void Pick(TRC *W, int Source, const QList<QPair<int, QString>> &Quantities)
{
    QVERIFY(Operator::ShowTab(W->Corps, QStringLiteral("Ajouter des lignes")));
    Operator::Settle(100);
    QVERIFY(W->FindBL);
    QVERIFY(Operator::ClickRow(W->FindBL->UDetails, QStringLiteral("BL"), Source));
    Operator::Settle(50);
    for (const auto &[product, quantity] : Quantities) {
        QVERIFY(Operator::ClickRow(W->FindBL->GDetails, QStringLiteral("PRODUIT"), product, 1));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(W->FindBL->eMvt));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(quantity);
    }
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la séléction"), W));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// The document the returns window shows (its codes are not in the order of their creation).
qint64 Current(TRC *W)
{
    return W->Data->RL->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

} // namespace

void TestCustomerReturns::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // The delivery (detail 0) of CL0002 and the invoice (detail 7) of CL0003, each with two lines:
    // 5 × COCA33 and 4 × ORANGINA at 3.00 and 20 %.
    for (const auto &[code, customer, detail, complement] :
         {std::tuple{Delivery, 1002, 0, 3}, std::tuple{Invoice, 1003, 7, 10}}) {
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                          "VALUES (%1, 7, %2, %3, %4, CURRENT_DATE)")
                               .arg(code)
                               .arg(complement)
                               .arg(detail)
                               .arg(customer)));
        for (const char *line : {"1, 1, 4, 5", "2, 2, 5, 4"})
            QVERIFY(Operator::Exec(
                QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA, "
                               "REMISE, TREMISE) VALUES (%1, %2, 1, 3, 1, 20, 0, 0)")
                    .arg(code)
                    .arg(QString::fromLatin1(line))));
    }
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, CLIENT, DETTE, PU, QX, DOCUMENT) "
                       "VALUES (900, 1, CURRENT_DATE, 1003, 1, 25, 2, %1)")
            .arg(Invoice)));
}

// The returns list shows the open year's returns by number, not credit notes nor last
// year's; the customer's code, a product, a number and the start of a customer's name narrow or
// move it; a click on a title orders it; an unknown name is refused in French. The rows are
// removed after.
void TestCustomerReturns::listFollowsItsCriteria()
{
    // Two returns of CL0001 (one with tea), one of CL0003; one of last year; one credit note.
    const char *rows[] = {"9101, 1, 0, 1001, 0, 3", "9102, 2, 0, 1001, 0, 4", "9103, 3, 0, 1003, 0, 4",
                          "9104, 4, 0, 1001, -1, 4", "9105, 1, 10, 1001, 0, 4"};
    for (const char *r : rows) {
        const QStringList v = QString::fromLatin1(r).split(QStringLiteral(", "));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES "
                                              "(%1, %2, %3, %4, DATEADD(%5 YEAR TO CURRENT_DATE))")
                                   .arg(v[0], v[1], v[2], v[3], v[4])));
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) VALUES "
                                          "(%1, %1, %2, 1, 5, 20)")
                               .arg(v[0], v[5])));
    }
    // Return 1 is the latest by date, return 2 the earliest.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE RL SET OPDATE=OPDATE+1 WHERE CODE=9101")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE RL SET OPDATE=OPDATE-1 WHERE CODE=9102")));

    TRC *w = OpenReturns(QStringLiteral("Retours clients"), QStringLiteral("TRLF"));
    QVERIFY(w);
    const auto numbers = [w] {
        QStringList n;
        for (w->Data->RL->First(); !w->Data->RL->Eof(); w->Data->RL->Next())
            n << w->Data->RL->FieldByName(QStringLiteral("NUMERO"))->AsString();
        return n.join(QLatin1Char(' '));
    };
    const auto criterion = [](QWidget *Edit, const QString &Text) {
        SalesSteps::TypeOver(Edit, Text);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
    };
    // The newest last, the list standing on it: its customer named, its line under it.
    TDataSet *list = w->Data->RL;
    QTRY_COMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), 9103);
    QCOMPARE(list->RecNo(), list->RecordCount());
    QCOMPARE(list->FieldByName(QStringLiteral("Dénomination"))->AsString(),
             QStringLiteral("Association des commerçants"));
    QCOMPARE(w->Data->DetailsRL->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("COCA33"));
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    criterion(w->ePrincipal, QStringLiteral("CL0001"));
    QCOMPARE(numbers(), QStringLiteral("1 2"));
    criterion(w->eProduit, QStringLiteral("THE"));
    QCOMPARE(numbers(), QStringLiteral("1"));
    QCOMPARE(w->eProduitD->text(), QStringLiteral("Thé à la menthe"));
    criterion(w->ePrincipal, QString());
    criterion(w->eProduit, QString());
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    // The product by the start of its designation.
    criterion(w->eProduitD, QStringLiteral("thé"));
    QCOMPARE(numbers(), QStringLiteral("1"));
    QCOMPARE(w->eProduit->text(), QStringLiteral("THE"));
    criterion(w->eProduitD, QString());
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    // A number typed goes to its return.
    criterion(w->eNUMERO, QStringLiteral("2"));
    QCOMPARE(w->Data->RL->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);

    // A click on a title orders the list: "Date", then "N°".
    const auto clickTitle = [w](const char *Field) {
        const int column = w->UDetails->ColumnIndex(QString::fromLatin1(Field));
        QVERIFY(column >= 0);
        Operator::Click(w->UDetails->viewport(), QPoint(w->UDetails->ColumnLeft(column) + 5, 3));
        Operator::Settle(100);
    };
    clickTitle("OPDATE");
    QCOMPARE(numbers(), QStringLiteral("2 3 1"));
    clickTitle("NUMERO");
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));

    // The customer by the start of its name, letter case ignored; an unknown name is refused.
    Operator::ClearMessages();
    criterion(w->eDenomination, QStringLiteral("aSSO"));
    QCOMPARE(numbers(), QStringLiteral("3"));
    QCOMPARE(w->ePrincipal->text(), QStringLiteral("CL0003"));
    QCOMPARE(w->eDenomination->text(), QStringLiteral("Association des commerçants"));
    criterion(w->eDenomination, QString());
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    criterion(w->eDenomination, QStringLiteral("Zebre"));
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Client introuvable : « Zebre ».")});
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    criterion(w->eDenomination, QString());

    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM DETAILSRL WHERE RL BETWEEN 9101 AND 9105")));
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM RL WHERE CODE BETWEEN 9101 AND 9105")));
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
}

// A new return without its customer: the other pages stay closed and nothing is stored.
void TestCustomerReturns::headerFirst()
{
    TRC *w = OpenReturns(QStringLiteral("Retours clients"), QStringLiteral("TRLF"));
    QVERIFY(w);
    const int before = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM RL")).toInt();
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
    Operator::ShowTab(w->Corps, QStringLiteral("Ajouter des lignes"));
    Operator::Settle(100);
    QCOMPARE(w->Corps->currentIndex(), 0);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("La définition de l'entête est manquante")});
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM RL")).toInt(), before);
    Operator::Answer(QStringLiteral("abandonner"), 6);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QVERIFY(w->Data->RL->State() != dsInsert);
}

// Two of the five Coca-Cola of the delivery come back through "Ajouter des lignes"; a line of
// beer is typed by hand (reference, quantity, price, cost, each with Enter); F11 prints the
// return; information typed is kept when the tab closes.
void TestCustomerReturns::deliveryReturnedInPart()
{
    const double coca = Stock(4), orangina = Stock(5), beer = Stock(6);
    TRC *w = OpenReturns(QStringLiteral("Retours clients"), QStringLiteral("TRLF"));
    QVERIFY(w);
    NewReturnFor(w, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    Pick(w, Delivery, {{4, QStringLiteral("2")}});
    if (QTest::currentTestFailed())
        return;
    const qint64 code = Current(w);
    QVERIFY(code);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=%1").arg(code)).toInt(),
             1);
    QCOMPARE(Stock(4), coca + 2);
    QCOMPARE(Stock(5), orangina);

    // The lines are back on screen, the entry row under the last one: a click on it gives its
    // search the keys and begins a line (the returns have no new-line key), whether the row was
    // current already or the click moves there from a line.
    QVERIFY(Operator::ShowTab(w->Corps, w->Corps->tabText(0)));
    Operator::Settle(50);
    QVERIFY(Operator::ClickRow(w->GRL, QStringLiteral("PRODUIT"), 4, 4));
    Operator::Settle(50);
    QCOMPARE(w->Data->DetailsRL->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    for (int click = 0; click < 2; ++click) {
        QVERIFY(Operator::ClickRow(w->GRL, QStringLiteral("ID"), 2147483647, 4));
        Operator::Settle(50);
        QCOMPARE(w->Data->DetailsRL->FieldByName(QStringLiteral("ID"))->AsInteger(), 2147483647);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    }
    Operator::Enter(QStringLiteral("BIERE25"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Enter(QStringLiteral("3"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Enter(QStringLiteral("4,125"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->ePMP));
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=%1").arg(code)).toInt(),
             2);
    // The price is kept to the company's price decimals.
    QCOMPARE(Num(QStringLiteral("SELECT PUHT FROM DETAILSRL WHERE RL=%1 AND PRODUIT=6").arg(code)), 4.13);
    QCOMPARE(Stock(6), beer + 3);
    // The editors wait on the entry row for the next line.
    QCOMPARE(w->Data->DetailsRL->FieldByName(QStringLiteral("ID"))->AsInteger(), 2147483647);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    // What is left to return of the delivery is 3 Coca-Cola and the Orangina.
    QCOMPARE(Num(QStringLiteral("SELECT QX FROM PREPARE_RL WHERE BL=%1 AND NL=1").arg(Delivery)), 3.0);

    const QString text = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(text.contains(QStringLiteral("Bon de retour N° ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Coca-Cola 33 cl")) &&
                 text.contains(QStringLiteral("Bière blonde pression 25 cl")),
             qPrintable(text));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRINTED FROM RL WHERE CODE=%1").arg(code)).toInt(), 1);

    // Information typed and the tab closed: it is stored, not lost.
    QVERIFY(Operator::FocusOn(w->InfosComp));
    Operator::Type(QStringLiteral("Emballage ouvert"));
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT INFOS FROM RL WHERE CODE=%1").arg(code)).toString(),
             QStringLiteral("Emballage ouvert"));
}

// What is left of the delivery taken back whole, then the return deleted with Ctrl + keypad
// "-": "Non" keeps it, "Oui" deletes it after one question and gives the stock back.
void TestCustomerReturns::deleteAsksOnceAndGivesBack()
{
    const double coca = Stock(4), orangina = Stock(5);
    TRC *w = OpenReturns(QStringLiteral("Retours clients"), QStringLiteral("TRLF"));
    QVERIFY(w);
    NewReturnFor(w, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    Pick(w, Delivery, {{4, QStringLiteral("3")}, {5, QStringLiteral("4")}});
    if (QTest::currentTestFailed())
        return;
    const qint64 code = Current(w);
    QCOMPARE(Stock(4), coca + 3);
    QCOMPARE(Stock(5), orangina + 4);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PREPARE_RL WHERE BL=%1").arg(Delivery)).toInt(),
        0);
    const QString question = QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de retour ?");
    for (const int answer : {7, 6}) {
        Operator::ClearMessages();
        Operator::Answer(question, answer);
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
        QCOMPARE(Operator::Messages(), QStringList{question});
        QCOMPARE(
            Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=%1").arg(code)).toInt(),
            answer == 6 ? 0 : 2);
    }
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM RL WHERE CODE=%1").arg(code)).toInt(), 0);
    QCOMPARE(Stock(4), coca);
    QCOMPARE(Stock(5), orangina);
    // Both lines may be returned again.
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PREPARE_RL WHERE BL=%1").arg(Delivery)).toInt(),
        2);
}

// A credit note takes 3 Coca-Cola back from the invoice and, from the page "Débours", the
// invoice's voucher; its kind cannot change afterwards; F11 prints it with the voucher.
void TestCustomerReturns::invoiceCreditedWithItsVoucher()
{
    const double coca = Stock(4), balance = Balance(1003);
    TRC *w = OpenReturns(QStringLiteral("Avoirs clients"), QStringLiteral("TAvoirsF"));
    QVERIFY(w);
    NewReturnFor(w, QStringLiteral("CL0003"));
    if (QTest::currentTestFailed())
        return;
    // A new credit note returns goods unless the operator says otherwise.
    QCOMPARE(w->eRL->currentData().toInt(), 10);
    Pick(w, Invoice, {{4, QStringLiteral("3")}});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Stock(4), coca + 3);
    QCOMPARE(Balance(1003), balance - 10.8);

    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Débours")));
    Operator::Settle(100);
    // Its list of free vouchers, the invoice's voucher clicked and added.
    QVERIFY(Operator::ShowTab(w->DeboursPage->Pages, QStringLiteral("Liste des factures")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickRow(Operator::Child<TProGrid>(QStringLiteral("GBED"), w->DeboursPage),
                               QStringLiteral("CODE"), 900));
    QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter aux débours"), w));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 code = Current(w);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT RL FROM BED WHERE CODE=900")).toLongLong(), code);
    QCOMPARE(Num(QStringLiteral("SELECT MHT + TVA + DEBOURS FROM RL WHERE CODE=%1").arg(code)), 60.8);
    QCOMPARE(Balance(1003), balance - 60.8);

    // Its kind is now fixed.
    QVERIFY(Operator::ShowTab(w->Corps, w->Corps->tabText(0)));
    QVERIFY(w->eRL->count() > 1);
    const int other = w->eRL->itemData(w->eRL->currentIndex() == 0 ? 1 : 0).toInt();
    Operator::ClearMessages();
    SalesSteps::Choose(w->eRL, other);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().startsWith(
                 QStringLiteral("Il n'est pas possible de modifier le type d'avoir ou le nom du client.")),
             qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CMP FROM RL WHERE CODE=%1").arg(code)).toInt(), 10);
    // "Annuler" gives the change up: the kind shown is the stored one again.
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(w->eRL->currentData().toInt(), 10);
    Operator::ClearMessages();

    const QString text = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(text.contains(QStringLiteral("Facture d'avoir N° ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("60,80")) || text.contains(QStringLiteral("60.80")),
             qPrintable(text));
}

// A line of beer typed by hand on a stored return (reference, quantity, price, cost, each with
// Enter): what is refused keeps the operator on the value to correct, with its message or a beep
// alone; a zero price is written only once the operator says so.
void TestCustomerReturns::typedLineRefused_data()
{
    const QString zero = QStringLiteral("Vous avez inséré un prix nul, continuer ?");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("answer"); // to the zero price: 6 Oui, 7 Non, 0 not asked
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus"); // the edit the keys stay in
    QTest::addColumn<int>("lines");     // lines written
    QTest::newRow("negative cost") << "2"
                                   << "3"
                                   << "-1" << 0 << QStringList() << "ePMP" << 0;
    QTest::newRow("negative price") << "2"
                                    << "-3"
                                    << "1" << 0 << QStringList{QStringLiteral("Prix négatif")} << "PUEdit"
                                    << 0;
    QTest::newRow("no quantity") << "0"
                                 << "3"
                                 << "1" << 0 << QStringList() << "QteEdit" << 0;
    QTest::newRow("zero price declined") << "2"
                                         << "0"
                                         << "1" << 7 << QStringList{zero} << "PUEdit" << 0;
    QTest::newRow("zero price agreed") << "2"
                                       << "0"
                                       << "1" << 6 << QStringList{zero} << "rxRef" << 1;
}

void TestCustomerReturns::typedLineRefused()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(int, lines);
    TRC *w = OpenReturns(QStringLiteral("Retours clients"), QStringLiteral("TRLF"));
    QVERIFY(w);
    NewReturnFor(w, QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 code = Current(w);
    QVERIFY(Operator::FocusOn(w->rxRef));
    if (answer)
        Operator::Answer(QStringLiteral("prix nul"), answer);
    for (const QString &typed : {QStringLiteral("BIERE25"), quantity, price, cost})
        Operator::Enter(typed);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), messages);
    QVERIFY(Operator::Focus());
    QCOMPARE(Operator::Focus()->objectName(), focus);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=%1").arg(code)).toInt(),
             lines);
    if (lines)
        QCOMPARE(Num(QStringLiteral("SELECT PUHT FROM DETAILSRL WHERE RL=%1").arg(code)), 0.0);
    Operator::ClearMessages();
}

OPERATOR_TEST_MAIN(TestCustomerReturns)
#include "tst_customer_returns.moc"
