/*
 * Feeds code lists, family margin rates and product selection criteria from the database. The two
 * tree classes pass their table and query to a shared constructor, and the family class adds a
 * second dataset of rates, which OpenRates loads and SetRate edits. The static methods need no
 * dataset: they read lists through choices or start stored procedures through runProcedure.
 * Everything addressed directly by SQL here goes through the connection named by TDM::SQLConName.
 */
#include "stock/tools/TreeCodeListData.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "stock/production/FrameSets.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{
// Runs a procedure with bound values; a refusal goes up with its French text.
void runProcedure(const QString &Sql, const QVariantList &Values)
{
    // Error text the program recognises is replaced by its known wording; anything else is wrapped
    // by PostRefusedText, so the caller gets an exception in both cases.
    if (QSqlError error; !Statements::Run(QSqlDatabase::database(TDM::SQLConName), Sql, Values, &error)) {
        const QString server = error.text();
        const QString known = KnownErrorText(server);
        throw Exception(known.isEmpty() ? PostRefusedText(server) : known);
    }
}

// The rows of Sql as choices: the code, the label and, WithParent, the parent.
QList<TTreeCodeListData::Choice> choices(const QString &Sql, bool WithParent = false)
{
    // Columns are read by position, so each query must select the code first, the label second and
    // any parent third. A null parent becomes 0. A query that fails gives an empty list, just as
    // one without rows does.
    QList<TTreeCodeListData::Choice> out;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    if (q.exec(Sql))
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toString(),
                        WithParent && !q.value(2).isNull() ? q.value(2).toInt() : 0});
    return out;
}

// Starts at nature 2, since natures 0 and 1 are typed prices and have no margin base.
const char *const MarginBases[] = {"PMP", "Dernier prix d'achat (DPA)", "Max(PMP, DPA)", "Prix de référence"};
} // namespace

TTreeCodeListData::TTreeCodeListData(const QString &Table, const QString &Sql, QObject *parent)
    : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    StockFrames::addSet(this, Table, Sql, TDM::ppRandomKeys, Q, X, dsX);
}

// ---- Product families -----------------------------------------------------------------------

TFamillesProduitsData::TFamillesProduitsData(QObject *parent)
    : TTreeCodeListData(QStringLiteral("FAMILLE"),
                        QStringLiteral("SELECT *\nFROM FAMILLE\nWHERE (CODE<>2147483647)"), parent)
{
    StockFrames::addSet(this, QStringLiteral("Taux"),
                        QStringLiteral("SELECT * FROM TAUXFAMILLE WHERE FAMILLE=:FAMILLE"),
                        TDM::ppPlainTables, QTaux, Taux, dsTaux);
    StockFrames::addTextLookups(Taux, {"eTarif", "eNATURE"});
    // Runs a query on TPRIX for each row it calculates. A tariff that is not found leaves its
    // label empty.
    Taux->OnCalcFields = [](TDataSet *D) {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.prepare(QStringLiteral("SELECT LIBELLE\nFROM TPRIX\nWHERE CODE=?"));
        q.addBindValue(D->FieldByName(QStringLiteral("TARIF"))->AsInteger());
        D->FieldByName(QStringLiteral("eTarif"))
            ->setAsString(q.exec() && q.next() ? q.value(0).toString() : QString());
        D->FieldByName(QStringLiteral("eNATURE"))
            ->setAsString(MarginBaseText(D->FieldByName(QStringLiteral("NATURE"))->AsInteger()));
    };
}

QString TFamillesProduitsData::MarginBaseText(int Nature)
{
    // Shifts the nature onto the table: nature 4 reads entry 2, "Max(PMP, DPA)", while 1 or 6
    // gives an empty string.
    return Nature >= 2 && Nature <= 5 ? QString::fromUtf8(MarginBases[Nature - 2]) : QString();
}

void TFamillesProduitsData::OpenRates(int Family)
{
    Taux->Close();
    // A negative family, as when none is current, is bound as 0.
    QTaux->ParamByName(QStringLiteral("FAMILLE"))->setAsInteger(qMax(Family, 0));
    Taux->Open();
}

// Searches the rows already loaded, so OpenRates must have been called for the same Family: with
// another family's rates open, Locate would find and change that family's row.
void TFamillesProduitsData::SetRate(int Family, int Tarif, int Nature, double Rate)
{
    if (Taux->Locate(QStringLiteral("TARIF"), Tarif)) {
        Taux->Edit();
    } else {
        // No rate exists yet for this tariff, so the new row needs both parts of its key; an
        // existing row keeps its own.
        Taux->Append();
        Taux->FieldByName(QStringLiteral("FAMILLE"))->setAsInteger(Family);
        Taux->FieldByName(QStringLiteral("TARIF"))->setAsInteger(Tarif);
    }
    Taux->FieldByName(QStringLiteral("NATURE"))->setAsInteger(Nature);
    Taux->FieldByName(QStringLiteral("TAUX"))->setAsFloat(Rate);
    try {
        Taux->Post();
    } catch (...) {
        // The refused rate is undone and the stored ones shown again, with the reason.
        if (Taux->State() != dsBrowse)
            Taux->Cancel();
        OpenRates(Family);
        throw;
    }
}

void TFamillesProduitsData::ApplyDiscount(int Family, double Remise)
{
    // Calls the procedure that ApplyMinimums also uses, with its first four arguments null; the
    // family and the discount go in fifth and sixth place.
    runProcedure(QStringLiteral("EXECUTE PROCEDURE APPLIQUER_MIN(NULL, NULL, NULL, NULL, ?, ?)"),
                 {Family, Remise});
}

// ---- Sales areas -----------------------------------------------------------------------------

TDecoupageData::TDecoupageData(QObject *parent)
    : TTreeCodeListData(QStringLiteral("DECOUPAGE"),
                        QStringLiteral("SELECT *\nFROM DECOUPAGE\nWHERE (CODE<>2147483647)"), parent)
{
}

QList<TTreeCodeListData::Choice> TDecoupageData::Delegates()
{
    // PRINCIPAL is selected but not read, as WithParent is left false: each delegate has parent 0.
    return choices(
        QStringLiteral("SELECT CODE, RSOUNOM, PRINCIPAL\r\nFROM CLIENTS\r\nWHERE (FRCLT=6)OR(DELEGUE=1)"));
}

// ---- Selection criteria ------------------------------------------------------------------------

QList<TTreeCodeListData::Choice> TSelectionCriteriaData::Families()
{
    // Code 0 is left out of the list yet remains the parent of top families, so a Parent of 0
    // means the root and not a missing entry.
    return choices(
        QStringLiteral(
            "SELECT CODE, LIBELLE, MASTER FROM FAMILLE WHERE CODE NOT IN (0, 2147483647) ORDER BY LIBELLE"),
        true);
}

QList<TTreeCodeListData::Choice> TSelectionCriteriaData::Suppliers()
{
    return choices(
        QStringLiteral("SELECT CODE, RSOUNOM\r\nFROM CLIENTS\r\nWHERE FRCLT IN (-1, 0)\r\nORDER BY RSOUNOM"));
}

QList<TTreeCodeListData::Choice> TSelectionCriteriaData::Brands()
{
    // No order is asked for, so a caller that needs the brands sorted must do it.
    return choices(
        QStringLiteral("SELECT CODE, MARQUE\r\nFROM MARQUES\r\nWHERE CODE<>0 AND CODE<>2147483647"));
}

void TSelectionCriteriaData::ApplyMinimums(int Famille, int Fournisseur, int Grid, int Marque)
{
    // Values are bound by position and are all integers: two of them swapped would still run, on
    // the wrong products.
    runProcedure(QStringLiteral("EXECUTE PROCEDURE APPLIQUER_MIN(?, ?, ?, ?)"),
                 {Famille, Fournisseur, Grid, Marque});
}

// Famille narrows the products while Family names the source of the rates. Both are plain
// integers, so the compiler will not notice an exchange.
void TSelectionCriteriaData::ApplyMargins(int Famille, int Fournisseur, int Family, int Marque, int Nature)
{
    runProcedure(QStringLiteral("EXECUTE PROCEDURE APPLIQUER_MARGE(?, ?, ?, ?, ?)"),
                 {Famille, Fournisseur, Family, Marque, Nature});
}

QList<TTreeCodeListData::Choice> TSelectionCriteriaData::Tariffs()
{
    return choices(QStringLiteral("SELECT CODE, LIBELLE FROM TPRIX ORDER BY CODE"));
}
