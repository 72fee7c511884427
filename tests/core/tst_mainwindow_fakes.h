#pragma once

// Stand-ins for the business windows, their record navigators and the data layer, so
// that the main window can be driven without a database.

#include "core/DataSetAccess.h"
#include "core/FormRegistry.h"
#include "core/NavigatorLink.h"
#include "platform/Exceptions.h"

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
    void ChData(int Index) override
    {
        bool cont = true;
        if (OnExecute)
            OnExecute(Index, cont);
        if (cont && hasData && Index <= NavAction::Refresh)
            datasetActions << Index;
    }
    void LaTouche(QObject *, int &Key, Qt::KeyboardModifiers Shift) override
    {
        const Qt::KeyboardModifiers m = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        auto vis = [this](int a) { return (visible & NavAction::Bit(a)) != 0; };
        auto act = [this](int a) { return (active & NavAction::Bit(a)) != 0; };
        auto run = [&](int a) {
            Key = 0;
            ChData(a);
        };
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
            if (ctrl.contains(Key) && vis(ctrl[Key]) && act(ctrl[Key]))
                return run(ctrl[Key]);
            if (Key == Qt::Key_O && vis(NavAction::Options))
                return run(NavAction::Options);
        }
        if (m == (Qt::ControlModifier | Qt::AltModifier) && Key == Qt::Key_Z && vis(NavAction::Cancel) &&
            act(NavAction::Cancel))
            return run(NavAction::Cancel);
    }
    void SetButtonSetChangedHandler(std::function<void()> handler) override { changed = std::move(handler); }

    void setSets(quint32 v, quint32 a)
    {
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
    std::function<void(int Index, bool &Continue)> OnExecute;
    std::function<void()> changed;
};

// A business window: a few edits in tab order, a memo, a rich-text note, and its navigator.
class FakeForm : public QWidget
{
public:
    explicit FakeForm(const QString &caption, QWidget *parent = nullptr) : QWidget(parent)
    {
        setWindowTitle(caption);
        auto *l = new QVBoxLayout(this);
        l->setSpacing(4);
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
        nav->visible = NavAction::Bit(NavAction::First) | NavAction::Bit(NavAction::Insert) |
                       NavAction::Bit(NavAction::Post) | NavAction::Bit(NavAction::Cancel) |
                       NavAction::Bit(NavAction::Refresh);
        nav->active = NavAction::Bit(NavAction::First) | NavAction::Bit(NavAction::Insert);
        nav->OnExecute = [this](int Index, bool &Continue) {
            handled << Index;
            if (onExecute)
                onExecute(Index, Continue);
        };
    }
    QWidget *w(const char *name) const { return findChild<QWidget *>(QString::fromLatin1(name)); }

    FakeNavigator *nav;
    QList<int> handled; // the form's NavigatorExecute calls
    std::function<void(int, bool &)> onExecute;
};

inline void RegisterFakeForm(const QString &cls, const QString &caption = QString())
{
    const QString c = caption.isEmpty() ? cls : caption;
    FormRegistry::instance().registerForm(cls, [c](QWidget *p) -> QWidget * { return new FakeForm(c, p); });
}

// A pretend data layer: datasets by "owner|path", with state, records and a failing post.
class FakeDataSets : public DataSetAccess
{
public:
    struct DS {
        State state = stBrowse;
        int records = 1;
        bool failPost = false;
        QHash<QString, QVariant> fields;
    };
    static QString key(QObject *owner, const QString &path)
    {
        return (owner ? owner->objectName() : QStringLiteral("DM")) + QLatin1Char('|') + path;
    }
    DS &ds(QObject *owner, const QString &path) { return sets[key(owner, path)]; }

    bool Exists(QObject *o, const QString &p) override { return sets.contains(key(o, p)); }
    QObject *DataSetObject(QObject *, const QString &) override { return nullptr; }
    State StateOf(QObject *o, const QString &p) override { return ds(o, p).state; }
    bool IsEmpty(QObject *o, const QString &p) override { return ds(o, p).records == 0; }
    int RecordCount(QObject *o, const QString &p) override { return ds(o, p).records; }
    void RefreshDataSet(QObject *o, const QString &p) override
    {
        log << QStringLiteral("RefreshDataSet ") + key(o, p);
    }
    void Refresh(QObject *o, const QString &p) override { log << QStringLiteral("Refresh ") + key(o, p); }
    void RefreshRecord(QObject *o, const QString &p) override
    {
        log << QStringLiteral("RefreshRecord ") + key(o, p);
    }
    void Edit(QObject *o, const QString &p) override { ds(o, p).state = stEdit; }
    void Append(QObject *o, const QString &p) override { ds(o, p).state = stInsert; }
    void Post(QObject *o, const QString &p) override
    {
        log << QStringLiteral("Post ") + key(o, p);
        if (ds(o, p).failPost)
            throw Exception(QStringLiteral("Le champ \"Désignation\" doit avoir une valeur"));
        ds(o, p).state = stBrowse;
    }
    void Cancel(QObject *o, const QString &p) override { ds(o, p).state = stBrowse; }
    void Close(QObject *o, const QString &p) override { ds(o, p).state = stInactive; }
    bool Locate(QObject *o, const QString &p, const QString &f, const QVariant &v) override
    {
        log << QStringLiteral("Locate %1 %2=%3").arg(key(o, p), f, v.toString());
        return true;
    }
    QVariant FieldValue(QObject *o, const QString &p, const QString &f) override
    {
        return ds(o, p).fields.value(f);
    }
    void SetFieldValue(QObject *o, const QString &p, const QString &f, const QVariant &v) override
    {
        ds(o, p).fields[f] = v;
    }
    void SetTableName(QObject *, const QString &, const QString &) override {}
    void SetIndexName(QObject *, const QString &, const QString &) override {}
    void ReconnectDataSets(QObject *) override {}

    QHash<QString, DS> sets;
    QStringList log;
};
