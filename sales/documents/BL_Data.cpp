#include "sales/documents/BL_Data.h"

#include "core/services/FormulaChoice.h"
#include "core/services/Service.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/SqlDataSet.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/documents/SalesLists.h"

const TSalesDocumentKind TBLDM::DeliveryNote = {
    .Header = "BL",
    .Lines = "DetailsBL",
    .Complement = 3,
    .Series = "(EXERCICE=?) AND (COMPLEMENT=3) AND (PFX=?)",
    .UsesPrefix = true,
    .DelayColumn = "BLOCAGE_BL",
    .LastSaved = &LastBLCode,
    .Products = "SELECT *\nFROM PRODUITS_BL",
    .DetailColumn = "TLIVRAISONS",
    .DetailOffset = 0,
    .CustomerOptional = true,
    .SourceLabel = "F. N° ",
    .ReportKind = "BL",
    .NotFound = "BL introuvable.",
    .PrefixChoice = 3,
};

TBLDM::TBLDM(QObject *parent) : TSalesDocumentData(DeliveryNote, parent)
{
    QBL = QHeader;
    BL = Header;
    dsBL = dsHeader;
    DetailsBL = Lines;
    dsDetailsBL = dsLines;
    Lot = SalesLists::Simple(this, "Lot");
    Lot->AddField(QStringLiteral("QX"), ftFloat, 0, fkCalculated);
    Lot->OnCalcFields = [](TDataSet *D) {
        const double mpx = D->FieldByName(QStringLiteral("MPX"))->AsFloat();
        if (mpx != 0)
            D->FieldByName(QStringLiteral("QX"))
                ->setAsFloat(D->FieldByName(QStringLiteral("STOCK"))->AsFloat() / mpx);
    };
}

void TBLDM::OpenLots(bool Available, int Product, int Depot)
{
    Lot->Close();
    Lot->setCommandText(Available
                            ? QStringLiteral("SELECT *\rFROM LOT_VENTE\rWHERE (STOCK>0)\rAND   (DEPOT=:DEPOT)"
                                             "\rAND   (PRODUIT=:PRODUIT)")
                            : QStringLiteral("SELECT *\rFROM LOT_VENTE\rWHERE (DEPOT=:DEPOT)"
                                             "\rAND   (PRODUIT=:PRODUIT)"));
    Lot->InnerQuery()->ParamByName(QStringLiteral("DEPOT"))->setValue(Depot);
    Lot->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setValue(Product);
    Lot->Open();
    if (Lot->IndexFieldNames().isEmpty())
        Lot->setIndexFieldNames(QStringLiteral("NUMERO"));
}

int TBLDM::delegateOfNote() const
{
    return BL->Active() && !BL->IsEmpty() ? BL->FieldByName(QStringLiteral("ORIGINE"))->AsInteger() : 0;
}

void TBLDM::ChangeOrigin()
{
    const int delegate = delegateOfNote();
    if (Lieux.contains(delegate))
        return;
    if (delegate == 0) {
        Lieux.insert(0, 0);
        return;
    }
    TDataSet *delegates = DM ? DM->Delegates : nullptr;
    if (!delegates)
        return;
    if (!delegates->Active())
        delegates->Open();
    if (!delegates->Locate(QStringLiteral("CODE"), delegate)) {
        // A delegate made since the list was read.
        delegates->Refresh();
        if (!delegates->Locate(QStringLiteral("CODE"), delegate))
            return;
    }
    const int place = delegates->FieldByName(QStringLiteral("LIEU"))->AsInteger();
    Lieux.insert(delegate, place != 0 ? place : delegate);
}

int TBLDM::Lieu() const
{
    return Lieux.value(delegateOfNote(), 0);
}

void TBLDM::SetLieu(int Depot)
{
    Lieux.insert(delegateOfNote(), Depot);
}

void TBLDM::DeliverInvoiceLines(int Invoice, const QList<TTakenLine> &Taken, bool Multipliers)
{
    if (CanBL() != LockNone)
        throw Exception(QStringLiteral("Insertion impossible."));
    if (IsClientBlocked(BL->FieldByName(QStringLiteral("CLIENT"))->AsInteger()))
        throw Exception(QStringLiteral("Il n'est pas possible d'établir ce document pour ce client."));
    if (BL->FieldByName(QStringLiteral("DETAIL"))->AsInteger() == 1)
        throw Exception(QStringLiteral("Cette opération n'est pas autorisée."));
    QList<TBoundStatement> work;
    for (const TTakenLine &l : Taken) {
        if (l.Quantity <= 0)
            continue;
        // A kit is delivered with the recipe chosen now; declining it takes nothing at all.
        QVariant recipe(QMetaType::fromType<int>());
        const int product = SelectValue(TDM::SQLConName,
                                        QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=? AND NAUTO=?"),
                                        {Invoice, l.Line})
                                .toInt();
        if (product && IsKit(product)) {
            const std::optional<int> chosen = Service<IFormulaChoice>::Get()->ChooseFormula(product, nullptr);
            if (!chosen)
                return;
            recipe = *chosen;
        }
        work.append({QStringLiteral("EXECUTE PROCEDURE INVOICE_LINE_TO_DELIVERY(?, ?, ?, ?, ?, ?, ?)"),
                     {Invoice, l.Line, DocumentKey(), l.Quantity, Multipliers ? 1 : 0, l.Lot, recipe}});
    }
    TakeLines(work);
}
