/*
 * Shows the presence lines of one day and lets the state of the current line be switched between
 * counted and not counted. The date drives the reading: DateJourChange reopens the query for a
 * day, and Button1Click has the database fill that day before going the same way. FormShow, run at
 * the first showing, confines the date to the fiscal year and brings up the working date. The
 * combo and the current line follow each other: AfterScroll copies the line's state into the
 * combo, and a choice in the combo is written back by SetState.
 */
#include "sales/thirdparties/Presences.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/CardWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFPresences::TFPresences(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FPresences"));
    setWindowTitle(QStringLiteral("Saisie des présences"));
    Data = new TDataFrame(this);
    Data->setObjectName(QStringLiteral("Data"));
    // Every change, a deletion included, reaches the database at once.
    const TDataFrame::Triplet t = Data->AddDataSet(
        QStringLiteral("Presences"), QStringLiteral("SELECT *\nFROM PRESENCES\nWHERE OPDATE=:OPDATE"),
        TDM::ppPlainTables, false);
    Presences = t.Data;
    dsPresences = t.Source;
    Presences->AddField(QStringLiteral("Matricule"), ftString, 100, fkCalculated);
    Presences->AddField(QStringLiteral("NomPrenom"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Nom et prénom"));
    Presences->AddField(QStringLiteral("eEtat"), ftString, 30, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Etat"));
    // DELEGUE holds a CLIENTS code, from which two queries per calculated line fetch the code text
    // and the name. An ETAT other than 1 is shown as not counted.
    Presences->OnCalcFields = [](TDataSet *D) {
        const QVariant code = D->FieldByName(QStringLiteral("DELEGUE"))->Value();
        D->FieldByName(QStringLiteral("Matricule"))
            ->setValue(SelectValue(TDM::SQLConName,
                                   QStringLiteral("SELECT PRINCIPAL FROM CLIENTS WHERE CODE=?"), {code}));
        D->FieldByName(QStringLiteral("NomPrenom"))
            ->setValue(SelectValue(TDM::SQLConName,
                                   QStringLiteral("SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"), {code}));
        D->FieldByName(QStringLiteral("eEtat"))
            ->setAsString(D->FieldByName(QStringLiteral("ETAT"))->AsInteger() == 1
                              ? QStringLiteral("Comptabiliser")
                              : QStringLiteral("Ne pas comptabiliser"));
    };
    // The lines come only from the database's list of the day.
    Presences->AfterInsert = [](TDataSet *D) { D->Cancel(); };

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Saisie des présences"));
    Navigator->setDataSource(dsPresences);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel});

    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    DateJour = new QDateEdit(this);
    DateJour->setObjectName(QStringLiteral("DateJour"));
    DateJour->setCalendarPopup(true);
    Button1 = new QPushButton(QStringLiteral("Charger la liste des délégués"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    top->addWidget(new QLabel(QStringLiteral("Date du jour"), this));
    top->addWidget(DateJour);
    top->addWidget(Button1);
    top->addStretch();
    lay->addLayout(top);
    DBGrid1 = TCardWindow::addGrid(
        this, dsPresences, {{"Matricule", "Matricule"}, {"NomPrenom", "Nom et prénom"}, {"eEtat", "Etat"}});
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    lay->addWidget(DBGrid1, 1);
    eEtat = new QComboBox(this);
    eEtat->setObjectName(QStringLiteral("eEtat"));
    // The position of an item is the ETAT value it stands for, 0 then 1, because SetState stores
    // the index as it is. Reordering the items would change what is saved.
    eEtat->addItems({QStringLiteral("Ne pas comptabiliser"), QStringLiteral("Comptabiliser")});
    lay->addWidget(eEtat, 0, Qt::AlignLeft);

    connect(DateJour, &QDateEdit::dateChanged, this,
            GuardSlot([this](const QDate &d) { DateJourChange(d); }));
    connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
    // activated is raised by the user's choice and not by setCurrentIndex, so moving from line to
    // line does not write to the database.
    connect(eEtat, qOverload<int>(&QComboBox::activated), this, GuardSlot([this](int i) { SetState(i); }));
    // With no line the combo is disabled and shows item 0; otherwise ETAT 1 selects item 1 and
    // other values item 0.
    Presences->AfterScroll = [this](TDataSet *D) {
        QSignalBlocker b(eEtat);
        eEtat->setEnabled(!D->IsEmpty());
        eEtat->setCurrentIndex(D->IsEmpty()                                               ? 0
                               : D->FieldByName(QStringLiteral("ETAT"))->AsInteger() == 1 ? 1
                                                                                          : 0);
    };
}

// Qt sends this event again each time the window is shown after being hidden; m_shown keeps the
// set-up to the first time. It is set before FormShow runs, so a failure there does not start the
// set-up again.
void TFPresences::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TFPresences::FormShow()
{
    Data->WirePostingHandlers();
    // Narrowing the range can itself move the date and raise dateChanged, which already opens a
    // day; the posting handlers are therefore wired first. The range must also precede setDate,
    // which would otherwise be held to the old limits.
    DateJour->setDateRange(FiscalYearStart(), FiscalYearEnd());
    TDM::ApplyFormLook(this);
    Navigator->Loaded();
    const QDate day = WorkingDate();
    // setDate raises dateChanged only when the date differs, so a date already equal to the
    // working date is opened by hand.
    if (DateJour->date() == day)
        DateJourChange(day);
    else
        DateJour->setDate(day);
}

// Both ends of the fiscal year are included, and an invalid date is refused before any comparison.
bool TFPresences::inYear(const QDate &Day) const
{
    return Day.isValid() && Day >= FiscalYearStart() && Day <= FiscalYearEnd();
}

void TFPresences::DateJourChange(const QDate &Day)
{
    if (!inYear(Day))
        return;
    Presences->Close();
    // The parameter is changed while the query is closed and takes effect at Open. The inner
    // dataset must be a TSQLQuery, as the cast result is used untested. The value is the day at
    // midnight, compared for equality with OPDATE.
    qobject_cast<TSQLQuery *>(Presences->DataSet())
        ->ParamByName(QStringLiteral("OPDATE"))
        ->setValue(Day.startOfDay());
    Presences->Open();
    // Run by hand so that the combo matches the new day, an empty one included, whatever the
    // opening itself raised.
    if (Presences->AfterScroll)
        Presences->AfterScroll(Presences);
}

// The procedure changes the table behind the open query, so the day is reopened to show the lines
// it filled in. A date outside the year runs nothing.
void TFPresences::Button1Click()
{
    const QDate day = DateJour->date();
    if (!inYear(day))
        return;
    ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE FILL_PRESENCES(?)"), {day.startOfDay()});
    DateJourChange(day);
}

// Etat is the combo index, 0 or 1. Edit, change and Post form one step, so the line is not left in
// edit state between two choices; without a current line nothing is done.
void TFPresences::SetState(int Etat)
{
    if (!Presences->Active() || Presences->IsEmpty())
        return;
    Presences->Edit();
    Presences->FieldByName(QStringLiteral("ETAT"))->setAsInteger(Etat);
    Presences->Post();
}
