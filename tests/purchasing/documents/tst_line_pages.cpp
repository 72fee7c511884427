// The deviations under the lines of an import file, refused on a locked document with nothing
// lost. (The comments and deviations of receipts, purchase invoices and import files typed
// through the main window, locked or not: operator.tst_purchase_line_pages and
// operator.tst_import_windows.)

#include "tests/purchasing/documents/BEFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "purchasing/documents/BE.h"
#include "purchasing/imports/BEI.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

class TestLinePages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviations_data();
    void deviations();

private:
    std::unique_ptr<BEFixture> fx;
    QStringList refusals;
};

namespace
{
// A window of one kind with a stored document of two lines (products 10 and 13), written by
// user 2, whose lock delay is then set to Delay.
struct Document {
    std::unique_ptr<QWidget> Window;
    TDataSet *Lines = nullptr;
    TLinePages *Pages = nullptr;
    QToolButton *Infos = nullptr;
    QString Table;
};

void choose(QComboBox *Combo, const QVariant &Code)
{
    const int i = Combo->findData(Code);
    QVERIFY(i > 0);
    Combo->setCurrentIndex(i);
    emit Combo->activated(i);
}

void receipt(Document &d, int Nature)
{
    auto *w = Nature == 4 ? new TFactureAchatF : new TBE;
    d.Window.reset(w);
    w->DoNew();
    choose(w->TiersCode, 50);
    for (int product : {10, 13}) {
        QVERIFY(w->Data->Produits->Locate(QStringLiteral("CODE"), product));
        w->Data->DetailsBE->Last();
        TBELineEntry e;
        e.Qte = 2;
        e.Prix = 3;
        e.Number = w->eCODE->text().toInt();
        QCOMPARE(w->Data->ConfirmQX(e, Nature), TDM_BE::Written);
    }
    d.Lines = w->Data->DetailsBE;
    d.Pages = &w->LinePages;
    d.Infos = w->InfosLineBE;
    d.Table = QStringLiteral("DETAILSBR");
}

void importFile(Document &d, TestFolder &Folder)
{
    // files are bought abroad: the list offers the foreign suppliers
    Folder.exec(QStringLiteral("UPDATE CLIENTS SET TFX=2 WHERE CODE=50"));
    auto *w = new TBEI;
    d.Window.reset(w);
    w->DoNew();
    TypeAndEnter(w->eDenominationFournisseur, QStringLiteral("Grossiste"));
    TypeAndEnter(w->eDenominationDouane, QStringLiteral("Douane"));
    w->eTXCHANGE->setText(QStringLiteral("100"));
    emit w->eTXCHANGE->editingFinished();
    for (int product : {10, 13}) {
        w->Data->DetailsBE->Last();
        TBEILineEntry e;
        e.Produit = product;
        e.Qte = 2;
        e.Prix = 3;
        e.D10 = 1;
        e.Number = w->eCODE->text().toInt();
        QCOMPARE(w->Data->ConfirmBR(e), TBEIData::Written);
    }
    d.Lines = w->Data->DetailsBE;
    d.Pages = &w->LinePages;
    d.Infos = w->InfosLineBE;
    d.Table = QStringLiteral("DETAILSBEI");
}

void open(BEFixture &fx, Document &d, const QString &Kind, bool Locked)
{
    if (Kind == QStringLiteral("import"))
        importFile(d, fx.folder);
    else
        receipt(d, Kind == QStringLiteral("invoice") ? 4 : 0);
    // the user may change no stored document from now on
    if (Locked) {
        fx.folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
        DM->Agents->Close();
        DM->Agents->Open();
        QVERIFY(DM->Agents->Locate(QStringLiteral("CODE"), 2));
        QCOMPARE(DM->Agents->FieldByName(QStringLiteral("BLOCAGE"))->AsInteger(), 0);
    }
    d.Window->resize(1200, 700);
    d.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.Window.get()));
    d.Lines->First();
}

QVariant stored(BEFixture &fx, const Document &d, const char *Column, int Product)
{
    return fx.value(QStringLiteral("SELECT %1 FROM %2 WHERE PRODUIT=%3")
                        .arg(QString::fromLatin1(Column), d.Table)
                        .arg(Product));
}
} // namespace

void TestLinePages::init()
{
    fx = std::make_unique<BEFixture>();
    QVERIFY(fx->folder.isValid());
    fx->folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, 12, 'DOU', 'Douane du port')"));
    fx->product(13, QStringLiteral("VIS"), QStringLiteral("Vis"));
    fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=NULL WHERE CODE=2"));
    fx->signInDirectly(2);
    QList<int> words(7, 0);
    words[1] = 1 << 5; // right 206: the import file's lines
    ExpandUserRights(words);
    refusals.clear();
    SetGuardHandler([this](std::exception_ptr e) { refusals << ExceptionText(e); });
}

void TestLinePages::cleanup()
{
    SetGuardHandler(nullptr);
    ExpandUserRights(QList<int>(7, 0));
    fx.reset();
}

void TestLinePages::deviations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("locked");
    QTest::newRow("import file, locked") << "import" << true;
}

void TestLinePages::deviations()
{
    QFETCH(QString, kind);
    QFETCH(bool, locked);
    Document d;
    open(*fx, d, kind, locked);
    TLineDeviations *page = d.Pages->Deviations;
    QVERIFY(page);
    d.Pages->Pages->setCurrentWidget(page);
    QLineEdit *e = page->eEcart;
    QTRY_VERIFY(e->isVisible());
    QCOMPARE(e->text(), QStringLiteral("0"));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("2,5"));
    QTest::keyClick(e, Qt::Key_Return);
    if (locked) {
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals.last().startsWith(QStringLiteral("Enregistrement verrouillé.")));
        QCOMPARE(stored(*fx, d, "ECART", 10).toDouble(), 0.0);
        // the typed value waits on the same line, the line itself unchanged
        QCOMPARE(e->text(), QStringLiteral("2,5"));
        QCOMPARE(d.Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 10);
        QVERIFY(!TPurchaseFrame::Editing(d.Lines));
        return;
    }
    QVERIFY(refusals.isEmpty());
    QCOMPARE(stored(*fx, d, "ECART", 10).toDouble(), 2.5);
    // Enter went on to the next line; Up stores it and comes back
    QCOMPARE(d.Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 13);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e));
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("-1"));
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(stored(*fx, d, "ECART", 13).toDouble(), -1.0);
    QCOMPARE(d.Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 10);
    QCOMPARE(e->text(), QStringLiteral("2,5"));
    // Esc gives back what is stored; the insert line takes no deviation
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("9"));
    QTest::keyClick(e, Qt::Key_Escape);
    QCOMPARE(e->text(), QStringLiteral("2,5"));
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);
    QCOMPARE(d.Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), TPurchaseFrame::Placeholder);
    QVERIFY(!e->isVisible());
    QCOMPARE(stored(*fx, d, "ECART", 10).toDouble(), 2.5);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ECART<>0").arg(d.Table)).toInt(), 2);
}

QTEST_MAIN(TestLinePages)
#include "tst_line_pages.moc"
