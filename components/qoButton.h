/*
 * Declares the base of the owner-drawn buttons, the focus-taking push button built on it and the
 * colour table a scheme supplies. The base holds the data that painting depends on, namely colours
 * indexed by ColorIndex, caption, picture, pointer state and drop-down settings, and it receives
 * the mouse events. It asks its subclass about focus and arrow colour through three protected
 * virtuals, so painting and mouse code need not know which kind of button they serve. TqoButton
 * answers those questions and adds the keyboard and focus events.
 */
#pragma once

#include "components/qoTypes.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QMenu>
class QShortcut;

// The owner-drawn push buttons share their colours, schemes, pointer states and
// painting; TqoButton adds the focus and the keyboard, TqoSpeedButton is its tool-bar
// twin that never takes the focus.
class TqoCustomButton : public QWidget
{
    Q_OBJECT
public:
    // The order matters: four blocks of face, gradient, border and text, for the normal, over,
    // down and disabled looks, then the focus rectangle. ciDownText, for example, is 2 * 4 + 3 =
    // 11. ciCount comes out as 17 and sizes both m_colors and the arrays of TqoButtonScheme, so a
    // new colour has to go before it, and inserting one in the middle shifts the values after it.
    enum ColorIndex {
        ciFace,
        ciGrad,
        ciBorder,
        ciText,
        ciOverFace,
        ciOverGrad,
        ciOverBorder,
        ciOverText,
        ciDownFace,
        ciDownGrad,
        ciDownBorder,
        ciDownText,
        ciDisabledFace,
        ciDisabledGrad,
        ciDisabledBorder,
        ciDisabledText,
        ciFocusRect,
        ciCount
    };

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

// Generates a getter and a setter for one entry of m_colors. QO_COLOR_PROPERTY(OverColorText,
// ciOverText) gives OverColorText() and setOverColorText(), both working on entry 7. The setters
// go through setColorAt, so whatever has to follow a colour change belongs there.
#define QO_COLOR_PROPERTY(Name, Index)                                                                       \
    QColor Name() const                                                                                      \
    {                                                                                                        \
        return m_colors[Index];                                                                              \
    }                                                                                                        \
    void set##Name(const QColor &c)                                                                          \
    {                                                                                                        \
        setColorAt(Index, c);                                                                                \
    }
    QO_COLOR_PROPERTY(ColorFace, ciFace)
    QO_COLOR_PROPERTY(ColorGrad, ciGrad)
    QO_COLOR_PROPERTY(ColorBorder, ciBorder)
    QO_COLOR_PROPERTY(ColorText, ciText)
    QO_COLOR_PROPERTY(OverColorFace, ciOverFace)
    QO_COLOR_PROPERTY(OverColorGrad, ciOverGrad)
    QO_COLOR_PROPERTY(OverColorBorder, ciOverBorder)
    QO_COLOR_PROPERTY(OverColorText, ciOverText)
    QO_COLOR_PROPERTY(DownColorFace, ciDownFace)
    QO_COLOR_PROPERTY(DownColorGrad, ciDownGrad)
    QO_COLOR_PROPERTY(DownColorBorder, ciDownBorder)
    QO_COLOR_PROPERTY(DownColorText, ciDownText)
    QO_COLOR_PROPERTY(DisabledColorFace, ciDisabledFace)
    QO_COLOR_PROPERTY(DisabledColorGrad, ciDisabledGrad)
    QO_COLOR_PROPERTY(DisabledColorBorder, ciDisabledBorder)
    QO_COLOR_PROPERTY(DisabledColorText, ciDisabledText)
    QO_COLOR_PROPERTY(ColorFocusRect, ciFocusRect)
#undef QO_COLOR_PROPERTY

    TColorScheme ColorScheme() const
    {
        return m_scheme;
    }
    void setColorScheme(TColorScheme scheme);

    bool AutoSize() const
    {
        return m_autoSize;
    }
    void setAutoSize(bool v);
    bool Flat() const
    {
        return m_flat;
    }
    void setFlat(bool v);
    QMenu *DropDownMenu() const
    {
        return m_dropDownMenu;
    }
    void setDropDownMenu(QMenu *menu);
    bool DropDownButton() const
    {
        return m_dropDownButton;
    }
    void setDropDownButton(bool v);
    TDropDownPosition DropDownPosition() const
    {
        return m_dropDownPosition;
    }
    void setDropDownPosition(TDropDownPosition v);
    TDropDownDirection DropDownDirection() const
    {
        return m_dropDownDirection;
    }
    void setDropDownDirection(TDropDownDirection v);
    TAlignment TextAlignement() const
    {
        return m_textAlignement;
    }
    void setTextAlignement(TAlignment v);
    int ImageWidth() const
    {
        return m_imageWidth;
    }
    void setImageWidth(int v);
    TButtonLayout Layout() const
    {
        return m_layout;
    }
    void setLayout(TButtonLayout v);
    // Returns a QImage by value, so painting on the result does not alter the button; the changed
    // image has to be handed back through setPicture.
    QImage Picture() const
    {
        return m_picture;
    }
    void setPicture(const QImage &picture);
    bool Gradient() const
    {
        return m_gradient;
    }
    void setGradient(bool v);
    int Spacing() const
    {
        return m_spacing;
    }
    void setSpacing(int v);
    int ModalResult() const
    {
        return m_modalResult;
    }
    // Just stores the number; it takes effect when Click() passes it to the form.
    void setModalResult(int v)
    {
        m_modalResult = v;
    }
    bool Cancel() const
    {
        return m_cancel;
    }
    void setCancel(bool v);
    TqoBorders Borders() const
    {
        return m_borders;
    }
    virtual void SetBorders(TqoBorders borders);
    // Has no matching setter: the width is chosen by the subclass and comes in through the
    // protected constructor.
    int DropDownWidth() const
    {
        return m_dropDownWidth;
    }

    TBtnState State() const
    {
        return m_state;
    }
    bool DropDownHot() const
    {
        return m_dropDownHot;
    }

    // Sets the form's modal result (a QDialog closes with it) and runs OnClick.
    virtual void Click();

    QSize sizeHint() const override;

signals:
    void clicked(); // OnClick

protected:
    TqoCustomButton(QWidget *parent, int dropDownWidth);

    // The index goes into a plain array of ciCount entries, so it must lie between 0 and 16; pass
    // a ColorIndex value.
    void setColorAt(int index, const QColor &c);
    void setState(TBtnState s);
    // The base answers no, which suits a button that never has the focus; TqoButton answers with
    // hasFocus().
    virtual bool focusShown() const
    {
        return false;
    }
    // TqoButton ties this to TabStop(), so switching the tab stop off also stops a mouse press
    // from taking the focus.
    virtual bool takesFocusOnPress() const
    {
        return false;
    }
    // Pure virtual, so the base cannot be instantiated and each concrete button must choose its
    // arrow colour, given the colour of the text.
    virtual QColor arrowColor(const QColor &textColor) const = 0;
    // Paints the button as it stands into an image of its size.
    QImage paintImage();

    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

    // QColor starts out invalid, so the entries hold no usable colour until a scheme or a setter
    // fills them.
    QColor m_colors[ciCount];
    TColorScheme m_scheme = csNeoDesert;
    QString m_caption;
    bool m_autoSize = false;
    bool m_flat = false;
    // A weak pointer: the button does not own the menu, and the pointer turns null when the menu
    // is destroyed, so test it before each use.
    QPointer<QMenu> m_dropDownMenu;
    bool m_dropDownButton = false;
    TDropDownPosition m_dropDownPosition = PositionRight;
    TDropDownDirection m_dropDownDirection = DirectionDown;
    TAlignment m_textAlignement = taCenter;
    int m_imageWidth = 0;
    TButtonLayout m_layout = blPictureLeft;
    QImage m_picture;
    bool m_gradient = true;
    int m_spacing = 4;
    int m_modalResult = 0;
    bool m_cancel = false;
    bool m_mouseHeld = false;
    TqoBorders m_borders = AllBorders;
    // Has no default value here, unlike its neighbours, so a constructor must initialise it.
    int m_dropDownWidth;
    TBtnState m_state = bsInactive;
    bool m_dropDownHot = false;
    // Null until a shortcut is made, so code using it must allow for a button without one.
    QShortcut *m_accel = nullptr;
};

// The program's push button: takes the focus, answers Enter, Esc and its accelerator
// and closes a modal dialog with its ModalResult.
class TqoButton : public TqoCustomButton
{
    Q_OBJECT
public:
    explicit TqoButton(QWidget *parent = nullptr);
    explicit TqoButton(const QString &caption, QWidget *parent = nullptr);

    bool Default() const { return m_default; }
    void setDefault(bool v);
    // Derived from the focus policy rather than stored, so a direct call to setFocusPolicy changes
    // it too. Any policy but NoFocus counts, even one that accepts clicks and not the Tab key.
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void setTabStop(bool v) { setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus); }
    // The focused control of the window is another TqoButton.
    bool OtherButtonFocused() const;

protected:
    bool focusShown() const override { return hasFocus(); }
    bool takesFocusOnPress() const override { return TabStop(); }
    QColor arrowColor(const QColor &textColor) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    bool canTakeFocus() const;

    bool m_default = false;
    // Weak, because the watched widget can be destroyed independently of this pointer, which then
    // reads as null.
    QPointer<QWidget> m_watched;
};

// The colours a scheme gives a button (every entry, "kept" entries left invalid) and
// whether it paints a gradient; shared with the speed button.
struct TqoButtonScheme {
    // Both arrays are indexed by ColorIndex. Test kept[i] before copying colors[i], or an invalid
    // colour replaces the one to be kept. The bool members have no initialisers, so a local
    // variable of this type must be value-initialised or filled completely.
    QColor colors[TqoCustomButton::ciCount];
    bool kept[TqoCustomButton::ciCount];
    bool gradient;
};
// Takes no button and returns the table by value, so applying it, including the kept entries, is
// up to the caller.
TqoButtonScheme ButtonSchemeColors(TColorScheme scheme);
