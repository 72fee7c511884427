#include "purchasing/documents/ConvertFCF.h"

#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QVBoxLayout>

TConvertFCF::TConvertFCF(QWidget *parent) : TLinePicker(parent)
{
    setObjectName(QStringLiteral("TConvertFCF"));
    auto *l = new QVBoxLayout(this);
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    UseMult->setChecked(true);
    l->addWidget(UseMult);
    Build(QStringLiteral("SELECT CODE, NUMERO, OPDATE, LIVFACT, DATEFACT FROM BE"),
          QStringLiteral(
              "SELECT B.PRODUIT, B.LOT, \r\n       B.QTE*B.MQX-B.MOUVEMENT AS QTE, \r\n       "
              "(B.QTE*B.MQX-B.MOUVEMENT)/B.MQX AS QX, \r\n       B.MQX, B.PUHT, B.MPRIX, B.NAUTO AS "
              "NL, B.TVA,\r\n       B.TIC, B.UTIC, B.REMISE, B.TREMISE, B.AUTRES,\r\n\r\n       C.REF, "
              "C.D, C.REF_O, B.QTE-B.QTE AS LIV\r\nFROM DETAILSBR B, PRODUITS C\r\nWHERE  "
              "(B.NBON=:BE)\r\nAND    (B.QTE*B.MQX>B.MOUVEMENT)\r\nAND    (B.PRODUIT=C.CODE)\r\nAND  "
              "  (B.DOCUMENT=0)"),
          QStringLiteral("BE"));
    Details->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    Details->OnCalcFields = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("NUMERO"))
            ->setValue(LotNumber(D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(),
                                 D->FieldByName(QStringLiteral("LOT"))->AsInteger()));
    };
    SetColumns({{QStringLiteral("NUMERO"), QStringLiteral("N°")},
                {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                {QStringLiteral("LIVFACT"), QStringLiteral("N° de facture")}},
               {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                {QStringLiteral("D"), QStringLiteral("Désignation")},
                {QStringLiteral("PUHT"), QStringLiteral("P.U.H.T")},
                {QStringLiteral("NUMERO"), LotNumberCaption()},
                {QStringLiteral("QX"), QStringLiteral("Reliquat")},
                {QStringLiteral("LIV"), QStringLiteral("Quantité")}});
    connect(UseMult, &QCheckBox::toggled, this, [this](bool packs) {
        // the remainder in purchase units or in stock units
        if (GDetails->Columns().Count() > 4)
            GDetails->Columns()[4]->setFieldName(packs ? QStringLiteral("QX") : QStringLiteral("QTE"));
    });
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    Criteria->FieldDefs() << TFieldDef(QStringLiteral("FOURNISSEUR"), ftInteger)
                          << TFieldDef(QStringLiteral("DEBUT"), ftDate)
                          << TFieldDef(QStringLiteral("FIN"), ftDate);
    Criteria->CreateDataSet();
}

void TConvertFCF::ShowMe(int Supplier, const QString &FileName)
{
    m_fileName = FileName;
    TDM::ApplyFormLook(this);
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(Supplier);
    QDate first = FiscalYearStart();
    if (DM && DM->Entreprise && DM->Entreprise->Active())
        if (TField *d = DM->Entreprise->FindField(QStringLiteral("DEBUT")); d && !d->IsNull())
            first = d->AsDateTime().date();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setValue(first);
    Criteria->FieldByName(QStringLiteral("FIN"))->setValue(FiscalYearEnd());
    Criteria->Post();
    FindData();
    show();
}

void TConvertFCF::FindData()
{
    if (Criteria->State() == dsInsert)
        return;
    CloseDetails();
    OpenTemplate(Criteria, Documents, ExeFolder + QStringLiteral("LocateQueries/") + m_fileName, true);
    FollowDocument();
}
