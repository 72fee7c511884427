#pragma once

// Two workstations on one folder through the tests' own Firebird server: the test starts its
// own executable twice, as workstations "A" and "B", each the whole program run by the operator
// harness (tests/support/Operator.h) on the same database file, reached through the server.
// The two meet before their timed steps so that these cross, and leave word for the test,
// which then reads the folder through the server.
//
//   class Station : public QObject { ... uses Workstations::Meet(), Name(), Tell() ... };
//   class TestX : public QObject { ... Workstations w; w.Run({...}, &said); w.Value(...) ... };
//   WORKSTATIONS_TEST_MAIN(Station, TestX)

#include "tests/support/Operator.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class TestServer;

class Workstations
{
public:
    // A server of the test's own, and a copy of the demo folder in its folder.
    Workstations();
    ~Workstations();
    Workstations(const Workstations &) = delete;
    Workstations &operator=(const Workstations &) = delete;

    // Empty when the workstations can run; otherwise why the test cannot (no server installed).
    QString unavailableReason() const;
    bool isValid() const { return m_valid; }
    QString FolderFile() const { return m_folderFile; }
    // The server as the program names it ("127.0.0.1/port"), for programs started otherwise.
    QString Server() const;

    // Starts the two workstations, with Environment added to theirs (read there with
    // qEnvironmentVariable), and waits until both end. False when either failed; Said then
    // holds what they printed.
    // Killed: the workstations that end themselves as a killed program does (KillSelf), which
    // counts as their normal end.
    bool Run(const QMap<QString, QString> &Environment, QString *Said, const QStringList &Killed = {});
    // What workstation Name left with Tell() during the last run.
    QString Told(const QString &Name) const;

    // Reads and changes the folder through the server, on a connection of the test's own,
    // closed again at once so that the workstations meet no other transaction.
    QVariant Value(const QString &Sql);
    bool Exec(const QString &Sql);

    // ---- Inside a workstation --------------------------------------------------------
    static bool IsWorkstation();
    static QString Name(); // "A" or "B"
    // Waits until the other workstation is ready too.
    static bool Meet();
    // The same at a named point, for workstations that meet again and again (a round's start).
    static bool Meet(const QString &Point);
    // Leaves Text for the test.
    static bool Tell(const QString &Text);
    // What workstation Name left with Tell() so far in this run (the other one's, after a Meet).
    static QString Heard(const QString &Name);
    // Ends the workstation at once, as "kill -9" does: nothing closed, nothing said to the server.
    [[noreturn]] static void KillSelf();
    // The workstation's tests run inside the program opened on the folder through the server.
    static int RunStation(int argc, char **argv, const std::function<int(int, char **)> &Tests);

private:
    std::unique_ptr<TestServer> m_server;
    QString m_folderFile;
    bool m_valid = false;
    std::unique_ptr<QTemporaryDir> m_meeting;
};

// The test, or, started by it, one of its workstations.
#define WORKSTATIONS_TEST_MAIN(StationObject, TestObject)                                                    \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        if (Workstations::IsWorkstation())                                                                   \
            return Workstations::RunStation(argc, argv, [](int c, char **v) {                                \
                StationObject station;                                                                       \
                return QTest::qExec(&station, c, v);                                                         \
            });                                                                                              \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
