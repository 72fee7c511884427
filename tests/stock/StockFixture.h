#pragma once

// A signed-in company folder for the stock windows: the template copy with a company row,
// the data modules, the questions answered by the test and the refusals collected instead
// of shown.

#include "platform/Guard.h"
#include "platform/Registry.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/SqlDataSet.h"
#include "tests/core/SignInFixture.h"

#include <QSqlQuery>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

struct StockFixture {
    SignInFixture sign;
    std::unique_ptr<TDataG> dataG;
    QStringList questions; // every MsgDlg text, in order
    QStringList refusals;  // the texts of exceptions that reached the user
    // The answer of every question (6 Oui, 7 Non, 1 OK); a test may change it.
    std::function<int(const QString &)> answer = [](const QString &) { return 6; };
    DialogAnswerer answerer;

    // Setup: statements run before the sign-in (a user's rights, the company's options).
    explicit StockFixture(int user = 1, const QStringList &setup = {})
    {
        if (!sign.folder.isValid())
            return;
        for (const QString &sql : setup)
            sign.folder.exec(sql);
        // Window placements go to the test's own settings.
        Registry::setFileName(sign.folder.folder() + QStringLiteral("settings.ini"));
        answerer.OnMessage([this](const TShownDialog &d) {
            questions << d.Text;
            return d.Either(answer(d.Text));
        });
        SetGuardHandler([this](std::exception_ptr e) {
            if (!IsAbort(e))
                refusals << ExceptionText(e);
        });
        sign.signInDirectly(user);
        dataG = std::make_unique<TDataG>();
    }
    ~StockFixture()
    {
        dataG.reset();
        SetGuardHandler(nullptr);
    }

    bool exec(const QString &sql) { return sign.folder.exec(sql); }

    // The first column of the first row, read on the program's own connection.
    QVariant value(const QString &sql) { return SelectValue(TDM::SQLConName, sql); }
    int count(const QString &sql) { return value(sql).toInt(); }
};

// Runs Answer on the next modal dialog of class T once it is shown (the caller then opens
// it with exec()); gives up after a few seconds. The watch can be stopped (deleted).
template <class T> QPointer<QTimer> WhenModal(std::function<void(T *)> Answer)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, Answer] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!d)
            return;
        Answer(d);
        // An answer that failed half-way leaves the dialog open: close it rather than wait.
        QPointer<QDialog> left(d);
        QTimer::singleShot(3000, [left] {
            if (left && left->isVisible())
                left->reject();
        });
    });
    timer->start(10);
    return timer;
}
