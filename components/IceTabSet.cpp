/*
 * Draws and drives a strip of overlapping tabs. A change to a tab's look goes up through its
 * TIceTabList to the TIceTabSet widget, which repaints. Selecting runs from TIceTab::setSelected
 * through NotifySelected to DoTabSelected, which scrolls the tab into view, records its index and
 * emits tabSelected. layoutTabs gives the tabs their places, leaving size 0 on those not shown,
 * and painting and hit tests read these. paintEvent also refreshes m_visibleTabs and
 * m_newButtonArea, so the mouse handlers work with what was last painted.
 */
#include "components/IceTabSet.h"

#include "components/qoTypes.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

// ---- TIceTab and TIceTabList ---------------------------------------------------------------

int TIceTab::Index() const
{
    return m_list ? m_list->IndexOf(this) : -1;
}

void TIceTab::setCaption(const QString &c)
{
    if (c == m_caption)
        return;
    m_caption = c;
    m_list->NotifyChanged(this);
}

void TIceTab::setModified(bool v)
{
    if (v == m_modified)
        return;
    m_modified = v;
    m_list->NotifyChanged(this);
}

void TIceTab::setImageIndex(int v)
{
    if (v == m_imageIndex)
        return;
    m_imageIndex = v;
    m_list->NotifyChanged(this);
}

void TIceTab::setEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    m_list->NotifyChanged(this);
}

// Clears the other tabs first, so receivers hear of the loss before the gain. Unlike setCaption it
// does not stop on an equal value: selecting the selected tab scrolls it into view and emits
// tabSelected again.
void TIceTab::setSelected(bool v)
{
    if (v) {
        for (TIceTab *other : m_list->m_items)
            if (other != this && other->m_selected) {
                other->m_selected = false;
                m_list->NotifySelected(other, false);
            }
    }
    m_selected = v;
    m_list->NotifySelected(this, v);
}

TIceTabList::~TIceTabList()
{
    Clear();
}

int TIceTabList::IndexOf(const TIceTab *tab) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == tab)
            return i;
    return -1;
}

// The new tab is empty and unselected, and no repaint is asked for here; AddTab fills it and does
// that.
TIceTab *TIceTabList::Add()
{
    auto *tab = new TIceTab(this);
    m_items.append(tab);
    return tab;
}

// Deletes the tab without telling the strip. The strip's own indexes and hover pointer are put
// right by RemoveTab, so a strip's tab should go through there.
void TIceTabList::Delete(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    delete m_items.takeAt(i);
}

// The tab lands at index "to" of the resulting list: moving 0 to 2 in A B C D gives B C A D. The
// strip's m_tabIndex is left for the caller to refresh, as mouseReleaseEvent does.
void TIceTabList::Move(int from, int to)
{
    if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size())
        return;
    m_items.move(from, to);
}

void TIceTabList::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
}

void TIceTabList::NotifySelected(TIceTab *tab, bool selected)
{
    if (m_owner)
        m_owner->DoTabSelected(tab, selected);
}

// A repaint is enough even when the caption's width changes, because paintEvent runs the layout
// again before it draws.
void TIceTabList::NotifyChanged(TIceTab *)
{
    if (m_owner)
        m_owner->update();
}

// ---- TIceTabSet ----------------------------------------------------------------------------

TIceTabSet::TIceTabSet(QWidget *parent) : QWidget(parent), m_tabs(new TIceTabList(this))
{
    resize(185, 30);
    // Without tracking, moves arrive only while a button is down, and the close crosses and
    // new-tab button could not light up under the mouse.
    setMouseTracking(true);
    // paintEvent covers the whole widget with its own picture, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_font = m_selectedFont = m_modifiedFont = font();
    m_fontColor = fromTColor(0x00FFFFFF);
    m_selectedFontColor = clBlack;
    m_modifiedFontColor = fromTColor(0x00B3B3FF);
    m_tabBorderColor = fromTColor(0x00706453);
    m_tabCloseColor = fromTColor(0x00B8AFA9);
    m_tabStartColor = m_tabStopColor = fromTColor(0x00A19078);
    m_selectedTabStartColor = fromTColor(0x00FBF9F7);
    m_selectedTabStopColor = fromTColor(0x00EAE6E1);
    m_modifiedTabStartColor = m_modifiedTabStopColor = fromTColor(0x00A19078);
    m_backgroundStartColor = m_backgroundStopColor = fromTColor(0x00C8BDB0);
    m_arrowColor = clBlack;
    m_arrowHighlightColor = fromTColor(0x00EAE6E1);
}

TIceTabSet::~TIceTabSet()
{
    // Cuts the way back first, so that nothing the list reports while it is being destroyed
    // reaches a widget already in its destructor.
    m_tabs->m_owner = nullptr;
    delete m_tabs;
}

void TIceTabSet::setTabIndex(int index)
{
    if (index < -1 || index >= m_tabs->Count())
        throw Exception(QStringLiteral("Tab index out of bounds"));
    if (index == -1) {
        for (TIceTab *t : m_tabs->m_items)
            if (t->m_selected)
                t->setSelected(false);
        // DoTabSelected records an index only for a tab that gains the selection, so the cleared
        // state has to be stored here.
        m_tabIndex = -1;
        update();
        return;
    }
    // m_tabIndex is not set here: it follows from DoTabSelected, at the end of the notification.
    m_tabs->Items(index)->setSelected(true);
}

TIceTab *TIceTabSet::Selected() const
{
    return m_tabIndex >= 0 && m_tabIndex < m_tabs->Count() ? m_tabs->Items(m_tabIndex) : nullptr;
}

void TIceTabSet::setSelected(TIceTab *tab)
{
    if (tab)
        tab->setSelected(true);
}

// Writes the fields directly instead of through the setters, for a single repaint. The tab is not
// selected, even when it is the first one.
TIceTab *TIceTabSet::AddTab(const QString &caption, int imageIndex, void *data)
{
    TIceTab *tab = m_tabs->Add();
    tab->m_caption = caption;
    tab->m_imageIndex = imageIndex;
    tab->m_data = data;
    update();
    return tab;
}

// Deletes the tab and returns the index it had, or -1 for a tab not in this strip. The pointer is
// dead afterwards, and no tabSelected(tab, false) is emitted for it.
int TIceTabSet::RemoveTab(TIceTab *tab)
{
    const int idx = m_tabs->IndexOf(tab);
    if (idx < 0)
        return -1;
    // Read before Delete, which frees the tab.
    const bool wasSelected = tab->m_selected;
    if (m_highlightTabClose == tab)
        m_highlightTabClose = nullptr;
    m_tabs->Delete(idx);
    // Tabs after the removed one move down by one: with tab 3 selected, removing tab 1 makes the
    // index 2.
    if (m_tabIndex > idx)
        --m_tabIndex;
    // The selection passes to the tab that took the freed place, or to the new last tab: removing
    // selected tab 3 of 0..3 selects min(3, 2) = 2. When no tab is left the index stays -1.
    if (wasSelected) {
        m_tabIndex = -1;
        if (m_tabs->Count() > 0)
            m_tabs->Items(std::min(idx, m_tabs->Count() - 1))->setSelected(true);
    }
    if (m_firstIndex >= m_tabs->Count())
        m_firstIndex = std::max(0, m_tabs->Count() - 1);
    update();
    return idx;
}

int TIceTabSet::IndexOfTabData(void *data) const
{
    for (int i = 0; i < m_tabs->Count(); ++i)
        if (m_tabs->Items(i)->m_data == data)
            return i;
    return -1;
}

// Wraps round at both ends. With nothing selected (-1), next gives 0, and previous gives -2, which
// wraps to the last tab.
void TIceTabSet::SelectNext(bool next)
{
    const int n = m_tabs->Count();
    if (n < 2)
        return;
    int i = m_tabIndex + (next ? 1 : -1);
    if (i >= n)
        i = 0;
    if (i < 0)
        i = n - 1;
    setTabIndex(i);
}

// Takes widget coordinates. Neighbours overlap by m_edgeWidth, and the search from the left gives
// the shared part to the left tab: with tabs at 0..64 and 44..108, x = 50 hits the first. Tabs
// scrolled out or not fitting have size 0 and are passed over.
TIceTab *TIceTabSet::GetItemFromPos(int x, int y) const
{
    if (y < height() - m_tabHeight || y > height())
        return nullptr;
    for (int i = m_firstIndex; i < m_tabs->Count(); ++i) {
        TIceTab *t = m_tabs->Items(i);
        if (t->m_size > 0 && t->m_startPos <= x && x <= t->m_startPos + t->m_size)
            return t;
    }
    return nullptr;
}

// Follows the cross painted by drawTab with a small margin, so the two must change together. For a
// tab at 0 of size 64 with edge 20, the cross spans x 37..44 and this area 35..46.
QRect TIceTabSet::CloseArea(const TIceTab *tab) const
{
    const int E = m_edgeWidth, top = height() - m_tabHeight;
    QRect r;
    r.setCoords(tab->m_startPos + tab->m_size - E - 9, top + (m_tabHeight - 10) / 2,
                tab->m_startPos + tab->m_size - E + 2, top + (m_tabHeight + 10) / 2);
    return r;
}

QRect TIceTabSet::GetButtonRect(TScrollButton button) const
{
    const int left = m_scrollLeft + 16 * int(button);
    return QRect(left, m_scrollTop, 16, m_scrollHeight);
}

void TIceTabSet::DoDoubleClick(TIceTab *tab)
{
    emit tabDblClick(tab);
}

void TIceTabSet::DoScrollButtonClick(TScrollButton button)
{
    emit scrollButtonClick(button);
}

// Scrolls the tab into view and stores its index before emitting, so receivers of the signal
// already see the new TabIndex. For a tab losing the selection m_tabIndex is left alone.
void TIceTabSet::DoTabSelected(TIceTab *tab, bool selected)
{
    if (selected) {
        LookThisTab(tab);
        m_tabIndex = m_tabs->IndexOf(tab);
    }
    update();
    emit tabSelected(tab, selected);
}

// Runs the layout only for its effect on m_firstIndex; the count of shown tabs it returns is
// dropped, and m_visibleTabs waits for the next paint.
void TIceTabSet::LookThisTab(TIceTab *tab)
{
    layoutTabs(0, layoutMaxX(), tab);
    update();
}

// The limit for the left end of a tab's closing slope, not for its right end. 33 pixels are kept
// for the two scroll arrows, and one m_edgeWidth for the slope of the last tab, which runs past
// the limit. The new-tab button takes a further m_edgeWidth + 10.
int TIceTabSet::layoutMaxX() const
{
    int maxX = width() - 33 - m_edgeWidth;
    if (m_showNewTab)
        maxX -= m_edgeWidth + 10;
    return maxX;
}

// One font measures all tabs whatever their state, so a tab keeps its width when it becomes
// selected or modified. The fonts are compared by the width of a sample text; with equal widths
// the modified font is taken.
const QFont &TIceTabSet::measuringFont() const
{
    static const QString probe = QStringLiteral("WOWOWOWOWOWOWOW");
    const int w0 = QFontMetrics(m_font).horizontalAdvance(probe);
    const int w1 = QFontMetrics(m_selectedFont).horizontalAdvance(probe);
    const int w2 = QFontMetrics(m_modifiedFont).horizontalAdvance(probe);
    if (w2 >= w0)
        return m_modifiedFont;
    if (w1 >= w0)
        return m_selectedFont;
    return m_font;
}

// Places tabs from m_firstIndex on and returns how many fit wholly before maxX. With tabToShow it
// also moves m_firstIndex until that tab is among them; with null it only pulls m_firstIndex back
// into range.
int TIceTabSet::layoutTabs(int startX, int maxX, TIceTab *tabToShow)
{
    const int count = m_tabs->Count();
    const int E = m_edgeWidth;
    const int show = tabToShow ? m_tabs->IndexOf(tabToShow) : -1;
    // A tab to the left of the shown ones becomes the first; one to the right is reached by the
    // loop below.
    if (show >= 0 && show < m_firstIndex)
        m_firstIndex = show;
    if (m_firstIndex >= count)
        m_firstIndex = std::max(0, count - 1);
    const QFontMetrics fm(measuringFont());
    int A = 0;
    if (m_autoTabWidth && count > 0) {
        // An equal share of the room, plus the overlap that each step gives back. With maxX 132, 3
        // tabs and edge 20, A = 44 + 20 = 64; the tabs start at 0, 44 and 88, and x ends at
        // exactly 132, so all three fit.
        A = maxX / count + E;
        if (m_maxTabWidth > 0 && m_maxTabWidth < A)
            A = m_maxTabWidth;
    }
    for (;;) {
        // All tabs are reset on each pass, since a size left from an earlier layout would make a
        // hidden tab look shown to GetItemFromPos.
        for (TIceTab *t : m_tabs->m_items)
            t->m_startPos = t->m_size = 0;
        int placed = 0, x = startX, i = m_firstIndex;
        while (x < maxX && i < count) {
            TIceTab *t = m_tabs->Items(i);
            const bool picture = !m_images.isEmpty() && t->m_imageIndex >= 0;
            const int extra =
                (m_closeTab ? 10 : 0) + (picture ? m_images.value(t->m_imageIndex).width() + 4 : 0);
            int w = fm.horizontalAdvance(t->m_caption) + 2 * E + 10 + extra;
            // The share only narrows a tab; a short caption keeps its smaller natural width.
            if (A > 0 && A < w)
                w = A;
            // Never narrower than both slopes with cross and picture. With 20 tabs and maxX 132
            // the share is 6 + 20 = 26, but the tab gets 2 * 20 + 10 = 50, so only 4 fit and the
            // arrows are needed.
            w = std::max(w, 2 * E + extra);
            t->m_startPos = x;
            t->m_size = w;
            // The next tab starts one edge width early, so that neighbouring slopes cross.
            x += w - E;
            // A tab that does not fit wholly is taken back, not shown cut off.
            if (x > maxX) {
                t->m_startPos = t->m_size = 0;
                break;
            }
            ++placed;
            ++i;
        }
        // Ends when no tab was asked for, when the one asked for is placed, or at the last tab.
        // The last test keeps the loop finite on a strip too narrow for even one tab.
        if (show < 0 || show < m_firstIndex + placed || m_firstIndex >= count - 1)
            return placed;
        ++m_firstIndex;
    }
}

void TIceTabSet::resizeEvent(QResizeEvent *)
{
    // The arrows stick to the right edge, centred vertically in a height of 16: a strip of 185 by
    // 30 gives 151 and 7.
    m_scrollLeft = width() - 33 - 1;
    m_scrollTop = height() / 2 - 8;
    update();
}

void TIceTabSet::drawTab(QPainter &p, TIceTab *tab, const QRect &r)
{
    // R and B are one past QRect's own right() and bottom(), so the curves span the full width and
    // height that the layout gave.
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    const double E = m_edgeWidth;
    QColor start = m_tabStartColor, stop = m_tabStopColor, fontColor = m_fontColor;
    const QFont *font = &m_font;
    // Selected wins over modified: a tab that is both is drawn in the selected colours and font.
    if (tab->m_selected) {
        start = m_selectedTabStartColor;
        stop = m_selectedTabStopColor;
        font = &m_selectedFont;
        fontColor = m_selectedFontColor;
    } else if (tab->m_modified) {
        start = m_modifiedTabStartColor;
        stop = m_modifiedTabStopColor;
        font = &m_modifiedFont;
        fontColor = m_modifiedFontColor;
    }
    QPainterPath path;
    path.moveTo(L, B);
    path.cubicTo(L + E / 2, B, L + E / 2, T, L + E, T);
    path.lineTo(R - E, T);
    path.cubicTo(R - E / 2, T, R - E / 2, B, R, B);
    // The closed copy is for filling only. The border is drawn along the open path, which leaves
    // the tab without a line at its foot.
    QPainterPath closed = path;
    closed.closeSubpath();
    QLinearGradient g(0, T, 0, B);
    g.setColorAt(0, start);
    g.setColorAt(1, stop);
    p.fillPath(closed, g);
    p.setPen(QPen(m_tabBorderColor, 1));
    p.drawPath(path);

    const int e = m_edgeWidth;
    if (m_closeTab) {
        p.setPen(QPen(m_highlightTabClose == tab ? QColor(Qt::red) : m_tabCloseColor, 2));
        p.drawLine(R - e - 7, T + (B - T + 7) / 2, R - e, T + (B - T - 7) / 2);
        p.drawLine(R - e, T + (B - T + 7) / 2, R - e - 7, T + (B - T - 7) / 2);
    }
    int textLeft = L + e;
    if (!m_images.isEmpty() && tab->m_imageIndex != -1) {
        const QImage img = m_images.value(tab->m_imageIndex);
        p.drawImage(L + e, T + (B - T - img.height()) / 2, img);
        textLeft += img.width() + 4;
    }
    const int textRight = R - e - (m_closeTab ? 10 : 0);
    // With 10 pixels or less left the caption is dropped altogether; above that it is shortened
    // with an ellipsis.
    if (textRight - textLeft > 10) {
        const QFontMetrics fm(*font);
        p.setFont(*font);
        p.setPen(fontColor);
        p.drawText(QRect(textLeft, T, textRight - textLeft, B - T), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(tab->m_caption, Qt::ElideRight, textRight - textLeft));
    }
}

void TIceTabSet::paintEvent(QPaintEvent *)
{
    // Everything is drawn into a picture and copied to the widget in one go at the end. The size
    // is at least 1 by 1 because a QImage with no width or height is null and cannot be painted
    // on.
    QImage img(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, m_backgroundStartColor);
    bg.setColorAt(1, m_backgroundStopColor);
    p.fillRect(img.rect(), bg);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // The only place that sets m_visibleTabs. Laying out here picks up changes of caption, font,
    // size or property that merely asked for an update.
    m_visibleTabs = layoutTabs(0, layoutMaxX(), nullptr);
    const int bandTop = height() - m_tabHeight;
    TIceTab *selectedShown = nullptr;
    // Drawn from right to left so that each tab lies over the slope of its right neighbour; the
    // selected one is held back and drawn last, over both.
    for (int i = m_firstIndex + m_visibleTabs - 1; i >= m_firstIndex; --i) {
        TIceTab *t = m_tabs->Items(i);
        if (!t || t->m_size == 0)
            continue;
        if (t->m_selected) {
            selectedShown = t;
            continue;
        }
        drawTab(p, t, QRect(t->m_startPos, bandTop, t->m_size, m_tabHeight));
    }
    if (selectedShown)
        drawTab(p, selectedShown,
                QRect(selectedShown->m_startPos, bandTop, selectedShown->m_size, m_tabHeight));

    if (m_showNewTab) {
        int pEnd = 0;
        // The button follows the right end of the last shown tab, so its area is known only after
        // the layout and is kept for the mouse handlers.
        for (int i = m_firstIndex; i < m_firstIndex + m_visibleTabs; ++i)
            pEnd = std::max(pEnd, m_tabs->Items(i)->m_startPos + m_tabs->Items(i)->m_size);
        const double q = bandTop + (m_tabHeight - 15) / 2;
        m_newButtonArea = QRect(pEnd, int(q), 20, 15);
        const double x = pEnd;
        QPolygonF shape;
        shape << QPointF(x + 3, q + 15) << QPointF(x, q + 13) << QPointF(x - 4, q + 2) << QPointF(x - 3, q)
              << QPointF(x + 13, q) << QPointF(x + 16, q + 2) << QPointF(x + 20, q + 13)
              << QPointF(x + 20, q + 15);
        QLinearGradient g(0, q, 0, q + 15);
        g.setColorAt(0, QColor(255, 255, 255, m_highlightNewButton ? 160 : 128));
        g.setColorAt(1, QColor(255, 255, 255, m_highlightNewButton ? 128 : 64));
        p.setPen(QPen(m_tabBorderColor, 1));
        p.setBrush(g);
        p.drawPolygon(shape);
        QPainterPath plus;
        const double px = x + 3.5, py = q + 3;
        plus.moveTo(px + 3, py);
        plus.lineTo(px + 6, py);
        plus.lineTo(px + 6, py + 3);
        plus.lineTo(px + 9, py + 3);
        plus.lineTo(px + 9, py + 6);
        plus.lineTo(px + 6, py + 6);
        plus.lineTo(px + 6, py + 9);
        plus.lineTo(px + 3, py + 9);
        plus.lineTo(px + 3, py + 6);
        plus.lineTo(px, py + 6);
        plus.lineTo(px, py + 3);
        plus.lineTo(px + 3, py + 3);
        plus.closeSubpath();
        p.setBrush(QColor(255, 255, 255, m_highlightNewButton ? 255 : 200));
        p.drawPath(plus);
    }

    p.setPen(Qt::NoPen);
    if (m_firstIndex > 0) {
        const int x = m_scrollLeft + 2, y = m_scrollTop + 2;
        if (m_scrollPushed == sbLeft)
            p.fillRect(QRect(x, y - 1, 16, 17), m_arrowHighlightColor);
        p.setBrush(m_arrowColor);
        const QPointF tri[3] = {QPointF(x + 9, y + 2), QPointF(x + 3, y + 6), QPointF(x + 9, y + 10)};
        p.drawPolygon(tri, 3);
    }
    // Shown while tabs remain beyond the right end: with 10 tabs and 4 visible, as long as
    // m_firstIndex is below 6. The mouse handlers repeat this test and must agree with it.
    if (m_firstIndex < m_tabs->Count() - m_visibleTabs) {
        const int x = m_scrollLeft + 18, y = m_scrollTop + 2;
        if (m_scrollPushed == sbRight)
            p.fillRect(QRect(x - 2, y - 1, 16, 17), m_arrowHighlightColor);
        p.setBrush(m_arrowColor);
        const QPointF tri[3] = {QPointF(x + 2, y + 2), QPointF(x + 8, y + 6), QPointF(x + 2, y + 10)};
        p.drawPolygon(tri, 3);
    }
    // The drop marker is a small triangle at the top edge, over the tab whose place the dragged
    // one would take.
    if (m_tabDragPointerVisible && m_ixTabEndDrag >= 0 && m_ixTabEndDrag < m_tabs->Count()) {
        const int x = m_tabs->Items(m_ixTabEndDrag)->m_startPos + m_edgeWidth;
        p.setBrush(clBlack);
        const QPointF tri[3] = {QPointF(x, 0), QPointF(x + 3, 6), QPointF(x + 6, 0)};
        p.drawPolygon(tri, 3);
    }
    p.end();
    QPainter wp(this);
    wp.drawImage(0, 0, img);
}

void TIceTabSet::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    m_pressPos = pos;
    m_dragging = false;
    if (TIceTab *tab = GetItemFromPos(pos.x(), pos.y())) {
        if (tab->m_enabled) {
            // Selecting can scroll the strip, so the drag remembers the tab's index and not its
            // place on screen. A disabled tab is neither selected nor dragged.
            tab->setSelected(true);
            m_ixTabStartDrag = m_tabs->IndexOf(tab);
        }
        return;
    }
    const QRect left(m_scrollLeft + 2, m_scrollTop + 2, 16, 16);
    const QRect right(m_scrollLeft + 18, m_scrollTop + 2, 16, 16);
    // The press only notes the arrow and lights it up; the scrolling happens on release.
    if (left.contains(pos) && m_firstIndex > 0)
        m_scrollPushed = sbLeft;
    else if (right.contains(pos) && m_firstIndex < m_tabs->Count() - m_visibleTabs)
        m_scrollPushed = sbRight;
    update();
}

void TIceTabSet::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    const QPoint pos = e->position().toPoint();
    if (m_dragging) {
        const int from = m_ixTabStartDrag, to = m_ixTabEndDrag;
        // The drag is ended before the move, because DoTabSelected emits a signal and its
        // receivers should find no drag in progress. A target of -1 means there is nothing to
        // move.
        m_dragging = false;
        m_tabDragPointerVisible = false;
        m_ixTabStartDrag = m_ixTabEndDrag = -1;
        if (from >= 0 && to >= 0 && from != to) {
            TIceTab *tab = m_tabs->Items(from);
            m_tabs->Move(from, to);
            // The press already selected this tab; the call is repeated because its index has
            // changed. It also emits tabSelected once more.
            DoTabSelected(tab, true);
        }
        update();
        return;
    }
    m_ixTabStartDrag = -1;
    if (e->button() != Qt::LeftButton)
        return;
    if (m_closeTab) {
        // m_visibleTabs dates from the last paint and tabs may have been removed since, hence the
        // second limit.
        for (int i = m_firstIndex; i < m_firstIndex + m_visibleTabs && i < m_tabs->Count(); ++i) {
            TIceTab *t = m_tabs->Items(i);
            if (CloseArea(t).contains(pos)) {
                // Only asks for the closing: the tab stays until a receiver calls RemoveTab. Since
                // that may happen during the emit, t must not be used after it.
                emit tabClose(t);
                return;
            }
        }
    }
    if (m_showNewTab && m_newButtonArea.contains(pos)) {
        emit newButtonClick();
        return;
    }
    if (m_scrollPushed != sbNone) {
        const TScrollButton b = m_scrollPushed;
        // The limits are tested again because the tabs can have changed since the press.
        if (b == sbLeft && m_firstIndex > 0)
            --m_firstIndex;
        else if (b == sbRight && m_firstIndex < m_tabs->Count() - m_visibleTabs)
            ++m_firstIndex;
        DoScrollButtonClick(b);
        m_scrollPushed = sbNone;
        repaint();
    }
}

void TIceTabSet::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    const QPoint pos = e->position().toPoint();
    if (m_closeTab) {
        TIceTab *hot = nullptr;
        for (int i = m_firstIndex; i < m_firstIndex + m_visibleTabs && i < m_tabs->Count(); ++i)
            if (CloseArea(m_tabs->Items(i)).contains(pos))
                hot = m_tabs->Items(i);
        // Repaints only when the cross under the mouse changes, not on every move.
        if (hot != m_highlightTabClose) {
            m_highlightTabClose = hot;
            update();
        }
    }
    if (m_showNewTab) {
        const bool hot = m_newButtonArea.contains(pos);
        if (hot != m_highlightNewButton) {
            m_highlightNewButton = hot;
            update();
        }
    }
    if (m_canDragTabs && (e->buttons() & Qt::LeftButton) && m_ixTabStartDrag >= 0) {
        // A press becomes a drag only after the system's drag distance, so that a slightly shaky
        // click moves no tab.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            TIceTab *over = GetItemFromPos(pos.x(), pos.y());
            const int ix = over ? m_tabs->IndexOf(over) : -1;
            if (over && !over->m_enabled) {
                // A disabled tab takes no drop: the marker leaves, and a release here moves nothing.
                if (m_ixTabEndDrag >= 0) {
                    m_ixTabEndDrag = -1;
                    m_tabDragPointerVisible = false;
                    update();
                }
            } else if (ix >= 0 && ix != m_ixTabStartDrag && ix != m_ixTabEndDrag) {
                m_ixTabEndDrag = ix;
                m_tabDragPointerVisible = true;
                update();
            }
        }
    }
}

void TIceTabSet::leaveEvent(QEvent *)
{
    // Leaving drops the target but not the drag: a release outside moves nothing, and coming back
    // over a tab sets a target again.
    if (m_dragging) {
        m_tabDragPointerVisible = false;
        m_ixTabEndDrag = -1;
    }
    m_highlightTabClose = nullptr;
    m_highlightNewButton = false;
    update();
}

void TIceTabSet::mouseDoubleClickEvent(QMouseEvent *e)
{
    QWidget::mouseDoubleClickEvent(e);
    const QPoint pos = e->position().toPoint();
    if (TIceTab *tab = GetItemFromPos(pos.x(), pos.y()))
        DoDoubleClick(tab);
}

void TIceTabSet::contextMenuEvent(QContextMenuEvent *e)
{
    // Emitted before the menu is looked at, so a receiver can fill, replace or clear it for this
    // tab. The tab is null when the click was beside the tabs.
    emit beforeShowPopupMenu(GetItemFromPos(e->pos().x(), e->pos().y()), e->pos());
    if (m_popupMenu) {
        m_popupMenu->popup(QCursor::pos());
        e->accept();
    }
}

bool TIceTabSet::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        // Shows the full caption, which drawTab may have shortened or left out.
        if (TIceTab *tab = GetItemFromPos(he->pos().x(), he->pos().y()))
            QToolTip::showText(he->globalPos(), tab->Caption(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}
