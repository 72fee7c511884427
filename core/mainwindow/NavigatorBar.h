#pragma once

#include "components/qoPanel.h"

#include <QList>

class QLabel;
class TqoSpeedButton;

// The main window's single navigator bar (the panel `ShortCuts` under the ribbon): the
// buttons of the record navigator lent by the active window, the window buttons at the
// right and the note `InfoPanel`. Its caption is the active window's caption.
class NavigatorBar : public TqoPanel
{
    Q_OBJECT
public:
    explicit NavigatorBar(QWidget *parent = nullptr);

    void SetCaption(const QString &caption);
    QString CaptionText() const;

    // Shows, enables and places the navigator buttons from the two action sets (bit n:
    // action n), as TMF::ButtonSetChanged does.
    void LayoutButtons(quint32 visibleBtns, quint32 activeButtons);
    // Disables the navigator buttons (no window lends a navigator).
    void DisableButtons();

    // The navigator button whose Tag is action (nullptr for actions without a button).
    TqoSpeedButton *ButtonOf(int action) const;
    QList<TqoSpeedButton *> NavigatorButtons() const;

    TqoSpeedButton *First = nullptr;
    TqoSpeedButton *Prior = nullptr;
    TqoSpeedButton *Next = nullptr;
    TqoSpeedButton *Last = nullptr;
    TqoSpeedButton *InsertData = nullptr;
    TqoSpeedButton *DeleteData = nullptr;
    TqoSpeedButton *EditData = nullptr;
    TqoSpeedButton *PostData = nullptr;
    TqoSpeedButton *CancelData = nullptr;
    TqoSpeedButton *qoFind = nullptr;
    TqoSpeedButton *FilterData = nullptr;
    TqoSpeedButton *qoAccept = nullptr;
    TqoSpeedButton *navOptions = nullptr;
    TqoSpeedButton *Imprimer = nullptr;
    TqoSpeedButton *LeftArrow = nullptr;
    TqoSpeedButton *RightArrow = nullptr;
    TqoSpeedButton *CloseBtn = nullptr;
    TqoSpeedButton *ToutFermer = nullptr;
    QLabel *InfoPanel = nullptr;

    // Where the first navigator button stands.
    static constexpr int FirstButtonX = 246;

signals:
    // A navigator button was clicked: its Tag.
    void actionClicked(int tag);
    void previousWindow();
    void nextWindow();
    void closeWindow();
    void closeAllWindows();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TqoSpeedButton *makeButton(const QString &name, int tag, const QString &caption, const QString &hint,
                               int iconKind, int width);
    void placeRightButtons();

    QLabel *m_caption = nullptr;
    QList<TqoSpeedButton *> m_navButtons;
    // The sets the buttons were last laid out for: every data event of the active window
    // asks again, and most leave them as they are.
    bool m_laidOut = false;
    quint32 m_laidVisible = 0;
    quint32 m_laidActive = 0;
};
