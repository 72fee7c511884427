// Import files through their frame and window: numbering, the placeholder line, the declaration lines
// the database makes, the series of charges and expenses, the calculated VAT, the edit lock, the line
// entry and its refusals, order lines converted into units, the pages each right opens, the landed costs
// on "Calculer maintenant" and deleting a file. (A file and its line typed by keys through the main
// window, the supplier and the customs office typed and refused, the suppliers of the user's regions,
// the costs refused without a customs office: operator.tst_import_windows.)

#include "tests/purchasing/documents/BEFixture.h"
#include "tests/support/ReportCapture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ListCriteria.h"
#include "documents/lineentry/GridRowEditor.h"

#include <QStackedWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

class TestImportFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numberingAndPlaceholder();
    void declarationLinesComeFromTheDatabase();
    void chargeAndExpenseSeries();
    void calculatedVat_data();
    void calculatedVat();
    void editLock_data();
    void editLock();
    void lineEntry_data();
    void lineEntry();
    void lotCancelledWritesNothing();
    void orderLinesInUnits();
    void filePrinted();
    void pagesByRights_data();
    void pagesByRights();
    void landedCostsFromTheWindow();
    void rowsTypedOverTheGrids();
    void deletingAFile_data();
    void deletingAFile();
    void deletingOneFileOfTwo();
    void documentPageFollowsTheListedFile();
    void supplierCriterion();

private:
    std::unique_ptr<BEFixture> fx;
    QStringList refusals;
};

namespace
{
using PurchaseForms::F;

// The operator answering the lot question: the lots chosen in turn, nothing once they run out
// (cancelled).
struct FakeLots {
    QList<int> lots;
    int asked = 0;
    TLineOutcome operator()(const TLineConfirm &Confirm)
    {
        TLineAnswers answers;
        for (;;) {
            const TLineOutcome o = Confirm(answers);
            if (o.What != TLineOutcome::Ask)
                return o;
            if (o.Asked != TLineOutcome::Lot || o.LotKind != 1)
                return TLineOutcome::refused(QStringLiteral("question inattendue"));
            ++asked;
            if (lots.isEmpty())
                return TLineOutcome::declined();
            answers.Lot = LotStockChoice{lots.takeFirst(), 0, false};
        }
    }
};

// A new file of the supplier 50, customs office 60, at 100 to the unit.
void newFile(TBEI &w)
{
    w.NavigatorExecute(4);
    SetEdited(w.eCodeFournisseur, QStringLiteral("F50"));
    SetEdited(w.eDenominationDouane, QStringLiteral("Douane"));
    SetEdited(w.eTXCHANGE, QStringLiteral("100"));
}

// Writes a new line: the entry stands on the placeholder row at the end.
TLineOutcome::Kind addLine(TBEI &w, TBEILineEntry e, FakeLots *Lots = nullptr)
{
    w.Data->DetailsBE->Last();
    if (Lots)
        return (*Lots)([&](const TLineAnswers &Answers) {
                   e.Answers = Answers;
                   return w.Data->ConfirmBR(e);
               })
            .What;
    const TLineOutcome o = w.Data->ConfirmBR(e);
    if (o.What == TLineOutcome::Refused && !o.Text.isEmpty())
        throw Exception(o.Text);
    return o.What;
}

// Order 400 of the supplier 50: 3.5 of the lot-managed product 11 at 2, nothing delivered yet.
void openOrder(TestFolder &Folder)
{
    Folder.exec(QStringLiteral(
        "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (400, 1, 50, '2024-03-01')"));
    Folder.exec(
        QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, PUHT) VALUES (400, 1, 11, 3.5, 2)"));
}

TBEILineEntry line(int Produit, double Qte, double Prix, int D10, double Onda = 0)
{
    TBEILineEntry e;
    e.Produit = Produit;
    e.Qte = Qte;
    e.Prix = Prix;
    e.D10 = D10;
    e.Onda = Onda;
    return e;
}
} // namespace

void TestImportFiles::init()
{
    fx = std::make_unique<BEFixture>();
    QVERIFY(fx->folder.isValid());
    fx->folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, 12, 'DOU', 'Douane du port')"));
    fx->product(13, QStringLiteral("VIS"), QStringLiteral("Vis"));
    // files are bought abroad: the supplier is a foreign one
    fx->folder.exec(QStringLiteral("UPDATE CLIENTS SET TFX=2, PRINCIPAL='F50' WHERE CODE=50"));
    refusals.clear();
    SetGuardHandler([this](std::exception_ptr e) { refusals << ExceptionText(e); });
}

void TestImportFiles::cleanup()
{
    SetGuardHandler(nullptr);
    fx.reset();
}

void TestImportFiles::numberingAndPlaceholder()
{
    fx->signInDirectly(1);
    fx->folder.exec(QStringLiteral(
        "INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (7, 4, 50, '2023-05-01')"));
    TBEI w;
    newFile(w);
    // the files of another year do not count
    QCOMPARE(w.eCODE->text(), QStringLiteral("1"));
    // a new file shows its placeholder line alone, without calculated values
    QCOMPARE(w.Data->DetailsBE->RecordCount(), 1);
    QVERIFY(w.Data->IsPlaceholderLine());
    QVERIFY(F(w.Data->DetailsBE, "REF")->IsNull());
    // the first line stores the header first, with the number shown
    QCOMPARE(addLine(w, line(10, 2, 3, 1)), TLineOutcome::Written);
    QCOMPARE(fx->value(QStringLiteral("SELECT NUMERO FROM BEI WHERE CODE <> 7")).toInt(), 1);
    QCOMPARE(fx->value(QStringLiteral("SELECT NL FROM DETAILSBEI WHERE PRODUIT = 10")).toInt(), 1);
    QCOMPARE(w.Data->NextBEI(), 2);
}

void TestImportFiles::declarationLinesComeFromTheDatabase()
{
    fx->signInDirectly(1);
    TBEI w;
    newFile(w);
    QCOMPARE(addLine(w, line(10, 2, 3, 4)), TLineOutcome::Written);
    w.Data->OpenImport();
    TDataSet *D = w.Data->D10;
    QCOMPARE(D->RecordCount(), 1);
    QCOMPARE(F(D, "NUMERO")->AsInteger(), 4);
    // a row added in the grid goes at once
    D->Append();
    QCOMPARE(D->State(), dsBrowse);
    QCOMPARE(D->RecordCount(), 1);
    // a weight of 0 is refused and the row stays being changed
    D->Edit();
    F(D, "POIDS")->setAsFloat(0);
    QVERIFY(!Guarded([&] { D->Post(); }));
    QCOMPARE(refusals.last(), QStringLiteral("La valeur du poids introduite n'est pas valide."));
    QCOMPARE(D->State(), dsEdit);
    F(D, "POIDS")->setAsFloat(2.5);
    // a VAT rate or a duty rate no business has is refused the same way
    F(D, "TVA")->setAsFloat(2020);
    QVERIFY(!Guarded([&] { D->Post(); }));
    QVERIFY2(refusals.last().startsWith(QStringLiteral("Taux de TVA invalide")), qPrintable(refusals.last()));
    F(D, "TVA")->setAsFloat(19);
    F(D, "TAUX")->setAsFloat(-5);
    QVERIFY(!Guarded([&] { D->Post(); }));
    QVERIFY2(refusals.last().startsWith(QStringLiteral("Taux de droits de douane invalide")),
             qPrintable(refusals.last()));
    QCOMPARE(D->State(), dsEdit);
    F(D, "TAUX")->setAsFloat(5);
    D->Post();
    QCOMPARE(fx->value(QStringLiteral("SELECT POIDS FROM D10 WHERE NUMERO = 4")).toDouble(), 2.5);
    QCOMPARE(fx->value(QStringLiteral("SELECT TVA FROM D10 WHERE NUMERO = 4")).toDouble(), 19.0);
}

void TestImportFiles::chargeAndExpenseSeries()
{
    fx->signInDirectly(1);
    // rows of other documents already hold the numbers
    fx->folder.exec(QStringLiteral("INSERT INTO CHARGESBE (LINE, NATURE, HT) VALUES (40, 1, 0)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO DEPENSES (NL, OPDATE, MONTANT, NATURE) VALUES (70, '2024-01-02', 0, 0)"));
    TBEI w;
    newFile(w);
    w.PostHeader();
    w.Data->OpenImport();
    TDataSet *C = w.Data->ChargesBEI;
    C->Append();
    F(C, "FOURNISSEUR")->setAsInteger(50);
    F(C, "HT")->setAsFloat(10);
    C->Post();
    TDataSet *Q = w.Data->Quittances;
    Q->Append();
    F(Q, "HT")->setAsFloat(5);
    F(Q, "DATEFACTURE")->setValue(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    Q->Post();
    TDataSet *E = w.Data->Depenses;
    E->Append();
    F(E, "OPDATE")->setValue(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    F(E, "MONTANT")->setAsFloat(3);
    E->Post();
    QCOMPARE(fx->value(QStringLiteral("SELECT LINE FROM CHARGESBE WHERE NATURE = 0")).toInt(), 41);
    QCOMPARE(fx->value(QStringLiteral("SELECT LINE FROM CHARGESBE WHERE NATURE = 2")).toInt(), 42);
    QCOMPARE(fx->value(QStringLiteral("SELECT NL FROM DEPENSES WHERE NATURE = 1")).toInt(), 71);
    QCOMPARE(fx->value(QStringLiteral("SELECT DOCUMENT FROM DEPENSES WHERE NATURE = 1")).toInt(),
             F(w.Data->BEI, "CODE")->AsInteger());
}

void TestImportFiles::calculatedVat_data()
{
    QTest::addColumn<double>("debours");
    QTest::addColumn<int>("deboursFret");
    QTest::addColumn<double>("euro");
    QTest::addColumn<double>("mtva");

    // rate 100, line 20 of 40, duties 200, freight 22.5, VAT 19 %
    QTest::newRow("disbursements shared by value")
        << 10.0 << 0 << 40.0 << (2000 + 200 + 5 * 100 + 22.5) * 0.19;
    QTest::newRow("disbursements in the freight") << 10.0 << 1 << 40.0 << (2000 + 200 + 22.5) * 0.19;
    QTest::newRow("no foreign amount") << 10.0 << 0 << 0.0 << (2000 + 200 + 22.5) * 0.19;
}

void TestImportFiles::calculatedVat()
{
    QFETCH(double, debours);
    QFETCH(int, deboursFret);
    QFETCH(double, euro);
    QFETCH(double, mtva);
    QCOMPARE(TBEIData::MTVA(100, debours, deboursFret, euro, 20, 200, 22.5, 0, 0, 19), mtva);
}

void TestImportFiles::editLock_data()
{
    QTest::addColumn<QString>("delay"); // the user's BLOCAGE
    QTest::addColumn<int>("age");       // days between the stored file's date and the working date
    QTest::addColumn<bool>("locked");

    QTest::newRow("no delay") << "NULL" << 30 << false;
    QTest::newRow("5 days, recent") << "5" << 0 << false;
    QTest::newRow("5 days, old") << "5" << 30 << true;
    QTest::newRow("0: every stored file") << "0" << 0 << true;
    QTest::newRow("negative: no age rule") << "-1" << 30 << false;
}

void TestImportFiles::editLock()
{
    QFETCH(QString, delay);
    QFETCH(int, age);
    QFETCH(bool, locked);
    fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=%1 WHERE CODE=2").arg(delay));
    fx->signInDirectly(2);
    QList<int> words(7, 0);
    words[1] = 1 << 5; // right 206: the file's lines
    ExpandUserRights(words);
    const QDate date = qMax(LockDate().addDays(-age), FiscalYearStart());
    QVERIFY(LockDate().addDays(-age) >= FiscalYearStart());
    fx->folder.exec(
        QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, DOUANE, OPDATE, TXCHANGE, COMMERCIAL) "
                       "VALUES (7, 1, 50, 60, '%1', 100, 2)")
            .arg(date.toString(Qt::ISODate)));
    TBEI w;
    QVERIFY(w.Data->BEI->Locate(QStringLiteral("CODE"), 7));
    QCOMPARE(Guarded([&] { addLine(w, line(10, 1, 2, 1)); }), !locked);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBEI WHERE BEI = 7")).toInt(),
             locked ? 0 : 1);
    // the exchange rates change the costs: they are held by the same lock
    w.Data->OpenImport();
    w.Data->TauxImport->Append();
    F(w.Data->TauxImport, "TAUX")->setAsFloat(101);
    F(w.Data->TauxImport, "MONTANT")->setAsFloat(1);
    QCOMPARE(Guarded([&] { w.Data->TauxImport->Post(); }), !locked);
    if (locked)
        QVERIFY(refusals.last().startsWith(QStringLiteral("Enregistrement verrouillé.")));
    // a new file may always be stored
    w.Data->TauxImport->Cancel();
    newFile(w);
    QVERIFY(Guarded([&] { w.PostHeader(); }));
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM BEI")).toInt(), 2);
    ExpandUserRights(QList<int>(7, 0));
}

void TestImportFiles::lineEntry_data()
{
    QTest::addColumn<double>("qte");
    QTest::addColumn<double>("prix");
    QTest::addColumn<int>("d10");
    QTest::addColumn<double>("onda");
    QTest::addColumn<QString>("refusal"); // empty: written
    QTest::addColumn<double>("ondaStored");

    QTest::newRow("a line") << 2.0 << 3.0 << 1 << 1.5 << "" << 1.5;
    QTest::newRow("negative other charges stored as 0") << 2.0 << 3.0 << 1 << -4.0 << "" << 0.0;
    QTest::newRow("negative declaration line")
        << 2.0 << 3.0 << -1 << 0.0 << "Facture d'achat\rN° de ligne D10 érroné" << 0.0;
    QTest::newRow("no quantity") << 0.0 << 3.0 << 1 << 0.0 << "Quantité invalide" << 0.0;
    QTest::newRow("negative price") << 1.0 << -3.0 << 1 << 0.0 << "Erreur ! Prix négatif" << 0.0;
}

void TestImportFiles::lineEntry()
{
    QFETCH(double, qte);
    QFETCH(double, prix);
    QFETCH(int, d10);
    QFETCH(double, onda);
    QFETCH(QString, refusal);
    QFETCH(double, ondaStored);
    fx->signInDirectly(1);
    TBEI w;
    newFile(w);
    const bool ok = Guarded([&] { addLine(w, line(10, qte, prix, d10, onda)); });
    QCOMPARE(ok, refusal.isEmpty());
    if (!ok) {
        QCOMPARE(refusals.last(), refusal);
        QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBEI WHERE PRODUIT = 10")).toInt(), 0);
        return;
    }
    QCOMPARE(fx->value(QStringLiteral("SELECT ONDA FROM DETAILSBEI WHERE PRODUIT = 10")).toDouble(),
             ondaStored);
    // confirmed again unchanged: nothing written; a changed charge rewrites the line
    QVERIFY(w.Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), 10));
    QCOMPARE(w.Data->ConfirmBR(line(0, qte, prix, d10, ondaStored)).What, TLineOutcome::Unchanged);
    QCOMPARE(w.Data->ConfirmBR(line(0, qte, prix, d10, 2.5)).What, TLineOutcome::Written);
    QCOMPARE(fx->value(QStringLiteral("SELECT ONDA FROM DETAILSBEI WHERE PRODUIT = 10")).toDouble(), 2.5);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBEI WHERE PRODUIT = 10")).toInt(), 1);
}

void TestImportFiles::lotCancelledWritesNothing()
{
    fx->signInDirectly(1);
    FakeLots lots;
    TBEI w;
    newFile(w);
    QCOMPARE(addLine(w, line(11, 1, 2, 1), &lots), TLineOutcome::Refused);
    QCOMPARE(lots.asked, 1);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBEI WHERE PRODUIT = 11")).toInt(), 0);
    lots.lots = {2};
    QCOMPARE(addLine(w, line(11, 1, 2, 1), &lots), TLineOutcome::Written);
    QCOMPARE(fx->value(QStringLiteral("SELECT LOT FROM DETAILSBEI WHERE PRODUIT = 11")).toInt(), 2);
}

void TestImportFiles::orderLinesInUnits()
{
    fx->signInDirectly(1);
    openOrder(fx->folder);
    FakeLots lots;
    lots.lots = {1, 2, 3, 1};
    TBEI w;
    newFile(w);
    // what the order panel hands over: the order's lines, the quantity to take in LIV (above what is left)
    TClientDataSet order;
    for (const char *f : {"NAUTO", "PRODUIT", "D10"})
        order.FieldDefs() << TFieldDef(QString::fromLatin1(f), ftInteger);
    for (const char *f : {"QTE", "LIV", "PUHT"})
        order.FieldDefs() << TFieldDef(QString::fromLatin1(f), ftFloat);
    order.CreateDataSet();
    order.AppendRecord({1, 11, 1, 3.5, 5.0, 2.0});
    QCOMPARE(w.Data->AddOrderLines(&order, 400, true, 0, std::ref(lots)), 4);
    QList<double> quantities;
    QSqlQuery q(fx->folder.open());
    QVERIFY(q.exec(QStringLiteral("SELECT QTE FROM DETAILSBEI WHERE PRODUIT = 11 ORDER BY NL")));
    while (q.next())
        quantities << q.value(0).toDouble();
    QCOMPARE(quantities, (QList<double>{1, 1, 1, 0.5}));
    QCOMPARE(lots.asked, 4);
    QCOMPARE(fx->value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC = 400")).toDouble(), 3.5);
}

// The print button hands the file to the runner with the templates of "Reports/Importations":
// its number and its lines reach the paper.
void TestImportFiles::filePrinted()
{
    fx->signInDirectly(1);
    PrintedToPdf paper;
    TBEI w;
    newFile(w);
    QCOMPARE(addLine(w, line(10, 2, 3, 1)), TLineOutcome::Written);
    w.NavigatorExecute(11);
    QVERIFY2(paper.Errors.isEmpty(), qPrintable(paper.Errors.join(u'\n')));
    QVERIFY(paper.Picking->folder.endsWith(QStringLiteral("Reports/Importations")));
    const QString text = paper.Text();
    QVERIFY2(text.contains(QStringLiteral("Dossier d'importation N° 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Café en grains")), qPrintable(text));
}

void TestImportFiles::pagesByRights_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QList<bool>>("pages"); // lines, orders, declaration, charges, rates
    QTest::addColumn<bool>("chargeTabs");
    QTest::addColumn<QString>("chargePage");

    QTest::newRow("206 only") << QList<int>{206} << QList<bool>{true, true, false, false, false} << false
                              << "";
    QTest::newRow("207 and 209") << QList<int>{207, 209} << QList<bool>{false, false, true, false, true}
                                 << false << "";
    QTest::newRow("208 only: expenses")
        << QList<int>{208} << QList<bool>{false, false, false, true, false} << false << "Dépenses directes";
    QTest::newRow("210 only: invoices")
        << QList<int>{210} << QList<bool>{false, false, false, true, false} << false << "Factures";
    QTest::newRow("208 and 210") << QList<int>{208, 210} << QList<bool>{false, false, false, true, false}
                                 << true << "Factures";
}

void TestImportFiles::pagesByRights()
{
    QFETCH(QList<int>, rights);
    QFETCH(QList<bool>, pages);
    QFETCH(bool, chargeTabs);
    QFETCH(QString, chargePage);
    fx->signInDirectly(2);
    QList<int> words(7, 0);
    for (int r : rights)
        words[r / 100 - 1] |= 1 << (r % 100 - 1);
    ExpandUserRights(words);
    TBEI w;
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w.Details->isTabVisible(i), pages[i]);
    if (pages[3]) {
        QCOMPARE(!w.ChargesPages->tabBar()->isHidden(), chargeTabs);
        QCOMPARE(w.ChargesPages->tabText(w.ChargesPages->currentIndex()), chargePage);
    }
    // without 206 a new file shows the page and creates nothing
    w.NavigatorExecute(4);
    QCOMPARE(w.Pages->currentIndex(), 1);
    QCOMPARE(w.Data->BEI->State() == dsInsert, pages[0]);
    ExpandUserRights(QList<int>(7, 0));
}

void TestImportFiles::landedCostsFromTheWindow()
{
    fx->signInDirectly(1);
    TBEI w;
    newFile(w);
    w.eFRETDEVISE->setText(QStringLiteral("30"));
    emit w.eFRETDEVISE->editingFinished();
    QCOMPARE(addLine(w, line(10, 10, 2, 1)), TLineOutcome::Written);
    QCOMPARE(addLine(w, line(13, 5, 4, 2)), TLineOutcome::Written);
    // before the costs are landed: the foreign price at the file's rate
    QCOMPARE(fx->value(QStringLiteral("SELECT PUHT FROM DETAILSBEI WHERE PRODUIT = 10")).toDouble(), 200.0);
    w.Data->OpenImport();
    QVERIFY(w.Data->D10->Locate(QStringLiteral("NUMERO"), 1));
    w.Data->D10->Edit();
    F(w.Data->D10, "POIDS")->setAsFloat(3);
    F(w.Data->D10, "DROITS")->setAsFloat(200);
    TDataSet *products = w.Data->Produits;
    QVERIFY(products->Active());
    QVERIFY(products->Locate(QStringLiteral("CODE"), 13));
    // left being changed: "Calculer maintenant" stores it first
    w.CalculerImport->click();
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'|')));
    // 2 × 100 + (30 × 3/4 × 100 + 200) / 10
    QCOMPARE(fx->value(QStringLiteral("SELECT PUHT FROM DETAILSBEI WHERE PRODUIT = 10")).toDouble(), 445.0);
    QVERIFY(w.Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), 10));
    QCOMPARE(F(w.Data->DetailsBE, "PUHT")->AsFloat(), 445.0);
    QCOMPARE(F(w.Data->BEI, "CLOTURE")->AsInteger(), 1);
    QCOMPARE(F(w.Data->BEI, "ValeurDA")->AsFloat(), 4000.0);
    // the product list shows the landed products' new average cost, and stays on its row
    QCOMPARE(F(products, "CODE")->AsInteger(), 13);
    for (const int product : {10, 13}) {
        QVERIFY(products->Locate(QStringLiteral("CODE"), product));
        QCOMPARE(
            F(products, "CMUP")->AsFloat(),
            fx->value(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE = %1").arg(product)).toDouble());
    }
    QVERIFY(products->Locate(QStringLiteral("CODE"), 10));
    const double landed = F(products, "CMUP")->AsFloat();
    QVERIFY(qAbs(landed - 445.0) < 1e-6);
}

// The weight of a declaration line typed over its row. (A rate typed over its row and
// refused: operator.tst_import_windows.)
void TestImportFiles::rowsTypedOverTheGrids()
{
    fx->signInDirectly(1);
    TBEI w;
    w.show();
    newFile(w);
    QCOMPARE(addLine(w, line(10, 2, 3, 1)), TLineOutcome::Written);
    w.Data->OpenImport();
    w.D10Editor->Refresh();
    auto *weight = qobject_cast<QLineEdit *>(w.D10Editor->Editor(QStringLiteral("POIDS")));
    QVERIFY(weight);
    const auto typeWeight = [&](const QString &Text) {
        weight->setFocus();
        weight->selectAll();
        QTest::keyClicks(weight, Text);
    };
    typeWeight(QStringLiteral("0"));
    QVERIFY(!Guarded([&] { w.D10Editor->PostPending(); }));
    QCOMPARE(refusals.last(), QStringLiteral("La valeur du poids introduite n'est pas valide."));
    typeWeight(QStringLiteral("4,5"));
    QVERIFY(Guarded([&] { w.D10Editor->PostPending(); }));
    QCOMPARE(fx->value(QStringLiteral("SELECT POIDS FROM D10 WHERE NUMERO = 1")).toDouble(), 4.5);
}

void TestImportFiles::deletingAFile_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("with lines") << 2;
    QTest::newRow("without") << 0;
}

void TestImportFiles::deletingAFile()
{
    QFETCH(int, lines);
    fx->signInDirectly(1);
    TBEI w;
    newFile(w);
    w.PostHeader();
    for (int i = 0; i < lines; ++i)
        QCOMPARE(addLine(w, line(10, 1 + i, 2, 1)), TLineOutcome::Written);
    fx->answer = 7;
    w.NavigatorExecute(5);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM BEI")).toInt(), 1);
    fx->answer = 6;
    w.NavigatorExecute(5);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM BEI")).toInt(), 0);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBEI")).toInt(), 1); // the placeholder
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM D10")).toInt(), 0);
    QCOMPARE(fx->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE = 10")).toDouble(), 0.0);
}

// Deleting asks once and removes only the file shown, even when another file is left to show.
void TestImportFiles::deletingOneFileOfTwo()
{
    fx->signInDirectly(1);
    TBEI w;
    newFile(w);
    w.PostHeader();
    newFile(w);
    w.PostHeader();
    fx->asked.clear();
    fx->answer = 6;
    w.NavigatorExecute(5);
    QCOMPARE(fx->asked.size(), 1);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM BEI")).toInt(), 1);
}

// The list reads a file's lines only; its rates, declaration lines and header choices are read
// when the document page shows, and they are those of the file chosen in the list meanwhile.
void TestImportFiles::documentPageFollowsTheListedFile()
{
    fx->signInDirectly(1);
    const QString day = FiscalYearStart().toString(Qt::ISODate);
    for (const auto &[code, rate] : {std::pair{7, 101}, std::pair{8, 102}}) {
        fx->folder.exec(
            QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, DOUANE, OPDATE, TXCHANGE) "
                           "VALUES (%1, %2, 50, 60, '%3', 100)")
                .arg(code)
                .arg(code - 6)
                .arg(day));
        fx->folder.exec(
            QStringLiteral("INSERT INTO TAUXIMPORT (TAUX, BEI, MONTANT, PG) VALUES (%1, %2, 0, 1)")
                .arg(rate)
                .arg(code));
        fx->folder.exec(QStringLiteral("INSERT INTO D10 (NUMERO, BEI, POIDS) VALUES (%1, %2, 1)")
                            .arg(code - 6)
                            .arg(code));
    }
    TBEI w;
    const auto shown = [&w] {
        w.Pages->setCurrentIndex(1);
        return std::tuple{F(w.Data->TauxImport, "TAUX")->AsInteger(), F(w.Data->D10, "NUMERO")->AsInteger(),
                          w.eDenominationFournisseur->text()};
    };
    QCOMPARE(F(w.Data->BEI, "CODE")->AsInteger(), 8);
    const QString supplier = QStringLiteral("Grossiste Nord");
    QCOMPARE(shown(), std::tuple(102, 2, supplier));
    w.Pages->setCurrentIndex(0);
    QVERIFY(w.Data->BEI->Locate(QStringLiteral("CODE"), 7));
    QCOMPARE(shown(), std::tuple(101, 1, supplier));
}

// The list opens on every supplier without reading them; the box reached offers them, and the
// supplier chosen keeps the list to his files.
void TestImportFiles::supplierCriterion()
{
    fx->signInDirectly(1);
    const QString day = FiscalYearStart().toString(Qt::ISODate);
    for (const auto &[code, supplier] : {std::pair{7, 50}, std::pair{8, 51}})
        fx->folder.exec(
            QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (%1, %2, %3, '%4')")
                .arg(code)
                .arg(code - 6)
                .arg(supplier)
                .arg(day));
    TBEI w;
    QComboBox *box = w.Criteres->eFournisseur;
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("Tous les fournisseurs"));
    QFocusEvent reached(QEvent::FocusIn);
    QCoreApplication::sendEvent(box, &reached);
    const int at = box->findData(51);
    QVERIFY(at > 0);
    QCOMPARE(box->itemText(at), QStringLiteral("Moulins Sud"));
    box->setCurrentIndex(at);
    emit box->activated(at);
    QCOMPARE(w.Data->BEI->RecordCount(), 1);
    QCOMPARE(F(w.Data->BEI, "CODE")->AsInteger(), 8);
}

QTEST_MAIN(TestImportFiles)
#include "tst_import_files.moc"
