#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <QPoint>
#include <QPointer>

class QMenu;
class QStackedWidget;
class QWidget;
class TDataSet;
class TLayoutDialog;
class TqoButton;
class TVACData;

// The pages of the till the layout builds on: the "Tables" page it fills with its room band
// and rooms, and the stack of the ticket's grid (TicketGrid) where its menu pages go, their
// buttons on the page ParentMenus.
struct TTillLayoutPages {
    QWidget *TablesPage = nullptr;
    QStackedWidget *MenuPages = nullptr;
    QWidget *ParentMenus = nullptr;
    QWidget *TicketGrid = nullptr;
};

// The restaurant as the till shows it: rooms with their dining tables, and menu pages with
// their product tiles, built from SALLES, TABLES, MENU and MENUELEMENTS when the till opens.
// In design mode the administrator creates them by clicking empty page space, moves them
// with the mouse (Shift sizes them), and edits or deletes them from their context menus.
class TTillLayout : public QObject
{
    Q_OBJECT
public:
    // The dialogs open over DialogParent, which owns the layout.
    TTillLayout(TVACData *Data, const TTillLayoutPages &Pages, QWidget *DialogParent);

    void Build();
    // Every table button gets its row's colours: OCCUPIED when it holds a ticket, else COLOR.
    void ColourTables();
    bool DesignMode() const;
    TqoButton *TableButton(int Code) const;
    TqoButton *MenuButton(int Code) const;
    TqoButton *TileButton(int Code) const;
    TqoButton *RoomButton(int Code) const;
    QWidget *RoomPage(int Room) const;
    QWidget *MenuPage(int Menu) const;

    // Creation, editing and deletion (the context menus and clicks call these).
    void NouvelleSalleClick();
    void CreateTableAt(QWidget *Page, const QPoint &At);
    void CreateParentMenuAt(const QPoint &At);
    void CreateMenuElementAt(QWidget *Page, const QPoint &At);
    void EditSalle(int Code);
    void DeleteSalle(int Code);
    void EditTable(int Code);
    void EditMenu(int Code);
    void DeleteMenu(int Code);
    void EditMenuElement(int Code);
    // A control dropped where it stands: snapped to its cell, XY stored.
    void ControlMouseUp(TqoButton *Control);

public slots:
    // "Mode conception": clicks create and move instead of choosing.
    void SetDesignMode(bool On);

signals:
    // A table (or the counter, -1) touched outside design mode.
    void TableChosen(int Code);
    // A product tile touched outside design mode.
    void ProductChosen(int Produit);
    // "Revenir à la caisse".
    void BackToTill();

public:
    QWidget *RoomBand = nullptr;
    QStackedWidget *Rooms = nullptr;
    int MaxJ = 1000;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    enum Kind { Room, Table, MenuPageButton, Tile };
    TqoButton *newButton(QWidget *Parent, const QString &Prefix, Kind K, int Code);
    TqoButton *find(QWidget *Root, const QString &Prefix, int Code) const;
    TDataSet *dataSetOf(Kind K) const;
    void createSalle();
    void createTable(QWidget *Page);
    void createParentMenu();
    void createMenuElement(QWidget *Page);
    void colourFromRow(TqoButton *B, Kind K);
    void placeFromRow(TqoButton *B, Kind K);
    void contextMenu(TqoButton *B, Kind K, const QPoint &At);
    void layoutRoomButtons();
    std::unique_ptr<TLayoutDialog> dialogOf(Kind K) const;
    void fillDialog(TLayoutDialog &Dlg, Kind K) const;
    void storeDialog(const TLayoutDialog &Dlg, Kind K) const;
    bool createRow(Kind K, const std::function<void(TDataSet *, const TLayoutDialog &)> &Keys);
    void editRow(Kind K, int C);
    void requireAdmin() const;
    TVACData *m_data;
    TTillLayoutPages m_pages;
    QWidget *m_dialogParent;
    TqoButton *m_back = nullptr; // "Revenir à la caisse", after the rooms
    bool m_design = false;
    QPoint m_lastPos;
    bool m_moving = false;
};
