/*
 * Lists a customer's documents beside the open lines of the selected one and hands the host the
 * quantities to take. ShowMe stores depot and customer and forces Rechercher, which reopens QBL; a
 * move in QBL reaches documentScrolled, which reopens Lines for that BL, and a move in Lines
 * brings the quantity and lot editors along. While m_loading is set, the scroll and date handlers
 * do nothing, so code can move cursors and dates freely. The host calls Take to read the lines,
 * then Taken to read everything again. The derived classes supply only the two statements and
 * whether lines may be split over lots.
 */
#include "sales/documents/TrouveBL.h"

#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/PickerTools.h"
#include "sales/documents/SalesLists.h"
#include "sales/documents/SalesPricing.h"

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

} // namespace

using SalesLists::CompanyStart;

// SqlParent must bind :DEBUT and :FIN and end inside its WHERE clause after a closed condition,
// because Rechercher appends "AND(CLIENT=:CLIENT)" directly to it. SqlDetails must bind :BL. Lot,
// m_lot and eLotFacture stay null unless Divider is true, so code using them checks first.
TFTrouveBL::TFTrouveBL(const char *SqlParent, const char *SqlDetails, bool Divider, QWidget *parent)
    : QWidget(parent), UseDivider(Divider), m_sqlParent(QString::fromUtf8(SqlParent))
{
    setObjectName(QStringLiteral("FTrouveBL"));
    QBL = SalesLists::Simple(this, "QBL");
    Lines = SalesLists::Simple(this, "Lines", QString::fromUtf8(SqlDetails));
    Lines->AddField(QStringLiteral("Qt"), ftFloat, 0, fkCalculated);
    Lines->AddField(QStringLiteral("eQX"), ftFloat, 0, fkCalculated);
    Lines->AddField(QStringLiteral("LotNumber"), ftString, 100, fkCalculated);
    Lines->OnCalcFields = [](TDataSet *D) {
        const double open = F(D, "QX")->AsFloat();
        F(D, "Qt")->setAsFloat(open);
        // A multiplier that reads as 0 counts as 1, or the open quantity would vanish: QX 3 with
        // MQX 12 gives Qt 3 and eQX 36, while QX 3 with MQX 0 gives 3 for both.
        F(D, "eQX")->setAsFloat(open * (F(D, "MQX")->AsFloat() ? F(D, "MQX")->AsFloat() : 1));
        F(D, "LotNumber")->setAsString(LotNumber(F(D, "PRODUIT")->AsInteger(), F(D, "LOT")->AsInteger()));
    };

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    const SalesLists::TPickerTop top = SalesLists::PickerTop(this, v, "N° :", "eDebut", "eFin");
    rechBL = top.Number;
    rechBL->setObjectName(QStringLiteral("rechBL"));
    eDebut = top.Debut;
    eFin = top.Fin;
    UseMult = top.UseMult;
    auto *split = new QSplitter(Qt::Horizontal, this);
    UDetails = SalesLists::Grid(
        split, "UDetails", QBL,
        {{"PRINTED", " ", 24}, {"NUMERO", "N°", 70}, {"OPDATE", "Date", 90}, {"TTC", "Total TTC", 90}});
    SalesLists::ShowPrintedMark(UDetails, QBL);
    SortByNumberOrDate(UDetails, QBL);
    GDetails = SalesLists::Grid(split, "GDetails", Lines,
                                {{"Qt", "Reliquat", 70},
                                 {"MVT", Divider ? "A Livrer" : "Quantité", 70},
                                 {"REF", "Réf.", 90},
                                 {"D", "Désignation", 220},
                                 {"PUHT", "P.U.H.T", 90},
                                 {"LotNumber", qPrintable(LotNumberCaption()), 90}});
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);

    m_quantity = new SalesLists::TTypedQuantity(GDetails, Lines, QStringLiteral("MVT"), "eMvt");
    eMvt = m_quantity->Edit;
    // The quantity editor and the lines grid are both filtered, so Ctrl + "/" works whichever of
    // them has the focus.
    eMvt->installEventFilter(this);
    auto *searches = new QHBoxLayout;
    const QList<TRecherche *> found = SalesLists::LineSearches(this, searches, Lines, {"REF", "D"}, eMvt);
    rxREF = found[0];
    rxD = found[1];
    v->insertLayout(1, searches);
    // Lines split over lots take each part's lot here.
    if (Divider) {
        Lot = SalesLists::Simple(this, "Lot");
        m_lot = new SalesLists::TLotEditor(GDetails, Lines, "LotNumber", Lot);
        eLotFacture = m_lot->Edit;
        m_quantity->SetNext(eLotFacture);
        m_lot->SetPrevious(eMvt);
        m_lot->SetLineStart(eMvt);
    }
    GDetails->installEventFilter(this);
    // Set before dateChanged is connected below, so building the window starts no search; ShowMe
    // runs the first one once the customer is known.
    eDebut->setDate(CompanyStart());
    eFin->setDate(FiscalYearEnd());

    QBL->AfterScroll = [this](TDataSet *) {
        if (!m_loading)
            Guarded([this] { documentScrolled(); });
    };
    Lines->AfterScroll = [this](TDataSet *) {
        if (!m_loading) {
            m_quantity->Follow();
            if (m_lot)
                Guarded([this] { followLots(); });
        }
    };
    SalesLists::LocateByNumber(rechBL, QBL);
    for (QDateEdit *d : {eDebut, eFin})
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &) {
                    if (!m_loading)
                        Rechercher();
                }));
    connect(UseMult, &QCheckBox::toggled, this,
            GuardSlot([this](bool Packs) { SalesLists::ShowRemainder(GDetails, Packs); }));
}

// Both statements test LINE and MOUVEMENT alike, so an invoice is listed for a line that the
// second statement also returns. This is the kind that passes true for Divider and so gets the lot
// editor.
TFacture_To_BL::TFacture_To_BL(QWidget *parent)
    : TFTrouveBL(
          "SELECT DISTINCT OPDATE, CLIENT, BL, TTC, PRINTED, NUMERO\rFROM INFOS_BL\r"
          "WHERE (OPDATE BETWEEN :DEBUT AND :FIN)\rAND (DETAIL=9)AND(LINE<=0)\rAND (QTE*MQX>MOUVEMENT)",
          "SELECT *\rFROM INFOS_BL\rWHERE (BL=:BL)AND(LINE<=0)\rAND (QTE*MQX>MOUVEMENT)", true, parent)
{
}

TBL_To_RL::TBL_To_RL(QWidget *parent)
    : TFTrouveBL("SELECT DISTINCT OPDATE, CLIENT, BL, TTC, PRINTED, NUMERO\rFROM PREPARE_RL\r"
                 "WHERE (OPDATE BETWEEN :DEBUT AND :FIN)",
                 "SELECT *\rFROM PREPARE_RL\rWHERE (BL=:BL)", false, parent)
{
}

TFacture_To_Avoir::TFacture_To_Avoir(QWidget *parent)
    : TFTrouveBL("SELECT DISTINCT OPDATE, CLIENT, BL, TTC, PRINTED, NUMERO\rFROM PREPARE_AVOIR\r"
                 "WHERE (OPDATE BETWEEN :DEBUT AND :FIN)",
                 "SELECT *\rFROM PREPARE_AVOIR\rWHERE (BL=:BL)", false, parent)
{
}

void TFTrouveBL::ShowMe(int Depot, int Customer, bool Disponible)
{
    m_depot = Depot;
    m_disponible = Disponible;
    TDM::ApplyFormLook(this);
    // Narrowing the range can change a date and fire dateChanged, which would search for the
    // previous customer.
    m_loading = true;
    for (QDateEdit *d : {eDebut, eFin})
        d->setDateRange(CompanyStart(), FiscalYearEnd());
    m_loading = false;
    // The first search always runs.
    m_debut = eDebut->date();
    // A null end date never equals a real one, so Rechercher gets past its early return even when
    // the dates are unchanged and only the customer differs.
    m_fin = QDate();
    m_customer = Customer;
    Rechercher();
    show();
}

// Does nothing when the effective range is the one already read. The start is never before
// CompanyStart, and an end before the start is replaced by the fiscal year's end: 10 March to 1
// March searches from 10 March to the end of the year.
void TFTrouveBL::Rechercher()
{
    const QDate start = std::max(CompanyStart(), eDebut->date());
    const QDate end = start > eFin->date() ? FiscalYearEnd() : eFin->date();
    if (start == m_debut && end == m_fin)
        return;
    m_debut = start;
    m_fin = end;
    m_cBL = -1;
    // Opening QBL may scroll it; the handler is muted so that the lines are read once, by the
    // direct call at the end.
    m_loading = true;
    Lines->Close();
    QBL->Close();
    // The customer is bound like the dates: nothing typed reaches the statement's text.
    QBL->setCommandText(m_sqlParent + QStringLiteral("AND(CLIENT=:CLIENT)\rOrder by OPDATE, NUMERO"));
    QBL->InnerQuery()->ParamByName(QStringLiteral("DEBUT"))->setValue(QDateTime(start, QTime(0, 0)));
    // Bound to the last second of the day so that documents carrying a time on the end date are
    // included.
    QBL->InnerQuery()->ParamByName(QStringLiteral("FIN"))->setValue(QDateTime(end, QTime(23, 59, 59)));
    QBL->InnerQuery()->ParamByName(QStringLiteral("CLIENT"))->setValue(m_customer);
    QBL->Open();
    m_loading = false;
    documentScrolled();
}

// Reads the lines of the current document, or binds 0 when the list is empty so the former
// document's lines don't stay on screen. Staying on the same document returns early, because
// reopening Lines would drop the quantities typed there.
void TFTrouveBL::documentScrolled()
{
    const int doc = QBL->Active() && !QBL->IsEmpty() ? F(QBL, "BL")->AsInteger() : 0;
    if (doc == m_cBL && Lines->Active())
        return;
    m_cBL = doc;
    Lines->Close();
    Lines->InnerQuery()->ParamByName(QStringLiteral("BL"))->setValue(doc);
    Lines->Open();
    Lines->LogChanges = true;
    m_quantity->Follow();
    if (m_lot)
        followLots();
}

// The statement is rebuilt at each call because the stock condition is present only when
// Available. Kinds without lots have no Lot data set and return at once.
void TFTrouveBL::OpenLots(bool Available, int Product, int Depot)
{
    if (!Lot)
        return;
    Lot->Close();
    Lot->setCommandText(QStringLiteral("SELECT A.*\rFROM STOCKDEPOTS A\rWHERE (A.PRODUIT=:PRODUIT)\r"
                                       "AND   (A.DX=:DX)") +
                        (Available ? QStringLiteral("\rAND  (A.STOCK>0)") : QString()) +
                        QStringLiteral("\rAND   (A.NATURE IN (0, 2))\rORDER BY A.NUMERO"));
    Lot->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setValue(Product);
    Lot->InnerQuery()->ParamByName(QStringLiteral("DX"))->setValue(Depot);
    Lot->Open();
}

// Callers must check m_lot first. With no current line the product is 0, and Lot is reopened
// before the editor follows, so the editor meets the new line's lots.
void TFTrouveBL::followLots()
{
    // The lots offered for the line are those of its product at the depot the note serves
    // from, with stock left there when only those are wanted.
    const bool any = Lines->Active() && !Lines->IsEmpty();
    OpenLots(m_disponible, any ? F(Lines, "PRODUIT")->AsInteger() : 0, m_depot);
    m_lot->Follow();
}

void TFTrouveBL::SplitLine()
{
    if (!UseDivider || !Lines->Active() || Lines->IsEmpty())
        return;
    // The values are copied first because Append makes the new, blank row current, after which the
    // fields no longer show the original line.
    QVariantList values;
    const QList<TField *> fields = Lines->Fields();
    for (TField *f : fields)
        values << f->Value();
    Lines->Append();
    // Calculated fields are left out, since OnCalcFields derives them from the copied ones. NL is
    // copied like other data, which lets Take return both rows under the same line number with
    // different lots.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i]->FieldKind() == fkData && !fields[i]->ReadOnly())
            fields[i]->setValue(values[i]);
    // Must follow the copy, which would otherwise put the original's lot back.
    F(Lines, "LOT")->setAsInteger(0);
    Lines->Post();
}

bool TFTrouveBL::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Slash && (key->modifiers() & Qt::ControlModifier)) {
            Guarded([this] { SplitLine(); });
            // The key is consumed even where SplitLine does nothing, so no slash reaches the
            // quantity being typed.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

int TFTrouveBL::Document() const
{
    return QBL->Active() && !QBL->IsEmpty() ? F(QBL, "BL")->AsInteger() : 0;
}

// Selection returns MVT as typed, whatever UseMult says, and includes rows where it is zero. The
// other modes return the open quantity: with QX 3 and MQX 12, 3 when packs are ticked and 36
// otherwise.
QList<TSalesDocumentData::TTakenLine> TFTrouveBL::Take(TTake What)
{
    QList<TSalesDocumentData::TTakenLine> lines;
    if (!Lines->Active() || Lines->IsEmpty())
        return lines;
    // A quantity or lot still in its editor is stored first, or the rows read below would lack the
    // last entry.
    if (eMvt->isVisible())
        m_quantity->Store();
    if (m_lot && eLotFacture->isVisible() && eLotFacture->isModified())
        m_lot->Store();
    const bool packs = UseMult->isChecked();
    auto row = [&](double Quantity) {
        lines.append({F(Lines, "NL")->AsInteger(), Quantity, F(Lines, "LOT")->AsInteger()});
    };
    if (What == CurrentLine) {
        row(F(Lines, packs ? "Qt" : "eQX")->AsFloat());
        return lines;
    }
    // Without this, each step of the loop would move the editors and query the lots again.
    m_loading = true;
    for (Lines->First(); !Lines->Eof(); Lines->Next())
        row(What == Selection ? F(Lines, "MVT")->AsFloat() : F(Lines, packs ? "Qt" : "eQX")->AsFloat());
    m_loading = false;
    return lines;
}

void TFTrouveBL::Taken()
{
    const int doc = Document();
    // Forces the search although the dates are the same, since taking lines changes what is still
    // open.
    m_fin = QDate();
    Rechercher();
    // A document with nothing left open is no longer found, and the selection stays where the
    // search put it. If the scroll handler has already read the lines, the call below returns at
    // once.
    if (doc && QBL->Locate(QStringLiteral("BL"), doc))
        documentScrolled();
}
