/*
 * Lets a test drive a main window and then check what it did, by keeping recorders behind the
 * interfaces that window calls. A form owns its navigator: a key or a ChData call reaches the
 * form's handler first, and the dataset action is recorded only if the handler lets it continue.
 * Dataset objects serve purely as handles, since their state, record count and field values sit in
 * a hash inside the data layer, keyed by pointer. Failures are switched on by the test through
 * public fields, such as a post that throws or a save that returns false. Results are read back
 * from public lists, or from a string list the test passes in.
 */
#pragma once

// Stand-ins for the business windows, their record navigators and the data layer, so
// that the main window can be driven without a database.

#include "core/contracts/BusinessForm.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/services/FolderDialogs.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"

#include <QMap>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

// A navigator over a pretend dataset. ChData runs the form's handler first, then the
// dataset action (recorded), as the record navigator does.
class FakeNavigator : public QObject, public NavigatorLink
{
public:
    explicit FakeNavigator(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("Navigator")); }

    QString Caption() const override { return caption; }
    bool HasDataSource() const override { return hasData; }
    quint32 VisibleBtns() const override { return visible; }
    quint32 ActiveButtons() const override { return active; }
    // Continue starts true and is passed by reference, so a handler that clears it stops the
    // dataset action while the call itself has still been seen.
    void ChData(int Index) override
    {
        bool cont = true;
        if (OnExecute)
            OnExecute(Index, cont);
        // Only indexes up to Refresh count as dataset actions; anything above it ends with the
        // handler. Without a data source nothing is recorded either.
        if (cont && hasData && Index <= NavAction::Refresh)
            datasetActions << Index;
    }
    // Key is an in-out argument: it is set to 0 when the navigator takes the key and left as it
    // was otherwise, which is how the caller can tell whether to go on handling it.
    void LaTouche(QObject *, int &Key, Qt::KeyboardModifiers Shift) override
    {
        // Masking drops other flags, such as the keypad one, so that the exact comparisons below
        // still match. Ctrl+Shift+D does not equal plain Ctrl and is therefore left alone.
        const Qt::KeyboardModifiers m = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        auto vis = [this](int a) { return (visible & NavAction::Bit(a)) != 0; };
        auto act = [this](int a) { return (active & NavAction::Bit(a)) != 0; };
        auto run = [&](int a) {
            // Cleared before the action runs, so the key already counts as taken while the handler
            // executes.
            Key = 0;
            ChData(a);
        };
        // F5 is swallowed as soon as Refresh is visible, even when it is inactive and nothing
        // runs. The function keys below test visibility alone, and none of them looks at the
        // modifiers.
        if (Key == Qt::Key_F5 && vis(NavAction::Refresh)) {
            Key = 0;
            if (act(NavAction::Refresh))
                ChData(NavAction::Refresh);
            return;
        }
        if (Key == Qt::Key_F11 && vis(NavAction::Print))
            return run(NavAction::Print);
        if (Key == Qt::Key_F12 && vis(NavAction::Filter))
            return run(NavAction::Filter);
        if (Key == Qt::Key_F10 && vis(NavAction::Accept))
            return run(NavAction::Accept);
        if (Key == Qt::Key_F9 && vis(NavAction::Menu))
            return run(NavAction::Menu);
        if (m == Qt::ControlModifier) {
            const QHash<int, int> ctrl = {{Qt::Key_D, NavAction::First}, {Qt::Key_P, NavAction::Prior},
                                          {Qt::Key_N, NavAction::Next},  {Qt::Key_L, NavAction::Last},
                                          {Qt::Key_E, NavAction::Post},  {Qt::Key_F, NavAction::Search}};
            // These shortcuts need the button both visible and active; if either is missing, Key
            // keeps its value and passes through.
            if (ctrl.contains(Key) && vis(ctrl[Key]) && act(ctrl[Key]))
                return run(ctrl[Key]);
            if (Key == Qt::Key_O && vis(NavAction::Options))
                return run(NavAction::Options);
        }
        if (m == (Qt::ControlModifier | Qt::AltModifier) && Key == Qt::Key_Z && vis(NavAction::Cancel) &&
            act(NavAction::Cancel))
            return run(NavAction::Cancel);
    }
    // Holds a single handler: setting another replaces the previous one.
    void SetButtonSetChangedHandler(std::function<void()> handler) override { changed = std::move(handler); }

    void setSets(quint32 v, quint32 a)
    {
        // Both sets are stored before the handler is called, so that it never reads a new visible
        // set beside an old active one.
        visible = v;
        active = a;
        if (changed)
            changed();
    }

    QString caption;
    bool hasData = true;
    quint32 visible = 0;
    quint32 active = 0;
    QList<int> datasetActions;
    // Runs on every ChData call, even when hasData is false.
    std::function<void(int Index, bool &Continue)> OnExecute;
    std::function<void()> changed;
};

// A business window: a few edits in tab order, a memo, a rich-text note, and its navigator.
// It offers the main window its interface: the calls it receives are recorded, and the
// datasets a test gives it are handed over by role.
class FakeForm : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit FakeForm(const QString &caption, QWidget *parent = nullptr) : QWidget(parent)
    {
        setWindowTitle(caption);
        auto *l = new QVBoxLayout(this);
        l->setSpacing(4);
        // Creation order matters: Qt chains focus in the order the children are made, so this list
        // is also the tab order.
        for (const char *name : {"Edit1", "Edit2", "Tag1000", "Memo", "Rich", "Edit3", "Button"}) {
            QWidget *w = nullptr;
            const QString n = QString::fromLatin1(name);
            if (n == QLatin1String("Memo"))
                w = new QPlainTextEdit(this);
            else if (n == QLatin1String("Rich"))
                w = new QTextEdit(this);
            else if (n == QLatin1String("Button"))
                w = new QPushButton(QStringLiteral("Action"), this);
            else
                w = new QLineEdit(n, this);
            w->setObjectName(n);
            w->setFixedHeight(n == QLatin1String("Memo") || n == QLatin1String("Rich") ? 48 : 24);
            l->addWidget(w);
        }
        findChild<QWidget *>(QStringLiteral("Tag1000"))->setProperty("Tag", 1000);
        nav = new FakeNavigator(this);
        nav->caption = caption;
        // With these defaults Ctrl+D runs First, F5 is taken without running anything because
        // Refresh is visible but inactive, and Ctrl+E is left to the caller because Post is
        // inactive.
        nav->visible = NavAction::Bit(NavAction::First) | NavAction::Bit(NavAction::Insert) |
                       NavAction::Bit(NavAction::Post) | NavAction::Bit(NavAction::Cancel) |
                       NavAction::Bit(NavAction::Refresh);
        nav->active = NavAction::Bit(NavAction::First) | NavAction::Bit(NavAction::Insert);
        nav->OnExecute = [this](int Index, bool &Continue) {
            // Recorded before the test's hook runs, so a refused action still shows here. If
            // onExecute clears Continue for Post, handled contains Post but the navigator's
            // datasetActions does not.
            handled << Index;
            if (onExecute)
                onExecute(Index, Continue);
        };
    }
    QWidget *w(const char *name) const { return findChild<QWidget *>(QString::fromLatin1(name)); }

    // The dataset of a role (a handle the fake data layer keeps the state of), made on demand.
    TDataSet *dataSet(WindowData role, const QString &name)
    {
        if (!datasets.contains(role)) {
            auto *d = new TClientDataSet(this);
            d->setObjectName(name);
            datasets.insert(role, d);
        }
        return datasets.value(role);
    }

    void RefreshData() override { calls << QStringLiteral("RefreshData"); }
    void PrepareData() override { calls << QStringLiteral("PrepareData"); }
    void LoadProperties() override { calls << QStringLiteral("LoadProperties"); }
    void NavigatorExecute(int Index) override { calls << QStringLiteral("NavigatorExecute %1").arg(Index); }
    void ShowData() override { calls << QStringLiteral("ShowData"); }
    void ChangeCustomer() override { calls << QStringLiteral("ChangeCustomer"); }
    void RefreshPrices() override { calls << QStringLiteral("RefreshPrices"); }
    // Gives null for a role whose dataset has not been made yet, and never creates one.
    TDataSet *WindowDataSet(WindowData Role) override { return datasets.value(Role); }
    // Keeps just the latest key for each role.
    void RememberCurrent(WindowData Role, const QVariant &Key) override { remembered.insert(Role, Key); }
    // The constructor makes no child of this name, so the result is null until one is added.
    QWidget *eCB() override { return findChild<QWidget *>(QStringLiteral("eCB")); }

    FakeNavigator *nav;
    QList<int> handled; // the form's navigator handler calls
    std::function<void(int, bool &)> onExecute;
    QStringList calls; // what the main window asked of the window
    QMap<WindowData, TDataSet *> datasets;
    QMap<WindowData, QVariant> remembered;
};

inline void RegisterFakeForm(const QString &cls, const QString &caption = QString())
{
    // Copied into the factory, which runs after this function has returned.
    const QString c = caption.isEmpty() ? cls : caption;
    FormRegistry::instance().registerForm(cls, [c](QWidget *p) -> QWidget * { return new FakeForm(c, p); });
}

// A pretend data layer: shared datasets by name and window datasets by handle, each with a
// state, records and a failing post. Operations are logged as "<what> <owner>|<name>".
class FakeDataSets : public DataSetAccess
{
public:
    struct DS {
        State state = stBrowse;
        // One record by default, so a dataset nobody has configured reads as browsing and not
        // empty.
        int records = 1;
        bool failPost = false;
        QHash<QString, QVariant> fields;
    };
    FakeDataSets() { m_dm.setObjectName(QStringLiteral("DM")); }

    // Builds the "<owner>|<name>" part of the log entries: a shared dataset named Clients gives
    // "DM|Clients", and null gives "|". For a form's dataset the owner is the form's object name,
    // not its window title.
    static QString key(TDataSet *d)
    {
        return (d && d->parent() ? d->parent()->objectName() : QString()) + QLatin1Char('|') +
               (d ? d->objectName() : QString());
    }
    // A shared dataset of the data module, made on first use.
    DS &ds(const QString &name)
    {
        if (!m_shared.contains(name)) {
            auto *d = new TClientDataSet(&m_dm);
            d->setObjectName(name);
            m_shared.insert(name, d);
        }
        // The reference points into a hash, so use it at once: adding another dataset's entry may
        // move it.
        return sets[m_shared.value(name)];
    }
    // A handle seen for the first time gets a default entry, even when the call only reads.
    DS &ds(TDataSet *d) { return sets[d]; }

    // Looks up without creating, so the result is null until ds() has been called with that name.
    TDataSet *Shared(const QString &name) override { return m_shared.value(name); }
    State StateOf(TDataSet *d) override { return ds(d).state; }
    bool IsEmpty(TDataSet *d) override { return ds(d).records == 0; }
    int RecordCount(TDataSet *d) override { return ds(d).records; }
    void RefreshDataSet(TDataSet *d) override { log << QStringLiteral("RefreshDataSet ") + key(d); }
    void Refresh(TDataSet *d) override { log << QStringLiteral("Refresh ") + key(d); }
    void RefreshRecord(TDataSet *d) override { log << QStringLiteral("RefreshRecord ") + key(d); }
    void Edit(TDataSet *d) override { ds(d).state = stEdit; }
    void Append(TDataSet *d) override { ds(d).state = stInsert; }
    void Post(TDataSet *d) override
    {
        // Logged before the failure test, so a failed post appears in the log too.
        log << QStringLiteral("Post ") + key(d);
        // The throw skips the state change, leaving the dataset in edit or insert as it is after a
        // refused post.
        if (ds(d).failPost)
            throw Exception(QStringLiteral("Le champ \"Désignation\" doit avoir une valeur"));
        ds(d).state = stBrowse;
    }
    void Cancel(TDataSet *d) override { ds(d).state = stBrowse; }
    void Close(TDataSet *d) override { ds(d).state = stInactive; }
    bool Locate(TDataSet *d, const QString &f, const QVariant &v) override
    {
        // Nothing is searched: the request is logged, the current record is not modelled, and the
        // answer is always found.
        log << QStringLiteral("Locate %1 %2=%3").arg(key(d), f, v.toString());
        return true;
    }
    QVariant FieldValue(TDataSet *d, const QString &f) override { return ds(d).fields.value(f); }
    void SetFieldValue(TDataSet *d, const QString &f, const QVariant &v) override { ds(d).fields[f] = v; }
    void SetTableName(TDataSet *, const QString &) override {}
    void SetIndexName(TDataSet *, const QString &) override {}
    void ReconnectDataSets(QObject *) override {}

    QHash<TDataSet *, DS> sets;
    QStringList log;

private:
    // Parent of the shared datasets: it deletes them with this object and supplies the "DM" owner
    // name in the log.
    QObject m_dm;
    QHash<QString, TDataSet *> m_shared;
};

// The sign-in session and the folder dialogs, recording what they are asked
// ("TDM.TestMe", "TDM.Enregistre <file>", "ChangeUserPassword <user>" ...).
class FakeSession : public ISession, public IFolderDialogs
{
public:
    // The list is borrowed, not owned, and must outlive this object. Passing the same list
    // elsewhere puts all the calls in one sequence.
    explicit FakeSession(QStringList *calls) : m_calls(calls) {}
    void TestMe() override { *m_calls << QStringLiteral("TDM.TestMe"); }
    void CloseDataSets() override
    {
        *m_calls << QStringLiteral("TDM.CloseDataSets");
        // The hook runs after the call is recorded, so whatever it logs comes later in the list.
        if (onCloseDataSets)
            onCloseDataSets();
    }
    bool Enregistre(const QString &ToWhere) override
    {
        *m_calls << QStringLiteral("TDM.Enregistre ") + ToWhere;
        // The attempt is recorded whichever result the test has chosen.
        return saves;
    }
    QString GetRS() override { return QString(); }
    void SelectServerFolder() override { *m_calls << QStringLiteral("SelectServerFolder"); }
    void SelectCompanyFolder() override { *m_calls << QStringLiteral("SelectCompanyFolder"); }
    void SearchCompanyFolders() override { *m_calls << QStringLiteral("SearchCompanyFolders"); }
    void ChooseFiscalYear() override { *m_calls << QStringLiteral("ChooseFiscalYear"); }
    void OpenNewCompanyWizard() override { *m_calls << QStringLiteral("OpenNewCompanyWizard"); }
    void ChangeUserPassword(int User, int) override
    {
        *m_calls << QStringLiteral("ChangeUserPassword %1").arg(User);
    }
    void RestoreCopy(const QString &FileName) override
    {
        *m_calls << QStringLiteral("RestoreCopy ") + FileName;
    }

    bool saves = true;
    std::function<void()> onCloseDataSets;

private:
    QStringList *m_calls;
};
