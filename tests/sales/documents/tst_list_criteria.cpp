// The documents associated with a line (where it came from, what was made of it), and the
// site's script run when an editor opens. (The lists narrowed by their criteria as the operator
// types them: operator.tst_document_lists.)

#include "EditorFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "sales/documents/AssociatedDocuments.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/Facture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Delivery notes of the open year: key, number, customer, product, removal voucher.
void AddDocuments(DocumentFixture &f)
{
    const QString day = WorkingDate().toString(Qt::ISODate);
    const struct {
        int Key, Numero, Client, Product;
        const char *Be;
    } rows[] = {{701, 1, 10, 21, "E-1 Port"}, {702, 2, 11, 22, "E-2 Port"}, {703, 3, 11, 21, "E-3 Gare"}};
    for (const auto &r : rows) {
        f.folder.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE, "
                           "BE) VALUES (%1, %2, 3, 0, %3, 1, '%4', '%5')")
                .arg(r.Key)
                .arg(r.Numero)
                .arg(r.Client)
                .arg(day, QString::fromLatin1(r.Be)));
        f.folder.exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) VALUES "
                           "(%1, 1, 1, %2, 2, 1, 1, 10)")
                .arg(r.Key)
                .arg(r.Product));
    }
}

} // namespace

class TestListCriteria : public QObject
{
    Q_OBJECT

private slots:
    void associatedDocuments();
    void headerOfTheNoteChosenInTheList();
    void siteScriptRunsWhenAnEditorOpens();
};

void TestListCriteria::associatedDocuments()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    // Note 702's line invoiced in two invoices, 1 unit each.
    const QString day = WorkingDate().toString(Qt::ISODate);
    for (int key : {3001, 3002, 3003})
        f.folder.exec(QStringLiteral(
                          "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) VALUES (%1, %2, "
                          "10, 10, 11, '%3')")
                          .arg(key)
                          .arg(key - 3000)
                          .arg(day));
    f.folder.exec(QStringLiteral("EXECUTE PROCEDURE DELIVERY_LINE_TO_INVOICE(702, 1, 3001, 1, 0)"));
    f.folder.exec(QStringLiteral("EXECUTE PROCEDURE DELIVERY_LINE_TO_INVOICE(702, 1, 3002, 1, 0)"));
    TBLF notes;
    notes.resize(1300, 760);
    notes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notes));
    QVERIFY(notes.Data->BL->Locate(QStringLiteral("CODE"), 702));
    notes.DoEdit();
    QVERIFY(notes.Data->DetailsBL->Locate(QStringLiteral("NAUTO"), 1));
    QCOMPARE(notes.Associated->DocEnfants->text(),
             QStringLiteral("F. N° %1\nF. N° %2").arg(BLRef(3001), BLRef(3002)));
    QVERIFY(notes.Associated->DocOriginal->text().isEmpty());
    // A note nothing was made of.
    QVERIFY(notes.Data->BL->Locate(QStringLiteral("CODE"), 701));
    QVERIFY(notes.Data->DetailsBL->Locate(QStringLiteral("NAUTO"), 1));
    QVERIFY(notes.Associated->DocEnfants->text().isEmpty());

    TFactureF invoices;
    invoices.resize(1300, 760);
    invoices.show();
    QVERIFY(QTest::qWaitForWindowExposed(&invoices));
    QVERIFY(invoices.Data->BL->Locate(QStringLiteral("CODE"), 3001));
    invoices.DoEdit();
    invoices.Data->DF->First();
    QCOMPARE(invoices.Associated->DocOriginal->text(), QStringLiteral("BL. N° ") + BLRef(702));
    // "Tous les documents associés" shows the notes of the invoice on screen, and follows it.
    QTableWidget *docs = invoices.Associated->Docs;
    invoices.HeaderWidgets->eBas->setCurrentWidget(docs);
    QCOMPARE(docs->rowCount(), 1);
    QCOMPARE(docs->item(0, 0)->text(), QStringLiteral("BL"));
    QCOMPARE(docs->item(0, 2)->text(), QStringLiteral("2"));
    QVERIFY(invoices.Data->BL->Locate(QStringLiteral("CODE"), 3003));
    QCOMPARE(docs->rowCount(), 0);
    QVERIFY(invoices.Data->BL->Locate(QStringLiteral("CODE"), 3002));
    QCOMPARE(docs->rowCount(), 1);
}

// The list passes by notes without showing their header; the document page shows the header
// of the note the list stopped on, its choices filled.
void TestListCriteria::headerOfTheNoteChosenInTheList()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    f.folder.exec(QStringLiteral("UPDATE BL SET CHAUFFEUR='Ali' WHERE CODE=701"));
    f.folder.exec(QStringLiteral("UPDATE BL SET CHAUFFEUR='Bachir' WHERE CODE=702"));
    TBLF notes;
    notes.resize(1300, 760);
    notes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notes));
    QVERIFY(notes.Data->BL->Locate(QStringLiteral("CODE"), 702));
    QVERIFY(notes.Data->BL->Locate(QStringLiteral("CODE"), 701));
    notes.DoEdit();
    QCOMPARE(notes.HeaderWidgets->Chauffeur->text(), QStringLiteral("Ali"));
    QVERIFY(notes.HeaderWidgets->ModePaiement->count() > 0);
    QVERIFY(notes.HeaderWidgets->eBas->isVisible());
    notes.Pages->setCurrentIndex(0);
    QVERIFY(notes.Data->BL->Locate(QStringLiteral("CODE"), 702));
    notes.DoEdit();
    QCOMPARE(notes.HeaderWidgets->Chauffeur->text(), QStringLiteral("Bachir"));
}

void TestListCriteria::siteScriptRunsWhenAnEditorOpens()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("Scripts.sql")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // A refused statement does not stop the ones after it.
    script.write("UPDATE NOPE SET X=1\n>>\nUPDATE CLIENTS SET ADRESSE='Quai 3' WHERE CODE=11\n>>\n");
    script.close();
    const QString kept = ExeFolder;
    ExeFolder = dir.path() + QLatin1Char('/');
    {
        TFactureF w;
        ExeFolder = kept;
    }
    QCOMPARE(f.value(QStringLiteral("SELECT ADRESSE FROM CLIENTS WHERE CODE=11")).toString(),
             QStringLiteral("Quai 3"));
}

QTEST_MAIN(TestListCriteria)
#include "tst_list_criteria.moc"
