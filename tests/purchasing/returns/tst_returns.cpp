// Supplier returns and credit notes, and the picker of the lines they take from receipts and invoices:
// the numbering of the two series, lines typed with the keyboard, lines taken through the picker with or
// without their quantity multipliers, a return beyond what was received, and what the database keeps.

#include "tests/purchasing/documents/BEFixture.h"
#include "tests/support/ReportCapture.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/Guard.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/RF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

class TestReturns : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twoNumberSeries();
    void pickerKindFollowsGoodsReturned_data();
    void pickerKindFollowsGoodsReturned();
    void linesTakenThroughThePicker_data();
    void linesTakenThroughThePicker();
    void returnBeyondTheReceiptRefused();
    void refusedChangeCarriedOverOnce_data();
    void refusedChangeCarriedOverOnce();
    void deletingADocument();
    void pickerDateRange_data();
    void pickerDateRange();
    void pickerSearch();
    void documentsPrinted_data();
    void documentsPrinted();

private:
    std::unique_ptr<BEFixture> fx;
    QStringList refusals;
};

namespace
{
using PurchaseForms::F;

// A new document of the supplier 50, not yet stored.
void newDocument(TRFF &w)
{
    w.NavigatorExecute(4);
    TypeAndEnter(w.eDENOMINATION, QStringLiteral("Grossiste"));
}

// The picker's line of document Be and line Nl.
bool pickLine(TBESource *s, int Be, int Nl)
{
    return s->QBE->Locate(QStringLiteral("BE"), Be) && s->DetailsBE->Locate(QStringLiteral("NL"), Nl);
}
} // namespace

void TestReturns::init()
{
    fx = std::make_unique<BEFixture>();
    QVERIFY(fx->folder.isValid());
    fx->signInDirectly(1);
    // receipts 100 (number 12) and 101 (number 120), owed to the supplier; an invoice 200 (number 3)
    // and a receipt of another supplier
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (100, 12, 0, 50, '2024-03-01', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (101, 120, 0, 50, '2024-03-02', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (200, 3, 4, 50, '2024-03-05', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (102, 7, 0, 51, '2024-03-02', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (100, 1, 10, 5, 1, 2, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (100, 2, 10, 3, 2, 4, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (101, 1, 10, 1, 1, 2, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (200, 1, 10, 4, 1, 2, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (102, 1, 10, 9, 1, 2, 1)"));
    refusals.clear();
    SetGuardHandler([this](std::exception_ptr e) { refusals << ExceptionText(e); });
}

void TestReturns::cleanup()
{
    SetGuardHandler(nullptr);
    fx.reset();
}

void TestReturns::twoNumberSeries()
{
    TretoursF returns;
    TAvoirsFF credits;
    QCOMPARE(returns.Data->CodeMax(), -2147483647);
    newDocument(returns);
    QCOMPARE(returns.eRF->text(), QStringLiteral("1"));
    returns.PostHeader();
    QCOMPARE(fx->value(QStringLiteral("SELECT CODE FROM RF WHERE NATURE = 0 AND NUMERO = 1")).toInt(),
             -2147483647);
    // the credit notes count on their own; the next key follows the returns'
    newDocument(credits);
    QCOMPARE(credits.eRF->text(), QStringLiteral("1"));
    credits.PostHeader();
    QCOMPARE(fx->value(QStringLiteral("SELECT CODE FROM RF WHERE NATURE = 1 AND NUMERO = 1")).toInt(),
             -2147483646);
    QCOMPARE(returns.Data->NumeroMax(), 2);
    // a number below 1 asks for 1, taken already: the next one of the series is stored
    newDocument(returns);
    returns.eRF->setText(QStringLiteral("0"));
    QVERIFY(Guarded([&] { returns.PostHeader(); }));
    QCOMPARE(fx->value(QStringLiteral("SELECT MAX(NUMERO) FROM RF WHERE NATURE = 0")).toInt(), 2);
}

void TestReturns::pickerKindFollowsGoodsReturned_data()
{
    QTest::addColumn<bool>("creditNote");
    QTest::addColumn<bool>("goodsBack");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("documents"); // keys offered, by date

    QTest::newRow("return: receipts") << false << true << 5 << QList<int>{100, 101};
    QTest::newRow("credit with goods: receipts owed and invoices")
        << true << true << 3 << QList<int>{100, 101, 200};
    QTest::newRow("credit without goods: invoices") << true << false << 1 << QList<int>{200};
}

void TestReturns::pickerKindFollowsGoodsReturned()
{
    QFETCH(bool, creditNote);
    QFETCH(bool, goodsBack);
    QFETCH(int, kind);
    QFETCH(QList<int>, documents);

    std::unique_ptr<TRFF> w(creditNote ? static_cast<TRFF *>(new TAvoirsFF) : new TretoursF);
    QCOMPARE(!w->xStock->isHidden(), creditNote);
    // no supplier yet: the source page stays closed
    w->NavigatorExecute(4);
    w->Details->setCurrentIndex(1);
    QCOMPARE(w->Details->currentIndex(), 0);
    TypeAndEnter(w->eDENOMINATION, QStringLiteral("Grossiste"));
    QCOMPARE(w->Fournisseur->Value(), 50);
    w->xStock->setChecked(goodsBack);
    w->Details->setCurrentIndex(1);
    QVERIFY(w->Source);
    QCOMPARE(w->Source->eCMP, kind);
    QList<int> offered;
    for (w->Source->QBE->First(); !w->Source->QBE->Eof(); w->Source->QBE->Next())
        offered << F(w->Source->QBE, "BE")->AsInteger();
    QCOMPARE(offered, documents);
}

void TestReturns::linesTakenThroughThePicker_data()
{
    QTest::addColumn<bool>("useMult");
    QTest::addColumn<double>("mqx");        // multiplier stored on the line
    QTest::addColumn<double>("stockTaken"); // stock units going back

    QTest::newRow("with the multipliers") << true << 2.0 << 2.0;
    QTest::newRow("without") << false << 1.0 << 1.0;
}

void TestReturns::linesTakenThroughThePicker()
{
    QFETCH(bool, useMult);
    QFETCH(double, mqx);
    QFETCH(double, stockTaken);

    TretoursF w;
    w.show();
    newDocument(w);
    w.Details->setCurrentIndex(1);
    TBESource *s = w.Source;
    QVERIFY(s);
    s->UseMult->setChecked(useMult);
    QVERIFY(pickLine(s, 100, 2));
    QCOMPARE(F(s->DetailsBE, "QX")->AsFloat(), 3.0);
    // the quantity is typed in its cell of the current line
    QTRY_COMPARE(s->eLIV->parentWidget(), s->GDetails->viewport());
    QTRY_COMPARE(s->eLIV->x(), s->GDetails->ColumnLeft(s->GDetails->ColumnIndex(QStringLiteral("LIV"))));
    s->eLIV->setText(QStringLiteral("1"));
    QTest::keyClick(s->eLIV, Qt::Key_Return);
    const double stockBefore =
        fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE = 10")).toDouble();
    const double debtBefore =
        fx->value(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE = 50")).toDouble();
    w.Valider->click();
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'|')));

    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRF WHERE PRODUIT = 10")).toInt(), 1);
    QCOMPARE(fx->value(QStringLiteral("SELECT BE FROM DETAILSRF WHERE PRODUIT = 10")).toInt(), 100);
    QCOMPARE(fx->value(QStringLiteral("SELECT NL FROM DETAILSRF WHERE PRODUIT = 10")).toInt(), 2);
    QCOMPARE(fx->value(QStringLiteral("SELECT MQX FROM DETAILSRF WHERE PRODUIT = 10")).toDouble(), mqx);
    QCOMPARE(fx->value(QStringLiteral("SELECT PUHT FROM DETAILSRF WHERE PRODUIT = 10")).toDouble(), 4.0);
    QCOMPARE(fx->value(QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON = 100 AND NAUTO = 2"))
                 .toDouble(),
             stockTaken);
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE = 10")).toDouble(),
             stockBefore - stockTaken);
    // the supplier owes back the document's total
    const double ttc = F(w.Data->RF, "TTC")->AsFloat();
    QVERIFY(ttc > 0);
    QCOMPARE(fx->value(QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")).toDouble(),
             debtBefore + ttc);
    // the picker reads the line again: what was typed is gone, less remains
    QVERIFY(pickLine(s, 100, 2));
    QCOMPARE(F(s->DetailsBE, "LIV")->AsFloat(), 0.0);
    QCOMPARE(F(s->DetailsBE, "QTE")->AsFloat(), 6.0 - stockTaken);
    // a copied line keeps its price: only its quantity may be changed
    w.Details->setCurrentIndex(0);
    QVERIFY(w.Data->DetailsRF->Locate(QStringLiteral("BE"), 100));
    QVERIFY(!w.PUEdit->isVisibleTo(&w));
    QVERIFY(w.QteEdit->isVisibleTo(&w));
}

void TestReturns::returnBeyondTheReceiptRefused()
{
    TretoursF w;
    newDocument(w);
    w.Details->setCurrentIndex(1);
    TBESource *s = w.Source;
    QVERIFY(pickLine(s, 100, 1)); // 5 received
    s->TakeQuantity(6);
    w.Valider->click();
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(QStringLiteral("dépasse la quantité")), qPrintable(refusals.first()));
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRF WHERE PRODUIT = 10")).toInt(), 0);
    QCOMPARE(fx->value(QStringLiteral(
                           "SELECT COALESCE(MOUVEMENT, 0) FROM DETAILSBR WHERE NBON = 100 AND NAUTO = 1"))
                 .toDouble(),
             0.0);

    // a stored line changed beyond it is refused the same way and keeps its quantity
    refusals.clear();
    QVERIFY(pickLine(s, 100, 1));
    s->TakeQuantity(5);
    w.Valider->click();
    QVERIFY(refusals.isEmpty());
    w.Details->setCurrentIndex(0);
    QVERIFY(w.Data->DetailsRF->Locate(QStringLiteral("NL"), 1));
    w.QteEdit->setText(QStringLiteral("7"));
    QVERIFY(!Guarded([&] { w.ConfirmRF(1); }));
    QCOMPARE(refusals.size(), 1);
    QVERIFY(refusals.first().contains(QStringLiteral("dépasse la quantité")));
    QCOMPARE(fx->value(QStringLiteral("SELECT QTE FROM DETAILSRF WHERE BE = 100 AND NL = 1")).toDouble(),
             5.0);
    QCOMPARE(F(w.Data->DetailsRF, "QTE")->AsFloat(), 5.0);
}

void TestReturns::refusedChangeCarriedOverOnce_data()
{
    QTest::addColumn<int>("lines");            // lines of the product typed by hand
    QTest::addColumn<bool>("refused");         // the operator reads a refusal
    QTest::addColumn<QList<double>>("stored"); // quantities stored afterwards, by line

    // the change goes onto the other line of the same product and origin, never back onto itself
    QTest::newRow("a partner line") << 2 << false << QList<double>{1, 99};
    QTest::newRow("no partner: said, not lost in a loop") << 1 << true << QList<double>{1};
}

void TestReturns::refusedChangeCarriedOverOnce()
{
    QFETCH(int, lines);
    QFETCH(bool, refused);
    QFETCH(QList<double>, stored);

    // the database refuses, without any code, a quantity of 99 on line 1
    fx->folder.exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUS 'refused'"));
    fx->folder.exec(QStringLiteral("CREATE TRIGGER DETAILSRF_TEST FOR DETAILSRF BEFORE UPDATE AS BEGIN "
                                   "IF (NEW.LINE = 1 AND NEW.QTE = 99) THEN EXCEPTION E_TEST_REFUS; END"));
    TretoursF w;
    newDocument(w);
    for (int i = 0; i < lines; ++i) {
        w.Data->DetailsRF->Last();
        QVERIFY(w.Data->ConfirmLine({10, 1, 2, 1}));
    }
    QVERIFY(w.Data->DetailsRF->Locate(QStringLiteral("LINE"), 1));
    w.QteEdit->setText(QStringLiteral("99"));
    const bool done = Guarded([&] { w.ConfirmRF(1); });
    QCOMPARE(!done, refused);
    if (refused)
        QVERIFY(refusals.first().contains(QStringLiteral("Enregistrement impossible")));
    QList<double> quantities;
    QSqlQuery q(fx->folder.open());
    QVERIFY(q.exec(QStringLiteral("SELECT QTE FROM DETAILSRF WHERE PRODUIT = 10 ORDER BY LINE")));
    while (q.next())
        quantities << q.value(0).toDouble();
    QCOMPARE(quantities, stored);
}

void TestReturns::deletingADocument()
{
    TretoursF w;
    newDocument(w);
    w.Details->setCurrentIndex(1);
    QVERIFY(pickLine(w.Source, 100, 1));
    w.Source->TakeQuantity(2);
    w.Valider->click();
    QVERIFY(refusals.isEmpty());
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE = 10")).toDouble(), 19.0);

    fx->answer = 7; // Non: nothing goes
    w.NavigatorExecute(5);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM RF")).toInt(), 1);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRF WHERE PRODUIT = 10")).toInt(), 1);
    fx->answer = 6;
    w.NavigatorExecute(5);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM RF")).toInt(), 0);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRF WHERE PRODUIT = 10")).toInt(), 0);
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE = 10")).toDouble(), 21.0);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRF")).toInt(), 1); // the placeholder
}

void TestReturns::pickerDateRange_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");

    const QDate start(2020, 1, 1), yearEnd(2024, 12, 31);
    QTest::newRow("both empty") << QDate() << QDate() << start << yearEnd;
    QTest::newRow("before the company's first day")
        << QDate(2019, 5, 1) << QDate(2024, 6, 30) << start << QDate(2024, 6, 30);
    QTest::newRow("first after last")
        << QDate(2024, 7, 1) << QDate(2024, 6, 30) << QDate(2024, 7, 1) << yearEnd;
    QTest::newRow("a range") << QDate(2024, 2, 1) << QDate(2024, 3, 1) << QDate(2024, 2, 1)
                             << QDate(2024, 3, 1);
}

void TestReturns::pickerDateRange()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto range = TBESource::SearchRange(QDate(2020, 1, 1), first, last, QDate(2024, 12, 31));
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

void TestReturns::pickerSearch()
{
    TBESource s;
    s.ShowMe(50, 5);
    auto keys = [&s] {
        QList<int> k;
        for (s.QBE->First(); !s.QBE->Eof(); s.QBE->Next())
            k << F(s.QBE, "BE")->AsInteger();
        return k;
    };
    QCOMPARE(keys(), (QList<int>{100, 101}));
    // the number shown, by its leading digits, not the hidden key
    QTest::keyClicks(s.rechBR, QStringLiteral("12"));
    QCOMPARE(keys(), (QList<int>{100, 101}));
    s.rechBR->clear();
    QTest::keyClicks(s.rechBR, QStringLiteral("120"));
    QCOMPARE(keys(), (QList<int>{101}));
    s.rechBR->clear();
    QTest::keyClicks(s.rechBR, QStringLiteral("10"));
    QCOMPARE(keys(), QList<int>{});
    s.rechBR->setText(QStringLiteral("0"));
    QCOMPARE(keys(), (QList<int>{100, 101}));
    // only the digits typed are searched, bound: a quote goes nowhere near the statement
    QVERIFY(s.Rechercher(QStringLiteral("12' OR '1'='1")));
    QCOMPARE(keys(), QList<int>{});
    QVERIFY(s.Rechercher(QStringLiteral("1 2")));
    QCOMPARE(keys(), (QList<int>{100, 101}));

    // the same search again is not read again: a quantity typed stays
    QVERIFY(s.Rechercher(QString()));
    QVERIFY(pickLine(&s, 100, 1));
    s.TakeQuantity(2);
    QVERIFY(!s.Rechercher(QString()));
    QVERIFY(pickLine(&s, 100, 1));
    QCOMPARE(F(s.DetailsBE, "LIV")->AsFloat(), 2.0);
    // another document replaces the lines; coming back reads them again
    QVERIFY(s.QBE->Locate(QStringLiteral("BE"), 101));
    QVERIFY(s.QBE->Locate(QStringLiteral("BE"), 100));
    QVERIFY(s.DetailsBE->Locate(QStringLiteral("NL"), 1));
    QCOMPARE(F(s.DetailsBE, "LIV")->AsFloat(), 0.0);
    // the lines are searched in the cells of their reference and designation columns, as typed
    for (TRecherche *r : {s.rxREF, s.rxD}) {
        QCOMPARE(r->parentWidget(), s.GDetails->viewport());
        QTRY_COMPARE(r->x(), s.GDetails->ColumnLeft(s.GDetails->ColumnIndex(r->Field())));
    }
    fx->product(13, QStringLiteral("THE"), QStringLiteral("Thé vert"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (100, 3, 13, 2, 1, 3, 1)"));
    s.ReloadLines();
    QCOMPARE(F(s.DetailsBE, "NL")->AsInteger(), 1);
    s.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    s.rxD->setFocus();
    s.rxD->selectAll();
    QTest::keyClicks(s.rxD, QStringLiteral("th"));
    QCOMPARE(F(s.DetailsBE, "NL")->AsInteger(), 3);
    s.rxREF->setFocus();
    s.rxREF->selectAll();
    QTest::keyClicks(s.rxREF, QStringLiteral("caf"));
    QCOMPARE(F(s.DetailsBE, "NL")->AsInteger(), 1);
    QTest::keyClick(s.rxREF, Qt::Key_Return);
    QVERIFY(s.GDetails->hasFocus());
    QTRY_COMPARE(s.rxD->y(), s.eLIV->y());
    // a changed date reads the documents again
    s.Date1->setDate(QDate(2024, 3, 2));
    QCOMPARE(keys(), QList<int>{101});
}

void TestReturns::documentsPrinted_data()
{
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
    QTest::newRow("return") << false << "Reports/RF"
                            << "Bon de retour N° 1";
    QTest::newRow("credit note") << true << "Reports/AF"
                                 << "Avoir fournisseur N° 1";
}

// Each kind prints with its own templates: its title, number and the line taken from the receipt.
void TestReturns::documentsPrinted()
{
    QFETCH(bool, credit);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    PrintedToPdf paper;
    std::unique_ptr<TRFF> w(credit ? static_cast<TRFF *>(new TAvoirsFF) : new TretoursF);
    w->show();
    newDocument(*w);
    w->Details->setCurrentIndex(1);
    QVERIFY(pickLine(w->Source, 100, 1));
    w->Source->eLIV->setText(QStringLiteral("1"));
    QTest::keyClick(w->Source->eLIV, Qt::Key_Return);
    w->Valider->click();
    w->NavigatorExecute(11);
    QVERIFY2(paper.Errors.isEmpty(), qPrintable(paper.Errors.join(u'\n')));
    QVERIFY(paper.Picking->folder.endsWith(folder));
    const QString text = paper.Text();
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Café en grains")), qPrintable(text));
}

QTEST_MAIN(TestReturns)
#include "tst_returns.moc"
