// Disbursement notes: the sales document a note is attached to, the edit lock of a user whose delay
// is 0, the payments page and the print. (A note typed, numbered and owed to the supplier, through
// the program: operator.tst_import_windows.)

#include "tests/purchasing/documents/BEFixture.h"
#include "tests/support/ReportCapture.h"

#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "core/datamodule/TDataG.h"
#include "purchasing/imports/BED.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/treasury/PaymentsF.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

// Drives the disbursement note window as a user would, through its edits and navigator buttons,
// and reads the result from the database, the window or the printed page. Before each test init()
// builds a new database with a customer and a transport service and installs a guard handler that
// collects refusals in a list. The helper fill() types a new note, which the navigator then
// stores. The user signed in matters: user 2 has an edit delay of 0, so his notes lock on storing.
class TestDisbursementNotes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void attachedToASalesDocument();
    void lockedOnceStoredWithADelayOf0();
    void paymentsNeedAnAmount();
    void notePrinted();

private:
    // Held by pointer so that init() and cleanup() can rebuild it for each test.
    std::unique_ptr<BEFixture> fx;
    QStringList refusals;
};

namespace
{
using PurchaseForms::F;
// The entry must be found beyond index 0, so both a missing code (-1) and the first entry fail.
// setCurrentIndex() does not emit activated(), which Qt keeps for the user's choice, so it is
// emitted by hand.
void choose(QComboBox *C, int Code)
{
    const int i = C->findData(Code);
    QVERIFY2(i > 0, qPrintable(C->objectName()));
    C->setCurrentIndex(i);
    emit C->activated(i);
}
// A new note of the supplier 50 for the customer 60, the transport 70, at Price.
void fill(TBED &w, const QString &Price)
{
    // The new note has to be started before its fields are filled.
    w.NavigatorExecute(4);
    SetEdited(w.Fournisseur->NameEdit, QStringLiteral("Grossiste"));
    SetEdited(w.Client->CodeEdit, QStringLiteral("CLI"));
    choose(w.eCharge, 70);
    choose(w.eMP, 1);
    // setText() alone does not emit editingFinished(), so the signal is sent to have the price
    // taken over.
    w.ePU->setText(Price);
    emit w.ePU->editingFinished();
}
} // namespace

void TestDisbursementNotes::init()
{
    fx = std::make_unique<BEFixture>();
    QVERIFY(fx->folder.isValid());
    fx->folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, 1, 'CLI', 'Café du port')"));
    fx->product(70, QStringLiteral("TRANS"), QStringLiteral("Transport"), 10, QStringLiteral("LOT=1"));
    fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
    refusals.clear();
    // The handler captures this and writes to refusals, so cleanup() removes it before the fixture
    // goes.
    SetGuardHandler([this](std::exception_ptr e) { refusals << ExceptionText(e); });
}

void TestDisbursementNotes::cleanup()
{
    SetGuardHandler(nullptr);
    fx.reset();
}

void TestDisbursementNotes::attachedToASalesDocument()
{
    fx->signInDirectly(1);
    fx->folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, CLIENT) "
                       "VALUES (900, 41, 0, 7, '2024-03-01', 1, 60)"));
    // DOCUMENT 900 is the code of the sales document inserted above.
    fx->folder.exec(
        QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, FOURNISSEUR, CLIENT, CHARGE, MP, PU, QX, "
                       "DOCUMENT) VALUES (5, 1, '2024-03-02', 50, 60, 70, 1, 10, 1, 900)"));
    TBED w;
    QVERIFY(w.Data->BED->Locate(QStringLiteral("CODE"), 5));
    // Checked apart from the comparison, which two empty texts would also pass.
    QVERIFY(!w.lAssocie->text().isEmpty());
    QCOMPARE(w.lAssocie->text(), BLRef(900));
}

void TestDisbursementNotes::lockedOnceStoredWithADelayOf0()
{
    fx->signInDirectly(2);
    TBED w;
    fill(w, QStringLiteral("8"));
    w.NavigatorExecute(7);
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'|')));
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM BED")).toInt(), 1);
    // stored: neither changed nor deleted
    w.ePU->setText(QStringLiteral("9"));
    emit w.ePU->editingFinished();
    // Guarded() gives false when the action was refused; the message reaches refusals through the
    // handler.
    QVERIFY(!Guarded([&] { w.NavigatorExecute(7); }));
    QCOMPARE(refusals.size(), 1);
    QVERIFY(refusals.first().startsWith(QStringLiteral("Enregistrement verrouillé.")));
    QCOMPARE(fx->value(QStringLiteral("SELECT PU FROM BED")).toDouble(), 8.0);
    // Drops the refused price of 9, so that the deletion is tried on the stored note and not on a
    // pending edit.
    w.Data->BED->Cancel();
    QVERIFY(!Guarded([&] { w.NavigatorExecute(5); }));
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM BED")).toInt(), 1);
}

void TestDisbursementNotes::paymentsNeedAnAmount()
{
    fx->signInDirectly(1);
    TBED w;
    fill(w, QStringLiteral("0"));
    w.NavigatorExecute(7);
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'|')));
    // Opening the payments page of a note worth 0 must bring the window back to the first page.
    w.PageDesBE->setCurrentIndex(1);
    QCOMPARE(w.PageDesBE->currentIndex(), 0);
    QVERIFY(!w.ShowPayments());
    // with an amount the panel is asked for the note's payments (the first one is offered)
    w.ePU->setText(QStringLiteral("30"));
    emit w.ePU->editingFinished();
    w.NavigatorExecute(7);
    fx->answer = 7;
    fx->asked.clear();
    w.ShowPayments();
    // The payments are looked up by the note's CODE, though the criterion is called NUMERODOC.
    QCOMPARE(w.Mvt->Criteria->FieldByName(QStringLiteral("NUMERODOC"))->AsInteger(),
             F(w.Data->BED, "CODE")->AsInteger());
    QCOMPARE(w.Mvt->Criteria->FieldByName(QStringLiteral("TDOCUMENT"))->AsInteger(), 7);
}

// A stored note printed with the templates of "Reports/BED": its number, service and amount on paper.
void TestDisbursementNotes::notePrinted()
{
    fx->signInDirectly(1);
    // Created before anything is printed, so that the output is caught as a PDF whose text can be
    // read.
    PrintedToPdf paper;
    TBED w;
    // Typed with a decimal comma; the check on the total accepts a comma or a point, as the paper
    // may use either.
    fill(w, QStringLiteral("12,5"));
    w.NavigatorExecute(7);
    w.NavigatorExecute(11);
    QVERIFY2(paper.Errors.isEmpty(), qPrintable(paper.Errors.join(u'\n')));
    QVERIFY(paper.Picking->folder.endsWith(QStringLiteral("Reports/BED")));
    const QString text = paper.Text();
    QVERIFY2(text.contains(QStringLiteral("Bon de débours N° 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Transport")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total des débours\\s+12[,.]50"))),
             qPrintable(text));
}

QTEST_MAIN(TestDisbursementNotes)
#include "tst_disbursement_notes.moc"
