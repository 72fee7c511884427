// The stock document windows over a copy of the template folder with a few products:
// "stockdocuments --shots DIR" shows the issue note, the write-off report and the transfer
// out, each with two lines, then the received transfer, the reintegration, the internal
// transfer, the inventory and the three packaging notes, and saves a picture of the screen
// for each (run it under xvfb-run; the pictures are taken with ImageMagick's "import").
#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM_Keys.h"
#include "stock/StockModule.h"
#include "stock/documents/CRData.h"
#include "stock/documents/CRForm.h"
#include "stock/documents/DotationData.h"
#include "stock/documents/DotationForm.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"
#include "stock/documents/PackagingData.h"
#include "stock/documents/PackagingForm.h"
#include "documents/lineentry/LineEntryRow.h"
#include "stock/documents/ReintegrationData.h"
#include "stock/documents/ReintegrationForm.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"
#include "stock/documents/StockLineEntry.h"
#include "tests/manual/ManualRun.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/ProgramStart.h"

#include <QDir>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QProcess>
#include <QLineEdit>
#include <QTest>

namespace
{
// Opens the stock document windows one after another over one seeded database, starts a document
// in each, enters its lines through the window's data object and captures the result. Windows that
// share a class are handled in a loop, the first three through TStockDocumentForm and the
// packaging notes through TBEmballageF, while the others have a block of their own. Everything is
// done in the same database, so documents entered earlier are there for the later windows. A
// window missing from the first loop ends the program with 1; a later one is merely skipped.
void settle(int ms = 500)
{
    settleFor(ms);
}

// This does not wait, so callers settle first; otherwise the picture could catch a half-painted
// window. An empty folder turns it into a no-op.
void shoot(const QString &dir, const QString &name)
{
    if (!dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QDir(dir).filePath(name + QStringLiteral(".png"))});
}

// Gives null when the registry has no such form or it is not a W, and callers test for that. On
// return the window has been shown and given time to paint.
template <class W> std::unique_ptr<W> show(const char *Name)
{
    std::unique_ptr<W> w(
        qobject_cast<W *>(FormRegistry::instance().create(QString::fromLatin1(Name), nullptr)));
    if (w) {
        w->resize(1300, 700);
        w->move(20, 20);
        w->show();
        settle();
    }
    return w;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = shotsFolder(app.arguments());
    // The two products start with 40 and 12 in stock. The three documents of the first loop take 4
    // and 2 each, 12 and 6 in all, so the stock covers them. Of the clients, 700 sends the
    // received transfer, 800 holds the issue note to reintegrate, 801 serves two of the packaging
    // notes, and 901 and 902 are the two ends of the third.
    StockFixture f(
        1,
        {QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, STOCK) VALUES (30, 'SUC', "
                        "'Sucre en poudre 1 kg', 1, 2, 40)"),
         QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, STOCK) VALUES (31, 'FAR', "
                        "'Farine T55 sac 25 kg', 1, 18, 12)"),
         QStringLiteral("INSERT INTO DESTINATION (CODE, LIBELLE) VALUES (5, 'Cuisine centrale')"),
         QStringLiteral("INSERT INTO TCASSE (CODE, LIBELLE) VALUES (3, 'Casse')"),
         QStringLiteral(
             "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (40, 'CAS', 'Casier 24 bouteilles', 2)"),
         QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('3560070', 30)"),
         QStringLiteral(
             "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (700, 'U1', 'Unité Nord', 2)"),
         QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (800, 'S1', 'Chantier "
                        "du port', 8)"),
         QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (801, 'C1', 'Café de "
                        "la gare', 0)"),
         QStringLiteral(
             "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (901, 'D1', 'Dépôt Est', 3)"),
         QStringLiteral(
             "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (902, 'D2', 'Dépôt Ouest', 3)")});
    // Must run before the first create(), which looks forms up by name.
    registerStockModule();
    for (const char *name : {"TBonDeSortie", "TPV_F", "TBonDeCessionF"}) {
        // raw keeps ownership for the whole pass; w is only a typed view of the same widget, and
        // the window closes when raw goes out of scope.
        std::unique_ptr<QWidget> raw(FormRegistry::instance().create(QString::fromLatin1(name), nullptr));
        auto *w = qobject_cast<TStockDocumentForm *>(raw.get());
        if (!w)
            return 1;
        w->resize(1300, 700);
        w->move(20, 20);
        w->show();
        settle();
        w->NavigatorExecute(4);
        w->PostHeader();
        for (const auto &[produit, qte] : {std::pair{30, 4.0}, std::pair{31, 2.0}}) {
            // The entry row is moved to a new line before each entry, and once more after the
            // loop, so the picture shows it ready below the two lines.
            w->StockLine->GoToNewLine();
            StockLineEntry e;
            e.Produit = produit;
            e.Quantity = qte;
            // The value for "no assignment" is taken from the document's kind, so the same loop
            // serves all three windows.
            e.Destination = w->Data->Kind().NoAssignment;
            w->Data->EnterLine(e);
        }
        w->StockLine->GoToNewLine();
        settle();
        // Kind().Header names the pictures, which gives each of the three windows its own set of
        // files from the same code.
        if (!dir.isEmpty())
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               QDir(dir).filePath(w->Data->Kind().Header + QStringLiteral(".png"))});
        // The product list dropped down under the entry row while a designation is typed.
        w->StockLine->eD->setFocus();
        // "F" begins "Farine T55", the designation of product 31.
        QTest::keyClicks(w->StockLine->eD, QStringLiteral("F"));
        settle();
        shoot(dir, w->Data->Kind().Header + QStringLiteral("-produits"));
        // Closes the list before the window moves on to its next picture.
        QTest::keyClick(w->StockLine->eD, Qt::Key_Escape);
        w->NavigatorExecute(10);
        settle();
        if (!dir.isEmpty())
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               QDir(dir).filePath(w->Data->Kind().Header + QStringLiteral("-liste.png"))});
    }
    // The received transfer, two lines typed with their prices.
    if (auto w = show<TCRF>("TCRF")) {
        w->NavigatorExecute(4);
        w->Data->CR->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(700);
        // 10 at 1.9 and 3 at 17.5, so 19 and 52.5, or 71.5 in all. These prices differ from the
        // seeded CMUP of 2 and 18.
        for (const auto &[produit, qte, pu] : {std::tuple{30, 10.0, 1.9}, std::tuple{31, 3.0, 17.5}}) {
            w->Row->GoToNewLine();
            CRLineEntry e;
            e.Produit = produit;
            e.Quantity = qte;
            e.Price = pu;
            w->Data->ConfirmLine(e);
        }
        w->Row->GoToNewLine();
        settle();
        shoot(dir, QStringLiteral("CR"));
    }
    // The reintegration: an issue note of the structure, half of it brought back.
    f.exec(
        QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (100, 7, %1, '%2', 800)")
            .arg(CurrentYear)
            .arg(FiscalYearStart().addDays(2).toString(Qt::ISODate)));
    f.exec(QStringLiteral(
        "INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (100, 1, 1, 30, 0, 2, 6)"));
    f.exec(QStringLiteral(
        "INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (100, 2, 2, 31, 0, 4, 1)"));
    if (auto w = show<TFReintegration>("TFReintegration")) {
        w->NavigatorExecute(4);
        w->Data->RL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(800);
        // The list is a local copy: setting Chosen has no effect until the list is handed to
        // Reintegrate. The other line keeps the Chosen value it came with, and the test for an
        // empty list guards the access to element 0.
        QList<OpenIssueLine> lines = w->Data->OpenLines(100);
        if (!lines.isEmpty())
            lines[0].Chosen = 1;
        w->Data->Reintegrate(lines, false, true);
        w->Row->GoToNewLine();
        settle();
        shoot(dir, QStringLiteral("RL"));
        w->Corps->setCurrentIndex(1);
        settle();
        shoot(dir, QStringLiteral("RL-choix"));
    }
    // The internal transfer to the workshop.
    if (auto w = show<TDotation>("TDotation")) {
        w->NavigatorExecute(4);
        w->SetPlace(w->eDestination, 0);
        w->Row->GoToNewLine();
        // Delivered equals Quantity, so the line goes in as delivered in full.
        DotationEntry e;
        e.Produit = 31;
        e.Quantity = 2;
        e.Delivered = 2;
        e.TransportUnits = 1;
        e.Transport = 4;
        e.UseMultipliers = false;
        w->Data->ConfirmCF(e);
        w->Row->GoToNewLine();
        settle();
        shoot(dir, QStringLiteral("DOTATIONS"));
    }
    // The inventory of the working date, one count typed.
    if (auto w = show<TEcartsStocks>("TEcartsStocks")) {
        // WriteCount works on the current row, so it is called only when product 30 is found;
        // otherwise the count would land on whichever row happened to be current.
        if (w->Data->Inventaire->Locate(QStringLiteral("PRODUIT"), 30))
            w->Data->WriteCount(38.0, QStringLiteral("rayon 2"));
        settle();
        shoot(dir, QStringLiteral("Inventaire"));
    }
    // The three packaging notes, each with one line.
    for (const char *name : {"TRetourEmballage", "TSortieEmballage", "TTransfertEmballage"}) {
        auto w = show<TBEmballageF>(name);
        if (!w)
            continue;
        w->NavigatorExecute(4);
        // be is owned by the window's data object and is valid only while w lives, that is, within
        // this pass.
        TDataSet *be = w->Data->BE;
        const int nature = w->Data->Nature();
        // Nature 1 gets DESTINATION 801. Nature 2 gets ORIGINE 901 here and DESTINATION 902 just
        // below, being a move between two depots. Any other nature gets ORIGINE 801.
        be->FieldByName(nature == 1 ? QStringLiteral("DESTINATION") : QStringLiteral("ORIGINE"))
            ->setAsInteger(nature == 2 ? 901 : 801);
        if (nature == 2)
            be->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(902);
        // The entry row is the one whose PRODUIT is Placeholder. It is made current before
        // ConfirmRE so that the entry is confirmed from there, and again afterwards so that the
        // picture shows the cursor back on it.
        w->Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), TDataEmballage::Placeholder);
        // The braces fill the entry by position: product 40, the crate, then its text, then 12.
        w->Data->ConfirmRE({40, QStringLiteral("propres"), 12}, 0);
        w->Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), TDataEmballage::Placeholder);
        // Here the header is posted after the line, whereas the first loop posts it before any
        // line.
        w->PostHeader();
        settle();
        shoot(dir, QString::fromLatin1(name));
        w->NavigatorExecute(10);
        settle();
        shoot(dir, QString::fromLatin1(name) + QStringLiteral("-liste"));
    }
    return 0;
}
