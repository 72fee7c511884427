/*
 * Supplies the functions that report templates can call, with their declarations, hints and help
 * text. One table pairs a script name with its declaration and a lambda; registration walks it to
 * fill the global ReportFunctions registry, taking hints from a separate list by name, and
 * unregistration walks it again to remove the same names. At call time the arguments arrive as a
 * positional variant list, are converted to integers, doubles or dates, and feed lookups, stored
 * procedures or the shared datasets of DM. Answers depend on state read at that moment, such as
 * DM, ReportBankAccount, CurrentSheet and the option arrays.
 */
#include "admin/Tfsqolma.h"
#include "core/session/OptionNames.h"

#include "admin/TDataScript.h"
#include "admin/TrepForm.h"
#include "components/qoDataLink.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/UDataServices.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportFunctions.h"
#include "platform/report/ReportTemplate.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>

// ---- Argument conversions -------------------------------------------------------------

int ScriptInt(const QVariant &v)
{
    // Converts by the variant's stored type, because a script may hand over a whole number as a
    // double or as text. An invalid variant, such as a missing argument, falls to the default
    // branch and gives 0.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds to the nearest integer, halves away from zero, instead of cutting the fraction:
        // 2.5 gives 3 and 2.999999 gives 3, so a code that picked up a floating-point error still
        // finds its record.
        return int(std::lround(v.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        // Whole-number text is parsed directly. Other text goes through a double and is rounded,
        // so " 12.6 " gives 13, while text that is no number at all gives 0.
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? i : int(std::lround(v.toString().trimmed().toDouble()));
    }
    default:
        return v.toInt();
    }
}

// Turns a script argument into a date and time, whether it comes as a date, a text or a day count.
// What can't be read gives an invalid QDateTime rather than an exception, so a caller that needs a
// real date must test isValid().
QDateTime ScriptDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        // A plain date becomes the first moment of that day in local time.
        return v.toDate().startOfDay();
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        // Each format must match the whole trimmed text, so "15/03/2024" is refused by the first
        // format and taken by the second. A two-digit year or a time without seconds matches none
        // of them.
        for (const QString &fmt : {QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy"),
                                   QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-ddThh:mm:ss")}) {
            const QDateTime d = QDateTime::fromString(s, fmt);
            if (d.isValid())
                return d;
        }
        // Unmatched text stops here and is not tried as a number: "45292" sent as text gives an
        // invalid date, while the number 45292 is read below as a day count.
        return {};
    }
    default:
        break;
    }
    // Without this test a missing argument would convert to 0 and come out as 30 December 1899
    // instead of as no date.
    if (v.isNull())
        return {};
    // A day count, as report scripts write dates: days since 30 December 1899.
    const double days = v.toDouble();
    // Day 0 of the count. For example 45292.5 is 45292 whole days, which is 1 January 2024, plus
    // half a day, which is 12:00.
    const QDate base(1899, 12, 30);
    // Rounding down, not toward zero, keeps the remaining fraction between 0 and 1 even for a
    // negative count, so the milliseconds added below are never negative.
    const qint64 whole = qint64(std::floor(days));
    // Rounds to the nearest millisecond, since a day fraction is seldom exact in binary. If this
    // reaches the full 86400000, addMSecs carries it into the next day.
    const qint64 ms = qint64(std::llround((days - double(whole)) * 86400000.0));
    return QDateTime(base.addDays(whole), QTime(0, 0)).addMSecs(ms);
}

namespace
{

// Lets a template omit trailing arguments: past the end of the list an invalid variant is
// returned, which the converters turn into 0, 0.0, an empty string or an invalid date. Only the
// upper bound is tested, so the index must not be negative.
QVariant arg(const QVariantList &a, int i)
{
    return i < a.size() ? a[i] : QVariant();
}
int iarg(const QVariantList &a, int i)
{
    // Goes through ScriptInt so that a code passed as a double is rounded and not truncated.
    return ScriptInt(arg(a, i));
}
double farg(const QVariantList &a, int i)
{
    // Text that isn't a number gives 0.0. The conversion expects a decimal point, so "12,5" also
    // gives 0.0.
    return arg(a, i).toDouble();
}

// Output OUT of stored procedure NAME run with the inputs, on the main connection.
QVariant procedureOutput(const QString &name, const QList<QPair<QString, QVariant>> &inputs,
                         const QString &out)
{
    // The procedure object is local to the call, so no parameter value carries over from one
    // script call to the next.
    TStoredProc proc;
    proc.setConnectionName(TDM::SQLConName);
    proc.setStoredProcName(name);
    // The procedure's parameters are only read from the database when it runs: the inputs are
    // created here, and those it does not declare are left out then.
    for (const auto &[param, value] : inputs)
        proc.Params().CreateParam(param)->setValue(value);
    // The inputs must be created before this line, and the output can be read only after it.
    proc.ExecProc();
    const QVariant v = proc.ParamByName(out)->Value();
    proc.Close();
    return v;
}

// Reads one field of the company record for several script functions. An invalid variant means no
// value, which callers see as an empty string or 0 once they convert it.
QVariant companyValue(const char *field)
{
    // The tests run from left to right, so a report opened before the data module or its company
    // dataset is ready gets an empty value instead of a null dereference.
    if (!DM || !DM->Entreprise || !DM->Entreprise->Active())
        return QVariant();
    // FindField gives null for a field the dataset lacks, which is why the result is tested before
    // it is read.
    TField *f = DM->Entreprise->FindField(QString::fromLatin1(field));
    return f ? f->Value() : QVariant();
}

// Locates a code in a shared dataset, refreshing it once when absent.
bool locateOnce(TDataSet *d, int code)
{
    // The search moves the dataset's current record, and callers rely on that: after true, they
    // read fields directly from the dataset. As the dataset is shared, its position stays changed
    // for its other users.
    if (!d)
        return false;
    // Locate is tried only on an open dataset; a closed one goes straight to the refresh below.
    if (d->Active() && d->Locate(QStringLiteral("CODE"), code))
        return true;
    // Covers a code added since the dataset was last loaded. A code that doesn't exist costs one
    // refresh per call, and the second search then returns false.
    TDM::RefreshDataSet(d);
    return d->Locate(QStringLiteral("CODE"), code);
}

// Maps an operation code to its label for both clients and suppliers. Codes 5 and 6 count as a
// payment for suppliers only: 5 gives "Règlement" with supplier true and an empty string with
// supplier false.
QString operationText(int op, bool supplier)
{
    if (op == 1 || op == 2)
        return QStringLiteral("Avance commerciale");
    if (op == 0 || op == 3 || op == 4 || (supplier && (op == 5 || op == 6)))
        return QStringLiteral("Règlement");
    // Unknown codes, negative ones included, print as nothing.
    return QString();
}

// Resolves the legal form in two steps: the party's FJ code is read from CLIENTS, then that code
// is located in the DM->FJ dataset and the requested column returned. Callers pass "REF" for the
// FJ function and "LIBELLE" for FJ2.
QString legalForm(int tiers, const char *field)
{
    const QVariant fj = SelectValue(TDM::SQLConName, QStringLiteral("SELECT FJ FROM CLIENTS WHERE CODE=") +
                                                         QString::number(tiers));
    // No stored code means no legal form, so the result is empty. Without this test a null would
    // turn into code 0 and be searched for, with a needless refresh.
    if (fj.isNull() || !DM)
        return QString();
    if (!locateOnce(DM->FJ, fj.toInt()))
        return QString();
    // Reads the record that locateOnce has just made current, so nothing may move DM->FJ between
    // the two calls.
    return DM->FJ->FieldByName(QString::fromLatin1(field))->AsString();
}

// The user who made the record shown by the active window: its COMMERCIAL, else its UID;
// -1 (nobody) when neither can be read.
int documentAuthor()
{
    // The outer try covers the way from the active window to its dataset. A failure there ends in
    // -1, so a report still prints without its author.
    try {
        // The cast gives null when the window's navigator is of another type. Each later link is
        // tested the same way, so a report started with no document window open ends in -1.
        auto *link = CurrentSheet ? qobject_cast<TqoDataLink *>(CurrentSheet->Navigator.data()) : nullptr;
        TDataSet *d = link && link->DataSource() ? link->DataSource()->DataSet() : nullptr;
        if (!d || !d->Active())
            return -1;
        // The order sets the priority: with COMMERCIAL 7 and UID 3 the result is 7, and 3 is used
        // only when COMMERCIAL is absent, null or unreadable.
        for (const char *name : {"COMMERCIAL", "UID"}) {
            // This inner try belongs inside the loop: a failure on COMMERCIAL must not prevent UID
            // from being tried.
            try {
                if (TField *f = d->FindField(QString::fromLatin1(name)); f && !f->IsNull())
                    return f->AsInteger();
            } catch (const std::exception &) {
            }
        }
    } catch (const std::exception &) {
    }
    return -1;
}

// Shared by Millier, which shows the currency, and NumeralGroup, which doesn't. Rounding comes
// before formatting, halves away from zero: 1.23456 becomes 12345.6, then 12346, then 1.2346.
QString moneyRounded(double v, bool symbol)
{
    // A fixed-point currency value: 4 decimals.
    const double c = std::round(v * 10000.0) / 10000.0;
    return symbol ? MoneyText(c) : MoneyTextNoSymbol(c);
}

// One script function. The name is the key for adding, removing and finding the hint; the
// declaration is the signature text given to the registry. Nothing here checks that the
// declaration matches what the lambda reads by position, so both must be changed together.
struct Def {
    const char *name;
    const char *declaration;
    std::function<QVariant(const QVariantList &)> call;
};

// Builds the table afresh at each call. The lambdas capture nothing, so they hold no data from
// registration time and look up DM, options and the active window when a report calls them. A new
// function is added here, with a line in hintLines() if it needs a hint.
QList<Def> definitions()
{
    using A = const QVariantList &;
    return {
        {"Facture", "function Facture(I: Integer): string",
         [](A a) { return QVariant(QString::number(InvoiceNumber(iarg(a, 0)))); }},
        {"BL_", "function BL_(I: Integer): string", [](A a) { return QVariant(BLRef(iarg(a, 0))); }},
        {"Timbre", "function Timbre(Montant: Extended; MP: Integer): Extended",
         [](A a) { return QVariant(DM ? double(DM->Timbre(farg(a, 0), iarg(a, 1))) : 0.0); }},
        {"LotExpirationDate", "function LotExpirationDate(Product, Lot: Integer): String",
         [](A a) { return QVariant(LotExpiry(iarg(a, 0), iarg(a, 1))); }},
        {"LotExtension", "function LotExtension(Product, Lot: Integer): string",
         [](A a) { return QVariant(LotExtension(iarg(a, 0), iarg(a, 1))); }},
        {"LotNumber", "function LotNumber(Product, Lot: Integer): string",
         [](A a) { return QVariant(LotNumber(iarg(a, 0), iarg(a, 1))); }},
        {"LotSize", "function LotSize(Product, Lot: Integer): string",
         [](A a) { return QVariant(LotSize(iarg(a, 0), iarg(a, 1))); }},
        {"LotColor", "function LotColor(Product, Lot: Integer): string",
         [](A a) { return QVariant(LotColour(iarg(a, 0), iarg(a, 1))); }},
        {"LIBELLELOT", "function LIBELLELOT: string", [](A) { return QVariant(LotNumberCaption()); }},
        {"EXTENSIONLOT", "function EXTENSIONLOT: string", [](A) { return QVariant(LotExtensionCaption()); }},
        {"PT", "function PT(I: Integer): string", [](A a) { return QVariant(GoodsName(iarg(a, 0))); }},
        {"TC", "function TC(I: Integer): string", [](A a) { return QVariant(LoadingTypeName(iarg(a, 0))); }},
        {"ITINERAIRE", "function ITINERAIRE(I: Integer): string",
         [](A a) { return QVariant(RouteName(iarg(a, 0))); }},
        {"CHAUFFEUR", "function CHAUFFEUR(I: Integer): string",
         [](A a) { return QVariant(ChauffeurName(iarg(a, 0))); }},
        {"SOLDETX", "function SOLDETX(TX: Integer;DX: TDateTime): Extended",
         [](A a) {
             // The inputs are paired by parameter name, so their order here doesn't matter, but
             // the names must match those the procedure declares.
             return QVariant(procedureOutput(QStringLiteral("SOLDE_TX"),
                                             {{QStringLiteral("TIERS"), iarg(a, 0)},
                                              {QStringLiteral("DEBUT"), ScriptDateTime(arg(a, 1))}},
                                             QStringLiteral("SOLDE"))
                                 .toDouble());
         }},
        {"CustomerDebt", "function CustomerDebt(I: Integer): Extended",
         [](A a) { return QVariant(ClientBalance(iarg(a, 0))); }},
        {"SupplierDebt", "function SupplierDebt(I: Integer): Extended",
         [](A a) { return QVariant(-ClientBalance(iarg(a, 0))); }},
        {"Delai", "function Delai(Delai: Integer): string",
         [](A a) {
             // The labels start with a space so that a template can put them right after the
             // number: 30 followed by code 0 reads "30 jour(s)". A code other than 0, 1 or 2 gives
             // an empty string.
             switch (iarg(a, 0)) {
             case 0:
                 return QVariant(QStringLiteral(" jour(s)"));
             case 1:
                 return QVariant(QStringLiteral(" Mois"));
             case 2:
                 return QVariant(QStringLiteral(" An(s)"));
             default:
                 return QVariant(QString());
             }
         }},
        {"Stock_Dotations",
         "function Stock_Dotations(Delegue, produit, lot: Integer; DateEtat: TDateTime): double",
         [](A a) {
             // The stock at the end of the day before the report's day.
             const QDateTime day = ScriptDateTime(arg(a, 3)).addDays(-1);
             // With DateEtat 15/03/2024, FIN is sent as 14/03/2024 00:00, as addDays keeps the
             // time part. An unreadable date stays invalid through the subtraction.
             return QVariant(procedureOutput(QStringLiteral("STOCK_DOTATIONS"),
                                             {{QStringLiteral("TIERS"), iarg(a, 0)},
                                              {QStringLiteral("PRODUIT"), iarg(a, 1)},
                                              {QStringLiteral("LOT"), iarg(a, 2)},
                                              {QStringLiteral("FIN"), day}},
                                             QStringLiteral("STOCK"))
                                 .toDouble());
         }},
        {"OperationClient", "function OperationClient(Operation: Integer): String",
         [](A a) { return QVariant(operationText(iarg(a, 0), false)); }},
        {"DocumentClient", "function DocumentClient(Document: double): String",
         [](A a) {
             // The position in the list is the document code, so entries must not be reordered or
             // removed. This numbering is separate from the supplier one further down: 2 is "BL"
             // here and "BL, Dotation" there.
             static const QStringList t = {QStringLiteral("Ancien solde"), QStringLiteral("Bon de commande"),
                                           QStringLiteral("BL"), QStringLiteral("BL, vente en détail"),
                                           QStringLiteral("Facture")};
             const double d = farg(a, 0);
             // The fraction is cut, unlike the rounding of iarg: 3.9 gives 3, "BL, vente en
             // détail", where rounding would give 4, "Facture".
             const int i = int(std::trunc(d));
             return QVariant(i >= 0 && i < t.size() ? t[i] : QString());
         }},
        {"CB", "function CB: String",
         [](A) {
             // Account 0 stands for the bank held on the company record itself. Another value is a
             // code in DM->Caisses, whose label is printed, or nothing if the code isn't found
             // even after a refresh.
             if (ReportBankAccount == 0)
                 return QVariant(companyValue("BANQUE").toString());
             return QVariant(DM && locateOnce(DM->Caisses, ReportBankAccount)
                                 ? DM->Caisses->FieldByName(QStringLiteral("LIBELLE"))->AsString()
                                 : QString());
         }},
        {"CCP", "function CCP: String",
         [](A) {
             // Unlike CB, there is no fallback to the company record here: account 0 prints
             // nothing.
             if (ReportBankAccount == 0)
                 return QVariant(QString());
             if (!DM || !locateOnce(DM->Caisses, ReportBankAccount))
                 return QVariant(QString());
             // FindField is used with a null test so that a Caisses dataset without a CCP column
             // gives an empty text.
             TField *f = DM->Caisses->FindField(QStringLiteral("CCP"));
             return QVariant(f ? f->AsString() : QString());
         }},
        {"OperationFournisseur", "function OperationFournisseur(Operation: Integer): String",
         [](A a) { return QVariant(operationText(iarg(a, 0), true)); }},
        {"DocumentFournisseur", "function DocumentFournisseur(Document: Integer): String",
         [](A a) {
             // Indexed by the supplier document code from 0 to 6. The bounds test below makes 7 or
             // -1 print as an empty string.
             static const QStringList t = {QStringLiteral("Ancien solde"),
                                           QStringLiteral("Bon de commande"),
                                           QStringLiteral("BL, Dotation"),
                                           QStringLiteral("BL-Facture"),
                                           QStringLiteral("Facture"),
                                           QStringLiteral("Dossier d'importation"),
                                           QStringLiteral("Autres factures et débours")};
             const int i = iarg(a, 0);
             return QVariant(i >= 0 && i < t.size() ? t[i] : QString());
         }},
        {"MP", "function MP(MP: Integer): String", [](A a) { return QVariant(PaymentModeName(iarg(a, 0))); }},
        {"REF_O", "function REF_O(Product: Integer): String",
         [](A a) { return QVariant(ProductOriginalRef(iarg(a, 0))); }},
        {"D_", "function D_(Product: Integer): String",
         [](A a) { return QVariant(ProductDesignation(iarg(a, 0))); }},
        {"SizeName", "function SizeName(Size: Integer): String",
         [](A a) { return QVariant(SizeName(iarg(a, 0))); }},
        {"ColorName", "function ColorName(Color: Integer): String",
         [](A a) { return QVariant(ColourName(iarg(a, 0))); }},
        {"SoftwareVersion", "function SoftwareVersion: String", [](A) { return QVariant(CreditLine()); }},
        {"Marque", "function Marque(MX: Integer): String",
         [](A a) { return QVariant(BrandName(iarg(a, 0))); }},
        {"Depot", "function Depot(EX: Integer): String", [](A a) { return QVariant(DepotName(iarg(a, 0))); }},
        {"FJ", "function FJ(I: Integer): String", [](A a) { return QVariant(legalForm(iarg(a, 0), "REF")); }},
        {"FJ2", "function FJ2(I: Integer): String",
         [](A a) { return QVariant(legalForm(iarg(a, 0), "LIBELLE")); }},
        {"T_RC", "function T_RC(I: Integer): String",
         [](A a) {
             // Indexed by code 0 to 3. A missing argument counts as 0 and so prints "RC N°".
             static const QStringList t = {QStringLiteral("RC N°"), QStringLiteral("Agrément"),
                                           QStringLiteral("Carte Fellah"), QStringLiteral("Carte artisan")};
             const int i = iarg(a, 0);
             return QVariant(i >= 0 && i < t.size() ? t[i] : QString());
         }},
        {"DisplayActivity", "function DisplayActivity: Boolean",
         [](A) { return QVariant(bool(OptDefaultValues[DefaultShown::CustomerActivityOnInvoice])); }},
        {"DisplayCustomerDebt", "function DisplayCustomerDebt: Boolean",
         [](A) { return QVariant(bool(OptDefaultValues[DefaultShown::CustomerDebtOnTicket])); }},
        {"DisplayQXKIT", "function DisplayQXKIT: Boolean",
         [](A) { return QVariant(bool(OptDefaultValues[DefaultShown::KitDetailOnNote])); }},
        {"Suffixe", "function Suffixe(F: Integer): String",
         [](A a) { return QVariant(ComplementSuffix(iarg(a, 0))); }},
        {"Prefixe", "function Prefixe(F: Integer): String",
         [](A a) {
             // The codes 11, 21 and 31 get the "P" prefix; others, including 0 for a missing
             // argument, get none.
             const int f = iarg(a, 0);
             return QVariant(f == 11 || f == 21 || f == 31 ? QStringLiteral("P") : QString());
         }},
        {"TAP", "function TAP: Extended", [](A) { return QVariant(companyValue("TAP").toDouble()); }},
        {"TAP2", "function TAP2: Extended",
         [](A) {
             // REF is used as a percentage taken off the rate: with TAP 2 and REF 30 the result is
             // (1 - 0.30) * 2 = 1.4. An absent REF counts as 0 and leaves the full rate, and an
             // absent TAP gives 0.
             return QVariant((1.0 - companyValue("REF").toDouble() / 100.0) * companyValue("TAP").toDouble());
         }},
        {"MQX_BL", "function MQX_BL(I: Extended): Extende",
         [](A a) { return QVariant(OptTypeGest[Gest::KitTotalOnNote] ? farg(a, 0) : 1.0); }},
        // Declared without a routine once: a template calling it got no value. It answers
        // as its hint says, the "bis"/"ter" mention of an invoice's complement.
        {"SuffixeFacture", "function SuffixeFacture(F: Extended): String",
         [](A a) { return QVariant(ComplementSuffix(iarg(a, 0))); }},
        {"EstablishedBy", "function EstablishedBy: String",
         [](A) {
             // The answer follows the active window, not the report's own data, so the same
             // template can name another person once another document is in front.
             const int code = documentAuthor();
             return QVariant(code == -1 || !DM ? QString() : DM->NomDuCommercial(code));
         }},
        {"ContactPhone", "function ContactPhone: String",
         [](A) {
             // The author is found as for EstablishedBy, but -1 is not set apart: the query then
             // looks for CODE=-1, and a null result becomes an empty string.
             const int code = documentAuthor();
             return QVariant(
                 SelectValue(TDM::SQLConName, QStringLiteral("SELECT TEL\nFROM COMMERCIAUX\nWHERE CODE=") +
                                                  QString::number(code))
                     .toString());
         }},
        {"PrixProduit", "function PrixProduit(Produit, Tarif: Integer): double",
         [](A a) {
             // The script function takes no client, so CLIENT is sent as 0 and only the product
             // and the tariff vary.
             return QVariant(procedureOutput(QStringLiteral("GET_PRICE"),
                                             {{QStringLiteral("CLIENT"), 0},
                                              {QStringLiteral("PRODUIT"), iarg(a, 0)},
                                              {QStringLiteral("TARIF"), iarg(a, 1)}},
                                             QStringLiteral("PRIX"))
                                 .toDouble());
         }},
        {"PMPProduit", "function PMPProduit(OPDate: TDateTime; Produit, Lot: Integer): double",
         [](A a) { return QVariant(CmupAtDate(iarg(a, 1), iarg(a, 2), ScriptDateTime(arg(a, 0)).date())); }},
        {"AddZero", "function AddZero(n, i: Integer): String",
         [](A a) { return QVariant(ZeroPadInt(iarg(a, 0), iarg(a, 1))); }},
        {"CC", "function CC(Compte: string): String",
         [](A a) {
             // DataScript may be null, in which case the label is empty.
             return QVariant(DataScript ? DataScript->AccountLabel(arg(a, 0).toString()) : QString());
         }},
        {"MPP", "function MPP(X: Extended; MX: Integer): Extended",
         [](A a) { return QVariant(RoundUpToMultiple(iarg(a, 1), farg(a, 0))); }},
        {"NRF", "function NRF(n, i: Integer): String",
         [](A a) { return QVariant(SupplierPaymentDocRef(iarg(a, 0), iarg(a, 1))); }},
        {"TBC", "function TBC(CB: string): TfrxBarcodeType",
         [](A a) {
             // The script receives the name of the detected barcode type as text, not a number,
             // although the declaration names an enumeration type.
             return QVariant(reportBarcodeTypeName(ReportBarcode::detectType(arg(a, 0).toString())));
         }},
        {"Prefix", "function Prefix(PFX: string): string",
         [](A a) { return QVariant(PrefixName(ScriptInt(arg(a, 0)))); }},
        // The reference of an order is text ("12/2024 - REF)"): declared as such.
        {"NumeroBCC", "function NumeroBCC(BCC: Integer): String",
         [](A a) { return QVariant(BCCRef(iarg(a, 0))); }},
        {"DateBCC", "function DateBCC(BCC: Integer): String",
         [](A a) {
             // An order without a valid date prints as blank. The time part is dropped by date()
             // before formatting.
             const QDateTime d = BCCDate(iarg(a, 0));
             return QVariant(d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
         }},
        {"SecureDiv", "function SecureDiv(A, B: double): double",
         [](A a) { return QVariant(SafeDivide(farg(a, 0), farg(a, 1))); }},
        {"ToLetters", "function ToLetters(i: double): String",
         [](A a) { return QVariant(AmountInWords(farg(a, 0))); }},
        {"Millier", "function Millier(i: double): String",
         [](A a) { return QVariant(moneyRounded(farg(a, 0), true)); }},
        {"NumeralGroup", "function NumeralGroup(i: double): String",
         [](A a) { return QVariant(moneyRounded(farg(a, 0), false)); }},
        {"NatureOperation", "function NatureOperation(Operation: Integer): String",
         [](A a) {
             // Indexed by the operation code from 0 to 3; codes outside that range give an empty
             // string.
             static const QStringList t = {QStringLiteral("Charge"), QStringLiteral("Transfert"),
                                           QStringLiteral("Retrait"), QStringLiteral("Apport")};
             const int i = iarg(a, 0);
             return QVariant(i >= 0 && i < t.size() ? t[i] : QString());
         }},
        {"Consommation_BL",
         "function Consommation_BL(BL: double; NL, Produit, Lot: Integer; OPDate: TDateTime): double",
         [](A a) {
             // BL is declared as a double but is a record code, so it goes through iarg and is
             // rounded to an integer. The result is read from the output PMP, a name that differs
             // from the script function's.
             return QVariant(procedureOutput(QStringLiteral("CONSOMMATION"),
                                             {{QStringLiteral("BL"), iarg(a, 0)},
                                              {QStringLiteral("NL"), iarg(a, 1)},
                                              {QStringLiteral("PRODUIT"), iarg(a, 2)},
                                              {QStringLiteral("LOT"), iarg(a, 3)},
                                              {QStringLiteral("OPDATE"), ScriptDateTime(arg(a, 4))}},
                                             QStringLiteral("PMP"))
                                 .toDouble());
         }},
        {"GetCaisse", "function GetCaisse(Caisse: Integer): String",
         [](A a) { return QVariant(DM ? DM->CashDeskName(iarg(a, 0)) : QString()); }},
    };
}

// The designer's hint lines after the banner and the category. The hints of MILLIER and
// NUMERALGROUP describe each function as it answers (with and without the currency).
const QStringList &hintLines()
{
    // Built once and returned by reference, which stays valid for the life of the program. Each
    // entry has the form name=text and serves twice: hintOf() splits it for the registry, and the
    // help prints it whole. Changing a name here therefore cuts the function off from its hint,
    // unless only the case changes.
    static const QStringList lines = {
        QStringLiteral("SoftwareVersion=Affiche la version du logiciel"),
        QStringLiteral("MP=Affiche le libellé du mode de paiement sélectionné"),
        QStringLiteral("SizeName=Affiche le libellé de la taille sélectionnée"),
        QStringLiteral("D_=Affiche la désignation du produit sélectionnée"),
        QStringLiteral("REF_O=Affiche la réf. d'origine du produit sélectionnée"),
        QStringLiteral("ColorName=Affiche le nom de la couleur sélectionnée"),
        QStringLiteral("OperationClient=Affiche le type d'opération établie par le client"),
        QStringLiteral("DocumentClient=Affiche le type de document réglé par le client"),
        QStringLiteral("Consommation_BL=Affiche le montant unitaire de la consommation sur BL"),
        QStringLiteral("Delai=Affiche la nature du délai | 0: Jours; 1: Mois"),
        QStringLiteral("SupplierDebt=Affiche la dette du fournisseur I"),
        QStringLiteral("SOLDETX=Affiche la créance du client TX à la date DX"),
        QStringLiteral("CustomerDebt=Affiche la créance du client I"),
        QStringLiteral("FC=Affiche le n° de la facture I"),
        QStringLiteral("BL_=Affiche le n° du BL I"),
        QStringLiteral(
            "Timbre=Calcule la valeur du timbre fiscal correspondant au montant et au mode de paiement MP"),
        QStringLiteral("LotExpirationDate=Affiche la date d'expiration du lot"),
        QStringLiteral("LotExtension=Affiche l'extension du numéro de lot"),
        QStringLiteral("LotNumber=Affiche le numéro du lot"),
        QStringLiteral("LotSize=Affiche la taille du lot"),
        QStringLiteral("LotColor=Affiche la couleur du lot"),
        QStringLiteral("LIBELLELOT=Affiche le type de lots utilisés"),
        QStringLiteral("EXTENSIONLOT=Affiche l'extension de type de lots utilisés"),
        QStringLiteral(
            "Stock_Dotations=Affiche le stock d'un délégué dans un produit et lot donnés à une date"),
        QStringLiteral("CHAUFFEUR=Affiche le nom du chauffeur"),
        QStringLiteral("PT=Affiche le type de marchandise transportée"),
        QStringLiteral("TC=Affiche le type de chargement"),
        QStringLiteral("ITINEARIRE=Affiche le libellé de l'itinéraire"),
        QStringLiteral("TAP=Affiche la valeur de la TAP (Taxe sur l'activité professionnelle)"),
        QStringLiteral(
            "TAP2=Affiche la valeur de la TAP(Taxe sur l'activité professionnelle) avec réfaction"),
        QStringLiteral("DisplayActivity=Affiche l'état de l'affichage de l'activité du tiers"),
        QStringLiteral("DisplayActivity=Permet d'Afficher la créance du client sur bon"),
        QStringLiteral("T_RC=Affiche la nature des documents fournis par le tiers"),
        QStringLiteral("FJ=Affiche la forme juridique du tiers"),
        QStringLiteral("FJ2=Affiche la forme juridique du tiers"),
        QStringLiteral("Marque=Affiche la marque correspondant à \"MX\""),
        QStringLiteral("Depot=Affiche le libellé du dépôt \"I\""),
        QStringLiteral("Suffixe=Affiche la mention bis et ter d'une facture"),
        QStringLiteral("Prefixe=Affiche la mention P pour les factures de prestation"),
        QStringLiteral("MQX_BL=Multiplie la quantité par I dans le cas où ..."),
        QStringLiteral("SuffixeFacture=Affiche la mention bis et ter d'une facture"),
        QStringLiteral("EstablishedBy=Affiche le nom de la prsonne ayant établi le document en cours"),
        QStringLiteral("ContactPhone=Affiche le tél. de la prsonne ayant établi le document en cours"),
        QStringLiteral("DisplayCustomerDebt=Activer/ Désactiver l'affichage de la créance client sur ticket"),
        QStringLiteral("DisplayQXKit=Active / désactive la multiplication du contenu du kit sur BL"),
        QStringLiteral("OperationFournisseur=Affiche le type d'opération établie par le fournisseur"),
        QStringLiteral("DocumentFournisseur=Affiche le type de document associé à un règlement fournisseur"),
        QStringLiteral("CB=Affiche le n° de compte sélectionné"),
        QStringLiteral("CCP=Affiche le n° CCP de la banque du compte bancaire sélectionné"),
        QStringLiteral("NATUREOPERATION=Affiche la nature de l'opération"),
        QStringLiteral("TOLETTERS=Convertit un nmobre en lettres"),
        QStringLiteral(
            "MILLIER=Affiche un nombre en utilisant le séparateur de milliers et la monnaie courante"),
        QStringLiteral("NUMERALGROUP=Affiche un nombre en utilisant le séparateur de milliers"),
        QStringLiteral("SECUREDIV=Division d'un nombre par un autre"),
        QStringLiteral("MPP=Affiche le multiple de \"MX\" le plus proche de \"X\""),
        QStringLiteral(
            "ADDZERO=Complète par des \"0\" la partie gauche d'un nombre jusqu'à obtention de la taille i"),
        QStringLiteral("CC=Affiche le libellé du compte \"Compte\""),
        QStringLiteral("NRF=Affiche le n° du BL/Facture fourisseur"),
        QStringLiteral("TBC=Détecte le type du code à barres à utiliser"),
        QStringLiteral("Prefix=Affiche le préfixe associé à PFX"),
        QStringLiteral("DATEBCC=Affiche la date d'établissement du bon de commande"),
        QStringLiteral("NumeroBCC=Affiche le numéro du bon de commande"),
        QStringLiteral("GetCaisse=Affiche le libellé de la caisse sélectionnée"),
        QStringLiteral(
            "PrixPRODUIT=Affiche le prix du produit sélectionné en tenant compte du tarif affecté"),
        QStringLiteral("PMPPRODUIT=Affiche le PMP du produit et du lot en question à une date donnée"),
    };
    return lines;
}

// The hint of a function: its own line, first match; two functions are listed in the
// help under other spellings.
QString hintOf(const QString &name)
{
    QString key = name;
    // These two keys must stay spelled exactly as in hintLines(). If a spelling changes there, the
    // alias has to change with it, or the function is registered with an empty hint.
    if (key.compare(QStringLiteral("Facture"), Qt::CaseInsensitive) == 0)
        key = QStringLiteral("FC");
    else if (key.compare(QStringLiteral("ITINERAIRE"), Qt::CaseInsensitive) == 0)
        key = QStringLiteral("ITINEARIRE");
    for (const QString &line : hintLines()) {
        // The split is at the first equals sign, so a later one in the text would be kept. For
        // "TC=Affiche le type de chargement" the position is 2, the key is "TC" and the hint
        // starts at index 3.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    // A name without a line gets an empty hint, which doesn't stop its registration.
    return QString();
}

} // namespace

// ---- Routines ------------------------------------------------------------------------

// ---- Registration --------------------------------------------------------------------

QStringList ReportScriptDeclarations()
{
    // Lists the declarations in table order. It doesn't touch the registry, so it works whether or
    // not the functions are registered.
    QStringList out;
    for (const Def &d : definitions())
        out << QString::fromUtf8(d.declaration);
    return out;
}

void RegisterReportScriptFunctions()
{
    // The registry is global, so the functions become available to reports throughout the program,
    // not to a single one.
    ReportFunctions &r = ReportFunctions::global();
    for (const Def &d : definitions()) {
        // The same converted name is used as the registry key and for the hint lookup, which
        // ignores case.
        const QString name = QString::fromUtf8(d.name);
        r.add(name, ReportScriptCategory, QString::fromUtf8(d.declaration), hintOf(name), d.call);
    }
}

// Undoes RegisterReportScriptFunctions(). It rebuilds the table and removes by name, so it depends
// on both calls seeing the same names.
void UnregisterReportScriptFunctions()
{
    ReportFunctions &r = ReportFunctions::global();
    for (const Def &d : definitions())
        r.remove(QString::fromUtf8(d.name));
}

QStringList ReportScriptHelpLines()
{
    // The two title lines must come first, ahead of the hints, as they carry the banner and the
    // category. They are added here and not in hintLines(), so hintOf() never sees them.
    QStringList lines;
    lines << QStringLiteral("==================== VORNA ====================");
    lines << QStringLiteral("ctqolma=Fonctions de VORNA - Café, Restaurant");
    lines << hintLines();
    return lines;
}

QString ReportScriptHelpText()
{
    // Joins with carriage return and line feed between the lines; there is no line break after the
    // last one.
    return ReportScriptHelpLines().join(QStringLiteral("\r\n"));
}
