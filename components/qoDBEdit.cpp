/*
 * Implements a database edit with a title band and three picture buttons inside its frame,
 * together with the placement helpers in qoEditParts. Property changes, resizes and font changes
 * lead to LayoutParts, which positions the child widgets and then turns the remaining space into
 * text margins. It reads the edit's current size, so anything that alters the height has to run
 * before it. Button clicks and the F2 and F3 keys end in the same event handlers, called through
 * Guarded.
 */
#include "components/qoDBEdit.h"
#include "platform/Guard.h"

#include "components/BarButton.h"
#include "components/TitleButton.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"
#include "components/qoSharedDraw.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

// For a 200 by 23 control with AutoSize, an 80 wide title and two buttons, left is 80 + 2 + 3 =
// 85, top is 1, right is 200 - 4 - 40 = 156 and bottom is 21. Nothing is clamped, so a control too
// narrow for its parts yields an invalid rectangle.
QRect qoEditParts::textRect(int width, int height, bool autoSize, int naturalHeight, bool showTitle,
                            int titleWidth, int buttonsShown)
{
    const int left = (showTitle ? titleWidth + 2 : 0) + 3;
    // Integer division truncates toward zero, as the layout wants for a short control.
    const int top = (autoSize ? 0 : (height - naturalHeight) / 2 - 2) + 1;
    const int right = width - 4 - 20 * buttonsShown;
    const int bottom = height - 2;
    // This QRect constructor takes inclusive corners, hence the - 1 on the exclusive right and
    // bottom.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TBarButton *qoEditParts::makeButton(QWidget *owner, const QString &hint, const char *picture)
{
    auto *b = new TBarButton(owner);
    b->resize(20, 20);
    // A child without a cursor of its own would show the text cursor of the edit.
    b->setCursor(Qt::ArrowCursor);
    b->setToolTip(hint);
    b->LoadPNG(QLatin1String(picture));
    // Hiding it explicitly keeps it from appearing along with its parent.
    b->setVisible(false);
    return b;
}

TTitleButton *qoEditParts::makeTitle(QWidget *owner, int titleWidth)
{
    auto *title = new TTitleButton(owner);
    title->setCursor(Qt::ArrowCursor);
    title->resize(titleWidth, title->height());
    // The owner is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(title, &TTitleButton::clicked, owner,
                     [owner] { owner->setFocus(Qt::MouseFocusReason); });
    return title;
}

// Returns the natural height in both modes, so a font 15 pixels high gives 23, but also changes
// the control's limits as a side effect.
int qoEditParts::heightIs(QWidget *control, bool autoSize)
{
    const int h = control->fontMetrics().height() + 8;
    // With AutoSize the control keeps the height its font needs.
    if (autoSize) {
        control->setMinimumHeight(h);
        control->setMaximumHeight(h);
    } else {
        // Lifts the limits AutoSize had set; a minimum or maximum height set elsewhere is lost as
        // well.
        control->setMinimumHeight(0);
        control->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    return h;
}

void qoEditParts::placeTitle(TTitleButton *title, const Title &t, const Metrics &m)
{
    title->setVisible(t.Show);
    title->setCaption(t.Caption);
    title->setPicture(t.Picture);
    // Starts from the stored colour each time, so repeated layouts do not lighten it further and
    // further.
    title->setTitleColor(LightenColor(t.Color, t.ColorDepth));
    if (t.Show)
        title->setGeometry(2, 2, t.Width + m.TX, m.BH + m.BT - 2);
    else
        title->move(-title->width(), title->y());
}

void qoEditParts::placeButtons(int controlWidth, const Metrics &m,
                               std::initializer_list<std::pair<TBarButton *, bool>> buttons)
{
    for (const auto &[b, shown] : buttons)
        b->setVisible(shown);
    // With a width of 200 the first shown button starts at 178 and the next at 158. That leaves 2
    // pixels at the right edge, and textRect ends the text at 155. A hidden button uses up no
    // place.
    int left = controlWidth - 22;
    for (const auto &[b, shown] : buttons) {
        // Goes by the flag and not by isVisible(), which stays false as long as the control itself
        // is not on screen.
        if (shown) {
            b->setGeometry(left, m.BT, 20, m.BH);
            left -= 20;
        } else {
            b->move(-b->width(), b->y());
        }
    }
}

void qoEditParts::followOwner(const QEvent *e, QWidget *owner, TTitleButton *title,
                              std::initializer_list<TBarButton *> buttons)
{
    switch (e->type()) {
    case QEvent::EnabledChange:
        // Enabling the control also enables a part that had been disabled on its own.
        title->setEnabled(owner->isEnabled());
        for (TBarButton *b : buttons)
            b->setEnabled(owner->isEnabled());
        break;
    case QEvent::LayoutDirectionChange:
        title->setLayoutDirection(owner->layoutDirection());
        break;
    default:
        break;
    }
}

TqoDBEdit::TqoDBEdit(QWidget *parent) : TExDBEdit(parent), m_titleColor(clWindow)
{
    OnDraw = [this](QPainter &canvas, QRect &r) { drawParts(canvas, r); };
    FSearch = qoEditParts::makeButton(this, QStringLiteral("Rechercher (F3)"), "FINDELT");
    FNew = qoEditParts::makeButton(this, QStringLiteral("Nouveau (F2)"), "NEWELT");
    FDown = qoEditParts::makeButton(this, QString(), "DOWNELT");
    // The lambdas look up the handler at click time, so one assigned after construction is found.
    connect(FSearch, &TBarButton::clicked, this, [this] { buttonClicked(FSearch, OnSearch); });
    connect(FNew, &TBarButton::clicked, this, [this] { buttonClicked(FNew, OnNew); });
    connect(FDown, &TBarButton::clicked, this, [this] { buttonClicked(FDown, OnDown); });

    FTitle = qoEditParts::makeTitle(this, m_titleWidth);
    FTitle->setTitleColor(LightenColor(m_titleColor, m_colorDepth));
    applyButtonColors();
    clear();
    // m_autoSize is already true; the call is needed for its side effect of fixing the height. It
    // also lays out the parts, so the title and buttons must exist by now.
    setAutoSize(true);
    LayoutParts();
}

TqoDBEdit::~TqoDBEdit() = default;

// These setters return early on an equal value. The layout call is what carries a new value to the
// title band or the text.
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBEdit, ColorDepth, int, m_colorDepth)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBEdit, TitleColor, const QColor &, m_titleColor)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBEdit, TitleWidth, int, m_titleWidth)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBEdit, TitleCaption, const QString &, m_titleCaption)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBEdit, Alignment, TAlignment, m_alignment)

void TqoDBEdit::setTitlePicture(const QImage &p)
{
    m_titlePicture = p;
    LayoutParts();
}

void TqoDBEdit::setShowTitle(bool v)
{
    m_showTitle = v;
    LayoutParts();
}

void TqoDBEdit::setShowSearch(bool v)
{
    m_showSearch = v;
    FSearch->setVisible(v);
    LayoutParts();
}

void TqoDBEdit::setShowNew(bool v)
{
    m_showNew = v;
    FNew->setVisible(v);
    LayoutParts();
}

void TqoDBEdit::setShowDown(bool v)
{
    m_showDown = v;
    FDown->setVisible(v);
    LayoutParts();
}

void TqoDBEdit::setAutoSize(bool v)
{
    m_autoSize = v;
    // Comes before the layout because new limits can resize the edit, and LayoutParts reads its
    // height.
    HeightIs();
    LayoutParts();
}

// Looks at the end of the selection, not the caret: with all of "abc" selected, 0 + 3 equals 3 and
// this is true, and so is BofLine.
bool TqoDBEdit::EofLine() const
{
    return hasFocus() && LineEditSelStart(this) + LineEditSelLength(this) == text().length();
}

bool TqoDBEdit::BofLine() const
{
    return hasFocus() && LineEditSelStart(this) == 0;
}

int TqoDBEdit::HeightIs()
{
    return qoEditParts::heightIs(this, m_autoSize);
}

QSize TqoDBEdit::sizeHint() const
{
    QSize s = TExDBEdit::sizeHint();
    // Repeats the formula of qoEditParts::heightIs, which cannot be called here because it changes
    // the limits. EditTextRect uses it too, so the three must stay equal.
    s.setHeight(fontMetrics().height() + 8);
    return s;
}

QRect TqoDBEdit::EditTextRect() const
{
    const int shown = int(m_showNew) + int(m_showDown) + int(m_showSearch);
    return qoEditParts::textRect(width(), height(), m_autoSize, fontMetrics().height() + 8, m_showTitle,
                                 m_titleWidth, shown);
}

void TqoDBEdit::LayoutParts()
{
    const auto m = qoEditParts::metrics(height());
    qoEditParts::placeTitle(
        FTitle, {m_showTitle, m_titleCaption, m_titlePicture, m_titleColor, m_colorDepth, m_titleWidth}, m);
    qoEditParts::placeButtons(width(), m, {{FDown, m_showDown}, {FSearch, m_showSearch}, {FNew, m_showNew}});

    // The text stays inside EditTextRect: margins measured from the edit's contents.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QMargins saved = textMargins();
    setTextMargins(0, 0, 0, 0);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QRect r = EditTextRect();
    // If the contents start at 2 and the text rectangle at 85, the left margin is 83. qMax stops a
    // negative margin from pushing the text over the frame. The vertical margins stay 0 because
    // the text is centred by its alignment.
    const QMargins wanted(qMax(0, r.left() - contents.left()), 0, qMax(0, contents.right() - r.right()), 0);
    setTextMargins(wanted);
    if (saved != wanted)
        update();
    // Qualified because the class's own setAlignment takes a TAlignment, hides this one and leads
    // back to LayoutParts.
    QLineEdit::setAlignment(HorizontalAlignment(m_alignment) | Qt::AlignVCenter);
}

void TqoDBEdit::drawParts(QPainter &canvas, QRect &r)
{
    // The title band and the buttons are child widgets and paint themselves; the text
    // keeps to its own rectangle.
    r = EditTextRect();
}

void TqoDBEdit::applyButtonColors()
{
    const QColor c = palette().color(QPalette::Base);
    for (TBarButton *b : {FSearch, FNew, FDown}) {
        b->setColor(c);
        b->setBarColor(c);
    }
}

void TqoDBEdit::buttonClicked(TBarButton *button, const TNotifyEvent &event)
{
    // Focus moves first, so the handler runs after the edit has been asked to take it.
    setFocus(Qt::MouseFocusReason);
    if (event)
        Guarded([&] { event(button); });
}

void TqoDBEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
        // A key press can arrive from a focused child that did not handle it; ignoring it passes
        // it on to the parent.
        if (!hasFocus()) {
            e->ignore();
            return;
        }
        const bool shown = key == Qt::Key_F2 ? m_showNew : m_showSearch;
        const TNotifyEvent &event = key == Qt::Key_F2 ? OnNew : OnSearch;
        // With the button hidden or no handler set, the key falls through to the base class like
        // any other.
        if (shown && event) {
            e->accept();
            Guarded([&] { event(this); });
            return;
        }
    }
    TExDBEdit::keyPressEvent(e);
}

void TqoDBEdit::resizeEvent(QResizeEvent *e)
{
    TExDBEdit::resizeEvent(e);
    LayoutParts();
}

void TqoDBEdit::changeEvent(QEvent *e)
{
    TExDBEdit::changeEvent(e);
    qoEditParts::followOwner(e, this, FTitle, {FSearch, FNew, FDown});
    switch (e->type()) {
    case QEvent::PaletteChange:
        applyButtonColors();
        break;
    case QEvent::FontChange:
        // A new font changes the natural height, so the limits are renewed before the parts are
        // placed.
        HeightIs();
        LayoutParts();
        break;
    default:
        break;
    }
}
