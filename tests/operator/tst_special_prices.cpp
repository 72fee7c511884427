// A customer's special prices, typed on his card, proposed on his new documents once
// "Activer les tarifs spéciaux" is ticked; and the card's loading option kept.
#include "tests/operator/SalesSteps.h"
#include "tests/support/Operator.h"

#include "components/GMButtons.h"
#include "components/ProGrid.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

class TestSpecialPrices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void specialPriceTypedOnTheCard();
    void priceProposedOnANewNote_data();
    void priceProposedOnANewNote();
    void specialPriceHeld_data();
    void specialPriceHeld();

private:
    QWidget *m_card = nullptr;
};

namespace
{
const int Customer = 1002; // CL0002 "Cabinet Dr Lefèvre"

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

// The check box named Name on the card's page Page, ticked (or not) by a click.
void SetTick(QWidget *Card, const QString &Page, const QString &Name, bool On)
{
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("LaPage"), Card), Page));
    auto *box = Operator::Child<TGMCheckBox>(Name, Card);
    QVERIFY2(box && box->isVisible() && box->isEnabled(), qPrintable(Name));
    if (box->Checked() != On)
        Operator::Click(box);
    QCOMPARE(box->Checked(), On);
}
} // namespace

void TestSpecialPrices::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COALESCE(GRILLE, 0) FROM CLIENTS WHERE CODE=%1").arg(Customer))
            .toInt(),
        0);
}

// "Clients": the customer found by his code, his card's "Tarification tiers": the special
// price of ORANGINA typed in the list of products, "Activer les tarifs spéciaux" and, on
// "Informations Tiers", "Ignorer le multiplicateur de quantité" ticked, "Valider".
void TestSpecialPrices::specialPriceTypedOnTheCard()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    m_card = Operator::ActiveWindow();
    auto *list = Operator::Child<TProGrid>(QStringLiteral("CltGrid"), m_card);
    QVERIFY(list);
    QVERIFY(Operator::ClickRow(list, QStringLiteral("PRINCIPAL"), QStringLiteral("CL0002"), 0, true));
    Operator::Settle(100);
    auto *pages = Operator::Child<QTabWidget>(QStringLiteral("LaPage"), m_card);
    QVERIFY2(pages && pages->isVisible(), "the card did not open");

    SetTick(m_card, QStringLiteral("Tarification tiers"), QStringLiteral("eGRILLE"), true);
    // The box on "Options de tarification", the prices on "Tarifs spéciaux".
    auto *tariffs = Operator::Child<QTabWidget>(QStringLiteral("TarifPages"), m_card);
    QVERIFY(tariffs);
    QCOMPARE(tariffs->tabText(0), QStringLiteral("Options de tarification"));
    QVERIFY(Operator::ShowTab(tariffs, QStringLiteral("Tarifs spéciaux")));
    auto *prices = Operator::Child<TProGrid>(QStringLiteral("PrixGrid"), m_card);
    QVERIFY(prices);
    QVERIFY(Operator::FocusOn(prices));
    auto *ref = Operator::Shown<QLineEdit>(QStringLiteral("PrixGrid_REF"), m_card);
    QVERIFY2(ref && ref->isVisible(), "no reference search over the prices");
    if (Operator::Focus() != ref)
        QVERIFY(Operator::FocusOn(ref));
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Enter(QStringLiteral("2,5"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT PRIXHT FROM PRIXCLIENTS WHERE CLIENT=%1 AND PRODUIT=5").arg(Customer))
                 .toDouble(),
             2.5);

    SetTick(m_card, QStringLiteral("Informations Tiers"), QStringLiteral("eTCHARGEMENT"), true);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QVariantList row =
        Operator::Rows(QStringLiteral("SELECT GRILLE, TCHARGEMENT FROM CLIENTS WHERE CODE=%1").arg(Customer))
            .value(0);
    QCOMPARE(row.value(0).toInt(), 1);
    QCOMPARE(row.value(1).toInt(), 1);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// A new delivery note of the customer: ORANGINA typed takes his special price (a net price:
// no tariff discount on top); a product without a special price keeps its tariff.
void TestSpecialPrices::priceProposedOnANewNote_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("puht");
    QTest::newRow("special price") << "ORANGINA" << 5 << 2.5;
    QTest::newRow("tariff") << "COCA33" << 4 << 3.4545;
}

void TestSpecialPrices::priceProposedOnANewNote()
{
    QFETCH(QString, ref);
    QFETCH(int, product);
    QFETCH(double, puht);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBLF")));
    QWidget *note = Operator::ActiveWindow();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_F10);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxClient"), note));
    Operator::Enter(QStringLiteral("CL0002"));
    Operator::Settle(50);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), Operator::Child<QWidget>(QStringLiteral("rxRef"), note));
    Operator::Enter(ref);
    Operator::Enter(QStringLiteral("2"));
    // The price is proposed; Enter takes it as it stands.
    if (Operator::Focus() == Operator::Child<QWidget>(QStringLiteral("PUEdit"), note))
        Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QVariantList line =
        Operator::Rows(
            QStringLiteral("SELECT D.PUHT, D.REMISE, D.QTE FROM DETAILBL D JOIN BL B ON B.CODE = D.BL "
                           "WHERE B.CLIENT=%1 AND D.PRODUIT=%2 ORDER BY B.CODE DESC")
                .arg(Customer)
                .arg(product))
            .value(0);
    QVERIFY2(!line.isEmpty(), "no line written");
    QCOMPARE(qRound64(line.value(0).toDouble() * 10000) / 10000.0, puht);
    QCOMPARE(line.value(1).toDouble(), 0.0);
    QCOMPARE(line.value(2).toDouble(), 2.0);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// The customer pays his special price as it is, on a note and on an invoice: Enter on the
// quantity writes the line at that price, and the price clicked into sends the operator back to
// the quantity, where what he types goes.
void TestSpecialPrices::specialPriceHeld_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF";
    QTest::newRow("invoice") << "Factures"
                             << "TFactureF";
}

void TestSpecialPrices::specialPriceHeld()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    SalesSteps::OpenSalesWindow(button, windowClass);
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Enter(QStringLiteral("ORANGINA"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Enter(QStringLiteral("3"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QVariant code = w->Frame()->DocumentKey();
    const QString line =
        QStringLiteral("SELECT PUHT, QTE FROM DETAILBL WHERE BL=%1 AND PRODUIT=5").arg(code.toString());
    QCOMPARE(Operator::Rows(line), (QList<QVariantList>{{2.5, 3.0}}));

    // On the line written, the price clicked into gives the keys back to the quantity.
    QVERIFY(w->Frame()->Lines->Locate(QStringLiteral("PRODUIT"), 5));
    Operator::Settle(50);
    QVERIFY(w->PUEdit->isVisible());
    Operator::Click(w->PUEdit);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("4"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(line), (QList<QVariantList>{{2.5, 4.0}}));

    // A click on the stored line's price cell in the grid holds the price the same way.
    TProGrid *grid = w->LineGrid;
    int row = 0;
    while (
        row < w->Frame()->Lines->RecordCount() &&
        w->Frame()->Lines->valueAt(row, w->Frame()->Lines->FieldByName(QStringLiteral("PRODUIT"))).toInt() !=
            5)
        ++row;
    Operator::Click(grid->viewport(),
                    Operator::CellPoint(grid, row, grid->ColumnIndex(QStringLiteral("PUHT"))));
    Operator::Settle(50);
    QVERIFY(Operator::Focus() != static_cast<QWidget *>(w->PUEdit));
    Operator::Type(QStringLiteral("9"));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(100);
    QCOMPARE(Operator::Rows(line).value(0).value(0).toDouble(), 2.5);
}

OPERATOR_TEST_MAIN(TestSpecialPrices)
#include "tst_special_prices.moc"
