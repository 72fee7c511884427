#pragma once

// What the payment tests of sales and purchasing share: a document window that payments are
// opened from, and a value read straight from a test folder.

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "documents/payments/PaymentForms.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/DataSet.h"
#include "core/services/PaymentDocument.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <future>
#include <thread>

class StubPaymentDocument : public QWidget, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IPaymentDocument)
public:
    int Tiers = 0, Kind = 0;
    qint64 Key = 0;
    double Amount = 0;
    int Changed = 0;
    int PaymentThirdParty() const override { return Tiers; }
    int PaymentDocumentKind() const override { return Kind; }
    qint64 PaymentDocumentKey() const override { return Key; }
    double PaymentAmount() const override { return Amount; }
    void PaymentsChanged() override { ++Changed; }
};

// The first column of the first row of Sql, null when there is none.
inline QVariant FolderValue(TestFolder &Folder, const QString &Sql)
{
    QSqlDatabase db = Folder.open();
    QSqlQuery q(db);
    if (!q.exec(Sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// Every message box of a test, recorded and answered with Answer (6: "Oui").
struct RecordedDialogs {
    QStringList Asked;
    int Answer = 6;
    DialogAnswerer Answerer;
    RecordedDialogs()
    {
        Answerer.OnMessage([this](const TShownDialog &d) {
            Asked << d.Text;
            return d.Either(Answer);
        });
    }
};

// A new payment of Amount (in AmountField) by ThirdParty, on the page of the documents it
// still has to pay, none filtered out. The code of the first document of Kind; 0 when none.
inline int ShowUnpaidOf(TPaymentWindow &Window, int ThirdParty, const QString &AmountField, double Amount,
                        int Kind)
{
    TPaymentData *d = Window.Data;
    Window.NewRG();
    d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(ThirdParty);
    d->RG_->FieldByName(AmountField)->setAsFloat(Amount);
    Window.ShowPage(1);
    Window.FilterDocuments(2);
    if (!d->Documents->Locate(QStringLiteral("DOCUMENT"), Kind))
        return 0;
    return d->Documents->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

// Another workstation changing a row of the folder and holding it a moment: on a connection of
// its own, in a thread of its own, it runs Update in a transaction, says so (Held) and commits
// HoldMs later. A save begun meanwhile that changes the same row waits for that commit and then
// meets the change, as a save of a second workstation does.
class RowHeldElsewhere
{
public:
    RowHeldElsewhere(const QString &DatabasePath, const QString &Update, int HoldMs = 400)
    {
        std::promise<bool> held;
        m_held = held.get_future();
        m_thread = std::thread([DatabasePath, Update, HoldMs, held = std::move(held)]() mutable {
            const QString name = QStringLiteral("held-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
                db.setDatabaseName(DatabasePath);
                db.setUserName(QStringLiteral("SYSDBA"));
                db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
                bool ok = db.open() && db.transaction();
                if (ok) {
                    QSqlQuery q(db);
                    ok = q.exec(Update) && q.numRowsAffected() > 0;
                }
                held.set_value(ok);
                if (ok) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(HoldMs));
                    db.commit();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    ~RowHeldElsewhere()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    RowHeldElsewhere(const RowHeldElsewhere &) = delete;
    RowHeldElsewhere &operator=(const RowHeldElsewhere &) = delete;

    // Waits until the row is held; false when the other workstation could not change it.
    bool Held() { return m_held.get(); }

private:
    std::future<bool> m_held;
    std::thread m_thread;
};
