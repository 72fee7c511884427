// The delivery-note editor driven by an operator's keys: a new note typed line by line and
// printed, the line editors' refusals, and a note deleted with one question.

#include "EditorFixture.h"

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "core/contracts/BusinessForm.h"
#include "core/contracts/FormRegistry.h"
#include "sales/SalesModule.h"
#include "sales/documents/BLU.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestBLEditor : public QObject
{
    Q_OBJECT

private slots:
    void newNoteTypedAndPrinted();
    void deleteAsksOnceAndRemovesEverything();
    void mainWindowReachesTheNote();
    void aRefusedPostKeepsTheWindowOpen();
};

void TestBLEditor::newNoteTypedAndPrinted()
{
    EditorFixture f;
    QVERIFY(f.ok);
    auto picking = std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), QStringLiteral("BL"));
    ScopedService<IReportRunner> scoped(picking);
    const QString out = f.work.filePath(QStringLiteral("pdf"));
    picking->RouteOutputToPdf(out);

    TBLF w;
    w.resize(1200, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(f.errors.isEmpty());

    // Ctrl + keypad "+" begins a note and proposes its number.
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.Data->BL->State(), dsInsert);
    QCOMPARE(w.eCODE->text(), QStringLiteral("1"));
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eCODE));
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C001"));
    Key(w.rxClient, Qt::Key_Return);
    QCOMPARE(w.Data->BL->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 10);

    Key(Focused(), Qt::Key_F4);
    TypeLine(w, QStringLiteral("CAF-01"), QStringLiteral("3"), QStringLiteral("12,5"));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
    // The written line leaves the editors on the new-product row for the next one.
    TypeLine(w, QStringLiteral("SUC-02"), QStringLiteral("2"), QStringLiteral("10"));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));

    const QVariant code = w.Data->BL->FieldByName(QStringLiteral("CODE"))->Value();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 2);
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=?"), {code}).toDouble(), 57.5);
    QCOMPARE(w.TotalHT->text(), QLocale().toString(57.5, 'f', 2));

    // F11 prints the note from "Reports/BL".
    Key(Focused(), Qt::Key_F11);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(picking->folder).dirName(), QStringLiteral("BL"));
    const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(pdfs, QStringList{QStringLiteral("Bureau.pdf")});
    const QString text = PdfText(QDir(out).filePath(pdfs.first()));
    QVERIFY2(text.contains(QStringLiteral("Bon de livraison N° 1/%1").arg(CurrentYear)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Café moulu 250 g")) && text.contains(QStringLiteral("SUC-02")),
             qPrintable(text));
    const double ttc = w.Data->BL->FieldByName(QStringLiteral("TotalTTC"))->AsFloat();
    QVERIFY(ttc > 57.5);
    QVERIFY2(text.contains(QStringLiteral("Total TTC")), qPrintable(text));
    QVERIFY2(text.contains(QLocale().toString(ttc, 'f', 2).replace(QLatin1Char(','), QLatin1Char('.'))) ||
                 text.contains(QStringLiteral("72,23")) || text.contains(QStringLiteral("72.23")),
             qPrintable(QString::number(ttc) + QLatin1Char('\n') + text));
    QCOMPARE(f.value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=?"), {code}).toInt(), 1);
}

void TestBLEditor::deleteAsksOnceAndRemovesEverything()
{
    EditorFixture f;
    QVERIFY(f.ok);
    TBLF w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C002"));
    Key(w.rxClient, Qt::Key_Return);
    Key(Focused(), Qt::Key_F4);
    TypeLine(w, QStringLiteral("CAF-01"), QStringLiteral("1"), QStringLiteral("5"));
    const QVariant code = w.Data->BL->FieldByName(QStringLiteral("CODE"))->Value();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 1);

    // Declined: nothing goes.
    QStringList asked;
    int answer = 7;
    MsgDlgTestHook = [&](const QString &t, int, int) {
        asked << t;
        return answer;
    };
    Key(Focused(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?")});
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 1);
    // Accepted: one question, lines and header gone together.
    asked.clear();
    answer = 6;
    Key(Focused(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=?"), {code}).toInt(), 0);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
    MsgDlgTestHook = nullptr;
}

// What the main window asks of the note through its interfaces: the ribbon's form, the
// posting of the note on screen with the number typed, the customer's balance.
void TestBLEditor::mainWindowReachesTheNote()
{
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TBLF"), nullptr));
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *note = qobject_cast<TBLF *>(w.get());
    IDocumentForm *doc = DocumentFormOf(w.get());
    IBusinessForm *form = BusinessFormOf(w.get());
    QVERIFY(note && doc && form && PaymentDocumentOf(w.get()));
    note->DoNew();
    note->eCODE->setText(QStringLiteral("41"));
    doc->PostHeader();
    const QVariant code = doc->HeaderDataSet()->FieldByName(QStringLiteral("CODE"))->Value();
    QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=?"), {code}).toInt(), 41);
    QCOMPARE(LastBLCode, code.toInt());
    QCOMPARE(form->WindowDataSet(WindowData::Produits), static_cast<TDataSet *>(note->Data->Produits));
    f.folder.exec(QStringLiteral("UPDATE CLIENTS SET MOUVEMENT=250 WHERE CODE=2147483647"));
    form->ChangeCustomer();
    QVERIFY(!note->CreanceClient->text().isEmpty());
    QCOMPARE(form->ShownPage(), QStringLiteral("TabSheet5"));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

void TestBLEditor::aRefusedPostKeepsTheWindowOpen()
{
    EditorFixture f;
    QVERIFY(f.ok);
    TBLF w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // The server refuses every new note.
    QVERIFY(f.folder.exec(QStringLiteral("CREATE EXCEPTION E_TEST_NOTE 'Refus du serveur pour ce bon'")));
    QVERIFY(f.folder.exec(QStringLiteral("CREATE TRIGGER T_TEST_NOTE FOR BL BEFORE INSERT AS BEGIN "
                                         "EXCEPTION E_TEST_NOTE; END")));
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(QStringLiteral("Refus du serveur pour ce bon")),
             qPrintable(f.errors.first()));
}

QTEST_MAIN(TestBLEditor)
#include "tst_bl_editor.moc"
