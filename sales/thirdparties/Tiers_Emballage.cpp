/*
 * Shows one third party's packaging rows in a read-only grid and takes changes through editors
 * laid over it. The constructor wires the dataset, grid and editors, DockTo places the widget and
 * sets the edit permission, and OpenEmballage loads the rows. A confirmed entry goes through
 * EditAddLine, which posts to EmbTiers and then moves the cursor, and the row change refills the
 * quantity box. New packaging is entered on a sentinel row, recognised by its EMBALLAGE value. TX
 * must be set before rows are calculated or stored, since both directions depend on its sign.
 */
#include "sales/thirdparties/Tiers_Emballage.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/qoDBLookupEdit.h"
#include "core/datamodule/DataFrame.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/CardWindow.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// The query text in the constructor spells out this same number, so the two must change together.
// As the largest 32-bit integer it sorts last under ORDER BY EMBALLAGE, which keeps the entry row
// at the bottom.
constexpr int EntryLine = 2147483647;
}

TEmbTiers::TEmbTiers(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmbTiers"));
    setWindowTitle(QStringLiteral("EmballagesTiers"));
    Data = new TDataFrame(this);
    const TDataFrame::Triplet t = Data->AddDataSet(
        QStringLiteral("EmbTiers"),
        QStringLiteral(
            "SELECT *\nFROM EMBTIERS\nWHERE (TIERS=:TIERS)OR(EMBALLAGE=2147483647)\nORDER BY EMBALLAGE"),
        TDM::ppPlainTables, false);
    EmbTiers = t.Data;
    dsEmbTiers = t.Source;
    EmbTiers->AddField(QStringLiteral("eEmballage"), ftString, 100, fkCalculated);
    EmbTiers->AddField(QStringLiteral("INITIAL"), ftFloat, 0, fkCalculated);
    EmbTiers->AddField(QStringLiteral("EnCours"), ftFloat, 0, fkCalculated);
    EmbTiers->OnCalcFields = [this](TDataSet *D) {
        const QVariant p = D->FieldByName(QStringLiteral("EMBALLAGE"))->Value();
        // The entry row leaves with its calculated fields unset, so it shows no name and no
        // quantities.
        if (p.toInt() == EntryLine)
            return;
        // With TX 1, a stored QTEINIT of -10 and MVT of -4 show as 10 initial and 6 current; with
        // another TX, 10 and 4 give the same figures.
        const double sign = TX == 1 ? -1 : 1;
        const double init = D->FieldByName(QStringLiteral("QTEINIT"))->AsFloat();
        D->FieldByName(QStringLiteral("eEmballage"))
            ->setValue(
                SelectValue(TDM::SQLConName, QStringLiteral("SELECT D FROM PRODUITS WHERE CODE=?"), {p}));
        D->FieldByName(QStringLiteral("INITIAL"))->setAsFloat(sign * init);
        D->FieldByName(QStringLiteral("EnCours"))
            ->setAsFloat(sign * (init - D->FieldByName(QStringLiteral("MVT"))->AsFloat()));
    };
    Grid = TCardWindow::addGrid(
        this, dsEmbTiers,
        {{"eEmballage", "Emballage"}, {"INITIAL", "Qté. Initiale"}, {"EnCours", "Qté. en cours"}});
    Grid->setReadOnly(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Grid);

    // The entry line: a packaging picked on the last row, the initial quantity on every row.
    Codes = TCardWindow::pickedList(this, QStringLiteral("EMBALLAGE"));
    Lines = new TGridRowEditor(Grid, dsEmbTiers);
    const auto onEntry = [this] { return OnEntryLine(); };
    Picker = TCardWindow::picker(QStringLiteral("ePicker"), Codes, DM ? DM->Emballages : nullptr,
                                 QStringLiteral("D"));
    Lines->AddEditor(Picker, QStringLiteral("eEmballage"), TLineEntry::Search, onEntry);
    QteEdit = new QLineEdit;
    QteEdit->setObjectName(QStringLiteral("QteEdit"));
    QteEdit->setAlignment(Qt::AlignRight);
    Lines->AddEditor(QteEdit, QStringLiteral("INITIAL"), TLineEntry::Confirming);
    Lines->AddDeleteButton(
        QStringLiteral("DeleteBtn"), QStringLiteral("Supprime cette ligne"), [this] { DeleteLine(); },
        [this] { return !OnEntryLine(); });
    Lines->OnConfirm = [this](bool Forward) {
        EditAddLine(Forward ? 1 : -1, Codes->DataSet()->FieldByName(QStringLiteral("EMBALLAGE"))->AsInteger(),
                    QteEdit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        return true;
    };
    Lines->OnClear = [this](QWidget *) {
        Codes->DataSet()->FieldByName(QStringLiteral("EMBALLAGE"))->Clear();
        QteEdit->clear();
    };
    Lines->OnRowChanged = [this] {
        const bool entry = OnEntryLine();
        // INITIAL already carries the display sign, so confirming the text unchanged stores the
        // same QTEINIT again.
        QteEdit->setText(entry ? QString() : EmbTiers->FieldByName(QStringLiteral("INITIAL"))->AsString());
        // The entry line starts empty: the packaging picked for the line just recorded would
        // otherwise take the next quantity typed there.
        if (entry) {
            Codes->DataSet()->Edit();
            Codes->DataSet()->FieldByName(QStringLiteral("EMBALLAGE"))->Clear();
        }
    };
}

bool TEmbTiers::OnEntryLine() const
{
    // A closed dataset answers false before its field is read.
    return EmbTiers->Active() && EmbTiers->FieldByName(QStringLiteral("EMBALLAGE"))->AsInteger() == EntryLine;
}

void TEmbTiers::DockTo(QWidget *DockSite, bool CE)
{
    CanEdit = CE;
    setParent(DockSite);
    if (QLayout *l = DockSite->layout())
        l->addWidget(this);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    show();
    TDM::ApplyFormLook(this);
}

void TEmbTiers::OpenEmballage(int _TX, int Tiers)
{
    TX = _TX;
    Data->WirePostingHandlers();
    // Replaced at each opening, so a row appended later by EditAddLine belongs to the third party
    // now displayed.
    EmbTiers->OnNewRecord = [Tiers](TDataSet *D) {
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(Tiers);
        D->FieldByName(QStringLiteral("QTEINIT"))->setAsFloat(0);
    };
    // Closed first so that the next Open runs the query with the new TIERS value.
    EmbTiers->Close();
    qobject_cast<TSQLQuery *>(EmbTiers->DataSet())->ParamByName(QStringLiteral("TIERS"))->setValue(Tiers);
    if (DM && DM->Emballages && !DM->Emballages->Active())
        DM->Emballages->Open();
    EmbTiers->Open();
    EmbTiers->Last(); // the entry line, ready for a packaging
}

void TEmbTiers::EditAddLine(int Pas, int Packaging, double Quantity)
{
    if (!CanEdit) {
        EmbTiers->MoveBy(Pas);
        return;
    }
    // Kept before Locate or Append moves the cursor, because the final move depends on where the
    // entry began.
    const bool entry = EmbTiers->FieldByName(QStringLiteral("EMBALLAGE"))->AsInteger() == EntryLine;
    bool added = false;
    if (entry) {
        if (Packaging == 0)
            return;
        // A packaging the third party already holds: its line takes the quantity.
        if (EmbTiers->Locate(QStringLiteral("EMBALLAGE"), Packaging)) {
            EmbTiers->Edit();
        } else {
            EmbTiers->Append();
            EmbTiers->FieldByName(QStringLiteral("EMBALLAGE"))->setAsInteger(Packaging);
            added = true;
        }
    } else {
        EmbTiers->Edit();
    }
    // Reverses the sign applied for display: with TX 1, a typed 10 is stored as -10. The quantity
    // replaces the former one and is not added to it.
    EmbTiers->FieldByName(QStringLiteral("QTEINIT"))->setAsFloat(TX == 1 ? -Quantity : Quantity);
    EmbTiers->Post();
    // After an entry the cursor returns to the entry row whatever Pas says, ready for another
    // packaging. Pas counts only when an existing row was edited directly.
    if (added || entry)
        EmbTiers->Locate(QStringLiteral("EMBALLAGE"), EntryLine);
    else
        EmbTiers->MoveBy(Pas);
}

void TEmbTiers::DeleteLine()
{
    // An empty list, the entry row and a row with movements are passed over silently, before any
    // question is asked.
    if (EmbTiers->IsEmpty() || EmbTiers->FieldByName(QStringLiteral("EMBALLAGE"))->AsInteger() == EntryLine ||
        EmbTiers->FieldByName(QStringLiteral("MVT"))->AsFloat() != 0)
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?"), mtConfirmation,
               mbYes | mbNo) == 6)
        EmbTiers->Delete();
}
