/*
 * Edits the composition of one kit line of a sales document. TFKIT copies the line's KITBL rows
 * into an in-memory data set, closes them with a row for typing a new component, and lays its
 * editors over the grid. Changes go straight to KITBL by SQL and load() then rebuilds the copy, so
 * the data set is never the source of what is stored. TKitPage puts this into a tab of the editor
 * and opens it for the current line when that line is a kit.
 */
#include "sales/documents/KitBL.h"
#include "core/session/OptionNames.h"
#include "documents/editor/PageOnDemand.h"
#include "documents/lineentry/EntryEdits.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/session/Rights.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/KitLots.h"
#include "sales/documents/SalesEditor.h"
#include "sales/documents/SalesPricing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace
{

TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

} // namespace

// The order of the calls matters: the grid needs dsKit from createKit, the overlay needs the grid,
// and the drop-down needs both the search boxes and the overlay.
TFKIT::TFKIT(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FKIT"));
    auto *v = new QVBoxLayout(this);
    Titre = new QLabel(this);
    Titre->setObjectName(QStringLiteral("Titre"));
    v->addWidget(Titre);
    createKit();
    kitGrid = new TProGrid(this);
    kitGrid->setObjectName(QStringLiteral("kitGrid"));
    kitGrid->setDataSource(dsKit);
    AddGridColumns(kitGrid, {{"REF", "Réf.", 120}, {"D", "Désignation", 300}, {"QTE", "Quantité", 90}});
    v->addWidget(kitGrid, 1);
    buildLineEditors(v);
    buildProductDropDown();
    for (QWidget *w : std::initializer_list<QWidget *>{rxRef_, rxD_, QteKit})
        w->installEventFilter(this);
    connect(Minus, &QPushButton::clicked, this, GuardSlot([this] { RemoveComponent(); }));
    // load() moves through the data set row by row; m_loading keeps those moves from redrawing the
    // editors each time.
    kitBL->AfterScroll = [this](TDataSet *) {
        if (!m_loading)
            Guarded([this] { scrolled(); });
    };
}

// Only defines the fields. The data set itself is created, and emptied, by each load().
void TFKIT::createKit()
{
    kitBL = new TqoDataSet(this);
    kitBL->setObjectName(QStringLiteral("kitBL"));
    kitBL->FieldDefs().append(TFieldDef(QStringLiteral("NL"), ftInteger));
    kitBL->FieldDefs().append(TFieldDef(QStringLiteral("PRODUIT"), ftInteger));
    kitBL->FieldDefs().append(TFieldDef(QStringLiteral("REF"), ftString, 60));
    kitBL->FieldDefs().append(TFieldDef(QStringLiteral("D"), ftString, 200));
    kitBL->FieldDefs().append(TFieldDef(QStringLiteral("QTE"), ftFloat));
    dsKit = new TDataSource(this);
    dsKit->setDataSet(kitBL);
}

void TFKIT::buildLineEditors(QVBoxLayout *v)
{
    rxRef_ = new TRecherche(this);
    rxRef_->setObjectName(QStringLiteral("rxRef_"));
    rxD_ = new TRecherche(this);
    rxD_->setObjectName(QStringLiteral("rxD_"));
    // Without a product list the searches have nothing to look in, and ConfirmKit then refuses a
    // new component.
    if (DM && DM->Produits) {
        rxRef_->setDataSet(DM->Produits);
        rxD_->setDataSet(DM->Produits);
    }
    rxRef_->setField(QStringLiteral("REF"));
    rxD_->setField(QStringLiteral("D"));
    QteKit = new QLineEdit(this);
    QteKit->setObjectName(QStringLiteral("QteKit"));
    QteKit->setAlignment(Qt::AlignRight);
    Minus = new QPushButton(QStringLiteral("Supprime cette ligne"), this);
    Minus->setObjectName(QStringLiteral("Minus"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Minus);
    v->addLayout(row);
    m_overlay = new TLineEntryOverlay(kitGrid);
    m_overlay->AddEditor(rxRef_, QStringLiteral("REF"));
    m_overlay->AddEditor(rxD_, QStringLiteral("D"));
    m_overlay->AddEditor(QteKit, QStringLiteral("QTE"));
    // The quantity is the last column: its editor keeps the column's width, not the grid's rest.
    QteKit->setMaximumWidth(90);
}

void TFKIT::buildProductDropDown()
{
    auto *products = new TDataSource(this);
    products->setDataSet(DM ? DM->Produits : nullptr);
    dbProd = new TRowDropDown(this, QStringLiteral("dbProd"), products, {rxRef_, rxD_});
    dbProd->AddColumn(QStringLiteral("REF"), QStringLiteral("Réf."), 110);
    dbProd->AddColumn(QStringLiteral("D"), QStringLiteral("Désignation"), 260);
    dbProd->AddColumn(QStringLiteral("STOCK"), QStringLiteral("Stock"), 80);
    if (CanSeeCosts())
        dbProd->AddColumn(QStringLiteral("PMP"), QStringLiteral("PMP"), 80);
    m_overlay->SetFloatingWindow(dbProd);
    // textEdited fires for typing only, not for setText, so filling the boxes in OnChoose does not
    // open the list again.
    for (TRecherche *search : {rxRef_, rxD_})
        connect(search, &QLineEdit::textEdited, this, GuardSlot([this](const QString &) {
                    dbProd->Popup(kitGrid->viewport(), m_overlay->CurrentRowRect());
                }));
    dbProd->OnChoose = [this] {
        TDataSet *p = DM ? DM->Produits : nullptr;
        if (!p || !p->Active() || p->IsEmpty())
            return;
        // The searches locate as their text changes: the clicked product stays the one chosen.
        const int chosen = F(p, "CODE")->AsInteger();
        rxRef_->setText(F(p, "REF")->AsString());
        rxD_->setText(F(p, "D")->AsString());
        p->Locate(QStringLiteral("CODE"), chosen);
        QteKit->setFocus();
        QteKit->selectAll();
    };
}

// Bl and Nauto together identify the kit line and NL a component within it. The statements that
// change or remove a component use all three.
void TFKIT::OpenKit(int Bl, int Nauto, const QString &Caption)
{
    m_bl = Bl;
    m_nauto = Nauto;
    Titre->setText(QStringLiteral("  Modification de la composition du produit : ") + Caption);
    load(0);
}

// Keep is the product to return to after the reload; with 0, or when that product is gone, the
// current row becomes the one for a new component.
void TFKIT::load(int Keep)
{
    m_loading = true;
    // Clears the flag even when the query throws; otherwise later moves in the grid would no
    // longer update the editors.
    struct Restore {
        bool &Flag;
        ~Restore() { Flag = false; }
    } restore{m_loading};
    kitBL->Close();
    kitBL->CreateDataSet();
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    // The LEFT JOIN keeps a component whose product is not found in PRODUITS; it shows with an
    // empty reference and name. The loop below reads the columns by position, so its list of names
    // must follow the order of the SELECT.
    q.prepare(
        QStringLiteral("SELECT K.NL, K.PRODUIT, P.REF, P.D, K.QTE\n"
                       "FROM KITBL K\n"
                       "LEFT JOIN PRODUITS P ON P.CODE=K.PRODUIT\n"
                       "WHERE (K.BL=?) AND (K.NAUTO=?) AND (K.NL<>2147483647) AND (K.PRODUIT<>2147483647)\n"
                       "ORDER BY K.NL"));
    q.addBindValue(m_bl);
    q.addBindValue(m_nauto);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    while (q.next()) {
        kitBL->Append();
        int i = 0;
        for (const char *name : {"NL", "PRODUIT", "REF", "D", "QTE"})
            F(kitBL, name)->setValue(q.value(i++));
        kitBL->Post();
    }
    // The row where a new component is typed closes the list.
    kitBL->Append();
    F(kitBL, "PRODUIT")->setAsInteger(Placeholder);
    F(kitBL, "D")->setAsString(QStringLiteral("Cliquez ici pour insérer un nouveau produit"));
    kitBL->Post();
    if (Keep == 0 || !kitBL->Locate(QStringLiteral("PRODUIT"), Keep))
        kitBL->Last();
    // The moves made while loading were ignored, so one direct call sets the editors for the row
    // finally reached.
    m_loading = false;
    scrolled();
}

bool TFKIT::onNewRow() const
{
    return kitBL->Active() && !kitBL->IsEmpty() && F(kitBL, "PRODUIT")->AsInteger() == Placeholder;
}

// Fits the editors to the current row: the searches show only on the row for a new component, the
// delete button only on an existing one.
void TFKIT::scrolled()
{
    const bool newRow = onNewRow();
    // Remembered before the visibility changes, so the searches are cleared only on arriving from
    // a component row and not when the same row is shown again. isVisibleTo answers for the widget
    // itself even while the whole page is hidden.
    const bool wasShown = rxRef_->isVisibleTo(this);
    rxRef_->setVisible(newRow);
    rxD_->setVisible(newRow);
    Minus->setVisible(!newRow && kitBL->Active() && !kitBL->IsEmpty());
    QteKit->setText(newRow ? QString() : QString::number(F(kitBL, "QTE")->AsFloat(), 'g', 12));
    QteKit->setVisible(kitBL->Active() && !kitBL->IsEmpty());
    m_overlay->Place();
    if (newRow && !wasShown) {
        rxRef_->ForceClear();
        rxD_->ForceClear();
        if (isVisible())
            rxRef_->setFocus();
    }
}

// Stores the quantity typed, for an existing component or a new one. False means nothing was
// stored and the operator stays where they are: no positive quantity, no product chosen, or a
// question declined. nl tells the two cases apart below: 0 means a row to insert.
bool TFKIT::ConfirmKit()
{
    const double q = LineEditValue(QteKit);
    if (q <= 0)
        return false;
    int product = 0;
    int nl = 0;
    double old = 0;
    if (onNewRow()) {
        TDataSet *p = DM ? DM->Produits : nullptr;
        if (!p || !p->Active() || p->IsEmpty() || rxRef_->text().trimmed().isEmpty())
            return false;
        product = F(p, "CODE")->AsInteger();
        if (F(p, "NATURE")->AsInteger() != 1)
            throw Exception(QStringLiteral("Option non implémentée\rImpossible d'insérer"));
        // Locate leaves the entry row when it finds the product. If the operator declines, Last()
        // goes back to it; if they accept, nl turns the insert into an update. The typed quantity
        // replaces the old one: 3 stored and 2 typed gives 2, not 5.
        if (kitBL->Locate(QStringLiteral("PRODUIT"), product)) {
            if (MsgDlg(QStringLiteral("Le produit inséré existe déja. Désirez-vous le mettre à jour ?"),
                       mtConfirmation, mbYes | mbNo) != mrYes) {
                kitBL->Last();
                return false;
            }
            nl = F(kitBL, "NL")->AsInteger();
            old = F(kitBL, "QTE")->AsFloat();
        }
    } else {
        product = F(kitBL, "PRODUIT")->AsInteger();
        nl = F(kitBL, "NL")->AsInteger();
        old = F(kitBL, "QTE")->AsFloat();
    }
    // An unchanged quantity is not written. A product new to the kit cannot end here, since its
    // old quantity is 0 and q is above 0.
    if (q == old) {
        load(product);
        return true;
    }
    if (nl != 0) {
        ExecSql(TDM::SQLConName,
                QStringLiteral("UPDATE KITBL SET QTE=? WHERE (BL=?) AND (NAUTO=?) AND (NL=?)"),
                {q, m_bl, m_nauto, nl});
    } else {
        // A component managed by lot leaves the stock from the lot chosen for it, as a sold
        // product's does.
        QVariant lot;
        // For a product without lots, lot stays null and is inserted as such. Cancelling the
        // choice of a lot leaves before any statement has run.
        if (const std::optional<KitLots::TComponent> byLot =
                KitLots::AddedComponent(product, m_bl, m_nauto)) {
            const std::optional<int> chosen = KitLots::Ask(*byLot, this);
            if (!chosen)
                return false;
            lot = *chosen;
        }
        // Numbers 1, 2 and 4 give 5; a kit with no component gives null, read as 0, and so 1.
        // Numbers made here therefore start at 1, and 0 stays free to mean "none".
        const int next =
            SelectValue(TDM::SQLConName,
                        QStringLiteral("select MAX(NL)\nFROM KITBL\nWHERE (NAUTO=?)AND(BL=?) AND "
                                       "(NL<>2147483647)"),
                        {m_nauto, m_bl})
                .toInt() +
            1;
        ExecSql(
            TDM::SQLConName,
            QStringLiteral("INSERT INTO KITBL (BL, NAUTO, NL, PRODUIT, QTE, LOT) VALUES (?, ?, ?, ?, ?, ?)"),
            {m_bl, m_nauto, next, product, q, lot});
    }
    if (DM && DM->Produits && DM->Produits->Active())
        DM->CalcCMUP();
    load(product);
    return true;
}

void TFKIT::RemoveComponent()
{
    if (onNewRow() || !kitBL->Active() || kitBL->IsEmpty())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?"), mtConfirmation,
               mbYes | mbNo) != mrYes)
        return;
    // The row for a new component counts too: a record count of 2 means one component is left, and
    // it may go only when NULL_FORMULAS is set.
    if (kitBL->RecordCount() <= 2 &&
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT COALESCE(NULL_FORMULAS, 0) FROM ENTREPRISE"))
                .toInt() == 0)
        throw Exception(
            QStringLiteral("Impossible de supprimer cette ligne.\rIl doit y avoir au moins un produit dans "
                           "la composition du produit, objet de modification."));
    ExecSql(TDM::SQLConName, QStringLiteral("DELETE FROM KITBL WHERE (BL=?) AND (NAUTO=?) AND (NL=?)"),
            {m_bl, m_nauto, F(kitBL, "NL")->AsInteger()});
    // Read before load() replaces the rows. The product list is then moved to the removed
    // component, because CalcCMUP takes no product as argument.
    const int product = F(kitBL, "PRODUIT")->AsInteger();
    if (DM && DM->Produits && DM->Produits->Active() && DM->Produits->Locate(QStringLiteral("CODE"), product))
        DM->CalcCMUP();
    load(0);
}

// Gives the three editors the keyboard of a grid row: Enter goes from a search to the quantity and
// from there to storing the line, and the arrows pass from box to box at the ends of the text.
bool TFKIT::eventFilter(QObject *Watched, QEvent *Event)
{
    // What the operator types replaces the product the search box shows.
    if (Event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(Watched))
            e->selectAll();
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    // Only Shift, Ctrl and Alt are tested, so Enter on the numeric keypad, which carries a
    // modifier of its own, still counts.
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    bool taken = false;
    Guarded([&] {
        if (Watched == QteKit) {
            if (enter || k == Qt::Key_Down || k == Qt::Key_Up) {
                // Set before ConfirmKit, so the key is used up even when the line is refused or an
                // exception ends the block.
                taken = true;
                // ConfirmKit has reloaded the rows and stands on the stored product. After the
                // last component, Next() reaches the row for a new one, ready for the next entry.
                if (ConfirmKit()) {
                    if (k == Qt::Key_Up)
                        kitBL->Prior();
                    else
                        kitBL->Next();
                }
            } else if (k == Qt::Key_Escape) {
                // Escape only empties the boxes; the stored component is not changed.
                rxRef_->ForceClear();
                rxD_->ForceClear();
                QteKit->clear();
                taken = true;
            } else if (k == Qt::Key_Left && QteKit->cursorPosition() == 0 && rxD_->isVisible()) {
                rxD_->setFocus();
                taken = true;
            } else if (k == Qt::Key_Right && QteKit->cursorPosition() == QteKit->text().size() &&
                       rxRef_->isVisible()) {
                // Closes the circle: moving right goes from reference to name to quantity and back
                // to the reference, while the searches are visible.
                rxRef_->setFocus();
                taken = true;
            }
        } else if (Watched == rxRef_ || Watched == rxD_) {
            if (enter) {
                QteKit->setFocus();
                QteKit->selectAll();
                taken = true;
            } else if (k == Qt::Key_Escape) {
                rxRef_->ForceClear();
                rxD_->ForceClear();
                QteKit->setFocus();
                taken = true;
            } else if (k == Qt::Key_Left && Watched == rxD_ && rxD_->BofLine()) {
                rxRef_->setFocus();
                taken = true;
            } else if (k == Qt::Key_Right && static_cast<TRecherche *>(Watched)->EofLine()) {
                QWidget *next = Watched == rxD_ ? static_cast<QWidget *>(QteKit) : rxD_;
                next->setFocus();
                taken = true;
            }
        }
    });
    return taken;
}

// ---- The page ---------------------------------------------------------------------------

TKitPage::TKitPage(TSalesEditor *Editor) : QObject(Editor), m_editor(Editor)
{
    // The composition's controls are made when the page is first shown.
    m_page = new TPageOnDemand(Editor->Corps, [this](QWidget *Page) {
        auto *v = new QVBoxLayout(Page);
        v->setContentsMargins(0, 0, 0, 0);
        // KitBL is null until this callback has run; the slot below calls Build() before it uses
        // it.
        KitBL = new TFKIT(Page);
        KitBL->setObjectName(QStringLiteral("Nomenclature"));
        v->addWidget(KitBL);
    });
    m_page->setObjectName(QStringLiteral("NomenclaturePage"));
    Editor->Corps->insertTab(1, m_page, QStringLiteral("Nomenclature"));
    connect(Editor->Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int Index) {
                if (m_editor->Corps->widget(Index) != m_page)
                    return;
                // A line that is not a kit sends the operator back to the first page. That raises
                // currentChanged again, but the slot returns at once because the page shown is no
                // longer this one.
                if (!kitLine()) {
                    m_editor->Corps->setCurrentIndex(0);
                    return;
                }
                TDataSet *l = m_editor->Frame()->Lines;
                m_page->Build();
                KitBL->OpenKit(F(l, "BL")->AsInteger(), F(l, "NAUTO")->AsInteger(),
                               F(l, "REF")->AsString() + QStringLiteral("  ") + F(l, "D")->AsString());
            }));
    // Only changes the tab; the currentChanged slot above then loads the composition. A hidden or
    // disabled tab leaves the double click without effect.
    Editor->LineGrid->OnDblClick = [this](QObject *) {
        Guarded([this] {
            const int page = m_editor->Corps->indexOf(m_page);
            if (m_editor->Corps->isTabVisible(page) && m_editor->Corps->isTabEnabled(page))
                m_editor->Corps->setCurrentIndex(page);
        });
    };
}

// True only for a stored kit line the user may open. The tests on the editor and the data set come
// first because the fields of an empty set or of the entry row say nothing about a kit.
bool TKitPage::kitLine() const
{
    const TSalesDocumentData *d = m_editor->Frame();
    const TDataSet *l = d->Lines;
    if (!m_editor->IsReady() || !l->Active() || l->IsEmpty() || d->IsPlaceholder())
        return false;
    // FindField is used because its result may be null: a document whose lines have no
    // NOMENCLATURE field simply has no kits.
    const TField *kit = l->FindField(QStringLiteral("NOMENCLATURE"));
    // Users denied the compositions never open them.
    return kit && kit->AsInteger() != 0 && F(l, "PRODUIT")->AsInteger() != 0 &&
           !RightBit(Rights::NoLineComposition);
}

// The tab is shown or hidden for the document as a whole but enabled only on a kit line, so it
// stays in place while the operator moves between lines.
void TKitPage::Follow(bool Visible)
{
    m_visible = Visible;
    const int page = m_editor->Corps->indexOf(m_page);
    m_editor->Corps->setTabVisible(page, Visible);
    m_editor->Corps->setTabEnabled(page, Visible && kitLine());
}
