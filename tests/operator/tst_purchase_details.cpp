#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoExDBEdit.h"
#include "core/mainwindow/TMF.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/SaisiePrixBE.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/returns/RF.h"
#include "purchasing/returns/RF_Data.h"
#include "stock/documents/PackagingForm.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "tests/operator/PurchaseSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <tuple>

// The purchase documents' smaller parts, as the back office types them: an import file landed
// (its parties refused with the reason, parties created meanwhile found, its cost refused
// without an exchange rate, its payment mode), the header fields of several documents read
// back from the folder, and a new lot's nature, colours and dates in the lot assistant.
class TestPurchaseDetails : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void importPartyRefused_data();
    void importPartyRefused();
    void importPartiesCreatedMeanwhile();
    void importCostWithoutRateExplained();
    void importPaymentModeStored();
    void headerFieldStored_data();
    void headerFieldStored();
    void newLotDescribedInTheAssistant();
    void salePriceFoundByBarcode_data();
    void salePriceFoundByBarcode();
    void salePriceTypedAfterTheReceipt_data();
    void salePriceTypedAfterTheReceipt();
    void invoicePickerCriteria();
    void returnTakenFromTheReceiptByKeys();
    void packagingFinderCriteriaAndOrder();
    void supplierInformationFromTheOrder();
    void receivedTransferDateTyped();

private:
    static TBEI *importFile();
    static QString messages() { return Operator::Messages().join(QStringLiteral(" | ")); }
    int m_file = 0;
    int m_receipt = 0;
};

namespace
{
constexpr int ForeignSupplier = 2002;
constexpr int Customs = 2003;

// Replaces what an edit holds by Text, as typed, then Enter.
void retype(QWidget *Edit, const QString &Text)
{
    QVERIFY(Operator::FocusOn(Edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(Text);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
}
} // namespace

void TestPurchaseDetails::initTestCase()
{
    // The house imports some goods, keeps them in depots, lends crates and supplies units of its
    // own; its lots carry their dates, colour and size (the company's options; the demo ships
    // without them). Orangina is sold by lots.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 344)")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PARAMS SET LOT = 30 WHERE ID = 1")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET LOT=1 WHERE CODE=5")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO COULEURS (CODE, COULEUR) VALUES (1, 'Rouge')")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TAILLE (CODE, LIBELLE) VALUES (1, 'Grand')")));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

TBEI *TestPurchaseDetails::importFile()
{
    if (auto *w = Operator::Active<TBEI>())
        return w;
    auto *w = PurchaseSteps::Open<TBEI>(QStringLiteral("Dossiers d'importation"), QStringLiteral("TBEI"));
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(100);
    return w;
}

// A party typed that the import file cannot take: the reason, what to do and what can be
// chosen, and nothing chosen.
void TestPurchaseDetails::importPartyRefused_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("supplier not foreign")
        << QStringLiteral("eCodeFournisseur") << QStringLiteral("FR0001")
        << QStringList{QStringLiteral("« Brasserie du Rhône » n'est pas un fournisseur étranger"),
                       QStringLiteral("catégorie « Etranger »"),
                       QStringLiteral("Aucun fournisseur étranger n'est enregistré.")};
    QTest::newRow("supplier by the start of his name")
        << QStringLiteral("eDenominationFournisseur") << QStringLiteral("Bras")
        << QStringList{QStringLiteral("« Brasserie du Rhône » n'est pas un fournisseur étranger")};
    QTest::newRow("a customer") << QStringLiteral("eCodeFournisseur") << QStringLiteral("CL0002")
                                << QStringList{
                                       QStringLiteral("« Cabinet Dr Lefèvre » n'est pas un fournisseur.")};
    QTest::newRow("nobody") << QStringLiteral("eCodeFournisseur") << QStringLiteral("XX9999")
                            << QStringList{
                                   QStringLiteral("Fournisseur introuvable : aucun fournisseur n'a le code "
                                                  "ou un nom commençant par « XX9999 »"),
                                   QStringLiteral("Créez-le dans « Fournisseurs »")};
    QTest::newRow("supplier as customs")
        << QStringLiteral("eCodeDouane") << QStringLiteral("FR0001")
        << QStringList{QStringLiteral("« Brasserie du Rhône » n'est pas une douane."),
                       QStringLiteral("Aucune douane n'est enregistrée.")};
}

void TestPurchaseDetails::importPartyRefused()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QStringList, told);
    TBEI *w = importFile();
    QVERIFY(w);
    Operator::ClearMessages();
    auto *e = Operator::Shown<QLineEdit>(edit);
    QVERIFY(e);
    retype(e, typed);
    const QStringList shown = Operator::Messages();
    QCOMPARE(shown.size(), 1);
    for (const QString &part : std::as_const(told))
        QVERIFY2(shown.first().contains(part), qPrintable(shown.first()));
    QCOMPARE(w->Fournisseur->Value(), 0);
    QCOMPARE(w->Douane->Value(), 0);
    // The edit shows the choice again (none).
    QCOMPARE(e->text(), QString());
}

// A foreign supplier and a customs office created while the file was open are found at once.
void TestPurchaseDetails::importPartiesCreatedMeanwhile()
{
    TBEI *w = importFile();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) "
                                          "VALUES (%1, -1, 'FE0001', 'Bodegas del Sur', 2)")
                               .arg(ForeignSupplier)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (%1, 12, 'DO0001', 'Douane du Port')")
                               .arg(Customs)));
    retype(w->eCodeFournisseur, QStringLiteral("FE0001"));
    QCOMPARE(messages(), QString());
    QCOMPARE(w->Fournisseur->Value(), ForeignSupplier);
    QCOMPARE(w->eDenominationFournisseur->text(), QStringLiteral("Bodegas del Sur"));
    retype(w->eDenominationDouane, QStringLiteral("Douane"));
    QCOMPARE(messages(), QString());
    QCOMPARE(w->Douane->Value(), Customs);
    // A refusal now offers the supplier created.
    retype(w->eCodeDouane, QStringLiteral("FE0001"));
    QVERIFY2(messages().contains(QStringLiteral("« Bodegas del Sur » n'est pas une douane.")),
             qPrintable(messages()));
    QVERIFY2(messages().contains(QStringLiteral("Douanes que vous pouvez choisir : Douane du Port.")),
             qPrintable(messages()));
    QCOMPARE(w->Douane->Value(), Customs);
}

// A line typed, "Calculer maintenant" without any exchange rate: the reason in French and
// the cost left as it was; once the declaration's rate is typed the cost is landed.
void TestPurchaseDetails::importCostWithoutRateExplained()
{
    TBEI *w = importFile();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Facture d'achat")));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eRef"));
    Operator::Enter(QStringLiteral("BIERE25"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eD10"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(QStringLiteral("10"));
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eONDA"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    m_file =
        Operator::Value(QStringLiteral("SELECT MAX(CODE) FROM BEI WHERE FOURNISSEUR=%1").arg(ForeignSupplier))
            .toInt();
    QVERIFY(m_file != 0);
    const QString cost = QStringLiteral("SELECT PUHT FROM DETAILSBEI WHERE BEI=%1 AND PRODUIT=6").arg(m_file);
    const QVariant before = Operator::Value(cost);

    Operator::Click(w->CalculerImport);
    Operator::Settle(100);
    QVERIFY2(messages().contains(QStringLiteral("ce dossier n'a pas de taux de change")),
             qPrintable(messages()));
    QVERIFY2(messages().contains(QStringLiteral("« Calculer maintenant »")), qPrintable(messages()));
    QCOMPARE(Operator::Value(cost), before);

    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Déclaration de douane")));
    QVERIFY(Operator::FocusOn(w->eTXCHANGE));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("1,2"));
    Operator::Click(w->CalculerImport);
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    QCOMPARE(Operator::Value(cost).toDouble(), 2.4);
}

// "Mode de règlement :" of the file chosen by keys and stored.
void TestPurchaseDetails::importPaymentModeStored()
{
    QVERIFY(m_file != 0);
    TBEI *w = importFile();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Facture d'achat")));
    QVERIFY(w->ModePaiement->isEnabled());
    QVERIFY(Operator::FocusOn(w->ModePaiement));
    Operator::Type(QStringLiteral("Chè"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(w->ModePaiement->currentText(), QStringLiteral("Chèque"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MP FROM BEI WHERE CODE=%1").arg(m_file)).toInt(), 3);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// A header field of a new document, typed or ticked by the operator, read back from its column
// once the document is stored.
void TestPurchaseDetails::headerFieldStored_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("supplier"); // the supplier's list, chosen first where it has one
    QTest::addColumn<QString>("control");  // a date edit takes the text, a check box a click
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("readBack"); // the newest document's column
    QTest::addColumn<QString>("stored");
    QTest::newRow("issue note, the order's date")
        << QStringLiteral("Stock") << QStringLiteral("Bons de sortie") << QStringLiteral("TBonDeSortie")
        << QString() << QStringLiteral("DATEBC") << QStringLiteral("15/03/2026")
        << QStringLiteral("SELECT FIRST 1 CAST(DATEBC AS DATE) FROM BS ORDER BY DT DESC")
        << QStringLiteral("2026-03-15");
    QTest::newRow("transfer out, the order's date")
        << QStringLiteral("Stock") << QStringLiteral("Cessions faites") << QStringLiteral("TBonDeCessionF")
        << QString() << QStringLiteral("DATEBC") << QStringLiteral("02/04/2026")
        << QStringLiteral("SELECT FIRST 1 CAST(DATEBC AS DATE) FROM CF ORDER BY DT DESC")
        << QStringLiteral("2026-04-02");
    QTest::newRow("receipt, the supplier's invoice date")
        << QStringLiteral("Documents d'achat") << QStringLiteral("Bon d'entrée") << QStringLiteral("TBE")
        << QStringLiteral("TiersCode") << QStringLiteral("Dateliv") << QStringLiteral("28/02/2026")
        << QStringLiteral("SELECT FIRST 1 CAST(DATEFACT AS DATE) FROM BE ORDER BY DT DESC")
        << QStringLiteral("2026-02-28");
    QTest::newRow("supplier order, VAT exemption")
        << QStringLiteral("Documents d'achat") << QStringLiteral("Bon de commande") << QStringLiteral("TBCFF")
        << QStringLiteral("Fournisseur") << QStringLiteral("noTVA") << QString()
        << QStringLiteral("SELECT FIRST 1 EXONERATION FROM BCF ORDER BY DT DESC") << QStringLiteral("1");
}

void TestPurchaseDetails::headerFieldStored()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, supplier);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    QFETCH(QString, stored);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY(Operator::WaitForWindow(window));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    if (!supplier.isEmpty()) {
        auto *list = Operator::Shown<QComboBox>(supplier);
        QVERIFY(list);
        QVERIFY(PurchaseSteps::ChooseSupplier(list));
    }
    QWidget *c = Operator::Shown<QWidget>(control);
    QVERIFY2(c, qPrintable(control));
    QVERIFY(c->isEnabled());
    if (auto *box = qobject_cast<QCheckBox *>(c)) {
        Operator::Click(box);
    } else {
        QVERIFY(Operator::FocusOn(c));
        Operator::Type(typed);
        Operator::Key(Qt::Key_Tab);
    }
    Operator::Settle(50);
    // Stored by the bar's "Valider" where the header is still being typed.
    Operator::ClickButton(QStringLiteral("Valider"));
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    QCOMPARE(Operator::Value(readBack).toString(), stored);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// A lot-managed product received over a new lot whose nature, colour, size and dates are
// chosen in the assistant: the lot carries them.
void TestPurchaseDetails::newLotDescribedInTheAssistant()
{
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    Operator::ClearMessages();
    // The supplier's invoice will follow: the receipt is not its own invoice.
    if (w->eDette->isChecked())
        Operator::Click(w->eDette);
    QVERIFY(!w->eDette->isChecked());
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Détails du bon")));
    Operator::Key(Qt::Key_F4);
    QVERIFY(w->rxREF->hasFocus());
    Operator::Type(QStringLiteral("ORANGINA"));
    Operator::Key(Qt::Key_Return);
    // With depots, where the goods are kept comes first: the company's own stock.
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDestination"));
    QCOMPARE(w->eDestination->currentText(), QStringLiteral("Stock"));
    Operator::Key(Qt::Key_Return); // on to the quantity: the assistant opens
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TFCumulLots")), qPrintable(Operator::ActiveClass()));
    auto *lots = Operator::Active<TFCumulLots>();
    QVERIFY(lots);
    for (const char *column : {"_Couleur", "_Taille", "MANUFACTUREDATE", "EXPDATE"})
        QVERIFY2(lots->GLots->ColumnIndex(QString::fromLatin1(column)) >= 0, column);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    QVERIFY(lots->eNUMERO->hasFocus());
    Operator::Enter(QStringLiteral("OR-ROUGE-1"));
    // On through the lot's description to its quantity, each chosen where the operator stands.
    for (int i = 0; i < 8 && !lots->eQX->hasFocus(); ++i) {
        QWidget *at = QApplication::focusWidget();
        if (at == lots->eCouleur)
            Operator::Type(QStringLiteral("Rou"));
        else if (at == lots->eTaille)
            Operator::Type(QStringLiteral("Gra"));
        else if (at == lots->ManufactureDate)
            Operator::Type(QStringLiteral("01/02/2026"));
        else if (at == lots->eDate)
            Operator::Type(QStringLiteral("31/12/2026"));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(30);
    }
    QVERIFY2(lots->eQX->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Enter(QStringLiteral("4"));
    QCOMPARE(messages(), QString());
    const auto lot = Operator::Rows(QStringLiteral(
        "SELECT COULEUR, TAILLE, CAST(MANUFACTUREDATE AS DATE), CAST(EXPDATE AS DATE) FROM LOTS "
        "WHERE PRODUIT=5 AND NUMERO='OR-ROUGE-1'"));
    QCOMPARE(lot.size(), 1);
    QCOMPARE(lot[0][0].toInt(), 1);
    QCOMPARE(lot[0][1].toInt(), 1);
    QCOMPARE(lot[0][2].toDate(), QDate(2026, 2, 1));
    QCOMPARE(lot[0][3].toDate(), QDate(2026, 12, 31));
    QVERIFY(Operator::ClickButton(QStringLiteral("Affecter")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBE")));
    Operator::Settle(100);
    QVERIFY(w->PUEdit->hasFocus());
    Operator::Enter(QStringLiteral("0,50"));
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    m_receipt = Operator::Value(QStringLiteral("SELECT MAX(NBON) FROM DETAILSBR WHERE PRODUIT=5")).toInt();
    QVERIFY(m_receipt != 0);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT L.NUMERO FROM DETAILSBR D JOIN LOTS L ON L.PRODUIT=D.PRODUIT "
                                       "AND L.LOT=D.LOT WHERE D.NBON=%1 AND D.PRODUIT=5")
                            .arg(m_receipt))
            .toString(),
        QStringLiteral("OR-ROUGE-1"));
}

// The receipt's "Prix de vente": a barcode typed whole and Enter takes the operator to that
// product's prices; one that no product has is offered for creation, and refused once
// declined.
void TestPurchaseDetails::salePriceFoundByBarcode_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<int>("product"); // 0: none found
    QTest::addColumn<QStringList>("told");
    QTest::newRow("a product of the receipt") << QStringLiteral("3760123450058") << 5 << QStringList();
    QTest::newRow("no product, not created")
        << QStringLiteral("2000000000019") << 0
        << QStringList{QStringLiteral(
                           "Le code à barres que vous avez introduit n'existe pas. Désirez-vous le créer ?"),
                       QStringLiteral(
                           "Le code à barres que vous recherchez ne figure pas dans la liste des articles")};
}

void TestPurchaseDetails::salePriceFoundByBarcode()
{
    QFETCH(QString, barcode);
    QFETCH(int, product);
    QFETCH(QStringList, told);
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Prix de vente")));
    QVERIFY(w->Prices);
    TDataSet *prices = w->Prices->Data->Prix;
    QVERIFY(prices->Active() && !prices->IsEmpty());
    prices->Last();
    if (product == 0)
        Operator::Answer(QStringLiteral("Désirez-vous le créer"), 7);
    retype(w->Prices->qoCB, barcode);
    QCOMPARE(Operator::Messages(), told);
    if (product != 0) {
        QCOMPARE(prices->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), product);
        // its price mode comes next
        QVERIFY2(w->Prices->cbNature->isAncestorOf(QApplication::focusWidget()) ||
                     w->Prices->cbNature->hasFocus(),
                 qPrintable(Operator::FocusName()));
    } else {
        QVERIFY(w->Prices->qoCB->hasFocus());
    }
}

// The receipt's "Prix de vente", typed in place: the row found by its reference (or clicked), the price
// typed over its value and Enter write the product's price of that tariff; a tariff without a price
// gets one; a value cleared removes the tariff's price.
void TestPurchaseDetails::salePriceTypedAfterTheReceipt_data()
{
    QTest::addColumn<QString>(
        "reach"); // "REF:<typed>" in the reference search, else the tariff's row clicked
    QTest::addColumn<int>("tariff");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows"); // the product's price rows of that tariff
    QTest::addColumn<double>("value");
    QTest::newRow("typed over the tariff's price") << "REF:ORANG" << 1 << "5" << 1 << 5.0;
    QTest::newRow("a tariff without a price") << "click" << 2 << "4,5" << 1 << 4.5;
    QTest::newRow("value cleared") << "click" << 2 << "" << 0 << 0.0;
}

void TestPurchaseDetails::salePriceTypedAfterTheReceipt()
{
    QFETCH(QString, reach);
    QFETCH(int, tariff);
    QFETCH(QString, typed);
    QFETCH(int, rows);
    QFETCH(double, value);
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Prix de vente")));
    TSaisiePrixBE *p = w->Prices;
    QVERIFY(p);
    QVERIFY(p->GProduits->ColumnIndex(QStringLiteral("CB")) >= 0);
    TDataSet *prices = p->Data->Prix;
    if (reach.startsWith(QLatin1String("REF:"))) {
        prices->Last();
        QVERIFY(Operator::FocusOn(p->rxRef));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(reach.mid(4));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        QVERIFY2(p->cbNature->isAncestorOf(QApplication::focusWidget()) || p->cbNature->hasFocus(),
                 qPrintable(Operator::FocusName()));
        Operator::Key(Qt::Key_Return); // the mode as it is
    } else {
        QVERIFY(Operator::ClickRow(p->GProduits, QStringLiteral("TARIF"), tariff,
                                   p->GProduits->ColumnIndex(QStringLiteral("VALEUR"))));
        Operator::Settle(50);
    }
    QCOMPARE(prices->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 5);
    QCOMPARE(prices->FieldByName(QStringLiteral("TARIF"))->AsInteger(), tariff);
    QVERIFY2(p->eValeur->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Key(Qt::Key_Delete);
    Operator::Enter(typed);
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    const auto stored = Operator::Rows(
        QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=5 AND TARIF=%1").arg(tariff));
    QCOMPARE(stored.size(), rows);
    if (rows > 0)
        QCOMPARE(stored[0][0].toDouble(), value);
}

// The purchase invoice's "Entrées": the receipts to invoice between the criteria's dates, the
// one of a typed number made current.
void TestPurchaseDetails::invoicePickerCriteria()
{
    QVERIFY(m_receipt != 0);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Facture d'achat")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFactureAchatF")));
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Key(Qt::Key_Return);
    QVERIFY(PurchaseSteps::ChooseSupplier(w->TiersCode));
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Entrées")));
    TConvertFCF *picker = w->CF;
    QVERIFY(picker);
    QCOMPARE(picker->eFIN->date(), picker->Criteria->FieldByName(QStringLiteral("FIN"))->AsDateTime().date());
    QCOMPARE(picker->Documents->RecordCount(), 1);
    const QString number =
        Operator::Value(QStringLiteral("SELECT NUMERO FROM BE WHERE CODE=%1").arg(m_receipt)).toString();
    QVERIFY(Operator::FocusOn(picker->eNUMERO));
    Operator::Type(number);
    QCOMPARE(picker->Documents->FieldByName(QStringLiteral("CODE"))->AsInteger(), m_receipt);
    // Up to a year earlier (Down on the end date's year): nothing to invoice.
    const QDate end = picker->eFIN->date();
    QVERIFY(Operator::FocusOn(picker->eFIN));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QCOMPARE(picker->eFIN->date().year(), end.year() - 1);
    QCOMPARE(picker->Criteria->FieldByName(QStringLiteral("FIN"))->AsDateTime().date(), picker->eFIN->date());
    QCOMPARE(picker->Documents->RecordCount(), 0);
    QCOMPARE(messages(), QString());
}

// A supplier return taken from the receipt through "Entrées": the line clicked, its quantity
// typed and Enter, "Valider la sélection": the return's line comes from the receipt.
void TestPurchaseDetails::returnTakenFromTheReceiptByKeys()
{
    QVERIFY(m_receipt != 0);
    TRFF *w = PurchaseSteps::NewReturn();
    QVERIFY(w);
    QCOMPARE(w->Fournisseur->Value(), 2001);
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Entrées")));
    TBESource *source = w->Source;
    QVERIFY(source);
    // The supplier's only receipt with something to return, on its only line.
    QCOMPARE(source->QBE->RecordCount(), 1);
    QCOMPARE(source->QBE->FieldByName(QStringLiteral("BE"))->AsInteger(), m_receipt);
    QCOMPARE(source->DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 5);
    QWidget *quantity = Operator::Shown<QWidget>(QStringLiteral("eLIV"));
    QVERIFY(quantity);
    QVERIFY(Operator::FocusOn(quantity));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    const auto lines =
        Operator::Rows(QStringLiteral("SELECT QTE, BE FROM DETAILSRF WHERE PRODUIT=5 AND RF=%1")
                           .arg(w->Data->RF->FieldByName(QStringLiteral("CODE"))->AsInteger()));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toDouble(), 2.0);
    QCOMPARE(lines[0][1].toInt(), m_receipt);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// The packaging notes' finder ("Rechercher"): who gave and who took the crates narrow the
// list, "Trier par :" orders it by date or number, "N° :" goes to a note.
void TestPurchaseDetails::packagingFinderCriteriaAndOrder()
{
    // Two crate notes of the last two days, numbered against their dates, to two customers,
    // from the crates' depot.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, ABREVUM, PRIX) "
                                          "VALUES (20, 'CAISSE', 'Caisse consignée', 2, 20, 'U', 2)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (3101, 3, 'DP01', 'Dépôt des caisses')")));
    for (const auto &[code, number, customer, daysAgo] :
         {std::tuple{9001, 2, 1001, 1}, std::tuple{9002, 1, 1002, 0}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BONEMBALLAGE (CODE, NATURE, NUMERO, EXERCICE, ORIGINE, "
                           "DESTINATION, OPDATE) VALUES (%1, 1, %2, EXTRACT(YEAR FROM "
                           "CURRENT_DATE), 3101, %3, CURRENT_DATE - %4)")
                .arg(code)
                .arg(number)
                .arg(customer)
                .arg(daysAgo)));
    // Note 2 took ten crates in two lines, note 1 three.
    for (const char *sql :
         {"INSERT INTO DETAILBEMBALLAGE (BE, NL, PRODUIT, QTE, INFOS) VALUES (9001, 1, 20, 6, 'propres')",
          "INSERT INTO DETAILBEMBALLAGE (BE, NL, PRODUIT, QTE, INFOS) VALUES (9001, 2, 20, 4, 'abîmées')",
          "INSERT INTO DETAILBEMBALLAGE (BE, NL, PRODUIT, QTE) VALUES (9002, 1, 20, 3)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Bon de sortie")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TSortieEmballage")));
    Operator::Settle(100);
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    Operator::Settle(100);
    auto *finder = Operator::Shown<TFindBEmballage>(QStringLiteral("TFindBEmballage"));
    QVERIFY(finder);
    TDataSet *list = finder->List;
    const auto numbers = [list] {
        QList<int> n;
        for (list->First(); !list->Eof(); list->Next())
            n << list->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
        return n;
    };
    QCOMPARE(numbers(), (QList<int>{2, 1})); // by date
    // Under the list, the lines of the note the operator stands on, read again as he moves.
    const auto shownLines = [finder] {
        QList<QVariantList> rows;
        TDataSet *l = finder->Lines;
        for (l->First(); !l->Eof(); l->Next())
            rows << QVariantList{l->FieldByName(QStringLiteral("EMBALLAGE"))->AsString(),
                                 l->FieldByName(QStringLiteral("QTE"))->AsFloat(),
                                 l->FieldByName(QStringLiteral("INFOS"))->AsString()};
        return rows;
    };
    QVERIFY(finder->Details && finder->Details->isVisible());
    QVERIFY(Operator::ClickRow(finder->Liste, QStringLiteral("NUMERO"), 2));
    QCOMPARE(shownLines(),
             (QList<QVariantList>{{QStringLiteral("Caisse consignée"), 6.0, QStringLiteral("propres")},
                                  {QStringLiteral("Caisse consignée"), 4.0, QStringLiteral("abîmées")}}));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
    QCOMPARE(shownLines(), (QList<QVariantList>{{QStringLiteral("Caisse consignée"), 3.0, QString()}}));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(50);
    QCOMPARE(shownLines().size(), 2);
    QVERIFY(finder->eOrigine->findText(QStringLiteral("Dépôt des caisses")) > 0);
    QVERIFY(finder->eDestination->findText(QStringLiteral("Cabinet Dr Lefèvre")) > 0);

    QVERIFY(Operator::FocusOn(finder->eTri));
    Operator::Type(QStringLiteral("Num"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(numbers(), (QList<int>{1, 2}));

    QVERIFY(Operator::FocusOn(finder->eNumero));
    Operator::Type(QStringLiteral("2"));
    QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), 9001);

    QVERIFY(Operator::FocusOn(finder->eDestination));
    Operator::Type(QStringLiteral("Cab"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(numbers(), (QList<int>{1}));
    QCOMPARE(messages(), QString());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// "Informations sur le tiers" of a supplier order shows the supplier's card.
void TestPurchaseDetails::supplierInformationFromTheOrder()
{
    auto *w = PurchaseSteps::Open<TBCFF>(QStringLiteral("Bon de commande"), QStringLiteral("TBCFF"));
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Key(Qt::Key_Return);
    QVERIFY(PurchaseSteps::ChooseSupplier(w->Fournisseur));
    QVERIFY(w->InfosTiers->isEnabled());
    QString shown;
    Operator::OnDialog([&shown](QWidget *Dialog) {
        shown =
            QString::fromLatin1(Dialog->metaObject()->className()) + QLatin1Char(' ') + Dialog->windowTitle();
        Operator::Key(Qt::Key_Escape);
        return true;
    });
    Operator::Click(w->InfosTiers);
    Operator::Settle(100);
    QCOMPARE(shown, QStringLiteral("TInfosTiersF Informations sur le tiers"));
    QCOMPARE(messages(), QString());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// A received transfer's reception date ("Date de CR :") moved a day back by keys is stored.
void TestPurchaseDetails::receivedTransferDateTyped()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Cessions reçues")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TCRF")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *received = Operator::Shown<QDateEdit>(QStringLiteral("DATER"));
    QVERIFY(received);
    QVERIFY(received->isEnabled());
    QVERIFY(Operator::FocusOn(received));
    Operator::Key(Qt::Key_Home);
    const QDate typed = received->date().addDays(-1);
    Operator::Key(Qt::Key_Down);
    Operator::Key(Qt::Key_Tab);
    QCOMPARE(received->date(), typed);
    Operator::ClickButton(QStringLiteral("Valider"));
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FIRST 1 CAST(DATER AS DATE) FROM CR ORDER BY DT DESC"))
                 .toDate(),
             typed);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestPurchaseDetails)
#include "tst_purchase_details.moc"
