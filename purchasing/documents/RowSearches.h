#pragma once

#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;
class TDataSet;
class TGridRowEditor;

// Searches typed over a grid's current row, among its row editor's editors: each edit lies over
// its column and, as it is typed, finds the first row whose value starts with the text (letter
// case ignored); away from the keys, the edits show the current row's values. Enter in a search
// gives the keys to what comes next on the row.
class TRowSearches : public QObject
{
    Q_OBJECT
public:
    TRowSearches(TGridRowEditor *Rows, TDataSet *List);

    // A search named Name over Field's column, offered when ShownWhen (when set) says so. A search
    // that does not find as it is typed (a barcode, typed whole) does its work in Entered.
    QLineEdit *Add(const QString &Name, const QString &Field, std::function<bool()> ShownWhen = {},
                   bool FindsAsTyped = true);
    // Once every search is added.
    void Link();
    // Shows the current row's values, but not over the search being typed in.
    void Show();

    // Enter's own work in a search before the keys move on: false keeps them there.
    std::function<bool(QLineEdit *Search)> Entered;
    // Where the keys go after Enter in a search.
    std::function<QWidget *()> Next;

private:
    TGridRowEditor *m_rows;
    TDataSet *m_list;
    struct Search {
        QLineEdit *Edit;
        QString Field;
        bool FindsAsTyped;
    };
    QList<Search> m_searches;
};
