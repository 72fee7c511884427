#pragma once

#include "components/qoExDBEdit.h"

#include <QColor>
#include <QImage>

#include <initializer_list>
#include <utility>

class TBarButton;
class TTitleButton;

// The data-aware edit of the business forms: a title band on the left (caption and/or
// picture on a lightened TitleColor), up to three small picture buttons on the right (New,
// Search, Down) and the text between them. F2 and F3 run OnNew and OnSearch when their
// button is shown; Enter and Escape never leave the edit (no line break, no default or
// cancel button of the form).
class TqoDBEdit : public TExDBEdit
{
    Q_OBJECT
public:
    explicit TqoDBEdit(QWidget *parent = nullptr);
    ~TqoDBEdit() override;

    int ColorDepth() const { return m_colorDepth; }
    void setColorDepth(int v);
    QColor TitleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &c);
    int TitleWidth() const { return m_titleWidth; }
    void setTitleWidth(int w);
    QString TitleCaption() const { return m_titleCaption; }
    void setTitleCaption(const QString &c);
    QImage TitlePicture() const { return m_titlePicture; }
    void setTitlePicture(const QImage &p);
    bool ShowTitle() const { return m_showTitle; }
    void setShowTitle(bool v);
    bool ShowSearch() const { return m_showSearch; }
    void setShowSearch(bool v);
    bool ShowNew() const { return m_showNew; }
    void setShowNew(bool v);
    bool ShowDown() const { return m_showDown; }
    void setShowDown(bool v);
    // Justification of the text inside the text rectangle.
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment a);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool v);

    TNotifyEvent OnNew;    // New button (Sender: the button) or F2 (Sender: the edit)
    TNotifyEvent OnSearch; // Search button or F3
    TNotifyEvent OnDown;   // Down button

    // Caret at the end (beginning) of the text while the edit has the focus.
    bool EofLine() const;
    bool BofLine() const;
    // The natural height of the edit for its font.
    int HeightIs();
    // The rectangle the text is confined to, in the edit's coordinates.
    QRect EditTextRect() const;
    // Places the title band and the buttons and confines the text (after every change of
    // a part and every resize).
    void LayoutParts();

    TBarButton *SearchButton() const { return FSearch; }
    TBarButton *NewButton() const { return FNew; }
    TBarButton *DownButton() const { return FDown; }
    TTitleButton *Title() const { return FTitle; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool keepsDialogKeys() const override { return true; }

private:
    void buttonClicked(TBarButton *button, const TNotifyEvent &event);
    void drawParts(QPainter &canvas, QRect &r);
    void applyButtonColors();

    TBarButton *FSearch;
    TBarButton *FNew;
    TBarButton *FDown;
    TTitleButton *FTitle;
    bool m_showSearch = false;
    bool m_showDown = false;
    bool m_showNew = false;
    bool m_showTitle = true;
    QColor m_titleColor;
    int m_titleWidth = 80;
    QString m_titleCaption;
    TAlignment m_alignment = taLeftJustify;
    QImage m_titlePicture;
    int m_colorDepth = 70;
    bool m_autoSize = true;
};

// Shared by the data-aware edit and memo: the layout of the title band and buttons.
namespace qoEditParts
{
// Button height and top, and the extra title width, for a control of Height.
struct Metrics {
    int BH, BT, TX;
};
inline Metrics metrics(int height)
{
    return {height - 3, 0, 0};
}
// The text rectangle of a control with the given parts shown.
QRect textRect(int width, int height, bool autoSize, int naturalHeight, bool showTitle, int titleWidth,
               int buttonsShown);
// A hidden 20x20 picture button of the control (Hint may be empty).
TBarButton *makeButton(QWidget *owner, const QString &hint, const char *picture);
// The title band of the control, TitleWidth wide; a click on it focuses the control.
TTitleButton *makeTitle(QWidget *owner, int titleWidth);
// The natural height of Control for its font; with AutoSize the control keeps it.
int heightIs(QWidget *control, bool autoSize);
// Shows the title band with its caption, picture and lightened colour, or moves it out of sight.
struct Title {
    bool Show;
    const QString &Caption;
    const QImage &Picture;
    const QColor &Color;
    int ColorDepth;
    int Width;
};
void placeTitle(TTitleButton *title, const Title &t, const Metrics &m);
// Lines the shown buttons up from the right edge of a control ControlWidth wide, the first
// rightmost; a hidden one is moved out of sight.
void placeButtons(int controlWidth, const Metrics &m,
                  std::initializer_list<std::pair<TBarButton *, bool>> buttons);
// The title band and buttons follow the control's enabled state and layout direction.
void followOwner(const QEvent *e, QWidget *owner, TTitleButton *title,
                 std::initializer_list<TBarButton *> buttons);
} // namespace qoEditParts

// The setters of a part of the title band or buttons: a change lays the parts out again.
#define QO_EDITPARTS_RELAYOUT_SETTER(Class, Name, Type, member)                                              \
    void Class::set##Name(Type v)                                                                            \
    {                                                                                                        \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        LayoutParts();                                                                                       \
    }
