#include "documents/lineentry/GridSearches.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"

#include <QKeyEvent>
#include <QTimer>

TGridSearches::TGridSearches(TProGrid *Grid, TDataSet *List)
    : QObject(Grid), m_grid(Grid), m_list(List), m_overlay(new TLineEntryOverlay(Grid))
{
    // The grid paints again at every move of its list, of its current column and of the
    // list's state: the search that fits follows from there.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
}

TRecherche *TGridSearches::Add(const QString &Name, const QString &Field)
{
    auto *r = new TRecherche(m_grid->viewport());
    r->setObjectName(Name);
    QString index = m_list->IndexName();
    for (const TIndexDef &d : m_list->IndexDefs())
        if (d.Name.compare(Field, Qt::CaseInsensitive) == 0)
            index = d.Name;
    r->setIndexName(index);
    r->setDataSet(m_list);
    r->setField(Field);
    r->hide();
    r->installEventFilter(this);
    m_overlay->AddEditor(r, Field);
    m_searches.append({r, Field});
    return r;
}

TRecherche *TGridSearches::current() const
{
    const int column = m_grid->SelectedIndex();
    if (column < 0 || column >= m_grid->Columns().Count() || !m_list->Active() || m_list->IsEmpty() ||
        m_list->State() == dsInsert)
        return nullptr;
    const QString field = m_grid->Columns()[column]->FieldName();
    for (const Search &s : m_searches)
        if (s.Field.compare(field, Qt::CaseInsensitive) == 0)
            return s.Edit;
    return nullptr;
}

void TGridSearches::Sync()
{
    if (m_syncing)
        return;
    m_syncing = true;
    TRecherche *shown = current();
    bool focused = false;
    for (const Search &s : std::as_const(m_searches)) {
        if (s.Edit == shown || !s.Edit->isVisible())
            continue;
        // The keys stay in the list: a focused edit hidden would hand them to the next control.
        if (s.Edit->hasFocus()) {
            focused = true;
            m_grid->setFocus(Qt::OtherFocusReason);
        }
        s.Edit->ForceClear();
        s.Edit->hide();
    }
    if (shown && !shown->isVisible()) {
        shown->show();
        m_overlay->Place();
    }
    m_syncing = false;
    // The keys follow from the grid to the search shown, once the paint that moved them is
    // over; the search starts over the current row's text, selected, as a new search.
    if (shown && (m_grid->hasFocus() || focused) && !shown->hasFocus())
        QTimer::singleShot(0, shown, [shown, this] {
            if (shown->isVisible() && m_grid->hasFocus()) {
                shown->setFocus(Qt::OtherFocusReason);
                shown->selectAll();
            }
        });
}

void TGridSearches::moveColumn(int By)
{
    const int to = m_grid->SelectedIndex() + By;
    if (to < 0 || to >= m_grid->Columns().Count())
        return;
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->setSelectedIndex(to);
}

bool TGridSearches::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == m_grid->viewport() && Event->type() == QEvent::Paint) ||
        (Watched == m_grid && Event->type() == QEvent::FocusIn))
        Guarded([this] { Sync(); });
    if (Event->type() == QEvent::KeyPress)
        for (const Search &s : std::as_const(m_searches)) {
            if (Watched != s.Edit)
                continue;
            const auto *k = static_cast<QKeyEvent *>(Event);
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
                break;
            if ((k->key() == Qt::Key_Left && s.Edit->BofLine()) ||
                (k->key() == Qt::Key_Right && s.Edit->EofLine())) {
                Guarded([this, k] { moveColumn(k->key() == Qt::Key_Left ? -1 : 1); });
                return true;
            }
            break;
        }
    return QObject::eventFilter(Watched, Event);
}
