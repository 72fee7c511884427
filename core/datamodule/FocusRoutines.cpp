/*
 * Moves the keyboard focus between form controls, reads caret positions for keyboard navigation,
 * hides, adds and swaps grid columns, and quotes SQL texts. The focus functions share one path:
 * check that the control can take the focus, ask for it, then read back where it went. The caret
 * and emptiness tests first reduce the different edit widgets to one small state record. The grid
 * functions turn a field name into a model column on each call and do nothing when the grid's
 * model is of another type. No state is kept here between calls: a column's colour lives in the
 * delegate installed on the grid.
 */
#include "core/datamodule/FocusRoutines.h"

#include "platform/data/DataSetModel.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QColor>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

namespace
{

// The caret and selection of an edit, whatever its kind.
struct EditState {
    bool isEdit = false;
    qsizetype selStart = 0;
    qsizetype selLength = 0;
    qsizetype textLength = 0;
};

QLineEdit *LineEditOf(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line;
    // A combo box that is not editable has no line edit and gives null, so it does not count as an
    // edit.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    // The spin box's own accessor to its line edit is protected in Qt, hence the search among its
    // children.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

EditState StateOf(const QTextCursor &cursor, qsizetype textLength)
{
    EditState s;
    s.isEdit = true;
    s.selStart = cursor.hasSelection() ? cursor.selectionStart() : cursor.position();
    s.selLength = cursor.selectionEnd() - cursor.selectionStart();
    s.textLength = textLength;
    return s;
}

EditState StateOf(QWidget *w)
{
    if (!w)
        return {};
    if (QLineEdit *line = LineEditOf(w)) {
        EditState s;
        s.isEdit = true;
        // Without a selection QLineEdit reports a selection start of -1, so the caret position is
        // taken instead.
        s.selStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        s.selLength = line->hasSelectedText() ? line->selectionLength() : 0;
        s.textLength = line->text().size();
        return s;
    }
    // A document's character count includes its final paragraph separator: an empty text counts 1,
    // and "abc" counts 4 for a length of 3.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return StateOf(plain->textCursor(), plain->document()->characterCount() - 1);
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return StateOf(rich->textCursor(), rich->document()->characterCount() - 1);
    return {};
}

// For a spin box or an editable combo box, the focus may be on the box or on its inner line edit;
// either counts.
bool HasFocus(QWidget *w)
{
    if (!w)
        return false;
    if (w->hasFocus())
        return true;
    QLineEdit *line = LineEditOf(w);
    return line && line != w && line->hasFocus();
}

// The focus went to Control (or to the widget it hands its focus to). The window's own
// focus child is asked, so that a window not yet active still counts.
bool FocusWentTo(QWidget *Control)
{
    QWidget *target = Control;
    while (target->focusProxy())
        target = target->focusProxy();
    QWidget *focused = Control->window()->focusWidget();
    return focused && (focused == target || focused == Control);
}

bool CanFocus(QWidget *Control)
{
    return Control && Control->isVisible() && Control->isEnabled();
}

// setFocus returns nothing, and code reacting to the focus change may send the focus elsewhere, so
// success is read back afterwards.
bool FocusControl(QWidget *Control)
{
    if (!CanFocus(Control))
        return false;
    Control->setFocus(Qt::OtherFocusReason);
    return FocusWentTo(Control);
}

} // namespace

bool FocusAndSelect(QWidget *Control)
{
    // Not the operator's keys and clicks: typed on before the program got here, they are meant
    // for the control focused now, and would run in the one being left.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Visibility and enabling are tested only now, so a control that the pending events have just
    // shown or enabled is accepted. Control must still exist after those events have run.
    return FocusAndSelectAtOnce(Control);
}

bool FocusAndSelectAtOnce(QWidget *Control)
{
    if (!FocusControl(Control))
        return false;
    // Comes after the focus succeeded, so a refused control keeps its selection. A control that is
    // not an edit still returns true, with nothing to select.
    if (QLineEdit *line = LineEditOf(Control))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(Control))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(Control))
        rich->selectAll();
    return true;
}

bool MoveFocus(QWidget *Control, int &Key)
{
    if (!FocusControl(Control))
        return false;
    Key = 0;
    return true;
}

bool MoveFocusChar(QWidget *Control, QChar &Key)
{
    if (!FocusControl(Control))
        return false;
    Key = QChar(0);
    return true;
}

// In a focused "abc", the caret before "a" passes, and so does "a" alone selected; the whole text
// selected (length 3) does not. In an empty edit both this and CaretAtEnd are true.
bool CaretAtStart(QWidget *Edit)
{
    const EditState s = StateOf(Edit);
    return s.isEdit && HasFocus(Edit) && s.selStart == 0 && s.selLength <= 1;
}

bool CaretAtEnd(QWidget *Edit)
{
    const EditState s = StateOf(Edit);
    return s.isEdit && HasFocus(Edit) && s.selLength == 0 && s.selStart == s.textLength;
}

// Parent itself is not tested. Each child is tested before its own descendants, and children that
// are not widgets are skipped.
QWidget *FindFocusedChild(QWidget *Parent)
{
    if (!Parent)
        return nullptr;
    for (QObject *object : Parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child)
            continue;
        if (child->hasFocus())
            return child;
        if (QWidget *found = FindFocusedChild(child))
            return found;
    }
    return nullptr;
}

// False also for null or a control that is not an edit, so false does not prove that there is
// text.
bool IsEmptyText(QWidget *Edit)
{
    const EditState s = StateOf(Edit);
    return s.isEdit && s.textLength == 0;
}

QString PadRight20(const QString &Text)
{
    // Longer texts are not cut: 4 characters gain 16 blanks, but 25 characters stay 25.
    return Text.leftJustified(20, u' ');
}

namespace
{

// Paints the cells of one grid column on a colour of their own.
class ColumnColorDelegate : public QStyledItemDelegate
{
public:
    ColumnColorDelegate(const QColor &color, QObject *parent) : QStyledItemDelegate(parent), m_color(color) {}
    QColor color() const { return m_color; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills the brush from the model's background role and
        // would overwrite the colour.
        option->backgroundBrush = m_color;
    }

private:
    QColor m_color;
};

TDataSetTableModel *GridModel(QTableView *grid)
{
    return grid ? qobject_cast<TDataSetTableModel *>(grid->model()) : nullptr;
}

bool ColumnShowsField(QTableView *grid, TDataSetTableModel *model, int column, const QString &name)
{
    if (grid->isColumnHidden(column))
        return false;
    const TField *field = model->fieldAt(column);
    return field && field->FieldName().compare(name, Qt::CaseInsensitive) == 0;
}

// Shown columns bound to a field, in the order they are shown.
QList<int> BoundColumns(QTableView *grid, TDataSetTableModel *model, const QString &name)
{
    QList<int> columns;
    const QHeaderView *header = grid->horizontalHeader();
    // Walks visual positions and translates each to a model column, because the user or the code
    // may have moved sections.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (ColumnShowsField(grid, model, column, name))
            columns << column;
    }
    return columns;
}

// The model column of a field, making the field shown by the model when it was not.
int ModelColumnOf(TDataSetTableModel *model, const QString &name)
{
    int column = model->columnOf(name);
    if (column < 0 && model->dataSet()) {
        if (TField *field = model->dataSet()->FindField(name)) {
            field->setVisible(true);
            column = model->columnOf(name);
        }
    }
    return column;
}

void SetColumnColor(QTableView *grid, int column, const QColor &color)
{
    // The view does not own its column delegates: without this, each colour change would leave the
    // old one alive until the grid, its parent, is destroyed. Whatever delegate the column had is
    // replaced.
    delete grid->itemDelegateForColumn(column);
    grid->setItemDelegateForColumn(column, color.isValid() ? new ColumnColorDelegate(color, grid) : nullptr);
}

QColor ColumnColor(QTableView *grid, int column)
{
    // ColumnColorDelegate has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    auto *delegate = dynamic_cast<ColumnColorDelegate *>(grid->itemDelegateForColumn(column));
    return delegate ? delegate->color() : QColor();
}

// The grid's width is its own, not its parent's: fixed, or not managed by a layout.
bool OwnWidth(QTableView *grid)
{
    const QWidget *parent = grid->parentWidget();
    return grid->minimumWidth() == grid->maximumWidth() || !parent || !parent->layout();
}

} // namespace

void RemoveGridColumn(QTableView *Grid, const QString &FieldName)
{
    TDataSetTableModel *model = GridModel(Grid);
    if (!model)
        return;
    const QList<int> columns = BoundColumns(Grid, model, FieldName);
    if (columns.isEmpty())
        return;
    const int column = columns.first();
    if (OwnWidth(Grid)) {
        // Must run before the column is hidden, since a hidden column reports width 0. A grid 300
        // wide losing a column of 80 becomes 218.
        const int width = qMax(0, Grid->width() - Grid->columnWidth(column) - 2);
        // A plain resize would be held at the old fixed width, so the fixed width itself is
        // changed.
        if (Grid->minimumWidth() == Grid->maximumWidth())
            Grid->setFixedWidth(width);
        else
            Grid->resize(width, Grid->height());
    }
    Grid->setColumnHidden(column, true);
}

void AddGridColumn(QTableView *Grid, const QString &FieldName, const QColor &Color, int Width)
{
    TDataSetTableModel *model = GridModel(Grid);
    // A field already shown is left as it is, without applying Width or Color.
    if (!model || !BoundColumns(Grid, model, FieldName).isEmpty())
        return;
    const int column = ModelColumnOf(model, FieldName);
    if (column < 0)
        return;
    QHeaderView *header = Grid->horizontalHeader();
    Grid->setColumnHidden(column, false);
    // Moves only the displayed position; the model's column numbers stay the same, so column
    // remains valid below.
    header->moveSection(header->visualIndex(column), header->count() - 1);
    if (Width != 0)
        Grid->setColumnWidth(column, Width);
    if (Color.isValid())
        SetColumnColor(Grid, column, Color);
}

void RenameGridColumnField(QTableView *Grid, const QString &OldName, const QString &NewName)
{
    TDataSetTableModel *model = GridModel(Grid);
    // With equal names the old and new columns would be the same one, and the last step would hide
    // it.
    if (!model || OldName.compare(NewName, Qt::CaseInsensitive) == 0)
        return;
    const QList<int> columns = BoundColumns(Grid, model, OldName);
    if (columns.isEmpty())
        return;
    const int column = ModelColumnOf(model, NewName);
    if (column < 0)
        return;
    // The model may have rebuilt its columns when the new field became visible.
    const QList<int> old = BoundColumns(Grid, model, OldName);
    if (old.isEmpty())
        return;
    const int from = old.first();
    QHeaderView *header = Grid->horizontalHeader();
    Grid->setColumnHidden(column, false);
    // With the old column at position 2 and the new one at 5, the new one lands at 2 and the old
    // one shifts to 3, where it is then hidden.
    header->moveSection(header->visualIndex(column), header->visualIndex(from));
    Grid->setColumnWidth(column, Grid->columnWidth(from));
    SetColumnColor(Grid, column, ColumnColor(Grid, from));
    // Hidden last, because its width is read above and would be 0 once hidden.
    Grid->setColumnHidden(from, true);
}

void SetGridColumnColor(QTableView *Grid, int Column, const QColor &Color)
{
    if (Grid && Column >= 0)
        SetColumnColor(Grid, Column, Color);
}

QColor GridColumnColor(QTableView *Grid, int Column)
{
    // An invalid colour is returned for a null grid, a negative column and a column without a
    // colour alike.
    return Grid && Column >= 0 ? ColumnColor(Grid, Column) : QColor();
}

// Embedded quotes are doubled before the outer ones are added, so the outer ones stay single:
// l'eau becomes 'l''eau'. An empty or null Text gives the empty literal '', not SQL NULL.
QString SqlQuote(const QString &Text)
{
    QString quoted = Text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}
