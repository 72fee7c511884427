// Balances, date bounds of the open fiscal year, and the calculated fields and events of the
// data module's own datasets. The database keeps every balance; these routines only read
// them back, for the users entitled to see them.

#include "core/datamodule/TDM.h"
#include "core/session/OptionNames.h"

#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/SessionStatus.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <QTextDocument>

#include <cmath>

namespace
{

// The column name is spliced into the SQL text, because a column cannot be bound as a parameter;
// pass only names written in the code, never typed text. The client code is bound.
QVariant clientColumn(const char *column, int code)
{
    return SelectValue(
        TDM::SQLConName,
        QStringLiteral("select %1\rFROM CLIENTS\rWHERE CODE=?").arg(QString::fromLatin1(column)), {code});
}

// Gives null for a null dataset as well as for a column it lacks, so the handlers below can serve
// datasets that carry only some of the columns. Names are read as UTF-8 because some have accents,
// such as "Libellé".
TField *field(TDataSet *D, const char *name)
{
    return D ? D->FindField(QString::fromUtf8(name)) : nullptr;
}

// The plain text of a company name stored as rich text (Qt rich text; older folders may hold
// other markup, taken as it stands).
QString plainText(const QString &stored)
{
    // Names without markup skip the HTML parser, which would collapse their runs of blanks and
    // line breaks.
    if (Qt::mightBeRichText(stored)) {
        QTextDocument doc;
        doc.setHtml(stored);
        return doc.toPlainText();
    }
    return stored;
}

// The publisher's credit line, whatever the company's option that hides it on reports.
QString fullCreditLine()
{
    // The option is global and read elsewhere, so its value is kept and put back once the line is
    // built.
    const bool hidden = OptTypeGest[Gest::HideVersion];
    OptTypeGest[Gest::HideVersion] = false;
    const QString line = CreditLine();
    OptTypeGest[Gest::HideVersion] = hidden;
    return line;
}

} // namespace

// ---- Balances ---------------------------------------------------------------------------------

double ClientBalance(int Code)
{
    // A null MOUVEMENT counts as a zero balance. No right is checked here: that is left to the two
    // text functions below.
    const QVariant v = clientColumn("MOUVEMENT", Code);
    return v.isNull() ? 0 : v.toDouble();
}

QString CustomerBalanceText(int Code)
{
    return CanSeeCustomerBalance() ? FormatFloat(QStringLiteral(",0.00"), ClientBalance(Code)) : QString();
}

// Suppliers share the CLIENTS table with customers, and their balance is shown with its sign
// reversed: a MOUVEMENT of -1500 reads as a positive 1500. The text is empty for a user without
// the right, so a hidden balance is not mistaken for zero.
QString SupplierBalanceText(int Code)
{
    return CanSeeSupplierBalance() ? FormatFloat(QStringLiteral(",0.00"), -ClientBalance(Code)) : QString();
}

bool IsClientBlocked(int Code)
{
    // Only an ETAT of exactly 1 blocks; null or another value leaves the client usable.
    const QVariant v = clientColumn("ETAT", Code);
    return !v.isNull() && v.toInt() == 1;
}

QString TDM::NomDuCommercial(int Commercial)
{
    // The query is shared and kept between calls, so it is closed before its parameter changes and
    // again once the name has been copied out. It exists only after WireDataModuleHandlers has
    // run. An unknown code gives an empty string.
    QCommercial->Close();
    QCommercial->ParamByName(QStringLiteral("COMMERCIAL"))->setAsInteger(Commercial);
    QCommercial->Open();
    const QString name = QCommercial->IsEmpty() ? QString() : QCommercial->Fields()[0]->AsString();
    QCommercial->Close();
    return name;
}

int TDM::PrixClient(int Code)
{
    QPrixClient->Close();
    QPrixClient->ParamByName(QStringLiteral("CODE"))->setAsInteger(Code);
    QPrixClient->Open();
    // Tariff 1 is the fallback: an unknown client, a null PRIX, and a zero or negative one all
    // give 1, so callers can count on a positive number.
    int tariff = 1;
    if (!QPrixClient->IsEmpty() && !QPrixClient->Fields()[0]->IsNull())
        tariff = QPrixClient->Fields()[0]->AsInteger();
    QPrixClient->Close();
    return tariff > 0 ? tariff : 1;
}

// Calculates nothing itself: it reads the current Produits record again to show what the database
// now holds. Pending events are handled before and after, but user input stays queued, so no key
// or click is acted on in between.
void TDM::CalcCMUP()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    RefreshRecordSafe(Produits);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Date bounds ------------------------------------------------------------------------------

int OpenFiscalYear()
{
    // The year comes from the open Exercices record; CurrentYear stands in while that dataset is
    // missing, closed or empty.
    if (DM && DM->Exercices && DM->Exercices->Active() && !DM->Exercices->IsEmpty())
        return DM->Exercices->FieldByName(QStringLiteral("EXERCICE"))->AsInteger();
    return CurrentYear;
}

QDate FiscalYearStart()
{
    // DEBUT counts only when it falls after 1 January of the open year. With 2024 open, a DEBUT of
    // 15 March 2024 gives 15 March, while one in 2019 gives 1 January 2024.
    const QDate start(OpenFiscalYear(), 1, 1);
    const QDate debut = CompanyValue(QStringLiteral("DEBUT")).toDateTime().date();
    return debut.isValid() && debut > start ? debut : start;
}

QDate FiscalYearEnd()
{
    return QDate(OpenFiscalYear(), 12, 31);
}

// Carries today's day and month into the open year. Only 29 February can be missing there, so one
// day back is enough: 29 February 2024 with 2023 open becomes 28 February 2023. A date before the
// start of the fiscal year is moved up to that start.
QDate WorkingDate(const QDate &Today)
{
    QDate d(OpenFiscalYear(), Today.month(), Today.day());
    if (!d.isValid())
        d = QDate(OpenFiscalYear(), Today.month(), Today.day() - 1);
    const QDate start = FiscalYearStart();
    return d < start ? start : d;
}

QDate WorkingDate()
{
    return WorkingDate(QDate::currentDate());
}

QDate LockDate()
{
    return WorkingDate();
}

// ---- Calculated fields ---------------------------------------------------------------------------

void TDM::CaissesCalcFields(TDataSet *DataSet)
{
    TField *solde = field(DataSet, "SOLDE");
    if (!solde)
        return;
    TField *visible = field(DataSet, "SOLDEVISIBLE");
    // SOLDE is left unset unless the user is an administrator or the record has SOLDEVISIBLE at 1;
    // a missing SOLDEVISIBLE column counts as not visible.
    if (!IsAdmin() && !(visible && visible->AsInteger() == 1))
        return;
    // Both columns carry four decimals: added in ten-thousandths, exactly.
    const auto units = [&](const char *n) {
        TField *f = field(DataSet, n);
        return f && !f->IsNull() ? std::llround(f->AsFloat() * 10000.0) : 0LL;
    };
    // For 0.1 and 0.2 this adds 1000 and 2000 and stores 0.3, where adding the doubles would give
    // 0.30000000000000004. A null or missing column adds 0.
    solde->setValue(double(units("REPORT") + units("MOUVEMENT")) / 10000.0);
}

void TDM::CaissesBanquesCalcFields(TDataSet *DataSet)
{
    TField *solde = field(DataSet, "Solde");
    if (!solde)
        return;
    TField *visible = field(DataSet, "SOLDEVISIBLE");
    if (!IsAdmin() && !(visible && visible->AsInteger() == 1))
        return;
    TField *report = field(DataSet, "REPORT"), *mouvement = field(DataSet, "MOUVEMENT");
    // Solde is a float field here, so the two amounts are added as they are, under the same
    // visibility rule as CaissesCalcFields.
    solde->setValue((report ? report->AsFloat() : 0.0) + (mouvement ? mouvement->AsFloat() : 0.0));
}

void TDM::FXCalcFields(TDataSet *DataSet)
{
    TField *solde = field(DataSet, "SOLDE"), *mouvement = field(DataSet, "MOUVEMENT");
    if (!solde || !mouvement || !CanSeeSupplierBalance())
        return;
    // Same reversed sign as SupplierBalanceText. This handler serves FX, FM, FC and Transitaires,
    // so the suppliers' right governs all four lists.
    solde->setValue(-mouvement->AsFloat());
}

void TDM::CCECalcFields(TDataSet *DataSet)
{
    TField *label = field(DataSet, "Libellé"), *cx = field(DataSet, "CX");
    if (!label || !cx || cx->IsNull())
        return;
    static const char *const labels[] = {"Client", "TVA", "Timbre", "Autres taxes"};
    // CX counts from 1 and the array from 0: a CX of 2 takes labels[1], "TVA". The range test
    // keeps other values from reading outside the array; they get no label.
    const int k = cx->AsInteger();
    if (k >= 1 && k <= 4)
        label->setValue(QString::fromUtf8(labels[k - 1]));
}

void TDM::EntrepriseCalcFields(TDataSet *DataSet)
{
    // The fkCalculated test here and below protects stored columns: where the table already has a
    // column of that name, its value is left alone.
    if (TField *f = field(DataSet, "EXERCICE"); f && f->FieldKind() == fkCalculated)
        f->setValue(OpenFiscalYear());
    if (TField *f = field(DataSet, "RAISON_SOCIALE"); f && f->FieldKind() == fkCalculated) {
        QString rs;
        if (DM) {
            rs = DM->GetRS();
        } else {
            // Without the global data module the name is taken from this record's own
            // RSENTREPRISE, stripped of its markup.
            TField *stored = field(DataSet, "RSENTREPRISE");
            rs = stored ? plainText(stored->AsString()) : QString();
        }
        f->setValue(rs);
    }
    if (TField *f = field(DataSet, "Version"); f && f->FieldKind() == fkCalculated)
        f->setValue(fullCreditLine());
    // NIF, IF and IFISC are filled with the same value as MF, each only where it is a calculated
    // field.
    TField *mf = field(DataSet, "MF");
    for (const char *n : {"NIF", "IF", "IFISC"})
        if (TField *f = field(DataSet, n); f && f->FieldKind() == fkCalculated && mf)
            f->setValue(mf->Value());
}

void TDM::EventsCalcFields(TDataSet *DataSet)
{
    // The name is that of the current Agents record, whichever event is being calculated.
    if (TField *f = field(DataSet, "AGENT"); f && Agents && Agents->Active() && !Agents->IsEmpty())
        if (TField *name = Agents->FindField(QStringLiteral("COMMERCIAL")))
            f->setValue(name->AsString());
    // Unlike Version in EntrepriseCalcFields, this line follows the company's option that hides
    // it.
    if (TField *f = field(DataSet, "VERSION"))
        f->setValue(CreditLine());
}

void TDM::EntrepriseBeforePost(TDataSet *DataSet)
{
    // Rich text can hold markup around no visible text, so the test is made on the plain text;
    // such a name is stored as null rather than as empty markup.
    TField *rs = field(DataSet, "RSENTREPRISE");
    if (rs && !rs->IsNull() && plainText(rs->AsString()).trimmed().isEmpty())
        rs->Clear();
}

void TDM::ExercicesAfterOpen(TDataSet *DataSet)
{
    // Makes sure there is one record to work on, then sets its year to 0. The Post runs
    // ExercicesAfterPost, which announces the change to the listeners.
    if (DataSet->IsEmpty())
        DataSet->Append();
    else
        DataSet->Edit();
    DataSet->FieldByName(QStringLiteral("EXERCICE"))->setAsInteger(0);
    DataSet->Post();
}

void TDM::ExercicesAfterPost(TDataSet *DataSet)
{
    // Listeners first get an empty year and a disabled state, which stands if Agents is closed.
    // The real year follows only once Agents has been read again.
    emit TSessionStatus::instance().fiscalYearChanged(QString(), false);
    if (!Agents || !Agents->Active())
        return;
    bool enabled = DataSetsOpen;
    RefreshDataSet(Agents);
    if (DataSetsOpen) {
        // An agent whose EXERCICE is neither null nor 0 is pinned to a year and gets the disabled
        // state, unless the user is an administrator.
        TField *pinned = Agents->FindField(QStringLiteral("EXERCICE"));
        enabled = IsAdmin() || !pinned || pinned->IsNull() || pinned->AsInteger() == 0;
    }
    TField *year = DataSet->FindField(QStringLiteral("EXERCICE"));
    emit TSessionStatus::instance().fiscalYearChanged(year ? year->AsString() : QString(), enabled);
}

// ---- Wiring ---------------------------------------------------------------------------------------

bool TDM::WireDataModuleHandlers()
{
    // Adds a field only when the dataset has none of that name, so a stored column is never
    // doubled.
    const auto calc = [](TDataSet *d, const char *name, TFieldType type, int size = 0) {
        if (d && !d->FindField(QString::fromUtf8(name)))
            d->AddField(QString::fromUtf8(name), type, size, fkCalculated);
    };
    if (Caisses) {
        calc(Caisses, "SOLDE", ftBCD);
        // Four decimals, to match the ten-thousandths CaissesCalcFields adds in.
        if (TField *f = Caisses->FindField(QStringLiteral("SOLDE")))
            f->setScale(4);
        Caisses->OnCalcFields = [this](TDataSet *d) { CaissesCalcFields(d); };
    }
    if (CaissesBanques) {
        calc(CaissesBanques, "Solde", ftFloat);
        CaissesBanques->OnCalcFields = [this](TDataSet *d) { CaissesBanquesCalcFields(d); };
    }
    for (TqoDataSet *d : {FX, FM, FC, Transitaires})
        if (d) {
            calc(d, "SOLDE", ftFloat);
            d->OnCalcFields = [this](TDataSet *x) { FXCalcFields(x); };
        }
    // The customers' list shows a balance only to the users who may see customers' balances.
    if (CX) {
        calc(CX, "SOLDE", ftFloat);
        CX->OnCalcFields = [](TDataSet *d) {
            TField *solde = field(d, "SOLDE"), *mouvement = field(d, "MOUVEMENT");
            // Customers' balances keep the sign of MOUVEMENT, unlike the suppliers' lists above.
            if (solde && mouvement && CanSeeCustomerBalance())
                solde->setValue(mouvement->AsFloat());
        };
    }
    if (CCE) {
        calc(CCE, "Libellé", ftString, 20);
        CCE->OnCalcFields = [this](TDataSet *d) { CCECalcFields(d); };
        CCE->AfterPost = [this](TDataSet *d) { SAUVEGARDE(d); };
    }
    if (Entreprise) {
        calc(Entreprise, "EXERCICE", ftInteger);
        calc(Entreprise, "RAISON_SOCIALE", ftString, 200);
        calc(Entreprise, "Version", ftString, 100);
        for (const char *n : {"NIF", "IF", "IFISC"})
            calc(Entreprise, n, ftString, 100);
        Entreprise->OnCalcFields = [this](TDataSet *d) { EntrepriseCalcFields(d); };
        Entreprise->BeforePost = [this](TDataSet *d) { EntrepriseBeforePost(d); };
    }
    if (Events) {
        calc(Events, "AGENT", ftString, 100);
        calc(Events, "VERSION", ftString, 100);
        Events->OnCalcFields = [this](TDataSet *d) { EventsCalcFields(d); };
    }
    if (Exercices) {
        // Both handlers must be in place before Exercices opens, since AfterOpen posts at once and
        // counts on AfterPost.
        Exercices->AfterOpen = [this](TDataSet *d) { ExercicesAfterOpen(d); };
        Exercices->AfterPost = [this](TDataSet *d) { ExercicesAfterPost(d); };
    }
    if (Paliers) {
        AttachPostingHandlers(Paliers, ppMasterData);
        // Assigned after AttachPostingHandlers, so PaliersBeforePost is the handler in force
        // whatever that call sets.
        Paliers->BeforePost = [this](TDataSet *d) { PaliersBeforePost(d); };
    }
    for (TqoDataSet *d : {Params, Alertes})
        if (d) {
            d->AfterPost = [this](TDataSet *x) { SAUVEGARDE(x); };
            d->OnReconcileError = [this](TClientDataSet *x, EReconcileError &E, TUpdateKind k,
                                         TReconcileAction &a) { NoErrors(x, E, k, a); };
        }
    if (A)
        AttachPostingHandlers(A, ppReportCriteria);

    // NomDuCommercial and PrixClient use these two queries without testing them, so this method
    // must run before either is called.
    QCommercial = new TSQLQuery(this);
    QCommercial->setObjectName(QStringLiteral("QCommercial"));
    QCommercial->setConnectionName(SQLConName);
    QCommercial->setSQL(QStringLiteral("SELECT COMMERCIAL\nFROM COMMERCIAUX\nWHERE CODE=:COMMERCIAL"));
    QPrixClient = new TSQLQuery(this);
    QPrixClient->setObjectName(QStringLiteral("QPrixClient"));
    QPrixClient->setConnectionName(SQLConName);
    QPrixClient->setSQL(QStringLiteral("SELECT PRIX\nFROM CLIENTS\nWHERE (CODE=:CODE)"));
    return true;
}

// Keeps dates typed in F inside the open fiscal year, with their time: with 2024 open, 10 January
// 2025 14:30 becomes 31 December 2024 14:30. The bounds are read at each change, so they follow a
// change of year. A handler already on F is kept and still called, also for null.
void HoldInFiscalYear(TField *F)
{
    TFieldNotifyEvent then = F->OnChange;
    F->OnChange = [then](TField *Changed) {
        if (!Changed->IsNull()) {
            const QDate d = Changed->AsDateTime().date();
            const QDate held = std::clamp(d, FiscalYearStart(), FiscalYearEnd());
            if (held != d) {
                // Setting the field fires OnChange again; the date is then within the bounds, so
                // the nested call goes straight to `then` and the recursion stops there.
                Changed->setAsDateTime(QDateTime(held, Changed->AsDateTime().time()));
                return; // the change to the held date has run `then`
            }
        }
        if (then)
            then(Changed);
    };
}
