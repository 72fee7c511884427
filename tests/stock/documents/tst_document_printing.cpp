// Every stock document printed through its own frame with the templates beside the program:
// the frame makes the document ready without touching the report runner (its chooser is the
// window's), the runner then picks the folder's template, the job lands as a PDF and its text is read
// back, so that a template naming a dataset or a column its document does not bind prints
// the heading, the number and the line as the operator expects.

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "stock/documents/CRData.h"
#include "stock/documents/DotationData.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/PackagingData.h"
#include "stock/documents/ReintegrationData.h"
#include "stock/documents/StockDocumentData.h"
#include "tests/support/ReportCapture.h"
#include "tests/stock/StockFixture.h"

#include <QTemporaryDir>

// Stores stock documents of several kinds, prints each through its own data class and reads the
// PDF's text back. A data row gives the kind, the SQL that creates the document and the texts the
// page must show. The test runs that SQL, opens the matching list, moves to the document, builds a
// print request and hands it to a runner that records the template folder it picked. Inventories
// take a shorter path, since they are chosen by date and have no document code to locate.
class TestDocumentPrinting : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with printedText by the _data suffix and calls the test once for each row
    // added here.
    void printedText_data();
    void printedText();
};

// This runs before any fixture exists, so the SQL carries the marks %Y and %D, which printedText
// replaces with the current year and the working date. The tables differ in their column names (MX
// or MQX for the multiplier, for instance), which is why each kind spells out its own statements.
void TestDocumentPrinting::printedText_data()
{
    // Selects the data class in printedText and, except for RL and DOTATIONS, is also the end of
    // the expected template folder.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("setup");    // the document 7, numbered 41, one line of 3 "Sucre"
    QTest::addColumn<QStringList>("expected"); // texts of the printed page
    // TIERS 8001 is the client that printedText stores as "Atelier nord"; this is the one row that
    // expects the other party's name on the page.
    QTest::newRow("issue note")
        << "BS"
        << QStringList{QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS, "
                                      "UID) VALUES (7, 41, %Y, %D, 8001, 1)"),
                       QStringLiteral("INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, "
                                      "QTE, MX, DESTINATION) VALUES (7, 1, 1, 30, 0, 3, 1, 0)")}
        << QStringList{"Bon de sortie N° 41", "Structure", "Atelier nord", "SUC", "Sucre"};
    QTest::newRow("write-off report")
        << "PV"
        << QStringList{QStringLiteral(
                           "INSERT INTO PV (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL) VALUES (7, 41, %Y, "
                           "%D, 1)"),
                       QStringLiteral(
                           "INSERT INTO DETAILSPV (PV, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (7, 1, 1, "
                           "30, 0, 3, 1)")}
        << QStringList{"N° 41", "SUC", "Sucre"};
    QTest::newRow("transfer out")
        << "CF"
        << QStringList{QStringLiteral(
                           "INSERT INTO CF (CODE, NUMERO, PREFIXE, OPDATE, UNIT, COMMERCIAL) VALUES (7, "
                           "41, %Y, %D, 8001, 1)"),
                       QStringLiteral(
                           "INSERT INTO DETAILSCF (CF, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (7, 1, 1, "
                           "30, 0, 3, 1)")}
        << QStringList{"N° 41", "SUC", "Sucre"};
    // The lines point to their header through the column BE, so its 7 must equal the CODE of the
    // CR row.
    QTest::newRow("transfer received")
        << "CR"
        << QStringList{QStringLiteral(
                           "INSERT INTO CR (CODE, NUMERO, OPDATE, FOURNISSEUR, COMMERCIAL) VALUES (7, 41, "
                           "%D, 8001, 1)"),
                       QStringLiteral(
                           "INSERT INTO DETAILSCR (BE, NL, ITEM, PRODUIT, LOT, PUHT, QTE, MQX) VALUES (7, "
                           "1, 1, 30, 0, 2, 3, 1)")}
        << QStringList{"N° 41", "SUC", "Sucre"};
    // The lines have a key of their own, ID 5, and reach the header through REINTEGRATION = 7.
    QTest::newRow("reintegration")
        << "RL"
        << QStringList{QStringLiteral(
                           "INSERT INTO REINTEGRATION (CODE, NUMERO, OPDATE, CLIENT, COMMERCIAL) VALUES "
                           "(7, 41, %D, 8001, 1)"),
                       QStringLiteral(
                           "INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, NL, BL, PRODUIT, LOT, QTE, "
                           "MQX, PMP) VALUES (5, 7, 0, 0, 30, 0, 3, 1, 2)")}
        << QStringList{"N° 41", "SUC", "Sucre"};
    // A NULL origin is the own stock and destination 0 the workshop, so no depot has to exist for
    // this row.
    QTest::newRow("internal transfer")
        << "DOTATIONS"
        << QStringList{QStringLiteral(
                           "INSERT INTO DOTATIONS (CODE, NUMERO, OPDATE, ORIGINE, DESTINATION, UID) "
                           "VALUES (7, 41, %D, NULL, 0, 1)"),
                       QStringLiteral(
                           "INSERT INTO DETAILSDOTATION (DOTATION, LINE, ITEM, PRODUIT, LOT, QTE, MQX) "
                           "VALUES (7, 1, 1, 30, 0, 3, 1)")}
        << QStringList{"N° 41", "SUC", "Sucre"};
    // For team 2 both %1 marks become 2, giving the columns Q2 and T2 and the kind "Inventaire/2".
    // arg() replaces numbered marks only, so %D survives for printedText. No document number is
    // expected because STOCKINIT is given none.
    for (int team = 1; team <= 3; ++team)
        QTest::addRow("inventory, team %d", team)
            << QStringLiteral("Inventaire/%1").arg(team)
            << QStringList{QStringLiteral(
                               "INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q%1, T%1) VALUES (30, "
                               "%D, 0, 3, 'Rayon A')")
                               .arg(team)}
            << QStringList{"SUC", "Sucre", "Rayon A"};
    // The nature must stay a single digit at the end of the kind, because printedText reads it
    // back from the last character.
    for (int nature = 0; nature <= 2; ++nature)
        QTest::addRow("packaging, nature %d", nature)
            << QStringLiteral("Emballages/%1").arg(nature)
            << QStringList{QStringLiteral(
                               "INSERT INTO BONEMBALLAGE (CODE, NATURE, NUMERO, OPDATE, COMMERCIAL) "
                               "VALUES (7, %1, 41, %D, 1)")
                               .arg(nature),
                           QStringLiteral(
                               "INSERT INTO DETAILBEMBALLAGE (NL, BE, PRODUIT, QTE, INFOS) VALUES (1, 7, "
                               "32, 3, 'Casier vert')")}
            << QStringList{"N° 41", "Caisse", "Casier vert"};
}

// Each branch keeps the same order: open the list, position it, build the request, run it. Only
// the data class and the way its list is opened change; the checks on errors, folder and text at
// the end are shared.
void TestDocumentPrinting::printedText()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, expected);
    // The products and the client that the rows refer to by code are stored for every row, whether
    // it uses them or not.
    StockFixture f(
        1, {QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (30, 'SUC', "
                           "'Sucre', 1, 2)"),
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (32, 'CAI', 'Caisse', 2)"),
            QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (8001, 'S1', "
                           "'Atelier nord', 8)")});
    // With an invalid folder the fixture's constructor returns before signing in, so nothing below
    // could work.
    QVERIFY(f.sign.folder.isValid());
    // The loop takes a copy because replace() changes the string in place; a failure therefore
    // shows the statement as it was run. In the date format, two single quotes yield one literal
    // quote, so %D becomes a date already quoted for SQL.
    for (QString sql : setup)
        QVERIFY2(f.exec(sql.replace(QStringLiteral("%Y"), QString::number(CurrentYear))
                            .replace(QStringLiteral("%D"),
                                     WorkingDate().toString(QStringLiteral("''yyyy-MM-dd''")))),
                 qPrintable(sql));
    QStringList errors;
    QTemporaryDir out;
    ReportPrinting printing(out.path(), errors);
    // The current runner is fetched before the wrapper is put in place, so picking wraps that
    // runner and not itself.
    auto picking = std::make_shared<PickingRunner>(Service<IReportRunner>::Get());
    ScopedService<IReportRunner> scoped(picking);
    picking->RouteOutputToPdf(out.filePath(QStringLiteral("pdf")));

    auto locate = [](TDataSet *D) { QVERIFY(D->Locate(QStringLiteral("CODE"), 7)); };
    TReportRequest request;
    // These three share the base class TStockDocumentData, so one path through Header serves them
    // all.
    if (kind == QLatin1String("BS") || kind == QLatin1String("PV") || kind == QLatin1String("CF")) {
        std::unique_ptr<TStockDocumentData> d;
        if (kind == QLatin1String("BS"))
            d = std::make_unique<TData_BS>();
        else if (kind == QLatin1String("PV"))
            d = std::make_unique<TData_PV>();
        else
            d = std::make_unique<TData_CF>();
        d->OpenList(FiscalYearStart(), FiscalYearEnd());
        locate(d->Header);
        request = d->PrintRequest();
        // A folder recorded this early would mean that PrintRequest had already gone to the
        // runner.
        QVERIFY(picking->folder.isEmpty());
        // Run inside the branch, while d and its datasets still exist; request is declared outside
        // and outlives them.
        RunReport(request);
    } else if (kind == QLatin1String("CR")) {
        TCRData d;
        d.OpenList();
        locate(d.CR);
        request = d.PrintRequest();
        QVERIFY(picking->folder.isEmpty());
        RunReport(request);
    } else if (kind == QLatin1String("RL")) {
        TDataReintegration d;
        d.OpenList(FiscalYearStart(), FiscalYearEnd());
        locate(d.RL);
        request = d.PrintRequest();
        QVERIFY(picking->folder.isEmpty());
        RunReport(request);
    } else if (kind == QLatin1String("DOTATIONS")) {
        TDOTDM d;
        d.OpenList(FiscalYearStart(), FiscalYearEnd());
        locate(d.Dotations);
        request = d.PrintRequest();
        QVERIFY(picking->folder.isEmpty());
        RunReport(request);
    } else if (kind.startsWith(QLatin1String("Inventaire"))) {
        // The date must be the working date, the one that %D put into the STOCKINIT row, or the
        // count would not be in the list.
        TInventaireData d;
        d.SetDate(WorkingDate());
        request = BindDocumentForPrint(d.Codes, kind, QStringLiteral("Inventaire"));
        RunReport(request);
    } else {
        // "Emballages/2" gives nature 2.
        TDataEmballage d(kind.right(1).toInt());
        d.OpenData();
        locate(d.BE);
        request = d.PrintRequest();
        QVERIFY(picking->folder.isEmpty());
        RunReport(request);
    }
    // Checked before the PDF is read, so that a failed report shows its own error and not just a
    // missing text.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // The whole kind is compared, team or nature included: a job for "Inventaire/3" that picked
    // the template of team 1 fails here.
    QVERIFY2(picking->folder.endsWith(kind == QLatin1String("RL")          ? QStringLiteral("Réintégration")
                                      : kind == QLatin1String("DOTATIONS") ? QStringLiteral("Dotations")
                                                                           : kind),
             qPrintable(picking->folder));
    // The pdf folder is the one given to RouteOutputToPdf above.
    const QString text = PdfText(out.filePath(QStringLiteral("pdf/Bureau.pdf")));
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(QStringLiteral("%1 missing from:\n%2").arg(e, text)));
}

QTEST_MAIN(TestDocumentPrinting)
#include "tst_document_printing.moc"
