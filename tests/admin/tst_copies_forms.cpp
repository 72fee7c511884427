/*
 * Tests the two dialogs that deal with copies of a database folder: TSaveDataF packs the current
 * database into a dated .QVK archive, and TFRestoreFile unpacks such an archive into a chosen
 * directory and makes it the current folder. Both work on the globals DbServer, DbFolder and
 * DbName and on remembered registry values, so the tests set these beforehand and check them
 * afterwards, above all when an operation is refused. A FolderWorkstation is created first in each
 * test; it collects the messages shown in ws.messages and supplies the replies queued in
 * ws.answers.
 */
#include "admin/DirectoryTree.h"
#include "admin/TFRestoreFile.h"
#include "admin/TSaveDataF.h"
#include "core/datamodule/TDM_Archive.h"
#include "platform/Exceptions.h"
#include "platform/archive/ZipArchive.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QFile>
#include <QLineEdit>

namespace
{

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY here is recorded but returns from this helper only; the calling test carries
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestCopiesForms : public QObject
{
    Q_OBJECT
private slots:
    void restoreRefusesBadArchive_data();
    void restoreRefusesBadArchive();
    void restoreAsksBeforeReplacing_data();
    void restoreAsksBeforeReplacing();
    void restoreTakesFileNameProperty();
    void twoCopiesInOneSecondBothKept();
    void defaultDirectoryWithoutSD();
    void failedCopyStaysSignedIn();
    void badDirectoryRefused();
};

// The database entry is recognised by its extension in upper case: Shop.qvb is refused with the
// same message as Shop.txt, while the restore test below succeeds with Shop.QVB.
void TestCopiesForms::restoreRefusesBadArchive_data()
{
    QTest::addColumn<QString>("entry");   // entry name stored; "-" no archive at all (plain text)
    QTest::addColumn<QString>("message"); // shown by the dialog; empty: raised in French
    QTest::newRow("lower-case extension")
        << "Shop.qvb"
        << "Le type d'archive que vous tentez de récuppérer n'est pas valide.";
    QTest::newRow("not a database") << "Shop.txt"
                                    << "Le type d'archive que vous tentez de récuppérer n'est pas valide.";
    QTest::newRow("not an archive") << "-"
                                    << "";
}

void TestCopiesForms::restoreRefusesBadArchive()
{
    QFETCH(QString, entry);
    QFETCH(QString, message);
    FolderWorkstation ws;
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    const QString archive = d + "copy.QVK";
    // The other rows build a real archive with the usual password setting, so the name of its
    // entry is the only thing left to object to.
    if (entry == "-") {
        writeFile(archive, "not a zip archive at all");
    } else {
        writeFile(d + entry, "data");
        Zip::write(archive, {Zip::Input{d + entry, entry, {}}}, ArchivePasswordSetting());
    }
    QDir().mkpath(d + "target");
    // Recognisable values, so that the checks at the end can tell "left alone" from "emptied".
    DbFolder = QStringLiteral("/previous/");
    DbName = QStringLiteral("Previous");

    TFRestoreFile dlg;
    dlg.setProperty("FileName", archive);
    QVERIFY(dlg.ePath->SelectDirectory(d + "target"));
    // The button looks at whether both fields are filled, not at what the archive contains; that
    // is examined on the click.
    QVERIFY(dlg.BtnRestore->isEnabled());
    bool raised = false;
    try {
        dlg.BtnRestoreClick();
    } catch (const Exception &e) {
        raised = true;
        QVERIFY(!e.Message.isEmpty());
    }
    // The two kinds of refusal take different routes: a wrong entry is reported in exactly one
    // message, an unreadable archive by an exception.
    if (message.isEmpty())
        QVERIFY(raised);
    else
        QCOMPARE(ws.messages, QStringList({message}));
    // Nothing changed: same folder, nothing remembered, nothing written.
    QCOMPARE(DbFolder, QStringLiteral("/previous/"));
    QCOMPARE(DbName, QStringLiteral("Previous"));
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), QString());
    QVERIFY(QDir(d + "target").isEmpty());
    QCOMPARE(dlg.result(), 0);
}

// Answers 6 and 7 are the message box results for Oui and Non. The 0 is a filler, as no answer is
// queued when no question is expected.
void TestCopiesForms::restoreAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no database there: no question") << false << 0 << true;
    QTest::newRow("existing, Oui") << true << 6 << true;
    QTest::newRow("existing, Non") << true << 7 << false;
}

void TestCopiesForms::restoreAsksBeforeReplacing()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    FolderWorkstation ws;
    TestFolder source;
    QVERIFY(source.isValid());
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    // A copy of the folder "Shop": the template's database, with no company row.
    QVERIFY(QFile::copy(source.databasePath(), d + "Shop.QVB"));
    // The restored folder takes its name from the entry inside, not from the archive: the result
    // is "Shop", without the date. Leaving the entry name empty stores the file under its own
    // name.
    const QString archive = d + "Shop 2024-05-01- 14.03.09.QVK";
    Zip::write(archive, {Zip::Input{d + "Shop.QVB", {}, {}}}, ArchivePasswordSetting());
    const QByteArray original = fileBytes(d + "Shop.QVB");
    const QString target = d + "work/";
    QDir().mkpath(target);
    // A short text in place of a database, so that one comparison shows whether the file was
    // replaced.
    if (existing)
        writeFile(target + "Shop.QVB", "the operator's own folder");
    DbServer = QStringLiteral("PC1");
    DbFolder = QStringLiteral("/previous/");
    DbName = QStringLiteral("Previous");
    // The server is set both in the global and in the registry, because the end of the test checks
    // that neither changed.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("Server"), QStringLiteral("PC1"));
    if (existing)
        ws.answers << answer;

    TFRestoreFile dlg;
    dlg.setProperty("FileName", archive);
    QVERIFY(dlg.ePath->SelectDirectory(target));
    // A picture is taken only if the environment variable names a folder, and only for the row
    // without an existing database.
    if (!qEnvironmentVariableIsEmpty("VORNA_SCREENS") && !existing) {
        dlg.show();
        QTest::qWait(200);
        dlg.grab().save(qEnvironmentVariable("VORNA_SCREENS") + QStringLiteral("/copies-restore.png"));
        dlg.hide();
    }
    QString signInError;
    try {
        dlg.BtnRestoreClick();
    } catch (const Exception &e) {
        signInError = e.Message; // the restored folder has no company row: the sign-in says so
    }
    // The question comes first, and only when a database of that name is there. (The
    // sign-in then goes to the remembered server PC1, which does not answer: it says so.)
    QCOMPARE(!ws.messages.isEmpty() && ws.messages.first().contains(QStringLiteral("existe déjà")), existing);
    if (replaced) {
        // The restore opens the database once to check it, which stamps its header and
        // transaction pages: the same database, not the same bytes.
        QCOMPARE(fileBytes(target + "Shop.QVB").size(), original.size());
        // The size check above returns on a mismatch, so this index is not reached with an empty
        // array.
        QCOMPARE(fileBytes(target + "Shop.QVB").at(0), original.at(0));
        QCOMPARE(DbFolder, target);
        QCOMPARE(DbName, QStringLiteral("Shop"));
        QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), target);
        QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Dossier")), QStringLiteral("Shop"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The failed sign-in may surface as an exception or as a message. In the second case it
        // adds to the question: two messages when a database existed, one when not.
        QVERIFY(!signInError.isEmpty() || ws.messages.size() == (existing ? 2 : 1));
    } else {
        QCOMPARE(fileBytes(target + "Shop.QVB"), QByteArray("the operator's own folder"));
        QCOMPARE(DbFolder, QStringLiteral("/previous/"));
        QCOMPARE(DbName, QStringLiteral("Previous"));
        QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), QString());
        QCOMPARE(dlg.result(), 0);
    }
    // The remembered server is never touched by a restore.
    QCOMPARE(DbServer, QStringLiteral("PC1"));
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Server")), QStringLiteral("PC1"));
}

// setProperty returns true only for a property the class declares, so this fails if FileName
// becomes a mere dynamic one. Property and edit field hold the same text, and the path need not
// exist.
void TestCopiesForms::restoreTakesFileNameProperty()
{
    FolderWorkstation ws;
    TFRestoreFile dlg;
    QVERIFY(dlg.setProperty("FileName", QStringLiteral("/media/stick/Shop.QVK"))); // a declared property
    QCOMPARE(dlg.eFN->text(), QStringLiteral("/media/stick/Shop.QVK"));
    QCOMPARE(dlg.property("FileName").toString(), QStringLiteral("/media/stick/Shop.QVK"));
    dlg.eFN->clear();
    QVERIFY(!dlg.BtnRestore->isEnabled());
}

// With the clock held still, both copies get the same name. The second must move to " (2)" and
// leave the first in place.
void TestCopiesForms::twoCopiesInOneSecondBothKept()
{
    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    FolderWorkstation::addCompany(f);
    ws.useFolder(f);
    QTemporaryDir out;
    const QDateTime when(QDate(2024, 5, 1), QTime(14, 3, 9));
    // Captures by value, so the function does not depend on the local variable. It is static and
    // is reset after the loop.
    TSaveDataF::Now = [when] { return when; };
    QStringList written;
    for (int i = 0; i < 2; ++i) {
        // Signing in belongs inside the loop: a successful copy signs the user out, and the second
        // round needs an open folder again.
        ws.signIn(1);
        TSaveDataF dlg;
        dlg.eDirectory->setText(out.path()); // without a final separator
        dlg.SaveData();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!DataSetsOpen); // signed out once the copy is whole
        written << dlg.WrittenFile;
    }
    TSaveDataF::Now = nullptr;
    // The name is made of the folder name, the date and the time with dots, so 14:03:09 becomes
    // 14.03.09.
    const QString base = out.path() + "/QVK_TEST 2024-05-01- 14.03.09";
    QCOMPARE(written, QStringList({base + ".QVK", base + " (2).QVK"}));
    for (const QString &file : written) {
        QVERIFY(QFileInfo(file).size() > 0);
        // The suffix belongs to the archive file alone; the entry inside keeps the database's name
        // in both copies.
        QCOMPARE(ws.dm->ArchiveName(file), QStringLiteral("QVK_TEST.QVB"));
    }
    // The directory is remembered with a final separator although it was typed without one.
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("SD")), out.path() + "/");
}

// The registry value is read when the dialog is built, which is why a second dialog is created
// after SD has been written. The field shows native separators, hence the conversion before
// comparing.
void TestCopiesForms::defaultDirectoryWithoutSD()
{
    FolderWorkstation ws;
    TSaveDataF dlg;
    QCOMPARE(QDir::fromNativeSeparators(dlg.eDirectory->text()), TSaveDataF::DefaultCopyFolder());
    QVERIFY(TSaveDataF::DefaultCopyFolder().endsWith(QStringLiteral("/qolma/")));
    Registry::writeValue(FolderKeyPath(), QStringLiteral("SD"), QStringLiteral("/backups/"));
    TSaveDataF again;
    QCOMPARE(QDir::fromNativeSeparators(again.eDirectory->text()), QStringLiteral("/backups/"));
}

// Changing DbName after the sign-in leaves the data sets open while the path to copy leads
// nowhere. The user must then stay signed in, with no partial archive on disk and no directory
// remembered.
void TestCopiesForms::failedCopyStaysSignedIn()
{
    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    FolderWorkstation::addCompany(f);
    ws.useFolder(f);
    ws.signIn(1);
    QTemporaryDir out;
    // The folder's file is gone from under the program: the copy cannot be made.
    DbName = QStringLiteral("Gone");
    TSaveDataF dlg;
    dlg.eDirectory->setText(out.path());
    QString error;
    try {
        dlg.SaveData();
    } catch (const Exception &e) {
        error = e.Message;
    }
    // The message is a fixed sentence, a carriage return and then the cause, here a file that is
    // not found.
    QVERIFY(error.startsWith(QStringLiteral("La copie locale n'a pas pu être écrite :\r")));
    QVERIFY(error.contains(QStringLiteral("introuvable")));
    QVERIFY(DataSetsOpen);
    QCOMPARE(dlg.result(), 0);
    QVERIFY(QDir(out.path()).isEmpty());
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("SD")), QString());
}

// A path below a plain file cannot become a directory. No folder is opened in this test, so the
// directory has to be checked before the database is needed.
void TestCopiesForms::badDirectoryRefused()
{
    FolderWorkstation ws;
    QTemporaryDir out;
    writeFile(out.path() + "/file", "x");
    TSaveDataF dlg;
    dlg.eDirectory->setText(out.path() + "/file/sub");
    QString error;
    try {
        dlg.SaveData();
    } catch (const Exception &e) {
        error = e.Message;
    }
    QCOMPARE(error, QStringLiteral("Répertoire incorrect.\rImpossible de continuer"));
}

QTEST_MAIN(TestCopiesForms)
#include "tst_copies_forms.moc"
