// The purchase windows over a copy of the template folder with a few products:
// "purchasedocuments --shots DIR" (under xvfb-run) saves an order with its lines and its
// list, an invoice with its lines, its "Commandes" page and its "Lots" tab, and a receipt's
// sale prices, kit page and kit line, and the receipt list with its printed marks. The
// pictures are taken with ImageMagick's "import".
#include "components/qoDataSet.h"
#include "core/session/OptionNames.h"
#include "core/datamodule/TDM_Keys.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/KITBE.h"
#include "tests/manual/ManualRun.h"
#include "tests/purchasing/documents/BEFixture.h"
#include "tests/support/ProgramStart.h"

#include <QStackedWidget>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

namespace
{
QString g_dir;
void shot(const QString &name)
{
    settleFor(600);
    if (!g_dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QDir(g_dir).filePath(name + QStringLiteral(".png"))});
}
void place(QWidget *w)
{
    w->resize(1320, 720);
    w->move(10, 10);
    w->show();
    settleFor(300);
}
void supplier(QComboBox *c)
{
    const int i = c->findText(QStringLiteral("Grossiste Nord"));
    c->setCurrentIndex(i);
    emit c->activated(i);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_dir = shotsFolder(app.arguments());
    BEFixture fx;
    if (!fx.folder.isValid())
        return 1;
    fx.signInDirectly(1);
    fx.product(13, QStringLiteral("THE"), QStringLiteral("Thé vert en vrac 1 kg"));
    fx.product(20, QStringLiteral("KIT"), QStringLiteral("Coffret dégustation"), 4);
    fx.folder.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 'Grossistes', 2)"));

    // an order of three lines, and the list
    {
        TBCFF w;
        place(&w);
        w.NavigatorExecute(4);
        supplier(w.Fournisseur);
        for (const auto &[p, q, price] :
             {std::tuple{10, 12.0, 3.5}, std::tuple{13, 5.0, 8.2}, std::tuple{11, 20.0, 1.1}}) {
            w.Data->DBCF->Last();
            w.Data->Produits->Locate(QStringLiteral("CODE"), p);
            TBCFLineEntry e;
            e.Qte = q;
            e.Prix = price;
            w.Data->ConfirmBC(e);
        }
        w.ScrollBC();
        w.FocusNewLine();
        shot(QStringLiteral("BCF"));
        w.NavigatorExecute(10);
        shot(QStringLiteral("BCF-liste"));
    }
    // an invoice taking part of the order
    {
        TFactureAchatF w;
        place(&w);
        w.NavigatorExecute(4);
        supplier(w.TiersCode);
        w.Data->Produits->Locate(QStringLiteral("CODE"), 10);
        TBELineEntry e;
        e.Qte = 6;
        e.Prix = 3.4;
        e.TVA = 19;
        w.Data->ConfirmQX(e, 4);
        w.ScrollBR();
        w.FocusNewLine();
        shot(QStringLiteral("FA"));
        w.xpDetails->setCurrentWidget(w.tbCommandes);
        shot(QStringLiteral("FA-commandes"));
        w.xpDetails->setCurrentIndex(0);
        OptTypeGest[Gest::LotOnPurchaseInvoice] = true;
        w.PageDesBE->setTabEnabled(1, true);
        w.Lots->OpenLots(11, 0);
        w.PageDesBE->setCurrentWidget(w.Lots);
        shot(QStringLiteral("FA-lots"));
    }
    // a receipt: its sale prices and a kit line broken down
    {
        fx.folder.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM) VALUES (20, 1)"));
        fx.folder.exec(
            QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (20, 1, 1, 10, 1)"));
        fx.folder.exec(
            QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (20, 1, 2, 13, 2)"));
        TBE w;
        place(&w);
        w.NavigatorExecute(4);
        supplier(w.TiersCode);
        for (const auto &[p, q, price] : {std::tuple{10, 4.0, 3.0}, std::tuple{20, 2.0, 30.0}}) {
            w.Data->DetailsBE->Last();
            w.Data->Produits->Locate(QStringLiteral("CODE"), p);
            TBELineEntry e;
            e.Qte = q;
            e.Prix = price;
            e.TVA = 19;
            w.Data->ConfirmQX(e, 0);
        }
        w.TheCode = -1;
        w.ScrollBR();
        w.xpDetails->setCurrentWidget(w.tbPrix);
        shot(QStringLiteral("BE-prix"));
        w.xpDetails->setCurrentIndex(0);
        w.Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), 20);
        w.ShowKit();
        shot(QStringLiteral("BE-kit"));
        // back on the lines: the kit line's own buttons
        w.Kit->Revenir->click();
        shot(QStringLiteral("BE-ligne-kit"));
        // the list: the receipt printed, another one not yet
        fx.folder.exec(QStringLiteral("UPDATE BE SET PRINTED=1"));
        fx.savedDocument(900, 2, 0);
        w.PrepareData();
        w.Pages->setCurrentIndex(0);
        shot(QStringLiteral("BE-liste"));
    }
    return 0;
}
