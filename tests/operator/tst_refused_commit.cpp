// A delivery-note line whose commit the server refuses (as a full disk or a rule checked at commit
// would): the line is not shown as saved, the operator is told in French, what was typed stays on
// the entry row, and nothing of it is stored or left holding the folder's rows. Once the cause is
// gone, the same line is accepted and the operator goes on. A new receipt's header is written
// with its first line: refused together, then written together, once. A till's line, written on
// its own as it is scanned, is refused the same way, as is an inventory count typed on its own. A
// counter ticket refused at its first line stays unsaved, and no line is stored without it.

#include "tests/support/Operator.h"

#include "PurchaseSteps.h"
#include "SalesSteps.h"
#include "StockSteps.h"
#include "TillSteps.h"

#include "components/qoDataSet.h"
#include "purchasing/documents/BE.h"
#include "sales/documents/TBLF.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"

#include <QLabel>

class TestRefusedCommit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedLineStaysTyped();
    void refusedFirstReceiptLine();
    void refusedTillLine();
    void refusedTillTicket();
    void refusedInventoryCount();
};

namespace
{

constexpr int Orangina = 5;
constexpr int Cafe = 1;
constexpr int NoRefusal = 1000000000;

TBLF *Note()
{
    return Operator::Active<TBLF>();
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// What the engine says in its own words; the operator must never read it.
bool EngineWords(const QString &Text)
{
    for (const char *w : {"exception", "trigger", "refused at commit", "Unable to", "transaction"})
        if (Text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// Told in French, the folder's rule adding its own sentence (here the test's), nothing of the
// engine's words; What names what was refused.
void ToldInFrench(const char *What)
{
    const QStringList said = Operator::Messages();
    QVERIFY2(!said.isEmpty(),
             qPrintable(QStringLiteral("the refused %1 was taken as saved").arg(QLatin1String(What))));
    QVERIFY2(said.join(QLatin1Char(' ')).contains(QStringLiteral("Enregistrement impossible")),
             qPrintable(Shown()));
    for (QString m : said)
        QVERIFY2(!EngineWords(m.remove(QStringLiteral("refused at commit"))), qPrintable(m));
    Operator::ClearMessages();
}

// The program's transactions still open on the server (the test's own attachment aside).
int TransactionsLeftOpen()
{
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A "
                                          "ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                                          "WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                          "A.MON$SYSTEM_FLAG = 0"))
        .toInt();
}

int NoteCode()
{
    return Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

double StoredOf(int Product)
{
    return Operator::Value(
               QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                   .arg(NoteCode())
                   .arg(Product))
        .toDouble();
}

double StockOf(int Product)
{
    return Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product))
        .toDouble();
}

// The line of Product the note shows as saved.
bool ShownAsSaved(int Product)
{
    TqoDataSet *lines = Note()->Data->Lines;
    if (lines->State() != dsBrowse)
        return false;
    for (lines->First(); !lines->Eof(); lines->Next())
        if (lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Product)
            return lines->UpdateStatus() == usUnmodified;
    return false;
}

// The coffee's barcode scanned on the till's entry.
void ScanCoffee()
{
    TillSteps::FocusEntry();
    Operator::Type(QStringLiteral("3760123450010"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
}

} // namespace

void TestRefusedCommit::initTestCase()
{
    // The server's refusal, in place before the program attaches (a connection reads the
    // folder's commit rules when it attaches): while G_REFUSE_COMMIT is 1, a transaction that
    // holds a delivery-note line of 7 units is refused when it commits; G_REFUSE_RECEIPT the
    // same for a receipt line; G_REFUSE_TILL holds the coffee lines stored, and a transaction that
    // holds one more is refused; G_REFUSE_COUNT a count of 7 by the first team; G_REFUSE_TICKET
    // the tickets stored, and a transaction that holds one more is refused.
    QVERIFY(Operator::Exec(QStringLiteral("CREATE SEQUENCE G_REFUSE_COMMIT")));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE SEQUENCE G_REFUSE_COUNT")));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE SEQUENCE G_REFUSE_RECEIPT")));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE SEQUENCE G_REFUSE_TILL")));
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_TILL TO %1").arg(NoRefusal)));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE SEQUENCE G_REFUSE_TICKET")));
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_TICKET TO %1").arg(NoRefusal)));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE EXCEPTION E_REFUSE_COMMIT 'refused at commit'")));
    QVERIFY(Operator::Exec(QStringLiteral(
        "CREATE TRIGGER T_REFUSE_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
        "IF (GEN_ID(G_REFUSE_COMMIT, 0) = 1 AND EXISTS (SELECT 1 FROM DETAILBL WHERE QTE = 7) OR "
        "GEN_ID(G_REFUSE_RECEIPT, 0) = 1 AND EXISTS (SELECT 1 FROM DETAILSBR WHERE QTE = 7) OR "
        "GEN_ID(G_REFUSE_COUNT, 0) = 1 AND EXISTS (SELECT 1 FROM STOCKINIT WHERE Q1 = 7) OR "
        "(SELECT COUNT(*) FROM DETAILBL WHERE PRODUIT = 1) > GEN_ID(G_REFUSE_TILL, 0) OR "
        "(SELECT COUNT(*) FROM BL) > GEN_ID(G_REFUSE_TICKET, 0)) THEN "
        "EXCEPTION E_REFUSE_COMMIT; END")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestRefusedCommit::refusedLineStaysTyped()
{
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("3,5"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(StoredOf(4), 2.0);
    const double stock = StockOf(Orangina);

    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_COMMIT TO 1")));
    SalesSteps::TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("7"), QStringLiteral("3,8"));
    // Told, in French; the keys back in the entry row's edit the line was confirmed from, not
    // somewhere in the header.
    const QStringList said = Operator::Messages();
    QVERIFY2(!said.isEmpty(), "the refused line was taken as saved");
    for (const QString &m : said)
        QVERIFY2(!EngineWords(m), qPrintable(m));
    Operator::ClearMessages();
    QVERIFY2(Operator::Focus() == Note()->PUEdit, qPrintable(Operator::FocusName()));
    QCOMPARE(Note()->PUEdit->text(), QStringLiteral("3,80"));
    // Not shown as saved, not stored, the stock as it was.
    QVERIFY(!ShownAsSaved(Orangina));
    QCOMPARE(StoredOf(Orangina), 0.0);
    QCOMPARE(StockOf(Orangina), stock);
    QCOMPARE(StoredOf(4), 2.0);
    // What was typed is still there, waiting to be written.
    TqoDataSet *lines = Note()->Data->Lines;
    QCOMPARE(lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Orangina);
    QCOMPARE(lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 7.0);
    QCOMPARE(lines->UpdateStatus(), usInserted);
    // Nothing of the refused line is left open on the server.
    QCOMPARE(TransactionsLeftOpen(), 0);

    // The cause gone, the next line is written, and the one kept with it.
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_COMMIT TO 0")));
    SalesSteps::TypeLine(QStringLiteral("BIERE25"), QStringLiteral("1"), QStringLiteral("4"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(StoredOf(6), 1.0);
    QCOMPARE(StoredOf(Orangina), 7.0);
    QCOMPARE(StockOf(Orangina), stock - 7);
    QVERIFY(ShownAsSaved(Orangina));
}

void TestRefusedCommit::refusedFirstReceiptLine()
{
    Operator::ClearMessages();
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    const int number = w->eCODE->text().toInt();
    QVERIFY(number > 0);
    Operator::Key(Qt::Key_F4);
    QTRY_VERIFY(w->rxREF->hasFocus());
    const QString headers = QStringLiteral("SELECT COUNT(*) FROM BE WHERE CMP=0 AND NUMERO=%1").arg(number);
    const int before = Operator::Value(headers).toInt();

    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_RECEIPT TO 1")));
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("ORANGINA"), QStringLiteral("7"), QStringLiteral("1,5"));
    const QStringList said = Operator::Messages();
    QVERIFY2(!said.isEmpty(), "the refused line was taken as saved");
    for (const QString &m : said)
        QVERIFY2(!EngineWords(m), qPrintable(m));
    Operator::ClearMessages();
    // Neither the header nor its line stored, nothing left open; the receipt still on screen.
    QCOMPARE(Operator::Value(headers).toInt(), before);
    const qint64 code = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsLargeInt();
    const QString lines =
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(QTE), 0) FROM DETAILSBR WHERE NBON=%1 AND "
                       "PRODUIT<>2147483647")
            .arg(code);
    QCOMPARE(Operator::Rows(lines).value(0).value(0).toInt(), 0);
    QCOMPARE(TransactionsLeftOpen(), 0);
    QCOMPARE(w->eCODE->text().toInt(), number);
    QVERIFY(w->TiersCode->currentData().toInt() != 0);
    // The line as typed, the keys on its price.
    QVERIFY2(Operator::Focus() == w->PUEdit, qPrintable(Operator::FocusName()));
    QCOMPARE(w->rxREF->text(), QStringLiteral("ORANGINA"));
    QCOMPARE(w->QteEdit->text(), QStringLiteral("7"));

    // The cause gone, the line confirmed again: the header and the line written once each.
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_RECEIPT TO 0")));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(headers).toInt(), before + 1);
    QCOMPARE(w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsLargeInt(), code);
    const QVariantList stored = Operator::Rows(lines).value(0);
    QCOMPARE(stored.value(0).toInt(), 1);
    QCOMPARE(stored.value(1).toDouble(), 7.0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MHT FROM BE WHERE CODE=%1").arg(code)).toDouble(), 10.5);
    QCOMPARE(w->MHT->text(), QStringLiteral("10,50"));
    QVERIFY(!w->TiersCode->isEnabled());
}

void TestRefusedCommit::refusedTillLine()
{
    Operator::ClearMessages();
    TillSteps::OpenTill();
    TillSteps::NewCounterTicket();
    const QString coffees = QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE PRODUIT = %1").arg(Cafe);
    const int stored = Operator::Value(coffees).toInt();
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_TILL TO %1").arg(stored)));
    ScanCoffee();
    ToldInFrench("line");
    if (QTest::currentTestFailed())
        return;
    // Not stored, not shown as rung, nothing left open.
    const int ticket = TillSteps::Ticket();
    QCOMPARE(Operator::Value(coffees).toInt(), stored);
    TqoDataSet *lines = TillSteps::Till()->Data->Lines;
    for (lines->First(); !lines->Eof(); lines->Next())
        QVERIFY(lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() != Cafe);
    QCOMPARE(TransactionsLeftOpen(), 0);

    // The cause gone, the coffee scanned again is rung once.
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_TILL TO %1").arg(NoRefusal)));
    ScanCoffee();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(TillSteps::Charged(TillSteps::Ticket(), Cafe), 1.0);
    QCOMPARE(TillSteps::Ticket(), ticket);
    QCOMPARE(Operator::Value(coffees).toInt(), stored + 1);
}

void TestRefusedCommit::refusedTillTicket()
{
    Operator::ClearMessages();
    TillSteps::OpenTill();
    TillSteps::NewCounterTicket();
    TDataSet *ticket = TillSteps::Till()->Data->VC;
    QCOMPARE(ticket->State(), dsInsert);
    const QString tickets = QStringLiteral("SELECT COUNT(*) FROM BL");
    const QString strays = QStringLiteral(
        "SELECT COUNT(*) FROM DETAILBL D WHERE NOT EXISTS (SELECT 1 FROM BL B WHERE B.CODE = D.BL)");
    const int stored = Operator::Value(tickets).toInt();
    const int straysBefore = Operator::Value(strays).toInt();
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_TICKET TO %1").arg(stored)));
    // Scanned twice: the ticket refused the first time must not be taken as stored the second.
    for (int scan = 0; scan < 2; ++scan) {
        ScanCoffee();
        ToldInFrench("ticket");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Operator::Value(tickets).toInt(), stored);
        QCOMPARE(Operator::Value(strays).toInt(), straysBefore);
        QCOMPARE(ticket->State(), dsInsert);
        TqoDataSet *lines = TillSteps::Till()->Data->Lines;
        QVERIFY(!lines->Active() || lines->IsEmpty());
        QCOMPARE(TransactionsLeftOpen(), 0);
    }

    // The cause gone, the coffee scanned again begins the ticket, with its line.
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_TICKET TO %1").arg(NoRefusal)));
    ScanCoffee();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(tickets).toInt(), stored + 1);
    QCOMPARE(TillSteps::Charged(TillSteps::Ticket(), Cafe), 1.0);
    QCOMPARE(Operator::Value(strays).toInt(), straysBefore);
    QCOMPARE(ticket->State(), dsBrowse);
}

void TestRefusedCommit::refusedInventoryCount()
{
    Operator::ClearMessages();
    QVERIFY(StockSteps::Counts());
    auto *counts = Operator::Active<TEcartsStocks>();
    TDataSet *list = counts->Data->Inventaire;
    const auto stored = [] {
        return Operator::Value(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1").arg(Orangina));
    };
    const QVariant before = stored();
    QVERIFY(Operator::FocusOn(counts->rxRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("ORA"));
    QCOMPARE(list->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Orangina);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(counts->QteEdit));
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_COUNT TO 1")));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("7"));
    Operator::Key(Qt::Key_Down);
    ToldInFrench("count");
    if (QTest::currentTestFailed())
        return;
    // The count stays typed on its row, nothing stored or left open.
    QCOMPARE(list->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Orangina);
    QCOMPARE(list->State(), dsEdit);
    QCOMPARE(counts->QteEdit->text(), QStringLiteral("7"));
    QCOMPARE(stored(), before);
    QCOMPARE(TransactionsLeftOpen(), 0);

    // The cause gone, Enter writes it.
    QVERIFY(Operator::Exec(QStringLiteral("SET GENERATOR G_REFUSE_COUNT TO 0")));
    QVERIFY(Operator::FocusOn(counts->QteEdit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("7"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(stored().toDouble(), 7.0);
}

OPERATOR_TEST_MAIN(TestRefusedCommit)

#include "tst_refused_commit.moc"
