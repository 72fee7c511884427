/*
 * Keeps a set of search edits in step with the current row of a grid. Add places an edit over its
 * column through the row editor, Link ties those that find as typed to the list, and Show copies
 * the row's values into them. The constructor hooks the row editor's events: a change of row calls
 * Show, and Enter runs Entered, then Show, then moves the focus to what Next returns.
 */
#include "purchasing/documents/RowSearches.h"

#include "components/ProGrid.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/GridRowEditor.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"

#include <QLineEdit>

TRowSearches::TRowSearches(TGridRowEditor *Rows, TDataSet *List) : QObject(Rows), m_rows(Rows), m_list(List)
{
    // the row's values follow the row, as the other editors' do
    m_rows->OnRowChanged = [this, before = m_rows->OnRowChanged] {
        // The handler set before this one is kept in the capture and run first, so several users
        // of the row editor can share the event.
        if (before)
            before();
        Show();
    };
    m_rows->Keys()->OnSearchEnter = [this](QWidget *Search) {
        Guarded([this, Search] {
            auto *edit = qobject_cast<QLineEdit *>(Search);
            if (Entered && !Entered(edit))
                return;
            // the row found shows its own value in the search typed
            if (edit)
                edit->setModified(false);
            Show();
            if (QWidget *next = Next ? Next() : nullptr)
                FocusAndSelect(next);
        });
        return false;
    };
}

QLineEdit *TRowSearches::Add(const QString &Name, const QString &Field, std::function<bool()> ShownWhen,
                             bool FindsAsTyped)
{
    auto *e = new QLineEdit(m_rows->Grid()->viewport());
    e->setObjectName(Name);
    e->setFrame(false);
    m_rows->AddEditor(e, Field, TLineEntry::Search, std::move(ShownWhen));
    m_searches.append({e, Field, FindsAsTyped});
    return e;
}

void TRowSearches::Link()
{
    QList<SearchEdit> edits;
    for (const Search &s : std::as_const(m_searches))
        if (s.FindsAsTyped)
            edits.append({s.Edit, s.Field});
    LinkSearchEdits(edits, m_list);
}

void TRowSearches::Show()
{
    const bool row = m_list->Active() && !m_list->IsEmpty();
    for (const Search &s : std::as_const(m_searches)) {
        // Finding a row as it is typed changes the current row; without this test the row's value
        // would overwrite the text still being typed.
        if (s.Edit->hasFocus() && s.Edit->isModified())
            continue;
        TField *f = row ? m_list->FindField(s.Field) : nullptr;
        s.Edit->setText(f ? f->AsString() : QString());
        s.Edit->setModified(false);
    }
}
