#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class TDataSet;
class TDataSource;
class TRecherche;
class TqoLookupWindow;

// A criterion chosen from a long list (products, charges): a search edit on the reference and
// one on the designation, with a floating list under them that follows what is typed and never
// takes the focus. Enter takes the listed row, Escape forgets the choice, a click in the list
// takes the row clicked; leaving both edits and the list shows the chosen row again.
class TCriteriaPicker : public QObject
{
    Q_OBJECT
public:
    // Builds the two edits in Row's layout (a horizontal box); Anchor is the panel the list
    // opens under. OnChosen receives the code chosen (0 for none) and whether it was
    // taken with Enter.
    TCriteriaPicker(QWidget *Anchor, const QString &Name, const QString &ListTitle,
                    std::function<void(int Code, bool ByKey)> OnChosen);
    ~TCriteriaPicker() override;

    TRecherche *Ref = nullptr, *Designation = nullptr;
    TqoLookupWindow *List = nullptr;

    void setDataSet(TDataSet *Data);
    TDataSet *DataSet() const;
    // The code chosen now (0: none): shown in the edits, or the edits emptied.
    void ShowChosen(int Code);
    // Empties the edits and hides the list, the choice kept elsewhere.
    void Clear();
    int Chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void take(bool ByKey);
    void showList();
    void focusMoved(QWidget *Now);
    int currentCode() const;

    QPointer<QWidget> m_anchor;
    TDataSource *m_source = nullptr;
    std::function<void(int, bool)> m_onChosen;
    int m_chosen = 0;
};
