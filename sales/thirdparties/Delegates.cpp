/*
 * Builds the card window for sales delegates or, when Kind is 2, for depots, from the shared shell
 * plus tabs that depend on the kind. The base class drives it through the overrides: FormShow
 * opens the list, Moved follows the current row, and OpenTabData loads stock and packaging when
 * their tab is chosen. For delegates, a minimum-load list is typed in place, with its last row
 * serving as the entry line. TheCode remembers which holder's data was last opened, so that it is
 * not reread needlessly.
 */
#include "sales/thirdparties/Delegates.h"
#include "core/datamodule/Globals.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "components/GMButtons.h"
#include "components/Recherche.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/dialogs/OptionsControls.h"
#include "core/session/Rights.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "core/datamodule/TDM_Keys.h"
#include "sales/thirdparties/Delegates_Data.h"
#include "sales/thirdparties/StockTiers.h"
#include "sales/thirdparties/Tiers_Emballage.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace
{
// Returns string literals because Spec stores bare pointers, which must stay valid as long as the
// window does. A Kind other than 2 gets the delegates' caption.
const char *DelegateCaption(int Kind)
{
    return Kind == 2 ? "Dépôts" : "Délégués commerciaux ";
}
} // namespace

// The steps depend on each other: the data frame comes first, then buildShell, which creates the
// tab control and header edits used after it, then the tabs.
TDelCom::TDelCom(int Kind, QWidget *parent)
    : TCardWindow({DelegateCaption(Kind), DelegateCaption(Kind),
                   "Êtes vous sûr de vouloir supprimer ce tiers ?",
                   "Veuillez introduire un nouveau matricule pour ce délégué", true, false, true, nullptr},
                  parent)
{
    setObjectName(Kind == 2 ? QStringLiteral("FDepots") : QStringLiteral("DelCom"));
    Data = new TData_DELEGUE(Kind, this);
    buildShell(Data->DELEGUES, Data->dsDELEGUES,
               {{"PRINCIPAL", "N°"}, {"RSOUNOM", Kind == 2 ? "Dépôt" : "Nom et prénom"}});
    if (Kind == 0) // the delegates' list prints; the depots' does not
        Navigator->setVisibleBtns(TqoDBButtonSet(Navigator->VisibleBtns()) << dxPrint);
    // The name's caption: a person for a delegate, a firm for a depot.
    rxClient->setTitleCaption(Kind == 2 ? QStringLiteral("Dénomination :")
                                        : QStringLiteral("Nom et prénom :"));
    DetailsDelegue = LaPage;
    DetailsDelegue->setObjectName(QStringLiteral("DetailsDelegue"));
    // This tab has to be added first, since Moved disables every tab from index 1 up while a card
    // is being created.
    QWidget *info =
        addTab(Kind == 2 ? QStringLiteral("Informations sur le dépôt") : QStringLiteral("Informations"));
    addEdit(info, formOf(info), Data->dsDELEGUES, "ADRESSE", "Adresse :");
    addEdit(info, formOf(info), Data->dsDELEGUES, "PRIX", "Tarif app/Défaut :");
    if (Kind == 2)
        for (const auto &[f, c] :
             {std::pair{"NRC", "Registre de commerce :"}, std::pair{"AI", "N° d'article d'imposition :"},
              std::pair{"MF", "Matricule fiscal/ NIF :"}, std::pair{"NIS", "N.I.S :"}})
            addEdit(info, formOf(info), Data->dsDELEGUES, f, c);
    else
        addEdit(info, formOf(info), Data->dsDELEGUES, "COEFFICIENT", "Coéfficient régional :")
            ->setReadOnly(true);
    // TFX 1: the holder keeps no stock; a depot says so once, when it is created ("Externe").
    NoStock = new TGMCheckBox(QStringLiteral("Ne possède pas de stock"), info);
    NoStock->setObjectName(QStringLiteral("eTFX"));
    BindCheckBox(NoStock, Data->dsDELEGUES, QStringLiteral("TFX"));
    formOf(info)->addRow(NoStock);
    // TCHARGEMENT 1: the holder's documents count units, not packs.
    IgnoreMult = new TGMCheckBox(QStringLiteral("Ignorer le multiplicateur de quantités"), info);
    IgnoreMult->setObjectName(QStringLiteral("eTCHARGEMENT"));
    BindCheckBox(IgnoreMult, Data->dsDELEGUES, QStringLiteral("TCHARGEMENT"));
    formOf(info)->addRow(IgnoreMult);
    // Externe and NoStock are bound to the same field, so a depot's card shows one TFX value in
    // two boxes. Moved enables Externe only during creation or on an empty list.
    if (Kind == 2) {
        Externe = new TGMCheckBox(QStringLiteral("Externe"), info);
        Externe->setObjectName(QStringLiteral("eExterne"));
        BindCheckBox(Externe, Data->dsDELEGUES, QStringLiteral("TFX"));
        formOf(info)->addRow(Externe);
    }
    QWidget *stock = addTab(QStringLiteral("Etat des stocks"));
    Dotations = new TStockTiers(stock);
    Dotations->DockTo(stock);
    // Without packaging neither the tab nor the panel is made, which is why OpenTabData tests
    // Emballage before using it.
    if (HasPackaging()) {
        // Depots' packaging balances are edited by the administrator or with right 710.
        CanEditEmballage = Kind == 2 && HasRight(Rights::PackagingCredits);
        QWidget *packaging = addTab(QStringLiteral("Emballages"));
        Emballage = new TEmbTiers(packaging);
        Emballage->DockTo(packaging, CanEditEmballage);
    }
    if (Kind == 0) {
        QWidget *com = addTab(QStringLiteral("Commissions"));
        PaliersGrid =
            addGrid(com, Data->dsPaliers,
                    {{"POINTS", "Points"}, {"COMMISSION", "Valeur du point"}, {"DIVISEUR", "Diviseur"}});
        com->layout()->addWidget(PaliersGrid);
        PaliersLines = rowEditor(PaliersGrid, Data->dsPaliers, {"POINTS", "COMMISSION", "DIVISEUR"});
        QWidget *min = addTab(QStringLiteral("Chargement minimal"));
        ChargementGrid = addGrid(min, Data->dsChargementMin,
                                 {{"REF", "Réf."}, {"D", "Désignation"}, {"QTE", "Qte Initiale"}});
        ChargementGrid->setObjectName(QStringLiteral("ChargementGrid"));
        // The grid itself takes no typing; changes go through the editors that
        // buildChargementLines lays over it, so each one passes ConfirmChargement.
        ChargementGrid->setReadOnly(true);
        min->layout()->addWidget(ChargementGrid);
        buildChargementLines();
    }
}

void TDelCom::buildChargementLines()
{
    // The entry line: a product searched on the last row, the quantity on every row.
    TqoDataSet *C = Data->ChargementMin;
    // The entry line is recognised by the value 2147483647 in PRODUIT. A closed dataset counts as
    // having none, so the field is not read then.
    const auto onEntry = [C] {
        return C->Active() && C->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647;
    };
    ChargementLines = new TGridRowEditor(ChargementGrid, Data->dsChargementMin);
    // Both searches work over the same Produits dataset, and OnConfirm takes the product from its
    // current row whichever of the two was used. They are offered on the entry line alone, so the
    // product of an existing line cannot be swapped.
    for (const char *f : {"REF", "D"}) {
        auto *search = new TRecherche;
        search->setObjectName(QStringLiteral("rx") + QString::fromLatin1(f));
        search->setDataSet(Data->Produits);
        search->setField(QString::fromLatin1(f));
        ChargementLines->AddEditor(search, QString::fromLatin1(f), TLineEntry::Search, onEntry);
        (f[0] == 'R' ? rxRef : rxD) = search;
    }
    QteEdit = new QLineEdit;
    QteEdit->setObjectName(QStringLiteral("QteEdit"));
    QteEdit->setAlignment(Qt::AlignRight);
    ChargementLines->AddEditor(QteEdit, QStringLiteral("QTE"), TLineEntry::Confirming);
    // The entry line is not a stored product, so the button's condition excludes it along with an
    // empty list.
    ChargementLines->AddDeleteButton(
        QStringLiteral("DeleteChargement"), QStringLiteral("Supprime l'article de la liste"),
        [this, C] {
            if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionée ?"),
                       mtConfirmation, mbYes | mbNo) == 6)
                C->Delete();
        },
        [onEntry, C] { return !onEntry() && !C->IsEmpty(); });
    ChargementLines->OnConfirm = [this, C, onEntry](bool Forward) {
        // Read before confirming, because ConfirmChargement may change the current row and the
        // answer would then describe another line.
        const bool entry = onEntry();
        const bool searchEmpty = rxRef->text().isEmpty() && rxD->text().isEmpty();
        const int product =
            Data->Produits->IsEmpty() ? 0 : Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
        // The quantity may be typed with a comma: "2,5" becomes 2.5, while text that is not a
        // number becomes 0. An empty product list passes product 0, and searchEmpty reports that
        // neither search holds text. A refusal returns false before any move.
        if (!Data->ConfirmChargement(
                product, QteEdit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                searchEmpty))
            return false;
        // After an existing line the cursor goes on to the next or previous row, according to
        // Forward; after the entry line no move is made here.
        if (!entry)
            Forward ? C->Next() : C->Prior();
        return true;
    };
    ChargementLines->OnClear = [this](QWidget *) {
        rxRef->ForceClear();
        rxD->ForceClear();
        QteEdit->clear();
    };
    // The editors are shared by all rows, so they are reloaded at each change of row: blank on the
    // entry line, the stored quantity elsewhere. Without this, the quantity of the row just left
    // could be confirmed on the new one.
    ChargementLines->OnRowChanged = [this, C, onEntry] {
        const bool entry = onEntry();
        QteEdit->setText(entry ? QString() : C->FieldByName(QStringLiteral("QTE"))->AsString());
        if (entry) {
            rxRef->ForceClear();
            rxD->ForceClear();
        }
    };
}

void TDelCom::showEvent(QShowEvent *e)
{
    TCardWindow::showEvent(e);
    // When the window comes back after an earlier showing, an open product list is reread so that
    // the searches reflect products changed meanwhile. m_seen is set last, which keeps the first
    // showing out of this.
    if (m_seen && Data->Produits->Active())
        Guarded([this] { Data->Produits->Refresh(); });
    m_seen = true;
}

TqoDataSet *TDelCom::CardList() const
{
    return Data->DELEGUES;
}

// Codes are typed by hand when FORMAT_TIERS is 0 or less; from 1 upwards they are not.
bool TDelCom::HandTyped() const
{
    return CompanyInt(QStringLiteral("FORMAT_TIERS")) < 1;
}

bool TDelCom::Undeletable() const
{
    return Data->DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger() == 0;
}

void TDelCom::FormShow()
{
    Data->OpenDELEGUES();
}

void TDelCom::Moved()
{
    TqoDataSet *D = Data->DELEGUES;
    // An empty list is treated like a card being created: there is no stored holder whose stock,
    // packaging or commissions could be shown.
    const bool inserting = D->State() == dsInsert || D->IsEmpty();
    if (Externe)
        Externe->setEnabled(inserting);
    for (int i = 1; i < DetailsDelegue->count(); ++i)
        DetailsDelegue->setTabEnabled(i, !inserting);
    // Leaves TheCode as it was, so dropping a new card and returning to the previous holder does
    // not reopen the same data.
    if (inserting)
        return;
    const int code = D->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // Moves that stay on the same holder cost nothing: going from code 12 to 12 does nothing, from
    // 12 to 15 calls OpenDotation once.
    if (code != TheCode) {
        TheCode = code;
        Data->OpenDotation();
    }
}

// The dataset and the report folder are handed to the runner before ShowModal, which works with
// both. The runner is borrowed from the service and must not be deleted here.
void TDelCom::NavigatorPrint()
{
    BindReportDocuments(Data->DELEGUES, QStringLiteral("Tiers"));
    IReportRunner *runner = Service<IReportRunner>::Get().get();
    runner->SetLoadedDataSet(Data->DELEGUES);
    runner->SetReportFolder(DocumentReportFolder(QStringLiteral("Délégués")));
    runner->ShowModal();
}

// Tabs are matched by caption, so these texts must equal the ones given to addTab in the
// constructor; after a change on one side the tab would stay without its data. Other captions open
// nothing here.
void TDelCom::OpenTabData(const QString &Caption)
{
    if (Caption == QStringLiteral("Etat des stocks"))
        Dotations->OpenDotation(Data->DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger());
    else if (Caption == QStringLiteral("Emballages") && Emballage)
        Emballage->OpenEmballage(0, Data->DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger());
}
