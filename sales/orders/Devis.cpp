/*
 * Sets up the shared sales editor for quotes and adds what they need beyond it. The Elements table
 * and the constructor describe the screen; after that the base class drives the work through the
 * overridden methods. LineEditorsShown decides which of the two extra editors, free text and VAT,
 * appear on a row, and CompleteTypedLine puts their contents into the line being written. Both
 * depend on the free-entry box and on whether the row is the new-product one. Duplicating and
 * printing post the pending header first, so they work from a written quote.
 */
#include "sales/orders/Devis.h"
#include "core/session/OptionNames.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/EntryEdits.h"

#include "sales/documents/SalesPricing.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "components/Recherche.h"
#include "sales/documents/DocumentTerms.h"
#include "sales/documents/ListCriteria.h"
#include "sales/documents/SalesLists.h"
#include "sales/documents/TariffList.h"
#include "documents/editor/LineOperations.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// A row of nulls closes the table; a new column goes before it.
const GridColumn QuoteColumns[] = {{"Imprimé", " ", 60},
                                   {"N°", "N°", 90},
                                   {"OPDATE", "Date", 90},
                                   {"Dénomination", "Client", 240},
                                   {"TotalTTC", "Total TTC", 100},
                                   {"EtabliPar", "Etabli par", 110},
                                   {"CREATION", "Année d'insertion", 90},
                                   {nullptr, nullptr, 0}};

// Text that TypedNumber refuses counts as 0. A caller for whom blank means something else tests
// the text first, as CompleteTypedLine does.
double NumberOf(const QLineEdit *Edit)
{
    bool ok = false;
    const double v = TypedNumber(Edit->text(), ok);
    return ok ? v : 0;
}

} // namespace

// Designated initialisers follow the order in which TSalesEditorElements declares its members, so
// a new entry goes at its declared place, not simply at the end.
const TSalesEditorElements TFDevis::Elements = {
    .Caption = "Devis / Factures proforma",
    .LineGrid = "GDevis",
    .BodyPages = "CorpsDevis",
    .FirstBodyPage = "Détails du devis",
    .ListTemplate = "DEVIS.SQL",
    .TtcCaption = "Saisie des prix en TTC",
    .NavigatorCaption = "Devis",
    .FirstPage = "Devis",
    .CancelNewQuestion = nullptr,
    .RetailBox = false,
    .NatureChoice = false,
    .ListColumns = QuoteColumns,
    .Disbursements = false,
    .OptionsKey = "SOFTWARE/ZQ/N8/CONFIG/DEVIS",
    .ReadFromEnd = true,
    // Orders and quotes are not priced from their costs.
    .LineOperations =
        (TLineOperations::Delete | TLineOperations::Move | TLineOperations::Comment | TLineOperations::Rate)
            .toInt(),
    .RateCaption = "+/- les prix ",
    .LineDesignation = true,
    .LastPriceHint = true,
    .TariffExemptions = true,
    .NumberCriterion = "N° du devis :",
    // A quote goes to a customer or a prospect.
    .CustomerCaption = "&Tiers :",
};

TFDevis::TFDevis(QWidget *parent, int Tag) : TSalesEditor(Elements, new TDM_DEVIS(nullptr, Tag), parent)
{
    // The base received a TDM_DEVIS in the initialiser list, which is what makes this static cast
    // valid.
    Data = static_cast<TDM_DEVIS *>(Frame());
    SortByNumberOrDate(Grille, Data->Devis);
    AddDateCriteria();
    ListCriteria = new TDocumentListCriteria(
        this, Rows(), Criteria(), {.CustomerCaption = "Client / Prospect", .RemovalVoucher = false});
    Multiplicateurs->setText(QStringLiteral("Utiliser les multiplicateurs"));
    // The quantity multiplier each line counts.
    AddGridColumns(LineGrid, {{"MQX", "Mult. Qté", 70}});
    cbSaisieLibre = new QCheckBox(QStringLiteral("Saisie libre"), this);
    cbSaisieLibre->setObjectName(QStringLiteral("cbSaisieLibre"));
    DupliquerDevis = new QPushButton(QStringLiteral("Dupliquer ce devis"), this);
    DupliquerDevis->setObjectName(QStringLiteral("DupliquerDevis"));
    LineTools()->insertWidget(1, cbSaisieLibre);
    DupliquerLignes = new QPushButton(QStringLiteral("Dupliquer ce devis"), this);
    DupliquerLignes->setObjectName(QStringLiteral("DupliquerLignes"));
    // Without focus of its own, the button leaves the keyboard in the line editor when it is
    // clicked.
    DupliquerLignes->setFocusPolicy(Qt::NoFocus);
    LineTools()->insertWidget(2, DupliquerLignes);
    auto *panel = qobject_cast<QBoxLayout *>(SelectionPanel()->layout());
    panel->addWidget(DupliquerDevis);
    Deplacer = new QPushButton(QStringLiteral("Déplacer vers l'année en cours"), this);
    Deplacer->setObjectName(QStringLiteral("Deplacer"));
    panel->addWidget(Deplacer);
    eLIBRE = new QLineEdit;
    eLIBRE->setObjectName(QStringLiteral("eLIBRE"));
    eTVA = new QLineEdit;
    eTVA->setObjectName(QStringLiteral("eTVA"));
    eTVA->setAlignment(Qt::AlignRight);
    // Both start hidden; LineEditorsShown then settles row by row which one appears.
    eLIBRE->hide();
    eTVA->hide();
    AddLineEditor(eLIBRE, QStringLiteral("D"));
    AddLineEditor(eTVA, QStringLiteral("TVA"));
    Tarif = new TDefaultTariff(this, Rows().HeaderRow);
    Terms = new TDocumentTerms(this, Rows(),
                               {.ValidityAndGuarantee = true, .Balances = false, .NoteLength = 100});
    // The tariff's price is shown with the rate the line is typed with.
    Prices = new TTariffPage(this, SalesPricing::TariffRules::Quotes, false, [this] {
        // A typed rate wins only while its editor is visible and filled: with 10 typed and a
        // product at 20, the price is shown with 10. The product is reached through Prices, so
        // this can run only once that member is assigned.
        return eTVA->isVisible() && !eTVA->text().trimmed().isEmpty() ? NumberOf(eTVA)
                                                                      : Prices->List->Product().Tva;
    });
    connect(cbSaisieLibre, &QCheckBox::toggled, this, GuardSlot([this](bool) {
                // The focus follows what is visible after the move, not the box itself: if eLIBRE
                // is not shown, the reference editor gets it.
                GoToNewProductRow();
                if (eLIBRE->isVisible())
                    eLIBRE->setFocus();
                else
                    rxRef->setFocus();
            }));
    for (QPushButton *b : {DupliquerDevis, DupliquerLignes})
        connect(b, &QPushButton::clicked, this, GuardSlot([this] { DupliquerClick(); }));
    connect(Deplacer, &QPushButton::clicked, this, GuardSlot([this] { DeplacerClick(); }));
}

void TFDevis::PrepareData()
{
    // The zero-delay rule counts quotes saved since the editor last prepared its data.
    LastDevisCode = 0;
    TSalesEditor::PrepareData();
}

QList<QCheckBox *> TFDevis::RememberedBoxes() const
{
    return TSalesEditor::RememberedBoxes() << cbSaisieLibre;
}

bool TFDevis::IsConverted()
{
    return Data->IsConverted();
}

// Gives 0 when the company record is not open or has no such field, so callers need no test of
// their own.
double TFDevis::companyVat() const
{
    const TField *f = DM && DM->Entreprise && DM->Entreprise->Active()
                          ? DM->Entreprise->FindField(QStringLiteral("TVA"))
                          : nullptr;
    return f ? f->AsFloat() : 0;
}

// The box alone is not enough: an existing line is still handled as an ordinary one while it is
// ticked.
bool TFDevis::freeEntryRow() const
{
    return cbSaisieLibre->isChecked() && Data->IsNewProductRow();
}

void TFDevis::LineEditorsShown(bool NewRow, bool Cleared)
{
    const bool free = NewRow && cbSaisieLibre->isChecked();
    if (free) {
        rxRef->hide();
        rxD->hide();
    }
    // Read before setVisible changes it. Only a row that has just become free, or was cleared, is
    // reset below; otherwise a second call on the same row would wipe the text being typed.
    const bool wasFree = eLIBRE->isVisible();
    eLIBRE->setVisible(free);
    // The VAT of a line is typed only where the company allows it. The row is read as laid, the
    // window on screen or not (a line written as its tab is left).
    eTVA->setVisible(OptTypeGest[Gest::VatEditable] && QteEdit->isVisibleTo(this));
    if (free) {
        if (!wasFree || Cleared) {
            eLIBRE->clear();
            // Twelve significant digits, no trailing zeros: 20.0 shows as 20 and 5.5 as 5.5.
            eTVA->setText(QString::number(companyVat(), 'g', 12));
            eLIBRE->setFocus();
        }
    } else if (!NewRow && QteEdit->isVisibleTo(this)) {
        eTVA->setText(QString::number(Data->DD->FieldByName(QStringLiteral("TVA"))->AsFloat(), 'g', 12));
    }
    PlaceLineEditors();
}

void TFDevis::CompleteTypedLine(TSalesDocumentData::TTypedLine &Line)
{
    // New quote lines always count their multiplier; an existing line keeps its own.
    Line.Multipliers = 1;
    // A free line carries its text and product 0. A blank VAT editor means the company's rate,
    // while a typed 0 stays 0: with a company rate of 20, blank gives 20 and "0" gives 0.
    if (freeEntryRow()) {
        Line.FreeText = eLIBRE->text();
        Line.Product = 0;
        Line.Vat = eTVA->text().trimmed().isEmpty() ? companyVat() : NumberOf(eTVA);
        Line.VatShown = true;
        return;
    }
    // On a product line a blank or hidden editor leaves Vat and VatShown as the caller set them;
    // there is no fallback to the company's rate here.
    if (eTVA->isVisibleTo(this) && !eTVA->text().trimmed().isEmpty()) {
        Line.Vat = NumberOf(eTVA);
        Line.VatShown = true;
    }
}

bool TFDevis::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && (Watched == eLIBRE || Watched == eTVA)) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The right arrow leaves the field only from the end of the text: in a text of 5
        // characters it moves on from position 5, but from 3 it just moves the cursor.
        if (Watched == eLIBRE &&
            (enter || (key->key() == Qt::Key_Right && eLIBRE->cursorPosition() == eLIBRE->text().size()))) {
            QteEdit->setFocus();
            return true;
        }
        if (Watched == eTVA && enter) {
            bool taken = false;
            Guarded([&] { taken = ConfirmLine(1); });
            return true;
        }
    }
    return TSalesEditor::eventFilter(Watched, Event);
}

void TFDevis::DupliquerClick()
{
    TDataSet *h = Data->Devis;
    if (!IsReady() || h->State() == dsInsert)
        return;
    // Key and prefix are read now because h stands on the new header once DoNew or BeginNew has
    // run. The original's customer is fetched by a query on this key for the same reason.
    const int origine = Data->DocumentKey().toInt();
    const int prefix = h->FieldByName(QStringLiteral("PFX"))->AsInteger();
    if (prefix == 0)
        DoNew();
    else
        BeginNew(prefix);
    // Starting a quote may not succeed; without a header in insertion, going on would write the
    // customer into the wrong quote.
    if (h->State() != dsInsert)
        return;
    // The copy goes to the customer of the original.
    h->FieldByName(QStringLiteral("CLIENT"))
        ->setValue(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT CLIENT FROM DEVIS WHERE ID=?"), {origine}));
    // The new header is posted before Duplicate copies into it, and the lines held by the editor
    // are forgotten afterwards so that the copied ones are shown.
    PostHeader();
    Data->Duplicate(origine);
    ForgetLines();
    ScrollDocument();
}

void TFDevis::DeplacerClick()
{
    if (Data->MoveToCurrentYear())
        DoEdit();
}

void TFDevis::PrintDocument()
{
    // Changes still pending in the header are written first, so the printout has them. The call
    // below needs its "::", since this method hides the free function of the same name.
    PostHeader();
    ::PrintDocument(Data->Devis, IsTPM() ? QStringLiteral("Devis/TPM") : QStringLiteral("Devis"),
                    QStringLiteral("Devis"));
    ScrollDocument();
}

void TFDevis::CustomerBalancesShown()
{
    Terms->ShowBalances(IsReady());
}

void TFDevis::DocumentShown(bool Ready)
{
    Terms->Show(Ready);
    if (Tarif)
        Tarif->Show(Ready);
}

bool TFDevis::FormKey(QKeyEvent *Event)
{
    // Plain F3 is consumed in every case, even when the price list does not open, so the base
    // class does not act on it. With Ctrl or Alt it goes on to the base.
    if (Event->key() == Qt::Key_F3 && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Free entry has no product to price.
        if (!IsTPM() && !cbSaisieLibre->isChecked() && Prices->Toggle()) {
            VueProduit->show();
            PlaceLineEditors();
        }
        return true;
    }
    return TSalesEditor::FormKey(Event);
}
