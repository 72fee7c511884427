#pragma once

#include "components/ProGrid.h"

#include <QPointer>

using TCloseUpEvent = std::function<void(QObject *Sender, bool Accept)>;

// The drop-down list of the lookup edit: a grid in a borderless window of its own that
// never takes the focus, so the operator keeps typing in the edit while it is open.
class TqoLookupWindow : public TProGrid
{
    Q_OBJECT
public:
    explicit TqoLookupWindow(QWidget *Editor);
    ~TqoLookupWindow() override;

    QWidget *Editor() const { return FEditor; }
    TCloseUpEvent OnCloseUp;
    void DoCloseUp(bool Accept);
    QString GetPopupText() const { return QString(); }
    // Shows the window with its top-left corner at Origin (screen coordinates), on top,
    // without taking the focus, and paints it at once.
    void Show(const QPoint &Origin);

private:
    QPointer<QWidget> FEditor;
};
