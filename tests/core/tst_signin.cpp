// The sign-in on a real embedded folder: the version gate, the password dialog driven
// with keys, the drive keys, the shared datasets and the fiscal year.

#include "SignInFixture.h"
#include "core/session/OptionNames.h"
#include "core/datamodule/SearchIndexes.h"
#include "core/datamodule/SessionStatus.h"

#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/UserPassWord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QTimer>

#include "core/dialogs/Traitement.h"
#include "core/session/Rights.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/StartUp.h"
#include "platform/Registry.h"

#include <QTemporaryDir>

namespace
{

// The watcher of the current test; a watcher never outlives its sign-in.
QPointer<QTimer> g_watcher;

// Deleting the timer also drops the lambda connected to it, so the script and the seen flag it
// points to are out of reach from then on. A second call does nothing: the QPointer turns null by
// itself when the timer dies, and deleting null is allowed.
void stopWatching()
{
    delete g_watcher.data();
}

// Runs script on the password dialog once it is shown.
void withDialog(const std::function<void(TUserPassWordF *)> &script, bool *seen)
{
    *seen = false;
    // One watcher at a time: without this the previous timer would lose its only handle, keep
    // polling, and could run its old script on the new dialog.
    stopWatching();
    auto *timer = new QTimer;
    g_watcher = timer;
    // The lambda holds copies of what it captures, so the count sits behind a shared pointer: each
    // tick then raises the same number, which is freed together with the lambda.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    // The sign-in waits inside the dialog, so the keys have to come from the event loop, and a
    // timer still ticks there. Everything is captured by copy, but seen is a pointer: the caller's
    // bool must live until the watcher is gone.
    QObject::connect(timer, &QTimer::timeout, [=] {
        TUserPassWordF *d = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TUserPassWordF *>(w); p && p->isVisible())
                d = p;
        // The count rises only on ticks that find no visible dialog. The first 299 of them return
        // and wait for the next; the 300th goes on and gives up, about 3 seconds after the start
        // at 10 ms a tick, with seen still false.
        if (!d && ++*tries < 300)
            return;
        // Stopped before the script runs, because a script may process events itself, as the
        // pictures test does when it waits 300 ms. A further tick in that time would start the
        // same script again inside the first run.
        timer->stop();
        // The timer is the sender of the signal being handled, so it cannot be deleted on the
        // spot: that would destroy this lambda while it is still running.
        timer->deleteLater();
        if (!d)
            return;
        *seen = true;
        script(d);
    });
    timer->start();
}

// Enters one password as a user would: the field is emptied first, because a refused entry may
// still be in it, then the text is keyed and Return submits it. An empty text sends Return alone,
// which is how the empty password is tried.
void type(TUserPassWordF *d, const QString &text)
{
    d->ePassWord->clear();
    QTest::keyClicks(d->ePassWord, text);
    QTest::keyClick(d->ePassWord, Qt::Key_Return);
}

// Selects by the text shown in the list. A name that is not there gives index -1, which leaves the
// box with no selection, so the names must match the fixture's users exactly.
void chooseUser(TUserPassWordF *d, const QString &name)
{
    d->eUser->setCurrentIndex(d->eUser->findText(name));
}

// The main connection's attachment on the server.
QVariant connectionId()
{
    // RDB$DATABASE holds a single row, so the query yields one value. The number changes with each
    // new attachment; two equal readings therefore prove that the connection was not closed and
    // reopened between them.
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
}

// Runs the real sign-in and turns a refusal into its text: an empty result means that TestMe
// raised nothing. That covers a cancelled dialog and three wrong passwords too, so callers also
// look at UserCode to know whether somebody is signed in.
QString runTestMe(SignInFixture &f)
{
    QString error;
    try {
        f.dm->TestMe();
    } catch (const Exception &e) {
        error = e.Message;
    }
    // Reached after a refusal as well, since the exception ends in the catch above. The watcher
    // may still be polling if no dialog came, and it holds the address of the caller's seen flag.
    stopWatching();
    return error;
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data supplies rows. Tests that sign in build their own SignInFixture and read the outcome from
// program-wide variables such as UserCode, DataSetsOpen and CurrentYear. The order is to arm
// withDialog, call runTestMe, then check: the watcher has to be armed first, because TestMe does
// not return while the dialog waits for keys.
class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    void damagedFolder_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said"); // a part of the refusal
        QTest::newRow("a page in use overwritten") << "garbage"
                                                   << "est endommagé";
        QTest::newRow("a page in use emptied") << "zeros"
                                               << "est endommagé";
        QTest::newRow("cut inside a page") << "cut inside"
                                           << "est incomplet";
        QTest::newRow("cut at a page boundary") << "cut at boundary"
                                                << "est incomplet";
    }
    // A folder whose file is damaged or cut short is refused in French before the engine opens
    // it, and the repair is offered; nobody is signed in and no connection stays open.
    void damagedFolder()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        SignInFixture f;
        QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
        // The fixture's own connections go first, so that the damage is done to a file they no
        // longer hold open and the sign-in reads the damaged state.
        f.folder.closeConnections();
        QVERIFY(TestFolder::damage(f.folder.databasePath(), damage));
        bool offered = false;
        // The lambda writes to a local variable and has no receiver object to end the link. It is
        // therefore disconnected right after the run, before the first check that could leave the
        // function early.
        const auto link = QObject::connect(&TSessionStatus::instance(), &TSessionStatus::repairOffered,
                                           [&offered](bool On) { offered = On; });
        bool seen = false;
        // The script does nothing; the watcher only records whether the dialog appeared. The
        // refusal has to come before it, so seen must stay false.
        withDialog([](TUserPassWordF *) {}, &seen);
        const QString error = runTestMe(f);
        QObject::disconnect(link);
        QVERIFY2(error.contains(said) && error.contains(QStringLiteral("Mettre à jour")), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("I/O error")));
        QVERIFY(offered);
        QVERIFY(!seen);
        QCOMPARE(UserCode, 0);
        QVERIFY(!f.dm->Connected());
    }

    void versionGate_data()
    {
        QTest::addColumn<int>("version");
        // The two numeric texts are numbers of messages and are turned into the full wording by
        // NumberedMessageText. Other texts are looked for inside the refusal, and the empty one
        // stands for a successful sign-in.
        QTest::addColumn<QString>("expected"); // "2", "3", "" (signed in) or a text the refusal holds
        QTest::newRow("130: too old") << 130 << "2";
        QTest::newRow("131: accepted") << 131 << "";
        QTest::newRow("132: too recent") << 132 << "3";
        QTest::newRow("no company row") << -1 << "ne contient pas encore la fiche de la société";
        // The value -2 is no folder version but a signal to the test: it builds a 131 folder and
        // then drops the DBVERSION column. The result must be the same message as for a folder
        // that is too old.
        QTest::newRow("version column missing") << -2 << "2";
    }
    void versionGate()
    {
        QFETCH(int, version);
        QFETCH(QString, expected);
        SignInFixture f(version == -2 ? 131 : version);
        QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
        if (version == -2)
            QVERIFY(f.folder.exec("ALTER TABLE ENTREPRISE DROP DBVERSION"));
        bool seen = false;
        withDialog([](TUserPassWordF *d) { type(d, QString()); }, &seen); // the administrator: empty password
        const QString error = runTestMe(f);
        if (expected == "2" || expected == "3") {
            QCOMPARE(error, NumberedMessageText(expected.toInt()));
            // The gate decides before the password is asked for: on a refused version the dialog
            // must not have been shown, and the connection made to read the version must be closed
            // again.
            QVERIFY(!seen);
            QCOMPARE(UserCode, 0);
            QVERIFY(!DataSetsOpen);
            QVERIFY(!f.dm->Connected());
        } else if (expected.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(seen);
            QCOMPARE(UserCode, 1);
            QVERIFY(DataSetsOpen);
            QCOMPARE(DBVersion, 131);
        } else {
            QVERIFY2(error.contains(expected), qPrintable(error));
            // A missing company row and a missing version column are different cases: the first
            // has its own text, and must not be reported with message 2, which offers the upgrade.
            QVERIFY(error != NumberedMessageText(2));
            QCOMPARE(UserCode, 0);
        }
    }

    void notACompanyFolder()
    {
        SignInFixture f;
        // The second database lies beside the fixture's own one and is valid for the engine, but
        // holds one unrelated table. The refusal thus depends on what the file contains, not on
        // whether it can be opened.
        const QString path = f.folder.folder() + "AUTRE.QVB";
        QProcess isql;
        isql.start("isql-fb", {"-q"});
        QVERIFY(isql.waitForStarted());
        isql.write(QStringLiteral(
                       "CREATE DATABASE '%1' USER 'SYSDBA';\nCREATE TABLE T (A INTEGER);\nCOMMIT;\nQUIT;\n")
                       .arg(path)
                       .toUtf8());
        // Closing the input gives isql the end of its commands, so that it finishes and
        // waitForFinished does not run to its limit of 60 seconds.
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        if (!QFile::exists(path))
            QSKIP("isql-fb could not create a database here");
        // The sign-in takes the database name from this variable, without the extension: AUTRE
        // leads it to the AUTRE.QVB made above.
        DbName = "AUTRE";
        const QString error = runTestMe(f);
        QVERIFY2(error.contains("n'est pas un dossier"), qPrintable(error));
        QCOMPARE(UserCode, 0);
    }

    void passwordAttempts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("signedIn"); // user code, 0 for none
        // The messages expected in the dialog, in order, one per refused entry. An accepted entry
        // closes the dialog and adds none, so a row with two typings may expect one message.
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right password") << "Karim" << QStringList{"secret"} << 2 << QStringList{};
        QTest::newRow("letter case counts")
            << "Karim" << QStringList{"SECRET", "secret"} << 2
            << QStringList{
                   "Mot de passe incorrect. Il vous reste 2 essai(s) pour introduire le mot de passe"};
        // Two empty entries leave the count at 3, where a wrong password lowers it to 2. The third
        // typing can therefore still succeed, though it is the third Return pressed.
        QTest::newRow("empty entry does not count")
            << "Karim" << QStringList{"", "", "secret"} << 2
            << QStringList{"Vous avez encore 3 essai(s) pour introduire le mot de passe",
                           "Vous avez encore 3 essai(s) pour introduire le mot de passe"};
        QTest::newRow("three wrong passwords")
            << "Karim" << QStringList{"a", "b", "c"} << 0
            << QStringList{
                   "Mot de passe incorrect. Il vous reste 2 essai(s) pour introduire le mot de passe",
                   "Mot de passe incorrect. Il vous reste 1 essai(s) pour introduire le mot de passe",
                   "Mot de passe incorrect. Il vous reste 0 essai(s) pour introduire le mot de passe"};
        QTest::newRow("older clear text, typed in lower case")
            << "Lina" << QStringList{"abc"} << 3 << QStringList{};
        QTest::newRow("administrator, empty password")
            << "Administrateur" << QStringList{""} << 1 << QStringList{};
    }
    void passwordAttempts()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, typed);
        QFETCH(int, signedIn);
        QFETCH(QStringList, messages);
        SignInFixture f;
        QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
        QStringList shown;
        QString intro;
        bool seen = false;
        QVariant attachment;
        withDialog(
            [&](TUserPassWordF *d) {
                intro = d->eMessage->text();
                // Read while the dialog is open, when the version gate has already connected. The
                // same query after the sign-in tells whether that very connection was kept.
                attachment = connectionId();
                chooseUser(d, user);
                for (const QString &t : typed) {
                    // Once the dialog has closed, further keys would go to a hidden window, so the
                    // remaining entries are dropped.
                    if (!d->isVisible())
                        break;
                    type(d, t);
                    // The third wrong password closes the dialog, yet its message must be
                    // collected too, hence the test on essais. After an accepted password the
                    // dialog is hidden with essais at 2 or less, and nothing is noted.
                    if (d->isVisible() || d->essais > 2)
                        shown << d->eMessage->text();
                }
            },
            &seen);
        const QString error = runTestMe(f);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(seen);
        QCOMPARE(intro, QStringLiteral("Vous disposez de trois (03) essais pour introduire le mot de passe"));
        QCOMPARE(UserCode, signedIn);
        // The folder closed by the third wrong password says so; nothing else is announced.
        const bool closedByThird = typed.size() == 3 && !signedIn;
        // Three typings alone do not mean a closed folder: the row with two empty entries also has
        // three and ends signed in. Only a, b, c gives user 0, and then exactly one such notice is
        // expected.
        QCOMPARE(f.notices.filter(QStringLiteral("troisième fois")),
                 closedByThird ? QStringList{ThirdWrongPasswordText()} : QStringList{});
        QCOMPARE(DataSetsOpen, signedIn != 0);
        // value(i) returns an empty string past the end of the list, so a message that was not
        // shown appears as a failed comparison rather than an access out of range.
        for (int i = 0; i < messages.size(); ++i)
            QCOMPARE(shown.value(i), messages[i]);
        if (signedIn) {
            // Signed in on the connection the version gate made, nothing closed on the way.
            QCOMPARE(connectionId(), attachment);
            QVERIFY2(!f.progress.join(u'|').contains(QStringLiteral("Fermeture")),
                     qPrintable(f.progress.join(u'|')));
            // The user's shared row carries no secret.
            QVERIFY(f.dm->Agents->Active());
            QVERIFY(!f.dm->Agents->FindField("MOTDEPASSE"));
            QVERIFY(!f.dm->Agents->FindField("P2"));
        } else {
            QVERIFY(!f.dm->Connected());
        }
    }

    void olderClearTextBecomesAHash()
    {
        SignInFixture f;
        // Proves the starting state: the stored password is still readable text in capitals, while
        // the user types it in small letters.
        QCOMPARE(f.storedPassword(3), QStringLiteral("ABC"));
        bool seen = false;
        withDialog([](TUserPassWordF *d) { chooseUser(d, "Lina"), type(d, "abc"); }, &seen);
        QVERIFY(runTestMe(f).isEmpty());
        QCOMPARE(UserCode, 3);
        const QString stored = f.storedPassword(3);
        QVERIFY2(IsHashed(stored), qPrintable(stored));
        // The prefix has a u that the case-sensitive hashes further down lack. Passwords kept in
        // capitals were accepted in either case, and this form goes on accepting both abc and ABC
        // after the change.
        QVERIFY(stored.startsWith("pbkdf2-sha256u$"));
        QVERIFY(stored.size() <= 100); // COMMERCIAUX.MOTDEPASSE is VARCHAR(100)
        // The same typing still signs in, and a wrong one does not.
        QVERIFY(CheckUserPassword(TDM::SQLConName, 3, "abc"));
        QVERIFY(CheckUserPassword(TDM::SQLConName, 3, "ABC"));
        QVERIFY(!CheckUserPassword(TDM::SQLConName, 3, "abd"));
        // User 2's password is secret. Capitals are refused here, which shows that the tolerance
        // belongs to user 3's kind of password and not to the check in general.
        QVERIFY(!CheckUserPassword(TDM::SQLConName, 2, "SECRET"));
    }

    // Hashes stored by any PBKDF2 with HMAC-SHA256 (the published vectors among them) are the
    // program's own: the derivation may change hands, never its result.
    void storedHashesOfTheStandardDerivation_data()
    {
        QTest::addColumn<QString>("typed");
        // The fields are separated by dollar signs: the method, the number of iterations, then two
        // Base64 fields. The count is part of the stored text, so hashes made with 1, 4096 or
        // 60000 iterations can be checked side by side.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        const QString vector1 =
            QStringLiteral("pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=");
        const QString vector4096 =
            QStringLiteral("pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=");
        QTest::newRow("one iteration") << "password" << vector1 << true;
        QTest::newRow("4096 iterations") << "password" << vector4096 << true;
        QTest::newRow("the program's iterations, accents")
            << QStringLiteral("Mot de passe été")
            << QStringLiteral("pbkdf2-sha256$60000$AAECAwQFBgcICQoLDA0ODw==$"
                              "v6EfKi0b8JF7Fl6YSsC3lLyrdE6WFPRBdTKPFKynMJA=")
            << true;
        QTest::newRow("another password") << "passworD" << vector4096 << false;
        // The stored fields are those of the 4096 row with the count lowered by one. Refusing it
        // proves that the count read from the text really drives the derivation.
        QTest::newRow("another count")
            << "password"
            << QStringLiteral("pbkdf2-sha256$4095$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=")
            << false;
    }

    void storedHashesOfTheStandardDerivation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        QCOMPARE(VerifyPassword(typed, stored), accepted);
        // A hash made now is recognised by the same rule.
        const QString made = HashPassword(typed);
        // The new hash is checked through the same function as the fixed ones, and one added
        // character must be enough to refuse it. This also runs on the rows whose stored hash is
        // refused.
        QVERIFY(VerifyPassword(typed, made));
        QVERIFY(!VerifyPassword(typed + u'x', made));
    }

    void cancelSignsOut()
    {
        SignInFixture f;
        bool seen = false;
        // The key goes to the dialog itself, not to the password field. Leaving this way is not an
        // error: TestMe raises nothing, but the connection made for the version gate must be
        // closed.
        withDialog([](TUserPassWordF *d) { QTest::keyClick(d, Qt::Key_Escape); }, &seen);
        QVERIFY(runTestMe(f).isEmpty());
        QVERIFY(seen);
        QCOMPARE(UserCode, 0);
        QVERIFY(!f.dm->Connected());
    }

    void noPasswordUserIsReported()
    {
        SignInFixture f(131, false);
        // NATURE=1 marks a user who signs in with a drive key, as in the drive key test, so user 1
        // no longer counts as somebody who can type a password.
        QVERIFY(f.folder.exec("UPDATE COMMERCIAUX SET NATURE=1, MOTDEPASSE='77' WHERE CODE=1"));
        const QString error = runTestMe(f);
        QVERIFY2(error.contains("Aucun utilisateur"), qPrintable(error));
        QCOMPARE(UserCode, 0);
    }

    void driveKeys_data()
    {
        QTest::addColumn<QStringList>("volumes"); // serials on the mounted volumes, in mount order
        // The code of the user expected, with two special values: 0 when no key matches and the
        // dialog must come, and -1 when two keys match and the winner is looked up after the
        // sign-in.
        QTest::addColumn<int>("signedIn");        // 0: the password dialog comes; -1: the first key user
        QTest::newRow("main key") << QStringList{"999", "-1412567295"} << 4;
        QTest::newRow("second key") << QStringList{"305419896"} << 4;
        QTest::newRow("both users' keys: first row wins") << QStringList{"555", "-1412567295"} << -1;
        QTest::newRow("no key present") << QStringList{"42"} << 0;
        QTest::newRow("no volume") << QStringList{} << 0;
    }
    void driveKeys()
    {
        QFETCH(QStringList, volumes);
        QFETCH(int, signedIn);
        SignInFixture f;
        // User 4 has two keys, a main one and a second one, and either must do. In the first row
        // the unknown serial 999 is mounted first and must be passed over, not end the search.
        f.addUser(4, "Cle", 1, "-1412567295", QString(), "305419896");
        f.addUser(5, "Cle2", 1, "555");
        int i = 0;
        for (const QString &s : volumes)
            f.drives.volumes.append({QStringLiteral("/media/v%1").arg(i++), s});
        bool seen = false;
        // Escape ends the dialog in the rows where no key matches; without it the sign-in would go
        // on waiting. Where a key matches the script does not run and seen stays false.
        withDialog([](TUserPassWordF *d) { QTest::keyClick(d, Qt::Key_Escape); }, &seen);
        QVERIFY(runTestMe(f).isEmpty());
        if (signedIn < 0) {
            // Both keys are present: the first key user in the server's order wins.
            QSqlQuery q(f.folder.open());
            // The query has no ORDER BY, so the server decides which row comes first. The expected
            // user is therefore asked of the server instead of being written into the table of
            // rows.
            QVERIFY(q.exec("SELECT CODE FROM COMMERCIAUX WHERE NATURE=1") && q.next());
            signedIn = q.value(0).toInt();
        }
        QCOMPARE(UserCode, signedIn);
        QCOMPARE(seen, signedIn == 0);
    }

    void volumeSerials_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("serial");
        // A serial is a signed 32-bit number in decimal. ABCD-1201 is 0xABCD1201, or 2882343425;
        // with the high bit set, 4294967296 is taken off, which gives -1412623871. 1234-5678 has
        // the bit clear and stays 305419896.
        QTest::newRow("FAT, high bit set") << "ABCD-1201"
                                           << "-1412623871";
        QTest::newRow("FAT") << "1234-5678"
                             << "305419896";
        // Of the sixteen digits only the last eight count: 89ABCDEF is 2309737967, and less
        // 4294967296 that is -1985229329.
        QTest::newRow("NTFS: low 32 bits") << "0123456789ABCDEF"
                                           << "-1985229329";
        // Here the first eight digits count, read in the order written: 0b6e7d3c is 191790396.
        // Text that fits none of the forms gives an empty serial.
        QTest::newRow("ext4 UUID: its first 4 bytes") << "0b6e7d3c-1e42-4a7b-9c55-3f1f2a7c8d90"
                                                      << "191790396";
        QTest::newRow("UUID, first byte high") << "f0000001-1e42-4a7b-9c55-3f1f2a7c8d90"
                                               << "-268435455";
        QTest::newRow("garbage") << "XYZ"
                                 << "";
    }
    void volumeSerials()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, serial);
        QCOMPARE(VolumeSerialFromUuid(uuid), serial);
    }

    void fiscalYearChoice_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QVariant>("courant");
        QTest::addColumn<QVariant>("exercice");
        QTest::addColumn<int>("year");
        // Whether the choice must come with a note. A note is due when a recorded year could not
        // be used, not when nothing was recorded.
        QTest::addColumn<bool>("noted");
        QTest::newRow("administrator: current year")
            << true << QVariant(2024) << QVariant(2022) << 2024 << false;
        QTest::newRow("user: pinned year") << false << QVariant(2024) << QVariant(2022) << 2022 << false;
        QTest::newRow("current after the last year: pinned")
            << true << QVariant(2030) << QVariant(2023) << 2023 << true;
        QTest::newRow("nothing recorded: last year, silently")
            << false << QVariant() << QVariant() << 2026 << false;
        // The pinned year 2035 lies after 2026, so the last year is opened. The current year 2024
        // would be in range, but it is not taken for an ordinary user.
        QTest::newRow("pinned year out of range")
            << false << QVariant(2024) << QVariant(2035) << 2026 << true;
        QTest::newRow("before the first year") << true << QVariant(2010) << QVariant() << 2020 << true;
    }
    void fiscalYearChoice()
    {
        QFETCH(bool, admin);
        QFETCH(QVariant, courant);
        QFETCH(QVariant, exercice);
        QFETCH(int, year);
        QFETCH(bool, noted);
        QString note;
        // The folder's years run from 2020 to 2026 in all rows. A year before them is brought up
        // to 2020, as 2010 shows; the note must name the year really opened.
        QCOMPARE(TDM::ChooseOpenYear(admin, courant, exercice, 2020, 2026, &note), year);
        QCOMPARE(!note.isEmpty(), noted);
        if (noted)
            QVERIFY(note.contains(QString::number(year)));
    }

    // A folder made before the search indexes: the opening builds them when it is alone on
    // the folder, and leaves the folder as it is while another workstation is connected.
    void searchIndexesBuiltOnOlderFolder_data()
    {
        QTest::addColumn<bool>("otherWorkstation");
        QTest::addColumn<bool>("switchedOff"); // one index present but inactive, the others missing
        QTest::newRow("alone, indexes missing") << false << false;
        QTest::newRow("alone, one switched off") << false << true;
        QTest::newRow("another workstation connected") << true << false;
    }
    void searchIndexesBuiltOnOlderFolder()
    {
        QFETCH(bool, otherWorkstation);
        QFETCH(bool, switchedOff);
        SignInFixture f;
        // A user with a mounted drive key signs in without the dialog, so this test can open the
        // folder twice with no watcher.
        f.addUser(5, "Cle", 1, "555");
        f.drives.volumes.append({QStringLiteral("/media/v0"), QStringLiteral("555")});
        const int Built = int(std::size(SearchIndexes));
        QStringList names;
        for (const TSearchIndex &ix : SearchIndexes) {
            const QString name = QLatin1String(ix.Name);
            // The names are quoted because they are pasted into the IN list of the counting query
            // below.
            names << u'\'' + name + u'\'';
            // The switched-off row keeps one index in the folder but inactive, while the others
            // are dropped. The opening must treat both states as work to do, so the same number of
            // upgrade lines is expected.
            QVERIFY(f.folder.exec((switchedOff && name == QLatin1String("IDX_PRODUITS_D_CI"))
                                      ? QStringLiteral("ALTER INDEX %1 INACTIVE").arg(name)
                                      : QStringLiteral("DROP INDEX %1").arg(name)));
        }
        const QString activeCount =
            QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$INDEX_INACTIVE, 0) = 0 AND "
                           "RDB$INDEX_NAME IN (%1)")
                .arg(names.join(u','));
        // Proves the start: no index of the list is in use. An inactive one is not counted, and a
        // null flag is read as active.
        QCOMPARE(f.folder.value(activeCount).toInt(), 0);
        if (otherWorkstation)
            f.folder.open(); // stays connected through the sign-in
        else
            f.folder.closeConnections();

        QVERIFY(runTestMe(f).isEmpty());
        QCOMPARE(UserCode, 5);
        const auto upgradeLines = [&f] {
            return f.progress.filter(QStringLiteral("Mise à jour du dossier")).size();
        };
        // One progress line per index built, so the count tells whether the whole list was handled
        // or none of it.
        QCOMPARE(upgradeLines(), otherWorkstation ? 0 : Built);
        f.dm->CloseDataSets();
        f.dm->CloseConnections();
        QCOMPARE(f.folder.value(activeCount).toInt(), otherWorkstation ? 0 : Built);
        // The count just above was read through the fixture's connection, which would make the
        // next opening find somebody else on the folder. In the other row this is also where the
        // second workstation leaves.
        f.folder.closeConnections();

        // Once: the next opening finds them and builds nothing.
        f.progress.clear();
        QVERIFY(runTestMe(f).isEmpty());
        // The row with the other workstation ends the other way round: nothing was built the first
        // time, and now that the sign-in is alone, all of them are.
        QCOMPARE(upgradeLines(), otherWorkstation ? Built : 0);
    }

    void sharedDataSetsAtSignIn()
    {
        SignInFixture f;
        f.signInDirectly(2);
        QVERIFY(DataSetsOpen);
        QCOMPARE(CurrentYear, 2022); // a user with a pinned year
        QCOMPARE(f.dm->Exercices->FieldByName("EXERCICE")->AsInteger(), 2022);
        QCOMPARE(f.dm->Entreprise->FieldByName("PREFIXE")->AsString(), QString(20, u'#'));
        QCOMPARE(f.dm->NaturesP->RecordCount(), 7);
        QVERIFY(RightBit(Rights::ThirdParties));
        // Every shared dataset but the template and on-demand ones is open.
        for (TDataSet *d : f.dm->DataSetsInOrder()) {
            // Only client datasets with Tag 0 are checked; the ones left out are marked by another
            // Tag or are of another class.
            if (qobject_cast<TClientDataSet *>(d) && d->Tag() == 0)
                QVERIFY2(d->Active(), qPrintable(d->objectName()));
        }
        // The search lists came from their templates.
        for (const TSignInTemplate &t : SignInTemplates)
            QVERIFY2(f.dm->FindDataSet(t.DataSet)->Active(), t.DataSet);
        // Numbered message 1 follows the calendar year.
        f.dm->CheckCalendarYear();
        // User 2 opened the year 2022, so the notice is due whenever the computer's date is in
        // another year. The expected count follows the clock, to hold in any year.
        QCOMPARE(f.notices.size(), QDate::currentDate().year() != 2022 ? 1 : 0);

        // Sign out: one closing line per client dataset, from the last to the first; then in again.
        f.progress.clear();
        f.dm->CloseDataSets();
        QVERIFY(!DataSetsOpen);
        QVERIFY(!f.dm->Connected());
        QStringList expected;
        // Kept in a local variable, because both ends of the backward loop must belong to the same
        // list.
        const QList<TDataSet *> all = f.dm->DataSetsInOrder();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (qobject_cast<TClientDataSet *>(*it))
                expected << "Fermeture de la table: " + (*it)->objectName();
        QCOMPARE(f.progress, expected);
        f.signInDirectly(1);
        QCOMPARE(CurrentYear, 2024);
        // The same 7 rows as at the first sign-in: opening the lists again after a sign-out must
        // neither add rows to those in memory nor lose any.
        QCOMPARE(f.dm->NaturesP->RecordCount(), 7);
        QCOMPARE(f.dm->TMarge->RecordCount(), 5);
        QCOMPARE(f.dm->DocumentsF->RecordCount(), 7);
        QCOMPARE(f.dm->EtatsPaiement->RecordCount(), 4);
        QCOMPARE(f.dm->DBTime->RecordCount(), 3);
    }

    // On the progress form, the sign-out writes every list's name but draws the form a few
    // times a second at most: drawing each name took longer than closing most lists.
    void listsProgressDrawnAFewTimesASecond()
    {
        SignInFixture f;
        f.signInDirectly(1);
        QVERIFY(DataSetsOpen);
        TOperations form;
        TOperations *const before = Operations;
        Operations = &form;
        // With the hook in place the progress lines would go to the fixture's list. It is taken
        // out so that they reach the form, and put back before the first check that can leave the
        // function, as is the Operations pointer to this local form.
        const auto hook = SignInProgressHook;
        SignInProgressHook = nullptr;
        QStringList written;
        struct Watch : QObject {
            std::function<void(QEvent *)> seen;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // The filter sees a paint event before the label handles it, so the text noted is
                // the one about to be drawn. Returning false lets the label draw as usual.
                seen(e);
                return false;
            }
        } watch;
        watch.seen = [&](QEvent *e) {
            if (e->type() == QEvent::Paint)
                written << QTextDocumentFragment::fromHtml(form.Texte->text()).toPlainText().simplified();
        };
        form.Texte->installEventFilter(&watch);
        QElapsedTimer took;
        took.start();
        f.dm->CloseDataSets();
        const qint64 ms = took.elapsed();
        form.Texte->removeEventFilter(&watch);
        SignInProgressHook = hook;
        Operations = before;

        QVERIFY(!DataSetsOpen);
        QStringList lists;
        for (TDataSet *d : f.dm->DataSetsInOrder())
            if (qobject_cast<TClientDataSet *>(d))
                lists << QStringLiteral("Fermeture de la table ") + d->objectName();
        // With few lists the limit below would hold even if each name were drawn, and the test
        // would prove nothing.
        QVERIFY2(lists.size() > 20, qPrintable(lists.join(u',')));
        // The form shown empty, then the first name drawn at once, a few more at most; it ends on the last
        // list closed, the first one opened.
        written.removeAll(QString());
        QVERIFY(!written.isEmpty());
        QCOMPARE(written.first(), lists.constLast());
        QCOMPARE(QTextDocumentFragment::fromHtml(form.Texte->text()).toPlainText().simplified(),
                 lists.constFirst());
        // The limit grows with the time taken: one drawing per full 100 ms and two more. A
        // sign-out of 450 ms may thus draw 4 + 2 = 6 names.
        QVERIFY2(written.size() <= ms / 100 + 2,
                 qPrintable(QStringLiteral("%1 drawings in %2 ms for %3 lists")
                                .arg(written.size())
                                .arg(ms)
                                .arg(lists.size())));
    }

    // The shared lists read in part (more products than one packet) leave no
    // transaction of the main connection open once the main window is usable: a snapshot kept
    // for the session would hold every record version written afterwards.
    void sharedListsKeepNoTransaction()
    {
        SignInFixture f;
        QVERIFY2(
            f.folder.exec(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 450) DO BEGIN "
                "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (:I, 'R' || :I, 'Produit ' || :I, 1); "
                "I = I + 1; END END")),
            qPrintable(f.folder.errorString()));
        f.signInDirectly(2);
        QVERIFY(DataSetsOpen);
        // The 450 products must not fit into the first packet. If they were all read at once, the
        // transaction would end by itself and the checks below would say nothing.
        QVERIFY(!f.dm->Produits->IsFetchComplete());
        const auto open = [] {
            // The counting query runs in a transaction of its own, which is left out of the count;
            // otherwise the result could not be 0.
            return SelectValue(
                       TDM::SQLConName,
                       QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = "
                                      "CURRENT_CONNECTION AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION"))
                .toInt();
        };
        QCOMPARE(open(), 0);
        // A look-up beyond the first packet reads on, and still leaves nothing open.
        QVERIFY(f.dm->Produits->Locate(QStringLiteral("CODE"), 440));
        QCOMPARE(open(), 0);
    }

    // Pictures of the dialog and of the main window of a restricted user, for a person to
    // look at (run under Xvfb with VORNA_SCREENS set to a folder).
    void screenshots()
    {
        const QString out = qEnvironmentVariable("VORNA_SCREENS");
        if (out.isEmpty())
            QSKIP("VORNA_SCREENS is not set");
        const auto shoot = [&](QWidget *w, const QString &name) {
            QApplication::processEvents();
            QTest::qWait(300);
            // Under xcb the whole screen is taken, so that the window is seen with what surrounds
            // it; elsewhere the widget draws itself into the picture.
            QPixmap p = QGuiApplication::platformName() == "xcb" && w->screen() ? w->screen()->grabWindow(0)
                                                                                : w->grab();
            QVERIFY(p.save(out + "/" + name));
        };
        SignInFixture f;
        // The start sequence of the main window finds the folder in the registry and signs in.
        QTemporaryDir registry;
        // Settings go to a file in a temporary directory, so that the remembered folder does not
        // end up in the real settings of the person running the test.
        Registry::setFileName(registry.path() + "/VORNA.ini");
        FolderLocation here;
        here.folder = f.folder.folder();
        here.name = "QVK_TEST";
        RememberFolder(here);
        bool seen = false;
        withDialog(
            [&](TUserPassWordF *d) {
                chooseUser(d, "Karim");
                // A wrong password first, so that the picture shows the refusal message; the right
                // one then closes the dialog and lets the window go on.
                type(d, "faux");
                shoot(d, "signin-dialog.png");
                type(d, "secret");
            },
            &seen);
        auto *mf = new TMF();
        mf->showMaximized();
        // The window signs in from its own event loop, so the test waits for the user code, for 15
        // seconds at most, instead of calling TestMe.
        QTRY_VERIFY_WITH_TIMEOUT(UserCode == 2, 15000);
        QVERIFY(seen);
        stopWatching();
        shoot(mf, "signin-mainwindow-restricted.png");
        f.dm->CloseDataSets();
        delete mf;
        MF = nullptr;
    }

    void datasetFailureNamesItsCause()
    {
        SignInFixture f;
        // An older structure: a missing table offers the upgrade (message 2).
        f.dm->TIC->setCommandText("SELECT * FROM TABLE_QUI_MANQUE");
        // The user is set by hand and the connection made directly: the dialog has no part here,
        // only the opening of the datasets.
        UserCode = 1;
        QVERIFY(f.dm->ConnectToDB(false));
        QString error;
        try {
            f.dm->OpenDataSets();
        } catch (const Exception &e) {
            error = e.Message;
        }
        QVERIFY2(error.startsWith(NumberedMessageText(2)), qPrintable(error));
        QVERIFY(error.contains("TIC"));
        QVERIFY(!DataSetsOpen);

        // Any other refusal is named as it is, without the upgrade.
        f.dm->TIC->setCommandText("SELECT 1/0 AS X FROM RDB$DATABASE");
        QVERIFY(f.dm->ConnectToDB(false));
        // Emptied, because otherwise the message of the first failure would still be there if the
        // second opening raised nothing.
        error.clear();
        try {
            f.dm->OpenDataSets();
        } catch (const Exception &e) {
            error = e.Message;
        }
        QVERIFY2(error.contains("« TIC » n'a pas pu être lue"), qPrintable(error));
        QVERIFY(!error.startsWith(NumberedMessageText(2)));
    }
};

// Supplies main with the QApplication that dialogs and windows need, and runs the slots of the
// class.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
