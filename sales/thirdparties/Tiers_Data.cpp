/*
 * Supplies the data behind the card of a third party: the list itself, its opening balance, its
 * price lists and its transport tariffs. The constructor builds the datasets and their handlers,
 * OpenTiers fills the list for the kind of the window, and the other Open methods read the details
 * of one third party. OpenTiers must come before the price lists, which take their owner from the
 * current row of Tiers. Rows are checked and completed just before they are stored, while prices
 * are edited in a joined list and written to their own table through a separate dataset.
 */
#include "sales/thirdparties/Tiers_Data.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/MoneyFormats.h"
#include "sales/thirdparties/TiersKinds.h"

#include <cmath>

namespace
{
// Code meaning "none chosen" for family and region. It is repeated as text in requiredFields and
// in the SQL of the lookup lists, so the three must change together.
constexpr int NoRow = 2147483647;
constexpr int ListPacketRecords = 100;

// A missing field, a null and a text of spaces all count as blank.
bool blank(TField *F)
{
    return !F || F->IsNull() || F->AsString().trimmed().isEmpty();
}

// Lookup lists are read whole; the price lists (every product) a screen at a time.
TqoDataSet *queryList(TDataFrame *Owner, const QString &Name, const QString &Sql, bool Whole = true)
{
    // The packet size is set on both the query and the dataset above it: -1 reads everything, 100
    // reads by portions. Both objects are children of Owner, which frees them.
    auto *q = new TSQLQuery(Owner);
    q->setObjectName(QStringLiteral("Q") + Name);
    q->setConnectionName(TDM::SQLConName);
    q->setSQL(Sql);
    q->setPacketRecords(Whole ? -1 : 100);
    auto *d = new TqoDataSet(Owner);
    d->setPacketRecords(Whole ? -1 : 100);
    d->setObjectName(Name);
    d->setDataSet(q);
    return d;
}

// Only the fields are defined here; CreateDataSet must be called before rows can be added, as
// OpenCardLists does for RC.
TClientDataSet *memoryList(TDataFrame *Owner, const QString &Name, int Size)
{
    auto *d = new TClientDataSet(Owner);
    d->setObjectName(Name);
    d->FieldDefs() << TFieldDef{QStringLiteral("CODE"), ftInteger}
                   << TFieldDef{QStringLiteral("LIBELLE"), ftString, Size};
    return d;
}

// The source takes its name from the dataset, "Prix" giving "dsPrix", so the dataset must be named
// first.
TDataSource *sourceOf(TDataFrame *Owner, TDataSet *D)
{
    auto *s = new TDataSource(Owner);
    s->setObjectName(QStringLiteral("ds") + D->objectName());
    s->setDataSet(D);
    return s;
}

// A dataset that does not stand on a TSQLQuery is left as it is, without an error.
void setParam(TqoDataSet *D, const QString &Name, const QVariant &V)
{
    if (auto *q = qobject_cast<TSQLQuery *>(D->DataSet()))
        q->ParamByName(Name)->setValue(V);
}

// A changed parameter has no effect on rows already read; closing and opening runs the query
// again.
void reopen(TqoDataSet *D)
{
    D->Close();
    D->Open();
}

// The fields a company may require of a customer's card, in the order they are checked.
struct RequiredField {
    // Bit is the index in OptFields that makes the field compulsory. Empty must equal what
    // OnNewRecord puts in the field, as text: DECOUPAGE starts at 0, hence "0".
    const char *Field;
    int Bit;
    const char *Label;
    const char *Empty; // the text of the field's default value
};
const RequiredField requiredFields[] = {
    {"ADRESSE", 2, "Adresse", ""},
    {"NRC", 3, "Registre de commerce", ""},
    {"AI", 4, "N° d'article d'imposition", ""},
    {"FAMILLE", 9, "Famille de tiers", "2147483647"},
    {"REGION", 8, "Région", "2147483647"},
    {"ACTIVITY", 10, "Activité", ""},
    {"DECOUPAGE", 7, "Découpage ou localisation du tiers", "0"},
};
} // namespace

// The SQL given to Tiers here has no condition; OpenTiers replaces it with the filter of the kind
// before opening.
TData_Tiers::TData_Tiers(int Kind, QObject *parent) : TDataFrame(parent), m_kind(Kind)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet t = AddDataSet(QStringLiteral("Tiers"), QStringLiteral("SELECT *\nFROM CLIENTS"),
                                 TDM::ppMasterData, false);
    QTiers = t.Query;
    Tiers = t.Data;
    dsTiers = t.Source;
    // Two columns show the one stored balance, MOUVEMENT, with opposite signs: as a claim for
    // customers and as a debt for suppliers.
    Tiers->AddField(QStringLiteral("NewSolde"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Créance"));
    Tiers->AddField(QStringLiteral("SoldeFr"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Dette"));
    Tiers->OnCalcFields = [this](TDataSet *D) { TiersCalcFields(D); };
    Tiers->BeforePost = [this](TDataSet *D) { TiersBeforePost(D); };
    Tiers->OnNewRecord = [this](TDataSet *D) {
        const struct {
            const char *F;
            QVariant V;
        } defaults[] = {{"FRCLT", TiersKindOf(m_kind).NewFrclt},
                        {"FAMILLE", NoRow},
                        {"REGION", NoRow},
                        {"DECOUPAGE", 0},
                        {"MOUVEMENT", 0.0},
                        {"ETAT", 0},
                        {"COEFFICIENT", 1.0},
                        {"TCHARGEMENT", 0},
                        {"PRIX", m_defaultTariff},
                        {"GRILLE", 0},
                        {"NATUREMARGE", 1},
                        {"MAJORATION", 0.0},
                        {"LIV", 0.0},
                        {"DETYPE", 1},
                        {"DELEGUE", 0},
                        {"TFX", 0}};
        // The values are gathered at each new row, so PRIX gets the tariff OpenTiers has read by
        // then. FindField lets a column that the table does not have be passed over instead of
        // stopping the creation.
        for (const auto &d : defaults)
            if (TField *f = D->FindField(QString::fromLatin1(d.F)))
                f->setValue(d.V);
    };

    const Triplet s =
        AddDataSet(QStringLiteral("AncienSolde"),
                   QStringLiteral("SELECT *\nFROM ANCIEN_SOLDE\nWHERE (TIERS=:TIERS) AND (NATURE=:NATURE)"),
                   TDM::ppMasterData, false, false);
    AncienSolde = s.Data;
    dsAncienSolde = s.Source;
    AncienSolde->AfterPost = [this](TDataSet *D) { AncienSoldeChanged(false, D); };
    AncienSolde->AfterDelete = [this](TDataSet *D) { AncienSoldeChanged(true, D); };

    // The price lists are shown and edited in memory; one writer per list stores a price.
    Prix = queryList(
        this, QStringLiteral("Prix"),
        QStringLiteral("SELECT P.CODE AS PRODUIT, P.REF, P.D, X.PRIXHT, P.PRIX_REF, P.CMUP\n"
                       "FROM PRODUITS P JOIN PRIXCLIENTS X ON X.PRODUIT=P.CODE AND X.CLIENT=:CLIENT\n"
                       "WHERE P.NATURE IN (0, 1, 2, 3, 4)\nUNION ALL\n"
                       "SELECT P.CODE, P.REF, P.D, CAST(NULL AS DOUBLE PRECISION), P.PRIX_REF, P.CMUP\n"
                       "FROM PRODUITS P\nWHERE P.NATURE IN (0, 1, 2, 3, 4) AND NOT EXISTS "
                       "(SELECT 1 FROM PRIXCLIENTS X WHERE X.PRODUIT=P.CODE AND X.CLIENT=:CLIENT2)"),
        false);
    Prix->AddField(QStringLiteral("DPA"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Dernier prix d'achat"));
    // The last purchase price is PRIX_REF, or CMUP when PRIX_REF is null. With CMUP at 120, a null
    // PRIX_REF shows 120, but a PRIX_REF of 0 shows 0.
    Prix->OnCalcFields = [](TDataSet *D) {
        TField *ref = D->FieldByName(QStringLiteral("PRIX_REF"));
        D->FieldByName(QStringLiteral("DPA"))
            ->setValue(ref->IsNull() ? D->FieldByName(QStringLiteral("CMUP"))->Value() : ref->Value());
    };
    dsPrix = sourceOf(this, Prix);
    // The supplier is passed under the names CLIENT and CLIENT2, as in the customers' query, so
    // that OpenPriceList can serve both lists.
    PrixFournisseurs = queryList(
        this, QStringLiteral("PrixFournisseurs"),
        QStringLiteral(
            "SELECT P.CODE AS PRODUIT, P.REF, P.D, X.PRIXHT\n"
            "FROM PRODUITS P JOIN PRIXFOURNISSEURS X ON X.PRODUIT=P.CODE AND X.FOURNISSEUR=:CLIENT\n"
            "WHERE P.NATURE IN (0, 1, 2)\nUNION ALL\n"
            "SELECT P.CODE, P.REF, P.D, CAST(NULL AS DOUBLE PRECISION)\n"
            "FROM PRODUITS P\nWHERE P.NATURE IN (0, 1, 2) AND NOT EXISTS "
            "(SELECT 1 FROM PRIXFOURNISSEURS X WHERE X.PRODUIT=P.CODE AND X.FOURNISSEUR=:CLIENT2)"),
        false);
    dsPrixFournisseurs = sourceOf(this, PrixFournisseurs);
    for (TqoDataSet *list : {Prix, PrixFournisseurs}) {
        // The lists only change the prices of the products they show.
        list->AfterInsert = [](TDataSet *D) { D->Cancel(); };
    }
    // The joined lists cannot be stored as they are, so posting a row first sends its price to the
    // real table. The last argument is the column that holds the owner there.
    Prix->BeforePost = [this](TDataSet *D) { WritePrice(D, PC, QStringLiteral("CLIENT")); };
    PrixFournisseurs->BeforePost = [this](TDataSet *D) { WritePrice(D, PF, QStringLiteral("FOURNISSEUR")); };
    // PC and PF read at most the price of one owner for one product; WritePrice sets both
    // parameters and reopens them for each price.
    PC = AddDataSet(
             QStringLiteral("PC"),
             QStringLiteral("SELECT *\nFROM PRIXCLIENTS\nWHERE (CLIENT=:CLIENT) AND (PRODUIT=:PRODUIT)"),
             TDM::ppDuplicatesSkipped, false)
             .Data;
    PF =
        AddDataSet(QStringLiteral("PF"),
                   QStringLiteral(
                       "SELECT *\nFROM PRIXFOURNISSEURS\nWHERE (FOURNISSEUR=:CLIENT) AND (PRODUIT=:PRODUIT)"),
                   TDM::ppDuplicatesSkipped, false)
            .Data;
    const Triplet pt =
        AddDataSet(QStringLiteral("PrixTPM"), QStringLiteral("SELECT *\nFROM PRIX_TPM\nWHERE CLIENT=:CLIENT"),
                   TDM::ppDuplicatesSkipped, false);
    PrixTPM = pt.Data;
    dsPrixTPM = pt.Source;
    ShowAsMoney(Tiers, {},
                {QStringLiteral("MOUVEMENT"), QStringLiteral("NewSolde"), QStringLiteral("SoldeFr"),
                 QStringLiteral("SOLDEMAX"), QStringLiteral("RISQUE")});
    ShowAsMoney(Prix, {QStringLiteral("PRIXHT"), QStringLiteral("DPA")});
    ShowAsMoney(PrixFournisseurs, {QStringLiteral("PRIXHT")});
    ShowAsMoney(PrixTPM, {QStringLiteral("PUHT")});
    for (const char *f : {"eItineraire", "eTC", "ePT"})
        PrixTPM->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    // A tariff line stores codes only; these columns turn ITINERAIRE, TC and PT into names for the
    // grid.
    PrixTPM->OnCalcFields = [](TDataSet *D) {
        const auto code = [D](const char *f) { return D->FieldByName(QString::fromLatin1(f))->AsInteger(); };
        D->FieldByName(QStringLiteral("eItineraire"))->setAsString(RouteName(code("ITINERAIRE")));
        D->FieldByName(QStringLiteral("eTC"))->setAsString(LoadingTypeName(code("TC")));
        D->FieldByName(QStringLiteral("ePT"))->setAsString(GoodsName(code("PT")));
    };

    CreateCardLists(this);
    Cat = memoryList(this, QStringLiteral("Cat"), 100);
    dsCat = sourceOf(this, Cat);
}

void TCardLists::CreateCardLists(TDataFrame *Owner)
{
    Decoupage =
        queryList(Owner, QStringLiteral("Decoupage"),
                  QStringLiteral("SELECT CODE, DECOUPAGE, PARENT\nFROM DECOUPAGE\nWHERE CODE<>2147483647"));
    // The row with code 2147483647 is kept out of the choices, since that code stands for "no
    // region" on a card.
    Regions = queryList(
        Owner, QStringLiteral("Regions"),
        QStringLiteral("SELECT CODE, REGION\nFROM REGIONS\nWHERE CODE<>2147483647\nORDER BY REGION"));
    FT = queryList(Owner, QStringLiteral("FT"),
                   QStringLiteral("SELECT CODE, LIBELLE\nFROM FT\nORDER BY LIBELLE"));
    RC = memoryList(Owner, QStringLiteral("RC"), 30);
    dsDecoupage = sourceOf(Owner, Decoupage);
    dsRegions = sourceOf(Owner, Regions);
    dsFT = sourceOf(Owner, FT);
    dsRC = sourceOf(Owner, RC);
}

// May be called again: RC is rebuilt each time, while the three lists from the database are opened
// only if closed and otherwise keep the rows they have.
void TCardLists::OpenCardLists()
{
    RC->Close();
    RC->CreateDataSet();
    // The position in this array becomes the CODE of the row, "Carte Fellah" being 2. Reordering
    // the texts would change the meaning of codes already stored.
    const char *kinds[] = {"N° RC", "AGREMENT", "Carte Fellah", "Carte artisan"};
    for (int i = 0; i < 4; ++i)
        RC->AppendRecord({i, QString::fromUtf8(kinds[i])});
    for (TqoDataSet *d : {Decoupage, Regions, FT})
        if (!d->Active())
            d->Open();
}

// The card lists are renewed at each call, but an open list of third parties is left alone, with
// its filter, its order and the default tariff read the first time.
void TData_Tiers::OpenTiers()
{
    OpenCardLists();
    if (!Tiers->Active()) {
        // Read once: a new card takes it without asking the server at every creation.
        m_defaultTariff = SelectValue(TDM::SQLConName, QStringLiteral("SELECT FIRST 1 TARIF FROM PARAMS"));
        // Tens of thousands of customers: the list comes in the order of its code from the
        // server and is read a screen at a time (the search edits ask the server for the rest).
        const bool numbered = CompanyInt(QStringLiteral("NCLIENT"), 1) == 0;
        // With kind 1 and NCLIENT at 0, this gives WHERE FRCLT IN (-1,0) ORDER BY NUMCLIENT. The
        // filter is pasted in as SQL, so it must remain a valid condition in TiersKinds.
        QTiers->setSQL(
            QStringLiteral("SELECT *\nFROM CLIENTS\nWHERE ") +
            QString::fromLatin1(TiersKindOf(m_kind).Filter) +
            (numbered ? QStringLiteral("\nORDER BY NUMCLIENT") : QStringLiteral("\nORDER BY PRINCIPAL")));
        QTiers->setPacketRecords(ListPacketRecords);
        Tiers->setPacketRecords(ListPacketRecords);
        WirePostingHandlers();
        Tiers->Open();
        // The number is compulsory only where the company identifies third parties by number;
        // elsewhere PRINCIPAL is the code.
        if (TField *n = Tiers->FindField(QStringLiteral("NUMCLIENT")))
            n->setRequired(numbered);
    }
}

// Gives the highest number of the same FRCLT plus one: 58 after 57, and 1 when there is none yet.
// FRCLT comes from the current row of Tiers, so it must be set before the call.
int TData_Tiers::MaxCODE()
{
    return SelectValue(TDM::SQLConName,
                       QStringLiteral("SELECT COALESCE(MAX(NUMCLIENT), 0) + 1\nFROM CLIENTS\nWHERE FRCLT=?"),
                       {Tiers->FieldByName(QStringLiteral("FRCLT"))->Value()})
        .toInt();
}

// Group takes precedence: when it is true, Creation has no effect on the text.
QString TData_Tiers::NoCodeText(bool Group, bool Creation)
{
    if (Group)
        return QStringLiteral("Le programme ne peut pas affecter un code automatique à ce groupe\r"
                              "La création du groupe est abandonnée");
    return Creation ? QStringLiteral("Le programme ne peut pas affecter un code automatique à ce tiers\r"
                                     "La création du tiers est abandonnée")
                    : QStringLiteral("Le programme ne peut pas affecter un code automatique à ce tiers\r"
                                     "La modification du tiers est abandonnée");
}

// Tag 1 marks that the program assigned the code during this post; TiersBeforePost sets it back to
// 0 at its start. An empty Code throws before PRINCIPAL is touched.
void TData_Tiers::DrawCode(TDataSet *D, const QString &Code, bool Group)
{
    D->setTag(1);
    if (Code.isEmpty())
        throw Exception(NoCodeText(Group));
    D->FieldByName(QStringLiteral("PRINCIPAL"))->setAsString(Code);
}

// Table and Scope become part of the SQL text, so they must be fixed texts from the program, never
// typed ones; the name travels as a parameter. An empty Scope counts over the whole table.
int TData_Tiers::CountNames(const QString &Table, const QString &Scope, const QString &Name)
{
    QString sql = QStringLiteral("SELECT COUNT(*)\nFROM ") + Table + QStringLiteral("\nWHERE (RSOUNOM=?)");
    if (!Scope.isEmpty())
        sql += QStringLiteral(" AND (") + Scope + QLatin1Char(')');
    return SelectValue(TDM::SQLConName, sql, {Name.trimmed()}).toInt();
}

// Only a new row is checked, so renaming an existing third party asks nothing, and the state is
// tested first to spare the query. The scope may be wider than the list: a new prospect is also
// compared with customers, FRCLT 0 and 1.
bool TData_Tiers::NameTaken() const
{
    return Tiers->State() == dsInsert &&
           CountNames(QStringLiteral("CLIENTS"), QString::fromLatin1(TiersKindOf(m_kind).Scope),
                      Tiers->FieldByName(QStringLiteral("RSOUNOM"))->AsString()) > 0;
}

// Checks that can refuse the row come before the steps that fill it, so a refusal on the name or a
// required field leaves the card without a key or a code drawn for nothing. A refusal is an
// exception, which keeps the row from being stored.
void TData_Tiers::TiersBeforePost(TDataSet *D)
{
    const bool inserting = D->State() == dsInsert;
    const auto field = [D](const char *n) { return D->FieldByName(QString::fromLatin1(n)); };
    // 1. A name already used: the window asked the operator before (NameTaken). A third party
    // without a name would show as a blank in every list that names it.
    D->setTag(0);
    if (field("RSOUNOM")->AsString().trimmed().isEmpty())
        throw Exception(QStringLiteral("Le nom du tiers doit être saisi avant de l'enregistrer."));
    // 2. The fields the company requires of its customers.
    const int frclt = field("FRCLT")->AsInteger();
    // The FRCLT of the row decides, not the kind of the window. A row with FRCLT 0 is therefore
    // checked from the suppliers' window too, as their filter includes it.
    if (OptTypeGest[Gest::RequiredFieldsOnNewCustomers] && (frclt == 0 || frclt == 1 || frclt == 101))
        for (const RequiredField &r : requiredFields) {
            TField *f = field(r.Field);
            // A field counts as empty when it still holds its default. A new card whose FAMILLE
            // was not touched reads "2147483647" and is refused if OptFields[9] is set; the first
            // such field ends the check.
            const bool empty = f->AsString().trimmed() == QString::fromLatin1(r.Empty);
            if (empty && OptFields[r.Bit])
                throw Exception(QStringLiteral("Le champ \"") + QString::fromUtf8(r.Label) +
                                QStringLiteral("\" doit avoir une valeur"));
        }
    // 3, 4. Key and credit limit.
    if (field("CODE")->IsNull())
        field("CODE")->setAsInteger(RandomKey());
    // Only a null limit is filled, with the company's CREANCEMAX or with -1 if that is null too. A
    // typed 0 is kept.
    if (field("SOLDEMAX")->IsNull()) {
        const QVariant max = CompanyValue(QStringLiteral("CREANCEMAX"));
        field("SOLDEMAX")->setValue(max.isNull() ? QVariant(-1.0) : max);
    }
    // 6, 7. The code.
    const bool numbered = CompanyInt(QStringLiteral("NCLIENT"), 1) == 0;
    // One of two codes is in use: PRINCIPAL as text, or NUMCLIENT when NCLIENT is 0. Either is
    // filled only when left empty, so a code typed by hand stays.
    if (!numbered && blank(field("PRINCIPAL"))) {
        // The card stays as typed when no code can be drawn: a forgotten code costs nothing
        // but the message.
        DrawCode(D, DM->CodeTiers(D));
    } else if (numbered && field("NUMCLIENT")->IsNull()) {
        D->setTag(1);
        field("NUMCLIENT")->setAsInteger(MaxCODE());
    }
    // 8. Notes that hold nothing readable are stored as null.
    TField *infos = field("INFOS");
    if (!infos->IsNull()) {
        QString text;
        // The notes are judged by their plain text, so a blob that holds formatting but no words
        // is cleared as well.
        TDM::BlobToPlainText(infos, text);
        if (text.trimmed().isEmpty() || infos->AsString().isEmpty())
            infos->Clear();
    }
    // 9. The distribution coefficient is never negative.
    TField *coef = field("COEFFICIENT");
    // NaN needs its own test because NaN < 0 is false. So -0.2 and NaN become 0, 1.5 stays, and a
    // null stays null.
    if (!coef->IsNull() && (std::isnan(coef->AsFloat()) || coef->AsFloat() < 0))
        coef->setAsFloat(0);
    // 10. A third party that changes kind takes a code of its new kind.
    if (!inserting && field("FRCLT")->OldValue() != field("FRCLT")->Value() &&
        !field("FRCLT")->OldValue().isNull()) {
        // Reached when FRCLT differs from its stored value on an existing row. The code that
        // belonged to the old kind is replaced even if it was typed by hand.
        D->setTag(1);
        if (numbered) {
            // MaxCODE sees the new FRCLT here. A prospect turned into a customer with FRCLT 1,
            // where the highest number is 240, becomes 241.
            field("NUMCLIENT")->setAsInteger(MaxCODE());
        } else if (CompanyInt(QStringLiteral("FORMAT_TIERS")) != 0) {
            // With FORMAT_TIERS at 0 this is skipped and the third party keeps its PRINCIPAL.
            const QString code = DM->CodeTiers(D);
            if (code.isEmpty()) {
                // Unlike a failed creation, which keeps the card as typed, this gives up every
                // change made to the card, the new kind included.
                D->Cancel();
                throw Exception(NoCodeText(false, false));
            }
            field("PRINCIPAL")->setAsString(code);
        }
    }
}

void TData_Tiers::TiersCalcFields(TDataSet *D)
{
    const QVariant m = D->FieldByName(QStringLiteral("MOUVEMENT"))->Value();
    D->FieldByName(QStringLiteral("NewSolde"))->setValue(m);
    // Null is passed on as null, because converting it would show a balance of 0. A MOUVEMENT of
    // -1500 gives a SoldeFr of 1500.
    D->FieldByName(QStringLiteral("SoldeFr"))->setValue(m.isNull() ? QVariant() : QVariant(-m.toDouble()));
}

// The value is stored in NATURE and selects the line to read: 1 for customers and mother houses,
// -1 for suppliers, 0 for the other kinds.
int TData_Tiers::BalanceNature() const
{
    return (m_kind == 0 || m_kind == 6) ? 1 : m_kind == 1 ? -1 : 0;
}

// The parameter Tiers, a code, hides the dataset of the same name throughout this method, in the
// lambdas too.
void TData_Tiers::OpenSolde(int Tiers)
{
    // A line still being edited is finished while the parameters and the handlers are those of the
    // previous third party.
    if (AncienSolde->Active())
        AncienSolde->CheckBrowseMode();
    // Must come before the two assignments below, so that the handlers which re-read the balance
    // are the ones in force. They call the DM handlers themselves.
    WirePostingHandlers();
    // The frame's own after-post and after-delete re-read the balance.
    AncienSolde->AfterPost = [this](TDataSet *D) { AncienSoldeChanged(false, D); };
    AncienSolde->AfterDelete = [this](TDataSet *D) { AncienSoldeChanged(true, D); };
    setParam(AncienSolde, QStringLiteral("TIERS"), Tiers);
    setParam(AncienSolde, QStringLiteral("NATURE"), BalanceNature());
    const int nature = BalanceNature();
    // Set again at each opening because it captures the code and the nature by value; an older
    // handler would attach a new line to the previous third party.
    AncienSolde->OnNewRecord = [Tiers, nature](TDataSet *D) {
        D->FieldByName(QStringLiteral("NL"))->setAsInteger(1);
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(Tiers);
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(nature);
    };
    reopen(AncienSolde);
}

// The DM handler runs first, so that the row is read again after its work. A card being edited or
// created is not refreshed, which keeps what the operator has typed.
void TData_Tiers::AncienSoldeChanged(bool Deleted, TDataSet *D)
{
    if (Deleted)
        DM->AfterDelete(D);
    else
        DM->SAUVEGARDE(D);
    // The database keeps the balance: show its new value.
    if (Tiers->Active() && !Tiers->IsEmpty() && Tiers->State() == dsBrowse)
        RefreshRecordSafe(Tiers);
}

void TData_Tiers::OpenPC()
{
    OpenPriceList(Prix);
}

void TData_Tiers::OpenPF()
{
    OpenPriceList(PrixFournisseurs);
}

void TData_Tiers::OpenPriceList(TqoDataSet *List)
{
    WirePostingHandlers();
    if (List->Active())
        List->CheckBrowseMode(); // a price being typed is stored first
    const QVariant code = Tiers->FieldByName(QStringLiteral("CODE"))->Value();
    setParam(List, QStringLiteral("CLIENT"), code);
    // Both halves of the union need the same code: the first gives the products with a price for
    // this owner, the second the rest with a null price. Two different codes would repeat some
    // products and lose others.
    setParam(List, QStringLiteral("CLIENT2"), code);
    reopen(List);
}

// The three lists of choices are shared through DM, so they are opened only if closed and are not
// read again for each client.
void TData_Tiers::OpenPT(int Client)
{
    WirePostingHandlers();
    if (PrixTPM->Active())
        PrixTPM->CheckBrowseMode();
    // The routes, loading types and goods the lines are chosen from.
    if (DM)
        for (TDataSet *list : {static_cast<TDataSet *>(DM->Itineraires), static_cast<TDataSet *>(DM->TC),
                               static_cast<TDataSet *>(DM->PT)})
            if (list && !list->Active())
                list->Open();
    setParam(PrixTPM, QStringLiteral("CLIENT"), Client);
    // Captures the client of this opening, so a new tariff line belongs to the card on screen; its
    // price starts at 0 rather than null.
    PrixTPM->OnNewRecord = [Client](TDataSet *D) {
        D->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(Client);
        D->FieldByName(QStringLiteral("PUHT"))->setAsFloat(0);
    };
    reopen(PrixTPM);
}

// Brings the price table in line with the row: a price with no stored line adds one, a price with
// a line changes it, and an emptied price deletes it. Clearing a stored 100 removes the line,
// whereas typing 0 keeps a line at 0.
void TData_Tiers::WritePrice(TDataSet *List, TqoDataSet *Writer, const QString &OwnerField)
{
    TField *price = List->FieldByName(QStringLiteral("PRIXHT"));
    if (price->AsString().trimmed().isEmpty())
        price->Clear();
    // The owner is not in the list; it is the current row of Tiers. A pending price must therefore
    // be posted before Tiers moves to another third party.
    const QVariant owner = Tiers->FieldByName(QStringLiteral("CODE"))->Value();
    const QVariant product = List->FieldByName(QStringLiteral("PRODUIT"))->Value();
    setParam(Writer, QStringLiteral("CLIENT"), owner);
    setParam(Writer, QStringLiteral("PRODUIT"), product);
    reopen(Writer);
    if (price->IsNull()) {
        if (!Writer->IsEmpty())
            Writer->Delete();
        // Nothing is left to store: a product without a special price has no line in the table,
        // and the list shows it through the second half of its union.
        return;
    }
    if (Writer->IsEmpty()) {
        Writer->Append();
        Writer->FieldByName(QStringLiteral("PRODUIT"))->setValue(product);
        Writer->FieldByName(OwnerField)->setValue(owner);
    } else {
        Writer->Edit();
    }
    Writer->FieldByName(QStringLiteral("PRIXHT"))->setValue(price->Value());
    Writer->Post();
}

// Only the code of the source is kept. The prices are read when pasting, so changes made in
// between are included, and the same source can be pasted into several third parties.
void TData_Tiers::CopyPrices()
{
    CX = Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

void TData_Tiers::PastePrices()
{
    const int code = Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // -1 means that nothing was copied yet.
    if (CX == -1)
        throw Exception(QStringLiteral("Rien à coller"));
    if (CX == code)
        throw Exception(QStringLiteral("Source et destination identiques"));
    try {
        // The server copies from the first code to the second, without passing through WritePrice.
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE COPYPRICES(?, ?)"), {CX, code});
    } catch (EDatabaseError &E) {
        // The lists stay as they were; the operator learns why nothing was copied.
        const QString known = KnownErrorText(E.Message, Tiers);
        // A recognised error gets its readable text; otherwise the message of the database is
        // shown as it is.
        throw Exception(known.isEmpty() ? E.Message : known);
    }
    // The list in memory knows nothing of the lines written by the server, so it is read again. A
    // failed copy throws before this point.
    OpenPC();
}
