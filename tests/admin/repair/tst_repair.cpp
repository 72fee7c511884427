/*
 * Builds an old Firebird folder in a temporary directory, runs the repair on it and checks what is
 * left on disk and on the server, whether the run ends or fails. OldFolder sets the scene in its
 * constructor and points its TRepairRun at it; a test then adjusts the paths, installs a hook and
 * starts the run, directly with Execute or through TCorrectFrm. The static PhaseHook receives the
 * name of a phase as the run reaches it, so tests use it to record the order or to throw at a
 * chosen point. That hook and globals such as DbServer, Operations and UserCode outlive a single
 * test, so they are set before use.
 */
#include "admin/repair/RepairRun.h"
#include "core/datamodule/Routines.h"
#include "admin/repair/TCorrectFrm.h"
#include "core/datamodule/FolderCheck.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/Traitement.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestFolder.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

namespace
{

// SHA-256 of the whole content, read into memory at once. An empty file still hashes to 32 bytes,
// so an empty result means that the file could not be opened.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An old folder (version 38) beside a program folder whose template has one more computed
// column, and a work folder of its own.
struct OldFolder {
    // Members are destroyed in reverse order, so run and f go before dir, whose destructor removes
    // the temporary directory with the program and work folders in it.
    QTemporaryDir dir;
    TestFolder f;
    QString program;
    TRepairRun run;

    OldFolder()
    {
        Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        // DbServer is global and reachThroughServer sets it, so it is emptied here to start each
        // local scene without a server.
        DbServer.clear();
        // The trailing slash is needed because file names are appended to this path as they are.
        program = dir.filePath(QStringLiteral("prog")) + QLatin1Char('/');
        QDir().mkpath(program);
        // The source holds these names in UTF-8 and two of them have accents, hence fromUtf8 on
        // both sides of the copy; Latin-1 decoding would look for files that do not exist.
        for (const char *name : {"Màj.fr", "VX.fr", "Supp.fr", "70.fr", "Files.fr", "Procédures.fr"})
            QFile::copy(TestFolder::binDir() + QString::fromUtf8(name), program + QString::fromUtf8(name));
        QFile::copy(TestFolder::templatePath(), program + QStringLiteral("QVK.QVB"));
        // QFile::copy carries the permissions over, so a read-only template would give a read-only
        // copy and the ALTER TABLE below would fail. Write access is added to those already there.
        QFile::setPermissions(program + QStringLiteral("QVK.QVB"),
                              QFile::permissions(program + QStringLiteral("QVK.QVB")) |
                                  QFileDevice::WriteOwner);
        {
            // The inner block makes the query and the connection object go out of scope before
            // removeDatabase; Qt warns that a connection is still in use when one of them is alive
            // at that point.
            QSqlDatabase t = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("tpl"));
            t.setDatabaseName(program + QStringLiteral("QVK.QVB"));
            t.setUserName(QStringLiteral("SYSDBA"));
            t.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
            QVERIFY(t.open());
            QSqlQuery q(t);
            QVERIFY2(q.exec(QStringLiteral("ALTER TABLE REGIONS ADD XC INTEGER COMPUTED BY (CODE * 2)")),
                     qPrintable(q.lastError().text()));
            t.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tpl"));

        // Version 38: options 3, 8, 13 and 14 set, numbered third parties.
        const int typegest = (1 << 3) | (1 << 8) | (1 << 13) | (1 << 14);
        // The four bits add up to 8 + 256 + 8192 + 16384 = 24840, the TYPEGEST stored here. The
        // upgrade has to turn these options into something else and clear the bits.
        f.exec(QStringLiteral("INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, TYPEGEST, NCLIENT) "
                              "VALUES (0, 38, '2020-01-01', 2026, 0, %1, 0)")
                   .arg(typegest));
        // NAUTO where the program now has NL.
        f.exec(QStringLiteral("ALTER TABLE CONTACTS DROP CONSTRAINT PK_CONTACTS"));
        // The primary key goes first because Firebird does not rename a column that belongs to a
        // constraint.
        f.exec(QStringLiteral("ALTER TABLE CONTACTS ALTER COLUMN NL TO NAUTO"));
        f.exec(QStringLiteral("INSERT INTO CONTACTS (TIERS, NAUTO, CONTACT) VALUES (9, 3, 'Ali')"));
        // A plain column where the program computes one, and a blank label.
        f.exec(QStringLiteral("ALTER TABLE REGIONS ADD XC INTEGER"));
        // The stored 77 cannot be carried over, since the new XC is computed: for CODE 5 it must
        // read 5 * 2 = 10.
        f.exec(QStringLiteral("INSERT INTO REGIONS (CODE, REGION, XC) VALUES (5, 'Nord', 77)"));
        f.exec(QStringLiteral("INSERT INTO REGIONS (CODE, REGION) VALUES (6, '   ')"));
        // A second user under the administrator's key: refused, with its password.
        f.exec(QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, CAISSE, MP, TLIVRAISONS) "
                              "VALUES (2, 'BRUNO', 0, 1, 1, 0)"));
        // Without its primary key the old table accepts a second row with CODE 1. The new database
        // has the key, so that row cannot be copied and must turn up in the transfer log.
        f.exec(QStringLiteral("ALTER TABLE COMMERCIAUX DROP CONSTRAINT PK_COMMERCIAUX"));
        f.exec(QStringLiteral(
            "INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, MOTDEPASSE) VALUES (1, 'DOUBLE', 'SECRETHASH')"));
        // Stock: movements of product 50 that leave 7, a stale total of 999.
        f.exec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, STOCK) VALUES (50, 'P50', 'Café', 0, 999)"));
        f.exec(QStringLiteral("INSERT INTO INPUTOUTPUT (PRODUIT, LOT, OPDATE, ENTREES, SORTIES, VALENTREES) "
                              "VALUES (50, 0, '2024-01-02', 10, 3, 100)"));
        // Set again after the movement, whatever that insert did to the total. The movement gives
        // 10 - 3 = 7, so a final stock of 7 can only come from a new calculation and not from
        // copying 999.
        f.exec(QStringLiteral("UPDATE PRODUITS SET STOCK=999 WHERE CODE=50"));
        // Goods reserved and a last purchase price the older database did not keep from their lines.
        f.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (51, 'P51', 'Thé', 1)"));
        f.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION) "
                              "VALUES (300, 1, 2147483647, '2024-02-01', 1)"));
        f.exec(QStringLiteral(
            "INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (300, 1, 51, 3, 2)"));
        f.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, OPDATE) VALUES (400, 1, 0, '2024-02-02')"));
        f.exec(QStringLiteral(
            "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (400, 1, 51, 10, 4)"));
        // Both values are made wrong after the lines are in. The order line reserves 3 and the
        // purchase line costs 4, so copying the old row would leave 0 and 9 where the tests expect
        // 3 and 4.
        f.exec(QStringLiteral("UPDATE PRODUITS SET RESERVATION=0, PRIX_REF=9 WHERE CODE=51"));
        // More rows than one batch of the copy.
        f.exec(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2500) DO BEGIN "
            "INSERT INTO REGIONS (CODE, REGION) VALUES (1000 + :I, 'R' || :I); I = I + 1; END END"));
        // The scene's own connections are closed before a test takes the digest of the file or the
        // run opens it.
        f.closeConnections();

        run.FolderFile = f.databasePath();
        run.ProgramFolder = program;
        run.WorkRoot = dir.filePath(QStringLiteral("qolma")) + QLatin1Char('/');
    }

    QVariant value(const QString &sql) { return f.value(sql); }

    // The folder as a workstation of another computer sees it: through the server only.
    void reachThroughServer()
    {
        // With FolderFile emptied, the run has to find the folder from these globals: the server,
        // the folder, the base name and the extension that completes it. f still knows the path,
        // so serverValue can reach the same database.
        DbServer = serverHost();
        DbFolder = f.folder();
        DbName = QFileInfo(f.databasePath()).completeBaseName();
        DotDbExt = QStringLiteral(".QVB");
        run.FolderFile.clear();
    }
    // Opens its own connection for one query and closes it again, so no connection of the test
    // stays attached while a run works on the database. A refused connection, a failed query or an
    // empty result all give an invalid QVariant, which reads as 0 or an empty string.
    QVariant serverValue(const QString &sql)
    {
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("look"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(serverPort());
            db.setDatabaseName(f.databasePath());
            db.setUserName(QStringLiteral("SYSDBA"));
            db.setPassword(QStringLiteral("quillbrix"));
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return v;
    }
    // What a failed run must leave: the old structure and every row.
    QString state()
    {
        // Five values joined by bars, beginning with 38 for the untouched folder. NAUTO is asked
        // for under its old name on purpose: once the column is called NL the query fails, its
        // part is empty and the comparison shows the change.
        return QStringList{
            serverValue(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")).toString(),
            serverValue(QStringLiteral("SELECT COUNT(*) FROM REGIONS")).toString(),
            serverValue(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=50")).toString(),
            serverValue(QStringLiteral("SELECT NAUTO FROM CONTACTS WHERE TIERS=9")).toString(),
            serverValue(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0"))
                .toString()}
            .join(QLatin1Char('|'));
    }
    QString log(const QString &name)
    {
        // A log that does not exist reads as an empty string, so a check that it contains
        // something fails as it should.
        QFile l(run.LogsFolder() + name);
        return l.open(QIODevice::ReadOnly) ? QString::fromUtf8(l.readAll()) : QString();
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class TestRepair : public QObject
{
    Q_OBJECT
private slots:
    // Called after each test and each data row, also when it failed. Hooks capture local variables
    // by reference, so one left in place would write to variables that no longer exist.
    void cleanup() { TRepairRun::PhaseHook = nullptr; }
    void upgradesAnOldFolder();
    void damagedFolderKeptAndRepaired_data();
    void damagedFolderKeptAndRepaired();
    void failureLeavesTheFolderAsItWas_data();
    void failureLeavesTheFolderAsItWas();
    void transferFieldName();
    void upgradesAFolderOfAnotherComputer();
    void failureOnAnotherComputer_data();
    void failureOnAnotherComputer();
    void formTellsTheFailureAndCloses();
    void formTellsTheResult();
    void formRefusesOtherUsers();
};

void TestRepair::upgradesAnOldFolder()
{
    OldFolder o;
    QStringList phases;
    // What the form and the progress form say as the copy, the saving of the new database and
    // its installation begin.
    QLabel label;
    TOperations progress;
    // Operations is given this local form for the length of the run and goes back to null once
    // Execute returns, before the form goes out of scope.
    Operations = &progress;
    o.run.Label = &label;
    QStringList captions;
    // The texts are read inside the hook because later phases replace them, so the run must have
    // set both before it announces the phase. The progress text is HTML; it is turned into plain
    // text and its line breaks into single spaces to compare it on one line.
    TRepairRun::PhaseHook = [&](const QString &p) {
        phases << p;
        if (p == QLatin1String("copie") || p == QLatin1String("remplacement") ||
            p == QLatin1String("installation"))
            captions
                << label.text() + QStringLiteral(" | ") +
                       QTextDocumentFragment::fromHtml(progress.Texte->text()).toPlainText().simplified();
    };
    // Taken before the run, because afterwards this path holds the new database.
    const QByteArray old = digest(o.run.FolderFile);
    o.run.Execute();
    Operations = nullptr;
    // The folder's file as it stood stays beside the new one.
    QVERIFY(o.run.KeptFile().startsWith(QFileInfo(o.run.FolderFile).absolutePath() +
                                        QStringLiteral("/QVK_TEST-avant-reparation-")));
    QCOMPARE(digest(o.run.KeptFile()), old);
    // The lists must match exactly, so a phase added, renamed or moved in the run has to be
    // changed here, in the server test and in the rows of the failure test.
    QCOMPARE(phases, (QStringList{"copie", "suppression", "conversion", "transfert", "options", "stock",
                                  "remplacement", "installation"}));
    QCOMPARE(captions,
             (QStringList{
                 "Extraction de la base originale | Extraction de la base originale Extraction en cours ...",
                 "Phase de transtion : Phase A | Sauvegarde du nouveau dossier Sauvegarde en cours ...",
                 "Phase de transtion : Phase B | Installtion du nouveau dossier Remplacement de l'ancien "
                 "dossier en cours ..."}));
    QVERIFY(!progress.isVisible());
    QCOMPARE(o.value(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")).toInt(), 131);
    const int typegest = o.value(QStringLiteral("SELECT TYPEGEST FROM ENTREPRISE")).toInt();
    // Only the four bits set in the old folder are looked at; the others may hold anything.
    QCOMPARE(typegest & ((1 << 3) | (1 << 8) | (1 << 13) | (1 << 14)), 0);
    // Option 14 of a version below 39: every user always ticks the retail sale.
    QCOMPARE(o.value(QStringLiteral("SELECT COUNT(*) FROM COMMERCIAUX WHERE TLIVRAISONS<>1")).toInt(), 0);
    // User 2 went in with TLIVRAISONS 0, so the count above reaches zero only if the old option
    // was applied to that row as well. The name shows that the row itself was copied.
    QCOMPARE(o.value(QStringLiteral("SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=2")).toString(),
             QStringLiteral("BRUNO"));
    // NAUTO filled NL; a computed column keeps its rule; a blank label became null.
    QCOMPARE(o.value(QStringLiteral("SELECT NL FROM CONTACTS WHERE TIERS=9")).toInt(), 3);
    QCOMPARE(o.value(QStringLiteral("SELECT XC FROM REGIONS WHERE CODE=5")).toInt(), 10);
    QVERIFY(o.value(QStringLiteral("SELECT REGION FROM REGIONS WHERE CODE=6")).isNull());
    QCOMPARE(o.value(QStringLiteral("SELECT COUNT(*) FROM REGIONS WHERE CODE BETWEEN 1000 AND 3499")).toInt(),
             2500);
    // The stock is worked out again from the movements, which were copied once.
    QCOMPARE(o.value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=50")).toDouble(), 7.0);
    QCOMPARE(o.value(QStringLiteral("SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT=50")).toInt(), 1);
    // ... and so are the goods reserved and the last purchase price, from the lines.
    QCOMPARE(o.value(QStringLiteral("SELECT RESERVATION FROM PRODUITS WHERE CODE=51")).toDouble(), 3.0);
    QCOMPARE(o.value(QStringLiteral("SELECT PRIX_REF FROM PRODUITS WHERE CODE=51")).toDouble(), 4.0);
    // The new database's rules are back: triggers and indexes active, constraints present,
    // numbered codes.
    QCOMPARE(o.value(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0 "
                                    "AND RDB$TRIGGER_INACTIVE=1"))
                 .toInt(),
             0);
    QCOMPARE(o.value(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0)=0 "
                                    "AND RDB$INDEX_INACTIVE=1"))
                 .toInt(),
             0);
    // Firebird keeps the source of an expression index in this column, so the count is 1 only if
    // U_CLIENTS came back as an index on an expression and not on plain columns.
    QCOMPARE(o.value(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='U_CLIENTS' "
                                    "AND RDB$EXPRESSION_SOURCE IS NOT NULL"))
                 .toInt(),
             1);
    // The refused row is logged without its password.
    const QString transfer = o.log(QStringLiteral("Transfert.txt"));
    QVERIFY(transfer.contains(QStringLiteral("'DOUBLE'")));
    QVERIFY(transfer.contains(QStringLiteral("'***'")));
    // This alone would also hold for a missing log, which reads as empty; the two checks above
    // rule that out.
    QVERIFY(!transfer.contains(QStringLiteral("SECRETHASH")));
    QVERIFY(QFileInfo::exists(o.run.LogsFolder() + QStringLiteral("Completed.txt")));
    QVERIFY(!QFileInfo::exists(o.run.FolderFile + QStringLiteral(".nouveau")));
}

void TestRepair::damagedFolderKeptAndRepaired_data()
{
    QTest::addColumn<QString>("damage");
    // The row name is also the value handed to TestFolder::damage, so both change together.
    for (const char *d : {"garbage", "zeros", "cut inside", "cut at boundary"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

// A folder whose file is damaged or cut short: the repair keeps the file as it was beside the
// folder, and either puts a new database in its place with whatever could be read (the tables
// that lost pages said in the log) or stops in French with the file untouched.
void TestRepair::damagedFolderKeptAndRepaired()
{
    QFETCH(QString, damage);
    OldFolder o;
    // Stops the test if the damage could not be done, as it would otherwise pass on an intact
    // file.
    QVERIFY(TestFolder::damage(o.run.FolderFile, damage));
    const QByteArray damaged = digest(o.run.FolderFile);
    try {
        o.run.Execute();
    } catch (const Exception &e) {
        QVERIFY2(e.Message.startsWith(QStringLiteral("La mise à jour du dossier a échoué")),
                 qPrintable(e.Message));
        QCOMPARE(digest(o.run.FolderFile), damaged);
        // An empty KeptFile tells that nothing was replaced, so there is no old file set aside to
        // report.
        QVERIFY(o.run.KeptFile().isEmpty());
        // The checks below apply only to a run that reached its end.
        return;
    }
    QCOMPARE(digest(o.run.KeptFile()), damaged);
    QCOMPARE(o.value(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")).toInt(), 131);
    QCOMPARE(CheckFolderFile(o.run.FolderFile).What, TFolderFileState::Sound);
}

void TestRepair::failureLeavesTheFolderAsItWas_data()
{
    QTest::addColumn<QString>("phase");
    for (const char *p : {"copie", "suppression", "conversion", "transfert", "options", "stock",
                          "remplacement", "installation"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestRepair::failureLeavesTheFolderAsItWas()
{
    QFETCH(QString, phase);
    OldFolder o;
    const QByteArray before = digest(o.run.FolderFile);
    // The exception leaves from inside the run, as a failure at the start of that phase would. The
    // phase is captured by value, so the hook does not depend on the local variable.
    TRepairRun::PhaseHook = [phase](const QString &p) {
        if (p == phase)
            throw Exception(QStringLiteral("Disque plein"));
    };
    try {
        o.run.Execute();
        QFAIL("the run did not stop");
    } catch (const Exception &e) {
        QVERIFY(e.Message.startsWith(QStringLiteral("La mise à jour du dossier a échoué")));
        QVERIFY(e.Message.contains(QStringLiteral("Disque plein")));
    }
    // Equal bytes are asked for and not just the old version number: in the last two rows the new
    // database has already been filled, and the folder's file must still be the same.
    QCOMPARE(digest(o.run.FolderFile), before);
    QCOMPARE(o.value(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")).toInt(), 38);
    QVERIFY(QDir(o.run.TempFolder()).entryList(QDir::Files).isEmpty());
}

void TestRepair::transferFieldName()
{
    // The lookup ignores case and answers in upper case; NAUTO becomes NL and a name without a
    // replacement, such as CODE, is only raised to capitals.
    QCOMPARE(TRepairRun::TransferFieldName(QStringLiteral("nAuTo")), QStringLiteral("NL"));
    QCOMPARE(TRepairRun::TransferFieldName(QStringLiteral("code")), QStringLiteral("CODE"));
    // Masking goes by column name and not by type: P2 holds the number 5 and still comes out as
    // the quoted '***', while the 1 of CODE stays bare and the null QVariant of TEL is written as
    // NULL.
    QCOMPARE(TRepairRun::RefusedRowLine(QStringLiteral("COMMERCIAUX"), {"CODE", "MOTDEPASSE", "P2", "TEL"},
                                        {1, QStringLiteral("X"), 5, QVariant()}),
             QStringLiteral(
                 "INSERT INTO COMMERCIAUX (CODE, MOTDEPASSE, P2, TEL) VALUES (1, '***', '***', NULL);"));
}

// A folder of another computer, reached through the Firebird server on this one as through a
// remote server (its file is never opened by the run itself).
void TestRepair::upgradesAFolderOfAnotherComputer()
{
    // Asked before the scene is built, so a computer without the server skips the test with the
    // reason instead of failing it.
    if (const QString why = serverUnavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    OldFolder o;
    o.reachThroughServer();
    QStringList phases;
    TRepairRun::PhaseHook = [&phases](const QString &p) { phases << p; };
    o.run.Execute();
    DbServer.clear();
    // The first eight phases are those of a local run; the last two belong to the server, reached
    // only once the new database is complete on this computer.
    QCOMPARE(phases, (QStringList{"copie", "suppression", "conversion", "transfert", "options", "stock",
                                  "remplacement", "installation", "envoi", "installé"}));
    QCOMPARE(o.serverValue(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")).toInt(), 131);
    QCOMPARE(o.serverValue(QStringLiteral("SELECT NL FROM CONTACTS WHERE TIERS=9")).toInt(), 3);
    QCOMPARE(o.serverValue(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=50")).toDouble(), 7.0);
    QCOMPARE(o.serverValue(QStringLiteral("SELECT COUNT(*) FROM REGIONS WHERE CODE BETWEEN 1000 AND 3499"))
                 .toInt(),
             2500);
    QVERIFY(o.serverValue(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0 AND "
                                         "RDB$TRIGGER_INACTIVE=0"))
                .toInt() > 0);
    QVERIFY(QDir(o.run.TempFolder()).entryList(QDir::Files).isEmpty());
}

void TestRepair::failureOnAnotherComputer_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("said");
    // At "envoi" the server still holds the old folder, so the message says that it stayed as it
    // was. At "installé" the new database already stands there, and the run must bring the old one
    // back before it reports the failure.
    QTest::newRow("before the server is written") << "envoi"
                                                  << "le dossier est resté tel qu'il était";
    QTest::newRow("new database on the server") << "installé"
                                                << "L'ancien dossier a été remis en place";
}

// Reading a folder through its server moves its transaction counters, so the old folder is
// compared by what it holds: the same version, structure and rows.
void TestRepair::failureOnAnotherComputer()
{
    QFETCH(QString, phase);
    QFETCH(QString, said);
    if (const QString why = serverUnavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    OldFolder o;
    o.reachThroughServer();
    const QString before = o.state();
    // Without this check a server that does not answer would give "||||" both before and after the
    // run, and the final comparison would pass without having compared anything.
    QVERIFY(before.startsWith(QStringLiteral("38|")));
    TRepairRun::PhaseHook = [phase](const QString &p) {
        if (p == phase)
            throw Exception(QStringLiteral("Réseau coupé"));
    };
    try {
        o.run.Execute();
        QFAIL("the run did not stop");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(said), qPrintable(e.Message));
        QVERIFY(e.Message.contains(QStringLiteral("Réseau coupé")));
    }
    DbServer.clear();
    QCOMPARE(o.state(), before);
    QVERIFY(QDir(o.run.TempFolder()).entryList(QDir::Files).isEmpty());
}

void TestRepair::formTellsTheFailureAndCloses()
{
    OldFolder o;
    // Set before the form is built, because its constructor throws for a user such as 2.
    UserCode = 1;
    const QByteArray before = digest(o.run.FolderFile);
    TCorrectFrm form;
    // Stopped so that nothing the timer starts can run before Run points at the test folder; the
    // test starts the repair itself with HeaderClick.
    form.Timer1->stop();
    // The form has a TRepairRun of its own. The one in OldFolder is never executed here and only
    // lends its paths.
    form.Run->FolderFile = o.run.FolderFile;
    form.Run->ProgramFolder = o.program;
    form.Run->WorkRoot = o.run.WorkRoot;
    TRepairRun::PhaseHook = [](const QString &p) {
        if (p == QLatin1String("transfert"))
            throw Exception(QStringLiteral("Disque plein"));
    };
    form.show();
    form.HeaderClick();
    // HeaderClick comes back once the run has failed, and the form must still be open: the user
    // reads the reason in eLabel and leaves with Fermer, which counts as a rejection.
    QVERIFY(form.isVisible());
    QVERIFY(form.Fermer->isVisible());
    QVERIFY(form.eLabel->text().contains(QStringLiteral("le dossier est resté tel qu'il était")));
    QCOMPARE(digest(o.run.FolderFile), before);
    form.Fermer->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

// A run that went through ends with its result said in French: where the old file is kept.
void TestRepair::formTellsTheResult()
{
    OldFolder o;
    UserCode = 1;
    TCorrectFrm form;
    form.Timer1->stop();
    form.Run->FolderFile = o.run.FolderFile;
    form.Run->ProgramFolder = o.program;
    form.Run->WorkRoot = o.run.WorkRoot;
    // In place before HeaderClick, so that the message at the end of the run gets its answer from
    // the handler below and does not wait for a user.
    DialogAnswerer answerer;
    QStringList said;
    answerer.OnMessage([&said](const TShownDialog &d) {
        said << d.Text;
        return 1;
    });
    form.show();
    form.HeaderClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(said.size(), 1);
    // The test for an empty path is needed because any text contains the empty string, so a run
    // that kept no file would otherwise pass.
    QVERIFY2(said.first().contains(QStringLiteral("Le dossier a été réparé")) &&
                 said.first().contains(form.Run->KeptFile()) && !form.Run->KeptFile().isEmpty(),
             qPrintable(said.first()));
    QVERIFY(QFileInfo::exists(form.Run->KeptFile()));
}

void TestRepair::formRefusesOtherUsers()
{
    UserCode = 2;
    // The refusal comes from the constructor itself, so no form exists afterwards.
    QVERIFY_THROWS_EXCEPTION(Exception, TCorrectFrm());
    // The folder refused by the version gate, nobody signed in: the repair it offers opens.
    UserCode = 0;
    QVERIFY_THROWS_NO_EXCEPTION(TCorrectFrm());
    // UserCode goes back to 1 so that code run later in the process does not find nobody signed
    // in.
    UserCode = 1;
}

// Creates the application object that the labels and forms need, then runs the slots. The moc
// output is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestRepair)
#include "tst_repair.moc"
