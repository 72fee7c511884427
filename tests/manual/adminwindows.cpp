// The administrator's windows on a small folder, for looking at them: "adminwindows --shots DIR"
// saves users.png, reports.png, repair-running.png, repair-failed.png and import.png of the
// screen (run it under xvfb-run; the pictures are taken with ImageMagick's "import").
#include "admin/import/TiForm.h"
#include "admin/repair/RepairRun.h"
#include "admin/repair/TCorrectFrm.h"
#include "admin/reports/TPrintForm.h"
#include "admin/users/TUsersF.h"
#include "admin/users/UsersData.h"
#include "components/qoDataSet.h"
#include "platform/Exceptions.h"
#include "tests/admin/tst_folders_fixture.h"
#include "tests/manual/ManualRun.h"
#include "tests/support/ProgramStart.h"

#include <QProcess>

namespace
{
// Waits 500 ms instead of the default 400 before the picture. With an empty dir the wait still
// happens, so without "--shots" each window stays up for that time and nothing is saved.
void shoot(const QString &dir, const QString &name)
{
    shootScreen(dir, name, 500);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = shotsFolder(app.arguments());
    TestFolder f;
    // Code 2 is the row the users window is moved to below, so it has to be in the folder by then.
    f.exec(
        QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, CAISSE, MP, TEL, V1, IMPRESSIONS) "
                       "VALUES (2, 'BRUNO', 0, 1, 1, '0550 12 34 56', 8192, '12-05;0101')"));
    f.exec(QStringLiteral("INSERT INTO REGIONS (CODE, REGION) VALUES (5, 'Nord')"));
    FolderWorkstation ws;
    ws.openCompany(f, 1);
    {
        TUsersF users;
        users.resize(1100, 700);
        users.show();
        settleFor(300);
        users.Data->Users->Locate(QStringLiteral("CODE"), 2);
        users.Pages->setCurrentIndex(7);
        shoot(dir, QStringLiteral("users-reports"));
        users.Pages->setCurrentIndex(1);
        shoot(dir, QStringLiteral("users"));
    }
    {
        TClientDataSet *imp = DM->Imprimante;
        // Append needs an open data set, so it is created here only if nothing has opened it yet.
        if (!imp->Active())
            imp->CreateDataSet();
        imp->Append();
        // Declared before the form, so it is destroyed after it: the report files exist as long as
        // the form does.
        QTemporaryDir catalogue;
        const QString xfr = catalogue.filePath(QStringLiteral("05-Etat des ventes.xfr"));
        QDir().mkpath(catalogue.filePath(QStringLiteral("05-Etat des ventes")));
        QFile x(xfr);
        if (x.open(QIODevice::WriteOnly))
            x.write("0;1;2;\nDEBUT\nFIN\nCLIENT\nPRODUIT\nLOT\nVENTES\n");
        x.close();
        for (const char *t : {"Liste", "Par client"})
            QFile::copy(TestFolder::binDir() + QStringLiteral("Reports/Liste.fr3"),
                        catalogue.filePath(QStringLiteral("05-Etat des ventes/") + QString::fromUtf8(t) +
                                           QStringLiteral(".fr3")));
        imp->FieldByName(QStringLiteral("File"))->setAsString(xfr);
        imp->FieldByName(QStringLiteral("TAG"))->setAsString(QStringLiteral("1111"));
        imp->Post();
        TPrintForm reports;
        reports.resize(1100, 700);
        reports.show();
        reports.ShowData();
        shoot(dir, QStringLiteral("reports"));
    }
    {
        TiForm import;
        import.show();
        shoot(dir, QStringLiteral("import"));
    }
    // The data sets are closed before the connections they were opened on.
    ws.dm->CloseDataSets();
    f.closeConnections();
    QTemporaryDir work;
    // Two passes over the same folder file: "transfert" is pictured while it runs, "options" is
    // made to fail and pictured afterwards.
    for (const QString &phase : {QStringLiteral("transfert"), QStringLiteral("options")}) {
        TCorrectFrm repair;
        repair.Timer1->stop();
        repair.Run->FolderFile = f.databasePath();
        repair.Run->WorkRoot = work.path() + QLatin1Char('/');
        const bool fail = phase == QLatin1String("options");
        // The hook outlives the form and holds references to this pass's locals, such as fail. The
        // next pass replaces it, and it must not be called in between.
        TRepairRun::PhaseHook = [&](const QString &p) {
            if (p != phase)
                return;
            if (fail)
                throw Exception(QStringLiteral("Disque plein"));
            // Taken inside the hook, so the repair stays at this phase while the event loop paints
            // the window.
            shoot(dir, QStringLiteral("repair-running"));
        };
        repair.show();
        settleFor(200);
        repair.HeaderClick();
        if (fail)
            shoot(dir, QStringLiteral("repair-failed"));
    }
    // The last hook refers to locals that ended with the loop, so it is cleared before anything
    // can call it.
    TRepairRun::PhaseHook = nullptr;
    return 0;
}
