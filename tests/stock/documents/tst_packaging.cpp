// Returnable packaging notes: numbering per nature, default depots, the return of a delivery
// note found or made, one return per delivery note, deletion. (A line typed by keys and the
// third party kept by it, through the main window: operator.tst_stock_notes_windows and
// operator.tst_stock_line_entry.)

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM_Keys.h"
#include "stock/StockModule.h"
#include "stock/documents/PackagingData.h"
#include "stock/documents/PackagingForm.h"
#include "tests/stock/StockFixture.h"

#include <QComboBox>
#include <QLineEdit>

class TestPackaging : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStockModule(); }
    void init();
    void cleanup();
    void numberingAndDepots_data();
    void numberingAndDepots();
    void returnOfADeliveryNote();
    void deletion_data();
    void deletion();

private:
    std::unique_ptr<StockFixture> f;
    template <class W> std::unique_ptr<TBEmballageF> open(const char *Name)
    {
        auto w = std::unique_ptr<TBEmballageF>(qobject_cast<TBEmballageF *>(
            FormRegistry::instance().create(QString::fromLatin1(Name), nullptr)));
        if (w && qobject_cast<W *>(w.get())) {
            w->resize(1000, 500);
            w->show();
            if (!QTest::qWaitForWindowExposed(w.get()))
                return nullptr;
            return w;
        }
        return nullptr;
    }
    void choose(QComboBox *c, int code)
    {
        const int i = c->findData(code);
        QVERIFY(i >= 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
};

void TestPackaging::init()
{
    f = std::make_unique<StockFixture>(
        1,
        QStringList{
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (40, 'CAS', 'Casier 24', 2)"),
            QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (700, 'C1', 'Café "
                           "du port', 0)"),
            QStringLiteral(
                "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (901, 'D1', 'Dépôt Est', 3)"),
            QStringLiteral(
                "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (902, 'D2', 'Dépôt Ouest', 3)"),
            QStringLiteral("UPDATE PARAMS SET DEPOTEMBALLAGE=901")});
    QVERIFY(f->sign.folder.isValid());
}

void TestPackaging::cleanup()
{
    f.reset();
}

void TestPackaging::numberingAndDepots_data()
{
    QTest::addColumn<int>("nature");
    QTest::addColumn<QString>("depotSide"); // the side the packaging depot is the default of
    QTest::newRow("return") << 0 << "DESTINATION";
    QTest::newRow("issue") << 1 << "ORIGINE";
    QTest::newRow("transfer") << 2 << "";
}

void TestPackaging::numberingAndDepots()
{
    QFETCH(int, nature);
    QFETCH(QString, depotSide);
    // A note of another nature does not take this nature's first number.
    TDataEmballage other((nature + 1) % 3);
    other.OpenData();
    other.NewNote();
    other.BE->FieldByName(QStringLiteral("ORIGINE"))->setAsInteger(902);
    QVERIFY(other.PostBE());
    TDataEmballage d(nature);
    d.OpenData();
    QCOMPARE(d.GetNumero(), 1);
    d.NewNote();
    if (depotSide.isEmpty()) {
        QVERIFY(d.BE->FieldByName(QStringLiteral("ORIGINE"))->IsNull());
        QVERIFY(d.BE->FieldByName(QStringLiteral("DESTINATION"))->IsNull());
    } else {
        QCOMPARE(d.BE->FieldByName(depotSide)->AsInteger(), 901);
    }
    QVERIFY(d.PostBE());
    QCOMPARE(d.BE->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
    QCOMPARE(d.GetNumero(), 2);
    // A quantity that is not above 0 adds nothing.
    QVERIFY(d.DetailsBE->Locate(QStringLiteral("PRODUIT"), TDataEmballage::Placeholder));
    QVERIFY(!d.ConfirmRE({40, QString(), 0}));
    QVERIFY(d.ConfirmRE({40, QStringLiteral("cassés : 2"), 6}));
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILBEMBALLAGE WHERE PRODUIT=40 AND NL=1")), 1);
}

void TestPackaging::returnOfADeliveryNote()
{
    // What the main window's packaging-return button does with the window, twice for one
    // delivery note: the first time the return is made, the second time it is found.
    auto w = open<TRetourEmballage>("TRetourEmballage");
    QVERIFY(w);
    TDataSet *be = w->WindowDataSet(WindowData::BE);
    QVERIFY(be);
    const QVariantList key{555, 700};
    QVERIFY(!be->Locate(QStringLiteral("BL;ORIGINE"), key));
    w->NavigatorExecute(4);
    be->FieldByName(QStringLiteral("BL"))->setAsInteger(555);
    be->FieldByName(QStringLiteral("ORIGINE"))->setAsInteger(700);
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("rxD")));
    w->PostHeader();
    be->Refresh();
    QVERIFY(be->Locate(QStringLiteral("BL;ORIGINE"), key));
    // A second return for the same delivery note is refused by the database (X5).
    TDataEmballage d(TDataEmballage::Retour);
    d.OpenData();
    d.NewNote();
    d.BE->FieldByName(QStringLiteral("BL"))->setAsInteger(555);
    d.BE->FieldByName(QStringLiteral("ORIGINE"))->setAsInteger(700);
    bool refused = false;
    try {
        d.PostBE();
        refused =
            d.BE->State() == dsInsert || f->count("SELECT COUNT(*) FROM BONEMBALLAGE WHERE BL=555") == 1;
    } catch (const Exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(f->count("SELECT COUNT(*) FROM BONEMBALLAGE WHERE BL=555"), 1);
    // An issue for the same delivery note is not a return.
    QVERIFY(f->exec(
        "INSERT INTO BONEMBALLAGE (CODE, NATURE, NUMERO, BL, OPDATE) VALUES (77, 1, 9, 555, CURRENT_DATE)"));
}

void TestPackaging::deletion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("notes");
    QTest::newRow("Non keeps the note and its lines") << 7 << 1;
    QTest::newRow("Oui removes both") << 6 << 0;
}

void TestPackaging::deletion()
{
    QFETCH(int, answer);
    QFETCH(int, notes);
    TDataEmballage d(TDataEmballage::Sortie);
    d.OpenData();
    d.NewNote();
    d.BE->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(700);
    QVERIFY(d.DetailsBE->Locate(QStringLiteral("PRODUIT"), TDataEmballage::Placeholder));
    QVERIFY(d.ConfirmRE({40, QString(), 3}));
    f->questions.clear();
    // The frame asks nothing: its window puts the question, and deletes on "Oui".
    QCOMPARE(d.PrepareDelete(), TDeletion::Ask);
    if (answer == 6)
        d.DeleteNote();
    QVERIFY(f->questions.isEmpty());
    QCOMPARE(f->count("SELECT COUNT(*) FROM BONEMBALLAGE"), notes);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILBEMBALLAGE WHERE PRODUIT=40"), notes);
}

QTEST_MAIN(TestPackaging)
#include "tst_packaging.moc"
