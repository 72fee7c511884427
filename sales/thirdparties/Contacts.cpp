/*
 * Lists the CONTACTS rows of one third party in a grid whose cells are typed in place, and asks
 * before deleting a row. The constructor wires the query and the editors without a TIERS value;
 * OpenContact supplies it and opens the data, so it has to run before there are rows to show or
 * add. It also leaves that value in CX, which the before-post handler uses to number a new
 * contact.
 */
#include "sales/thirdparties/Contacts.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/CardWindow.h"

#include <QToolButton>
#include <QVBoxLayout>

TContacts::TContacts(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Contacts"));
    Data = new TDataFrame(this);
    const TDataFrame::Triplet t = Data->AddDataSet(
        QStringLiteral("Contacts"), QStringLiteral("SELECT *\nFROM CONTACTS\nWHERE TIERS=:TIERS"),
        TDM::ppIncrementedKeys, false);
    Contacts = t.Data;
    dsContacts = t.Source;
    Contacts->BeforePost = [this](TDataSet *D) { ContactsBeforePost(D); };
    Grid = TCardWindow::addGrid(this, dsContacts,
                                {{"CONTACT", "Contact"},
                                 {"TEL", "Tél. Bureau"},
                                 {"FAX", "Fax"},
                                 {"MOBILE", "Tél. mobile"},
                                 {"EMAIL", "e-mail"}});
    Grid->setObjectName(QStringLiteral("ContactsGrid"));
    Lines = TCardWindow::rowEditor(Grid, dsContacts, {"CONTACT", "TEL", "FAX", "MOBILE", "EMAIL"});
    DeleteBtn = Lines->AddDeleteButton(
        QStringLiteral("DeleteBtn"), QStringLiteral("Supprime ce contact"), [this] { DeleteContact(); },
        [this] { return !Contacts->IsEmpty() && Contacts->State() != dsInsert; });
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Grid, 1);
}

void TContacts::DockTo(QWidget *DockSite)
{
    setParent(DockSite);
    if (QLayout *l = DockSite->layout())
        l->addWidget(this);
    show();
    TDM::ApplyFormLook(this);
}

void TContacts::OpenContact(int Tiers)
{
    // Settles a pending edit while CX still holds the previous third party, because
    // ContactsBeforePost numbers a new line under CX.
    if (Contacts->Active())
        Contacts->CheckBrowseMode();
    Data->WirePostingHandlers();
    CX = Tiers;
    qobject_cast<TSQLQuery *>(Contacts->DataSet())->ParamByName(QStringLiteral("TIERS"))->setValue(Tiers);
    // Replaced on each opening, since the lambda keeps its own copy of Tiers and an older one
    // would file new contacts under the previous third party.
    Contacts->OnNewRecord = [Tiers](TDataSet *D) {
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(Tiers);
    };
    Contacts->Close();
    Contacts->Open();
}

void TContacts::ContactsBeforePost(TDataSet *D)
{
    TField *nl = D->FieldByName(QStringLiteral("NL"));
    // A contact that already has a number keeps it, so editing never renumbers. A new one gets the
    // highest NL of this third party plus one: after 1, 2 and 5 comes 6, and the first contact
    // gets 1.
    if (nl->IsNull())
        nl->setAsInteger(
            SelectValue(TDM::SQLConName,
                        QStringLiteral("SELECT COALESCE(MAX(NL), 0) + 1\nFROM CONTACTS\nWHERE TIERS=?"), {CX})
                .toInt());
}

void TContacts::setViewOnly(bool On)
{
    Lines->setReadOnly(On);
    DeleteBtn->setEnabled(!On);
}

void TContacts::DeleteContact()
{
    if (Lines->ReadOnly() || !Contacts->Active() || Contacts->IsEmpty() || Contacts->State() == dsInsert)
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce contact ?"), mtConfirmation,
               mbYes | mbNo) == 6)
        Contacts->Delete();
}
