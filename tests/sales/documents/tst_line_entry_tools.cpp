// The tools around the product search of delivery notes and invoices, by keys: the tariff
// list (F3) and "Appliquer ce prix", the barcode search, the product filter of the
// navigator and F10 on a delivery note.

#include "EditorFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "core/mainwindow/TMF.h"
#include "core/services/ProductCard.h"
#include "core/services/ProductFilter.h"
#include "platform/data/DataSource.h"
#include "tests/support/TestMainWindow.h"
#include "sales/documents/BLU.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/Facture.h"
#include "sales/documents/LineEntryTools.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace
{

// The product card as the stock library opens it, recording what it was asked.
class StubCard : public QWidget, public IProductCard
{
    Q_OBJECT
    Q_INTERFACES(IProductCard)
public:
    explicit StubCard(QWidget *parent) : QWidget(parent)
    {
        data = new TqoDataSet(this);
        data->FieldDefs().append(TFieldDef(QStringLiteral("CODE"), ftInteger));
        data->CreateDataSet();
        source = new TDataSource(this);
        source->setDataSet(data);
        nav = new TqoDataLink(this);
        nav->setDataSource(source);
        nav->OnExecute = [this](QObject *, int Index, bool &) { actions << Index; };
        code = new QLineEdit(this);
        designation = new QLineEdit(this);
        designation->move(0, 30);
    }
    TDataSet *Produits() override { return data; }
    NavigatorLink *CardNavigator() override { return AsNavigatorLink(nav); }
    QWidget *CodeArt() override { return code; }
    QWidget *eDesignation() override { return designation; }
    TqoDataSet *data;
    TDataSource *source;
    TqoDataLink *nav;
    QLineEdit *code, *designation;
    QList<int> actions;
};

struct FixedFilter : IProductFilter {
    std::optional<QString> Answer;
    std::optional<QString> AskFilter(QWidget *) override { return Answer; }
};

TLineEntryTools *Tools(TSalesEditor &w)
{
    return w.findChild<TLineEntryTools *>(QStringLiteral("LineEntryTools"));
}

// A new document for C001 (or Customer), on its new-product row.
void NewDocument(TSalesEditor &w, const QString &Customer = QStringLiteral("C001"))
{
    BeginDocument(w, Customer);
    Key(Focused(), Qt::Key_F4);
}

} // namespace

class TestLineEntryTools : public QObject
{
    Q_OBJECT

private slots:
    void tariffListPricesTheLine_data();
    void tariffListPricesTheLine();
    void barcodeSearch_data();
    void barcodeSearch();
    void navigatorFilterNarrowsProducts();
    void f10WalksTheNote();
    void f2OpensANewProductCard();
};

void TestLineEntryTools::tariffListPricesTheLine_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<bool>("ttc");
    QTest::addColumn<int>("grille");    // the customer's GRILLE
    QTest::addColumn<QString>("shown"); // the price edit after "Appliquer ce prix"
    QTest::addColumn<double>("stored"); // PUHT of the line
    QTest::newRow("note, excluding tax") << false << false << 0 << QStringLiteral("12,50") << 12.5;
    QTest::newRow("note, with tax") << false << true << 0 << QStringLiteral("14,875") << 12.5;
    QTest::newRow("invoice, excluding tax") << true << false << 0 << QStringLiteral("12,50") << 12.5;
    // A customer on a fixed price grid keeps the proposed price.
    QTest::newRow("customer on a grid") << false << false << 1 << QStringLiteral("0") << 0.0;
}

void TestLineEntryTools::tariffListPricesTheLine()
{
    QFETCH(bool, invoice);
    QFETCH(bool, ttc);
    QFETCH(int, grille);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    EditorFixture f;
    QVERIFY(f.ok);
    f.folder.exec(
        QStringLiteral("UPDATE OR INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (1, 'Détail', 1) "
                       "MATCHING (CODE)"));
    f.folder.exec(QStringLiteral("UPDATE OR INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 'Gros', 1) "
                                 "MATCHING (CODE)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (21, 2, 1, 12.5)"));
    f.folder.exec(QStringLiteral("UPDATE CLIENTS SET GRILLE=%1 WHERE CODE=10").arg(grille));
    QStringList asked;
    MsgDlgTestHook = [&](const QString &Text, int, int) {
        asked << Text;
        return 6; // a zero price goes on
    };
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    auto w = ShownEditor(invoice);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->TTCHT->setChecked(ttc);
    NewDocument(*w);
    TLineEntryTools *t = Tools(*w);
    QVERIFY(t);
    Type(w->rxRef, QStringLiteral("CAF"));
    Key(w->rxRef, Qt::Key_F3);
    QCOMPARE(t->ProductPages->currentIndex(), 1);
    QVERIFY(w->VueProduit->isVisible());
    QCOMPARE(Focused(), static_cast<QWidget *>(w->rxRef));
    QVERIFY(t->Prix->Locate(QStringLiteral("TARIF"), 2));
    QCOMPARE(t->Prix->FieldByName(QStringLiteral("HT"))->AsFloat(), 12.5);
    QCOMPARE(t->Prix->FieldByName(QStringLiteral("TTC"))->AsFloat(), 14.875);
    t->Appliquer->click();
    if (grille == 0) {
        QCOMPARE(w->PUEdit->text(), shown);
        QCOMPARE(Focused(), static_cast<QWidget *>(w->PUEdit));
    }
    // Applied, the products are shown again (the list was this product's); else F3 goes back.
    if (grille != 0)
        Key(Focused(), Qt::Key_F3);
    QCOMPARE(t->ProductPages->currentIndex(), 0);
    if (grille == 0) {
        w->QteEdit->setText(QStringLiteral("3"));
        Key(w->PUEdit, Qt::Key_Return);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
        QCOMPARE(f.lines(QStringLiteral("DETAILBL"), QStringLiteral("BL"), QStringLiteral("NAUTO"),
                         w->Frame()->DocumentKey()),
                 QStringList{QStringLiteral("21:3@%1").arg(stored)});
    } else {
        QVERIFY(w->PUEdit->text() != QStringLiteral("12.5"));
    }
    MsgDlgTestHook = nullptr;
    SetGuardHandler(nullptr);
}

void TestLineEntryTools::barcodeSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // the reference chosen, empty: none
    QTest::newRow("known code") << QStringLiteral("6191234567890") << QStringLiteral("SUC-02");
    QTest::newRow("unknown code") << QStringLiteral("000111") << QString();
}

void TestLineEntryTools::barcodeSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    EditorFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('6191234567890', 22)"));
    QStringList messages;
    MsgDlgTestHook = [&](const QString &Text, int, int) {
        messages << Text;
        return 1;
    };
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    auto w = ShownEditor(false);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    TLineEntryTools *t = Tools(*w);
    for (QAction *a : t->IndexMenu->actions())
        if (a->data().toInt() == TLineEntryTools::ByBarcode)
            a->trigger();
    QCOMPARE(t->CurrentIndex(), int(TLineEntryTools::ByBarcode));
    NewDocument(*w);
    Type(w->rxRef, typed);
    Key(w->rxRef, Qt::Key_Return);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    if (chosen.isEmpty()) {
        QCOMPARE(messages,
                 QStringList{QStringLiteral(
                     "Le code à barres que vous recherchez ne figure pas dans la liste des articles")});
        QCOMPARE(Focused(), static_cast<QWidget *>(w->rxRef));
    } else {
        QVERIFY(messages.isEmpty());
        QCOMPARE(w->rxRef->text(), chosen);
        QCOMPARE(Focused(), static_cast<QWidget *>(w->QteEdit));
    }
    // The choice stays with the editor.
    auto again = ShownEditor(false);
    QCOMPARE(Tools(*again)->CurrentIndex(), int(TLineEntryTools::ByBarcode));
    Tools(*again)->ChangeIndex(TLineEntryTools::ByRef);
    MsgDlgTestHook = nullptr;
    SetGuardHandler(nullptr);
}

void TestLineEntryTools::navigatorFilterNarrowsProducts()
{
    EditorFixture f;
    QVERIFY(f.ok);
    auto filter = std::make_shared<FixedFilter>();
    ScopedService<IProductFilter> scoped(filter);
    auto w = ShownEditor(true);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->Navigator->VisibleBtns().contains(dxFilter));
    TDataSet *p = w->Frame()->Produits;
    const int all = p->RecordCount();
    QVERIFY(all >= 3);
    filter->Answer = std::nullopt; // cancelled: nothing changes
    w->Navigator->ChData(dxFilter);
    QCOMPARE(p->RecordCount(), all);
    filter->Answer = QStringLiteral("(CODE=23)");
    w->Navigator->ChData(dxFilter);
    QCOMPARE(p->RecordCount(), 1);
    QCOMPARE(p->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("THE-03"));
    filter->Answer = QString();
    w->Navigator->ChData(dxFilter);
    QCOMPARE(p->RecordCount(), all);
}

void TestLineEntryTools::f10WalksTheNote()
{
    EditorFixture f;
    QVERIFY(f.ok);
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    TBLF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eCODE));
    Key(w.eCODE, Qt::Key_F10);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxClient));
    Type(w.rxClient, QStringLiteral("C002"));
    Key(w.rxClient, Qt::Key_Return);
    w.HeaderWidgets->BCN->setFocus();
    Key(w.HeaderWidgets->BCN, Qt::Key_F10);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxRef));
    Type(w.rxRef, QStringLiteral("CAF-01"));
    Key(w.rxRef, Qt::Key_Return);
    Type(w.QteEdit, QStringLiteral("2"));
    Key(w.QteEdit, Qt::Key_Return);
    Type(w.PUEdit, QStringLiteral("40"));
    // F10 in the price: the line goes in, the removal comes next.
    Key(w.PUEdit, Qt::Key_F10);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(f.lines(QStringLiteral("DETAILBL"), QStringLiteral("BL"), QStringLiteral("NAUTO"),
                     w.Frame()->DocumentKey()),
             QStringList{QStringLiteral("21:2@40")});
    QCOMPARE(Focused(), static_cast<QWidget *>(w.HeaderWidgets->Chauffeur));
    Type(w.HeaderWidgets->Chauffeur, QStringLiteral("Samir"));
    // F10 in the removal: the note is kept and a new one begins.
    const QVariant first = w.Frame()->DocumentKey();
    Key(w.HeaderWidgets->Chauffeur, Qt::Key_F10);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(w.Data->BL->State(), dsInsert);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxClient));
    QCOMPARE(f.value(QStringLiteral("SELECT CHAUFFEUR FROM BL WHERE CODE=?"), {first}).toString(),
             QStringLiteral("Samir"));
    SetGuardHandler(nullptr);
}

void TestLineEntryTools::f2OpensANewProductCard()
{
    EditorFixture f;
    QVERIFY(f.ok);
    FormRegistry::instance().registerForm(QStringLiteral("TMonProduit"),
                                          [](QWidget *p) -> QWidget * { return new StubCard(p); });
    InstallDataLinkAdapter();
    StartTestMainWindow(f.work.filePath(QStringLiteral("registry.ini")));
    // The user may open products: the main window's button says so.
    bool found = false;
    for (QToolButton *b : MF->RibbonButtons())
        if (b->objectName() == QLatin1String("Produits")) {
            b->setEnabled(true);
            found = true;
        }
    QVERIFY(found);
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    {
        auto w = ShownEditor(false);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(Tools(*w)->NewProduct->isEnabled());
        NewDocument(*w);
        Type(w->rxRef, QStringLiteral("NOUVEAU"));
        Key(w->rxRef, Qt::Key_F2);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
        TqoTabsheet *sheet = MF->FindTab(QStringLiteral("TMonProduit"));
        QVERIFY(sheet);
        auto *card = qobject_cast<StubCard *>(sheet->Fenetre.data());
        QVERIFY(card);
        // The card begins a new product, its code first (the company codes by hand).
        QCOMPARE(card->actions, QList<int>{dxInsert});
        QCOMPARE(card->window()->focusWidget(), static_cast<QWidget *>(card->code));
    }
    SetGuardHandler(nullptr);
    delete MF;
}

QTEST_MAIN(TestLineEntryTools)
#include "tst_line_entry_tools.moc"
