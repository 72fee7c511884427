/*
 * Lists the loading types and, under the current one, its tariffs by distance. Scrolling the list
 * reloads the tariff grid through NavigatorScroll, and CODE remembers the type loaded, which new
 * tariffs are then given. Enter in the grid is caught by the event filter and becomes save and go
 * on.
 */
#include "sales/fleet/TC.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"

#include <QKeyEvent>

TTCF::TTCF(QWidget *parent)
    : TFleetList(
          QStringLiteral("Types de chargement"), QStringLiteral("TC"),
          QStringLiteral("SELECT *\nFROM TC\nWHERE (CODE<>0)\nAND   (CODE<>2147483647)\nORDER BY LIBELLE"),
          parent)
{
    setObjectName(QStringLiteral("TCF"));
    addColumns({{"LIBELLE", "Types de chargement", 260}});
    LabelEdit = addEdit(QStringLiteral("LIBELLE"), QStringLiteral("Types de chargement :"), 150);
    setRequiredFields({{QStringLiteral("LIBELLE"), QStringLiteral("Types de chargement")}});

    const TDataFrame::Triplet t =
        Data->AddDataSet(QStringLiteral("PTC"), QStringLiteral("SELECT *\nFROM TARIFSTC\nWHERE TC=:TC"),
                         TDM::ppPlainTables, false);
    QPTC = t.Query;
    PTC = t.Data;
    dsPTC = t.Source;
    // Ties a new tariff to the type whose tariffs are loaded, so CODE must be up to date before a
    // row is added.
    PTC->OnNewRecord = [this](TDataSet *D) { D->FieldByName(QStringLiteral("TC"))->setAsInteger(CODE); };

    PTCLines =
        addTypedGrid(QStringLiteral("Liste des tarifs au KM"), QStringLiteral("GPTC"), dsPTC,
                     {{"DISTANCE", "Distance/KM", 100}, {"PUHT", "Prix HT/KM", 110}},
                     {{QStringLiteral("DISTANCE"), {}, {}}, {QStringLiteral("PUHT"), {}, {}}}, true, GPTC);
    // Enter on the price stores the tariff and goes on to the next one, a new one after the
    // last; a stored tariff is changed by its price.
    PTCLines->AppendAtEnd = true;
    PTCLines->Landing = [this]() -> QWidget * {
        return PTC->State() == dsInsert ? nullptr : PTCLines->Editor(QStringLiteral("PUHT"));
    };
    GPTC->installEventFilter(this);

    Navigator->OnScroll = [this](QObject *) { NavigatorScroll(); };
}

void TTCF::NavigatorScroll()
{
    const bool none = !X->Active() || X->IsEmpty();
    const bool inserting = X->Active() && X->State() == dsInsert;
    // Tariffs can be typed only under a stored loading type; this is set before the early return
    // because the state can change while the code does not.
    PTCLines->setReadOnly(none || inserting);
    const int code = none ? 0 : X->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (PTC->Active() && code == CODE)
        return;
    // The tariff handlers are wired once the module's are (at display).
    PTC->OnPostError = [this](TDataSet *D, EDatabaseError &E, TDataAction &A) { PTCPostError(D, E, A); };
    PTC->Close();
    QPTC->ParamByName(QStringLiteral("TC"))->setAsInteger(code);
    PTC->Open();
    // With no type the code is 0 but -1 is kept, so the next call sees 0 against -1 and reloads
    // instead of returning early.
    CODE = code == 0 ? -1 : code;
}

void TTCF::PTCPostError(TDataSet *, EDatabaseError &E, TDataAction &Action)
{
    // Only a duplicate key is handled here; other errors leave Action as it came.
    if (E.ErrorCode != DBERR_KEYVIOL)
        return;
    ShowMsg(QStringLiteral("On ne peut pas affecter deux tarifs différents pour le même palier."));
    Action = daAbort;
}

void TTCF::GPTCKeyPress()
{
    if (!PTC->Active())
        return;
    // Noted before the post, which ends the insert state.
    const bool wasInserting = PTC->State() == dsInsert;
    if (PTC->State() == dsEdit || wasInserting)
        PTC->Post();
    PTC->Next();
    // After a new tariff another one is started at once. After a change to the last of three, Next
    // reaches the end and a fourth is started; after a change to the first, the second becomes
    // current.
    if (wasInserting || PTC->Eof())
        PTC->Append();
}

bool TTCF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == GPTC && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { GPTCKeyPress(); });
            // The key is consumed, so the grid does not act on Enter as well.
            return true;
        }
    }
    return TFleetList::eventFilter(Watched, Event);
}
