#include "core/mainwindow/TMF.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/Resolver.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/WindowInput.h"
#include "core/contracts/BusinessForm.h"
#include "core/contracts/FormRegistry.h"
#include "core/contracts/RefreshRules.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

// What the tab manager re-reads when a window is opened or becomes active: the rules each
// library declares where it registers its windows (core/contracts/RefreshRules.h), run on the
// window through IRefreshPass. Shared datasets are the data module's, by name; the window is
// reached through its interface IBusinessForm (its datasets by role, its methods). A window
// that does not offer them is not asked.

namespace
{

// A shared list is read again when its table changed since it was read, here or on another
// workstation: the table's row count and a digest of its record versions (each record carries
// the number of the transaction that wrote it) are asked of the database, for all the small
// tables of one opening in one statement. A list over a view, or over a table too long to
// count at every opening, is read every time.
class TableStamps
{
public:
    // True when D holds its table as it stands: read since, with nothing of its own pending.
    static bool Unchanged(TDataSet *D)
    {
        if (D->State() != dsBrowse || !D->Filter().isEmpty())
            return false;
        if (auto *c = qobject_cast<TClientDataSet *>(D); c && c->ChangeCount() > 0)
            return false;
        const QString table = tableOf(D);
        const auto read = readAt().constFind(D);
        if (table.isEmpty() || read == readAt().constEnd() || !read->first)
            return false;
        const QString now = stampOf(table);
        return !now.isEmpty() && now == read->second;
    }
    // After D was read: what its table stood at.
    static void Read(TDataSet *D)
    {
        const QString table = tableOf(D);
        const QString stamp = table.isEmpty() ? QString() : stampOf(table);
        if (stamp.isEmpty())
            readAt().remove(D);
        else
            readAt().insert(D, {QPointer<TDataSet>(D), stamp});
    }
    // A new opening asks the database again.
    static void Forget() { passStamps().clear(); }

private:
    enum Kind { Unknown, Small, Always };
    static constexpr int SmallRows = 2000;

    static QHash<TDataSet *, QPair<QPointer<TDataSet>, QString>> &readAt()
    {
        static QHash<TDataSet *, QPair<QPointer<TDataSet>, QString>> h;
        return h;
    }
    static QHash<QString, Kind> &kinds()
    {
        static QHash<QString, Kind> h;
        return h;
    }
    static QHash<QString, QString> &passStamps()
    {
        static QHash<QString, QString> h;
        return h;
    }

    static QString tableOf(TDataSet *D)
    {
        QString sql;
        if (auto *simple = qobject_cast<TSimpleDataSet *>(D))
            sql = simple->CommandText();
        else if (auto *qo = qobject_cast<TqoDataSet *>(D))
            sql = qo->QueryText();
        static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
        const QString table = Resolver::firstTableOfSelect(sql).toUpper();
        return plain.match(table).hasMatch() ? table : QString();
    }

    static QString stampSql(const QString &table)
    {
        return QStringLiteral("(SELECT COUNT(*) || ':' || COALESCE(MAX(RDB$RECORD_VERSION), 0) || ':' || "
                              "COALESCE(SUM(RDB$RECORD_VERSION), 0) FROM %1)")
            .arg(table);
    }

    // The stamps of Tables, in one statement; empty when the database could not tell. The
    // statement of the small tables known, asked at every opening, costs more to prepare than
    // to run: it is kept prepared (each run sees what is committed when it runs).
    static QStringList ask(const QStringList &tables, bool keep = false)
    {
        QStringList parts;
        for (const QString &t : tables)
            parts << stampSql(t);
        const QString sql = QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(parts.join(u','));
        QStringList stamps;
        if (keep) {
            QSqlError error;
            const bool read = CommittedReads::Select(
                TDM::SQLConName, sql, {}, int(tables.size()),
                [&stamps](const QVector<QVariant> &Row) {
                    for (const QVariant &v : Row)
                        stamps << v.toString();
                    return false;
                },
                &error);
            // A server that stopped answering is said as such, not taken for a stamp unread.
            if (!read &&
                IsServerLossText(EngineTextInFrench(error.databaseText() + u' ' + error.driverText())))
                RaiseSqlError(error);
            return read && stamps.size() == tables.size() ? stamps : QStringList();
        }
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.setForwardOnly(true);
        if (!Statements::Exec(q, sql) || !q.next())
            return {};
        for (int i = 0; i < tables.size(); ++i)
            stamps << q.value(i).toString();
        return stamps;
    }

    // A table seen for the first time: a plain table of few rows is stamped from now on.
    static Kind kindOf(const QString &table)
    {
        Kind &k = kinds()[table];
        if (k != Unknown)
            return k;
        k = Always;
        const QVariant plain = SelectValue(
            TDM::SQLConName,
            QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? AND RDB$VIEW_BLR IS NULL"),
            {table});
        if (plain.toInt() != 1)
            return k;
        // Counted no further than the limit: a long table is not read to learn that it is long.
        const QVariant few = SelectValue(
            TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM %2)")
                                 .arg(SmallRows + 1)
                                 .arg(table));
        if (few.toInt() > SmallRows)
            return k;
        const QStringList stamp = ask({table});
        if (stamp.size() == 1 && stamp.first().section(u':', 0, 0).toInt() <= SmallRows) {
            k = Small;
            passStamps().insert(table, stamp.first());
        }
        return k;
    }

    static QString stampOf(const QString &table)
    {
        if (const auto it = passStamps().constFind(table); it != passStamps().constEnd())
            return *it;
        if (kindOf(table) != Small)
            return QString();
        if (const auto it = passStamps().constFind(table); it != passStamps().constEnd())
            return *it;
        // Every small table known, at once: the lists of this opening ask no more.
        QStringList small;
        for (auto it = kinds().cbegin(); it != kinds().cend(); ++it)
            if (it.value() == Small && !passStamps().contains(it.key()))
                small << it.key();
        const QStringList stamps = ask(small, true);
        for (int i = 0; i < stamps.size(); ++i)
            passStamps().insert(small.at(i), stamps.at(i));
        return passStamps().value(table);
    }
};

// Reads a shared list unless this pass read it already or its table stands as it was read.
void ReadSharedList(DataSetAccess *ds, TDataSet *d)
{
    if (!RefreshReadOnce::First(ds, d))
        return;
    try {
        if (TableStamps::Unchanged(d))
            return;
    } catch (const EDatabaseError &e) {
        // The stamp could not be taken: the list is read as it always was. A server that no
        // longer answers is said as such, once, and not asked again for the list.
        if (IsServerLossText(e.Message) || IsServerLossText(EngineTextInFrench(e.Message)))
            throw;
    } catch (...) {
    }
    ds->RefreshDataSet(d);
    try {
        TableStamps::Read(d);
    } catch (...) {
    }
}

// The pass over the current window that the declared rules run on.
class Step : public IRefreshPass
{
public:
    Step(TqoTabsheet *sheet, DataSetAccess *ds) : m_sheet(sheet), m_ds(ds) {}

    QWidget *form() const { return m_sheet ? m_sheet->Fenetre.data() : nullptr; }
    IBusinessForm *Window() const override { return BusinessFormOf(form()); }

    bool is(const char *cls) const
    {
        return m_sheet && FormRegistry::instance().formIsOfClass(m_sheet->Classe, form(), cls);
    }

    void ReadShared(const char *name) const override
    {
        TDataSet *d = Shared(name);
        if (!d)
            return;
        // A list on a page the window has not built yet is read when the page is.
        if (IBusinessForm *w = Window(); w && !w->ShowsSharedList(QString::fromLatin1(name)))
            return;
        ReadSharedList(m_ds, d);
    }
    TDataSet *Shared(const char *name) const override
    {
        return m_ds ? m_ds->Shared(QString::fromLatin1(name)) : nullptr;
    }
    TDataSet *Own(WindowData role) const override
    {
        IBusinessForm *w = Window();
        return m_ds && w ? w->WindowDataSet(role) : nullptr;
    }
    void ReadOwn(WindowData role) const override
    {
        if (TDataSet *d = Own(role); d && RefreshReadOnce::FirstOfWindow(m_ds, d))
            m_ds->RefreshDataSet(d);
    }
    void Reread(WindowData role) const override
    {
        if (TDataSet *d = Own(role))
            m_ds->Refresh(d);
    }
    bool WindowMadeNow() const override { return RefreshReadOnce::MadeNow(); }
    DataSetAccess *Data() const override { return m_ds; }

    // Re-reads the record the window shows: hands its key to the window (RememberCurrent),
    // posts a pending edit, re-reads the dataset and finds the record again. A pending edit
    // whose save is refused stays as it was: the refusal is shown and the dataset is not
    // re-read, so that the operator's typing is not thrown away.
    void KeepCurrent(WindowData role) const override
    {
        TDataSet *d = Own(role);
        if (!d)
            return;
        const DataSetAccess::State st = m_ds->StateOf(d);
        if (st == DataSetAccess::stInsert || st == DataSetAccess::stInactive)
            return;
        const QVariant key = m_ds->FieldValue(d, QStringLiteral("CODE"));
        Window()->RememberCurrent(role, key);
        if (st == DataSetAccess::stEdit) {
            try {
                m_ds->Post(d);
            } catch (...) {
                Application::HandleCurrentException();
                return;
            }
        }
        m_ds->Refresh(d);
        m_ds->Locate(d, QStringLiteral("CODE"), key);
    }

private:
    TqoTabsheet *m_sheet;
    DataSetAccess *m_ds;
};

// The rules declared by the libraries whose class the window is of, in the order of declaration.
void RunRules(const Step &step, std::vector<RefreshStep> RefreshRule::*Steps)
{
    for (const RefreshRule &r : FormRegistry::instance().refreshRules())
        if (step.is(r.Class))
            for (const RefreshStep &s : r.*Steps)
                s(step);
}
} // namespace

RefreshReadOnce *RefreshReadOnce::s_current = nullptr;

RefreshReadOnce::RefreshReadOnce() : m_outer(s_current == nullptr)
{
    if (m_outer) {
        s_current = this;
        TableStamps::Forget();
    }
}

RefreshReadOnce::~RefreshReadOnce()
{
    if (m_outer)
        s_current = nullptr;
}

bool RefreshReadOnce::First(DataSetAccess *ds, TDataSet *D)
{
    if (!s_current)
        return true;
    if (s_current->m_read.contains(D) && ds->StateOf(D) != DataSetAccess::stInactive)
        return false;
    s_current->m_read.insert(D);
    return true;
}

void RefreshReadOnce::WindowMade()
{
    if (s_current)
        s_current->m_windowMade = true;
}

bool RefreshReadOnce::MadeNow()
{
    return s_current && s_current->m_windowMade;
}

bool RefreshReadOnce::FirstOfWindow(DataSetAccess *ds, TDataSet *D)
{
    const bool fresh = s_current && s_current->m_windowMade && !s_current->m_read.contains(D) &&
                       ds->StateOf(D) == DataSetAccess::stBrowse;
    return First(ds, D) && !fresh;
}

void ReadSharedLists(const QStringList &Names)
{
    DataSetAccess *ds = DataSets();
    if (!ds)
        return;
    RefreshReadOnce once;
    for (const QString &name : Names)
        if (TDataSet *d = ds->Shared(name))
            ReadSharedList(ds, d);
}

void TMF::RefreshLookupData()
{
    QCoreApplication::processEvents();
    if (!DataSetsOpen)
        return;
    WindowDisabled disabled(this);
    RefreshReadOnce once;
    DataSetAccess *ds = DataSets();
    Step step(CurrentSheet, ds);
    step.ReadShared("MP");
    InfoPanel->clear();
    if (ds && CurrentSheet && CurrentSheet->Fenetre)
        ds->ReconnectDataSets(CurrentSheet->Fenetre);
    RunRules(step, &RefreshRule::Lookups);
}

void TMF::RefreshWindowData()
{
    QCoreApplication::processEvents();
    if (!DataSetsOpen)
        return;
    RefreshReadOnce once;
    RefreshLookupData();
    WindowDisabled disabled(this);
    Step step(CurrentSheet, DataSets());
    step.ReadShared("MP");
    RunRules(step, &RefreshRule::Window);
}
