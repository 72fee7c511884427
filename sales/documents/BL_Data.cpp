/*
 * Holds the data of the delivery-note editor: the sale lots, the depot each delegate serves from,
 * and the delivery of invoice lines issued beforehand. Lieux links delegate and depot;
 * ChangeOrigin fills it, SetLieu overrides it, and DeliveryQuestion reads it to ask for a lot. A
 * delivery first goes through DeliveryQuestion until nothing is left to ask, then
 * DeliverInvoiceLines checks every line again and hands all statements over in one call.
 */
#include "sales/documents/BL_Data.h"

#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/SqlDataSet.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "documents/KitLots.h"
#include "sales/documents/SalesLists.h"

// The 3 written in Series repeats Complement, so the two must change together. Its parameters are
// the fiscal year, then the prefix.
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
    .ChoosesLot = true,
};

TBLDM::TBLDM(QObject *parent) : TSalesDocumentData(DeliveryNote, parent)
{
    // These are further names for the base class's own objects, not copies: closing or moving BL
    // does the same to Header.
    QBL = QHeader;
    BL = Header;
    dsBL = dsHeader;
    DetailsBL = Lines;
    dsDetailsBL = dsLines;
    Lot = SalesLists::Simple(this, "Lot");
    Lot->AddField(QStringLiteral("QX"), ftFloat, 0, fkCalculated);
    Lot->OnCalcFields = [](TDataSet *D) {
        // With a STOCK of 30 and an MPX of 12, QX is 2.5. An MPX of 0 leaves QX unset rather than
        // dividing by zero.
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
    // The parameters come from the command text, so they are set after it, and before Open runs
    // the query.
    Lot->InnerQuery()->ParamByName(QStringLiteral("DEPOT"))->setValue(Depot);
    Lot->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setValue(Product);
    Lot->Open();
    // NUMERO is only the starting order; an index already set survives the reopening.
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
    // A delegate already in the map keeps his depot, including one chosen through SetLieu.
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
        // Still unknown after the refresh: no entry is made, so Lieu answers 0 and the next call
        // searches again.
        if (!delegates->Locate(QStringLiteral("CODE"), delegate))
            return;
    }
    const int place = delegates->FieldByName(QStringLiteral("LIEU"))->AsInteger();
    // Delegate 7 with a LIEU of 3 serves from depot 3; with a LIEU of 0 he serves from depot 7,
    // his own code.
    Lieux.insert(delegate, place != 0 ? place : delegate);
}

int TBLDM::Lieu() const
{
    return Lieux.value(delegateOfNote(), 0);
}

void TBLDM::SetLieu(int Depot)
{
    // Kept under the delegate, not the note, so the choice also holds for his other notes as long
    // as this frame lives.
    Lieux.insert(delegateOfNote(), Depot);
}

namespace
{

int invoiceLineProduct(int Invoice, int Line)
{
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=? AND NAUTO=?"),
                       {Invoice, Line})
        .toInt();
}

// A stocked product managed by lot.
bool sellsByLot(int Product)
{
    return SelectValue(TDM::SQLConName,
                       QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE CODE=? AND LOT<>0 AND NATURE=1"),
                       {Product})
               .toInt() > 0;
}

} // namespace

std::optional<TLineOutcome> TBLDM::DeliveryQuestion(int Invoice, const TTakenLine &Line) const
{
    // One question is returned per call: the caller adds the answer to Line.Answers and asks
    // again. Lines without a quantity, or whose product is not found, need nothing.
    if (Line.Quantity <= 0)
        return std::nullopt;
    const int product = invoiceLineProduct(Invoice, Line.Line);
    if (!product)
        return std::nullopt;
    // The goods leave the stock with the note: a product managed by lot leaves it from a lot
    // held where the note serves from, never from none.
    if (Line.Lot == 0 && !Line.Answers.Lot && sellsByLot(product)) {
        TLineOutcome ask = TLineOutcome::ask(TLineOutcome::StockLot, {}, product);
        ask.LotRequest.iProduit = product;
        ask.LotRequest.iTiers = Lieu();
        ask.LotRequest.iVente = true;
        ask.LotRequest.Subject =
            QStringLiteral("« %1 » : %2").arg(ProductRef(product), ProductDesignation(product));
        return ask;
    }
    if (!IsKit(product))
        return std::nullopt;
    // The recipe comes first because the list of components depends on it.
    if (!Line.Answers.Formula)
        return TLineOutcome::ask(TLineOutcome::Formula, {}, product);
    // The line is delivered from the main stock.
    for (const KitLots::TComponent &c : KitLots::Components(product, *Line.Answers.Formula, 0))
        if (Line.Answers.ComponentLots.value(c.Product, 0) == 0) {
            // A component without an answer and one answered with lot 0 are treated alike, and the
            // first such component is asked for.
            TLineOutcome ask = TLineOutcome::ask(TLineOutcome::ComponentLot, {}, c.Product);
            ask.LotRequest = KitLots::Request(c);
            return ask;
        }
    return std::nullopt;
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
        // A kit goes with the recipe and the component lots chosen for it, none unanswered.
        if (const std::optional<TLineOutcome> missing = DeliveryQuestion(Invoice, l))
            throw Exception(
                missing->Asked == TLineOutcome::Formula
                    ? QStringLiteral("La formule du kit doit être choisie.")
                    : QStringLiteral("Le lot de chaque composant du kit géré par lot doit être choisi."));
        // A typed QVariant without a value is bound as SQL NULL, which is what a line without a
        // recipe passes.
        QVariant recipe(QMetaType::fromType<int>());
        if (l.Answers.Formula)
            recipe = *l.Answers.Formula;
        // The line's own lot wins over the answered one: lot 5 is passed as 5 whatever the answer,
        // lot 0 with an answered eLot of 8 passes 8, and 0 without an answer passes 0.
        work.append({QStringLiteral("EXECUTE PROCEDURE INVOICE_LINE_TO_DELIVERY(?, ?, ?, ?, ?, ?, ?)"),
                     {Invoice, l.Line, DocumentKey(), l.Quantity, Multipliers ? 1 : 0,
                      l.Lot != 0 || !l.Answers.Lot ? l.Lot : l.Answers.Lot->eLot, recipe}});
        // The component lots of a kit are queued right behind the procedure call of their own
        // line, and that order must be kept.
        work.append(KitLots::LastLineStatements(DocumentKey(), Invoice, l.Line, l.Answers.ComponentLots));
    }
    // Nothing has been executed up to here, so a refusal on the last line leaves the note as it
    // was.
    TakeLines(work);
}
