/*
 * Draws a themed push button, optionally split into a main part and a drop-down part, and turns
 * mouse, keyboard and accelerator input into clicks. A colour table fills the button's colour
 * slots; the state set by the event handlers picks a group of those slots, and paintImage draws
 * from them into an image that paintEvent copies. The ways to press the button meet in Click,
 * which emits the signal and may then close the dialog. The derived button adds focus and keys,
 * and filters its window's events to serve as Default or Cancel button.
 */
#include "components/qoButton.h"

#include "components/qoGraphics.h"
#include "components/qoSharedDraw.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>

namespace
{

// Both markers lie above 0xFFFFFF, so no #RRGGBB colour can be mistaken for one of them.
constexpr unsigned KEEP = 0xFFFFFFFEu; // the scheme keeps the colour
constexpr unsigned NONE = 0xFFFFFFFFu; // no colour

// The order of the 13 entries must match slotOf in ButtonSchemeColors, which gives each column its
// colour slot.
struct SchemeRow {
    unsigned c[13]; // face, grad, border; over x3; down x3; disabled x3; focus rectangle
};

// Colours as #RRGGBB, in the order of the scheme enumeration (csCustom excluded).
const SchemeRow kSchemes[] = {
    {{0xFFECC6, 0xFFBE37, 0x805600, 0xFFE7B3, 0xF0A300, 0x805600, 0xFFBA2B, 0xFFD277, 0xA67000, 0xEEEEEE,
      0xFFFFFF, 0x808080, 0xFF8040}},
    {{0xDDEEFF, 0x6CB6FF, 0x0059B3, 0xD7EBFF, 0x46A3FF, 0x0059B3, 0x66B3FF, 0x9DCEFF, 0x0059B3, 0xEEEEEE,
      0xFFFFFF, 0x808080, 0x53A9FF}},
    {{0xE8F9DD, 0x8EDF5E, 0x376F15, 0xD2F2BF, 0x77D83D, 0x3D7917, 0x83DC4E, 0xA6E680, 0x397416, 0xEEEEEE,
      0xFFFFFF, 0x808080, 0x5CB924}},
    {{0xF3F3F3, 0xBCBCBC, 0x626262, 0xF0F0F0, 0xA6A6A6, 0x757575, 0xCACACA, 0xDADADA, 0x4E4E4E, 0xEEEEEE,
      0xFFFFFF, 0x808080, 0xADADAD}},
    {{0xFFE8E8, 0xFF9595, 0x9D0000, 0xFFDFDF, 0xFF7777, 0x9D0000, 0xFFA6A6, 0xFFB9B9, 0x9D0000, 0xEEEEEE,
      0xFFFFFF, 0x808080, 0xFF5E5E}},
    {{0xFFFFF0, 0xF9D820, 0x646400, 0xFFFCD5, 0xDCBC05, 0x646400, 0xF5D105, 0xFBF066, 0x646400, 0xEEEEEE,
      0xFFFFFF, 0x808080, 0xBBBB00}},
    {{0xFFDD95, KEEP, 0x805600, 0xFFD06F, KEEP, 0x805600, 0xFFD06F, KEEP, 0xA67000, 0xE2E2E2, KEEP, 0xC4C4C4,
      0xFF8040}},
    {{0xB7EB98, KEEP, 0x376F15, 0x96E168, KEEP, 0x3D7917, 0x83DC4E, KEEP, 0x397416, 0xE2E2E2, KEEP, 0xC4C4C4,
      0x21A400}},
    {{0xC1E0FF, KEEP, 0x0059B3, 0x9BCDFF, KEEP, 0x0059B3, 0x82C0FF, KEEP, 0x0059B3, 0xE2E2E2, KEEP, 0xC4C4C4,
      0x149BDC}},
    {{0xFFFFA8, KEEP, 0x646400, 0xFFF366, KEEP, 0x646400, 0xFFEE22, KEEP, 0x646400, 0xE2E2E2, KEEP, 0xC4C4C4,
      0xF48C00}},
    {{0xFFC6C6, KEEP, 0x9D0000, 0xFFB0B0, KEEP, 0x9D0000, 0xFF9F9F, KEEP, 0x9D0000, 0xE2E2E2, KEEP, 0xC4C4C4,
      0xFF5E5E}},
    {{0xE0E0E0, KEEP, 0x626262, 0xCFCFCF, KEEP, 0x757575, 0xD3D3D3, KEEP, 0x4E4E4E, 0xE2E2E2, KEEP, 0xC4C4C4,
      0x8A8A8A}},
    {{NONE, NONE, NONE, 0xF0F0F0, 0xA6A6A6, 0x757575, 0xCACACA, 0xDADADA, 0x4E4E4E, NONE, NONE, NONE, NONE}},
    {{NONE, NONE, NONE, 0xD7EBFF, 0x46A3FF, 0x0059B3, 0x66B3FF, 0x9DCEFF, 0x0059B3, NONE, NONE, NONE, NONE}},
};

QColor colorOf(unsigned v)
{
    return v == NONE ? clNone : rgb(v);
}

} // namespace

// Translates a table row into colours plus a kept flag per slot. Slots start as kept, and each one
// the scheme defines is unmarked, so the caller knows which of its own colours to leave alone.
TqoButtonScheme ButtonSchemeColors(TColorScheme scheme)
{
    TqoButtonScheme s{};
    for (bool &k : s.kept)
        k = true;
    s.gradient = true;
    // The custom scheme has no row in the table, so it returns before the lookup with every slot
    // kept.
    if (scheme == csCustom)
        return s;
    const SchemeRow &row = kSchemes[scheme];
    using B = TqoCustomButton;
    const int slotOf[13] = {B::ciFace,       B::ciGrad,         B::ciBorder,       B::ciOverFace,
                            B::ciOverGrad,   B::ciOverBorder,   B::ciDownFace,     B::ciDownGrad,
                            B::ciDownBorder, B::ciDisabledFace, B::ciDisabledGrad, B::ciDisabledBorder,
                            B::ciFocusRect};
    for (int i = 0; i < 13; ++i) {
        // KEEP and NONE differ: the row beginning 0xFFDD95, KEEP leaves the button's earlier
        // gradient colour in place, whereas NONE overwrites the slot with clNone and so erases the
        // earlier colour.
        if (row.c[i] == KEEP)
            continue;
        s.kept[slotOf[i]] = false;
        s.colors[slotOf[i]] = colorOf(row.c[i]);
    }
    for (int t : {B::ciText, B::ciOverText, B::ciDownText}) {
        s.kept[t] = false;
        s.colors[t] = clBlack;
    }
    s.kept[B::ciDisabledText] = false;
    s.colors[B::ciDisabledText] = rgb(0x808080);
    s.gradient = scheme < csDesert || scheme > csSilver;
    return s;
}

// ---- TqoCustomButton ------------------------------------------------------------------------

TqoCustomButton::TqoCustomButton(QWidget *parent, int dropDownWidth)
    : QWidget(parent), m_dropDownWidth(dropDownWidth)
{
    resize(75, 25);
    // Moves must arrive with no button held, or the drop-down part would not light up under the
    // mouse.
    setMouseTracking(true);
    // The scheme comes first, since it would overwrite the white gradient ends set below. Those
    // are written straight into the array because setColorAt would change the scheme to csCustom.
    setColorScheme(csNeoDesert);
    // A button built in code fades to white when hovered or pressed.
    m_colors[ciOverGrad] = clWhite;
    m_colors[ciDownGrad] = clWhite;
    m_colors[ciDisabledGrad] = clWhite;
    m_accel = new QShortcut(this);
    m_accel->setContext(Qt::WindowShortcut);
    connect(m_accel, &QShortcut::activated, this, [this] {
        if (isEnabled() && isVisible())
            Click();
    });
}

void TqoCustomButton::setCaption(const QString &caption)
{
    m_caption = caption;
    // &Save gives Alt+S for the whole window, and screen readers get the name Save.
    m_accel->setKey(QKeySequence::mnemonic(caption));
    setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    repaint();
}

// One colour changed by hand makes the scheme custom. The index goes straight into the array, so
// it must be a valid slot, 0 to ciCount - 1.
void TqoCustomButton::setColorAt(int index, const QColor &c)
{
    m_colors[index] = c;
    m_scheme = csCustom;
    repaint();
}

// Copies only what the scheme defines, so the look can depend on the colours held before; csCustom
// leaves colours and gradient as they are.
void TqoCustomButton::setColorScheme(TColorScheme scheme)
{
    m_scheme = scheme;
    if (scheme != csCustom) {
        const TqoButtonScheme s = ButtonSchemeColors(scheme);
        for (int i = 0; i < ciCount; ++i)
            if (!s.kept[i])
                m_colors[i] = s.colors[i];
        m_gradient = s.gradient;
    }
    repaint();
    m_scheme = scheme;
}

void TqoCustomButton::setAutoSize(bool v)
{
    if (v == m_autoSize)
        return;
    m_autoSize = v;
    repaint();
}

void TqoCustomButton::setFlat(bool v)
{
    m_flat = v;
    repaint();
}

void TqoCustomButton::setDropDownMenu(QMenu *menu)
{
    m_dropDownMenu = menu;
    repaint();
}

void TqoCustomButton::setDropDownButton(bool v)
{
    if (v == m_dropDownButton)
        return;
    m_dropDownButton = v;
    repaint();
}

void TqoCustomButton::setDropDownPosition(TDropDownPosition v)
{
    if (v == m_dropDownPosition)
        return;
    m_dropDownPosition = v;
    repaint();
}

void TqoCustomButton::setDropDownDirection(TDropDownDirection v)
{
    if (v == m_dropDownDirection)
        return;
    m_dropDownDirection = v;
    repaint();
}

void TqoCustomButton::setTextAlignement(TAlignment v)
{
    if (v == m_textAlignement)
        return;
    m_textAlignement = v;
    repaint();
}

void TqoCustomButton::setImageWidth(int v)
{
    if (v == m_imageWidth)
        return;
    m_imageWidth = v;
    repaint();
}

void TqoCustomButton::setLayout(TButtonLayout v)
{
    m_layout = v;
    repaint();
}

void TqoCustomButton::setPicture(const QImage &picture)
{
    m_picture = picture;
    repaint();
}

void TqoCustomButton::setGradient(bool v)
{
    m_gradient = v;
    repaint();
}

void TqoCustomButton::setSpacing(int v)
{
    m_spacing = v;
    repaint();
}

void TqoCustomButton::setCancel(bool v)
{
    m_cancel = v;
}

void TqoCustomButton::SetBorders(TqoBorders borders)
{
    if (borders == m_borders)
        return;
    m_borders = borders;
    repaint();
}

QSize TqoCustomButton::sizeHint() const
{
    return QSize(75, 25);
}

void TqoCustomButton::setState(TBtnState s)
{
    m_state = s;
    repaint();
}

void TqoCustomButton::Click()
{
    // A slot may delete the button, so no member is read after the signal until the guard has been
    // tested.
    QPointer<TqoCustomButton> self(this);
    setState(bsInactive);
    emit clicked();
    if (!self || m_modalResult == mrNone)
        return;
    // A slot may already have closed the dialog; a hidden one keeps the result it was given.
    if (auto *dlg = qobject_cast<QDialog *>(window()); dlg && dlg->isVisible())
        dlg->done(m_modalResult);
}

// Composes the button in numbered steps, later ones over earlier ones: face, picture, caption,
// outline, focus rectangle, arrow. W and H measure the main part, width and height the whole
// button.
QImage TqoCustomButton::paintImage()
{
    const int width = this->width(), height = this->height();
    QImage img(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);

    int W = width, H = height;
    // With a 14 pixel drop-down part, a 75 x 25 button keeps a main part of 61 x 25 on the left or
    // 75 x 11 above.
    if (m_dropDownButton) {
        if (m_dropDownPosition == PositionRight)
            W -= m_dropDownWidth;
        else
            H -= m_dropDownWidth;
    }

    // 1-3: the colour set of the state.
    int base = ciFace;
    if (m_state == bsActive)
        base = ciOverFace;
    else if (m_state == bsDown || m_state == bsDownAndOut)
        base = ciDownFace;
    // Relies on each state's slots following one another as face, gradient, border, text in the
    // enumeration.
    QColor face = m_colors[base], grad = m_colors[base + 1], border = m_colors[base + 2],
           text = m_colors[base + 3];
    QColor focus = m_colors[ciFocusRect];
    // A button with no border of its own shows the focus as an outline in the focus colour, and
    // the inner rectangle is dropped; one with a border keeps it and gets the rectangle.
    if (focusShown()) {
        if (!border.isValid())
            border = focus;
        if (!m_colors[ciBorder].isValid())
            focus = clNone;
    }
    if (!isEnabled()) {
        focus = clNone;
        face = m_colors[ciDisabledFace];
        grad = m_colors[ciDisabledGrad];
        border = m_colors[ciDisabledBorder];
        text = m_colors[ciDisabledText];
    }

    // 4: the face. Without one, what lies under the button shows through: the window has
    // painted it beneath already, which a copy of the parent drawn again at every paint of the
    // button only repeated.
    if (face.isValid() || grad.isValid()) {
        if (m_gradient) {
            // The two parts are filled separately, so a part below the main one runs through the
            // whole gradient in its own height.
            FillVerticalGradient(p, QRect(0, 0, W, H), face, grad);
            if (m_dropDownButton) {
                if (m_dropDownPosition == PositionRight)
                    FillVerticalGradient(p, QRect(W, 0, width - W, height), face, grad);
                else
                    FillVerticalGradient(p, QRect(0, H, width, height - H), face, grad);
            }
        } else {
            // The plain schemes show their face colour flat.
            p.fillRect(QRect(0, 0, width, height), face.isValid() ? face : grad);
        }
    }

    // 5-7: caption and picture geometry.
    p.setFont(font());
    // Without a picture the caption starts 2 pixels after the reserved image width: if that is 0,
    // W = 75 gives left 2 and width 69. LayoutPicture replaces these values when there is a
    // picture.
    int textLeft = m_imageWidth + 2;
    int textWidth = W - 4 - textLeft;
    int textTop = 2;
    const bool hasPicture = !m_picture.isNull() && m_picture.width() > 0;
    if (hasPicture) {
        const TPictureLayout l =
            LayoutPicture(m_layout, W, H, m_picture.size(), m_imageWidth, m_spacing, !m_caption.isEmpty());
        textLeft = l.TextLeft;
        textWidth = l.TextWidth;
        textTop = l.TextTop;
        const int down = m_state == bsDown ? 1 : 0;
        DrawPicture(p, l.PicLeft + down, l.PicTop + down, isEnabled(), m_picture);
    }
    if (m_state == bsDown) {
        ++textLeft;
        ++textTop;
    }

    // 8: the caption, word-wrapped and centred between its top and H - 2.
    if (!m_caption.isEmpty()) {
        const Qt::Alignment align = HorizontalAlignment(m_textAlignement);
        const QRect r =
            CenteredCaptionRect(p, textLeft, textTop, textWidth, H,
                                Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic, m_caption);
        p.setPen(text.isValid() ? text : clBlack);
        p.drawText(r, align | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, m_caption);
    }

    // 9: the outline; the two parts share one line.
    p.setBrush(Qt::NoBrush);
    if (border.isValid()) {
        // drawRect reaches one pixel past its width and height. For a 75 pixel button with a 14
        // pixel part on the right, W is 61: the first frame spans 0 to 60, the second starts at 60
        // and ends at 74.
        p.setPen(border);
        p.drawRect(0, 0, W - 1, H - 1);
        if (m_dropDownButton) {
            if (m_dropDownPosition == PositionRight)
                p.drawRect(W - 1, 0, width - W, height - 1);
            else
                p.drawRect(0, H - 1, width - 1, height - H);
        }
    }

    // 10: the focus rectangle.
    if (focusShown() && focus.isValid()) {
        p.setPen(focus);
        p.drawRect(3, 3, W - 7, H - 7);
    }

    // 11: the drop-down arrow.
    if (m_dropDownButton) {
        p.setPen(arrowColor(text));
        if (m_dropDownPosition == PositionRight) {
            const int x = width - m_dropDownWidth + 3, y = (height - 4) / 2;
            m_dropDownDirection == DirectionDown ? DrawDownArrow(p, x, y) : DrawRightArrow(p, x, y);
        } else {
            const int x = (width - 4) / 2, y = height - m_dropDownWidth + 3;
            m_dropDownDirection == DirectionDown ? DrawDownArrow(p, x, y) : DrawRightArrow(p, x, y);
        }
    }
    return img;
}

void TqoCustomButton::paintEvent(QPaintEvent *)
{
    const QImage img = paintImage();
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void TqoCustomButton::enterEvent(QEnterEvent *)
{
    setState((QApplication::mouseButtons() & Qt::LeftButton) && m_mouseHeld ? bsDown : bsActive);
}

void TqoCustomButton::leaveEvent(QEvent *)
{
    m_state = bsInactive;
    m_dropDownHot = false;
    repaint();
}

void TqoCustomButton::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    if (!m_dropDownButton)
        return;
    const QPoint pos = e->position().toPoint();
    const bool hot = m_dropDownPosition == PositionRight ? pos.x() >= width() - m_dropDownWidth
                                                         : pos.y() >= height() - m_dropDownWidth;
    if (hot != m_dropDownHot) {
        m_dropDownHot = hot;
        repaint();
    }
}

void TqoCustomButton::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    m_mouseHeld = true;
    m_state = bsDown;
    if (takesFocusOnPress())
        setFocus(Qt::MouseFocusReason);
    repaint();
    if (m_dropDownHot && m_dropDownMenu) {
        // The press goes to the menu: clearing m_mouseHeld keeps the coming release from clicking.
        // popup returns at once, so this handler ends while the menu is open.
        m_state = bsInactive;
        m_mouseHeld = false;
        repaint();
        const QPoint at = m_dropDownDirection == DirectionDown ? QPoint(0, height()) : QPoint(width(), 0);
        m_dropDownMenu->popup(mapToGlobal(at));
    }
}

void TqoCustomButton::mouseReleaseEvent(QMouseEvent *e)
{
    QPointer<TqoCustomButton> self(this);
    QWidget::mouseReleaseEvent(e);
    const bool wasHeld = m_mouseHeld;
    m_mouseHeld = false;
    const QPoint pos = e->position().toPoint();
    // Taken before Click, whose slots may resize or delete the button. The look uses strict bounds
    // and the click uses rect(): a release at x = 0 clicks and ends in the inactive look.
    const bool inside = pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height();
    if (wasHeld && e->button() == Qt::LeftButton && rect().contains(pos))
        Click();
    if (!self)
        return;
    setState(inside ? bsActive : bsInactive);
}

void TqoCustomButton::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange ||
        e->type() == QEvent::PaletteChange)
        update();
}

// ---- TqoButton ------------------------------------------------------------------------------

TqoButton::TqoButton(QWidget *parent) : TqoCustomButton(parent, 14)
{
    setFocusPolicy(Qt::StrongFocus);
}

TqoButton::TqoButton(const QString &caption, QWidget *parent) : TqoButton(parent)
{
    setCaption(caption);
}

void TqoButton::setDefault(bool v)
{
    m_default = v;
    // The flag works through the window's event filter, so the filter is put in place here for a
    // button already on screen.
    watchWindow();
    repaint();
}

bool TqoButton::OtherButtonFocused() const
{
    QWidget *f = window() ? window()->focusWidget() : nullptr;
    return f && f != this && qobject_cast<const TqoButton *>(f) != nullptr;
}

bool TqoButton::canTakeFocus() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

QColor TqoButton::arrowColor(const QColor &textColor) const
{
    return m_dropDownHot ? LightenColor(clHotLight, 70) : textColor;
}

void TqoButton::keyPressEvent(QKeyEvent *e)
{
    // Left to the parents: Esc must reach the window for the Cancel button, and Tab belongs to
    // focus movement.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    // Space only shows the press here and clicks on release; auto-repeat is left out so that
    // holding it does not restart the press.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        setState(bsDown);
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Click();
        return;
    } else if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QKeySequence accel = QKeySequence::mnemonic(m_caption);
        // mnemonic yields Alt+S for &Save; taking only its key lets a plain s click the focused
        // button too.
        if (!accel.isEmpty() && int(accel[0].key()) == int(e->text().toUpper().at(0).unicode())) {
            Click();
            return;
        }
    } else if (e->modifiers() & Qt::AltModifier) {
        // Alt with a letter belongs to the accelerators of the window.
        e->ignore();
        return;
    }
    e->accept();
}

void TqoButton::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        setState(bsInactive);
        Click();
    }
    e->accept();
}

void TqoButton::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    repaint();
}

void TqoButton::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    // Losing the focus while Space is down would otherwise leave the pressed look, as the release
    // goes elsewhere.
    m_state = bsInactive;
    repaint();
}

void TqoButton::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // By now the button may sit in another window than when it was built, so the filter is moved
    // if needed.
    watchWindow();
}

void TqoButton::watchWindow()
{
    QWidget *w = window();
    // The filter sits on one window at a time. A button that is itself the window is not watched.
    if (w == m_watched || w == this)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    if (w)
        w->installEventFilter(this);
}

// Enter and Esc that no focused control used reach the window: the Default button takes
// Enter unless another button has the focus, the Cancel button takes Esc.
bool TqoButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int key = ke->key();
        // With the focus on this button its own keyPressEvent deals with Enter, hence the hasFocus
        // test. canTakeFocus leaves out a hidden or disabled button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_default && !hasFocus() &&
            !OtherButtonFocused() && canTakeFocus()) {
            Click();
            return true;
        }
        if (key == Qt::Key_Escape && m_cancel && canTakeFocus() &&
            !(ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            Click();
            // Returning true ends the key here, before the window itself, such as a dialog that
            // closes on Esc, sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
