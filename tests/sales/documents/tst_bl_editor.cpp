// The delivery-note editor's interfaces to the main window; the note typed, printed and deleted
// by keys: operator.tst_sales_note; a refused post on closing: operator.tst_orders_delivered.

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
#include "sales/documents/TBLF.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestBLEditor : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowReachesTheNote();
};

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

QTEST_MAIN(TestBLEditor)
#include "tst_bl_editor.moc"
