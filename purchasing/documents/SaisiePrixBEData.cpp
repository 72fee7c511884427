/*
 * Reads the tariffs of a purchase document's products, priced or not, and saves each price as its
 * row is posted. Open binds the document and fills Prix, whose calculated fields get the prices
 * and the margin from SalePriceOf. Posting a row of Prix runs WritePrice, which looks up the
 * stored price through PrixProduits and adds, changes or deletes it.
 */
#include "purchasing/documents/SaisiePrixBEData.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/documents/Amounts.h"

namespace
{
// The first half gives the tariffs that have a price for the product, the second those that have
// none, with the tariff's own NATURE and a null VALEUR. UNION drops identical rows: a product on
// two lines at the same PUHT appears once per tariff, but twice when the two PUHT differ. Each
// half has its own parameter for the document, BE and BEX, and Open sets both.
const QString PrixSql = QStringLiteral(
    "SELECT B.STOCK, C.TARIF, A.LIBELLE, B.CODE AS PRODUIT, B.REF, B.REF_O,B.D, D.PUHT, B.PRIX_REF, B.TVA, "
    "C.NATURE, C.VALEUR, B.PRIX, B.TIC*B.UTIC AS TIC, B.CMUP\r\nFROM TPRIX A, PRODUITS B, PRIXPRODUITS C, "
    "DETAILSBR D\r\nWHERE (B.CODE=D.PRODUIT)\r\nAND   (D.NBON=:BE)\r\nAND   (C.PRODUIT=B.CODE)\r\nAND   "
    "(C.TARIF=A.CODE)\r\n\r\nUNION \r\n\r\nSELECT B.STOCK, A.CODE , A.LIBELLE, B.CODE AS PRODUIT, B.REF, "
    "B.REF_O,B.D, D.PUHT, B.PRIX_REF, B.TVA, A.NATURE, CAST(NULL AS DOUBLE PRECISION) AS VALEUR, B.PRIX, "
    "B.TIC*B.UTIC AS TIC, B.CMUP\r\nFROM TPRIX A, PRODUITS B, DETAILSBR D\r\nWHERE     "
    "(B.CODE=D.PRODUIT)\r\nAND "
    "      (D.NBON=:BEX)\r\nAND   NOT (A.CODE IN (SELECT TARIF\r\n                      FROM "
    "PRIXPRODUITS\r\n   "
    "                   WHERE PRODUIT=B.CODE))");
} // namespace

QString SalePriceModeLabel(int Mode)
{
    static const char *labels[] = {"Prix TTC",
                                   "Prix HT",
                                   "Marge - PMP",
                                   "Marge - Dernier prix d'achat",
                                   "Marge - Max(PMP, Dernier prix d'achat)",
                                   "Marge - Prix de référence"};
    return Mode >= 0 && Mode <= 5 ? QString::fromUtf8(labels[Mode]) : QString();
}

TSalePrice SalePriceOf(int Mode, const QVariant &Valeur, double TVA, double TIC, double CMUP, double PrixRef,
                       double Prix, double PUHT, int Factor)
{
    TSalePrice p;
    // A null value leaves the three results null rather than 0, so a tariff without a price can be
    // told from a price of 0.
    if (Valeur.isNull() || Mode < 0 || Mode > 5)
        return p;
    const double v = Valeur.toDouble();
    const double rate = 1 + TVA / 100;
    // the cost each margin mode applies to
    const double base[] = {0, 0, CMUP, PrixRef, qMax(CMUP, PrixRef), Prix};
    double ht;
    // Before rounding, mode 0 with 120, TVA 20 and TIC 0 gives 120 / 1.2 = 100. Mode 2 with 25
    // over a CMUP of 80 gives 1.25 * 80 = 100, then 120 with taxes. The base array is indexed by
    // mode, and its first two places only keep the others aligned.
    if (Mode == 0)
        ht = RoundHalfUp(Factor, (v - TIC) / rate);
    else if (Mode == 1)
        ht = RoundHalfUp(Factor, v);
    else
        ht = RoundHalfUp(Factor, (1 + v / 100) * base[Mode]);
    p.HT = ht;
    // In mode 0 the typed price is returned as it is: worked back from the rounded HT, it could
    // come out slightly different.
    p.TTC = Mode == 0 ? v : rate * ht + TIC;
    // An HT of 100 over a PUHT of 80 gives 100 / 80 * 100 - 100 = 25 percent.
    if (PUHT != 0)
        p.Marge = ht / PUHT * 100 - 100;
    return p;
}

TSaisiePrixBEData::TSaisiePrixBEData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    Prix = new TSimpleDataSet(this);
    Prix->setObjectName(QStringLiteral("Prix"));
    Prix->setConnectionName(TDM::SQLConName);
    Prix->setCommandText(PrixSql);
    for (const char *f : {"HT", "TTC", "Marge"})
        Prix->AddField(QString::fromLatin1(f), ftFloat, 0, fkCalculated);
    Prix->AddField(QStringLiteral("eNature"), ftString, 40, fkCalculated);
    // This gives the barcode search a column to lie over; PrixCalcFields sets no value in it.
    Prix->AddField(QStringLiteral("CB"), ftString, 1, fkCalculated);
    Prix->OnCalcFields = [this](TDataSet *D) { PrixCalcFields(D); };
    // the list only holds the document's products: a row added in the grid would name none
    Prix->BeforeInsert = [](TDataSet *) { throw EAbort(); };
    Prix->AfterPost = [this](TDataSet *) { WritePrice(); };
    dsPrix = new TDataSource(this);
    dsPrix->setDataSet(Prix);
    const Triplet t =
        AddDataSet(QStringLiteral("PProduits"),
                   QStringLiteral("SELECT *\nFROM PRIXPRODUITS\nWHERE (PRODUIT=:PRODUIT)AND(TARIF=:TARIF)"),
                   TDM::ppDuplicatesSkipped);
    QPProduits = t.Query;
    PrixProduits = t.Data;
}

void TSaisiePrixBEData::PrixCalcFields(TDataSet *D)
{
    const int mode = D->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    D->FieldByName(QStringLiteral("eNature"))->setValue(SalePriceModeLabel(mode));
    const TSalePrice p =
        SalePriceOf(mode, D->FieldByName(QStringLiteral("VALEUR"))->Value(), FieldNumber(D, "TVA"),
                    FieldNumber(D, "TIC"), FieldNumber(D, "CMUP"), FieldNumber(D, "PRIX_REF"),
                    FieldNumber(D, "PRIX"), FieldNumber(D, "PUHT"), PriceFactor());
    D->FieldByName(QStringLiteral("HT"))->setValue(p.HT);
    D->FieldByName(QStringLiteral("TTC"))->setValue(p.TTC);
    D->FieldByName(QStringLiteral("Marge"))->setValue(p.Marge);
}

void TSaisiePrixBEData::Open(const QVariant &Document)
{
    Prix->Close();
    Prix->InnerQuery()->ParamByName(QStringLiteral("BE"))->setValue(Document);
    Prix->InnerQuery()->ParamByName(QStringLiteral("BEX"))->setValue(Document);
    Prix->Open();
    for (const char *f : {"NATURE", "VALEUR"})
        Prix->FieldByName(QString::fromLatin1(f))->setReadOnly(false);
    // The indexes are added once, though Open runs for each document. TARIF comes second in each,
    // so that a search lands on the product's first tariff.
    if (!m_indexed) {
        m_indexed = true;
        Prix->AddIndex(QStringLiteral("REF"), QStringLiteral("REF;TARIF"));
        Prix->AddIndex(QStringLiteral("D"), QStringLiteral("D;TARIF"));
        Prix->AddIndex(QStringLiteral("REF_O"), QStringLiteral("REF_O;TARIF"));
    }
    Prix->setIndexName(QStringLiteral("REF"));
    Prix->First();
}

void TSaisiePrixBEData::Refresh(int Product)
{
    // The document is the one bound at the last opening. Open ends on the first row, so the
    // product is located afterwards.
    Open(Prix->InnerQuery()->ParamByName(QStringLiteral("BE"))->Value());
    Prix->Locate(QStringLiteral("PRODUIT"), Product);
}

void TSaisiePrixBEData::WritePrice()
{
    const QVariant product = Prix->FieldByName(QStringLiteral("PRODUIT"))->Value();
    const QVariant tariff = Prix->FieldByName(QStringLiteral("TARIF"))->Value();
    const QVariant value = Prix->FieldByName(QStringLiteral("VALEUR"))->Value();
    PrixProduits->Close();
    QPProduits->ParamByName(QStringLiteral("PRODUIT"))->setValue(product);
    QPProduits->ParamByName(QStringLiteral("TARIF"))->setValue(tariff);
    PrixProduits->Open();
    try {
        // An emptied value with no stored price leaves nothing to do.
        if (value.isNull()) {
            if (!PrixProduits->IsEmpty())
                PrixProduits->Delete();
            return;
        }
        if (PrixProduits->IsEmpty()) {
            PrixProduits->Append();
            PrixProduits->FieldByName(QStringLiteral("PRODUIT"))->setValue(product);
            PrixProduits->FieldByName(QStringLiteral("TARIF"))->setValue(tariff);
            // A new price starts with a REMISE of 0; a price already stored keeps its own.
            PrixProduits->FieldByName(QStringLiteral("REMISE"))->setAsFloat(0);
        } else {
            PrixProduits->Edit();
        }
        PrixProduits->FieldByName(QStringLiteral("NATURE"))
            ->setValue(Prix->FieldByName(QStringLiteral("NATURE"))->Value());
        PrixProduits->FieldByName(QStringLiteral("VALEUR"))->setValue(value);
        PrixProduits->Post();
    } catch (...) {
        // the operator's row stays as typed; the price row is left as stored
        if (PrixProduits->State() == dsEdit || PrixProduits->State() == dsInsert)
            PrixProduits->Cancel();
        // Thrown again once the price row is out of edit, so that whoever posted the row of Prix
        // learns of the refusal.
        throw;
    }
}
