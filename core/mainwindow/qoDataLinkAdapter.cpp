/*
 * Wraps a TqoDataLink in the NavigatorLink interface the main window's bar works with, and fills
 * the component library's hooks with core routines. Installing registers adapt, which gives a
 * navigator its one wrapper, made at the first request and found again among its children
 * afterwards. The wrapper forwards calls to the navigator and passes its button changes back to
 * the handler the bar has set.
 */
#include "core/mainwindow/qoDataLinkAdapter.h"

#include "core/contracts/BusinessForm.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/PendingEdits.h"
#include "core/datamodule/QueryTemplates.h"

#include "components/qoDataLink.h"
#include "components/qoHooks.h"

namespace
{

// The bar's view of one TqoDataLink; a child of the navigator, so it lives and dies with it.
class DataLinkNavigator : public QObject, public NavigatorLink
{
public:
    explicit DataLinkNavigator(TqoDataLink *nav) : QObject(nav), m_nav(nav)
    {
        setObjectName(QStringLiteral("BarLink"));
        // The handler is looked up when the signal arrives, so it may be set, replaced or emptied
        // after the connection is made.
        connect(nav, &TqoDataLink::buttonSetChanged, this, [this] {
            if (m_handler)
                m_handler();
        });
    }

    QString Caption() const override { return m_nav->Caption(); }
    bool HasDataSource() const override { return m_nav->DataSource() != nullptr; }
    quint32 VisibleBtns() const override { return m_nav->VisibleBtns().bits(); }
    quint32 ActiveButtons() const override { return m_nav->ActiveButtons.bits(); }
    void ChData(int Index) override { m_nav->ChData(Index); }
    void LaTouche(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override
    {
        m_nav->LaTouche(Sender, Key, Shift);
    }
    void SetButtonSetChangedHandler(std::function<void()> handler) override
    {
        m_handler = std::move(handler);
    }

private:
    TqoDataLink *m_nav;
    std::function<void()> m_handler;
};

NavigatorLink *adapt(QObject *navigator)
{
    // Null for any object that is not a TqoDataLink, so a caller must expect to get no link.
    auto *nav = qobject_cast<TqoDataLink *>(navigator);
    if (!nav)
        return nullptr;
    // A second wrapper would connect to the same signal again. The search uses dynamic_cast
    // because the wrapper has no Q_OBJECT, which qobject_cast needs.
    for (QObject *child : nav->children())
        if (auto *link = dynamic_cast<DataLinkNavigator *>(child))
            return link;
    return new DataLinkNavigator(nav);
}

// The business window a navigator belongs to: the nearest one above it, else its own parent.
QWidget *WindowOf(QObject *Navigator)
{
    // The widget test is what allows the static_cast: a business form that is no widget is passed
    // over and the climb goes on.
    for (QObject *o = Navigator ? Navigator->parent() : nullptr; o; o = o->parent())
        if (BusinessFormOf(o) && o->isWidgetType())
            return static_cast<QWidget *>(o);
    return qobject_cast<QWidget *>(Navigator ? Navigator->parent() : nullptr);
}

} // namespace

void InstallDataLinkAdapter()
{
    // Button sets and action indexes cross the wrapper as bare numbers, so a renumbering on one
    // side would run the wrong action; this stops the build instead.
    static_assert(int(dxFirst) == NavAction::First && int(dxDelete) == NavAction::Delete &&
                      int(dxRefresh) == NavAction::Refresh && int(dxExport) == NavAction::Export,
                  "the bar and the navigator number their actions alike");
    SetNavigatorAdapter(&adapt);
    ApplyLikeFilterHook = [](bool Active, TDataSet *DataSet, const QString &SearchText,
                             const QString &FieldName, const QString &BaseFilter) {
        ApplyLikeFilter(Active, DataSet, SearchText, FieldName, BaseFilter);
    };
    MoveFocusHook = [](QWidget *Control, int &Key) { return MoveFocus(Control, Key); };
    BeforeNavigatorMoveHook = [](QObject *Navigator, TDataSet *Moving) {
        PostOtherPendingEdits(WindowOf(Navigator), Moving);
    };
}
