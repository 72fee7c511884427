#pragma once

#include "components/qoExDBEdit.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>

class QTreeWidget;
class QTreeWidgetItem;
class TBarButton;
class TDataSet;
class TDataSource;
class TTitleButton;

// The place of a third party in the company's territorial division (regions, districts,
// towns ...), picked in a drop-down tree: the edit shows the chosen place with the places
// above it ("Ouest / Oran / Es Senia"), the tree shows every place under its parent.
//
// Keys: F4, Alt+Down or Down open the tree at the current place; in the open tree Up and
// Down move, Right opens a place (then goes to its first place), Left closes it (then goes to
// its parent), a letter jumps to the next place of that name, Enter takes the place and Esc
// leaves it as it was. Delete clears the place (0, none).
class TLocationTree : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLocationTree(QWidget *parent = nullptr);
    ~TLocationTree() override;

    // The field that holds the place (a CODE of the list, 0 for none).
    void setDataSource(TDataSource *Source);
    void setDataField(const QString &Field);
    TField *Field() const { return m_link.Field(); }
    // The places: CODE, DECOUPAGE (the name) and PARENT (0 at the top).
    void setLocations(TDataSet *List) { m_list = List; }
    void setTitleCaption(const QString &Caption);
    void setTitleWidth(int Width);

    bool TreeVisible() const;
    QTreeWidget *Tree() const { return m_tree; }
    void ShowTree();
    void HideTree();
    // The place's name with the names of the places above it.
    QString PathOf(int Code) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    struct Place {
        QString Name;
        int Parent = 0;
    };
    void readPlaces();
    void showValue();
    void choose(int Code);
    void accept();
    void layoutParts();
    bool treeKey(QKeyEvent *e);

    TExFieldDataLink m_link;
    QPointer<TDataSet> m_list;
    QHash<int, Place> m_places;
    QTreeWidget *m_tree;
    TTitleButton *m_title;
    TBarButton *m_down;
    QString m_caption;
    int m_titleWidth = 80;
};
