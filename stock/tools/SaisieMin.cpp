/*
 * Builds the window where minimum stock grids are named and filled with products and quantities.
 * The left grid lists the names, the right one the rows of the current grid, with edits floating
 * over its current row. Scrolling the names calls OpenDetails(), which swaps the rows; drawing the
 * right grid queues place(), which moves the edits. A search edit makes a product current in
 * Data->Produits, and Enter in QteEdit hands the quantity to EnterQuantity(), which reads that
 * product itself. Apply() opens a dialog on the same grids.
 */
#include "stock/production/FrameSets.h"
#include "stock/tools/SaisieMin.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoExDBEdit.h"
#include "components/qoTypes.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "stock/production/ProductionWidgets.h"
#include "stock/tools/FamillesProduits.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace production;

TSaisieMinF::TSaisieMinF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SaisieMinF"));
    setWindowTitle(QStringLiteral("Grilles des stocks min."));
    Data = new TSaisieMinData(this);
    auto *h = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    Grids = grid(this, "Grids", Data->dsParents, {{"LIBELLE", "Libellé", 220}}, false);
    left->addWidget(Grids, 1);
    // A grid is named where it is listed: Enter writes the label, and the rows shown are the
    // grid's own once it has its key.
    GridNames = new TGridRowEditor(Grids, Data->dsParents);
    GridNames->AppendAtEnd = false;
    GridNames->AddField(QStringLiteral("LIBELLE"), TLineEntry::Confirming)
        ->setObjectName(QStringLiteral("eLIBELLE"));
    GridNames->OnRowChanged = [this] { Guarded([this] { Data->OpenDetails(); }); };
    // A grid just named stays the current one, its products typed next from the entry row's
    // search: moving on as a renamed grid does would give its products to the grid after it.
    GridNames->OnConfirm = [this](bool Forward) {
        TDataSet *P = Data->Parents;
        // Read before PostPending(), since posting ends the insert state that tells a new grid
        // from a renamed one.
        const bool named = P->State() == dsInsert;
        GridNames->PostPending();
        if (!named) {
            Forward ? P->Next() : P->Prior();
            return true;
        }
        // OpenDetails() uses key 0 while the grid is being inserted. Now that it is posted, its
        // own rows are opened and the edits placed before the focus lands on rxRef.
        Data->OpenDetails();
        place();
        m_productsNext = true;
        return true;
    };
    GridNames->Landing = [this]() -> QWidget * {
        // The flag is reset as it is read, so only the landing that follows a naming goes to
        // rxRef; later ones return null.
        return std::exchange(m_productsNext, false) ? static_cast<QWidget *>(rxRef) : nullptr;
    };
    // "Nouveau" starts a grid: its name is what the operator types next.
    Data->Parents->AfterInsert = [this](TDataSet *) {
        // Waits for the event loop, so the focus moves after the insert has finished.
        QTimer::singleShot(0, this, [this] {
            if (QWidget *name = GridNames->LandingEditor())
                name->setFocus();
        });
    };
    ApplyButton = new QPushButton(QStringLiteral("Appliquer ces valeurs"), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    left->addWidget(ApplyButton);
    h->addLayout(left, 1);
    GProduits = grid(this, "GProduits", Data->dsDetails,
                     {{"Ref", "Réf.", 100},
                      {"Ref_O", "Réf. d'origine", 100},
                      {"CB", "Code à barres", 110},
                      {"D", "Désignation", 260},
                      {"QTE", "Stock min", 90}});
    h->addWidget(GProduits, 3);
    QWidget *vp = GProduits->viewport();
    rxRef = floating(vp, "rxRef");
    rxRef_O = floating(vp, "rxRef_O");
    rxD = floating(vp, "rxD");
    qoCB = floating(vp, "qoCB");
    QteEdit = calc(vp, "QteEdit");
    m_overlay = new TLineEntryOverlay(GProduits);
    m_overlay->AddEditor(rxRef, QStringLiteral("Ref"));
    m_overlay->AddEditor(rxRef_O, QStringLiteral("Ref_O"));
    m_overlay->AddEditor(rxD, QStringLiteral("D"));
    m_overlay->AddEditor(qoCB, QStringLiteral("CB"));
    m_overlay->AddEditor(QteEdit, QStringLiteral("QTE"));
    LinkSearchEdits(
        {{rxRef, QStringLiteral("REF")}, {rxRef_O, QStringLiteral("REF_O")}, {rxD, QStringLiteral("D")}},
        Data->Produits);
    VueProduit =
        new TRowDropDown(this, QStringLiteral("VueProduit"), Data->dsProduits, {rxRef, rxRef_O, rxD, qoCB});
    VueProduit->AddColumn(QStringLiteral("REF"), QStringLiteral("Réf."), 110);
    VueProduit->AddColumn(QStringLiteral("REF_O"), QStringLiteral("Réf. d'origine"), 110);
    VueProduit->AddColumn(QStringLiteral("D"), QStringLiteral("Désignation"), 300);
    // The texts are for the operator to see. What EnterQuantity() takes is the current row of
    // Produits, so nothing here may move that row.
    VueProduit->OnChoose = [this] {
        rxRef->setText(Data->Produits->FieldByName(QStringLiteral("REF"))->AsString());
        rxRef_O->setText(Data->Produits->FieldByName(QStringLiteral("REF_O"))->AsString());
        rxD->setText(Data->Produits->FieldByName(QStringLiteral("D"))->AsString());
        FocusAndSelect(QteEdit);
    };
    for (QWidget *w :
         {static_cast<QWidget *>(rxRef), static_cast<QWidget *>(rxRef_O), static_cast<QWidget *>(rxD),
          static_cast<QWidget *>(qoCB), static_cast<QWidget *>(QteEdit)})
        w->installEventFilter(this);

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Grilles des stocks min."));
    Navigator->setDataSource(Data->dsParents);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel});
    Navigator->OnScroll = [this](QObject *) { Guarded([this] { Data->OpenDetails(); }); };
    GProduits->OnDraw = [this](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        // place() shows and moves child widgets of the viewport, so it is put off until the
        // drawing under way is over.
        QTimer::singleShot(0, this, [this] { Guarded([this] { place(); }); });
    };
    connect(ApplyButton, &QPushButton::clicked, this, GuardSlot([this] { Apply(); }));
    TDM::ApplyFormLook(this);
    Guarded([this] { Data->Open(); });
}

void TSaisieMinF::RefreshData()
{
    Data->Produits->Refresh();
}

void TSaisieMinF::place()
{
    // Nothing moves while a row of Details is being edited or inserted, or while the grid is
    // hidden. The code below thus reads an open set in browse state.
    if (!Data->Details->Active() || Data->Details->State() != dsBrowse || !GProduits->isVisible())
        return;
    const bool entry = Data->OnEntryLine();
    for (QWidget *w : {rxRef, rxRef_O, rxD, qoCB})
        w->setVisible(entry);
    QteEdit->show();
    m_overlay->Place();
    // With the focus in QteEdit its value may be half typed, so it is left alone. Otherwise it
    // starts at 0 on the entry line and shows the stored QTE on other rows.
    if (!QteEdit->hasFocus())
        QteEdit->setValue(entry ? 0 : Data->Details->FieldByName(QStringLiteral("QTE"))->AsFloat());
}

void TSaisieMinF::Apply()
{
    // A grid name still being typed is posted first, so the dialog works on stored grids. If
    // Post() throws, the dialog does not open.
    if (Data->Parents->State() != dsBrowse)
        Data->Parents->Post();
    TFChangeTaux dlg(this);
    dlg.TMarge->hide();
    dlg.DataSet = Data->Parents;
    connect(dlg.Valider, &QPushButton::clicked, &dlg, GuardSlot([&dlg] { dlg.StockMin(); }));
    dlg.exec();
}

bool TSaisieMinF::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool search = Watched == rxRef || Watched == rxRef_O || Watched == rxD || Watched == qoCB;
    if (search && Event->type() == QEvent::FocusIn) {
        // Remembered so that, once the quantity is entered, the next product is searched for in
        // the same edit.
        m_searchedIn = static_cast<QLineEdit *>(Watched);
        VueProduit->Popup(GProduits->viewport(), m_overlay->CurrentRowRect());
    }
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *k = static_cast<QKeyEvent *>(Event);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
        // Any other key but Left and Right shows the products under the row.
        if (search && k->key() != Qt::Key_Left && k->key() != Qt::Key_Right)
            VueProduit->Popup(GProduits->viewport(), m_overlay->CurrentRowRect());
        return QWidget::eventFilter(Watched, Event);
    }
    if (Watched == qoCB) {
        // An unknown barcode gives 0 and throws before the focus moves, so the operator stays in
        // qoCB. A known one becomes the current row of Produits, where EnterQuantity() looks for
        // it. Enter is consumed in both cases.
        Guarded([this] {
            const int p = ProductOfBarcode(qoCB->text().trimmed());
            if (p == 0)
                throw Exception(QStringLiteral("Le code à barres que vous avez introduit n'existe pas."));
            Data->Produits->Locate(QStringLiteral("CODE"), p);
            FocusAndSelect(QteEdit);
        });
        return true;
    }
    if (Watched == rxRef || Watched == rxRef_O || Watched == rxD) {
        FocusAndSelect(QteEdit);
        return true;
    }
    if (Watched == QteEdit) {
        Guarded([this] {
            // Taken before EnterQuantity(), which moves the current row of Details as it locates
            // or appends.
            const bool added = Data->OnEntryLine();
            Data->EnterQuantity(QteEdit->Value());
            // A product added gets an NL below that of the entry line, so Next() steps from it to
            // the entry line again. A product already in the grid has its row updated instead, and
            // Next() may land on another stored row; the search edit then does not get the focus.
            Data->Details->Next();
            for (QLineEdit *e : {rxRef, rxRef_O, rxD, qoCB})
                e->clear();
            place();
            // A product added, the next one is searched for as this one was, as on every entry
            // row; a stored row's quantity goes on down the column. At once: the keys typed on
            // meanwhile are the next product's.
            if (added && Data->OnEntryLine())
                FocusAndSelectAtOnce(m_searchedIn ? m_searchedIn : rxRef);
        });
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
