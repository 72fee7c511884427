/*
 * Keeps one payment, its allocation lines and the third party's open documents in step with the
 * database, for the side (customer or supplier) that TPaymentSide describes. Posting the payment
 * row runs the date, lock and amount checks; the AfterPost handler then saves it, folds the
 * balances kept aside and reads the rows again. Allocating a document posts the payment and its
 * line inside one transaction, and m_balancesMoved remembers that the fold is still due once that
 * transaction is over. Amounts are added and compared as whole ten-thousandths and turned back
 * into doubles to be stored in fields.
 */
#include "documents/payments/PaymentData.h"
#include "core/datamodule/TDataG.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>

#include <cmath>

TLastPayment LastCustPayment;
TLastPayment LastSuppPayment;

TMoney ToMoney(double Value)
{
    // Rounding to the nearest unit matters: 3.45 times 10000 may fall just under 34500 in binary,
    // and a plain cast would then lose a unit.
    return TMoney(std::llround(Value * 10000.0));
}

TMoney ToMoney(const QVariant &Value)
{
    // An empty column counts as 0, so a payment with RECU filled and RENDU left null still gives
    // an amount.
    return Value.isNull() ? 0 : ToMoney(Value.toDouble());
}

double FromMoney(TMoney Value)
{
    return double(Value) / 10000.0;
}

void ShowAsMoney(TDataSet *DataSet, const QStringList &Fields)
{
    // Names the dataset does not have are skipped, which lets one list of names serve both the
    // customer's and the supplier's tables.
    for (const QString &name : Fields)
        if (TField *f = DataSet->FindField(name)) {
            f->setDisplayFormat(QStringLiteral("#,##0.00"));
            f->setEditFormat(QStringLiteral("0.00"));
        }
}

void FoldKeptBalances()
{
    // A balance still held when the fold reaches it makes the fold wait for that workstation's
    // commit and then meet its change: once more, now that the change is there to build on.
    try {
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE SOLDES_REPORT"));
        // A null means nothing is left aside and spares the second run. What remains after that
        // second run is not looked at again here.
        if (SelectValue(TDM::SQLConName, QStringLiteral("SELECT FIRST 1 NL FROM SOLDES_ATTENTE")).isNull())
            return;
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE SOLDES_REPORT"));
    } catch (const Exception &) {
        // The payment is stored whatever becomes of the fold: what stays aside is added by the
        // next movement of that balance or the next fold.
    }
}

QString PaymentLockedText()
{
    return QStringLiteral("Ce règlement est verrouillé : son montant, son tiers, sa caisse, son état et sa "
                          "date ne peuvent plus être modifiés.");
}

QString NoPaymentAmountText(bool Customer)
{
    return QStringLiteral("Le montant du règlement n'est pas saisi : un règlement de 0,00 n'est pas "
                          "enregistré.\rSaisissez le montant %1 (négatif pour un remboursement).")
        .arg(Customer ? QStringLiteral("reçu") : QStringLiteral("payé"));
}

namespace
{
TField *field(TDataSet *D, const char *name)
{
    // The name is read as Latin-1: an accented name written in a UTF-8 source would come out
    // altered, so pass plain ASCII names here.
    return D->FieldByName(QString::fromLatin1(name));
}

QDate dateOf(const QVariant &v)
{
    // The time of day is dropped, so comparisons are made by whole days. A null value gives an
    // invalid QDate, which Qt orders before the valid ones.
    return v.toDateTime().date();
}
} // namespace

TPaymentData::TPaymentData(const TPaymentSide &Side, QObject *parent) : TDataFrame(parent), m_side(Side)
{
    // The datasets and sources are created with this object as parent, so Qt deletes them with it
    // and the destructor has nothing to free.
    QRG_ = new TSQLQuery(this);
    QRG_->setObjectName(QStringLiteral("QRG_"));
    QRG_->setConnectionName(TDM::SQLConName);
    QRG_->setPacketRecords(-1);
    // This text reads the whole table; OpenPayment replaces it with one limited to a single CODE
    // before it opens RG_.
    QRG_->setSQL(QStringLiteral("SELECT *\nFROM ") + m_side.Table);
    RG_ = new TqoDataSet(this);
    RG_->setObjectName(QStringLiteral("RG_"));
    RG_->setDataSet(QRG_);
    RG_->AddField(QStringLiteral("eEtat"), ftString, 30, fkCalculated);
    RG_->AddField(QStringLiteral("eCaisse"), ftString, 100, fkCalculated);
    RG_->AddField(QStringLiteral("eTiers"), ftString, 100, fkCalculated); // the payer, as printed
    // The supplier's table has a MONTANT column of its own; the customer's amount has to be worked
    // out from RECU and RENDU. RG_CalcFields fills this field under the same test, and the two
    // must stay in agreement.
    if (m_side.Customer)
        RG_->AddField(QStringLiteral("Montant"), ftFloat, 0, fkCalculated);
    RG_->AddField(QStringLiteral("notaffected"), ftFloat, 0, fkCalculated);
    dsRG = new TDataSource(this);
    dsRG->setObjectName(QStringLiteral("dsRG"));
    dsRG->setDataSet(RG_);

    QD = new TSQLQuery(this);
    QD->setObjectName(QStringLiteral("QD"));
    QD->setConnectionName(TDM::SQLConName);
    QD->setPacketRecords(-1);
    // The key's name serves both as column and as parameter: with CODE the condition reads
    // (CODE=:CODE), with REGLEMENT it reads (REGLEMENT=:REGLEMENT). OpenDetails and
    // DetailsShownFor find the parameter by that same name.
    QD->setSQL(
        QStringLiteral("SELECT *\nFROM %1\nWHERE (%2=:%2)").arg(m_side.DetailsTable, m_side.DetailsKey));
    Details = new TqoDataSet(this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setDataSet(QD);
    Details->AddField(QStringLiteral("eNature"), ftString, 40, fkCalculated);
    Details->AddField(QStringLiteral("N°"), ftString, 100, fkCalculated);
    if (m_side.Customer)
        Details->AddField(QStringLiteral("eECHEANCE"), ftString, 10, fkCalculated);
    dsDetails = new TDataSource(this);
    dsDetails->setObjectName(m_side.Customer ? QStringLiteral("dsDetails_C") : QStringLiteral("dsDetails"));
    dsDetails->setDataSet(Details);

    Documents = new TSimpleDataSet(this);
    Documents->setObjectName(QStringLiteral("Documents"));
    Documents->setConnectionName(TDM::SQLConName);
    Documents->setCommandText(m_side.DocumentsSql);
    Documents->AddField(QStringLiteral("eDocument"), ftString, 40, fkCalculated);
    Documents->AddField(QStringLiteral("Solde"), ftFloat, 0, fkCalculated);
    Documents->AddField(m_side.Customer ? QStringLiteral("eECHEANCE") : QStringLiteral("NUMERO"), ftString,
                        100, fkCalculated);
    Documents->setIndexFieldNames(m_side.Customer ? QStringLiteral("OPDATE;NUMERO")
                                                  : QStringLiteral("OPDATE"));
    dsDocuments = new TDataSource(this);
    dsDocuments->setObjectName(QStringLiteral("dsDocuments"));
    dsDocuments->setDataSet(Documents);

    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    TotalRG = new TSimpleDataSet(this);
    TotalRG->setObjectName(QStringLiteral("TotalRG"));
    TotalRG->setConnectionName(TDM::SQLConName);

    RG_->BeforeOpen = [this](TDataSet *D) { RG_BeforeOpen(D); };
    RG_->AfterOpen = [](TDataSet *D) {
        ShowAsMoney(D, {QStringLiteral("RECU"), QStringLiteral("RENDU"), QStringLiteral("MONTANT"),
                        QStringLiteral("REGLEMENT"), QStringLiteral("AVANCE"), QStringLiteral("Montant"),
                        QStringLiteral("notaffected")});
    };
    Details->AfterOpen = [](TDataSet *D) { ShowAsMoney(D, {QStringLiteral("MONTANT")}); };
    Documents->AfterOpen = [](TDataSet *D) {
        ShowAsMoney(D, {QStringLiteral("TTC"), QStringLiteral("REGLEMENT"), QStringLiteral("Solde")});
    };
    RG_->AfterInsert = [this](TDataSet *D) { RG_AfterInsert(D); };
    RG_->BeforePost = [this](TDataSet *D) { RG_BeforePost(D); };
    RG_->OnCalcFields = [this](TDataSet *D) { RG_CalcFields(D); };
    Details->OnCalcFields = [this](TDataSet *D) { DetailsCalcFields(D); };
    Documents->OnCalcFields = [this](TDataSet *D) { DocumentsCalcFields(D); };
    // A document allocated twice is refused in French, the allocation dropped; the window says it.
    Details->OnPostError = [](TDataSet *D, EDatabaseError &E, TDataAction &) {
        // Errors other than a key violation leave here with the line still in place; AffecterPiece
        // cancels it itself if it is still being inserted.
        if (E.ErrorCode != DBERR_KEYVIOL)
            return;
        D->Cancel();
        throw EInformation(QStringLiteral("Un document ne peut être inséré plus d'une fois."));
    };
}

TPaymentData::~TPaymentData() = default;

void TPaymentData::RG_BeforeOpen(TDataSet *)
{
    // The saving handlers are assigned at each opening of RG_, those of Details included.
    // OpenDetails does nothing while RG_ is closed, so by the time it opens the lines, posting one
    // already leads to SaveMe.
    RG_->OnPostError = [](TDataSet *D, EDatabaseError &E, TDataAction &A) { DM->RandomValues(D, E, A); };
    RG_->OnReconcileError = [](TClientDataSet *D, EReconcileError &E, TUpdateKind K, TReconcileAction &A) {
        DM->RandomReconcile(D, E, K, A);
    };
    RG_->AfterPost = [this](TDataSet *D) { SaveMe(D); };
    RG_->AfterDelete = [this](TDataSet *D) { DeleteMe(D); };
    Details->OnReconcileError = [](TClientDataSet *D, EReconcileError &E, TUpdateKind K,
                                   TReconcileAction &A) { DM->NoErrors(D, E, K, A); };
    Details->AfterDelete = [](TDataSet *D) { DM->AfterDelete(D); };
    Details->AfterPost = [this](TDataSet *D) { SaveMe(D); };
}

void TPaymentData::RG_AfterInsert(TDataSet *D)
{
    // -1 marks a payment that has no key yet; PostRG replaces it on the first save, and Code()
    // gives the same -1 when there is no payment at all.
    field(D, "CODE")->setAsInteger(-1);
    // Here and below, a column that already holds a value when this handler runs keeps it; the
    // defaults fill empty columns.
    if (field(D, "OPDATE")->IsNull())
        field(D, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    if (field(D, "ETAT")->IsNull())
        field(D, "ETAT")->setAsInteger(0);
    if (field(D, "COMMERCIAL")->IsNull())
        field(D, "COMMERCIAL")->setAsInteger(UserCode);
    if (DM && DM->Agents && DM->Agents->Active()) {
        if (field(D, "CAISSE")->IsNull())
            field(D, "CAISSE")->setValue(DM->Agents->FieldByName(QStringLiteral("CAISSE"))->Value());
        if (field(D, "MP")->IsNull())
            field(D, "MP")->setValue(DM->Agents->FieldByName(QStringLiteral("MP"))->Value());
    }
}

void TPaymentData::enforceDates()
{
    TField *f = field(RG_, "OPDATE");
    if (f->IsNull())
        return;
    const QDate first = FiscalYearStart(), last = FiscalYearEnd();
    const QDate d = dateOf(f->Value());
    // A new payment is moved to the nearest end of the open fiscal year. If the year runs from 1
    // January to 31 December, one dated 5 January of the next year becomes 31 December, and one
    // dated the previous November becomes 1 January.
    if (RG_->State() == dsInsert) {
        if (d > last)
            f->setAsDateTime(QDateTime(last, QTime(0, 0)));
        if (dateOf(f->Value()) < first)
            f->setAsDateTime(QDateTime(first, QTime(0, 0)));
        return;
    }
    if (d >= first && d <= last)
        return;
    // An existing payment is not moved to the year's ends: it gets its stored date back, provided
    // that one lies inside the year. When the stored date lies outside as well, the entered date
    // is left as it is.
    const QVariant stored = f->OldValue();
    const QDate s = dateOf(stored);
    if (!stored.isNull() && s >= first && s <= last)
        f->setValue(stored);
}

void TPaymentData::enforceLock()
{
    // A user who may no longer delete a payment may not empty it either: its amount, third
    // party, cash desk, state and date stay; allocating what is left of it stays open.
    if (RG_->State() != dsEdit)
        return;
    // The columns are compared with their values from before the edit, so a column retyped with
    // the same value does not count as changed.
    bool changed = false;
    for (const QString &c : LockedColumns()) {
        TField *f = RG_->FieldByName(c);
        changed = changed || (f->Value() != f->OldValue());
    }
    if (changed && CanRG() != 0)
        throw Exception(PaymentLockedText());
}

// The test is made in ten-thousandths: RECU 50 with RENDU 50 is refused, and so is 0.00004, which
// rounds to 0 units. A negative amount passes, since a refund is entered that way. The signal goes
// out before the exception because nothing after the throw would run.
void TPaymentData::enforceAmount()
{
    // Every road that saves a payment comes here (the save, the allocation of a document, the
    // tab closed): a payment of nothing moves no money and settles nothing.
    if (Amount() != 0)
        return;
    emit AmountRefused();
    throw Exception(NoPaymentAmountText(m_side.Customer));
}

void TPaymentData::RG_BeforePost(TDataSet *)
{
    // The order counts: enforceDates may put the stored date back or move a new one, and the two
    // checks that follow judge the row as it will be written. An exception from either of them
    // stops the post.
    enforceDates();
    enforceLock();
    enforceAmount();
}

void TPaymentData::RG_CalcFields(TDataSet *D)
{
    field(D, "eEtat")->setAsString(StateLabel(field(D, "ETAT")->AsInteger()));
    field(D, "eCaisse")->setAsString(DM ? DM->CashDeskName(field(D, "CAISSE")->AsInteger()) : QString());
    field(D, "eTiers")->setAsString(ThirdPartyName(field(D, "TIERS")->AsInteger()));
    // The amount is taken from D, the row being calculated, and not through Amount(), which
    // depends on HasPayment(). With RECU 100, RENDU 20 and REGLEMENT 50, Montant is 80 and
    // notaffected is 30.
    const TMoney amount = m_side.Customer
                              ? ToMoney(field(D, "RECU")->Value()) - ToMoney(field(D, "RENDU")->Value())
                              : ToMoney(field(D, "MONTANT")->Value());
    if (m_side.Customer)
        field(D, "Montant")->setAsFloat(FromMoney(amount));
    field(D, "notaffected")->setAsFloat(FromMoney(amount - ToMoney(field(D, "REGLEMENT")->Value())));
}

QString TPaymentData::StateLabel(int Etat)
{
    switch (Etat) {
    case 0:
        return QStringLiteral("Payé");
    case 1:
        return QStringLiteral("Instance");
    case 2:
        return QStringLiteral("Impayé");
    case 3:
        return QStringLiteral("Régularisation");
    }
    return QString();
}

TDataSet *TPaymentData::ThirdParties() const
{
    // Callers must accept a null result, and must also test that the list is open before locating
    // in it.
    if (!DM)
        return nullptr;
    return m_side.Customer ? static_cast<TDataSet *>(DM->CX) : static_cast<TDataSet *>(DM->FM);
}

void TPaymentData::SaveMe(TDataSet *DataSet)
{
    // Runs after a post of the payment or of an allocation line, and directly from PostRG for a
    // change still pending. The save comes first: if it throws, no balance is marked as moved and
    // the last payment is not replaced.
    DM->SAUVEGARDE(DataSet);
    // The payment moves its third party's and its cash desk's balances; its allocations move none.
    if (DataSet == RG_)
        m_balancesMoved = true;
    const bool folded = foldMoved();
    RefreshPayment();
    // The third party is read after RefreshPayment, so the row looked up in the shared list is the
    // one of the payment as stored.
    const int tiers = Tiers();
    if (TDataSet *tp = ThirdParties(); tp && tp->Active() && tp->Locate(QStringLiteral("CODE"), tiers))
        RefreshRecordSafe(tp);
    // From here on CanRG recognises this payment as the user's last one. Saving an allocation line
    // sets it too.
    if (m_side.Last)
        *m_side.Last = {tiers, Code()};
    // Sent last, so that whoever listens finds the rows already read again. When the fold was put
    // off, SettleBalances sends it later.
    if (folded)
        emit BalanceChanged();
}

void TPaymentData::DeleteMe(TDataSet *DataSet)
{
    DM->AfterDelete(DataSet);
    m_balancesMoved = true;
    const bool folded = foldMoved();
    // The deleted payment no longer supplies a third party to locate, so the list is read again at
    // the row it stands on.
    if (TDataSet *tp = ThirdParties(); tp && tp->Active() && !tp->IsEmpty())
        RefreshRecordSafe(tp);
    if (folded)
        emit BalanceChanged();
}

bool TPaymentData::foldMoved()
{
    // Inside an operator action the payment is not committed yet: what it kept aside is not
    // there to be added, and the action's own snapshot would meet the same held row again.
    if (!m_balancesMoved || TActionTransaction::Active(TDM::SQLConName))
        return false;
    // The early return above leaves the flag set, which is how a later SettleBalances knows there
    // is work to do. Cleared here before the fold, it allows one attempt for each movement, even
    // when FoldKeptBalances swallows an error.
    m_balancesMoved = false;
    FoldKeptBalances();
    return true;
}

void TPaymentData::SettleBalances()
{
    // Calling this again with nothing new saved does nothing, and sends no second signal.
    if (!foldMoved())
        return;
    if (HasPayment() && RG_->State() == dsBrowse)
        if (TDataSet *tp = ThirdParties(); tp && tp->Active() && tp->Locate(QStringLiteral("CODE"), Tiers()))
            RefreshRecordSafe(tp);
    emit BalanceChanged();
}

void TPaymentData::RefreshPayment()
{
    // Limited to browse state, so that a row being typed is not read again over the operator's
    // unposted values.
    if (RG_->Active() && RG_->State() == dsBrowse && !RG_->IsEmpty())
        RefreshRecordSafe(RG_);
}

int TPaymentData::NouveauNumero()
{
    // The series is the set of rows whose series column equals CurrentYear. Gaps are not filled:
    // with 1, 2 and 7 stored, the next number is 8.
    const QVariant v = SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(NUMERO)\rFROM %1\rWHERE %2=%3")
                                                        .arg(m_side.Table, m_side.SeriesColumn)
                                                        .arg(CurrentYear));
    return v.isNull() ? 1 : v.toInt() + 1;
}

void TPaymentData::PostRG(int I)
{
    // With no edit under way there is nothing to post; without a pending change either, the call
    // ends silently.
    if (RG_->State() != dsEdit && RG_->State() != dsInsert) {
        // A change whose writing the database refused is still pending, as typed: written now.
        if (RG_->Active() && RG_->ChangeCount() > 0)
            SaveMe(RG_);
        return;
    }
    // An empty NUMERO is what marks a first save. The key is drawn together with the number,
    // replacing the -1 from RG_AfterInsert; a payment that already has its number keeps both.
    if (field(RG_, "NUMERO")->IsNull()) {
        field(RG_, "CODE")->setAsInteger(RandomKey());
        field(RG_, "NUMERO")->setAsInteger(I > 0 ? I : NouveauNumero());
    }
    if (RG_->State() == dsEdit || RG_->State() == dsInsert)
        RG_->Post();
}

bool TPaymentData::IsRG(int TDocument, int TX) const
{
    // A kind outside this list gives false whatever TX is. Without a payment, Tiers() is 0, so a
    // listed kind then matches only when TX is 0.
    switch (TDocument) {
    case 0:
    case 3:
    case 4:
    case 6:
    case 7:
        return TX == Tiers();
    }
    return false;
}

void TPaymentData::OpenDocuments()
{
    // Lets pending repaints and other events through while clicks and keys wait, so the operator
    // cannot act on the list as it is being replaced. Other handlers may still run at this point.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Documents->InnerQuery()->ParamByName(QStringLiteral("TIERS"))->setValue(Tiers());
    if (Documents->Active()) {
        // What the list was given locally goes; the rows are read again for this customer.
        Documents->CancelUpdates();
        Documents->Refresh();
    } else {
        Documents->Open();
    }
    // The list is worked on locally: what a double-click allocates is added to the row.
    Documents->FieldByName(QStringLiteral("REGLEMENT"))->setReadOnly(false);
    // What remains on each document is worked out on the rows as read, in their final order.
    Documents->Resync();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPaymentData::OpenDetails()
{
    if (!RG_->Active())
        return;
    // Taken before the lines are closed and used twice: as the filter of the query and as the
    // default key of lines added afterwards.
    const int code = Code();
    Details->Close();
    QD->ParamByName(m_side.DetailsKey)->setValue(code);
    Details->Open();
    Details->FieldByName(m_side.DetailsKey)->setDefaultExpression(QString::number(code));
}

bool TPaymentData::DetailsShownFor(int Code) const
{
    // The query's parameter is asked, not the rows, because a payment without allocations has no
    // row that could tell whose list it is.
    const QVariant shown = QD->ParamByName(m_side.DetailsKey)->Value();
    return Details->Active() && !shown.isNull() && shown.toInt() == Code;
}

void TPaymentData::OpenPayment(int Code)
{
    // RG_ is closed before its query text changes; opening it again runs RG_BeforeOpen, which
    // assigns the saving handlers.
    RG_->Close();
    QRG_->setSQL(QStringLiteral("SELECT * FROM %1 WHERE CODE=%2").arg(m_side.Table).arg(Code));
    RG_->Open();
}

int TPaymentData::CanRG() const
{
    TField *date = field(RG_, "OPDATE");
    // Gathers the facts while EditLockReason takes the decision. Delay keeps its default when the
    // agents' list is not open.
    EditLock l;
    l.Unlocked = IsAdmin();
    l.OthersDocument = IsOthersDocument(field(RG_, "COMMERCIAL")->AsInteger());
    if (DM && DM->Agents && DM->Agents->Active())
        l.Delay = DM->Agents->FieldByName(QStringLiteral("BLOCAGE"))->Value();
    l.Inserting = RG_->State() == dsInsert;
    // The stored and the entered date are passed separately, since typing a new date leaves
    // OldValue as it was.
    l.StoredDate = dateOf(date->OldValue());
    l.EnteredDate = dateOf(date->Value());
    l.LockDate = LockDate();
    // The payment's stored third party: changing the customer of one's last payment is
    // still changing that payment.
    l.SavedLast = m_side.Last && m_side.Last->Is(field(RG_, "TIERS")->OldValue().toInt(), Code());
    return EditLockReason(l);
}

TMoney TPaymentData::Amount() const
{
    // Zero therefore means either no payment or an amount of nothing; enforceAmount treats both
    // alike. The result is negative when RENDU exceeds RECU.
    if (!HasPayment())
        return 0;
    return m_side.Customer ? ToMoney(field(RG_, "RECU")->Value()) - ToMoney(field(RG_, "RENDU")->Value())
                           : ToMoney(field(RG_, "MONTANT")->Value());
}

TMoney TPaymentData::NotAffected() const
{
    return HasPayment() ? Amount() - ToMoney(field(RG_, "REGLEMENT")->Value()) : 0;
}

TMoney TPaymentData::Avance() const
{
    return HasPayment() ? ToMoney(field(RG_, "AVANCE")->Value()) : 0;
}

int TPaymentData::Tiers() const
{
    return HasPayment() ? field(RG_, "TIERS")->AsInteger() : 0;
}

int TPaymentData::Code() const
{
    return HasPayment() ? field(RG_, "CODE")->AsInteger() : -1;
}

bool TPaymentData::HasPayment() const
{
    // A row being inserted is not posted yet and the dataset may still count as empty, so the
    // insert state is accepted as a payment too.
    return RG_->Active() && (!RG_->IsEmpty() || RG_->State() == dsInsert);
}

void TPaymentData::AppendDetail(int Kind, int DocumentCode, int Echeance, TMoney Amount)
{
    // The lines shown must be those of this payment (a new one got its key on its first save).
    if (!DetailsShownFor(Code()))
        OpenDetails();
    // The payment must have been saved before this, or Code() would put -1 in the line. The Post
    // at the end leads to SaveMe, so each line is written to the database at once.
    Details->Append();
    Details->FieldByName(m_side.DetailsKey)->setAsInteger(Code());
    Details->FieldByName(QStringLiteral("DOCUMENT"))->setAsInteger(Kind);
    // NUMERO receives the document's CODE, not the number printed on it.
    Details->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(DocumentCode);
    Details->FieldByName(QStringLiteral("ECHEANCE"))->setAsInteger(Echeance);
    Details->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(FromMoney(Amount));
    Details->Post();
}

TMoney TPaymentData::AffecterPiece(int Numero)
{
    // -1 says that no document was there to allocate, as opposed to 0, after which the caller
    // shows the allocated lines. As a TMoney it would be a ten-thousandth below zero, so test for
    // it before using the result as an amount.
    if (!Documents->Active() || Documents->IsEmpty())
        return -1;
    const int kind = field(Documents, "DOCUMENT")->AsInteger();
    TMoney amount = 0;
    {
        // The payment and the allocation it is saved for are written together or not at all.
        TActionTransaction action(TDM::SQLConName);
        try {
            // The payment is posted first because the line needs its key, then read again because
            // HandAllocation works from the current payment row.
            PostRG(Numero);
            RefreshPayment();
            amount = HandAllocation(kind, DocumentSolde());
            if (Allocates(kind, amount)) {
                // Not every list of documents has this column; a line for a document without it is
                // written with 0.
                const TField *ech = Documents->FindField(QStringLiteral("ECHEANCE"));
                AppendDetail(kind, field(Documents, "CODE")->AsInteger(), ech ? ech->AsInteger() : 0, amount);
            }
            CommitAction(action);
        } catch (...) {
            // The allocation is the program's own row, made again by the next try: a refused one
            // is not kept waiting like a row the operator typed.
            if (Details->State() == dsInsert || Details->State() == dsEdit)
                Details->Cancel();
            throw;
        }
    }
    // Has to stay after the block: while the transaction is open, foldMoved puts the work off and
    // leaves its flag set, and this call picks it up.
    SettleBalances();
    // The same test as inside the transaction: when no line was written, the list of documents
    // must not be changed either.
    if (!Allocates(kind, amount))
        return amount;
    Documents->Edit();
    TField *paid = field(Documents, "REGLEMENT");
    // Changes the row in the local list, so the next double-click starts from what is left. With
    // TTC 120, REGLEMENT 50 and 70 allocated, REGLEMENT becomes 120, DocumentSolde() gives 0 and
    // the row leaves the list below.
    paid->setAsFloat(FromMoney(ToMoney(paid->Value()) + amount));
    Documents->Post();
    Documents->Resync();
    RefreshPayment();
    amount = AfterHandAllocation(kind, amount);
    if (DocumentSolde() == 0)
        Documents->Delete();
    return amount;
}

TMoney TPaymentData::DocumentSolde() const
{
    // Being a difference of whole units, it reaches exactly 0 when a document is paid in full,
    // which AffecterPiece relies on.
    return ToMoney(field(Documents, "TTC")->Value()) - ToMoney(field(Documents, "REGLEMENT")->Value());
}

bool TPaymentData::ReferenceExists(const QString &Reference) const
{
    QString sql =
        QStringLiteral("SELECT CODE\rFROM %1\rWHERE (TIERS=?)\rAND   (OBSERVATION=?)").arg(m_side.Table);
    // The values fill the question marks by position, so a condition and its value must be added
    // in the same order.
    QVariantList values{field(RG_, "TIERS")->Value(), Reference};
    // A saved payment is left out of the search, otherwise it would find its own reference. One
    // still being inserted has no stored row to leave out.
    if (RG_->State() != dsInsert && Code() != -1) {
        sql += QStringLiteral("\rAND   (CODE<>?)");
        values << Code();
    }
    return !SelectValue(TDM::SQLConName, sql, values).isNull();
}
