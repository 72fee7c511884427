/*
 * Draws buttons and check boxes by hand and gives them one common handling of mouse, keyboard and
 * accelerator. The base control records input as bits of m_drawState, repaints from them, and ends
 * a completed gesture in Click, which emits the signal and may close the dialog. The check box
 * turns its state over, and its field's value when linked, before it runs the base Click. The push
 * button paints from gradient strips prepared by SizeChanged, which must have run before the first
 * painting, and watches its window for Return and Escape.
 */
#include "components/GMButtons.h"

#include "components/qoSharedDraw.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

// ---- TXPCustomControl ----------------------------------------------------------------------

TXPCustomControl::TXPCustomControl(QWidget *parent) : QWidget(parent)
{
    m_accel = new QShortcut(this);
    m_accel->setContext(Qt::WindowShortcut);
    connect(m_accel, &QShortcut::activated, this, [this] {
        // The shortcut fires from anywhere in the window, so the control's own state is tested
        // here; one that takes no focus does not answer its accelerator either.
        if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
            Click();
    });
}

void TXPCustomControl::setCaption(const QString &c)
{
    m_caption = c;
    // "&Valider" gives Alt+V; a caption without "&" gives an empty sequence, which switches the
    // shortcut off.
    m_accel->setKey(QKeySequence::mnemonic(c));
    setAccessibleName(QString(c).remove(QLatin1Char('&')));
    update();
}

void TXPCustomControl::SetFocusDraw(bool v)
{
    if (v == m_focusDraw)
        return;
    m_focusDraw = v;
    update();
}

void TXPCustomControl::SetWordWrap(bool v)
{
    if (v == m_wordWrap)
        return;
    m_wordWrap = v;
    update();
}

void TXPCustomControl::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    update();
}

void TXPCustomControl::Click()
{
    // A slot may delete the control, so nothing of it may be touched after the signal until this
    // pointer has been checked.
    QPointer<TXPCustomControl> self(this);
    emit clicked();
    if (!self || m_modalResult == 0)
        return;
    // A slot may have closed the dialog already; the visibility test keeps this from finishing it
    // a second time with another result.
    if (auto *dlg = qobject_cast<QDialog *>(window()); dlg && dlg->isVisible())
        dlg->done(m_modalResult);
}

void TXPCustomControl::FocusChanged()
{
    // A control that lost the focus in the middle of a press drops it, so a later release does not
    // click.
    if (!hasFocus())
        m_drawState &= ~TqoDrawState(qoSelected);
    QWidget *f = window() ? window()->focusWidget() : nullptr;
    // True only when the focus is on another control of this family; an edit box or no focus at
    // all gives false.
    m_otherControlFocused = f && f != this && qobject_cast<TXPCustomControl *>(f);
    update();
}

void TXPCustomControl::Pressed()
{
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    m_drawState |= qoSelected;
    // Painted at once instead of queued, so the pressed look is on screen before any longer work
    // starts.
    repaint();
}

void TXPCustomControl::MouseEntered()
{
    m_drawState |= qoHotLight;
    repaint();
    emit mouseEntered();
}

void TXPCustomControl::enterEvent(QEnterEvent *)
{
    MouseEntered();
}

void TXPCustomControl::leaveEvent(QEvent *)
{
    // Only the hot bit goes; a press under way keeps qoSelected until the release.
    m_drawState &= ~TqoDrawState(qoHotLight);
    repaint();
    emit mouseLeft();
}

void TXPCustomControl::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Pressed();
    QWidget::mousePressEvent(e);
}

void TXPCustomControl::mouseReleaseEvent(QMouseEvent *e)
{
    // Read before the bit is cleared: a release counts as a click only if the press began on this
    // control. On a 73 x 25 button, letting go at (80, 10) cancels it.
    const bool wasSelected = m_drawState & qoSelected;
    m_drawState &= ~TqoDrawState(qoSelected);
    repaint();
    QWidget::mouseReleaseEvent(e);
    // Click comes last because a slot may delete the control; the base handler has already run and
    // nothing follows.
    if (wasSelected && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Click();
}

void TXPCustomControl::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() &&
        !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // The space bar imitates a press with the mouse over the control, and the click waits for
        // the release. Repeats of a held key are not new presses.
        m_drawState |= qoHotLight;
        Pressed();
        e->accept();
        return;
    }
    if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QKeySequence accel = QKeySequence::mnemonic(m_caption);
        // With the focus here, the accelerator letter works without Alt. For "&Valider" a typed
        // "v" becomes "V", whose Unicode value equals Qt's key code for that letter; key() leaves
        // out the Alt of the sequence.
        if (!accel.isEmpty() && int(accel[0].key()) == int(e->text().toUpper().at(0).unicode())) {
            Click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void TXPCustomControl::keyReleaseEvent(QKeyEvent *e)
{
    // A held key can produce repeated releases, which must not click.
    if ((m_drawState & qoSelected) && !e->isAutoRepeat()) {
        // The key press lit the control whether or not the mouse was there; the light stays only
        // if the cursor really is over it.
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            m_drawState &= ~TqoDrawState(qoHotLight);
        m_drawState &= ~TqoDrawState(qoSelected);
        repaint();
        Click();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TXPCustomControl::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void TXPCustomControl::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TXPCustomControl::resizeEvent(QResizeEvent *)
{
    SizeChanged();
}

void TXPCustomControl::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The painting takes its colours from the enabled state and the palette, so either change
    // needs a new drawing.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::PaletteChange)
        update();
}

// ---- TGMCheckBox ---------------------------------------------------------------------------

TGMCheckBox::TGMCheckBox(QWidget *parent) : TXPCustomControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(14);
    setState(cbUnchecked);
}

TGMCheckBox::TGMCheckBox(const QString &caption, QWidget *parent) : TGMCheckBox(parent)
{
    setCaption(caption);
}

QSize TGMCheckBox::sizeHint() const
{
    // The 18 is where paintEvent starts the text beside the drawn box, and the "&" is left out
    // because it is not drawn. A font 13 high gives max(17, 15) = 17; one 20 high gives 22.
    const QFontMetrics fm(font());
    return QSize(18 + fm.horizontalAdvance(QString(m_caption).remove(QLatin1Char('&'))) + 4,
                 std::max(17, fm.height() + 2));
}

void TGMCheckBox::setFieldLink(const FieldLink &link)
{
    m_link = link;
    // The value getter alone makes a link; the other callbacks may be missing and are tested where
    // they are used, except setValue, without which Click changes only the box.
    m_hasLink = bool(link.value);
    DataChange();
}

bool TGMCheckBox::linked() const
{
    // A link without an active callback counts as active.
    return m_hasLink && (!m_link.active || m_link.active());
}

void TGMCheckBox::DataChange()
{
    // Without an active link the box keeps the state it has.
    if (!linked())
        return;
    const QVariant v = m_link.value();
    bool now;
    if (m_link.isBoolean) {
        now = !v.isNull() && v.toBool();
    } else {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // Null, text that is no number, and a number other than the checked value all read as
        // unchecked. With 1 as the checked value, a field holding 5 shows an empty box.
        now = !v.isNull() && ok && n == m_valueChecked;
    }
    setChecked(now);
}

void TGMCheckBox::setState(TCheckBoxState s)
{
    if (s != m_state) {
        m_state = s;
        // Grayed counts as not checked. Unlike setChecked, this path emits no signal.
        m_checked = s == cbChecked;
    }
    update();
}

void TGMCheckBox::setChecked(bool v)
{
    if (v != m_checked) {
        m_checked = v;
        // Both members are set before the signal, so a slot that asks for the state gets the new
        // one.
        m_state = v ? cbChecked : cbUnchecked;
        emit checkedChanged();
    }
    update();
}

void TGMCheckBox::setLayout(TCheckLayout l)
{
    if (l == m_layout)
        return;
    m_layout = l;
    update();
}

void TGMCheckBox::setDisPlayValueUnChecked(const QString &s)
{
    m_displayUnchecked = s;
    update();
}

void TGMCheckBox::setDynamicCaption(bool v)
{
    m_dynamicCaption = v;
    update();
}

void TGMCheckBox::setImages(const QVector<QImage> &images)
{
    // Image 0 stands for checked and grayed, image 1 for unchecked; an empty list brings back the
    // drawn box.
    m_images = images;
    update();
}

void TGMCheckBox::Click()
{
    // An inactive box ignores the click altogether: no change of state, no clicked signal, no
    // closing of the dialog.
    if (!m_active)
        return;
    bool current = m_checked;
    if (linked() && !m_dataField.isEmpty() && m_link.setValue) {
        // Editing is asked for before the value is read, so the toggle starts from what the field
        // holds at that point and not from what the box shows.
        if (m_link.edit)
            m_link.edit();
        const QVariant v = m_link.value();
        if (m_link.isBoolean) {
            // A null Boolean reads as unchecked.
            current = !v.isNull() && v.toBool();
            m_link.setValue(!current);
        } else {
            const qlonglong n = v.isNull() ? 0 : v.toLongLong();
            current = n == m_valueChecked;
            // With 1 for checked and 0 for unchecked, a field of 1 becomes 0, while null, 0 or 5
            // becomes 1.
            m_link.setValue(current ? m_valueUnchecked : m_valueChecked);
        }
    }
    // If the write has already come back through DataChange, the box has its new state and this
    // emits nothing more.
    setChecked(!current);
    // Runs after the toggle, so the slots of clicked see the new state and a modal result closes
    // the dialog with the field already set.
    TXPCustomControl::Click();
}

void TGMCheckBox::SizeChanged()
{
    // The resize comes back here through resizeEvent, this time with a height of 14, and ends
    // there.
    if (height() < 14)
        resize(width(), 14);
}

void TGMCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A grayed box has m_checked false and so shows the unchecked text too.
    const QString text = m_dynamicCaption && !m_checked ? m_displayUnchecked : m_caption;
    QFont f = font();
    p.setFont(f);
    PaintParentBackground(this, p);

    int textStart = 18;
    if (m_images.isEmpty()) {
        QColor pen = isEnabled() ? clBlack : clBtnShadow;
        QColor brush = clWhite;
        if (isHot())
            brush = LightenColor(clNavy, 65);
        else if (isDown())
            brush = LightenColor(clNavy, 70);
        // Tested after hot and pressed, so a grayed box keeps its gray whatever the mouse does.
        if (m_state == cbGrayed) {
            pen = clBtnShadow;
            brush = LightenColor(clGray, 50);
        }
        p.setPen(pen);
        p.setBrush(brush);
        p.drawRect(0, 1, 13, 11);
        if (m_state == cbChecked || m_state == cbGrayed) {
            for (int d = 0; d < 3; ++d) {
                // The tick is one bent line drawn three times, a pixel higher each time: from
                // (3,8) (5,10) (10,5) up to (3,6) (5,8) (10,3), which makes it three pixels thick.
                const QPoint pts[3] = {QPoint(3, 8 - d), QPoint(5, 10 - d), QPoint(10, 5 - d)};
                p.drawPolyline(pts, 3);
            }
        }
    } else {
        // value() gives a null image when the list is too short; nothing has a width then, and the
        // text starts at 5.
        const QImage &img = m_images.value(m_checked || m_state == cbGrayed ? 0 : 1);
        DrawPicture(p, 0, (height() - img.height()) / 2, true, img);
        textStart = img.width() + 5;
    }

    p.setBrush(Qt::NoBrush);
    const QRect r(textStart, 1, width() - textStart, height() - 1);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (isEnabled()) {
        // The underline is the only sign of focus on a check box; no rectangle is drawn.
        f.setUnderline(hasFocus());
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, flags, text);
    } else {
        // Disabled text is drawn twice, light and one pixel down and right, then dark on top,
        // which makes it look engraved.
        p.setPen(clBtnHighlight);
        p.drawText(r.translated(1, 1), flags, text);
        p.setPen(clBtnShadow);
        p.drawText(r, flags, text);
    }
}

// ---- TdxColors and TGMSButton --------------------------------------------------------------

TdxColors::TdxColors(TGMSButton *owner) : m_owner(owner) {}

// Each real change of a colour rebuilds the owner's strips; setting the same colour again costs
// nothing.
void TdxColors::change(QColor &member, const QColor &c)
{
    if (member == c)
        return;
    member = c;
    if (m_owner)
        m_owner->SizeChanged();
}

TGMSButton::TGMSButton(QWidget *parent) : TXPCustomControl(parent), m_colors(new TdxColors(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent replaces every pixel of the button, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(73, 25);
    // Qt holds back the resize event of a hidden widget until it is shown; this call makes the
    // strips exist before that.
    SizeChanged();
}

TGMSButton::TGMSButton(const QString &caption, QWidget *parent) : TGMSButton(parent)
{
    setCaption(caption);
}

TGMSButton::~TGMSButton()
{
    delete m_colors;
}

void TGMSButton::SetQuality(TdxQuality q)
{
    if (q == m_quality)
        return;
    m_quality = q;
    SizeChanged();
}

void TGMSButton::SetDefault(bool v)
{
    if (v == m_default)
        return;
    m_default = v;
    // Goes through FocusChanged to bring the focus flags up to date and repaint.
    FocusChanged();
}

// Builds the strips one pixel wide and 50 high for PaintImage to stretch, so they depend on
// colours and quality and not on the button's size. Quality sets the number of colour steps: 8, 16
// or 64.
void TGMSButton::SizeChanged()
{
    const quint8 steps = m_quality == bqLow ? 8 : m_quality == bqMiddle ? 16 : 64;
    const TdxColors &c = *m_colors;
    MakeGradientBitmap(1, 50, c.BackgroundFrom(), c.BackgroundTo(), steps, gsTop, true, m_background);
    MakeGradientBitmap(1, 50, c.ClickedFrom(), c.ClickedTo(), steps, gsTop, true, m_clicked);
    MakeGradientBitmap(1, 50, c.FocusedFrom(), c.FocusedTo(), steps, gsTop, true, m_focused);
    MakeGradientBitmap(1, 50, c.HighlightFrom(), c.HighlightTo(), steps, gsTop, true, m_highlight);
    update();
}

QImage TGMSButton::PaintImage()
{
    const int W = width(), H = height();
    // A side of zero would give a null image, on which no painter can work.
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Rows 0 to n - 1 of a strip stretched over the destination; past its 50 rows the
    // last row repeats.
    auto strip = [&](const QImage &s, int rows, const QRect &dest) {
        if (dest.isEmpty() || rows <= 0)
            return;
        // A button less than 50 high shows only the upper part of the gradient: at height 25, rows
        // 0 to 24 are used.
        const QImage src = s.copy(0, 0, 1, std::min(rows, s.height()));
        p.drawImage(dest, src);
        if (rows > s.height()) {
            const int shown = dest.height() * s.height() / rows;
            p.fillRect(QRect(dest.left(), dest.top() + shown, dest.width(), dest.height() - shown),
                       QColor(s.pixel(0, s.height() - 1)));
        }
    };
    auto glyph = [&](int x, int y, bool gray) {
        if (m_glyph.isNull())
            return;
        QImage g = m_glyph.convertToFormat(QImage::Format_ARGB32);
        // The glyph's top left pixel names its transparent colour. It is read before graying, so
        // the same key serves the gray copy.
        const QRgb key = g.pixel(0, 0);
        if (gray) {
            QImage grayed = g;
            GrayBitmapExcept(grayed, g, QColor(key));
            g = grayed.convertToFormat(QImage::Format_ARGB32);
        }
        for (int yy = 0; yy < g.height(); ++yy)
            for (int xx = 0; xx < g.width(); ++xx)
                if ((g.pixel(xx, yy) & 0xFFFFFF) == (key & 0xFFFFFF))
                    g.setPixel(xx, yy, 0);
        p.drawImage(x, y, g);
    };

    const bool focused = hasFocus();
    if (!isHot() && !isDown() && !isPressedOutside())
        PaintParentBackground(this, p);
    // This layer fills the whole button. The background strip is laid over it later with a margin
    // of 3, leaving a coloured rim: on a 73 x 25 button it covers 67 x 19 pixels from (3, 3).
    if (isPressedOutside() && focused)
        strip(m_focused, H, QRect(0, 0, W, H));
    else if (isHot())
        strip(m_highlight, H, QRect(0, 0, W, H));
    if (isDown()) {
        strip(m_clicked, H, QRect(0, 0, W, H));
        // One pixel right and down from the resting place, the same shift the caption gets below,
        // so both seem to sink together.
        glyph(5, (H - m_glyph.height()) / 2 + 1, false);
    } else {
        if (isHot() || isPressedOutside())
            strip(m_background, H - 4, QRect(3, 3, W - 6, H - 6));
        else
            strip(m_background, H, QRect(0, 0, W, H));
        glyph(4, (H - m_glyph.height()) / 2, !isEnabled());
    }
    if (focused && m_focusDraw) {
        QPen dots(clBlack);
        dots.setStyle(Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        // drawRect covers one pixel more than the size given: W - 7 = 66 on a 73 wide button
        // reaches from 3 to 69, the edge of the inner area.
        p.drawRect(3, 3, W - 7, H - 7);
    }
    p.setBrush(Qt::NoBrush);
    const bool normal = !isHot() && !isDown() && !isPressedOutside();
    // At rest and without the focus, the border is plain gray, and only if focus drawing is on.
    if (!normal || focused) {
        p.setPen(m_colors->BorderLine());
        p.drawRect(0, 0, W - 1, H - 1);
    } else if (m_focusDraw) {
        p.setPen(clGray);
        p.drawRect(0, 0, W - 1, H - 1);
    }
    const int textHeight = QFontMetrics(font()).height();
    // The text is aligned to the top, so its vertical centring comes from here: with H = 25 and a
    // text height of 13 it starts at 6.
    QRect r(3 + m_glyph.width(), (H - textHeight) / 2, W - 6 - m_glyph.width(), H - 3 - (H - textHeight) / 2);
    if (isDown())
        r.translate(1, 1);
    DrawButtonCaption(p, m_caption, font(), palette().color(QPalette::ButtonText), isEnabled(), true, r,
                      Qt::AlignHCenter | Qt::AlignTop);
    return img;
}

void TGMSButton::paintEvent(QPaintEvent *)
{
    const QImage img = PaintImage();
    QPainter p(this);
    // Source mode overwrites what was there, transparency included; blending would mix the image
    // with leftovers, as the background is not erased.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, img);
}

void TGMSButton::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    QWidget *w = window();
    // The window is looked up at each showing because the button may have been moved to another
    // one; the filter moves with it. A button that is itself the window needs none.
    if (w == m_watched || w == this)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    w->installEventFilter(this);
}

bool TGMSButton::eventFilter(QObject *watched, QEvent *event)
{
    // A key usually reaches the window only when the focused control did not accept it, so an edit
    // that uses Return itself does not trigger the default button.
    if (watched == m_watched && event->type() == QEvent::KeyPress && isEnabled() && isVisible()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && (m_default || hasFocus())) {
            Click();
            // Stops the event here, so that a QDialog does not also act on the same Return or,
            // below, reject itself on Escape. Nothing of the button is used after Click, which may
            // have deleted it.
            return true;
        }
        if (ke->key() == Qt::Key_Escape && m_cancel &&
            !(ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
