#include "components/qoDBEdit.h"

#include "components/BarButton.h"
#include "components/TitleButton.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

QRect qoEditParts::textRect(int width, int height, bool autoSize, int naturalHeight, bool showTitle,
                            int titleWidth, int buttonsShown)
{
    const int left = (showTitle ? titleWidth + 2 : 0) + 3;
    // Integer division truncates toward zero, as the layout wants for a short control.
    const int top = (autoSize ? 0 : (height - naturalHeight) / 2 - 2) + 1;
    const int right = width - 4 - 20 * buttonsShown;
    const int bottom = height - 2;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TqoDBEdit::TqoDBEdit(QWidget *parent) : TExDBEdit(parent), m_titleColor(clWindow)
{
    OnDraw = [this](QPainter &canvas, QRect &r) { drawParts(canvas, r); };
    auto makeButton = [this](const QString &hint, const char *picture) {
        auto *b = new TBarButton(this);
        b->resize(20, 20);
        b->setCursor(Qt::ArrowCursor);
        b->setToolTip(hint);
        b->LoadPNG(QLatin1String(picture));
        b->setVisible(false);
        return b;
    };
    FSearch = makeButton(QStringLiteral("Rechercher (F3)"), "FINDELT");
    FNew = makeButton(QStringLiteral("Nouveau (F2)"), "NEWELT");
    FDown = makeButton(QString(), "DOWNELT");
    connect(FSearch, &TBarButton::clicked, this, [this] { buttonClicked(FSearch, OnSearch); });
    connect(FNew, &TBarButton::clicked, this, [this] { buttonClicked(FNew, OnNew); });
    connect(FDown, &TBarButton::clicked, this, [this] { buttonClicked(FDown, OnDown); });

    FTitle = new TTitleButton(this);
    FTitle->setCursor(Qt::ArrowCursor);
    FTitle->resize(m_titleWidth, FTitle->height());
    FTitle->setTitleColor(LightenColor(m_titleColor, m_colorDepth));
    connect(FTitle, &TTitleButton::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });
    applyButtonColors();
    clear();
    setAutoSize(true);
    LayoutParts();
}

TqoDBEdit::~TqoDBEdit() = default;

#define QO_RELAYOUT_SETTER(Name, Type, member)                                                               \
    void TqoDBEdit::set##Name(Type v)                                                                        \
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
    HeightIs();
    LayoutParts();
}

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
    const int h = fontMetrics().height() + 8;
    // With AutoSize the edit keeps the height its font needs.
    if (m_autoSize) {
        setMinimumHeight(h);
        setMaximumHeight(h);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    return h;
}

QSize TqoDBEdit::sizeHint() const
{
    QSize s = TExDBEdit::sizeHint();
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
    FNew->setVisible(m_showNew);
    FSearch->setVisible(m_showSearch);
    FDown->setVisible(m_showDown);
    FTitle->setVisible(m_showTitle);

    FTitle->setCaption(m_titleCaption);
    FTitle->setPicture(m_titlePicture);
    FTitle->setTitleColor(LightenColor(m_titleColor, m_colorDepth));
    if (m_showTitle)
        FTitle->setGeometry(2, 2, m_titleWidth + m.TX, m.BH + m.BT - 2);
    else
        FTitle->move(-FTitle->width(), FTitle->y());

    int left = width() - 22;
    for (TBarButton *b : {FDown, FSearch, FNew}) {
        const bool shown = b == FDown ? m_showDown : b == FSearch ? m_showSearch : m_showNew;
        if (shown) {
            b->setGeometry(left, m.BT, 20, m.BH);
            left -= 20;
        } else {
            b->move(-b->width(), b->y());
        }
    }

    // The text stays inside EditTextRect: margins measured from the edit's contents.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QMargins saved = textMargins();
    setTextMargins(0, 0, 0, 0);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QRect r = EditTextRect();
    const QMargins wanted(qMax(0, r.left() - contents.left()), 0, qMax(0, contents.right() - r.right()), 0);
    setTextMargins(wanted);
    if (saved != wanted)
        update();
    Qt::Alignment a = Qt::AlignLeft;
    if (m_alignment == taRightJustify)
        a = Qt::AlignRight;
    else if (m_alignment == taCenter)
        a = Qt::AlignHCenter;
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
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
    setFocus(Qt::MouseFocusReason);
    if (event)
        RunGuarded([&] { event(button); });
}

void TqoDBEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
        if (!hasFocus()) {
            e->ignore();
            return;
        }
        const bool shown = key == Qt::Key_F2 ? m_showNew : m_showSearch;
        const TNotifyEvent &event = key == Qt::Key_F2 ? OnNew : OnSearch;
        if (shown && event) {
            e->accept();
            RunGuarded([&] { event(this); });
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
    switch (e->type()) {
    case QEvent::PaletteChange:
        applyButtonColors();
        break;
    case QEvent::EnabledChange:
        FTitle->setEnabled(isEnabled());
        for (TBarButton *b : {FSearch, FNew, FDown})
            b->setEnabled(isEnabled());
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
