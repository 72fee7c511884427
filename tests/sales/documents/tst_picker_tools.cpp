// The lot typed for an invoice line to deliver, as the picker hands the line over.

#include "DocumentFixture.h"

#include "components/Recherche.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "sales/documents/ConvertBL.h"
#include "sales/documents/TrouveBL.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace
{

// Notes of C002: 1001 (CAF-01, SUC-02) and 1002 (SUC-02 only); invoice 3001 before delivery
// with CAF-01 to deliver.
void AddDocuments(DocumentFixture &f)
{
    const QString day = WorkingDate().toString(Qt::ISODate);
    // Each tuple gives CODE, NUMERO, COMPLEMENT and DETAIL; customer, day and PRIX are common to
    // the three documents.
    for (const auto &[code, numero, complement, detail] :
         {std::tuple{1001, 1, 3, 0}, std::tuple{1002, 2, 3, 0}, std::tuple{3001, 1, 10, 9}})
        f.folder.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PRIX) "
                           "VALUES (%1, %2, %3, %4, 11, '%5', 1)")
                .arg(code)
                .arg(numero)
                .arg(complement)
                .arg(detail)
                .arg(day));
    for (const char *line : {"1001, 1, 21, 4", "1001, 2, 22, 2", "1002, 1, 22, 5", "3001, 1, 21, 6"})
        f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, ITEM, MQX, MPRIX, PUHT) "
                                     "VALUES (%1, 1, 1, 1, 10)")
                          .arg(QString::fromLatin1(line)));
    // The lot's key (7) differs from its number ('L-7'), so the test can tell which of the two is
    // stored.
    f.folder.exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (21, 7, 'L-7')"));
}

} // namespace

class TestPickerTools : public QObject
{
    Q_OBJECT

private slots:
    void lotTypedForALine_data();
    void lotTypedForALine();
};

// The lot column is the key expected in the line's LOT field: "L-7" gives 7. An unknown number
// leaves it at 0, as does typing "0", but only the unknown number raises an error.
void TestPickerTools::lotTypedForALine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("lot");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a lot of the product") << "L-7" << 7 << false;
    QTest::newRow("no lot") << "0" << 0 << false;
    QTest::newRow("unknown number") << "L-9" << 0 << true;
}

void TestPickerTools::lotTypedForALine()
{
    QFETCH(QString, typed);
    QFETCH(int, lot);
    QFETCH(bool, refused);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    QStringList errors;
    // Errors raised while keys are handled arrive here instead of at the test's own calls. The
    // handler refers to the local list, so the refused and the accepted path both end by setting
    // it back to null.
    SetGuardHandler([&](std::exception_ptr e) { errors << ExceptionText(e); });
    TFacture_To_BL w;
    w.resize(1200, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ShowMe(0, 11, false);
    QCOMPARE(w.Document(), 3001);
    QVERIFY(w.eLotFacture);
    QVERIFY(w.eLotFacture->isVisible());
    w.eLotFacture->setFocus();
    // Selecting the whole text makes the typed number replace what the field shows instead of
    // being added to it.
    w.eLotFacture->selectAll();
    QTest::keyClicks(w.eLotFacture, typed);
    QTest::keyClick(w.eLotFacture, Qt::Key_Return);
    QCOMPARE(errors.size(), refused ? 1 : 0);
    // The line holds the lot's key, not the typed text.
    QCOMPARE(w.Lines->FieldByName(QStringLiteral("LOT"))->AsInteger(), lot);
    if (refused) {
        // The wrong number stays to be corrected: taking the line refuses it again.
        QVERIFY_THROWS_EXCEPTION(Exception, w.Take(TFTrouveBL::CurrentLine));
        SetGuardHandler(nullptr);
        return;
    }
    // The picker hands over just the current line, with the same lot key that the grid's data
    // holds.
    const QList<TSalesDocumentData::TTakenLine> taken = w.Take(TFTrouveBL::CurrentLine);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.first().Lot, lot);
    SetGuardHandler(nullptr);
}

QTEST_MAIN(TestPickerTools)
#include "tst_picker_tools.moc"
