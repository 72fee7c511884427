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
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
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
    // What D's table stands at, as this opening found it; empty for a list read every time.
    // Asked before the list is read: a change another workstation commits while it is read is
    // then seen at the next opening instead of being taken for read.
    static QString Now(TDataSet *D)
    {
        const QString table = tableOf(D);
        return table.isEmpty() ? QString() : stampOf(table);
    }
    // True when D holds its table as it stands at Stamp: read since, with nothing of its own
    // pending.
    static bool Unchanged(TDataSet *D, const QString &Stamp)
    {
        if (Stamp.isEmpty() || D->State() != dsBrowse || !D->Filter().isEmpty())
            return false;
        if (auto *c = qobject_cast<TClientDataSet *>(D); c && c->ChangeCount() > 0)
            return false;
        const auto read = readAt().constFind(D);
        return read != readAt().constEnd() && read->first && read->second == Stamp;
    }
    // D was read with its table at Stamp.
    static void Read(TDataSet *D, const QString &Stamp)
    {
        if (Stamp.isEmpty())
            readAt().remove(D);
        else
            readAt().insert(D, {QPointer<TDataSet>(D), Stamp});
    }
    // A new opening asks the database again. What the tables are is learnt once per
    // connection; what a list was read at holds as long as the folder is the same.
    static void Forget()
    {
        passStamps().clear();
        QString folder, connection;
        try {
            const QSqlDatabase db = ConnectionByName(TDM::SQLConName);
            folder = db.hostName() + u'|' + db.databaseName();
            const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
            connection = folder + u'|';
            if (handle.isValid() && handle.constData())
                connection += QString::fromLatin1(
                    QByteArray(static_cast<const char *>(handle.constData()), handle.metaType().sizeOf())
                        .toHex());
        } catch (...) {
            return;
        }
        if (catalogue().connection != connection) {
            catalogue() = Catalogue();
            catalogue().connection = connection;
        }
        if (readFolder() != folder) {
            readFolder() = folder;
            readAt().clear();
        }
    }

private:
    enum Kind { Unknown, Small, Always };
    static constexpr int SmallRows = 2000;

    // What the tables of the connection are: its own tables, learnt in one statement, and the
    // kind of each one a list read.
    struct Catalogue {
        QString connection;
        bool read = false;
        QSet<QString> tables;
        QHash<QString, Kind> kinds;
    };
    static Catalogue &catalogue()
    {
        static Catalogue c;
        return c;
    }
    static QString &readFolder()
    {
        static QString f;
        return f;
    }
    static QHash<TDataSet *, QPair<QPointer<TDataSet>, QString>> &readAt()
    {
        static QHash<TDataSet *, QPair<QPointer<TDataSet>, QString>> h;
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

    // Read no further than one row past the limit: a long table is not read to learn that it
    // is long, and a small one is read whole.
    static QString stampSql(const QString &table)
    {
        return QStringLiteral("(SELECT COUNT(*) || ':' || COALESCE(MAX(V), 0) || ':' || COALESCE(SUM(V), 0) "
                              "FROM (SELECT FIRST %1 RDB$RECORD_VERSION AS V FROM %2))")
            .arg(SmallRows + 1)
            .arg(table);
    }

    // A server that stopped answering is said as such, not taken for a table unknown.
    static void raiseServerLoss(const QSqlError &error)
    {
        if (IsServerLossText(EngineTextInFrench(error.databaseText() + u' ' + error.driverText())))
            RaiseSqlError(error);
    }

    // The stamps of Tables, in one statement; empty when the database could not tell. The
    // statement of the small tables known, asked at every opening, costs more to prepare than
    // to run: it is kept prepared (each run sees what is committed when it runs).
    static QStringList ask(const QStringList &tables, bool keep)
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
            if (!read)
                raiseServerLoss(error);
            return read && stamps.size() == tables.size() ? stamps : QStringList();
        }
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.setForwardOnly(true);
        if (!Statements::Exec(q, sql) || !q.next()) {
            raiseServerLoss(q.lastError());
            return {};
        }
        for (int i = 0; i < tables.size(); ++i)
            stamps << q.value(i).toString();
        return stamps;
    }

    // The folder's own tables (its views and the engine's tables apart), in one statement.
    static QSet<QString> ownTables()
    {
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.setForwardOnly(true);
        QSet<QString> tables;
        const bool read =
            Statements::Exec(
                q, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                  "WHERE RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")) &&
            Statements::Fetch(q, [&] {
                tables.insert(q.value(0).toString());
                return true;
            });
        if (!read)
            raiseServerLoss(q.lastError());
        return tables;
    }

    // A table seen for the first time is stamped when it is one of the folder's own tables; its
    // first stamp tells whether it is small enough to be stamped from then on.
    static Kind kindOf(const QString &table)
    {
        Catalogue &c = catalogue();
        if (const auto it = c.kinds.constFind(table); it != c.kinds.constEnd())
            return *it;
        if (!c.read) {
            c.tables = ownTables();
            c.read = true;
        }
        if (!c.tables.contains(table)) {
            c.kinds.insert(table, Always);
            return Always;
        }
        return Unknown;
    }

    static QString stampOf(const QString &table)
    {
        if (const auto it = passStamps().constFind(table); it != passStamps().constEnd())
            return *it;
        const Kind kind = kindOf(table);
        if (kind == Always)
            return QString();
        // Every small table known, at once: the lists of this opening ask no more.
        QStringList tables;
        const Catalogue &c = catalogue();
        for (auto it = c.kinds.cbegin(); it != c.kinds.cend(); ++it)
            if (it.value() == Small && !passStamps().contains(it.key()))
                tables << it.key();
        tables.sort();
        if (kind == Unknown)
            tables.prepend(table);
        const QStringList stamps = ask(tables, kind != Unknown);
        if (stamps.isEmpty() && kind == Unknown)
            catalogue().kinds.insert(table, Always);
        for (int i = 0; i < stamps.size(); ++i) {
            if (stamps.at(i).section(u':', 0, 0).toInt() > SmallRows) {
                catalogue().kinds.insert(tables.at(i), Always);
                continue;
            }
            catalogue().kinds.insert(tables.at(i), Small);
            passStamps().insert(tables.at(i), stamps.at(i));
        }
        return passStamps().value(table);
    }
};

// Reads a shared list unless this pass read it already or its table stands as it was read.
void ReadSharedList(DataSetAccess *ds, TDataSet *d)
{
    if (!RefreshReadOnce::First(ds, d))
        return;
    QString stamp;
    try {
        stamp = TableStamps::Now(d);
        if (TableStamps::Unchanged(d, stamp))
            return;
    } catch (const EDatabaseError &e) {
        // The stamp could not be taken: the list is read as it always was. A server that no
        // longer answers is said as such, once, and not asked again for the list.
        if (IsServerLossText(e.Message) || IsServerLossText(EngineTextInFrench(e.Message)))
            throw;
        stamp.clear();
    } catch (...) {
        stamp.clear();
    }
    ds->RefreshDataSet(d);
    TableStamps::Read(d, stamp);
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!DataSetsOpen)
        return;
    RefreshReadOnce once;
    RefreshLookupData();
    WindowDisabled disabled(this);
    Step step(CurrentSheet, DataSets());
    step.ReadShared("MP");
    RunRules(step, &RefreshRule::Window);
}
