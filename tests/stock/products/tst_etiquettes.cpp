// The product filter and the labels window on a folder copy: the filter text of a family
// tree and a brand; labels typed from the keyboard, printed through the report runner into
// a PDF whose text is read back.

#include "tests/stock/products/ProductsFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSetSource.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Filtres.h"

#include <QCheckBox>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

namespace
{
// The runner as the report side offers it, printing the first template of the folder to a PDF.
class PdfRunner : public IReportRunner
{
public:
    QString folder, pdf, error;
    int runs = 0;
    void SetLoadedDataSet(TDataSet *) override {}
    void SetReportFolder(const QString &Folder) override { folder = Folder; }
    void PrintByName(const QString &, const QString &, int) override {}
    void RouteOutputToPdf(const QString &) override {}
    int ShowModal() override
    {
        ++runs;
        Report r;
        if (!r.loadFromFile(folder + QStringLiteral("/Etiquettes.fr3"), &error))
            return 0;
        for (ReportDataSetSource *slot : {frDM->Documents, frDM->eVides})
            if (frDM->IsEnabled(slot))
                r.setDataSource(frDM->UserName(slot), slot);
        r.prepare();
        r.exportToPdf(pdf, &error);
        return 1;
    }
};

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestEtiquettes : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void filterText_data();
    void filterText();
    void filterReadsTheFamilyTree();
    void shortestBarcode();
    void labelsPrintedToPdf();
    void onlyWithBarcodeStillResets();
    void refreshKeepsTypedQuantities();

private:
    std::unique_ptr<ProductsFixture> fx;
    std::unique_ptr<TfrDM> report;
    std::unique_ptr<TFEtiquettes> form;
    void open();
    void type(int product, const QString &quantity);
    TDataSet *list() const { return form->Prix; }
};

void TestEtiquettes::cleanup()
{
    form.reset();
    report.reset();
    fx.reset();
}

void TestEtiquettes::filterText_data()
{
    QTest::addColumn<int>("famille");
    QTest::addColumn<int>("marque");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << 0 << 0 << QString();
    QTest::newRow("brand only") << 0 << 3 << QStringLiteral("(MARQUE=3)");
    QTest::newRow("family tree and brand")
        << 5 << 3 << QStringLiteral("(FAMILLE IN (0, 5, 8, 12))AND(MARQUE=3)");
    QTest::newRow("leaf family") << 12 << 0 << QStringLiteral("(FAMILLE IN (0, 12))");
}

void TestEtiquettes::filterText()
{
    QFETCH(int, famille);
    QFETCH(int, marque);
    QFETCH(QString, expected);
    // 5 has 8 (products, itself parent of 12) and 9 (not a product family)
    const auto children = [](int code) -> QList<QPair<int, int>> {
        if (code == 5)
            return {{8, 0}, {9, 1}};
        if (code == 8)
            return {{12, 0}};
        if (code == 9)
            return {{13, 0}};
        return {};
    };
    QCOMPARE(TFFiltres::BuildFilter(famille, marque, children), expected);
}

void TestEtiquettes::filterReadsTheFamilyTree()
{
    fx = std::make_unique<ProductsFixture>();
    for (const char *row : {"(5, 'Boissons', 0, 0)", "(8, 'Chaudes', 5, 0)", "(9, 'Tiers', 5, 1)",
                            "(12, 'Cafés', 8, 0)", "(13, 'Sous tiers', 9, 0)"})
        fx->folder.exec(QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES %1")
                            .arg(QString::fromLatin1(row)));
    fx->signInDirectly(1);
    QCOMPARE(TFFiltres::BuildFilter(5, 0, &TFFiltres::FamilyChildren),
             QStringLiteral("(FAMILLE IN (0, 5, 8, 12))"));
    TFFiltres dlg;
    QVERIFY(dlg.Filtre.isEmpty());
    dlg.btnResetClick();
    QCOMPARE(dlg.result(), 1);
    QVERIFY(dlg.Filtre.isEmpty());
}

void TestEtiquettes::open()
{
    form.reset();
    report.reset();
    fx.reset();
    fx = std::make_unique<ProductsFixture>();
    QVERIFY(fx->folder.isValid());
    fx->product(10, QStringLiteral("CAF"), QStringLiteral("Café"));
    fx->product(11, QStringLiteral("BIE"), QStringLiteral("Bière"), 1, QStringLiteral("UTIC=2, TIC=1.5"));
    fx->product(12, QStringLiteral("EAU"), QStringLiteral("Eau"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('4567', 10)"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('123', 10)"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('888', 11)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 1, 1, 100)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (11, 1, 0, 122)"));
    fx->signInDirectly(1);
    report = std::make_unique<TfrDM>();
    form = std::make_unique<TFEtiquettes>();
    form->resize(1100, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(list()->Active());
}

// The operator finds the product and types its quantity into the grid.
void TestEtiquettes::type(int product, const QString &quantity)
{
    QVERIFY(list()->Locate(QStringLiteral("CODE"), product));
    form->GP->setSelectedIndex(form->GP->ColumnIndex(QStringLiteral("QTE")));
    form->GP->setFocus();
    QTest::keyClicks(form->GP, quantity);
    QTest::keyClick(form->GP, Qt::Key_Return);
}

void TestEtiquettes::shortestBarcode()
{
    open();
    QCOMPARE(TFEtiquettes::ShortestBarcode(10), QStringLiteral("123"));
    QCOMPARE(TFEtiquettes::ShortestBarcode(12), QString());
}

void TestEtiquettes::labelsPrintedToPdf()
{
    open();
    QTemporaryDir out;
    auto runner = std::make_shared<PdfRunner>();
    runner->pdf = out.filePath(QStringLiteral("labels.pdf"));
    ScopedService<IReportRunner> scoped(runner);
    type(10, QStringLiteral("3"));
    type(11, QStringLiteral("1"));
    form->eVides->setValue(2);
    form->Navigator->ChData(11);
    QVERIFY2(runner->error.isEmpty(), qPrintable(runner->error));
    QCOMPARE(runner->runs, 1);
    QVERIFY(runner->folder.endsWith(QStringLiteral("Reports/Etiquettes")));
    const QString text = pdfText(runner->pdf);
    // three labels of the café with its shortest barcode, its price with VAT
    QCOMPARE(text.count(QStringLiteral("Café")), 3);
    QCOMPARE(text.count(QStringLiteral("119,00")) + text.count(QStringLiteral("119.00")), 3);
    QVERIFY(!text.contains(QStringLiteral("4567")));
    // the beer typed 122 with its tax: the label shows what the customer pays
    QCOMPARE(text.count(QStringLiteral("122,00")) + text.count(QStringLiteral("122.00")), 1);
    // quantities back to 0 after printing
    QVERIFY(list()->Locate(QStringLiteral("CODE"), 10));
    QCOMPARE(list()->FieldByName(QStringLiteral("QTE"))->AsInteger(), 0);
    // the blank labels were there for the template
    QCOMPARE(form->Vides->Active(), false);
}

void TestEtiquettes::onlyWithBarcodeStillResets()
{
    open();
    type(12, QStringLiteral("2"));
    type(10, QStringLiteral("1"));
    form->cbAvecCB->setChecked(true);
    form->eVides->setValue(2);
    form->PrepareLabels();
    QCOMPARE(form->EP->RecordCount(), 1);
    QCOMPARE(form->EP->FieldByName(QStringLiteral("CODEBARRE"))->AsString(), QStringLiteral("123"));
    QCOMPARE(form->Vides->RecordCount(), 2);
    QCOMPARE(form->Vides->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("-"));
    QVERIFY(list()->Locate(QStringLiteral("CODE"), 12));
    QCOMPARE(list()->FieldByName(QStringLiteral("QTE"))->AsInteger(), 0);
    // without the reset, the typed quantity stays
    form->cbAvecCB->setChecked(false);
    form->cbRAZ->setChecked(false);
    type(12, QStringLiteral("4"));
    form->PrepareLabels();
    QCOMPARE(form->EP->RecordCount(), 4);
    QVERIFY(list()->Locate(QStringLiteral("CODE"), 12));
    QCOMPARE(list()->FieldByName(QStringLiteral("QTE"))->AsInteger(), 4);
}

void TestEtiquettes::refreshKeepsTypedQuantities()
{
    open();
    type(10, QStringLiteral("5"));
    type(12, QStringLiteral("7"));
    fx->product(13, QStringLiteral("JUS"), QStringLiteral("Jus"));
    QVERIFY(list()->Locate(QStringLiteral("CODE"), 12));
    form->MAJ();
    QCOMPARE(list()->FieldByName(QStringLiteral("CODE"))->AsInteger(), 12);
    QCOMPARE(list()->FieldByName(QStringLiteral("QTE"))->AsInteger(), 7);
    QVERIFY(list()->Locate(QStringLiteral("CODE"), 10));
    QCOMPARE(list()->FieldByName(QStringLiteral("QTE"))->AsInteger(), 5);
    QVERIFY(list()->Locate(QStringLiteral("CODE"), 13)); // the new product is listed
}

QTEST_MAIN(TestEtiquettes)
#include "tst_etiquettes.moc"
