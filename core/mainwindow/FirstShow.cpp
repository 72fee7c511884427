/*
 * Ties callbacks to two moments: a window's first show, caught by an event filter, and a change of
 * the open fiscal year, seen through a data source on the shared Exercices data set. Both
 * callbacks run inside Guarded.
 */
#include "core/mainwindow/FirstShow.h"

#include "components/qoHooks.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/data/DataSource.h"
#include "platform/Guard.h"

#include <QEvent>

#include <memory>

namespace
{
class FirstShowFilter : public QObject
{
public:
    FirstShowFilter(QWidget *window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Filter and work are given up before the work runs, so a show event caused by the
            // work itself cannot start it again.
            watched->removeEventFilter(this);
            auto work = std::move(m_work);
            deleteLater();
            Guarded(work);
        }
        return false;
    }

private:
    std::function<void()> m_work;
};
} // namespace

void RunOnFirstShow(QWidget *Window, std::function<void()> Work)
{
    new FirstShowFilter(Window, std::move(Work));
}

void FollowFiscalYear(QObject *Owner, std::function<void()> Reopen)
{
    if (!DM || !DM->Exercices)
        return;
    auto *source = new TDataSource(Owner);
    source->setDataSet(DM->Exercices);
    auto year = std::make_shared<int>(OpenFiscalYear());
    source->OnDataChange = [year, Reopen = std::move(Reopen)](TDataSource *S, TField *) {
        TDataSet *D = S->DataSet();
        if (!D || !D->Active() || D->IsEmpty() || D->State() != dsBrowse)
            return;
        const int now = D->FieldByName(QStringLiteral("EXERCICE"))->AsInteger();
        // Moving from 2023 to 2024 stores 2024 before Reopen runs, so data changes that Reopen
        // causes within 2024 stop here.
        if (now == *year)
            return;
        *year = now;
        Guarded(Reopen);
    };
}
