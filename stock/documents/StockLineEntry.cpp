/*
 * Lays entry controls over the rows of a stock document's grid and turns what is typed there into
 * calls on the document's data object. The constructor builds a shared row helper and gives it
 * callbacks, so product entry and confirmation run in the helper and come back here for the depot,
 * the assignment and the quantity checks. Keys pressed in the two lists and the two comment edits
 * go through the event filter, which moves the dataset cursor and then syncs the controls with the
 * new row. The owner must set Run before a line is confirmed, as the confirmation calls it.
 */
#include "stock/documents/StockLineEntry.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/LineEntryRow.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "documents/editor/DocumentWidgets.h"
#include "stock/documents/StockDocumentData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace
{
const QString InvalidQuantity = QStringLiteral("Quantité invalide");

// Refills a list and keeps the selection by code, not by position: a code that stood at index 2
// and now stands at 4 is selected at 4. A code no longer offered falls back to the first item.
void fill(QComboBox *c, const TStockDocumentData::Choices &choices)
{
    const QVariant kept = c->currentData();
    c->clear();
    for (const auto &[code, label] : choices)
        c->addItem(label, code);
    const int i = c->findData(kept);
    c->setCurrentIndex(i < 0 ? 0 : i);
}
} // namespace

TStockLineEntry::TStockLineEntry(TStockDocumentData *Data, TProGrid *Grid, QCheckBox *Multipliers,
                                 QObject *parent)
    : QObject(parent), m_data(Data), m_grid(Grid), m_multipliers(Multipliers)
{
    QWidget *vp = Grid->viewport();
    Row = new TLineEntryRow(Grid, Data->Produits, QStringLiteral("eREF"), QStringLiteral("eD"),
                            QStringLiteral("QTE"), QStringLiteral("D"), this);
    eREF = Row->Ref;
    eD = Row->D;
    QteEdit = Row->QteEdit;
    Minus = Row->Minus;
    DropDown = Row->DropDown;
    auto combo = [&](const char *name) {
        auto *c = new QComboBox(vp);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    eDepot = combo("eDepot");
    eDestination = combo("eDestination");
    // Without a depot per line, its list never shows.
    if (Data->Kind().WithDepot)
        Row->AddChoice(eDepot, QStringLiteral("eDEPOT"));
    else
        eDepot->hide();
    // Nor an assignment's, on a document whose lines carry none (a transfer out).
    if (!Data->Kind().AssignmentField.isEmpty())
        Row->AddChoice(eDestination, QStringLiteral("eDestination"));
    else
        eDestination->hide();
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(vp);
        e->setObjectName(QString::fromLatin1(name));
        e->hide();
        e->installEventFilter(this);
        return e;
    };
    Texte = edit("Texte");
    InfosEdit = edit("InfosEdit");
    Row->Overlay->AddEditor(Texte, QStringLiteral("D"));
    Row->Overlay->AddEditor(InfosEdit, QStringLiteral("D"));

    Row->IsNewRow = [this] { return m_data->IsPlaceholder() && !m_data->IsCommentRow(); };
    Row->Editable = [this] { return !m_data->IsCommentRow() && !m_data->IsCommentLine(); };
    Row->Deletable = [this] { return !m_data->IsPlaceholder(); };
    Row->Infos = [this](int Produit) { return QPair<QVariant, QVariant>(m_data->QuantityOf(Produit), {}); };
    // The assignment goes back to "none" just for documents without a depot per line. Where the
    // list does not hold that code, findData gives -1 and the selection is left alone.
    Row->OnClear = [this] {
        const int none = eDestination->findData(m_data->Kind().NoAssignment);
        if (!m_data->Kind().WithDepot && none >= 0)
            eDestination->setCurrentIndex(none);
    };
    Row->OnSync = [this] { syncComments(); };
    // True means the row may be left: either nothing was searched, so there is nothing to write,
    // or the line was stored. A question answered no or a refused line gives false.
    Row->Confirm = [this](const ProductEntry &E) {
        if (E.SearchEmpty)
            return true;
        // Letters or a quantity below 1 stay in the edit, with the reason.
        auto refuse = [this]() -> bool {
            QApplication::beep();
            QteEdit->setFocus();
            QteEdit->selectAll();
            // The throw ends the confirmation; the bool return type is there so that callers can
            // write "return refuse()".
            throw Exception(InvalidQuantity);
        };
        if (!E.QuantityValid)
            return refuse();
        StockLineEntry e;
        e.Produit = E.Produit;
        e.Quantity = E.Quantity;
        // Without a depot per line this list is never filled, so its current data is empty and
        // toInt gives 0.
        e.Depot = eDepot->currentData().toInt();
        e.Destination = eDestination->currentData().toInt();
        e.UseMultipliers = m_multipliers && m_multipliers->isChecked();
        // The entry is captured by reference: a call with new answers sends the same typed values
        // again, with just the answers replaced.
        return Run([&](const TLineAnswers &Answers) {
                   e.Answers = Answers;
                   return m_data->EnterLine(e);
               })
            .stored();
    };
    Row->Keys();
    // Installed after the line entry's filter, so seen first: a list keeps Up and Down.
    for (QComboBox *c : {eDepot, eDestination})
        c->installEventFilter(this);
    // textEdited reports the user's typing but not setText, so showing a comment in syncComments
    // does not put the lines into edit.
    connect(InfosEdit, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                if (!m_data->IsCommentLine())
                    return;
                // Edit is called from browse alone, so the second and later keystrokes go on with
                // the edit already open.
                if (m_data->Lines->State() == dsBrowse)
                    m_data->Lines->Edit();
                m_data->Lines->FieldByName(m_data->Kind().CommentField)->setAsString(t);
            }));
    FillLists();
}

void TStockLineEntry::FillLists()
{
    if (m_data->Kind().WithDepot) {
        // Code 0 with an empty label comes first, so a line can be left without a depot. It is
        // also the single choice when the depots are not open.
        TStockDocumentData::Choices depots{{0, QString()}};
        // This loop moves the cursor of the shared depot dataset and leaves it at the end.
        if (DM && DM->Depots && DM->Depots->Active())
            for (DM->Depots->First(); !DM->Depots->Eof(); DM->Depots->Next())
                depots.append({DM->Depots->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                               DM->Depots->FieldByName(QStringLiteral("DEPOT"))->AsString()});
        fill(eDepot, depots);
    }
    fill(eDestination, m_data->AssignmentChoices());
}

void TStockLineEntry::SetSearchField(int Field)
{
    Row->SetSearchField(Field);
}

int TStockLineEntry::SearchField() const
{
    return Row->SearchFieldIndex();
}

// The new-product row is found by the placeholder keys in both the header and the product field.
// Sync runs whether or not Locate finds it.
void TStockLineEntry::GoToNewLine()
{
    m_data->Lines->Locate(
        QStringLiteral("%1;PRODUIT").arg(m_data->Kind().LineHeaderKey),
        QVariantList{int(TStockDocumentData::NewProductRow), TStockDocumentData::Placeholder});
    Sync();
}

void TStockLineEntry::Sync()
{
    Row->Sync();
}

// Handed to the row helper as OnSync. It reads the kind of the current row once, sets the
// assignment list and the comment edits to match, and lays out the overlay last, when visibility
// is settled.
void TStockLineEntry::syncComments()
{
    TDataSet *l = m_data->Lines;
    const bool commentRow = m_data->IsCommentRow();
    const bool commentLine = m_data->IsCommentLine();
    // A transfer out has no assignment: its lines have no column to show.
    if (!m_data->IsPlaceholder() && !m_data->Kind().AssignmentField.isEmpty()) {
        // The placeholder row is skipped, so an assignment picked for a new product survives a
        // sync. A stored code missing from the list shows the first item.
        const int i = eDestination->findData(l->FieldByName(m_data->Kind().AssignmentField)->AsInteger());
        eDestination->setCurrentIndex(i < 0 ? 0 : i);
    }
    // A nature (no depot) is chosen on every product line, not only on a new one.
    if (!m_data->Kind().WithDepot && !m_data->Kind().AssignmentField.isEmpty())
        eDestination->setVisible(!commentRow && !commentLine);
    InfosEdit->setVisible(commentLine);
    if (commentLine)
        InfosEdit->setText(l->FieldByName(QStringLiteral("D"))->AsString());
    // The edit is cleared and focused just when it first appears; a later sync on the same comment
    // row keeps the text being typed.
    if (commentRow && !Texte->isVisible()) {
        Texte->clear();
        Texte->show();
        Texte->setFocus();
    } else if (!commentRow) {
        Texte->hide();
    }
    Row->Overlay->Place();
}

// The comment row holds no product entry, so it reports nothing pending, and ConfirmPending
// accepts it without asking the row helper.
bool TStockLineEntry::HasPendingEntry() const
{
    return !m_data->IsCommentRow() && Row->HasPending();
}

bool TStockLineEntry::ConfirmPending()
{
    return m_data->IsCommentRow() || Row->ConfirmPending();
}

bool TStockLineEntry::ConfirmLine()
{
    return Row->ConfirmLine();
}

// Returning true swallows the key. Each branch sets handled after its work is done, and a key that
// no branch wants goes on to the control.
bool TStockLineEntry::eventFilter(QObject *Watched, QEvent *Event)
{
    const int key = PlainKey(Event);
    if (key == 0)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    bool handled = false;
    Guarded([&] {
        TDataSet *l = m_data->Lines;
        if (Watched == eDepot || Watched == eDestination) {
            // A list keeps Up and Down for its own items; Left and Right leave it.
            auto *c = static_cast<QComboBox *>(Watched);
            if (key == Qt::Key_Left || key == Qt::Key_Right) {
                // With no neighbouring edit the focus stays where it is, but the key is still
                // consumed.
                if (QWidget *w =
                        key == Qt::Key_Left ? Row->Keys()->PreviousEdit(c) : Row->Keys()->NextEdit(c))
                    w->setFocus();
                handled = true;
            } else if (upDown) {
                // The choice stops at both ends instead of wrapping: with three items, Down on
                // index 2 gives 3, clamped back to 2.
                c->setCurrentIndex(
                    std::clamp(c->currentIndex() + (key == Qt::Key_Down ? 1 : -1), 0, c->count() - 1));
                handled = true;
            }
        } else if (Watched == Texte) {
            // Enter on an empty comment is left unhandled, so no blank comment line is added.
            if (enter && !Texte->text().isEmpty()) {
                m_data->AddComment(Texte->text());
                Texte->clear();
                Texte->setFocus();
                handled = true;
            } else if (upDown) {
                key == Qt::Key_Up ? l->Prior() : l->Next();
                Sync();
                handled = true;
            }
        } else if (Watched == InfosEdit) {
            if (upDown || enter) {
                // The comment is posted before the cursor moves. Enter posts and stays on the
                // line, while Up and Down go on to the next row, which keeps the focus here if it
                // is a comment line too.
                m_data->PostLine();
                if (!enter)
                    key == Qt::Key_Up ? l->Prior() : l->Next();
                Sync();
                if (InfosEdit->isVisible())
                    InfosEdit->setFocus();
                handled = true;
            }
        }
    });
    return handled;
}
