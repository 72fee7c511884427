/*
 * Shows code lists as trees that are edited through a dataset, and sends rates, discounts and
 * minimum stocks to the products a user selects. The rows of X are the truth and the tree is a
 * picture of them: FillTree rebuilds it after a change, and picking an item moves X to that row.
 * The move of X reaches the edits through dsX, which fills the label and calls RowShown for what a
 * derived window adds. Typing goes the other way, putting the row in edit state before the field
 * is written. Constructors just build and wire; rows are opened in FormShow, on the first showing,
 * and changes of parent pass through MoveUnder, which refuses loops.
 */
#include "stock/tools/FamillesProduits.h"
#include "stock/tools/TreeCodeListData.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/DataFrame.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{
int intOf(TDataSet *d, const QString &f)
{
    return d->FieldByName(f)->AsInteger();
}

// Reads a number typed the French way: "1 250,5" becomes "1250.5" and gives 1250.5. Text with both
// separators, such as "1.250,5", turns into "1.250.5" and fails, as does empty text; Ok then says
// false and the caller must test it, since the returned 0 looks like a real value.
double numberOf(const QString &Text, bool *Ok)
{
    QString t = Text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    return t.toDouble(Ok);
}

void fillCombo(QComboBox *c, const QList<TTreeCodeListData::Choice> &Choices, const QString &AllText)
{
    c->clear();
    // The test is for null, not empty: passing QString() leaves the first entry out, while a text
    // adds it with code 0, which the selection dialog takes as no restriction.
    if (!AllText.isNull())
        c->addItem(AllText, 0);
    for (const TTreeCodeListData::Choice &choice : Choices)
        c->addItem(choice.Label, choice.Code);
}
} // namespace

// ---- The tree ------------------------------------------------------------------------------

TTreeCodeListF::TTreeCodeListF(const QString &Caption, const QString &NavigatorCaption,
                               TTreeCodeListData *Frame, const QString &ParentField, const QString &TextField,
                               QWidget *parent)
    : QWidget(parent), m_parentField(ParentField), m_textField(TextField)
{
    setWindowTitle(Caption);
    Data = Frame;
    Data->setParent(this);
    Q = Frame->Q;
    X = Frame->X;
    dsX = Frame->dsX;

    auto *lay = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_left = left;
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setDragDropMode(QAbstractItemView::InternalMove);
    // Qt delivers drops to the viewport of an item view, not to the view itself, so the filter has
    // to sit there.
    Tree->viewport()->installEventFilter(this);
    left->addWidget(Tree, 1);
    LevelUpButton = new QPushButton(QStringLiteral("Niveau supérieur"), this);
    LevelUpButton->setObjectName(QStringLiteral("LevelUpButton"));
    left->addWidget(LevelUpButton);
    lay->addLayout(left, 2);
    Band = new QWidget(this);
    Band->setObjectName(QStringLiteral("Band"));
    auto *form = new QFormLayout(Band);
    LabelEdit = new QLineEdit(Band);
    LabelEdit->setObjectName(QStringLiteral("LabelEdit"));
    form->addRow(QStringLiteral("Libellé :"), LabelEdit);
    lay->addWidget(Band, 3);

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(NavigatorCaption);
    Navigator->setDataSource(dsX);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel});
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) { onNavigate(Index, Continue); };

    connect(LevelUpButton, &QPushButton::clicked, this, GuardSlot([this] { LevelUp(); }));
    connect(Tree, &QTreeWidget::currentItemChanged, this,
            GuardSlot([this](QTreeWidgetItem *i, QTreeWidgetItem *) {
                // The item is null when the tree loses its current one, for instance when it is
                // cleared.
                if (m_syncing || !i)
                    return;
                const int code = i->data(0, Qt::UserRole).toInt();
                // X is moved in browse state alone, so picking another item does not carry a
                // half-typed row away.
                if (X->State() == dsBrowse)
                    X->Locate(QStringLiteral("CODE"), code);
            }));
    // textEdited fires for the user's typing and not for setText, so filling the edit from a row
    // does not start an edit. On an empty list X stays in browse state and the text is not
    // written.
    connect(LabelEdit, &QLineEdit::textEdited, this, GuardSlot([this](const QString &Text) {
                if (X->State() == dsBrowse && !X->IsEmpty())
                    X->Edit();
                if (X->State() != dsBrowse)
                    X->FieldByName(m_textField)->setAsString(Text);
            }));
    // A change of one field comes with F set and is ignored; otherwise each letter typed, which
    // writes the field, would reset the text under the cursor. A null F stands for a change of row
    // or state, and then the edits are filled again.
    dsX->OnDataChange = [this](TDataSource *, TField *F) {
        if (F)
            return;
        m_syncing = true;
        LabelEdit->setText(X->Active() && !X->IsEmpty() ? X->FieldByName(m_textField)->AsString()
                                                        : QString());
        m_syncing = false;
        RowShown();
    };
    // A posted or deleted row shows in the tree at once.
    X->AfterPost = [this](TDataSet *) { QTimer::singleShot(0, this, [this] { FillTree(CurrentCode()); }); };
}

void TTreeCodeListF::AddSearch()
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("   Rechercher :"), this));
    Rechercher = new QLineEdit(this);
    Rechercher->setObjectName(QStringLiteral("Rechercher"));
    row->addWidget(Rechercher, 1);
    m_left->insertLayout(0, row);
    connect(Rechercher, &QLineEdit::textEdited, this,
            GuardSlot([this](const QString &Typed) { findInTree(Typed); }));
}

// The iterator goes through the tree from top to bottom, parents before their children, so the
// first match in displayed order wins: "fr" finds "Fruits" but not "Légumes frais". Making the
// item current also moves X through the tree's own signal. Without a match the current row stays.
void TTreeCodeListF::findInTree(const QString &Typed)
{
    if (Typed.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->text(0).startsWith(Typed, Qt::CaseInsensitive)) {
            Tree->setCurrentItem(*it);
            Tree->scrollToItem(*it);
            return;
        }
}

TTreeCodeListF::~TTreeCodeListF()
{
    // The handler uses this window's members, and Data, a child of the window, is destroyed after
    // them. Clearing the handler first keeps a late notification from reaching members that are
    // gone.
    dsX->OnDataChange = nullptr;
}

void TTreeCodeListF::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (m_shown)
        return;
    // Set before FormShow runs, so opening happens once even if it fails or the window is hidden
    // and shown again. FormShow is virtual and is called from here because a base constructor
    // would not reach the derived version.
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TTreeCodeListF::FormShow()
{
    Data->WirePostingHandlers();
    TDM::ApplyFormLook(this);
    if (!X->Active())
        X->Open();
    // The window opens on the last row. For an empty list -1 is passed, which normally matches no
    // item, so nothing is selected.
    X->Last();
    FillTree(X->IsEmpty() ? -1 : intOf(X, QStringLiteral("CODE")));
    Navigator->Loaded();
}

void TTreeCodeListF::RefreshData()
{
    // Besides a row being typed, changes still pending in X hold the refresh back, since reading
    // the rows again could lose them.
    if (!m_shown || !X->Active() || X->State() == dsEdit || X->State() == dsInsert || X->ChangeCount() > 0)
        return;
    // Read before the refresh, which may leave X on another row.
    const int code = CurrentCode();
    X->Refresh();
    FillTree(code);
}

// Hook for the navigator's buttons. An override sets Continue to false to stop the button's own
// action; here it is left as received.
void TTreeCodeListF::onNavigate(int Index, bool &Continue)
{
    Q_UNUSED(Index);
    Q_UNUSED(Continue);
}

// Gives -1 when X is closed, empty or inserting, because a new row has no stored key yet. 0 is a
// possible code and not a sign of failure, so callers test for less than 0.
int TTreeCodeListF::CurrentCode() const
{
    return X->Active() && !X->IsEmpty() && X->State() != dsInsert ? intOf(X, QStringLiteral("CODE")) : -1;
}

// Works in two passes because a row can come before its parent. With rows 3 (parent 7) and 7
// (parent 0), the first pass creates both items, the second hangs 3 under 7 and, if no row has
// code 0, puts 7 at the top. Siblings keep the order of X. Items from before the call are deleted,
// so callers keep codes, not item pointers.
void TTreeCodeListF::FillTree(int Code)
{
    m_syncing = true;
    Tree->clear();
    QHash<int, QTreeWidgetItem *> items;
    QList<QPair<int, int>> links; // code, parent
    // The walk moves X through its rows; the bookmark brings it back to the row the user was on.
    TBookmark keep = X->GetBookmark();
    for (X->First(); !X->Eof(); X->Next()) {
        const int code = intOf(X, QStringLiteral("CODE"));
        auto *item = new QTreeWidgetItem(QStringList{X->FieldByName(m_textField)->AsString()});
        item->setData(0, Qt::UserRole, code);
        items.insert(code, item);
        const TField *p = X->FieldByName(m_parentField);
        links.append({code, p->IsNull() ? -1 : p->AsInteger()});
    }
    X->GotoBookmark(keep);
    for (const auto &[code, parent] : links) {
        // A row naming itself as parent gets no parent item and goes to the top. Longer loops are
        // caught by IsWithin just below: if 3 is under 7 and 7 under 3, both checks are true and
        // both rows go to the top.
        QTreeWidgetItem *p = parent != code ? items.value(parent) : nullptr;
        // A row whose parent is missing (or that a damaged folder put under its own branch)
        // shows at the top rather than vanish.
        if (p && !IsWithin(parent, code))
            p->addChild(items.value(code));
        else
            Tree->addTopLevelItem(items.value(code));
    }
    Tree->expandAll();
    // A code that no longer exists, such as that of a deleted row, gives null here and leaves the
    // tree without a selection.
    if (QTreeWidgetItem *i = items.value(Code))
        Tree->setCurrentItem(i);
    m_syncing = false;
}

// Reads the code and parent of the rows into a map, then climbs from Candidate towards the top
// looking for Code. With 7 under 3 and 3 under 0, IsWithin(7, 3) goes from 7 to 3 and is true;
// IsWithin(3, 7) goes from 3 to 0, finds no row 0 and is false. Though const, it moves X during
// the walk and returns it by bookmark.
bool TTreeCodeListF::IsWithin(int Candidate, int Code) const
{
    QHash<int, int> parents;
    TBookmark keep = X->GetBookmark();
    for (X->First(); !X->Eof(); X->Next()) {
        const TField *p = X->FieldByName(m_parentField);
        parents.insert(intOf(X, QStringLiteral("CODE")), p->IsNull() ? -1 : p->AsInteger());
    }
    X->GotoBookmark(keep);
    int c = Candidate;
    // A chain without repeats cannot be longer than the number of rows, plus one check for a last
    // parent that is not a row. Going beyond that means the stored parents form a loop, and the
    // climb stops with false instead of running forever.
    for (int steps = 0; steps <= parents.size(); ++steps) {
        if (c == Code)
            return true;
        const auto it = parents.constFind(c);
        if (it == parents.constEnd())
            return false;
        c = *it;
    }
    return false;
}

void TTreeCodeListF::MoveUnder(int Code, int Parent)
{
    // Checked before X is moved or edited, so a refusal leaves the data as it was. The tree is not
    // rebuilt on this path; treeDropped does that for a drag.
    if (Parent == Code || IsWithin(Parent, Code))
        throw Exception(QStringLiteral("Impossible de placer cet élément sous lui-même ou sous un de ses "
                                       "sous-éléments."));
    // A code that is not among the rows is passed over without a message.
    if (!X->Locate(QStringLiteral("CODE"), Code))
        return;
    X->Edit();
    X->FieldByName(m_parentField)->setAsInteger(Parent);
    try {
        X->Post();
    } catch (...) {
        // A refused Post can leave the row in edit state. It is cancelled before FillTree, whose
        // walk needs to leave that row, and so the tree shows the old parent again. The exception
        // then goes on to the caller.
        if (X->State() != dsBrowse)
            X->Cancel();
        FillTree(Code);
        throw;
    }
    FillTree(Code);
}

// Finds the grandparent and leaves the move to MoveUnder. With 12 under 5 and 5 under 2, parent is
// 5, grand is 2 and 12 ends beside 5 under 2. A null parent counts as 0, the top.
bool TTreeCodeListF::LevelUp()
{
    const int code = CurrentCode();
    if (code < 0 && X->IsEmpty())
        return false;
    const TField *p = X->FieldByName(m_parentField);
    const int parent = p->IsNull() ? 0 : p->AsInteger();
    if (parent == 0)
        return false;
    int grand = 0;
    TBookmark keep = X->GetBookmark();
    // Looking up the parent moves X away from the current row, hence the bookmark. If the parent
    // row is missing, grand stays 0 and the row goes to the top.
    if (X->Locate(QStringLiteral("CODE"), parent))
        grand = X->FieldByName(m_parentField)->IsNull() ? 0 : X->FieldByName(m_parentField)->AsInteger();
    X->GotoBookmark(keep);
    MoveUnder(code, grand);
    return true;
}

// The tree has already moved the item, so its new parent is read from the tree and stored. A
// top-level item gives 0. The place among siblings is not stored: after FillTree they are back in
// the order of X.
void TTreeCodeListF::treeDropped(QTreeWidgetItem *Item)
{
    if (!Item)
        return;
    // Both codes are read before MoveUnder, because FillTree clears the tree and deletes Item with
    // it.
    const int code = Item->data(0, Qt::UserRole).toInt();
    QTreeWidgetItem *p = Item->parent();
    const int parent = p ? p->data(0, Qt::UserRole).toInt() : 0;
    try {
        MoveUnder(code, parent);
    } catch (...) {
        // When MoveUnder refuses a loop it throws before any rebuild, so the dragged item would
        // stay where it was dropped. Rebuilding from X puts it back.
        FillTree(code);
        throw;
    }
}

bool TTreeCodeListF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Tree->viewport() && Event->type() == QEvent::Drop) {
        QTreeWidgetItem *dragged = Tree->currentItem();
        // The filter runs before the tree handles the drop. The code is kept rather than the item,
        // since it still identifies the row once the tree has been changed.
        const int code = dragged ? dragged->data(0, Qt::UserRole).toInt() : -1;
        // After the tree moved the item: its new parent is stored, or the move refused.
        QTimer::singleShot(0, this, [this, code] {
            // treeDropped can throw, and Qt does not support exceptions leaving a timer callback.
            Guarded([this, code] {
                const QList<QTreeWidgetItem *> found =
                    Tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
                for (QTreeWidgetItem *i : found)
                    if (i->data(0, Qt::UserRole).toInt() == code) {
                        treeDropped(i);
                        // Stops at the first match because treeDropped rebuilds the tree, after
                        // which the other pointers in found are no longer valid.
                        return;
                    }
            });
        });
    }
    // The event is passed on, so the tree still carries out the drop itself.
    return QWidget::eventFilter(Watched, Event);
}

// ---- Product families -----------------------------------------------------------------------

TFamillesProduitsF::TFamillesProduitsF(QWidget *parent)
    : TTreeCodeListF(QStringLiteral("Familles de produits"), QStringLiteral("Familles de produits"),
                     new TFamillesProduitsData, QStringLiteral("MASTER"), QStringLiteral("LIBELLE"), parent)
{
    setObjectName(QStringLiteral("FamillesProduitsF"));
    X->AddIndex(QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"), ixCaseInsensitive);
    // A new family starts at the top with the key drawn in FormShow. CurrentCode still gives -1
    // until the insertion ends.
    X->OnNewRecord = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(m_defaultKey);
        D->FieldByName(QStringLiteral("MASTER"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("AUTOPRICE"))->setAsInteger(0);
    };
    AddSearch();
    // The cast relies on the base constructor having given Band a QFormLayout.
    auto *form = static_cast<QFormLayout *>(Band->layout());
    buildAccountRows(form);
    form->addRow(buildRatesPanel());
}

void TFamillesProduitsF::buildAccountRows(QFormLayout *form)
{
    ePCN = new QLineEdit(Band);
    ePCN->setObjectName(QStringLiteral("ePCN"));
    form->addRow(QStringLiteral("N° Compte comptable :"), ePCN);
    cbAutoPrice =
        new QCheckBox(QStringLiteral("Attribuer automatiquement les taux et natures de marges associés à "
                                     "cette famille pour tout produit affecté à cette famille"),
                      Band);
    cbAutoPrice->setObjectName(QStringLiteral("cbAutoPrice"));
    form->addRow(cbAutoPrice);
    connect(ePCN, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                if (X->State() == dsBrowse && !X->IsEmpty())
                    X->Edit();
                X->FieldByName(QStringLiteral("PCN"))->setAsString(t);
            }));
    // clicked comes from the user and not from setChecked, so RowShown can set the box without
    // putting the row in edit state.
    connect(cbAutoPrice, &QCheckBox::clicked, this, GuardSlot([this](bool on) {
                if (X->State() == dsBrowse && !X->IsEmpty())
                    X->Edit();
                X->FieldByName(QStringLiteral("AUTOPRICE"))->setAsInteger(on ? 1 : 0);
            }));
}

QWidget *TFamillesProduitsF::buildRatesPanel()
{
    RatesPanel = new QWidget(Band);
    RatesPanel->setObjectName(QStringLiteral("RatesPanel"));
    auto *rv = new QVBoxLayout(RatesPanel);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(new QLabel(
        QStringLiteral("Liste des taux et natures de marges applicables à cette famille"), RatesPanel));
    // The order matters: the grid binds to dsTaux, which is set here, and the editors are created
    // on the viewport of the grid.
    createRates();
    rv->addWidget(buildRatesGrid(), 1);
    buildRateEditors();
    rv->addLayout(buildRateTools());
    return RatesPanel;
}

// The cast holds because the constructor hands the base a TFamillesProduitsData as its frame.
TFamillesProduitsData *TFamillesProduitsF::families() const
{
    return static_cast<TFamillesProduitsData *>(Data);
}

void TFamillesProduitsF::createRates()
{
    QTaux = families()->QTaux;
    Taux = families()->Taux;
    dsTaux = families()->dsTaux;
}

TProGrid *TFamillesProduitsF::buildRatesGrid()
{
    RatesGrid = new TProGrid(RatesPanel);
    RatesGrid->setObjectName(QStringLiteral("RatesGrid"));
    RatesGrid->setDataSource(dsTaux);
    // Cells are not edited by the grid itself; rates are changed through the editors laid over it,
    // so each write goes through ConfirmRate.
    RatesGrid->setReadOnly(true);
    for (const auto &[f, title, w] :
         {std::tuple{"eTarif", "Tarif", 160}, std::tuple{"eNATURE", "Nature de la marge", 200},
          std::tuple{"TAUX", "Taux de marge", 100}}) {
        TFieldColumn *c = RatesGrid->AddColumn();
        c->setFieldName(QString::fromLatin1(f));
        c->Title()->setCaption(QString::fromUtf8(title));
        c->setWidth(w);
    }
    return RatesGrid;
}

void TFamillesProduitsF::buildRateEditors()
{
    // A rate is typed in place over the current row: the tariff and the base over their cells,
    // the rate over its own; Enter in the rate (or Up/Down) writes it for the tariff shown.
    QWidget *vp = RatesGrid->viewport();
    eTarif = new QComboBox(vp);
    eTarif->setObjectName(QStringLiteral("eTarif"));
    eNature = new QComboBox(vp);
    eNature->setObjectName(QStringLiteral("eNature"));
    // Offers the bases 2 to 5. The value 6 of the selection dialog refers to the family's own
    // margins, so it cannot be the base of one of them.
    for (int nature = 2; nature <= 5; ++nature)
        eNature->addItem(TFamillesProduitsData::MarginBaseText(nature), nature);
    eTaux = new QLineEdit(vp);
    eTaux->setObjectName(QStringLiteral("eTaux"));
    eTaux->setFrame(false);
    auto *overlay = new TLineEntryOverlay(RatesGrid);
    m_rateKeys = new TLineEntry(vp, this);
    for (const auto &[w, field, role] :
         {std::tuple<QWidget *, const char *, TLineEntry::Role>{eTarif, "eTarif", TLineEntry::Value},
          {eNature, "eNATURE", TLineEntry::Value},
          {eTaux, "TAUX", TLineEntry::Confirming}}) {
        overlay->AddEditor(w, QString::fromLatin1(field));
        m_rateKeys->AddEdit(w, role);
    }
    m_rateKeys->OnConfirm = [this](bool Forward) {
        Guarded([this, Forward] {
            // If the typed rate is not a number this throws, the lines after it are skipped, and
            // the user stays on the same row with the text still there to correct.
            ConfirmRate();
            if (Forward)
                Taux->Next();
            else
                Taux->Prior();
            FocusAndSelect(eTaux);
        });
        return true;
    };
    // Clearing drops what was typed and shows the stored values of the current rate again.
    m_rateKeys->OnClear = [this](QWidget *Edit) {
        showRate();
        FocusAndSelect(Edit);
    };
    dsTaux->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F)
            showRate();
    };
}

QHBoxLayout *TFamillesProduitsF::buildRateTools()
{
    auto *tools = new QHBoxLayout;
    auto *apply = new QPushButton(QStringLiteral("Appliquer ces taux"), RatesPanel);
    apply->setObjectName(QStringLiteral("ApplyRates"));
    auto *discount = new QPushButton(QStringLiteral("Appliquer une remise"), RatesPanel);
    discount->setObjectName(QStringLiteral("ApplyDiscount"));
    tools->addWidget(apply);
    tools->addWidget(discount);
    tools->addStretch(1);
    connect(apply, &QPushButton::clicked, this, GuardSlot([this] { ApplyRates(); }));
    connect(discount, &QPushButton::clicked, this, GuardSlot([this] {
                QString value = QStringLiteral("0");
                if (!AskText(QStringLiteral("Valeur de la remise"), value))
                    return;
                bool ok = false;
                // A comma is accepted here, so "5,5" gives 5.5.
                const double r = numberOf(value, &ok);
                if (!ok)
                    throw Exception(QStringLiteral("La remise doit être un nombre."));
                // A negative discount, or no current family, returns false and no success message
                // is shown.
                if (ApplyDiscount(r))
                    ShowMsg(QStringLiteral("Opération réussie"));
            }));
    return tools;
}

// The key and the tariff list come before the base call: opening X shows a row, which opens its
// rates, and showRate then looks up the tariff in the combo.
void TFamillesProduitsF::FormShow()
{
    m_defaultKey = RandomKey();
    RatesPanel->setVisible(!IsTG2());
    fillCombo(eTarif, TSelectionCriteriaData::Tariffs(), QString());
    TTreeCodeListF::FormShow();
    OpenRates();
}

// The row with code 0 is the root: its label and account are locked here, and onNavigate refuses
// to delete it.
void TFamillesProduitsF::RowShown()
{
    const bool root = CurrentCode() == 0;
    const bool inserting = X->State() == dsInsert;
    LabelEdit->setEnabled(!root || inserting);
    ePCN->setEnabled(!root || inserting);
    m_syncing = true;
    ePCN->setText(X->Active() && !X->IsEmpty() ? X->FieldByName(QStringLiteral("PCN"))->AsString()
                                               : QString());
    cbAutoPrice->setChecked(X->Active() && !X->IsEmpty() &&
                            X->FieldByName(QStringLiteral("AUTOPRICE"))->AsInteger() == 1);
    m_syncing = false;
    // While a row is edited or inserted the rates are not opened again; for a new family there is
    // no key to read them by.
    if (X->State() == dsBrowse)
        OpenRates();
}

void TFamillesProduitsF::OpenRates()
{
    if (!Taux)
        return;
    families()->OpenRates(CurrentCode());
}

// Copies the current rate into the editors by looking up its codes in the combos. Base 4 is the
// third of 2, 3, 4, 5 and gives index 2; a code not in the list gives -1, which qMax turns into 0,
// the first entry. Without a browsable row just the rate is cleared.
void TFamillesProduitsF::showRate()
{
    const bool row = Taux && Taux->Active() && !Taux->IsEmpty() && Taux->State() == dsBrowse;
    if (!row) {
        eTaux->clear();
        return;
    }
    eTarif->setCurrentIndex(
        qMax(0, eTarif->findData(Taux->FieldByName(QStringLiteral("TARIF"))->AsInteger())));
    eNature->setCurrentIndex(
        qMax(0, eNature->findData(Taux->FieldByName(QStringLiteral("NATURE"))->AsInteger())));
    eTaux->setText(Taux->FieldByName(QStringLiteral("TAUX"))->AsString());
}

void TFamillesProduitsF::ConfirmRate()
{
    // An empty rate is not an error, so Up and Down can pass over a row without writing it.
    if (eTaux->text().trimmed().isEmpty())
        return;
    bool ok = false;
    const double taux = numberOf(eTaux->text(), &ok);
    if (!ok)
        throw Exception(QStringLiteral("Le taux de marge doit être un nombre."));
    SetRate(eTarif->currentData().toInt(), eNature->currentData().toInt(), taux);
}

void TFamillesProduitsF::SetRate(int Tarif, int Nature, double Taux_)
{
    const int famille = CurrentCode();
    // Code 0, the root, is accepted; what is turned away is -1, as for a family still being
    // inserted.
    if (famille < 0)
        return;
    families()->SetRate(famille, Tarif, Nature, Taux_);
}

bool TFamillesProduitsF::ApplyDiscount(double Remise)
{
    // A discount of 0 is sent; it is a negative one that is refused.
    if (Remise < 0 || CurrentCode() < 0)
        return false;
    TFamillesProduitsData::ApplyDiscount(CurrentCode(), Remise);
    return true;
}

void TFamillesProduitsF::ApplyRates()
{
    // The dialog takes the family from the current row of X, so a pending row is written first. If
    // Post throws, the dialog does not open.
    if (X->State() != dsBrowse)
        X->Post();
    TFChangeTaux dlg(this);
    dlg.DataSet = X;
    connect(dlg.Valider, &QPushButton::clicked, &dlg, GuardSlot([&dlg] { dlg.TauxFamilles(); }));
    // exec blocks until the dialog closes, so dlg outlives the handler that refers to it. Valider
    // does not close it, and several selections can be applied in turn.
    dlg.exec();
}

void TFamillesProduitsF::onNavigate(int Index, bool &Continue)
{
    if (Index == dxInsert) {
        // The edit may be disabled from the root row, and a disabled widget does not take the
        // focus. The focus is set from a timer, once the navigator has had its turn to insert.
        LabelEdit->setEnabled(true);
        QTimer::singleShot(0, LabelEdit, [this] { LabelEdit->setFocus(); });
    } else if (Index == dxDelete) {
        Continue = CurrentCode() != 0;
    } else if (Index == dxPost) {
        // The row is posted below, so the navigator's own post is stopped.
        Continue = false;
        Tree->setFocus();
        // A refused family is shown, not dropped silently.
        if (X->State() == dsEdit || X->State() == dsInsert)
            X->Post();
    }
}

void TFamillesProduitsF::closeEvent(QCloseEvent *Event)
{
    if (Taux)
        Taux->Close();
    X->Close();
    QWidget::closeEvent(Event);
}

// ---- Sales areas -----------------------------------------------------------------------------

TFDecoupage::TFDecoupage(QWidget *parent)
    : TTreeCodeListF(QStringLiteral("Découpage sectoriel ou administratif"),
                     QStringLiteral("Découpage administratif"), new TDecoupageData, QStringLiteral("PARENT"),
                     QStringLiteral("DECOUPAGE"), parent)
{
    setObjectName(QStringLiteral("FDecoupage"));
    X->OnNewRecord = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(m_defaultKey);
        D->FieldByName(QStringLiteral("PARENT"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
    };
    auto *form = static_cast<QFormLayout *>(Band->layout());
    eDelegue = new QComboBox(Band);
    eDelegue->setObjectName(QStringLiteral("eDelegue"));
    eNature = new QComboBox(Band);
    eNature->setObjectName(QStringLiteral("eNature"));
    // The position in this list is the stored NATURE value: 0, 1 or 2. Reordering the entries
    // would change the meaning of existing rows.
    eNature->addItems({QStringLiteral("Distribution"), QStringLiteral("Multi-cartes"),
                       QStringLiteral("Vente au comptoir")});
    Navigator->setVisibleBtns(
        {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxEdit, dxPost, dxCancel, dxRefresh});
    if (auto *title = qobject_cast<QLabel *>(form->labelForField(LabelEdit)))
        title->setText(QStringLiteral("Libellé entité :"));
    form->addRow(QStringLiteral("Délégué :"), eDelegue);
    form->addRow(QStringLiteral("Nature :"), eNature);
    // Shared by both combos: starts an edit if needed, then writes the field. On an empty list X
    // remains in browse state and nothing is written.
    auto edit = [this](const char *Field, const QVariant &V) {
        if (m_syncing)
            return;
        if (X->State() == dsBrowse && !X->IsEmpty())
            X->Edit();
        if (X->State() != dsBrowse)
            X->FieldByName(QString::fromLatin1(Field))->setValue(V);
    };
    connect(eDelegue, &QComboBox::activated, this, GuardSlot([this, edit](int) {
                // The blank entry carries 0 and is stored as null. RowShown reads a null back as
                // 0, which finds the blank entry again.
                edit("DELEGUE", eDelegue->currentData().toInt() == 0 ? QVariant() : eDelegue->currentData());
            }));
    connect(eNature, &QComboBox::activated, this, GuardSlot([edit](int i) { edit("NATURE", i); }));
}

void TFDecoupage::FormShow()
{
    m_defaultKey = RandomKey();
    fillCombo(eDelegue, TDecoupageData::Delegates(), QString());
    // Goes in at position 0, where RowShown falls back for a delegate that is not in the list.
    eDelegue->insertItem(0, QString(), 0);
    TTreeCodeListF::FormShow();
}

void TFDecoupage::RowShown()
{
    m_syncing = true;
    const bool row = X->Active() && !X->IsEmpty();
    // Values outside the three entries are brought to the nearest one for display: 7 shows entry 2
    // and -1 shows entry 0. The field itself is not changed.
    eNature->setCurrentIndex(row ? qBound(0, X->FieldByName(QStringLiteral("NATURE"))->AsInteger(), 2) : 0);
    eDelegue->setCurrentIndex(
        row ? qMax(0, eDelegue->findData(X->FieldByName(QStringLiteral("DELEGUE"))->AsInteger())) : 0);
    m_syncing = false;
}

void TFDecoupage::onNavigate(int Index, bool &Continue)
{
    if (Index == dxInsert) {
        // The row is appended here, so the navigator must not insert another. As X is already
        // inserting, the focus can be set at once, without the timer the family window uses.
        Continue = false;
        X->Append();
        LabelEdit->setFocus();
    } else if (Index == dxDelete) {
        // The question is not asked on an empty list, because the first test already gives false.
        Continue = !X->IsEmpty() && MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cet élément ?"),
                                           mtConfirmation, mbYes | mbNo) == mrYes;
        // The navigator deletes after this handler returns, so the tree is rebuilt from a timer,
        // when the row is gone and X stands on its neighbour.
        if (Continue)
            QTimer::singleShot(0, this, [this] { FillTree(CurrentCode()); });
    }
}

// ---- Selection criteria ------------------------------------------------------------------------

TFChangeTaux::TFChangeTaux(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FChangeTaux"));
    setWindowTitle(QStringLiteral("Critères de sélection"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Critères de sélection"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    auto *form = new QFormLayout;
    eFamille = new QComboBox(this);
    eFamille->setObjectName(QStringLiteral("eFamille"));
    eFournisseur = new QComboBox(this);
    eFournisseur->setObjectName(QStringLiteral("eFournisseur"));
    eMarque = new QComboBox(this);
    eMarque->setObjectName(QStringLiteral("eMarque"));
    form->addRow(QStringLiteral("Famille :"), eFamille);
    form->addRow(QStringLiteral("Fournisseur :"), eFournisseur);
    form->addRow(QStringLiteral("Marque :"), eMarque);
    v->addLayout(form);
    TMarge = new QWidget(this);
    TMarge->setObjectName(QStringLiteral("TMarge"));
    auto *m = new QFormLayout(TMarge);
    m->setContentsMargins(0, 0, 0, 0);
    eNatureMarge = new QComboBox(TMarge);
    eNatureMarge->setObjectName(QStringLiteral("eNatureMarge"));
    // The entries carry i + 2 as their value: i = 0 is "PMP" with 2, and i = 3 is "Prix de
    // référence" with 5, the same range the rate editor offers.
    for (int i = 0; i < 4; ++i)
        eNatureMarge->addItem(QStringLiteral("Marge - ") +
                                  (i == 1   ? QStringLiteral("Dernier prix d'achat")
                                   : i == 2 ? QStringLiteral("Max(PMP, Dernier prix d'achat)")
                                   : i == 3 ? QStringLiteral("Prix de référence")
                                            : QStringLiteral("PMP")),
                              i + 2);
    eNatureMarge->addItem(QStringLiteral("Marges définies pour la famille."), 6);
    // Index 4 is the fifth entry, so the family's own margins are the default.
    eNatureMarge->setCurrentIndex(4);
    m->addRow(QStringLiteral("Nature de la marge"), eNatureMarge);
    v->addWidget(TMarge);
    auto *buttons = new QHBoxLayout;
    Valider = new QPushButton(QStringLiteral("Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    buttons->addStretch(1);
    buttons->addWidget(Valider);
    buttons->addWidget(Fermer);
    v->addLayout(buttons);
    // Code 2 is neither Accepted (1) nor Rejected (0), so a caller of exec can tell this button
    // from both.
    connect(Fermer, &QPushButton::clicked, this, [this] { done(2); });

    // Families as a tree: each shown under its parent, indented; a parent may be chosen.
    eFamille->addItem(QStringLiteral("Toutes les familles"), 0);
    QHash<int, QList<QPair<int, QString>>> children;
    for (const TTreeCodeListData::Choice &family : TSelectionCriteriaData::Families())
        children[family.Parent].append({family.Code, family.Label});
    // Keeps a code from being listed twice and ends the recursion if the stored parents form a
    // loop.
    QSet<int> seen;
    // Lists the children of Parent, each followed at once by its own children, with four spaces
    // per level: a family at depth 2 gets eight. The descent starts from 0, so the list holds the
    // families reached from there. It is a std::function because it calls itself.
    std::function<void(int, int)> add = [&](int Parent, int depth) {
        for (const auto &[code, label] : children.value(Parent)) {
            if (seen.contains(code))
                continue;
            seen.insert(code);
            eFamille->addItem(QString(depth * 4, QLatin1Char(' ')) + label, code);
            add(code, depth + 1);
        }
    };
    add(0, 0);
    fillCombo(eFournisseur, TSelectionCriteriaData::Suppliers(), QStringLiteral("Tous les fournisseurs"));
    fillCombo(eMarque, TSelectionCriteriaData::Brands(), QStringLiteral("Toutes les marques"));
    TDM::ApplyFormLook(this);
}

int TFChangeTaux::Famille() const
{
    return eFamille->currentData().toInt();
}
int TFChangeTaux::Fournisseur() const
{
    return eFournisseur->currentData().toInt();
}
int TFChangeTaux::Marque() const
{
    return eMarque->currentData().toInt();
}
int TFChangeTaux::Nature() const
{
    return eNatureMarge->currentData().toInt();
}

// The key is taken from the first field by position, so the order of the columns in DataSet
// matters here. The margin base is not used. Without a row nothing is sent.
void TFChangeTaux::StockMin()
{
    if (!DataSet || DataSet->IsEmpty())
        return;
    TSelectionCriteriaData::ApplyMinimums(Famille(), Fournisseur(), DataSet->Fields()[0]->AsInteger(),
                                          Marque());
    ShowMsg(QStringLiteral("Opération réussie"));
}

// Unlike StockMin, reads the key by the name CODE and also passes the margin base. If the call
// throws, the success message is not reached.
void TFChangeTaux::TauxFamilles()
{
    if (!DataSet || DataSet->IsEmpty())
        return;
    TSelectionCriteriaData::ApplyMargins(Famille(), Fournisseur(),
                                         DataSet->FieldByName(QStringLiteral("CODE"))->AsInteger(), Marque(),
                                         Nature());
    ShowMsg(QStringLiteral("Opération réussie"));
}
