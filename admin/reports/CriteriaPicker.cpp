/*
 * Lets the operator pick one row of a data set through two search edits and a floating list, all
 * three bound to that data set. Enter arrives through eventFilter() and a click through OnCloseUp;
 * both end in take(), which records the current row's CODE in m_chosen and calls the callback.
 * m_chosen is the choice in force while currentCode() is the row the data set stands on. The two
 * may differ during a search, and focusMoved() uses that difference to restore the edits.
 */
#include "admin/reports/CriteriaPicker.h"

#include "components/Recherche.h"
#include "components/qoLookupWindow.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

TCriteriaPicker::TCriteriaPicker(QWidget *Anchor, const QString &Name, const QString &ListTitle,
                                 std::function<void(int Code, bool ByKey)> OnChosen)
    : QObject(Anchor), m_anchor(Anchor), m_source(new TDataSource(this)), m_onChosen(std::move(OnChosen))
{
    Ref = new TRecherche(Anchor);
    Ref->setObjectName(QStringLiteral("xRef") + Name);
    Ref->setField(QStringLiteral("REF"));
    Ref->setPlaceholderText(QStringLiteral("Réf."));
    Designation = new TRecherche(Anchor);
    Designation->setObjectName(QStringLiteral("xD") + Name);
    Designation->setField(QStringLiteral("D"));
    Designation->setPlaceholderText(QStringLiteral("Désignation"));
    Ref->setNextControl(Designation);
    Designation->setPreviousControl(Ref);

    List = new TqoLookupWindow(Anchor);
    List->setObjectName(QStringLiteral("G") + Name);
    List->setWindowTitle(ListTitle);
    List->setToolTip(ListTitle);
    List->setDataSource(m_source);
    for (const auto &[field, caption, width] :
         {std::tuple{"REF", "Réf.", 110}, std::tuple{"D", "Désignation", 300}}) {
        TFieldColumn *c = List->Columns().Add();
        c->setFieldName(QString::fromLatin1(field));
        c->Title()->setCaption(QString::fromUtf8(caption));
        c->setWidth(width);
    }
    List->resize(440, 220);
    // A close without Accept leaves the choice as it was.
    List->OnCloseUp = [this](QObject *, bool Accept) {
        if (Accept)
            take(false);
    };
    for (QWidget *w : {static_cast<QWidget *>(Ref), static_cast<QWidget *>(Designation)})
        w->installEventFilter(this);
    // The signal covers the whole application, so Old is tested to keep only the moves that start
    // from one of the two edits.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *Old, QWidget *Now) {
        if (Old == Ref || Old == Designation)
            focusMoved(Now);
    });
}

TCriteriaPicker::~TCriteriaPicker()
{
    // The list is a window of its own: it goes with the picker.
    delete List;
}

void TCriteriaPicker::setDataSet(TDataSet *Data)
{
    m_source->setDataSet(Data);
    Ref->setDataSet(Data);
    Designation->setDataSet(Data);
}

TDataSet *TCriteriaPicker::DataSet() const
{
    return m_source->DataSet();
}

// Zero stands for no row: data set absent, closed or empty, or no CODE field. A row whose code is
// 0 therefore cannot be chosen.
int TCriteriaPicker::currentCode() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    TField *f = ds->FindField(QStringLiteral("CODE"));
    return f ? f->AsInteger() : 0;
}

void TCriteriaPicker::Clear()
{
    Ref->ForceClear();
    Designation->ForceClear();
    List->hide();
}

void TCriteriaPicker::ShowChosen(int Code)
{
    m_chosen = Code;
    TDataSet *ds = DataSet();
    // Locate() is called only when the cursor is elsewhere. If the code is not found the edits are
    // emptied, yet m_chosen keeps it.
    if (Code != 0 && ds && ds->Active() &&
        (currentCode() == Code || ds->Locate(QStringLiteral("CODE"), Code))) {
        Ref->SetToCurrent();
        Designation->SetToCurrent();
        return;
    }
    Ref->ForceClear();
    Designation->ForceClear();
}

void TCriteriaPicker::take(bool ByKey)
{
    const int code = currentCode();
    // With no row to take, Enter keeps the former choice and the callback is not called.
    if (code == 0)
        return;
    // Recorded before the callback, which can then read the new code from Chosen().
    m_chosen = code;
    TDataSet *ds = DataSet();
    Ref->setText(ds->FieldByName(QStringLiteral("REF"))->AsString());
    Designation->setText(ds->FieldByName(QStringLiteral("D"))->AsString());
    List->hide();
    if (m_onChosen)
        m_onChosen(code, ByKey);
}

void TCriteriaPicker::showList()
{
    if (List->isVisible() || !m_anchor)
        return;
    // Under the panel, a little to the left of the edits.
    const QPoint origin = m_anchor->mapToGlobal(QPoint(Ref->x() - 15, m_anchor->height()));
    // With Ref at x = 40 in a panel 30 high, the list opens at (25, 30) of the panel, turned into
    // screen coordinates.
    List->Show(origin);
}

bool TCriteriaPicker::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress || (Watched != Ref && Watched != Designation))
        return QObject::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent *>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        take(true);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Clear() leaves m_chosen alone, so it is reset here, before the callback. Returning true
        // keeps Escape from going further.
        Clear();
        m_chosen = 0;
        if (m_onChosen)
            m_onChosen(0, true);
        return true;
    }
    // Tab and Backtab leave the edit, so they must not open the list. Other keys open it and still
    // reach the edit, since false is returned.
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        showList();
    return false;
}

void TCriteriaPicker::focusMoved(QWidget *Now)
{
    // No widget at all: the window lost the focus for a moment (the list coming up on some
    // desktops), not the operator leaving the criterion.
    if (!Now || Now == Ref || Now == Designation || Now == List || List->isAncestorOf(Now))
        return;
    List->hide();
    // What was typed but not taken gives way to the choice in force.
    if (currentCode() != m_chosen)
        ShowChosen(m_chosen);
}
