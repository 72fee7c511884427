// The stock document windows over a copy of the template folder with a few products:
// "stockdocuments --shots DIR" shows the issue note, the write-off report and the transfer
// out, each with two lines, and saves BS.png, PV.png, CF.png of the screen (run it under
// xvfb-run; the pictures are taken with ImageMagick's "import").
#include "components/qoDataSet.h"
#include "core/FormRegistry.h"
#include "core/TDM_Keys.h"
#include "stock/StockModule.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"
#include "stock/documents/StockLineEntry.h"
#include "tests/manual/ManualRun.h"
#include "tests/stock/StockFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace
{
void settle(int ms = 500)
{
    settleFor(ms);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = shotsFolder(app.arguments());
    StockFixture f(
        1, {QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, STOCK) VALUES (30, 'SUC', "
                           "'Sucre en poudre 1 kg', 1, 2, 40)"),
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, STOCK) VALUES (31, 'FAR', "
                           "'Farine T55 sac 25 kg', 1, 18, 12)"),
            QStringLiteral("INSERT INTO DESTINATION (CODE, LIBELLE) VALUES (5, 'Cuisine centrale')"),
            QStringLiteral("INSERT INTO TCASSE (CODE, LIBELLE) VALUES (3, 'Casse')")});
    registerStockModule();
    for (const char *name : {"TBonDeSortie", "TPV_F", "TBonDeCessionF"}) {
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
            w->Entry->GoToNewLine();
            StockLineEntry e;
            e.Produit = produit;
            e.Quantity = qte;
            e.Destination = w->Data->Kind().NoAssignment;
            w->Data->EnterLine(e);
        }
        w->Entry->GoToNewLine();
        settle();
        if (!dir.isEmpty())
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               QDir(dir).filePath(w->Data->Kind().Header + QStringLiteral(".png"))});
        w->NavigatorExecute(10);
        settle();
        if (!dir.isEmpty())
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               QDir(dir).filePath(w->Data->Kind().Header + QStringLiteral("-liste.png"))});
    }
    return 0;
}
