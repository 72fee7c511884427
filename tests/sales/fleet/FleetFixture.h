#pragma once

// A signed-in folder for the fleet windows: the template's copy, user 1 signed in, the
// windows registered, answers to the program's questions recorded.

#include "tests/core/SignInFixture.h"

#include "core/contracts/FormRegistry.h"
#include "core/dialogs/qoMessages.h"
#include "sales/fleet/Register.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/ProgramStart.h"

#include <QSqlQuery>
#include <QStringList>

#include <memory>

struct FleetFixture {
    std::unique_ptr<SignInFixture> fx = std::make_unique<SignInFixture>();
    QStringList shown;   // messages shown to the operator
    QStringList answers; // answers to AskText, in order
    DialogAnswerer answerer;
    FleetFixture()
    {
        answerer.OnMessage([this](const TShownDialog &d) {
            shown << d.Text;
            return d.Either(6);
        });
        answerer.OnTextQuestion([this](const TShownDialog &, QString &Value) {
            if (answers.isEmpty())
                return false;
            Value = answers.takeFirst();
            return true;
        });
        registerFleetFeature();
    }
    ~FleetFixture() { fx.reset(); }
    void signIn() { fx->signInDirectly(1); }
    bool exec(const QString &Sql) { return fx->folder.exec(Sql); }
    QVariant value(const QString &Sql)
    {
        QSqlDatabase db = fx->folder.open();
        QSqlQuery q(db);
        if (!q.exec(Sql) || !q.next())
            return {};
        return q.value(0);
    }
    QList<QVariant> column(const QString &Sql)
    {
        QSqlDatabase db = fx->folder.open();
        QSqlQuery q(db);
        QList<QVariant> r;
        if (q.exec(Sql))
            while (q.next())
                r << q.value(0);
        return r;
    }
};
