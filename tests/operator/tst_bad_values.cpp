#include "tests/support/Operator.h"

#include "PurchaseSteps.h"
#include "SalesSteps.h"
#include "TillSteps.h"

#include "components/GMButtons.h"
#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "core/datamodule/QueriesXI.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/payments/PaymentForms.h"
#include "platform/data/DataSet.h"
#include "sales/documents/SalesEditor.h"
#include "sales/thirdparties/CardWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cmath>

// Every number an operator types in the windows of the ribbon and the home screen, given the
// values nobody means: 0, -1, a thousand million, letters, a decimal written with a point. Each
// is taken where the window takes it (a point is the decimal comma) or refused with a French
// message or by the edit itself (letters), never stored wrong nor lost silently: the folder is
// read back after each.
class TestBadValues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void typedNumber_data();
    void typedNumber();
    void noteDiscount_data();
    void noteDiscount();
    void documentNumber_data();
    void documentNumber();
    void documentDate_data();
    void documentDate();
    void companyField_data();
    void companyField();
    void unnamedCustomer_data();
    void unnamedCustomer();
};

namespace
{

const double AsShown = -12345;

enum Field {
    NoteQuantity,
    NotePrice,
    NoteDiscount,
    ReceiptQuantity,
    ReceiptPrice,
    IssueQuantity,
    TillQuantity,
    PaymentAmount,
    SupplierPaymentAmount
};

// Where a field's typed value lands: the rows of its table for the product typed (or the
// payments of the customer or the supplier), and the value column.
struct Target {
    const char *Table;
    const char *Where;
    const char *Column;
};

Target targetOf(Field F)
{
    switch (F) {
    case NoteQuantity:
        return {"DETAILBL D JOIN BL B ON B.CODE=D.BL", "D.PRODUIT=4 AND B.DETAIL=0", "D.QTE"};
    case NotePrice:
        return {"DETAILBL D JOIN BL B ON B.CODE=D.BL", "D.PRODUIT=4 AND B.DETAIL=0", "D.PUHT"};
    case NoteDiscount:
        return {"DETAILBL D JOIN BL B ON B.CODE=D.BL", "D.PRODUIT=4 AND B.DETAIL=0", "D.REMISE"};
    case ReceiptQuantity:
        return {"DETAILSBR", "PRODUIT=4", "QTE"};
    case ReceiptPrice:
        return {"DETAILSBR", "PRODUIT=4", "PUHT"};
    case IssueQuantity:
        return {"DETAILSBS", "PRODUIT=4", "QTE"};
    case TillQuantity:
        return {"DETAILBL", "PRODUIT=4", "QTE"};
    case PaymentAmount:
        return {"REGLEMENT_C", "TIERS=1003", "RECU"};
    case SupplierPaymentAmount:
        return {"REGLEMENT_F", "TIERS=2001", "MONTANT"};
    }
    return {};
}

int rowsOf(Field F, const QString &Extra = QString())
{
    const Target t = targetOf(F);
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2%3")
                               .arg(QString::fromLatin1(t.Table), QString::fromLatin1(t.Where), Extra))
        .toInt();
}

int rowsHolding(Field F, double Value)
{
    return rowsOf(F, QStringLiteral(" AND ABS(%1 - (%2)) < 0.000001")
                         .arg(QString::fromLatin1(targetOf(F).Column))
                         .arg(Value, 0, 'g', 17));
}

void openFromRibbon(const QString &Page, const QString &Button, const QString &Class)
{
    if (Operator::ActiveClass() == Class)
        return;
    QVERIFY(Operator::Ribbon(Page, Button));
    QVERIFY2(Operator::WaitForWindow(Class), qPrintable(Operator::ActiveClass()));
    Operator::Settle(100);
}

// A new delivery note for CL0001, the line COCA33 typed: Quantity + Enter, Price + Enter, or
// the price left typed and Discount typed in its edit + Enter.
void typeNoteLine(const QString &Quantity, const QString &Price, const QString &Discount = QString())
{
    openFromRibbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison"),
                   QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    Operator::Enter(QStringLiteral("COCA33"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Quantity);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    if (Discount.isNull()) {
        Operator::Enter(Price);
    } else {
        Operator::Type(Price);
        QVERIFY(Operator::FocusOn(w->eRemise));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(Discount);
    }
    Operator::Settle(100);
}

void typeReceiptLine(const QString &Quantity, const QString &Price)
{
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COCA33"), Quantity, Price);
}

void typeIssueLine(const QString &Quantity)
{
    openFromRibbon(QStringLiteral("Stock"), QStringLiteral("Bons de sortie"), QStringLiteral("TBonDeSortie"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("COCA33"));
    for (int i = 0; i < 4 && Operator::FocusName() != QLatin1String("QteEdit"); ++i)
        Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(Quantity);
    Operator::Settle(100);
}

// A counter ticket, COCA33 by its barcode, then the number typed and "*".
void typeTillQuantity(const QString &Quantity)
{
    if (Operator::ActiveClass() != QLatin1String("TVAC"))
        TillSteps::OpenTill();
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450041"));
    Operator::Type(Quantity + QLatin1Char('*'));
    Operator::Settle(100);
}

// A new payment of Amount, "Valider": a customer's from CL0003, or a supplier's to FR0001.
void typePayment(const QString &Amount, bool Customer = true)
{
    const QString window = Customer ? QStringLiteral("TMvtClient") : QStringLiteral("TMvtFournisseur");
    if (Operator::ActiveClass() != window) {
        if (Customer)
            openFromRibbon(QStringLiteral("Documents de vente"), QStringLiteral("Règlements client"),
                           QStringLiteral("TRGC"));
        else
            openFromRibbon(QStringLiteral("Documents d'achat"), QStringLiteral("Règlements fournisseur"),
                           QStringLiteral("TRGF"));
    }
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(Operator::WaitForWindow(window));
    Operator::Settle(100);
    Operator::MainWindowActive();
    auto *w = qobject_cast<TPaymentWindow *>(Operator::ActiveWindow());
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->eMontant));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Amount);
    QVERIFY(Operator::FocusOn(w->ePrincipal));
    Operator::Type(Customer ? QStringLiteral("CL0003") : QStringLiteral("FR0001"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    Operator::Answer(QStringLiteral("pas été épuisé en entier"), 1);
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
}

// What an operator leaves behind a refused value: the questions answered "Non", the entry row
// cleared, a new document's header abandoned.
void leave()
{
    for (int i = 0; i < 3 && !Operator::OpenDialogText().isEmpty(); ++i) {
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(50);
    }
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    SalesSteps::AbandonNew();
}

} // namespace

void TestBadValues::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    QVERIFY(Operator::MainWindowActive());
    // Stock enough for every issue note typed, so that only the value typed decides.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET STOCK = 1000 WHERE CODE = 4")));
}

void TestBadValues::init()
{
    Operator::ClearMessages();
}

void TestBadValues::typedNumber_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    // The value the folder holds afterwards for the row typed; NaN: nothing stored (the value
    // refused, with a message or by the edit); AsShown: the value the edit showed before.
    QTest::addColumn<double>("stored");
    // A question the value raises, answered "Non" (empty: none).
    QTest::addColumn<QString>("question");
    const double none = std::nan("");
    const QString zeroPrice = QStringLiteral("prix nul");
    struct Row {
        Field F;
        const char *Name;
    };
    const Row rows[] = {{NoteQuantity, "delivery note quantity"},
                        {NotePrice, "delivery note price"},
                        {NoteDiscount, "delivery note discount"},
                        {ReceiptQuantity, "goods receipt quantity"},
                        {ReceiptPrice, "goods receipt price"},
                        {IssueQuantity, "issue note quantity"},
                        {TillQuantity, "till quantity"},
                        {PaymentAmount, "customer payment amount"},
                        {SupplierPaymentAmount, "supplier payment amount"}};
    for (const Row &r : rows) {
        const bool price = r.F == NotePrice || r.F == ReceiptPrice;
        const bool payment = r.F == PaymentAmount || r.F == SupplierPaymentAmount;
        // At the till "*" takes a quantity above 0 only, and the configured maximum: the line
        // keeps its quantity of 1.
        const bool till = r.F == TillQuantity;
        auto add = [&](const char *Value, const QString &Typed, double Stored, const QString &Question = {}) {
            QTest::addRow("%s, %s", r.Name, Value) << int(r.F) << Typed << Stored << Question;
        };
        add("0", QStringLiteral("0"),
            till                  ? 1.0
            : r.F == NoteDiscount ? 0.0
                                  : none,
            price ? zeroPrice : QString());
        // A negative payment is a refund (to the customer, from the supplier).
        if (!till)
            add("-1", QStringLiteral("-1"), payment ? -1.0 : none);
        // A payment or a purchase price may be that large; a sales price, a quantity or a rate
        // may not.
        add("1e9", QStringLiteral("1000000000"), till ? 1.0 : r.F == ReceiptPrice || payment ? 1e9 : none);
        if (r.F == NotePrice) {
            // A few zeros too many, refused as the billion is; a price that the price decimals
            // make nothing of is a zero price, asked about.
            add("99 999 999", QStringLiteral("99999999"), none);
            add("below a cent", QStringLiteral("0,001"), none, zeroPrice);
        }
        // Letters are refused by the edit, which keeps what it showed: the price proposed, no
        // quantity, no discount.
        add("letters", QStringLiteral("abc"),
            till                  ? 1.0
            : r.F == NoteDiscount ? 0.0
            : price               ? AsShown
                                  : none);
        add("point", QStringLiteral("2.5"), 2.5);
    }
}

void TestBadValues::typedNumber()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, question);
    const Field f = Field(field);
    const int before = rowsOf(f);
    const int holdingBefore = std::isnan(stored) || stored == AsShown ? 0 : rowsHolding(f, stored);
    if (!question.isEmpty())
        Operator::Answer(question, 7);
    switch (f) {
    case NoteQuantity:
        typeNoteLine(typed, QStringLiteral("2"));
        break;
    case NotePrice:
        typeNoteLine(QStringLiteral("1"), typed);
        break;
    case NoteDiscount:
        typeNoteLine(QStringLiteral("1"), QStringLiteral("2"), typed);
        break;
    case ReceiptQuantity:
        typeReceiptLine(typed, QStringLiteral("2"));
        break;
    case ReceiptPrice:
        typeReceiptLine(QStringLiteral("1"), typed);
        break;
    case IssueQuantity:
        typeIssueLine(typed);
        break;
    case TillQuantity:
        typeTillQuantity(typed);
        break;
    case PaymentAmount:
        typePayment(typed);
        break;
    case SupplierPaymentAmount:
        typePayment(typed, false);
        break;
    }
    const QStringList shown = Operator::Messages();
    const int after = rowsOf(f);
    // A payment refused puts the cursor back in its amount, and says why.
    if ((f == PaymentAmount || f == SupplierPaymentAmount) && std::isnan(stored)) {
        auto *w = qobject_cast<TPaymentWindow *>(Operator::ActiveWindow());
        QVERIFY(w);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eMontant));
        QVERIFY2(shown.join(u'|').contains(QStringLiteral("montant du règlement n'est pas saisi")),
                 qPrintable(shown.join(u'|')));
        // Letters typed into the amount are refused where they are typed, and said.
        if (typed == QLatin1String("abc"))
            QVERIFY2(shown.filter(QStringLiteral("attend un nombre")).size() == 3,
                     qPrintable(shown.join(u'|')));
    }
    leave();
    if (QTest::currentTestFailed())
        return;
    const QString said =
        QStringLiteral("typed %1, messages: %2").arg(typed, shown.join(QStringLiteral(" | ")));
    if (std::isnan(stored))
        QVERIFY2(
            after == before,
            qPrintable(QStringLiteral("stored: %1 rows before, %2 after; ").arg(before).arg(after) + said));
    else if (f == TillQuantity)
        // The ticket's line, rung up at 1, holds what "*" made of it.
        QVERIFY2(rowsHolding(f, stored) > holdingBefore, qPrintable(said));
    else if (stored == AsShown)
        QVERIFY2(after == before + 1, qPrintable(said));
    else
        QVERIFY2(after == before + 1 && rowsHolding(f, stored) == holdingBefore + 1, qPrintable(said));
}

void TestBadValues::noteDiscount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("percent");
    // The discount each line of 2,00 holds afterwards (an amount becomes the rate it is of
    // the note's total), and the message shown.
    QTest::addColumn<double>("lineDiscount");
    QTest::addColumn<QString>("said");
    // The note's discount excluding tax as the folder sums it and the window shows it.
    QTest::addColumn<double>("noteDiscount");
    QTest::newRow("amount") << "0.5" << false << 25.0 << QString() << 0.5;
    QTest::newRow("percent") << "10" << true << 10.0 << QString() << 0.2;
    QTest::newRow("whole percent") << "100" << true << 100.0 << QString() << 2.0;
    // Above the whole, every line's amount would fall below nothing.
    QTest::newRow("percent above the whole")
        << "150" << true << 0.0 << QStringLiteral("Remise invalide : 150 %") << 0.0;
    // An amount not below the note's total is ignored, as the till ignores it.
    QTest::newRow("amount of the whole") << "1e9" << false << 0.0 << QString() << 0.0;
}

// The discount of a whole delivery note (F8, "Valeur de la remise") typed over its line of
// COCA33 at 2,00: taken and spread over the line, or refused in French with the line as it
// was, and nothing asked again when the operator moves on.
void TestBadValues::noteDiscount()
{
    QFETCH(QString, typed);
    QFETCH(bool, percent);
    QFETCH(double, lineDiscount);
    QFETCH(QString, said);
    QFETCH(double, noteDiscount);
    typeNoteLine(QStringLiteral("1"), QStringLiteral("2"));
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    const QVariant note = w->Frame()->Header->FieldByName(QStringLiteral("CODE"))->Value();
    auto asked = std::make_shared<bool>(false);
    Operator::OnDialog([=](QWidget *d) {
        auto *q = qobject_cast<TxiQuery *>(d);
        if (!q || q->_Caption->text() != QLatin1String("Valeur de la remise"))
            return false;
        *asked = true;
        Operator::FocusOn(q->eCalc);
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Type(typed);
        if (percent)
            Operator::Click(q->Percent);
        Operator::Click(q->OkBtn);
        return true;
    });
    Operator::Key(Qt::Key_F8);
    Operator::Settle(150);
    QVERIFY(*asked);
    const QStringList shown = Operator::Messages();
    // Moving on: the line is not asked to the folder again.
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    const QStringList next = Operator::Messages();
    const QVariant stored = Operator::Value(
        QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=%1 AND PRODUIT=4").arg(note.toString()));
    const QVariantList totals =
        Operator::Rows(QStringLiteral("SELECT MHT, REMISE FROM BL WHERE CODE=%1").arg(note.toString()))
            .value(0);
    const double shownDiscount = w->Frame()->Header->FieldByName(QStringLiteral("REMISE"))->AsFloat();
    leave();
    if (said.isEmpty())
        QCOMPARE(shown, QStringList());
    else
        QVERIFY2(shown.size() == 1 && shown.first().contains(said), qPrintable(shown.join(u'|')));
    QCOMPARE(next, QStringList());
    QVERIFY2(!stored.isNull(), "the note's line");
    QCOMPARE(stored.toDouble(), lineDiscount);
    QCOMPARE(totals, (QVariantList{2.0, noteDiscount}));
    QCOMPARE(shownDiscount, noteDiscount);
}

// The document windows of the ribbon whose header proposes the new document's number, and the
// table that keeps their headers.
struct NumberedWindow {
    const char *Page;
    const char *Button;
    const char *Class;
    const char *Table;
    // A number below 1 gives the new document one of the frame's own: 1, or the next one.
    bool BelowOneNumberedByFrame = false;
    // The header's list (or name edit) that must name something before the document is stored,
    // and what is typed into it.
    const char *Party = nullptr;
    const char *PartyTyped = nullptr;
    // The company's modules the window's ribbon button needs, turned on before it is opened.
    int Modules = 0;
};

// Production, packaging, the depots and several units.
constexpr int StockModules = 2 | 8 | 64 | 256;

const NumberedWindow numberedWindows[] = {
    {"Documents de vente", "Bon de livraison", "TBLF", "BL"},
    {"Documents de vente", "Factures", "TFactureF", "BL"},
    {"Documents de vente", "Factures prestation", "TFacturePrestationF", "BL"},
    {"Documents de vente", "Bon de commande", "TBCCF", "BCC"},
    {"Documents de vente", "Devis et Proformas", "TFDevis", "DEVIS"},
    {"Documents de vente", "Retours clients", "TRLF", "RL"},
    {"Documents de vente", "Avoirs clients", "TAvoirsF", "RL"},
    {"Documents d'achat", "Bon d'entrée", "TBE", "BE", true, "TiersCode", "Bra"},
    {"Documents d'achat", "Facture d'achat", "TFactureAchatF", "BE", true, "TiersCode", "Bra"},
    {"Documents d'achat", "Bon de commande", "TBCFF", "BCF", false, "Fournisseur", "Bra"},
    {"Documents d'achat", "Retours fournisseurs", "TretoursF", "RF", true, "eDENOMINATION", "Bra"},
    {"Documents d'achat", "Avoirs fournisseurs", "TAvoirsFF", "RF", true, "eDENOMINATION", "Bra"},
    {"Stock", "Bons de sortie", "TBonDeSortie", "BS", false, nullptr, nullptr, StockModules},
    {"Stock", "PV de sortie", "TPV_F", "PV", false, nullptr, nullptr, StockModules},
    {"Stock", "Cessions faites", "TBonDeCessionF", "CF", false, nullptr, nullptr, StockModules},
    {"Stock", "Cessions reçues", "TCRF", "CR", false, nullptr, nullptr, StockModules},
    {"Stock", "Bons de réintégration", "TFReintegration", "REINTEGRATION", true, nullptr, nullptr,
     StockModules},
    {"Stock", "Production", "TFabF", "FABRICATION", true, nullptr, nullptr, StockModules},
    {"Documents d'achat", "Bon de dotation", "TDotation", "DOTATIONS", true, "eDestination", "ATE",
     StockModules},
    {"Documents d'achat", "Bon de sortie", "TSortieEmballage", "BONEMBALLAGE", false, nullptr, nullptr,
     StockModules},
    {"Documents d'achat", "Transferts inter-dépôts", "TTransfertEmballage", "BONEMBALLAGE", false, nullptr,
     nullptr, StockModules},
};

int documentsNumbered(const char *Table, qint64 Number)
{
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NUMERO=%2")
                               .arg(QLatin1String(Table))
                               .arg(Number))
        .toInt();
}

int documentsOf(const char *Table)
{
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(Table))).toInt();
}

// A new document left: "Annuler", "Oui" to its question.
struct AbandonNew {
    TDocumentEditor *W;
    ~AbandonNew()
    {
        if (W->HeaderDataSet()->State() != dsInsert)
            return;
        Operator::Answer(QStringLiteral("abandonner"), 6);
        Operator::MainWindowActive();
        Operator::ClickButton(QStringLiteral("Annuler"));
        Operator::Settle(100);
        Operator::Messages();
    }
};

// The window of N on screen, opened from its ribbon button (its modules turned on first).
void OpenNumbered(const NumberedWindow &n)
{
    if (Operator::ActiveClass() != QLatin1String(n.Class)) {
        // The modules are read at sign-in: on, they show the window's button once signed in again.
        if (n.Modules &&
            Operator::Value(
                QStringLiteral("SELECT BIN_AND(COALESCE(MODULES, 0), %1) FROM ENTREPRISE").arg(n.Modules))
                    .toInt() != n.Modules) {
            QVERIFY(Operator::Exec(
                QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), %1)")
                    .arg(n.Modules)));
            QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
        }
        Operator::ClearMessages();
        QVERIFY(Operator::Ribbon(QString::fromUtf8(n.Page), QString::fromUtf8(n.Button)));
        Operator::Settle(50);
        // From a note with something left to invoice, "Factures" offers its menu first.
        if (Operator::ActiveClass() != QLatin1String(n.Class))
            Operator::PickMenuItem(QStringLiteral("Facturation"));
        QVERIFY2(Operator::WaitForWindow(QString::fromLatin1(n.Class)), qPrintable(Operator::ActiveClass()));
        Operator::Settle(100);
    }
}

void TestBadValues::documentNumber_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("typed");
    // What the edit shows once typed (the edit refuses letters and signs), and the number the
    // new document is stored with: -1 none, the refusal containing "refusal" shown and the
    // typing kept; 0 a number another document of the series holds, which the new one may not
    // share, or one below 1: the new document gets a number above it no other holds either.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("refusal");
    const QString invalid = QStringLiteral("Numéro invalide");
    for (int i = 0; i < int(std::size(numberedWindows)); ++i) {
        auto add = [i](const char *Row, const char *Typed, const char *Shown, qint64 Stored,
                       const QString &Refusal = {}) {
            QTest::addRow("%s, %s", numberedWindows[i].Class, Row)
                << i << QString::fromLatin1(Typed) << QString::fromLatin1(Shown) << Stored << Refusal;
        };
        // Numbers no document of the folder holds yet, whatever the other cases stored.
        const bool one = numberedWindows[i].BelowOneNumberedByFrame;
        add("letters", "COCA733", "733", 733);
        if (one) {
            add("0", "0", "0", 0);
            add("-1", "-701", "-701", 0);
        } else {
            add("0", "0", "0", -1, invalid);
            add("-1", "-701", "701", 701);
        }
        add("1e9", "1000000000", "1000000000", 1000000000);
        add("beyond the column", "99999999999", "9999999999", -1, invalid);
        if (one)
            add("nothing", "", "", 0);
        else
            add("nothing", "", "", -1, QStringLiteral("saisir le numéro"));
        // The number the window's row "1e9" gave its document.
        add("used", "1000000000", "1000000000", 0);
    }
}

// A new document begun from the ribbon, its proposed number typed over and "Valider": the folder
// holds it with the number the edit shows, or the number is refused in French with nothing stored.
void TestBadValues::documentNumber()
{
    QFETCH(int, window);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(qint64, stored);
    QFETCH(QString, refusal);
    const NumberedWindow &n = numberedWindows[window];
    const qint64 number = stored == 0 ? typed.toLongLong() : stored;
    const int before = documentsOf(n.Table);
    const int holding = number > 0 ? documentsNumbered(n.Table, number) : 0;
    OpenNumbered(n);
    if (QTest::currentTestFailed())
        return;
    auto *w = Operator::Active<TDocumentEditor>();
    QVERIFY(w);
    // Whatever the row finds, the new document is abandoned ("Annuler", "Oui" to its question).
    AbandonNew abandon{w};
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(w->HeaderDataSet()->State(), dsInsert);
    if (n.Party) {
        // a list, or the edit of a name
        auto *party = Operator::Shown<QWidget>(QString::fromLatin1(n.Party), w);
        QVERIFY2(party, n.Party);
        if (auto *list = qobject_cast<QComboBox *>(party))
            QVERIFY(PurchaseSteps::ChooseSupplier(list, QString::fromLatin1(n.PartyTyped)));
        else if (auto *name = qobject_cast<QLineEdit *>(party))
            QVERIFY(PurchaseSteps::Retype(name, QString::fromLatin1(n.PartyTyped)));
    }
    SalesSteps::TypeOver(w->eCODE, typed);
    QCOMPARE(w->eCODE->text(), shown);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(150);
    const QStringList said = Operator::Messages();
    const QString afterwards = w->eCODE->text();
    const bool inserting = w->HeaderDataSet()->State() == dsInsert;
    const int after = documentsOf(n.Table);
    const int holdingAfter = number > 0 ? documentsNumbered(n.Table, number) : 0;
    const qint64 given = afterwards.toLongLong();
    const int holdingGiven = given > 0 ? documentsNumbered(n.Table, given) : 0;
    const QString what = QStringLiteral("typed «%1», shown «%2», messages: %3")
                             .arg(typed, afterwards, said.join(QStringLiteral(" | ")));
    if (stored < 0) {
        QVERIFY2(after == before, qPrintable(what));
        QVERIFY2(inserting, qPrintable(what));
        QCOMPARE(afterwards, shown);
        QVERIFY2(said.size() == 1 && said.first().contains(refusal), qPrintable(what));
    } else if (stored == 0) {
        // Taken by another document, or below 1: the new one gets a free number, and shows it.
        QVERIFY2(after == before + 1 && holdingAfter == holding, qPrintable(what));
        QVERIFY2(given > number && holdingGiven >= 1, qPrintable(what));
    } else {
        QVERIFY2(said.isEmpty(), qPrintable(what));
        QVERIFY2(after == before + 1 && holdingAfter == holding + 1, qPrintable(what));
        QCOMPARE(afterwards, shown);
    }
}

void TestBadValues::documentDate_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("typed");
    // The date the header holds afterwards; null: the date it held before, the refusal shown.
    QTest::addColumn<QDate>("taken");
    for (int i = 0; i < int(std::size(numberedWindows)); ++i) {
        QTest::addRow("%s, 31/02/2026", numberedWindows[i].Class) << i << "31/02/2026" << QDate();
        QTest::addRow("%s, 31022026", numberedWindows[i].Class) << i << "31022026" << QDate();
        QTest::addRow("%s, 27/02/2026", numberedWindows[i].Class) << i << "27/02/2026" << QDate(2026, 2, 27);
    }
}

// A date typed over a new document's date (the whole text selected), then Tab: a date that
// exists is the document's; one that does not is refused in French and the date shown before
// stays, in the edit and in the document.
void TestBadValues::documentDate()
{
    QFETCH(int, window);
    QFETCH(QString, typed);
    QFETCH(QDate, taken);
    const NumberedWindow &n = numberedWindows[window];
    OpenNumbered(n);
    if (QTest::currentTestFailed())
        return;
    auto *w = Operator::Active<TDocumentEditor>();
    QVERIFY(w);
    AbandonNew abandon{w};
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(w->HeaderDataSet()->State(), dsInsert);
    if (!w->eDate)
        QSKIP("the window's header has no date edit");
    const QDate before = w->eDate->date();
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(typed);
    Operator::Key(Qt::Key_Tab);
    Operator::Settle(50);
    const QStringList said = Operator::Messages();
    const QDate expected = taken.isNull() ? before : taken;
    const QString what = QStringLiteral("typed «%1», shown %2, messages: %3")
                             .arg(typed, w->eDate->date().toString(Qt::ISODate), said.join(u'|'));
    QVERIFY2(w->eDate->date() == expected, qPrintable(what));
    QVERIFY2(w->HeaderDataSet()->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date() == expected,
             qPrintable(what));
    if (taken.isNull())
        QVERIFY2(said.size() == 1 && said.first().contains(QStringLiteral("n'existe pas")), qPrintable(what));
    else
        QVERIFY2(said.isEmpty(), qPrintable(what));
}

void TestBadValues::companyField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    // The message each refused character raises, and how many times.
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("times");
    QTest::newRow("N° Article beyond its 20 characters")
        << "IA"
        << "ABCDEFGHIJKLMNOPQRSTUVWXY" << QVariant("ABCDEFGHIJKLMNOPQRST") << "ne prend que 20 caractères"
        << 5;
    QTest::newRow("Capital, letters among the digits")
        << "CAPITAL"
        << "12a5b" << QVariant(125.0) << "attend un nombre" << 2;
    QTest::newRow("Capital, a number") << "CAPITAL"
                                       << "50000" << QVariant(50000.0) << QString() << 0;
}

// A value typed over a field of "Identifiez votre entreprise", the tab then closed: what the
// field cannot take is refused in French where it is typed, never dropped without a word, and
// the rest is stored.
void TestBadValues::companyField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, said);
    QFETCH(int, times);
    Operator::MainWindowActive();
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Identifiez votre entreprise")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TEntrepriseF")));
    auto *edit = Operator::Shown<QLineEdit>(QStringLiteral("e") + field);
    QVERIFY(edit);
    QVERIFY(Operator::FocusOn(edit));
    edit->selectAll();
    Operator::Type(typed);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    const QStringList shown = Operator::Messages();
    QCOMPARE(shown.size(), times);
    for (const QString &m : shown)
        QVERIFY2(m.contains(said), qPrintable(m));
    const QVariant v = Operator::Value(QStringLiteral("SELECT %1 FROM ENTREPRISE").arg(field));
    if (stored.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), stored.toDouble());
    else
        QCOMPARE(v.toString(), stored.toString());
}

void TestBadValues::unnamedCustomer_data()
{
    QTest::addColumn<QString>("pasted"); // over the new card's name; null: nothing typed
    QTest::newRow("nothing typed") << QString();
    QTest::newRow("line breaks pasted") << QStringLiteral("\r\n\r\n");
    QTest::newRow("blanks pasted") << QStringLiteral("     ");
}

// A new customer card whose name is left empty, then "Valider": refused in French, no customer
// without a name stored.
void TestBadValues::unnamedCustomer()
{
    QFETCH(QString, pasted);
    Operator::MainWindowActive();
    if (Operator::ActiveClass() != QLatin1String("TClientsF"))
        openFromRibbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients"),
                       QStringLiteral("TClientsF"));
    auto *w = qobject_cast<TCardWindow *>(Operator::ActiveWindow());
    QVERIFY(w);
    const QString unnamed =
        QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE TRIM(COALESCE(RSOUNOM, '')) = ''");
    const int before = Operator::Value(unnamed).toInt();
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    if (!pasted.isNull()) {
        QVERIFY(Operator::FocusOn(w->rxClient));
        QGuiApplication::clipboard()->setText(pasted);
        Operator::Key(Qt::Key_V, Qt::ControlModifier);
    }
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    const QStringList said = Operator::Messages();
    QCOMPARE(Operator::Value(unnamed).toInt(), before);
    QVERIFY2(said.join(u'|').contains(QStringLiteral("Le nom du tiers doit être saisi")),
             qPrintable(said.join(u'|')));
    // The card is left.
    Operator::Answer(QStringLiteral("abandonner"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    Operator::Messages();
}

OPERATOR_TEST_MAIN(TestBadValues)
#include "tst_bad_values.moc"
