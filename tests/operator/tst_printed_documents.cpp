/*
 * Fills the folder with one document of each kind by direct SQL, then opens each one in its own
 * window, prints it to a PDF and compares the text read back with the figures put in. The rows
 * inserted at the start are shared state: later slots pick them by their fixed codes, pay one of
 * them, print some again under another user, and add documents of their own beside them. Helpers
 * drive the windows through Operator, which also gathers the messages shown, so a refusal by the
 * program ends up in the failure text. The rows and the session must therefore exist before any
 * window is opened.
 */
#include "tests/support/Operator.h"
#include "tests/operator/PrintedSteps.h"
#include "tests/operator/GestureSteps.h"
#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "core/mainwindow/TMF.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/payments/PaymentForms.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "stock/products/Etiquettes.h"

#include <QCheckBox>
#include <QDate>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

#include <tuple>
#include <utility>

// Every document kind printed from its window as a customer or a supplier receives it: read back
// from the PDF, each printed line multiplies out (quantity × unit price printed = amount printed,
// to the cent), the lines add up to the printed totals, every amount between them and the total
// adds up too, the VAT by rate agrees with its bases, and the paper names the seller (address,
// registration and tax numbers) and the customer (address). The documents are made by the
// fixture with lines at two VAT rates, a price whose value without tax has many decimals (typed
// 3,80 including 10 % VAT) and a discount of 10 %.
class TestPrintedDocuments : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the others, and a failure here keeps the rest from
    // running. The others then follow in the order declared, each _data slot filling the table
    // from which the slot of the same name is called once per row.
    void initTestCase();
    void documentPrinted_data();
    void documentPrinted();
    void vatPrintedAsTheFolderHoldsIt_data();
    void vatPrintedAsTheFolderHoldsIt();
    void supplierPaymentPrinted();
    void delegatesListed();
    void purchaseTypedWithTax_data();
    void purchaseTypedWithTax();
    void sheetPrinted_data();
    void sheetPrinted();
    void costsBlankForTheClerk_data();
    void costsBlankForTheClerk();
};

using namespace PrintedSteps;

namespace
{

// Joins the messages gathered since the last ClearMessages with a bar, as the explanation given
// when a check fails. With no message it is an empty string.
QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The window opened from the ribbon, the document Code picked in its list (a window that opens on
// its last document may show it already) and printed from its window with Report: the PDF made.
void OpenAndPrint(const QString &Page, const QString &Button, const QString &WindowClass, const QString &Key,
                  int Code, const QString &Report, QString *Pdf)
{
    // Messages left by an earlier step would otherwise be reported as if this printing had caused
    // them, and the callers' own checks that nothing was said would fail.
    Operator::ClearMessages();
    // A window of the right class already in front is used as it stands. The quote and the
    // pro-forma invoice, for example, are rows that follow each other on one window class and one
    // record.
    if (Operator::ActiveClass() != WindowClass) {
        QVERIFY(Operator::Ribbon(Page, Button));
        Operator::Settle(50);
        // Where the ribbon button has not brought the window up by itself, the entry is picked
        // from a menu. The result of the pick is not looked at, because the wait on the next line
        // decides whether the window came.
        if (Operator::ActiveClass() != WindowClass)
            Operator::PickMenuItem(QStringLiteral("Facturation"));
        QVERIFY2(Operator::WaitForWindow(WindowClass),
                 qPrintable(Operator::ActiveClass() + QLatin1Char(' ') + Shown()));
    }
    auto *w = Operator::Active<TDocumentEditor>();
    QVERIFY(w);
    // The tests run from left to right and stop at the first that fails, so the field is read only
    // from a dataset that exists, is open and has a row. Key is the name of the header's code
    // field, CODE for most kinds and ID for the quotes.
    const auto shown = [&] {
        TDataSet *h = w->HeaderDataSet();
        return h && h->Active() && !h->IsEmpty() && h->FieldByName(Key)->AsInteger() == Code;
    };
    // The list is opened only when the window is not already on the wanted document, since the
    // left side of the test settles the matter first.
    QVERIFY2(shown() || PrintedSteps::PickDocument(w, Key, Code), qPrintable(Shown()));
    Operator::Settle(100);
    // Checked again once the window has settled: many documents here carry the same number 901, so
    // the paper alone would not tell that a neighbour had been printed.
    QCOMPARE(w->HeaderDataSet()->FieldByName(Key)->AsInteger(), Code);
    *Pdf = PrintedSteps::PrintWith(Report);
    // An empty path means that no PDF was made. A failed QVERIFY leaves only this helper, not the
    // test that called it, which is why each caller looks at currentTestFailed() before it reads
    // the PDF.
    QVERIFY2(!Pdf->isEmpty(), qPrintable(Shown()));
}

// The fixture's lines: product, VAT rate, quantity, price without tax, discount %, and the product
// the stock documents take instead (a product kept in stock).
struct FixtureLine {
    // Goes into the {P} placeholder of a line statement, while StockProduct goes into {S}. A
    // template names the one it needs, and the other replacement then finds nothing to change.
    int Product;
    double Vat, Quantity, Price, Discount;
    int StockProduct;
};
// The prices are those with tax divided by the rate, so they have endless decimals. Without tax
// the lines come to 10 × 3.4545 = 34.55, 6 × 3.50 = 21.00 less 10 % = 18.90, and 3 × 12.6364 =
// 37.91. The third product, 8, gives way to 5 on the stock papers, so the references looked for
// there differ.
const FixtureLine Lines[] = {
    {4, 10, 10, 3.80 / 1.1, 0, 4}, {6, 20, 6, 4.20 / 1.2, 10, 6}, {8, 10, 3, 13.90 / 1.1, 0, 5}};

// A double literal: exact, and multiplied in double precision by the database.
QString Sql(double Value)
{
    // One digit before the point and 16 after make 17 significant digits, enough for a double to
    // be read back unchanged: 3.5 becomes 3.5000000000000000e+00. QString::number writes a point
    // whatever the locale, where a decimal comma would split the value in the SQL list.
    return QString::number(Value, 'e', 16);
}

// A header row and its three lines; LineSql is given the line's number (1 to 3), its product,
// quantity, price, VAT rate and discount.
bool AddDocument(const QString &HeaderSql, const QString &LineSql)
{
    // The header goes in first because the lines refer to its code. The function stops at the
    // first statement that fails and does not take back those already run; the caller's QVERIFY
    // then ends the set-up.
    if (!Operator::Exec(HeaderSql))
        return false;
    int n = 0;
    for (const FixtureLine &l : Lines) {
        ++n;
        // A fresh copy for each line, because replace() changes the string in place and the
        // placeholders would be gone after the first turn. The braces keep them apart from the %1
        // markers that callers fill beforehand with arg(): "%1{N}" given 9831 becomes 9831{N},
        // then 98311, 98312 and 98313, a distinct id for each line.
        QString sql = LineSql;
        sql.replace(QStringLiteral("{N}"), QString::number(n))
            .replace(QStringLiteral("{P}"), QString::number(l.Product))
            .replace(QStringLiteral("{Q}"), Sql(l.Quantity))
            .replace(QStringLiteral("{U}"), Sql(l.Price))
            .replace(QStringLiteral("{V}"), Sql(l.Vat))
            .replace(QStringLiteral("{R}"), Sql(l.Discount))
            .replace(QStringLiteral("{S}"), QString::number(l.StockProduct));
        if (!Operator::Exec(sql))
            return false;
    }
    return true;
}

// The seller's block every paper carries.
QStringList Seller()
{
    // Looked for as exact substrings of the printed text, so the spaces around the colons and the
    // accents count.
    return {QStringLiteral("Café de la Place"),   QStringLiteral("12, place de la République"),
            QStringLiteral("69002 Lyon"),         QStringLiteral("RC : RCS Lyon 123 456 789"),
            QStringLiteral("MF : FR12345678901"), QStringLiteral("Tél. : 04 78 00 00 00")};
}

} // namespace

void TestPrintedDocuments::initTestCase()
{
    // An SQL expression spliced into the statements as text, so the database works out the year
    // itself. The papers' expected texts take the year from QDate::currentDate(), and the two must
    // agree for "901/" and the year to be found.
    const QString year = QStringLiteral("EXTRACT(YEAR FROM CURRENT_DATE)");
    // Invoices of products and of services, a delivery note: customer CL0001, paid by transfer at
    // 30 days.
    const QString blLine =
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA, "
                       "REMISE, TREMISE) VALUES (%1, {N}, {N}, {P}, {Q}, 1, 1, {U}, {V}, {R}, 0)");
    // One table holds three kinds of document, told apart here by COMPLEMENT and DETAIL: 10 and 7
    // for the invoice of products, 11 and 11 for the invoice of services, 3 and 0 for the delivery
    // note. The arg() calls must follow the order code, COMPLEMENT, DETAIL, year, as each fills
    // the lowest marker left.
    const QString blHeader =
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, "
                       "OPDATE, MP) VALUES (%1, 901, %2, %3, %4, 1001, 1, CURRENT_DATE, 4)");
    QVERIFY(AddDocument(blHeader.arg(9801).arg(10).arg(7).arg(year), blLine.arg(9801)));
    QVERIFY(AddDocument(blHeader.arg(9802).arg(11).arg(11).arg(year), blLine.arg(9802)));
    QVERIFY(AddDocument(blHeader.arg(9803).arg(3).arg(0).arg(year), blLine.arg(9803)));
    // A quote and a customer order.
    QVERIFY(AddDocument(
        QStringLiteral(
            "INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, PFX, COMMERCIAL, OPDATE, CLIENT, MP, VALIDITE, "
            "TVALIDITE) VALUES (9811, 901, 0, %1, 0, 1, CURRENT_DATE, 1001, 4, 30, 0)")
            .arg(year),
        QStringLiteral(
            "INSERT INTO DETAILSDEVIS (ID, LINE, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA, REMISE, TREMISE) "
            "VALUES (9811, {N}, {N}, {P}, {Q}, 1, 1, {U}, {V}, {R}, 0)")));
    // The delay of 8 with TDELAI at 0 is what the paper must show as "Délai de livraison : 8
    // jours", just as the quote's 30 with TVALIDITE at 0 must read "Offre valable 30 jours".
    // Changing a value here means changing the expected text too.
    QVERIFY(AddDocument(
        QStringLiteral(
            "INSERT INTO BCC (CODE, NUMERO, EXERCICE, PFX, COMMERCIAL, CLIENT, OPDATE, MP, DELAI, TDELAI) "
            "VALUES (9821, 901, %1, 0, 1, 1001, CURRENT_DATE, 4, 8, 0)")
            .arg(year),
        QStringLiteral(
            "INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA, REMISE, TREMISE) "
            "VALUES (9821, {N}, {N}, {P}, {Q}, 1, 1, {U}, {V}, {R}, 0)")));
    // A credit note on the invoice, and a return of the delivery note.
    const QString rlHeader =
        QStringLiteral("INSERT INTO RL (CODE, NUMERO, NATURE, EXERCICE, CMP, CLIENT, OPDATE, "
                       "COMMERCIAL) VALUES (%1, 901, %2, %3, %4, 1001, CURRENT_DATE, 1)");
    // The BL column ties each returned line to the document it came from: 9801 for the credit
    // note, 9803 for the return. The papers are expected to name that source document, so these
    // lines depend on the rows inserted above.
    const QString rlLine =
        QStringLiteral("INSERT INTO DETAILSRL (ID, RL, NL, BL, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA, "
                       "REMISE, TREMISE) VALUES (%1{N}, %1, {N}, %2, {P}, {Q}, 1, {U}, 1, {V}, {R}, 0)");
    QVERIFY(AddDocument(rlHeader.arg(9831).arg(1).arg(year).arg(10), rlLine.arg(9831).arg(9801)));
    QVERIFY(AddDocument(rlHeader.arg(9841).arg(0).arg(year).arg(0), rlLine.arg(9841).arg(9803)));

    // From the brewery: an order, a receipt against its delivery note, a purchase invoice, a
    // return and a credit note.
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO BCF (CODE, NUMERO, EXERCICE, NATURE, FOURNISSEUR, OPDATE) "
                       "VALUES (9851, 901, %1, 0, 2001, CURRENT_DATE)")
            .arg(year),
        QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA, "
                       "REMISE, TREMISE) VALUES (9851, {N}, {N}, {P}, {Q}, 1, {U}, 1, {V}, {R}, 0)")));
    // The same reference BR-5521 serves two papers. With CMP at 0 it must be printed as the
    // supplier's delivery note, with CMP at 4 as his invoice number. Document 9871, made with 4,
    // is also the one the supplier payment is allocated to later.
    const QString beHeader =
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, EXE, FOURNISSEUR, OPDATE, MP, LIVFACT, "
                       "DATEFACT) VALUES (%1, 901, %2, %3, 2001, CURRENT_DATE, 4, 'BR-5521', "
                       "CURRENT_DATE)");
    const QString beLine =
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, ITEM, PRODUIT, LOT, QTE, MQX, PUHT, MPRIX, "
                       "TVA, REMISE, TREMISE) VALUES (%1, {N}, {N}, {P}, 0, {Q}, 1, {U}, 1, {V}, {R}, 0)");
    QVERIFY(AddDocument(beHeader.arg(9861).arg(0).arg(year), beLine.arg(9861)));
    QVERIFY(AddDocument(beHeader.arg(9871).arg(4).arg(year), beLine.arg(9871)));
    // NATURE 0 makes the supplier return and 1 the credit note, both from one table. The reference
    // F-2291 is expected on the return's paper.
    const QString rfHeader =
        QStringLiteral("INSERT INTO RF (CODE, NUMERO, NATURE, EXERCICE, OPDATE, FOURNISSEUR, FACTURE, "
                       "DATEFACTURE) VALUES (%1, 901, %2, %3, CURRENT_DATE, 2001, 'F-2291', "
                       "CURRENT_DATE)");
    const QString rfLine =
        QStringLiteral("INSERT INTO DETAILSRF (LINE, RF, PRODUIT, QTE, PUHT, TVA, MQX, MPRIX, REMISE, "
                       "TREMISE) VALUES ({N}, %1, {P}, {Q}, {U}, {V}, 1, 1, {R}, 0)");
    QVERIFY(AddDocument(rfHeader.arg(9881).arg(0).arg(year), rfLine.arg(9881)));
    QVERIFY(AddDocument(rfHeader.arg(9891).arg(1).arg(year), rfLine.arg(9891)));
    // An import file of the same goods bought abroad in a foreign currency, at a cost of its own.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE, TFX) VALUES "
                       "(9903, -1, 'FR0903', 'Bodega Rioja SL', 'Calle Mayor 5, 26001 Logroño', 2)")));
    // The price goes in twice, as it stands in PUHTEURO and multiplied by the header's rate of
    // 1.0825 in PUHT: 3.50 gives 3.78875. The replacement fills both places, since replace()
    // changes each occurrence. Supplier 9903 has to be there first, as the header names him.
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO BEI (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, LIVFACT, DATEFACT, "
                       "TXCHANGE, TAUXREEL) VALUES (9951, 901, %1, 9903, CURRENT_DATE, 'INV-77', "
                       "CURRENT_DATE, 1.0825, 1.0825)")
            .arg(year),
        QStringLiteral("INSERT INTO DETAILSBEI (BEI, NL, ITEM, PRODUIT, LOT, PUHTEURO, QTE, PUHT) VALUES "
                       "(9951, {N}, {N}, {P}, 0, {U}, {Q}, {U} * 1.0825)")));

    // Goods leaving the stock at the average cost of the day: to the central kitchen, written off,
    // sold to a unit of the group; a production order valued at its own cost.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE) VALUES "
                       "(9901, 8, 'ST01', 'Cuisine centrale', '5, rue Mercière 69002 Lyon')")));
    // This unit stands on two papers: it receives the transfer 9931 and is the supplier of the
    // transfer 9962 added further down.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE) VALUES "
                       "(9902, 2, 'UN01', 'Restaurant du Parc', '1, allée du Parc 69006 Lyon')")));
    // A template for the three stock papers, which differ by table and key column. The arg()
    // taking two strings fills %1 and %2 in one pass, and a second arg() gives the code to %3. No
    // price is among the columns, so the value printed cannot come from this statement.
    const QString stockLine = QStringLiteral("INSERT INTO %1 (%2, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES "
                                             "(%3, {N}, {N}, {S}, 0, {Q}, 1)");
    // The driver and the plate are given because the issue note must print them, as "Enlevées par
    // : Paul Girard" and "Matricule : AB-123-CD".
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS, UID, CHAUFFEUR, MATRICULE) "
                       "VALUES (9911, 901, %1, CURRENT_DATE, 9901, 1, 'Paul Girard', 'AB-123-CD')")
            .arg(year),
        stockLine.arg(QStringLiteral("DETAILSBS"), QStringLiteral("BS")).arg(9911)));
    QVERIFY(AddDocument(QStringLiteral("INSERT INTO PV (CODE, NUMERO, PREFIXE, OPDATE, ORIGINE, COMMERCIAL) "
                                       "VALUES (9921, 901, %1, CURRENT_DATE, 0, 1)")
                            .arg(year),
                        stockLine.arg(QStringLiteral("DETAILSPV"), QStringLiteral("PV")).arg(9921)));
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO CF (CODE, NUMERO, PREFIXE, OPDATE, ORIGINE, UNIT, COMMERCIAL) "
                       "VALUES (9931, 901, %1, CURRENT_DATE, 0, 9902, 1)")
            .arg(year),
        stockLine.arg(QStringLiteral("DETAILSCF"), QStringLiteral("CF")).arg(9931)));
    // One recipe a product: a bottle of another, the beer's taken from a lot of its own.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, STOCK) VALUES (5, 77, 'L-2611', 20)")));
    // Each tuple is the product made, its component and the component's lot: one bottle of 5 makes
    // a 4, one bottle of 5 from lot 77 makes a 6, and one bottle of 4 makes a 5. The production
    // order must list both components and the lot's number L-2611, and the production simulation
    // counts on the first two recipes.
    for (const auto &[made, from, lot] : {std::tuple{4, 5, 0}, std::tuple{6, 5, 77}, std::tuple{5, 4, 0}})
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM) VALUES (%1, 1)").arg(made)) &&
            Operator::Exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, LOT) VALUES "
                                          "(%1, 1, 1, %2, 1, %3)")
                               .arg(made)
                               .arg(from)
                               .arg(lot)));
    // Unlike the other papers that leave the stock, these lines carry a price of their own, the
    // {U} of the shared lines, so 6 beers at 3.50 are worth 21.00.
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO FABRICATION (CODE, NUMERO, EXERCICE, OPDATE, UID) "
                       "VALUES (9941, 901, %1, CURRENT_DATE, 1)")
            .arg(year),
        QStringLiteral("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, PRIX) "
                       "VALUES (9941, {N}, {S}, 0, {Q}, {U})")));

    // The brewery's transport of the customer's goods, paid for him: a disbursement note.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES "
                                          "(9960, 'TRANSIT', 'Transport et dédouanement', 10, 0)")));
    // This document has no line table: charge, price and quantity sit in the header row, so it is
    // inserted without AddDocument and its paper has a single line. The price has three decimals,
    // and 45.455 × 3 = 136.365 ends on half a cent, which puts the rounding of the printed amount
    // to the test. Product 9960 is inserted before it because CHARGE names it.
    QVERIFY(Operator::Exec(
        QStringLiteral(
            "INSERT INTO BED (CODE, NUMERO, EXERCICE, OPDATE, FOURNISSEUR, CLIENT, CHARGE, FACTURE, "
            "DATEFACTURE, MP, PU, QX) VALUES (9961, 901, %1, CURRENT_DATE, 2001, 1001, 9960, "
            "'F-3310', CURRENT_DATE, 4, 45.455, 3)")
            .arg(year)));
    // Goods received from a unit of the group, taken back from the kitchen, sent to a depot.
    QVERIFY(AddDocument(
        QStringLiteral(
            "INSERT INTO CR (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, CF, DATE_CF, COMMERCIAL) "
            "VALUES (9962, 901, %1, 9902, CURRENT_DATE, 'C-118', CURRENT_DATE, 1)")
            .arg(year),
        QStringLiteral("INSERT INTO DETAILSCR (BE, NL, ITEM, PRODUIT, LOT, PUHT, QTE, MQX) VALUES "
                       "(9962, {N}, {N}, {S}, 0, {U}, {Q}, 1)")));
    // The lines need an id of their own besides the document's code, built as for the returns:
    // 99631, 99632, 99633. Their cost is written in PMP, from the same {U} as the other documents'
    // prices.
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO REINTEGRATION (CODE, NUMERO, EXERCICE, CLIENT, OPDATE, COMMERCIAL) "
                       "VALUES (9963, 901, %1, 9901, CURRENT_DATE, 1)")
            .arg(year),
        QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, NL, BL, PRODUIT, LOT, QTE, MQX, PMP) "
                       "VALUES (9963{N}, 9963, {N}, 0, {S}, 0, {Q}, 1, {U})")));
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE) VALUES "
        "(9904, 3, 'DP01', 'Dépôt Croix-Rousse', '40, boulevard de la Croix-Rousse 69004 Lyon')")));
    // The origin is left NULL, and the paper is expected to print it as "Départ : Stock". The
    // destination is the depot 9904 inserted just above.
    QVERIFY(AddDocument(
        QStringLiteral("INSERT INTO DOTATIONS (CODE, NUMERO, EXERCICE, OPDATE, ORIGINE, DESTINATION, UID, "
                       "CHAUFFEUR) VALUES (9964, 901, %1, CURRENT_DATE, NULL, 9904, 1, 'Paul Girard')")
            .arg(year),
        QStringLiteral(
            "INSERT INTO DETAILSDOTATION (DOTATION, LINE, ITEM, PRODUIT, LOT, QTE, MQX, PUHT, MPRIX, "
            "TVA) VALUES (9964, {N}, {N}, {S}, 0, {Q}, 1, {U}, 1, {V})")));
    // Crates and kegs lent to the customer.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES "
                                          "(9971, 'CASIER24', 'Casier 24 bouteilles', 2)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (9972, 'FUT30', 'Fût 30 L', 2)")));
    QVERIFY(Operator::Exec(
        QStringLiteral(
            "INSERT INTO BONEMBALLAGE (CODE, NATURE, NUMERO, EXERCICE, OPDATE, ORIGINE, DESTINATION, "
            "COMMERCIAL) VALUES (9965, 1, 901, %1, CURRENT_DATE, 0, 1001, 1)")
            .arg(year)));
    // Four crates and two kegs: the paper's "Nombre d'emballages" has to come to 6. These lines
    // have no price, so there is no amount to multiply out.
    for (const auto &[line, product, quantity] : {std::tuple{1, 9971, 4}, std::tuple{2, 9972, 2}})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILBEMBALLAGE (NL, BE, PRODUIT, QTE, INFOS) "
                                              "VALUES (%1, 9965, %2, %3, 'Consigné')")
                                   .arg(line)
                                   .arg(product)
                                   .arg(quantity)));

    // Crates taken back from the customer, kegs sent to the depot.
    for (const auto &[code, nature, from, to] :
         {std::tuple{9966, 0, 1001, 0}, std::tuple{9967, 2, 0, 9904}}) {
        // The two ends of the movement change with its direction. Note 9966 starts from customer
        // 1001 and note 9967 goes to depot 9904, with 0 at the other end in both cases.
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BONEMBALLAGE (CODE, NATURE, NUMERO, EXERCICE, OPDATE, ORIGINE, "
                           "DESTINATION, COMMERCIAL) VALUES (%1, %2, 901, %3, CURRENT_DATE, %4, %5, 1)")
                .arg(code)
                .arg(nature)
                .arg(year)
                .arg(from)
                .arg(to)));
        // Three crates and one keg on each of the two notes, so each paper's count must be 4.
        for (const auto &[line, product, quantity] : {std::tuple{1, 9971, 3}, std::tuple{2, 9972, 1}})
            QVERIFY(
                Operator::Exec(QStringLiteral("INSERT INTO DETAILBEMBALLAGE (NL, BE, PRODUIT, QTE, INFOS) "
                                              "VALUES (%1, %2, %3, %4, 'Consigné')")
                                   .arg(line)
                                   .arg(code)
                                   .arg(product)
                                   .arg(quantity)));
    }
    // Today's count by the three teams, each with its own figure and note.
    for (const auto &[product, q1, q2, q3] : {std::tuple{4, 12, 11, 13}, std::tuple{5, 24, 23, 25}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1, Q2, Q3, T1, T2, T3) VALUES "
                           "(%1, CURRENT_DATE, 0, %2, %3, %4, 'Rayon A', 'Rayon B', 'Réserve')")
                .arg(product)
                .arg(q1)
                .arg(q2)
                .arg(q3)));
    // The production planned: 20 cokes and 6 beers, each made of one bottle of Orangina.
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO SP (CODE, PRODUIT, FORMULE, QTE) VALUES (1, 4, 1, 20)")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO SP (CODE, PRODUIT, FORMULE, QTE) VALUES (2, 6, 1, 6)")));

    // The modules of production, treasury, packaging, imports, depots and units on, as the owner sets
    // them.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 350)")));
    // Flour, bought at the reduced rate of 5,5 %.
    QVERIFY(PurchaseSteps::AddProduct(9975, QStringLiteral("FARINE"), QStringLiteral("Farine T55"), 5.5, 0,
                                      false));
    // Signing in comes after the inserts and the switching on of the modules, so the session
    // starts on a folder that already holds what the tests open.
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // Set once for all the slots and before the first print, because each of them reads its paper
    // back from the path that PrintWith returns.
    Operator::PrintToFiles();
}

void TestPrintedDocuments::documentPrinted_data()
{
    // Each row must give its values in the order of these columns and with their exact types, as
    // Qt Test checks the type of a value when it is streamed in.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("report");
    // Also chooses the kind of check: "Nombre d'emballages" has the quantities added up, and
    // "Total HT" brings further checks on the discount and on the amount in words.
    QTest::addColumn<QString>("sumLabel"); // the total the lines add up to
    QTest::addColumn<bool>("vat");         // VAT by rate printed
    // What this paper alone must show. The seller's block and today's date are looked for on each
    // paper and need not be repeated here.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("refs");

    const QString sales = QStringLiteral("Documents de vente");
    const QString purchases = QStringLiteral("Documents d'achat");
    const QString year = QString::number(QDate::currentDate().year());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The due date is worked out as today plus 30 days, since the documents are dated CURRENT_DATE
    // and paid with mode 4, the transfer at 30 days. It is asked of the two sales invoices and of
    // the purchase invoice.
    const QString terms = QStringLiteral("Mode de paiement : Virement à 30 jours - Échéance : %1")
                              .arg(QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    const QString ht = QStringLiteral("Total HT");
    const QStringList customer = {QStringLiteral("Agence Immobilière Bellecour"),
                                  QStringLiteral("3, rue de la Charité 69002 Lyon")};
    // The references of products 4, 6 and 8, in the order of the fixture's lines. They belong to
    // the documents whose lines were inserted with {P}; those inserted with {S} use the other
    // list, with ORANGINA in third place.
    const QStringList sold = {QStringLiteral("COCA33"), QStringLiteral("BIERE25"), QStringLiteral("NICOISE")};
    const QStringList supplier = {QStringLiteral("Brasserie du Rhône"),
                                  QStringLiteral("ZI Nord 69100 Villeurbanne")};
    // A plain literal streamed into a row is stored as a QString, so it suits the QString columns.
    // The + between the lists binds tighter than <<, which makes the customer's lines and the
    // document's own a single value.
    QTest::newRow("invoice of products")
        << sales << "Factures"
        << "TFactureF"
        << "CODE" << 9801 << "Facture" << ht << true
        << customer + QStringList{QStringLiteral("Facture N° 901/") + year, terms} << sold;
    QTest::newRow("invoice of services")
        << sales << "Factures prestation"
        << "TFacturePrestationF"
        << "CODE" << 9802 << "Facture" << ht << true
        << customer + QStringList{QStringLiteral("Facture de prestations N° 901/") + year, terms} << sold;
    QTest::newRow("delivery note") << sales << "Bon de livraison"
                                   << "TBLF"
                                   << "CODE" << 9803 << "BL" << ht << true
                                   << customer +
                                          QStringList{QStringLiteral("Bon de livraison N° 901/") + year}
                                   << sold;
    // Before the quotes: from a quote, "Bon de commande" offers to turn it into an order.
    QTest::newRow("customer order") << sales << "Bon de commande"
                                    << "TBCCF"
                                    << "CODE" << 9821 << "BCC" << ht << true
                                    << customer +
                                           QStringList{QStringLiteral("Bon de commande N° 901/") + year,
                                                       QStringLiteral("Délai de livraison : 8 jours")}
                                    << sold;
    QTest::newRow("quote") << sales << "Devis et Proformas"
                           << "TFDevis"
                           << "ID" << 9811 << "Devis" << ht << true
                           << customer + QStringList{QStringLiteral("Devis N° 901/") + year,
                                                     QStringLiteral("Offre valable 30 jours")}
                           << sold;
    // The same record and window as the quote, told apart by the name of the report alone. Both
    // papers must therefore come from document 9811 without anything being changed in it.
    QTest::newRow("pro-forma invoice")
        << sales << "Devis et Proformas"
        << "TFDevis"
        << "ID" << 9811 << "Facture proforma" << ht << true
        << customer + QStringList{QStringLiteral("Facture proforma N° 901/") + year} << sold;
    // The number and the date of the invoice are those of 9801, reached through the BL column of
    // the credit note's lines. They read 901 and today because that invoice was inserted with
    // them.
    QTest::newRow("credit note")
        << sales << "Avoirs clients"
        << "TAvoirsF"
        << "CODE" << 9831 << "Avoir" << ht << true
        << customer + QStringList{QStringLiteral("Facture d'avoir N° 901/") + year,
                                  QStringLiteral("Avoir sur la facture N° 901/%1 du %2").arg(year, today)}
        << sold;
    QTest::newRow("customer return")
        << sales << "Retours clients"
        << "TRLF"
        << "CODE" << 9841 << "RL" << ht << true
        << customer + QStringList{QStringLiteral("Bon de retour N° 901/") + year,
                                  QStringLiteral("Retour sur le bon de livraison N° 901/") + year}
        << sold;
    QTest::newRow("supplier order") << purchases << "Bon de commande"
                                    << "TBCFF"
                                    << "CODE" << 9851 << "Bon de commande" << ht << true
                                    << supplier +
                                           QStringList{QStringLiteral("Bon de commande N° 901/") + year}
                                    << sold;
    QTest::newRow("goods receipt") << purchases << "Bon d'entrée"
                                   << "TBE"
                                   << "CODE" << 9861 << "Bon d'entrée" << ht << true
                                   << supplier +
                                          QStringList{
                                              QStringLiteral("Bon d'entrée N° 901/") + year,
                                              QStringLiteral("Votre bon de livraison N° BR-5521 du ") + today}
                                   << sold;
    // The supplier's reference is the one also given to the goods receipt, but here it must be
    // called his invoice, and the payment terms are asked for as well.
    QTest::newRow("purchase invoice")
        << purchases << "Facture d'achat"
        << "TFactureAchatF"
        << "CODE" << 9871 << "Facture d'achat" << ht << true
        << supplier + QStringList{QStringLiteral("Facture d'achat N° 901/") + year,
                                  QStringLiteral("Facture fournisseur N° BR-5521 du ") + today, terms}
        << sold;
    QTest::newRow("supplier return") << purchases << "Retours fournisseurs"
                                     << "TretoursF"
                                     << "CODE" << 9881 << "Bon de retour" << ht << true
                                     << supplier +
                                            QStringList{QStringLiteral("Bon de retour N° 901/") + year,
                                                        QStringLiteral("Sur votre facture N° F-2291 du ") +
                                                            today}
                                     << sold;
    QTest::newRow("supplier credit note")
        << purchases << "Avoirs fournisseurs"
        << "TAvoirsFF"
        << "CODE" << 9891 << "Facture d'avoir" << ht << true
        << supplier + QStringList{QStringLiteral("Avoir fournisseur N° 901/") + year} << sold;
    const QStringList stocked = {QStringLiteral("COCA33"), QStringLiteral("BIERE25"),
                                 QStringLiteral("ORANGINA")};
    const QString value = QStringLiteral("Valeur totale");
    // The lines must add up to the total in foreign currency, not to one without tax, and no VAT
    // by rate is looked for. The products are those of {P}, hence the same references as on the
    // sales papers.
    QTest::newRow("import file") << purchases << "Dossiers d'importation"
                                 << "TBEI"
                                 << "CODE" << 9951 << "Dossier d'importation"
                                 << "Total en devise" << false
                                 << QStringList{QStringLiteral("Bodega Rioja SL"),
                                                QStringLiteral("Calle Mayor 5, 26001 Logroño"),
                                                QStringLiteral("Dossier d'importation N° 901/") + year,
                                                QStringLiteral("Facture N° INV-77 du ") + today}
                                 << sold;
    QTest::newRow("issue note") << QStringLiteral("Stock") << "Bons de sortie"
                                << "TBonDeSortie"
                                << "CODE" << 9911 << "Bon de sortie" << value << false
                                << QStringList{QStringLiteral("Bon de sortie N° 901/") + year,
                                               QStringLiteral("Cuisine centrale"),
                                               QStringLiteral("5, rue Mercière 69002 Lyon"),
                                               QStringLiteral("Enlevées par : Paul Girard"),
                                               QStringLiteral("Matricule : AB-123-CD")}
                                << stocked;
    QTest::newRow("write-off") << QStringLiteral("Stock") << "PV de sortie"
                               << "TPV_F"
                               << "CODE" << 9921 << "PV de sortie" << value << false
                               << QStringList{QStringLiteral("Procès-verbal N° 901/") + year,
                                              QStringLiteral("Lieu : STOCK")}
                               << stocked;
    QTest::newRow("transfer out") << QStringLiteral("Stock") << "Cessions faites"
                                  << "TBonDeCessionF"
                                  << "CODE" << 9931 << "Bon de cession" << value << false
                                  << QStringList{QStringLiteral("Bon de cession N° 901/") + year,
                                                 QStringLiteral("Restaurant du Parc"),
                                                 QStringLiteral("1, allée du Parc 69006 Lyon")}
                                  << stocked;
    // Besides the three products made, the paper must list what they used up: the Orangina that
    // goes into the coke and the beer, the lot the beer takes it from, and the coke that goes into
    // the Orangina.
    QTest::newRow("production order")
        << QStringLiteral("Stock") << "Production"
        << "TFabF"
        << "CODE" << 9941 << "Fabrication"
        << "Valeur de la production" << false
        << QStringList{QStringLiteral("Bon de production N° 901/") + year,
                       QStringLiteral("Composants consommés"), QStringLiteral("ORANGINA - Orangina 25 cl"),
                       QStringLiteral("L-2611"), QStringLiteral("COCA33 - Coca-Cola 33 cl")}
        << stocked;
    // Two parties stand on this paper, the supplier who was paid and the customer it was paid for,
    // so both blocks are expected. The one charge, TRANSIT, is the single line to be found.
    QTest::newRow("disbursement note")
        << QStringLiteral("Trésorerie") << "Bons de débours"
        << "TBED"
        << "CODE" << 9961 << "Bon de débours"
        << "Total des débours" << false
        << supplier + customer +
               QStringList{QStringLiteral("Bon de débours N° 901/") + year,
                           QStringLiteral("Pour le compte de"),
                           QStringLiteral("Facture N° F-3310 du ") + today,
                           QStringLiteral("Mode de paiement : Virement à 30 jours"),
                           QStringLiteral("à la somme de :")}
        << QStringList{QStringLiteral("TRANSIT")};
    QTest::newRow("transfer received")
        << QStringLiteral("Stock") << "Cessions reçues"
        << "TCRF"
        << "CODE" << 9962 << "Cession reçue" << value << false
        << QStringList{QStringLiteral("Cession reçue N° 901/") + year, QStringLiteral("Unité cédante"),
                       QStringLiteral("Restaurant du Parc"), QStringLiteral("1, allée du Parc 69006 Lyon"),
                       QStringLiteral("Bon de cession N° C-118 du ") + today}
        << stocked;
    QTest::newRow("reintegration") << QStringLiteral("Stock") << "Bons de réintégration"
                                   << "TFReintegration"
                                   << "CODE" << 9963 << "Bon de réintégration" << value << false
                                   << QStringList{QStringLiteral("Bon de réintégration N° 901/") + year,
                                                  QStringLiteral("Cuisine centrale"),
                                                  QStringLiteral("5, rue Mercière 69002 Lyon")}
                                   << stocked;
    QTest::newRow("internal transfer")
        << purchases << "Bon de dotation"
        << "TDotation"
        << "CODE" << 9964 << "Transfert interne" << value << false
        << QStringList{QStringLiteral("Bon de dotation N° 901/") + year, QStringLiteral("Départ : Stock"),
                       QStringLiteral("Dépôt Croix-Rousse"),
                       QStringLiteral("40, boulevard de la Croix-Rousse 69004 Lyon"),
                       QStringLiteral("Transporté par : Paul Girard")}
        << stocked;
    // Counted, not valued: the crates and kegs, their count, the customer who takes them.
    const QString counted = QStringLiteral("Nombre d'emballages");
    // The label of the total makes the test add up quantities instead of amounts, so it must stay
    // the same text as the one compared in documentPrinted().
    QTest::newRow("packaging issued")
        << sales << "Bon de sortie"
        << "TSortieEmballage"
        << "CODE" << 9965 << "Bon d'emballage" << counted << false
        << customer + QStringList{QStringLiteral("Sortie d'emballages N° 901/") + year,
                                  QStringLiteral("Remis à"), QStringLiteral("Casier 24 bouteilles"),
                                  QStringLiteral("Fût 30 L"), QStringLiteral("Nombre d'emballages")}
        << QStringList{QStringLiteral("CASIER24"), QStringLiteral("FUT30")};
    QTest::newRow("packaging returned")
        << sales << "Bon d'entrée"
        << "TRetourEmballage"
        << "CODE" << 9966 << "Bon d'emballage" << counted << false
        << customer + QStringList{QStringLiteral("Retour d'emballages N° 901/") + year,
                                  QStringLiteral("Rendu par"), QStringLiteral("Casier 24 bouteilles")}
        << QStringList{QStringLiteral("CASIER24"), QStringLiteral("FUT30")};
    // The goods go to a depot, so its name and address are expected in place of the customer's
    // block.
    QTest::newRow("packaging transferred")
        << sales << "Transferts inter-dépôts"
        << "TTransfertEmballage"
        << "CODE" << 9967 << "Bon d'emballage" << counted << false
        << QStringList{QStringLiteral("Transfert d'emballages N° 901/") + year, QStringLiteral("Vers"),
                       QStringLiteral("Dépôt Croix-Rousse"),
                       QStringLiteral("40, boulevard de la Croix-Rousse 69004 Lyon"),
                       QStringLiteral("Fût 30 L")}
        << QStringList{QStringLiteral("CASIER24"), QStringLiteral("FUT30")};
}

void TestPrintedDocuments::documentPrinted()
{
    // QFETCH finds a value by the variable's name and type, so these must match the columns
    // declared in the _data slot. A wrong name shows up only when the test runs, not when it is
    // compiled.
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, key);
    QFETCH(int, code);
    QFETCH(QString, report);
    QFETCH(QString, sumLabel);
    QFETCH(bool, vat);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, refs);

    QString pdf;
    OpenAndPrint(page, button, windowClass, key, code, report, &pdf);
    // A check that fails inside OpenAndPrint returns from that function alone. Without this stop
    // the test would go on to read a PDF that may not exist and bury the real cause under later
    // failures.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The picture is named after the row, with dashes for the spaces: "invoice of products" gives
    // "invoice-of-products".
    ShotOfPage(pdf, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const PrintedDocument d = PrintedDocument::Read(pdf, refs);
    // A document of quantities alone adds up its quantities.
    const QStringList faults =
        sumLabel == QLatin1String("Nombre d'emballages") ? d.CountFaults(sumLabel) : d.Faults(sumLabel, vat);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QStringLiteral("\n") + d.Text));
    // The beer's line is 6 × 3.50 = 21.00, and 10 % of it is 2.10, expected with a minus sign as
    // it is taken off. The other two lines have no discount, so this is the whole of it.
    if (sumLabel == QLatin1String("Total HT")) {
        // The discount of the beer's line is printed; the stamp and the tax, nil, are not.
        QVERIFY2(SameCents(d.Total(QStringLiteral("Remise")), -2.10), qPrintable(d.Text));
        QVERIFY2(!d.HasTotal(QStringLiteral("Timbre")) && !d.HasTotal(QStringLiteral("TIC")),
                 qPrintable(d.Text));
        QVERIFY2(d.Text.contains(QStringLiteral("à la somme de :")), qPrintable(d.Text));
    }
    // Both are signs of a text left half filled: "jour(s)" is a plural that was not settled, and
    // "N°" followed by two spaces is a number printed empty.
    QVERIFY2(!d.Text.contains(QStringLiteral(" jour(s)")) && !d.Text.contains(QStringLiteral("N°  ")),
             qPrintable(d.Text));
    for (const QString &e : Seller() +
                                QStringList{QStringLiteral("Date : ") +
                                            QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))} +
                                expected)
        QVERIFY2(d.Text.contains(e), qPrintable(e + QStringLiteral(" missing in:\n") + d.Text));
}

// Prices kept to three decimals: each line's VAT counts to the tenth of a cent as the folder counts
// the document's, three lines of 2,32 at 10 % holding 0,696 of VAT, 0,70 on the document. The
// paper prints that one figure for the rate, the one the folder holds, never a sum of lines
// rounded one by one (0,69).
void TestPrintedDocuments::vatPrintedAsTheFolderHoldsIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("report");
    // Two markers are left for the test to fill in this order, code then year. Any other marker
    // has to be gone by the time the row is added.
    QTest::addColumn<QString>("header"); // %1 the code, %2 the fiscal year
    QTest::addColumn<QString>("line");   // %1 the code, %2 the line's number
    QTest::addColumn<QString>("vat");    // the VAT the folder holds for the document
    const QString bl = QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, "
                                      "COMMERCIAL, OPDATE, MP) VALUES (%1, 951, %3, %4, %2, 1001, 1, "
                                      "CURRENT_DATE, 4)");
    const QString blLine = QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, "
                                          "PUHT, TVA, REMISE, TREMISE) VALUES (%1, %2, %2, 4, 1, 1, 1, 2.32, "
                                          "10, 0, 0)");
    const QString rl = QStringLiteral("INSERT INTO RL (CODE, NUMERO, NATURE, EXERCICE, CMP, CLIENT, OPDATE, "
                                      "COMMERCIAL) VALUES (%1, 951, %3, %2, %4, 1001, CURRENT_DATE, 1)");
    // The return line's id is the code followed by the line's number, 99711 for the first line of
    // 9971. BL is 0, so unlike the fixture's returns these lines name no source document.
    const QString rlLine = QStringLiteral("INSERT INTO DETAILSRL (ID, RL, NL, BL, PRODUIT, QTE, MQX, PUHT, "
                                          "MPRIX, TVA, REMISE, TREMISE) VALUES (%1%2, %1, %2, 0, 4, 1, 1, "
                                          "2.32, 1, 10, 0, 0)");
    // The name of the table whose TVA field is read back, and not a page of the ribbon as the
    // variable of that name is in documentPrinted_data().
    const QString sales = QStringLiteral("BL");
    // The kind's own values are put in with replace() because arg() fills the lowest marker first
    // and would write them in the place of the code. The copy is needed since replace() changes
    // the string it works on and the template serves two rows.
    QTest::newRow("credit note") << "Avoirs clients"
                                 << "TAvoirsF"
                                 << "CODE"
                                 << "Avoir"
                                 << QString(rl)
                                        .replace(QStringLiteral("%3"), QStringLiteral("1"))
                                        .replace(QStringLiteral("%4"), QStringLiteral("10"))
                                 << rlLine << "RL";
    QTest::newRow("customer return") << "Retours clients"
                                     << "TRLF"
                                     << "CODE"
                                     << "RL"
                                     << QString(rl)
                                            .replace(QStringLiteral("%3"), QStringLiteral("0"))
                                            .replace(QStringLiteral("%4"), QStringLiteral("0"))
                                     << rlLine << "RL";
    QTest::newRow("invoice") << "Factures"
                             << "TFactureF"
                             << "CODE"
                             << "Facture"
                             << QString(bl)
                                    .replace(QStringLiteral("%3"), QStringLiteral("10"))
                                    .replace(QStringLiteral("%4"), QStringLiteral("7"))
                             << blLine << sales;
    QTest::newRow("delivery note") << "Bon de livraison"
                                   << "TBLF"
                                   << "CODE"
                                   << "BL"
                                   << QString(bl)
                                          .replace(QStringLiteral("%3"), QStringLiteral("3"))
                                          .replace(QStringLiteral("%4"), QStringLiteral("0"))
                                   << blLine << sales;
}

void TestPrintedDocuments::vatPrintedAsTheFolderHoldsIt()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, key);
    QFETCH(QString, report);
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QString, vat);
    // Static, so it goes on from one row to the next: the slot is called once per row and takes
    // the codes 9971 to 9974. The codes must differ, as two rows insert into RL and two into BL,
    // and the documents stay in the folder.
    static int code = 9970;
    ++code;
    // Kept to be put back afterwards, since the setting belongs to the whole folder and the later
    // tests expect prices as they were.
    const QVariant decimals = Operator::Value(QStringLiteral("SELECT DEC_PRIX FROM ENTREPRISE"));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET DEC_PRIX = 1000")));
    // The guard runs on each way out of the slot, including the return hidden in a failed QVERIFY.
    // It has to be a named variable, as a temporary would put the setting back at once. A value
    // that was NULL goes back as NULL, because its text form would be empty and break the
    // statement.
    const auto restored = qScopeGuard([decimals] {
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET DEC_PRIX = %1")
                           .arg(decimals.isNull() ? QStringLiteral("NULL") : decimals.toString()));
    });
    QVERIFY(Operator::Exec(header.arg(code).arg(QDate::currentDate().year())));
    // Three equal lines whose VAT is 0.232 each. Together they hold 0.696, which rounds to 0.70,
    // while three amounts rounded to 0.23 would make 0.69: with fewer lines the two ways would not
    // part.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(Operator::Exec(line.arg(code).arg(n)));
    // None of the inserts gives TVA a value, so what is read here was worked out by the database
    // from the lines. It is checked against 0.70 before the print, so that a wrong figure in the
    // folder is not blamed on the paper.
    const double held =
        Operator::Value(QStringLiteral("SELECT TVA FROM %1 WHERE CODE=%2").arg(vat).arg(code)).toDouble();
    QVERIFY2(SameCents(held, 0.70), qPrintable(QString::number(held)));

    // Every window closed, so that the list opens on the folder as it now is.
    for (int i = 0; i < 6 && !Operator::ActiveClass().isEmpty(); ++i)
        GestureSteps::CloseWindows();
    QString pdf;
    // The four kinds of this table are all on the sales page, which is why the page is not a
    // column.
    OpenAndPrint(QStringLiteral("Documents de vente"), button, windowClass, key, code, report, &pdf);
    if (QTest::currentTestFailed())
        return;
    const PrintedDocument d = PrintedDocument::Read(pdf, {QStringLiteral("COCA33")});
    // The three lines share one rate, so the paper must show a single VAT entry. The check also
    // protects the call to first() below, which needs a list that is not empty.
    QCOMPARE(d.Rates.size(), 1);
    QVERIFY2(SameCents(d.Rates.first().Amount, held), qPrintable(d.Text));
    QVERIFY2(SameCents(d.Total(QStringLiteral("TVA")), held), qPrintable(d.Text));
    // Closed so that the next row or test does not find this window in front. When a check fails
    // earlier this line is not reached, and the loop before the opening of the next row's window
    // does the work instead.
    GestureSteps::CloseWindows();
}

// The brewery paid 150,00 and the payment allocated to the purchase invoice: the paper the
// supplier receives names him with his address, the invoice paid with his own reference, what
// went on it and what is left unallocated, adding up to the amount paid.
void TestPrintedDocuments::supplierPaymentPrinted()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Règlements fournisseur")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TRGF")));
    // Polls until the main window takes input again, since keys sent to a disabled window would be
    // lost and the shortcut below would do nothing.
    QTRY_VERIFY(Operator::MainWindow()->isEnabled());
    // The plus key of the numeric keypad with Ctrl opens the window for a new payment. The keypad
    // modifier sets it apart from the plus of the main keyboard.
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMvtFournisseur")));
    Operator::Settle(100);
    Operator::MainWindowActive();
    auto *w = qobject_cast<TPaymentWindow *>(Operator::ActiveWindow());
    QVERIFY(w);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eMontant));
    // Selects what the amount holds, so that the figure typed next replaces it instead of being
    // added to it.
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("150"));
    Operator::Type(QStringLiteral("FR0001"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    // The answer is set up before the keys that may raise the question, as a payment of 150 is
    // more than what will be allocated and the program asks about the rest.
    Operator::Answer(QStringLiteral("pas été épuisé en entier"), 1);
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(Operator::MainWindowActive());
    // From here on a message can only come from the allocation, which must go through without one.
    Operator::ClearMessages();
    QVERIFY(Operator::ShowTab(w->Documents, QStringLiteral("Pièces non réglées")));
    // The row is found by the code of the purchase invoice made in the set-up, and Enter on it
    // then puts the payment on that invoice.
    QVERIFY(Operator::ClickRow(w->PiecesNonAffectees, QStringLiteral("CODE"), 9871, 1));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int payment = w->Data->Code();
    // With no allocation the sum is NULL, which reads as 0 and fails the next check. With tax the
    // invoice's lines make 38.00 + 22.68 + 41.70 = 102.38, so a payment of 150 leaves about 47.62.
    // Both parts must be above zero for the paper to have something to show under each label.
    const double allocated =
        Operator::Value(QStringLiteral("SELECT SUM(MONTANT) FROM DETAILS_F WHERE REGLEMENT=%1").arg(payment))
            .toDouble();
    QVERIFY2(allocated > 0 && allocated < 150, qPrintable(QString::number(allocated)));

    const QString pdf = PrintWith(QStringLiteral("Règlement fournisseur"));
    QVERIFY2(!pdf.isEmpty(), qPrintable(Shown()));
    const PrintedDocument d = PrintedDocument::Read(pdf, {});
    const double paid = d.Total(QStringLiteral("Montant payé"));
    QCOMPARE(paid, 150.0);
    // Compared with what the folder stored and not with a fixed figure. The next check then closes
    // the circle: allocated plus unallocated must give the 150 paid.
    QVERIFY2(SameCents(d.Total(QStringLiteral("Réglé sur les documents")), allocated), qPrintable(d.Text));
    QVERIFY2(
        SameCents(d.Total(QStringLiteral("Réglé sur les documents")) + d.Total(QStringLiteral("Non affecté")),
                  paid),
        qPrintable(d.Text));
    // Compared without regard to case, unlike the other papers. The amount in words is that of the
    // payment, 150, and not of the invoice it pays.
    for (const QString &e :
         {QStringLiteral("Café de la Place"), QStringLiteral("RC : RCS Lyon 123 456 789"),
          QStringLiteral("Payé à"), QStringLiteral("Brasserie du Rhône"),
          QStringLiteral("ZI Nord 69100 Villeurbanne"), QStringLiteral("Facture d'achat"),
          QStringLiteral("BR-5521"), QStringLiteral("à la somme de : cent cinquante euros")})
        QVERIFY2(d.Text.contains(e, Qt::CaseInsensitive),
                 qPrintable(e + QStringLiteral(" missing in:\n") + d.Text));
}

// The sales representatives' list printed from their window: the company that employs them, each
// one with his address, and how many they are.
void TestPrintedDocuments::delegatesListed()
{
    // The list is expected to end with a count of 1, so this row must be the only representative
    // in the folder when it is printed.
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE) VALUES "
                                      "(9981, 6, 'DL01', 'Martin Durand', '7, rue Royale 69001 Lyon')")));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Délégués commerciaux")));
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TDelCom")), qPrintable(Operator::ActiveClass()));
    const QString pdf = PrintWith(QStringLiteral("Liste des délégués"));
    QVERIFY2(!pdf.isEmpty(), qPrintable(Shown()));
    const PrintedDocument d = PrintedDocument::Read(pdf, {});
    for (const QString &e :
         {QStringLiteral("Café de la Place"), QStringLiteral("RC : RCS Lyon 123 456 789"),
          QStringLiteral("Délégués commerciaux"), QStringLiteral("DL01"), QStringLiteral("Martin Durand"),
          QStringLiteral("7, rue Royale 69001 Lyon"), QStringLiteral("Nombre de délégués : 1")})
        QVERIFY2(d.Text.contains(e), qPrintable(e + QStringLiteral(" missing in:\n") + d.Text));
}

void TestPrintedDocuments::purchaseTypedWithTax_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("report");
    // A query that gives three columns in the order of the expected figures, with %1 for the
    // document's code. The comparison goes by position.
    QTest::addColumn<QString>("totals"); // the header's HT, VAT and TTC as the folder keeps them
    // The grid column that must show "1" is MPRIX on the orders and MQX on the receipts and
    // invoices.
    QTest::addColumn<QString>("multiplier");
    QTest::addColumn<bool>("withTax");
    // A flat list read three items at a time, so its length must be a multiple of three. The first
    // reference is also the product whose row is looked up in the grid.
    QTest::addColumn<QStringList>("lines"); // reference, quantity, price as typed
    QTest::addColumn<QList<double>>("expected");
    // The two tables name their fields differently, and the second also has a stamp and a tax to
    // add. The total is worked out in the query in both cases, since the test wants one figure
    // whatever the table.
    const QString order = QStringLiteral("SELECT MHT, TVA, MHT - REMISE + TVA FROM BCF WHERE CODE=%1");
    const QString received =
        QStringLiteral("SELECT MHT, MTVA, MHT + MTVA + TIMBRE + TIC - REMISE FROM BE WHERE CODE=%1");
    // 10 × 3,80 including 10 % VAT cost 38,00: 34,55 without tax and 3,45 of VAT, not 3,46.
    const QStringList coca = {QStringLiteral("COCA33"), QStringLiteral("10"), QStringLiteral("3,80")};
    // 38.00 / 1.1 = 34.545, kept as 34.55, and the VAT is the rest, 3.45. Taxing the rounded 34.55
    // instead would give 3.455, so 3.46, and a total of 38.01 that the supplier never asked for.
    const QList<double> paid = {34.55, 3.45, 38.00};
    QTest::newRow("supplier order") << "Bon de commande"
                                    << "TBCFF"
                                    << "Bon de commande" << order << "MPRIX" << true << coca << paid;
    QTest::newRow("goods receipt") << "Bon d'entrée"
                                   << "TBE"
                                   << "Bon d'entrée" << received << "MQX" << true << coca << paid;
    QTest::newRow("purchase invoice") << "Facture d'achat"
                                      << "TFactureAchatF"
                                      << "Facture d'achat" << received << "MQX" << true << coca << paid;
    // Typed without tax, the VAT is still rounded once on the document: two lines of 0,105 make
    // 0,21, not 0,11 + 0,11.
    QTest::newRow("goods receipt, prices without tax")
        << "Bon d'entrée"
        << "TBE"
        << "Bon d'entrée" << received << "MQX" << false
        << QStringList{QStringLiteral("COCA33"),   QStringLiteral("1"), QStringLiteral("1,05"),
                       QStringLiteral("ORANGINA"), QStringLiteral("1"), QStringLiteral("1,05")}
        << QList<double>{2.10, 0.21, 2.31};
    // 165,00 at 5,5 % make 9,075 of VAT, kept as 9,08: the page's VAT by rate says what its total
    // says.
    const QStringList flour = {QStringLiteral("FARINE"), QStringLiteral("1"), QStringLiteral("165")};
    // The VAT falls exactly on half a cent and must go up. A figure such as 9.075 has no exact
    // binary form, so two roundings done differently could print 9.07 in one place and 9.08 in
    // another.
    const QList<double> halfCent = {165.00, 9.08, 174.08};
    QTest::newRow("supplier order, VAT of half a cent")
        << "Bon de commande"
        << "TBCFF"
        << "Bon de commande" << order << "MPRIX" << false << flour << halfCent;
    QTest::newRow("goods receipt, VAT of half a cent")
        << "Bon d'entrée"
        << "TBE"
        << "Bon d'entrée" << received << "MQX" << false << flour << halfCent;
    QTest::newRow("purchase invoice, VAT of half a cent")
        << "Facture d'achat"
        << "TFactureAchatF"
        << "Facture d'achat" << received << "MQX" << false << flour << halfCent;
}

// A purchase typed with the supplier's prices including tax, as his paper shows them: the
// document's totals in the folder and on the printed page are what the supplier asks, the page
// still adding up (lines, VAT by rate, total), and the multiplier column shows "1".
void TestPrintedDocuments::purchaseTypedWithTax()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, report);
    QFETCH(QString, totals);
    QFETCH(QString, multiplier);
    QFETCH(bool, withTax);
    QFETCH(QStringList, lines);
    QFETCH(QList<double>, expected);

    Operator::ClearMessages();
    // Filled by one of the two branches below, so that the typing and the checks are written once
    // for windows whose members have different names.
    TDocumentEditor *w = nullptr;
    QCheckBox *ttc = nullptr;
    TProGrid *grid = nullptr;
    QWidget *search = nullptr, *quantity = nullptr;
    if (windowClass == QLatin1String("TBCFF")) {
        auto *order = PurchaseSteps::NewOrder({});
        QVERIFY(order);
        w = order;
        ttc = order->TTCHT;
        grid = order->dProfGrid;
        search = order->rxRef;
        quantity = order->QteEdit;
    } else {
        // Serves both the goods receipt and the purchase invoice, which share their members; the
        // button and the class name say which of the two is opened.
        auto *receipt = PurchaseSteps::NewReceipt(button, windowClass);
        QVERIFY(receipt);
        w = receipt;
        ttc = receipt->TTCHT;
        grid = receipt->GrilleBE;
        search = receipt->rxREF;
        quantity = receipt->QteEdit;
    }
    // A click turns the box over, so it is made only when the box is not yet as the row wants it.
    if (ttc->isChecked() != withTax)
        Operator::Click(ttc);
    QCOMPARE(ttc->isChecked(), withTax);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    // Each line on the entry row: the reference, the place it is stored in left as proposed where
    // the house keeps depots, the quantity, the price.
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
        // On the first turn this shows that F4 put the keys in the search. On the next ones it
        // shows that the line before was taken and that the entry row is ready; without it the
        // reference could be typed into another field.
        QVERIFY2(search->hasFocus(), qPrintable(Operator::FocusName()));
        Operator::Enter(lines.at(i));
        // The number of fields between the reference and the quantity is not fixed, so Enter is
        // pressed until the quantity has the keys, three times at most. The check that follows
        // reports the field where the keys stopped.
        for (int step = 0; step < 3 && !quantity->hasFocus(); ++step)
            Operator::Key(Qt::Key_Return);
        QVERIFY2(quantity->hasFocus(), qPrintable(Operator::FocusName()));
        Operator::Enter(lines.at(i + 1));
        Operator::Enter(lines.at(i + 2));
        Operator::Settle(100);
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const int code = w->HeaderDataSet()->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // value(0) gives an empty list when the query finds no document, so the size check fails with
    // a message where at(0) would stop the program.
    const QVariantList kept = Operator::Rows(totals.arg(code)).value(0);
    QCOMPARE(kept.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(SameCents(kept.at(i).toDouble(), expected.at(i)),
                 qPrintable(QStringLiteral("%1 : %2 au lieu de %3")
                                .arg(i)
                                .arg(kept.at(i).toDouble())
                                .arg(expected.at(i))));
    // The lines are read through the grid's own dataset, and Locate moves it to the first product
    // typed, because the cell checked next is that of the current record.
    TDataSet *l = grid->DataSource()->DataSet();
    QVERIFY(l->Locate(
        QStringLiteral("PRODUIT"),
        Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='%1'").arg(lines.at(0)))));
    TDataSetTableModel *model = grid->Model();
    // RecNo counts from 1 and the model's rows from 0, hence the minus one. What is compared is
    // the text displayed, so a multiplier shown with decimals would fail even with the right
    // value.
    QCOMPARE(model->data(model->index(l->RecNo() - 1, model->columnOf(multiplier))).toString(),
             QStringLiteral("1"));

    const QString pdf = PrintWith(report);
    QVERIFY2(!pdf.isEmpty(), qPrintable(Shown()));
    QStringList refs;
    for (qsizetype i = 0; i < lines.size(); i += 3)
        refs << lines.at(i);
    const PrintedDocument d = PrintedDocument::Read(pdf, refs);
    // Checks that the page agrees with itself, while the three checks below compare it with the
    // figures expected. A page could add up and still carry the wrong total.
    const QStringList faults = d.Faults(QStringLiteral("Total HT"), true);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QStringLiteral("\n") + d.Text));
    QVERIFY2(SameCents(d.Total(QStringLiteral("Total HT")), expected.at(0)), qPrintable(d.Text));
    QVERIFY2(SameCents(d.Total(QStringLiteral("TVA")), expected.at(1)), qPrintable(d.Text));
    QVERIFY2(SameCents(d.Total(QStringLiteral("Total TTC")), expected.at(2)), qPrintable(d.Text));
    // The box is unticked again once the paper has been checked, so the window is not left taking
    // prices with tax.
    if (ttc->isChecked())
        Operator::Click(ttc);
}

void TestPrintedDocuments::sheetPrinted_data()
{
    // The part before the first slash is the ribbon's page, or the word "home", which sends the
    // opening to the home screen instead.
    QTest::addColumn<QString>("opener"); // a ribbon's page and button, or the home screen's button
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("menuItem"); // picked in the menu the print drops down
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("seller");
    QTest::addColumn<QList<QStringList>>("lines"); // a printed line's cells, the first its own
    QTest::addColumn<QStringList>("expected");

    // Each team's sheet: its own count and note of each product, and how many it counted.
    const QStringList notes = {QStringLiteral("Rayon A"), QStringLiteral("Rayon B"),
                               QStringLiteral("Réserve")};
    // By team, then by product, coke first: the same figures as the counts inserted in the set-up,
    // where each row holds one product and its three teams. A change in one place must be made in
    // the other.
    const int counts[3][2] = {{12, 24}, {11, 23}, {13, 25}};
    for (int team = 1; team <= 3; ++team)
        QTest::addRow("inventory, team %d", team)
            << "Stock/Saisie des inventaires"
            << "TEcartsStocks" << QStringLiteral("Equipe %1").arg(team) << "Inventaire" << true
            << QList<QStringList>{{QStringLiteral("COCA33"), QStringLiteral("Coca-Cola 33 cl"),
                                   QString::number(counts[team - 1][0]), notes.at(team - 1)},
                                  {QStringLiteral("ORANGINA"), QStringLiteral("Orangina 25 cl"),
                                   QString::number(counts[team - 1][1]), notes.at(team - 1)},
                                  {QStringLiteral("Articles comptés"), QStringLiteral("2")}}
            << QStringList{QStringLiteral("Inventaire - Equipe %1").arg(team),
                           QStringLiteral("Du ") +
                               QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))};
    // The plan, then what it needs: one Orangina a coke and a beer, 20 + 6, against the stock, and
    // what it misses.
    QTest::newRow("production simulation")
        << "Stock/Prévisions de production"
        << "TSPF" << QString() << "Besoins" << true
        << QList<QStringList>{{QStringLiteral("COCA33"), QStringLiteral("Coca-Cola 33 cl"),
                               QStringLiteral("1"), QStringLiteral("20")},
                              {QStringLiteral("BIERE25"), QStringLiteral("Bière blonde pression 25 cl"),
                               QStringLiteral("1"), QStringLiteral("6")},
                              {QStringLiteral("ORANGINA"), QStringLiteral("Orangina 25 cl"),
                               QStringLiteral("Bt"), QStringLiteral("26"), QStringLiteral("{stock 5}"),
                               QStringLiteral("{missing 5 26}")}}
        << QStringList{QStringLiteral("Simulation de production"), QStringLiteral("Composants nécessaires")};
    // Two labels of the coke at the price its buyer pays, barcode under its name.
    QTest::newRow("labels") << "home/Edition des étiquettes"
                            << "TFEtiquettes" << QString() << "Etiquettes" << false << QList<QStringList>{}
                            << QStringList{QStringLiteral("Coca-Cola 33 cl"), QStringLiteral("COCA33"),
                                           QStringLiteral("3,80 €"), QStringLiteral("TTC")};
}

// The papers printed from a worksheet rather than a document: each team's inventory sheet, the
// production simulation's needs, the shelf labels. Read back from the PDF: the seller's block, each
// line with its figures as the folder holds them, the sheet's own total.
void TestPrintedDocuments::sheetPrinted()
{
    QFETCH(QString, opener);
    QFETCH(QString, windowClass);
    QFETCH(QString, menuItem);
    QFETCH(QString, report);
    QFETCH(bool, seller);
    QFETCH(QList<QStringList>, lines);
    QFETCH(QStringList, expected);

    Operator::ClearMessages();
    // section() with a start and no end keeps all that follows the first slash, so a button whose
    // name holds a slash would still come out whole.
    const QString page = opener.section(QLatin1Char('/'), 0, 0);
    const QString button = opener.section(QLatin1Char('/'), 1);
    QVERIFY(page == QLatin1String("home") ? Operator::Home(button) : Operator::Ribbon(page, button));
    QVERIFY2(Operator::WaitForWindow(windowClass),
             qPrintable(Operator::ActiveClass() + QLatin1Char(' ') + Shown()));
    Operator::Settle(200);
    // The labels' window has nothing to print until a product and a number are entered. The
    // barcode finds the coke and must move the keys to the quantity, where the 2 asks for two
    // labels.
    if (windowClass == QLatin1String("TFEtiquettes")) {
        auto *w = Operator::Active<TFEtiquettes>();
        QVERIFY(w);
        QVERIFY(Operator::FocusOn(w->qoCB));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("3760123450041"));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eQTE));
        Operator::Type(QStringLiteral("2"));
        Operator::Key(Qt::Key_Return);
    }
    // The menu entry is empty for the sheets printed straight from their button; the inventory has
    // one for each team.
    const QString pdf = PrintWith(report, menuItem);
    QVERIFY2(!pdf.isEmpty(), qPrintable(Shown()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    ShotOfPage(pdf, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const PrintedDocument d = PrintedDocument::Read(pdf, {});
    for (const QString &e : (seller ? Seller() : QStringList()) + expected)
        QVERIFY2(d.Text.contains(e), qPrintable(e + QStringLiteral(" missing in:\n") + d.Text));
    // The name must be there exactly twice, once per label asked for: a plain search would be
    // content with one.
    if (windowClass == QLatin1String("TFEtiquettes"))
        QCOMPARE(d.Text.count(QStringLiteral("Coca-Cola 33 cl")), 2);
    // The cells are taken by value because the placeholders in them are replaced below.
    for (QStringList cells : lines) {
        // The stock of a product and what the plan misses of it, as the folder has them now.
        static const QRegularExpression asked(QStringLiteral("^\\{(stock|missing) (\\d+)(?: (\\d+))?\\}$"));
        // Each cell is tried against the pattern and left alone when it does not match. In
        // "{missing 5 26}" the captures are the word, the product's code and the quantity needed.
        for (QString &c : cells)
            if (const auto m = asked.match(c); m.hasMatch()) {
                const double stock =
                    Operator::Value(QStringLiteral("SELECT COALESCE(STOCK, 0) FROM PRODUITS WHERE CODE=%1")
                                        .arg(m.captured(2)))
                        .toDouble();
                // "{stock 5}" has no third capture, which reads as 0 and makes this figure
                // meaningless, but it is used for "missing" alone.
                const double missing = m.captured(3).toDouble() - stock;
                // With 20 in stock and 26 needed the cell becomes 6 to three decimals, written in
                // the default locale. With 30 in stock nothing is missing and the cell becomes
                // empty.
                c = m.captured(1) == QLatin1String("stock") ? QLocale().toString(stock, 'f', 3)
                    : missing > 0                           ? QLocale().toString(missing, 'f', 3)
                                                            : QString();
            }
        // A component that is not short has no figure printed, so its empty cell is dropped and
        // the line is looked for without it.
        cells.removeAll(QString());
        QVERIFY2(d.HasLine(cells),
                 qPrintable(cells.join(QStringLiteral(" | ")) + QStringLiteral(" missing in:\n") + d.Text));
    }
}

// "Masquer les coûts et les prix de revient" holds on paper as on screen: the stock clerk who has
// it prints the documents valued at cost with their products and quantities, and without a unit
// cost, a value or a total value; the administrator's paper shows them.
void TestPrintedDocuments::costsBlankForTheClerk_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("sumLabel");
    const QString value = QStringLiteral("Valeur totale");
    // The codes are those of the stock documents made in the set-up, printed here again for two
    // users; this table adds no document.
    QTest::newRow("issue note") << "Bons de sortie"
                                << "TBonDeSortie" << 9911 << "Bon de sortie" << value;
    QTest::newRow("write-off") << "PV de sortie"
                               << "TPV_F" << 9921 << "PV de sortie" << value;
    QTest::newRow("transfer out") << "Cessions faites"
                                  << "TBonDeCessionF" << 9931 << "Bon de cession" << value;
    QTest::newRow("reintegration") << "Bons de réintégration"
                                   << "TFReintegration" << 9963 << "Bon de réintégration" << value;
    QTest::newRow("production order") << "Production"
                                      << "TFabF" << 9941 << "Fabrication"
                                      << "Valeur de la production";
}

void TestPrintedDocuments::costsBlankForTheClerk()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, code);
    QFETCH(QString, report);
    QFETCH(QString, sumLabel);
    // Lucas may open the stock windows and has the right that hides costs.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=16396, V5=2147483647 WHERE CODE=2")));
    // Goes back to the administrator on each way out, even after a failed check, so the tests'
    // next steps do not run with the clerk's rights. As with any scope guard, it needs a name to
    // last until the end of the slot.
    const auto back = qScopeGuard([] { Operator::ChangeUser(QStringLiteral("Administrateur")); });
    const QStringList stocked = {QStringLiteral("COCA33"), QStringLiteral("BIERE25"),
                                 QStringLiteral("ORANGINA")};
    // The administrator's paper comes first and must show the costs. Their absence on the clerk's
    // paper then means something, as it cannot come from a document that has none.
    for (const bool clerk : {false, true}) {
        // OpenAndPrint uses a window already in front, and here that could be one opened under the
        // other user. The six turns are a limit, so that a window that will not close cannot hold
        // the test for ever.
        for (int i = 0; i < 6 && !Operator::ActiveClass().isEmpty(); ++i)
            GestureSteps::CloseWindows();
        QVERIFY(clerk ? Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS"))
                      : Operator::ChangeUser(QStringLiteral("Administrateur")));
        QString pdf;
        OpenAndPrint(QStringLiteral("Stock"), button, windowClass, QStringLiteral("CODE"), code, report,
                     &pdf);
        if (QTest::currentTestFailed())
            return;
        // Two pictures per row, such as "costs-issue-note-administrator" and
        // "costs-issue-note-clerk", so the second does not replace the first.
        ShotOfPage(
            pdf,
            QStringLiteral("costs-%1-%2")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
                     clerk ? QStringLiteral("clerk") : QStringLiteral("administrator")));
        const PrintedDocument d = PrintedDocument::Read(pdf, stocked);
        // Hiding the costs must not hide the lines: both users get one line for each of the three
        // products.
        QCOMPARE(d.Lines.size(), stocked.size());
        for (const PrintedDocument::Line &l : d.Lines) {
            QVERIFY2(l.Quantity > 0, qPrintable(d.Text));
            // The administrator reads a unit cost and its value on each line, the clerk neither.
            QVERIFY2(l.Prices.isEmpty() == clerk, qPrintable(d.Text));
        }
        // Exactly one of the two must hold: the administrator has an amount beside the label, the
        // clerk has none.
        QVERIFY2(d.HasTotal(sumLabel) != clerk, qPrintable(d.Text));
        // The label itself stays on the clerk's paper. This tells an amount left blank from a
        // label that was renamed, which would also make HasTotal false.
        if (clerk)
            QVERIFY2(d.Text.contains(sumLabel), qPrintable(d.Text));
    }
}

// Stands for the program's main(). The include after it brings in the code moc makes for the
// class, needed here because a Q_OBJECT class is declared in a .cpp file and not in a header.
OPERATOR_TEST_MAIN(TestPrintedDocuments)
#include "tst_printed_documents.moc"
