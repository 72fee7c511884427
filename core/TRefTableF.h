#pragma once

#include "core/TDM.h"

#include <QWidget>

class QFormLayout;
class TDataFrame;
class TDataSource;
class TFieldColumn;
class TGMCheckBox;
class TProGrid;
class TqoDataLink;
class TqoDataSet;
class TqoDBEdit;
class TqoPanel;
class TSQLQuery;

// The frame of the small reference-table editors opened in a tab (write-off kinds, price
// categories, other taxes, payment modes): a grid and an edit panel on one cached dataset
// over a query of the main connection, and a record navigator that the main window's bar
// drives. Each editor names its table, columns and posting handlers.
class TRefTableF : public QWidget
{
    Q_OBJECT
public:
    ~TRefTableF() override;

    // The data frame "Data" holds the table's triplet; the members below name it.
    TDataFrame *Data = nullptr;
    TSQLQuery *Q = nullptr;     // the source query (name: "Q" + table)
    TqoDataSet *X = nullptr;    // the cached rows (name: the table)
    TDataSource *dsX = nullptr; // (name: "ds" + table)
    TProGrid *Grid = nullptr;
    TqoPanel *EditPanel = nullptr;
    TqoDataLink *Navigator = nullptr;
    // The edit that takes the focus when a record is inserted.
    QWidget *LabelEdit = nullptr;

    // Wires the posting handlers (unless the editor wired them at creation), applies the
    // program's look and opens the rows. Runs when the form is first shown.
    virtual void FormShow();
    // Insert (4): the label edit takes the focus.
    virtual void NavigatorExecute(QObject *Sender, int Index, bool &Continue);

protected:
    TRefTableF(const QString &Caption, const QString &Table, const QString &Sql, TDM::TPostingProfile Profile,
               bool WiredAtCreation, QWidget *parent);

    TqoDBEdit *addEdit(const QString &Field, const QString &Caption, int TitleWidth = 110);
    TGMCheckBox *addCheck(const QString &Field, const QString &Caption);
    void addPanelWidget(QWidget *W);
    TFieldColumn *addColumn(const QString &Field, const QString &Title, int Width);
    void wireHandlers();
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
    QFormLayout *m_panelLayout = nullptr;
};
