#include "components/qoDBMemo.h"

#include "components/BarButton.h"
#include "components/TitleButton.h"
#include "components/qoDBEdit.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextOption>

TqoDBMemo::TqoDBMemo(QWidget *parent) : TExDBMemo(parent), m_titleColor(clWindow)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    auto makeButton = [this](const char *picture) {
        auto *b = new TBarButton(this);
        b->resize(20, 20);
        b->setCursor(Qt::ArrowCursor);
        b->LoadPNG(QLatin1String(picture));
        b->setVisible(false);
        return b;
    };
    FSearch = makeButton("FINDELT");
    FDown = makeButton("DOWNELT");
    connect(FSearch, &TBarButton::clicked, this, [this] { buttonClicked(FSearch, OnSearch); });
    connect(FDown, &TBarButton::clicked, this, [this] { buttonClicked(FDown, OnDown); });

    FTitle = new TTitleButton(this);
    FTitle->setCursor(Qt::ArrowCursor);
    FTitle->resize(m_titleWidth, FTitle->height());
    connect(FTitle, &TTitleButton::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });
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

#define QO_RELAYOUT_SETTER(Name, Type, member)                                                               \
    void TqoDBMemo::set##Name(Type v)                                                                        \
    {                                                                                                        \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        LayoutParts();                                                                                       \
    }
QO_RELAYOUT_SETTER(ColorDepth, int, m_colorDepth)
QO_RELAYOUT_SETTER(TitleColor, const QColor &, m_titleColor)
QO_RELAYOUT_SETTER(TitleWidth, int, m_titleWidth)
QO_RELAYOUT_SETTER(TitleCaption, const QString &, m_titleCaption)
QO_RELAYOUT_SETTER(Alignment, TAlignment, m_alignment)
#undef QO_RELAYOUT_SETTER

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
    return hasFocus() && SelStart() + SelLength() == Text().length();
}

bool TqoDBMemo::BofLine() const
{
    return hasFocus() && SelStart() == 0;
}

int TqoDBMemo::HeightIs()
{
    const int h = fontMetrics().height() + 8;
    if (m_autoSize) {
        setMinimumHeight(h);
        setMaximumHeight(h);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    return h;
}

QSize TqoDBMemo::sizeHint() const
{
    return QSize(TExDBMemo::sizeHint().width(), fontMetrics().height() + 8);
}

QRect TqoDBMemo::EditTextRect() const
{
    const int shown = int(m_showDown) + int(m_showSearch);
    return qoEditParts::textRect(width(), height(), m_autoSize, fontMetrics().height() + 8, m_showTitle,
                                 m_titleWidth, shown);
}

void TqoDBMemo::LayoutParts()
{
    const auto m = qoEditParts::metrics(height());
    FSearch->setVisible(m_showSearch);
    FDown->setVisible(m_showDown);
    FTitle->setVisible(m_showTitle);

    int left = width() - 22;
    if (m_showSearch) {
        FSearch->setGeometry(left, m.BT, 20, m.BH);
        left -= 20;
    } else {
        FSearch->move(-FSearch->width(), FSearch->y());
    }
    if (m_showDown)
        FDown->setGeometry(left, m.BT, 20, m.BH);
    else
        FDown->move(-FDown->width(), FDown->y());

    FTitle->setCaption(m_titleCaption);
    FTitle->setPicture(m_titlePicture);
    FTitle->setTitleColor(LightenColor(m_titleColor, m_colorDepth));
    if (m_showTitle)
        FTitle->setGeometry(2, 2, m_titleWidth + m.TX, m.BH + m.BT - 2);
    else
        FTitle->move(-FTitle->width(), FTitle->y());

    // The text keeps to EditTextRect: the viewport is inset from the frame's contents.
    const QRect r = EditTextRect();
    const int fw = frameWidth();
    setViewportMargins(qMax(0, r.left() - fw), qMax(0, r.top() - fw), qMax(0, width() - fw - (r.right() + 1)),
                       qMax(0, height() - fw - (r.bottom() + 1)));
    QTextOption o = document()->defaultTextOption();
    Qt::Alignment a = Qt::AlignLeft;
    if (m_alignment == taRightJustify)
        a = Qt::AlignRight;
    else if (m_alignment == taCenter)
        a = Qt::AlignHCenter;
    o.setAlignment(a);
    document()->setDefaultTextOption(o);
}

void TqoDBMemo::buttonClicked(TBarButton *button, const TNotifyEvent &event)
{
    setFocus(Qt::MouseFocusReason);
    if (event)
        RunGuarded([&] { event(button); });
}

void TqoDBMemo::resizeEvent(QResizeEvent *e)
{
    TExDBMemo::resizeEvent(e);
    LayoutParts();
}

void TqoDBMemo::changeEvent(QEvent *e)
{
    TExDBMemo::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        FTitle->setEnabled(isEnabled());
        FSearch->setEnabled(isEnabled());
        FDown->setEnabled(isEnabled());
        break;
    case QEvent::LayoutDirectionChange:
        FTitle->setLayoutDirection(layoutDirection());
        break;
    case QEvent::FontChange:
        HeightIs();
        LayoutParts();
        break;
    default:
        break;
    }
}
