#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "core/contracts/BusinessForm.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/DataSet.h"
#include "components/qoDataSet.h"
#include "components/qoExDBEdit.h"
#include "components/RxToolEdit.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/ReliquatsBCF.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/InvoicesToDeliverPage.h"
#include "sales/documents/KitBL.h"
#include "sales/documents/TrouveBL.h"
#include "sales/documents/SalesEditor.h"
#include "sales/returns/TRC.h"
#include "core/dialogs/TwoDates.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"
#include "stock/production/Nomenclatures.h"
#include "tests/operator/RecipeSteps.h"
#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/SalesSteps.h"
#include "tests/operator/StockSteps.h"
#include "tests/operator/TillSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <functional>

// Every road by which a product managed by lot comes into the stock or leaves it, as the
// operator takes it through the main window: the lot is asked (a lot of the product chosen, or
// a new one created where the road brings goods in), never lot 0 or an empty lot written in
// silence. The movements the database keeps for the product are read back after each road.
class TestLotRoads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lotAskedOnEveryRoad_data();
    void lotAskedOnEveryRoad();
    void lotAskedOnPurchaseRoads_data();
    void lotAskedOnPurchaseRoads();
    void soldLotAskedOnEveryRoad_data();
    void soldLotAskedOnEveryRoad();
    void componentAddedToASoldKitTakesItsLot();
    void productionTakesItsComponentsLot_data();
    void productionTakesItsComponentsLot();
    void customerReturnAsksItsLot();
    void productReplacedByALotProduct_data();
    void productReplacedByALotProduct();
    void countCarriesItsLot_data();
    void countCarriesItsLot();
    void recipeAppliedToPastProduction_data();
    void recipeAppliedToPastProduction();
};

namespace
{

// Honey, managed by lot: lot M-001 holds 30 in the main stock.
constexpr int Honey = 50;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

using EntrySteps::Reactivate;

// What the lot dialogs were asked, and answered: the number of lot dialogs shown, and what each
// said it asked the lot of (its caption).
struct LotAnswers {
    int Asked = 0;
    QStringList Captions;
};

// Answers the next lot dialog as the operator does: the lot's number typed into its search and
// Enter (a number no lot has is created on the question that follows, Oui).
void AnswerLot(const std::shared_ptr<LotAnswers> &Answers, const QString &Number)
{
    Operator::Answer(QStringLiteral("Désirez-vous le créer ?"), 6);
    Operator::OnDialog([Answers, Number](QWidget *Dialog) {
        if (!Dialog->windowTitle().contains(QStringLiteral("lot")))
            return false;
        ++Answers->Asked;
        Answers->Captions << Dialog->windowTitle();
        QLineEdit *search = nullptr;
        for (const char *name : {"rxLot", "eNUMERO"})
            if (auto *e = Dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); e && e->isVisible())
                search = e;
        if (!search || !Operator::FocusOn(search))
            return false;
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(Number);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        // A lot created: its page is validated as typed.
        if (Dialog->isVisible())
            if (QWidget *ok = Operator::Button(QStringLiteral("Valider"), Dialog))
                Operator::Click(ok);
        return true;
    });
}

// A road: where the window opens, how its document is begun and how the line of honey is typed.
struct Road {
    const char *Name;
    const char *Page, *Button, *Class;
    std::function<bool(QWidget *Window)> Prepare;
    QStringList Keys; // %r the reference, %q the quantity, %p a price; "to:Name" Enter until there
    // The movements of honey the document wrote, as "lot;quantity" (the lines' own table).
    const char *Lines, *DocumentColumn;
    bool BringsIn;
    // Known to fail on another developer's road (its reason), while it does.
    const char *Pending = nullptr;
};

const QStringList StockKeys = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q")};
const QStringList CostedKeys = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"),
                                QStringLiteral("%p")};

const Road Roads[] = {
    {"issue note", "Stock", "Bons de sortie", "TBonDeSortie", nullptr, StockKeys, "DETAILSBS", "BS", false},
    {"write-off", "Stock", "PV de sortie", "TPV_F", nullptr, StockKeys, "DETAILSPV", "PV", false},
    {"transfer out", "Stock", "Cessions faites", "TBonDeCessionF", nullptr, StockKeys, "DETAILSCF", "CF",
     false},
    {"internal transfer",
     "Documents d'achat",
     "Bon de dotation",
     "TDotation",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eDestination", QStringLiteral("ATE")); },
     {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"), QStringLiteral("%q"),
      QStringLiteral("%q"), QStringLiteral("%p")},
     "DETAILSDOTATION",
     "DOTATION",
     false},
    {"reintegration", "Stock", "Bons de réintégration", "TFReintegration",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eStructure", QStringLiteral("Chan")); }, CostedKeys,
     "REINTEGRATIONS", "REINTEGRATION", true},
    {"transfer received", "Stock", "Cessions reçues", "TCRF",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eUnit", QStringLiteral("Unité N")); }, CostedKeys,
     "DETAILSCR", "BE", true},
    {"production", "Stock", "Production", "TFabF",
     [](QWidget *) {
         if (Operator::FocusName() != QLatin1String("NumFab"))
             return false;
         Operator::Key(Qt::Key_Return);
         return true;
     },
     CostedKeys, "DETAILSFABRICATION", "FABRICATION", true},
};

const Road &RoadNamed(const QString &Name)
{
    for (const Road &r : Roads)
        if (Name == QLatin1String(r.Name))
            return r;
    return Roads[0];
}

bool TypeLine(const Road &R, const QString &Quantity)
{
    return EntrySteps::TypeKeys(R.Keys, QStringLiteral("MIEL"), Quantity, QStringLiteral("4"));
}

} // namespace

void TestLotRoads::initTestCase()
{
    // Lots, production, the units and the depots on; a unit hands goods over, a building site
    // takes them; honey is managed by lot and made from itself (its recipe, for the test).
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 858)")));
    // A purchase invoice chooses the lots of what it brings in ("Permettre aux utilisateurs de
    // choisir le n° de lot sur la facture d'achat").
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST = BIN_OR(COALESCE(TYPEGEST, 0), 131072)")));
    for (const char *sql :
         {"INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (700, 'U1', 'Unité Nord', 2)",
          "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (800, 'S1', 'Chantier', 8)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (50, 'MIEL', 'Miel de lavande', 1, "
          "5.5, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (50, 1, 'M-001', 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(50, 1, NULL, CURRENT_DATE, 30, 4, 0)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (50, 1, 'Recette')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (50, 1, 1, 6, 1)",
          // A gift basket, a kit of a jar of honey and two cans.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (60, 'PANIER', 'Panier garni', 4, 5.5)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (60, 1, 'Panier')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (60, 1, 1, 50, 1)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (60, 1, 2, 4, 2)",
          "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('9900060', 60)",
          "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (60, 1, 0, 10)",
          // A box of wax, managed by lot, whose only lot is sold out: a kit of it cannot be sold.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (51, 'CIRE', 'Cire d''abeille', 1, "
          "20, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (51, 1, 'C-001', 0)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (61, 'COFFRET', 'Coffret cire', 4, 20)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (61, 1, 'Coffret')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (61, 1, 1, 51, 1)",
          "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('9900061', 61)",
          // Propolis, managed by lot, added by hand to a basket sold.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (52, 'PROPOLIS', 'Propolis', 1, 5.5, "
          "1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (52, 1, 'P-001', 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(52, 1, NULL, CURRENT_DATE, 5, 2, 0)",
          "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (61, 1, 0, 10)",
          // Nougat, made of a jar of honey and a can; candles, made of wax (no lot in stock). Their
          // recipes give no lot.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (62, 'NOUGAT', 'Nougat au miel', 1, 5.5)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (62, 1, 'Nougat')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (62, 1, 1, 50, 1)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (62, 1, 2, 4, 1)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (63, 'BOUGIE', 'Bougie', 1, 20)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (63, 1, 'Bougie')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (63, 1, 1, 51, 1)",
          // Royal jelly, managed by lot: G-001 holds 4, G-002 holds 6; counted by its barcode.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (53, 'GELEE', 'Gelée royale', 1, "
          "5.5, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (53, 1, 'G-001', 0)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (53, 2, 'G-002', 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(53, 1, NULL, CURRENT_DATE, 4, 10, 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(53, 2, NULL, CURRENT_DATE, 6, 10, 0)",
          "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('9900053', 53)",
          // Gingerbread, made of a jar of honey and a can; its recipe gives no lot.
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (64, 'PAIN', 'Pain d''épices', 1, 5.5)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (64, 1, 'Pain')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (64, 1, 1, 50, 1)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (64, 1, 2, 4, 1)",
          // An open order of ten jars from the demo's supplier.
          "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, CANCELED) VALUES (9700, 970, 2001, "
          "CURRENT_DATE, 0)",
          "INSERT INTO DETAILSBCF (BC, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT) VALUES (9700, 1, 1, 50, 10, 1, "
          "4)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::SignIn());
    Reactivate();
}

void TestLotRoads::lotAskedOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    for (const Road &r : Roads)
        QTest::newRow(r.Name) << QString::fromLatin1(r.Name);
}

// Three of honey on the road's document: the lot is asked once and answered (M-001 where goods
// leave; a new lot where they come in); the line and its movement carry that lot.
void TestLotRoads::lotAskedOnEveryRoad()
{
    QFETCH(QString, road);
    const Road &r = RoadNamed(road);
    Operator::ClearMessages();
    QWidget *window = EntrySteps::NewDocumentOn(r.Page, r.Button, r.Class, r.Prepare);
    QVERIFY(window);
    IDocumentForm *form = DocumentFormOf(window);
    QVERIFY(form);
    const QString number =
        r.BringsIn ? QStringLiteral("N-%1").arg(QLatin1String(r.Class)) : QStringLiteral("M-001");
    auto answers = std::make_shared<LotAnswers>();
    AnswerLot(answers, number);
    QVERIFY(TypeLine(r, QStringLiteral("3")));
    Reactivate();
    const QString code = form->HeaderDataSet()->FieldByName(QStringLiteral("CODE"))->AsString();
    const QList<QVariantList> lines =
        Operator::Rows(QStringLiteral("SELECT L.LOT, COALESCE(T.NUMERO, '') FROM %1 L LEFT JOIN LOTS T ON "
                                      "T.PRODUIT=L.PRODUIT AND T.LOT=L.LOT WHERE L.%2=%3 AND L.PRODUIT=%4")
                           .arg(QLatin1String(r.Lines), QLatin1String(r.DocumentColumn), code)
                           .arg(Honey));
    if (r.Pending)
        QEXPECT_FAIL("", r.Pending, Abort);
    QCOMPARE(answers->Asked, 1);
    QVERIFY2(!Shown().contains(QStringLiteral("rreur")), qPrintable(Shown()));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().value(0).toInt() != 0);
    QCOMPARE(lines.first().value(1).toString(), number);
    // The stock the database keeps moved on that lot.
    QVERIFY(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT=%1 AND LOT=%2 AND "
                                           "OPDATE=CURRENT_DATE")
                                .arg(Honey)
                                .arg(lines.first().value(0).toInt()))
                .toInt() > 0);
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT=%1 AND LOT=0").arg(Honey))
                 .toInt(),
             0);
    Reactivate();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

void TestLotRoads::lotAskedOnPurchaseRoads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("pending"); // the reason a road mended elsewhere still fails
    QTest::newRow("receipt typed") << "typed" << QString();
    QTest::newRow("receipt from supplier order") << "order" << QString();
    QTest::newRow("purchase invoice typed") << "invoice" << QString();
}

// Three jars of honey received on a goods receipt or a purchase invoice, typed on its entry row, or
// taken from the supplier order ("Commandes", the quantity typed, "Ajouter"): the lot assistant asks,
// a new lot is created there with the three jars, and the document's line carries it.
void TestLotRoads::lotAskedOnPurchaseRoads()
{
    QFETCH(QString, road);
    QFETCH(QString, pending);
    Operator::ClearMessages();
    Reactivate();
    const bool invoice = road == QLatin1String("invoice");
    TBE *w = invoice ? PurchaseSteps::NewReceipt(QStringLiteral("Facture d'achat"),
                                                 QStringLiteral("TFactureAchatF"))
                     : PurchaseSteps::NewReceipt();
    QVERIFY(w);
    const QString number = QStringLiteral("R-%1").arg(road);
    const bool typed = road != QLatin1String("order");
    // A receipt's lot assistant opens in a tab of the main window, an invoice's in its own "Lots" page.
    const auto wizard = [w]() -> TFCumulLots * {
        if (auto *l = Operator::Active<TFCumulLots>())
            return l;
        auto *l = w->findChild<TFCumulLots *>();
        return l && l->isVisible() ? l : nullptr;
    };
    if (typed) {
        QVERIFY(Operator::ShowTab(w->xpDetails, invoice ? QStringLiteral("Détails de la facture")
                                                        : QStringLiteral("Détails du bon")));
        Operator::Key(Qt::Key_F4);
        QVERIFY(w->rxREF->hasFocus());
        Operator::Type(QStringLiteral("MIEL"));
        Operator::Key(Qt::Key_Return);
        for (int i = 0; i < 3 && !wizard(); ++i) {
            Operator::Key(Qt::Key_Return);
            Operator::Settle(50);
        }
    } else {
        QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Commandes")));
        TReliquatsBCF *picker = w->BCF;
        QVERIFY(picker);
        QVERIFY(Operator::ClickRow(picker->GDetails, QStringLiteral("PRODUIT"), Honey));
        Operator::Settle(50);
        QVERIFY(picker->LivEdit->hasFocus());
        Operator::Type(QStringLiteral("3"));
        Operator::Key(Qt::Key_Return);
        QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter")));
        Operator::Settle(200);
    }
    const bool asked = QTest::qWaitFor([&wizard] { return wizard() != nullptr; }, 2000);
    if (asked) {
        auto *lots = wizard();
        QVERIFY(lots);
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        QVERIFY(lots->eNUMERO->hasFocus());
        Operator::Enter(number);
        for (int i = 0; i < 8 && !lots->eQX->hasFocus(); ++i) {
            Operator::Key(Qt::Key_Return);
            Operator::Settle(30);
        }
        QVERIFY2(lots->eQX->hasFocus(), qPrintable(Operator::FocusName()));
        Operator::Enter(QStringLiteral("3"));
        QVERIFY(Operator::ClickButton(QStringLiteral("Affecter")));
        QVERIFY(Operator::WaitForWindow(invoice ? QStringLiteral("TFactureAchatF") : QStringLiteral("TBE")));
        Operator::Settle(100);
        if (typed) {
            QVERIFY(w->PUEdit->hasFocus());
            Operator::Enter(QStringLiteral("4"));
            Operator::Settle(100);
        }
    }
    const int receipt = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral("SELECT D.LOT, COALESCE(L.NUMERO, ''), D.QTE FROM DETAILSBR D LEFT JOIN LOTS L "
                       "ON L.PRODUIT=D.PRODUIT AND L.LOT=D.LOT WHERE D.NBON=%1 AND D.PRODUIT=%2")
            .arg(receipt)
            .arg(Honey));
    if (!pending.isEmpty())
        QEXPECT_FAIL("", qPrintable(pending), Continue);
    QVERIFY2(asked, "no lot asked");
    QVERIFY2(!Shown().contains(QStringLiteral("rreur")), qPrintable(Shown()));
    if (!pending.isEmpty())
        QEXPECT_FAIL("", qPrintable(pending), Continue);
    QCOMPARE(lines, (QList<QVariantList>{{lines.value(0).value(0), number, 3.0}}));
    if (!pending.isEmpty())
        QEXPECT_FAIL("", qPrintable(pending), Continue);
    QVERIFY(lines.value(0).value(0).toInt() != 0);
    Reactivate();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

namespace
{

// The lot dialog's "Annuler" clicked, as the operator leaves the choice.
void CancelLot(const std::shared_ptr<LotAnswers> &Answers)
{
    Operator::OnDialog([Answers](QWidget *Dialog) {
        if (!Dialog->windowTitle().contains(QStringLiteral("lot")))
            return false;
        ++Answers->Asked;
        Answers->Captions << Dialog->windowTitle();
        return Operator::ClickButton(QStringLiteral("Annuler"), Dialog);
    });
}

// Jars of honey sold from lot 0 (never any on the roads of a kit).
double FromLotZero()
{
    return Operator::Value(
               QStringLiteral("SELECT COALESCE(SUM(SORTIES), 0) FROM INPUTOUTPUT WHERE PRODUIT=%1 "
                              "AND LOT=0")
                   .arg(Honey))
        .toDouble();
}

double LotStock(const QString &Number)
{
    return Operator::Value(QStringLiteral("SELECT STOCK FROM LOTS WHERE PRODUIT=%1 AND NUMERO='%2'")
                               .arg(Honey)
                               .arg(Number))
        .toDouble();
}

int KitLines(int Kit)
{
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE PRODUIT=%1").arg(Kit)).toInt();
}

// The next lot dialog answered with the lot Answer, cancelled ("cancel"), or none expected ("").
std::shared_ptr<LotAnswers> ComponentLotAnswered(const QString &Answer)
{
    auto answers = std::make_shared<LotAnswers>();
    if (Answer == QLatin1String("cancel"))
        CancelLot(answers);
    else if (!Answer.isEmpty())
        AnswerLot(answers, Answer);
    return answers;
}

// The honey's lot asked once, its dialog naming the jar, where an answer was expected; the refusal
// shown, or no error; no jar ever taken from lot 0.
void ComponentLotAsked(const LotAnswers &Answers, const QString &Answer, const QString &Refusal)
{
    QCOMPARE(Answers.Asked, Answer.isEmpty() ? 0 : 1);
    if (!Answer.isEmpty())
        QVERIFY2(Answers.Captions.constFirst().contains(QStringLiteral("« MIEL »")),
                 qPrintable(Answers.Captions.constFirst()));
    if (!Refusal.isEmpty())
        QVERIFY2(Shown().contains(Refusal), qPrintable(Shown()));
    else
        QVERIFY2(!Shown().contains(QStringLiteral("rreur")), qPrintable(Shown()));
    QCOMPARE(FromLotZero(), 0.0);
}

} // namespace

void TestLotRoads::soldLotAskedOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("kit");
    QTest::addColumn<QString>("answer"); // the lot chosen, "cancel", or "" where nothing is asked
    QTest::addColumn<QString>("refusal");
    QTest::newRow("delivery note") << "note"
                                   << "PANIER"
                                   << "M-001" << QString();
    QTest::newRow("invoice of goods") << "invoice"
                                      << "PANIER"
                                      << "M-001" << QString();
    QTest::newRow("till") << "till"
                          << "PANIER"
                          << "M-001" << QString();
    QTest::newRow("delivery note, lot choice cancelled") << "note"
                                                         << "PANIER"
                                                         << "cancel" << QString();
    QTest::newRow("till, lot choice cancelled") << "till"
                                                << "PANIER"
                                                << "cancel" << QString();
    QTest::newRow("delivery note, no lot in stock")
        << "note"
        << "COFFRET"
        << "" << QStringLiteral("« CIRE » du kit n'a aucun lot en stock");
    QTest::newRow("till, no lot in stock") << "till"
                                           << "COFFRET"
                                           << "" << QStringLiteral("« CIRE » du kit n'a aucun lot en stock");
    // The kit ordered by the customer, taken from the pending orders ("Livrer la ligne
    // sélectionnée") as typing it is.
    QTest::newRow("delivery note, from an order") << "note, order"
                                                  << "PANIER"
                                                  << "M-001" << QString();
    QTest::newRow("invoice of goods, from an order") << "invoice, order"
                                                     << "PANIER"
                                                     << "M-001" << QString();
    QTest::newRow("delivery note from an order, lot choice cancelled") << "note, order"
                                                                       << "PANIER"
                                                                       << "cancel" << QString();
    QTest::newRow("delivery note from an order, no lot in stock")
        << "note, order"
        << "COFFRET"
        << "" << QStringLiteral("« CIRE » du kit n'a aucun lot en stock");
    // At the till: the customer's order page ("/C"), its line rung up with "1*".
    QTest::newRow("till, from an order") << "till, order"
                                         << "PANIER"
                                         << "M-001" << QString();
    QTest::newRow("till from an order, lot choice cancelled") << "till, order"
                                                              << "PANIER"
                                                              << "cancel" << QString();
    QTest::newRow("till from an order, no lot in stock")
        << "till, order"
        << "COFFRET"
        << "" << QStringLiteral("« CIRE » du kit n'a aucun lot en stock");
    // The kit of an invoice issued before delivery, delivered from the note's "Factures" page.
    QTest::newRow("delivery note, from an invoice") << "note, invoice"
                                                    << "PANIER"
                                                    << "M-001" << QString();
    QTest::newRow("delivery note from an invoice, lot choice cancelled") << "note, invoice"
                                                                         << "PANIER"
                                                                         << "cancel" << QString();
    QTest::newRow("delivery note from an invoice, no lot in stock")
        << "note, invoice"
        << "COFFRET"
        << "" << QStringLiteral("« CIRE » du kit n'a aucun lot en stock");
    // The honey itself, its lot edit left empty on a note: the lot is asked all the same, on every
    // road of a sale.
    QTest::newRow("honey, delivery note") << "note"
                                          << "MIEL"
                                          << "M-001" << QString();
    QTest::newRow("honey, delivery note, lot choice cancelled") << "note"
                                                                << "MIEL"
                                                                << "cancel" << QString();
    QTest::newRow("honey, invoice of goods") << "invoice"
                                             << "MIEL"
                                             << "M-001" << QString();
    QTest::newRow("honey, delivery note from an order") << "note, order"
                                                        << "MIEL"
                                                        << "M-001" << QString();
    QTest::newRow("honey, delivery note from an order, lot choice cancelled") << "note, order"
                                                                              << "MIEL"
                                                                              << "cancel" << QString();
    QTest::newRow("honey, invoice of goods from an order") << "invoice, order"
                                                           << "MIEL"
                                                           << "M-001" << QString();
    QTest::newRow("honey, delivery note from an invoice") << "note, invoice"
                                                          << "MIEL"
                                                          << "M-001" << QString();
    QTest::newRow("honey, delivery note from an invoice, lot choice cancelled") << "note, invoice"
                                                                                << "MIEL"
                                                                                << "cancel" << QString();
}

// A gift basket, or a jar of honey itself, sold on a delivery note, an invoice of goods or at the
// till, typed, taken from the customer's order or delivered from an invoice: the jar of honey leaves
// the stock from the lot the operator chose, never from lot 0, the lot dialog naming the jar. The
// choice cancelled, no line is written and the typing (or the line to take) stays; a component
// without any lot in stock is refused in French, nothing written.
void TestLotRoads::soldLotAskedOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(QString, kit);
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    const int kitCode = kit == QLatin1String("PANIER") ? 60 : kit == QLatin1String("MIEL") ? Honey : 61;
    const bool honey = kitCode == Honey;
    const bool fromOrder = road.endsWith(QLatin1String(", order"));
    const bool fromInvoice = road.endsWith(QLatin1String(", invoice"));
    // Each row's own invoice of one kit (or jar) to deliver to CL0001, numbered after the invoices
    // the rows before made.
    static int invoice = 9850;
    if (fromInvoice) {
        ++invoice;
        QVERIFY(Operator::Exec(
            QStringLiteral(
                "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PRIX) VALUES (%1, "
                "(SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM BL WHERE DETAIL BETWEEN 6 AND 10), 10, 9, "
                "1001, CURRENT_DATE, 1)")
                .arg(invoice)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, NOMENCLATURE, QTE, "
                           "MQX, PUHT, MPRIX, TVA) VALUES (%1, 1, 1, %2, %3, 1, 1, 10, 1, 5.5)")
                .arg(invoice)
                .arg(kitCode)
                .arg(honey ? 0 : 1)));
    }
    // Each row's own order for CL0001 of one kit, and of a can (the pending orders list the
    // orders of goods kept in stock); at the till, the counter's customer's order of one kit.
    const bool till = road.startsWith(QLatin1String("till"));
    static int order = 9800;
    if (fromOrder) {
        ++order;
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) "
                                              "VALUES (%1, %1, %2, CURRENT_DATE)")
                                   .arg(order)
                                   .arg(till ? 2147483647 : 1001)));
        for (const auto &[line, product] : {std::pair{1, kitCode}, {2, till ? 0 : 4}})
            if (product != 0)
                QVERIFY(Operator::Exec(
                    QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, PUHT) "
                                   "VALUES (%1, %2, %2, %3, 1, 10)")
                        .arg(order)
                        .arg(line)
                        .arg(product)));
    }
    Operator::ClearMessages();
    Reactivate();
    TSalesEditor *editor = nullptr;
    if (till) {
        if (!Operator::Active<TVAC>())
            TillSteps::OpenTill();
        TillSteps::NewCounterTicket();
        TillSteps::FocusEntry();
    } else {
        const bool note = road.startsWith(QLatin1String("note"));
        SalesSteps::OpenSalesWindow(note ? QStringLiteral("Bon de livraison") : QStringLiteral("Factures"),
                                    note ? QStringLiteral("TBLF") : QStringLiteral("TFactureF"));
        SalesSteps::BeginDocument(QStringLiteral("CL0001"), note ? 0 : 7);
        editor = SalesSteps::Editor();
        QVERIFY(editor);
    }
    const double before = LotStock(QStringLiteral("M-001"));
    const int linesBefore = KitLines(kitCode);
    const std::shared_ptr<LotAnswers> answers = ComponentLotAnswered(answer);
    if (fromOrder && till) {
        Operator::Enter(QStringLiteral("/C"));
        Operator::Settle(50);
        QCOMPARE(TillSteps::Till()->Details->currentWidget(), TillSteps::Till()->TabBCC);
        QVERIFY(Operator::ClickRow(TillSteps::Till()->GBCC, QStringLiteral("CODE"), order));
        TillSteps::FocusEntry();
        Operator::Type(QStringLiteral("1*"));
        Operator::Settle(100);
    } else if (fromOrder) {
        QVERIFY(SalesSteps::PendingLine(order, kitCode));
        QVERIFY(Operator::ClickButton(QStringLiteral("Livrer la ligne sélectionnée")));
        Operator::Settle(100);
    } else if (fromInvoice) {
        auto *note = qobject_cast<TBLF *>(editor);
        QVERIFY(note && SalesSteps::Reach(note->Factures));
        Operator::Settle(100);
        QVERIFY(Operator::ClickRow(note->Factures->Factures->UDetails, QStringLiteral("BL"), invoice));
        Operator::Click(note->Factures->LivrerLigne);
        Operator::Settle(100);
    } else if (editor) {
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        Operator::Enter(kit);
        // A note offers the honey's lots in its own edit; the quantity typed there at once, no
        // lot chosen, goes to the quantity.
        QCOMPARE(Operator::FocusName(),
                 honey && editor->inherits("TBLF") ? QStringLiteral("eLOT") : QStringLiteral("QteEdit"));
        Operator::Enter(QStringLiteral("1"));
        Operator::Enter(QStringLiteral("10"));
        Operator::Settle(100);
    } else {
        Operator::Enter(kit == QLatin1String("PANIER") ? QStringLiteral("9900060")
                                                       : QStringLiteral("9900061"));
        Operator::Settle(100);
    }
    Reactivate();
    ComponentLotAsked(*answers, answer, refusal);
    if (QTest::currentTestFailed())
        return;
    if (answer == QLatin1String("M-001")) {
        QCOMPARE(KitLines(kitCode), linesBefore + 1);
        QCOMPARE(LotStock(answer), before - 1);
        const QString lotOfLine =
            honey ? QStringLiteral("SELECT D.LOT FROM DETAILBL D JOIN BL B ON B.CODE=D.BL WHERE D.PRODUIT=%1 "
                                   "AND B.DETAIL<>9 ORDER BY B.DT DESC, D.BL DESC ROWS 1")
                  : QStringLiteral("SELECT K.LOT FROM KITBL K JOIN DETAILBL D ON D.BL=K.BL AND "
                                   "D.NAUTO=K.NAUTO JOIN BL B ON B.CODE=D.BL WHERE D.PRODUIT=60 "
                                   "AND K.PRODUIT=%1 AND B.DETAIL<>9 "
                                   "ORDER BY D.BL DESC, D.NAUTO DESC ROWS 1");
        QCOMPARE(Operator::Value(lotOfLine.arg(Honey)).toInt(), 1);
    } else {
        QCOMPARE(KitLines(kitCode), linesBefore);
        QCOMPARE(LotStock(QStringLiteral("M-001")), before);
        // The line typed is still on the entry row, for it to be confirmed again.
        if (editor && !fromOrder && !fromInvoice) {
            QCOMPARE(editor->rxRef->text(), kit);
            QCOMPARE(editor->QteEdit->text(), QStringLiteral("1"));
        }
    }
    // The order's line counts what was delivered of it, nothing when nothing was written.
    if (fromOrder && !till)
        QCOMPARE(
            Operator::Value(
                QStringLiteral("SELECT COALESCE(LIV, 0) FROM DETAILSBCC WHERE BC=%1 AND LINE=1").arg(order))
                .toDouble(),
            answer == QLatin1String("M-001") ? 1.0 : 0.0);
    if (fromOrder && till) {
        // The order page shows what is left to ring up of the line, the order itself unchanged.
        Reactivate();
        TDataSet *left = TillSteps::Till()->Data->DBCC;
        QVERIFY(left->Locate(QStringLiteral("CODE"), order));
        QCOMPARE(left->FieldByName(QStringLiteral("QTE"))->AsFloat(),
                 answer == QLatin1String("M-001") ? 0.0 : 1.0);
        if (TillSteps::Till()->Details->currentWidget() == TillSteps::Till()->TabBCC)
            Operator::Enter(QStringLiteral("/c"));
    }
    if (editor)
        SalesSteps::AbandonNew();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

void TestLotRoads::productionTakesItsComponentsLot_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("answer"); // the lot chosen, "cancel", or "" where nothing is asked
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("editRecipe"); // "Permettez moi de modifier la nomenclature...", then "Accepter"
    QTest::newRow("lot chosen") << "NOUGAT"
                                << "M-001" << QString() << false;
    QTest::newRow("lot choice cancelled") << "NOUGAT"
                                          << "cancel" << QString() << false;
    QTest::newRow("no lot in stock") << "BOUGIE"
                                     << "" << QStringLiteral("« CIRE » du kit n'a aucun lot en stock")
                                     << false;
    QTest::newRow("recipe edited, lot chosen") << "NOUGAT"
                                               << "M-001" << QString() << true;
    QTest::newRow("recipe edited, lot choice cancelled") << "NOUGAT"
                                                         << "cancel" << QString() << true;
}

// Two nougats made on a production order: the jar of honey each takes leaves the stock from the lot the
// operator chose, the lot dialog naming the jar, never from lot 0. The choice cancelled, no line is
// written; a component without any lot in stock is refused in French, nothing written.
void TestLotRoads::productionTakesItsComponentsLot()
{
    QFETCH(QString, product);
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    QFETCH(bool, editRecipe);
    const int made = product == QLatin1String("NOUGAT") ? 62 : 63;
    const auto linesMade = [made] {
        return Operator::Value(
                   QStringLiteral("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE PRODUIT=%1").arg(made))
            .toInt();
    };
    Operator::ClearMessages();
    Reactivate();
    const Road &r = RoadNamed(QStringLiteral("production"));
    QWidget *window = EntrySteps::NewDocumentOn(r.Page, r.Button, r.Class, r.Prepare);
    QVERIFY(window);
    const double stockBefore = LotStock(QStringLiteral("M-001"));
    const int linesBefore = linesMade();
    const std::shared_ptr<LotAnswers> answers = ComponentLotAnswered(answer);
    auto *before = Operator::Shown<QCheckBox>(QStringLiteral("cbBeforeValidation"));
    QVERIFY(before);
    if (before->isChecked() != editRecipe) {
        Operator::Click(before);
        QVERIFY(Operator::FocusOn(Operator::Shown(QStringLiteral("rxRef"))));
    }
    EntrySteps::TypeKeys(r.Keys, product, QStringLiteral("2"), QStringLiteral("4"));
    auto *stack = Operator::Shown<QStackedWidget>(QStringLiteral("LinesStack"));
    if (editRecipe) {
        QVERIFY(stack && stack->currentIndex() == 1);
        QVERIFY(Operator::ClickButton(QStringLiteral("Accepter"), stack));
        Operator::Settle(100);
    }
    Reactivate();
    ComponentLotAsked(*answers, answer, refusal);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM KITFAB WHERE PRODUIT=%1 AND LOT=0").arg(Honey))
            .toInt(),
        0);
    if (answer == QLatin1String("M-001")) {
        QCOMPARE(linesMade(), linesBefore + 1);
        QCOMPARE(LotStock(answer), stockBefore - 2);
        QCOMPARE(
            Operator::Value(QStringLiteral("SELECT K.LOT FROM KITFAB K JOIN DETAILSFABRICATION D ON "
                                           "D.FABRICATION=K.FABRICATION AND D.NL=K.NL WHERE D.PRODUIT=62 "
                                           "AND K.PRODUIT=%1")
                                .arg(Honey))
                .toInt(),
            1);
    } else {
        QCOMPARE(linesMade(), linesBefore);
        QCOMPARE(LotStock(QStringLiteral("M-001")), stockBefore);
    }
    // A copy still waiting goes; the box is left unticked for the next rows.
    if (stack && stack->currentIndex() == 1)
        QVERIFY(Operator::ClickButton(QStringLiteral("Annuler"), stack));
    if (before->isChecked())
        Operator::Click(before);
    Reactivate();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

// A basket sold on a delivery note, its "Nomenclature" page opened on its line and a jar of propolis
// added to it: the propolis leaves the stock from the lot the operator chose for it.
void TestLotRoads::componentAddedToASoldKitTakesItsLot()
{
    Operator::ClearMessages();
    Reactivate();
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    auto answers = std::make_shared<LotAnswers>();
    AnswerLot(answers, QStringLiteral("M-001"));
    SalesSteps::TypeLine(QStringLiteral("PANIER"), QStringLiteral("1"), QStringLiteral("10"));
    Reactivate();
    QCOMPARE(answers->Asked, 1);
    QVERIFY(Operator::ClickRow(w->LineGrid, QStringLiteral("PRODUIT"), 60, 1));
    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Nomenclature")));
    Operator::Settle(100);
    auto *kit = w->findChild<TFKIT *>(QStringLiteral("Nomenclature"));
    QVERIFY(kit);
    QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), 2147483647, 0));
    QVERIFY(Operator::FocusOn(kit->rxRef_));
    const double before =
        Operator::Value(QStringLiteral("SELECT STOCK FROM LOTS WHERE PRODUIT=52 AND LOT=1")).toDouble();
    AnswerLot(answers, QStringLiteral("P-001"));
    Operator::Enter(QStringLiteral("PROPOLIS"));
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(kit->QteKit));
    Operator::Enter(QStringLiteral("1"));
    Operator::Settle(100);
    Reactivate();
    QCOMPARE(answers->Asked, 2);
    QVERIFY2(answers->Captions.value(1).contains(QStringLiteral("« PROPOLIS »")),
             qPrintable(answers->Captions.value(1)));
    QVERIFY2(!Shown().contains(QStringLiteral("rreur")), qPrintable(Shown()));
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT LOT FROM KITBL WHERE BL=%1 AND PRODUIT=52").arg(kit->Document()))
                 .toInt(),
             1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT STOCK FROM LOTS WHERE PRODUIT=52 AND LOT=1")).toDouble(),
             before - 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT=52 AND LOT=0"))
                 .toInt(),
             0);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

// Three jars of honey brought back by a customer, typed on the return's entry row (reference,
// quantity, price, cost): the lot is asked, M-001 chosen, and the return's line carries it.
void TestLotRoads::customerReturnAsksItsLot()
{
    Reactivate();
    SalesSteps::OpenSalesWindow(QStringLiteral("Retours clients"), QStringLiteral("TRLF"));
    auto *w = qobject_cast<TRC *>(Operator::ActiveWindow());
    QVERIFY(w);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("CL0002"));
    Operator::Settle(100);
    QVERIFY(Operator::ClickRow(w->GRL, QStringLiteral("ID"), 2147483647, 4));
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    auto answers = std::make_shared<LotAnswers>();
    AnswerLot(answers, QStringLiteral("M-001"));
    for (const char *typed : {"MIEL", "3", "9", "4"}) {
        Operator::Enter(QString::fromLatin1(typed));
        Operator::Settle(30);
    }
    Operator::Settle(100);
    Reactivate();
    QCOMPARE(answers->Asked, 1);
    QVERIFY2(!Shown().contains(QStringLiteral("rreur")), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT L.NUMERO, D.QTE FROM DETAILSRL D JOIN LOTS L ON L.PRODUIT=D.PRODUIT "
                                "AND L.LOT=D.LOT WHERE D.RL=%1 AND D.PRODUIT=%2")
                     .arg(w->Data->DocumentCode())
                     .arg(Honey)),
             (QList<QVariantList>{{QStringLiteral("M-001"), 3.0}}));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

void TestLotRoads::productReplacedByALotProduct_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("use"); // the product's one use: "note" sold on a note, "order" ordered
    QTest::addColumn<QString>("shown");
    QTest::newRow("sold on a delivery note")
        << 70 << "note"
        << QStringLiteral(
               "L'opération de substitution de produit n'a pas abouti. Le produit « MIEL » est "
               "géré par lot : le lot doit être choisi sur chaque ligne qui le fait entrer ou sortir "
               "du stock. « SIROP » ne peut pas être remplacé par ce produit.");
    QTest::newRow("ordered only") << 71 << "order"
                                  << QStringLiteral("Opération de substitution de produit réussie");
}

// On the product card, a product without lots marked and replaced by honey, managed by lot ("Marquer",
// then "Remplacer par ce produit" on honey): the jars it sold would leave honey's lot 0, which nobody chose,
// so the replacement is refused and the operator told why, nothing changed; a product only ordered (no
// stock moved) is replaced.
void TestLotRoads::productReplacedByALotProduct()
{
    QFETCH(int, product);
    QFETCH(QString, use);
    QFETCH(QString, shown);
    const bool sold = use == QLatin1String("note");
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (%1, '%2', "
                                      "'Sirop', 1, 5.5)")
                           .arg(product)
                           .arg(sold ? QStringLiteral("SIROP") : QStringLiteral("NECTAR"))));
    if (sold) {
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, "
                                          "PRIX) VALUES (9870, 9870, 3, 0, 1001, CURRENT_DATE, 1)")));
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, "
                                          "MPRIX, TVA) VALUES (9870, 1, 1, %1, 2, 1, 3, 1, 5.5)")
                               .arg(product)));
    } else {
        QVERIFY(Operator::Exec(QStringLiteral(
            "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (9871, 9871, 1001, CURRENT_DATE)")));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, PUHT) "
                                              "VALUES (9871, 1, 1, %1, 2, 3)")
                                   .arg(product)));
    }
    const double honeyStock = LotStock(QStringLiteral("M-001"));
    const double fromLotZero = FromLotZero();
    Operator::ClearMessages();
    Reactivate();
    TProductsF *card = StockSteps::ProductCard();
    QVERIFY(card);
    StockSteps::ShowProduct(product);
    QVERIFY(StockSteps::CardMenu(card, QStringLiteral("Marquer")));
    StockSteps::ShowProduct(Honey);
    QVERIFY(StockSteps::CardMenu(card, QStringLiteral("Remplacer par ce produit")));
    Reactivate();
    QCOMPARE(Operator::Messages(), QStringList{shown});
    const QString line = sold ? QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=9870")
                              : QStringLiteral("SELECT PRODUIT FROM DETAILSBCC WHERE BC=9871");
    QCOMPARE(Operator::Value(line).toInt(), sold ? product : Honey);
    QCOMPARE(FromLotZero(), fromLotZero);
    QCOMPARE(LotStock(QStringLiteral("M-001")), honeyStock);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

void TestLotRoads::countCarriesItsLot_data()
{
    QTest::addColumn<QString>("road");    // "typed" on the lot's row of the list, or a count "file"
    QTest::addColumn<QString>("answer");  // the lot chosen for the file's product, or "cancel"
    QTest::addColumn<QString>("counted"); // the lot whose count reads Count afterwards ("": none)
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("inventory typed") << "typed" << QString() << "G-002" << 5.0 << QString();
    QTest::newRow("count file, lot chosen") << "file"
                                            << "G-001"
                                            << "G-001" << 7.0 << QString();
    QTest::newRow("count file, lot choice cancelled")
        << "file"
        << "cancel" << QString() << 0.0
        << QStringLiteral("Le produit du code à barres 9900053 est géré par lot : aucun lot n'a été choisi.");
}

// Royal jelly counted in "Saisie des inventaires": typed on the row of its lot G-002, or read from a
// count file naming its barcode (partial mode), the lot dialog asking which lot the file counts. The
// count lands on that lot and on no other, never on lot 0; the choice cancelled, the file is refused
// in French and no count changes.
void TestLotRoads::countCarriesItsLot()
{
    QFETCH(QString, road);
    QFETCH(QString, answer);
    QFETCH(QString, counted);
    QFETCH(double, count);
    QFETCH(QString, refusal);
    const auto counts = [] {
        QMap<QString, double> byLot;
        for (const QVariantList &r : Operator::Rows(QStringLiteral(
                 "SELECT COALESCE(L.NUMERO, 'lot 0'), S.Q1 FROM STOCKINIT S LEFT JOIN LOTS L ON "
                 "L.PRODUIT=S.PRODUIT AND L.LOT=S.LOT AND S.LOT<>0 WHERE S.PRODUIT=53")))
            byLot.insert(r.value(0).toString(), r.value(1).toDouble());
        return byLot;
    };
    QMap<QString, double> expected = counts();
    if (!counted.isEmpty())
        expected.insert(counted, count);
    Operator::ClearMessages();
    Reactivate();
    TEcartsStocks *window = StockSteps::Counts();
    QVERIFY(window);
    const std::shared_ptr<LotAnswers> answers = ComponentLotAnswered(answer);
    if (road == QLatin1String("typed")) {
        QVERIFY(Operator::ShowTab(window->Pages, QStringLiteral("Saisie manuelle")));
        auto *grid = Operator::Shown<TProGrid>(QStringLiteral("GProduits"));
        QVERIFY(grid);
        QVERIFY(Operator::ClickRow(grid, QStringLiteral("NUMERO"), counted,
                                   qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
        QCOMPARE(window->Data->Inventaire->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 53);
        QVERIFY(Operator::FocusOn(window->QteEdit));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::number(count));
        Operator::Settle(100);
    } else {
        StockSteps::ReadCountFile("9900053,7\n", QStringLiteral("Inventaire partiel"));
    }
    Reactivate();
    QCOMPARE(answers->Asked, road == QLatin1String("file") ? 1 : 0);
    if (!refusal.isEmpty())
        QVERIFY2(Shown().contains(refusal), qPrintable(Shown()));
    else
        QVERIFY2(!Shown().contains(QStringLiteral("rreur")), qPrintable(Shown()));
    QCOMPARE(counts(), expected);
    QVERIFY(!expected.contains(QStringLiteral("lot 0")));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

void TestLotRoads::recipeAppliedToPastProduction_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("fromLot"); // the line took its honey from M-001, or took none
    QTest::addColumn<QString>("refusal");
    QTest::newRow("line took its honey from a lot") << "NOUGAT" << true << QString();
    QTest::newRow("line took no honey")
        << "PAIN" << false
        << QStringLiteral("Le composant « MIEL » est géré par lot et la formule ne lui donne aucun lot");
}

// On the product card, the recipe (whose jar of honey has no lot) applied to today's production
// ("Nomenclatures", "Appliquer", the day): a line that took its honey from M-001 is made again from
// the recipe and still takes it from M-001, never from lot 0; a line that never said which lot
// refuses the whole in French, its consumption as it was.
void TestLotRoads::recipeAppliedToPastProduction()
{
    QFETCH(QString, product);
    QFETCH(bool, fromLot);
    QFETCH(QString, refusal);
    const int made = product == QLatin1String("NOUGAT") ? 62 : 64;
    static int order = 9950;
    ++order;
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FABRICATION (CODE, NUMERO, OPDATE) VALUES (%1, %1, CURRENT_DATE)")
            .arg(order)));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, "
                                      "NOMENCLATURE) VALUES (%1, 1, %2, 0, 2, 1)")
                           .arg(order)
                           .arg(made)));
    QVERIFY(Operator::Exec(
        (fromLot ? QStringLiteral("UPDATE KITFAB SET LOT=1 WHERE FABRICATION=%1 AND PRODUIT=%2")
                 : QStringLiteral("DELETE FROM KITFAB WHERE FABRICATION=%1 AND PRODUIT=%2"))
            .arg(order)
            .arg(Honey)));
    const QString consumption =
        QStringLiteral("SELECT PRODUIT, LOT, QTE FROM KITFAB WHERE FABRICATION=%1 ORDER BY 1, 2").arg(order);
    const QList<QVariantList> consumed = Operator::Rows(consumption);
    const double stock = LotStock(QStringLiteral("M-001"));
    const double fromLotZero = FromLotZero();
    Operator::ClearMessages();
    Reactivate();
    TProductsF *card = StockSteps::ProductCard();
    QVERIFY(card);
    StockSteps::ShowProduct(made);
    QVERIFY(RecipeSteps::ShowRecipes());
    auto *recipes = card->findChild<TFNomenclatures *>();
    QVERIFY(recipes);
    auto period = std::make_shared<bool>(false);
    Operator::OnDialog([period](QWidget *Dialog) {
        auto *dates = qobject_cast<TDeuxDates *>(Dialog);
        if (!dates)
            return false;
        // As the calendar drops them in: the day the line was made.
        dates->eDebut->setDate(QDate::currentDate());
        dates->eFin->setDate(QDate::currentDate());
        *period = true;
        return Operator::ClickButton(QStringLiteral("OK"), Dialog);
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Appliquer"), recipes));
    Operator::Settle(200);
    Reactivate();
    QVERIFY(*period);
    if (refusal.isEmpty()) {
        QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Opération réussie.")});
    } else {
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Shown().startsWith(QStringLiteral("La procédure n'a pas pu être réalisée.")),
                 qPrintable(Shown()));
        QVERIFY2(Shown().contains(refusal), qPrintable(Shown()));
    }
    QCOMPARE(Operator::Rows(consumption), consumed);
    QCOMPARE(LotStock(QStringLiteral("M-001")), stock);
    QCOMPARE(FromLotZero(), fromLotZero);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::ClearMessages();
}

OPERATOR_TEST_MAIN(TestLotRoads)
#include "tst_lot_roads.moc"
