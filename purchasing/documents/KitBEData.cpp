/*
 * Loads, checks and stores the components of one receipt line's kit, and spreads the line's price
 * over them. OpenKit keeps the receipt line set in DS, and the later steps read the document, line
 * number, quantity and price from its current row, so that row must not change while the kit is
 * open. ConfirmKit turns a typed entry into an insert or an update and returns an outcome, which
 * may be a question to put to the operator. KitLines carries the rules for deletion, and Calculer
 * works out the unit prices in two passes.
 */
#include "purchasing/documents/KitBEData.h"

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "documents/editor/LineQuestions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/documents/Amounts.h"

namespace
{
// Moves the shared product set to the component and has its figures recalculated there; a product
// not found in the set is skipped.
void refreshProduct(int Product)
{
    if (DM && DM->Produits && DM->Produits->Active() && DM->Produits->Locate(QStringLiteral("CODE"), Product))
        DM->CalcCMUP();
}
} // namespace

TKitBEData::TKitBEData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    // AND binds before OR, so the row with PRODUIT 2147483647 comes with any kit, beside the
    // components of the line asked for.
    const Triplet t =
        AddDataSet(QStringLiteral("kitBE"),
                   QStringLiteral("SELECT *\nFROM KITBE\nWHERE (BE=:BE)AND(NAUTO=:NL)OR(PRODUIT=2147483647)"),
                   TDM::ppPlainTables, false);
    QKITBE = t.Query;
    kitBE = t.Data;
    dsKitBE = t.Source;
    kitBE->setTag(-1);
    kitBE->AddField(QStringLiteral("REF"), ftString, 100, fkCalculated);
    kitBE->AddField(QStringLiteral("D"), ftString, 100, fkCalculated);
    kitBE->AddField(QStringLiteral("LIV"), ftFloat, 0, fkCalculated);
    kitBE->BeforePost = [this](TDataSet *D) { kitBEBeforePost(D); };
    kitBE->OnCalcFields = [this](TDataSet *D) { kitBECalcFields(D); };
    KitLines.Setup = {
        .Lines = kitBE,
        .Key = QStringLiteral("PRODUIT"),
        .Placeholder = [this] { return IsPlaceholderRow(); },
        .DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?"),
        .CheckLock =
            [this] {
                // The count includes the placeholder row, so 2 records mean a single component,
                // which has to stay.
                if (kitBE->RecordCount() <= 2)
                    throw Exception(QStringLiteral(
                        "Impossible de supprimer cette ligne.\rIl doit y avoir au moins un produit dans "
                        "la composition du produit, objet de modification."));
            },
        .Remove =
            [this] {
                // Read before the delete, after which the current row is another one.
                const int product = kitBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
                kitBE->Delete();
                refreshProduct(product);
            }};
}

void TKitBEData::OpenKit(TDataSet *Lines)
{
    if (DM && DM->Produits)
        TDM::RefreshDataSet(DM->Produits);
    // Set before the query opens, because kitBECalcFields multiplies by this set's quantity as
    // soon as rows are read.
    DS = Lines;
    kitBE->Close();
    QKITBE->ParamByName(QStringLiteral("BE"))->setValue(DS->FieldByName(QStringLiteral("NBON"))->Value());
    QKITBE->ParamByName(QStringLiteral("NL"))->setValue(DS->FieldByName(QStringLiteral("NAUTO"))->Value());
    kitBE->Open();
    // The index is created at the first opening and selected at each one; adding the same name
    // again would clash.
    if (!m_indexed) {
        m_indexed = true;
        kitBE->AddIndex(QStringLiteral("NL"), QStringLiteral("NL"));
    }
    kitBE->setIndexName(QStringLiteral("NL"));
    WirePostingHandlers();
    kitBE->First();
}

// A closed or empty set counts as the placeholder too, so callers take the entry for a new
// component and do not read a row that isn't there.
bool TKitBEData::IsPlaceholderRow() const
{
    return !kitBE->Active() || kitBE->IsEmpty() ||
           kitBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Placeholder;
}

// Ties a component to its receipt line when the keys were not given; values already present are
// kept.
void TKitBEData::kitBEBeforePost(TDataSet *D)
{
    if (D->FieldByName(QStringLiteral("BE"))->IsNull())
        D->FieldByName(QStringLiteral("BE"))->setValue(DS->FieldByName(QStringLiteral("NBON"))->Value());
    if (D->FieldByName(QStringLiteral("NAUTO"))->IsNull())
        D->FieldByName(QStringLiteral("NAUTO"))->setValue(DS->FieldByName(QStringLiteral("NAUTO"))->Value());
    if (D->FieldByName(QStringLiteral("QTEBE"))->IsNull())
        D->FieldByName(QStringLiteral("QTEBE"))->setValue(DS->FieldByName(QStringLiteral("QTE"))->Value());
}

void TKitBEData::kitBECalcFields(TDataSet *D)
{
    const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    // The placeholder has no product to look up, so its calculated columns stay blank.
    if (product == Placeholder || product == 0)
        return;
    D->FieldByName(QStringLiteral("REF"))->setValue(ProductRef(product));
    D->FieldByName(QStringLiteral("D"))->setValue(ProductDesignation(product));
    // Quantity per kit times kits on the line: 3 for a line of 4 shows 12. Left blank once the
    // receipt lines are closed.
    if (DS && DS->Active())
        D->FieldByName(QStringLiteral("LIV"))->setAsFloat(FieldNumber(D, "QTE") * FieldNumber(DS, "QTE"));
}

// The text is also the key by which ConfirmKit recognises the answer, so asking and checking must
// use this same constant.
const QString TKitBEData::UpdateQuestion =
    QStringLiteral("Le produit inséré existe déja. Désirez-vous le mettre à jour ?");

// Stores a quantity and price for the current component, or for Product when NewComponent is set.
// The values replace the stored ones and are not added to them.
TLineOutcome TKitBEData::ConfirmKit(bool NewComponent, int Product, int ProductNature, double Qte,
                                    double Prix, const TLineAnswers &Answers)
{
    // Written as a negation so that a quantity that is not a number is declined as well; a price
    // of 0 is accepted.
    if (!(Qte > 0) || Prix < 0)
        return TLineOutcome::declined();
    if (NewComponent && ProductNature != 1)
        throw Exception(QStringLiteral("Option non implémenté\rImpossible d'insérer"));
    double oldQte = 0, oldPrix = 0;
    if (!NewComponent) {
        Product = kitBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        oldQte = FieldNumber(kitBE, "QTE");
        // A product already in the kit becomes an update once the operator agrees. Locate has then
        // made its row current, so the Edit below changes that row.
        oldPrix = FieldNumber(kitBE, "PRIX");
    } else if (kitBE->Locate(QStringLiteral("PRODUIT"), Product)) {
        if (!Answers.agreed(UpdateQuestion))
            return TLineOutcome::ask(TLineOutcome::YesNo, UpdateQuestion);
        oldQte = FieldNumber(kitBE, "QTE");
        oldPrix = FieldNumber(kitBE, "PRIX");
        NewComponent = false;
    }
    const double lineQte = FieldNumber(DS, "QTE");
    // Quantities are compared as delivered totals: on a line of 100, going from 0.5 to 0.6 is seen
    // as 50 against 60. Equal values skip the write and the product refresh.
    if (SameAmount(Qte * lineQte, oldQte * lineQte) && SameAmount(Prix, oldPrix) && !NewComponent)
        return TLineOutcome::unchanged();
    if (!NewComponent) {
        kitBE->Edit();
    } else {
        // The next number within this line's kit: a highest NL of 4 gives 5, and a kit without
        // components starts at 1.
        const QVariant max = SelectValue(
            TDM::SQLConName, QStringLiteral("select MAX(NL)\nFROM KITBE\nWHERE (NAUTO=?)AND(BE=?)"),
            {DS->FieldByName(QStringLiteral("NAUTO"))->Value(),
             DS->FieldByName(QStringLiteral("NBON"))->Value()});
        kitBE->Append();
        kitBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Product);
        kitBE->FieldByName(QStringLiteral("QTEBE"))
            ->setValue(DS->FieldByName(QStringLiteral("QTE"))->Value());
        kitBE->FieldByName(QStringLiteral("BE"))->setValue(DS->FieldByName(QStringLiteral("NBON"))->Value());
        kitBE->FieldByName(QStringLiteral("NL"))->setAsInteger(max.isNull() ? 1 : max.toInt() + 1);
    }
    kitBE->FieldByName(QStringLiteral("QTE"))->setAsFloat(Qte);
    kitBE->FieldByName(QStringLiteral("PRIX"))->setAsFloat(Prix);
    kitBE->Post();
    refreshProduct(Product);
    return TLineOutcome::written();
}

// Scales the theoretical prices so that the components add up to the line's price. With 2 at 10
// and 1 at 30, S is 50; for a PRIXHT of 100, r is 0.5 and PUHT becomes 20 and 60, and 2 * 20 + 60
// = 100.
void TKitBEData::Calculer()
{
    double S = 0;
    for (kitBE->First(); !kitBE->Eof(); kitBE->Next())
        if (!IsPlaceholderRow())
            S += FieldNumber(kitBE, "QTE") * FieldNumber(kitBE, "PRIX");
    const double value = FieldNumber(DS, "PRIXHT");
    // A line without a price gives r = 0, as does a kit whose theoretical total is 0; PUHT is then
    // set to 0 and nothing is divided by zero.
    const double r = value != 0 ? S / value : 0;
    // A second pass is needed because the ratio depends on the total of the whole kit.
    for (kitBE->First(); !kitBE->Eof(); kitBE->Next()) {
        if (IsPlaceholderRow())
            continue;
        kitBE->Edit();
        kitBE->FieldByName(QStringLiteral("PUHT"))->setAsFloat(r != 0 ? FieldNumber(kitBE, "PRIX") / r : 0);
        kitBE->Post();
    }
    kitBE->First();
}
