#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A fresh copy of the template database in a temporary folder of its own, so that
// every test (and every ctest -j worker) works on its own data.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();

    bool isValid() const { return m_ok; }
    QString errorString() const { return m_error; }

    QString folder() const;       // with a trailing '/'
    QString databasePath() const; // folder() + "QVK_TEST.QVB"

    // A plain Qt Sql connection on the copy, opened embedded. The name defaults to a
    // unique one; the connection is removed when the fixture goes.
    QSqlDatabase open(const QString &connectionName = QString());

    // Closes every connection the fixture opened, so that the file is free for another
    // engine or a replacement (exec() opens a fresh one afterwards).
    void closeConnections();

    // Runs statements directly (fixture set-up); fails the calling test on error.
    bool exec(const QString &sql);
    // The first column of the first row, read on a connection of its own (what the database
    // holds now); invalid when there is no row.
    QVariant value(const QString &sql);

    // Damages a folder's file as a failing disk or a copy cut short would: "garbage" or "zeros"
    // over its last data page, "cut inside" a page or "cut at boundary" of a page, halfway.
    static bool damage(const QString &File, const QString &Damage);

    static QString binDir();       // where the program and QVK.QVB stand
    static QString templatePath(); // binDir() + "QVK.QVB"

    // The files beside the program as a test process may use them (ExeFolder): a copy made once
    // per process, removed at its end, so that what the program writes beside itself (a
    // report's query list, a template saved, the compressed template) never reaches binDir().
    static QString programFolder();
    // Fills Target with that copy: folders and files copied, the programs and the template
    // database linked (read only, and large).
    static bool copyProgramFiles(const QString &Target);

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
    QStringList m_connections;
};

// The Firebird server the server-mode tests use: one of the test's own (tests/support/TestServer),
// started by the first call. Returns an empty string when it answers, else the reason to skip.
QString serverUnavailableReason();
// That server as the program names it ("127.0.0.1/port"), and its port for a plain connection.
QString serverHost();
int serverPort();
