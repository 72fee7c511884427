/*
 * Builds an in-memory list of one product's lots, each with a quantity to fill in, and writes lots
 * typed into it to the LOTS table. OpenLots sets the product and lot kind the other methods rely
 * on, fills Cumul from a query and puts the selectable natures in TLot. After that, posting a
 * Cumul row runs CumulBeforePost, which stores the lot through Lots and brings its key back, and
 * deleting one runs CumulBeforeDelete, which removes it from the table first. The quantity QX
 * stays in memory. OpenLots must come before any typing, since both handlers look lots up by
 * _Produit.
 */
#include "purchasing/documents/CumulLotsData.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <tuple>
#include <utility>

TCumulLotsData::TCumulLotsData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    Cumul = new TClientDataSet(this);
    Cumul->setObjectName(QStringLiteral("Cumul"));
    Cumul->AddField(QStringLiteral("LOT"), ftInteger);
    Cumul->AddField(QStringLiteral("PRODUIT"), ftInteger);
    Cumul->AddField(QStringLiteral("NATURE"), ftSmallint);
    Cumul->AddField(QStringLiteral("NUMERO"), ftString, 100);
    Cumul->AddField(QStringLiteral("EXTENSION"), ftString, 100);
    Cumul->AddField(QStringLiteral("TAILLE"), ftInteger);
    Cumul->AddField(QStringLiteral("COULEUR"), ftInteger);
    Cumul->AddField(QStringLiteral("EXPDATE"), ftDateTime);
    Cumul->AddField(QStringLiteral("MANUFACTUREDATE"), ftDateTime);
    Cumul->AddField(QStringLiteral("STOCK"), ftFloat);
    Cumul->AddField(QStringLiteral("QX"), ftFloat);
    Cumul->AddField(QStringLiteral("_Couleur"), ftString, 100, fkCalculated);
    Cumul->AddField(QStringLiteral("_Taille"), ftString, 100, fkCalculated);
    Cumul->AddField(QStringLiteral("eNature"), ftString, 100, fkCalculated);
    // These run inside Post and Delete, before Cumul itself changes, so an exception thrown in one
    // of them leaves the row as it was.
    Cumul->BeforePost = [this](TDataSet *D) { CumulBeforePost(D); };
    Cumul->BeforeDelete = [this](TDataSet *D) { CumulBeforeDelete(D); };
    Cumul->OnCalcFields = [this](TDataSet *D) { CumulCalcFields(D); };
    dsCumul = new TDataSource(this);
    dsCumul->setObjectName(QStringLiteral("dsCumul"));
    dsCumul->setDataSet(Cumul);
    // Reopened for one LOT and PRODUIT at a time by the two handlers, so it holds the lot being
    // written or deleted and not the list on show.
    const Triplet lots =
        AddDataSet(QStringLiteral("Lots"),
                   QStringLiteral("SELECT *\nFROM LOTS\nWHERE (LOT=:LOT)\nAND      (PRODUIT=:PRODUIT)"),
                   TDM::ppRandomKeys, false);
    QLots = lots.Query;
    Lots = lots.Data;
    TLot = new TClientDataSet(this);
    TLot->setObjectName(QStringLiteral("TLot"));
    TLot->FieldDefs() << TFieldDef(QStringLiteral("CODE"), ftInteger)
                      << TFieldDef(QStringLiteral("LIBELLE"), ftString, 100);
    TLot->CreateDataSet();
    WirePostingHandlers();
}

QList<int> TCumulLotsData::OfferedNatures() const
{
    if (_Lot == 2)
        return {}; // a commission lot takes its nature from the kind
    // An empty list from LotKindNatures means the kind sets no limit, so the three natures are
    // offered.
    const QList<int> natures = LotKindNatures(_Lot);
    return natures.isEmpty() ? QList<int>{0, 1, 2} : natures;
}

void TCumulLotsData::OpenLots(int Produit, int Kind)
{
    _Produit = Produit;
    _Lot = Kind;
    // Recreated empty, otherwise the natures of the previous kind would stay in the list.
    TLot->Close();
    TLot->CreateDataSet();
    // Indexed by the nature's number, so the order must follow the codes 0, 1 and 2.
    const QStringList labels = {QStringLiteral("Production et revente en état"), QStringLiteral("Production"),
                                QStringLiteral("Pour commission")};
    for (int n : OfferedNatures())
        TLot->AppendRecord({n, labels.at(n)});
    // lot 0 stands for "no lot": a lot-managed product is never received into it
    QString sql = QStringLiteral("SELECT A.*\rFROM LOTS A\rWHERE (PRODUIT=:PRODUIT)\rAND   (LOT<>0)");
    // No condition is added when the kind sets no limit; kind 1, for example, gives NATURE IN (0,
    // 1).
    const QList<int> natures = LotKindNatures(Kind);
    if (!natures.isEmpty()) {
        QStringList list;
        for (int n : natures)
            list << QString::number(n);
        sql += QStringLiteral("\rAND   (NATURE IN (%1))").arg(list.join(QStringLiteral(", ")));
    }
    // Leaves out a lot as soon as one receipt line still has something of it: QTE 10, MQX 1 and
    // MOUVEMENT 4 give 6 and hide the lot, while MOUVEMENT 10 gives 0 and keeps it.
    if (OptLot[LotField::HideReceivedLots])
        sql += QStringLiteral("\rAND  NOT EXISTS(SELECT B.PRODUIT FROM DETAILSBR B"
                              "\r             WHERE (B.PRODUIT=:PRODUIT)"
                              "\r\t\t\tAND   (B.LOT=A.LOT)"
                              "\r\t\t\tAND   (B.QTE*B.MQX-B.MOUVEMENT>0))");
    sql += QStringLiteral("\rORDER BY A.NUMERO");
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(sql);
    q.ParamByName(QStringLiteral("PRODUIT"))->setValue(Produit);
    q.Open();
    // The rows posted below come from LOTS already; without this flag CumulBeforePost would look
    // each one up and write it back.
    m_filling = true;
    Cumul->Close();
    Cumul->CreateDataSet();
    for (; !q.Eof(); q.Next()) {
        Cumul->Append();
        // Columns are matched by name, and one the query lacks stays null. Calculated fields are
        // left to CumulCalcFields, and QX is the operator's own figure, so a column of that name
        // in LOTS would not be taken.
        for (TField *f : Cumul->Fields())
            if (f->FieldKind() == fkData && f->FieldName() != QStringLiteral("QX"))
                if (TField *src = q.FindField(f->FieldName()))
                    f->setValue(src->Value());
        Cumul->FieldByName(QStringLiteral("QX"))->setAsFloat(0);
        Cumul->Post();
    }
    m_filling = false;
    q.Close();
    // Set again at each opening because they depend on the product and kind. For kind 2 the
    // default is what gives a new lot its nature, since OfferedNatures then returns no choice.
    Cumul->FieldByName(QStringLiteral("PRODUIT"))->setDefaultExpression(QString::number(Produit));
    Cumul->FieldByName(QStringLiteral("NATURE"))
        ->setDefaultExpression(Kind == 2 ? QStringLiteral("2") : QStringLiteral("0"));
    Cumul->First();
}

void TCumulLotsData::CumulCalcFields(TDataSet *D)
{
    D->FieldByName(QStringLiteral("_Couleur"))
        ->setValue(ColourName(D->FieldByName(QStringLiteral("COULEUR"))->AsInteger()));
    D->FieldByName(QStringLiteral("_Taille"))
        ->setValue(SizeName(D->FieldByName(QStringLiteral("TAILLE"))->AsInteger()));
    // Nature 0 is shown blank, so just the two special natures stand out in the grid.
    const int n = D->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    D->FieldByName(QStringLiteral("eNature"))
        ->setValue(n == 1   ? QStringLiteral("Production")
                   : n == 2 ? QStringLiteral("Pour commission")
                            : QString());
}

// Writes the lot to LOTS before the row is accepted in Cumul. If the write throws, the row is not
// posted and stays open with its values.
void TCumulLotsData::CumulBeforePost(TDataSet *D)
{
    if (m_filling)
        return;
    // An extension of nothing but spaces is stored as null, so that "no extension" has a single
    // form in the table.
    TField *ext = D->FieldByName(QStringLiteral("EXTENSION"));
    if (ext->AsString().trimmed().isEmpty())
        ext->Clear();
    if (D->FieldByName(QStringLiteral("QX"))->IsNull())
        D->FieldByName(QStringLiteral("QX"))->setAsFloat(0);
    if (D->FieldByName(QStringLiteral("PRODUIT"))->IsNull())
        D->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(_Produit);
    // A row just typed has no LOT yet. It searches for -1, and when nothing is found a key is
    // drawn below; a listed lot finds its own record and is edited in place.
    const QVariant lot = D->FieldByName(QStringLiteral("LOT"))->Value();
    Lots->Close();
    QLots->ParamByName(QStringLiteral("LOT"))->setValue(lot.isNull() ? QVariant(-1) : lot);
    QLots->ParamByName(QStringLiteral("PRODUIT"))->setValue(_Produit);
    Lots->Open();
    if (Lots->IsEmpty()) {
        Lots->Append();
        Lots->FieldByName(QStringLiteral("LOT"))->setAsInteger(RandomKey());
    } else {
        Lots->Edit();
    }
    // STOCK and QX are not copied: they belong to the list, and changing a quantity alone leaves
    // the lot's stored description the same.
    for (const char *c :
         {"PRODUIT", "NATURE", "NUMERO", "EXTENSION", "TAILLE", "COULEUR", "EXPDATE", "MANUFACTUREDATE"})
        Lots->FieldByName(QString::fromLatin1(c))->setValue(D->FieldByName(QString::fromLatin1(c))->Value());
    Lots->Post();
    // The row takes the key of the stored lot, so a later post of the same row edits that record
    // and does not insert a second one.
    D->FieldByName(QStringLiteral("LOT"))->setValue(Lots->FieldByName(QStringLiteral("LOT"))->Value());
}

// Keeps the list in step with the table: the row goes when its lot is no longer in LOTS, and stays
// when the lot is still there.
void TCumulLotsData::CumulBeforeDelete(TDataSet *D)
{
    // A row without a key was never written, so it can leave the list without touching LOTS.
    const QVariant lot = D->FieldByName(QStringLiteral("LOT"))->Value();
    if (lot.isNull())
        return;
    Lots->Close();
    QLots->ParamByName(QStringLiteral("LOT"))->setValue(lot);
    QLots->ParamByName(QStringLiteral("PRODUIT"))->setValue(_Produit);
    Lots->Open();
    if (!Lots->IsEmpty()) {
        try {
            Lots->Delete();
        } catch (const Exception &) {
        }
    }
    // The outcome is judged by asking the table and not by the exception caught above, so a lot
    // that is already gone counts as deleted.
    const QVariant still = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT 1 FROM LOTS WHERE (LOT=?) AND (PRODUIT=?)"), {lot, _Produit});
    if (!still.isNull())
        throw Exception(QStringLiteral("Impossible de supprimer ce lot."));
}

bool TCumulLotsData::AcceptLots()
{
    TDataSet *C = Cumul;
    // Must come before the Modified test, which would otherwise miss a value still sitting in an
    // editor and cancel the row.
    if (C->State() == dsInsert || C->State() == dsEdit)
        C->UpdateRecord(); // what the editors over the row hold
    // the blank row Enter opened after the last lot typed is no lot at all
    if (C->State() == dsInsert && !C->Modified())
        C->Cancel();
    // Read again after the possible Cancel: an untouched blank row is back in browse state by now,
    // so it skips both the number check and the post, and the method returns true.
    const bool inserting = C->State() == dsInsert;
    const bool editing = C->State() == dsEdit;
    if ((inserting || (editing && !C->FieldByName(QStringLiteral("LOT"))->IsNull())) &&
        C->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed().isEmpty())
        throw Exception(QStringLiteral("La saisie du n° de lot est obligatoire."));
    if (inserting || editing) {
        // a refused lot keeps the wizard open with what was typed
        C->Post();
        if (C->State() == dsInsert || C->State() == dsEdit)
            return false;
    }
    return true;
}
