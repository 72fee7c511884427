#include "admin/TChangePassWordF.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QComboBox>
#include <QTabWidget>

namespace
{
const QString KeyA = QStringLiteral("-1412567295"); // ABCD-1201: the top bit set
} // namespace

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void fixedDrivesNeverOffered();
};

// Only removable volumes with a serial are offered as keys. (A password or a key changed by its
// user from the home screen, or by the administrator from "Utilisateurs": operator.tst_admin_windows.)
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
