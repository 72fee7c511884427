// The import file, disbursement note, supplier return and credit note windows over a copy of the template
// folder: "importdocuments --shots DIR" (under xvfb-run) saves each import-file page, the disbursement
// note, and the return and credit note with their line picker.
#include "components/qoDataSet.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/imports/BED.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/returns/RF.h"
#include "tests/manual/ManualRun.h"
#include "tests/purchasing/documents/BEFixture.h"
#include "tests/support/ProgramStart.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStackedWidget>
#include <QProcess>
#include <QTabWidget>

namespace
{
// Set once in main, before the first shot. While it is empty, the run goes through every window as
// usual but writes no image.
QString g_dir;

// Captures the whole X root window with the external import command, so whatever is on the display
// at that moment ends up in the image. The wait lets the last change be painted first.
// QProcess::execute blocks until the capture ends, so the caller can switch page straight
// afterwards.
void shot(const QString &name)
{
    settleFor(600);
    if (!g_dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QDir(g_dir).filePath(name + QStringLiteral(".png"))});
}
// Picks an entry by its stored code, as a user would. setCurrentIndex alone does not emit
// activated, which Qt keeps for user choices, so the signal is sent by hand. A code that is not in
// the list gives -1, which clears the selection and is passed on as -1.
void choose(QComboBox *C, int Code)
{
    const int i = C->findData(Code);
    C->setCurrentIndex(i);
    emit C->activated(i);
}
// The same size and position for each window keep the root captures framed alike.
void place(QWidget *w)
{
    w->resize(1340, 740);
    w->move(10, 10);
    w->show();
    settleFor(300);
}
} // namespace

// Fills the fixture's folder with clients, products and two purchase documents, then drives the
// windows one after another through their own widgets and datasets. Each window lives in its own
// scope and is destroyed before the next one opens, so it cannot show up in a later root capture.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_dir = shotsFolder(app.arguments());
    BEFixture fx;
    if (!fx.folder.isValid())
        return 1;
    // Client 60 carries the name that "Douane" is typed for in the import window. Client 61 is
    // picked by its code in the disbursement note.
    fx.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, 12, 'DOU', 'Douane du port')"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (61, 1, 'CLI', 'Café du port')"));
    fx.product(13, QStringLiteral("VIS"), QStringLiteral("Vis inox 6 mm (boîte)"));
    fx.product(70, QStringLiteral("TRANS"), QStringLiteral("Transport"), 10, QStringLiteral("LOT=1"));
    fx.folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, LIVFACT) "
                                  "VALUES (100, 12, 0, 50, '2024-03-01', 1, 'BL 5521')"));
    fx.folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, LIVFACT) "
                                  "VALUES (200, 3, 4, 50, '2024-03-05', 1, 'FA 118')"));
    // NBON ties a line to BE.CODE: document 100 gets two lines, 5 of product 10 and 3 of product
    // 13, and document 200 gets one.
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES "
                       "(100, 1, 10, 5, 1, 2, 1)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES "
                       "(100, 2, 13, 3, 2, 4, 1)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES "
                       "(200, 1, 10, 4, 1, 2, 1)"));
    // the import file's supplier is a foreign one, with its code
    fx.folder.exec(QStringLiteral("UPDATE CLIENTS SET TFX=2, PRINCIPAL='F50' WHERE CODE=50"));
    fx.signInDirectly(1);

    {
        TBEI w;
        place(&w);
        w.NavigatorExecute(4);
        SetEdited(w.eDenominationFournisseur, QStringLiteral("Grossiste"));
        SetEdited(w.eDenominationDouane, QStringLiteral("Douane"));
        // setText does not emit editingFinished, which Qt sends on Return or when focus leaves, so
        // each typed value is followed by the signal to run whatever is connected to it.
        w.eTXCHANGE->setText(QStringLiteral("100"));
        emit w.eTXCHANGE->editingFinished();
        w.eFRETDEVISE->setText(QStringLiteral("30"));
        emit w.eFRETDEVISE->editingFinished();
        // Two invoice lines on different D10 numbers, worth 10 x 2 = 20 and 5 x 4 = 20. Their
        // total of 40 is the amount entered further down in TauxImport.
        for (const auto &[produit, qte, prix, d10] :
             {std::tuple{10, 10.0, 2.0, 1}, std::tuple{13, 5.0, 4.0, 2}}) {
            w.Data->DetailsBE->Last();
            TBEILineEntry e;
            e.Produit = produit;
            e.Qte = qte;
            e.Prix = prix;
            e.D10 = d10;
            w.Data->ConfirmBR(e);
        }
        w.Data->OpenImport();
        w.Data->D10->First();
        // Only the row that First lands on receives weight, duties and VAT. The row must be put
        // into edit mode before its fields are set, and Post ends the edit.
        w.Data->D10->Edit();
        w.Data->D10->FieldByName(QStringLiteral("POIDS"))->setAsFloat(3);
        w.Data->D10->FieldByName(QStringLiteral("DROITS"))->setAsFloat(200);
        w.Data->D10->FieldByName(QStringLiteral("TVA"))->setAsFloat(19);
        w.Data->D10->Post();
        w.Data->ChargesBEI->Append();
        w.Data->ChargesBEI->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(51);
        w.Data->ChargesBEI->FieldByName(QStringLiteral("FACTURE"))->setAsString(QStringLiteral("TR-204"));
        w.Data->ChargesBEI->FieldByName(QStringLiteral("HT"))->setAsFloat(400);
        w.Data->ChargesBEI->FieldByName(QStringLiteral("DD"))->setAsInteger(1);
        w.Data->ChargesBEI->Post();
        w.Data->TauxImport->Append();
        w.Data->TauxImport->FieldByName(QStringLiteral("TAUX"))->setAsFloat(102);
        w.Data->TauxImport->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(40);
        w.Data->TauxImport->Post();
        // Runs after the customs, charge and rate rows are posted, so the calculation comes once
        // all the input is stored.
        w.Calculer();
        // Names follow the tab order of Details, since the same index selects the tab and the file
        // name. A new tab needs an entry here and a higher loop limit.
        const char *pages[] = {"BEI-facture", "BEI-commandes", "BEI-douane", "BEI-charges", "BEI-taux"};
        for (int i = 0; i < 5; ++i) {
            w.Details->setCurrentIndex(i);
            shot(QString::fromLatin1(pages[i]));
        }
        w.NavigatorExecute(10);
        shot(QStringLiteral("BEI-liste"));
    }
    {
        TBED w;
        place(&w);
        w.NavigatorExecute(4);
        SetEdited(w.Fournisseur->NameEdit, QStringLiteral("Grossiste"));
        w.Client->Show(61);
        // The pick is announced by hand after the client is shown, as with the combo boxes below.
        emit w.Client->Chosen();
        choose(w.eCharge, 70);
        choose(w.eMP, 1);
        w.eFACTURE->setText(QStringLiteral("F-2291"));
        w.ePU->setText(QStringLiteral("1250"));
        emit w.ePU->editingFinished();
        w.NavigatorExecute(7);
        shot(QStringLiteral("BED"));
        w.NavigatorExecute(10);
        shot(QStringLiteral("BED-liste"));
    }
    for (bool credit : {false, true}) {
        // One arm is cast to the shared base so that both arms of the conditional have a common
        // pointer type. The unique_ptr closes the window at the end of each round.
        std::unique_ptr<TRFF> w(credit ? static_cast<TRFF *>(new TAvoirsFF) : new TretoursF);
        place(w.get());
        w->NavigatorExecute(4);
        SetEdited(w->eDENOMINATION, QStringLiteral("Grossiste"));
        w->Pages->setCurrentIndex(1);
        w->Source->QBE->Locate(QStringLiteral("BE"), 100);
        w->Source->DetailsBE->First();
        // Both lines of document 100 hold at least 2 (5 and 3), so this is a partial quantity
        // whichever line comes first.
        w->Source->TakeQuantity(2);
        shot(credit ? QStringLiteral("AF-picker") : QStringLiteral("RF-picker"));
        // The selection is confirmed while the picker page is still current. Only then does the
        // run go back to the first page to capture the document itself.
        w->ValiderSelection();
        w->Pages->setCurrentIndex(0);
        shot(credit ? QStringLiteral("AF") : QStringLiteral("RF"));
    }
    return 0;
}
