#include "sales/till/regCaisse.h"

#include "components/GridRows.h"
#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "documents/payments/PaymentData.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/till/TillRules.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}
const char *const ColumnFields[] = {"eCaisse", "OBSERVATION", "RECU", "RENDU"};
} // namespace

TregCaisseF::TregCaisseF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Reglement"));
    createPaymentList();
    createPostingSets();

    auto *title = new QLabel(QStringLiteral("Règlements"), this);
    title->setObjectName(QStringLiteral("Titre"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    buildGrid();
    buildCellEditors();
    QHBoxLayout *bottom = buildRemainder(bold);
    auto *help = new QLabel(QStringLiteral("F10: Enregistrer et revenir au bon.\r\nF11: Enregistrer et "
                                           "imprimer.\r\nF12: Enregistrer, Imprimer et nouveau")
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                            this);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(GRG, 1);
    lay->addLayout(bottom);
    lay->addWidget(help);

    dsRG->OnDataChange = [this](TDataSource *, TField *) { placeEditors(); };
}

void TregCaisseF::createPaymentList()
{
    RG = new TSimpleDataSet(this);
    RG->setObjectName(QStringLiteral("RG"));
    RG->setConnectionName(TDM::SQLConName);
    RG->setCommandText(
        QStringLiteral("SELECT A.CODE, A.ETAT, A.RECU, A.RENDU, A.CAISSE, A.OBSERVATION\r\nFROM "
                       "REGLEMENT_C A, DETAILS_C B\r\nWHERE (A.TIERS=:TIERS)\r\nAND   "
                       "(A.CODE=B.CODE)\r\nAND   (B.NUMERO=:VAC)\r\nAND   (B.DOCUMENT=3)"));
    RG->setTag(-1);
    RG->AddField(QStringLiteral("eCaisse"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Entité mouvementée"));
    RG->AddField(QStringLiteral("eEtat"), ftString, 20, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Etat"));
    RG->OnCalcFields = [this](TDataSet *d) { RGCalcFields(d); };
    RG->AfterOpen = [](TDataSet *d) {
        F(d, "RECU")->setDisplayFormat(QStringLiteral(",0.00"));
        F(d, "RENDU")->setDisplayFormat(QStringLiteral(",0.00"));
    };
    RG->BeforePost = [this](TDataSet *d) { RGBeforePost(d); };
    RG->AfterPost = [this](TDataSet *d) { RGAfterPost(d); };
    RG->BeforeDelete = [this](TDataSet *d) { RGBeforeDelete(d); };
    RG->AfterDelete = [this](TDataSet *d) { RGAfterDelete(d); };
    RG->OnNewRecord = [this](TDataSet *d) {
        F(d, "ETAT")->setAsInteger(0);
        F(d, "RECU")->setAsFloat(0);
        F(d, "RENDU")->setAsFloat(0);
        if (m_defaultCaisse)
            F(d, "CAISSE")->setAsInteger(m_defaultCaisse);
    };
    dsRG = new TDataSource(this);
    dsRG->setObjectName(QStringLiteral("dsRG"));
    dsRG->setDataSet(RG);
}

void TregCaisseF::createPostingSets()
{
    QRG_C = new TSQLQuery(this);
    QRG_C->setObjectName(QStringLiteral("QRG_C"));
    QRG_C->setSQL(QStringLiteral("SELECT *\rFROM REGLEMENT_C\rWHERE (CODE=:CODE)"));
    RG_C = new TqoDataSet(this);
    RG_C->setObjectName(QStringLiteral("RG_C"));
    RG_C->setDataSet(QRG_C);
    RG_C->BeforePost = [this](TDataSet *d) { RG_CBeforePost(d); };
    QDetails_C = new TSQLQuery(this);
    QDetails_C->setObjectName(QStringLiteral("QDetails_C"));
    QDetails_C->setSQL(QStringLiteral("SELECT *\rFROM DETAILS_C\rWHERE (CODE=:CODE)"));
    Details_C = new TqoDataSet(this);
    Details_C->setObjectName(QStringLiteral("Details_C"));
    Details_C->setDataSet(QDetails_C);
    MaxNUMERO = new TSQLQuery(this);
    MaxNUMERO->setObjectName(QStringLiteral("MaxNUMERO"));
    if (DM) {
        // Keys are drawn at random (as every customer payment's), so that a clash with
        // another workstation is repaired by a new key.
        DM->AttachPostingHandlers(RG_C, TDM::ppRandomKeys, true);
        DM->AttachPostingHandlers(Details_C, TDM::ppPlainTables, true);
    }
}

void TregCaisseF::buildGrid()
{
    GRG = new TProGrid(this);
    GRG->setObjectName(QStringLiteral("GRG"));
    GRG->setDataSource(dsRG);
    const struct {
        const char *field;
        const char *title;
        int width;
    } cols[] = {{"eCaisse", "Caisse/Banque", 180},
                {"OBSERVATION", "N° Pièce", 140},
                {"RECU", "Reçu", 110},
                {"RENDU", "Rendu", 110}};
    for (const auto &c : cols) {
        TFieldColumn *col = GRG->AddColumn();
        col->setFieldName(QString::fromLatin1(c.field));
        col->Title()->setCaption(QString::fromUtf8(c.title));
        col->setWidth(c.width);
    }
    GRG->setSelectedIndex(2);
    // A click on a cell brings its editor there, what was typed in the cell left kept.
    GRG->OnClick = [this](QObject *) {
        writeCell();
        placeEditors();
    };
    GRG->OnKeyDown = [this](QObject *, int &Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            GRGKeyPress();
        }
    };
}

void TregCaisseF::buildCellEditors()
{
    cbCaisse = new QComboBox(GRG->viewport());
    cbCaisse->setObjectName(QStringLiteral("cbCaisse"));
    cbCaisse->installEventFilter(this);
    connect(cbCaisse, &QComboBox::activated, this, [this](int i) {
        if (!RG->Active() || i < 0)
            return;
        if (RG->State() == dsBrowse && !RG->IsEmpty())
            RG->Edit();
        if (RG->State() != dsBrowse)
            F(RG, "CAISSE")->setValue(cbCaisse->itemData(i));
    });
    eCell = new QLineEdit(GRG->viewport());
    eCell->setObjectName(QStringLiteral("eCell"));
    eCell->installEventFilter(this);
    Minus = new TqoButton(QStringLiteral("-"), GRG->viewport());
    Minus->setObjectName(QStringLiteral("Minus"));
    Minus->resize(20, 20);
    connect(Minus, &TqoButton::clicked, this, [this] { MinusClick(); });
}

QHBoxLayout *TregCaisseF::buildRemainder(const QFont &bold)
{
    auto *bottom = new QHBoxLayout;
    auto *resteTitle = new QLabel(QStringLiteral("Reste à verser :"), this);
    resteTitle->setFont(bold);
    reste = new QLabel(QStringLiteral("0,00"), this);
    reste->setObjectName(QStringLiteral("reste"));
    reste->setFont(bold);
    bottom->addWidget(resteTitle);
    bottom->addWidget(reste);
    bottom->addStretch();
    return bottom;
}

TregCaisseF::~TregCaisseF() = default;

void TregCaisseF::fillCaisses()
{
    cbCaisse->clear();
    if (!DM || !DM->Caisses)
        return;
    if (!DM->Caisses->Active())
        TDM::RefreshDataSet(DM->Caisses);
    const TBookmark b = DM->Caisses->GetBookmark();
    for (DM->Caisses->First(); !DM->Caisses->Eof(); DM->Caisses->Next())
        cbCaisse->addItem(F(DM->Caisses, "LIBELLE")->AsString(), F(DM->Caisses, "CODE")->Value());
    if (b >= 0 && DM->Caisses->BookmarkValid(b))
        DM->Caisses->GotoBookmark(b);
}

void TregCaisseF::reopenRG()
{
    RG->Close();
    RG->InnerQuery()->ParamByName(QStringLiteral("TIERS"))->setAsInteger(Clt);
    RG->InnerQuery()->ParamByName(QStringLiteral("VAC"))->setAsInteger(VAC);
    RG->Open();
}

void TregCaisseF::ShowMe()
{
    show();
    m_defaultCaisse = 0;
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *c = DM->Agents->FindField(QStringLiteral("CAISSE")))
            m_defaultCaisse = c->AsInteger();
    fillCaisses();
    RG->setTag(-1);
    reopenRG();
    RG->setTag(0);
    SelectColumn(2);
    proposeRemaining();
    placeEditors();
}

void TregCaisseF::proposeRemaining()
{
    // What the ticket as stored still asks for, after what is already paid: nothing for a paid
    // ticket, the rest of a ticket paid in part, the money to give back on a ticket whose
    // returned lines took it below what was paid.
    const double remaining = CalcReste();
    if (!RG->IsEmpty() && std::abs(remaining) < 0.005)
        return;
    if (RG->IsEmpty() && Montant == 0)
        return appendRow(m_defaultCaisse, 0, 0);
    const PaymentProposal p = ProposeForRemaining(remaining);
    appendRow(m_defaultCaisse, p.Recu, p.Rendu);
}

double TregCaisseF::CalcReste()
{
    // Summed over the rows as they stand, without moving the cursor: the row being entered
    // counts with the stored ones.
    double paid = 0;
    if (RG->Active()) {
        TField *recu = F(RG, "RECU"), *rendu = F(RG, "RENDU");
        for (int r = 0; r < RG->RecordCount(); ++r)
            paid += RG->valueAt(r, recu).toDouble() - RG->valueAt(r, rendu).toDouble();
        if (RG->State() == dsInsert)
            paid += recu->AsFloat() - rendu->AsFloat();
    }
    // Taken to the amounts' four decimals: what the rows settle exactly shows 0,00, not -0,00.
    const double r = std::round((Montant - paid) * 10000) / 10000 + 0.0;
    reste->setText(QLocale(QLocale::French).toString(r, 'f', 2));
    return r;
}

void TregCaisseF::appendRow(int Caisse, double Recu, double Rendu)
{
    RG->Append();
    if (Caisse)
        F(RG, "CAISSE")->setAsInteger(Caisse);
    F(RG, "RECU")->setAsFloat(Recu);
    F(RG, "RENDU")->setAsFloat(Rendu);
    CalcReste();
}

void TregCaisseF::PostCurrentRow()
{
    writeCell();
    if (RG->Active() && (RG->State() == dsInsert || RG->State() == dsEdit))
        postRow();
}

int TregCaisseF::SelectedColumn() const
{
    return GRG->SelectedIndex();
}

void TregCaisseF::SelectColumn(int Column)
{
    GRG->setSelectedIndex(std::clamp(Column, 0, 3));
    placeEditors();
}

void TregCaisseF::writeCell()
{
    if (!RG->Active() || !eCell->isVisible() || !eCell->isModified())
        return;
    const int col = m_cellColumn;
    if (col < 1)
        return;
    // Taken before the edit begins: the edit shows the record again when it changes.
    const QString typed = eCell->text();
    double amount = 0;
    if (col != 1 && !typed.trimmed().isEmpty()) {
        bool ok = false;
        amount = EntryNumber(typed, &ok);
        // Refused as typed, the row left as it was: what is not an amount is no money.
        if (!ok)
            throw Exception(QStringLiteral("« %1 » n'est pas un montant.\rTapez un montant en chiffres, "
                                           "par exemple 12,50.")
                                .arg(typed.trimmed()));
    }
    if (RG->State() == dsBrowse) {
        if (RG->IsEmpty())
            return;
        RG->Edit();
    }
    TField *f = F(RG, ColumnFields[col]);
    if (col == 1)
        f->setAsString(typed);
    else
        f->setAsFloat(amount);
    eCell->setModified(false);
}

void TregCaisseF::GRGKeyPress()
{
    writeCell();
    if (!RG->Active())
        return;
    const int col = SelectedColumn();
    if (col == 2 && F(RG, "RENDU")->AsFloat() == 0 && (RG->State() != dsBrowse || !RG->IsEmpty())) {
        if (!F(RG, "CODE")->IsNull()) {
            keepStoredRow();
            SelectColumn(3);
            return;
        }
        const int caisse = F(RG, "CAISSE")->AsInteger();
        const double recu = F(RG, "RECU")->AsFloat();
        // The reference typed on the row (a cheque's number) is the cashier's too: it stays.
        const QVariant reference = F(RG, "OBSERVATION")->Value();
        RG->Cancel();
        const double remaining = CalcReste();
        appendRow(caisse, recu, recu > remaining ? recu - remaining : 0);
        F(RG, "OBSERVATION")->setValue(reference);
        SelectColumn(3);
        return;
    }
    if (col == 3) {
        if (RG->State() == dsInsert || RG->State() == dsEdit)
            postRow();
        if (RG->RecNo() >= RG->RecordCount() || RG->IsEmpty()) {
            const double remaining = CalcReste();
            if (std::abs(remaining) > 0.000001) {
                const PaymentProposal p = ProposeForRemaining(remaining);
                appendRow(m_defaultCaisse, p.Recu, p.Rendu);
            }
        } else {
            RG->Next();
        }
        SelectColumn(2);
        return;
    }
    SelectColumn(col + 1);
}

void TregCaisseF::keepStoredRow()
{
    // A payment already stored, changed or left as it was, stays that payment: its change is
    // worked out on it against what the other rows leave to pay, and no row is added (a row
    // added here would be stored as a second payment of the same money).
    const int current = RG->RecNo() - 1;
    TField *recu = F(RG, "RECU"), *rendu = F(RG, "RENDU");
    // Left as it was, the stored payment stays what it is: what the ticket now asks beyond it
    // (more to pay, or money to give back) is a row of its own.
    if (RG->State() != dsEdit || std::abs(recu->AsFloat() - recu->OldValue().toDouble()) < 0.00005) {
        CalcReste();
        return;
    }
    double others = 0;
    for (int r = 0; r < RG->RecordCount(); ++r)
        if (r != current)
            others += RG->valueAt(r, recu).toDouble() - RG->valueAt(r, rendu).toDouble();
    const double remaining = std::round((Montant - others) * 10000) / 10000;
    const double excess = std::round((recu->AsFloat() - remaining) * 10000) / 10000;
    if (excess > 0) {
        if (RG->State() == dsBrowse)
            RG->Edit();
        rendu->setAsFloat(excess);
    }
    CalcReste();
}

void TregCaisseF::MinusClick()
{
    if (!RG->Active() || (RG->IsEmpty() && RG->State() != dsInsert))
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    if (RG->State() == dsInsert) {
        RG->Cancel();
        CalcReste();
        return;
    }
    if (RG->State() == dsEdit)
        RG->Cancel();
    RG->Delete();
}

// ---- Storing ----------------------------------------------------------------------------------

namespace
{
// Another till writing a payment of the same customer or cash desk meets this one on their
// balance's row: the payment is written again, whole, in a new transaction, a few times.
constexpr int MaxPaymentTries = 10;

bool isConflict(const QString &Message)
{
    const QString conflict = EngineTextInFrench(QStringLiteral("lock conflict"));
    return Message == conflict || EngineTextInFrench(Message) == conflict;
}
} // namespace

void TregCaisseF::RGBeforePost(TDataSet *DataSet)
{
    if (DataSet->Tag() == -1)
        return;
    // Only a transaction of its own can be begun again.
    const bool own = !TActionTransaction::Active(TDM::SQLConName);
    for (int attempt = 1;; ++attempt) {
        try {
            storeRow(DataSet);
            return;
        } catch (const Exception &e) {
            if (!own || attempt >= MaxPaymentTries || !isConflict(e.Message))
                throw;
        }
        QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(30));
    }
}

void TregCaisseF::storeRow(TDataSet *DataSet)
{
    // The payment and its allocation are written together or not at all: a payment stored
    // without its allocation would be asked for again when the ticket is paid.
    TActionTransaction action(TDM::SQLConName);
    const QVariant code = F(DataSet, "CODE")->Value();
    bool found = false;
    double before = 0;
    if (!code.isNull()) {
        RG_C->Close();
        QRG_C->ParamByName(QStringLiteral("CODE"))->setValue(code);
        RG_C->Open();
        found = !RG_C->IsEmpty();
        if (found)
            before = F(RG_C, "RECU")->AsFloat() - F(RG_C, "RENDU")->AsFloat();
        // A payment removed meanwhile by another workstation is stored again as a new one,
        // and the list is read again afterwards.
        m_reload = !found;
    }
    if (found) {
        RG_C->Edit();
    } else {
        // Read again empty: a payment a refused write put back as pending is the one typed again
        // below, and would otherwise be written with it, as a second payment without its
        // allocation.
        RG_C->Close();
        QRG_C->ParamByName(QStringLiteral("CODE"))->setValue(QVariant());
        RG_C->Open();
        RG_C->Append();
        F(RG_C, "TIERS")->setAsInteger(Clt);
    }
    const double after = F(DataSet, "RECU")->AsFloat() - F(DataSet, "RENDU")->AsFloat();
    const auto writePayment = [&] {
        F(RG_C, "CAISSE")->setValue(F(DataSet, "CAISSE")->Value());
        F(RG_C, "OBSERVATION")->setValue(F(DataSet, "OBSERVATION")->Value());
        F(RG_C, "RECU")->setAsFloat(F(DataSet, "RECU")->AsFloat());
        F(RG_C, "RENDU")->setAsFloat(F(DataSet, "RENDU")->AsFloat());
        F(RG_C, "OPDATE")->setAsDateTime(OPDate);
        RG_C->Post();
    };
    const auto writeAllocation = [&](int Payment) {
        Details_C->Close();
        QDetails_C->ParamByName(QStringLiteral("CODE"))->setAsInteger(Payment);
        Details_C->Open();
        if (Details_C->Locate(QStringLiteral("NUMERO;DOCUMENT"), QVariantList{VAC, 3})) {
            Details_C->Edit();
        } else {
            Details_C->Append();
            F(Details_C, "CODE")->setAsInteger(Payment);
            F(Details_C, "NUMERO")->setAsInteger(VAC);
            F(Details_C, "DOCUMENT")->setAsInteger(3);
            F(Details_C, "ECHEANCE")->setAsInteger(0);
        }
        F(Details_C, "MONTANT")->setAsFloat(after);
        Details_C->Post();
    };
    // The folder keeps a payment's allocations within its amount at every write: a payment made
    // smaller lets go of its allocation first, a larger one grows before its allocation does.
    int payment = 0;
    if (found && std::abs(after) < std::abs(before)) {
        payment = code.toInt();
        RG_C->Cancel();
        writeAllocation(payment);
        // Read again: the allocation's change has moved the payment's allocated amount.
        RG_C->Close();
        RG_C->Open();
        RG_C->Edit();
        writePayment();
    } else {
        writePayment();
        payment = F(RG_C, "CODE")->AsInteger();
        writeAllocation(payment);
    }
    holdTicket(payment, before, after);
    CommitAction(action);
    F(DataSet, "CODE")->setAsInteger(payment);
    FoldKeptBalances();
}

void TregCaisseF::holdTicket(int Payment, double Before, double After)
{
    // Held after the writing: a transaction that wrote cannot be begun again unseen, so that
    // what is read below stays true until the commit. Two tills cashing the ticket at once
    // come here one after the other; the second finds the first one's payment.
    QVariant total;
    try {
        total =
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT TTC FROM BL WHERE CODE=? WITH LOCK"), {VAC});
    } catch (const EDatabaseError &e) {
        throw Exception(PostRefusedText(e.Message));
    }
    if (total.isNull())
        throw Exception(
            QStringLiteral("Ce ticket n'existe plus : il a été supprimé depuis un autre poste.\rLe "
                           "règlement n'a pas été enregistré."));
    QStringList shown{QString::number(Payment)};
    TField *code = F(RG, "CODE");
    for (int r = 0; r < RG->RecordCount(); ++r)
        if (const QVariant c = RG->valueAt(r, code); !c.isNull())
            shown << QString::number(c.toInt());
    TicketPaymentsHeld held;
    held.Total = total.toDouble();
    held.Before = Before;
    held.After = After;
    held.Shown = Montant;
    try {
        held.OthersStored =
            SelectValue(TDM::SQLConName,
                        QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM DETAILS_C WHERE DOCUMENT=3 AND "
                                       "NUMERO=? AND CODE<>?"),
                        {VAC, Payment})
                .toDouble();
        held.Unshown =
            SelectValue(TDM::SQLConName,
                        QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=? "
                                       "AND CODE NOT IN (%1)")
                            .arg(shown.join(QLatin1Char(','))),
                        {VAC})
                .toInt() > 0;
    } catch (const EDatabaseError &e) {
        throw Exception(PostRefusedText(e.Message));
    }
    if (const QString refusal = TillPaymentRefusal(held); !refusal.isEmpty()) {
        m_cashedElsewhere = held.Unshown;
        if (!held.Unshown && TicketTotalChanged(held))
            m_totalNow = held.Total;
        throw Exception(refusal);
    }
}

void TregCaisseF::postRow()
{
    try {
        RG->Post();
    } catch (const Exception &) {
        if (m_totalNow) {
            Montant = *m_totalNow;
            m_totalNow.reset();
            showAgainKeepingTyped();
            if (OnTicketChanged)
                OnTicketChanged();
        } else if (m_cashedElsewhere) {
            m_cashedElsewhere = false;
            showAgainKeepingTyped();
        }
        throw;
    }
}

void TregCaisseF::showAgainKeepingTyped()
{
    // The row as the cashier typed it, put back over the ticket's payments as they now stand.
    const QVariant code = F(RG, "CODE")->Value();
    const QVariantList typed{F(RG, "CAISSE")->Value(), F(RG, "OBSERVATION")->Value(), F(RG, "RECU")->Value(),
                             F(RG, "RENDU")->Value()};
    RG->Cancel();
    reopenRG();
    if (!code.isNull() && RG->Locate(QStringLiteral("CODE"), code))
        RG->Edit();
    else
        RG->Append();
    const char *const columns[] = {"CAISSE", "OBSERVATION", "RECU", "RENDU"};
    for (int i = 0; i < 4; ++i)
        F(RG, columns[i])->setValue(typed.at(i));
    CalcReste();
    placeEditors();
}

void TregCaisseF::RGAfterPost(TDataSet *DataSet)
{
    if (DataSet->Tag() == -1)
        return;
    if (std::abs(F(DataSet, "RECU")->AsFloat() - F(DataSet, "RENDU")->AsFloat()) < 0.000001) {
        DataSet->Delete();
        return;
    }
    if (m_reload) {
        m_reload = false;
        const QVariant code = F(DataSet, "CODE")->Value();
        reopenRG();
        RG->Locate(QStringLiteral("CODE"), code);
    }
    CalcReste();
}

void TregCaisseF::RGBeforeDelete(TDataSet *DataSet)
{
    const QVariant code = F(DataSet, "CODE")->Value();
    if (code.isNull())
        return;
    RG_C->Close();
    QRG_C->ParamByName(QStringLiteral("CODE"))->setValue(code);
    RG_C->Open();
    if (RG_C->Locate(QStringLiteral("CODE"), code))
        RG_C->Delete();
}

void TregCaisseF::RGAfterDelete(TDataSet *)
{
    // The payment's deletion moved its balances as its storing did.
    FoldKeptBalances();
    CalcReste();
}

void TregCaisseF::RGCalcFields(TDataSet *D)
{
    F(D, "eCaisse")->setAsString(DM ? DM->CashDeskName(F(D, "CAISSE")->AsInteger()) : QString());
}

void TregCaisseF::RG_CBeforePost(TDataSet *D)
{
    if (!F(D, "CODE")->IsNull())
        return;
    const int year = OpenFiscalYear();
    // The last number as the other tills committed it, not as the payment's transaction saw the
    // folder when it began: several tills cashing at once would otherwise all take the same one.
    const QVector<QVariant> last = CommittedReads::FirstRowCommittedByOthers(
        TDM::SQLConName, QStringLiteral("SELECT MAX(NUMERO)\rFROM REGLEMENT_C\rWHERE PREFIXE=?"), {year}, 1);
    const QVariant max = last.isEmpty() ? QVariant() : last.first();
    F(D, "NUMERO")->setAsInteger(max.isNull() ? 1 : max.toInt() + 1);
    F(D, "PREFIXE")->setAsInteger(year);
    F(D, "CODE")->setAsInteger(RandomKey());
    F(D, "COMMERCIAL")->setAsInteger(UserCode);
}

// ---- Editors over the grid ----------------------------------------------------------------------

void TregCaisseF::placeEditors()
{
    const bool rowShown = RG->Active() && (!RG->IsEmpty() || RG->State() == dsInsert);
    const int col = SelectedColumn();
    // Where the grid paints the current row: a payment row being added is drawn below the
    // stored ones, not over the row the cursor stood on before it.
    const int top = CurrentRowTop(GRG);
    const int left = GRG->ColumnLeft(col);
    const int right = col + 1 < 4 ? GRG->ColumnLeft(col + 1) : left + 110;
    const QRect cell(left, top, std::max(40, right - left), std::max(20, GRG->CurrentRowHeight()));
    Minus->setVisible(rowShown);
    Minus->move(GRG->ColumnLeft(1) - 22, top);
    if (!rowShown) {
        cbCaisse->hide();
        eCell->hide();
        return;
    }
    if (col == 0) {
        eCell->hide();
        cbCaisse->setGeometry(cell.adjusted(0, 0, -22, 0));
        const int i = cbCaisse->findData(F(RG, "CAISSE")->Value());
        cbCaisse->setCurrentIndex(i);
        cbCaisse->show();
        if (isVisible())
            cbCaisse->setFocus();
        return;
    }
    cbCaisse->hide();
    m_cellColumn = col;
    eCell->setGeometry(cell);
    TField *f = F(RG, ColumnFields[col]);
    // Amounts as the grid and "Reste à verser" show them (French decimal comma), without the
    // thousands separator so that the text reads back as typed.
    QLocale french(QLocale::French);
    french.setNumberOptions(QLocale::OmitGroupSeparator);
    eCell->setText(col == 1 ? f->AsString()
                            : (f->IsNull() ? QString() : french.toString(f->AsFloat(), 'f', 2)));
    eCell->setModified(false);
    eCell->selectAll();
    eCell->show();
    if (isVisible())
        eCell->setFocus();
}

void TregCaisseF::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    placeEditors();
}

bool TregCaisseF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *k = static_cast<QKeyEvent *>(Event);
    if (Watched == cbCaisse &&
        (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Right)) {
        // The grid takes the focus and hands it to the editor of the reference's cell, so that
        // the reference is typed at once.
        GRG->setFocus();
        SelectColumn(1);
        return true;
    }
    if (Watched == eCell) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            GRGKeyPress();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            eCell->setModified(false);
            if (RG->State() != dsBrowse)
                RG->Cancel();
            CalcReste();
            placeEditors();
            return true;
        }
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            writeCell();
            if (RG->State() != dsBrowse)
                postRow();
            k->key() == Qt::Key_Up ? RG->Prior() : RG->Next();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
