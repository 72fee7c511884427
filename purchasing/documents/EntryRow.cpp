/*
 * Lays a strip of edits over the current row of a document grid and keeps it in step as the row
 * changes. The constructor creates the two product searches, then the owner adds value edits and
 * gaps in column order, next the delete button, and last the comment button, which needs the
 * stretch the delete button brings. At run time the owner calls Follow on each row change to place
 * the strip and swap searches for buttons, and Restart or GoToNewLine to send the focus on.
 * TLineEntry handles the keys and asks RowTop for the strip's height in the grid.
 */
#include "purchasing/documents/EntryRow.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "core/DocumentLineGrids.h"
#include "core/FocusRoutines.h"
#include "core/Rights.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "purchasing/documents/EntryEdits.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TEntryRow::TEntryRow(QWidget *Area, TProGrid *Grid, TDataSet *Products, int ColumnWidth, QObject *Owner)
    : QObject(Owner), m_area(Area), m_grid(Grid), m_columnWidth(ColumnWidth)
{
    Panel = new QWidget(Area);
    Panel->setObjectName(QStringLiteral("pEntry"));
    m_layout = new QHBoxLayout(Panel);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    Ref = new TRecherche(Panel);
    Designation = new TRecherche(Panel);
    for (TRecherche *r : {Ref, Designation}) {
        r->setFixedWidth(ColumnWidth);
        if (Products)
            r->setDataSet(Products);
        // the value edits keep their columns while the searches are hidden on a saved line
        QSizePolicy keep = r->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        r->setSizePolicy(keep);
        m_layout->addWidget(r);
    }
    Ref->setField(QStringLiteral("REF"));
    Designation->setField(QStringLiteral("D"));
    Entry = new TLineEntry(Panel, Owner);
    Entry->AddEdit(Ref, TLineEntry::Search);
    Entry->AddEdit(Designation, TLineEntry::Search);
    // Title height plus the rows above, plus 1: a title of 24, rows of 20 and active record 2 give
    // 24 + 40 + 1 = 65. The qMax keeps the strip on the first row when no record is active.
    Entry->RowTop = [this] {
        const int row = m_grid->DataLink ? qMax(0, m_grid->DataLink->ActiveRecord()) : 0;
        return m_grid->PaintedTitleHeight() + row * m_grid->RowHeight() + 1;
    };
}

QLineEdit *TEntryRow::AddValue(const QString &Name, TLineEntry::Role Role)
{
    QLineEdit *e = NumberEdit(Panel, Name, m_columnWidth);
    m_layout->addWidget(e);
    Entry->AddEdit(e, Role);
    // Counted for the panel width set in Follow; an edit added without this would be cut off at
    // the right.
    ++m_columns;
    return e;
}

// Call it after AddMinus: the insert position is one before the last item, which is right once the
// stretch is there.
void TEntryRow::AddInfos(const QString &Name)
{
    InfosLine = new QToolButton(Panel);
    InfosLine->setObjectName(Name);
    InfosLine->setText(QStringLiteral("..."));
    InfosLine->setToolTip(QStringLiteral("Informations complémentaires"));
    // before the stretch that closes the row
    m_layout->insertWidget(m_layout->count() - 1, InfosLine);
}

QWidget *TEntryRow::AddGap()
{
    auto *g = new QWidget(Panel);
    g->setFixedWidth(m_columnWidth);
    m_layout->addWidget(g);
    ++m_columns;
    return g;
}

void TEntryRow::AddMinus()
{
    Minus = new QToolButton(Panel);
    Minus->setObjectName(QStringLiteral("Minus"));
    Minus->setText(QStringLiteral("-"));
    Minus->setToolTip(QStringLiteral("Supprime cette ligne"));
    m_layout->addWidget(Minus);
    // Takes up the spare width so the edits stay packed to the left, under their columns. Edits
    // and gaps must be added before this point.
    m_layout->addStretch(1);
}

void TEntryRow::AddProductList(TDataSource *Source, const QList<QPair<QString, QString>> &Columns)
{
    ProductList = BoundGrid(m_area, QStringLiteral("dbProd"), Source, Columns, 90);
    ProductList->setReadOnly(true);
    // The list must not take the focus, or the search would stop receiving what is being typed.
    ProductList->setFocusPolicy(Qt::NoFocus);
    ProductList->hide();
    // Placed at each key, because the panel moves with the current row; raised since it overlaps
    // the grid.
    Entry->OnSearchKey = [this](QWidget *) {
        ProductList->setGeometry(0, Panel->y() + Panel->height(), m_grid->width(), 160);
        ProductList->show();
        ProductList->raise();
    };
}

void TEntryRow::AddLineMoves(QWidget *Parent, QHBoxLayout *Bar, const std::function<void(bool Up)> &Move)
{
    for (const bool up : {true, false}) {
        auto *b = new QToolButton(Parent);
        b->setObjectName(up ? QStringLiteral("LineUP") : QStringLiteral("LineDown"));
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // A click leaves the focus in the edit being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, Parent, GuardSlot([Move, up] { Move(up); }));
        Bar->addWidget(b);
    }
}

bool TEntryRow::Follow(bool Placeholder)
{
    // Read before the visibility changes below. isVisibleTo looks no further than the area, so a
    // tab that is itself out of sight does not make the searches seem hidden.
    const bool wasHidden = !Ref->isVisibleTo(m_area);
    Ref->setVisible(Placeholder);
    Designation->setVisible(Placeholder);
    for (QToolButton *b : {Minus, InfosLine})
        if (b)
            b->setVisible(!Placeholder);
    if (ProductList)
        ProductList->hide();
    // Columns of 100 with two value edits give 100 * 4 + 30 = 430; the extra 30 leaves room past
    // the last column. The height in the grid is kept here and left to FollowRow.
    Panel->setGeometry(m_grid->x() + m_grid->IndicatorWidth() + 1, Panel->y(), m_columnWidth * m_columns + 30,
                       m_grid->RowHeight() + 2);
    Entry->FollowRow();
    return Placeholder && wasHidden;
}

QWidget *TEntryRow::StartSearch() const
{
    return OptTypeGest[5] ? static_cast<QWidget *>(Designation) : static_cast<QWidget *>(Ref);
}

void TEntryRow::ClearSearches()
{
    if (ProductList)
        ProductList->hide();
    Ref->ForceClear();
    Designation->ForceClear();
}

void TEntryRow::Restart(const QList<QLineEdit *> &Zeroed, QWidget *Resume, bool Placeholder)
{
    ClearSearches();
    for (QLineEdit *e : Zeroed)
        e->setText(ShownNumber(0));
    FocusAndSelect(Placeholder ? StartSearch() : Resume);
}

void TEntryRow::GoToNewLine(TDataSet *Lines)
{
    // Comes before the focus: the searches are hidden on a saved line, and the owner's Follow has
    // to show them first.
    if (Lines->Active())
        Lines->Last();
    FocusAndSelect(StartSearch());
}
