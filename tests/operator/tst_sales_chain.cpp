#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// The sales chain as the operator runs it on the demo folder: a customer created in
// "Clients"; for "Cabinet Dr Lefèvre" (CL0002) a quote typed by keys, converted into an
// order, delivered by a delivery note, invoiced, paid and partly credited. Each step is
// opened through the ribbon and checked in the database afterwards. The steps share one
// folder and run in order: each one starts from what the one before left.
class TestSalesChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void customerCreatedFromTheBar();
    void quoteTypedByKeys();
    void quoteConvertedIntoOrder();
    void orderDeliveredByNote();
    void lineTypedAndDeletedOnNote();
    void noteConvertedIntoInvoice();
    void automaticPaymentLeftUnconfirmed();
    void invoicePaid();
    void creditNoteFromInvoice();
    void invoiceLineWarnsOfReservations();

private:
    qint64 m_quote = 0, m_order = 0, m_note = 0, m_invoice = 0;
};

namespace
{

const int Customer = 1002; // CL0002 "Cabinet Dr Lefèvre"

// Amounts read back to the ten-thousandth, as the database keeps them.
double Num(const QString &Sql)
{
    return qRound64(Operator::Value(Sql).toDouble() * 10000) / 10000.0;
}

// The rows of Sql, one text a row with its values separated by ";".
QStringList Lines(const QString &Sql)
{
    QStringList out;
    for (const QVariantList &row : Operator::Rows(Sql)) {
        QStringList values;
        for (const QVariant &v : row)
            values << (v.isNull() ? QStringLiteral("null")
                                  : QString::number(qRound64(v.toDouble() * 10000) / 10000.0, 'g', 15));
        out << values.join(QLatin1Char(';'));
    }
    return out;
}

double Stock(int Product)
{
    return Num(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product));
}

double Balance()
{
    return Num(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=%1").arg(Customer));
}

// "Documents de vente" → Button, then "Nouveau" on the bar: the new document's window, or
// nullptr when any step failed.
QWidget *NewSalesDocument(const QString &Button, const QString &FormClass)
{
    Operator::ClearMessages();
    if (!Operator::Ribbon(QStringLiteral("Documents de vente"), Button) ||
        !Operator::WaitForWindow(FormClass) || !Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(100);
    return Operator::ActiveWindow();
}

// The focused customer edit of Window takes CL0002 + Enter: the document is the customer's.
void TypeCustomer(QWidget *Window)
{
    Operator::Enter(QStringLiteral("CL0002"));
    Operator::Settle(50);
    QCOMPARE(Operator::Child<QLabel>(QStringLiteral("CustomerName"), Window)->text(),
             QStringLiteral("Cabinet Dr Lefèvre"));
}

QString NoMessages()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

} // namespace

void TestSalesChain::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QCOMPARE(Stock(6), 120.0);
    QCOMPARE(Stock(4), 48.0);
    QCOMPARE(Stock(5), 36.0);
    QCOMPARE(Balance(), 0.0);
}

// "Clients" (ribbon "Documents de vente"): the bar's "Nouveau" starts a card in this window,
// the code and the name are typed, "Valider" stores the customer.
void TestSalesChain::customerCreatedFromTheBar()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *code = Operator::Child<QLineEdit>(QStringLiteral("CodeClt"));
    QVERIFY(code);
    if (Operator::Focus() == code) {
        Operator::Type(QStringLiteral("CL0100"));
        Operator::Key(Qt::Key_Return);
    }
    auto *name = Operator::Child<QWidget>(QStringLiteral("rxClient"));
    QVERIFY(name);
    if (!name->isAncestorOf(Operator::Focus()) && Operator::Focus() != name)
        QVERIFY(Operator::FocusOn(name));
    Operator::Type(QStringLiteral("Traiteur des Terreaux"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));
    const QList<QVariantList> rows = Operator::Rows(
        QStringLiteral("SELECT FRCLT, PRINCIPAL FROM CLIENTS WHERE RSOUNOM='Traiteur des Terreaux'"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toInt(), 1);
    QVERIFY(!rows.first().at(1).toString().trimmed().isEmpty());
}

// "Devis et Proformas": a new quote, the customer chosen by its code + Enter, two lines typed
// with Enter (reference, quantity, price).
void TestSalesChain::quoteTypedByKeys()
{
    QWidget *window = NewSalesDocument(QStringLiteral("Devis et Proformas"), QStringLiteral("TFDevis"));
    QVERIFY(window);
    auto *number = Operator::Child<QLineEdit>(QStringLiteral("eCODE"), window);
    QCOMPARE(Operator::Focus(), number);
    Operator::Key(Qt::Key_Return);
    // Enter on the date moves on to the customer, whose code replaces "DIVERS".
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("DateBL"), window));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxClient"), window));
    TypeCustomer(window);
    if (QTest::currentTestFailed())
        return;

    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef"), window));
    Operator::Enter(QStringLiteral("BIERE25"));
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("QteEdit"), window));
    Operator::Enter(QStringLiteral("12"));
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("PUEdit"), window));
    Operator::Enter(QStringLiteral("3,5"));
    Operator::Settle(50);
    // The line written, the entry waits on the new line for the next product.
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef"), window));
    Operator::Enter(QStringLiteral("COCA33"));
    Operator::Enter(QStringLiteral("10"));
    Operator::Enter(QStringLiteral("3"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));

    m_quote = Operator::Value(QStringLiteral("SELECT MAX(ID) FROM DEVIS WHERE CLIENT=%1").arg(Customer))
                  .toLongLong();
    QVERIFY(m_quote != 0);
    QCOMPARE(Lines(QStringLiteral(
                       "SELECT PRODUIT, QTE, PUHT, TVA FROM DETAILSDEVIS WHERE ID=%1 ORDER BY ITEM, LINE")
                       .arg(m_quote)),
             (QStringList{"6;12;3.5;20", "4;10;3;10"}));
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM DEVIS WHERE ID=%1").arg(m_quote)), 72.0);
    QCOMPARE(Num(QStringLiteral("SELECT TVA FROM DEVIS WHERE ID=%1").arg(m_quote)), 11.4);
}

// The ribbon's "Bon de commande", the quote on screen: its menu offers the conversion; the
// dialog converts, the order editor shows the order with the quote's lines.
void TestSalesChain::quoteConvertedIntoOrder()
{
    QVERIFY(m_quote);
    Operator::ClearMessages();
    Operator::OnDialog([](QWidget *d) { return Operator::ClickButton(QStringLiteral("Convertir"), d); });
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de commande")));
    QVERIFY(Operator::PickMenuItem(QStringLiteral("Convertir le présent devis en commande")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBCCF")));
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));

    m_order = Operator::Value(QStringLiteral("SELECT BCC FROM DC WHERE DEVIS=%1").arg(m_quote)).toLongLong();
    QVERIFY(m_order != 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CLIENT FROM BCC WHERE CODE=%1").arg(m_order)).toInt(),
             Customer);
    QCOMPARE(
        Lines(QStringLiteral("SELECT PRODUIT, QTE, PUHT, TVA, COALESCE(LIV, 0) FROM DETAILSBCC WHERE BC=%1 "
                             "ORDER BY ITEM, LINE")
                  .arg(m_order)),
        (QStringList{"6;12;3.5;20;0", "4;10;3;10;0"}));
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM BCC WHERE CODE=%1").arg(m_order)), 72.0);
    QCOMPARE(Num(QStringLiteral("SELECT TVA FROM BCC WHERE CODE=%1").arg(m_order)), 11.4);
    // An order moves no stock.
    QCOMPARE(Stock(6), 120.0);
}

// "Bon de livraison": a new note for CL0002; its page of pending orders delivers the whole
// order. The stock goes down, the order's lines count what was delivered.
void TestSalesChain::orderDeliveredByNote()
{
    QVERIFY(m_order);
    QWidget *window = NewSalesDocument(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    QVERIFY(window);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("eCODE"), window));
    // Enter on the number goes to "Vente en détail"; F10 on to the customer.
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_F10);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxClient"), window));
    TypeCustomer(window);
    if (QTest::currentTestFailed())
        return;

    auto *body = Operator::Child<QTabWidget>(QStringLiteral("CorpsBL"), window);
    QVERIFY(Operator::ShowTab(body, QStringLiteral("Commandes en instance")));
    Operator::Settle(100);
    auto *orders = Operator::Child<TProGrid>(QStringLiteral("G_BCC"), window);
    QVERIFY(orders);
    QVERIFY(Operator::ClickRow(orders, QStringLiteral("CODE"), m_order));
    QVERIFY(Operator::ClickButton(QStringLiteral("Livrer tout le bon"), window));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));

    m_note = Operator::Value(
                 QStringLiteral("SELECT MAX(CODE) FROM BL WHERE CLIENT=%1 AND COMPLEMENT=3").arg(Customer))
                 .toLongLong();
    QVERIFY(m_note != 0);
    // Each line refers to its order line: the order's code and minus the line's number.
    QCOMPARE(Lines(QStringLiteral("SELECT A.PRODUIT, A.QTE, A.PUHT, A.TVA, B.PRODUIT FROM DETAILBL A "
                                  "JOIN DETAILSBCC B ON B.BC=A.DOCUMENT AND B.LINE=-A.LINE WHERE A.BL=%1 "
                                  "ORDER BY A.ITEM")
                       .arg(m_note)),
             (QStringList{"6;12;3.5;20;6", "4;10;3;10;4"}));
    QCOMPARE(
        Lines(QStringLiteral("SELECT QTE, LIV FROM DETAILSBCC WHERE BC=%1 ORDER BY ITEM, LINE").arg(m_order)),
        (QStringList{"12;12", "10;10"}));
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(m_note)), 72.0);
    QCOMPARE(Num(QStringLiteral("SELECT TVA FROM BL WHERE CODE=%1").arg(m_note)), 11.4);
    QCOMPARE(Stock(6), 108.0);
    QCOMPARE(Stock(4), 38.0);
    // An ordinary delivery note is not a receivable: the invoice will be.
    QCOMPARE(Balance(), 0.0);
}

// On the same note, a line typed by keys (F4, reference, quantity, price) and then deleted
// with the line's "Supprime cette ligne": the stock comes back.
void TestSalesChain::lineTypedAndDeletedOnNote()
{
    QVERIFY(m_note);
    Operator::ClearMessages();
    QWidget *window = Operator::ActiveWindow();
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("CorpsBL"), window),
                              QStringLiteral("Détails du bon")));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef"), window));
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Enter(QStringLiteral("3"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(m_note)).toInt(),
             3);
    QCOMPARE(Stock(5), 34.0);
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(m_note)), 78.0);

    auto *grid = Operator::Child<TProGrid>(QStringLiteral("GrilleBL"), window);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("PRODUIT"), 5, 1));
    // The line's own button, at the end of its row.
    auto *minus = Operator::Child<QAbstractButton>(QStringLiteral("Minus"), grid);
    QVERIFY2(minus && minus->isVisible() && minus->isEnabled(), "no \"Supprime cette ligne\" on the line");
    Operator::Answer(QStringLiteral("supprimer la ligne"), 6);
    Operator::Click(minus);
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?")});
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(m_note)).toInt(),
             2);
    QCOMPARE(Stock(5), 36.0);
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(m_note)), 72.0);
}

// The ribbon's "Factures", the note on screen: "Convertir le présent BL en facture"; the
// invoice takes the note's lines and opens in the invoice editor.
void TestSalesChain::noteConvertedIntoInvoice()
{
    QVERIFY(m_note);
    Operator::ClearMessages();
    Operator::OnDialog([](QWidget *d) { return Operator::ClickButton(QStringLiteral("Convertir"), d); });
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
    QVERIFY(Operator::PickMenuItem(QStringLiteral("Convertir le présent BL en facture")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureF")));
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));

    m_invoice = Operator::Value(
                    QStringLiteral("SELECT MAX(CODE) FROM BL WHERE CLIENT=%1 AND DETAIL=10").arg(Customer))
                    .toLongLong();
    QVERIFY(m_invoice != 0);
    // Each line refers to its note line: the note's code and the line's number.
    QCOMPARE(Lines(QStringLiteral("SELECT A.PRODUIT, A.QTE, A.PUHT, A.TVA, B.PRODUIT FROM DETAILBL A "
                                  "JOIN DETAILBL B ON B.BL=A.DOCUMENT AND B.NAUTO=A.LINE WHERE A.BL=%1 "
                                  "ORDER BY A.ITEM")
                       .arg(m_invoice)),
             (QStringList{"6;12;3.5;20;6", "4;10;3;10;4"}));
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(m_invoice)), 72.0);
    QCOMPARE(Num(QStringLiteral("SELECT TVA FROM BL WHERE CODE=%1").arg(m_invoice)), 11.4);
    // The note's lines are wholly invoiced; the stock left with the note, not again.
    QCOMPARE(Num(QStringLiteral("SELECT SUM(QX-MOVEMENT) FROM DETAILBL WHERE BL=%1").arg(m_note)), 0.0);
    QCOMPARE(Stock(6), 108.0);
    QCOMPARE(Stock(4), 38.0);
    QCOMPARE(Balance(), 83.4);
    // "Tous les documents associés" lists the note once, by its number and date.
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("eBas")),
                              QStringLiteral("Tous les documents associés")));
    auto *docs = Operator::Child<QTableWidget>(QStringLiteral("Docs"));
    QVERIFY(docs);
    QCOMPARE(docs->rowCount(), 1);
    const QVariantList note =
        Operator::Rows(QStringLiteral("SELECT NUMERO, OPDATE FROM BL WHERE CODE=%1").arg(m_note)).value(0);
    QStringList row;
    for (int c = 0; c < docs->columnCount(); ++c)
        row << docs->item(0, c)->text();
    QCOMPARE(row, (QStringList{QStringLiteral("BL"), QString(), note.value(0).toString(),
                               note.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"))}));
}

// The offer to enter the invoice's payment accepted, the payment window filled in by the
// program is closed (Ctrl+F6) without "Valider": nothing is stored, and the offer comes back.
void TestSalesChain::automaticPaymentLeftUnconfirmed()
{
    QVERIFY(m_invoice);
    Operator::ClearMessages();
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TFactureF"));
    const int payments = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt();
    auto *pages = Operator::Child<QTabWidget>(QStringLiteral("Pages"));
    QVERIFY(pages);
    const QString first = pages->tabText(0);
    Operator::Answer(QStringLiteral("aucun règlement associé à cette facture"), 6);
    Operator::ShowTab(pages, QStringLiteral("Règlements"));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMvtClient")));
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    QCOMPARE(Operator::Messages().size(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), payments);
    QCOMPARE(Balance(), 83.4);
    if (Operator::ActiveClass() != QLatin1String("TFactureF"))
        QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TFactureF"));
    pages = Operator::Child<QTabWidget>(QStringLiteral("Pages"));
    if (pages->currentIndex() != 0)
        QVERIFY(Operator::ShowTab(pages, first));
}

// The invoice on screen, its page "Règlements" asked for: none yet, the offer to enter one
// is accepted; the payment window starts with the customer and the amount due, "Valider"
// allocates it to the invoice when asked. "Règlements client" then lists it.
void TestSalesChain::invoicePaid()
{
    QVERIFY(m_invoice);
    Operator::ClearMessages();
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TFactureF"));
    Operator::Answer(QStringLiteral("aucun règlement associé à cette facture"), 6);
    Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("Pages")), QStringLiteral("Règlements"));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMvtClient")));
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    QWidget *window = Operator::ActiveWindow();
    QCOMPARE(Operator::Child<QLineEdit>(QStringLiteral("ePrincipal"), window)->text(),
             QStringLiteral("CL0002"));
    Operator::Answer(QStringLiteral("détails de l'opération"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    // The two offers, and no "Le règlement n'a pas été épuisé en entier.".
    const QStringList asked = Operator::Messages();
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.at(0).contains(QStringLiteral("aucun règlement associé à cette facture")));
    QVERIFY(asked.at(1).contains(QStringLiteral("détails de l'opération")));

    const QStringList paid =
        Lines(QStringLiteral("SELECT R.CODE, R.RECU, D.DOCUMENT, D.MONTANT FROM REGLEMENT_C R "
                             "JOIN DETAILS_C D ON D.CODE=R.CODE WHERE R.TIERS=%1 AND D.NUMERO=%2")
                  .arg(Customer)
                  .arg(m_invoice));
    QCOMPARE(paid.size(), 1);
    QCOMPARE(paid.first().section(QLatin1Char(';'), 1), QStringLiteral("83.4;4;83.4"));
    QCOMPARE(Balance(), 0.0);

    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Règlements client")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TRGC")));
    Operator::Settle(100);
    auto *list = Operator::Child<TProGrid>(QStringLiteral("ToutG"));
    QVERIFY(list && list->DataSource()->DataSet()->Locate(
                        QStringLiteral("CODE"), paid.first().section(QLatin1Char(';'), 0, 0).toLongLong()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));
}

// "Avoirs clients": a credit note for CL0002 whose page "Ajouter des lignes" takes 2 beers
// back from the invoice. The stock and the customer's balance follow.
void TestSalesChain::creditNoteFromInvoice()
{
    QVERIFY(m_invoice);
    QWidget *window = NewSalesDocument(QStringLiteral("Avoirs clients"), QStringLiteral("TAvoirsF"));
    QVERIFY(window);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("eCODE"), window));
    // Enter on the number goes to the date, Enter on the date to the customer.
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxClient"), window));
    TypeCustomer(window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("Corps"), window),
                              QStringLiteral("Ajouter des lignes")));
    Operator::Settle(100);
    auto *documents = Operator::Child<TProGrid>(
        QStringLiteral("UDetails"), Operator::Child<QWidget>(QStringLiteral("FTrouveBL"), window));
    QVERIFY(documents);
    QVERIFY(Operator::ClickRow(documents, QStringLiteral("BL"), m_invoice));
    auto *lines = Operator::Child<TProGrid>(QStringLiteral("GDetails"), window);
    QVERIFY(Operator::ClickRow(lines, QStringLiteral("PRODUIT"), 6, 1));
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("eMvt"), window));
    Operator::Enter(QStringLiteral("2"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la séléction"), window));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(NoMessages()));

    const qint64 credit =
        Operator::Value(QStringLiteral("SELECT MAX(CODE) FROM RL WHERE CLIENT=%1").arg(Customer))
            .toLongLong();
    QVERIFY(credit != 0);
    QCOMPARE(
        Lines(QStringLiteral("SELECT PRODUIT, QTE, PUHT, TVA, BL FROM DETAILSRL WHERE RL=%1").arg(credit)),
        (QStringList{QStringLiteral("6;2;3.5;20;%1").arg(m_invoice)}));
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM RL WHERE CODE=%1").arg(credit)), 7.0);
    QCOMPARE(Num(QStringLiteral("SELECT TVA FROM RL WHERE CODE=%1").arg(credit)), 1.4);
    QCOMPARE(Stock(6), 110.0);
    QCOMPARE(Balance(), -8.4);
}

// A customer's reservation order holds most of the Coca-Cola: an invoice line typed by hand that would eat
// into it asks first, and "Non" writes nothing; "Oui" writes the line.
void TestSalesChain::invoiceLineWarnsOfReservations()
{
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION) "
                                          "VALUES (900, 900, 1001, CURRENT_DATE, 1)")));
    // All but 3 of the stock is reserved.
    const double stock = Stock(4);
    const double reserved = stock - 3;
    QVERIFY(reserved > 0);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) "
                                          "VALUES (900, 1, 4, %1, 3)")
                               .arg(reserved)));
    QCOMPARE(Num(QStringLiteral("SELECT RESERVATION FROM PRODUITS WHERE CODE=4")), reserved);

    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
    // With a note on screen the button offers its menu; otherwise it opens the invoices.
    Operator::Settle(100);
    if (QApplication::activePopupWidget())
        QVERIFY(Operator::PickMenuItem(QStringLiteral("Facturation")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QWidget *window = Operator::ActiveWindow();
    QVERIFY(Operator::FocusOn(Operator::Child<QWidget>(QStringLiteral("rxClient"), window)));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    TypeCustomer(window);
    if (QTest::currentTestFailed())
        return;
    // The Coca-Cola lines of this customer's invoices, the chain's included.
    const auto cocaLines = [] {
        return Operator::Value(
                   QStringLiteral("SELECT COUNT(*) FROM DETAILBL D JOIN BL B ON B.CODE=D.BL "
                                  "WHERE B.CLIENT=%1 AND B.DETAIL BETWEEN 6 AND 10 AND D.PRODUIT=4")
                       .arg(Customer))
            .toInt();
    };
    const int before = cocaLines();
    const QString warning =
        QStringLiteral("il ne sera peut être pas possible d'honorer quelques réservations");
    const QString toOrder = QStringLiteral("Vous aurez à approvisionner vos stocks de %1 unité(s)")
                                .arg(QLocale().toString(10 + reserved - stock, 'g', 12));
    for (const int answer : {7, 6}) {
        Operator::ClearMessages();
        Operator::Answer(warning, answer);
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef"), window));
        Operator::Enter(QStringLiteral("COCA33"));
        Operator::Enter(QStringLiteral("10"));
        Operator::Enter(QStringLiteral("3"));
        Operator::Settle(100);
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Operator::Messages().first().contains(toOrder), qPrintable(Operator::Messages().first()));
        QCOMPARE(cocaLines() - before, answer == 6 ? 1 : 0);
        if (answer == 7)
            Operator::Key(Qt::Key_Escape);
    }
}

OPERATOR_TEST_MAIN(TestSalesChain)
#include "tst_sales_chain.moc"
