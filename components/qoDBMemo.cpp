/*
 * Surrounds a data-bound memo's text with a title band and optional Search and Down buttons,
 * leaving the text and its field to the base class. The setters written out here store a value and
 * then run LayoutParts, which places the parts through the shared qoEditParts helpers and insets
 * the viewport to the rectangle from EditTextRect. Resizing and font changes end in the same
 * LayoutParts. The buttons and the title must exist before the first layout, and the height must
 * be settled before each one, since the layout reads height().
 */
#include "components/qoDBMemo.h"
#include "platform/Guard.h"

#include "components/BarButton.h"
#include "components/TitleButton.h"
#include "components/qoDBEdit.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"
#include "components/qoSharedDraw.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextOption>

TqoDBMemo::TqoDBMemo(QWidget *parent) : TExDBMemo(parent), m_titleColor(clWindow)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    FSearch = qoEditParts::makeButton(this, QString(), "FINDELT");
    FDown = qoEditParts::makeButton(this, QString(), "DOWNELT");
    // The lambdas read OnSearch and OnDown at the click, so a form may assign them after
    // construction.
    connect(FSearch, &TBarButton::clicked, this, [this] { buttonClicked(FSearch, OnSearch); });
    connect(FDown, &TBarButton::clicked, this, [this] { buttonClicked(FDown, OnDown); });

    FTitle = qoEditParts::makeTitle(this, m_titleWidth);
    setShownTextEmpty();
    setAutoSize(true);
    LayoutParts();
}

TqoDBMemo::~TqoDBMemo() = default;

void TqoDBMemo::setShownTextEmpty()
{
    m_settingText = true;
    clear();
    m_settingText = false;
}

QO_EDITPARTS_RELAYOUT_SETTER(TqoDBMemo, ColorDepth, int, m_colorDepth)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBMemo, TitleColor, const QColor &, m_titleColor)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBMemo, TitleWidth, int, m_titleWidth)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBMemo, TitleCaption, const QString &, m_titleCaption)
QO_EDITPARTS_RELAYOUT_SETTER(TqoDBMemo, Alignment, TAlignment, m_alignment)

void TqoDBMemo::setTitlePicture(const QImage &p)
{
    m_titlePicture = p;
    LayoutParts();
}

void TqoDBMemo::setShowTitle(bool v)
{
    m_showTitle = v;
    LayoutParts();
}

void TqoDBMemo::setShowSearch(bool v)
{
    m_showSearch = v;
    FSearch->setVisible(v);
    LayoutParts();
}

void TqoDBMemo::setShowDown(bool v)
{
    m_showDown = v;
    FDown->setVisible(v);
    LayoutParts();
}

void TqoDBMemo::setAutoSize(bool v)
{
    m_autoSize = v;
    HeightIs();
    LayoutParts();
}

bool TqoDBMemo::EofLine() const
{
    // A selection reaching the end counts too: in "abc", start 1 plus length 2 gives 3, the text
    // length.
    return hasFocus() && SelStart() + SelLength() == Text().length();
}

bool TqoDBMemo::BofLine() const
{
    return hasFocus() && SelStart() == 0;
}

int TqoDBMemo::HeightIs()
{
    return qoEditParts::heightIs(this, m_autoSize);
}

QSize TqoDBMemo::sizeHint() const
{
    return QSize(TExDBMemo::sizeHint().width(), fontMetrics().height() + 8);
}

QRect TqoDBMemo::EditTextRect() const
{
    // Counts the flags rather than asking the buttons, because isVisible() is false while the
    // parent is hidden.
    const int shown = int(m_showDown) + int(m_showSearch);
    return qoEditParts::textRect(width(), height(), m_autoSize, fontMetrics().height() + 8, m_showTitle,
                                 m_titleWidth, shown);
}

void TqoDBMemo::LayoutParts()
{
    const auto m = qoEditParts::metrics(height());
    qoEditParts::placeButtons(width(), m, {{FSearch, m_showSearch}, {FDown, m_showDown}});
    qoEditParts::placeTitle(
        FTitle, {m_showTitle, m_titleCaption, m_titlePicture, m_titleColor, m_colorDepth, m_titleWidth}, m);

    // The text keeps to EditTextRect: the viewport is inset from the frame's contents.
    const QRect r = EditTextRect();
    const int fw = frameWidth();
    // QRect::right() is the last pixel inside, hence the + 1: with width 200, frame 1 and right()
    // 159 the right margin is 200 - 1 - 160 = 39. The rectangle depends on the widget's size, not
    // the viewport's, so the viewport resize caused here yields the same margins again.
    setViewportMargins(qMax(0, r.left() - fw), qMax(0, r.top() - fw), qMax(0, width() - fw - (r.right() + 1)),
                       qMax(0, height() - fw - (r.bottom() + 1)));
    QTextOption o = document()->defaultTextOption();
    o.setAlignment(HorizontalAlignment(m_alignment));
    document()->setDefaultTextOption(o);
}

void TqoDBMemo::buttonClicked(TBarButton *button, const TNotifyEvent &event)
{
    // Focus moves first, so the handler runs with the memo as the focused control.
    setFocus(Qt::MouseFocusReason);
    if (event)
        Guarded([&] { event(button); });
}

void TqoDBMemo::resizeEvent(QResizeEvent *e)
{
    TExDBMemo::resizeEvent(e);
    LayoutParts();
}

void TqoDBMemo::changeEvent(QEvent *e)
{
    TExDBMemo::changeEvent(e);
    qoEditParts::followOwner(e, this, FTitle, {FSearch, FDown});
    switch (e->type()) {
    case QEvent::FontChange:
        HeightIs();
        LayoutParts();
        break;
    default:
        break;
    }
}
