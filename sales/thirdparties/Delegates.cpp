#include "sales/thirdparties/Delegates.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "core/Rights.h"
#include "core/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "core/TDM_Keys.h"
#include "sales/thirdparties/Delegates_Data.h"
#include "sales/thirdparties/StockTiers.h"
#include "sales/thirdparties/Tiers_Emballage.h"

#include <QFormLayout>
#include <QLayout>
#include <QTabWidget>

namespace
{
const char *DelegateCaption(int Kind)
{
    return Kind == 2 ? "Dépôts" : "Délégués commerciaux ";
}
} // namespace

TDelCom::TDelCom(int Kind, QWidget *parent)
    : TCardWindow({DelegateCaption(Kind), DelegateCaption(Kind),
                   "Êtes vous sûr de vouloir supprimer ce tiers ?",
                   "Veuillez introduire un nouveau matricule pour ce délégué", true, false, true},
                  parent)
{
    setObjectName(Kind == 2 ? QStringLiteral("FDepots") : QStringLiteral("DelCom"));
    Data = new TData_DELEGUE(Kind, this);
    buildShell(Data->DELEGUES, Data->dsDELEGUES,
               {{"PRINCIPAL", "N°"}, {"RSOUNOM", Kind == 2 ? "Dépôt" : "Nom et prénom"}});
    if (Kind == 0) // the delegates' list prints; the depots' does not
        Navigator->setVisibleBtns(TqoDBButtonSet(Navigator->VisibleBtns()) << dxPrint);
    DetailsDelegue = LaPage;
    DetailsDelegue->setObjectName(QStringLiteral("DetailsDelegue"));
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
    QWidget *stock = addTab(QStringLiteral("Etat des stocks"));
    Dotations = new TStockTiers(stock);
    Dotations->DockTo(stock);
    if (HasPackaging()) {
        // Depots' packaging balances are edited by the administrator or with right 710.
        CanEditEmballage = Kind == 2 && HasRight(710);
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
        QWidget *min = addTab(QStringLiteral("Chargement minimal"));
        ChargementGrid =
            addGrid(min, Data->dsChargementMin, {{"PRODUIT", "Produit"}, {"QTE", "Qte Initiale"}});
        ChargementGrid->setReadOnly(true);
        min->layout()->addWidget(ChargementGrid);
    }
}

TqoDataSet *TDelCom::CardList() const
{
    return Data->DELEGUES;
}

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
    const bool inserting = D->State() == dsInsert || D->IsEmpty();
    for (int i = 1; i < DetailsDelegue->count(); ++i)
        DetailsDelegue->setTabEnabled(i, !inserting);
    if (inserting)
        return;
    const int code = D->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (code != TheCode) {
        TheCode = code;
        Data->OpenDotation();
    }
}

void TDelCom::NavigatorPrint()
{
    BindReportDocuments(Data->DELEGUES, QStringLiteral("Tiers"));
    IReportRunner *runner = Service<IReportRunner>::Get().get();
    runner->SetLoadedDataSet(Data->DELEGUES);
    runner->SetReportFolder(DocumentReportFolder(QStringLiteral("Délégués")));
    runner->ShowModal();
}

void TDelCom::OpenTabData(const QString &Caption)
{
    if (Caption == QStringLiteral("Etat des stocks"))
        Dotations->OpenDotation(Data->DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger());
    else if (Caption == QStringLiteral("Emballages") && Emballage)
        Emballage->OpenEmballage(0, Data->DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger());
}
