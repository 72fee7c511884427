#pragma once

// A company folder with its data module connected, the prompts answered by the test, and
// cached datasets wired to the posting handlers as the forms wire them.

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/dialogs/qoMessages.h"
#include "core/mainwindow/PostingAnswers.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

#include <memory>

struct PostingFixture {
    TestFolder folder;
    std::unique_ptr<TDM> dm;
    QStringList prompts;  // every AskText prompt, in order
    QStringList answers;  // answers given in order; "<annuler>" presses Annuler
    QStringList messages; // every message box shown
    DialogAnswerer answerer;
    QSqlDatabase other; // a second workstation on the same folder

    explicit PostingFixture(const QString &companyColumns = QString(),
                            const QString &companyValues = QString())
    {
        if (!folder.isValid())
            return;
        QString cols = QStringLiteral("CODE, DBVERSION, DEBUT, FIN, PREFIXE, TYPEGEST");
        QString vals = QStringLiteral("0, 131, '2020-01-01', 2026, '613', 0");
        if (!companyColumns.isEmpty()) {
            cols += QStringLiteral(", ") + companyColumns;
            vals += QStringLiteral(", ") + companyValues;
        }
        folder.exec(QStringLiteral("INSERT INTO ENTREPRISE (%1) VALUES (%2)").arg(cols, vals));
        ExeFolder = TestFolder::programFolder();
        MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        DbServer.clear();
        DbFolder = folder.folder();
        DbName = QStringLiteral("QVK_TEST");
        InitFileKinds();
        UserCode = 1;
        CurrentYear = 2024;
        ExpandCompanyOptions(0, 0, 0, 0, 0);
        answerer.OnTextQuestion([this](const TShownDialog &d, QString &value) {
            prompts << d.Text;
            if (answers.isEmpty())
                return false;
            const QString a = answers.takeFirst();
            if (a == QLatin1String("<annuler>"))
                return false;
            value = a;
            return true;
        });
        answerer.OnMessage([this](const TShownDialog &d) {
            messages << d.Text;
            return 1;
        });
        // The questions of a save are the windows': asked by their dialogs, as the program does.
        InstallPostingAnswers();
        PendingMessage.clear();
        StopApplyLoop = 0;
        BarcodeEntryActive = false;
        dm = std::make_unique<TDM>();
        QVERIFY(dm->ConnectToDB(false));
        other = folder.open();
        QVERIFY(other.isOpen());
    }
    ~PostingFixture() { dm.reset(); }

    // A cached dataset over sql, with the handlers of a profile, opened.
    TqoDataSet *dataset(const QString &sql, TDM::TPostingProfile profile)
    {
        auto *q = new TSQLQuery(dm.get());
        q->setConnectionName(TDM::SQLConName);
        q->setSQL(sql);
        auto *d = new TqoDataSet(dm.get());
        d->setDataSet(q);
        dm->AttachPostingHandlers(d, profile);
        d->Open();
        return d;
    }

    // What the database holds, read by the other workstation.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(other);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    int count(const QString &sql) { return value(sql).toInt(); }
    bool otherExec(const QString &sql)
    {
        QSqlQuery q(other);
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return ok;
    }
    // The server's text of a refused statement (empty when accepted).
    QString refusal(const QString &sql)
    {
        QSqlQuery q(other);
        if (q.exec(sql))
            return QString();
        return SqlErrorText(q.lastError());
    }
};

// The French text of the exception a call raises; "<none>" when it raises nothing.
template <typename F> QString raisedText(F &&f)
{
    try {
        f();
    } catch (const EAbort &) {
        return QStringLiteral("<abort>");
    } catch (const Exception &e) {
        return e.Message;
    }
    return QStringLiteral("<none>");
}
