/*
 * Shows one dataset row in a strip of edits and keeps the two in step in both directions. Follow
 * copies the current row into the edits, while write copies one edit into its field and opens the
 * row for editing only when the value differs. Leaving an edit, choosing in a list or pressing
 * Enter leads to write. A data link on the same dataset calls writeTyped before the row is stored
 * or left, so unfinished typing joins the record. m_following and m_writing keep a refresh from
 * being taken for typing and a write from starting another one.
 */
#include "documents/lineentry/RowEditor.h"
#include "documents/lineentry/EntryEdits.h"

#include "components/ProGrid.h"

#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>

namespace
{
// An insertion counts too: a new row on an empty dataset can be filled and posted like a stored
// one.
bool Editing(const TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

// Asked before the row is stored or left.
class TypedRowLink : public TDataLink
{
public:
    explicit TypedRowLink(std::function<void()> Write) : m_write(std::move(Write)) {}

protected:
    void UpdateData() override { m_write(); }
    void CheckBrowseMode() override { m_write(); }

private:
    std::function<void()> m_write;
};

// five edits a row, so that a wide row stays within the window
constexpr int PerRow = 5;
} // namespace

TRowEditor::TRowEditor(TDataSet *DataSet, const QList<Column> &Columns, bool CanAppend, QWidget *parent)
    : QWidget(parent), m_data(DataSet), m_columns(Columns)
{
    auto *l = new QGridLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        // Each column takes two grid cells, label then edit. Column 7, for example, lands on grid
        // row 1 (7 / 5), with its label in cell 4 and its edit in cell 5.
        l->addWidget(new QLabel(c.Label + QStringLiteral(" :"), this), i / PerRow, 2 * (i % PerRow));
        QWidget *w = newEdit(i);
        w->setObjectName(QStringLiteral("e") + c.Field);
        w->installEventFilter(this);
        l->addWidget(w, i / PerRow, 2 * (i % PerRow) + 1);
        m_edits << w;
    }
    addRowButtons(l, CanAppend);
    // The strip takes the dataset's AfterScroll handler for itself; assigning another one later
    // would leave the edits showing the previous row.
    m_data->AfterScroll = [this](TDataSet *) { Follow(); };
    m_source = new TDataSource(this);
    m_source->setDataSet(m_data);
    m_link = std::make_unique<TypedRowLink>([this] { writeTyped(); });
    m_link->setDataSource(m_source);
}

// The edit of column i, writing its field when left.
QWidget *TRowEditor::newEdit(int i)
{
    const Column &c = m_columns[i];
    QWidget *w = nullptr;
    switch (c.K) {
    case Choice: {
        auto *box = new QComboBox(this);
        for (const auto &choice : c.Choices)
            box->addItem(choice.second, choice.first);
        // activated comes only from the operator's choice, not from setCurrentIndex, so Follow can
        // select an item without causing a write.
        connect(box, &QComboBox::activated, this, GuardSlot([this, i] { write(i); }));
        w = box;
        break;
    }
    case Date: {
        auto *d = OptionalDateEdit(this, QString());
        connect(d, &QDateEdit::editingFinished, this, GuardSlot([this, i] { write(i); }));
        // A date edit has no modified flag like a line edit's, so the columns whose date changed
        // outside Follow are remembered here for writeTyped.
        connect(d, &QDateEdit::dateChanged, this, [this, i] {
            if (!m_following && !m_typedDates.contains(i))
                m_typedDates << i;
        });
        w = d;
        break;
    }
    default: {
        auto *e = new QLineEdit(this);
        if (c.K == Number) {
            e->setAlignment(Qt::AlignRight);
            e->setFixedWidth(90);
        }
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this, i] { write(i); }));
        w = e;
        break;
    }
    }
    return w;
}

void TRowEditor::addRowButtons(QGridLayout *l, bool CanAppend)
{
    Add = new QToolButton(this);
    Add->setObjectName(QStringLiteral("Add"));
    Add->setText(QStringLiteral("+"));
    Add->setToolTip(QStringLiteral("Nouvelle ligne"));
    Add->setVisible(CanAppend);
    Remove = new QToolButton(this);
    Remove->setObjectName(QStringLiteral("Remove"));
    Remove->setText(QStringLiteral("-"));
    Remove->setToolTip(QStringLiteral("Supprime cette ligne"));
    // The five label and edit pairs fill cells 0 to 9, so the buttons take 10 and 11, and the
    // empty cell 12 absorbs the spare width.
    l->addWidget(Add, 0, 2 * PerRow);
    l->addWidget(Remove, 0, 2 * PerRow + 1);
    l->setColumnStretch(2 * PerRow + 2, 1);
    connect(Add, &QToolButton::clicked, this, GuardSlot([this] {
                if (BeforeAppend)
                    BeforeAppend();
                // The row being changed is stored before another is begun; if Post raises, Append
                // is not reached and the operator stays on the refused row.
                if (Editing(m_data))
                    m_data->Post();
                m_data->Append();
                Follow();
                if (!m_edits.isEmpty())
                    m_edits.first()->setFocus();
            }));
    connect(Remove, &QToolButton::clicked, this, GuardSlot([this] {
                if (!m_data->Active() || m_data->IsEmpty())
                    return;
                // A row still being inserted has never been stored, so it is dropped without a
                // question. A stored row is deleted only after confirmation, its open changes
                // cancelled first.
                if (m_data->State() == dsInsert) {
                    m_data->Cancel();
                } else if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"),
                                  mtConfirmation, mbYes | mbNo) == 6) {
                    if (Editing(m_data))
                        m_data->Cancel();
                    m_data->Delete();
                }
                Follow();
            }));
}

TRowEditor::~TRowEditor()
{
    // The link's callback reads m_edits and m_columns, which are declared after m_link and would
    // therefore be destroyed before it. Releasing the link first means it can no longer reach
    // them.
    m_link.reset();
}

void TRowEditor::writeTyped()
{
    // Writing a field can notify the link again, so a nested call returns at once. The scope guard
    // lowers the flag even when a write raises.
    if (m_writing || m_following)
        return;
    m_writing = true;
    const auto done = qScopeGuard([this] { m_writing = false; });
    for (int i = 0; i < m_edits.size(); ++i) {
        auto *e = qobject_cast<QLineEdit *>(m_edits[i]);
        // setText clears a line edit's modified flag, so values put there by Follow are not
        // written back. Lists need no test here because they are written as soon as an item is
        // chosen.
        if ((e && e->isModified()) || m_typedDates.contains(i))
            write(i);
    }
}

QWidget *TRowEditor::Edit(const QString &Field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field == Field)
            return m_edits[i];
    return nullptr;
}

// A field that names no Choice column is ignored. Until Read has run, write leaves that column
// alone.
void TRowEditor::ChoicesWhenShown(const QString &Field, std::function<QList<QPair<QVariant, QString>>()> Read)
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field == Field && m_columns[i].K == Choice)
            m_choicesLeft.insert(i, std::move(Read));
}

void TRowEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_choicesLeft.isEmpty())
        return;
    // shown from Qt's own code: a refusal of the database is shown, not thrown through it
    Guarded([this] {
        // The waiting list is emptied before the readers run, so showing the strip again does not
        // add the choices twice and write accepts these columns from then on.
        const auto left = std::exchange(m_choicesLeft, {});
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            auto *box = qobject_cast<QComboBox *>(m_edits[it.key()]);
            // The first item added to an empty list becomes current by itself; the signals are
            // held back while Follow has yet to select the row's own value.
            const QSignalBlocker quiet(box);
            for (const auto &choice : it.value()())
                box->addItem(choice.second, choice.first);
        }
        Follow();
    });
}

void TRowEditor::Follow()
{
    m_following = true;
    m_typedDates.clear();
    // An empty dataset still has a row to show while one is being inserted. Without a row, the
    // edits are disabled and show empty values.
    const bool row = m_data->Active() && (Editing(m_data) || !m_data->IsEmpty());
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        TField *f = row ? m_data->FindField(c.Field) : nullptr;
        const QVariant v = f ? f->Value() : QVariant();
        QWidget *w = m_edits[i];
        w->setEnabled(row);
        // Values are matched as integers, null counting as 0. A value not in the list gives -1,
        // raised to 0, so the first choice is shown.
        if (auto *box = qobject_cast<QComboBox *>(w))
            box->setCurrentIndex(qMax(0, box->findData(v.isNull() ? QVariant(0) : QVariant(v.toInt()))));
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            ShowOptionalDate(d, v);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(v.isNull()      ? QString()
                       : c.K == Number ? QLocale(QLocale::French).toString(v.toDouble(), 'g', 12)
                                       : v.toString());
    }
    Remove->setEnabled(row);
    m_following = false;
}

void TRowEditor::write(int Index)
{
    if (m_following || !m_data->Active() || (!Editing(m_data) && m_data->IsEmpty()))
        return;
    // a list not read yet offered nothing to choose: the row keeps its value
    if (m_choicesLeft.contains(Index))
        return;
    const Column &c = m_columns[Index];
    QWidget *w = m_edits[Index];
    QVariant v;
    if (auto *box = qobject_cast<QComboBox *>(w))
        v = box->currentData();
    else if (auto *d = qobject_cast<QDateEdit *>(w))
        v = OptionalDate(d);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        v = e->text().isEmpty() ? QVariant() : c.K == Number ? QVariant(TypedNumber(e)) : QVariant(e->text());
    // The typing marks are cleared before the field is touched, so a call from the link during
    // Edit or setValue does not find this edit still pending.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setModified(false);
    m_typedDates.removeAll(Index);
    TField *f = m_data->FieldByName(c.Field);
    const QVariant old = f->Value();
    // Values are compared as text, so an integer 3 and a typed 3.0 both read "3" and count as
    // equal. Passing through an edit unchanged thus does not put the row in edit state.
    if ((old.isNull() && v.isNull()) || (!old.isNull() && !v.isNull() && old.toString() == v.toString()))
        return;
    if (!Editing(m_data))
        m_data->Edit();
    f->setValue(v);
}

// Every edit is written, not just those typed in: on a new row, a list's displayed first choice is
// stored even if the operator never opened it.
void TRowEditor::PostRow()
{
    for (int i = 0; i < m_edits.size(); ++i)
        write(i);
    if (Editing(m_data))
        m_data->Post();
    Follow();
}

bool TRowEditor::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const int i = m_edits.indexOf(qobject_cast<QWidget *>(o));
        if (i >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            Guarded([this, i] {
                write(i);
                if (i + 1 < m_edits.size())
                    m_edits[i + 1]->setFocus();
                else
                    PostRow();
            });
            // The key stops here, so neither the edit nor a dialog around the strip acts on it as
            // well.
            return true;
        }
        if (i >= 0 && k->key() == Qt::Key_Escape) {
            // Escape cancels the changes of the whole row, not just this edit's. Follow then runs
            // in either case, because text may have been typed without the row being opened yet.
            if (Editing(m_data))
                m_data->Cancel();
            Follow();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

TRowEditor::Column TRowEditor::NumberColumn(const char *Field, const char *Label)
{
    return Column{QString::fromLatin1(Field), QString::fromUtf8(Label), Number, {}};
}

// The returned widget becomes the parent, and so the owner, of both the grid and the editor.
QWidget *WithRowEditor(QWidget *Parent, TProGrid *Grid, TRowEditor *Editor)
{
    auto *w = new QWidget(Parent);
    Grid->setParent(w);
    Editor->setParent(w);
    LayRowEditor(w, Grid, Editor);
    return w;
}

void LayRowEditor(QWidget *Page, TProGrid *Grid, TRowEditor *Editor)
{
    auto *l = new QVBoxLayout(Page);
    l->setContentsMargins(0, 0, 0, 0);
    // Only the grid has a stretch factor, so it takes the spare height and the strip stays under
    // it.
    l->addWidget(Grid, 1);
    l->addWidget(Editor);
}
