#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "components/Recherche.h"
#include "components/qoExDBEdit.h"
#include "core/datamodule/SimpleDataSet.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/returns/RF.h"
#include "purchasing/returns/RF_Data.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

// Supplier returns and credit notes as the back office types them: the documents the picker
// offers by kind, lines taken with their quantity typed in the picker's "Quantité" (with or
// without the quantity multipliers), a return beyond what was received refused, the picker's
// number and line searches, a document deleted, both kinds printed, and the two number series.
class TestSupplierReturns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pickerKindFollowsGoodsReturned_data();
    void pickerKindFollowsGoodsReturned();
    void pickerSearches();
    void linesTakenThroughThePicker_data();
    void linesTakenThroughThePicker();
    void deletingADocument();
    void returnBeyondTheReceiptRefused();
    void linesTypedAhead();
    void documentsPrinted_data();
    void documentsPrinted();
    void twoNumberSeries();

private:
    static constexpr int Supplier = 2001; // "Brasserie du Rhône"
};

namespace
{
QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}

double number(const QString &Sql)
{
    return Operator::Value(Sql).toDouble();
}

constexpr int Coca = 4; // "COCA33", kept in stock

double cocaStock()
{
    return number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Coca));
}

// "Documents d'achat" → Button, "Nouveau" and the supplier by the start of his name: the
// window, or nullptr.
TRFF *newDocument(const QString &Button, const QString &Class)
{
    auto *w = PurchaseSteps::Open<TRFF>(Button, Class);
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")) || !Operator::FocusOn(w->eDENOMINATION))
        return nullptr;
    Operator::Enter(QStringLiteral("Bra"));
    Operator::Settle(50);
    return w;
}

TRFF *newReturn()
{
    return newDocument(QStringLiteral("Retours fournisseurs"), QStringLiteral("TretoursF"));
}

// The picker's page, shown by its tab.
TBESource *sourcePage(TRFF *W)
{
    if (!Operator::ShowTab(W->Details, W->Data->Kind.SourcePage))
        return nullptr;
    return W->Source;
}

// The document Be clicked in the picker's documents, then its line Nl: the operator is left
// typing that line's quantity.
bool clickLine(TBESource *S, int Be, int Nl)
{
    if (!Operator::ClickRow(S->GBE, QStringLiteral("BE"), Be))
        return false;
    Operator::Settle(50);
    if (!Operator::ClickRow(S->GDetails, QStringLiteral("NL"), Nl))
        return false;
    Operator::Settle(50);
    return S->DetailsBE->FieldByName(QStringLiteral("NL"))->AsInteger() == Nl && S->eLIV->hasFocus();
}

// The quantity typed over the current line and Enter.
void typeQuantity(const QString &Quantity)
{
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(Quantity);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
}

QList<int> offered(TBESource *S)
{
    QList<int> k;
    for (S->QBE->First(); !S->QBE->Eof(); S->QBE->Next())
        k << S->QBE->FieldByName(QStringLiteral("BE"))->AsInteger();
    S->QBE->First();
    return k;
}

int documentCode(TRFF *W)
{
    return W->Data->RF->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

void closeTab()
{
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}
} // namespace

void TestSupplierReturns::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    // Two receipts of the supplier booked as his invoices (numbers 912 and 9120), a purchase
    // invoice (93), all of the last days, and a receipt of another supplier.
    for (const auto &[code, numero, cmp, supplier, daysAgo] :
         {std::tuple{9100, 912, 0, 2001, 3}, std::tuple{9101, 9120, 0, 2001, 2},
          std::tuple{9200, 93, 4, 2001, 1}, std::tuple{9102, 7, 0, 2002, 2}})
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                          "VALUES (%1, %2, %3, %4, CURRENT_DATE - %5, 1)")
                               .arg(code)
                               .arg(numero)
                               .arg(cmp)
                               .arg(supplier)
                               .arg(daysAgo)));
    // Coca: 5 at 2, then 3 packs of 2 at 4 (multiplier 2); tea: 2 at 3.
    for (const auto &[be, nl, product, qte, mqx, puht] :
         {std::tuple{9100, 1, Coca, 5.0, 1.0, 2.0}, std::tuple{9100, 2, Coca, 3.0, 2.0, 4.0},
          std::tuple{9100, 3, 3, 2.0, 1.0, 3.0}, std::tuple{9101, 1, Coca, 1.0, 1.0, 2.0},
          std::tuple{9200, 1, Coca, 4.0, 1.0, 2.0}, std::tuple{9102, 1, Coca, 9.0, 1.0, 2.0}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                           "VALUES (%1, %2, %3, %4, %5, %6, 1)")
                .arg(be)
                .arg(nl)
                .arg(product)
                .arg(qte)
                .arg(mqx)
                .arg(puht)));
}

void TestSupplierReturns::pickerKindFollowsGoodsReturned_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("goodsBack");
    QTest::addColumn<QList<int>>("documents"); // offered, by date

    QTest::newRow("return: receipts") << "Retours fournisseurs"
                                      << "TretoursF" << true << QList<int>{9100, 9101};
    QTest::newRow("credit with goods: receipts owed and invoices")
        << "Avoirs fournisseurs"
        << "TAvoirsFF" << true << QList<int>{9100, 9101, 9200};
    QTest::newRow("credit without goods: invoices") << "Avoirs fournisseurs"
                                                    << "TAvoirsFF" << false << QList<int>{9200};
}

// The page of the documents to take from opens once a supplier is chosen, on the kind the
// document and "Retour de marchandises" call for.
void TestSupplierReturns::pickerKindFollowsGoodsReturned()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(bool, goodsBack);
    QFETCH(QList<int>, documents);

    auto *w = PurchaseSteps::Open<TRFF>(button, window);
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    // no supplier yet: the page stays closed
    QVERIFY(!Operator::ShowTab(w->Details, w->Data->Kind.SourcePage));
    QCOMPARE(w->Details->currentIndex(), 0);
    QVERIFY(Operator::FocusOn(w->eDENOMINATION));
    Operator::Enter(QStringLiteral("Bra"));
    Operator::Settle(50);
    QCOMPARE(w->Fournisseur->Value(), int(Supplier));
    QCOMPARE(w->xStock->isVisible(), window == QLatin1String("TAvoirsFF"));
    if (w->xStock->isVisible() && w->xStock->isChecked() != goodsBack)
        Operator::Click(w->xStock);
    TBESource *s = sourcePage(w);
    QVERIFY(s);
    QCOMPARE(offered(s), documents);
    QCOMPARE(messages(), QString());
    closeTab();
}

// "N° :" keeps the documents whose number starts with the digits typed; in the lines, the
// reference and designation searches over their columns find a line as typed, and Enter there
// lands on that line's quantity.
void TestSupplierReturns::pickerSearches()
{
    TRFF *w = newReturn();
    QVERIFY(w);
    TBESource *s = sourcePage(w);
    QVERIFY(s);
    QCOMPARE(offered(s), (QList<int>{9100, 9101}));
    const auto search = [s](const QString &Digits) {
        QVERIFY(Operator::FocusOn(s->rechBR));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Key(Qt::Key_Delete);
        Operator::Type(Digits);
        Operator::Settle(50);
    };
    search(QStringLiteral("912")); // the number shown, not the hidden key
    QCOMPARE(offered(s), (QList<int>{9100, 9101}));
    search(QStringLiteral("9120"));
    QCOMPARE(offered(s), QList<int>{9101});
    search(QStringLiteral("10"));
    QCOMPARE(offered(s), QList<int>{});
    search(QStringLiteral("0")); // 0 searches every number
    QCOMPARE(offered(s), (QList<int>{9100, 9101}));

    QVERIFY(clickLine(s, 9100, 1));
    // the searches sit in the cells of their columns on the current line
    for (TRecherche *r : {s->rxREF, s->rxD}) {
        QCOMPARE(r->parentWidget(), s->GDetails->viewport());
        QVERIFY(r->isVisible());
        QCOMPARE(r->x(), s->GDetails->ColumnLeft(s->GDetails->ColumnIndex(r->Field())));
        QCOMPARE(r->y(), s->eLIV->y());
    }
    QVERIFY(Operator::FocusOn(s->rxD));
    Operator::Type(QStringLiteral("th"));
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("NL"))->AsInteger(), 3);
    QVERIFY(Operator::FocusOn(s->rxREF));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("coca"));
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("NL"))->AsInteger(), 1);
    Operator::Key(Qt::Key_Return);
    QVERIFY2(s->eLIV->hasFocus(), qPrintable(Operator::FocusName()));
    QCOMPARE(s->rxD->y(), s->eLIV->y());
    // a quantity typed and left by Esc is dropped
    Operator::Type(QStringLiteral("3"));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("LIV"))->AsFloat(), 0.0);
    QCOMPARE(messages(), QString());
    closeTab();
}

void TestSupplierReturns::linesTakenThroughThePicker_data()
{
    QTest::addColumn<bool>("useMult");
    QTest::addColumn<double>("mqx");        // multiplier stored on the line
    QTest::addColumn<double>("stockTaken"); // stock units going back

    QTest::newRow("with the multipliers") << true << 2.0 << 2.0;
    QTest::newRow("without") << false << 1.0 << 1.0;
}

// One pack of the receipt's second line: its quantity typed in the picker, "Valider la
// sélection": the return's line, the receipt's line, the stock and the supplier's account.
void TestSupplierReturns::linesTakenThroughThePicker()
{
    QFETCH(bool, useMult);
    QFETCH(double, mqx);
    QFETCH(double, stockTaken);

    TRFF *w = newReturn();
    QVERIFY(w);
    TBESource *s = sourcePage(w);
    QVERIFY(s);
    if (s->UseMult->isChecked() != useMult)
        Operator::Click(s->UseMult);
    QCOMPARE(s->UseMult->isChecked(), useMult);
    QVERIFY(clickLine(s, 9100, 2));
    const double left = s->DetailsBE->FieldByName(QStringLiteral("QTE"))->AsFloat();
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("QX"))->AsFloat(), left / 2);
    typeQuantity(QStringLiteral("1"));
    const QString movement =
        QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM DETAILSBR WHERE NBON=9100 AND NAUTO=2");
    const QString account =
        QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=%1").arg(Supplier);
    const double movedBefore = number(movement), stockBefore = cocaStock(), accountBefore = number(account);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());

    const auto lines =
        Operator::Rows(QStringLiteral("SELECT BE, NL, MQX, PUHT FROM DETAILSRF WHERE RF=%1 AND PRODUIT=4")
                           .arg(documentCode(w)));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toInt(), 9100);
    QCOMPARE(lines[0][1].toInt(), 2);
    QCOMPARE(lines[0][2].toDouble(), mqx);
    QCOMPARE(lines[0][3].toDouble(), 4.0);
    QCOMPARE(number(movement), movedBefore + stockTaken);
    QCOMPARE(cocaStock(), stockBefore - stockTaken);
    // the supplier owes back the document's total
    const double ttc = w->Data->RF->FieldByName(QStringLiteral("TTC"))->AsFloat();
    QVERIFY(ttc > 0);
    QCOMPARE(number(account), accountBefore + ttc);
    // the picker reads the line again: what was typed is gone, less remains
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("NL"))->AsInteger(), 1);
    QVERIFY(s->DetailsBE->Locate(QStringLiteral("NL"), 2));
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("LIV"))->AsFloat(), 0.0);
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("QTE"))->AsFloat(), left - stockTaken);
    // a copied line keeps its price: only its quantity may be changed
    QVERIFY(Operator::ShowTab(w->Details, w->Data->Kind.LinesPage));
    QVERIFY(Operator::ClickRow(w->rfGrid, QStringLiteral("BE"), 9100));
    Operator::Settle(50);
    QVERIFY(!w->PUEdit->isVisible());
    QVERIFY(w->QteEdit->isVisible());
    closeTab();
}

// A return of 2 from the first line, then the document deleted: "Non" keeps it, "Oui" removes it
// and gives the stock back.
void TestSupplierReturns::deletingADocument()
{
    TRFF *w = newReturn();
    QVERIFY(w);
    TBESource *s = sourcePage(w);
    QVERIFY(s);
    QVERIFY(clickLine(s, 9100, 1));
    const double stockBefore = cocaStock();
    Operator::Type(QStringLiteral("2"));
    // no Enter: "Valider la sélection" takes the quantity being typed as well
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    const int code = documentCode(w);
    QCOMPARE(cocaStock(), stockBefore - 2);
    QCOMPARE(number(QStringLiteral("SELECT QTE FROM DETAILSRF WHERE RF=%1 AND PRODUIT=4").arg(code)), 2.0);

    const auto remove = [](int Answer) {
        Operator::Answer(QStringLiteral("supprimer"), Answer);
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
    };
    remove(7);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM RF WHERE CODE=%1").arg(code)), 1.0);
    remove(6);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM RF WHERE CODE=%1").arg(code)), 0.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM DETAILSRF WHERE RF=%1").arg(code)), 0.0);
    QCOMPARE(cocaStock(), stockBefore);
    closeTab();
}

// 6 taken from a line of 5 received is refused and nothing is written; 5 is taken; the stored
// line typed up to 7 on the lines' page is refused the same way and keeps its 5.
void TestSupplierReturns::returnBeyondTheReceiptRefused()
{
    TRFF *w = newReturn();
    QVERIFY(w);
    TBESource *s = sourcePage(w);
    QVERIFY(s);
    QVERIFY(clickLine(s, 9100, 1));
    QCOMPARE(s->DetailsBE->FieldByName(QStringLiteral("QTE"))->AsFloat(), 5.0);
    typeQuantity(QStringLiteral("6"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QVERIFY2(messages().contains(QStringLiteral("dépasse la quantité")), qPrintable(messages()));
    const QString stored =
        QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILSRF WHERE RF=%1 AND PRODUIT=4");
    QCOMPARE(number(stored.arg(documentCode(w))), 0.0);
    QCOMPARE(
        number(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM DETAILSBR WHERE NBON=9100 AND NAUTO=1")),
        0.0);

    Operator::ClearMessages();
    QVERIFY(clickLine(s, 9100, 1));
    typeQuantity(QStringLiteral("5"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    QCOMPARE(number(stored.arg(documentCode(w))), 5.0);

    QVERIFY(Operator::ShowTab(w->Details, w->Data->Kind.LinesPage));
    QVERIFY(Operator::ClickRow(w->rfGrid, QStringLiteral("NL"), 1));
    Operator::Settle(50);
    QVERIFY(Operator::FocusOn(w->QteEdit));
    typeQuantity(QStringLiteral("7"));
    QVERIFY2(messages().contains(QStringLiteral("dépasse la quantité")), qPrintable(messages()));
    QCOMPARE(number(stored.arg(documentCode(w))), 5.0);
    QCOMPARE(w->Data->DetailsRF->FieldByName(QStringLiteral("QTE"))->AsFloat(), 5.0);
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Escape);
    closeTab();
}

// Two lines typed by hand on the lines' page in one run, faster than the window writes them (a
// busy workstation): each is stored with its own product, quantity and price, in order, and the
// keys end in the reference's search, where the next line is typed.
void TestSupplierReturns::linesTypedAhead()
{
    TRFF *w = newReturn();
    QVERIFY(w);
    QVERIFY(Operator::ShowTab(w->Details, w->Data->Kind.LinesPage));
    QVERIFY(Operator::FocusOn(w->rxRef));
    QVERIFY(Operator::TypeAhead(QStringLiteral("COCA33\r2\r3\rORANGINA\r4\r5\r")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE, PUHT FROM DETAILSRF WHERE RF=%1 ORDER BY LINE")
                           .arg(documentCode(w))),
        (QList<QVariantList>{{Coca, 2.0, 3.0}, {5, 4.0, 5.0}}));
    QVERIFY2(w->rxRef->hasFocus(), qPrintable(Operator::FocusName()));
    QCOMPARE(w->rxRef->text(), QString());
    closeTab();
}

void TestSupplierReturns::documentsPrinted_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("taken"); // the document the line is taken from
    QTest::newRow("return") << "Retours fournisseurs"
                            << "TretoursF"
                            << "Bon de retour N° " << 9101;
    QTest::newRow("credit note") << "Avoirs fournisseurs"
                                 << "TAvoirsFF"
                                 << "Avoir fournisseur N° " << 9200;
}

// Each kind prints with its own template: its title and number and the line taken.
void TestSupplierReturns::documentsPrinted()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(int, taken);

    TRFF *w = newDocument(button, window);
    QVERIFY(w);
    TBESource *s = sourcePage(w);
    QVERIFY(s);
    QVERIFY(clickLine(s, taken, 1));
    typeQuantity(QStringLiteral("1"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    const QString numero = w->eRF->text();

    Operator::PrintToFiles();
    const QStringList before = Operator::Printed();
    const auto chosen = Operator::ChooseReport();
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(300);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(messages()));
    // The file this print made (the files are listed by name, not by time).
    QStringList pdfs = Operator::Printed();
    for (const QString &old : before)
        pdfs.removeOne(old);
    QCOMPARE(pdfs.size(), 1);
    const QString text = Operator::PrintedText(pdfs.first());
    QVERIFY2(text.contains(QStringLiteral("Coca-Cola 33 cl")), qPrintable(text));
    QVERIFY2(text.contains(title + numero + QLatin1Char('/')), qPrintable(text));
    Q_UNUSED(chosen);
    // Printed once, the document is marked so in the list (Ctrl+F), in its first column.
    const int code = w->Data->RF->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRINTED FROM RF WHERE CODE=%1").arg(code)).toInt(), 1);
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    QCOMPARE(w->GC->Columns()[0]->FieldName(), QStringLiteral("PRINTED"));
    QVERIFY(w->GC->Columns()[0]->Title()->Caption().trimmed().isEmpty());
    QVERIFY(w->Data->RF->Locate(QStringLiteral("CODE"), code));
    QCOMPARE(w->Data->RF->FieldByName(QStringLiteral("PRINTED"))->AsInteger(), 1);
    closeTab();
}

// The returns and the credit notes are numbered each on their own: a new document proposes the next
// number of its series, stored by "Valider" (Ctrl+E) under the next key of both; a number below 1
// typed over the proposal stores the next one of the series instead.
void TestSupplierReturns::twoNumberSeries()
{
    const QString last = QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM RF WHERE NATURE=%1");
    const int returns = int(number(last.arg(0))), credits = int(number(last.arg(1)));
    const QString stored = QStringLiteral("SELECT NATURE, NUMERO FROM RF WHERE CODE=%1");
    const auto confirm = [] {
        Operator::Key(Qt::Key_E, Qt::ControlModifier);
        Operator::Settle(100);
    };

    TRFF *w = newReturn();
    QVERIFY(w);
    QCOMPARE(w->eRF->text(), QString::number(returns + 1));
    confirm();
    QCOMPARE(messages(), QString());
    const int code = documentCode(w);
    QCOMPARE(Operator::Rows(stored.arg(code)), (QList<QVariantList>{{0, returns + 1}}));
    closeTab();

    w = newDocument(QStringLiteral("Avoirs fournisseurs"), QStringLiteral("TAvoirsFF"));
    QVERIFY(w);
    QCOMPARE(w->eRF->text(), QString::number(credits + 1));
    confirm();
    QCOMPARE(messages(), QString());
    QCOMPARE(documentCode(w), code + 1);
    QCOMPARE(Operator::Rows(stored.arg(code + 1)), (QList<QVariantList>{{1, credits + 1}}));
    closeTab();

    w = newReturn();
    QVERIFY(w);
    QVERIFY(PurchaseSteps::Retype(w->eRF, QStringLiteral("0")));
    confirm();
    QCOMPARE(messages(), QString());
    QCOMPARE(Operator::Rows(stored.arg(documentCode(w))), (QList<QVariantList>{{0, returns + 2}}));
    closeTab();
}

OPERATOR_TEST_MAIN(TestSupplierReturns)
#include "tst_supplier_returns.moc"
