// The payment and treasury windows over a company folder, opened as the ribbon opens them:
//   paymentwindows FOLDER.QVB [--shot DIR]
// With --shot, each window is saved as DIR/<class>.png (the document's payments panel in a
// stand-in document window).

#include "admin/AdminModule.h"
#include "core/mainwindow/Application.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/Ribbon.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "documents/payments/PaymentForms.h"
#include "purchasing/PurchasingModule.h"
#include "sales/SalesModule.h"
#include "tests/support/ProgramStart.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Connects to the given company folder without a sign-in, then either leaves the main window to
// the operator or lets a timer walk through a list of windows and save each one.
int main(int argc, char **argv)
{
    InitFileKinds();
    Application app(argc, argv);
    const QStringList args = app.arguments();
    // The path is split into folder and name: /data/SHOP.QVB gives "/data/" and "SHOP". Only the
    // last suffix is dropped, so SHOP.A.QVB gives "SHOP.A".
    const QFileInfo db(args.value(1));
    const int shotAt = args.indexOf(QStringLiteral("--shot"));
    const QString shots = shotAt > 0 ? args.value(shotAt + 1) : QString();
    // Must be set before MessagesFile, which is built from it, and must keep its trailing slash
    // because file names are appended directly.
    ExeFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    DbServer.clear();
    DbFolder = db.absolutePath() + u'/';
    DbName = db.completeBaseName();
    registerAdminModule();
    registerSalesModule();
    registerPurchasingModule();

    TMF::StartSequenceOnShow = false;
    TMF mf;
    TDM dm;
    mf.resize(1366, 740);
    mf.show();
    mf.MenuPrincipal();
    // The start sequence is switched off, so the current user is set here by hand, before the
    // connection is made.
    UserCode = 1;
    if (!dm.ConnectToDB(false))
        return 1;
    dm.Entreprise->Open();
    dm.OpenDataSets();

    // The order matters. TRGC and TRGF must be open before the payment windows that are reached
    // through their lists, and the PiecesNonReglees entry reuses the TMvtClient window opened just
    // before it. Each entry also names its image file.
    const QStringList classes = {QStringLiteral("TRGC"),
                                 QStringLiteral("TMvtClient"),
                                 QStringLiteral("TMvtClient-PiecesNonReglees"),
                                 QStringLiteral("TRGF"),
                                 QStringLiteral("TMvtFournisseur"),
                                 QStringLiteral("TFExpense"),
                                 QStringLiteral("TFoundsTransferAll"),
                                 QStringLiteral("TMoneyLent"),
                                 QStringLiteral("TCaissesF")};
    if (shots.isEmpty())
        return app.exec();
    QDir().mkpath(shots);
    int step = 0;
    QTimer timer;
    // Each tick first saves what the previous tick opened, then opens the next window, so each has
    // a full interval to load and paint. With 9 entries, ticks 0 to 8 open them and ticks 1 to 9
    // save them; tick 9 also opens the document panel, and tick 10 saves that and quits.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (step > 0 && step <= classes.size())
            mf.grab().save(shots + u'/' + classes[step - 1] + QStringLiteral(".png"));
        if (step == classes.size() + 1) {
            QWidget *panel = mf.findChild<QWidget *>(QStringLiteral("StandInDocument"));
            if (panel)
                panel->grab().save(shots + QStringLiteral("/TRGCDOCUMENT.png"));
            // Stopped before exit, so no further tick can run while the event loop winds down.
            timer.stop();
            QCoreApplication::exit(0);
            return;
        }
        if (step < classes.size()) {
            const QString c = classes[step];
            if (c == QLatin1String("TMvtClient-PiecesNonReglees")) {
                // The same payment on the documents its customer still has to pay.
                if (auto *w = qobject_cast<TPaymentWindow *>(
                        mf.FindTab(QStringLiteral("TMvtClient"))->Fenetre.data()))
                    w->ShowPage(1);
            } else if (c == QLatin1String("TMvtClient") || c == QLatin1String("TMvtFournisseur")) {
                // A stored payment with its allocations, as the list opens it.
                auto *list = qobject_cast<TPaymentList *>(mf.FindTab(c == QLatin1String("TMvtClient")
                                                                         ? QStringLiteral("TRGC")
                                                                         : QStringLiteral("TRGF"))
                                                              ->Fenetre.data());
                // The payment opened is the first one in the list, so the folder's own data
                // decides what the image shows.
                list->RG->First();
                list->OpenPayment(list->RG->FieldByName(QStringLiteral("CODE"))->AsInteger());
            } else {
                mf.OpenWindow(c);
            }
        } else {
            // The customer payments of one document, as a document's "Règlements" page shows them.
            auto *host = new QWidget(&mf, Qt::Window);
            host->setObjectName(QStringLiteral("StandInDocument"));
            host->setWindowTitle(QStringLiteral("Règlements client"));
            auto *l = new QVBoxLayout(host);
            auto *panel = qobject_cast<TPaymentDocumentList *>(
                FormRegistry::instance().create(QStringLiteral("TRGCDOCUMENT"), host));
            l->addWidget(panel);
            host->resize(1000, 260);
            host->show();
            panel->PrepareData(1001, 7001, 0, 3);
        }
        ++step;
    });
    // At 900 ms a tick, the eleven ticks take about ten seconds. The lambda refers to locals of
    // main, which stay alive because exec returns before they go out of scope.
    timer.start(900);
    return app.exec();
}
