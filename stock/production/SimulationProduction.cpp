/*
 * Runs the window where planned production lines are typed, deleted and printed. The constructor
 * makes the data object, the grid, its entry row and the navigator, in that order, then opens the
 * lines through OpenFab. A typed line reaches ConfirmerFab as a ProductEntry and is written by
 * Data, while printing goes from the navigator to NavigatorExecute.
 */
#include "stock/production/SimulationProduction.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/editor/LineQuestions.h"
#include "documents/lineentry/LineEntryRow.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "stock/production/DataSP.h"
#include "stock/production/ProductionWidgets.h"

#include <QApplication>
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
    buildLineEntry();

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Simulation de production"));
    Navigator->setDataSource(Data->dsLines);
    Navigator->setVisibleBtns({dxPrint});
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        // Index 11 is the print command, as NavigatorExecute shows; any other index leaves
        // Continue as it came.
        if (Index == 11) {
            Continue = false;
            NavigatorExecute(Index);
        }
    };
    TDM::ApplyFormLook(this);
    Guarded([this] { OpenFab(); });
}

TSPF::~TSPF() = default;

void TSPF::buildLineEntry()
{
    LineRow = recipeEntryRow(LinesG, Data->Formules, QStringLiteral("eREF"), this);
    eREF = LineRow->Ref;
    rxD = LineRow->D;
    QteEdit = LineRow->QteEdit;
    Minus = LineRow->Minus;
    LineRow->IsNewRow = [this] { return Data->OnEntryRow(); };
    LineRow->Confirm = [this](const ProductEntry &E) { return ConfirmerFab(E); };
    LineRow->Keys();
    connect(Minus, &QToolButton::clicked, this, GuardSlot([this] {
                // Whether the line can be deleted is tested first, so the question is not asked
                // for nothing. Any answer but mrYes keeps the line.
                if (Data->LineDeletable() &&
                    MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?"),
                           mtConfirmation, mbYes | mbNo) == mrYes)
                    Data->DeleteLine();
            }));
}

void TSPF::OpenFab()
{
    Data->OpenFabrication();
    // During construction the grid is not visible yet, so this call does nothing and the row is
    // laid when the grid first shows. It takes effect when OpenFab runs on a window already shown.
    syncRecipeRow(LineRow);
}

void TSPF::RefreshData()
{
    // Only the recipes are read again, and only if they are open; the planned lines are not
    // touched here.
    if (Data->Formules->Active())
        Data->Formules->Refresh();
}

void TSPF::NavigatorExecute(int Index)
{
    if (Index == 11)
        RunReport(Data->PrintRequest());
}

bool TSPF::ConfirmerFab(const ProductEntry &E)
{
    // A quantity not marked valid is passed as 0, whatever E.Quantity holds; a valid 12.5 is
    // passed unchanged.
    const double quantity = E.QuantityValid ? E.Quantity : 0;
    return RunTypedLine([&](const TLineAnswers &) { return Data->ConfirmerFab(E.NewRow, quantity); }, this,
                        [this](TLineField Field) -> QWidget * {
                            // Only the quantity has an edit to point to; other fields give null.
                            return Field == TLineField::Quantity ? QteEdit : nullptr;
                        })
        .stored();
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
    // The result can be ignored, since CanCloseTab always returns true.
    CanCloseTab();
    QWidget::closeEvent(Event);
}
