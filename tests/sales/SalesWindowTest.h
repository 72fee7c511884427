#pragma once

// The main window of the sales windows' tests: the library registered, the home screen
// open, every window closed and the questions unanswered after each test.

#include "core/datamodule/Globals.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "sales/SalesModule.h"
#include "tests/support/TestMainWindow.h"

#include <QObject>
#include <QTemporaryDir>

class SalesWindowTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        registerSalesModule();
        StartTestMainWindow(m_dir.filePath(QStringLiteral("registry.ini")));
    }
    void cleanupTestCase() { delete MF; }
    void cleanup()
    {
        MF->CloseAllWindows();
        UserCode = 1;
    }
};
