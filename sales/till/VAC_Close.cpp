// Closing a ticket: payment, printing, freeing and transferring tables; kitchen slips; the
// pole display and the cash drawer; the ticket search.

#include "components/qoButton.h"
#include "core/session/OptionNames.h"
#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/serial/ComPort.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillLayout.h"
#include "sales/till/TillRules.h"
#include "sales/till/VAC.h"
#include "sales/till/VAC_Find.h"
#include "sales/till/regCaisse.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

// Whatever stops a print, the report module lets go of the ticket.
struct PrintBinding {
    // Being a destructor, it runs on a normal return and when an exception unwinds the stack, so
    // callers need no clean-up of their own. It has to be declared before the binding starts.
    ~PrintBinding()
    {
        if (frDM && frDM->EP)
            frDM->Unbind(frDM->EP);
        if (Service<IReportRunner>::Available())
            Service<IReportRunner>::Get()->SetLoadedDataSet(nullptr);
    }
};
} // namespace

// The page on view is what tells whether a payment is in progress. F10, F11, F12 and the buttons
// decide by it, so switching the page of Details also changes what the next key does.
bool TVAC::PaymentShown() const
{
    return Details->currentWidget() == DetailsReG;
}

// ---- Payment ------------------------------------------------------------------------------------

void TVAC::F10()
{
    Data->F10C = true;
    SwitchBL->setCurrentWidget(tComptoir);
    // The key works in two presses. The first stores the ticket and opens the payment page; the
    // second, with that page on view, posts the payment row, goes back to the ticket and opens the
    // drawer.
    if (!PaymentShown()) {
        if (!IsReady())
            return;
        // The ticket is posted before it is read back, so that the pending entry is part of what
        // is read and of the total taken below.
        Data->PostBL();
        // Paid as the folder holds it: other workstations may have rung on the ticket.
        showTicketAsStored();
        MainPanel->setCurrentWidget(PageTVAC);
        Details->setCurrentWidget(DetailsReG);
        TDataSet *vc = Data->VC;
        // Read after the ticket was read back, so the amount to pay counts lines rung on other
        // workstations. The fields are filled before ShowMe brings up the payment.
        Reglement->Montant = Data->TotalTTC();
        Reglement->VAC = Data->TicketCode();
        Reglement->OPDate = F(vc, "OPDATE")->AsDateTime();
        Reglement->Clt = F(vc, "CLIENT")->AsInteger();
        Reglement->ShowMe();
        return;
    }
    // If posting the payment row throws, the payment page stays on view and the drawer is not
    // opened.
    Reglement->PostCurrentRow();
    backToTicket();
    OpenDrawer();
}

// The ticket's page shown again before the drawer or the printer: the keys are back on the entry
// at once, and what the cashier types meanwhile (the next customer's codes) waits for it rather
// than running in the page's buttons the payment page left them to.
void TVAC::backToTicket()
{
    Details->setCurrentWidget(P_VC);
    focusEntry();
    // The page is repainted now, before the printer or the drawer holds up the thread. Key presses
    // are left in the queue for a later pass of the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The first click goes through F10, provided a ticket is open and not empty. The second posts the
// payment and opens the drawer but, unlike the second press of F10, stays on the payment page.
void TVAC::EncaisserClick()
{
    if (!PaymentShown()) {
        if (!Data->VC->Active() || Data->VC->IsEmpty())
            return;
        F10();
        return;
    }
    Reglement->PostCurrentRow();
    OpenDrawer();
}

// ---- Printing and freeing ---------------------------------------------------------------------

void TVAC::bindForPrint()
{
    // A PrintBinding must already exist in the caller: what is bound here is released by its
    // destructor, even if a later step of the binding throws.
    BindReportDocuments(Data->VC, QStringLiteral("BL"));
    if (frDM && frDM->EP)
        frDM->Bind(frDM->EP, Data->Lines, QStringLiteral("DetailsBL"));
    auto runner = Service<IReportRunner>::Get();
    runner->SetReportFolder(TicketsFolder());
    runner->SetLoadedDataSet(Data->VC);
}

void TVAC::showTicketAsStored()
{
    Data->ReadTicketAsStored();
    refreshLine();
}

void TVAC::PrintTicket()
{
    // Every line the folder holds goes on the paper, those of other workstations too.
    showTicketAsStored();
    auto runner = Service<IReportRunner>::Get();
    PrintBinding guard;
    bindForPrint();
    // Without the ticket printer the ticket opens in the preview, to be printed elsewhere or
    // saved as PDF.
    runner->PrintOrPreview(Files->currentText());
}

void TVAC::F11()
{
    Data->F10C = true;
    SwitchBL->setCurrentWidget(tComptoir);
    Data->PostBL();
    // Remembered here because backToTicket leaves the payment page, after which PaymentShown()
    // would answer false.
    bool paid = false;
    if (PaymentShown() && SwitchBL->currentWidget() == tComptoir) {
        Reglement->PostCurrentRow();
        paid = true;
    }
    backToTicket();
    PrintTicket();
    focusEntry();
    m_reloadLines = true;
    // The drawer comes after the printing, and just for a payment posted above: a print that
    // throws leaves it closed.
    if (paid)
        OpenDrawer();
}

void TVAC::F12()
{
    // A ticket still in insert state has not been posted yet, so the key does nothing on it.
    if (!Data->VC->Active() || Data->VC->State() == dsInsert)
        return;
    Data->F10C = true;
    SwitchBL->setCurrentWidget(tComptoir);
    if (PaymentShown())
        Reglement->PostCurrentRow();
    // The table is freed before the printing, so a print that fails does not undo it. The drawer
    // opens at the end, whether or not the payment page was on view.
    Data->LibererTable();
    backToTicket();
    PrintTicket();
    focusEntry();
    OpenDrawer();
}

void TVAC::ImprimerClick()
{
    Data->F10C = true;
    SwitchBL->setCurrentWidget(tComptoir);
    if (PaymentShown())
        Reglement->PostCurrentRow();
    backToTicket();
    // Tested after the payment row is posted and the ticket page is back, so those steps happen
    // even without a ticket to print.
    if (!Data->VC->Active() || Data->VC->IsEmpty())
        return;
    Data->PostBL();
    // Here the drawer opens before the printing, the reverse of F11 and F12, so it does not wait
    // for the paper.
    OpenDrawer();
    PrintTicket();
    focusEntry();
}

void TVAC::LibererClick()
{
    TDataSet *vc = Data->VC;
    if (!vc->Active() || vc->IsEmpty())
        return;
    // Read before LibererTable, because the same table is selected again afterwards. The value -1
    // skips the lookup among the tables.
    const int table = F(vc, "TTABLE")->AsInteger();
    if (table == -1) {
        Data->LibererTable();
        SelectTable(-1);
        return;
    }
    TDataSet *tables = Data->Tables;
    tables->Refresh();
    // Looked up in freshly read tables: if the table's code is no longer there, nothing is freed.
    if (!tables->Locate(QStringLiteral("CODE"), table))
        return;
    Data->LibererTable();
    SelectTable(table);
}

void TVAC::TransfererClick()
{
    if (!Data->VC->Active() || Data->VC->IsEmpty())
        return;
    // The flag outlives this call and marks the table list as opened for a transfer. RevenirClick
    // clears it when the cashier goes back to the ticket.
    IsTransfering = true;
    ShowAllTables();
}

void TVAC::RevenirClick()
{
    IsTransfering = false;
    PageDesBL->setCurrentWidget(PageBL);
    focusEntry();
}

void TVAC::ShowAllTables()
{
    // Refreshed before the colouring, so that the colours follow the tables as they are now.
    Data->Tables->Refresh();
    Layout->ColourTables();
    PageDesBL->setCurrentWidget(TTables);
}

void TVAC::ConfigureTicket()
{
    // The two choices are kept as text rather than as positions, because the lists are filled
    // again after the report window closes.
    const QString ticket = Files->currentText(), kitchen = eCuisine->currentText();
    if (Data->PostBL())
        Data->VC->RefreshRecord();
    {
        // The inner block ends the binding before ListReports runs.
        PrintBinding guard;
        bindForPrint();
        Service<IReportRunner>::Get()->ShowModal();
    }
    ListReports();
    Files->setCurrentText(ticket);
    eCuisine->setCurrentText(kitchen);
}

// ---- Kitchen slips ----------------------------------------------------------------------------

void TVAC::ImprimerCuisine()
{
    // One Commande record serves all the slips, rewritten and posted before each print. With slips
    // for kitchens 1 and 2 and a LastLine of 40, it is posted with KITCHEN 1, printed, posted with
    // KITCHEN 2, printed, and then MarkSentToKitchen(40) is called once.
    const TKitchenSlips k = Data->KitchenSlips();
    if (k.Slips.isEmpty())
        return;
    auto runner = Service<IReportRunner>::Get();
    for (const TKitchenSlip &slip : k.Slips) {
        // Post brings the record back to browse, so each further slip has to enter edit again. A
        // record already being edited or inserted is used as it stands.
        if (Commande->State() == dsBrowse)
            Commande->Edit();
        F(Commande, "LASTLINE")->setAsInteger(k.LastLine);
        F(Commande, "Table")->setValue(k.Table);
        F(Commande, "PARENT")->setAsInteger(k.Ticket);
        F(Commande, "KITCHEN")->setAsInteger(slip.Kitchen);
        if (cbCumul->isChecked())
            F(Commande, "CUMUL")->setAsInteger(1);
        else
            F(Commande, "CUMUL")->Clear();
        Commande->Post();
        // Declared inside the loop, so the report module lets go of Commande before the next slip
        // edits it.
        PrintBinding guard;
        BindReportDocuments(Data->VC, QStringLiteral("BL"));
        runner->SetLoadedDataSet(Commande);
        runner->SetReportFolder(KitchenFolder());
        runner->PrintByName(eCuisine->currentText(), slip.Printer, cbMemoryPrint->isChecked() ? 2 : 1);
    }
    // A slip that failed has stopped the round above: no line is marked.
    Data->MarkSentToKitchen(k.LastLine);
}

void TVAC::SelectKitchen()
{
    const QVariant kitchen = eKitchenList->currentData();
    // A null choice is written too, which empties the field; there is then no printer to look up.
    F(Data->Codes, "Imprimante")->setValue(kitchen);
    if (kitchen.isNull())
        return;
    const QString printer = Data->LoadPrinter(kitchen.toInt());
    // Changing the index below would otherwise call SelectPrinter as if the user had chosen. For a
    // stored printer missing from this list, shown as index 0, that would overwrite its name with
    // an empty one.
    ChangingKitchenPrinter = true;
    int index = 0;
    if (!printer.isEmpty() && printer != DefaultPrinterName) {
        const int i = PrintersList->findText(printer);
        if (i >= 0)
            index = i;
    }
    PrintersList->setCurrentIndex(index);
    ChangingKitchenPrinter = false;
}

void TVAC::SelectPrinter()
{
    if (ChangingKitchenPrinter)
        return;
    const QVariant kitchen = eKitchenList->currentData();
    if (kitchen.isNull())
        return;
    QString printer = PrintersList->currentText();
    // The first entry, no selection (-1) and the default printer's name are all stored as an empty
    // name, which SelectKitchen shows again as index 0.
    if (PrintersList->currentIndex() <= 0 || printer == DefaultPrinterName)
        printer.clear();
    Data->PostPrinter(kitchen.toInt(), printer);
}

void TVAC::ConfigureKitchen()
{
    const QString ticket = Files->currentText(), kitchen = eCuisine->currentText();
    if (Data->PostBL())
        Data->VC->RefreshRecord();
    TDataSet *vc = Data->VC;
    if (Commande->State() == dsBrowse)
        Commande->Edit();
    // The current line stands for the last one here, whereas the printed slips take theirs from
    // KitchenSlips. With the lines closed the field becomes null.
    F(Commande, "LASTLINE")->setValue(Data->Lines->Active() ? F(Data->Lines, "NAUTO")->Value() : QVariant());
    F(Commande, "Table")->setValue(F(vc, "TTABLE")->Value());
    F(Commande, "PARENT")->setValue(F(vc, "CODE")->Value());
    if (cbCumul->isChecked())
        F(Commande, "CUMUL")->setAsInteger(1);
    else
        F(Commande, "CUMUL")->Clear();
    Commande->Post();
    {
        PrintBinding guard;
        BindReportDocuments(vc, QStringLiteral("BL"));
        auto runner = Service<IReportRunner>::Get();
        runner->SetReportFolder(KitchenFolder());
        runner->SetLoadedDataSet(Commande);
        runner->ShowModal();
    }
    ListReports();
    Files->setCurrentText(ticket);
    eCuisine->setCurrentText(kitchen);
}

// ---- Pole display and drawer ------------------------------------------------------------------

void TVAC::SetDisplay(const QString &L1, const QString &L2)
{
    Data->Line1 = PadRight20(L1);
    Data->Line2 = PadRight20(L2);
    // Both lines share one position, so a new text starts them together from the beginning.
    Data->TextPosition = 0;
}

void TVAC::Timer1Timer()
{
    if (!Afficheur->Connected())
        return;
    ++Data->TextPosition;
    bool start1 = false, start2 = false;
    const QString l1 = ScrollDisplayLine(Data->Line1, Data->TextPosition, &start1);
    const QString l2 = ScrollDisplayLine(Data->Line2, Data->TextPosition, &start2);
    SendToPort(Afficheur, l1 + QStringLiteral("\r\n"));
    SendToPort(Afficheur, l2 + QStringLiteral("\r\n"));
    // The position goes back to 0 when both lines report their start on the same tick. If just one
    // does, it keeps counting, so the other is not cut short.
    if (start1 && start2)
        Data->TextPosition = 0;
}

// Text for a closed port is dropped without an error, so OpenDrawer can be called after a payment
// even where no drawer is connected.
void TVAC::SendToPort(TComPort *Port, const QString &Text)
{
    if (Port->Connected())
        Port->WriteStr(Text);
}

void TVAC::OpenDrawer()
{
    if (cxTirroir->isChecked())
        SendToPort(TiroirCaisse, eCMD->text());
}

void TVAC::cxAfficheurClick()
{
    // The settings button follows the box, not the port: after a failed opening it stays enabled,
    // so the settings can be corrected.
    C_Afficheur->setEnabled(cxAfficheur->isChecked());
    if (!cxAfficheur->isChecked()) {
        Afficheur->Close();
        return;
    }
    if (!Afficheur->Open())
        ShowMsg(QStringLiteral(
            "Impossible d'activer l'afficheur.\rVeuillez introduire les paramètres de l'afficheur"));
}

void TVAC::cxTirroirClick()
{
    C_TirroirCaisse->setEnabled(cxTirroir->isChecked());
    if (!cxTirroir->isChecked()) {
        TiroirCaisse->Close();
        return;
    }
    if (!TiroirCaisse->Open())
        ShowMsg(QStringLiteral("Impossible d'activer l'ouverture automatique du tirroir caisse.\rVeuillez "
                               "introduire les paramètres du tirroir caisse."));
}

void TVAC::C_AfficheurClick()
{
    // The port is closed while its settings are edited. They are stored if the dialog is accepted,
    // and the port is reopened even after a cancel, as long as the box is ticked.
    Afficheur->Close();
    if (Afficheur->SetupDialog(this))
        Afficheur->StoreSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
    if (cxAfficheur->isChecked() && !Afficheur->Open())
        throw Exception(PortDisabledText(Afficheur, true));
}

void TVAC::C_TirroirCaisseClick()
{
    // Same order as for the display, with the drawer's own port and settings key.
    TiroirCaisse->Close();
    if (TiroirCaisse->SetupDialog(this))
        TiroirCaisse->StoreSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Tirroir"));
    if (cxTirroir->isChecked() && !TiroirCaisse->Open())
        throw Exception(PortDisabledText(TiroirCaisse, false));
}

// ---- Search -------------------------------------------------------------------------------------

void TVAC::FindTicket()
{
    // With the search already on view, the present one is kept along with its results.
    if (PageDesBL->currentWidget() == ListeDesBL)
        return;
    // Deleting the old search also takes it out of the page's layout. On the first search the
    // pointer must be null for this to do nothing.
    delete FindBL;
    FindBL = new TFindVAC(ListeDesBL);
    ListeDesBL->layout()->addWidget(FindBL);
    FindBL->OnSelect = [this] { runGuarded([this] { SelectBL(); }); };
    PageDesBL->setCurrentWidget(ListeDesBL);
    FindBL->ShowMe(0, QDate(), QDate());
}

void TVAC::SelectBL()
{
    if (!FindBL || !FindBL->VAC->Active() || FindBL->VAC->IsEmpty())
        return;
    TDataSet *found = FindBL->VAC;
    // When the option is on, a user who is not an administrator may open just the tickets whose
    // COMMERCIAL is his own code. This is checked before anything is loaded, so a refusal leaves
    // the current ticket in place.
    if (OptTypeGest[Gest::CreatorOnlyEdits] && !IsAdmin() &&
        F(found, "COMMERCIAL")->AsInteger() != UserCode) {
        PageDesBL->setCurrentWidget(PageBL);
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé à modifier ce bon"));
    }
    LoadByNumber(F(found, "NUMERO")->AsInteger());
    Data->F10C = true;
    PageDesBL->setCurrentWidget(PageBL);
    SwitchBL->setCurrentWidget(tComptoir);
}
