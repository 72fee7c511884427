#include "sales/orders/BCC.h"

#include "core/DocumentActions.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/qoMessages.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace
{

const TSalesColumn OrderColumns[] = {{"N°", "N°", 90},
                                     {"OPDATE", "Date", 90},
                                     {"Dénomination", "Client", 240},
                                     {"TotalTTC", "Total TTC", 100},
                                     {"eEtat", "Etat", 80},
                                     {"EtabliPar", "Etabli par", 110},
                                     {nullptr, nullptr, 0}};

} // namespace

const TSalesEditorElements TBCCF::Elements = {
    .Caption = "Bon de Commande Client",
    .LineGrid = "GrilleBCC",
    .BodyPages = "CorpsBCC",
    .FirstBodyPage = "Détails de la commande",
    .ListTemplate = "BCC.sql",
    .TtcCaption = "Saisie des prix en TTC",
    .NavigatorCaption = "Entête BC",
    .FirstPage = "Bon de Commande",
    .CancelNewQuestion = nullptr,
    .RetailBox = false,
    .NatureChoice = false,
    .ListColumns = OrderColumns,
    .Disbursements = false,
    .OptionsKey = "SOFTWARE/ZQ/QVN/CONFIG/BCC",
};

TBCCF::TBCCF(QWidget *parent) : TSalesEditor(Elements, new TDataBC, parent)
{
    Data = static_cast<TDataBC *>(Frame());
    AddDateCriteria();
    QWidget *panel = SelectionPanel();
    auto *h = qobject_cast<QBoxLayout *>(panel->layout());
    h->addWidget(new QLabel(QStringLiteral("Afficher"), panel));
    Modele = new QComboBox(panel);
    Modele->setObjectName(QStringLiteral("Modele"));
    Modele->addItems({QStringLiteral("Toutes les commandes"), QStringLiteral("Commandes annulées"),
                      QStringLiteral("Instances de livraison")});
    h->addWidget(Modele);
    Annuler = new QPushButton(QStringLiteral("Annuler cette commande"), panel);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Dupliquer = new QPushButton(QStringLiteral("Dupliquer"), panel);
    Dupliquer->setObjectName(QStringLiteral("Dupliquer"));
    AnnulerTout = new QPushButton(QStringLiteral("Annuler tout"), panel);
    AnnulerTout->setObjectName(QStringLiteral("AnnulerTout"));
    for (QPushButton *b : {Annuler, Dupliquer, AnnulerTout})
        h->addWidget(b);
    connect(Modele, &QComboBox::currentIndexChanged, this, GuardSlot([this](int) { FindCriteria(); }));
    connect(Annuler, &QPushButton::clicked, this, GuardSlot([this] { AnnulerClick(); }));
    connect(Dupliquer, &QPushButton::clicked, this, GuardSlot([this] { DupliquerClick(); }));
    connect(AnnulerTout, &QPushButton::clicked, this, GuardSlot([this] { AnnulerToutClick(); }));
}

QString TBCCF::ListTemplate() const
{
    switch (Modele ? Modele->currentIndex() : 0) {
    case 1:
        return QStringLiteral("BCC.CANCEL.sql");
    case 2:
        return QStringLiteral("BCC.RELIQUAT.sql");
    default:
        return QStringLiteral("BCC.sql");
    }
}

void TBCCF::LineEditorsShown(bool, bool)
{
    const bool present = IsReady();
    const int etat = present && Data->BC->State() != dsInsert
                         ? Data->BC->FieldByName(QStringLiteral("ETAT"))->AsInteger()
                         : 0;
    Annuler->setText(etat != 0 ? QStringLiteral("Reprendre cette commande")
                               : QStringLiteral("Annuler cette commande"));
    Annuler->setEnabled(present);
    Dupliquer->setEnabled(present);
}

void TBCCF::AnnulerClick()
{
    if (!IsReady())
        return;
    Data->ToggleCancel();
    ScrollDocument();
}

void TBCCF::AnnulerToutClick()
{
    if (!IsReady())
        return;
    if (MsgDlg(QStringLiteral(
                   "Cette opération va annuler toutes les commandes en instance.\rDésirez-vous continuer ?"),
               mtConfirmation, mbYes | mbNo) != 6)
        return;
    Data->CancelAll();
    ScrollDocument();
}

void TBCCF::DupliquerClick()
{
    if (!IsReady() || Data->BC->State() == dsInsert)
        return;
    const int origine = Data->DocumentKey().toInt();
    DoNew();
    if (Data->BC->State() == dsInsert)
        Origine = origine;
}

bool TBCCF::OwnNavigatorAction(int Index)
{
    const int origine = Origine;
    Origine = 0;
    if (Index != dxPost || origine == 0 || Data->BC->State() != dsInsert)
        return false;
    PostHeader();
    Data->Duplicate(origine);
    ForgetLines();
    ScrollDocument();
    MsgDlg(QStringLiteral("Le bon de commande a été dupliqué avec succès"), mtInformation, mbOK);
    return true;
}

void TBCCF::PrintDocument()
{
    PostHeader();
    Data->CalcBC();
    // Without prices the stock variant of the templates is printed.
    ::PrintDocument(Data->BC, IsTG2() ? QStringLiteral("BCC/STOCK") : QStringLiteral("BCC"),
                    QStringLiteral("BC"));
    ScrollDocument();
}
