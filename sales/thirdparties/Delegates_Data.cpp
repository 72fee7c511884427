/*
 * Holds the datasets behind the delegate or depot card: the list taken from CLIENTS, the current
 * card's commission tiers and minimum loads, and the products on offer. The constructor sets up
 * queries and handlers; OpenDELEGUES() then opens the products and the list. OpenDotation() reads
 * the two detail sets for the list's current CODE, so it has to run again when another card is
 * shown. ConfirmChargement() writes into ChargementMin and relies on the new-line defaults that
 * OpenDotation() installs.
 */
#include "sales/thirdparties/Delegates_Data.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/StockTiers.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <cmath>

namespace
{
// The PRODUIT value that marks the line where a new minimum load is entered. The ChargementMin
// query spells out the same number, so the two must change together.
constexpr int EntryLine = 2147483647;
}

TData_DELEGUE::TData_DELEGUE(int Kind, QObject *parent) : TDataFrame(parent), m_kind(Kind)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet t =
        AddDataSet(QStringLiteral("DELEGUES"),
                   Kind == 2 ? QStringLiteral("SELECT *\nFROM CLIENTS\nWHERE (FRCLT=3) OR (CODE=0)")
                             : QStringLiteral("SELECT *\nFROM CLIENTS\nWHERE (FRCLT=6)"),
                   TDM::ppMasterData, false);
    QDELEGUES = t.Query;
    DELEGUES = t.Data;
    dsDELEGUES = t.Source;
    DELEGUES->BeforePost = [this](TDataSet *D) { DELEGUESBeforePost(D); };
    // FRCLT has to match the list's own WHERE (3 for kind 2, otherwise 6), or the new record would
    // be gone at the next read.
    DELEGUES->OnNewRecord = [this](TDataSet *D) {
        const struct {
            const char *F;
            QVariant V;
        } defaults[] = {{"CODE", 1},        {"FRCLT", m_kind == 2 ? 3 : 6}, {"PRIX", 1}, {"COEFFICIENT", 1.0},
                        {"TCHARGEMENT", 0}, {"REGION", 2147483647},         {"TFX", 0}};
        for (const auto &d : defaults)
            D->FieldByName(QString::fromLatin1(d.F))->setValue(d.V);
    };
    const Triplet p =
        AddDataSet(QStringLiteral("Paliers"),
                   QStringLiteral("SELECT *\nFROM PALIERS\nWHERE TIERS=:TIERS\nORDER BY POINTS"),
                   TDM::ppMasterData, false);
    Paliers = p.Data;
    dsPaliers = p.Source;
    Paliers->BeforePost = [](TDataSet *D) { DM->PaliersBeforePost(D); };
    // The OR lets the entry line through whatever its TIERS, beside the delegate's own loads.
    const Triplet c = AddDataSet(
        QStringLiteral("ChargementMin"),
        QStringLiteral(
            "SELECT *\nFROM CHARGEMENT_MIN\nWHERE (TIERS=:TIERS) OR (PRODUIT=2147483647)\nORDER BY NL"),
        TDM::ppPlainTables, false);
    ChargementMin = c.Data;
    dsChargementMin = c.Source;
    for (const char *f : {"REF", "D"})
        ChargementMin->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    ChargementMin->OnCalcFields = [](TDataSet *D) {
        const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        // The entry line stands for no product and a line being inserted may not have one yet, so
        // neither is looked up.
        if (product == EntryLine || D->State() == dsInsert)
            return;
        D->FieldByName(QStringLiteral("REF"))->setAsString(ProductRef(product));
        D->FieldByName(QStringLiteral("D"))->setAsString(ProductDesignation(product));
    };
    // The products and packaging offered for minimum loads, a screen at a time.
    const Triplet pr =
        AddDataSet(QStringLiteral("Produits"),
                   QStringLiteral("SELECT CODE, REF, D\nFROM PRODUITS\nWHERE NATURE IN (1, 2)\nORDER BY REF"),
                   TDM::ppPlainTables, false);
    Produits = pr.Data;
    dsProduits = pr.Source;
    pr.Query->setPacketRecords(100);
    Produits->setPacketRecords(100);
}

void TData_DELEGUE::OpenDELEGUES()
{
    WirePostingHandlers();
    if (!Produits->Active())
        Produits->Open();
    // A list that is already open keeps its current record; the jump to the last one goes with
    // opening.
    if (!DELEGUES->Active()) {
        DELEGUES->Open();
        DELEGUES->Last();
    }
}

void TData_DELEGUE::OpenDotation()
{
    WirePostingHandlers();
    const int code = DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // The code is captured by value: without a new call after a change of card, added lines would
    // still go to the previous one.
    Paliers->OnNewRecord = [code](TDataSet *D) {
        D->FieldByName(QStringLiteral("NL"))->setAsInteger(1);
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(code);
        D->FieldByName(QStringLiteral("DIVISEUR"))->setAsFloat(1);
    };
    ChargementMin->OnNewRecord = [code](TDataSet *D) {
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(code);
        D->FieldByName(QStringLiteral("QTE"))->setAsFloat(0);
    };
    // A product listed twice: the new quantity goes onto its line.
    ChargementMin->OnPostError = [](TDataSet *D, EDatabaseError &E, TDataAction &A) {
        MergeDuplicateLine(D, E, A, QStringLiteral("PRODUIT"), {QStringLiteral("QTE")});
    };
    for (TqoDataSet *d : {Paliers, ChargementMin}) {
        // The sets are closed first because the new TIERS value takes effect when the query is
        // opened again.
        d->Close();
        qobject_cast<TSQLQuery *>(d->DataSet())->ParamByName(QStringLiteral("TIERS"))->setValue(code);
        d->Open();
    }
    ChargementMin->Last();
}

void TData_DELEGUE::DELEGUESBeforePost(TDataSet *D)
{
    D->setTag(0);
    TField *code = D->FieldByName(QStringLiteral("PRINCIPAL"));
    // A blank code is drawn automatically unless the NCLIENT setting is 0; a typed one is kept.
    if (CompanyInt(QStringLiteral("NCLIENT"), 1) != 0 && code->AsString().trimmed().isEmpty()) {
        TData_Tiers::DrawCode(D, DM->CodeTiers(D));
    }
    TField *coef = D->FieldByName(QStringLiteral("COEFFICIENT"));
    // NaN needs its own test, since NaN < 0 is false. A coefficient of -0.5 becomes 0, while NULL
    // stays NULL.
    if (!coef->IsNull() && (std::isnan(coef->AsFloat()) || coef->AsFloat() < 0))
        coef->setAsFloat(0);
}

// On the entry line, product 12 with quantity 5 appends a line with PRODUIT 12 and QTE 5. On an
// existing line Product is ignored and QTE is replaced: 8 typed over 5 gives 8, not 13. A negative
// quantity is refused in both cases.
bool TData_DELEGUE::ConfirmChargement(int Product, double Quantity, bool SearchEmpty)
{
    if (Quantity < 0)
        return false;
    const bool entry = ChargementMin->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == EntryLine;
    if (entry) {
        // With SearchEmpty the answer is true although nothing is written.
        if (SearchEmpty)
            return true;
        if (Product == 0)
            return false;
        ChargementMin->Append();
        ChargementMin->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Product);
    } else {
        ChargementMin->Edit();
    }
    ChargementMin->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    ChargementMin->Post();
    if (entry) // ready for the next product
        ChargementMin->Locate(QStringLiteral("PRODUIT"), EntryLine);
    return true;
}
