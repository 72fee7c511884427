#include "tests/support/Operator.h"
#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/YearSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/contracts/BusinessForm.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/TMF.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/RowDropDown.h"
#include "platform/data/DataSource.h"
#include "stock/documents/CRData.h"
#include "stock/documents/CRForm.h"
#include "stock/documents/DotationForm.h"
#include "stock/documents/PackagingForm.h"
#include "stock/documents/ReintegrationForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// The stock notes of the "Stock" and purchase pages as the operator types them through the
// main window: received transfers (a unit chosen, lines by reference or barcode, a line's
// quantity changed, the note deleted or kept) and an internal transfer to the workshop with
// its four figures. The folder is read back after each step.
class TestStockNotesWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // First, while the windows it opens have no note of an earlier case under way.
    void anotherYearOpened_data();
    void anotherYearOpened();
    void receivedLinesByKeys();
    void receivedByBarcode_data();
    void receivedByBarcode();
    void receivedNoteDeleted_data();
    void receivedNoteDeleted();
    void internalTransferToTheWorkshop();
    void reintegrationFromAnIssueNote();
    void reintegrationBadEntryTold_data();
    void reintegrationBadEntryTold();
    void packagingReturnKeepsItsParty();

private:
    static TCRF *Received() { return Operator::Active<TCRF>(); }
    static int ReceivedCode()
    {
        return Received()->Data->CR->FieldByName(QStringLiteral("CODE"))->AsInteger();
    }
    static double number(const QString &Sql) { return Operator::Value(Sql).toDouble(); }
    static double stockOf(int Produit)
    {
        return number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Produit));
    }
    // "Cessions reçues", "Nouveau", the unit typed into its list.
    static void newReceivedNote();
    // F4, the reference (or barcode) + Enter, the quantity and the price each + Enter.
    static void typeReceivedLine(const QString &Ref, const QString &Qte, const QString &Price);
};

namespace
{
const int Unit = 700;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// Replaces the focused edit's text.
void Retype(const QString &Text)
{
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Text);
}
} // namespace

void TestStockNotesWindows::initTestCase()
{
    // A unit of the group that hands goods over (the units module on); the house runs a
    // workshop and a depot.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) "
                                          "VALUES (%1, 'U1', 'Unité Nord', 2)")
                               .arg(Unit)));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 330)")));
    // A building site that took sugar (two packages of six) and salt out on an issue note of
    // today; the returnable crates go back to the packaging depot.
    for (const char *sql :
         {"INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (800, 'S1', 'Chantier', 8)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (930, 'SUCRE', 'Sucre', 1, 2)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (932, 'SEL', 'Sel', 1, 1)",
          "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (100, 1, "
          "EXTRACT(YEAR FROM CURRENT_DATE), CURRENT_DATE, 800)",
          "INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (100, 1, 1, 930, 0, 2, 6)",
          "INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (100, 2, 2, 932, 0, 2.75, 1)",
          "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (901, 'D1', 'Dépôt Est', 3)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (940, 'CASIER', 'Casier 24', 2)",
          "UPDATE PARAMS SET DEPOTEMBALLAGE=901"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

void TestStockNotesWindows::newReceivedNote()
{
    Operator::ClearMessages();
    if (Operator::ActiveClass() != QLatin1String("TCRF")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Cessions reçues")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TCRF")));
        Operator::Settle(100);
    }
    Operator::MainWindowActive();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(Received()->Pages->currentIndex(), 1);
    QVERIFY(Operator::FocusOn(Received()->eUnit));
    Operator::Type(QStringLiteral("Unité N"));
    Operator::Settle(50);
    QCOMPARE(Received()->eUnit->currentData().toInt(), Unit);
}

void TestStockNotesWindows::typeReceivedLine(const QString &Ref, const QString &Qte, const QString &Price)
{
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Received()->Row->Ref));
    Operator::Enter(Ref);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Received()->Row->QteEdit));
    Retype(Qte);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Received()->Row->PUEdit));
    Retype(Price);
    Operator::Settle(100);
}

// Two lines typed (a reference begun in lower case, a decimal price): the note is numbered
// for its unit, the lines, the stock and the total are written; the unit stays once the
// note has lines; a line clicked takes a new quantity.
void TestStockNotesWindows::receivedLinesByKeys()
{
    newReceivedNote();
    if (QTest::currentTestFailed())
        return;
    const double oranges = stockOf(5);
    const QString shown = Received()->eCODE->text();
    typeReceivedLine(QStringLiteral("coca"), QStringLiteral("4"), QStringLiteral("2,5"));
    typeReceivedLine(QStringLiteral("ORANGINA"), QStringLiteral("10"), QStringLiteral("1"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = ReceivedCode();
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT NUMERO FROM CR WHERE CODE=%1 AND FOURNISSEUR=%2").arg(code).arg(Unit))
                 .toString(),
             shown);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE, PUHT FROM DETAILSCR WHERE BE=%1 AND "
                                           "PRODUIT<>2147483647 ORDER BY PRODUIT")
                                .arg(code)),
             (QList<QVariantList>{{4, 4.0, 2.5}, {5, 10.0, 1.0}}));
    QCOMPARE(stockOf(5), oranges + 10);
    // The total the database keeps is what the window shows.
    QCOMPARE(number(QStringLiteral("SELECT HT FROM CR WHERE CODE=%1").arg(code)), 20.0);
    QCOMPARE(Received()->Data->CR->FieldByName(QStringLiteral("HT"))->AsFloat(), 20.0);
    QVERIFY(!Received()->eUnit->isEnabled());

    // The line clicked: its quantity typed again, Down writes it.
    TDataSet *lines = Received()->Data->DetailsBE;
    TProGrid *grid = nullptr;
    for (TProGrid *g : Received()->findChildren<TProGrid *>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == lines)
            grid = g;
    QVERIFY(grid);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("PRODUIT"), 4,
                               qMax(0, grid->ColumnIndex(QStringLiteral("MHT")))));
    QCOMPARE(lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    QVERIFY(Operator::FocusOn(Received()->Row->QteEdit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("6"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(number(QStringLiteral("SELECT QTE FROM DETAILSCR WHERE BE=%1 AND PRODUIT=4").arg(code)), 6.0);
    QCOMPARE(
        number(
            QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE BE=%1 AND PRODUIT<>2147483647").arg(code)),
        2.0);
}

// "..." → "Code à barres": a known barcode types on to the quantity; a barcode no product
// carries, or a reference, keeps the operator in the search and writes nothing.
void TestStockNotesWindows::receivedByBarcode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("product"); // 0: nothing found, nothing written
    QTest::newRow("known barcode") << "3760123450058" << 5;
    QTest::newRow("unknown barcode") << "999" << 0;
    QTest::newRow("a reference is not a barcode") << "COCA33" << 0;
}

void TestStockNotesWindows::receivedByBarcode()
{
    QFETCH(QString, typed);
    QFETCH(int, product);
    newReceivedNote();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(EntrySteps::SearchBy(QStringLiteral("Code à barres")));
    if (product != 0) {
        typeReceivedLine(typed, QStringLiteral("3"), QStringLiteral("1"));
    } else {
        Operator::Key(Qt::Key_F4);
        Operator::Settle(100);
        Operator::Enter(typed);
        Operator::Settle(100);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Received()->Row->Ref));
        QVERIFY(!Received()->Row->DropDown->isVisible());
        QVERIFY2(Shown().contains(QStringLiteral("ne figure pas")), qPrintable(Shown()));
    }
    const int code = ReceivedCode();
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, QTE FROM DETAILSCR WHERE BE=%1 AND PRODUIT<>2147483647")
                     .arg(code)),
             product ? (QList<QVariantList>{{product, 3.0}}) : (QList<QVariantList>{}));
    // Back to the reference for the next notes.
    EntrySteps::SearchBy(QStringLiteral("Réf."));
    Operator::Key(Qt::Key_Escape);
    // A note left without lines is given up on the bar.
    if (Received()->Data->CR->State() == dsInsert)
        QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
}

// "Supprimer" on the bar asks; Non keeps the note and its lines, Oui removes both and gives
// the stock back.
void TestStockNotesWindows::receivedNoteDeleted_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Non keeps the note and its lines") << 7 << true;
    QTest::newRow("Oui removes both") << 6 << false;
}

void TestStockNotesWindows::receivedNoteDeleted()
{
    QFETCH(int, answer);
    QFETCH(bool, kept);
    newReceivedNote();
    if (QTest::currentTestFailed())
        return;
    const double beers = stockOf(6);
    typeReceivedLine(QStringLiteral("BIERE25"), QStringLiteral("4"), QStringLiteral("2"));
    typeReceivedLine(QStringLiteral("ORANGINA"), QStringLiteral("1"), QStringLiteral("2"));
    const int code = ReceivedCode();
    QCOMPARE(
        number(
            QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE BE=%1 AND PRODUIT<>2147483647").arg(code)),
        2.0);
    QCOMPARE(stockOf(6), beers + 4);
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?"), answer);
    Operator::MainWindowActive();
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?")});
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM CR WHERE CODE=%1").arg(code)), kept ? 1.0 : 0.0);
    QCOMPARE(
        number(
            QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE BE=%1 AND PRODUIT<>2147483647").arg(code)),
        kept ? 2.0 : 0.0);
    QCOMPARE(stockOf(6), kept ? beers + 4 : beers);
}

// "Bon de dotation" to the workshop, multipliers off: the quantity, the delivered quantity,
// the lines and the transport each typed with Enter; the workshop takes the goods out of the
// stock.
void TestStockNotesWindows::internalTransferToTheWorkshop()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Bon de dotation")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TDotation")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *w = Operator::Active<TDotation>();
    QVERIFY(w);
    QVERIFY(w->Multiplicateurs->isChecked());
    Operator::Click(w->Multiplicateurs);
    QVERIFY(!w->Multiplicateurs->isChecked());
    QVERIFY(Operator::FocusOn(w->eDestination));
    Operator::Type(QStringLiteral("ATE"));
    Operator::Settle(50);
    QCOMPARE(w->eDestination->currentData().toInt(), 0);
    const double before = stockOf(4);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
    Operator::Enter(QStringLiteral("COCA33"));
    for (const char *v : {"3", "3", "1", "5"}) {
        QVERIFY2(qobject_cast<QLineEdit *>(Operator::Focus()), qPrintable(Operator::FocusName()));
        Retype(QString::fromLatin1(v));
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT L.QTE, L.QL, L.TRANSPORT, H.DESTINATION FROM DETAILSDOTATION L "
                                      "JOIN DOTATIONS H ON H.CODE=L.DOTATION WHERE L.PRODUIT=4")),
        (QList<QVariantList>{{3.0, 1.0, 5.0, 0}}));
    QCOMPARE(stockOf(4), before - 3);
}

// "Bons de réintégration", "Nouveau": the lines cannot be chosen before the structure; once
// picked, "Ajouter des lignes" lists its issue note and what is left of each line, in packages;
// a quantity typed into a line's "Quantité" and "Réintégrer mes choix" bring it back, and the
// picker then offers what is left; more than is left is refused, nothing written. The line
// taken from the issue note has no cost to type.
void TestStockNotesWindows::reintegrationFromAnIssueNote()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de réintégration")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFReintegration")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *w = Operator::Active<TFReintegration>();
    QVERIFY(w);
    const auto movement = [] {
        return number(QStringLiteral("SELECT MOVEMENT FROM DETAILSBS WHERE BS=100 AND LINE=1"));
    };
    Operator::ShowTab(w->Corps, QStringLiteral("Ajouter des lignes"));
    QCOMPARE(w->Corps->currentIndex(), 0);
    QVERIFY2(Shown().contains(QStringLiteral("La définition de l'entête est manquante")),
             qPrintable(Shown()));
    Operator::MainWindowActive();
    QVERIFY(Operator::FocusOn(w->eStructure));
    Operator::Type(QStringLiteral("Chan"));
    Operator::Settle(50);
    QCOMPARE(w->eStructure->currentData().toInt(), 800);
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Ajouter des lignes")));
    TReliquatsBSM *p = w->Picker;
    QCOMPARE(p->BSM->rowCount(), 1);
    QCOMPARE(p->Lines->rowCount(), 2);
    QVERIFY(p->UseMult->isChecked());
    QCOMPARE(p->Lines->item(0, 3)->text(), QStringLiteral("2")); // 12 units, packages of 6
    const auto typeChoice = [p](const QString &Quantity) {
        const QRect cell = p->Lines->visualRect(p->Lines->model()->index(0, 4));
        Operator::DoubleClick(p->Lines->viewport(), cell.center());
        Operator::Settle(50);
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(Quantity);
        Operator::Settle(50);
        QVERIFY(Operator::ClickButton(QStringLiteral("Réintégrer mes choix"), p));
        Operator::Settle(100);
    };
    typeChoice(QStringLiteral("1"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT QTE, MQX FROM REINTEGRATIONS WHERE PRODUIT=930")),
             (QList<QVariantList>{{1.0, 6.0}}));
    QCOMPARE(movement(), 6.0);
    QCOMPARE(p->Lines->item(0, 3)->text(), QStringLiteral("1"));
    typeChoice(QStringLiteral("2"));
    QVERIFY2(Shown().contains(QStringLiteral("dépasse le reliquat")), qPrintable(Shown()));
    QCOMPARE(movement(), 6.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM REINTEGRATIONS WHERE PRODUIT=930")), 1.0);

    Operator::MainWindowActive();
    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Détails du retour")));
    QVERIFY(Operator::ClickRow(w->GRL, QStringLiteral("PRODUIT"), 930,
                               qMax(0, w->GRL->ColumnIndex(QStringLiteral("QTE")))));
    QVERIFY(Operator::WaitFor([w] { return w->Row->QteEdit->isVisible(); }, 2000));
    QVERIFY(!w->Row->PUEdit->isVisible());
}

// A line typed by hand on a reintegration note with a quantity that is no number or not above
// 0, or a negative cost: the beep comes with the reason in French, the caret goes back to the
// faulty edit, what was typed stays there and nothing is written.
void TestStockNotesWindows::reintegrationBadEntryTold_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost"); // typed then Enter; empty: Down from the quantity instead
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("faulty"); // the edit the caret goes back to
    QTest::newRow("zero quantity") << "0"
                                   << "3"
                                   << "Quantité invalide"
                                   << "QteEdit";
    QTest::newRow("negative quantity") << "-2"
                                       << "3"
                                       << "Quantité invalide"
                                       << "QteEdit";
    QTest::newRow("letters for a quantity") << "abc"
                                            << "3"
                                            << "Quantité invalide"
                                            << "QteEdit";
    QTest::newRow("zero quantity, Down") << "0"
                                         << ""
                                         << "Quantité invalide"
                                         << "QteEdit";
    QTest::newRow("negative cost") << "2"
                                   << "-1"
                                   << "Erreur ! Prix négatif"
                                   << "PUEdit";
    QTest::newRow("letters for a cost") << "2"
                                        << "abc"
                                        << "Prix invalide"
                                        << "PUEdit";
    QTest::newRow("letters after a cost") << "2"
                                          << "3x"
                                          << "Prix invalide"
                                          << "PUEdit";
}

void TestStockNotesWindows::reintegrationBadEntryTold()
{
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, message);
    QFETCH(QString, faulty);
    auto *w = Operator::Active<TFReintegration>();
    if (!w) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de réintégration")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TFReintegration")));
        Operator::Settle(100);
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        w = Operator::Active<TFReintegration>();
        QVERIFY(w);
        QVERIFY(Operator::FocusOn(w->eStructure));
        Operator::Type(QStringLiteral("Chan"));
        Operator::Settle(50);
    }
    QCOMPARE(w->eStructure->currentData().toInt(), 800);
    Operator::MainWindowActive();
    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Détails du retour")));
    const auto salt = [] {
        return number(QStringLiteral("SELECT COUNT(*) FROM REINTEGRATIONS WHERE PRODUIT=932"));
    };
    const double before = salt();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->Row->Ref));
    Operator::Enter(QStringLiteral("SEL"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->Row->QteEdit));
    if (cost.isEmpty()) {
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(quantity);
        Operator::Key(Qt::Key_Down);
    } else {
        Retype(quantity);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->Row->PUEdit));
        Retype(cost);
    }
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList{message});
    QCOMPARE(Operator::FocusName(), faulty);
    QCOMPARE(w->Row->QteEdit->text(), quantity);
    if (!cost.isEmpty())
        QCOMPARE(w->Row->PUEdit->text(), cost);
    QCOMPARE(w->Row->Ref->text(), QStringLiteral("SEL"));
    QCOMPARE(salt(), before);
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
}

// "Documents de vente" → "Bon d'entrée" of the packaging, "Nouveau": the return goes to the
// packaging depot; the customer picked, a crate with its remark and quantity each typed with
// Enter is written; the customer stays with the note once it has a line.
void TestStockNotesWindows::packagingReturnKeepsItsParty()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon d'entrée")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TRetourEmballage")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *w = Operator::Active<TRetourEmballage>();
    QVERIFY(w);
    QVERIFY(w->eTiers->isEnabled());
    QVERIFY(Operator::FocusOn(w->eTiers));
    Operator::Type(QStringLiteral("Cabinet"));
    Operator::Settle(50);
    QCOMPARE(w->eTiers->currentData().toInt(), 1002);
    QVERIFY(Operator::FocusOn(w->rxD));
    Operator::Type(QStringLiteral("Cas"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eInfos));
    Operator::Enter(QStringLiteral("propres"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Enter(QStringLiteral("12"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT H.NATURE, H.ORIGINE, H.DESTINATION, L.QTE, L.INFOS "
                                           "FROM DETAILBEMBALLAGE L JOIN BONEMBALLAGE H ON H.CODE=L.BE "
                                           "WHERE L.PRODUIT=940")),
             (QList<QVariantList>{{0, 1002, 901, 12.0, QStringLiteral("propres")}}));
    QVERIFY(!w->eTiers->isEnabled());
}

void TestStockNotesWindows::anotherYearOpened_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("document"); // last year's document, %1 the year
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("series"); // the column holding the year of the numbering
    QTest::addColumn<QString>("party");  // the combo of the party the document asks for, if any
    QTest::addColumn<QString>("typed");  // the start of the party's name typed into it
    const QString day = QStringLiteral("'%1-06-15'");
    QTest::newRow("issue note") << "Stock"
                                << "Bons de sortie"
                                << "TBonDeSortie"
                                << "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE) VALUES (5501, 7, %1, " +
                                       day + ")"
                                << "BS"
                                << "PREFIXE" << QString("") << QString("");
    QTest::newRow("packaging return") << "Documents de vente"
                                      << "Bon d'entrée"
                                      << "TRetourEmballage"
                                      << "INSERT INTO BONEMBALLAGE (CODE, NATURE, NUMERO, OPDATE, BL) VALUES "
                                         "(5501, 0, 7, " +
                                             day + ", 0)"
                                      << "BONEMBALLAGE"
                                      << "EXERCICE" << QString("") << QString("");
    QTest::newRow("production order") << "Stock"
                                      << "Production"
                                      << "TFabF"
                                      << "INSERT INTO FABRICATION (CODE, NUMERO, OPDATE, AUTOPRICE) VALUES "
                                         "(5501, 7, " +
                                             day + ", 0)"
                                      << "FABRICATION"
                                      << "EXERCICE" << QString("") << QString("");
    QTest::newRow("supplier receipt")
        << "Documents d'achat"
        << "Bon d'entrée"
        << "TBE"
        << "INSERT INTO BE (CODE, NUMERO, CMP, EXE, OPDATE) VALUES (5501, 7, 0, %1, " + day + ")"
        << "BE"
        << "EXE" << QString("TiersCode") << QString("Bra");
    QTest::newRow("supplier order")
        << "Documents d'achat"
        << "Bon de commande"
        << "TBCFF"
        << "INSERT INTO BCF (CODE, NUMERO, EXERCICE, OPDATE) VALUES (5501, 7, %1, " + day + ")"
        << "BCF"
        << "EXERCICE" << QString("Fournisseur") << QString("Bra");
    QTest::newRow("internal transfer")
        << "Documents d'achat"
        << "Bon de dotation"
        << "TDotation"
        << "INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, EXERCICE, OPDATE) VALUES "
           "(5501, 7, 0, %1, " +
               day + ")"
        << "DOTATIONS"
        << "EXERCICE" << QString("eDestination") << QString("ATE");
    QTest::newRow("invoice") << "Documents de vente"
                             << "Factures"
                             << "TFactureF"
                             << "INSERT INTO BL (CODE, NUMERO, EXERCICE, DETAIL, COMPLEMENT, OPDATE) VALUES "
                                "(5501, 7, %1, 7, 10, " +
                                    day + ")"
                             << "BL"
                             << "EXERCICE" << QString("rxClient") << QString("CL0001");
    QTest::newRow("quote")
        << "Documents de vente"
        << "Devis et Proformas"
        << "TFDevis"
        << "INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, PFX, OPDATE) VALUES (5501, 7, 0, %1, 0, " + day +
               ")"
        << "DEVIS"
        << "CREATION" << QString("rxClient") << QString("CL0001");
    QTest::newRow("supplier return")
        << "Documents d'achat"
        << "Retours fournisseurs"
        << "TretoursF"
        << "INSERT INTO RF (CODE, NUMERO, NATURE, EXERCICE, OPDATE) VALUES (5501, 7, 0, %1, " + day + ")"
        << "RF"
        << "EXERCICE" << QString("eDENOMINATION") << QString("Bra");
    QTest::newRow("received transfer")
        << "Stock"
        << "Cessions reçues"
        << "TCRF"
        << "INSERT INTO CR (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE) VALUES (5501, 7, %1, 700, " + day +
               ")"
        << "CR"
        << "EXERCICE" << QString("eUnit") << QString("Unité N");
    QTest::newRow("reintegration")
        << "Stock"
        << "Bons de réintégration"
        << "TFReintegration"
        << "INSERT INTO REINTEGRATION (CODE, NUMERO, EXERCICE, OPDATE) VALUES (5501, 7, %1, " + day + ")"
        << "REINTEGRATION"
        << "EXERCICE" << QString("eStructure") << QString("Chan");
}

// The window keeps up with last year opened and back (see YearSteps).
void TestStockNotesWindows::anotherYearOpened()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, document);
    QFETCH(QString, table);
    QFETCH(QString, series);
    QFETCH(QString, party);
    QFETCH(QString, typed);
    YearSteps::YearDocument d{page, button, window, document, table, series};
    d.NumberEdit = window == QLatin1String("TFabF")       ? QStringLiteral("NumFab")
                   : window == QLatin1String("TBCFF")     ? QStringLiteral("FP")
                   : window == QLatin1String("TretoursF") ? QStringLiteral("eRF")
                                                          : QStringLiteral("eCODE");
    if (table == QLatin1String("DEVIS"))
        d.Key = QStringLiteral("ID");
    // The party it asks for before it is stored: picked in its list, or its code typed.
    if (!party.isEmpty())
        d.Fill = [party, typed](TDocumentEditor *Editor) {
            auto *box = Operator::Shown<QComboBox>(party, Editor);
            auto *code = Operator::Shown<QLineEdit>(party, Editor);
            QVERIFY(box || code);
            QVERIFY(box ? PurchaseSteps::ChooseSupplier(box, typed) : PurchaseSteps::Retype(code, typed));
        };
    YearSteps::DocumentFollowsYear(d);
}

OPERATOR_TEST_MAIN(TestStockNotesWindows)
#include "tst_stock_notes_windows.moc"
