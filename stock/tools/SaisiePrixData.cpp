/*
 * Shows sale prices as a list and writes edited rows back one at a time. OpenPrix reads the
 * rounding factor, opens the list for one tariff and then the barcodes of its current row. Compute
 * fills the HT and TTC columns through calcFields whenever rows are calculated. An edit stays in
 * the change log of Prix until PostPrice has compared it with the stored row, written it and
 * merged the log. Tarif is remembered, so that MAJ can reopen the same list after a change
 * elsewhere.
 */
#include "stock/production/FrameSets.h"
#include "stock/documents/HiddenCosts.h"
#include "stock/tools/SaisiePrixData.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "platform/Exceptions.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

namespace
{
// Indexed by the nature number, so the order here must follow the cases of Compute: moving a text
// would label a row with another calculation.
const char *const NatureTexts[] = {"Prix TTC",
                                   "Prix HT",
                                   "Marge - PMP",
                                   "Marge - Dernier prix d'achat",
                                   "Marge - Max(PMP, Dernier prix d'achat)",
                                   "Marge - Prix de référence"};

QString listSql(int Tarif)
{
    // The rows of TARIFS in reference then category order, streamed from the reference index so
    // that the list is read a screen at a time without sorting every product first.
    return QStringLiteral("SELECT * FROM TARIFS_PAR_REF(%1)").arg(Tarif);
}
} // namespace

TSaisiePrixData::TSaisiePrixData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    Prix = new TSimpleDataSet(this);
    Prix->setObjectName(QStringLiteral("Prix"));
    Prix->setConnectionName(TDM::SQLConName);
    Prix->setCommandText(listSql(0));
    Prix->setPacketRecords(60);
    Prix->InnerQuery()->setPacketRecords(60);
    Prix->AddField(QStringLiteral("eNature"), ftString, 40, fkCalculated);
    Prix->AddField(QStringLiteral("HT"), ftFloat, 0, fkCalculated);
    Prix->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated);
    Prix->AddField(QStringLiteral("CB"), ftString, 1, fkCalculated);
    Prix->OnCalcFields = [this](TDataSet *D) { calcFields(D); };
    dsPrix = new TDataSource(this);
    dsPrix->setObjectName(QStringLiteral("dsPrix"));
    dsPrix->setDataSet(Prix);

    // Holds the stored row behind one list row; PostPrice binds both parameters before each
    // opening.
    Triplet p =
        AddDataSet(QStringLiteral("PrixProduits"),
                   QStringLiteral("SELECT *\nFROM PRIXPRODUITS\nWHERE (PRODUIT=:PRODUIT)AND(TARIF=:TARIF)"),
                   TDM::ppDuplicatesSkipped, false);
    QPrixProduits = p.Query;
    PrixProduits = p.Data;
    StockFrames::addSet(this, QStringLiteral("CB"),
                        QStringLiteral("SELECT *\nFROM CODEBARRE\nWHERE PRODUIT=:PRODUIT"), TDM::ppMasterData,
                        QCB, CB, dsCB);
}

QString TSaisiePrixData::NatureText(int Nature)
{
    // The bounds match the six texts; a nature of -1 or 6 gives an empty string instead of a read
    // outside the table.
    return Nature >= 0 && Nature <= 5 ? QString::fromUtf8(NatureTexts[Nature]) : QString();
}

// Works from a typed value to both prices. Nature 0 with a value of 126, Tva 20 and Tic 6 gives HT
// (126 - 6) / 1.2 = 100 and keeps TTC at 126. Nature 2 with a value of 25 over a Cmup of 80 gives
// HT 100 and, with the same taxes, TTC 126.
TSaisiePrixData::Prices TSaisiePrixData::Compute(int Nature, const QVariant &Valeur, double Tva, double Tic,
                                                 double Cmup, double PrixRef, double Prix_, int Factor)
{
    Prices r;
    // Both results stay null here, which calcFields turns into cleared cells rather than zero
    // prices.
    if (Valeur.isNull() || Nature < 0 || Nature > 5)
        return r;
    const double v = Valeur.toDouble();
    const double vat = 1 + Tva / 100;
    double ht = 0;
    switch (Nature) {
    case 0:
        // Tic is added after VAT in the other cases, so it comes off before VAT is divided out.
        r.HT = RoundHalfUp(Factor, (v - Tic) / vat);
        r.TTC = v;
        return r;
    case 1:
        r.HT = RoundHalfUp(Factor, v);
        // TTC starts from the value as typed, not from the rounded HT.
        r.TTC = vat * v + Tic;
        return r;
    case 2:
        ht = (1 + v / 100) * Cmup;
        break;
    case 3:
        ht = (1 + v / 100) * PrixRef;
        break;
    case 4:
        // The margin applies to the higher cost: 10 % over costs of 90 and 80 gives 99.
        ht = (1 + v / 100) * qMax(PrixRef, Cmup);
        break;
    default:
        ht = (1 + v / 100) * Prix_;
        break;
    }
    // HT is rounded first and TTC derived from the result, so that the two margin prices shown
    // agree with each other.
    const double rounded = RoundHalfUp(Factor, ht);
    r.HT = rounded;
    r.TTC = vat * rounded + Tic;
    return r;
}

void TSaisiePrixData::calcFields(TDataSet *D)
{
    auto num = [D](const char *f) { return D->FieldByName(QString::fromLatin1(f))->AsFloat(); };
    const int nature = D->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    TField *valeur = D->FieldByName(QStringLiteral("VALEUR"));
    // The null test comes before the text, so that a row without a nature is not labelled with the
    // text of a number.
    D->FieldByName(QStringLiteral("eNature"))
        ->setAsString(D->FieldByName(QStringLiteral("NATURE"))->IsNull() ? QString() : NatureText(nature));
    // An empty VALEUR is handed over as a null variant, since as a number it could no longer be
    // told from a typed zero.
    const Prices p = Compute(nature, valeur->IsNull() ? QVariant() : QVariant(valeur->AsFloat()), num("TVA"),
                             num("TIC"), num("CMUP"), num("PRIX_REF"), num("PRIX"), m_factor);
    for (const auto &[field, value] : {std::pair{"HT", p.HT}, std::pair{"TTC", p.TTC}}) {
        TField *f = D->FieldByName(QString::fromLatin1(field));
        if (value.isNull())
            f->Clear();
        else
            f->setAsFloat(value.toDouble());
    }
}

void TSaisiePrixData::OpenPrix(int Tarif_)
{
    WirePostingHandlers();
    Tarif = Tarif_;
    // Read before the list opens, because calcFields rounds with it as soon as rows are
    // calculated.
    m_factor = PriceFactor();
    Prix->Close();
    Prix->setCommandText(listSql(Tarif));
    Prix->Open();
    OpenCB();
}

void TSaisiePrixData::MAJ(int Produit)
{
    OpenPrix(Tarif);
    // Zero asks for no product in particular and leaves the list where it opened.
    if (Produit != 0)
        Prix->Locate(QStringLiteral("PRODUIT"), Produit);
    // OpenPrix loaded the barcodes of the first row; Locate may have moved to another product
    // since.
    OpenCB();
}

void TSaisiePrixData::OpenCB()
{
    // A closed or empty list counts as product 0. As m_cbProduct starts at -1, the first call
    // opens the barcodes even then.
    const int produit =
        Prix->Active() && !Prix->IsEmpty() ? Prix->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() : 0;
    // Moving between the tariffs of one product costs no new query.
    if (produit == m_cbProduct && CB->Active())
        return;
    m_cbProduct = produit;
    CB->Close();
    QCB->ParamByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
    CB->Open();
}

void TSaisiePrixData::PostPrice()
{
    if (!Prix->Active() || Prix->IsEmpty())
        return;
    // This posts to the list's own change log; PRIXPRODUITS is written further down.
    if (Prix->State() == dsEdit)
        Prix->Post();
    const int produit = Prix->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    const int tarif = Prix->FieldByName(QStringLiteral("TARIF"))->AsInteger();
    PrixProduits->Close();
    QPrixProduits->ParamByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
    QPrixProduits->ParamByName(QStringLiteral("TARIF"))->setAsInteger(tarif);
    PrixProduits->Open();
    // Another workstation's price since the list showed it is not written over: the list shows
    // it instead of what was typed.
    const QStringList written = {QStringLiteral("NATURE"), QStringLiteral("VALEUR"),
                                 QStringLiteral("REMISE")};
    if (ChangedSinceShown(Prix, PrixProduits, written)) {
        Prix->Edit();
        // When the stored row has gone, the three fields are cleared, as the list shows a product
        // without a price.
        for (const QString &f : written)
            Prix->FieldByName(f)->setValue(PrixProduits->IsEmpty() ? QVariant()
                                                                   : PrixProduits->FieldByName(f)->Value());
        Prix->Post();
        // The adopted values become the new starting point; otherwise the next post would find the
        // same difference and be refused again.
        Prix->MergeChangeLog();
        throw Exception(ChangedMeanwhileText());
    }
    TField *valeur = Prix->FieldByName(QStringLiteral("VALEUR"));
    try {
        if (!valeur->IsNull()) {
            if (PrixProduits->IsEmpty()) {
                PrixProduits->Append();
                PrixProduits->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
                // The key is set on a new row alone; an existing row was found by it.
                PrixProduits->FieldByName(QStringLiteral("TARIF"))->setAsInteger(tarif);
            } else {
                PrixProduits->Edit();
            }
            PrixProduits->FieldByName(QStringLiteral("NATURE"))
                ->setAsInteger(Prix->FieldByName(QStringLiteral("NATURE"))->AsInteger());
            PrixProduits->FieldByName(QStringLiteral("VALEUR"))->setAsFloat(valeur->AsFloat());
            PrixProduits->FieldByName(QStringLiteral("REMISE"))
                ->setAsFloat(Prix->FieldByName(QStringLiteral("REMISE"))->AsFloat());
            PrixProduits->Post();
        } else if (!PrixProduits->IsEmpty()) {
            // A cleared value removes the stored row; with no stored row there is nothing to do.
            PrixProduits->Delete();
        }
    } catch (...) {
        // Leaves the one-row dataset in browse state for the next post. The list's log is not
        // merged, so the typed values still count as a pending change.
        if (PrixProduits->State() != dsBrowse)
            PrixProduits->Cancel();
        throw;
    }
    // What the list shows is now what the folder holds: the next change is measured from it.
    Prix->MergeChangeLog();
}

bool TSaisiePrixData::GoToProduct(int Produit, bool Made)
{
    // The open list was read before the product existed, so it has to be read again before Locate
    // can find it.
    if (Made)
        MAJ(Produit);
    return Prix->Locate(QStringLiteral("PRODUIT"), Produit);
}
