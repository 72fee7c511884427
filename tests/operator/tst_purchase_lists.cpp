#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/imports/ListCriteria.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/RF.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

// The receipt and purchase-invoice lists from the ribbon: in the order of their numbers, they
// open on their newest document, last of the list, its supplier named and its lines under it;
// opened from the list, the document page offers the suppliers and payment modes, shows the
// document's own and what is owed to its supplier. The supplier order, return and credit note
// lists open the same way, and their search panel's criteria keep that order.
class TestPurchaseLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listOpensOnTheNewest_data();
    void listOpensOnTheNewest();
    void supplierDocumentsOpenOnTheNewest_data();
    void supplierDocumentsOpenOnTheNewest();
    void listSearched_data();
    void listSearched();
};

namespace
{

constexpr int Coca = 4;
constexpr int Orangina = 5;     // on the Moulins' documents alone
constexpr int Brasserie = 2001; // "Brasserie du Rhône", of the demo folder
constexpr int Moulins = 2090;   // a second supplier, made here

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

} // namespace

void TestPurchaseLists::initTestCase()
{
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (%1, -1, 'FR0090', 'Moulins de Provence')")
                               .arg(Moulins)));
    // Of each kind, numbers 9001 to 9003 entered out of order over the last days: the newest
    // number is the Moulins' receipt, paid by cheque (3); each with one line of its own quantity.
    for (const int cmp : {0, 4}) {
        const int first = cmp == 0 ? 9400 : 9500;
        for (const auto &[offset, numero, supplier, daysAgo, quantity] :
             {std::tuple{0, 9001, Brasserie, 3, 2}, std::tuple{1, 9003, Moulins, 2, 7},
              std::tuple{2, 9002, Brasserie, 1, 5}}) {
            QVERIFY(Operator::Exec(
                QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) "
                               "VALUES (%1, %2, %3, %4, CURRENT_DATE - %5, 1, %6)")
                    .arg(first + offset)
                    .arg(numero)
                    .arg(cmp)
                    .arg(supplier)
                    .arg(daysAgo)
                    .arg(supplier == Moulins ? 3 : 1)));
            QVERIFY(
                Operator::Exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, "
                                              "MPRIX) VALUES (%1, 1, %2, %3, 1, 2, 1)")
                                   .arg(first + offset)
                                   .arg(Coca)
                                   .arg(quantity)));
            if (supplier == Moulins)
                QVERIFY(
                    Operator::Exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, "
                                                  "PUHT, MPRIX) VALUES (%1, 2, %2, 1, 1, 2, 1)")
                                       .arg(first + offset)
                                       .arg(Orangina)));
        }
    }
    // Orders, returns and credit notes numbered 9001 to 9003 the same way, the newest number the
    // Moulins'; each with one line of Coca of its own quantity.
    for (const auto &[table, first, nature] :
         {std::tuple{"BCF", 9600, -1}, std::tuple{"RF", 9700, 0}, std::tuple{"RF", 9710, 1}}) {
        const bool order = nature < 0;
        for (const auto &[offset, numero, supplier, daysAgo, quantity] :
             {std::tuple{0, 9001, Brasserie, 3, 2}, std::tuple{1, 9003, Moulins, 2, 7},
              std::tuple{2, 9002, Brasserie, 1, 5}}) {
            const int code = first + offset;
            QVERIFY(
                Operator::Exec(QStringLiteral("INSERT INTO %1 (CODE, NUMERO, FOURNISSEUR, OPDATE, UID%2) "
                                              "VALUES (%3, %4, %5, CURRENT_DATE - %6, 1%7)")
                                   .arg(QLatin1String(table), order ? QString() : QStringLiteral(", NATURE"))
                                   .arg(code)
                                   .arg(numero)
                                   .arg(supplier)
                                   .arg(daysAgo)
                                   .arg(order ? QString() : QStringLiteral(", %1").arg(nature))));
            QVERIFY(Operator::Exec(
                order ? QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, PUHT, MQX, MPRIX) "
                                       "VALUES (%1, 1, %2, %3, 2, 1, 1)")
                            .arg(code)
                            .arg(Coca)
                            .arg(quantity)
                      : QStringLiteral("INSERT INTO DETAILSRF (RF, LINE, PRODUIT, QTE, PUHT, MQX, MPRIX) "
                                       "VALUES (%1, 1, %2, %3, 2, 1, 1)")
                            .arg(code)
                            .arg(Coca)
                            .arg(quantity)));
            if (supplier == Moulins)
                QVERIFY(Operator::Exec(
                    order ? QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, PUHT, MQX, "
                                           "MPRIX) VALUES (%1, 2, %2, 1, 2, 1, 1)")
                                .arg(code)
                                .arg(Orangina)
                          : QStringLiteral("INSERT INTO DETAILSRF (RF, LINE, PRODUIT, QTE, PUHT, MQX, "
                                           "MPRIX) VALUES (%1, 2, %2, 1, 2, 1, 1)")
                                .arg(code)
                                .arg(Orangina)));
        }
    }
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestPurchaseLists::listOpensOnTheNewest_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("newest"); // its key
    QTest::newRow("receipts") << "Bon d'entrée"
                              << "TBE" << 9401;
    QTest::newRow("purchase invoices") << "Facture d'achat"
                                       << "TFactureAchatF" << 9501;
}

void TestPurchaseLists::listOpensOnTheNewest()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, newest);
    auto *w = PurchaseSteps::Open<TBE>(button, windowClass);
    QVERIFY(w);
    QCOMPARE(w->Pages->currentIndex(), 0);
    TDataSet *list = w->Data->BE;
    QTRY_COMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), newest);
    QCOMPARE(list->RecNo(), list->RecordCount());
    QCOMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002, 9003}));
    QCOMPARE(list->FieldByName(QStringLiteral("Dénomination"))->AsString(),
             QStringLiteral("Moulins de Provence"));
    // the lines under the list are the newest document's
    TDataSet *lines = w->Data->DetailsBE;
    QVERIFY(lines->Locate(QStringLiteral("PRODUIT"), Coca));
    QCOMPARE(lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 7.0);
    QCOMPARE(lines->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("COCA33"));

    // Another document of the list, opened by a double click: the page shows its supplier and
    // payment mode among the lists offered, and its supplier's debt.
    QVERIFY(Operator::ClickRow(w->GC, QStringLiteral("NUMERO"), 9002, 1, true));
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 9002);
    QVERIFY(w->TiersCode->findData(Moulins) >= 0);
    QCOMPARE(w->TiersCode->currentData().toInt(), Brasserie);
    QCOMPARE(w->ModePaiement->currentData().toInt(), 1);
    QVERIFY(w->ModePaiement->findData(3) >= 0);
    QVERIFY(!w->SF->text().isEmpty());
    QVERIFY(lines->Locate(QStringLiteral("PRODUIT"), Coca));
    QCOMPARE(lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 5.0);
    // the products of the entry row are read for the page
    QVERIFY(w->Data->Produits->Active());

    // Back on the list, the newest document opened the same way shows its own.
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    QVERIFY(Operator::ClickRow(w->GC, QStringLiteral("NUMERO"), 9003, 1, true));
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }));
    Operator::Settle(50);
    QCOMPARE(w->TiersCode->currentData().toInt(), Moulins);
    QCOMPARE(w->ModePaiement->currentData().toInt(), 3);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestPurchaseLists::supplierDocumentsOpenOnTheNewest_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("newest"); // its key
    QTest::newRow("supplier orders") << "Bon de commande"
                                     << "TBCFF" << 9601;
    QTest::newRow("supplier returns") << "Retours fournisseurs"
                                      << "TretoursF" << 9701;
    QTest::newRow("supplier credit notes") << "Avoirs fournisseurs"
                                           << "TAvoirsFF" << 9711;
}

void TestPurchaseLists::supplierDocumentsOpenOnTheNewest()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, newest);
    TDocumentEditor *w = nullptr;
    TDataSet *list = nullptr, *lines = nullptr;
    TListCriteria *criteria = nullptr; // the returns' and credit notes' search panel
    TDataSet *products = nullptr;
    TProGrid *grid = nullptr;
    QString supplierColumn, userColumn;
    std::function<int()> shownSupplier; // on the document page
    std::function<bool(int)> offered;   // the document page offers that supplier, or shows its own
    if (windowClass == QLatin1String("TBCFF")) {
        auto *order = PurchaseSteps::Open<TBCFF>(button, windowClass);
        QVERIFY(order);
        w = order;
        list = order->Data->BC;
        lines = order->Data->DBCF;
        products = order->Data->Produits;
        grid = order->GC;
        supplierColumn = QStringLiteral("FX");
        userColumn = QStringLiteral("EtabliPar");
        shownSupplier = [order] { return order->Fournisseur->currentData().toInt(); };
        offered = [order](int Supplier) { return order->Fournisseur->findData(Supplier) >= 0; };
    } else {
        auto *rf = PurchaseSteps::Open<TRFF>(button, windowClass);
        QVERIFY(rf);
        w = rf;
        list = rf->Data->RF;
        lines = rf->Data->DetailsRF;
        criteria = rf->Criteres;
        products = rf->Data->Produits;
        grid = rf->GC;
        supplierColumn = QStringLiteral("Denomination");
        userColumn = QStringLiteral("Utilisateur");
        shownSupplier = [rf] { return rf->Fournisseur->Value(); };
        // the supplier named, with his debt
        offered = [rf](int) {
            return rf->eDENOMINATION->text() == QLatin1String("Moulins de Provence") &&
                   !rf->SF->text().isEmpty();
        };
    }
    QCOMPARE(w->Pages->currentIndex(), 0);
    QTRY_COMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), newest);
    QCOMPARE(list->RecNo(), list->RecordCount());
    QCOMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002, 9003}));
    QCOMPARE(list->FieldByName(supplierColumn)->AsString(), QStringLiteral("Moulins de Provence"));
    QCOMPARE(list->FieldByName(userColumn)->AsString(),
             Operator::Value(QStringLiteral("SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=1")).toString());
    QVERIFY(!list->FieldByName(userColumn)->AsString().isEmpty());
    QVERIFY(lines->Locate(QStringLiteral("PRODUIT"), Coca));
    QCOMPARE(lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 7.0);
    QCOMPARE(lines->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("COCA33"));
    // the row above names its own supplier, read when it is reached
    list->Prior();
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 9002);
    QCOMPARE(list->FieldByName(supplierColumn)->AsString(),
             Operator::Value(QStringLiteral("SELECT RSOUNOM FROM CLIENTS WHERE CODE=%1").arg(Brasserie))
                 .toString());

    // The search panel: one supplier's documents, still by number on the newest; "N° :" goes to
    // a number further up.
    if (criteria) {
        QVERIFY(PurchaseSteps::ChooseSupplier(criteria->eFournisseur));
        QTRY_COMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002}));
        QCOMPARE(list->RecNo(), list->RecordCount());
        QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), newest + 1);
        // back to "Tous les fournisseurs", first of the box
        Operator::FocusOn(criteria->eFournisseur);
        Operator::Key(Qt::Key_Home);
        Operator::Key(Qt::Key_Return);
        QCOMPARE(criteria->eFournisseur->currentIndex(), 0);
        QTRY_COMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002, 9003}));
        QVERIFY(Operator::FocusOn(criteria->eNumero));
        Operator::Type(QStringLiteral("9001"));
        QTRY_COMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 9001);
    }

    // The newest document opened by a double click: its page shows its supplier among those
    // offered, its lines, and has the products of the entry row read.
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("NUMERO"), 9003, 1, true));
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }));
    Operator::Settle(50);
    QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), newest);
    QCOMPARE(shownSupplier(), Moulins);
    QVERIFY(offered(Brasserie));
    QVERIFY(lines->Locate(QStringLiteral("PRODUIT"), Coca));
    QCOMPARE(lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 7.0);
    QVERIFY(products->Active());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// The search band over the receipts, purchase invoices and supplier orders: the supplier by his code
// (any case) or a product by its reference or the start of its designation keeps that supplier's or that
// product's documents, still by number; the edit emptied lists them all again. A code nobody has is
// refused in French and changes nothing.
void TestPurchaseLists::listSearched_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("edit"); // the band's edit typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("told");
    QTest::newRow("receipts of a supplier by his code") << "Bon d'entrée"
                                                        << "TBE"
                                                        << "ePRINCIPAL"
                                                        << "fr0090" << QList<int>{9003} << QString();
    QTest::newRow("receipts holding a product by its reference")
        << "Bon d'entrée"
        << "TBE"
        << "eREF"
        << "ORANGINA" << QList<int>{9003} << QString();
    QTest::newRow("purchase invoices holding a product by its designation")
        << "Facture d'achat"
        << "TFactureAchatF"
        << "eD"
        << "Orang" << QList<int>{9003} << QString();
    QTest::newRow("supplier orders of a supplier by his code")
        << "Bon de commande"
        << "TBCFF"
        << "ePRINCIPAL"
        << "FR0001" << QList<int>{9001, 9002} << QString();
    QTest::newRow("supplier orders holding a product") << "Bon de commande"
                                                       << "TBCFF"
                                                       << "eREF"
                                                       << "ORANGINA" << QList<int>{9003} << QString();
    QTest::newRow("supplier returns holding a product by its reference")
        << "Retours fournisseurs"
        << "TretoursF"
        << "eREF"
        << "ORANGINA" << QList<int>{9003} << QString();
    QTest::newRow("supplier credit notes holding a product by its designation")
        << "Avoirs fournisseurs"
        << "TAvoirsFF"
        << "eD"
        << "Orang" << QList<int>{9003} << QString();
    QTest::newRow("supplier credit notes of a supplier by his code")
        << "Avoirs fournisseurs"
        << "TAvoirsFF"
        << "ePRINCIPAL"
        << "fr0090" << QList<int>{9003} << QString();
    QTest::newRow("a supplier's code nobody has")
        << "Bon de commande"
        << "TBCFF"
        << "ePRINCIPAL"
        << "XX9999" << QList<int>{9001, 9002, 9003} << "Fournisseur introuvable";
}

void TestPurchaseLists::listSearched()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, told);
    TDocumentEditor *w = nullptr;
    TDataSet *list = nullptr;
    TListCriteria *criteria = nullptr;
    if (windowClass == QLatin1String("TBCFF")) {
        auto *order = PurchaseSteps::Open<TBCFF>(button, windowClass);
        QVERIFY(order);
        w = order;
        list = order->Data->BC;
        criteria = order->Criteres;
    } else if (windowClass == QLatin1String("TretoursF") || windowClass == QLatin1String("TAvoirsFF")) {
        auto *rf = PurchaseSteps::Open<TRFF>(button, windowClass);
        QVERIFY(rf);
        w = rf;
        list = rf->Data->RF;
        criteria = rf->Criteres;
    } else {
        auto *receipt = PurchaseSteps::Open<TBE>(button, windowClass);
        QVERIFY(receipt);
        w = receipt;
        list = receipt->Data->BE;
        criteria = receipt->Criteres;
    }
    if (w->Pages->currentIndex() != 0) {
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    }
    QVERIFY(criteria);
    QTRY_COMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002, 9003}));
    auto *e = criteria->findChild<QLineEdit *>(edit);
    QVERIFY2(e && e->isVisible(), qPrintable(edit));
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(e, typed));
    if (told.isEmpty()) {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    } else {
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Shown().contains(told), qPrintable(Shown()));
    }
    QTRY_COMPARE(EntrySteps::LastNumbers(list, 3), numbers);
    QCOMPARE(list->RecNo(), list->RecordCount());
    // every document again
    QVERIFY(PurchaseSteps::Retype(e, QString()));
    QTRY_COMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002, 9003}));
    QVERIFY2(Operator::Messages().size() <= 1, qPrintable(Shown()));
}

OPERATOR_TEST_MAIN(TestPurchaseLists)
#include "tst_purchase_lists.moc"
