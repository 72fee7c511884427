#pragma once

#include <QList>
#include <QObject>
#include <QString>

class TDataSet;
class TLineEntryOverlay;
class TProGrid;
class TRecherche;

// The type-ahead searches of a list shown in a read-only grid: one search edit per column
// named, laid over the current row's cell of that column while it is the grid's current
// column, taking the keys whenever the grid has them there. Typing moves the list to the first
// row whose field starts with the text; Up and Down step through the rows; Left at the start
// and Right at the end move to the neighbouring column. The searches hide while a row is being
// inserted (its edits are then the operator's) and on the other columns.
class TGridSearches : public QObject
{
    Q_OBJECT
public:
    TGridSearches(TProGrid *Grid, TDataSet *List);

    // A search named Name over the column of Field; the list keeps its order unless an index
    // of the field's name sorts it.
    TRecherche *Add(const QString &Name, const QString &Field);
    // Shows the search of the current column, the others hidden.
    void Sync();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct Search {
        TRecherche *Edit;
        QString Field;
    };
    TRecherche *current() const;
    void moveColumn(int By);
    TProGrid *m_grid;
    TDataSet *m_list;
    TLineEntryOverlay *m_overlay;
    QList<Search> m_searches;
    bool m_syncing = false;
};
