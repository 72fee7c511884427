#pragma once

#include <QObject>
#include <QString>

#include <functional>

// What the main window's navigator bar needs of a form's record navigator (the form's
// `Navigator`, a TqoDataLink of the component library). The bar never touches the form's
// dataset itself: it runs the navigator's actions, which call the form's own
// `NavigatorExecute` first and then act on the dataset.
//
// The record navigator lives in the component library, which cannot see the core; a
// navigator object is turned into this view by AsNavigatorLink(): an object that
// implements NavigatorLink itself is used as it is, any other goes through the adapter
// installed with SetNavigatorAdapter() (the one place that knows TqoDataLink).

// Action numbers of the navigator: the bar buttons carry them in their Tag.
namespace NavAction
{
enum : int {
    First = 0,
    Prior = 1,
    Next = 2,
    Last = 3,
    Insert = 4,
    Delete = 5,
    Edit = 6,
    Post = 7,
    Cancel = 8,
    Refresh = 9,
    Search = 10,
    Print = 11,
    Filter = 12,
    Accept = 13,
    Options = 14,
    Menu = 15,
    None = 16,
    Export = 17
};
constexpr quint32 Bit(int action)
{
    return 1u << action;
}
} // namespace NavAction

class NavigatorLink
{
public:
    virtual ~NavigatorLink() = default;

    // First line of the delete question; also what the bar may show.
    virtual QString Caption() const = 0;
    // The bar passes keys to the navigator only while it is linked to data.
    virtual bool HasDataSource() const = 0;
    // Sets of actions as bit masks (bit n: action n): those the form offers, and those the
    // dataset allows at this moment.
    virtual quint32 VisibleBtns() const = 0;
    virtual quint32 ActiveButtons() const = 0;
    // Runs action Index: the form's handler first, then the dataset operation.
    virtual void ChData(int Index) = 0;
    // Keyboard entry: runs the action the key stands for and sets Key to 0 when it took
    // the key. Key is a Qt::Key; Shift the modifiers of the key event.
    virtual void LaTouche(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) = 0;
    // The bar's handler for a change of the button sets or of the data state; one at a
    // time, cleared with an empty function.
    virtual void SetButtonSetChangedHandler(std::function<void()> handler) = 0;
};

using NavigatorAdapter = std::function<NavigatorLink *(QObject *navigator)>;
void SetNavigatorAdapter(NavigatorAdapter adapter);
// nullptr when the object is no navigator the bar can drive.
NavigatorLink *AsNavigatorLink(QObject *navigator);

// The record navigator of a form: its child object named "Navigator" (nullptr if none).
QObject *FormNavigator(QObject *form);

// A navigator bound to no data: the home screen lends one to the bar.
class EmptyNavigator : public QObject, public NavigatorLink
{
    Q_OBJECT
public:
    explicit EmptyNavigator(QObject *parent = nullptr) : QObject(parent)
    {
        setObjectName(QStringLiteral("Navigator"));
    }
    QString Caption() const override { return QString(); }
    bool HasDataSource() const override { return false; }
    quint32 VisibleBtns() const override { return 0; }
    quint32 ActiveButtons() const override { return 0; }
    void ChData(int) override {}
    void LaTouche(QObject *, int &, Qt::KeyboardModifiers) override {}
    void SetButtonSetChangedHandler(std::function<void()> handler) override
    {
        m_handler = std::move(handler);
    }

private:
    std::function<void()> m_handler;
};
