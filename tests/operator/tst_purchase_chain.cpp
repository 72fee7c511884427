#include "core/mainwindow/TMF.h"
#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoExDBEdit.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/SimpleDataSet.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/ReliquatsBCF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <QApplication>

// The purchasing day as the back office runs it, by keys and clicks through the main window:
// a supplier order typed line by line, the goods received from it, a lot-managed product
// received over a new lot, the supplier's invoice taken from the receipt, and its payment.
// The folder is read back after each step.
class TestPurchaseChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void supplierOrderTypedByKeys();
    void receiptTakenFromTheOrder();
    void lotManagedProductReceivedOverANewLot();
    void invoiceTakenFromTheReceipt();
    void invoicePaid();
    void receiptFoundByTheListAndItsNumber();

private:
    static constexpr int Supplier = 2001; // "Brasserie du Rhône"
    // Stock, average cost and last purchase price of a product.
    struct Costs {
        double Stock = 0, Cmup = 0, PrixRef = 0;
    };
    static Costs costs(int Product);
    static double supplierDebt();

    Costs m_beer, m_coke, m_orangina;
    double m_debt = 0;
    int m_order = 0, m_receipt = 0, m_invoice = 0;
    double m_invoiceTTC = 0;
};

namespace
{
// A click on the first row of a grid, in the column showing Field.
void clickFirstRow(TProGrid *Grid, const QString &Field)
{
    const int c = qMax(0, Grid->ColumnIndex(Field));
    Operator::Click(Grid->viewport(), QPoint(Grid->ColumnLeft(c) + 6, Grid->PaintedTitleHeight() + 4));
    Operator::Settle(50);
}

// The choices of Box its box cuts: wider than the text field beside the arrow.
QStringList cutChoices(QComboBox *Box)
{
    QStyleOptionComboBox o;
    o.initFrom(Box);
    o.editable = Box->isEditable();
    const int room =
        Box->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, Box).width();
    QStringList cut;
    for (int i = 0; i < Box->count(); ++i)
        if (Box->fontMetrics().horizontalAdvance(Box->itemText(i)) > room)
            cut << Box->itemText(i);
    return cut;
}

QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}
} // namespace

TestPurchaseChain::Costs TestPurchaseChain::costs(int Product)
{
    const QList<QVariantList> r = Operator::Rows(
        QStringLiteral(
            "SELECT COALESCE(STOCK, 0), COALESCE(CMUP, 0), COALESCE(PRIX_REF, 0) FROM PRODUITS WHERE CODE=%1")
            .arg(Product));
    if (r.isEmpty())
        return {};
    return {r[0][0].toDouble(), r[0][1].toDouble(), r[0][2].toDouble()};
}

double TestPurchaseChain::supplierDebt()
{
    return -Operator::Value(
                QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=%1").arg(Supplier))
                .toDouble();
}

void TestPurchaseChain::initTestCase()
{
    QVERIFY(Operator::SignIn());
    // The closed password dialog leaves no window active under the offscreen platform; the
    // operator's keys go to the main window, as on a desktop.
    QApplication::setActiveWindow(Operator::MainWindow());
    QVERIFY(QApplication::activeWindow());
    // The demo sells its Orangina by lots from now on (what the product card's "Lots" tab sets).
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET LOT=1 WHERE CODE=5")));
    m_beer = costs(6);
    m_coke = costs(4);
    m_orangina = costs(5);
    m_debt = supplierDebt();
}

// "Documents d'achat" → "Bon de commande": a new order, its supplier, two lines typed by keys.
void TestPurchaseChain::supplierOrderTypedByKeys()
{
    auto *w = PurchaseSteps::Open<TBCFF>(QStringLiteral("Bon de commande"), QStringLiteral("TBCFF"));
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    QVERIFY2(w->FP->hasFocus(),
             qPrintable(Operator::Focus()
                            ? Operator::Focus()->objectName() + QLatin1Char(' ') +
                                  QString::fromLatin1(Operator::Focus()->metaObject()->className())
                            : QStringLiteral("none")));
    Operator::Key(Qt::Key_Return); // the number as proposed, on to the date
    QVERIFY(PurchaseSteps::ChooseSupplier(w->Fournisseur));
    QCOMPARE(w->Fournisseur->currentData().toInt(), int(Supplier));
    Operator::Key(Qt::Key_F4); // "Nouvelle ligne (F4)"
    PurchaseSteps::TypeLine(w->rxRef, QStringLiteral("BIERE25"), QStringLiteral("24"),
                            QStringLiteral("1,10"));
    PurchaseSteps::TypeLine(w->rxRef, QStringLiteral("COCA33"), QStringLiteral("12"), QStringLiteral("0,60"));
    QCOMPARE(messages(), QString());

    m_order = Operator::Value(QStringLiteral("SELECT MAX(CODE) FROM BCF WHERE FOURNISSEUR=%1").arg(Supplier))
                  .toInt();
    QVERIFY(m_order != 0);
    const QList<QVariantList> lines =
        Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE, PUHT, COALESCE(MOVEMENT, 0) FROM DETAILSBCF "
                                      "WHERE BC=%1 AND PRODUIT<>2147483647 ORDER BY NAUTO")
                           .arg(m_order));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toInt(), 6);
    QCOMPARE(lines[0][1].toDouble(), 24.0);
    QCOMPARE(lines[0][2].toDouble(), 1.10);
    QCOMPARE(lines[1][0].toInt(), 4);
    QCOMPARE(lines[1][1].toDouble(), 12.0);
    QCOMPARE(lines[1][2].toDouble(), 0.60);
    QCOMPARE(lines[0][3].toDouble(), 0.0);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COALESCE(CANCELED, 0) FROM BCF WHERE CODE=%1").arg(m_order))
            .toInt(),
        0);
    // an order moves no stock
    QCOMPARE(costs(6).Stock, m_beer.Stock);
}

// "Bon d'entrée": the order's lines taken through the "Commandes" picker, the quantities
// typed in its "Quantité" column, then "Ajouter".
void TestPurchaseChain::receiptTakenFromTheOrder()
{
    QVERIFY(m_order != 0);
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    // received on a delivery note: the supplier's invoice follows
    if (w->eDette->isChecked())
        Operator::Click(w->eDette);
    QVERIFY(!w->eDette->isChecked());
    // the supplier's delivery note number, under his name
    QVERIFY(Operator::FocusOn(w->NFactLiv));
    Operator::Type(QStringLiteral("BL-7781"));
    Operator::Shot(QStringLiteral("receipt_header"));

    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Commandes")));
    QVERIFY(w->BCF);
    TReliquatsBCF *picker = w->BCF;
    // the only open order of the supplier, its lines shown
    QCOMPARE(picker->Documents->RecordCount(), 1);
    QCOMPARE(picker->Documents->FieldByName(QStringLiteral("CODE"))->AsInteger(), m_order);
    QCOMPARE(picker->Details->RecordCount(), 2);
    // the quantities typed in the line grid, one line after the other
    clickFirstRow(picker->GDetails, QStringLiteral("REF"));
    QVERIFY2(picker->LivEdit->hasFocus(), "the \"Quantité\" column of the picker cannot be typed into");
    Operator::Type(QStringLiteral("24"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(picker->LivEdit->hasFocus());
    Operator::Type(QStringLiteral("12"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(w->AddBtn->isEnabled());
    QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());

    m_receipt = Operator::Value(
                    QStringLiteral("SELECT MAX(CODE) FROM BE WHERE CMP=0 AND FOURNISSEUR=%1").arg(Supplier))
                    .toInt();
    QVERIFY(m_receipt != 0);
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral(
            "SELECT PRODUIT, QTE, PUHT, NBC, BC FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647 "
            "ORDER BY NAUTO")
            .arg(m_receipt));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT LIVFACT FROM BE WHERE CODE=%1").arg(m_receipt)).toString(),
        QStringLiteral("BL-7781"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toInt(), 6);
    QCOMPARE(lines[0][1].toDouble(), 24.0);
    QCOMPARE(lines[0][2].toDouble(), 1.10);
    QCOMPARE(lines[0][3].toInt(), m_order);
    QCOMPARE(lines[1][0].toInt(), 4);
    QCOMPARE(lines[1][1].toDouble(), 12.0);
    // the order's lines delivered, the order closed and no longer offered
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT SUM(MOVEMENT) FROM DETAILSBCF WHERE BC=%1 AND PRODUIT<>2147483647")
                     .arg(m_order))
                 .toDouble(),
             36.0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=%1").arg(m_order)).toInt(),
             2);
    QVERIFY(w->BCF->Documents->IsEmpty());
    // stock, average cost and last purchase price of what came in
    const Costs beer = costs(6), coke = costs(4);
    QCOMPARE(beer.Stock, m_beer.Stock + 24);
    QCOMPARE(coke.Stock, m_coke.Stock + 12);
    QVERIFY2(qAbs(beer.Cmup - (m_beer.Stock * m_beer.Cmup + 24 * 1.10) / (m_beer.Stock + 24)) < 0.001,
             qPrintable(QString::number(beer.Cmup)));
    QCOMPARE(beer.PrixRef, 1.10);
    QCOMPARE(coke.PrixRef, 0.60);
    // a delivery note adds nothing to what is owed to the supplier
    QCOMPARE(supplierDebt(), m_debt);
}

// On the same receipt: Orangina, managed by lots, typed on the new-line row; the lot assistant
// opens on the quantity, a new lot is typed in its grid with its quantity, "Affecter" brings it
// back and the price confirms the line.
void TestPurchaseChain::lotManagedProductReceivedOverANewLot()
{
    QVERIFY(m_receipt != 0);
    Operator::ClearMessages();
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Détails du bon")));
    Operator::Key(Qt::Key_F4);
    QVERIFY2(w->rxREF->hasFocus(),
             qPrintable(Operator::Focus()
                            ? Operator::Focus()->objectName() + QLatin1Char(' ') +
                                  QString::fromLatin1(Operator::Focus()->metaObject()->className())
                            : QStringLiteral("none")));
    Operator::Type(QStringLiteral("ORANGINA"));
    Operator::Key(Qt::Key_Return); // on to the quantity: the assistant opens
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TFCumulLots")), qPrintable(Operator::ActiveClass()));
    auto *lots = Operator::Active<TFCumulLots>();
    QVERIFY(lots);
    QCOMPARE(lots->Data->_Produit, 5);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    QVERIFY2(lots->eNUMERO->hasFocus(), "a new lot's number cannot be typed in the assistant");
    Operator::Type(QStringLiteral("OR-2024-07"));
    Operator::Key(Qt::Key_Return);
    // The new lot's nature next, in its list: kept as proposed.
    QVERIFY2(lots->eNature->hasFocus(), qPrintable(Operator::FocusName()));
    QVERIFY(lots->eNature->findText(QStringLiteral("Production et revente en état")) >= 0);
    QCOMPARE(cutChoices(lots->eNature), QStringList());
    Operator::Key(Qt::Key_Return);
    QVERIFY(lots->eQX->hasFocus());
    Operator::Type(QStringLiteral("6"));
    Operator::Key(Qt::Key_Return); // the lot written, a blank row opened under it
    QCOMPARE(messages(), QString());
    Operator::Shot(QStringLiteral("lot_assistant"));
    const int lot =
        Operator::Value(QStringLiteral("SELECT LOT FROM LOTS WHERE PRODUIT=5 AND NUMERO='OR-2024-07'"))
            .toInt();
    QVERIFY2(lot != 0, "the new lot is not written");
    QVERIFY(Operator::ClickButton(QStringLiteral("Affecter")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBE")));
    Operator::Settle(100);
    QCOMPARE(Operator::Active<TBE>(), w);
    QCOMPARE(w->QteEdit->text(), QStringLiteral("6"));
    QVERIFY(w->PUEdit->hasFocus());
    Operator::Type(QStringLiteral("0,45"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(messages(), QString());

    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral("SELECT LOT, QTE, PUHT FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=5").arg(m_receipt));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toInt(), lot);
    QCOMPARE(lines[0][1].toDouble(), 6.0);
    QCOMPARE(lines[0][2].toDouble(), 0.45);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT STOCK FROM LOTS WHERE PRODUIT=5 AND LOT=%1").arg(lot))
                 .toDouble(),
             6.0);
    QCOMPARE(costs(5).Stock, m_orangina.Stock + 6);
    QCOMPARE(costs(5).PrixRef, 0.45);
}

// "Facture d'achat": the receipt's lines taken through the "Entrées" picker.
void TestPurchaseChain::invoiceTakenFromTheReceipt()
{
    QVERIFY(m_receipt != 0);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Facture d'achat")));
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TFactureAchatF")), qPrintable(Operator::ActiveClass()));
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    QVERIFY(w->eCODE->hasFocus());
    Operator::Key(Qt::Key_Return);
    QVERIFY(PurchaseSteps::ChooseSupplier(w->TiersCode));
    QCOMPARE(w->TiersCode->currentData().toInt(), int(Supplier));
    QVERIFY(Operator::FocusOn(w->NFactLiv)); // "Facture n°": the supplier's own number
    Operator::Type(QStringLiteral("FA-118"));
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Entrées")));
    QVERIFY(w->CF);
    TConvertFCF *picker = w->CF;
    QCOMPARE(picker->Documents->RecordCount(), 1);
    QCOMPARE(picker->Documents->FieldByName(QStringLiteral("CODE"))->AsInteger(), m_receipt);
    QCOMPARE(picker->Documents->FieldByName(QStringLiteral("LIVFACT"))->AsString(),
             QStringLiteral("BL-7781"));
    QCOMPARE(picker->Details->RecordCount(), 3);
    clickFirstRow(picker->GDetails, QStringLiteral("REF"));
    QVERIFY2(picker->LivEdit->hasFocus(), "the \"Quantité\" column of the picker cannot be typed into");
    // every line of the receipt, as many as were received
    for (int i = 0; i < 3; ++i) {
        Operator::Type(picker->Details->FieldByName(QStringLiteral("QTE"))->AsString());
        Operator::Key(Qt::Key_Return);
    }
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());

    m_invoice = Operator::Value(
                    QStringLiteral("SELECT MAX(CODE) FROM BE WHERE CMP=4 AND FOURNISSEUR=%1").arg(Supplier))
                    .toInt();
    QVERIFY(m_invoice != 0);
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral(
            "SELECT PRODUIT, QTE, PUHT, DOCUMENT, LINE FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647 "
            "ORDER BY NAUTO")
            .arg(m_invoice));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT LIVFACT FROM BE WHERE CODE=%1").arg(m_invoice)).toString(),
        QStringLiteral("FA-118"));
    QCOMPARE(lines.size(), 3);
    for (const QVariantList &l : lines)
        QCOMPARE(l[3].toInt(), m_receipt);
    QCOMPARE(lines[0][0].toInt(), 6);
    QCOMPARE(lines[0][1].toDouble(), 24.0);
    // the receipt's lines are wholly invoiced and no longer offered
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647 "
                                       "AND QTE*MQX>COALESCE(MOUVEMENT, 0)")
                            .arg(m_receipt))
            .toInt(),
        0);
    QVERIFY(w->CF->Documents->IsEmpty());
    // an invoice moves no stock again
    QCOMPARE(costs(6).Stock, m_beer.Stock + 24);
    m_invoiceTTC =
        Operator::Value(QStringLiteral("SELECT COALESCE(MHT, 0) + COALESCE(MTVA, 0) + COALESCE(TIMBRE, 0) + "
                                       "COALESCE(TIC, 0) - COALESCE(REMISE, 0) FROM BE WHERE CODE=%1")
                            .arg(m_invoice))
            .toDouble();
    QVERIFY(m_invoiceTTC > 0);
    // what is owed to the supplier grows by the invoice
    QVERIFY2(qAbs(supplierDebt() - (m_debt + m_invoiceTTC)) < 0.01,
             qPrintable(QString::number(supplierDebt())));
}

// "Règlements": no payment yet, the program offers one; "Règlements fournisseur" opens with the
// invoice's amount, "Valider" allocates it to the invoice.
void TestPurchaseChain::invoicePaid()
{
    QVERIFY(m_invoice != 0);
    Operator::ClearMessages();
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    Operator::Answer(QStringLiteral("aucun règlement associé à cette facture"), 6);
    // the tab itself stays refused while the invoice has no payment: the question opens one
    Operator::ShowTab(w->PageDesBE, QStringLiteral("Règlements"));
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TMvtFournisseur")), qPrintable(Operator::ActiveClass()));
    Operator::Answer(QStringLiteral("Vous n'avez pas inséré les détails"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(200);
    QVERIFY2(!Operator::Messages().join(QLatin1Char(' ')).contains(QStringLiteral("épuisé")),
             qPrintable(messages()));

    const QList<QVariantList> paid =
        Operator::Rows(QStringLiteral("SELECT R.MONTANT, D.DOCUMENT, D.MONTANT FROM REGLEMENT_F R JOIN "
                                      "DETAILS_F D ON D.REGLEMENT=R.CODE "
                                      "WHERE R.TIERS=%1 AND D.NUMERO=%2")
                           .arg(Supplier)
                           .arg(m_invoice));
    QCOMPARE(paid.size(), 1);
    QVERIFY(qAbs(paid[0][0].toDouble() - m_invoiceTTC) < 0.01);
    QCOMPARE(paid[0][1].toInt(), 4);
    QVERIFY(qAbs(paid[0][2].toDouble() - m_invoiceTTC) < 0.01);
    // the supplier is owed what he was owed before the day
    QVERIFY2(qAbs(supplierDebt() - m_debt) < 0.01, qPrintable(QString::number(supplierDebt())));
}

// The receipts' list and a receipt, as the operator finds them again: the navigator's search
// shows the list, a double click opens the receipt it stands on, and a number typed in the
// number edit goes to its receipt, or tells that none has it.
void TestPurchaseChain::receiptFoundByTheListAndItsNumber()
{
    QVERIFY(m_receipt != 0);
    auto *w = PurchaseSteps::Open<TBE>(QStringLiteral("Bon d'entrée"), QStringLiteral("TBE"));
    QVERIFY(w);
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    Operator::DoubleClick(w->GC->viewport(),
                          QPoint(w->GC->ColumnLeft(1) + 6, w->GC->PaintedTitleHeight() + 4));
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }));
    QCOMPARE(messages(), QString());

    const QString number =
        Operator::Value(QStringLiteral("SELECT NUMERO FROM BE WHERE CODE=%1").arg(m_receipt)).toString();
    const auto typeNumber = [w](const QString &Number) {
        QVERIFY(Operator::FocusOn(w->eCODE));
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Type(Number);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
    };
    typeNumber(QStringLiteral("999"));
    QCOMPARE(messages(), QStringLiteral("Entrée introuvable."));
    Operator::ClearMessages();
    typeNumber(number);
    QCOMPARE(messages(), QString());
    QCOMPARE(w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger(), m_receipt);
    QCOMPARE(w->eCODE->text(), number);
}

OPERATOR_TEST_MAIN(TestPurchaseChain)
#include "tst_purchase_chain.moc"
