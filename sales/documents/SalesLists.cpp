/*
 * Builds the small pickers docked beside a sales document: a dataset, a grid over it, a row of
 * search controls, and an edit laid over one column for typing quantities. The current row of the
 * lines dataset is the state they share: the edit keeps no row of its own, so a store writes to
 * whichever line is current at that moment. Text therefore has to be stored before the dataset
 * moves, and Follow called after it, so that the edit shows the line it will write to.
 */
#include "sales/documents/SalesLists.h"
#include "documents/lineentry/EntryEdits.h"

#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/PrintedMark.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesPricing.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace SalesLists
{

TSimpleDataSet *Simple(QObject *Owner, const char *Name, const QString &Sql)
{
    auto *d = new TSimpleDataSet(Owner);
    d->setObjectName(QString::fromLatin1(Name));
    d->setConnectionName(TDM::SQLConName);
    // Without Sql the command text stays unset, and the dataset comes back unopened in either
    // case: the caller completes and opens it.
    if (!Sql.isEmpty())
        d->setCommandText(Sql);
    return d;
}

TProGrid *Grid(QWidget *Parent, const char *Name, TDataSet *Data,
               std::initializer_list<std::tuple<const char *, const char *, int>> Columns)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(QString::fromLatin1(Name));
    // The source belongs to the grid, while Data stays the caller's.
    auto *source = new TDataSource(g);
    source->setDataSet(Data);
    g->setDataSource(source);
    for (const auto &[field, title, width] : Columns) {
        TFieldColumn *c = g->AddColumn();
        c->setFieldName(QString::fromUtf8(field));
        c->Title()->setCaption(QString::fromUtf8(title));
        c->setWidth(width);
    }
    return g;
}

QDate CompanyStart()
{
    // The field is looked up with FindField before it is read, and an invalid date counts as none:
    // each of these cases falls through to the fiscal year's start.
    if (DM && DM->Entreprise && DM->Entreprise->Active() &&
        DM->Entreprise->FindField(QStringLiteral("DEBUT"))) {
        const QDate d = DM->Entreprise->FieldByName(QStringLiteral("DEBUT"))->AsDateTime().date();
        if (d.isValid())
            return d;
    }
    return FiscalYearStart();
}

TPickerTop PickerTop(QWidget *Parent, QBoxLayout *Into, const char *NumberCaption, const char *DebutName,
                     const char *FinName)
{
    // The period's edits are named by the caller, but the number and the box bear the same object
    // names in every picker, so a search by name must start from the picker's own parent. The
    // dates are left for the caller to set.
    TPickerTop t;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(NumberCaption), Parent));
    t.Number = new QLineEdit(Parent);
    t.Number->setObjectName(QStringLiteral("eNUMERO"));
    t.Number->setMaximumWidth(90);
    row->addWidget(t.Number);
    row->addWidget(new QLabel(QStringLiteral("Date :"), Parent));
    t.Debut = new QDateEdit(Parent);
    t.Debut->setObjectName(QString::fromLatin1(DebutName));
    t.Fin = new QDateEdit(Parent);
    t.Fin->setObjectName(QString::fromLatin1(FinName));
    for (QDateEdit *d : {t.Debut, t.Fin}) {
        d->setCalendarPopup(true);
        row->addWidget(d);
    }
    t.UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), Parent);
    t.UseMult->setObjectName(QStringLiteral("UseMult"));
    t.UseMult->setChecked(true);
    row->addWidget(t.UseMult);
    row->addStretch();
    Into->addLayout(row);
    return t;
}

void LocateByNumber(QLineEdit *Number, TDataSet *Documents)
{
    // textEdited fires for the operator's typing only, so a setText from code moves nothing. Each
    // keystroke searches: typing 125 tries 1, then 12, then 125. Text that is no whole number,
    // such as "12a", leaves the current row alone.
    QObject::connect(Number, &QLineEdit::textEdited, Number, GuardSlot([Documents](const QString &t) {
                         bool ok = false;
                         const int n = t.trimmed().toInt(&ok);
                         if (ok && Documents->Active())
                             Documents->Locate(QStringLiteral("NUMERO"), n);
                     }));
}

void ShowRemainder(TProGrid *Grid, bool Packs)
{
    // The column is found by the field it shows now, the opposite of the one wanted. A second call
    // with the same Packs finds none and changes nothing.
    const int i = Grid->ColumnIndex(Packs ? QStringLiteral("eQX") : QStringLiteral("Qt"));
    if (i >= 0)
        Grid->Columns().GetItem(i)->setFieldName(Packs ? QStringLiteral("Qt") : QStringLiteral("eQX"));
}

TTypedQuantity::TTypedQuantity(TProGrid *Grid, TDataSet *Lines, const QString &Field, const char *Name)
    : QObject(Grid), m_lines(Lines), m_field(Field), m_overlay(new TLineEntryOverlay(Grid))
{
    Edit = new QLineEdit;
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->setAlignment(Qt::AlignRight);
    Edit->hide();
    // One filter serves both widgets: the edit for its keys, the grid for the focus it passes on.
    Edit->installEventFilter(this);
    Grid->installEventFilter(this);
    m_overlay->AddEditor(Edit, Field);
    connect(Edit, &QLineEdit::editingFinished, this, GuardSlot([this] {
                // The refusal of what Enter stored takes the focus: that is no leaving of the edit,
                // and the refusal is not said twice. Leaving an edit the operator did not change
                // keeps the line's value: what it shows may be less than what the line holds.
                if (!QApplication::activeModalWidget() && Edit->isModified())
                    Store();
            }));
}

void TTypedQuantity::Follow()
{
    const bool any = m_lines->Active() && !m_lines->IsEmpty();
    Edit->setVisible(any);
    // setText also clears the edit's modified flag, so a value merely shown is not stored when the
    // edit is left.
    Edit->setText(any ? CellText() : QString());
    m_overlay->Place();
    // A line chosen in the grid is typed at once: the editor takes the grid's focus.
    if (auto *grid = qobject_cast<QWidget *>(parent()); any && grid && grid->hasFocus())
        Edit->setFocus();
}

QString TTypedQuantity::CellText() const
{
    // Twelve significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    return QString::number(m_lines->FieldByName(m_field)->AsFloat(), 'g', 12);
}

void TTypedQuantity::Store()
{
    if (m_lines->Active() && !m_lines->IsEmpty()) {
        StoreText(Edit->text());
        // Reached only when StoreText did not throw: a refused text stays marked as modified and
        // is checked again on leaving.
        Edit->setModified(false);
    }
}

void TTypedQuantity::StoreText(const QString &Text)
{
    bool ok = false;
    const double q = TypedNumber(Text, ok);
    // Zero is accepted, a negative number is not. The check comes before Edit(), so a refused text
    // never puts the dataset into edit state.
    if (!ok || q < 0)
        throw Exception(QStringLiteral("« %1 » n'est pas une quantité correcte.").arg(Text));
    m_lines->Edit();
    m_lines->FieldByName(m_field)->setAsFloat(q);
    m_lines->Post();
}

bool TTypedQuantity::eventFilter(QObject *Watched, QEvent *Event)
{
    // The grid hands its focus to the quantity of the current line (a click on its row).
    if (Watched == parent() && Event->type() == QEvent::FocusIn && Edit->isVisible())
        QMetaObject::invokeMethod(
            Edit,
            [this] {
                // Queued, so that the grid finishes handling its own focus event before the edit
                // is placed and takes the focus from it.
                m_overlay->Place();
                Edit->setFocus();
            },
            Qt::QueuedConnection);
    // Typing a quantity replaces the one shown.
    if (Watched == Edit && Event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(Edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (Watched == Edit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        // Right at the end of the text goes on to the next field of the line.
        if (key == Qt::Key_Right && m_next && m_next->isVisible() &&
            Edit->cursorPosition() == Edit->text().size() && !Edit->hasSelectedText()) {
            // A refused quantity keeps the focus here; the key is consumed either way.
            if (Guarded([this] {
                    if (Edit->isModified())
                        Store();
                }))
                m_next->setFocus();
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The line changes only once its quantity is stored; after a refusal the same line
            // stays current, ready for correction.
            if (Guarded([this] { Store(); })) {
                if (key == Qt::Key_Up)
                    m_lines->Prior();
                else
                    m_lines->Next();
            }
            // Taken back even after a refusal, whose message had the focus; with the text
            // selected, the next digits replace it.
            Edit->setFocus();
            Edit->selectAll();
            // Consuming Enter keeps QLineEdit from emitting editingFinished, which could store the
            // text again, by then against the next line.
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

void ShowPrintedMark(TProGrid *Grid, const TDataSet *Data)
{
    ::ShowPrintedMark(Grid, Data);
}

} // namespace SalesLists
