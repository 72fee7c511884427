#include "stock/documents/StockLineEntry.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "documents/lineentry/RowCells.h"
#include "stock/documents/DocumentWidgets.h"
#include "stock/documents/StockDocumentData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace
{
// A typed quantity: the French decimal comma or a point, thousands apart or not; an empty
// edit reads 0. nullopt when the text is no number at all.
std::optional<double> quantityOf(const QLineEdit *e)
{
    QString t = e->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

const QString InvalidQuantity = QStringLiteral("Quantité invalide");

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
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(vp);
        e->setObjectName(QString::fromLatin1(name));
        e->hide();
        return e;
    };
    eREF = edit("eREF");
    eD = edit("eD");
    QteEdit = edit("QteEdit");
    QteEdit->setAlignment(Qt::AlignRight);
    Texte = edit("Texte");
    InfosEdit = edit("InfosEdit");
    Texte->installEventFilter(this);
    InfosEdit->installEventFilter(this);
    auto combo = [&](const char *name) {
        auto *c = new QComboBox(vp);
        c->setObjectName(QString::fromLatin1(name));
        c->hide();
        return c;
    };
    eDepot = combo("eDepot");
    eDestination = combo("eDestination");
    Minus = RowDeleteButton(vp, QStringLiteral("Minus"), QStringLiteral("Supprime cette ligne"));
    Minus->hide();

    m_overlay = new TLineEntryOverlay(Grid);
    m_overlay->AddEditor(eREF, QStringLiteral("REF"));
    m_overlay->AddEditor(eD, QStringLiteral("D"));
    m_overlay->AddEditor(eDepot, QStringLiteral("eDEPOT"));
    m_overlay->AddEditor(eDestination, QStringLiteral("eDestination"));
    m_overlay->AddEditor(QteEdit, QStringLiteral("QTE"));
    m_overlay->AddEditor(Texte, QStringLiteral("D"));
    m_overlay->AddEditor(InfosEdit, QStringLiteral("D"));
    DropDown = new TProductDropDown(eREF, eD, Data->dsProduits, m_overlay);
    DropDown->OnChosen = [this](int Produit) {
        m_produit = Produit;
        proposeQuantity();
        m_keys->FirstValueEdit()->setFocus();
    };
    DropDown->OnStepped = [this](int Produit) {
        m_produit = Produit;
        proposeQuantity();
    };

    // The row's keys are the document editors' (core's line entry); what stays here is what
    // only these rows have: the comment edits and the lists of depots and assignments.
    m_keys = new TLineEntry(vp, this);
    m_keys->AddEdit(eREF, TLineEntry::Search);
    m_keys->AddEdit(eD, TLineEntry::Search);
    m_keys->AddEdit(eDepot, TLineEntry::Value);
    m_keys->AddEdit(eDestination, TLineEntry::Value);
    m_keys->AddEdit(QteEdit, TLineEntry::Confirming);
    m_keys->OnConfirm = [this](bool Forward) {
        if (ConfirmLine())
            moveAfterConfirm(Forward);
        return true;
    };
    m_keys->OnClear = [this](QWidget *Edit) {
        DropDown->Hide();
        clearSearch();
        if (Edit == eREF || Edit == eD)
            QteEdit->setFocus();
    };
    m_keys->OnSearchEnter = [this](QWidget *Search) {
        DropDown->Hide();
        // The row moves on from a barcode only when a product carries it.
        return Search != eREF || m_searchField != 2 || barcodeEntered();
    };
    m_keys->OnSearchKey = [this](QWidget *Search) {
        if (Search != eREF || m_searchField != 2)
            DropDown->Show();
    };
    // Installed after the line entry's filter, so seen first: Up and Down step the lists.
    for (QWidget *w : {static_cast<QWidget *>(eREF), static_cast<QWidget *>(eD),
                       static_cast<QWidget *>(eDepot), static_cast<QWidget *>(eDestination)})
        w->installEventFilter(this);

    connect(eREF, &QLineEdit::textEdited, this, GuardSlot([this](const QString &) {
                // A barcode is looked up whole, on Enter.
                if (m_searchField != 2)
                    searchChanged(eREF, m_searchField == 1 ? QStringLiteral("REF_O") : QStringLiteral("REF"));
            }));
    connect(eD, &QLineEdit::textEdited, this,
            GuardSlot([this](const QString &) { searchChanged(eD, QStringLiteral("D")); }));
    connect(Minus, &QToolButton::clicked, this, GuardSlot([this] {
                if (m_data->DeleteLine())
                    Sync();
            }));
    connect(InfosEdit, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                if (!m_data->IsCommentLine())
                    return;
                if (m_data->Lines->State() == dsBrowse)
                    m_data->Lines->Edit();
                m_data->Lines->FieldByName(m_data->Kind().CommentField)->setAsString(t);
            }));
    vp->installEventFilter(this);
    FillLists();
}

void TStockLineEntry::FillLists()
{
    if (m_data->Kind().WithDepot) {
        TStockDocumentData::Choices depots{{0, QString()}};
        if (DM && DM->Depots && DM->Depots->Active())
            for (DM->Depots->First(); !DM->Depots->Eof(); DM->Depots->Next())
                depots.append({DM->Depots->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                               DM->Depots->FieldByName(QStringLiteral("DEPOT"))->AsString()});
        fill(eDepot, depots);
    }
    fill(eDestination, m_data->AssignmentChoices());
}

void TStockLineEntry::searchChanged(QLineEdit *Edit, const QString &Field)
{
    TDataSet *p = m_data->Produits;
    m_produit = 0;
    if (!p->Active() || Edit->text().isEmpty())
        return;
    p->setIndexName(Field);
    if (p->Locate(Field, Edit->text(), loCaseInsensitive | loPartialKey)) {
        m_produit = p->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QLineEdit *other = Edit == eREF ? eD : eREF;
        other->setText(
            p->FieldByName(Edit == eREF ? QStringLiteral("D") : QStringLiteral("REF"))->AsString());
    }
    proposeQuantity();
}

void TStockLineEntry::SetSearchField(int Field)
{
    m_searchField = Field >= 0 && Field <= 2 ? Field : 0;
    eREF->setPlaceholderText(m_searchField == 2 ? QStringLiteral("Code à barres") : QString());
}

bool TStockLineEntry::barcodeEntered()
{
    if (eREF->text().trimmed().isEmpty())
        return true;
    TDataSet *p = m_data->Produits;
    if (!LocateByBarcode(p, QStringLiteral("CODE"), eREF->text())) {
        m_produit = 0;
        eREF->selectAll();
        return false;
    }
    m_produit = p->FieldByName(QStringLiteral("CODE"))->AsInteger();
    eD->setText(p->FieldByName(QStringLiteral("D"))->AsString());
    proposeQuantity();
    return true;
}

void TStockLineEntry::proposeQuantity()
{
    QteEdit->clear();
    if (m_produit == 0)
        return;
    const QVariant q = m_data->QuantityOf(m_produit);
    if (!q.isNull())
        QteEdit->setText(QLocale().toString(q.toDouble()));
}

void TStockLineEntry::clearSearch()
{
    eREF->clear();
    eD->clear();
    m_produit = 0;
    QteEdit->setText(QStringLiteral("0"));
    const int none = eDestination->findData(m_data->Kind().NoAssignment);
    if (!m_data->Kind().WithDepot && none >= 0)
        eDestination->setCurrentIndex(none);
}

void TStockLineEntry::GoToNewLine()
{
    m_data->Lines->Locate(
        QStringLiteral("%1;PRODUIT").arg(m_data->Kind().LineHeaderKey),
        QVariantList{int(TStockDocumentData::NewProductRow), TStockDocumentData::Placeholder});
    Sync();
}

void TStockLineEntry::place()
{
    m_overlay->Place();
    if (Minus->isVisible()) {
        const QRect r = CurrentRowCell(m_grid, m_data->Lines);
        Minus->setGeometry(r.right() - r.height(), r.top(), r.height(), r.height());
    }
}

void TStockLineEntry::moveAfterConfirm(bool Forward)
{
    Forward ? m_data->Lines->Next() : m_data->Lines->Prior();
    Sync();
}

void TStockLineEntry::Sync()
{
    if (m_syncing || !m_data->Lines->Active())
        return;
    m_syncing = true;
    TDataSet *l = m_data->Lines;
    const bool placeholder = m_data->IsPlaceholder();
    const bool commentRow = m_data->IsCommentRow();
    const bool commentLine = m_data->IsCommentLine();
    const bool newRow = placeholder && !commentRow;
    const bool wasSearching = eD->isVisible();
    if (!placeholder) {
        const int i = eDestination->findData(l->FieldByName(m_data->Kind().AssignmentField)->AsInteger());
        eDestination->setCurrentIndex(i < 0 ? 0 : i);
    }
    QteEdit->setText(QLocale().toString(l->FieldByName(QStringLiteral("QTE"))->AsFloat()));
    QteEdit->setVisible(!commentRow && !commentLine);
    for (QWidget *w : {static_cast<QWidget *>(eREF), static_cast<QWidget *>(eD),
                       static_cast<QWidget *>(eDepot), static_cast<QWidget *>(eDestination)})
        w->setVisible(newRow && (w != eDepot || m_data->Kind().WithDepot));
    // A nature (no depot) is chosen on every product line, not only on a new one.
    if (!m_data->Kind().WithDepot)
        eDestination->setVisible(!commentRow && !commentLine);
    InfosEdit->setVisible(commentLine);
    if (commentLine)
        InfosEdit->setText(l->FieldByName(QStringLiteral("D"))->AsString());
    if (commentRow && !Texte->isVisible()) {
        Texte->clear();
        Texte->show();
        Texte->setFocus();
    } else if (!commentRow) {
        Texte->hide();
    }
    Minus->setVisible(!placeholder);
    if (!newRow)
        DropDown->Hide();
    place();
    if (newRow && !wasSearching) {
        clearSearch();
        (OptTypeGest[5] ? eD : eREF)->setFocus();
    } else if (!newRow && !commentRow && !commentLine) {
        QteEdit->setFocus();
        QteEdit->selectAll();
    }
    m_syncing = false;
}

bool TStockLineEntry::HasPendingEntry() const
{
    if (!m_data->Lines->Active() || !QteEdit->isVisible() || !QteEdit->isModified())
        return false;
    if (m_data->IsPlaceholder())
        return !m_data->IsCommentRow() && m_produit != 0;
    const std::optional<double> q = quantityOf(QteEdit);
    return !q || *q != m_data->Lines->FieldByName(QStringLiteral("QTE"))->AsFloat();
}

bool TStockLineEntry::ConfirmPending()
{
    if (!HasPendingEntry())
        return true;
    ConfirmLine();
    // Written or refused: a refusal raised its message; what is still typed is pending.
    return !HasPendingEntry();
}

bool TStockLineEntry::ConfirmLine()
{
    StockLineEntry e;
    e.Produit = m_data->IsPlaceholder() ? m_produit : 0;
    e.Depot = eDepot->currentData().toInt();
    e.Destination = eDestination->currentData().toInt();
    e.UseMultipliers = m_multipliers && m_multipliers->isChecked();
    if (m_data->IsPlaceholder() && eREF->text().isEmpty() && eD->text().isEmpty())
        return true;
    // Letters or a quantity below 1 stay in the edit, with the reason.
    auto refuse = [this]() -> bool {
        QApplication::beep();
        QteEdit->setFocus();
        QteEdit->selectAll();
        throw Exception(InvalidQuantity);
    };
    const std::optional<double> typed = quantityOf(QteEdit);
    if (!typed)
        return refuse();
    e.Quantity = *typed;
    switch (m_data->EnterLine(e, m_grid->window())) {
    case TStockDocumentData::Entry::Refused:
        return refuse();
    case TStockDocumentData::Entry::Cancelled:
        return false;
    case TStockDocumentData::Entry::Unchanged:
        return true;
    case TStockDocumentData::Entry::Written:
        break;
    }
    if (e.Produit != 0) {
        GoToNewLine();
        clearSearch();
        (OptTypeGest[5] ? eD : eREF)->setFocus();
        return false; // stays on the new-product row for the next product
    }
    return true;
}

bool TStockLineEntry::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click on another row leaves the row: what was typed on it is written first, and a
    // refusal keeps the row (and the typed value) where it is.
    if (Watched == m_grid->viewport() && Event->type() == QEvent::MouseButtonPress) {
        if (!HasPendingEntry())
            return false;
        bool written = false;
        Guarded([&] { written = ConfirmPending(); });
        return !written;
    }
    const int key = PlainKey(Event);
    if (key == 0)
        return false;
    const bool enter = IsEnterKey(key);
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    bool handled = false;
    Guarded([&] {
        TDataSet *l = m_data->Lines;
        if (Watched == eREF || Watched == eD) {
            // Up and Down walk the dropped-down products; Enter takes the one shown.
            if (upDown && DropDown->IsShown()) {
                DropDown->Step(key == Qt::Key_Down);
                handled = true;
            } else if (enter && DropDown->IsShown() && !(Watched == eREF && m_searchField == 2)) {
                DropDown->Choose();
                handled = true;
            }
        } else if (Watched == eDepot || Watched == eDestination) {
            // A list keeps Up and Down for its own items; Left and Right leave it.
            if (key == Qt::Key_Left || key == Qt::Key_Right) {
                if (QWidget *w = key == Qt::Key_Left ? m_keys->PreviousEdit(static_cast<QWidget *>(Watched))
                                                     : m_keys->NextEdit(static_cast<QWidget *>(Watched)))
                    w->setFocus();
                handled = true;
            } else if (upDown) {
                auto *c = static_cast<QComboBox *>(Watched);
                c->setCurrentIndex(
                    std::clamp(c->currentIndex() + (key == Qt::Key_Down ? 1 : -1), 0, c->count() - 1));
                handled = true;
            }
        } else if (Watched == Texte) {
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
