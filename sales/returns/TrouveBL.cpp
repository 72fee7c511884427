/*
 * Lets the operator pick quantities from a customer's earlier documents: one query lists the
 * documents, a second reads the lines of the selected one, and a floating edit stores the quantity
 * typed into the line's MVT. ShowMe sets the customer and the dates, Rechercher opens the document
 * list, and OpenLines follows it from document to document. cBL remembers whose lines are loaded,
 * and m_loading silences the date and scroll handlers while the code itself moves them. The two
 * small classes at the end differ from the base in their queries alone.
 */
#include "sales/returns/TrouveBL.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/LineEntryOverlay.h"
#include "core/PrintedMark.h"
#include "core/TDM.h"
#include "core/TDM_Keys.h"
#include "core/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{

TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

// A DEBUT that is missing or no valid date falls back on the start of the fiscal year, so the date
// ranges and the query always get a start from here.
QDate CompanyStart()
{
    const QDate d = CompanyValue(QStringLiteral("DEBUT")).toDateTime().date();
    return d.isValid() ? d : FiscalYearStart();
}

TProGrid *PickerGrid(QWidget *Parent, TDataSource *Source, const char *Name,
                     std::initializer_list<TSalesColumn> Columns)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(QString::fromLatin1(Name));
    g->setDataSource(Source);
    AddGridColumns(g, Columns);
    return g;
}

} // namespace

// The handler keeps the pointer Data and reads PRINTED at paint time, so the dataset has to
// outlive the grid's painting. A dataset without the field, or a value other than 1, is drawn as
// not printed.
void ShowPrintedMark(TProGrid *Grid, const TDataSet *Data)
{
    Grid->OnDraw = [Data](QObject *, const QRect &Rect, int, TFieldColumn *Column, TPaintState,
                          QPainter &Canvas) {
        if (!Column || Column->FieldName() != QLatin1String("PRINTED"))
            return;
        Column->LockDrawing = true;
        const TField *printed = Data->FindField(QStringLiteral("PRINTED"));
        DrawPrintedMark(Canvas, Rect, printed && printed->AsInteger() == 1);
    };
}

TFTrouveBL::TFTrouveBL(const TTrouveBLQueries &Queries, QWidget *parent) : QWidget(parent), m_queries(Queries)
{
    setObjectName(QStringLiteral("FTrouveBL"));
    auto makeQuery = [this](TqoDataSet *&Data, TSQLQuery *&Query, TDataSource *&Source, const char *Name) {
        Query = new TSQLQuery(this);
        Query->setConnectionName(TDM::SQLConName);
        Query->setPacketRecords(-1);
        Data = new TqoDataSet(this);
        Data->setObjectName(QString::fromLatin1(Name));
        Data->setDataSet(Query);
        Source = new TDataSource(this);
        Source->setDataSet(Data);
    };
    makeQuery(QBL, m_parent, m_dsParent, "QBL");
    makeQuery(Lines, m_details, m_dsLines, "Lines");
    // The calculated fields are declared before the first Open, and OnCalcFields fills them for
    // each row. With QX 3 and MQX 12, Qt is 3 and eQX is 36; a null MQX counts as 1, so eQX is
    // then 3 as well.
    Lines->AddField(QStringLiteral("Qt"), ftFloat, 0, fkCalculated);
    Lines->AddField(QStringLiteral("eQX"), ftFloat, 0, fkCalculated);
    Lines->AddField(QStringLiteral("LotNumber"), ftString, 100, fkCalculated);
    Lines->OnCalcFields = [](TDataSet *D) {
        F(D, "Qt")->setAsFloat(F(D, "QX")->AsFloat());
        F(D, "eQX")->setAsFloat(F(D, "QX")->AsFloat() *
                                (F(D, "MQX")->IsNull() ? 1.0 : F(D, "MQX")->AsFloat()));
        F(D, "LotNumber")->setAsString(LotNumber(F(D, "PRODUIT")->AsInteger(), F(D, "LOT")->AsInteger()));
    };

    auto *v = new QVBoxLayout(this);
    auto *criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(QStringLiteral("N° :")));
    rechBL = new QLineEdit(this);
    rechBL->setObjectName(QStringLiteral("rechBL"));
    rechBL->setMaximumWidth(90);
    criteria->addWidget(rechBL);
    criteria->addWidget(new QLabel(QStringLiteral("Date :")));
    eDebut = new QDateEdit(this);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(this);
    eFin->setObjectName(QStringLiteral("eFin"));
    for (QDateEdit *e : {eDebut, eFin}) {
        e->setCalendarPopup(true);
        criteria->addWidget(e);
    }
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    UseMult->setChecked(true);
    criteria->addWidget(UseMult);
    criteria->addStretch();
    v->addLayout(criteria);

    auto *split = new QSplitter(Qt::Vertical, this);
    UDetails = PickerGrid(
        split, m_dsParent, "UDetails",
        {{"PRINTED", " ", 24}, {"NUMERO", "N°", 90}, {"OPDATE", "Date", 90}, {"TTC", "Total TTC", 100}});
    GDetails = PickerGrid(split, m_dsLines, "GDetails",
                          {{"Qt", "Reliquat", 80},
                           {"MVT", "Quantité", 80},
                           {"REF", "Réf.", 100},
                           {"D", "Désignation", 260},
                           {"PUHT", "P.U.H.T", 90},
                           {"LotNumber", "N° de lot", 90}});
    v->addWidget(split, 1);
    ShowPrintedMark(UDetails, QBL);

    eMvt = new QLineEdit;
    eMvt->setObjectName(QStringLiteral("eMvt"));
    eMvt->setAlignment(Qt::AlignRight);
    m_overlay = new TLineEntryOverlay(GDetails);
    m_overlay->AddEditor(eMvt, QStringLiteral("MVT"));
    eMvt->installEventFilter(this);

    // Text that is no number becomes 0 here, so the search then looks for a document numbered 0.
    connect(rechBL, &QLineEdit::returnPressed, this, GuardSlot([this] {
                if (QBL->Active())
                    QBL->Locate(QStringLiteral("NUMERO"), rechBL->text().trimmed().toInt());
            }));
    for (QDateEdit *e : {eDebut, eFin})
        connect(e, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &) {
                    if (!m_loading)
                        Rechercher();
                }));
    // Column 0 is the first one given to PickerGrid for GDetails, the "Reliquat". Putting another
    // column in front of it would make this switch rename the wrong one.
    connect(UseMult, &QCheckBox::toggled, this, [this](bool on) {
        GDetails->Columns().GetItem(0)->setFieldName(on ? QStringLiteral("Qt") : QStringLiteral("eQX"));
        GDetails->Columns().Changed();
    });
    // Lines are reloaded only when the selected BL differs from cBL; a scroll event on the same
    // document would otherwise wipe the quantities already typed.
    QBL->AfterScroll = [this](TDataSet *) {
        Guarded([this] {
            if (!m_loading && QBL->Active() && !QBL->IsEmpty() && F(QBL, "BL")->AsInteger() != cBL)
                OpenLines();
        });
    };
    Lines->AfterScroll = [this](TDataSet *) { showMvt(); };
}

// QBL and Lines are children, deleted by the QWidget destructor after this class's own part is
// gone. Without the handlers, a scroll during their closing can't call into it.
TFTrouveBL::~TFTrouveBL()
{
    QBL->AfterScroll = nullptr;
    Lines->AfterScroll = nullptr;
}

void TFTrouveBL::ShowMe(int depot, int Customer, bool AvailableOnly)
{
    Depot = depot;
    Disponible = AvailableOnly;
    TDM::ApplyFormLook(this);
    // Setting the ranges and the dates emits dateChanged up to several times; the flag holds those
    // searches back so that one search runs below, with the new customer.
    m_loading = true;
    for (QDateEdit *e : {eDebut, eFin})
        e->setDateRange(CompanyStart(), FiscalYearEnd());
    eDebut->setDate(CompanyStart());
    eFin->setDate(FiscalYearEnd());
    m_loading = false;
    m_debut = eDebut->date();
    // An invalid end date never equals the one Rechercher computes, so its "same dates" test fails
    // and the search runs even when just the customer has changed.
    m_fin = QDate();
    TX = Customer;
    Rechercher();
    show();
    // Repeated after show() because showMvt keeps the edit hidden as long as the picker itself
    // isn't visible.
    showMvt();
}

void TFTrouveBL::Rechercher()
{
    QDate start = eDebut->date();
    if (start < CompanyStart())
        start = CompanyStart();
    // Dates in the wrong order are not refused: with a start of 10 March and an end of 1 March,
    // the search runs from 10 March to the end of the fiscal year.
    const QDate end = start > eFin->date() ? FiscalYearEnd() : eFin->date();
    if (start == m_debut && end == m_fin)
        return;
    m_debut = start;
    m_fin = end;
    cBL = -1;
    Lines->Close();
    QBL->Close();
    // The condition is glued to the end of the Parent text, which therefore has to end inside its
    // WHERE clause, with no ORDER BY of its own.
    m_parent->setSQL(QString::fromUtf8(m_queries.Parent) + QStringLiteral("AND(CLIENT=:CLIENT)") +
                     QStringLiteral("\rOrder by OPDATE, NUMERO"));
    m_parent->ParamByName(QStringLiteral("DEBUT"))->setValue(QDateTime(start, QTime(0, 0)));
    // The last second of the day is bound so that documents carrying a time on the final date are
    // still found.
    m_parent->ParamByName(QStringLiteral("FIN"))->setValue(QDateTime(end, QTime(23, 59, 59)));
    m_parent->ParamByName(QStringLiteral("CLIENT"))->setValue(TX);
    // Scroll events fired while the list opens are ignored; the lines are then loaded once, for
    // the row the list settles on.
    m_loading = true;
    QBL->Open();
    m_loading = false;
    if (!QBL->IsEmpty())
        OpenLines();
}

void TFTrouveBL::OpenLines()
{
    cBL = F(QBL, "BL")->AsInteger();
    Lines->Close();
    m_details->setSQL(QString::fromUtf8(m_queries.Details));
    m_details->ParamByName(QStringLiteral("BL"))->setValue(cBL);
    Lines->Open();
    showMvt();
}

void TFTrouveBL::showMvt()
{
    const bool any = Lines->Active() && !Lines->IsEmpty();
    eMvt->setVisible(any && isVisible());
    if (!any)
        return;
    eMvt->setText(QString::number(F(Lines, "MVT")->AsFloat()));
    m_overlay->Place();
}

// Stores the edit's text in the current line. "2,5" is read as 2.5 and an empty edit as 0;
// unreadable text leaves MVT as it was, and an unchanged value avoids a needless Edit and Post.
void TFTrouveBL::storeMvt()
{
    if (!Lines->Active() || Lines->IsEmpty())
        return;
    QString t = eMvt->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double typed = t.isEmpty() ? 0 : t.toDouble(&ok);
    if (!t.isEmpty() && !ok)
        return;
    if (typed == F(Lines, "MVT")->AsFloat())
        return;
    Lines->Edit();
    F(Lines, "MVT")->setAsFloat(typed);
    Lines->Post();
}

// The quantity is stored before the move, while the current row is still the one it was typed for.
// The scroll then fills the edit through showMvt, and selecting the text lets the next figure
// replace it.
void TFTrouveBL::moveLine(int Step)
{
    storeMvt();
    if (Step > 0)
        Lines->Next();
    else
        Lines->Prior();
    eMvt->setFocus();
    eMvt->selectAll();
}

// The handled keys return true so that neither the edit nor its parents act on them again. Leaving
// the edit by mouse or Tab stores the quantity too, but the event still goes on to the edit.
bool TFTrouveBL::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == eMvt && Event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(Event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            Guarded([this] { moveLine(1); });
            return true;
        case Qt::Key_Up:
            Guarded([this] { moveLine(-1); });
            return true;
        default:
            break;
        }
    } else if (Watched == eMvt && Event->type() == QEvent::FocusOut) {
        Guarded([this] { storeMvt(); });
    }
    return QWidget::eventFilter(Watched, Event);
}

namespace
{

// PREPARE_RL is read for both levels, a document's columns being repeated on its lines; DISTINCT
// reduces them to one row per document.
const TTrouveBLQueries ReturnQueries = {
    "SELECT DISTINCT OPDATE, CLIENT, BL, TTC, PRINTED, NUMERO\rFROM PREPARE_RL\rWHERE (OPDATE BETWEEN :DEBUT "
    "AND :FIN)",
    "SELECT *\rFROM PREPARE_RL\rWHERE (BL=:BL)",
    false,
};

const TTrouveBLQueries CreditQueries = {
    "SELECT DISTINCT OPDATE, CLIENT, BL, TTC, PRINTED, NUMERO\rFROM PREPARE_AVOIR\rWHERE (OPDATE BETWEEN "
    ":DEBUT AND "
    ":FIN)",
    "SELECT *\rFROM PREPARE_AVOIR\rWHERE (BL=:BL)",
    false,
};

} // namespace

TBL_To_RL::TBL_To_RL(QWidget *parent) : TFTrouveBL(ReturnQueries, parent) {}

TFacture_To_Avoir::TFacture_To_Avoir(QWidget *parent) : TFTrouveBL(CreditQueries, parent) {}
