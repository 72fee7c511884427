/*
 * Checks that registering a program's document types writes the type and desktop files at the
 * start under test, yet asks for a rebuild of the desktop's database only when one is due.
 * initTestCase runs first and puts a stub update-mime-database at the head of PATH for the rows to
 * use. A row then describes an earlier start, if there was one, a cache file that may already
 * stand in a temporary folder, and the start under test. The flag filled through the last argument
 * is compared with the row's last column.
 */
#include "platform/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

FileTypeNames names(const QString &Exe, const QString &Title)
{
    return {
        Exe,  QStringLiteral("QVB"), QStringLiteral("QVK"), QStringLiteral("qvl"), QStringLiteral("QVB_File"),
        Title};
}

} // namespace

// The types are written at every start; the desktop's type database is rebuilt only when
// what it is built from changed, or when it was never built.
class TestFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An updater of the test's own: the user's real type database is never touched.
        QVERIFY(m_bin.isValid());
        const QString updater = m_bin.filePath(QStringLiteral("update-mime-database"));
        QFile f(updater);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The stub's folder goes first, so a lookup through PATH meets it before an installed tool
        // of the same name.
        qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

    void databaseRebuiltOnlyOnChange_data()
    {
        QTest::addColumn<bool>("startedBefore");
        QTest::addColumn<bool>("databaseBuilt");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("rebuilt");
        const QString exe = QStringLiteral("/opt/vorna/vorna");
        const QString title = QStringLiteral("VORNA - Café, Restaurant");
        QTest::newRow("first start") << false << false << exe << title << true;
        QTest::newRow("same types, database built") << true << true << exe << title << false;
        QTest::newRow("same types, database never built") << true << false << exe << title << true;
        QTest::newRow("another caption") << true << true << exe << QStringLiteral("VORNA") << true;
        QTest::newRow("the program moved")
            << true << true << QStringLiteral("/usr/bin/vorna") << title << true;
    }
    void databaseRebuiltOnlyOnChange()
    {
        QFETCH(bool, startedBefore);
        QFETCH(bool, databaseBuilt);
        QFETCH(QString, exe);
        QFETCH(QString, title);
        QFETCH(bool, rebuilt);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        bool asked = false;
        // The earlier start uses fixed names, so a row with another exe or title differs from it
        // at the second start.
        if (startedBefore)
            QCOMPARE(RegisterFileTypes(names(QStringLiteral("/opt/vorna/vorna"),
                                             QStringLiteral("VORNA - Café, Restaurant")),
                                       home.path(), &asked),
                     3);
        // The file is created empty: its presence alone stands for a built database.
        if (databaseBuilt) {
            QFile cache(home.filePath(QStringLiteral("mime/mime.cache")));
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
        QCOMPARE(RegisterFileTypes(names(exe, title), home.path(), &asked), 3);
        QCOMPARE(asked, rebuilt);
        // Written whatever the database: the types say what this start says.
        QFile link(home.filePath(QStringLiteral("mime/packages/vorna-qvl_file.xml")));
        QVERIFY(link.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(link.readAll()).contains(QStringLiteral("Chaine de connexion, ") + title));
        QFile desktop(home.filePath(QStringLiteral("applications/vorna.desktop")));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(desktop.readAll()).contains(QStringLiteral("Exec=\"") + exe + u'"'));
    }

private:
    // A member, so that the stub outlives initTestCase and is still there for the rows; the folder
    // goes with the test object.
    QTemporaryDir m_bin;
};

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
