// Delivery notes and invoices on the large folder (notes and invoices over three years, and
// one note and one invoice of 500 lines):
// - opening the note and the invoice editor's document on the 500-line one (lines read, grid
//   painted), budget 300 ms;
// - posting a line on the 500-line note through the frame (pricing, insert, re-reads of the
//   product and of the header), budget 2x the bare INSERT and re-reads;
// - printing the 500-line invoice from "Reports/Facture" (the template run into a PDF), budget 1 s;
// - the first screen of the note list and of the invoice list, opened on their newest document
//   with its lines, budget 100 ms.
// Each beside the bare cost of the same statements run through Qt Sql in the same run:
// medians of the runs, with the minimum and the maximum.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "bench/data/BenchDocuments.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/TDM.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/Facture.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace BenchDocuments;

namespace
{

constexpr int BigNote = 1999999101;
constexpr int BigInvoice = 1999999102;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TDM dm;
    if (!StartOnBenchFolder(dir, dm))
        return 1;
    const int smallNote = BareValue(QStringLiteral("SELECT MIN(CODE) FROM BL WHERE COMPLEMENT=3 AND "
                                                   "EXERCICE=EXTRACT(YEAR FROM CURRENT_DATE)"))
                              .toInt();
    const int smallInvoice = BareValue(QStringLiteral("SELECT MIN(CODE) FROM BL WHERE COMPLEMENT=10 AND "
                                                      "EXERCICE=EXTRACT(YEAR FROM CURRENT_DATE)"))
                                 .toInt();

    // Each list measured in the only window shown, as in its tab of the main window, up to its
    // first screen painted.
    TBLF notes;
    ShowForBench(notes);
    firstScreen("Delivery-note list, first screen (BL.sql, open year, newest first)", notes, [&] {
        notes.FindCriteria();
        QApplication::processEvents();
    });
    notes.hide();
    TFactureF invoices;
    ShowForBench(invoices);
    firstScreen("Invoice list, first screen (F10.sql, open year, newest first)", invoices, [&] {
        invoices.FindCriteria();
        QApplication::processEvents();
    });
    ShowForBench(notes);

    openingTheBigDocument("Delivery-note editor on a 500-line note", notes, smallNote, BigNote,
                          QStringLiteral("SELECT * FROM BL WHERE CODE=?"));
    openingTheBigDocument("Invoice editor on a 500-line invoice", invoices, smallInvoice, BigInvoice,
                          QStringLiteral("SELECT * FROM BL WHERE CODE=?"));

    // ---- Posting a line on the 500-line note.
    notes.Data->BL->Locate(QStringLiteral("CODE"), BigNote);
    postingALine("Posting a line on the 500-line note", *notes.Data, 999998, [](int Line) {
        return QList<BenchStatement>{
            {QStringLiteral("SELECT MAX(NAUTO)\nFROM DETAILBL\nWHERE (BL=?) AND (NAUTO<>2147483647)"),
             {BigNote}},
            {QStringLiteral(
                 "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES (?, ?, ?, ?, 2, 12.5)"),
             {BigNote, Line, Line, Line}},
            {QStringLiteral("SELECT * FROM PRODUITS_BL WHERE CODE=?"), {Line}},
            {QStringLiteral("SELECT * FROM BL WHERE CODE=?"), {BigNote}}};
    });

    // ---- Printing the 500-line invoice.
    invoices.Data->BL->Locate(QStringLiteral("CODE"), BigInvoice);
    printingTheBigDocument(
        "Printing the 500-line invoice (Reports/Facture into a PDF)", invoices.Data->BL,
        QStringLiteral("Facture"), QStringLiteral("Facture"), QStringLiteral("Facture"),
        {{QStringLiteral("SELECT * FROM BL WHERE CODE=?"), {BigInvoice}},
         {QStringLiteral(
              "SELECT L.ITEM, P.REF, COALESCE(NULLIF(TRIM(L.INFOS), ''), P.D) AS D, L.QTE, L.PUHT, L.TVA, "
              "L.PUHT * L.QTE * COALESCE(L.MPRIX, 1) * COALESCE(L.MQX, 1) AS MONTANT FROM DETAILBL L "
              "LEFT JOIN PRODUITS P ON (P.CODE = L.PRODUIT) WHERE (L.BL = ?) AND (L.NAUTO <> "
              "2147483647) ORDER BY L.ITEM, L.NAUTO"),
          {BigInvoice}}});
    return 0;
}
