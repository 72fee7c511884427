/*
 * Turns record codes into the text shown on labels and documents, and holds a few data sets opened
 * on demand. Label routines go through find, which moves the current record of data sets shared
 * through DM, then read a field from the record reached; code that depends on the position of
 * those data sets must expect it to change. Document references instead run a one-row query of
 * their own through readRow, and ref hands the row to a small builder. Codes that lead to no
 * record mostly give empty text, so callers need no error handling for them.
 */
#include "core/datamodule/TDataG.h"
#include "core/session/OptionNames.h"
#include "core/datamodule/Globals.h"

#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Statements.h"
#include "platform/data/SqlDataSet.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

#include <climits>

// Points to the first TDataG created. Later instances leave it alone, and the destructor clears it
// only for the instance it points to.
TDataG *DataG = nullptr;

// Prepares names, statements and indexes but opens nothing. TiersX and RessourceX get their
// connection and SQL at each opening, because their column list varies.
TDataG::TDataG(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataG"));
    if (!DataG)
        DataG = this;
    DELEGUES = new TSimpleDataSet(this);
    DELEGUES->setObjectName(QStringLiteral("DELEGUES"));
    DELEGUES->setConnectionName(TDM::SQLConName);
    DELEGUES->setCommandText(QStringLiteral("SELECT CODE, RSOUNOM, PRINCIPAL\r\nFROM CLIENTS\r\n"
                                            "WHERE (FRCLT IN (2, 3, 6))OR(DELEGUE=1)"));
    DELEGUES->AddIndex(QStringLiteral("PRINCIPAL"), QStringLiteral("PRINCIPAL"));
    DELEGUES->AddIndex(QStringLiteral("RSOUNOM"), QStringLiteral("RSOUNOM"));
    // Both indexes are declared, and this one is selected at the start; PRINCIPAL can be chosen
    // later by name.
    DELEGUES->setIndexName(QStringLiteral("RSOUNOM"));
    Ressources = new TSimpleDataSet(this);
    Ressources->setObjectName(QStringLiteral("Ressources"));
    Ressources->setConnectionName(TDM::SQLConName);
    // The code left out is INT_MAX, the value that several label routines below also treat as
    // having no record to look up.
    Ressources->setCommandText(
        QStringLiteral("SELECT CODE, REF, LIBELLE\r\nFROM RESSOURCES\r\nWHERE (CODE<>2147483647)"));
    Ressources->AddIndex(QStringLiteral("REF"), QStringLiteral("REF"));
    Ressources->AddIndex(QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"));
    TiersX = new TSQLQuery(this);
    TiersX->setObjectName(QStringLiteral("TiersX"));
    RessourceX = new TSQLQuery(this);
    RessourceX->setObjectName(QStringLiteral("RessourceX"));
}

TDataG::~TDataG()
{
    if (DataG == this)
        DataG = nullptr;
}

namespace
{
// Closes first, since the statement is about to change, and leaves the query open on its result
// for the caller to read. The columns and table become part of the SQL text and must be valid
// there; the code is bound as a parameter.
void openOneRow(TSQLQuery *q, const QString &columns, const QString &table, int code)
{
    q->Close();
    q->setConnectionName(TDM::SQLConName);
    q->setSQL(QStringLiteral("SELECT ") + columns + QStringLiteral("\rFROM ") + table +
              QStringLiteral("\rWHERE CODE=:CODE"));
    q->ParamByName(QStringLiteral("CODE"))->setAsInteger(code);
    q->Open();
}
} // namespace

// One row at a time: a second call replaces the first row, so read what is needed before opening
// another code.
void TDataG::OpenTiersX(const QString &Columns, int Code)
{
    openOneRow(TiersX, Columns, QStringLiteral("CLIENTS"), Code);
}

void TDataG::CloseTiersX()
{
    TiersX->Close();
}

void TDataG::OpenRessourceX(const QString &Columns, int Code)
{
    openOneRow(RessourceX, Columns, QStringLiteral("RESSOURCES"), Code);
}

void TDataG::CloseRessourceX()
{
    RessourceX->Close();
}

void TDataG::RefreshWithFilter(TDataSet *DataSet, const QString &Filter)
{
    if (!DataSet)
        return;
    if (DataSet->Active()) {
        DataSet->Refresh();
        DataSet->setFilter(Filter);
        return;
    }
    // A TSimpleDataSet is tied to the shared connection by name before opening; other kinds open
    // with the connection they already have.
    if (auto *simple = qobject_cast<TSimpleDataSet *>(DataSet))
        simple->setConnectionName(TDM::SQLConName);
    DataSet->Open();
}

// ---- Label routines ---------------------------------------------------------------------------------

namespace
{

constexpr int MaxInt = INT_MAX;

// Which optional steps find takes before locating: open a closed data set, and accept the current
// record if it already matches.
struct Steps {
    bool open;
    bool current;
};

// A record being inserted is not accepted, since it is not stored yet. A NULL key is refused
// outright, so it cannot pass for code 0.
bool currentIs(TDataSet *d, const QStringList &keys, const QVariantList &values)
{
    if (!d->Active() || d->IsEmpty() || d->State() == dsInsert)
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        TField *f = d->FindField(keys[i]);
        if (!f || f->IsNull() || f->AsInteger() != values[i].toInt())
            return false;
    }
    return true;
}

// The lookup of a label routine: open, current record, locate, refresh and locate again.
bool find(TDataSet *d, const QString &keyFields, const QVariantList &values, Steps s)
{
    // Without the open step, a closed data set goes straight to the search below.
    if (s.open && !d->Active())
        TDM::RefreshDataSet(d);
    // Names and values pair up by position: "PRODUIT;LOT" with {5, 12} tests PRODUIT against 5 and
    // LOT against 12.
    const QStringList keys = keyFields.split(u';');
    // Saves a search when several labels are read from the same record, as with the number and
    // expiry of one lot.
    if (s.current && currentIs(d, keys, values))
        return true;
    // One key is passed as a plain value, several as a list: {7} becomes 7, while {5, 12} stays a
    // list.
    const QVariant keyValue = values.size() == 1 ? values[0] : QVariant(values);
    if (d->Locate(keyFields, keyValue))
        return true;
    // A row added since the data was loaded can be found on this second try. The price is a
    // refresh for each request with an unknown code.
    TDM::RefreshDataSet(d);
    return d->Locate(keyFields, keyValue);
}

bool find1(TDataSet *d, const char *key, int code, Steps s)
{
    return find(d, QString::fromLatin1(key), {code}, s);
}

QString text(TDataSet *d, const char *field)
{
    return d->FieldByName(QString::fromLatin1(field))->AsString();
}

// Fields are reached by position here, for tables whose column names differ; a missing field gives
// empty text.
QString textAt(TDataSet *d, int index)
{
    TField *f = d->FieldByNumber(index);
    return f ? f->AsString() : QString();
}

// Codes 0 and MaxInt are answered before the lookup, which would otherwise end in a refresh if no
// such product exists.
QString productText(int code, const char *field)
{
    if (code == 0 || code == MaxInt)
        return QString();
    return find1(DM->Produits, "CODE", code, {true, true}) ? text(DM->Produits, field) : QString();
}

// The lookup must stand first in the condition: the flag is read from the record it has just made
// current. An unknown product gives false.
bool productFlag(int code, const char *field, int value)
{
    if (code == 0 || code == MaxInt)
        return false;
    return find1(DM->Produits, "CODE", code, {true, true}) &&
           DM->Produits->FieldByName(QString::fromLatin1(field))->AsInteger() == value;
}

// On true, DM->Lots stands on the requested lot and the callers read their field from there. A lot
// number is searched together with its product, so both must match.
bool findLot(int produit, int lot)
{
    if (produit == 0 || produit == MaxInt || !LotsEnabled())
        return false;
    return find(DM->Lots, QStringLiteral("PRODUIT;LOT"), {produit, lot}, {true, true});
}

} // namespace

// The name is trimmed and given one trailing space, so it can be put in front of other text: " T4
// " becomes "T4 ". A code that is not found adds no space.
QString DiningTableName(int Code)
{
    if (Code == 0)
        return QString();
    return find1(DM->Tables, "CODE", Code, {true, true}) ? text(DM->Tables, "LIBELLE").trimmed() + u' '
                                                         : QString();
}

QString PrefixName(int Code)
{
    if (Code == 0)
        return QString();
    return find1(DM->PFX, "CX", Code, {true, true}) ? text(DM->PFX, "LIBELLE").trimmed() + u' ' : QString();
}

// Uses the current record if it fits, but does not ask for a closed data set to be opened first.
QString BrandName(int Code)
{
    if (Code == 0 || Code == MaxInt)
        return QString();
    return find1(DM->Marques, "CODE", Code, {false, true}) ? text(DM->Marques, "MARQUE") : QString();
}

bool IsLotManaged(int Code)
{
    return productFlag(Code, "LOT", 1);
}
bool IsAssortment(int Code)
{
    return productFlag(Code, "NATURE", 2);
}
bool IsMergeable(int Code)
{
    return productFlag(Code, "JUMELABLE", 1);
}
// The option is tested first, so with kits disabled the product is not looked up.
bool IsKit(int Code)
{
    return KitsEnabled() && productFlag(Code, "NATURE", 4);
}
QString ProductTD(int Code)
{
    return productText(Code, "TD");
}
QString ProductOriginalRef(int Code)
{
    return productText(Code, "REF_O");
}
QString ProductRef(int Code)
{
    return productText(Code, "REF");
}
QString ProductDesignation(int Code)
{
    return productText(Code, "D");
}

// A lot without an expiry date and a lot that is not found both give empty text.
QString LotExpiry(int Produit, int Lot)
{
    if (!findLot(Produit, Lot))
        return QString();
    TField *f = DM->Lots->FieldByName(QStringLiteral("EXPDATE"));
    return f->IsNull() ? QString() : f->AsString();
}

QString LotExtension(int Produit, int Lot)
{
    return findLot(Produit, Lot) ? text(DM->Lots, "EXTENSION") : QString();
}

QString LotNumber(int Produit, int Lot)
{
    return findLot(Produit, Lot) ? text(DM->Lots, "NUMERO") : QString();
}

// Two lookups in a row: the lot gives the colour code, then ColourName finds its name. A colour
// code of 0 is still searched, as ColourName turns away only MaxInt.
QString LotColour(int Produit, int Lot)
{
    if (!findLot(Produit, Lot))
        return QString();
    return ColourName(DM->Lots->FieldByName(QStringLiteral("COULEUR"))->AsInteger());
}

QString LotSize(int Produit, int Lot)
{
    if (!findLot(Produit, Lot))
        return QString();
    return SizeName(DM->Lots->FieldByName(QStringLiteral("TAILLE"))->AsInteger());
}

// Code 0 and unknown codes count as prospects; a record that is found counts as one only when
// FRCLT is 5.
bool IsProspect(int Code)
{
    if (Code == 0)
        return true;
    if (!find1(DM->TX, "CODE", Code, {false, true}))
        return true;
    return DM->TX->FieldByName(QStringLiteral("FRCLT"))->AsInteger() == 5;
}

QString ThirdPartyName(int Code)
{
    if (Code == 0)
        return QString();
    return find1(DM->TX, "CODE", Code, {true, true}) ? text(DM->TX, "RSOUNOM") : QString();
}

// Unlike ThirdPartyName, this has no shortcut for 0, which is searched like another code.
QString ThirdPartyCode(int Code)
{
    return find1(DM->TX, "CODE", Code, {true, true}) ? text(DM->TX, "PRINCIPAL") : QString();
}

QString DestinationName(int Code)
{
    if (Code == 0 || Code == MaxInt)
        return QString();
    return find1(DM->Destination, "CODE", Code, {false, true}) ? text(DM->Destination, "LIBELLE") : QString();
}

QString ChargeName(int Code)
{
    return find1(DM->Charges, "CODE", Code, {false, true}) ? text(DM->Charges, "D") : QString();
}

QString PaymentModeName(int Code)
{
    return find1(DM->MP, "CODE", Code, {false, true}) ? text(DM->MP, "MPAIEMENT") : QString();
}

QString VehiclePlate(int Code)
{
    return find1(DM->Flotte, "CODE", Code, {false, true}) ? text(DM->Flotte, "MATRICULE") : QString();
}

namespace
{
// Field numbers count from 1: the key is the first column, the name the second.
QString secondColumnName(TDataSet *d, int code)
{
    // The key's name can be read only while the data set is open; when it is closed, CODE is
    // assumed.
    TField *key = d->Active() ? d->FieldByNumber(1) : nullptr;
    const QString keyName = key ? key->FieldName() : QStringLiteral("CODE");
    return find(d, keyName, {code}, {false, true}) ? textAt(d, 2) : QString();
}
} // namespace

QString GoodsName(int Code)
{
    return secondColumnName(DM->PT, Code);
}
QString LoadingTypeName(int Code)
{
    return secondColumnName(DM->TC, Code);
}

QString RouteName(int Code)
{
    return find1(DM->Itineraires, "CODE", Code, {false, true}) ? text(DM->Itineraires, "LIBELLE") : QString();
}

QString ChauffeurName(int Code)
{
    return find1(DM->Chauffeurs, "CODE", Code, {false, true}) ? text(DM->Chauffeurs, "NAME") : QString();
}

// Returns 0 when the invoice is not found, so callers cannot tell that from a stored number of 0.
int InvoiceNumber(int Code)
{
    return find1(DM->Facture, "CODE", Code, {true, true})
               ? DM->Facture->FieldByName(QStringLiteral("NUMERO"))->AsInteger()
               : 0;
}

// Both optional steps are off: each call searches at once, and refreshes if the first search
// fails.
QString SizeName(int Code)
{
    if (Code == MaxInt)
        return QString();
    return find1(DM->Taille, "CODE", Code, {false, false}) ? text(DM->Taille, "LIBELLE") : QString();
}

QString DepotName(int Code)
{
    if (Code == 0 || Code == MaxInt)
        return QString();
    return find1(DM->Depots, "CODE", Code, {false, false}) ? text(DM->Depots, "DEPOT") : QString();
}

QString ColourName(int Code)
{
    if (Code == MaxInt)
        return QString();
    return find1(DM->Couleurs, "CODE", Code, {false, false}) ? text(DM->Couleurs, "COULEUR") : QString();
}

// ---- Accounts and captions ----------------------------------------------------------------------

namespace
{
// A single search with no opening and no refresh, so DM->CCE must already be loaded, and an
// account added since then is not seen.
QString account(int cx)
{
    return DM->CCE->Locate(QStringLiteral("CX"), cx) ? text(DM->CCE, "COMPTE") : QString();
}

// The fallback is used when the parameters are closed or empty, the column is missing, or the text
// is blank. Trimming serves the blank test alone; a stored caption is returned with its spaces.
QString paramCaption(const char *field, const QString &fallback)
{
    TDataSet *p = DM->Params;
    if (!p->Active() || p->IsEmpty())
        return fallback;
    TField *f = p->FindField(QString::fromLatin1(field));
    if (!f || f->AsString().trimmed().isEmpty())
        return fallback;
    return f->AsString();
}
} // namespace

QString CustomerAccount()
{
    return account(1);
}
QString VatAccount()
{
    return account(2);
}
QString StampDutyAccount()
{
    return account(3);
}
QString OtherTaxesAccount()
{
    return account(4);
}

QString LotNumberCaption()
{
    return paramCaption("LIBELLELOT", QStringLiteral("N° du lot"));
}
QString LotExtensionCaption()
{
    return paramCaption("EXTENSIONLOT", QStringLiteral("Extension"));
}

// Empty when the hide option is on; the web address and its dash are added together or not at all.
QString CreditLine()
{
    if (OptTypeGest[Gest::HideVersion])
        return QString();
    QString line = QStringLiteral("Document édité par VORNA - Café, Restaurant");
    if (!WebAddress.isEmpty())
        line += QStringLiteral(" - ") + WebAddress;
    return line;
}

// ---- Document references ------------------------------------------------------------------------

namespace
{

// The first row of a one-row statement; empty when there is none.
QVariantList readRow(const QString &sql, int code)
{
    // The false argument keeps Qt from opening a closed connection by itself. Failures to prepare
    // or execute are raised, so an empty list means there was no row and not an error.
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName, false));
    q.setForwardOnly(true);
    if (!Statements::Prepare(q, sql))
        RaiseSqlError(q.lastError());
    q.addBindValue(code);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    // Values follow the order of the SELECT list, and a NULL column still takes its place, so
    // fixed positions stay valid.
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i));
    return row;
}

// Uses the default locale, digit grouping included: 12345 reads "12,345" in US English. Years are
// therefore written with toString, which keeps 2023 without a separator.
QString number(const QVariant &v)
{
    return QLocale().toString(v.toLongLong());
}

// Code 0 runs no query, and a missing row or a NULL first column gives empty text. The builder can
// count on r[0] holding a value but must cope with NULL in the later columns. Its indexes have to
// be changed along with the SELECT list.
QString ref(const QString &sql, int code, const std::function<QString(const QVariantList &)> &build)
{
    if (code == 0)
        return QString();
    const QVariantList row = readRow(sql, code);
    if (row.isEmpty() || row[0].isNull())
        return QString();
    return build(row);
}

// A blank value drops its label too, so no dangling dash is left. Otherwise the value is added
// untrimmed.
QString suffix(const QString &label, const QVariant &v)
{
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QString() : label + v.toString();
}

} // namespace

// Pairs of codes share a suffix: 20 and 21 give "bis", 30 and 31 "ter", and other values, 0
// included, add nothing.
QString ComplementSuffix(int Complement)
{
    switch (Complement) {
    case 20:
    case 21:
        return QStringLiteral("bis");
    case 30:
    case 31:
        return QStringLiteral("ter");
    default:
        return QString();
    }
}

// Number 152 with complement 20 in 2023 gives "152bis/2023".
QString BLRef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, COMPLEMENT, EXERCICE FROM BL WHERE CODE=?"), Code,
               [](const QVariantList &r) {
                   return number(r[0]) + ComplementSuffix(r[1].toInt()) + u'/' + r[2].toString();
               });
}

QString RLRef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, EXERCICE, NATURE FROM RL WHERE CODE=?"), Code,
               [](const QVariantList &r) { return number(r[0]) + u'/' + r[1].toString(); });
}

QString BCFRef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, EXERCICE FROM BCF WHERE CODE=?"), Code,
               [](const QVariantList &r) { return number(r[0]) + u'/' + r[1].toString(); });
}

// Number 45 of 2023 with REFBON "A12" gives "45/2023 - A12"; with a blank REFBON it stops at
// "45/2023".
QString BCCRef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, EXERCICE, REFBON FROM BCC WHERE CODE=?"), Code,
               [](const QVariantList &r) {
                   return number(r[0]) + u'/' + r[1].toString() + suffix(QStringLiteral(" - "), r[2]);
               });
}

// The year column is named EXE in this table, where the sibling tables have EXERCICE.
QString BERef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, EXE, LIVFACT FROM BE WHERE CODE=?"), Code,
               [](const QVariantList &r) {
                   return number(r[0]) + u'/' + r[1].toString() + suffix(QStringLiteral(" - BL/F. "), r[2]);
               });
}

QString BEIRef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, EXERCICE, LIVFACT FROM BEI WHERE CODE=?"), Code,
               [](const QVariantList &r) {
                   return number(r[0]) + u'/' + r[1].toString() + suffix(QStringLiteral(" - BL/F. "), r[2]);
               });
}

QString BEDRef(int Code)
{
    return ref(QStringLiteral("SELECT NUMERO, EXERCICE, FACTURE FROM BED WHERE CODE=?"), Code,
               [](const QVariantList &r) {
                   return number(r[0]) + u'/' + r[1].toString() + suffix(QStringLiteral(" - BL/F. "), r[2]);
               });
}

// The key here is LINE, and the reference is the stored FACTURE text behind a fixed prefix,
// without number or year.
QString ChargesBERef(int Code)
{
    return ref(QStringLiteral("SELECT FACTURE FROM CHARGESBE WHERE LINE=?"), Code,
               [](const QVariantList &r) { return QStringLiteral("BEC. ") + r[0].toString(); });
}

// Calls readRow directly and not through ref, so code 0 is queried like another key.
QString OldBalanceInfo(int Code)
{
    const QVariantList row = readRow(QStringLiteral("SELECT INFOS\rFROM ANCIEN_SOLDE\rWHERE NL=?"), Code);
    return row.isEmpty() || row[0].isNull() ? QString() : row[0].toString();
}

// An invalid QDateTime stands for code 0, a missing row and a NULL date alike; test it with
// isValid before use.
QDateTime BCCDate(int Code)
{
    if (Code == 0)
        return QDateTime();
    const QVariantList row = readRow(QStringLiteral("SELECT OPDATE FROM BCC WHERE CODE=?"), Code);
    return row.isEmpty() || row[0].isNull() ? QDateTime() : row[0].toDateTime();
}

// Nature decides which table Code belongs to, so the same Code means different records under
// different natures. Natures 2, 3 and 4 share one table, and an unlisted nature gives empty text
// without a query.
QString SupplierPaymentDocRef(int Nature, int Code)
{
    switch (Nature) {
    case 0:
        return OldBalanceInfo(Code);
    case 1:
        return BCFRef(Code);
    case 2:
    case 3:
    case 4:
        return BERef(Code);
    case 5:
        return BEIRef(Code);
    case 6:
        return ChargesBERef(Code);
    case 7:
        return BEDRef(Code);
    default:
        return QString();
    }
}
