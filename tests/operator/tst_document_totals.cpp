#include "tests/support/Operator.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "sales/documents/SalesDocumentData.h"
#include "sales/documents/SalesEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <cmath>

// Prices sold including tax, on the delivery note and the invoice as the operator types them:
// n units of a price including tax cost exactly n times that price, on the line, in the
// document's totals on screen and in the folder, whether the price is the one the editor
// proposes (shown excluding tax), typed including tax, or applied from the tariff list (F3,
// "Appliquer ce prix") including tax.
class TestDocumentTotals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void priceIncludingTax_data();
    void priceIncludingTax();
};

namespace
{

const int Customer = 1001; // CL0001

// How the price of the line comes: the editor's proposal (shown excluding tax), typed including
// tax, or applied from the tariff list including tax.
enum Entry { Proposed, Typed, Applied };

// Half up to the cent, as the folder rounds (the value taken to four decimals first).
double Cents(double Value)
{
    const double fourth = std::round(Value * 10000) / 10000;
    return std::floor(fourth * 100 + 0.5) / 100;
}

QString French(double Value)
{
    return QLocale(QLocale::French).toString(Value, 'f', 2);
}

bool MainWindowActive()
{
    if (!QApplication::activeWindow() && !QApplication::activeModalWidget()) {
        QApplication::setActiveWindow(Operator::MainWindow());
        Operator::Settle(50);
    }
    return QApplication::activeWindow() == Operator::MainWindow();
}

// Picks Item in the menu a ribbon button dropped down.
bool PickMenuItem(const QString &Item)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == Item && a->isEnabled()) {
            menu->setActiveAction(a);
            Operator::Click(menu, menu->actionGeometry(a).center());
            Operator::Settle(50);
            return true;
        }
    menu->close();
    return false;
}

} // namespace

void TestDocumentTotals::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(MainWindowActive());
    // Coca-Cola (3,80 at 10 %) is the demo's; the two other rates get products of their own.
    for (const auto &[code, ref, vat, price] :
         {std::tuple{901, "SIROP", 20.0, 1.90}, std::tuple{902, "PAIN", 5.5, 0.35}}) {
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (%1, '%2', "
                           "'Essai %2', 0, %3)")
                .arg(code)
                .arg(QLatin1String(ref))
                .arg(vat)));
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES "
                                          "(%1, 1, 0, %2)")
                               .arg(code)
                               .arg(price)));
    }
}

void TestDocumentTotals::priceIncludingTax_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<int>("entry"); // Proposed, Typed or Applied
    QTest::addColumn<QString>("ref");
    QTest::addColumn<double>("price"); // including tax
    QTest::addColumn<double>("vat");
    QTest::addColumn<int>("quantity");
    for (const bool invoice : {false, true})
        for (const int entry : {Proposed, Typed, Applied}) {
            const char *document = invoice ? "invoice" : "note";
            const char *how = entry == Proposed ? "proposed"
                              : entry == Typed  ? "typed with tax"
                                                : "tariff list";
            QTest::addRow("%s, %s, 3,80 x 2 at 10 %%", document, how)
                << invoice << entry << QStringLiteral("COCA33") << 3.80 << 10.0 << 2;
            QTest::addRow("%s, %s, 1,90 x 3 at 20 %%", document, how)
                << invoice << entry << QStringLiteral("SIROP") << 1.90 << 20.0 << 3;
            QTest::addRow("%s, %s, 0,35 x 7 at 5,5 %%", document, how)
                << invoice << entry << QStringLiteral("PAIN") << 0.35 << 5.5 << 7;
        }
}

void TestDocumentTotals::priceIncludingTax()
{
    QFETCH(bool, invoice);
    QFETCH(int, entry);
    const bool typedWithTax = entry != Proposed;
    QFETCH(QString, ref);
    QFETCH(double, price);
    QFETCH(double, vat);
    QFETCH(int, quantity);
    Operator::ClearMessages();
    QVERIFY(MainWindowActive());
    const QString windowClass = invoice ? QStringLiteral("TFactureF") : QStringLiteral("TBLF");
    if (Operator::ActiveClass() != windowClass) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"),
                                 invoice ? QStringLiteral("Factures") : QStringLiteral("Bon de livraison")));
        // With a note on screen "Factures" offers its menu.
        Operator::Settle(100);
        if (QApplication::activePopupWidget())
            QVERIFY(PickMenuItem(QStringLiteral("Facturation")));
        QVERIFY(Operator::WaitForWindow(windowClass));
    }
    auto *editor = Operator::Active<TSalesEditor>();
    QVERIFY(editor);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(MainWindowActive());
    QVERIFY(Operator::FocusOn(editor->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("CL0001"));
    Operator::Settle(50);
    QCOMPARE(editor->CustomerName->text(), QStringLiteral("Agence Immobilière Bellecour"));
    if (editor->TTCHT->isChecked() != typedWithTax)
        Operator::Click(editor->TTCHT);
    QCOMPARE(editor->TTCHT->isChecked(), typedWithTax);
    // The invoice's box says how prices are typed now.
    if (invoice)
        QCOMPARE(editor->TTCHT->text(), typedWithTax ? QStringLiteral("Saisie des prix : TTC")
                                                     : QStringLiteral("Saisie des prix : HT"));

    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(editor->rxRef));
    const QLocale fr(QLocale::French);
    if (entry == Applied) {
        // The reference typed, the list of its prices (F3), the tariff applied as shown
        // including tax; then the quantity.
        Operator::Type(ref);
        // F3 unless the list of prices is still the page shown since the last line.
        if (!Operator::Button(QStringLiteral("Appliquer ce prix"), editor->VueProduit)) {
            Operator::Key(Qt::Key_F3);
            Operator::Settle(100);
        }
        // The list drops down in a window of its own under the entry row.
        QVERIFY(Operator::ClickButton(QStringLiteral("Appliquer ce prix"), editor->VueProduit));
        Operator::Settle(50);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(editor->PUEdit));
        QCOMPARE(editor->PUEdit->text(), French(price));
        QVERIFY(Operator::FocusOn(editor->QteEdit));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::number(quantity));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(editor->PUEdit));
        QCOMPARE(editor->PUEdit->text(), French(price));
    } else {
        Operator::Enter(ref);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(editor->QteEdit));
        Operator::Enter(QString::number(quantity));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(editor->PUEdit));
    }
    // The proposal, in the unit the entry shows, with the French decimal comma.
    if (entry == Typed) {
        QCOMPARE(editor->PUEdit->text(), French(price));
        // Typed again as the operator writes it.
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(fr.toString(price, 'g', 6));
    } else if (entry == Proposed) {
        QVERIFY2(editor->PUEdit->text().startsWith(French(price / (1 + vat / 100)).chopped(1)),
                 qPrintable(editor->PUEdit->text()));
        QVERIFY(editor->PUEdit->text().contains(QLatin1Char(',')));
    }
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY(MainWindowActive());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));

    const double ttc = Cents(price * quantity);
    const double ht = Cents(price * quantity / (1 + vat / 100));
    // The line as the window shows it.
    TqoDataSet *lines = editor->Frame()->Lines;
    const int product =
        Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='%1'").arg(ref)).toInt();
    QVERIFY(lines->Locate(QStringLiteral("PRODUIT"), product));
    QCOMPARE(lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), double(quantity));
    QCOMPARE(lines->FieldByName(QStringLiteral("MTTC"))->AsFloat(), ttc);
    QCOMPARE(lines->FieldByName(QStringLiteral("MHT"))->AsFloat(), ht);
    // The document's totals on screen: the line including tax, and its net amount.
    QCOMPARE(editor->TotalTTC->text(), French(ttc));
    QCOMPARE(editor->TotalHT->text(), French(ht));
    QCOMPARE(editor->TotalTVA->text(), French(Cents(ttc - ht)));
    // And in the folder.
    const QVariant code = editor->Frame()->DocumentKey();
    const QList<QVariantList> totals =
        Operator::Rows(QStringLiteral("SELECT MHT, TVA, MHT + TVA + TIC - REMISE FROM BL WHERE CODE=%1")
                           .arg(code.toLongLong()));
    QCOMPARE(totals.size(), 1);
    QCOMPARE(Cents(totals.first().at(0).toDouble()), ht);
    QCOMPARE(Cents(totals.first().at(1).toDouble()), Cents(ttc - ht));
    QCOMPARE(Cents(totals.first().at(2).toDouble()), ttc);
}

OPERATOR_TEST_MAIN(TestDocumentTotals)
#include "tst_document_totals.moc"
