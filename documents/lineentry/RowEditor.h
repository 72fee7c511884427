#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;
class QToolButton;
class TDataLink;
class TDataSet;
class TDataSource;
class TProGrid;

// The edits of the current row of a small grid (declaration lines, rates, charges, receipts, expenses),
// in a strip under it: each edit shows its field and writes it when left; Enter in the last one stores the
// row, Escape drops its changes; "+" starts a new row, "-" deletes the current one after asking.
// The strip follows its dataset as a data-aware control does: whatever stores the row or leaves it
// (a click on "+", on another row, the window closing) first takes what was typed in an edit not
// yet left.
class TRowEditor : public QWidget
{
    Q_OBJECT
public:
    enum Kind { Number, Text, Date, Choice };
    struct Column {
        QString Field;
        QString Label;
        Kind K = Number;
        QList<QPair<QVariant, QString>> Choices; // a Choice's values and texts
    };
    TRowEditor(TDataSet *DataSet, const QList<Column> &Columns, bool CanAppend, QWidget *parent = nullptr);
    ~TRowEditor() override;
    // A number column (its label read as UTF-8).
    static Column NumberColumn(const char *Field, const char *Label);

    // Runs before a new row is started (the header of a new document is stored first).
    std::function<void()> BeforeAppend;
    // Shows the current row's values.
    void Follow();
    // Stores the row being changed.
    void PostRow();
    QWidget *Edit(const QString &Field) const;
    // The choices of Field's column are read by Read the first time the strip is shown (its page
    // may never be), instead of with the window.
    void ChoicesWhenShown(const QString &Field, std::function<QList<QPair<QVariant, QString>>()> Read);
    QToolButton *Add = nullptr;
    QToolButton *Remove = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QWidget *newEdit(int i);
    void addRowButtons(QGridLayout *l, bool CanAppend);
    void write(int Index);
    // Writes the edits the operator typed into and has not left.
    void writeTyped();
    TDataSet *m_data;
    TDataSource *m_source = nullptr;
    std::unique_ptr<TDataLink> m_link;
    QList<int> m_typedDates;
    bool m_writing = false;
    QList<Column> m_columns;
    QList<QWidget *> m_edits;
    bool m_following = false;
    // Columns whose choices wait for the strip to be shown.
    QHash<int, std::function<QList<QPair<QVariant, QString>>()>> m_choicesLeft;
};

// Grid over a page of Parent with Editor under it.
QWidget *WithRowEditor(QWidget *Parent, TProGrid *Grid, TRowEditor *Editor);
// Grid over Page with Editor under it, both built on Page: where Page stays where it is, nothing
// is moved (a control moved under another parent is styled again with everything below it).
void LayRowEditor(QWidget *Page, TProGrid *Grid, TRowEditor *Editor);
