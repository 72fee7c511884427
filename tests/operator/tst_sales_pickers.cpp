#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/ConvertBL.h"
#include "sales/documents/Facture.h"
#include "sales/documents/InvoiceDeliveriesPage.h"
#include "sales/documents/InvoicesToDeliverPage.h"
#include "sales/documents/SalesEditor.h"
#include "sales/documents/TrouveBL.h"
#include "sales/orders/PendingOrdersPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The pages of earlier documents as the operator works them: the invoice's "Livraisons" (the
// delivery notes still to invoice, narrowed to a product, a line found by its search boxes,
// quantities typed with Enter, "Facturer la sélection" and "Facturer tout") and the delivery
// note's "Factures" (the invoices issued before delivery: quantities and lots typed, "Livrer la
// sélection" and "Livrer la ligne sélectionnée"). The folder is read back after each step.
class TestSalesPickers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void notesNarrowedToAProduct();
    void searchBoxesFindALine();
    void livraisonsPageByKeyboard();
    void lotTypedForALine_data();
    void lotTypedForALine();
    void noteDeliversAnInvoice();
    void lineSplitOverLots();
};

using SalesSteps::TypeOver;

namespace
{

// CL0001's notes 9101 (N° 901: 3 COCA33 at 10, 2 packs of 6 BIERE25 at 5 of which 6 units
// already invoiced) and 9102 (N° 902, fully invoiced); CL0002's notes 9111 (COCA33, ORANGINA) and
// 9112 (ORANGINA only). CL0003's invoice 9121 issued before delivery: 4 COCA33 to deliver,
// COCA33 has lot "L-7".
const int Note1 = 9101, Note2 = 9102, NoteA = 9111, NoteB = 9112;
// CL0003's invoices issued before delivery, one per road: lots typed (four), a note delivering
// the invoice.
const int LotInvoice = 9121, DeliveredInvoice = 9125;
// CL0003's invoice whose line of lot "L-7" is split to be delivered from two lots.
const int SplitInvoice = 9126;

using SalesSteps::Editor;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

int DocumentCode()
{
    return Editor()->Frame()->DocumentKey().toInt();
}

QList<int> Codes(TDataSet *D, const char *Field = "CODE")
{
    QList<int> out;
    const int here = D->RecNo();
    for (D->First(); !D->Eof(); D->Next())
        out << D->FieldByName(QString::fromLatin1(Field))->AsInteger();
    D->setRecNo(here);
    return out;
}

// The invoice's lines as "product:qty:mqx:vat:note line".
QStringList InvoiceLines(int Code)
{
    QStringList out;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral(
                 "SELECT PRODUIT, QTE, MQX, TVA, LINE, DOCUMENT FROM DETAILBL WHERE BL=%1 AND PRODUIT NOT IN "
                 "(0, 2147483647) ORDER BY NAUTO")
                 .arg(Code))) {
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(r[0].toInt())
                   .arg(r[1].toDouble())
                   .arg(r[2].toDouble())
                   .arg(r[3].toDouble())
                   .arg(r[4].toInt());
        if (r[5].toInt() != Note1)
            out << QStringLiteral("wrong note");
    }
    return out;
}

// Ctrl + keypad "+" in the window of the ribbon's Button, Enter on the number, Nature picked by
// the arrows (invoices), the customer by code + Enter.
void NewDocument(const QString &Button, const QString &Class, const QString &Customer, int Nature = 0)
{
    SalesSteps::OpenSalesWindow(Button, Class);
    if (QTest::currentTestFailed())
        return;
    SalesSteps::BeginDocument(Customer, Nature);
}

// A new invoice from delivery notes for Customer, saved with Ctrl+E, its "Livraisons" shown.
TInvoiceDeliveriesPage *Livraisons(const QString &Customer)
{
    NewDocument(QStringLiteral("Factures"), QStringLiteral("TFactureF"), Customer, 10);
    if (QTest::currentTestFailed())
        return nullptr;
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    auto *w = qobject_cast<TFactureF *>(Editor());
    if (!w || !Operator::Messages().isEmpty())
        return nullptr;
    if (!w->Corps->isTabVisible(w->Corps->indexOf(w->Livraisons)) ||
        w->Corps->isTabVisible(w->Corps->indexOf(w->Commandes)))
        return nullptr;
    if (!Operator::ShowTab(w->Corps, QStringLiteral("Livraisons")))
        return nullptr;
    Operator::Settle(100);
    return w->Livraisons;
}

// A new note for Customer, its "Factures" (the invoices to deliver) shown.
TInvoicesToDeliverPage *Factures(const QString &Customer)
{
    NewDocument(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"), Customer);
    if (QTest::currentTestFailed())
        return nullptr;
    auto *w = qobject_cast<TBLF *>(Editor());
    if (!w || !w->Corps->isTabVisible(w->Corps->indexOf(w->Factures)))
        return nullptr;
    if (!Operator::ShowTab(w->Corps, QStringLiteral("Factures")))
        return nullptr;
    Operator::Settle(100);
    return w->Factures;
}

} // namespace

void TestSalesPickers::initTestCase()
{
    QStringList fixture;
    for (const auto &[code, numero, complement, detail, client] :
         {std::tuple{Note1, 901, 3, 0, 1001}, std::tuple{Note2, 902, 3, 0, 1001},
          std::tuple{NoteA, 911, 3, 0, 1002}, std::tuple{NoteB, 912, 3, 0, 1002},
          std::tuple{9121, 921, 10, 9, 1003}, std::tuple{9122, 922, 10, 9, 1003},
          std::tuple{9123, 923, 10, 9, 1003}, std::tuple{9124, 924, 10, 9, 1003},
          std::tuple{9125, 925, 10, 9, 1003}, std::tuple{9126, 926, 10, 9, 1003}})
        fixture << QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PRIX) "
                                  "VALUES (%1, %2, %3, %4, %5, CURRENT_DATE, 1)")
                       .arg(code)
                       .arg(numero)
                       .arg(complement)
                       .arg(detail)
                       .arg(client);
    // BL, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA
    for (const char *line :
         {"9101, 1, 4, 3, 1, 10, 10", "9101, 2, 6, 2, 6, 5, 20", "9102, 1, 5, 4, 1, 8, 10",
          "9111, 1, 4, 4, 1, 10, 10", "9111, 2, 5, 2, 1, 10, 10", "9112, 1, 5, 5, 1, 10, 10",
          "9121, 1, 4, 4, 1, 10, 10", "9122, 1, 4, 4, 1, 10, 10", "9123, 1, 4, 4, 1, 10, 10",
          "9124, 1, 4, 4, 1, 10, 10", "9125, 1, 4, 4, 1, 10, 10", "9126, 1, 4, 4, 1, 10, 10"})
        fixture << QStringLiteral(
                       "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA, ITEM, MPRIX) "
                       "VALUES (%1, 1, 1)")
                       .arg(QString::fromLatin1(line));
    // The lots module on: a line's lot is shown by its number.
    fixture << QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 512)")
            << QStringLiteral("UPDATE DETAILBL SET ITEM=NAUTO WHERE BL BETWEEN 9101 AND 9125")
            << QStringLiteral("UPDATE DETAILBL SET MOVEMENT=6 WHERE BL=9101 AND NAUTO=2")
            << QStringLiteral("UPDATE DETAILBL SET MOVEMENT=4 WHERE BL=9102")
            << QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (4, 7, 'L-7')")
            // L-7 holds 20 cans in the main stock; L-8 none.
            << QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(4, 7, NULL, CURRENT_DATE, 20, 4, 0)")
            << QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (4, 8, 'L-8')")
            << QStringLiteral("UPDATE DETAILBL SET LOT=7 WHERE BL=%1").arg(SplitInvoice);
    for (const QString &sql : fixture)
        QVERIFY2(Operator::Exec(sql), qPrintable(sql));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::ClearMessages();
}

// "Tous les produits" typed: the notes holding that product (by reference in any case, or by
// designation), each on its line of it; an unknown product is refused and changes nothing; an
// empty one shows every note again.
void TestSalesPickers::notesNarrowedToAProduct()
{
    TInvoiceDeliveriesPage *page = Livraisons(QStringLiteral("CL0002"));
    QVERIFY(page);
    TConvertBL *c = page->Convert;
    QCOMPARE(Codes(c->VAC), (QList<int>{NoteA, NoteB}));
    TypeOver(c->eProduit, QStringLiteral("coca33"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Codes(c->VAC), QList<int>{NoteA});
    QCOMPARE(c->BL->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    // Each note shows its line of the product, named by its designation.
    TypeOver(c->eProduit, QStringLiteral("Orangina 25 cl"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Codes(c->VAC), (QList<int>{NoteA, NoteB}));
    QVERIFY(Operator::ClickRow(c->UDetails, QStringLiteral("CODE"), NoteA));
    QCOMPARE(c->BL->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 5);
    // A product that does not exist is refused and changes nothing.
    Operator::ClearMessages();
    TypeOver(c->eProduit, QStringLiteral("XYZ"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Produit introuvable : « XYZ ».")});
    QCOMPARE(Codes(c->VAC), (QList<int>{NoteA, NoteB}));
    Operator::ClearMessages();
    TypeOver(c->eProduit, QString());
    Operator::Key(Qt::Key_Backspace);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Codes(c->VAC), (QList<int>{NoteA, NoteB}));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// The designation search over a note's lines finds the line as it is typed; Enter goes on to
// its quantity; the arrows go from search to search.
void TestSalesPickers::searchBoxesFindALine()
{
    TInvoiceDeliveriesPage *page = Livraisons(QStringLiteral("CL0002"));
    QVERIFY(page);
    TConvertBL *c = page->Convert;
    QVERIFY(Operator::ClickRow(c->UDetails, QStringLiteral("CODE"), NoteA));
    QCOMPARE(c->BL->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    TypeOver(c->rxD, QStringLiteral("Orang"));
    QCOMPARE(c->BL->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 5);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(c->eQX));
    // Left at the start of a search and Right at its end go to the neighbouring field: the
    // quantity before the first search and after the last.
    QVERIFY(Operator::FocusOn(c->rxD));
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(c->rxREF));
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(c->eQX));
    QVERIFY(Operator::FocusOn(c->eREF_O));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(c->eQX));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// Two packs of the first line and one of the second, each confirmed with Enter, then
// "Facturer la sélection"; the note keeps what is left, then "Facturer tout" takes the rest and
// the note leaves the list; the totals follow.
void TestSalesPickers::livraisonsPageByKeyboard()
{
    TInvoiceDeliveriesPage *page = Livraisons(QStringLiteral("CL0001"));
    QVERIFY(page);
    TConvertBL *c = page->Convert;
    // The fully invoiced note is not offered.
    QCOMPARE(Codes(c->VAC), QList<int>{Note1});
    QCOMPARE(c->Note(), Note1);
    QVERIFY(Operator::ClickRow(c->GDetails, QStringLiteral("NAUTO"), 1));
    TypeOver(c->eQX, QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(c->BL->FieldByName(QStringLiteral("NAUTO"))->AsInteger(), 2);
    TypeOver(c->eQX, QStringLiteral("1"));
    Operator::Key(Qt::Key_Return);
    Operator::Click(page->FacturerSelection);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = DocumentCode();
    QCOMPARE(InvoiceLines(code), (QStringList{"4:2:1:10:1", "6:1:6:20:2"}));
    // The note still has one unit to invoice; typed quantities were dropped.
    QCOMPARE(c->Note(), Note1);
    QCOMPARE(c->BL->RecordCount(), 1);
    QCOMPARE(c->BL->FieldByName(QStringLiteral("QX"))->AsFloat(), 0.0);
    QCOMPARE(Editor()->Corps->currentWidget(), static_cast<QWidget *>(page));

    Operator::Click(page->FacturerTout);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(InvoiceLines(code).size(), 3);
    QCOMPARE(c->Note(), 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(code)).toDouble(), 60.0);
    QCOMPARE(Editor()->Frame()->Header->FieldByName(QStringLiteral("MHT"))->AsFloat(), 60.0);
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT SUM(QTE * MQX - MOVEMENT) FROM DETAILBL WHERE BL=%1").arg(Note1))
                 .toDouble(),
             0.0);
}

void TestSalesPickers::lotTypedForALine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("lot");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a lot of the product") << "L-7" << 7 << false;
    QTest::newRow("no lot") << "0" << 0 << false;
    QTest::newRow("unknown number") << "L-9" << 0 << true;
    QTest::newRow("a lot with no stock where the note serves from") << "L-8" << 0 << true;
}

// The lot of an invoice line to deliver typed by its number: a lot of the product the note's
// depot holds is taken, "0" takes none, a number of no lot there (none such, or one without
// stock left) is refused, stays to be corrected and is refused again when the line is delivered.
void TestSalesPickers::lotTypedForALine()
{
    QFETCH(QString, typed);
    QFETCH(int, lot);
    QFETCH(bool, refused);
    static int row = 0;
    const int invoice = LotInvoice + row++;
    TInvoicesToDeliverPage *page = Factures(QStringLiteral("CL0003"));
    QVERIFY(page);
    TFacture_To_BL *p = page->Factures;
    QVERIFY(Operator::ClickRow(p->UDetails, QStringLiteral("BL"), invoice));
    QCOMPARE(p->Document(), invoice);
    QVERIFY(p->eLotFacture && p->eLotFacture->isVisible());
    Operator::ClearMessages();
    TypeOver(p->eLotFacture, typed);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().size() == (refused ? 1 : 0), qPrintable(Shown()));
    QCOMPARE(p->Lines->FieldByName(QStringLiteral("LOT"))->AsInteger(), lot);
    Operator::ClearMessages();
    Operator::Click(page->LivrerLigne);
    Operator::Settle(100);
    const int code = Editor()->Frame()->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QList<QVariantList> delivered = Operator::Rows(
        QStringLiteral("SELECT QTE, COALESCE(LOT, 0) FROM DETAILBL WHERE BL=%1 AND DOCUMENT=%2")
            .arg(code)
            .arg(invoice));
    if (refused) {
        // The wrong number stays to be corrected: delivering the line refuses it again.
        QCOMPARE(Operator::Messages().size(), 1);
        QCOMPARE(delivered, QList<QVariantList>());
        SalesSteps::AbandonNew();
        return;
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(delivered, (QList<QVariantList>{{4.0, lot}}));
}

// Three of the four units typed and "Livrer la sélection", then "Livrer la ligne sélectionnée"
// for the rest: the invoice counts what was delivered and leaves the list.
void TestSalesPickers::noteDeliversAnInvoice()
{
    TInvoicesToDeliverPage *page = Factures(QStringLiteral("CL0003"));
    QVERIFY(page);
    TFacture_To_BL *p = page->Factures;
    QVERIFY(Operator::ClickRow(p->UDetails, QStringLiteral("BL"), DeliveredInvoice));
    QCOMPARE(p->Document(), DeliveredInvoice);
    TypeOver(p->eMvt, QStringLiteral("3"));
    Operator::Key(Qt::Key_Return);
    Operator::Click(page->LivrerSelection);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = Editor()->Frame()->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, QTE, PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT NOT IN "
                                "(0, 2147483647)")
                     .arg(code)),
             (QList<QVariantList>{{4, 3.0, 10.0}}));
    QCOMPARE(
        Operator::Value(
            QStringLiteral("SELECT MOVEMENT FROM DETAILBL WHERE BL=%1 AND NAUTO=1").arg(DeliveredInvoice))
            .toDouble(),
        3.0);
    QCOMPARE(p->Document(), DeliveredInvoice);
    QCOMPARE(Editor()->Corps->currentWidget(), static_cast<QWidget *>(page));
    Operator::Click(page->LivrerLigne);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT SUM(QTE) FROM DETAILBL WHERE BL=%1 AND DOCUMENT=%2 AND LINE=1")
                            .arg(code)
                            .arg(DeliveredInvoice))
            .toDouble(),
        4.0);
    // Nothing is left to deliver: the invoice leaves the list.
    QVERIFY(!Codes(p->QBL, "BL").contains(DeliveredInvoice));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(code)).toDouble(), 40.0);
}

// Ctrl + keypad "/" splits the invoice line in two rows, the copy without a lot; each row takes
// its own quantity and is delivered with its own lot. The keys go along the line: quantity, lot,
// then the next line's quantity.
void TestSalesPickers::lineSplitOverLots()
{
    TInvoicesToDeliverPage *page = Factures(QStringLiteral("CL0003"));
    QVERIFY(page);
    TFacture_To_BL *p = page->Factures;
    QVERIFY(Operator::ClickRow(p->UDetails, QStringLiteral("BL"), SplitInvoice));
    QCOMPARE(p->Lines->RecordCount(), 1);
    QVERIFY(Operator::FocusOn(p->eMvt));
    Operator::Key(Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(50);
    QCOMPARE(p->Lines->RecordCount(), 2);
    QVERIFY(Operator::ClickRow(p->GDetails, QStringLiteral("LOT"), 7));
    TypeOver(p->eMvt, QStringLiteral("3"));
    // Right at the end of the quantity goes on to the lot, the line's last field; Enter keeps
    // the lot and goes on to the next line's quantity.
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(p->eLotFacture));
    QCOMPARE(p->eLotFacture->text(), QStringLiteral("L-7"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(p->eMvt));
    QCOMPARE(p->Lines->FieldByName(QStringLiteral("LOT"))->AsInteger(), 0);
    Operator::Type(QStringLiteral("1"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    Operator::ClearMessages();
    Operator::Click(page->LivrerSelection);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = Editor()->Frame()->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT QTE, COALESCE(LOT, 0) FROM DETAILBL WHERE BL=%1 AND DOCUMENT=%2 "
                                "ORDER BY LOT DESC")
                     .arg(code)
                     .arg(SplitInvoice)),
             (QList<QVariantList>{{3.0, 7}, {1.0, 0}}));
}

OPERATOR_TEST_MAIN(TestSalesPickers)
#include "tst_sales_pickers.moc"
