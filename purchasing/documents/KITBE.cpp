/*
 * Shows the components of a receipt line's kit in a read-only grid, with an entry strip over the
 * current row to add, change or delete one. OpenKit loads the kit through Data and names the
 * product in the heading. Each scroll of the component set then calls MesKits, which moves the
 * strip and fills its edits, and a confirmed entry goes through ConfirmKit to Data, which checks
 * and stores it. What the strip does depends on whether the current row is the placeholder, where
 * a new component is typed, or a stored one.
 */
#include "purchasing/documents/KITBE.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "documents/editor/LineOperations.h"
#include "documents/editor/LineQuestions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryRow.h"
#include "purchasing/documents/Amounts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFKITBE::TFKITBE(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFKITBE"));
    // Created first: the grid, the strip and the delete button below all take sets or settings
    // from it.
    Data = new TKitBEData(this);
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Modification de la composition du produit :"), this));
    eRef = new QLabel(this);
    eD = new QLabel(this);
    head->addWidget(eRef);
    head->addWidget(eD, 1);
    Revenir = new QPushButton(QStringLiteral("Revenir au bon"), this);
    Button3 = new QPushButton(QStringLiteral("Calculer"), this);
    head->addWidget(Revenir);
    head->addWidget(Button3);
    root->addLayout(head);
    auto *area = new QWidget(this);
    auto *al = new QVBoxLayout(area);
    al->setContentsMargins(0, 0, 0, 0);
    kitGrid = BoundGrid(area, QStringLiteral("kitGrid"), Data->dsKitBE,
                        {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                         {QStringLiteral("D"), QStringLiteral("Désignation")},
                         {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                         {QStringLiteral("PRIX"), QStringLiteral("Prix théorique")},
                         {QStringLiteral("LIV"), QStringLiteral("Quantité livrée")},
                         {QStringLiteral("PUHT"), QStringLiteral("P.U.H.T")}},
                        100);
    kitGrid->setReadOnly(true);
    kitGrid->setToolTip(QStringLiteral("Cet espace affiche les articles entrant dans la composition du\r\n "
                                       "produit, objet de modification."));
    al->addWidget(kitGrid);
    root->addWidget(area, 1);
    // Without a data module the searches get no product set, and ConfirmKit then finds no product
    // either.
    Row = new TLineEntryRow(kitGrid, DM ? DM->Produits : nullptr, this);
    rxRef_ = Row->RefSearch();
    rxRef_->setObjectName(QStringLiteral("rxRef_"));
    rxD_ = Row->DSearch();
    rxD_->setObjectName(QStringLiteral("rxD_"));
    Row->SetSearchColumns(QStringLiteral("REF"), QStringLiteral("D"));
    QteKit = Row->AddValue(QStringLiteral("QteKit"), QStringLiteral("QTE"), TLineEntry::Value);
    PrixKIT = Row->AddValue(QStringLiteral("PrixKIT"), QStringLiteral("PRIX"), TLineEntry::Confirming);
    // The rules for deleting, such as the last component that must stay, are in Data->KitLines,
    // filled by the TKitBEData constructor.
    MinusKit = (new TLineOperations(&Data->KitLines, TLineOperations::Delete, {.Row = Row}, this))->Minus;
    Entry = Row->Keys();
    Entry->OnConfirm = [this](bool forward) { return ConfirmKit(forward); };
    Entry->OnClear = [this](QWidget *) { clearEntry(); };
    // Set once the strip and its edits exist, since MesKits uses them at the first scroll.
    Data->kitBE->AfterScroll = [this](TDataSet *) { MesKits(); };
    connect(Button3, &QPushButton::clicked, this, GuardSlot([this] { Data->Calculer(); }));
}

// Lines must be on the line whose kit is wanted, and Data keeps the pointer for later
// calculations.
void TFKITBE::OpenKit(TDataSet *Lines)
{
    Data->OpenKit(Lines);
    eRef->setText(Lines->FieldByName(QStringLiteral("REF"))->AsString());
    eD->setText(Lines->FieldByName(QStringLiteral("D"))->AsString());
    // Called outright so that the strip is right after loading even if no scroll was signalled.
    MesKits();
}

// A stored row puts its quantity and price in the edits. The placeholder empties them just when it
// is reached from a stored row; a refresh while already on it keeps what is being typed.
void TFKITBE::MesKits()
{
    const bool placeholder = Data->IsPlaceholderRow();
    const bool cameBack = Row->Follow(placeholder);
    if (!placeholder) {
        QteKit->setText(ShownNumber(FieldNumber(Data->kitBE, "QTE")));
        PrixKIT->setText(ShownNumber(FieldNumber(Data->kitBE, "PRIX")));
    } else if (cameBack) {
        clearEntry();
    }
}

void TFKITBE::clearEntry()
{
    Row->ClearSearches();
    QteKit->setText(ShownNumber(0));
    PrixKIT->setText(ShownNumber(0));
    // On a stored row the focus stays where it is, as its product is fixed and there is nothing to
    // search for.
    if (Data->IsPlaceholderRow())
        FocusAndSelect(rxRef_);
}

// Returns true when the entry was stored and the strip has moved on; false leaves the operator on
// the entry.
bool TFKITBE::ConfirmKit(bool Forward)
{
    // Taken once, before anything is written: looking for a duplicate or posting moves the current
    // row, and both the check and the move below need to know where the entry began.
    const bool fresh = Data->IsPlaceholderRow();
    int product = 0, nature = 0;
    // The product is the current record of the shared product set. With none, nature stays 0,
    // which Data->ConfirmKit refuses for a new component.
    if (fresh && DM && DM->Produits && !DM->Produits->IsEmpty()) {
        product = DM->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
        nature = DM->Produits->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    }
    // The answers are passed in so that the same call can be made again once a question has been
    // answered.
    const TLineOutcome r = RunTypedLine(
        [&](const TLineAnswers &Answers) {
            return Data->ConfirmKit(fresh, product, nature, TypedNumber(QteKit), TypedNumber(PrixKIT),
                                    Answers);
        },
        this, [](TLineField) -> QWidget * { return nullptr; });
    if (!r.stored())
        return false;
    // A stored row leads to its neighbour in the direction of the key; a new entry goes to the end
    // of the list, even when it updated an existing component.
    if (!fresh)
        Forward ? Data->kitBE->Next() : Data->kitBE->Prior();
    else
        Data->kitBE->Last();
    // Next or Prior may have nowhere to go; the edits then still show the stored values again.
    MesKits();
    return true;
}
