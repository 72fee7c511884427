// Filling the ticket: barcodes, the keys of the order entry, the product and customer lists,
// the ticket discount, the price of the current line and the on-screen pad.

#include "components/ProGrid.h"
#include "core/session/OptionNames.h"
#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/ServerLoss.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "documents/editor/LineQuestions.h"
#include "documents/lineentry/KeysHeld.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillGrid.h"
#include "sales/till/TillRules.h"
#include "sales/till/VAC.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QLineEdit>
#include <QStackedWidget>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

// A table begun on while it was free, which another till opened meanwhile.
const QString TableTakenText = QStringLiteral("Un autre poste vient d'ouvrir un ticket sur cette table.");
} // namespace

void TVAC::EnterBarcode(quint64 KeyTime)
{
    // A cashier types on (the next barcode, its Enter) while this code is looked up and rung:
    // those keys go to the order entry once it is dealt with, not into the work on this one nor
    // to a question about it.
    TTypedAhead typedOn(KeyTime);
    m_typedOn = &typedOn;
    const auto forget = qScopeGuard([this] { m_typedOn = nullptr; });
    eCB->setText(eCB->text().trimmed());
    const QString text = eCB->text();
    if (text.isEmpty())
        return;
    const int reason = Data->CanBL();
    if (reason != 0)
        throw Exception(LockedTicketText(reason, true));
    if (text.compare(QLatin1String("/C"), Qt::CaseInsensitive) == 0) {
        eCB->clear();
        ShowCustomerOrders();
        return;
    }
    TTillRing entry;
    entry.Barcode = text;
    entry.FromBarcode = true;
    entry.LockChecked = true;
    try {
        ring(entry);
    } catch (const std::exception &e) {
        // A code that met a lost server is not left for the next one to run on into.
        if (IsServerLoss(e))
            eCB->clear();
        throw;
    }
}

bool TVAC::unknownBarcode(TTillRing &Entry)
{
    // The keys typed on meanwhile wait for the question to be answered.
    if (m_typedOn)
        m_typedOn->Gather();
    if (!(IsAdmin() || RightBit(Rights::Products))) {
        e1->clear();
        ShowMsg(
            QStringLiteral("Le code à barres que vous avez introduit n'existe pas.\rVous n'êtes pas autorisé "
                           "à le créer.\rVeuillez le déclarer à votre administrateur."));
        return false;
    }
    // Enter answers Non: a scanner's next code, typed on while the question stands, creates
    // no product.
    if (MsgDlg(
            QStringLiteral("Le code à barres que vous avez introduit n'existe pas.\rDésirez-vous le créer ?"),
            mtConfirmation, mbYes | mbNo | mbDefault(mbNo)) == 6)
        NewProduct(Entry.Barcode);
    Entry.Produit = Data->ProductOfCode(Entry.Barcode);
    if (Entry.Produit == 0) {
        e1->clear();
        eCB->clear();
        return false;
    }
    return true;
}

void TVAC::InsertProduct(int Produit)
{
    TTillRing entry;
    entry.Produit = Produit;
    ring(entry);
}

void TVAC::ring(TTillRing &entry)
{
    // Whichever way the ring ends (refused, cancelled, failed), the band shows what it left.
    const auto done = [this] {
        if (--m_ringing == 0 && m_bandStale)
            refreshLine();
    };
    ++m_ringing;
    try {
        ringOnce(entry);
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TVAC::ringOnce(TTillRing &entry)
{
    // The barcode typed goes once its product is known.
    const auto productKnown = [this, &entry] {
        if (!entry.Barcode.isEmpty() && entry.Produit != 0)
            eCB->clear();
    };
    // A table chosen while it was free, which another till may have opened since.
    int freeTable = Data->NewTicketTable();
    for (;;) {
        TLineOutcome o;
        try {
            o = Data->Ring(entry);
            // The frame's refusals reach the cashier as the database's do.
            if (o.What == TLineOutcome::Refused && !o.Text.isEmpty())
                throw Exception(o.Text);
        } catch (const Exception &) {
            productKnown();
            // Another till stored its ticket on the table while this one was beginning its own
            // there: that ticket is the table's. The cashier goes on it as a touch of the table
            // would take him there now, its edit lock included, and is told why the ticket
            // shown changed; his lines go on that one ticket, this one first.
            const int taken = freeTable != 0 && !entry.Started ? Data->TableTicket(freeTable) : 0;
            if (taken == 0 || taken == Data->TicketCode())
                throw;
            OpenBL(taken, freeTable);
            freeTable = 0;
            if (const int reason = Data->CanBL(); reason != 0)
                throw Exception(TableTakenText + QLatin1Char('\r') +
                                LockedTicketText(reason, entry.FromBarcode));
            // Keys typed on meanwhile wait for the notice to be read, as for a question.
            if (m_typedOn)
                m_typedOn->Gather();
            MsgDlg(TableTakenText + QStringLiteral("\rVotre saisie est ajoutée à son ticket."), mtWarning,
                   mbOK);
            continue;
        }
        productKnown();
        if (entry.UnknownBarcode) {
            if (!unknownBarcode(entry))
                return;
            productKnown();
            continue;
        }
        if (o.What == TLineOutcome::Ask) {
            if (!AskLineQuestion(o, entry.Answers, this))
                return refreshAfterRing(false);
            continue;
        }
        return refreshAfterRing(o.What == TLineOutcome::Written && o.Focus == TLineField::Price);
    }
}

void TVAC::refreshAfterRing(bool FocusPrice)
{
    if (TheCode != Data->TicketCode())
        ScrollBL(true);
    MainPanel->setCurrentWidget(PageTVAC);
    Details->setCurrentWidget(P_VC);
    refreshLine();
    UpdateBalanceLabel();
    if (FocusPrice)
        FocusAndSelect(e1);
    else
        focusEntry();
}

bool TVAC::eCBKeyPress(QChar Key)
{
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) {
        eCB->insert(QLocale().decimalPoint());
        return true;
    }
    const ushort k = Key.unicode();
    const bool discount = k == '$' || k == 0x00A3 || k == 0x20AC || k == '%';
    const bool quantity = k == '*' || k == '+' || k == '-';
    if (!discount && !quantity)
        return false;
    if (quantity && MainPanel->currentWidget() != PageTVAC)
        return true;
    TDataSet *lines = Data->Lines;
    const bool hasLine = lines->Active() && !lines->IsEmpty();
    if (k == '*' && Details->currentWidget() == TabBCC) {
        const QString text = eCB->text();
        if (text.isEmpty())
            return true;
        TTillOrderRing entry;
        entry.Qte = EntryNumber(text.toUpper(), nullptr);
        eCB->clear();
        ringOrderLine(entry);
        return true;
    }
    TillLine line;
    if (hasLine) {
        line.RealProduct = Data->IsRealProduct(F(lines, "PRODUIT")->AsInteger());
        line.Qte = F(lines, "QTE")->AsFloat();
    }
    const int reason = Data->CanBL();
    const EntryKeyOutcome o = InterpretEntryKey(Key, eCB->text(), line, reason,
                                                IsAdmin() || RightBit(Rights::TillDiscountsAndPrices));
    if (o.ClearText)
        eCB->clear();
    switch (o.What) {
    case EntryKeyOutcome::NotConsumed:
        return false;
    case EntryKeyOutcome::Nothing:
        return true;
    case EntryKeyOutcome::Refused:
        throw Exception(o.Refusal);
    case EntryKeyOutcome::SetQuantity:
        Data->ChangeLine([&] { F(lines, "QTE")->setAsFloat(o.Qte); });
        UpdateBalanceLabel();
        return true;
    case EntryKeyOutcome::SetDiscount:
        Data->ChangeLine([&] {
            F(lines, "REMISE")->setAsFloat(o.Remise);
            F(lines, "TREMISE")->setAsInteger(o.TRemise);
        });
        UpdateBalanceLabel();
        return true;
    case EntryKeyOutcome::DeleteLine:
        deleteCurrentLine();
        return true;
    }
    return true;
}

void TVAC::ringOrderLine(TTillOrderRing &Entry)
{
    for (;;) {
        const TLineOutcome o = Data->RingOrderLine(Entry);
        if (o.What == TLineOutcome::Ask) {
            if (!AskLineQuestion(o, Entry.Answers, this))
                return;
            continue;
        }
        if (o.What == TLineOutcome::Refused && !o.Text.isEmpty())
            throw Exception(o.Text);
        break;
    }
    UpdateBalanceLabel();
}

void TVAC::deleteCurrentLine()
{
    if (!Data->HasLineToDelete())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    Data->DeleteLine();
    UpdateBalanceLabel();
}

void TVAC::NewProduct(const QString &Barcode)
{
    Service<IQuickProduct>::Get()->CreateProduct(Barcode.trimmed(), this);
}

void TVAC::FindPX()
{
    MainPanel->setCurrentWidget(TPX);
    static const char *const columns[] = {"REF", "REF_O", "D"};
    const int c = std::clamp(PXPosition->currentIndex(), 0, 2);
    TDataSet *prix = Data->Prix;
    if (!prix->Active())
        Data->SearchPrix(QString::fromLatin1(columns[c]), QString());
    else if (cbAutoRefresh->isChecked())
        TDM::RefreshDataSet(prix);
    selectPrixColumn(c);
}

void TVAC::selectPrixColumn(int Column)
{
    static const char *const fields[] = {"REF", "REF_O", "D"};
    QLineEdit *edits[] = {eREF, eREF_O, eD};
    const int c = std::clamp(Column, 0, 2);
    GPX->setSelectedIndex(GPX->ColumnIndex(QString::fromLatin1(fields[c])));
    FocusAndSelect(edits[c]);
}

void TVAC::ListerClients()
{
    if (MainPanel->currentWidget() == TPX || !Data->VC->Active() || Data->VC->IsEmpty())
        return;
    if (!DM || !DM->CX)
        return;
    TDM::RefreshDataSet(DM->CX);
    if (!GClients->DataSource()) {
        auto *ds = new TDataSource(this);
        ds->setDataSet(DM->CX);
        GClients->setDataSource(ds);
        AddTillColumns(
            GClients,
            {{"PRINCIPAL", "Code", 100}, {"RSOUNOM", "Dénomination", 300}, {"SOLDE", "Solde", 110}});
    }
    MainPanel->setCurrentWidget(TClients);
    selectClientColumn(CXPosition->currentIndex());
}

void TVAC::selectClientColumn(int Column)
{
    const int c = std::clamp(Column, 0, 1);
    GClients->setSelectedIndex(c);
    FocusAndSelect(c == 0 ? ePrincipal : eDenomination);
}

void TVAC::AffecterTiers()
{
    struct Back {
        TVAC *w;
        ~Back() { w->ShowTicketPage(); }
    } back{this};
    if (!DM || !DM->CX || !DM->CX->Active() || DM->CX->IsEmpty())
        return;
    if (Data->AssignCustomer(F(DM->CX, "CODE")->AsInteger()))
        UpdateBalanceLabel();
}

void TVAC::AffecterRemise()
{
    const std::optional<double> current = Data->TicketDiscount();
    if (!current)
        return;
    double value = *current;
    // The ticket's discount is an amount excluding tax, taken from its total excluding tax.
    if (AskNumber(QStringLiteral("Valeur de la remise (HT)"), value, true,
                  QStringLiteral("Remise sur le ticket")))
        Data->SpreadTicketDiscount(value);
}

void TVAC::MinusClick()
{
    TDataSet *lines = Data->Lines;
    if (lines->Active() && !lines->IsEmpty() && Data->IsRealProduct(F(lines, "PRODUIT")->AsInteger()))
        deleteCurrentLine();
}

void TVAC::e1Enter()
{
    TDataSet *lines = Data->Lines;
    const bool hasLine = lines->Active() && !lines->IsEmpty();
    const double price = hasLine ? F(lines, "PUHT")->AsFloat() : 0;
    bool readOnly;
    if (IsAdmin())
        readOnly = !hasLine;
    else
        readOnly = !hasLine || !((price != 0 && RightBit(Rights::TillDiscountsAndPrices)) ||
                                 (price == 0 && RightBit(Rights::ZeroPriceAtTill)));
    e1->setReadOnly(readOnly);
    e1->selectAll();
}

void TVAC::e1Return()
{
    const int reason = Data->CanBL();
    if (reason != 0)
        throw Exception(LockedTicketText(reason, true));
    ApplyTypedValues();
    TDataSet *lines = Data->Lines;
    if (lines->Active() && (lines->State() == dsEdit || lines->State() == dsInsert))
        PostLine();
    refreshLine();
    focusEntry();
}

void TVAC::ApplyTypedValues()
{
    TDataSet *lines = Data->Lines;
    // Emptied by the till itself (no current line), the edit holds no price typed.
    if (e1->isReadOnly() || !lines->Active() || lines->IsEmpty() || !e1->isModified() ||
        e1->text().trimmed().isEmpty())
        return;
    Data->TypePrice(e1->text());
    e1->setModified(false);
    UpdateBalanceLabel();
    if (lines->State() == dsEdit || lines->State() == dsInsert)
        PostLine();
}

void TVAC::ShowCustomerOrders()
{
    if (Details->currentWidget() == TabBCC) {
        Details->setCurrentWidget(P_VC);
        return;
    }
    MainPanel->setCurrentWidget(PageTVAC);
    Details->setCurrentWidget(TabBCC);
    TSimpleDataSet *order = Data->DBCC;
    order->Close();
    order->InnerQuery()->ParamByName(QStringLiteral("CLIENT"))->setValue(F(Data->VC, "CLIENT")->Value());
    order->Open();
}

void TVAC::PadKey(int VirtualKey)
{
    // The pad types into the focused control as the numeric keypad would.
    QWidget *target = QApplication::focusWidget();
    if (!target || !isAncestorOf(target))
        target = eCB;
    if (VirtualKey == 107 && target == eCB)
        eCB->clear(); // the pad's "+" always adds one
    int key = 0;
    QString text;
    if (VirtualKey >= 96 && VirtualKey <= 105) {
        key = Qt::Key_0 + (VirtualKey - 96);
        text = QString::number(VirtualKey - 96);
    } else {
        switch (VirtualKey) {
        case 110:
            key = Qt::Key_Period;
            text = QStringLiteral(".");
            break;
        case 106:
            key = Qt::Key_Asterisk;
            text = QStringLiteral("*");
            break;
        case 107:
            key = Qt::Key_Plus;
            text = QStringLiteral("+");
            break;
        case 109:
            key = Qt::Key_Minus;
            text = QStringLiteral("-");
            break;
        case 13:
            key = Qt::Key_Return;
            text = QStringLiteral("\r");
            break;
        case 8:
            key = Qt::Key_Backspace;
            break;
        case 46:
            key = Qt::Key_Delete;
            break;
        default:
            return;
        }
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeypadModifier, text);
    QApplication::sendEvent(target, &release);
}
