/*
 * Implements a colour button with a drop-down palette. The arrow part reloads the shared custom
 * colours from the registry, builds a popup around a palette and shows it with the target colour
 * marked. Picking a swatch makes the palette emit chosen, which the popup treats as the Enter key:
 * it takes the colour and closes. Its closeEvent then copies the colour back into the button,
 * saves the custom colours and emits the button's clicked signal. Escape or a loss of activation
 * closes the popup without that copy.
 */
#include "components/ColorPicker.h"

#include "components/qoGraphics.h"
#include "components/qoSharedDraw.h"
#include "components/qoTypes.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace
{

// The 40 fixed colours, row by row, as stored values ($00BBGGRR); the first is no colour.
constexpr unsigned kNoColour = 0x1FFFFFFF;
const unsigned kFixedColours[40] = {
    kNoColour,  0x00808080, 0x00000040, 0x00004040, 0x00004000, 0x00404000, 0x00400000, 0x00400040,
    0x00000000, 0x00909090, 0x00000080, 0x00008080, 0x00008000, 0x00808000, 0x00800000, 0x00800080,
    0x00202020, 0x00B0B0B0, 0x000000FF, 0x0000FFFF, 0x0000FF00, 0x00FFFF00, 0x00FF0000, 0x00FF00FF,
    0x00404040, 0x00D0D0D0, 0x008080FF, 0x0080FFFF, 0x0080FF80, 0x00FFFF80, 0x00FF8080, 0x00FF80FF,
    0x00606060, 0x00FFFFFF, 0x00C0C0FF, 0x00C0FFFF, 0x00C0FFC0, 0x00FFFFC0, 0x00FFC0C0, 0x00FFC0FF,
};

// The marker entry becomes an invalid QColor, which the swatches paint as an empty frame; the
// other entries are converted from blue-green-red order, so 0x000000FF is red.
QColor fixedColour(int i)
{
    return kFixedColours[i] == kNoColour ? QColor() : fromTColor(kFixedColours[i]);
}

// Gives the registry value names ColorA (0) to ColorP (15). Reading and writing both use it, so
// changing it loses the colours already stored.
QString colorValueName(int i)
{
    return QStringLiteral("Color") + QChar(QLatin1Char(char('A' + i)));
}

} // namespace

// ---- TColBtn -------------------------------------------------------------------------------

TColBtn::TColBtn(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void TColBtn::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void TColBtn::setGlyph(const QImage &glyph, int numGlyphs)
{
    m_glyph = glyph;
    m_numGlyphs = std::max(numGlyphs, 1);
    update();
}

void TColBtn::mousePressEvent(QMouseEvent *e)
{
    // The right button is handled here and not passed on, so it never starts a normal click; the
    // palette uses it to edit custom colours.
    if (e->button() == Qt::RightButton) {
        emit rightPressed();
        return;
    }
    QToolButton::mousePressEvent(e);
}

// Paints one of three looks over the style's button frame: a glyph with a colour bar under it, a
// plain swatch, or a swatch beside a caption. A glyph takes precedence over text.
void TColBtn::paintEvent(QPaintEvent *)
{
    QStylePainter sp(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    if (!m_glyph.isNull())
        opt.icon = QIcon();
    if (!text().isEmpty()) {
        opt.toolButtonStyle = Qt::ToolButtonTextOnly;
        // Moves the style's drawing right by one button height, leaving a square at the left for
        // the colour.
        opt.rect.adjust(height(), 0, 0, 0);
    }
    sp.drawComplexControl(QStyle::CC_ToolButton, opt);

    const int W = width(), H = height(), M = H / 5;
    const QColor c = isEnabled() ? m_color : fromTColor(0x00808080);
    QPainter &p = sp;
    if (!m_glyph.isNull()) {
        const int gw = m_glyph.width() / m_numGlyphs;
        // The second picture of the strip is the disabled one. A 32-pixel strip of two gives gw =
        // 16 and the copy starts at x = 16; a single picture serves both states.
        const int index = isEnabled() || m_numGlyphs < 2 ? 0 : 1;
        const QImage g = m_glyph.copy(index * gw, 0, gw, m_glyph.height());
        const int off = isDown() ? 1 : 0;
        p.drawImage((W - gw) / 2 + off, (H - g.height()) / 2 - 3 + off, g);
        p.setPen(c.isValid() ? c : Qt::black);
        p.setBrush(c.isValid() ? c : Qt::black);
        p.drawRect(W / 2 - 9 + off, H / 2 + 4 + off, 16, 3);
    } else if (text().isEmpty()) {
        p.setPen(fromTColor(0x00808080));
        if (c.isValid())
            p.setBrush(c);
        else
            p.setBrush(Qt::NoBrush);
        // With H = 20 the margin M is 4, so a 20-pixel swatch draws its frame from pixel 4 to
        // pixel 15.
        p.drawRect(M, M, W - 2 * M - 1, H - 2 * M - 1);
    } else {
        p.setPen(fromTColor(0x00808080));
        p.setBrush(Qt::NoBrush);
        p.drawRect(M - 1, M - 1, W - 2 * M + 1, H - 2 * M + 1);
        // For an invalid colour the brush stays empty, so only the outline of the square is drawn.
        if (c.isValid())
            p.setBrush(c);
        p.drawRect(M + 1, M + 1, H - 2 * M - 2, H - 2 * M - 2);
    }
}

// ---- TColorPicker --------------------------------------------------------------------------

std::function<bool(QColor &color, QWidget *parent)> TColorPicker::ColorDialog = [](QColor &color,
                                                                                   QWidget *parent) {
    const QColor c = QColorDialog::getColor(color, parent, QStringLiteral("Couleurs"));
    // Cancelling the dialog returns an invalid colour; the caller's colour is then left as it was.
    if (!c.isValid())
        return false;
    color = c;
    return true;
};

// Lays the palette out in fixed coordinates: eight columns of 20 pixels fill the 160 left between
// two 5-pixel margins.
TColorPicker::TColorPicker(QWidget *parent) : QWidget(parent)
{
    setFixedSize(170, 210);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, clBtnFace);
    setPalette(pal);
    const int W = 170;
    auto swatch = [&](int x, int y, int w, int h, const QColor &c) {
        auto *b = new TColBtn(this);
        b->setGeometry(x, y, w, h);
        b->setColor(c);
        b->setCheckable(true);
        // Auto-exclusive buttons under one parent form a single group, so checking a fixed, custom
        // or further colour unchecks the previous one.
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, b] { choose(b); });
        return b;
    };
    AutoBtn = swatch(5, 4, W - 10, 20, QColor());
    // The tag 100 is how choose recognises the automatic button. It must stay outside 0 to 15,
    // which the custom swatches use as their index.
    AutoBtn->setTag(100);
    AutoBtn->setCheckable(false);
    AutoBtn->setText(QStringLiteral("Automatique"));
    // Swatch 18, for example, is in column 2 of row 2, at x = 45 and y = 70.
    for (int i = 0; i < 40; ++i)
        ColBtns << swatch(5 + 20 * (i % 8), 30 + 20 * (i / 8), 20, 20, fixedColour(i));
    FSeparator = new QFrame(this);
    FSeparator->setFrameShape(QFrame::HLine);
    FSeparator->setFrameShadow(QFrame::Sunken);
    FSeparator->setGeometry(5, 135, W - 10, 2);
    for (int j = 0; j < 16; ++j) {
        TColBtn *b = swatch(5 + 20 * (j % 8), 140 + 20 * (j / 8), 20, 20, TColorBtn::CustomColors.value(j));
        b->setTag(j);
        connect(b, &TColBtn::rightPressed, this, [this, b] { editCustom(b); });
        CustColBtns << b;
    }
    OtherColBtn = swatch(5, 185, 20, 20, clWhite);
    OtherBtn = new QToolButton(this);
    OtherBtn->setAutoRaise(true);
    OtherBtn->setFocusPolicy(Qt::NoFocus);
    OtherBtn->setGeometry(25, 185, W - 30, 20);
    OtherBtn->setText(QStringLiteral("&Autres couleurs..."));
    connect(OtherBtn, &QToolButton::clicked, this, &TColorPicker::otherColor);
}

void TColorPicker::setDDAutoColor(const QColor &c)
{
    if (c == m_ddAutoColor)
        return;
    m_ddAutoColor = c;
    AutoBtn->setColor(c);
}

void TColorPicker::setDDIsAuto(bool v)
{
    if (v != m_ddIsAuto)
        AutoBtn->setVisible(v);
    m_ddIsAuto = v;
    // Closes the gap left by the hidden automatic button: the height goes from 210 to 188 and the
    // first row of colours from y = 30 to 8. DropDown does this on a newly built palette.
    if (!v) {
        setFixedHeight(height() - 22);
        for (QObject *o : children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w != AutoBtn)
                w->move(w->x(), w->y() - 22);
    }
}

void TColorPicker::setDDFlat(bool v)
{
    if (v == m_ddFlat)
        return;
    m_ddFlat = v;
    for (TColBtn *b : ColBtns)
        b->setAutoRaise(v);
    for (TColBtn *b : CustColBtns)
        b->setAutoRaise(v);
    AutoBtn->setAutoRaise(v);
    OtherBtn->setAutoRaise(v);
    OtherColBtn->setAutoRaise(v);
}

// Both results are stored before chosen is emitted, because the popup reads them during that
// signal.
void TColorPicker::choose(TColBtn *b)
{
    m_autoClicked = b->Tag() == 100;
    m_ddSelColor = b->Color();
    emit chosen();
}

// Changes a custom colour without choosing it. The new value goes into the shared list at once,
// but reaches the registry only when a popup closes with a colour accepted; the next DropDown
// reloads the list from there.
void TColorPicker::editCustom(TColBtn *b)
{
    QColor c = b->Color();
    // The dialog takes activation away from the popup, whose changeEvent would close it if this
    // flag were not set.
    m_otherOk = true;
    const bool ok = ColorDialog(c, window());
    if (ok) {
        b->setColor(c);
        TColorBtn::CustomColors[b->Tag()] = c;
    }
    m_otherOk = false;
    window()->activateWindow();
}

// Only recolours the further swatch; the operator still has to click that swatch to choose the
// colour.
void TColorPicker::otherColor()
{
    QColor c = OtherColBtn->Color();
    m_otherOk = true;
    if (ColorDialog(c, window()))
        OtherColBtn->setColor(c);
    m_otherOk = false;
    window()->activateWindow();
}

// ---- TColPickDlg ---------------------------------------------------------------------------

TColPickDlg::TColPickDlg(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The popup is deleted once closed, so a caller must not keep the pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    ColPick = new TColorPicker(this);
    ColPick->move(0, 0);
    // Sends a mouse choice down the same path as the Enter key, so the colour is accepted in one
    // place.
    connect(ColPick, &TColorPicker::chosen, this, [this] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        keyPressEvent(&enter);
    });
}

// SelectedColor must be set before this call, since show runs showEvent, which marks the matching
// swatch. The size is taken here because hiding the automatic button may have shrunk the palette.
void TColPickDlg::Drop(TColorBtn *sender)
{
    SendCtrl = sender;
    setFixedSize(ColPick->size());
    show();
    activateWindow();
}

void TColPickDlg::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SelectedColor = ColPick->DDSelColor();
        // Tells closeEvent that the colour was accepted; with Escape it stays false and the button
        // keeps its colour.
        CloseOk = true;
        close();
    }
    e->accept();
}

// Looks for the current colour among the fixed swatches, then the custom ones, and otherwise puts
// it in the further swatch. If several custom swatches share the colour, the last one ends up
// checked, as the group is exclusive.
void TColPickDlg::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    CloseOk = false;
    bool found = false;
    for (TColBtn *b : ColPick->ColBtns)
        if (b->Color() == SelectedColor) {
            b->setChecked(true);
            found = true;
        }
    if (!found)
        for (TColBtn *b : ColPick->CustColBtns)
            if (b->Color() == SelectedColor) {
                b->setChecked(true);
                found = true;
            }
    if (!found) {
        ColPick->OtherColBtn->setColor(SelectedColor);
        ColPick->OtherColBtn->setChecked(true);
    }
}

// Closes the popup when another window of the program becomes active. When the whole program loses
// activation, activeWindow is null and the popup stays open.
void TColPickDlg::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !ColPick->m_otherOk &&
        QApplication::activeWindow() != nullptr)
        close();
}

void TColPickDlg::closeEvent(QCloseEvent *e)
{
    // The button's fields are set before clicked is emitted, so a slot reads the new colour and
    // AutoClicked.
    if (CloseOk && SendCtrl) {
        SendCtrl->Btn1->setColor(SelectedColor);
        SendCtrl->m_activeColor = SelectedColor;
        SendCtrl->m_targetColor = SelectedColor;
        SendCtrl->m_autoClicked = ColPick->AutoClicked();
        TColorBtn::WriteCustomColors(SendCtrl->m_regKey);
        emit SendCtrl->clicked();
    }
    CloseOk = false;
    e->accept();
}

// ---- TColorBtn -----------------------------------------------------------------------------

QVector<QColor> TColorBtn::CustomColors(16, clWhite);

// Replaces the list shared by all colour buttons. It starts from 16 whites, so a missing key, or a
// value that is not hexadecimal, leaves white in that place.
void TColorBtn::ReadCustomColors(const QString &regKey)
{
    CustomColors = QVector<QColor>(16, clWhite);
    Registry reg;
    if (!reg.OpenKey(QStringLiteral("SoftWare/") + regKey, false))
        return;
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        const unsigned v = reg.ReadString(colorValueName(i)).trimmed().toUInt(&ok, 16);
        if (ok)
            CustomColors[i] = fromTColor(v);
    }
}

void TColorBtn::WriteCustomColors(const QString &regKey)
{
    Registry reg;
    if (!reg.OpenKey(QStringLiteral("SoftWare/") + regKey, true))
        return;
    for (int i = 0; i < 16; ++i) {
        const QColor c = CustomColors.value(i, clWhite);
        // Written as at least six hexadecimal digits in blue-green-red order, so red is stored as
        // 0000FF, which ReadCustomColors parses back.
        reg.WriteString(
            colorValueName(i),
            QStringLiteral("%1").arg(toTColor(c.isValid() ? c : clWhite), 6, 16, QLatin1Char('0')).toUpper());
    }
}

TColorBtn::TColorBtn(QWidget *parent) : QWidget(parent)
{
    Btn1 = new TColBtn(this);
    Btn1->setGlyph(LoadResourcePicture(QStringLiteral("FRCOLOR")), 2);
    Btn1->setColor(m_activeColor);
    // A click on the colour part emits clicked directly, letting a slot apply the active colour
    // again without opening the palette.
    connect(Btn1, &QToolButton::clicked, this, &TColorBtn::clicked);
    Btn2 = new QToolButton(this);
    Btn2->setAutoRaise(true);
    Btn2->setFocusPolicy(Qt::NoFocus);
    Btn2->setIcon(QIcon(QPixmap::fromImage(LoadResourcePicture(QStringLiteral("DROPDOWN")))));
    Btn2->setIconSize(QSize(5, 5));
    connect(Btn2, &QToolButton::clicked, this, [this] { DropDown(); });
    Resize(22);
}

// The height decides everything: the colour part is a square of that side and the arrow adds its
// own width, so 22 gives 34 by 22 with the default 12. The flag stops resizeEvent from calling
// back in here.
void TColorBtn::Resize(int height)
{
    m_resizing = true;
    setFixedSize(height + m_ddArrowWidth, height);
    Btn1->setGeometry(0, 0, height, height);
    Btn2->setGeometry(height, 0, m_ddArrowWidth, height);
    m_resizing = false;
}

// Restores the proportions when the size was changed by something other than Resize.
void TColorBtn::resizeEvent(QResizeEvent *)
{
    if (!m_resizing && (width() != height() + m_ddArrowWidth || Btn1->width() != height()))
        Resize(height());
}

void TColorBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintParentBackground(this, p);
}

void TColorBtn::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        Btn1->setEnabled(isEnabled());
        Btn2->setEnabled(isEnabled());
    }
}

// Leaves the target colour alone, which is the one DropDown marks in the palette; a choice in the
// popup sets both.
void TColorBtn::setActiveColor(const QColor &c)
{
    if (c == m_activeColor)
        return;
    m_activeColor = c;
    Btn1->setColor(c);
}

void TColorBtn::setFlat(bool v)
{
    if (v == m_flat)
        return;
    m_flat = v;
    Btn1->setAutoRaise(v);
    Btn2->setAutoRaise(v);
}

void TColorBtn::setGlyphType(TGlyphType t)
{
    if (t == m_glyphType)
        return;
    m_glyphType = t;
    // Indexed by TGlyphType, so the order must follow the enum. gtCustom lies past the end and is
    // tested first; it gets an empty image.
    static const char *names[] = {"FRCOLOR", "BKCOLOR", "LNCOLOR"};
    Btn1->setGlyph(t == gtCustom ? QImage() : LoadResourcePicture(QLatin1String(names[t])), 2);
}

QImage TColorBtn::Glyph() const
{
    return Btn1->Glyph();
}

void TColorBtn::setGlyph(const QImage &bitmap)
{
    m_glyphType = gtCustom;
    // Assumes square pictures: a 32 by 16 strip counts as two. A strip narrower than it is high
    // gives 0, which TColBtn raises to 1.
    Btn1->setGlyph(bitmap, bitmap.height() > 0 ? bitmap.width() / bitmap.height() : 1);
}

void TColorBtn::setRegKey(const QString &key)
{
    m_regKey = key.isEmpty() ? QStringLiteral("Tarvisk") : key;
}

void TColorBtn::setDDArrowWidth(int w)
{
    // At least 7 pixels, enough for the 5-pixel arrow icon.
    w = std::max(w, 7);
    if (w == m_ddArrowWidth)
        return;
    m_ddArrowWidth = w;
    Resize(height());
}

// Builds a new popup each time, so changes to captions, colours or flags take effect at the next
// opening.
TColPickDlg *TColorBtn::DropDown()
{
    // Emitted first, so a slot can still adjust this button's properties before they are copied
    // into the popup.
    emit beforeDropDown();
    ReadCustomColors(m_regKey);
    auto *dlg = new TColPickDlg(window());
    TColorPicker *pick = dlg->ColPick;
    pick->setDDAutoColor(m_automaticColor);
    pick->setDDIsAuto(m_isAutomatic);
    pick->setDDFlat(m_dropDownFlat);
    pick->AutoBtn->setText(m_autoBtnCaption);
    pick->OtherBtn->setText(m_otherBtnCaption);
    for (int j = 0; j < 16; ++j)
        pick->CustColBtns[j]->setColor(CustomColors[j]);
    // Must precede Drop, which shows the popup and marks this colour.
    dlg->SelectedColor = m_targetColor;
    dlg->move(Btn2->mapToGlobal(QPoint(0, Btn2->height())));
    dlg->Drop(this);
    return dlg;
}
