#pragma once

#include "core/datamodule/TDM.h"

#include <QWidget>

#include <initializer_list>
#include <utility>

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
    // Over a frame of the editor's own, which holds the table's triplet under Table and its rules.
    TRefTableF(const QString &Caption, TDataFrame *Frame, const QString &Table, bool WiredAtCreation,
               QWidget *parent);

    // What an editor shows, declared as tables (texts in UTF-8).
    struct ColumnSpec {
        const char *Field;
        const char *Title;
        int Width;
    };
    struct FieldSpec {
        enum Kind { Edit, Check, Label }; // Label: the edit that takes the focus on insert
        Kind Is;
        const char *Field;
        const char *Caption;
    };
    void addColumns(std::initializer_list<ColumnSpec> Columns);
    void addFields(std::initializer_list<FieldSpec> Fields);
    // The values of a new row (the default key, unticked boxes): X's OnNewRecord.
    void setNewRecordDefaults(std::initializer_list<std::pair<const char *, int>> Defaults);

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
