#pragma once

#include "core/dialogs/TRefTableF.h"
#include "documents/lineentry/GridRowEditor.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The list windows of the fleet (drivers, vehicles, goods, loading types, routes): the
// reference-table editor with what the five share. A new row starts at key 1; a clash with a
// listed row, or with a row of the table the list does not load, takes a random key.
class TFleetList : public TRefTableF
{
    Q_OBJECT
protected:
    TFleetList(const QString &Caption, const QString &Table, const QString &Sql, QWidget *parent);
    // Fields a row cannot be saved without, with the name the refusal gives them. A value
    // made only of blanks is cleared before the post, so that the required-field check refuses it.
    void setRequiredFields(const QList<QPair<QString, QString>> &Fields);
    // The window's own rule before a post; runs before the blank values are cleared.
    std::function<void(TDataSet *)> BeforePostRule;
    // A grid of the details panel under its Title, whose Fields are typed in place over the
    // current row (Enter from one to the next, the last storing the row); "+" and "-" at the
    // row's end when CanAppend. Grid receives the grid; the row editor is returned.
    struct TypedColumn {
        const char *Field;
        const char *Caption;
        int Width;
    };
    TGridRowEditor *addTypedGrid(const QString &Title, const QString &Name, TDataSource *Source,
                                 std::initializer_list<TypedColumn> Columns, const QList<TRowField> &Fields,
                                 bool CanAppend, TProGrid *&Grid);

private:
    QList<QPair<QString, QString>> m_required;
};
