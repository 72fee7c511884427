#pragma once

#include <QObject>
#include <QPointer>

class QStackedWidget;
class QWidget;
class TqoButton;
class TVAC;

// The restaurant as the till shows it: rooms with their dining tables, and menu pages with
// their product tiles, built from SALLES, TABLES, MENU and MENUELEMENTS when the till opens.
class TTillLayout : public QObject
{
    Q_OBJECT
public:
    explicit TTillLayout(TVAC *Till);

    void Build();
    // Every table button gets its row's colours: OCCUPIED when it holds a ticket, else COLOR.
    void ColourTables();
    bool DesignMode() const;
    // "Nouvelle salle": the administrator's, as every other change of the layout.
    void NouvelleSalleClick();
    TqoButton *TableButton(int Code) const;

    QWidget *RoomBand = nullptr;
    QStackedWidget *Rooms = nullptr;
    int MaxJ = 1000;

private:
    void createSalle();
    void createTable(QWidget *Page);
    void createParentMenu();
    void createMenuElement(QWidget *Page);
    QWidget *roomPage(int Room) const;
    TVAC *m_till;
    QStackedWidget *m_menuPages = nullptr;
};
