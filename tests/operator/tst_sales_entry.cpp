#include "tests/operator/SalesSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/NoteLots.h"
#include "sales/returns/TRC.h"
#include "sales/returns/RL_Data.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QtTest>

// What the operator types on the lines of the sales documents and reads under them: the
// floating product window listing the products while a reference is typed, the depot a note
// is served from kept line after line, the totals of a note and an invoice with a discount,
// a stamp and a consumption tax ("Etabli par" naming the user), and a quantity no business
// has refused on every sales editor with nothing written.
class TestSalesEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void productWindowListsTheProducts();
    void depotKeptOnTheNextLines_data();
    void depotKeptOnTheNextLines();
    void footerShowsEveryAmount_data();
    void footerShowsEveryAmount();
    void quantityBeyondTheBoundRefused_data();
    void quantityBeyondTheBoundRefused();
    void scannedIntoTheReference_data();
    void scannedIntoTheReference();
};

namespace
{

constexpr int Depot = 3101;
constexpr int Taxed = 903; // sold with a consumption tax

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

double Num(const QString &Sql)
{
    return qRound64(Operator::Value(Sql).toDouble() * 10000) / 10000.0;
}

qint64 Current(TSalesEditor *W)
{
    return W->Frame()->DocumentKey().toLongLong();
}

QString Money(double Value)
{
    return QLocale().toString(Value, 'f', 2);
}

// The depot of Box picked from its list: the list dropped down by a click, the arrows to the
// depot and Enter.
void PickFromList(QComboBox *Box, int Code)
{
    Operator::Click(Box);
    Operator::Settle(100);
    QAbstractItemView *list = Box->view();
    QVERIFY2(list->isVisible(), "the list of depots did not drop down");
    const int row = Box->findData(Code);
    QVERIFY(row >= 0);
    for (int i = 0; i < Box->count() && list->currentIndex().row() != row; ++i)
        Operator::Key(list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    Operator::MainWindowActive();
}

} // namespace

void TestSalesEntry::initTestCase()
{
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) "
                                          "VALUES (%1, 3, 'DP0001', 'Dépôt Nord', 0)")
                               .arg(Depot)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC) "
                                          "VALUES (%1, 'TAXEE', 'Boisson taxée', 0, 20, 0.5, 1)")
                               .arg(Taxed)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (%1, 1, 1, 10)")
            .arg(Taxed)));
    // The company bears a stamp duty of 1 %, at least 5, on what is paid in cash.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TIMBRE = 1, MINTIMBRE = 5, MAXTIMBRE = 2500")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE MP SET TIMBRE = 1 WHERE CODE = 1")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

// A reference being typed drops the product window below the row: its list shows the products,
// the one found current, and the next key goes on into the reference.
void TestSalesEntry::productWindowListsTheProducts()
{
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    auto *note = Operator::Active<TBLF>();
    QVERIFY(note);
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(note->rxRef));
    Operator::Type(QStringLiteral("CO"));
    Operator::Settle(50);
    QVERIFY(note->VueProduit->isVisible());
    QVERIFY2(note->dbProd->isVisible(), "the product window shows no list");
    QVERIFY(note->dbProd->height() > 50);
    QCOMPARE(note->Frame()->Produits->FieldByName(QStringLiteral("REF"))->AsString(),
             QStringLiteral("COCA33"));
    Operator::Type(QStringLiteral("C"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(note->rxRef));
    QVERIFY(note->rxRef->text().startsWith(QStringLiteral("COC")));
    Operator::Key(Qt::Key_Escape);
    SalesSteps::AbandonNew();
}

// "Déstocker depuis" chosen once, by the mouse or by the keys, serves every line typed after it
// and stays shown.
void TestSalesEntry::depotKeptOnTheNextLines_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("picked from its list") << true;
    QTest::newRow("picked with the keys") << false;
}

void TestSalesEntry::depotKeptOnTheNextLines()
{
    QFETCH(bool, dropped);
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    auto *note = Operator::Active<TBLF>();
    QVERIFY(note);
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    QComboBox *depots = note->Lots->eLieu;
    if (dropped)
        PickFromList(depots, Depot);
    else
        SalesSteps::Choose(depots, Depot);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(depots->currentText(), QStringLiteral("Dépôt Nord"));
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("3"));
    QCOMPARE(depots->currentText(), QStringLiteral("Dépôt Nord"));
    SalesSteps::TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("1"), QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(depots->currentText(), QStringLiteral("Dépôt Nord"));
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, ORIGINE FROM DETAILBL WHERE BL=%1 AND PRODUIT<>2147483647 "
                                "ORDER BY NAUTO")
                     .arg(Current(note))),
             (QList<QVariantList>{{4, Depot}, {5, Depot}}));
}

// A discount spread by F8 (4,00 on 40,00), the consumption tax of the product and, on the
// invoice paid in cash, the stamp: each amount under the lines is the document's, the total with
// tax is the folder's, and "Etabli par" names the user who made it.
void TestSalesEntry::footerShowsEveryAmount_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<bool>("stamp");
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF" << false;
    QTest::newRow("invoice") << "Factures"
                             << "TFactureF" << true;
}

void TestSalesEntry::footerShowsEveryAmount()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(bool, stamp);
    SalesSteps::OpenSalesWindow(button, windowClass);
    auto *w = SalesSteps::Editor();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    // Paid in cash, which bears the stamp duty on invoices.
    SalesSteps::Choose(w->findChild<QComboBox *>(QStringLiteral("ModePaiement")), 1);
    SalesSteps::TypeLine(QStringLiteral("TAXEE"), QStringLiteral("4"), QStringLiteral("10"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 code = Current(w);
    QVERIFY(code);

    Operator::OnDialog([](QWidget *d) {
        auto *edit = d->findChild<QWidget *>(QStringLiteral("eCalc"));
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(QStringLiteral("4"));
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_F8);
    Operator::Settle(100);
    Operator::MainWindowActive();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    auto column = [code](const char *Name) {
        return Num(QStringLiteral("SELECT %1 FROM BL WHERE CODE=%2").arg(QLatin1String(Name)).arg(code));
    };
    QCOMPARE(column("REMISE"), 4.0);
    QCOMPARE(column("TIC"), 2.0);
    QCOMPARE(column("TIMBRE") > 0, stamp);
    QList<std::pair<const char *, const char *>> shown = {{"TotalHT", "MHT"},          {"TotalTVA", "TVA"},
                                                          {"TotalRemise", "REMISE"},   {"TotalTIC", "TIC"},
                                                          {"TotalDebours", "DEBOURS"}, {"TotalTTC", "TTC"}};
    if (stamp)
        shown.append(std::pair<const char *, const char *>{"TotalTimbre", "TIMBRE"});
    for (const auto &[label, name] : shown) {
        auto *l = w->findChild<QLabel *>(QLatin1String(label));
        QVERIFY2(l && l->isVisible(), label);
        QCOMPARE(l->text(), Money(column(name)));
    }
    // The discount's own button spreads one as F8 does.
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("TotalRemiseButton")));
    QVERIFY(w->EtabliPar && w->EtabliPar->isVisible());
    QCOMPARE(w->EtabliPar->text(),
             Operator::Value(
                 QStringLiteral("SELECT C.COMMERCIAL FROM BL B JOIN COMMERCIAUX C ON C.CODE=B.COMMERCIAL "
                                "WHERE B.CODE=%1")
                     .arg(code))
                 .toString());
    QVERIFY(!w->EtabliPar->text().isEmpty());
    Operator::Shot(QStringLiteral("footer_") + windowClass);
}

// 1 000 000 000 typed as the quantity of a line: every sales editor refuses it in French, the
// operator stays on the quantity and no line is written.
void TestSalesEntry::quantityBeyondTheBoundRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF";
    QTest::newRow("invoice") << "Factures"
                             << "TFactureF";
    QTest::newRow("order") << "Bon de commande"
                           << "TBCCF";
    QTest::newRow("quote") << "Devis et Proformas"
                           << "TFDevis";
    QTest::newRow("return") << "Retours clients"
                            << "TRLF";
    QTest::newRow("credit note") << "Avoirs clients"
                                 << "TAvoirsF";
}

void TestSalesEntry::quantityBeyondTheBoundRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    SalesSteps::OpenSalesWindow(button, windowClass);
    Operator::Settle(100);
    const QString refusal =
        QStringLiteral("Quantité trop élevée : une ligne ne peut dépasser 1 000 000 unités.");
    if (auto *w = SalesSteps::Editor()) {
        SalesSteps::BeginDocument(QStringLiteral("CL0002"));
        SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("1000000000"), QStringLiteral("3"));
        QCOMPARE(Operator::Messages(), QStringList{refusal});
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
        const TSalesDocumentKind &k = w->Frame()->Kind;
        const QVariant key = w->Frame()->DocumentKey();
        if (!key.isNull())
            QCOMPARE(Operator::Value(
                         QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3 AND PRODUIT<>2147483647")
                             .arg(QLatin1String(k.LinesTable), QLatin1String(k.LineDocument), key.toString()))
                         .toInt(),
                     0);
        Operator::Key(Qt::Key_Escape);
        SalesSteps::AbandonNew();
        return;
    }
    auto *r = Operator::Active<TRC>();
    QVERIFY(r);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(r->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("CL0002"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Operator::FocusOn(r->rxRef));
    Operator::Enter(QStringLiteral("COCA33"));
    Operator::Enter(QStringLiteral("1000000000"));
    Operator::Enter(QStringLiteral("3"));
    Operator::Enter(QStringLiteral("1"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{refusal});
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(r->QteEdit));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=%1 AND ID<>2147483647")
                                 .arg(r->Data->DocumentCode()))
                 .toInt(),
             0);
}

// A barcode scanned into the reference search of a note (searching by "Réf.") and Enter, then the
// quantity and the price: the product carrying the barcode is the line's, with the quantity
// typed; a code that is neither a reference nor a barcode is refused in French, nothing chosen.
void TestSalesEntry::scannedIntoTheReference_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<int>("product"); // 0: refused
    QTest::newRow("Orangina's barcode") << "3760123450058" << 5;
    QTest::newRow("a reference typed whole") << "BIERE25" << 6;
    QTest::newRow("a reference begun") << "BIER" << 6;
    QTest::newRow("no such code") << "9999999999999" << 0;
}

void TestSalesEntry::scannedIntoTheReference()
{
    QFETCH(QString, scanned);
    QFETCH(int, product);
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    Operator::ClearMessages();
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    SalesSteps::TypeLine(scanned, QStringLiteral("3"), QStringLiteral("2"));
    const QVariant key = w->Frame()->DocumentKey();
    const QList<QVariantList> lines =
        key.isNull()
            ? QList<QVariantList>()
            : Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM DETAILBL WHERE BL=%1 AND PRODUIT "
                                            "NOT IN (0, 2147483647)")
                                 .arg(key.toString()));
    const QString said = Shown();
    Operator::Key(Qt::Key_Escape);
    SalesSteps::AbandonNew();
    if (product == 0) {
        QVERIFY2(said.contains(QStringLiteral("Aucun produit ne porte la référence ou le code à barres")),
                 qPrintable(said));
        QCOMPARE(lines, QList<QVariantList>());
        return;
    }
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QCOMPARE(lines, (QList<QVariantList>{{product, 3.0}}));
}

OPERATOR_TEST_MAIN(TestSalesEntry)
#include "tst_sales_entry.moc"
