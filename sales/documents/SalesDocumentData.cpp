#include "sales/documents/SalesDocumentData.h"

#include "components/qoDataSet.h"
#include "core/DocumentActions.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/Routines.h"
#include "core/SimpleDataSet.h"
#include "core/TDM_Keys.h"
#include "core/TDM_Posting.h"
#include "core/TDataG.h"
#include "core/UDataServices.h"
#include "core/services/FormulaChoice.h"
#include "core/services/Service.h"
#include "sales/documents/SalesPricing.h"
#include "core/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace
{

TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

void AddCalc(TDataSet *D, const QString &Name, TFieldType Type, int Size = 0)
{
    D->AddField(Name, Type, Size, fkCalculated);
}

} // namespace

TSalesDocumentData::TSalesDocumentData(const TSalesDocumentKind &K, QObject *parent)
    : TDataFrame(parent), Kind(K)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet h =
        AddDataSet(QString::fromLatin1(Kind.Header), QStringLiteral("SELECT *\nFROM BL\nWHERE CODE=-1"),
                   TDM::ppRandomKeys, false);
    QHeader = h.Query;
    Header = h.Data;
    dsHeader = h.Source;
    const Triplet l =
        AddDataSet(QString::fromLatin1(Kind.Lines),
                   QStringLiteral("SELECT *\nFROM DETAILBL\nWHERE (BL=:BL)OR(PRODUIT=2147483647)"),
                   TDM::ppIncrementedKeys, false);
    QLines = l.Query;
    Lines = l.Data;
    dsLines = l.Source;
    const Triplet p =
        AddDataSet(QStringLiteral("Produits"), QString::fromLatin1(Kind.Products), TDM::ppPlainTables, false);
    Produits = p.Data;
    dsProduits = p.Source;
    Remises = AddDataSet(QStringLiteral("Remises"),
                         QStringLiteral("SELECT QX, REMISE\r\nFROM REMISES\r\nWHERE (PX=:PX)\r\nORDER BY QX"),
                         TDM::ppPlainTables, false)
                  .Data;

    AddCalc(Header, QStringLiteral("TotalTTC"), ftFloat);
    AddCalc(Header, QStringLiteral("EtabliPar"), ftString, 60);
    AddCalc(Header, QStringLiteral("PFX_"), ftString, 20);
    AddCalc(Header, QStringLiteral("N°"), ftString, 100);
    AddCalc(Header, QStringLiteral("Dénomintation"), ftString, 100);
    AddCalc(Header, QStringLiteral("Dénomination"), ftString, 100);
    AddCalc(Header, QStringLiteral("SUPP"), ftString, 3);
    AddCalc(Header, QStringLiteral("NF"), ftString, 30);
    Header->OnCalcFields = [this](TDataSet *D) { headerCalcFields(D); };
    Header->OnNewRecord = [this](TDataSet *D) {
        F(D, "COMPLEMENT")->setAsInteger(Kind.Complement);
        F(D, "COMMERCIAL")->setAsInteger(UserCode);
        // "Ne pas affecter "Clients divers" pour un nouveau bon de livraison"
        if (!(Kind.CustomerOptional && OptTypeGest[15]))
            F(D, "CLIENT")->setAsInteger(Placeholder);
        for (const char *zero : {"MHT", "NOTVA", "REMISE", "TIC", "PRINTED", "PFX"})
            F(D, zero)->setAsInteger(0);
        int detail = Kind.DetailOffset;
        if (DM && DM->Agents && DM->Agents->Active()) {
            F(D, "MP")->setValue(DM->Agents->FieldByName(QStringLiteral("MP"))->Value());
            if (Kind.DetailColumn)
                detail += DM->Agents->FieldByName(QString::fromLatin1(Kind.DetailColumn))->AsInteger();
        }
        F(D, "DETAIL")->setAsInteger(detail);
        F(D, "PRIX")->setAsInteger(1);
    };
    Header->BeforePost = [](TDataSet *D) {
        if (F(D, "DT")->IsNull())
            F(D, "DT")->setAsDateTime(QDateTime::currentDateTime());
    };
    WireEditLock(Header, [this] { return CanDocument(); });

    for (const char *name : {"Designation", "D", "REF", "REF_O", "NUMERO", "DocOriginal"})
        AddCalc(Lines, QString::fromLatin1(name), ftString, 100);
    for (const char *name : {"MHT", "PUTTC", "MTTC"})
        AddCalc(Lines, QString::fromLatin1(name), ftFloat);
    Lines->setIndexFieldNames(QStringLiteral("ITEM;NAUTO"));
    Lines->OnCalcFields = [this](TDataSet *D) { linesCalcFields(D); };
    Lines->BeforePost = [this](TDataSet *D) {
        checkLock(D);
        if (F(D, "BL")->IsNull()) {
            F(D, "BL")->setValue(F(Header, "CODE")->Value());
            const QPair<int, int> next = MaxLine();
            F(D, "NAUTO")->setAsInteger(next.first);
            F(D, "ITEM")->setAsInteger(next.second);
        }
    };
    Lines->BeforeDelete = [this](TDataSet *) {
        if (CanDocument() != LockNone)
            throw Exception(QStringLiteral("Suppression impossible."));
    };

    for (const char *name : {"DISPONIBLE", "QC", "QCU"})
        AddCalc(Produits, QString::fromLatin1(name), ftFloat);
    Produits->OnCalcFields = [this](TDataSet *D) { produitsCalcFields(D); };

    WirePostingHandlers();
}

int TSalesDocumentData::CanDocument() const
{
    EditLock l;
    l.Unlocked = IsAdmin() || PrintingFlag;
    if (!Header->Active() || (Header->IsEmpty() && Header->State() != dsInsert))
        return LockNone;
    l.OthersDocument = IsOthersDocument(F(Header, "COMMERCIAL")->AsInteger());
    if (DM && DM->Agents && DM->Agents->Active())
        l.Delay = DM->Agents->FieldByName(QString::fromLatin1(Kind.DelayColumn))->Value();
    l.Inserting = Header->State() == dsInsert;
    l.StoredDate = F(Header, "OPDATE")->OldValue().toDate();
    l.EnteredDate = F(Header, "OPDATE")->AsDateTime().date();
    l.LockDate = LockDate();
    l.SavedLast = Kind.LastSaved && *Kind.LastSaved != 0 && F(Header, "CODE")->AsInteger() == *Kind.LastSaved;
    l.NegativeLocksPrinted = true;
    l.Printed = F(Header, "PRINTED")->AsInteger() == 1;
    return EditLockReason(l);
}

void TSalesDocumentData::checkLock(TDataSet *D)
{
    const int reason = CanDocument();
    if (reason == LockNone)
        return;
    D->Cancel();
    throw Exception(EditLockMessage(reason));
}

int TSalesDocumentData::NextDocumentNumber(int Prefix) const
{
    QVariantList values{CurrentYear};
    if (Kind.UsesPrefix)
        values << Prefix;
    return NextNumber(QStringLiteral("BL"), QString::fromLatin1(Kind.Series), values);
}

void TSalesDocumentData::PostHeader(int Numero)
{
    const TDataSetState state = Header->State();
    if (state == dsInsert) {
        F(Header, "NUMERO")->setAsInteger(Numero);
        F(Header, "CODE")->setAsInteger(RandomKey());
    }
    if (state == dsInsert || state == dsEdit) {
        Header->Post();
        if (state == dsInsert && Kind.LastSaved)
            *Kind.LastSaved = F(Header, "CODE")->AsInteger();
    }
}

void TSalesDocumentData::OpenDetails()
{
    Lines->Close();
    const QVariant code = Header->Active() && !Header->IsEmpty() ? F(Header, "CODE")->Value() : QVariant(-1);
    m_products.clear();
    {
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT P.CODE, P.REF, P.REF_O, P.D\nFROM PRODUITS P\n"
                                 "WHERE P.CODE IN (SELECT L.PRODUIT FROM DETAILBL L WHERE L.BL=?)"));
        q.addBindValue(code);
        if (q.exec())
            while (q.next())
                m_products.insert(q.value(0).toInt(),
                                  {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        q.finish();
    }
    QLines->ParamByName(QStringLiteral("BL"))->setValue(code);
    Lines->Open();
}

const TSalesDocumentData::ProductTexts &TSalesDocumentData::productTexts(int Product)
{
    auto it = m_products.find(Product);
    if (it == m_products.end())
        it = m_products.insert(
            Product, {ProductRef(Product), ProductOriginalRef(Product), ProductDesignation(Product)});
    return *it;
}

QPair<int, int> TSalesDocumentData::MaxLine() const
{
    const QVariant code = F(Header, "CODE")->Value();
    const QVariant n = SelectValue(
        TDM::SQLConName,
        QStringLiteral("SELECT MAX(NAUTO)\nFROM DETAILBL\nWHERE (BL=?) AND (NAUTO<>2147483647)"), {code});
    const QVariant i = SelectValue(
        TDM::SQLConName,
        QStringLiteral("SELECT MAX(ITEM)\nFROM DETAILBL\nWHERE (BL=?) AND (NAUTO<>2147483647)"), {code});
    return {n.isNull() ? 1 : n.toInt() + 1, i.isNull() ? 1 : i.toInt() + 1};
}

void TSalesDocumentData::OpenRemises(int Product)
{
    Remises->Close();
    qobject_cast<TSQLQuery *>(Remises->DataSet())->ParamByName(QStringLiteral("PX"))->setValue(Product);
    Remises->Open();
}

double TSalesDocumentData::GetDiscount(double Quantity) const
{
    if (!Remises->Active() || Remises->IsEmpty())
        return -1;
    double discount = 0;
    const TBookmark b = Remises->GetBookmark();
    Remises->First();
    while (!Remises->Eof()) {
        if (F(Remises, "QX")->AsFloat() > Quantity)
            break;
        discount = F(Remises, "REMISE")->AsFloat();
        Remises->Next();
    }
    Remises->GotoBookmark(b);
    return discount;
}

int TSalesDocumentData::ProductOfLine() const
{
    return Lines->Active() && !Lines->IsEmpty() ? F(Lines, "PRODUIT")->AsInteger() : 0;
}

bool TSalesDocumentData::IsPlaceholder() const
{
    return ProductOfLine() == Placeholder;
}

bool TSalesDocumentData::IsNewProductRow() const
{
    return IsPlaceholder() && F(Lines, "BL")->AsInteger() == 0;
}

void TSalesDocumentData::RefreshHeader()
{
    if (Header->Active() && !Header->IsEmpty() && Header->State() == dsBrowse)
        RefreshRecordSafe(Header);
}

void TSalesDocumentData::PostLine()
{
    if (IsPlaceholder() && Lines->State() == dsBrowse)
        return;
    if (Lines->State() != dsEdit && Lines->State() != dsInsert)
        return;
    const int product = F(Lines, "PRODUIT")->AsInteger();
    Lines->Post();
    if (product != 0 && Produits->Active() && Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
    RefreshHeader();
}

void TSalesDocumentData::DeleteLine()
{
    if (Header->State() == dsEdit || Header->State() == dsInsert)
        Header->Post();
    if (!Lines->Active() || Lines->IsEmpty() || IsPlaceholder())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    const int product = ProductOfLine();
    Lines->Delete();
    if (product != 0 && Produits->Active() && Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
    OpenDetails();
    RefreshHeader();
}

void TSalesDocumentData::DeleteDocument()
{
    if (!Header->Active() || Header->IsEmpty())
        return;
    if (Header->State() == dsInsert) {
        Header->Cancel();
        return;
    }
    if (CanDocument() != LockNone)
        throw Exception(QStringLiteral("Suppression impossible."));
    const QVariant code = F(Header, "CODE")->Value();
    // Lines and header go together: a refusal of either leaves the document whole.
    ExecuteInOneTransaction(
        {{QStringLiteral("DELETE FROM DETAILBL\nWHERE (BL=?) AND (NAUTO<>2147483647)"), {code}},
         {QStringLiteral("DELETE FROM BL\nWHERE CODE=?"), {code}}});
    const int rec = Header->RecNo();
    Header->Refresh();
    if (rec > 1 && !Header->IsEmpty())
        Header->setRecNo(qMin(rec, Header->RecordCount()));
    OpenDetails();
}

void TSalesDocumentData::headerCalcFields(TDataSet *D)
{
    const double notva = F(D, "NOTVA")->AsInteger();
    F(D, "TotalTTC")
        ->setAsFloat((1 - notva) * F(D, "TVA")->AsFloat() + F(D, "MHT")->AsFloat() + F(D, "TIC")->AsFloat() -
                     F(D, "REMISE")->AsFloat() + F(D, "DEBOURS")->AsFloat());
    if (DM)
        F(D, "EtabliPar")->setAsString(DM->NomDuCommercial(F(D, "COMMERCIAL")->AsInteger()));
    const QString pfx = PrefixName(F(D, "PFX")->AsInteger());
    F(D, "PFX_")->setAsString(pfx);
    F(D, "N°")->setAsString(pfx + QLatin1Char(' ') + QLocale().toString(F(D, "NUMERO")->AsInteger()));
    const QString name = ThirdPartyName(F(D, "CLIENT")->AsInteger());
    F(D, "Dénomintation")->setAsString(name);
    F(D, "Dénomination")->setAsString(name);
    const QString supp = ComplementSuffix(F(D, "COMPLEMENT")->AsInteger());
    F(D, "SUPP")->setAsString(supp);
    F(D, "NF")->setAsString(QLocale().toString(F(D, "NUMERO")->AsInteger()) + supp);
}

void TSalesDocumentData::linesCalcFields(TDataSet *D)
{
    const int product = F(D, "PRODUIT")->AsInteger();
    if (product == Placeholder) {
        F(D, "D")->setAsString(F(D, "BL")->AsInteger() != 0
                                   ? QStringLiteral("Cliquez ici pour insérer un commentaire")
                                   : QStringLiteral("Cliquez ici pour insérer un nouveau produit (F4)"));
        return;
    }
    if (product == 0) {
        F(D, "D")->setAsString(F(D, "INFOS")->AsString());
        return;
    }
    const ProductTexts &texts = productTexts(product);
    F(D, "REF")->setAsString(texts.Ref);
    F(D, "REF_O")->setAsString(texts.RefO);
    const QString designation = texts.Designation;
    F(D, "Designation")->setAsString(designation);
    const QString infos = F(D, "INFOS")->AsString();
    F(D, "D")->setAsString(infos.trimmed().isEmpty() ? designation : infos);
    const double puht = F(D, "PUHT")->AsFloat(), tva = F(D, "TVA")->AsFloat();
    const double mht = RoundHalfUp(PriceFactor(), puht * F(D, "QTE")->AsFloat() * F(D, "MPRIX")->AsFloat() *
                                                      F(D, "MQX")->AsFloat());
    F(D, "MHT")->setAsFloat(mht);
    F(D, "PUTTC")->setAsFloat(puht * (1 + tva / 100));
    F(D, "MTTC")->setAsFloat(mht * (1 + tva / 100));
    if (F(D, "LOT")->AsInteger() != 0)
        F(D, "NUMERO")->setAsString(LotNumber(product, F(D, "LOT")->AsInteger()));
    const int line = F(D, "LINE")->AsInteger();
    if (line > 0)
        F(D, "DocOriginal")
            ->setAsString(QString::fromUtf8(Kind.SourceLabel) + BLRef(F(D, "DOCUMENT")->AsInteger()));
    else if (line < 0)
        F(D, "DocOriginal")->setAsString(QStringLiteral("BCC. N° ") + BCCRef(F(D, "DOCUMENT")->AsInteger()));
}

void TSalesDocumentData::produitsCalcFields(TDataSet *D)
{
    const double stock = F(D, "STOCK")->AsFloat();
    F(D, "DISPONIBLE")->setAsFloat(stock - F(D, "QTE_EXT")->AsFloat());
    const double mqx = F(D, "MQX")->AsFloat();
    if (mqx == 1) {
        F(D, "QC")->setAsFloat(stock);
        F(D, "QCU")->setAsFloat(0);
    } else if (mqx != 0) {
        const double qc = std::trunc(stock / mqx);
        F(D, "QC")->setAsFloat(qc);
        F(D, "QCU")->setAsFloat(stock - qc * mqx);
    }
}

// ---- Confirming a typed line ------------------------------------------------------------

void TSalesDocumentData::CheckCustomer() const
{
    const TField *client = F(Header, "CLIENT");
    if (client->IsNull() || client->AsInteger() == 0)
        throw Exception(QStringLiteral(
            "Vous devez renseigner le bénificiaire du présent document avant de pouvoir poursuivre"));
    if (IsClientBlocked(client->AsInteger()))
        throw Exception(QStringLiteral("Il n'est pas possible d'établir ce document pour ce client."));
}

TSalesDocumentData::TConfirmResult TSalesDocumentData::ConfirmLine(const TTypedLine &T)
{
    // "Aux bons de livraison": the customer's required fields are checked.
    if (OptTypeGest[26] && !F(Header, "CLIENT")->IsNull())
        TDM::CheckClientFields(F(Header, "CLIENT")->AsInteger());
    const bool existing = !IsPlaceholder() && Lines->Active() && !Lines->IsEmpty();
    int product = existing ? ProductOfLine() : T.Product;
    double R = T.Discount, Q = T.Quantity;
    CheckCustomer();
    if (!existing && product == 0)
        return Unchanged;
    if (Q <= 0)
        return NoQuantity;
    double M = 1, Tx = 0;
    int K = 0;
    if (existing) {
        M = F(Lines, "MPRIX")->AsFloat();
        Tx = F(Lines, "UTIC")->AsFloat() * F(Lines, "TIC")->AsFloat();
        K = F(Lines, "TREMISE")->AsInteger();
        if (Produits->Active())
            Produits->Locate(QStringLiteral("CODE"), product);
    } else {
        if (!Produits->Active() || !Produits->Locate(QStringLiteral("CODE"), product))
            throw Exception(QStringLiteral("Produit introuvable."));
        M = F(Produits, "MPX")->AsFloat();
        Tx = F(Produits, "TIC")->AsFloat();
        K = F(Produits, "TREMISE")->AsInteger();
        const int detail = F(Header, "DETAIL")->AsInteger();
        if (T.Document == 0 && RightBit(122) && (detail == 0 || detail == 1))
            throw Exception(QStringLiteral(
                "La saisie directe des produits dans le présent BL est interdite par votre administrateur\r"
                "Insérer les articles (produits) depuis l'onglet \"Commandes en instance\""));
    }
    if (M == 0)
        M = 1;
    const double N = SalesPricing::NetPackPrice(T.Price, M, Tx, T.Vat, T.Ttc);
    double U = N / M;
    const int factor = PriceFactor();
    if (existing && RoundHalfUp(factor, U) == F(Lines, "PUHT")->AsFloat() &&
        Q == F(Lines, "QTE")->AsFloat() && R == F(Lines, "REMISE")->AsFloat() &&
        (!T.VatShown || T.Vat == F(Lines, "TVA")->AsFloat()))
        return Unchanged;

    PostHeader(T.Numero);
    if (U < 0)
        throw Exception(QStringLiteral("Prix négatif"));
    PriceResult price;
    GetPrice(F(Header, "CLIENT")->AsInteger(), product, F(Header, "PRIX")->AsInteger(), price);
    if (N < price.PrixMin) {
        if (OptTypeGest[22])
            throw Exception(QStringLiteral(
                "Vous n'êtes pas autorisé à affecter un prix inférieur au prix minimal autorisé."));
        if (MsgDlg(QStringLiteral("Le prix que vous avez introduit est inférieur au prix minimal autorisé.\r"
                                  "Désirez-vous continuer ?"),
                   mtConfirmation, mbYes | mbNo) != 6)
            return Declined;
    } else if (U == 0) {
        if (MsgDlg(QStringLiteral("Vous avez inséré un prix nul, continuer ?"), mtConfirmation,
                   mbYes | mbNo) != 6)
            return PriceDeclined;
    }
    if (K == 1)
        R = SalesPricing::NetDiscount(R, T.Vat, T.Ttc);

    bool found = false;
    int nomenclature = 0;
    if (!existing && !SkipDuplicateLineDialog) {
        const TBookmark here = Lines->GetBookmark();
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            if (F(Lines, "PRODUIT")->AsInteger() == product &&
                F(Lines, "DOCUMENT")->AsInteger() == T.Document &&
                F(Lines, "LINE")->AsInteger() == T.LineBC && F(Lines, "QTE")->AsFloat() != 0) {
                found = true;
                break;
            }
        }
        if (found) {
            switch (TDM::AskDuplicateLine()) {
            case 1: // "Ajouter aux quantités": the quantities weigh both prices.
                U = SalesPricing::MergedUnitPrice(Q, U, F(Lines, "QTE")->AsFloat(),
                                                  F(Lines, "PUHT")->AsFloat());
                Q += F(Lines, "QTE")->AsFloat();
                break;
            case 4:
                break;
            default:
                Lines->GotoBookmark(here);
                return Declined;
            }
        } else {
            Lines->GotoBookmark(here);
        }
    }
    if (!existing && !found && IsKit(product)) {
        const int formula = Service<IFormulaChoice>::Get()->OpenFormula(product, nullptr);
        if (formula < 0)
            return Declined;
        nomenclature = formula;
    }

    if (existing || found) {
        Lines->Edit();
    } else {
        Lines->Append();
        F(Lines, "PRODUIT")->setAsInteger(product);
        F(Lines, "LOT")->setAsInteger(T.Lot);
        F(Lines, "NOMENCLATURE")->setAsInteger(nomenclature);
        if (T.Multipliers >= 0)
            F(Lines, "MQX")->setAsInteger(T.Multipliers);
        F(Lines, "LINE")->setAsInteger(T.LineBC);
        F(Lines, "DOCUMENT")->setAsInteger(T.Document);
        if (T.Depot != 0)
            F(Lines, "ORIGINE")->setAsInteger(T.Depot);
    }
    if (T.VatShown)
        F(Lines, "TVA")->setAsFloat(T.Vat);
    F(Lines, "REMISE")->setAsFloat(R);
    F(Lines, "QTE")->setAsFloat(Q);
    F(Lines, "PUHT")->setAsFloat(RoundHalfUp(factor, U));
    PostLine();
    return Written;
}

// ---- Operations over every line ---------------------------------------------------------

double TSalesDocumentData::DiscountRate(double Answer) const
{
    if (Answer < 0)
        return -Answer;
    const double mht = F(Header, "MHT")->AsFloat();
    if (mht <= Answer)
        return -1;
    return Answer * 100 / mht;
}

namespace
{

// Runs Change on each line Take accepts, posting each before the next one is taken; the
// first refusal stops the loop (the lines already posted keep their values).
template <typename Take, typename Change>
void ForEachLine(TqoDataSet *Lines, Take take, Change change, bool StopAtPlaceholder = false)
{
    Lines->DisableControls();
    struct Enable {
        TqoDataSet *L;
        ~Enable() { L->EnableControls(); }
    } enable{Lines};
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        const int product = Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (product == TSalesDocumentData::Placeholder) {
            if (StopAtPlaceholder)
                break;
            continue;
        }
        if (!take(product))
            continue;
        Lines->Edit();
        change();
        Lines->Post();
    }
}

} // namespace

void TSalesDocumentData::SpreadDiscount(double Rate)
{
    ForEachLine(
        Lines, [](int product) { return product != 0; },
        [this, Rate] {
            const double remise =
                F(Lines, "TREMISE")->AsInteger() == 1
                    ? F(Lines, "MPRIX")->AsFloat() * F(Lines, "PUHT")->AsFloat() * Rate / 100
                    : Rate;
            F(Lines, "REMISE")->setAsFloat(remise);
        });
    RefreshHeader();
}

void TSalesDocumentData::ChangePrices(double Rate)
{
    const int factor = PriceFactor();
    ForEachLine(
        Lines, [](int) { return true; },
        [this, Rate, factor] {
            F(Lines, "PUHT")->setAsFloat(RoundHalfUp(factor, F(Lines, "PUHT")->AsFloat() * (1 + Rate / 100)));
        },
        true);
    RefreshHeader();
}

void TSalesDocumentData::ApplyMargin(double Margin)
{
    const int factor = PriceFactor();
    const QDate day = F(Header, "OPDATE")->AsDateTime().date();
    const QVariant code = F(Header, "CODE")->Value();
    ForEachLine(
        Lines, [this](int product) { return product != 0 && !F(Lines, "NOMENCLATURE")->IsNull(); },
        [&] {
            const int product = F(Lines, "PRODUIT")->AsInteger();
            double cost = 0;
            if (F(Lines, "NOMENCLATURE")->AsInteger() != 0) {
                QSqlQuery q(ConnectionByName(TDM::SQLConName));
                q.prepare(QStringLiteral("SELECT PRODUIT, QTE\nFROM KITBL\nWHERE (BL=?) AND (NAUTO=?)"));
                q.addBindValue(code);
                q.addBindValue(F(Lines, "NAUTO")->Value());
                if (!q.exec())
                    throw Exception(SqlErrorText(q.lastError()));
                while (q.next())
                    cost += CmupAtDate(q.value(0).toInt(), 0, day) * q.value(1).toDouble();
            } else {
                cost = CmupAtDate(product, F(Lines, "LOT")->AsInteger(), day);
            }
            F(Lines, "PUHT")->setAsFloat(RoundHalfUp(factor, cost * (1 + Margin / 100)));
        });
    OpenDetails();
    RefreshHeader();
}

void TSalesDocumentData::CheckLinesMayChange() const
{
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(
        QStringLiteral("SELECT QX, MOVEMENT, LINE, DOCUMENT\nFROM DETAILBL\nWHERE (BL=?)AND(PRODUIT<>0)"));
    q.addBindValue(F(Header, "CODE")->Value());
    if (!q.exec())
        throw Exception(SqlErrorText(q.lastError()));
    int rows = 0;
    bool moved = false;
    while (q.next()) {
        ++rows;
        if (q.value(1).toDouble() != 0)
            moved = true;
    }
    if ((rows == 0 || moved) && CanDocument() != LockNone)
        throw Exception(QStringLiteral("Modification impossible."));
}

void TSalesDocumentData::InsertComment(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return;
    Lines->Insert();
    F(Lines, "PRODUIT")->setAsInteger(0);
    F(Lines, "PUHT")->setValue(QVariant());
    F(Lines, "REMISE")->setValue(QVariant());
    F(Lines, "INFOS")->setAsString(Text);
    Lines->Post();
    Lines->Next();
}

void TSalesDocumentData::MoveLine(int Direction)
{
    if (!Lines->Active() || Lines->IsEmpty() || IsPlaceholder())
        return;
    const QVariant nauto = F(Lines, "NAUTO")->Value();
    const QVariant item = F(Lines, "ITEM")->Value();
    if (Direction < 0 ? Lines->RecNo() <= 1 : false)
        return;
    Lines->MoveBy(Direction);
    if (IsPlaceholder() || F(Lines, "NAUTO")->Value() == nauto) {
        Lines->Locate(QStringLiteral("NAUTO"), nauto);
        return;
    }
    const QVariant otherItem = F(Lines, "ITEM")->Value();
    Lines->Edit();
    F(Lines, "ITEM")->setValue(item);
    Lines->Post();
    Lines->Locate(QStringLiteral("BL;NAUTO"), QVariantList{F(Header, "CODE")->Value(), nauto});
    Lines->Edit();
    F(Lines, "ITEM")->setValue(otherItem);
    Lines->Post();
    Lines->Locate(QStringLiteral("BL;NAUTO"), QVariantList{F(Header, "CODE")->Value(), nauto});
}
