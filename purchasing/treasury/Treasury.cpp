/*
 * Builds three windows that list money movements and take new ones (expenses, transfers between
 * cash desks, loans), and the table of cash desks and banks. TMovementsF creates the query,
 * dataset, grid, entry band and navigator; each derived constructor then adds its criteria,
 * columns, edits and dataset handlers. Movements are read at the first show: OpenList builds a
 * one-row criteria dataset with the help of DefineCriteria, FillCriteria and ReloadingCriteria,
 * and ChangeCriteria runs the SQL template from it. Later changes to a listed criterion run the
 * template again.
 */
#include "purchasing/treasury/Treasury.h"
#include "core/session/OptionNames.h"

#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoHooks.h"
#include "documents/PrintedMark.h"
#include "core/datamodule/DataFrame.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/dialogs/OptionsControls.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "documents/payments/PaymentData.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/treasury/PaymentsF.h"

#include <QFormLayout>
#include <QIcon>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace
{
TField *field(TDataSet *D, const char *name)
{
    return D->FieldByName(QString::fromLatin1(name));
}

// Each lookup gets a source of its own on the shared list, owned by the window and gone with it.
// The dataset may be null, as the callers pass null when DM does not exist.
TDataSource *sourceOf(TDataSet *D, QObject *owner)
{
    auto *s = new TDataSource(owner);
    s->setDataSet(D);
    return s;
}

// FindField is used so that a column the template does not return is passed over. The flag sits on
// field objects, so callers set it from AfterOpen, when the fields exist.
void required(TDataSet *D, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (TField *f = D->FindField(QString::fromLatin1(n)))
            f->setRequired(true);
}

// The names the operator knows the columns by: a refusal names the value missing in them.
void labelled(TDataSet *D, std::initializer_list<std::pair<const char *, const char *>> labels)
{
    for (const auto &[name, label] : labels)
        if (TField *f = D->FindField(QString::fromLatin1(name)))
            f->setDisplayLabel(QString::fromUtf8(label));
}

} // namespace

// ---------------------------------------------------------------------------------- movements

TMovementsF::TMovementsF(const QString &Caption, const QString &Table, const QString &DataSetName,
                         const QString &Template, const QString &EntryCaption, QWidget *parent)
    : QWidget(parent), m_table(Table), m_template(Template)
{
    setWindowTitle(Caption);
    Q = new TSQLQuery(this);
    Q->setObjectName(QStringLiteral("Q") + DataSetName);
    Q->setConnectionName(TDM::SQLConName);
    Q->setPacketRecords(-1);
    X = new TqoDataSet(this);
    X->setObjectName(DataSetName);
    X->setDataSet(Q);
    dsX = new TDataSource(this);
    dsX->setObjectName(QStringLiteral("ds") + DataSetName);
    dsX->setDataSet(X);
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    dsCriteria = new TDataSource(this);
    dsCriteria->setDataSet(Criteria);

    auto *root = new QVBoxLayout(this);
    // Left empty here, like the entry grid below: the derived constructors fill both after this
    // one has run, through the criteria and entry helpers.
    m_criteria = new QGridLayout;
    root->addLayout(m_criteria);
    Grille = new TProGrid(this);
    Grille->setObjectName(QStringLiteral("Grille"));
    Grille->setDataSource(dsX);
    root->addWidget(Grille, 1);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("EntryBand"));
    auto *bl = new QVBoxLayout(band);
    auto *title = new QLabel(EntryCaption, band);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    bl->addWidget(title);
    m_entry = new QGridLayout;
    bl->addLayout(m_entry);
    root->addWidget(band);

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(Caption);
    Navigator->setDataSource(dsX);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel,
                               dxRefresh, dxPrint, dxFilter});
    Navigator->OnExecute = [this](QObject *S, int I, bool &C) { NavigatorExecute(S, I, C); };
    // Runs at each opening of the list, not just the first, so attaching the handlers has to bear
    // repeating.
    X->BeforeOpen = [this](TDataSet *) {
        if (DM)
            DM->AttachPostingHandlers(X, TDM::ppIncrementedKeys);
    };
    // The opening waits for the first show because OpenList needs the derived class: during this
    // constructor a call to DefineCriteria or FillCriteria would not reach the override, and the
    // derived AfterOpen and OnCalcFields are not set yet.
    RunOnFirstShow(this, [this] {
        TDM::ApplyFormLookOnce(this);
        OpenList();
        Navigator->Loaded();
    });
    // The whole new fiscal year once the user changes it.
    FollowFiscalYear(this, [this] { OpenList(); });
}

TMovementsF::~TMovementsF() = default;

// Places the edits two to a row in the order of the calls: the first goes to row 0 column 0, the
// second to row 0 column 1, the third to row 1 column 0. Reordering the calls in a constructor
// therefore rearranges the band.
void TMovementsF::addEntry(QWidget *W)
{
    m_entry->addWidget(W, m_entryCount / 2, m_entryCount % 2);
    ++m_entryCount;
}

// The edit is bound to the list's own dataset, so what is typed goes into the current row of the
// grid. Its object name is \"e\" plus the field, where the criteria use \"c\", which keeps the two
// apart when both show the same field.
TqoDBEdit *TMovementsF::entryEdit(const QString &Field, const QString &Caption)
{
    auto *e = new TqoDBEdit(this);
    e->setObjectName(QStringLiteral("e") + Field);
    e->setShowTitle(true);
    e->setTitleCaption(Caption);
    e->setTitleWidth(110);
    e->setDataSource(dsX);
    e->setDataField(Field);
    addEntry(e);
    return e;
}

// The field stores the CODE of the chosen row while the operator sees Display, so any list passed
// here must have a CODE column.
TqoDBLookupEdit *TMovementsF::entryLookup(const QString &Field, const QString &Caption, TDataSet *List,
                                          const QString &Display)
{
    auto *e = new TqoDBLookupEdit(this);
    e->setObjectName(QStringLiteral("e") + Field);
    e->setLookupSource(sourceOf(List, this));
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(Display);
    e->LookupColumns().Add()->setFieldName(Display);
    e->setShowTitle(true);
    e->setTitleCaption(Caption);
    e->setTitleWidth(110);
    e->setDataSource(dsX);
    e->setDataField(Field);
    addEntry(e);
    return e;
}

// Works like entryLookup but writes to the criteria row instead of a movement, and counts its grid
// places separately. A criterion nobody has chosen is null and shows the Empty text, such as
// \"Toutes\".
TqoDBLookupEdit *TMovementsF::criteriaLookup(const QString &Field, const QString &Caption, TDataSet *List,
                                             const QString &Display, const QString &Empty)
{
    auto *e = new TqoDBLookupEdit(this);
    e->setObjectName(QStringLiteral("c") + Field);
    e->setShowTitle(true);
    e->setTitleCaption(Caption);
    e->setTitleWidth(100);
    e->setLookupSource(sourceOf(List, this));
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(Display);
    e->LookupColumns().Add()->setFieldName(Display);
    e->setDisplayEmpty(Empty);
    e->setDataSource(dsCriteria);
    e->setDataField(Field);
    m_criteria->addWidget(e, m_criteriaCount / 2, m_criteriaCount % 2);
    ++m_criteriaCount;
    return e;
}

TqoDBLookupEdit *TMovementsF::criteriaCashDesk(const QString &Field, const QString &Caption)
{
    return criteriaLookup(Field, Caption, DM ? DM->CaissesBanques : nullptr, QStringLiteral("LIBELLE"),
                          QStringLiteral("Toutes"));
}

TqoDBLookupEdit *TMovementsF::entryCashDesk(const QString &Field, const QString &Caption)
{
    return entryLookup(Field, Caption, DM ? DM->CaissesBanques : nullptr, QStringLiteral("LIBELLE"));
}

TqoDBLookupEdit *TMovementsF::criteriaThirdParty()
{
    return criteriaLookup(QStringLiteral("Tiers"), QStringLiteral("Tiers :"), DM ? DM->ATX : nullptr,
                          QStringLiteral("RSOUNOM"), QStringLiteral("Tous les tiers"));
}

TqoDBLookupEdit *TMovementsF::entryThirdParty()
{
    TqoDBLookupEdit *e = entryLookup(QStringLiteral("TIERS"), QStringLiteral("Tiers :"),
                                     DM ? DM->ATX : nullptr, QStringLiteral("RSOUNOM"));
    // no third party is a choice of its own, stored as 0
    e->setDisplayEmpty(QStringLiteral("(Aucun tiers)"));
    return e;
}

void TMovementsF::criteriaDates()
{
    for (const char *n : {"DEBUT", "FIN"}) {
        auto *e = new TqoDBEdit(this);
        e->setObjectName(QStringLiteral("c") + QString::fromLatin1(n));
        e->setShowTitle(true);
        // The first letter tells the two fields apart: DEBUT is captioned \"Date :\" and FIN \"au
        // :\", so the pair reads as a range.
        e->setTitleCaption(n[0] == 'D' ? QStringLiteral("Date :") : QStringLiteral("au :"));
        e->setTitleWidth(100);
        e->setDataSource(dsCriteria);
        e->setDataField(QString::fromLatin1(n));
        m_criteria->addWidget(e, m_criteriaCount / 2, m_criteriaCount % 2);
        ++m_criteriaCount;
    }
}

void TMovementsF::entryLabelAmountDate()
{
    // Every movement has its label (50 characters typed), amount and date.
    entryEdit(QStringLiteral("LIBELLE"), QStringLiteral("Libellé :"))->setMaxLength(50);
    entryEdit(QStringLiteral("MONTANT"), QStringLiteral("Montant :"));
    // Kept so that a new movement can start with the focus on its date; the code that uses it
    // tests for null, as a window need not call this helper.
    eDate = entryEdit(QStringLiteral("OPDATE"), QStringLiteral("Date :"));
}

void TMovementsF::addColumn(const QString &Field, const QString &Title, int Width)
{
    TFieldColumn *c = Grille->AddColumn();
    c->setFieldName(Field);
    c->Title()->setCaption(Title);
    c->setWidth(Width);
}

// Rebuilds the criteria from nothing, so it can run again when the fiscal year changes. The
// operator's choices are lost then: the dates return to the bounds of the year and the lookups to
// empty.
void TMovementsF::OpenList()
{
    // Each value set below would fire OnChange and run the query again. The flag holds
    // ChangeCriteria back until the row is complete and posted, and the call at the end then loads
    // the list once.
    m_filling = true;
    Criteria->Close();
    Criteria->DeleteFields();
    QList<TFieldDef> defs;
    defs << TFieldDef(QStringLiteral("DEBUT"), ftDate) << TFieldDef(QStringLiteral("FIN"), ftDate)
         << TFieldDef(QStringLiteral("UID"), ftInteger) << TFieldDef(QStringLiteral("CB"), ftInteger);
    DefineCriteria(defs);
    Criteria->FieldDefs() = defs;
    Criteria->CreateDataSet();
    // The handlers sit on the field objects, which DeleteFields has just removed and CreateDataSet
    // made anew, so they are attached at every rebuild. Each name in ReloadingCriteria must also
    // be a defined field: one of the four above or one added by DefineCriteria.
    for (const QString &f : ReloadingCriteria())
        Criteria->FieldByName(f)->OnChange = [this](TField *) { ChangeCriteria(); };
    // Among the windows here only TFExpense turns this on, in its constructor, well before the
    // first show brings it here.
    if (m_datesInYear)
        for (const char *n : {"DEBUT", "FIN"})
            HoldInFiscalYear(field(Criteria, n));
    Criteria->Append();
    field(Criteria, "DEBUT")->setValue(FiscalYearStart());
    field(Criteria, "FIN")->setValue(FiscalYearEnd());
    field(Criteria, "UID")->setAsInteger(UserCode);
    // The user's own CB, or 1 when the user's record leaves it null, so the template never starts
    // from a null here.
    const QVariant cb = DM->Agents->FieldByName(QStringLiteral("CB"))->Value();
    field(Criteria, "CB")->setValue(cb.isNull() ? QVariant(1) : cb);
    // Called while the row is still being inserted, so a derived class only sets its fields and
    // leaves the posting to the next line.
    FillCriteria();
    Criteria->Post();
    m_filling = false;
    ChangeCriteria();
}

void TMovementsF::ChangeCriteria()
{
    // A row still being inserted is incomplete and must not drive the query. Once posted, a change
    // by the operator puts it in edit, not insert, and so passes this test.
    if (m_filling || Criteria->State() == dsInsert)
        return;
    OpenTemplate(Criteria, X, ExeFolder + m_template, true);
}

// MAX gives null on an empty table, and only then is Empty the answer. Otherwise the result is one
// more than the largest NL: 41 gives 42. Loans pass INT_MIN, so their first key is -2147483648 and
// the second -2147483647.
int TMovementsF::NextNL(int Empty) const
{
    const QVariant v = SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(NL)\nFROM ") + m_table);
    return v.isNull() ? Empty : v.toInt() + 1;
}

// Opens a new row dated with the working date at midnight, so OPDATE carries no time of day.
void TMovementsF::NewMovement()
{
    X->Append();
    field(X, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
}

// Takes over insertion and leaves Continue as it was for the other buttons, so the navigator does
// those itself. For an insertion Continue must become false, or the navigator would append a
// second row after NewMovement.
void TMovementsF::NavigatorExecute(QObject *, int Index, bool &Continue)
{
    if (Index != dxInsert)
        return;
    Continue = false;
    NewMovement();
    if (eDate)
        eDate->setFocus();
}

// ---------------------------------------------------------------------------------- expenses

TFExpense::TFExpense(QWidget *parent)
    : TMovementsF(QStringLiteral("Dépenses"), QStringLiteral("DEPENSES"), QStringLiteral("Expense"),
                  QStringLiteral("LocateQueries/Expense.sql"), QStringLiteral("Saisie des dépenses"), parent)
{
    setObjectName(QStringLiteral("FExpense"));
    criteriaThirdParty();
    criteriaLookup(QStringLiteral("Affectation"), QStringLiteral("Affectation :"),
                   DM ? DM->Destinations : nullptr, QStringLiteral("LIBELLE"), QStringLiteral("Toutes"));
    criteriaLookup(QStringLiteral("Charge"), QStringLiteral("Charge :"), DM ? DM->Charges : nullptr,
                   QStringLiteral("D"), QStringLiteral("Toutes"));
    criteriaCashDesk(QStringLiteral("ORIGINE"), QStringLiteral("Caisse/ Banque :"));
    criteriaDates();
    addColumn(QStringLiteral("PRINTED"), QString(), 18);
    ShowPrintedMark(Grille, X);
    addColumn(QStringLiteral("OPDATE"), QStringLiteral("Date"), 80);
    addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 200);
    addColumn(QStringLiteral("eOrigine"), QStringLiteral("Caisse/Compte bancaire"), 140);
    addColumn(QStringLiteral("MONTANT"), QStringLiteral(" Montant"), 90);
    addColumn(QStringLiteral("eCharge"), QStringLiteral("Charge assignée"), 140);
    addColumn(QStringLiteral("eTiers"), QStringLiteral("Tiers"), 140);
    addColumn(QStringLiteral("eAffectation"), QStringLiteral("Affectation"), 110);
    addColumn(QStringLiteral("eDocument"), QStringLiteral("Document"), 90);
    addColumn(QStringLiteral("DT"), QStringLiteral("Date et heure"), 120);
    addColumn(QStringLiteral("Utilisateur"), QStringLiteral("Utilisateur"), 100);
    entryThirdParty();
    entryLookup(QStringLiteral("AFFECTATION"), QStringLiteral("Affectation :"),
                DM ? DM->Destinations : nullptr, QStringLiteral("LIBELLE"));
    entryLookup(QStringLiteral("CHARGE"), QStringLiteral("Charge :"), DM ? DM->Charges : nullptr,
                QStringLiteral("D"));
    entryCashDesk(QStringLiteral("ORIGINE"), QStringLiteral("Caisse/ Banque :"));
    entryLabelAmountDate();

    // Calculated fields hold the readable names behind the codes of a row and are not columns of
    // DEPENSES. They are added while the dataset is still closed, ready for OnCalcFields and for
    // the grid columns that name them.
    for (const char *n : {"eAffectation", "eOrigine", "eCharge", "eTiers", "Utilisateur", "eDocument"})
        X->AddField(QString::fromLatin1(n), ftString, 100, fkCalculated);
    X->OnCalcFields = [](TDataSet *D) {
        field(D, "eAffectation")->setAsString(DestinationName(field(D, "AFFECTATION")->AsInteger()));
        field(D, "eOrigine")->setAsString(DM->CashDeskName(field(D, "ORIGINE")->AsInteger()));
        field(D, "eCharge")->setAsString(ChargeName(field(D, "CHARGE")->AsInteger()));
        field(D, "eTiers")->setAsString(ThirdPartyName(field(D, "TIERS")->AsInteger()));
        field(D, "Utilisateur")->setAsString(DM->NomDuCommercial(field(D, "UID")->AsInteger()));
        const int nature = field(D, "NATURE")->AsInteger();
        const int doc = field(D, "DOCUMENT")->AsInteger();
        // NATURE alone decides the prefix and the function that formats the number: 2 gives \"BE
        // \" with BERef, 1 gives \"BE. I \" with BEIRef. Any other value leaves the cell blank,
        // even when DOCUMENT is filled.
        field(D, "eDocument")
            ->setAsString(nature == 2   ? QStringLiteral("BE ") + BERef(doc)
                          : nature == 1 ? QStringLiteral("BE. I ") + BEIRef(doc)
                                        : QString());
    };
    // Holds the two criteria dates inside the fiscal year when OpenList builds them; the AfterOpen
    // below does the same for the date of an expense.
    m_datesInYear = true;
    // Runs after every reload, since a change of criteria opens the list again. What it sets must
    // therefore be harmless when repeated.
    X->AfterOpen = [](TDataSet *D) {
        required(D, {"OPDATE", "MONTANT", "ORIGINE"});
        labelled(D, {{"OPDATE", "Date de l'opération"},
                     {"MONTANT", "Montant de l'opération"},
                     {"ORIGINE", "Caisse / Compte bancaire"}});
        ShowAsMoney(D, {QStringLiteral("MONTANT")});
        // The date field may outlive a reload and still carry its handler. The test keeps
        // HoldInFiscalYear from being applied again on top of it.
        TField *date = field(D, "OPDATE");
        if (!date->OnChange)
            HoldInFiscalYear(date);
    };
    X->BeforePost = [this](TDataSet *D) { ExpenseBeforePost(D); };
    // The exception stops the deletion before the row leaves the list. The test is the one
    // ExpenseBeforePost makes for changes: a DOCUMENT that is not null means the expense belongs
    // to that document.
    X->BeforeDelete = [](TDataSet *D) {
        if (!field(D, "DOCUMENT")->IsNull())
            throw Exception(QStringLiteral(
                "Cet enregistrement ne peut être supprimé qu'au niveau du document auquel il est affecté"));
    };
}

// Affectation is what the operator picks in the window; DESTINATION is the user's own restriction,
// filled by FillCriteria and shown in no edit.
void TFExpense::DefineCriteria(QList<TFieldDef> &Defs)
{
    for (const char *n : {"Tiers", "Charge", "Affectation", "ORIGINE", "DESTINATION"})
        Defs << TFieldDef(QString::fromLatin1(n), ftInteger);
}

void TFExpense::FillCriteria()
{
    const QVariant a = DM->Agents->FieldByName(QStringLiteral("AFFECTATION"))->Value();
    field(Criteria, "DESTINATION")->setValue(a.isNull() ? QVariant(1) : a);
}

// Lists the criteria the operator can change in the window. UID, CB and DESTINATION are absent
// because only the code sets them, while the criteria are being filled.
QStringList TFExpense::ReloadingCriteria() const
{
    return {QStringLiteral("DEBUT"),  QStringLiteral("FIN"),         QStringLiteral("Tiers"),
            QStringLiteral("Charge"), QStringLiteral("Affectation"), QStringLiteral("ORIGINE")};
}

void TFExpense::ExpenseBeforePost(TDataSet *D)
{
    // Expenses of an import file or a goods receipt change with their document only.
    if (!field(D, "DOCUMENT")->IsNull())
        throw Exception(QStringLiteral(
            "Cet enregistrement ne peut être modifié qu'au niveau du document auquel il est affecté"));
    // The key, the time stamp and the user are filled only when null, so correcting an expense
    // later keeps its number, its first time and its author. The first expense in an empty table
    // is number 1.
    if (field(D, "NL")->IsNull())
        field(D, "NL")->setAsInteger(NextNL(1));
    if (field(D, "DT")->IsNull())
        field(D, "DT")->setAsDateTime(QDateTime::currentDateTime());
    if (field(D, "UID")->IsNull())
        field(D, "UID")->setAsInteger(UserCode);
}

void TFExpense::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    TMovementsF::NavigatorExecute(Sender, Index, Continue);
}

// ---------------------------------------------------------------------------------- transfers

TFoundsTransferAll::TFoundsTransferAll(QWidget *parent)
    : TMovementsF(QStringLiteral("Transferts de fonds"), QStringLiteral("TI"), QStringLiteral("Transferts"),
                  QStringLiteral("LocateQueries/TI.sql"), QStringLiteral("Saisie des transferts"), parent)
{
    setObjectName(QStringLiteral("FoundsTransferAll"));
    criteriaCashDesk(QStringLiteral("ORIGINE"), QStringLiteral("Origine :"));
    criteriaCashDesk(QStringLiteral("DESTINATION"), QStringLiteral("Destination :"));
    criteriaDates();
    addColumn(QStringLiteral("OPDATE"), QStringLiteral("Date"), 80);
    addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 220);
    addColumn(QStringLiteral("MONTANT"), QStringLiteral(" Montant"), 90);
    addColumn(QStringLiteral("eOriginie"), QStringLiteral("Originie"), 150);
    addColumn(QStringLiteral("eDestination"), QStringLiteral("Destination"), 150);
    entryCashDesk(QStringLiteral("ORIGINE"), QStringLiteral("Origine :"));
    entryCashDesk(QStringLiteral("DESTINATION"), QStringLiteral("Destination :"));
    entryLabelAmountDate();
    // The spelling eOriginie is shared by the grid column, this field and OnCalcFields; changing
    // it in one place alone would part the column from its value.
    X->AddField(QStringLiteral("eOriginie"), ftString, 100, fkCalculated);
    X->AddField(QStringLiteral("eDestination"), ftString, 100, fkCalculated);
    X->OnCalcFields = [](TDataSet *D) {
        field(D, "eOriginie")->setAsString(DM->CashDeskName(field(D, "ORIGINE")->AsInteger()));
        field(D, "eDestination")->setAsString(DM->CashDeskName(field(D, "DESTINATION")->AsInteger()));
    };
    X->AfterOpen = [](TDataSet *D) {
        required(D, {"OPDATE", "MONTANT", "ORIGINE", "DESTINATION"});
        labelled(D, {{"OPDATE", "Date"},
                     {"LIBELLE", "Libellé"},
                     {"ORIGINE", "Origine"},
                     {"DESTINATION", "Destination"}});
        ShowAsMoney(D, {QStringLiteral("MONTANT")});
    };
    // Numbers a transfer at the moment it is posted, starting from 1; a transfer being corrected
    // already has its NL and keeps it.
    X->BeforePost = [this](TDataSet *D) {
        if (field(D, "NL")->IsNull())
            field(D, "NL")->setAsInteger(NextNL(1));
    };
}

void TFoundsTransferAll::DefineCriteria(QList<TFieldDef> &Defs)
{
    Defs << TFieldDef(QStringLiteral("ORIGINE"), ftInteger)
         << TFieldDef(QStringLiteral("DESTINATION"), ftInteger);
}

// Nothing to add: ORIGINE and DESTINATION stay null, which their lookups show as \"Toutes\".
void TFoundsTransferAll::FillCriteria() {}

QStringList TFoundsTransferAll::ReloadingCriteria() const
{
    return {QStringLiteral("DEBUT"), QStringLiteral("FIN"), QStringLiteral("ORIGINE"),
            QStringLiteral("DESTINATION")};
}

void TFoundsTransferAll::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    if (Index != dxDelete) {
        TMovementsF::NavigatorExecute(Sender, Index, Continue);
        return;
    }
    // Set before the checks so that the navigator never deletes by itself, whichever way this
    // ends: empty list, refusal or an answer other than yes.
    Continue = false;
    if (!X->Active() || X->IsEmpty())
        return;
    // Only a user who may use both cash desks may undo a transfer between them.
    TDataSet *mine = DM->CaissesBanques;
    // The list is re-read first so that the check uses the cash desks the user has now. Both desks
    // must be found: a transfer from a desk in the list to one outside it is refused. Locate moves
    // the current row of this shared list, which is left where the search ended.
    TDM::RefreshDataSet(mine);
    if (!mine->Locate(QStringLiteral("CODE"), field(X, "ORIGINE")->Value()) ||
        !mine->Locate(QStringLiteral("CODE"), field(X, "DESTINATION")->Value()))
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à supprimer cette opération"));
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette opération ?"), mtConfirmation,
               mbYes | mbNo) == mrYes)
        X->Delete();
}

// ---------------------------------------------------------------------------------- loans

TMoneyLent::TMoneyLent(QWidget *parent)
    : TMovementsF(QStringLiteral("Suivi des prêts"), QStringLiteral("MONEYLENT"), QStringLiteral("Prets"),
                  QStringLiteral("LocateQueries/Prets.sql"),
                  QStringLiteral("Saisie des prêts et remboursements"), parent)
{
    setObjectName(QStringLiteral("MoneyLent"));
    criteriaThirdParty();
    criteriaCashDesk(QStringLiteral("ORIGINE"), QStringLiteral("Caisse / Banque :"));
    criteriaDates();
    addColumn(QStringLiteral("OPDATE"), QStringLiteral("Date"), 80);
    addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 200);
    addColumn(QStringLiteral("MONTANT"), QStringLiteral(" Montant"), 90);
    addColumn(QStringLiteral("eNature"), QStringLiteral("Nature"), 120);
    addColumn(QStringLiteral("eOriginie"), QStringLiteral("Caisse / Banque"), 140);
    addColumn(QStringLiteral("eTiers"), QStringLiteral("Tiers"), 160);
    entryThirdParty();
    entryCashDesk(QStringLiteral("ORIGINE"), QStringLiteral("Caisse / Banque :"));
    auto *nature = new TGMCheckBox(QStringLiteral("Prêt / Accompte"), this);
    nature->setObjectName(QStringLiteral("cNATURE"));
    // Ticked: a loan or advance (-1); unticked: a repayment (1).
    nature->setValueChecked(-1);
    nature->setValueUnchecked(1);
    BindCheckBox(nature, dsX, QStringLiteral("NATURE"));
    addEntry(nature);
    entryLabelAmountDate();
    for (const char *n : {"eOriginie", "eNature", "eTiers"})
        X->AddField(QString::fromLatin1(n), ftString, 100, fkCalculated);
    X->OnCalcFields = [](TDataSet *D) {
        field(D, "eOriginie")->setAsString(DM->CashDeskName(field(D, "ORIGINE")->AsInteger()));
        // Only exactly 1 reads as a repayment; every other value, 0 included, is shown as a loan
        // or advance.
        field(D, "eNature")
            ->setAsString(field(D, "NATURE")->AsInteger() == 1 ? QStringLiteral("Remboursement")
                                                               : QStringLiteral("Prêt/ Accompte"));
        field(D, "eTiers")->setAsString(ThirdPartyName(field(D, "TIERS")->AsInteger()));
    };
    // TIERS is required, yet a loan without a third party can be posted: NewMovement stores 0,
    // which is a value and not a null. The amount is not among the required fields here, unlike in
    // the two other movement windows.
    X->AfterOpen = [](TDataSet *D) {
        required(D, {"OPDATE", "TIERS", "ORIGINE"});
        labelled(D, {{"OPDATE", "Date"}, {"TIERS", "(Aucun tiers)"}, {"ORIGINE", "Caisse / Banque"}});
        ShowAsMoney(D, {QStringLiteral("MONTANT")});
    };
}

void TMoneyLent::DefineCriteria(QList<TFieldDef> &Defs)
{
    for (const char *n : {"TX", "DX", "TX_EMP", "TX_ASS", "TX_EXT", "Tiers", "ORIGINE"})
        Defs << TFieldDef(QString::fromLatin1(n), ftInteger);
}

// TX and DX come from the user's record, with 1 in place of a null. The three TX_ criteria are
// fixed at 1 and no edit of this window changes them.
void TMoneyLent::FillCriteria()
{
    for (const char *n : {"TX", "DX"}) {
        const QVariant v = DM->Agents->FieldByName(QString::fromLatin1(n))->Value();
        field(Criteria, n)->setValue(v.isNull() ? QVariant(1) : v);
    }
    for (const char *n : {"TX_EMP", "TX_ASS", "TX_EXT"})
        field(Criteria, n)->setAsInteger(1);
}

QStringList TMoneyLent::ReloadingCriteria() const
{
    return {QStringLiteral("DEBUT"), QStringLiteral("FIN"), QStringLiteral("Tiers"),
            QStringLiteral("ORIGINE")};
}

// Replaces the base version without calling it, so the date is set here again. The row starts on
// the user's own cash desk, and NATURE and TIERS get -1 and 0 only if still null. The key is given
// now and not at posting, as this window has no BeforePost of its own.
void TMoneyLent::NewMovement()
{
    if (eDate)
        eDate->setFocus();
    X->Append();
    field(X, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    field(X, "ORIGINE")->setValue(DM->Agents->FieldByName(QStringLiteral("CAISSE"))->Value());
    if (field(X, "NATURE")->IsNull())
        field(X, "NATURE")->setAsInteger(-1);
    if (field(X, "TIERS")->IsNull())
        field(X, "TIERS")->setAsInteger(0);
    // The first loan of a folder takes the lowest key; the next ones follow it.
    field(X, "NL")->setAsInteger(NextNL(INT_MIN));
}

// ---------------------------------------------------------------------------------- cash desks

TCaissesF::TCaissesF(QWidget *parent)
    : TRefTableF(QStringLiteral("Caisses & banques"), QStringLiteral("CAISSES"),
                 QStringLiteral("SELECT *\nFROM CAISSES\nWHERE CODE NOT IN (0, 2147483647)"),
                 TDM::ppMasterData, false, parent)
{
    setObjectName(QStringLiteral("CaissesF"));
    X->setObjectName(QStringLiteral("Caisses"));
    addColumn(QStringLiteral("PCN"), QStringLiteral("PCN"), 70);
    addColumn(QStringLiteral("NCOMPTE"), QStringLiteral("N° Compte"), 110);
    addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 160);
    addColumn(QStringLiteral("CCP"), QStringLiteral("N° CCP"), 100);
    addColumn(QStringLiteral("REPORT"), QStringLiteral("Ancien solde"), 100);
    addColumn(QStringLiteral("I_CLIENT"), QStringLiteral("Instances client"), 100);
    addColumn(QStringLiteral("I_ENTREPRISE"), QStringLiteral("Instances entreprise"), 110);
    addColumn(QStringLiteral("SOLDE"), QStringLiteral("Solde"), 100);
    addEdit(QStringLiteral("PCN"), QStringLiteral("N° de compte comptable :"), 160);
    addEdit(QStringLiteral("NCOMPTE"), QStringLiteral("N° de compte :"), 160);
    LabelEdit = addEdit(QStringLiteral("LIBELLE"), QStringLiteral("Libellé :"), 160);
    addEdit(QStringLiteral("CCP"), QStringLiteral("N° CCP :"), 160);
    eREPORT = addEdit(QStringLiteral("REPORT"), QStringLiteral("Ancien solde :"), 160);
    cEXTERNE = addCheck(QStringLiteral("EXTERNE"), QStringLiteral("Cette entité est externe à la société"));
    addCheck(QStringLiteral("SOLDEVISIBLE"),
             QStringLiteral("Le solde de cette entité est visible pour tous les utilisateurs"));
    // The balance is worked out for display from two columns of the row: a carry-over of 1500 and
    // movements of -200 show 1300. I_CLIENT and I_ENTREPRISE are shown beside it but take no part
    // in the sum.
    X->AddField(QStringLiteral("SOLDE"), ftFloat, 0, fkCalculated);
    X->OnCalcFields = [](TDataSet *D) {
        field(D, "SOLDE")->setAsFloat(field(D, "REPORT")->AsFloat() + field(D, "MOUVEMENT")->AsFloat());
    };
    // A new desk starts with zeros rather than nulls in the carry-over and in both flags.
    X->OnNewRecord = [](TDataSet *D) {
        field(D, "CODE")->setAsInteger(1);
        field(D, "REPORT")->setAsInteger(0);
        field(D, "EXTERNE")->setAsInteger(0);
        field(D, "SOLDEVISIBLE")->setAsInteger(0);
    };
    // Whether a desk is external is decided when it is created.
    Navigator->OnScroll = [this](QObject *) { cEXTERNE->setEnabled(X->State() == dsInsert); };
}

// Lets the main window reach this list by its role, which the refresh declared for TCaissesF
// relies on to find the current desk again. Any other role gives null.
TDataSet *TCaissesF::WindowDataSet(WindowData Role)
{
    return Role == WindowData::Caisses ? X : nullptr;
}

void TCaissesF::FormShow()
{
    // Sorts the desks by label, and does so before the base FormShow so that the order is in place
    // when the window appears.
    X->AddIndex(QStringLiteral("CAISSE"), QStringLiteral("LIBELLE"));
    X->setIndexName(QStringLiteral("CAISSE"));
    TRefTableF::FormShow();
    ShowAsMoney(X, {QStringLiteral("REPORT"), QStringLiteral("I_CLIENT"), QStringLiteral("I_ENTREPRISE"),
                    QStringLiteral("SOLDE")});
    // The carry-over is locked only when both conditions hold: the user has the LockedCarryOver
    // right bit and is not an administrator. It feeds SOLDE directly, so a change to it moves the
    // balance shown.
    if (TField *r = X->FindField(QStringLiteral("REPORT")))
        r->setReadOnly(RightBit(Rights::LockedCarryOver) && !IsAdmin());
    // The navigator's OnScroll keeps this up to date as rows change; this call sets the state the
    // window opens with.
    cEXTERNE->setEnabled(X->State() == dsInsert);
}

void TCaissesF::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    if (Index == dxDelete) {
        // Re-read first so that desks added or removed elsewhere are counted. The list's query
        // leaves out codes 0 and 2147483647, so they do not count: with one desk listed the
        // deletion is refused, with two it goes on. The return leaves Continue untouched and
        // passes the base handler by.
        X->Refresh();
        if (X->RecordCount() < 2)
            throw Exception(
                QStringLiteral("Impossible de supprimer.\rIl doit y avoir au moins une caisse ou banque."));
        return;
    }
    TRefTableF::NavigatorExecute(Sender, Index, Continue);
    // The insertion may not have started when this handler returns, so reading the state now could
    // still find the old one. A zero delay runs the test once control is back in the event loop,
    // and the timer is dropped if the window is destroyed first.
    if (Index == dxInsert)
        QTimer::singleShot(0, this, [this] { cEXTERNE->setEnabled(X->State() == dsInsert); });
}
