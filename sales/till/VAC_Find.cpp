#include "sales/till/VAC_Find.h"

#include "sales/till/DataVAC.h"

#include "sales/till/TillGrid.h"

#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

} // namespace

TFindVAC::TFindVAC(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindVAC"));
    createNoteList();
    createLineList();

    QFormLayout *criteria = buildCriteria();
    auto *select = new QPushButton(QStringLiteral("Sélectionner ce BL"), this);
    select->setObjectName(QStringLiteral("SelectBL"));
    buildGrids();
    connect(select, &QPushButton::clicked, this, [this] {
        if (OnSelect)
            OnSelect();
    });

    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addLayout(criteria, 1);
    top->addWidget(select, 0, Qt::AlignBottom);
    v->addLayout(top);
    v->addWidget(UDetails, 3);
    v->addWidget(GDetails, 2);
    wireCriteria();
}

void TFindVAC::createNoteList()
{
    Codes = new TClientDataSet(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    Codes->AddField(QStringLiteral("CLIENT"), ftInteger);
    Codes->AddField(QStringLiteral("Produit"), ftInteger);
    Codes->AddField(QStringLiteral("DEBUT"), ftDate);
    Codes->AddField(QStringLiteral("FIN"), ftDate);

    VAC = new TSimpleDataSet(this);
    VAC->setObjectName(QStringLiteral("VAC"));
    VAC->setConnectionName(TDM::SQLConName);
    VAC->setCommandText(
        QStringLiteral("SELECT CODE, NUMERO, EXERCICE, OPDATE, CLIENT, PRINTED, DT, COMMERCIAL, TTC, "
                       "TTABLE\r\nFROM BL"));
    VAC->setPacketRecords(100);
    VAC->AddField(QStringLiteral("EstablishedBy"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Etabli par"));
    VAC->AddField(QStringLiteral("Denomination"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Tiers"));
    VAC->AddField(QStringLiteral("Table"), ftString, 100, fkCalculated);
    VAC->OnCalcFields = [this](TDataSet *D) {
        F(D, "EstablishedBy")
            ->setAsString(DM ? DM->NomDuCommercial(F(D, "COMMERCIAL")->AsInteger()) : QString());
        // Names are read by key, each once for the life of the search.
        const int client = F(D, "CLIENT")->AsInteger();
        auto name = m_names.constFind(client);
        if (name == m_names.constEnd())
            name = m_names.insert(client, TVACData::CustomerName(client));
        F(D, "Denomination")->setAsString(*name);
        const int table = F(D, "TTABLE")->AsInteger();
        F(D, "Table")->setAsString(table == 0 ? QString() : DiningTableName(table));
    };
    VAC->AfterOpen = [](TDataSet *D) { F(D, "TTC")->setDisplayFormat(QStringLiteral(",0.00")); };
    VAC->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    VAC->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO;OPDATE"));
    dsVAC = new TDataSource(this);
    dsVAC->setDataSet(VAC);
}

void TFindVAC::createLineList()
{
    BL = new TSimpleDataSet(this);
    BL->setObjectName(QStringLiteral("BL"));
    BL->setConnectionName(TDM::SQLConName);
    BL->setCommandText(QStringLiteral("SELECT A.ITEM, A.PRODUIT, A.QTE, A.PUHT, A.MQX, A.LOT, B.REF, B.D, "
                                      "B.REF_O\r\nFROM DETAILBL A, PRODUITS B\r\nWHERE (A.BL=:BL)\r\nAND "
                                      "(A.PRODUIT=B.CODE)"));
    BL->AddField(QStringLiteral("LotNumber"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("N° de lot"));
    BL->AddField(QStringLiteral("Qt"), ftFloat, 0, fkCalculated);
    BL->AddField(QStringLiteral("eQX"), ftFloat, 0, fkCalculated);
    BL->OnCalcFields = [](TDataSet *D) {
        const int lot = F(D, "LOT")->AsInteger();
        F(D, "LotNumber")->setAsString(lot == 0 ? QString() : LotNumber(F(D, "PRODUIT")->AsInteger(), lot));
        F(D, "Qt")->setAsFloat(F(D, "QTE")->AsFloat());
        F(D, "eQX")->setAsFloat((F(D, "MQX")->IsNull() ? 1 : F(D, "MQX")->AsFloat()) *
                                F(D, "QTE")->AsFloat());
    };
    dsBL = new TDataSource(this);
    dsBL->setDataSet(BL);
    dsVAC->OnDataChange = [this](TDataSource *, TField *Field) {
        if (!Field)
            showLines();
    };
}

QFormLayout *TFindVAC::buildCriteria()
{
    auto *criteria = new QFormLayout;
    eNUMERO = new QLineEdit(this);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eDebut = new QDateEdit(this);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(this);
    eFin->setObjectName(QStringLiteral("eFin"));
    for (QDateEdit *d : {eDebut, eFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    eClient = new QLineEdit(this);
    eClient->setObjectName(QStringLiteral("ePrincipal"));
    eClient->setPlaceholderText(QStringLiteral("Tous (Toutes)"));
    eProduit = new QLineEdit(this);
    eProduit->setObjectName(QStringLiteral("eProduit"));
    eProduit->setPlaceholderText(QStringLiteral("Tous les produits"));
    rbNumero = new QRadioButton(QStringLiteral("Numéro"), this);
    rbDate = new QRadioButton(QStringLiteral("Date"), this);
    rbDate->setChecked(true);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("entre le :"), this));
    dates->addWidget(eDebut);
    dates->addWidget(new QLabel(QStringLiteral("et le :"), this));
    dates->addWidget(eFin);
    auto *sort = new QHBoxLayout;
    sort->addWidget(rbNumero);
    sort->addWidget(rbDate);
    sort->addStretch();
    criteria->addRow(QStringLiteral("N° du document :"), eNUMERO);
    criteria->addRow(QStringLiteral("Date du document comprise"), dates);
    criteria->addRow(QStringLiteral("Client "), eClient);
    criteria->addRow(QStringLiteral("Produit"), eProduit);
    criteria->addRow(QStringLiteral("Trier par :"), sort);
    return criteria;
}

void TFindVAC::buildGrids()
{
    UDetails = MakeTillGrid(this, "UDetails", dsVAC,
                            {{"NUMERO", "N°", 70},
                             {"OPDATE", "Date", 90},
                             {"Denomination", "Tiers", 200},
                             {"TTC", "Total TTC", 100},
                             {"EstablishedBy", "Etabli par", 120},
                             {"DT", "Date et heure", 140},
                             {"Table", "Table", 90}});
    GDetails = MakeTillGrid(this, "GDetails", dsBL,
                            {{"REF", "Réf.", 110},
                             {"D", "Désignation", 260},
                             {"Qt", "Quantité", 80},
                             {"PUHT", "P.U.H.T", 90},
                             {"LotNumber", "N° de lot", 90}});
    UDetails->OnDblClick = [this](QObject *) {
        if (OnSelect)
            OnSelect();
    };
    GDetails->OnDblClick = UDetails->OnDblClick;
}

void TFindVAC::wireCriteria()
{
    connect(eDebut, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    connect(eFin, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    connect(eClient, &QLineEdit::editingFinished, this, [this] { criteriaChanged(); });
    connect(eProduit, &QLineEdit::editingFinished, this, [this] { criteriaChanged(); });
    connect(eNUMERO, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (VAC->Active() && !t.trimmed().isEmpty())
            VAC->Locate(QStringLiteral("NUMERO"), t.trimmed().toInt());
    });
    connect(rbNumero, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            VAC->setIndexName(QStringLiteral("NUMERO"));
        else
            Rechercher();
    });
}

TFindVAC::~TFindVAC() = default;

void TFindVAC::ShowMe(int Client, const QDate &Fin, const QDate &Debut)
{
    m_beginning = true;
    Codes->Close();
    Codes->CreateDataSet();
    Codes->Append();
    F(Codes, "DEBUT")->setValue(Debut.isValid() ? Debut : WorkingDate());
    F(Codes, "FIN")->setValue(Fin.isValid() ? Fin : WorkingDate());
    if (Client != 0) {
        UDetails->DeleteColumn(QStringLiteral("Denomination"));
        eClient->setEnabled(false);
        F(Codes, "CLIENT")->setAsInteger(Client);
    }
    Codes->Post();
    eDebut->setDate(F(Codes, "DEBUT")->AsDateTime().date());
    eFin->setDate(F(Codes, "FIN")->AsDateTime().date());
    m_beginning = false;
    Rechercher();
    show();
}

void TFindVAC::criteriaChanged()
{
    if (m_beginning)
        return;
    Codes->Edit();
    F(Codes, "DEBUT")->setValue(eDebut->date());
    F(Codes, "FIN")->setValue(eFin->date());
    // A customer or a product is found by its code in the database.
    const QString client = eClient->text().trimmed();
    F(Codes, "CLIENT")
        ->setValue(client.isEmpty()
                       ? QVariant()
                       : SelectValue(TDM::SQLConName,
                                     QStringLiteral("SELECT CODE FROM CLIENTS WHERE PRINCIPAL=?"), {client}));
    const QString produit = eProduit->text().trimmed();
    F(Codes, "Produit")
        ->setValue(produit.isEmpty()
                       ? QVariant()
                       : SelectValue(TDM::SQLConName, QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF=?"),
                                     {produit}));
    Codes->Post();
    Rechercher();
}

void TFindVAC::showLines()
{
    BL->Close();
    if (!VAC->Active() || VAC->IsEmpty())
        return;
    BL->InnerQuery()->ParamByName(QStringLiteral("BL"))->setValue(F(VAC, "CODE")->Value());
    BL->Open();
}

void TFindVAC::Rechercher()
{
    VAC->Close();
    VAC->setIndexName(QString());
    OpenTemplate(Codes, VAC, ExeFolder + QStringLiteral("LocateQueries/VAC.SQL"), false);
    // The template orders by date: the rows come a screen at a time. Ordering by number
    // needs them all.
    if (rbNumero->isChecked())
        VAC->setIndexName(QStringLiteral("NUMERO"));
    showLines();
}
