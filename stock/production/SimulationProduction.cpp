#include "stock/production/SimulationProduction.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/mainwindow/FocusRoutines.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "documents/lineentry/RowCells.h"
#include "stock/production/DataSP.h"
#include "stock/production/ProductionWidgets.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace production;

TSPF::TSPF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SPF"));
    setWindowTitle(QStringLiteral("Simulation de production"));
    Data = new TDataSPF(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    LinesG = grid(this, "LinesG", Data->dsLines,
                  {{"REF", "Réf.", 110},
                   {"D", "Désignation", 320},
                   {"FORMULE", "Formule", 80},
                   {"QTE", "Quantité", 100}});
    lay->addWidget(LinesG);
    QWidget *vp = LinesG->viewport();
    eREF = floating(vp, "eREF");
    rxD = floating(vp, "rxD");
    QteEdit = calc(vp, "QteEdit");
    Minus = RowDeleteButton(vp, QStringLiteral("Minus"), QStringLiteral("Supprime cette ligne"));
    Minus->hide();
    LinkSearchPair(eREF, rxD, Data->Formules, QStringLiteral("REF"), QStringLiteral("D"));
    m_keys = new TLineEntry(vp, this);
    m_keys->AddEdit(eREF, TLineEntry::Search);
    m_keys->AddEdit(rxD, TLineEntry::Search);
    m_keys->AddEdit(QteEdit, TLineEntry::Confirming);
    m_keys->OnConfirm = [this](bool Forward) {
        if (ConfirmerFab()) {
            if (Forward)
                Data->Lines->Next();
            else
                Data->Lines->Prior();
        }
        return true;
    };
    m_keys->OnClear = [this](QWidget *) {
        eREF->clear();
        rxD->clear();
        QteEdit->setValue(0);
        FocusAndSelect(QteEdit);
    };
    VueProduits =
        SearchDropDown(this, "VueProduits", Data->Formules,
                       {{"REF", "Réf.", 110}, {"D", "Désignation", 300}, {"FORMULE", "Formule", 70}}, m_keys,
                       eREF, rxD, QStringLiteral("REF"), QStringLiteral("D"), LinesG, Data->Lines, QteEdit);
    connect(Minus, &QToolButton::clicked, this, GuardSlot([this] { Data->DeleteLine(); }));
    LinesG->OnDraw = [this](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        QTimer::singleShot(0, this, [this] { Guarded([this] { placeControls(); }); });
    };

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Simulation de production"));
    Navigator->setDataSource(Data->dsLines);
    Navigator->setVisibleBtns({dxPrint});
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        if (Index == 11) {
            Continue = false;
            NavigatorExecute(Index);
        }
    };
    TDM::ApplyFormLook(this);
    Guarded([this] { OpenFab(); });
}

TSPF::~TSPF() = default;

void TSPF::OpenFab()
{
    Data->OpenFabrication();
    placeControls();
}

void TSPF::RefreshData()
{
    if (Data->Formules->Active())
        Data->Formules->Refresh();
}

void TSPF::NavigatorExecute(int Index)
{
    if (Index == 11)
        Data->Print();
}

void TSPF::placeControls()
{
    if (!Data->Lines->Active() || Data->Lines->State() != dsBrowse || !LinesG->isVisible())
        return;
    const bool entry = Data->OnEntryRow();
    LayInRow(eREF, LinesG, Data->Lines, "REF", entry);
    LayInRow(rxD, LinesG, Data->Lines, "D", entry);
    LayInRow(QteEdit, LinesG, Data->Lines, "QTE", true);
    LayInRow(Minus, LinesG, Data->Lines, "FORMULE", !entry);
    if (!QteEdit->hasFocus())
        QteEdit->setValue(entry ? 0 : Data->Lines->FieldByName(QStringLiteral("QTE"))->AsFloat());
}

void TSPF::focusFirstSearch()
{
    QLineEdit *first = OptTypeGest[5] ? rxD : eREF;
    if (first->isVisible())
        FocusAndSelect(first);
    else
        LinesG->setFocus();
}

bool TSPF::ConfirmerFab()
{
    const bool newRow = eREF->isVisible() || Data->OnEntryRow();
    if (!Data->ConfirmerFab(newRow, QteEdit->Value())) {
        FocusAndSelect(QteEdit);
        return false;
    }
    eREF->clear();
    rxD->clear();
    placeControls();
    focusFirstSearch();
    return true;
}

bool TSPF::CanCloseTab()
{
    // A row being typed is dropped, never stored on closing.
    if (Data->Lines->State() == dsEdit || Data->Lines->State() == dsInsert)
        Data->Lines->Cancel();
    return true;
}

void TSPF::closeEvent(QCloseEvent *Event)
{
    CanCloseTab();
    QWidget::closeEvent(Event);
}
