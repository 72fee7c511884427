/*
 * Declares two self-painted controls, a picture check box and a gradient push button, over one
 * QWidget base. The base holds the caption, glyph, modal result and draw state, takes the pointer,
 * key, focus and resize events, and offers virtual hooks for the derived classes. The check box
 * can exchange its value with a data field through callbacks handed to it. The button keeps its
 * colours in a separate object that points back to it, because a new colour makes its stored
 * gradient strips out of date.
 */
#pragma once

#include "components/qoGraphics.h"
#include "components/qoTypes.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>

class QShortcut;

// Base of the picture check box and the gradient picture button: pointer and press
// states, focus, accelerator and modal result.
class TXPCustomControl : public QWidget
{
    Q_OBJECT
public:
    explicit TXPCustomControl(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &c);
    bool FocusDraw() const { return m_focusDraw; }
    virtual void SetFocusDraw(bool v);
    bool WordWrap() const { return m_wordWrap; }
    virtual void SetWordWrap(bool v);
    QImage Glyph() const { return m_glyph; }
    virtual void SetGlyph(const QImage &glyph);
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int v) { m_modalResult = v; }
    TqoDrawState DrawState() const { return m_drawState; }

    virtual void Click();

signals:
    void clicked();
    void mouseEntered(); // OnMouseEnter
    void mouseLeft();    // OnMouseLeave

protected:
    virtual void FocusChanged();
    virtual void Pressed();
    // Differs from the signal mouseEntered only in the case of its first letter: this one is the
    // hook to override, the signal is the one to connect to.
    virtual void MouseEntered();
    // Empty by default, so a control that keeps nothing dependent on its size need not override
    // it.
    virtual void SizeChanged() {}

    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

    // Display states derived from the draw state.
    bool isHot() const { return (m_drawState & qoHotLight) && !(m_drawState & qoSelected); }
    bool isDown() const { return (m_drawState & qoHotLight) && (m_drawState & qoSelected); }
    // The three tests exclude one another: qoHotLight alone is hot, both flags are down,
    // qoSelected alone is pressed outside. With neither flag all three are false, which is the
    // resting look.
    bool isPressedOutside() const { return !(m_drawState & qoHotLight) && (m_drawState & qoSelected); }

    QString m_caption;
    bool m_focusDraw = true;
    bool m_wordWrap = true;
    QImage m_glyph;
    int m_modalResult = 0;
    TqoDrawState m_drawState = qoDefault;
    bool m_otherControlFocused = false;
    // Has no initialiser, unlike the fields above, so the constructor has to assign it before
    // anything reads it.
    QShortcut *m_accel;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TCheckLayout { clLeft, clRight, clLeftCenter, clRightCenter };

// The picture check box of the option pages and document forms; it may follow a field.
class TGMCheckBox : public TXPCustomControl
{
    Q_OBJECT
public:
    explicit TGMCheckBox(QWidget *parent = nullptr);
    explicit TGMCheckBox(const QString &caption, QWidget *parent = nullptr);

    // The field the box follows, as the data link sees it: its value, whether it is of
    // Boolean type, how to put its dataset into edit mode and write it, and whether the
    // dataset is open.
    struct FieldLink {
        // Calling an empty std::function throws std::bad_function_call, so a callback has to be
        // filled, or tested, before use.
        std::function<QVariant()> value;
        std::function<void(const QVariant &)> setValue;
        std::function<void()> edit;
        std::function<bool()> active;
        bool isBoolean = false;
    };
    void setFieldLink(const FieldLink &link);
    QString DataField() const { return m_dataField; }
    // Only records the name; the working connection comes through setFieldLink.
    void setDataField(const QString &name) { m_dataField = name; }
    // Runs on every data change of the linked field (opened, scrolled, changed).
    void DataChange();

    // The box's own flag, true at first; it is separate from FieldLink::active, which reports on
    // the dataset.
    bool Active() const { return m_active; }
    void setActive(bool v) { m_active = v; }
    TCheckBoxState State() const { return m_state; }
    void setState(TCheckBoxState s);
    bool Checked() const { return m_checked; }
    void setChecked(bool v);
    TCheckLayout Layout() const { return m_layout; }
    void setLayout(TCheckLayout l);
    QString DisPlayValueUnChecked() const { return m_displayUnchecked; }
    void setDisPlayValueUnChecked(const QString &s);
    bool DynamicCaption() const { return m_dynamicCaption; }
    void setDynamicCaption(bool v);
    // Image 0 shows the checked or grayed box, image 1 the unchecked one.
    QVector<QImage> Images() const { return m_images; }
    void setImages(const QVector<QImage> &images);
    int ValueChecked() const { return m_valueChecked; }
    void setValueChecked(int v) { m_valueChecked = v; }
    int ValueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(int v) { m_valueUnchecked = v; }
    // Worked out on each call, so new values count at once: a checked box gives 1 by default, and
    // 5 right after setValueChecked(5). The grayed state is not looked at, only m_checked.
    int Value() const { return m_checked ? m_valueChecked : m_valueUnchecked; }

    void Click() override;
    QSize sizeHint() const override;

signals:
    void checkedChanged(); // OnChecked

protected:
    void paintEvent(QPaintEvent *) override;
    void SizeChanged() override;

private:
    bool linked() const;

    bool m_active = true;
    // Held by value; whatever the callbacks capture by pointer or reference must stay valid for as
    // long as they can be called.
    FieldLink m_link;
    bool m_hasLink = false;
    QString m_dataField;
    TCheckBoxState m_state = cbUnchecked;
    // Kept beside m_state because a bool cannot express cbGrayed. Code that writes one of the two
    // has to consider the other, since Value reads only this one.
    bool m_checked = false;
    TCheckLayout m_layout = clLeft;
    QString m_displayUnchecked;
    bool m_dynamicCaption = false;
    // Empty at first and of no fixed length, so test the size before taking image 0 or 1.
    QVector<QImage> m_images;
    int m_valueChecked = 1;
    int m_valueUnchecked = 0;
};

// Declared ahead because the two classes hold pointers to each other.
class TGMSButton;

// The colours of a TGMSButton; every change rebuilds its gradients.
class TdxColors
{
public:
    explicit TdxColors(TGMSButton *owner);
// Makes a getter and a virtual setter from one name: QO_DX_COLOR(HotTrack) yields HotTrack() and
// SetHotTrack(c), which calls change(m_HotTrack, c).
#define QO_DX_COLOR(Name)                                                                                    \
    QColor Name() const                                                                                      \
    {                                                                                                        \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    virtual void Set##Name(const QColor &c)                                                                  \
    {                                                                                                        \
        change(m_##Name, c);                                                                                 \
    }
    // A new colour needs a line here and a matching m_ member below, or the macro does not
    // compile.
    QO_DX_COLOR(BackgroundFrom)
    QO_DX_COLOR(BackgroundTo)
    QO_DX_COLOR(BorderEdges)
    QO_DX_COLOR(BorderLine)
    QO_DX_COLOR(ClickedFrom)
    QO_DX_COLOR(ClickedTo)
    QO_DX_COLOR(FocusedFrom)
    QO_DX_COLOR(FocusedTo)
    QO_DX_COLOR(HighlightFrom)
    QO_DX_COLOR(HighlightTo)
    QO_DX_COLOR(HotTrack)
#undef QO_DX_COLOR
    virtual ~TdxColors() = default;

private:
    // Takes the member by reference, so one routine serves all the setters.
    void change(QColor &member, const QColor &c);
    // Not owned: the defaulted destructor leaves the button alone. TdxColors is no friend of it
    // and can use only its public members, SizeChanged among them.
    TGMSButton *m_owner;
    // These initialisers do not go through change, so the default colours by themselves ask
    // nothing of the owner.
    QColor m_BackgroundFrom = rgb(0xFFFFFF), m_BackgroundTo = rgb(0xEFEBE7), m_BorderEdges = rgb(0x7B96AD),
           m_BorderLine = rgb(0x003C73), m_ClickedFrom = rgb(0xD6CFC6), m_ClickedTo = rgb(0xF7F3EB),
           m_FocusedFrom = rgb(0xCEE7FF), m_FocusedTo = rgb(0x6D84EF), m_HighlightFrom = rgb(0xFFF3CE),
           m_HighlightTo = rgb(0xE79600), m_HotTrack = rgb(0xFF0000);
};

enum TdxQuality { bqLow, bqMiddle, bqHigh };

// A push button painted from gradient strips, with a glyph at its left.
class TGMSButton : public TXPCustomControl
{
    Q_OBJECT
public:
    explicit TGMSButton(QWidget *parent = nullptr);
    explicit TGMSButton(const QString &caption, QWidget *parent = nullptr);
    ~TGMSButton() override;

    // Hands out the live object, not a copy: Colors()->SetHotTrack(c) acts on this button.
    TdxColors *Colors() const { return m_colors; }
    TdxQuality Quality() const { return m_quality; }
    virtual void SetQuality(TdxQuality q);
    bool Default() const { return m_default; }
    virtual void SetDefault(bool v);
    bool Cancel() const { return m_cancel; }
    void setCancel(bool v) { m_cancel = v; }

    // Rebuilds the four gradient strips and repaints.
    void SizeChanged() override;
    QImage PaintImage();
    // Fixed, so a long caption does not ask the layout for more room.
    QSize sizeHint() const override { return QSize(73, 25); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdxColors *m_colors;
    TdxQuality m_quality = bqMiddle;
    bool m_default = false;
    bool m_cancel = false;
    // Stored strips that depend on both size and colours; a change of either calls for
    // SizeChanged.
    QImage m_background, m_clicked, m_focused, m_highlight;
    // QPointer turns null when the widget is destroyed, so test it before use.
    QPointer<QWidget> m_watched;
};
