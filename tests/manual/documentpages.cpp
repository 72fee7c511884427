// The pages of the delivery-note and invoice editors beyond the lines, on a folder of their
// own, for looking at them: "documentpages --shots DIR" saves into DIR: header.png (a note's
// header and removal), prices.png (the tariff list, F3), kit.png ("Nomenclature"),
// instalments.png ("Echéances"), payments.png ("Règlements"), retention.png (an invoice with
// its retention), deliveries.png (notes still to invoice, by product), lots.png (an invoice
// line to deliver with its lot), notes.png and invoices.png (the lists by number, the newest last),
// subsidy.png ("Subventions et prises en charge"), kitlist.png (the products dropping down
// under the new-component row).

#include "tests/manual/ManualRun.h"
#include "tests/sales/documents/DocumentFixture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/ConvertBL.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/DocumentPaymentsPage.h"
#include "sales/documents/Facture.h"
#include "sales/documents/KitBL.h"
#include "sales/documents/LineEntryTools.h"
#include "sales/documents/TrouveBL.h"
#include "sales/payments/PaymentsC.h"
#include "sales/payments/Register.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

namespace
{

// Set once in main, before the first Shot().
QString g_dir;

// shootScreen is given the name without its extension, so the last four characters are cut:
// "header.png" becomes "header". A name passed here must therefore end in a dot and three letters.
void Shot(const QString &Name)
{
    shootScreen(g_dir, Name.chopped(4), 500);
}

// Gives the editors one size and place on the screen and waits for activation, since the key
// presses that follow depend on focus. A window that stays inactive gives a warning and the run
// goes on.
void Show(QWidget &w)
{
    w.resize(1300, 700);
    w.move(20, 20);
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("the window did not become active: the shots may miss the focus");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_dir = shotsFolder(app.arguments());
    DocumentFixture f;
    if (!f.ok)
        return 1;
    // Registered before an editor is created, as the note editor is asked for its payments page
    // with F7 further down.
    registerCustomerPaymentsFeature();
    // The rows are dated with the program's own working date, in ISO form for SQL, and not with
    // the machine's clock.
    const QString day = WorkingDate().toString(Qt::ISODate);
    // Product 40 is a kit whose formula 1 takes two of product 21 and one of product 22. Product
    // 21 also gets two tariffs, 14.5 and 12.5, for the price list, and lot L-7, which the last
    // block types in. The TPRIX rows use UPDATE OR INSERT so that they also work when the folder
    // already has tariffs 1 and 2.
    for (const char *sql :
         {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) VALUES (40, "
          "'KIT-01', "
          "'Coffret café', 4, 19, 0, 1, 0, 1, 1)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (40, 1, 'Classique')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (40, 1, 1, 21, 2)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (40, 1, 2, 22, 1)",
          "UPDATE OR INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (1, 'Détail', 1) MATCHING (CODE)",
          "UPDATE OR INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 'Gros', 1) MATCHING (CODE)",
          "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (21, 1, 1, 14.5)",
          "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (21, 2, 1, 12.5)",
          "INSERT INTO MP (CODE, MPAIEMENT) VALUES (5, 'Chèque')",
          "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (40, 2, 'D01', 'Délégué Sud')",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (21, 7, 'L-7')"})
        f.folder.exec(QString::fromUtf8(sql));
    // Note 800 carries most of the header fields, to fill the header page. In these BL rows
    // COMPLEMENT is 3 for the delivery notes and 10 for the invoices.
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE, NBC, "
                       "CHAUFFEUR, MATRICULE, BE, MP, ORIGINE) VALUES (800, 1, 3, 0, 11, 1, '%1', 'BC-77', "
                       "'Samir', '123 TU 4567', 'E-9', 5, 40)")
            .arg(day));
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (801, 1, 10, 7, 11, 1, '%1')")
            .arg(day));
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (802, 2, 10, 9, 11, 1, '%1')")
            .arg(day));
    for (const char *line :
         {"800, 1, 21, 3, 0", "800, 2, 22, 2, 0", "801, 1, 40, 2, 1", "801, 2, 23, 4, 0", "802, 1, 21, 6, 0"})
        f.folder.exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, NOMENCLATURE, ITEM, MQX, MPRIX, "
                           "PUHT, TVA) VALUES (%1, 1, 1, 1, 25, 19)")
                .arg(QString::fromLatin1(line)));
    // The lines were inserted with ITEM = 1 throughout; this makes it equal to the line number, so
    // that lines of one document differ.
    f.folder.exec(QStringLiteral("UPDATE DETAILBL SET ITEM=NAUTO"));
    f.folder.exec(
        QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU) VALUES (900, 1, 11, "
                       "'%1', 40)")
            .arg(day));
    // Assigns the whole receipt of 40 to note 800, so that its payments page has something to
    // show.
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (900, 2, 800, 40)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO ECHEANCES (DOCUMENT, ECHEANCE, OPDATE, MONTANT) VALUES (800, 1, '%1', "
                       "60)")
            .arg(day));
    // The retention goes on invoice 801 and the subsidy just below on note 800, the documents
    // opened for those two pictures.
    f.folder.exec(QStringLiteral("INSERT INTO RETENUEGARANTIE (BL, TAUX) VALUES (801, 10)"));
    f.folder.exec(QStringLiteral("UPDATE BL SET CENTRE=10, TAUXSUBVENTION=25 WHERE CODE=800"));
    // Number 3 is the highest among the notes, which puts this one last in the list by number.
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (804, 3, 3, 0, 10, 1, '%1')")
            .arg(day));
    {
        // Each editor has its own block, so it is destroyed before the next one is shown. The list
        // is photographed first, before DoEdit() opens a document.
        TBLF note;
        Show(note);
        Shot(QStringLiteral("notes.png"));
        // DoEdit() takes no argument and works on the current record, so the note has to be
        // located first.
        note.Data->BL->Locate(QStringLiteral("CODE"), 800);
        note.DoEdit();
        Shot(QStringLiteral("header.png"));
        // The page is found through a widget known to sit on it: the parent of Structure is the
        // page to bring forward. The first page is restored after the picture.
        note.HeaderWidgets->eBas->setCurrentWidget(note.HeaderWidgets->Structure->parentWidget());
        Shot(QStringLiteral("subsidy.png"));
        note.HeaderWidgets->eBas->setCurrentIndex(0);
        note.Data->DetailsBL->Last();
        // The key goes to the widget that has the focus, or to the window when none has it. The
        // dataset stands on its last line by then, and the reference is typed next.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &note, Qt::Key_F4);
        QTest::keyClicks(note.rxRef, QStringLiteral("CAF"));
        QTest::keyClick(note.rxRef, Qt::Key_F3);
        Shot(QStringLiteral("prices.png"));
        // Closes the price list before the page changes, so that it does not stay over the next
        // picture.
        QTest::keyClick(note.rxRef, Qt::Key_Escape);
        note.Corps->setCurrentWidget(note.Echeances);
        Shot(QStringLiteral("instalments.png"));
        note.Corps->setCurrentIndex(0);
        QTest::keyClick(&note, Qt::Key_F7);
        Shot(QStringLiteral("payments.png"));
    }
    {
        TFactureF invoice;
        Show(invoice);
        Shot(QStringLiteral("invoices.png"));
        invoice.Data->BL->Locate(QStringLiteral("CODE"), 801);
        invoice.DoEdit();
        invoice.Data->DF->Locate(QStringLiteral("NAUTO"), 2);
        Shot(QStringLiteral("retention.png"));
        invoice.Data->DF->Locate(QStringLiteral("NAUTO"), 1);
        invoice.Corps->setCurrentWidget(invoice.Kit->KitBL);
        Shot(QStringLiteral("kit.png"));
        invoice.Kit->KitBL->kitBL->Last();
        invoice.Kit->KitBL->rxRef_->setFocus();
        // One letter is enough to drop the product list down; nothing closes it, so it is still
        // open in the picture.
        QTest::keyClicks(invoice.Kit->KitBL->rxRef_, QStringLiteral("T"));
        Shot(QStringLiteral("kitlist.png"));
    }
    {
        // This note is added only now, after the notes list was photographed, so it does not
        // appear in notes.png.
        f.folder.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                           "VALUES (803, 2, 3, 0, 11, 1, '%1')")
                .arg(day));
        f.folder.exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, ITEM, MQX, MPRIX, PUHT, TVA) "
                           "VALUES (803, 1, 22, 5, 1, 1, 1, 25, 19)"));
        TConvertBL deliveries;
        Show(deliveries);
        deliveries.ShowMe(11, 0);
        deliveries.eProduit->setText(QStringLiteral("SUC-02"));
        // setText() does not emit returnPressed, so the signal is raised by hand to start the
        // search for the product.
        emit deliveries.eProduit->returnPressed();
        Shot(QStringLiteral("deliveries.png"));
    }
    {
        TFacture_To_BL lots;
        Show(lots);
        lots.ShowMe(0, 11, false);
        lots.eLotFacture->setFocus();
        lots.eLotFacture->selectAll();
        // L-7 is the lot created above for product 21, the product on the single line of invoice
        // 802. The selection made just before lets the typing replace what the box held.
        QTest::keyClicks(lots.eLotFacture, QStringLiteral("L-7"));
        QTest::keyClick(lots.eLotFacture, Qt::Key_Return);
        Shot(QStringLiteral("lots.png"));
    }
    return 0;
}
