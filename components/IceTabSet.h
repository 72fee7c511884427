/*
 * Declares a tab strip in three parts: TIceTab holds one tab's state, TIceTabList owns the tabs in
 * display order, and TIceTabSet is the widget that lays out, paints and handles the mouse. Tabs
 * know their list and the list knows its strip, so a setter on a tab ends in a repaint or a
 * tabSelected signal. The classes are friends because the strip writes layout results straight
 * into the tabs. Tabs are created by the list and die with it, so callers hold plain pointers that
 * end with RemoveTab, Delete or Clear.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <QMenu>
class TIceTabSet;
class TIceTabList;

// GetButtonRect multiplies by these values, so their order matters. sbNone stands for no arrow
// being pressed.
enum TScrollButton { sbNone, sbLeft, sbRight };

// One tab of the strip.
class TIceTab
{
public:
    explicit TIceTab(TIceTabList *list) : m_list(list) {}

    QString Caption() const { return m_caption; }
    void setCaption(const QString &c);
    bool Selected() const { return m_selected; }
    void setSelected(bool v);
    bool Modified() const { return m_modified; }
    void setModified(bool v);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int v);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool v);
    int Tag() const { return m_tag; }
    // Tag and Data belong to the caller. The strip does not draw them, so changing them asks for
    // no repaint, and what Data points to is never deleted here.
    void setTag(int v) { m_tag = v; }
    void *Data() const { return m_data; }
    void setData(void *d) { m_data = d; }
    // Position and width given by the last layout (0 and 0 when not shown).
    int StartPos() const { return m_startPos; }
    int Size() const { return m_size; }
    // Searched for in the list at each call, so it stays right after moves and removals.
    int Index() const;

private:
    friend class TIceTabSet;
    // The list the tab belongs to, not owned. The setters report through it.
    TIceTabList *m_list;
    QString m_caption;
    bool m_selected = false;
    void *m_data = nullptr;
    bool m_modified = false;
    // Index into the strip's Images; -1 means no picture.
    int m_imageIndex = -1;
    int m_tag = 0;
    // Read on a mouse press and during a drag. It does not stop setSelected from selecting the
    // tab.
    bool m_enabled = true;
    int m_startPos = 0;
    int m_size = 0;
};

// The tabs of a strip, owned by it.
class TIceTabList
{
public:
    explicit TIceTabList(TIceTabSet *owner) : m_owner(owner) {}
    virtual ~TIceTabList();
    int Count() const { return int(m_items.size()); }
    // Gives null for an index out of range, as QList::value does.
    TIceTab *Items(int i) const { return m_items.value(i); }
    int IndexOf(const TIceTab *tab) const;
    TIceTab *Add();
    void Delete(int i);
    void Move(int from, int to);
    void Clear();

    virtual void NotifySelected(TIceTab *tab, bool selected);
    virtual void NotifyChanged(TIceTab *tab);

private:
    friend class TIceTab;
    friend class TIceTabSet;
    // Null once the strip is being destroyed; the notifications then do nothing.
    TIceTabSet *m_owner;
    QList<TIceTab *> m_items;
};

// A strip of tabs with curved sides, close crosses, a new-tab button and scroll arrows;
// tabs are reordered by dragging.
class TIceTabSet : public QWidget
{
    Q_OBJECT
public:
    explicit TIceTabSet(QWidget *parent = nullptr);
    ~TIceTabSet() override;

    TIceTabList *Tabs() const { return m_tabs; }
    int TabIndex() const { return m_tabIndex; }
    // Outside -1 .. count - 1 throws "Tab index out of bounds".
    void setTabIndex(int index);
    TIceTab *Selected() const;
    void setSelected(TIceTab *tab);

    TIceTab *AddTab(const QString &caption, int imageIndex = -1, void *data = nullptr);
    // Deletes the tab, hands the selection to a neighbour if it was selected, and returns its
    // former index or -1.
    int RemoveTab(TIceTab *tab);
    int IndexOfTabData(void *data) const;
    void SelectNext(bool next);
    TIceTab *GetItemFromPos(int x, int y) const;
    void LookThisTab(TIceTab *tab);
    QRect GetButtonRect(TScrollButton button) const;
    void DoDoubleClick(TIceTab *tab);
    int FirstIndex() const { return m_firstIndex; }
    // Counted by the last paint, so it can lag behind a tab just added or removed.
    int VisibleTabs() const { return m_visibleTabs; }
    QRect NewButtonArea() const { return m_newButtonArea; }
    // The close cross of a shown tab.
    QRect CloseArea(const TIceTab *tab) const;

// Makes a getter and a setter for a property of the look. The setter skips equal values and
// otherwise only asks for a repaint; that is enough for sizes too, because painting redoes the
// layout.
#define QO_ICE_PROP(Type, Name, member)                                                                      \
    Type Name() const                                                                                        \
    {                                                                                                        \
        return member;                                                                                       \
    }                                                                                                        \
    void set##Name(const Type &v)                                                                            \
    {                                                                                                        \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        update();                                                                                            \
    }
    QO_ICE_PROP(QFont, TabFont, m_font)
    QO_ICE_PROP(QColor, FontColor, m_fontColor)
    QO_ICE_PROP(QFont, SelectedFont, m_selectedFont)
    QO_ICE_PROP(QColor, SelectedFontColor, m_selectedFontColor)
    QO_ICE_PROP(QFont, ModifiedFont, m_modifiedFont)
    QO_ICE_PROP(QColor, ModifiedFontColor, m_modifiedFontColor)
    QO_ICE_PROP(int, TabHeight, m_tabHeight)
    QO_ICE_PROP(int, EdgeWidth, m_edgeWidth)
    QO_ICE_PROP(int, MaxTabWidth, m_maxTabWidth)
    QO_ICE_PROP(bool, AutoTabWidth, m_autoTabWidth)
    QO_ICE_PROP(bool, CloseTab, m_closeTab)
    QO_ICE_PROP(bool, ShowNewTab, m_showNewTab)
    QO_ICE_PROP(bool, CanDragTabs, m_canDragTabs)
    QO_ICE_PROP(QColor, TabBorderColor, m_tabBorderColor)
    QO_ICE_PROP(QColor, TabCloseColor, m_tabCloseColor)
    QO_ICE_PROP(QColor, TabStartColor, m_tabStartColor)
    QO_ICE_PROP(QColor, TabStopColor, m_tabStopColor)
    QO_ICE_PROP(QColor, SelectedTabStartColor, m_selectedTabStartColor)
    QO_ICE_PROP(QColor, SelectedTabStopColor, m_selectedTabStopColor)
    QO_ICE_PROP(QColor, ModifiedTabStartColor, m_modifiedTabStartColor)
    QO_ICE_PROP(QColor, ModifiedTabStopColor, m_modifiedTabStopColor)
    QO_ICE_PROP(QColor, BackgroundStartColor, m_backgroundStartColor)
    QO_ICE_PROP(QColor, BackgroundStopColor, m_backgroundStopColor)
    QO_ICE_PROP(QColor, ArrowColor, m_arrowColor)
    QO_ICE_PROP(QColor, ArrowHighlightColor, m_arrowHighlightColor)
    QO_ICE_PROP(QVector<QImage>, Images, m_images)
#undef QO_ICE_PROP
    QMenu *PopupMenu() const
    {
        return m_popupMenu;
    }
    void setPopupMenu(QMenu *m)
    {
        m_popupMenu = m;
    }

    // The vertical size policy is Fixed, so a Qt layout gives the strip exactly this height of 30.
    QSize sizeHint() const override
    {
        return QSize(185, 30);
    }

signals:
    // Also emitted again when the selected tab is clicked, and after a drag has moved it.
    void tabSelected(TIceTab *tab, bool selected);             // OnTabSelected
    // A request only; the receiver decides whether to call RemoveTab.
    void tabClose(TIceTab *tab);                               // OnTabClose
    void tabDblClick(TIceTab *tab);                            // OnDblClick
    void newButtonClick();                                     // OnNewButtonClick
    void scrollButtonClick(TScrollButton button);              // OnScrollButtonClick
    void beforeShowPopupMenu(TIceTab *tab, const QPoint &pos); // OnBeforeShowPopupMenu

protected:
    virtual void DoScrollButtonClick(TScrollButton button);
    // An override must call this one, which is where m_tabIndex is stored and the signal emitted.
    virtual void DoTabSelected(TIceTab *tab, bool selected);

    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void leaveEvent(QEvent *) override;
    bool event(QEvent *e) override;

private:
    friend class TIceTabList;
    friend class TIceTab;
    int layoutTabs(int startX, int maxX, TIceTab *tabToShow);
    int layoutMaxX() const;
    void drawTab(QPainter &p, TIceTab *tab, const QRect &r);
    const QFont &measuringFont() const;

    // Owned, and deleted in the destructor.
    TIceTabList *m_tabs;
    // Index of the selected tab, or -1. It must follow when tabs are moved or removed.
    int m_tabIndex = -1;
    QFont m_font, m_selectedFont, m_modifiedFont;
    QColor m_fontColor, m_selectedFontColor, m_modifiedFontColor;
    int m_tabHeight = 24;
    // Width of a tab's slope on either side, and also how far neighbouring tabs overlap.
    int m_edgeWidth = 20;
    // Upper limit for the equal share of the room; 0 means none. Has no effect when m_autoTabWidth
    // is off.
    int m_maxTabWidth = 0;
    bool m_autoTabWidth = true;
    bool m_closeTab = true;
    bool m_showNewTab = false;
    bool m_canDragTabs = true;
    QColor m_tabBorderColor, m_tabCloseColor, m_tabStartColor, m_tabStopColor, m_selectedTabStartColor,
        m_selectedTabStopColor, m_modifiedTabStartColor, m_modifiedTabStopColor, m_backgroundStartColor,
        m_backgroundStopColor, m_arrowColor, m_arrowHighlightColor;
    QVector<QImage> m_images;
    // Not owned. The QPointer turns null when the menu is deleted elsewhere, so contextMenuEvent
    // finds no menu instead of a dead one.
    QPointer<QMenu> m_popupMenu;

    // First tab shown, that is, the scroll position counted in tabs.
    int m_firstIndex = 0;
    int m_visibleTabs = 0;
    // Tab whose cross is under the mouse, drawn in red. RemoveTab clears it if that tab goes.
    TIceTab *m_highlightTabClose = nullptr;
    QRect m_newButtonArea;
    bool m_highlightNewButton = false;
    // Index of the tab pressed and of the tab it would be dropped on; -1 for none.
    int m_ixTabStartDrag = -1;
    int m_ixTabEndDrag = -1;
    bool m_tabDragPointerVisible = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_scrollWidth = 33;
    int m_scrollHeight = 16;
    int m_scrollLeft = 0;
    int m_scrollTop = 0;
    // Arrow held down between press and release.
    TScrollButton m_scrollPushed = sbNone;
};

Q_DECLARE_METATYPE(TIceTab *)
Q_DECLARE_METATYPE(TScrollButton)
