/*
 * Builds the ribbon from the outside in: a page is a scroll area holding one row, a group goes
 * into that row and buttons go into the group's own row. FitPages measures what is already in the
 * pages, so it has to come after the buttons. Pages are found by object name, and a name that
 * matches none is ignored or gives an empty result. Collapsing hides the stack of pages and caps
 * the height at the tab row, so pages and buttons keep their state.
 */
#include "core/mainwindow/Ribbon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The pair is replaced before the lone "\r": "A\r\nB" gives one line break, where the other order
// would give two.
QString lines(const QString &caption)
{
    QString s = caption;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.trimmed();
}
} // namespace

RibbonGroup::RibbonGroup(const QString &name, const QString &caption, QWidget *parent, const QIcon &picture)
    : QWidget(parent), m_picture(picture)
{
    setObjectName(name);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    m_bar = new QWidget(this);
    m_row = new QHBoxLayout(m_bar);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(1);
    m_caption = new QLabel(caption.trimmed(), this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color: #3b5a82;"));
    // The stretch hands spare height to the bar, so that the captions of neighbouring groups stay
    // level at the bottom.
    column->addWidget(m_bar, 1);
    column->addWidget(m_caption);
    outer->addLayout(column);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
}

QString RibbonGroup::Caption() const
{
    return m_caption->text();
}

QToolButton *RibbonGroup::AddButton(const QString &caption, int tag, const QString &command,
                                    const QString &name)
{
    auto *b = new QToolButton(m_bar);
    b->setText(lines(caption));
    // The property keeps the caption as it was given, "\r" included; only the text shown is
    // normalised.
    b->setProperty("Caption", caption);
    b->setProperty("Tag", tag);
    b->setProperty("Command", command);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A group made without a picture fetches the style's at its first button and keeps it for the
    // next ones.
    if (m_picture.isNull())
        m_picture = style()->standardIcon(QStyle::SP_FileDialogNewFolder);
    b->setIcon(m_picture);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    // A click must not take the keyboard focus from the field being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    if (!name.isEmpty())
        b->setObjectName(name);
    // Captions are never cut short: a page too wide for the window is clipped at its right.
    b->setMinimumWidth(qMax(52, b->sizeHint().width()));
    m_row->addWidget(b, 0, Qt::AlignTop);
    return b;
}

void RibbonGroup::AddSeparator(const QString &name)
{
    auto *line = new QFrame(m_bar);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    if (!name.isEmpty())
        line->setObjectName(name);
    m_row->addWidget(line);
}

Ribbon::Ribbon(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("MainTab"));
    setDocumentMode(true);
    // A command the user may not run stays readable, greyed: the style's own disabled text is
    // nearly the page's colour.
    QPalette greyed = palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        greyed.setColor(QPalette::Disabled, role, QColor(0x60, 0x60, 0x60));
    setPalette(greyed);
    setFocusPolicy(Qt::NoFocus);
    tabBar()->setFocusPolicy(Qt::NoFocus);

    auto *corner = new QWidget(this);
    auto *h = new QHBoxLayout(corner);
    h->setContentsMargins(0, 0, 4, 0);
    h->setSpacing(2);
    m_expandBtn = new QToolButton(corner);
    m_expandBtn->setObjectName(QStringLiteral("ExpandButton"));
    m_expandBtn->setAutoRaise(true);
    m_expandBtn->setFocusPolicy(Qt::NoFocus);
    m_expandBtn->setArrowType(Qt::UpArrow);
    m_expandBtn->setToolTip(QStringLiteral("Réduire ou développer le ruban"));
    connect(m_expandBtn, &QToolButton::clicked, this, [this] { m_collapsed ? Expand() : Collapse(); });
    auto *help = new QToolButton(corner);
    help->setObjectName(QStringLiteral("HelpButton"));
    help->setAutoRaise(true);
    help->setFocusPolicy(Qt::NoFocus);
    help->setText(QStringLiteral("?"));
    connect(help, &QToolButton::clicked, this, &Ribbon::helpClicked);
    h->addWidget(m_expandBtn);
    h->addWidget(help);
    setCornerWidget(corner, Qt::TopRightCorner);

    // A click on a page tab of a collapsed ribbon opens it, as an office ribbon does.
    connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int) {
        // When the expand button has been hidden, a click on a tab changes the page but leaves the
        // ribbon collapsed.
        if (m_collapsed && !m_expandBtn->isHidden())
            Expand();
    });
}

QWidget *Ribbon::AddPage(const QString &name, const QString &caption)
{
    // A page wider than the window is clipped at its right rather than widening the window
    // or squeezing its buttons onto each other.
    auto *page = new QScrollArea;
    page->setObjectName(name);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setFocusPolicy(Qt::NoFocus);
    page->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(name + QStringLiteral("Content"));
    content->setAutoFillBackground(false);
    auto *h = new QHBoxLayout(content);
    h->setContentsMargins(2, 2, 2, 0);
    h->setSpacing(0);
    // The stretch pushes the groups to the left. AddGroup counts on it being the last item of the
    // row.
    h->addStretch(1);
    page->setWidget(content);
    // The page was made without a parent; the tab widget takes it over here and deletes it with
    // itself.
    addTab(page, caption);
    return page;
}

RibbonGroup *Ribbon::AddGroup(QWidget *page, const QString &name, const QString &caption)
{
    // A page made by AddPage holds its groups in the scroll area's inner widget; any other widget
    // receives them directly.
    auto *area = qobject_cast<QScrollArea *>(page);
    QWidget *content = area ? area->widget() : page;
    if (m_commandPicture.isNull())
        m_commandPicture = style()->standardIcon(QStyle::SP_FileDialogNewFolder);
    auto *g = new RibbonGroup(name, caption, content, m_commandPicture);
    // The cast is not checked: the content must already have a QHBoxLayout. With two groups and
    // the stretch, count() is 3 and the new group goes in at 2.
    auto *h = static_cast<QHBoxLayout *>(content->layout());
    h->insertWidget(h->count() - 1, g); // before the stretch
    return g;
}

// The pages have no scroll bars, so a page lower than its content would cut its buttons. With
// contents of 70 and 84 pixels, both pages get a minimum of 84. Groups added later are not taken
// into account until the next call.
void Ribbon::FitPages()
{
    int height = 0;
    for (int i = 0; i < count(); ++i)
        if (auto *area = qobject_cast<QScrollArea *>(widget(i)); area && area->widget())
            height = qMax(height, area->widget()->sizeHint().height());
    for (int i = 0; i < count(); ++i)
        widget(i)->setMinimumHeight(height);
}

QWidget *Ribbon::Page(const QString &name) const
{
    const int i = PageIndex(name);
    return i < 0 ? nullptr : widget(i);
}

// Hidden pages are searched too, and the first match wins if two pages share a name.
int Ribbon::PageIndex(const QString &name) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == name)
            return i;
    return -1;
}

void Ribbon::SetPageVisible(const QString &name, bool visible)
{
    const int i = PageIndex(name);
    // A hidden tab keeps its place, so the indexes of the other pages do not shift.
    if (i >= 0)
        setTabVisible(i, visible);
}

bool Ribbon::IsPageVisible(const QString &name) const
{
    const int i = PageIndex(name);
    return i >= 0 && isTabVisible(i);
}

void Ribbon::SetActivePage(const QString &name)
{
    const int i = PageIndex(name);
    if (i >= 0)
        setCurrentIndex(i);
}

QString Ribbon::ActivePageName() const
{
    return currentWidget() ? currentWidget()->objectName() : QString();
}

void Ribbon::Collapse()
{
    m_collapsed = true;
    applyCollapsed();
}

void Ribbon::Expand()
{
    m_collapsed = false;
    applyCollapsed();
}

// Brings the widgets in line with m_collapsed; calling it again in the same state changes nothing.
void Ribbon::applyCollapsed()
{
    // QTabWidget gives no access to the stack that holds its pages, so it is looked up by type.
    // The search stops at direct children, or it could find a stack inside a page.
    if (auto *stack = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
        stack->setVisible(!m_collapsed);
    m_expandBtn->setArrowType(m_collapsed ? Qt::DownArrow : Qt::UpArrow);
    // Without the cap the ribbon could keep its full height with nothing under the tabs. A tab row
    // of 24 pixels gives a maximum of 26; QWIDGETSIZE_MAX lifts the limit again.
    setMaximumHeight(m_collapsed ? tabBar()->sizeHint().height() + 2 : QWIDGETSIZE_MAX);
    updateGeometry();
}

QList<QToolButton *> Ribbon::Buttons() const
{
    QList<QToolButton *> list;
    for (int i = 0; i < count(); ++i)
        for (QToolButton *b : widget(i)->findChildren<QToolButton *>())
            if (b->property("Command").isValid())
                list << b;
    return list;
}
