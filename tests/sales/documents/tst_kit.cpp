// The kit composition of a document line ("Nomenclature"), typed by keys, and the recipe
// asked when an invoice's kit line is delivered.

#include "DocumentFixture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/FormulaChoice.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/Facture.h"
#include "sales/documents/KitBL.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

struct FixedRecipe : IFormulaChoice {
    std::optional<int> Answer;
    int OpenFormula(int, QWidget *) override { return Answer.value_or(0); }
    std::optional<int> ChooseFormula(int, QWidget *) override { return Answer; }
};

// Kit 40 with recipes 1 (2 x CAF-01, 1 x SUC-02) and 2 (3 x THE-03); invoice 800 (Nature) of C002 with
// line 1 the kit (recipe 1) and line 2 plain CAF-01.
void AddKitInvoice(DocumentFixture &f, int Nature = 7)
{
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (40, 'KIT-01', 'Coffret café', 4, 19, 0, 1, 0, 1, 1)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (31, 'SRV-01', 'Installation', 0, 19, 0, 1, 0, 1, 1)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (40, 1, 'Classique')"));
    f.folder.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (40, 2, 'Thé')"));
    for (const char *row : {"40, 1, 1, 21, 2", "40, 1, 2, 22, 1", "40, 2, 1, 23, 3"})
        f.folder.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1)")
                          .arg(QString::fromLatin1(row)));
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (800, 1, 10, %1, 11, 1, '%2')")
            .arg(Nature)
            .arg(WorkingDate().toString(Qt::ISODate)));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, NOMENCLATURE, QTE, MQX, PUHT, MPRIX, "
                       "TVA) VALUES (800, 1, 1, 40, 1, 2, 1, 100, 1, 19)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                       "VALUES (800, 2, 2, 21, 1, 1, 10, 1, 19)"));
}

QString Composition(DocumentFixture &f, int Bl, int Nauto)
{
    QStringList out;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT PRODUIT, QTE FROM KITBL WHERE BL=? AND NAUTO=? AND NL<>2147483647 "
                             "AND PRODUIT<>2147483647 ORDER BY NL"));
    q.addBindValue(Bl);
    q.addBindValue(Nauto);
    q.exec();
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private slots:
    void compositionTypedByKeys_data();
    void compositionTypedByKeys();
    void componentListDropsUnderTheRow();
    void lastComponentKept_data();
    void lastComponentKept();
    void deliveringAKitAsksItsRecipe_data();
    void deliveringAKitAsksItsRecipe();
};

void TestKit::compositionTypedByKeys_data()
{
    QTest::addColumn<QString>("row"); // the component typed on: a product code, or "new"
    QTest::addColumn<QString>("ref"); // the reference searched on the new row
    QTest::addColumn<QString>("qty");
    QTest::addColumn<int>("answer");    // to "Le produit inséré existe déja..."
    QTest::addColumn<QString>("after"); // the composition stored afterwards
    QTest::addColumn<QString>("refusal");
    QTest::newRow("quantity changed") << "21"
                                      << ""
                                      << "3" << 0 << "21:3 22:1"
                                      << "";
    QTest::newRow("zero confirms nothing") << "21"
                                           << ""
                                           << "0" << 0 << "21:2 22:1"
                                           << "";
    QTest::newRow("new component") << "new"
                                   << "THE-03"
                                   << "4" << 0 << "21:2 22:1 23:4"
                                   << "";
    QTest::newRow("present again, updated") << "new"
                                            << "CAF-01"
                                            << "5" << 6 << "21:5 22:1"
                                            << "";
    QTest::newRow("present again, declined") << "new"
                                             << "CAF-01"
                                             << "5" << 7 << "21:2 22:1"
                                             << "";
    QTest::newRow("a service is no component") << "new"
                                               << "SRV-01"
                                               << "1" << 0 << "21:2 22:1"
                                               << "Option non implémentée\rImpossible d'insérer";
}

void TestKit::compositionTypedByKeys()
{
    QFETCH(QString, row);
    QFETCH(QString, ref);
    QFETCH(QString, qty);
    QFETCH(int, answer);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddKitInvoice(f);
    DM->Produits->Close();
    DM->Produits->Open();
    QCOMPARE(Composition(f, 800, 1), QStringLiteral("21:2 22:1"));
    QStringList errors, asked;
    SetGuardHandler([&](std::exception_ptr e) { errors << ExceptionText(e); });
    MsgDlgTestHook = [&](const QString &Text, int, int) {
        asked << Text;
        return answer;
    };
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.DoEdit();
    const int page = w.Corps->indexOf(w.Kit->KitBL);
    // The plain line has no composition; the kit line opens it.
    QVERIFY(w.Data->DF->Locate(QStringLiteral("NAUTO"), 2));
    QVERIFY(w.Corps->isTabVisible(page));
    QVERIFY(!w.Corps->isTabEnabled(page));
    QVERIFY(w.Data->DF->Locate(QStringLiteral("NAUTO"), 1));
    QVERIFY(w.Corps->isTabEnabled(page));
    w.Corps->setCurrentIndex(page);
    TFKIT *kit = w.Kit->KitBL;
    QCOMPARE(kit->Document(), 800);
    QCOMPARE(kit->Line(), 1);
    QCOMPARE(kit->kitBL->RecordCount(), 3);
    if (row == QLatin1String("new")) {
        kit->kitBL->Last();
        QVERIFY(kit->rxRef_->isVisible());
        kit->rxRef_->setFocus();
        QTest::keyClicks(kit->rxRef_, ref);
        QTest::keyClick(kit->rxRef_, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(kit->QteKit));
    } else {
        QVERIFY(kit->kitBL->Locate(QStringLiteral("PRODUIT"), row.toInt()));
        QVERIFY(!kit->rxRef_->isVisible());
        QVERIFY(kit->Minus->isVisible());
        kit->QteKit->setFocus();
        kit->QteKit->selectAll();
    }
    QTest::keyClicks(kit->QteKit, qty);
    QTest::keyClick(kit->QteKit, Qt::Key_Return);
    QCOMPARE(errors, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    QCOMPARE(asked.size(), answer ? 1 : 0);
    QCOMPARE(Composition(f, 800, 1), after);
    QCOMPARE(kit->kitBL->RecordCount(), after.count(QLatin1Char(':')) + 1);
    MsgDlgTestHook = nullptr;
    SetGuardHandler(nullptr);
}

// The products drop down under the new-component row while a search edit is typed in, leave
// the focus in it, hide with Esc; a click on one chooses it and goes on to its quantity.
void TestKit::componentListDropsUnderTheRow()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddKitInvoice(f);
    DM->Produits->Close();
    DM->Produits->Open();
    QStringList errors;
    SetGuardHandler([&](std::exception_ptr e) { errors << ExceptionText(e); });
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.DoEdit();
    QVERIFY(w.Data->DF->Locate(QStringLiteral("NAUTO"), 1));
    w.Corps->setCurrentIndex(w.Corps->indexOf(w.Kit->KitBL));
    TFKIT *kit = w.Kit->KitBL;
    kit->kitBL->Last();
    TRowDropDown *list = kit->dbProd;
    QVERIFY(!list->isVisible());
    // The searches are laid over the new-component row.
    const QRect row(kit->rxRef_->mapToGlobal(QPoint(0, 0)), kit->rxRef_->size());
    QVERIFY(kit->kitGrid->viewport()->isAncestorOf(kit->rxRef_));

    kit->rxRef_->setFocus();
    QTest::keyClicks(kit->rxRef_, QStringLiteral("T"));
    QTRY_VERIFY(list->isVisible());
    QVERIFY(kit->rxRef_->hasFocus());
    QVERIFY(list->geometry().top() > row.bottom() || list->geometry().bottom() < row.top());
    QTest::keyClick(kit->rxRef_, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(kit->QteKit->hasFocus());

    kit->rxD_->setFocus();
    QTest::keyClicks(kit->rxD_, QStringLiteral("Th"));
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(DM->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), 23);
    const int shown = list->DataLink->ActiveRecord();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {},
        QPoint(20, list->PaintedTitleHeight() + shown * list->RowHeight() + list->RowHeight() / 2));
    QCOMPARE(kit->rxRef_->text(), QStringLiteral("THE-03"));
    QCOMPARE(kit->rxD_->text(), QStringLiteral("Thé vert 100 g"));
    QTRY_VERIFY(kit->QteKit->hasFocus());
    QVERIFY(!list->isVisible());
    QTest::keyClicks(kit->QteKit, QStringLiteral("4"));
    QTest::keyClick(kit->QteKit, Qt::Key_Return);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(Composition(f, 800, 1), QStringLiteral("21:2 22:1 23:4"));
    SetGuardHandler(nullptr);
}

void TestKit::lastComponentKept_data()
{
    QTest::addColumn<int>("nullFormulas");
    QTest::addColumn<QString>("after");
    QTest::newRow("one component at least") << 0 << "22:1";
    QTest::newRow("empty compositions allowed") << 1 << "";
}

void TestKit::lastComponentKept()
{
    QFETCH(int, nullFormulas);
    QFETCH(QString, after);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddKitInvoice(f);
    f.folder.exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=%1").arg(nullFormulas));
    QStringList errors;
    SetGuardHandler([&](std::exception_ptr e) { errors << ExceptionText(e); });
    MsgDlgTestHook = [](const QString &, int, int) { return 6; };
    TFKIT kit;
    kit.show();
    kit.OpenKit(800, 1);
    QVERIFY(kit.kitBL->Locate(QStringLiteral("PRODUIT"), 21));
    kit.Minus->click();
    QVERIFY(errors.isEmpty());
    QCOMPARE(Composition(f, 800, 1), QStringLiteral("22:1"));
    QVERIFY(kit.kitBL->Locate(QStringLiteral("PRODUIT"), 22));
    kit.Minus->click();
    QCOMPARE(errors.size(), nullFormulas ? 0 : 1);
    if (!nullFormulas)
        QVERIFY(errors.first().startsWith(QStringLiteral("Impossible de supprimer cette ligne.")));
    QCOMPARE(Composition(f, 800, 1), after);
    MsgDlgTestHook = nullptr;
    SetGuardHandler(nullptr);
}

void TestKit::deliveringAKitAsksItsRecipe_data()
{
    QTest::addColumn<QVariant>("recipe"); // the operator's choice, null: cancelled
    QTest::addColumn<QString>("delivered");
    QTest::newRow("recipe 2 chosen") << QVariant(2) << "23:3";
    QTest::newRow("recipe 1 chosen") << QVariant(1) << "21:2 22:1";
    QTest::newRow("cancelled: nothing delivered") << QVariant() << "";
}

void TestKit::deliveringAKitAsksItsRecipe()
{
    QFETCH(QVariant, recipe);
    QFETCH(QString, delivered);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddKitInvoice(f, 9);
    auto choice = std::make_shared<FixedRecipe>();
    if (!recipe.isNull())
        choice->Answer = recipe.toInt();
    ScopedService<IFormulaChoice> scoped(choice);
    TBLDM bl;
    bl.BL->Open();
    bl.BL->Append();
    bl.BL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(11);
    bl.BL->FieldByName(QStringLiteral("DETAIL"))->setAsInteger(0);
    bl.BL->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    bl.PostBL(1);
    bl.OpenDetails();
    // The kit and the plain line together: a cancelled recipe takes neither.
    bl.DeliverInvoiceLines(800, {{1, 1, 0}, {2, 1, 0}}, false);
    const int key = bl.DocumentKey().toInt();
    const QVariant line =
        f.value(QStringLiteral("SELECT NAUTO FROM DETAILBL WHERE BL=? AND PRODUIT=40"), {key});
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=? AND PRODUIT IN (21, 40)"), {key})
            .toInt(),
        recipe.isNull() ? 0 : 2);
    if (!recipe.isNull()) {
        QCOMPARE(f.value(QStringLiteral("SELECT NOMENCLATURE FROM DETAILBL WHERE BL=? AND PRODUIT=40"), {key})
                     .toInt(),
                 recipe.toInt());
        QCOMPARE(Composition(f, key, line.toInt()), delivered);
    }
}

QTEST_MAIN(TestKit)
#include "tst_kit.moc"
