#include "admin/TChangePassWordF.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QComboBox>
#include <QTabWidget>

namespace
{

const QString Success = QStringLiteral("Opération de modification de mot de passe réussie");
const QString KeyA = QStringLiteral("-1412567295"); // ABCD-1201: the top bit set
const QString KeyB = QStringLiteral("305419896");   // 1234-5678
const QString KeyC = QStringLiteral("287454020");   // 1122-3344

// A user's secret by kind: "none", "password" (ABC, hashed), "clear" (ABC, an older folder),
// "key" (main KeyA, substitute KeyB).
void setSecret(TestFolder &f, int code, const QString &kind)
{
    QSqlDatabase db = f.open();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE COMMERCIAUX SET NATURE=?, MOTDEPASSE=?, P2=? WHERE CODE=?"));
    const bool key = kind == QLatin1String("key");
    q.addBindValue(key ? 1 : 0);
    q.addBindValue(kind == QLatin1String("password") ? HashPasswordUpperCase(QStringLiteral("ABC"))
                   : kind == QLatin1String("clear")  ? QStringLiteral("ABC")
                   : key                             ? KeyA
                                                     : QString(QLatin1String("")));
    q.addBindValue(key ? KeyB.toInt() : 0);
    q.addBindValue(code);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

} // namespace

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void change_data();
    void change();
    void fixedDrivesNeverOffered();
};

// The physical keys, on removable drives the test makes up. (A password changed by its user from
// the home screen, or by the administrator from "Utilisateurs": operator.tst_admin_windows.)
void TestPassword::change_data()
{
    QTest::addColumn<QString>("stored"); // Utilisateur's secret
    QTest::addColumn<int>("utilisateur");
    QTest::addColumn<int>("page");           // 0 password, 1 key
    QTest::addColumn<QStringList>("drives"); // "root=serial" plugged in
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("mainRoot");
    QTest::addColumn<QString>("substituteRoot");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("nature");     // stored afterwards (-1: unchanged)
    QTest::addColumn<QString>("secret"); // "hash:TEXT", a serial, or "" (no password)
    QTest::addColumn<int>("p2");

    const QStringList none;
    const QString keyAbsent =
        QStringLiteral("L'ancienne clé est absente\rIntroduisez-la avant de continuter");
    const QString adminKeyAbsent =
        QStringLiteral("L'une des clefs de l'administrateur doit être présente pour pouvoir continuer");
    const QString noKey = QStringLiteral("Clé physique non disponible");

    QTest::newRow("key user, no key plugged in") << "key" << 2 << 0 << QStringList{"/media/c=" + KeyC} << ""
                                                 << "pw"
                                                 << "pw"
                                                 << ""
                                                 << "" << keyAbsent << -1 << "" << 0;
    QTest::newRow("key user, substitute plugged in, to a password")
        << "key" << 2 << 0 << QStringList{"/media/b=" + KeyB} << ""
        << "pw"
        << "pw"
        << ""
        << "" << Success << 0 << "hash:PW" << KeyB.toInt();
    QTest::newRow("administrator's key absent") << "key" << 1 << 1 << QStringList{"/media/c=" + KeyC} << ""
                                                << ""
                                                << ""
                                                << "/media/c"
                                                << "" << adminKeyAbsent << -1 << "" << 0;
    QTest::newRow("key: only a substitute chosen")
        << "none" << 2 << 1 << QStringList{"/media/a=" + KeyA} << ""
        << ""
        << ""
        << ""
        << "/media/a" << noKey << -1 << "" << 0;
    QTest::newRow("key: no drive at all") << "none" << 2 << 1 << none << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "" << noKey << -1 << "" << 0;
    QTest::newRow("key: main only, also the substitute")
        << "none" << 2 << 1 << QStringList{"/media/a=" + KeyA} << ""
        << ""
        << ""
        << "/media/a"
        << "" << Success << 1 << KeyA << KeyA.toInt();
    QTest::newRow("key: main and substitute")
        << "password" << 2 << 1 << QStringList{"/media/a=" + KeyA, "/media/b=" + KeyB} << "abc"
        << ""
        << ""
        << "/media/b"
        << "/media/a" << Success << 1 << KeyB << KeyA.toInt();
    QTest::newRow("key user changes his key")
        << "key" << 2 << 1 << QStringList{"/media/a=" + KeyA, "/media/c=" + KeyC} << ""
        << ""
        << ""
        << "/media/c"
        << "" << Success << 1 << KeyC << KeyC.toInt();
}

void TestPassword::change()
{
    QFETCH(QString, stored);
    QFETCH(int, utilisateur);
    QFETCH(int, page);
    QFETCH(QStringList, drives);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirm);
    QFETCH(QString, mainRoot);
    QFETCH(QString, substituteRoot);
    QFETCH(QString, message);
    QFETCH(int, nature);
    QFETCH(QString, secret);
    QFETCH(int, p2);

    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    FolderWorkstation::addCompany(f);
    f.exec(QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, P2, CAISSE, MP) "
                          "VALUES (2, 'Karim', 0, '', 0, 1, 1)"));
    setSecret(f, utilisateur, stored);
    for (const QString &d : drives)
        ws.drives.volumes.append({d.section('=', 0, 0), d.section('=', 1), QStringLiteral("CLE")});
    ws.useFolder(f);
    ws.signIn(1);

    const int agent = 2;
    TChangePassWordF dlg;
    dlg.Prepare(utilisateur, agent);
    QCOMPARE(dlg._UserLabel->text(), utilisateur != agent
                                         ? QStringLiteral("Mot de passe administrateur")
                                         : QStringLiteral("Mot de passe utilisateur, trice"));
    QCOMPARE(dlg.eOld->isEnabled(), stored == "password" || stored == "clear");
    if (stored == "key")
        QCOMPARE(dlg.eProtect->currentIndex(), 1);
    QCOMPARE(dlg.DriveCombo->count(), int(drives.size()) + 1);
    dlg.eProtect->setCurrentIndex(page);
    QTest::keyClicks(dlg.eOld, oldText);
    QTest::keyClicks(dlg.eNew, newText);
    QTest::keyClicks(dlg.eConfirm, confirm);
    QCOMPARE(dlg.eNew->text(), newText.toUpper());
    dlg.DriveCombo->setCurrentIndex(mainRoot.isEmpty() ? 0 : dlg.DriveCombo->findData(mainRoot));
    dlg.SubstituteDriveCombo->setCurrentIndex(
        substituteRoot.isEmpty() ? 0 : dlg.SubstituteDriveCombo->findData(substituteRoot));
    const QString before = [&] {
        QSqlQuery q(f.open());
        q.exec(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=2"));
        return q.next() ? q.value(0).toString() : QString();
    }();
    dlg.OkClick();
    QCOMPARE(ws.messages, QStringList({message}));
    QCOMPARE(dlg.result(), message == Success ? int(QDialog::Accepted) : 0);

    QSqlQuery q(f.open());
    QVERIFY(q.exec(QStringLiteral("SELECT NATURE, MOTDEPASSE, P2 FROM COMMERCIAUX WHERE CODE=2")) &&
            q.next());
    if (nature < 0) {
        QCOMPARE(q.value(1).toString(), before); // nothing written
        return;
    }
    QCOMPARE(q.value(0).toInt(), nature);
    const QString written = q.value(1).toString();
    if (secret.startsWith(QStringLiteral("hash:"))) {
        const QString clear = secret.mid(5);
        QVERIFY(IsHashed(written));
        // A short password may turn up by chance inside the salt or hash: no field may be it.
        QVERIFY(!written.split(u'$').contains(clear, Qt::CaseInsensitive));
        QVERIFY(VerifyPassword(clear, written));
        QVERIFY(VerifyPassword(clear.toLower(), written)); // compared in capitals
        QVERIFY(!VerifyPassword(clear + "Z", written));
    } else {
        QCOMPARE(written, secret);
    }
    if (utilisateur == agent && stored == "key" && page == 0)
        QCOMPARE(q.value(2).toInt(), p2); // the old substitute stays, unused
    else if (nature == 1)
        QCOMPARE(q.value(2).toInt(), p2);
}

void TestPassword::fixedDrivesNeverOffered()
{
    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    FolderWorkstation::addCompany(f);
    // Only what the provider calls removable is listed, and a volume without a serial is not.
    ws.drives.volumes = {{QStringLiteral("/media/a"), KeyA, QStringLiteral("CLE")},
                         {QStringLiteral("/media/noserial"), QString(), QString()}};
    ws.useFolder(f);
    ws.signIn(1);
    TChangePassWordF dlg;
    dlg.Prepare(1, 1);
    QCOMPARE(dlg.DriveCombo->count(), 2);
    QCOMPARE(dlg.DriveCombo->itemText(1), QStringLiteral("/media/a - CLE"));
    QCOMPARE(dlg.SubstituteDriveCombo->count(), 2);
    if (!qEnvironmentVariableIsEmpty("VORNA_SCREENS")) {
        dlg.show();
        QTest::qWait(200);
        dlg.grab().save(qEnvironmentVariable("VORNA_SCREENS") + QStringLiteral("/password.png"));
        dlg.eProtect->setCurrentIndex(1);
        QTest::qWait(100);
        dlg.grab().save(qEnvironmentVariable("VORNA_SCREENS") + QStringLiteral("/password-key.png"));
    }
}

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
