// The receipt frame on a real folder: the edit lock, the numbering of each nature, the lots
// of a new line, the packed quantities and the confirmation of the entry row, with what the
// database computed read back.

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "documents/lineentry/EntryEdits.h"
#include "core/datamodule/Globals.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/documents/TDM_BE.h"

// Exercises the receipt module on a real database folder, from the edit lock and numbering through
// line entry to the spreading of extra costs. newReceipt opens an unsaved header; PostBE or
// ConfirmQX stores it, and lines, lots and costs then hang on its CODE. For products with lots,
// PrepareLots fills SelectedLots and ConfirmQX turns those rows into lines. Stored values are
// mostly read back with SQL, while header totals and stock are read from the datasets to show they
// were refreshed. TLineField is declared as a metatype so that it can be a test data column.
Q_DECLARE_METATYPE(TLineField)

class TestBEData : public QObject
{
    Q_OBJECT
private slots:
    void editLock_data();
    void editLock();
    void numberingPerNatureAndYear();
    void prepareLots_data();
    void prepareLots();
    void packedQuantities_data();
    void packedQuantities();
    void confirmNewLines_data();
    void confirmNewLines();
    void confirmRefusals_data();
    void confirmRefusals();
    void confirmExistingLine();
    void lineOfAProductMissingFromTheList();
    void costAllocation_data();
    void costAllocation();
    void costRowsNumberedOverTheTable();
};

namespace
{
// A new receipt of supplier 50, posted, lines open.
void newReceipt(TDM_BE &Data)
{
    Data.Produits->Open();
    Data.OpenDocuments(0);
    // The header is left in insert state on return. Tests that need its CODE at once call PostBE;
    // the others let the first ConfirmQX store it.
    Data.BE->Append();
    Data.BE->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime()));
    Data.BE->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(50);
    Data.BE->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
    Data.OpenDetailsBE();
}
TBELineEntry entry(double qte, double prix)
{
    TBELineEntry e;
    e.Qte = qte;
    e.Prix = prix;
    // The rate used when a price is typed with taxes: at 19 %, 119 becomes 100.
    e.TVA = 19;
    return e;
}
} // namespace

void TestBEData::editLock_data()
{
    QTest::addColumn<int>("user");
    // A QVariant because the delay can be NULL, which means no limit and differs from 0.
    QTest::addColumn<QVariant>("delay");
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<bool>("locked");
    const QVariant none;
    // User 1 is exempt: 30 days old with a delay of 0 would lock the receipt for anyone the delay
    // applies to.
    QTest::newRow("administrator, delay 0") << 1 << QVariant(0) << 30 << false << false;
    QTest::newRow("no delay, old receipt") << 2 << none << 100 << false << false;
    // The delay counts whole days and its last day is still open: 6 days is past a delay of 5, and
    // exactly 5 in the next row is not.
    QTest::newRow("delay 5, 6 days old") << 2 << QVariant(5) << 6 << false << true;
    QTest::newRow("delay 5, 5 days old") << 2 << QVariant(5) << 5 << false << false;
    // Being new does not help a receipt dated back beyond the delay.
    QTest::newRow("delay 5, new dated 6 days back") << 2 << QVariant(5) << 6 << true << true;
    // With a delay of 0 a saved receipt is locked on the very day it is dated, while a new one for
    // that day, in the next row, can still be entered.
    QTest::newRow("delay 0, saved receipt") << 2 << QVariant(0) << 0 << false << true;
    QTest::newRow("delay 0, new receipt") << 2 << QVariant(0) << 0 << true << false;
    // A negative delay behaves like no delay at all, whatever the age.
    QTest::newRow("negative delay, old receipt") << 2 << QVariant(-1) << 100 << false << false;
}

void TestBEData::editLock()
{
    QFETCH(int, user);
    QFETCH(QVariant, delay);
    QFETCH(int, daysOld);
    QFETCH(bool, inserting);
    QFETCH(bool, locked);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    // A null delay has to be written as the SQL word NULL, since its toString() would be empty and
    // break the statement.
    fx.folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=%1 WHERE CODE=%2")
                       .arg(delay.isNull() ? QStringLiteral("NULL") : delay.toString())
                       .arg(user));
    fx.signInDirectly(user);
    TDM_BE Data;
    Data.Produits->Open();
    // Ages are counted back from LockDate(), the day the lock itself is measured against, so the
    // results do not depend on when the test runs.
    const QDate date = LockDate().addDays(-daysOld);
    if (inserting) {
        Data.OpenDocuments(0);
        // The header is not posted: the lock has to judge it from the pending OPDATE and the
        // insert state.
        Data.BE->Append();
        Data.BE->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(user);
        Data.BE->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(date, QTime()));
    } else {
        fx.folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, OPDATE, FOURNISSEUR, COMMERCIAL) "
                                      "VALUES (77, 1, 0, '%1', 50, %2)")
                           .arg(date.toString(Qt::ISODate))
                           .arg(user));
        // Opened after the INSERT so that the saved receipt is in the list and can be located.
        Data.OpenDocuments(0);
        QVERIFY(Data.BE->Locate(QStringLiteral("CODE"), 77));
    }
    // EditLockReasonBE gives 0 for an editable receipt and another value otherwise; CanBE turns
    // the locked case into an exception.
    QCOMPARE(Data.EditLockReasonBE() != 0, locked);
    if (locked) {
        try {
            Data.CanBE();
            QFAIL("a locked receipt was let through");
        } catch (const Exception &e) {
            QCOMPARE(e.Message, QStringLiteral("Enregistrement verrouillé.\rLa modification, l'ajout et la "
                                               "suppression ne sont pas autorisés."));
        }
    }
}

void TestBEData::numberingPerNatureAndYear()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    QCOMPARE(Data.NextBE(0), 1);
    const QString year = QString::number(CurrentYear);
    fx.folder.exec(
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, OPDATE) VALUES (1, 3, 0, '%1-03-01')").arg(year));
    fx.folder.exec(
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, OPDATE) VALUES (2, 7, 4, '%1-03-01')").arg(year));
    fx.folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, OPDATE) VALUES (3, 50, 0, '%1-03-01')")
                       .arg(CurrentYear - 1));
    // This year's highest number in nature 0 is 3, so 4 follows; nature 4 counts separately from 7
    // to 8. The 50 of the previous year affects neither.
    QCOMPARE(Data.NextBE(0), 4);
    QCOMPARE(Data.NextBE(4), 8);

    // a typed number stays, 0 takes the next one
    newReceipt(Data);
    Data.PostBE(0, 0);
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 4);
    QVERIFY(!Data.BE->FieldByName(QStringLiteral("DT"))->IsNull());
    newReceipt(Data);
    Data.PostBE(12, 0);
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 12);
    // Numbers 3, 4 and 12 make three rows. EXE was not given in the INSERT statements, so this
    // also shows the database filling in the year.
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM BE WHERE CMP=0 AND EXE=%1").arg(year)).toInt(), 3);
}

void TestBEData::prepareLots_data()
{
    QTest::addColumn<QList<double>>("quantities"); // of lots 1, 2, 3
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("rows");
    // As soon as one lot has a quantity, the total is the sum of the lots and the typed quantity
    // is ignored: 2 + 3 + 5 = 10, not 1.
    QTest::newRow("three lots") << QList<double>{2, 3, 5} << 1.0 << 10.0 << 3;
    QTest::newRow("one lot without quantity") << QList<double>{2, 0, 5} << 1.0 << 7.0 << 2;
    // Without any lot quantity the typed one is used, as a single row for lot 0.
    QTest::newRow("no lot with a quantity") << QList<double>{0, 0, 0} << 4.0 << 4.0 << 1;
}

void TestBEData::prepareLots()
{
    QFETCH(QList<double>, quantities);
    QFETCH(double, typed);
    QFETCH(double, total);
    QFETCH(int, rows);
    // No folder is opened here: PrepareLots works on the two in-memory datasets alone.
    TDM_BE Data;
    TClientDataSet lots;
    lots.FieldDefs() << TFieldDef(QStringLiteral("LOT"), ftInteger)
                     << TFieldDef(QStringLiteral("QX"), ftFloat);
    lots.CreateDataSet();
    for (int i = 0; i < quantities.size(); ++i)
        lots.AppendRecord({i + 1, quantities.at(i)});
    QCOMPARE(Data.PrepareLots(&lots, 11, typed), total);
    QCOMPARE(Data.SelectedLots->RecordCount(), rows);
    // The caller's dataset has to come back unfiltered with all its rows, the lots without
    // quantity included.
    QVERIFY(!lots.Filtered());
    QCOMPARE(lots.RecordCount(), quantities.size());
    // Singles out the fallback case; the other two rows of the table select three and two lots.
    if (rows == 1 && total == typed)
        QCOMPARE(Data.SelectedLots->FieldByName(QStringLiteral("Lot"))->AsInteger(), 0);
}

void TestBEData::packedQuantities_data()
{
    QTest::addColumn<QVariant>("recep");
    QTest::addColumn<QVariant>("qc");
    QTest::addColumn<QVariant>("qcu");
    QTest::newRow("no packing") << QVariant() << QVariant() << QVariant();
    // A pack size of 0 is treated like a missing one: both results stay null and nothing is
    // divided by 0.
    QTest::newRow("packs of 0") << QVariant(0.0) << QVariant() << QVariant();
    QTest::newRow("packs of 1") << QVariant(1.0) << QVariant(14.0) << QVariant(0.0);
    // 14 units in packs of 6 give 2 full packs and 2 loose units.
    QTest::newRow("packs of 6") << QVariant(6.0) << QVariant(2.0) << QVariant(2.0);
}

void TestBEData::packedQuantities()
{
    QFETCH(QVariant, recep);
    QFETCH(QVariant, qc);
    QFETCH(QVariant, qcu);
    QVariant c, u;
    PackedQuantities(recep, 14, c, u);
    // Nullness is compared first because a null QVariant converts to 0.0 and would pass for a real
    // zero.
    QCOMPARE(c.isNull(), qc.isNull());
    QCOMPARE(u.isNull(), qcu.isNull());
    if (!qc.isNull()) {
        QCOMPARE(c.toDouble(), qc.toDouble());
        QCOMPARE(u.toDouble(), qcu.toDouble());
    }
}

void TestBEData::confirmNewLines_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("ttc");
    QTest::addColumn<QList<double>>("lotQuantities"); // chosen in the wizard, lots 1..n
    QTest::addColumn<QList<double>>("lineQuantities");
    QTest::addColumn<double>("storedPrice");
    QTest::newRow("no-lot product") << 10 << 2.5 << false << QList<double>{} << QList<double>{4} << 2.5;
    // One line is written per lot, with the lot's own quantity. The 4 that the test passes in the
    // entry is not used.
    QTest::newRow("lots 2, 3 and 5") << 11 << 1.0 << false << QList<double>{2, 3, 5} << QList<double>{2, 3, 5}
                                     << 1.0;
    QTest::newRow("119 with 19 % taxes")
        << 10 << 119.0 << true << QList<double>{} << QList<double>{4} << 100.0;
}

void TestBEData::confirmNewLines()
{
    QFETCH(int, product);
    QFETCH(double, price);
    QFETCH(bool, ttc);
    QFETCH(QList<double>, lotQuantities);
    QFETCH(QList<double>, lineQuantities);
    QFETCH(double, storedPrice);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    newReceipt(Data);
    // A fresh receipt stands on the insert line, which is what makes ConfirmQX add lines instead
    // of changing one.
    QVERIFY(Data.IsPlaceholderLine());
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), product));
    if (!lotQuantities.isEmpty()) {
        // The dataset is gone at the end of this block, before ConfirmQX runs, so PrepareLots has
        // to copy the chosen lots into SelectedLots and not keep the pointer.
        TClientDataSet lots;
        lots.FieldDefs() << TFieldDef(QStringLiteral("LOT"), ftInteger)
                         << TFieldDef(QStringLiteral("QX"), ftFloat);
        lots.CreateDataSet();
        for (int i = 0; i < lotQuantities.size(); ++i)
            lots.AppendRecord({i + 1, lotQuantities.at(i)});
        Data.PrepareLots(&lots, product, 0);
    }
    TBELineEntry e = entry(4, price);
    e.TTC = ttc;
    QCOMPARE(Data.ConfirmQX(e, 0).What, TLineOutcome::Written);
    const int code = Data.BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // Queries the folder directly, so the lines are checked as stored and not as the module's
    // datasets show them.
    QSqlQuery q(fx.folder.open());
    QVERIFY(q.exec(QStringLiteral("SELECT QTE, PUHT, LOT, NAUTO FROM DETAILSBR WHERE NBON=%1 ORDER BY NAUTO")
                       .arg(code)));
    double total = 0;
    for (int i = 0; i < lineQuantities.size(); ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), lineQuantities.at(i));
        QCOMPARE(q.value(1).toDouble(), storedPrice);
        // A product without lots is stored under lot 0. Otherwise the lots come in the order
        // chosen, and NAUTO numbers the lines from 1.
        QCOMPARE(q.value(2).toInt(), lotQuantities.isEmpty() ? 0 : i + 1);
        QCOMPARE(q.value(3).toInt(), i + 1);
        total += lineQuantities.at(i) * storedPrice;
    }
    QVERIFY(!q.next());
    // the header and the product come back with what the database computed
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), total);
    // the line shows its product's reference and designation as stored
    QVERIFY(q.exec(QStringLiteral("SELECT REF, D FROM PRODUITS WHERE CODE=%1").arg(product)));
    QVERIFY(q.next());
    QVERIFY(Data.DetailsBE->Locate(QStringLiteral("PRODUIT"), product));
    QCOMPARE(Data.DetailsBE->FieldByName(QStringLiteral("REF"))->AsString(), q.value(0).toString());
    QCOMPARE(Data.DetailsBE->FieldByName(QStringLiteral("D"))->AsString(), q.value(1).toString());
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), product));
    double received = 0;
    for (double x : lineQuantities)
        received += x;
    // The product row in the list was read before the receipt, so ConfirmQX has to refresh it for
    // the received quantity to show.
    QCOMPARE(Data.Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat(), received);
    // the selection is reset for the next line
    QCOMPARE(Data.SelectedLots->RecordCount(), 1);
    QCOMPARE(Data.SelectedLots->FieldByName(QStringLiteral("QX"))->AsFloat(), 0.0);
}

void TestBEData::confirmRefusals_data()
{
    QTest::addColumn<int>("supplier");
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("qte");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("answer"); // to the zero-price question: 1 Oui, 0 Non, -1 not asked
    QTest::addColumn<QString>("message");
    QTest::addColumn<TLineField>("focus");
    QTest::addColumn<int>("lines");
    // The focus differs by cause: Header sends the operator back to the supplier, the later rows
    // to the quantity or the price.
    QTest::newRow("no supplier") << 0 << 10 << 1.0 << 1.0 << -1
                                 << QStringLiteral("Le champ fournisseur doit avoir une valeur.")
                                 << TLineField::Header << 0;
    QTest::newRow("quantity 0") << 50 << 10 << 0.0 << 1.0 << -1 << QStringLiteral("Quantité invalide")
                                << TLineField::Quantity << 0;
    QTest::newRow("quantity beyond a line's")
        << 50 << 10 << 2e6 << 1.0 << -1 << LineQuantityRefusal(2e6) << TLineField::Quantity << 0;
    QTest::newRow("negative price") << 50 << 10 << 1.0 << -1.0 << -1
                                    << QStringLiteral("Erreur ! Prix négatif") << TLineField::Price << 0;
    QTest::newRow("zero price, Non") << 50 << 10 << 1.0 << 0.0 << 0 << QString() << TLineField::Price << 0;
    QTest::newRow("zero price, Oui") << 50 << 10 << 1.0 << 0.0 << 1 << QString() << TLineField::None << 1;
    // PrepareLots is not called in this test, so the lot product reaches ConfirmQX with no lot
    // selected.
    QTest::newRow("lot product, no lot chosen")
        << 50 << 11 << 3.0 << 1.0 << -1 << QStringLiteral("Veuillez choisir le ou les lots de cet article.")
        << TLineField::Quantity << 0;
}

void TestBEData::confirmRefusals()
{
    QFETCH(int, supplier);
    QFETCH(int, product);
    QFETCH(double, qte);
    QFETCH(double, price);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(TLineField, focus);
    QFETCH(int, lines);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    newReceipt(Data);
    // Replaces the supplier 50 set by newReceipt; the row with 0 stands for a missing supplier.
    Data.BE->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(supplier);
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), product));
    TBELineEntry e = entry(qte, price);
    TLineOutcome o = Data.ConfirmQX(e, 0);
    QCOMPARE(o.What == TLineOutcome::Ask, answer >= 0);
    if (answer >= 0) {
        QCOMPARE(o.Asked, TLineOutcome::ZeroPrice);
        // The header is stored before the question: nothing waits on the operator with the
        // header's transaction open.
        QCOMPARE(Data.BE->State(), dsBrowse);
        // The same entry goes in again with the answer filled in. A No ends as a refusal without
        // text, a Yes as a written line.
        e.Answers.ZeroPrice = answer == 1;
        o = Data.ConfirmQX(e, 0);
    }
    QCOMPARE(o.What, lines ? TLineOutcome::Written : TLineOutcome::Refused);
    QCOMPARE(o.Text, message);
    QCOMPARE(o.Focus, focus);
    // The insert line is stored under product 2147483647 and is left out of the count.
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT<>2147483647")).toInt(),
             lines);
    // The question is handed back in the outcome; had the module opened a dialog itself, the
    // fixture would have recorded its text here.
    QVERIFY(fx.asked.isEmpty());
}

void TestBEData::confirmExistingLine()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    newReceipt(Data);
    // the empty entry row on the placeholder does nothing, not even save the header
    TBELineEntry empty;
    empty.SearchEmpty = true;
    // A Written result would have stored the header; the insert state checked next shows that this
    // call left it pending.
    QCOMPARE(Data.ConfirmQX(empty, 0).What, TLineOutcome::Unchanged);
    QCOMPARE(Data.BE->State(), dsInsert);

    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    QCOMPARE(Data.ConfirmQX(entry(4, 2.5), 0).What, TLineOutcome::Written);
    // Moves from the insert line to the stored one, so the next ConfirmQX compares the entry with
    // that line.
    QVERIFY(Data.DetailsBE->Locate(QStringLiteral("PRODUIT"), 10));
    // Price and quantity are joined into one string so that a single comparison shows both are
    // untouched.
    const QString stamp =
        fx.value(QStringLiteral("SELECT PUHT || '/' || QTE FROM DETAILSBR WHERE PRODUIT=10")).toString();
    QCOMPARE(Data.ConfirmQX(entry(4, 2.5), 0).What, TLineOutcome::Unchanged);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT || '/' || QTE FROM DETAILSBR WHERE PRODUIT=10")).toString(),
             stamp);

    // edited in TTC mode: the line's own tax per unit counts, as on a new line
    fx.folder.exec(QStringLiteral("UPDATE DETAILSBR SET UTIC=2, TIC=0.5 WHERE PRODUIT=10"));
    // The UPDATE went past the dataset. Without this refresh ConfirmQX would still work with the
    // line's old tax per unit.
    Data.DetailsBE->RefreshRecord();
    // The line carries 2 x 0.5 = 1 of tax per unit, taken off before the 19 %: (120 - 1) / 1.19 =
    // 100.
    TBELineEntry e = entry(6, 120);
    e.TTC = true;
    QCOMPARE(Data.ConfirmQX(e, 0).What, TLineOutcome::Written);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE PRODUIT=10")).toDouble(), 100.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE PRODUIT=10")).toDouble(), 6.0);
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 600.0);

    // Acts on the line just rewritten, with no Locate in between. The header total and the
    // product's stock both have to fall back to 0.
    Data.DeleteLine();
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT=10")).toInt(), 0);
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 0.0);
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    QCOMPARE(Data.Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 0.0);
}

void TestBEData::lineOfAProductMissingFromTheList()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    newReceipt(Data);
    // Posted first because the lines below are added directly; ConfirmQX, which would store the
    // header, is not used here.
    Data.PostBE(0, 0);
    // created by another workstation after the list was read: found once the list is re-read
    fx.product(13, QStringLiteral("THE"), QStringLiteral("Thé vert"));
    // The fields are filled by hand because ConfirmQX takes its product from the list, and product
    // 13 is not in it yet.
    Data.DetailsBE->Append();
    Data.DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(13);
    Data.DetailsBE->FieldByName(QStringLiteral("QTE"))->setAsFloat(2);
    Data.DetailsBE->FieldByName(QStringLiteral("PUHT"))->setAsFloat(3);
    Data.PostDetailsBE();
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE PRODUIT=13")).toDouble(), 2.0);
    // No Locate precedes this: PostDetailsBE has re-read the list and left it on product 13, with
    // the stock brought up to date.
    QCOMPARE(Data.Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 2.0);
    // a product the receipts do not take (a service) is refused, not silently dropped
    Data.DetailsBE->Append();
    Data.DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(12);
    Data.DetailsBE->FieldByName(QStringLiteral("QTE"))->setAsFloat(1);
    QVERIFY_THROWS_EXCEPTION(Exception, Data.PostDetailsBE());
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT=12")).toInt(), 0);
    // The refused line is also dropped from the dataset. Left in insert state, it would be posted
    // again by a later move.
    QCOMPARE(Data.DetailsBE->State(), dsBrowse);
}

void TestBEData::costAllocation_data()
{
    // lines: quantity, price, weight, volume of a product each; costs: expense kind and amount
    // (a charge invoice when its HT and stamp are given)
    QTest::addColumn<QList<QList<double>>>("lines");
    // The number of values picks the table: two make an expense row, three a charge invoice. The
    // first value is the basis for spreading: 0 value, 1 quantity, 2 weight, 3 volume.
    QTest::addColumn<QList<QList<double>>>("costs"); // {kind, amount} or {kind, HT, TIMBRE}
    QTest::addColumn<double>("remise");              // of every line, in percent
    QTest::addColumn<QList<double>>("charges");      // per stock unit, by line
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no costs") << QList<QList<double>>{{10, 2, 1, 1}, {30, 2, 1, 1}} << QList<QList<double>>{}
                              << 0.0 << QList<double>{0, 0} << QString();
    // 80 over 10 + 30 units is 2 per unit, the same for both lines.
    QTest::newRow("80 by quantity") << QList<QList<double>>{{10, 2, 0, 0}, {30, 2, 0, 0}}
                                    << QList<QList<double>>{{1, 80}} << 0.0 << QList<double>{2, 2}
                                    << QString();
    // The stamp counts in the cost: 30 + 10 = 40. The weights are 10 x 1 + 10 x 3 = 40, so 1 per
    // unit of weight, which gives 1 and 3 per piece.
    QTest::newRow("30 + stamp 10 by weight")
        << QList<QList<double>>{{10, 2, 1, 0}, {10, 2, 3, 0}} << QList<QList<double>>{{2, 30, 10}} << 0.0
        << QList<double>{1, 3} << QString();
    // the value shares follow each line's unit value and add up to the cost: 10 x 2 + 5 x 8
    QTest::newRow("60 by value") << QList<QList<double>>{{10, 1, 0, 0}, {5, 4, 0, 0}}
                                 << QList<QList<double>>{{0, 60}} << 0.0 << QList<double>{2, 8} << QString();
    // A 100 % discount leaves a net value of 20 - 20 = 0, so there is nothing to divide by and the
    // spreading is refused.
    QTest::newRow("value when MHT = REMISE")
        << QList<QList<double>>{{10, 2, 0, 0}} << QList<QList<double>>{{0, 10}} << 100.0 << QList<double>{0}
        << QStringLiteral("Ventilation en valeur impossible");
    QTest::newRow("no volume") << QList<QList<double>>{{10, 2, 1, 0}} << QList<QList<double>>{{3, 10}} << 0.0
                               << QList<double>{0} << QStringLiteral("Ventilation au volume impossible");
}

void TestBEData::costAllocation()
{
    QFETCH(QList<QList<double>>, lines);
    QFETCH(QList<QList<double>>, costs);
    QFETCH(double, remise);
    QFETCH(QList<double>, charges);
    QFETCH(QString, refusal);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    // Products are created before newReceipt opens the product list, so they can be located
    // without re-reading it.
    for (int i = 0; i < lines.size(); ++i)
        fx.product(20 + i, QStringLiteral("P%1").arg(i), QStringLiteral("Produit %1").arg(i), 1,
                   QStringLiteral("POIDS=%1, VOLUME=%2").arg(lines[i][2]).arg(lines[i][3]));
    TDM_BE Data;
    newReceipt(Data);
    Data.PostBE(0, 0);
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 20 + i));
        TBELineEntry e = entry(lines[i][0], lines[i][1]);
        e.Remise = remise;
        QCOMPARE(Data.ConfirmQX(e, 0).What, TLineOutcome::Written);
    }
    // the database keeps the header's discount as the lines' discounts
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("REMISE"))->AsFloat(), remise == 100 ? 20.0 : 0.0);
    Data.OpenCharges();
    for (const QList<double> &c : costs) {
        if (c.size() == 2) {
            // DOCUMENT is not filled in here: the row belongs to the receipt that is current when
            // it is posted.
            Data.Depenses->Append();
            Data.Depenses->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime::currentDateTime());
            Data.Depenses->FieldByName(QStringLiteral("NATURE"))->setAsInteger(2);
            Data.Depenses->FieldByName(QStringLiteral("VENTILATION"))->setAsInteger(int(c[0]));
            Data.Depenses->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(c[1]);
            Data.Depenses->Post();
        } else {
            Data.ChargesBEI->Append();
            Data.ChargesBEI->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
            Data.ChargesBEI->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(51);
            Data.ChargesBEI->FieldByName(QStringLiteral("DD"))->setAsInteger(int(c[0]));
            Data.ChargesBEI->FieldByName(QStringLiteral("HT"))->setAsFloat(c[1]);
            // The tax is there to be left out: with 30, a tax of 5 and a stamp of 10, the charges
            // expected add up to 40, not 45.
            Data.ChargesBEI->FieldByName(QStringLiteral("TVA"))->setAsFloat(5);
            Data.ChargesBEI->FieldByName(QStringLiteral("TIMBRE"))->setAsFloat(c[2]);
            Data.ChargesBEI->Post();
        }
    }
    // Reopens the cost datasets so that Ventiler starts from the rows as they were stored.
    Data.OpenCharges();
    // Stays empty when nothing is raised, so one comparison covers success and refusal alike.
    QString raised;
    try {
        Data.Ventiler();
    } catch (const Exception &e) {
        raised = e.Message;
    }
    QCOMPARE(raised, refusal);
    const int code = Data.BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // Checked after a refusal too: the charges then have to be 0, so a failed spreading leaves no
    // partial shares.
    for (int i = 0; i < charges.size(); ++i)
        QCOMPARE(fx.value(QStringLiteral("SELECT CHARGES FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2")
                              .arg(code)
                              .arg(20 + i))
                     .toDouble(),
                 charges[i]);
    // The insert line shares the table with the real lines but must not receive a share of the
    // costs.
    QCOMPARE(fx.value(QStringLiteral("SELECT CHARGES FROM DETAILSBR WHERE PRODUIT=2147483647")).toDouble(),
             0.0);
}

void TestBEData::costRowsNumberedOverTheTable()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    // another document's expense and charge already hold the first numbers
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DEPENSES (NL, OPDATE, MONTANT, NATURE, DOCUMENT) VALUES (1, '2026-01-01', 5, 2, 999)"));
    fx.folder.exec(QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, HT) VALUES (4, 999, 1, 5)"));
    TDM_BE Data;
    newReceipt(Data);
    Data.PostBE(0, 0);
    Data.OpenCharges();
    // NL is not set here, nor LINE for the charge below; posting assigns them. Numbers restarted
    // for this receipt would clash with document 999.
    Data.Depenses->Append();
    Data.Depenses->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime::currentDateTime());
    Data.Depenses->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(7);
    Data.Depenses->Post();
    Data.ChargesBEI->Append();
    Data.ChargesBEI->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(51);
    Data.ChargesBEI->FieldByName(QStringLiteral("HT"))->setAsFloat(7);
    Data.ChargesBEI->Post();
    const int code = Data.BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(fx.value(QStringLiteral("SELECT NL FROM DEPENSES WHERE DOCUMENT=%1").arg(code)).toInt(), 2);
    QCOMPARE(fx.value(QStringLiteral("SELECT LINE FROM CHARGESBE WHERE BEI=%1").arg(code)).toInt(), 5);
    // The expense also carries the signed-in user, 1, which the test did not set on the row.
    QCOMPARE(fx.value(QStringLiteral("SELECT UID FROM DEPENSES WHERE DOCUMENT=%1").arg(code)).toInt(), 1);
}

QTEST_MAIN(TestBEData)
#include "tst_be_data.moc"
