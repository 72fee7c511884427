/*
 * Runs the new-company wizard against real database files in temporary directories and checks what
 * a creation leaves on disk, in the program's globals and in the registry. Each test builds a
 * FolderWorkstation first, and the creation tests then point ExeFolder at a private program
 * folder, sign in on a previous folder, fill in the wizard and call NextScreen. Outcomes come back
 * as the text of a caught Exception. Database results are read through separate short-lived
 * connections, so they do not depend on the program's own data sets.
 */
#include "admin/FolderChoice.h"
#include "admin/TNewEXO.h"
#include "core/contracts/FormRegistry.h"
#include "core/session/Rights.h"
#include "platform/Exceptions.h"
#include "platform/archive/ZipArchive.h"
#include "core/datamodule/TDM_Archive.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace
{

// The files that stand beside the program, in a folder of the test's own (the wizard
// writes "QVK.IP" there).
QString makeExeFolder(const QString &root, const QByteArray &script)
{
    // The trailing slash matters, because callers append file names directly to the returned path.
    const QString exe = root + QStringLiteral("/exe/");
    QDir().mkpath(exe);
    const QString bin = TestFolder::binDir();
    QFile::copy(bin + QStringLiteral("QVK.QVB"), exe + QStringLiteral("QVK.QVB"));
    QFile::copy(bin + QStringLiteral("Messages.fr"), exe + QStringLiteral("Messages.fr"));
    // Both directories are linked rather than copied, so anything written through these links
    // would land in the shared program folder.
    QFile::link(bin + QStringLiteral("LocateQueries"), exe + QStringLiteral("LocateQueries"));
    QFile::link(bin + QStringLiteral("Impressions"), exe + QStringLiteral("Impressions"));
    // An empty script still creates the file, with no blocks in it.
    QFile f(exe + QStringLiteral("Procédures.fr"));
    if (f.open(QIODevice::WriteOnly))
        f.write(script);
    return exe;
}

// Does nothing unless the environment variable names a directory, so ordinary runs write no
// images. The short wait runs the event loop, letting pending paints finish before the grab.
void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORNA_SCREENS");
    if (dir.isEmpty())
        return;
    QTest::qWait(150);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Reads one column of the first ENTREPRISE row over its own named connection. If the open or the
// query fails, or there is no row, the result is an invalid QVariant, which converts to 0 or an
// empty string and also answers true to isNull.
QVariant companyValue(const QString &databasePath, const QString &column)
{
    const QString name = QStringLiteral("check-") + column;
    QVariant v;
    {
        // The inner block destroys the query and the database handle before removeDatabase; Qt
        // warns that the connection is still in use if a handle outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(databasePath);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT %1 FROM ENTREPRISE").arg(column)) && q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// Looks the name up in Firebird's system catalogue, which stores unquoted identifiers in upper
// case, so pass the table name in capitals. A failed open or query leaves v invalid, which counts
// as 0 and returns false.
bool tableExists(const QString &databasePath, const QString &table)
{
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("tables"));
        db.setDatabaseName(databasePath);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='%1'")
                           .arg(table)) &&
                q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tables"));
    return v.toInt() == 1;
}

} // namespace

class TestNewCompany : public QObject
{
    Q_OBJECT
private slots:
    void scriptRunOnTheNewFolderVersion();
    void newDirectoryBelowTheSelectedOne();
    void existingFolderRefusedBeforeClosing();
    void failureAfterClosingRestoresPreviousFolder();
};

// The creation's own steps beside the program: the template archive made first, the script's
// numbered blocks run on the new folder's version whatever the previous folder's was, nothing
// but the new folder left in its directory. (The wizard typed to its end from the home screen,
// and the program then on the new folder: operator.tst_new_folder.)
void TestNewCompany::scriptRunOnTheNewFolderVersion()
{
    // Must come before ExeFolder is changed, because the workstation's constructor sets ExeFolder
    // and MessagesFile to the shared program folder.
    FolderWorkstation ws;
    QTemporaryDir root;
    // Numbered blocks run on the new folder's version (131), whatever the previous one was.
    ExeFolder = makeExeFolder(root.path(), "BOF: 100\r\nCREATE TABLE MARK100 (A INTEGER)\r\nEOF:\r\n"
                                           "BOF: 132\r\nCREATE TABLE MARK132 (A INTEGER)\r\nEOF:\r\n");
    // MessagesFile holds a full path built earlier, so it does not follow ExeFolder and has to be
    // set again.
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    // With no archive present at the start, finding QVK.IP later proves that the creation made it.
    QVERIFY(!QFileInfo::exists(ExeFolder + "QVK.IP"));
    TestFolder previous;
    QVERIFY(previous.isValid());
    FolderWorkstation::addCompany(previous);
    ws.useFolder(previous);
    ws.signIn(1);
    // Makes the two versions give different results: counted from 0, blocks 100 and 132 would both
    // run, while from 131 only 132 does.
    DBVersion = 0; // as if the previous folder had been an older one
    const QString work = root.path() + QStringLiteral("/work/");
    QDir().mkpath(work);

    TNewEXO wizard;
    QVERIFY(wizard.eDirectory->SelectDirectory(work));
    wizard.eDossier->setText(QStringLiteral("Café du port 2"));
    wizard.Debut->setText(QStringLiteral("15/03/2023"));
    // Goes straight to page 6, from which NextScreen starts the creation.
    wizard.Label2Click(6);
    QString refusal;
    try {
        wizard.NextScreen();
    } catch (const Exception &e) {
        refusal = e.Message; // no company form in this build: said in French, the folder made
    }
    QCOMPARE(refusal, QStringLiteral("Le dossier « Café du port 2 » a été créé et ouvert.\r") +
                          FormRegistry::notAvailableMessage(QStringLiteral("TEntrepriseF")));
    const QString db = work + QStringLiteral("Café du port 2.QVB");
    QVERIFY(QFileInfo(db).isFile());
    QVERIFY(QFileInfo(ExeFolder + "QVK.IP").isFile()); // made from the template first
    // Hidden entries are listed too, so a leftover working file would fail the comparison.
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("Café du port 2.QVB")}));
    QCOMPARE(DbFolder, work);
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), work);

    ws.dm->CloseDataSets();
    QCOMPARE(companyValue(db, "DBVERSION").toInt(), 131);
    QCOMPARE(companyValue(db, "TVA").toDouble(), 17.0);
    QCOMPARE(companyValue(db, "MAXTIMBRE").toDouble(), 2500.0);
    QCOMPARE(companyValue(db, "PREFIXE").toString(), QStringLiteral("########"));
    QVERIFY(companyValue(db, "FAX").isNull());
    QVERIFY(!tableExists(db, "MARK100"));
    QVERIFY(tableExists(db, "MARK132"));

    // The new folder opens again as any folder does.
    ws.signIn(1);
    // 2023 is the year of the start date typed above. The previous folder's row has 2026, so this
    // value also shows which folder is open.
    QCOMPARE(ws.dm->Entreprise->FieldByName("FIN")->AsInteger(), 2023);
}

// A new directory below the one selected becomes the selection. (The wizard's pages and keys, from
// the home screen through the main window: operator.tst_admin_windows.)
void TestNewCompany::newDirectoryBelowTheSelectedOne()
{
    FolderWorkstation ws;
    QTemporaryDir root;
    TNewEXO wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QCOMPARE(wizard.PageIndex(), 0);
    QVERIFY(!wizard.qoPrior->isEnabled());
    QVERIFY(wizard.eDirectory->SelectDirectory(root.path()));
    QVERIFY(wizard.NewPath->isEnabled());
    {
        // Scoped to this one click, so the prepared answer cannot serve a later dialog.
        DialogAnswerer answerer;
        answerer.ExpectText(QStringLiteral("Veuillez introduire le nom du répertoire à créer"),
                            QStringLiteral("Nouveau"));
        wizard.NewPathClick();
    }
    QVERIFY(QFileInfo(root.path() + "/Nouveau").isDir());
    // The selection is reported with a trailing slash, although the path given to SelectDirectory
    // had none.
    QCOMPARE(wizard.eDirectory->SelectedDirectory(), root.path() + "/Nouveau/");

    screenshot(&wizard, QStringLiteral("wizard-empty"));
}

void TestNewCompany::existingFolderRefusedBeforeClosing()
{
    FolderWorkstation ws;
    QTemporaryDir root;
    ExeFolder = makeExeFolder(root.path(), QByteArray());
    TestFolder previous;
    QVERIFY(previous.isValid());
    FolderWorkstation::addCompany(previous);
    ws.useFolder(previous);
    ws.signIn(1);
    const QString work = root.path() + QStringLiteral("/work/");
    QDir().mkpath(work);
    // Plain text instead of a database: the refusal has to come from the name being taken, and the
    // text read back at the end shows the file was not overwritten.
    QFile existing(work + QStringLiteral("Shop.QVB"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the operator's folder");
    existing.close();

    TNewEXO wizard;
    QVERIFY(wizard.eDirectory->SelectDirectory(work));
    wizard.eDossier->setText(QStringLiteral("Shop"));
    wizard.Debut->setText(QStringLiteral("01/01/2024"));
    wizard.Label2Click(6);
    QString error;
    try {
        wizard.NextScreen();
    } catch (const Exception &e) {
        error = e.Message;
    }
    QCOMPARE(error, QStringLiteral("Le dossier que vous tentez de créer existe déjà"));
    QVERIFY(DataSetsOpen); // nothing was closed
    QCOMPARE(DbName, QStringLiteral("QVK_TEST"));
    // The refusal leaves the button disabled until a field changes.
    QVERIFY(!wizard.Suivant->isEnabled());
    wizard.eDossier->setText(QStringLiteral("Shop2")); // a change enables "Terminer" again
    QVERIFY(wizard.Suivant->isEnabled());
    QFile check(work + QStringLiteral("Shop.QVB"));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("the operator's folder"));
}

void TestNewCompany::failureAfterClosingRestoresPreviousFolder()
{
    FolderWorkstation ws;
    QTemporaryDir root;
    ExeFolder = makeExeFolder(root.path(), QByteArray());
    // A template archive whose database cannot be opened.
    const QString bad = root.path() + QStringLiteral("/QVK.QVB");
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }
    // Put in place before the wizard runs, so the creation finds this archive instead of making
    // one from the valid QVK.QVB beside it.
    Zip::write(ExeFolder + QStringLiteral("QVK.IP"), {Zip::Input{bad, {}, {}}}, ArchivePasswordSetting());
    TestFolder previous;
    QVERIFY(previous.isValid());
    FolderWorkstation::addCompany(previous);
    ws.useFolder(previous);
    // useFolder sets just the globals; the registry check at the end needs the previous folder
    // recorded there as well.
    SetCurrentFolder({QString(), previous.folder(), QStringLiteral("QVK_TEST")}, true);
    ws.signIn(1);
    const QString work = root.path() + QStringLiteral("/work/");
    QDir().mkpath(work);

    TNewEXO wizard;
    QVERIFY(wizard.eDirectory->SelectDirectory(work));
    wizard.eDossier->setText(QStringLiteral("Shop"));
    wizard.Debut->setText(QStringLiteral("01/01/2024"));
    wizard.Label2Click(6);
    QString error;
    try {
        wizard.NextScreen();
    } catch (const Exception &e) {
        error = e.Message;
    }
    // The template is refused before anything connects to it: a file that is not a company
    // database never becomes a folder.
    QCOMPARE(ws.messages.size(), 0);
    QVERIFY2(error.startsWith(QStringLiteral("La copie ne contient pas un dossier de ce programme")),
             qPrintable(error));
    // The error joins the cause and the notice about the closed folder with a carriage return, so
    // its two ends are checked separately.
    QVERIFY2(
        error.endsWith(QStringLiteral("\rLe dossier « QVK_TEST » a été fermé : rouvrez-le depuis l'écran "
                                      "d'accueil.")),
        qPrintable(error));
    // By now the previous folder has been closed: nobody is signed in, yet the globals and the
    // registry name it again, ready to be reopened.
    QVERIFY(!DataSetsOpen);
    QCOMPARE(UserCode, 0);
    QCOMPARE(DbFolder, previous.folder());
    QCOMPARE(DbName, QStringLiteral("QVK_TEST"));
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Dossier")), QStringLiteral("QVK_TEST"));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("Shop.QVB")));
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The wizard stays on its last page after the failure.
    QCOMPARE(wizard.PageIndex(), 6);
    QVERIFY(!wizard.Suivant->isEnabled());
}

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestNewCompany)
#include "tst_newcompany.moc"
