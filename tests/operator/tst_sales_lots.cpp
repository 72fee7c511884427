#include "tests/support/Operator.h"

#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/Facture.h"
#include "sales/documents/NoteLots.h"
#include "tests/operator/SalesSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

// Goods managed by lot, sold on delivery notes and invoices as the operator keys them: the
// note's lot edit and "Déstocker depuis", the invoice's lot chooser, the reservation warning,
// a line's own designation and the last price hint. The folder's lots and depots are read back
// after each line.
class TestSalesLots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noteLineServedFromLotAndDepot_data();
    void noteLineServedFromLotAndDepot();
    void lastSalePriceShown_data();
    void lastSalePriceShown();
    void lineDesignationTypedOver_data();
    void lineDesignationTypedOver();
    void invoiceAsksItsLot_data();
    void invoiceAsksItsLot();
    void reservationMadeMeanwhileIsWarnedOf();
    void lotsWithoutStockOfferedWhenAsked();
    void leftFromTheQuantity_data();
    void leftFromTheQuantity();
    void designationAndLastPriceOnOrdersAndQuotes_data();
    void designationAndLastPriceOnOrdersAndQuotes();
};

namespace
{

// A product managed by lot, its two lots, a depot and a delegate-free customer's stock.
constexpr int Honey = 50;
constexpr int Depot = 3101;

QString Messages()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

double Num(const QString &Sql)
{
    return Operator::Value(Sql).toDouble();
}

// What lot Lot holds in the main stock (Place 0) or at a depot.
double Held(int Lot, int Place)
{
    if (Place == 0)
        return Num(QStringLiteral("SELECT STOCK - EXTERIEUR FROM LOTS WHERE PRODUIT=%1 AND LOT=%2")
                       .arg(Honey)
                       .arg(Lot));
    return Num(QStringLiteral(
                   "SELECT COALESCE(SUM(STOCK), 0) FROM STOCKDOT WHERE PRODUIT=%1 AND LOT=%2 AND TIERS=%3")
                   .arg(Honey)
                   .arg(Lot)
                   .arg(Place));
}

// "Nouveau" on the editor's bar, then the customer's code and Enter.
void Begin(QWidget *Window, const QString &Customer)
{
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(Operator::Child<QWidget>(QStringLiteral("rxClient"), Window)));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Customer);
    Operator::Settle(50);
}

// F4 and the product's reference with Enter.
void ChooseHoney(QWidget *Window)
{
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef"), Window));
    Operator::Enter(QStringLiteral("MIEL"));
    Operator::Settle(50);
}

qint64 Current(TSalesEditor *Editor)
{
    return Editor->Frame()->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

} // namespace

void TestSalesLots::initTestCase()
{
    // The company manages lots and shows the last sale price of a product chosen on a note.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 512), "
                                      "TYPEGEST = BIN_OR(COALESCE(TYPEGEST, 0), 8192)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) "
                                          "VALUES (%1, 'MIEL', 'Miel de lavande', 1, 5.5, 1)")
                               .arg(Honey)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (%1, 1, 1, 8)")
            .arg(Honey)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) "
                                          "VALUES (%1, 3, 'DP0001', 'Dépôt Nord', 0)")
                               .arg(Depot)));
    // Its lots carry an extension ("Calibre") and an expiry date; the company keeps no
    // manufacturing date.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PARAMS SET LOT = 5, EXTENSIONLOT = 'Calibre'")));
    for (const auto &[lot, numero, extension, expiry] :
         {std::tuple{1, "M-001", "A", "2027-12-31"}, std::tuple{2, "M-002", "B", "2028-06-30"}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE, EXTENSION, EXPDATE) "
                           "VALUES (%1, %2, '%3', 0, '%4', '%5')")
                .arg(Honey)
                .arg(lot)
                .arg(QLatin1String(numero), QLatin1String(extension), QLatin1String(expiry))));
    // Received as the stock documents receive goods: 30 of M-001 and 6 of M-002 in the main
    // stock, 5 more of M-002 at the depot.
    for (const auto &[lot, place, quantity] :
         {std::tuple{1, QStringLiteral("NULL"), 30}, std::tuple{2, QStringLiteral("NULL"), 6},
          std::tuple{2, QString::number(Depot), 5}})
        QVERIFY(
            Operator::Exec(QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(%1, %2, %3, CURRENT_DATE, %4, 4, 0)")
                               .arg(Honey)
                               .arg(lot)
                               .arg(place)
                               .arg(quantity)));
    QCOMPARE(Held(1, 0), 30.0);
    QCOMPARE(Held(2, 0), 6.0);
    QCOMPARE(Held(2, Depot), 5.0);

    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBLF")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
}

// The product chosen, the lot edit takes the keys: Down walks the lots the note's depot holds
// (the main stock's, or the depot's once "Déstocker depuis" names it), Enter goes on to the
// quantity. The line keeps its lot and depot, and the stock of that lot leaves that place.
void TestSalesLots::noteLineServedFromLotAndDepot_data()
{
    QTest::addColumn<bool>("fromDepot");
    QTest::addColumn<QStringList>("offered"); // the lots the edit lists, by number
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("lot");
    QTest::newRow("main stock") << false << QStringList{QStringLiteral("M-001"), QStringLiteral("M-002")} << 2
                                << 2;
    QTest::newRow("Dépôt Nord") << true << QStringList{QStringLiteral("M-002")} << 1 << 2;
    QTest::newRow("main stock again, first lot")
        << false << QStringList{QStringLiteral("M-001"), QStringLiteral("M-002")} << 1 << 1;
}

void TestSalesLots::noteLineServedFromLotAndDepot()
{
    QFETCH(bool, fromDepot);
    QFETCH(QStringList, offered);
    QFETCH(int, downs);
    QFETCH(int, lot);
    auto *note = Operator::Active<TBLF>();
    QVERIFY(note);
    Operator::ClearMessages();
    Begin(note, QStringLiteral("CL0001"));
    QCOMPARE(note->Data->BL->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 1001);
    QVERIFY(note->Lots->qoAvailableLots->isVisible());
    QVERIFY(note->Lots->qoAvailableLots->isChecked());

    // "Déstocker depuis" by keys: the depots in the list, the main stock first.
    QVERIFY(Operator::FocusOn(note->Lots->eLieu));
    Operator::Key(fromDepot ? Qt::Key_Down : Qt::Key_Up);
    Operator::Settle(50);
    QCOMPARE(note->Lots->eLieu->currentText(),
             fromDepot ? QStringLiteral("Dépôt Nord") : QStringLiteral("Stock"));
    const int place = fromDepot ? Depot : 0;
    const double before = Held(lot, place);

    ChooseHoney(note);
    QComboBox *lots = note->Lots->eLOT;
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(lots));
    QStringList listed;
    for (int i = 1; i < lots->count(); ++i)
        listed << lots->itemText(i).section(QLatin1Char(' '), 0, 0);
    QCOMPARE(listed, offered);
    for (int i = 0; i < downs; ++i)
        Operator::Key(Qt::Key_Down);
    Operator::Shot(QStringLiteral("note_lot_") + QString::fromUtf8(QTest::currentDataTag()));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(note->QteEdit));
    Operator::Enter(QStringLiteral("2"));
    Operator::Enter(QStringLiteral("7,5"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));

    const qint64 code = Current(note);
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral("SELECT LOT, COALESCE(ORIGINE, 0), QTE, PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
            .arg(code)
            .arg(Honey));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value(0).toInt(), lot);
    QCOMPARE(lines.first().value(1).toInt(), place);
    QCOMPARE(lines.first().value(2).toDouble(), 2.0);
    QCOMPARE(lines.first().value(3).toDouble(), 7.5);
    QCOMPARE(Held(lot, place), before - 2);
    // The next line starts without a lot.
    QCOMPARE(note->Lots->eLOT->count(), 0);
}

// The customer's last price for the product chosen, in the main window's information panel;
// none for a customer who never bought it.
void TestSalesLots::lastSalePriceShown_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<double>("last");
    QTest::newRow("bought at 7,50") << QStringLiteral("CL0001") << 7.5;
    QTest::newRow("never bought") << QStringLiteral("CL0003") << 0.0;
}

void TestSalesLots::lastSalePriceShown()
{
    QFETCH(QString, customer);
    QFETCH(double, last);
    auto *note = Operator::Active<TBLF>();
    QVERIFY(note);
    Begin(note, customer);
    ChooseHoney(note);
    QCOMPARE(Operator::MainWindow()->InfoPanel->text(),
             QStringLiteral("DPV : ") + QLocale().toString(last, 'f', 2));
    // Esc leaves the line: the hint goes with it.
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    QCOMPARE(Operator::MainWindow()->InfoPanel->text(), QString());
    // The note without a line is not kept.
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
}

// On a saved line the designation is typed over for that line alone; Down stores it and goes
// on to the next line's. A blank one gives the product's designation back. The line keeps its
// designation when its quantity changes.
void TestSalesLots::lineDesignationTypedOver_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: none, the product's designation shown
    QTest::addColumn<QString>("shown");
    const QString own = QStringLiteral("Miel de lavande, pot de 500 g");
    QTest::newRow("typed") << own << own << own;
    QTest::newRow("blank") << QStringLiteral(" ") << QString() << QStringLiteral("Miel de lavande");
}

void TestSalesLots::lineDesignationTypedOver()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    auto *note = Operator::Active<TBLF>();
    QVERIFY(note);
    Operator::ClearMessages();
    static qint64 code = 0;
    if (!code) {
        Begin(note, QStringLiteral("CL0002"));
        for (const char *ref : {"MIEL", "COCA33"}) {
            Operator::Key(Qt::Key_F4);
            Operator::Enter(QString::fromLatin1(ref));
            if (Operator::Focus() == note->Lots->eLOT) {
                Operator::Key(Qt::Key_Down);
                Operator::Key(Qt::Key_Return);
            }
            Operator::Enter(QStringLiteral("1"));
            Operator::Enter(QString());
            Operator::Settle(100);
        }
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
        code = Current(note);
    }
    const auto storedIs = [&](const QString &Expected) {
        const QVariant v = Operator::Value(
            QStringLiteral("SELECT INFOS FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2").arg(code).arg(Honey));
        return v.isNull() == Expected.isEmpty() && v.toString() == Expected;
    };
    QVERIFY(Operator::ClickRow(note->LineGrid, QStringLiteral("PRODUIT"), Honey, 1));
    QVERIFY(note->InfosEdit->isVisible());
    QVERIFY(Operator::FocusOn(note->InfosEdit));
    Operator::Type(typed);
    Operator::Shot(QStringLiteral("line_designation_") + QString::fromUtf8(QTest::currentDataTag()));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
    QVERIFY(storedIs(stored));
    // Down went on to the Coca-Cola's designation, its own product's.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(note->InfosEdit));
    QCOMPARE(note->InfosEdit->text(), QStringLiteral("Coca-Cola 33 cl"));
    QVERIFY(Operator::Value(QStringLiteral("SELECT INFOS FROM DETAILBL WHERE BL=%1 AND PRODUIT=4").arg(code))
                .isNull());

    // Another quantity for the line: its designation stays.
    QVERIFY(Operator::ClickRow(note->LineGrid, QStringLiteral("PRODUIT"), Honey, 1));
    QCOMPARE(note->InfosEdit->text(), shown);
    QVERIFY(Operator::FocusOn(note->QteEdit));
    Operator::Enter(QStringLiteral("3"));
    Operator::Enter(QString());
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
    QCOMPARE(Num(QStringLiteral("SELECT QTE FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2").arg(code).arg(Honey)),
             3.0);
    QVERIFY(storedIs(stored));
}

// On a product invoice the lot chooser opens once quantity and price are typed: the lot found
// by typing its number, or walked to with the arrows, and Enter. No more than the lot holds is
// invoiced; "Annuler" writes nothing.
void TestSalesLots::invoiceAsksItsLot_data()
{
    QTest::addColumn<QString>("typedNumber"); // typed in the chooser's search, or empty
    QTest::addColumn<int>("ups");             // arrows from the newest lot
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("lot");
    const QStringList both{QStringLiteral("M-001"), QStringLiteral("M-002")};
    QTest::newRow("number typed") << QStringLiteral("m-001") << 0 << false << QStringLiteral("3") << both
                                  << 1;
    QTest::newRow("walked up to the first") << QString() << 1 << false << QStringLiteral("1") << both << 1;
    QTest::newRow("newest lot, more than it holds")
        << QString() << 0 << false << QStringLiteral("40") << both << 2;
    // M-002 has nothing left in the main stock.
    QTest::newRow("cancelled") << QString() << 0 << true << QStringLiteral("1")
                               << QStringList{QStringLiteral("M-001")} << 0;
}

void TestSalesLots::invoiceAsksItsLot()
{
    QFETCH(QString, typedNumber);
    QFETCH(int, ups);
    QFETCH(bool, cancel);
    QFETCH(QString, quantity);
    QFETCH(QStringList, offered);
    QFETCH(int, lot);
    Operator::ClearMessages();
    if (!Operator::Active<TFactureF>()) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Factures")));
        Operator::Settle(100);
        if (QApplication::activePopupWidget())
            QVERIFY(Operator::PickMenuItem(QStringLiteral("Facturation")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureF")));
    }
    auto *invoice = Operator::Active<TFactureF>();
    QVERIFY(invoice);
    Begin(invoice, QStringLiteral("CL0002"));
    // Invoices of goods delivered at once: the stock moves with the line.
    QCOMPARE(invoice->Data->BL->FieldByName(QStringLiteral("DETAIL"))->AsInteger(), 7);
    const double before1 = Held(1, 0), before2 = Held(2, 0);

    QStringList listed;
    QString columns;
    bool asked = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *lots = d->findChild<QTableWidget *>(QStringLiteral("GrilleLots"));
        if (!lots)
            return false;
        asked = true;
        for (int r = 0; r < lots->rowCount(); ++r)
            listed << lots->item(r, 0)->text();
        // The lot's fields the company keeps, under their captions.
        QStringList first;
        for (int c = 0; c < lots->columnCount(); ++c)
            if (!lots->isColumnHidden(c))
                first << lots->horizontalHeaderItem(c)->text() + QLatin1Char('=') +
                             (c < 4 ? lots->item(0, c)->text() : QString());
        columns = first.join(QLatin1Char('|'));
        if (cancel)
            return Operator::ClickButton(QStringLiteral("Annuler"), d);
        // The chooser opens on its search, the newest lot proposed.
        if (Operator::Focus() != d->findChild<QLineEdit *>(QStringLiteral("eNUMERO")))
            return false;
        if (!typedNumber.isEmpty())
            Operator::Type(typedNumber);
        for (int i = 0; i < ups; ++i)
            Operator::Key(Qt::Key_Up);
        Operator::Key(Qt::Key_Return);
        return true;
    });
    ChooseHoney(invoice);
    Operator::Enter(quantity);
    Operator::Enter(QString());
    Operator::Settle(150);
    QVERIFY(asked);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
    QCOMPARE(listed, offered);
    QCOMPARE(columns, QStringLiteral(
                          "N° du lot=M-001|Calibre=A|Date de péremption=31/12/2027|Stock=|Stock converti="));

    const QList<QVariantList> lines =
        Operator::Rows(QStringLiteral("SELECT LOT, QTE FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                           .arg(Current(invoice))
                           .arg(Honey));
    if (cancel) {
        QVERIFY(lines.isEmpty());
        QCOMPARE(Held(1, 0), before1);
        QCOMPARE(Held(2, 0), before2);
        Operator::Key(Qt::Key_Escape);
        return;
    }
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value(0).toInt(), lot);
    const double held = lot == 1 ? before1 : before2;
    const double invoiced = qMin(quantity.toDouble(), held);
    QCOMPARE(lines.first().value(1).toDouble(), invoiced);
    QCOMPARE(Held(lot, 0), held - invoiced);
}

// Reserved goods ordered while the invoice stood open: the line that would eat into them still
// asks first. "Non" writes nothing, "Oui" the line.
void TestSalesLots::reservationMadeMeanwhileIsWarnedOf()
{
    auto *invoice = Operator::Active<TFactureF>();
    QVERIFY(invoice);
    const double stock = Num(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Honey));
    QVERIFY(stock > 2);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION) "
                                          "VALUES (950, 950, 1001, CURRENT_DATE, 1)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (950, 1, %1, %2, 8)")
            .arg(Honey)
            .arg(stock - 1)));
    QCOMPARE(Num(QStringLiteral("SELECT RESERVATION FROM PRODUITS WHERE CODE=%1").arg(Honey)), stock - 1);

    Begin(invoice, QStringLiteral("CL0002"));
    // The invoice is saved with its first line confirmed, whatever the answer.
    const auto lines = [invoice] {
        return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                                   .arg(Current(invoice))
                                   .arg(Honey))
            .toInt();
    };
    for (const int answer : {7, 6}) {
        Operator::ClearMessages();
        // The lot first, then the warning.
        Operator::OnDialog([](QWidget *d) {
            if (!d->findChild<QTableWidget *>(QStringLiteral("GrilleLots")))
                return false;
            Operator::Key(Qt::Key_Return);
            return true;
        });
        Operator::Answer(QStringLiteral("il ne sera peut être pas possible d'honorer quelques réservations"),
                         answer);
        ChooseHoney(invoice);
        Operator::Enter(QStringLiteral("2"));
        Operator::Enter(QString());
        Operator::Settle(150);
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Operator::Messages().first().contains(
                     QStringLiteral("Vous aurez à approvisionner vos stocks de 1 unité(s)")),
                 qPrintable(Messages()));
        QVERIFY(Current(invoice) != 0);
        QCOMPARE(lines(), answer == 6 ? 1 : 0);
        if (answer == 7)
            Operator::Key(Qt::Key_Escape);
    }
}

// Unticking "Afficher uniquement les lots disponibles" offers the lot the invoices emptied too,
// and leaves the operator in the lot edit; ticking it again takes it away.
void TestSalesLots::lotsWithoutStockOfferedWhenAsked()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBLF")));
    auto *note = Operator::Active<TBLF>();
    QVERIFY(note);
    QCOMPARE(Held(2, 0), 0.0);
    Begin(note, QStringLiteral("CL0001"));
    ChooseHoney(note);
    const auto offered = [note] {
        QStringList numbers;
        for (int i = 1; i < note->Lots->eLOT->count(); ++i)
            numbers << note->Lots->eLOT->itemText(i).section(QLatin1Char(' '), 0, 0);
        return numbers;
    };
    QCOMPARE(offered(), QStringList{QStringLiteral("M-001")});
    for (const bool available : {false, true}) {
        Operator::Click(note->Lots->qoAvailableLots);
        Operator::Settle(50);
        QCOMPARE(note->Lots->qoAvailableLots->isChecked(), available);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(note->Lots->eLOT));
        QCOMPARE(offered(), available ? QStringList{QStringLiteral("M-001")}
                                      : (QStringList{QStringLiteral("M-001"), QStringLiteral("M-002")}));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
}

// Left at the start of the quantity goes back to what the operator typed before it: the lot
// of a product managed by lot, the designation search of another product on the new line, the
// line's own designation on a saved line, in every editor that offers it.
void TestSalesLots::leftFromTheQuantity_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("back"); // the control Left reaches
    QTest::newRow("note, product by lot") << "Bon de livraison"
                                          << "TBLF"
                                          << "MIEL" << false << "eLOT";
    QTest::newRow("note, another product") << "Bon de livraison"
                                           << "TBLF"
                                           << "COCA33" << false << "rxD";
    QTest::newRow("note, saved line") << "Bon de livraison"
                                      << "TBLF"
                                      << "COCA33" << true << "InfosEdit";
    QTest::newRow("invoice, saved line") << "Factures"
                                         << "TFactureF"
                                         << "COCA33" << true << "InfosEdit";
    QTest::newRow("order, saved line") << "Bon de commande"
                                       << "TBCCF"
                                       << "COCA33" << true << "InfosEdit";
}

void TestSalesLots::leftFromTheQuantity()
{
    QFETCH(QString, button);
    QFETCH(QString, form);
    QFETCH(QString, product);
    QFETCH(bool, saved);
    QFETCH(QString, back);
    SalesSteps::AbandonNew();
    SalesSteps::OpenSalesWindow(button, form);
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    if (saved) {
        SalesSteps::TypeLine(product, QStringLiteral("1"), QStringLiteral("4"));
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
        QVERIFY(Operator::ClickRow(w->LineGrid, QStringLiteral("PRODUIT"), 4, 1));
        QVERIFY(Operator::FocusOn(w->QteEdit));
        Operator::Key(Qt::Key_Home);
    } else {
        Operator::Key(Qt::Key_F4);
        Operator::Enter(product);
        Operator::Settle(50);
        // The lot taken with Enter, the quantity comes next.
        if (Operator::Focus() != w->QteEdit)
            Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    }
    Operator::Key(Qt::Key_Left);
    QVERIFY(Operator::Focus());
    QCOMPARE(Operator::Focus()->objectName(), back);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
}

// Orders and quotes, as notes and invoices: the customer's last price of the product chosen
// ("DPV : "), and a saved line's designation typed over for that line alone.
void TestSalesLots::designationAndLastPriceOnOrdersAndQuotes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("lines"); // the lines' table and the column of their document
    QTest::newRow("order") << "Bon de commande"
                           << "TBCCF"
                           << "DETAILSBCC WHERE BC";
    QTest::newRow("quote") << "Devis et Proformas"
                           << "TFDevis"
                           << "DETAILSDEVIS WHERE ID";
}

void TestSalesLots::designationAndLastPriceOnOrdersAndQuotes()
{
    QFETCH(QString, button);
    QFETCH(QString, form);
    QFETCH(QString, lines);
    SalesSteps::AbandonNew();
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), button));
    // With a quote on screen the order's button offers its conversion beside the orders.
    if (QApplication::activePopupWidget())
        QVERIFY(Operator::PickMenuItem(button));
    QVERIFY(Operator::WaitForWindow(form));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    // CL0001 bought the honey at 7,50 on a note.
    Operator::Key(Qt::Key_F4);
    Operator::Enter(QStringLiteral("MIEL"));
    Operator::Settle(50);
    QCOMPARE(Operator::MainWindow()->InfoPanel->text(),
             QStringLiteral("DPV : ") + QLocale().toString(7.5, 'f', 2));
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    QCOMPARE(Operator::MainWindow()->InfoPanel->text(), QString());

    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
    const qint64 code = w->Frame()->DocumentKey().toLongLong();
    QVERIFY(code != 0);
    QVERIFY(Operator::ClickRow(w->LineGrid, QStringLiteral("PRODUIT"), 4, 1));
    QVERIFY(w->InfosEdit && w->InfosEdit->isVisible());
    QCOMPARE(w->InfosEdit->text(), QStringLiteral("Coca-Cola 33 cl"));
    QVERIFY(Operator::FocusOn(w->InfosEdit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("Coca-Cola 33 cl, bouteille verre"));
    // Up stores it and stays on the designations (the first line has none above).
    Operator::Key(Qt::Key_Up);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Messages()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT INFOS FROM %1=%2 AND PRODUIT=4").arg(lines).arg(code))
                 .toString(),
             QStringLiteral("Coca-Cola 33 cl, bouteille verre"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->InfosEdit));
    QCOMPARE(w->InfosEdit->text(), QStringLiteral("Coca-Cola 33 cl, bouteille verre"));
}

OPERATOR_TEST_MAIN(TestSalesLots)
#include "tst_sales_lots.moc"
