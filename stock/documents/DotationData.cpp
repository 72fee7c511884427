/*
 * Keeps internal transfer notes, their lines and the note's total in step with the database.
 * OpenList fills the search record and FindCriteria runs the search; OpenDetails then reads the
 * lines of the current note, whose key comes from code(), so it must run again when another note
 * becomes current. The entry row goes through ConfirmCF, which stores the note with PostDotation,
 * writes the line and ends in PostLine and CalcDotation. A placeholder line with product
 * 2147483647 stands for the new-line row, so code that changes or sums lines has to leave it out.
 */
#include "stock/documents/DotationData.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/SqlScript.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/services/LotChoice.h"
#include "platform/Exceptions.h"
#include "documents/editor/DocumentWidgets.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace
{
int intOf(TDataSet *d, const char *f)
{
    return d->FieldByName(QString::fromLatin1(f))->AsInteger();
}
} // namespace

TDOTDM::TDOTDM(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    // The list's text comes from the search template; this one only describes the columns.
    // A number another note of the kind holds is repaired by the maintenance vouchers' handler,
    // the one that knows this table's constraints (U_BM_DOTATIONS).
    Triplet h = AddDataSet(QStringLiteral("Dotations"), QStringLiteral("SELECT *\nFROM DOTATIONS"),
                           TDM::ppMaintenanceVouchers, false);
    QDotations = h.Query;
    Dotations = h.Data;
    dsDotations = h.Source;
    Dotations->AddField(QStringLiteral("rsOrigine"), ftString, 100, fkCalculated);
    Dotations->AddField(QStringLiteral("rsDestination"), ftString, 100, fkCalculated);
    // From the end, a packet at a time: an order kept here would read the whole year before the
    // first screen.
    Dotations->setPacketRecords(100);
    Dotations->OnCalcFields = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("rsOrigine"))
            ->setAsString(PlaceName(D->FieldByName(QStringLiteral("ORIGINE"))->Value()));
        D->FieldByName(QStringLiteral("rsDestination"))
            ->setAsString(PlaceName(D->FieldByName(QStringLiteral("DESTINATION"))->Value()));
    };

    Triplet l = AddDataSet(QStringLiteral("DetailsDotation"),
                           QStringLiteral("SELECT * FROM DETAILSDOTATION WHERE (DOTATION=:DOTATION) OR    "
                                          "(PRODUIT=2147483647)"),
                           TDM::ppIncrementedKeys, false);
    QDetailsDotation = l.Query;
    DetailsDotation = l.Data;
    dsDetailsDotation = l.Source;
    // The Remove step recomputes the total itself because a deletion made here does not pass
    // through PostLine.
    OrderedLines.Setup = {.Lines = DetailsDotation,
                          .Key = QStringLiteral("LINE"),
                          .Placeholder = [this] { return IsPlaceholder(); },
                          .Remove =
                              [this] {
                                  DetailsDotation->Delete();
                                  // The total follows the lines that are left.
                                  CalcDotation();
                              }};
    for (const char *f : {"REF", "D", "eLot"})
        DetailsDotation->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    // "Date d'Exp.": the column is the note's, its value left empty.
    DetailsDotation->AddField(QStringLiteral("ExpDate"), ftDate, 0, fkCalculated);
    DetailsDotation->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    DetailsDotation->AddIndex(QStringLiteral("LINE"), QStringLiteral("ITEM;LINE"));
    DetailsDotation->setIndexName(QStringLiteral("LINE"));
    DetailsDotation->OnCalcFields = [](TDataSet *D) {
        const int produit = intOf(D, "PRODUIT");
        if (produit == Placeholder) {
            D->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral(">>"));
            D->FieldByName(QStringLiteral("D"))
                ->setAsString(QStringLiteral("Cliquez ici pour insérer un nouveau produit"));
            return;
        }
        D->FieldByName(QStringLiteral("REF"))->setAsString(ProductRef(produit));
        D->FieldByName(QStringLiteral("D"))->setAsString(ProductDesignation(produit));
        const int lot = intOf(D, "LOT");
        if (lot != 0)
            D->FieldByName(QStringLiteral("eLot"))->setAsString(LotNumber(produit, lot));
        auto f = [D](const char *n) { return D->FieldByName(QString::fromLatin1(n))->AsFloat(); };
        // QTE 2, MQX 6, PUHT 10 and MPRIX 1 give 120. CalcDotation sums the same product in SQL,
        // so both formulas have to change together.
        D->FieldByName(QStringLiteral("MHT"))->setAsFloat(f("QTE") * f("MQX") * f("PUHT") * f("MPRIX"));
    };
    DetailsDotation->BeforePost = [this](TDataSet *D) {
        // The default set by OpenDetails is 0 while the note is being inserted, so 0 is treated
        // like null and replaced by the current key.
        if (D->FieldByName(QStringLiteral("DOTATION"))->IsNull() || intOf(D, "DOTATION") == 0)
            D->FieldByName(QStringLiteral("DOTATION"))->setAsInteger(code());
        if (D->FieldByName(QStringLiteral("LINE"))->IsNull())
            D->FieldByName(QStringLiteral("LINE"))->setAsInteger(GetNextLine());
    };

    auto *p = ProductList(this, QStringLiteral("SELECT * FROM P_DOTATION"),
                          {QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("REF_O")});
    Produits = p;
    dsProduits = new TDataSource(this);
    dsProduits->setDataSet(Produits);

    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    QList<TFieldDef> defs;
    for (const char *f : {"ORIGINE", "DESTINATION", "PRODUIT"})
        defs << TFieldDef(QString::fromLatin1(f), ftInteger);
    defs << TFieldDef(QStringLiteral("DEBUT"), ftDateTime) << TFieldDef(QStringLiteral("FIN"), ftDateTime)
         << TFieldDef(QStringLiteral("MATRICULE"), ftString, 100);
    for (const char *f : {"MODELE", "UID", "DX", "NATURE"})
        defs << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() = defs;
    Criteria->CreateDataSet();
    // A product 0 searches every note.
    Criteria->FieldByName(QStringLiteral("PRODUIT"))->setDefaultExpression(QStringLiteral("0"));
}

void TDOTDM::SetRegistration(const QString &Registration)
{
    if (!Dotations->Active())
        return;
    // A browsed note is put into edit, while an insert or edit in progress is used as it stands.
    // If the state is still browse after this, the list is empty and nothing is written. The
    // change is left unposted.
    if (Dotations->State() == dsBrowse && !Dotations->IsEmpty())
        Dotations->Edit();
    if (Dotations->State() == dsBrowse)
        return;
    Dotations->FieldByName(QStringLiteral("MATRICULE"))->setAsString(Registration);
}

QString TDOTDM::PlaceName(const QVariant &Place)
{
    // Null is tested first because a null QVariant converts to 0, which would show the own stock
    // as the workshop.
    if (Place.isNull())
        return QStringLiteral("Stock");
    if (Place.toInt() == 0)
        return QStringLiteral("ATELIER");
    return DepotName(Place.toInt());
}

// Gives 0 when the list is empty and while a note is being inserted, even if CODE is already
// assigned; a stored note gives its key, also during an edit. Callers take 0 as "no stored note".
int TDOTDM::code() const
{
    return Dotations->State() == dsInsert || Dotations->IsEmpty() ? 0 : intOf(Dotations, "CODE");
}

void TDOTDM::OpenList(const QDate &Debut, const QDate &Fin)
{
    // The search record is created once with its defaults and edited afterwards, so the places,
    // product and registration chosen earlier survive a change of dates.
    if (Criteria->IsEmpty()) {
        Criteria->Append();
        for (const char *f : {"MODELE", "NATURE"})
            Criteria->FieldByName(QString::fromLatin1(f))->setAsInteger(0);
        Criteria->FieldByName(QStringLiteral("DX"))->setAsInteger(1);
        if (DM && DM->Agents && DM->Agents->Active())
            if (TField *dx = DM->Agents->FindField(QStringLiteral("DX")); dx && !dx->IsNull())
                Criteria->FieldByName(QStringLiteral("DX"))->setAsInteger(dx->AsInteger());
        Criteria->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    } else {
        Criteria->Edit();
    }
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(Debut, QTime(0, 0)));
    Criteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(Fin, QTime(0, 0)));
    // Posting has to come before FindCriteria, which returns at once while the record is still
    // being inserted.
    Criteria->Post();
    FindCriteria();
}

void TDOTDM::FindCriteria()
{
    if (Criteria->IsEmpty() || Criteria->State() == dsInsert)
        return;
    WirePostingHandlers();
    // Unposted header changes are dropped before the list is read again; a caller that wants to
    // keep them must post first.
    if (Dotations->State() == dsInsert || Dotations->State() == dsEdit)
        Dotations->Cancel();
    // The registrations typed in other notes meanwhile are offered.
    if (DM && DM->MX) {
        if (DM->MX->Active())
            DM->MX->Refresh();
        else
            DM->MX->Open();
    }
    OpenTemplate(Criteria, Dotations, ExeFolder + QStringLiteral("LocateQueries/Dotations.sql"), true);
    Dotations->FieldByName(QStringLiteral("UID"))->setDefaultExpression(QString::number(UserCode));
    if (!Produits->Active())
        Produits->Open();
    OpenDetails();
}

void TDOTDM::OpenDetails()
{
    // The lines are closed first so that the reopened query runs with the new key. When code() is
    // 0, for a new note or an empty list, it asks for the lines of note 0 plus the placeholder.
    DetailsDotation->Close();
    QDetailsDotation->ParamByName(QStringLiteral("DOTATION"))->setAsInteger(code());
    DetailsDotation->Open();
    DetailsDotation->FieldByName(QStringLiteral("DOTATION"))->setDefaultExpression(QString::number(code()));
    WirePostingHandlers();
}

int TDOTDM::GetNext() const
{
    // Numbers run separately for each fiscal year, within NATURE 0, the value NewNote writes.
    return NextNumber(QStringLiteral("DOTATIONS"), QStringLiteral("(NATURE=?)AND(EXERCICE=?)"),
                      {0, CurrentYear});
}

int TDOTDM::GetNextLine() const
{
    const QVariant m = SelectValue(TDM::SQLConName,
                                   QStringLiteral("SELECT MAX(LINE) FROM DETAILSDOTATION WHERE (DOTATION=?) "
                                                  "AND (LINE<>2147483647)"),
                                   {code()});
    return m.isNull() ? 1 : m.toInt() + 1;
}

void TDOTDM::NewNote()
{
    if (!Dotations->Active())
        OpenList(FiscalYearStart(), FiscalYearEnd());
    Dotations->Append();
    Dotations->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    Dotations->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    Dotations->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
    // code() is 0 during the insert, so this clears the previous note's lines from the grid.
    OpenDetails();
}

bool TDOTDM::PostDotation(int I)
{
    if (Dotations->State() == dsInsert) {
        // Key and number are given at posting, not in NewNote, so a note abandoned before that
        // takes no number.
        Dotations->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
        Dotations->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(I >= 1 ? I : GetNext());
    }
    if (Dotations->State() == dsInsert || Dotations->State() == dsEdit) {
        // Places as stored: no place is the own stock, 0 the workshop.
        const QVariant o = Dotations->FieldByName(QStringLiteral("ORIGINE"))->Value();
        const QVariant d = Dotations->FieldByName(QStringLiteral("DESTINATION"))->Value();
        // Null and 0 are kept apart: null to 0 goes from the own stock to the workshop and passes,
        // while null to null or 3 to 3 throws. The throw leaves the note unposted, still in insert
        // or edit.
        if (o.isNull() == d.isNull() && (o.isNull() || o.toInt() == d.toInt()))
            throw Exception(
                QStringLiteral("Lieu de stockage et de déstockage indentiques.\rImpossible de continuer."));
        // The state is read before Post changes it. A new note has a usable key once stored, so
        // its lines are reopened on that key; an edited note keeps the lines already open.
        const bool wasNew = Dotations->State() == dsInsert;
        Dotations->Post();
        if (wasNew)
            OpenDetails();
    }
    return !Dotations->IsEmpty() && Dotations->State() != dsInsert;
}

bool TDOTDM::IsPlaceholder() const
{
    return !DetailsDotation->IsEmpty() && intOf(DetailsDotation, "PRODUIT") == Placeholder;
}

void TDOTDM::PostLine()
{
    if (DetailsDotation->State() == dsInsert || DetailsDotation->State() == dsEdit) {
        PostOrCancel(DetailsDotation);
    }
    // The placeholder is excluded so that a zero quantity does not cost the grid its new-line row.
    // The test is repeated below because a deletion may leave the placeholder, or nothing,
    // current.
    if (!IsPlaceholder() && !DetailsDotation->IsEmpty() &&
        DetailsDotation->FieldByName(QStringLiteral("QTE"))->AsFloat() == 0)
        DetailsDotation->Delete();
    // The values the database gave the line (price, multipliers) are read back.
    if (!IsPlaceholder() && !DetailsDotation->IsEmpty())
        RefreshRecordSafe(DetailsDotation);
    CalcDotation();
}

void TDOTDM::CalcDotation()
{
    if (code() == 0)
        return;
    // The sum comes from the database, not the grid, so lines must be posted before the call. SQL
    // gives null when no line matches, which becomes 0.
    const QVariant sum =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT SUM(QTE*MQX*PUHT*MPRIX) FROM DETAILSDOTATION WHERE "
                                   "(DOTATION=?) AND (PRODUIT<>2147483647)"),
                    {code()});
    // A note already in edit stays in it, and the Post below then stores its other pending fields
    // along with the total.
    if (Dotations->State() == dsBrowse)
        Dotations->Edit();
    Dotations->FieldByName(QStringLiteral("MHT"))->setAsFloat(sum.isNull() ? 0.0 : sum.toDouble());
    Dotations->Post();
}

// Takes two passes for a new line whose product is managed by lot: the first stores the note and
// returns a StockLot question, the second comes back with Answers.Lot set and writes the line
// under the note already stored. On an existing line the note and lot steps are skipped, and the
// product and lot stay as they were.
TLineOutcome TDOTDM::ConfirmCF(const DotationEntry &E, int Number)
{
    const bool placeholder = IsPlaceholder();
    if (placeholder && (E.SearchEmpty || E.Produit == 0))
        return TLineOutcome::unchanged();
    double qte = E.Quantity;
    // The stock is divided by the product's multiplier so that QTE times MQX covers it: a stock of
    // 24 with MQX 6 gives 4. Negative stock counts as 0 and is refused below. With multipliers
    // off, or MQX at 0, the stock is taken as it is.
    if (placeholder && qte <= 0 && Produits->Locate(QStringLiteral("CODE"), E.Produit)) {
        // Without a quantity, the whole stock of the product goes.
        qte = std::max(0.0, Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat());
        const double mqx = Produits->FieldByName(QStringLiteral("MQX"))->AsFloat();
        if (E.UseMultipliers && mqx > 0)
            qte /= mqx;
    }
    // With Quantity 5 and Delivered 0 the refusal names Delivered; with both at 0 it names
    // Quantity, even when the stock could have supplied one.
    if ((E.DeliveredShown && E.Delivered <= 0) || qte <= 0) {
        // The line is not written: the operator is told which quantity is missing.
        if (E.DeliveredShown && E.Delivered <= 0 && E.Quantity > 0)
            return TLineOutcome::refused(QStringLiteral("Quantité livrée invalide"), TLineField::Delivered);
        return TLineOutcome::refused(QStringLiteral("Quantité invalide"), TLineField::Quantity);
    }
    if (placeholder) {
        if (!PostDotation(Number))
            throw Exception(QStringLiteral("Aucun entête n'est défini"));
        int lot = 0;
        if (Produits->Locate(QStringLiteral("CODE"), E.Produit) && intOf(Produits, "LOT") > 0) {
            if (!E.Answers.Lot) {
                TLineOutcome ask = TLineOutcome::ask(TLineOutcome::StockLot, {}, E.Produit);
                ask.LotRequest.iProduit = E.Produit;
                ask.LotRequest.iTiers = intOf(Dotations, "ORIGINE");
                ask.LotRequest.iVente = true;
                const double mqx = Produits->FieldByName(QStringLiteral("MQX"))->AsFloat();
                if (E.UseMultipliers)
                    ask.LotRequest.MX = mqx > 0 ? mqx : 1;
                return ask;
            }
            const LotStockChoice &c = *E.Answers.Lot;
            // Taking the whole lot replaces the quantity; otherwise the quantity is capped, so 10
            // asked from a lot of 6 gives 6. A QteLot of 0 sets no cap.
            if (c.AllLot)
                qte = c.QteLot;
            if (c.QteLot > 0)
                qte = std::min(qte, c.QteLot);
            lot = c.eLot;
        }
        DetailsDotation->Append();
        DetailsDotation->FieldByName(QStringLiteral("DOTATION"))->setAsInteger(code());
        DetailsDotation->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(E.Produit);
        DetailsDotation->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
        DetailsDotation->FieldByName(QStringLiteral("MQX"))->setAsFloat(E.UseMultipliers ? 1 : 0);
    } else {
        DetailsDotation->Edit();
    }
    DetailsDotation->FieldByName(QStringLiteral("QTE"))->setAsFloat(qte);
    // Without a delivered edit, the quantity itself is stored as delivered, after the stock and
    // lot rules have been applied.
    DetailsDotation->FieldByName(QStringLiteral("QE"))->setAsFloat(E.DeliveredShown ? E.Delivered : qte);
    DetailsDotation->FieldByName(QStringLiteral("TRANSPORT"))->setAsFloat(E.Transport);
    DetailsDotation->FieldByName(QStringLiteral("QL"))->setAsFloat(E.TransportUnits);
    PostLine();
    return TLineOutcome::written();
}

const QString TDOTDM::DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon?");

TDeletion TDOTDM::PrepareDelete() const
{
    return Dotations->Active() && (!Dotations->IsEmpty() || Dotations->State() == dsInsert)
               ? TDeletion::Ask
               : TDeletion::Nothing;
}

void TDOTDM::DeleteNote()
{
    // A note being inserted is not in the database yet, so cancelling is enough. An empty list is
    // not tested for here: PrepareDelete has to be asked beforehand.
    if (Dotations->State() == dsInsert) {
        Dotations->Cancel();
    } else {
        if (Dotations->State() == dsEdit)
            Dotations->Cancel();
        // One DELETE: the database removes the lines with their note, or neither goes.
        Dotations->Delete();
    }
    OpenDetails();
}

TReportRequest TDOTDM::PrintRequest()
{
    if (Dotations->State() == dsInsert || Dotations->State() == dsEdit)
        PostDotation();
    if (Dotations->IsEmpty())
        return {};
    return BindDocumentForPrint(Dotations, QStringLiteral("Dotations"), QStringLiteral("DOTATIONS"));
}

int TDOTDM::RunDataScript(const QString &FileName, QStringList *Skipped)
{
    QFile f(FileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression ddl(
        QStringLiteral(
            "^\\s*(CREATE|ALTER|DROP|RECREATE|DECLARE|GRANT|REVOKE|COMMENT|SET\\s+GENERATOR|SET\\s+TERM)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comments(QStringLiteral("(/\\*.*?\\*/)|(--[^\\r\\n]*)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    int run = 0;
    QSqlDatabase db = QSqlDatabase::database(TDM::SQLConName);
    for (const ScriptStatement &s : PlanSqlScript(text, DBVersion)) {
        if (!s.Runs)
            continue;
        // Comments are stripped first because the pattern is anchored at the start: a DROP after a
        // leading comment would otherwise not be recognised. A statement that held nothing but
        // comments ends up empty and is skipped.
        const QString bare = QString(s.Text).remove(comments).trimmed();
        if (bare.isEmpty())
            continue;
        if (ddl.match(bare).hasMatch()) {
            if (Skipped)
                *Skipped << bare;
            continue;
        }
        QSqlQuery q(db);
        if (q.exec(bare))
            ++run;
    }
    return run;
}
