/*
 * Lets the operator choose, create, change or delete the lots of one product, on two stacked
 * pages: 0 is the form for a single lot, 1 the list. OpenLots loads the lots of a product for a
 * lot kind and keeps both values so that the same query can be run again. The state of the Lots
 * dataset steers the buttons: while browsing, OK returns the current LOT in Tag, and while
 * inserting or editing it saves first. The text, date and combo edits are not bound to the
 * dataset, so they are filled when a lot is opened or inserted and copied back by saveLot. The
 * m_guard flag marks changes made by the code itself, which the handlers must not take for the
 * operator's.
 */
#include "stock/products/Lots.h"
#include "core/session/OptionNames.h"
#include "stock/documents/HiddenCosts.h"

#include "core/services/LotChoice.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "components/qoHeaders.h"
#include "components/qoPanel.h"
#include "core/mainwindow/WindowPlacement.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/qoMessages.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString NewCaption = QStringLiteral("Nouveau lot");
const QString EditCaption = QStringLiteral("Modifification du lot");
const QString ChooseCaption = QStringLiteral("Sélectionner ce lot");
const QString SaveCaption = QStringLiteral("Valider");
// A list row with this code is not offered in the combos.
constexpr int NoCode = 2147483647;

// The edit becomes a child of the returned widget, so hiding that widget removes label and edit
// together. nextLotEdit relies on this when it asks the parent of an edit whether it is visible.
QWidget *row(QWidget *parent, QLabel *label, QWidget *edit)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    label->setFixedWidth(140);
    l->addWidget(label);
    l->addWidget(edit, 1);
    w->setFixedHeight(23);
    return w;
}

void fillCombo(QComboBox *c, TDataSet *list, const QString &labelField)
{
    c->clear();
    // The blank first item carries a null value, so leaving it selected makes saveLot write null.
    // It is added even when there is no list.
    c->addItem(QString(), QVariant());
    if (!list)
        return;
    if (!list->Active())
        TDM::RefreshDataSet(list);
    for (list->First(); !list->Eof(); list->Next()) {
        const int code = list->FieldByName(QStringLiteral("CODE"))->AsInteger();
        if (code == NoCode)
            continue;
        c->addItem(list->FieldByName(labelField)->AsString(), code);
    }
}

void selectCode(QComboBox *c, const QVariant &code)
{
    // A null code, or one the combo does not hold, selects the blank item at index 0.
    const int i = code.isNull() ? 0 : c->findData(code.toInt());
    c->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

TFLots::TFLots(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLots"));
    setWindowTitle(QStringLiteral("Sélection d'un lot"));
    // The dataset and its source come first because the list page binds its grid to dsLots.
    createLots();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    Header = new TqoHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral("Assistant \"Sélection d'un lot\""));
    Header->setFixedHeight(26);
    lay->addWidget(Header);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    lay->addWidget(Pages, 1);
    // The order fixes the page numbers used all through this class: the lot form becomes index 0
    // and the list index 1.
    buildLotPage();
    buildListPage();
    lay->addLayout(buildButtonBar());
    buildMenu();

    resize(720, 380);
    restorePlacement();
    Pages->setCurrentIndex(1);
    cbDisponibles->setEnabled(true);
    HideCosts(this, {QStringLiteral("CMUP")});
}

// Sets up the query, the fields and the events, but opens nothing: OpenLots replaces the SQL text
// and opens the dataset once the product is known.
void TFLots::createLots()
{
    QLots = new TSQLQuery(this);
    QLots->setObjectName(QStringLiteral("QLots"));
    QLots->setConnectionName(TDM::SQLConName);
    QLots->setSQL(QStringLiteral("SELECT *\nFROM LOTS\nWHERE (PRODUIT=:PRODUIT)"));
    Lots = new TqoDataSet(this);
    Lots->setObjectName(QStringLiteral("Lots"));
    Lots->setDataSet(QLots);
    // The key first: the repair of a refused insertion gives the first field a new key.
    for (const char *name : {"LOT", "PRODUIT", "STOCK", "EXTERIEUR", "NUMERO", "EXTENSION", "COULEUR",
                             "TAILLE", "EXPDATE", "MANUFACTUREDATE", "NATURE", "CMUP"})
        Lots->AddField(QString::fromLatin1(name), ftUnknown);
    Lots->AddField(QStringLiteral("_Couleur"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Couleur"));
    Lots->AddField(QStringLiteral("_Taille"), ftString, 100, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Taille"));
    Lots->AddField(QStringLiteral("Disponible"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Stock non affecté"));
    Lots->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
    Lots->setIndexName(QStringLiteral("NUMERO"));
    Lots->OnCalcFields = [](TDataSet *D) {
        // A lot without colour or size names none: no lookup (a missing code re-reads the list).
        TField *colour = D->FieldByName(QStringLiteral("COULEUR"));
        TField *size = D->FieldByName(QStringLiteral("TAILLE"));
        if (!colour->IsNull())
            D->FieldByName(QStringLiteral("_Couleur"))->setAsString(ColourName(colour->AsInteger()));
        if (!size->IsNull())
            D->FieldByName(QStringLiteral("_Taille"))->setAsString(SizeName(size->AsInteger()));
        // Stock not held elsewhere: STOCK 12 with EXTERIEUR 5 shows 7. The value is calculated for
        // display and has no column in LOTS.
        D->FieldByName(QStringLiteral("Disponible"))
            ->setAsFloat(D->FieldByName(QStringLiteral("STOCK"))->AsFloat() -
                         D->FieldByName(QStringLiteral("EXTERIEUR"))->AsFloat());
    };
    // Hooked on the dataset, so each Append switches to the lot form and empties its edits without
    // the caller doing it.
    Lots->AfterInsert = [this](TDataSet *) { LotsAfterInsert(); };
    Lots->BeforePost = [this](TDataSet *D) { LotsBeforePost(D); };
    // Moving to another row can change whether there is a lot to modify or delete.
    Lots->AfterScroll = [this](TDataSet *) { updateRowButtons(); };
    dsLots = new TDataSource(this);
    dsLots->setObjectName(QStringLiteral("dsLots"));
    dsLots->setDataSet(Lots);
    if (DM)
        DM->AttachPostingHandlers(Lots, TDM::ppMasterData);
}

QHBoxLayout *TFLots::buildButtonBar()
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 8);
    cbDisponibles = new QCheckBox(QStringLiteral("Afficher uniquement les lots disponibles"), this);
    cbDisponibles->setObjectName(QStringLiteral("cbDisponibles"));
    bar->addWidget(cbDisponibles);
    bar->addStretch(1);
    Nouveau = new TqoButton(NewCaption, this);
    Nouveau->setObjectName(QStringLiteral("Nouveau"));
    Modifier = new TqoButton(QStringLiteral("Modifier le lot"), this);
    Modifier->setObjectName(QStringLiteral("Modifier"));
    OK = new TqoButton(ChooseCaption, this);
    OK->setObjectName(QStringLiteral("OK"));
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    for (TqoButton *b : {Nouveau, Modifier, OK, Annuler}) {
        b->setFixedSize(b == OK ? 130 : 110, 25);
        bar->addWidget(b);
    }

    connect(OK, &TqoButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Annuler, &TqoButton::clicked, this, [this] { Guarded([this] { AnnulerClick(); }); });
    connect(Modifier, &TqoButton::clicked, this, [this] { Guarded([this] { ModifierLot(); }); });
    connect(Nouveau, &TqoButton::clicked, this, [this] { Guarded([this] { NouveauLot(); }); });
    // Runs the last query again with the new setting of the box. The box is disabled while the lot
    // form is shown, since OpenLots cancels an insertion or edit in progress.
    connect(cbDisponibles, &QCheckBox::toggled, this, [this] { Guarded([this] { OpenLots(PX, LK); }); });
    return bar;
}

void TFLots::buildMenu()
{
    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    QAction *mNew = Menu->addAction(QStringLiteral("Nouveau"));
    QAction *mEdit = Menu->addAction(QStringLiteral("Modifier"));
    QAction *mDelete = Menu->addAction(QStringLiteral("Supprimer"));
    connect(mNew, &QAction::triggered, this, [this] { Guarded([this] { NouveauLot(); }); });
    connect(mEdit, &QAction::triggered, this, [this] { Guarded([this] { ModifierLot(); }); });
    connect(mDelete, &QAction::triggered, this, [this] { Guarded([this] { SupprimerLot(); }); });
    // Modifying and deleting need a current row, so both entries are greyed on an empty or closed
    // list, while a new lot can still be added.
    connect(Menu, &QMenu::aboutToShow, this, [this, mEdit, mDelete] {
        const bool has = Lots->Active() && !Lots->IsEmpty();
        mEdit->setEnabled(has);
        mDelete->setEnabled(has);
    });
}

TFLots::~TFLots() = default;

void TFLots::buildLotPage()
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("NouveauLot"));
    auto *pl = new QVBoxLayout(page);
    LotPanel = new TqoPanel(page);
    LotPanel->setObjectName(QStringLiteral("LotPanel"));
    pl->addWidget(LotPanel, 1);
    auto *v = new QVBoxLayout(LotPanel);
    v->setContentsMargins(12, 8, 12, 8);
    v->setSpacing(0);
    LotCaption = new QLabel(QStringLiteral("Informations sur le lot"), LotPanel);
    LotCaption->setObjectName(QStringLiteral("LotCaption"));
    QFont bold = LotCaption->font();
    bold.setBold(true);
    LotCaption->setFont(bold);
    v->addWidget(LotCaption);
    v->addSpacing(8);

    lNumero = new QLabel(LotNumberCaption(), LotPanel);
    eNumero = new QLineEdit(LotPanel);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setMaxLength(100);
    v->addWidget(row(LotPanel, lNumero, eNumero));

    lExtension = new QLabel(LotExtensionCaption(), LotPanel);
    eExtension = new QLineEdit(LotPanel);
    eExtension->setObjectName(QStringLiteral("eExtension"));
    eExtension->setMaxLength(100);
    pExtension = row(LotPanel, lExtension, eExtension);
    eFabrication = new TDateEdit(LotPanel);
    eFabrication->setObjectName(QStringLiteral("eFabrication"));
    pFabrication = row(LotPanel, new QLabel(QStringLiteral("Date de fabrication"), LotPanel), eFabrication);
    eExpiration = new TDateEdit(LotPanel);
    eExpiration->setObjectName(QStringLiteral("eExpiration"));
    pExpiration = row(LotPanel, new QLabel(QStringLiteral("Date d'expiration"), LotPanel), eExpiration);
    eCouleur = new QComboBox(LotPanel);
    eCouleur->setObjectName(QStringLiteral("eCouleur"));
    pCouleur = row(LotPanel, new QLabel(QStringLiteral("Couleur"), LotPanel), eCouleur);
    eTaille = new QComboBox(LotPanel);
    eTaille->setObjectName(QStringLiteral("eTaille"));
    pTaille = row(LotPanel, new QLabel(QStringLiteral("Taille"), LotPanel), eTaille);
    // Keep this order in step with the chain in nextLotEdit, which decides where Enter goes next.
    for (QWidget *p : {pExtension, pFabrication, pExpiration, pCouleur, pTaille})
        v->addWidget(p);
    v->addSpacing(8);

    rbNature0 = new QRadioButton(QStringLiteral("Lot destiné à la revente et à la production"), LotPanel);
    rbNature0->setObjectName(QStringLiteral("rbNature0"));
    rbNature0->setProperty("Tag", 0);
    rbNature1 = new QRadioButton(QStringLiteral("Lot destiné à la production"), LotPanel);
    rbNature1->setObjectName(QStringLiteral("rbNature1"));
    rbNature1->setProperty("Tag", 1);
    v->addWidget(rbNature0);
    v->addWidget(rbNature1);
    for (QRadioButton *rb : {rbNature0, rbNature1}) {
        // A change of choice signals both buttons, the one switched off too, so only the one
        // switched on writes its nature. With m_guard set the button was checked by
        // setNatureChecked and the dataset must not be touched.
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on && !m_guard)
                Guarded([this, rb] { NatureLot(rb->property("Tag").toInt()); });
        });
        rb->installEventFilter(this);
    }
    v->addSpacing(8);
    cbSelect =
        new QCheckBox(QStringLiteral("Sélectionner le lot créé/ modifié  après sa validation"), LotPanel);
    cbSelect->setObjectName(QStringLiteral("cbSelect"));
    cbSelect->setChecked(true);
    v->addWidget(cbSelect);
    v->addStretch(1);

    // These edits share the event filter so that Enter moves to the next visible one through
    // nextLotEdit.
    for (QWidget *w : {static_cast<QWidget *>(eNumero), static_cast<QWidget *>(eExtension),
                       static_cast<QWidget *>(eFabrication), static_cast<QWidget *>(eExpiration),
                       static_cast<QWidget *>(eCouleur), static_cast<QWidget *>(eTaille)})
        w->installEventFilter(this);
    Pages->addWidget(page);
}

void TFLots::buildListPage()
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("LotsDisponibles"));
    auto *pl = new QVBoxLayout(page);
    pl->setContentsMargins(4, 4, 4, 4);
    GLots = new TProGrid(page);
    GLots->setObjectName(QStringLiteral("GLots"));
    GLots->setDataSource(dsLots);
    // Rows are not edited in the grid: changes go through the lot form and saveLot.
    GLots->setReadOnly(true);
    GLots->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GLots, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { Menu->popup(GLots->mapToGlobal(p)); });
    struct Col {
        const char *field;
        QString title;
        int width;
    };
    // FormShow later deletes, by field name, the columns whose lot option is off, so a column
    // renamed here must be renamed there as well.
    const Col cols[] = {{"NUMERO", LotNumberCaption(), 110},
                        {"EXTENSION", LotExtensionCaption(), 80},
                        {"_Couleur", QStringLiteral("Couleur"), 70},
                        {"_Taille", QStringLiteral("Taille"), 60},
                        {"MANUFACTUREDATE", QStringLiteral("Date de fabrication"), 90},
                        {"EXPDATE", QStringLiteral("Date d'expiration"), 90},
                        {"STOCK", QStringLiteral("Stock"), 60},
                        {"EXTERIEUR", QStringLiteral("Stock dépôts, délégués"), 80},
                        {"Disponible", QStringLiteral("Stock non affecté"), 80},
                        {"CMUP", QStringLiteral("PMP"), 60}};
    for (const Col &c : cols) {
        TFieldColumn *col = GLots->AddColumn();
        col->setFieldName(QString::fromLatin1(c.field));
        col->Title()->setCaption(c.title);
        col->setWidth(c.width);
    }
    GLots->OnDblClick = [this](QObject *) { Guarded([this] { OKClick(); }); };
    // The search edit follows the clicked row and shows its number fully selected, so the next key
    // typed starts a new search.
    GLots->OnClick = [this](QObject *) {
        if (Lots->Active() && !Lots->IsEmpty())
            showCurrentNumber(-1);
    };
    // The controls are placed from the event loop, after the drawing is over, so that no child
    // widget of the grid is moved while it paints.
    GLots->OnDraw = [this](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        QTimer::singleShot(0, this, [this] { placeRowControls(); });
    };
    pl->addWidget(GLots, 1);

    rxLot = new QLineEdit(GLots->viewport());
    rxLot->setObjectName(QStringLiteral("rxLot"));
    rxLot->installEventFilter(this);
    // textEdited is sent for the operator's typing only, not for setText. showCurrentNumber can
    // therefore complete the number without starting another search.
    connect(rxLot, &QLineEdit::textEdited, this, [this] { Guarded([this] { rxLotChange(); }); });
    m_overlay = new TLineEntryOverlay(GLots);
    m_overlay->AddEditor(rxLot, QStringLiteral("NUMERO"));
    Supprimer = m_overlay->AddRowButton(QStringLiteral("Supprimer"), QStringLiteral("X"),
                                        QStringLiteral("Supprimer"));
    connect(Supprimer, &QToolButton::clicked, this, [this] { Guarded([this] { SupprimerLot(); }); });
    Pages->addWidget(page);
}

int TFLots::PageIndex() const
{
    return Pages->currentIndex();
}

// True while a lot is being inserted or changed and not yet posted or cancelled. OK, the new lot
// button and the row buttons all depend on it.
bool TFLots::Editing() const
{
    return Lots->State() == dsInsert || Lots->State() == dsEdit;
}

void TFLots::OpenLots(int Produit, int LotKind)
{
    // Kept for the availability box, which opens the same product and kind again.
    PX = Produit;
    LK = LotKind;
    QString sql = QStringLiteral("SELECT *\rFROM LOTS\rWHERE (PRODUIT=:PRODUIT)");
    bool show0 = true, show1 = true;
    // The kind limits the natures listed and the nature buttons offered. For example, -2 lists
    // natures 0 and 2 and hides the button for nature 1, while 1 lists 0 and 1 with both buttons.
    // A value without a case, such as the -1 from ShowProductLots, lists every nature.
    switch (LotKind) {
    case -2:
        sql += QStringLiteral("\rAND (NATURE  IN (0, 2))");
        show1 = false;
        break;
    case 0:
        sql += QStringLiteral("\rAND (NATURE =0)");
        show0 = show1 = false;
        break;
    case 1:
        sql += QStringLiteral("\rAND (NATURE IN (0, 1))");
        break;
    case 2:
        sql += QStringLiteral("\rAND (NATURE =2)");
        show0 = show1 = false;
        break;
    default:
        break;
    }
    rbNature0->setVisible(show0);
    rbNature1->setVisible(show1);
    // Only a stock of exactly zero is left out: a lot at -3 stays in the list.
    if (cbDisponibles->isChecked())
        sql += QStringLiteral("\rAND (STOCK<>0)");
    // A lot still being typed is given up before the dataset closes, so its changes are lost.
    if (Editing())
        Lots->Cancel();
    Lots->Close();
    QLots->setSQL(sql);
    QLots->ParamByName(QStringLiteral("PRODUIT"))->setAsInteger(Produit);
    Lots->Open();
    // The defaults are set on each opening because product and kind may differ from the last call.
    // They fill the row that Append creates.
    Lots->FieldByName(QStringLiteral("PRODUIT"))->setDefaultExpression(QString::number(Produit));
    Lots->FieldByName(QStringLiteral("LOT"))->setDefaultExpression(QStringLiteral("1"));
    // Kind 2 creates lots of nature 2. The other kinds start at 0, even kind 1, where the operator
    // can still pick nature 1 with its button.
    Lots->FieldByName(QStringLiteral("NATURE"))
        ->setDefaultExpression(LotKind == 2 ? QStringLiteral("2") : QStringLiteral("0"));
    // Kept by the database: never written back, and their change is no conflict.
    for (const char *name : {"STOCK", "EXTERIEUR", "CMUP"}) {
        TField *kept = Lots->FieldByName(QString::fromLatin1(name));
        kept->setReadOnly(true);
        kept->setProviderFlags(0);
    }
    Lots->FieldByName(QStringLiteral("NUMERO"))->setDisplayLabel(LotNumberCaption());
    Lots->FieldByName(QStringLiteral("EXTENSION"))->setDisplayLabel(LotExtensionCaption());
    showList();
}

// Drops what only makes sense for choosing a lot. With OK hidden, a lot is saved by pressing Enter
// past the last edit or by asking for another new lot, and since the box is unchecked OKClick goes
// back to the list after saving.
void TFLots::EmbedInProductCard()
{
    m_embedded = true;
    Header->hide();
    OK->hide();
    cbSelect->hide();
    cbSelect->setChecked(false);
}

void TFLots::ShowProductLots(int Produit)
{
    // -1 matches no case in OpenLots, so lots of every nature are listed and both nature buttons
    // are offered.
    OpenLots(Produit, -1);
}

void TFLots::FormShow()
{
    TDM::ApplyFormLook(this);
    // Optional panels follow the company's lot options; hidden ones leave no gap.
    pExtension->setVisible(OptLot[LotField::Extension]);
    pFabrication->setVisible(OptLot[LotField::ManufactureDate]);
    pExpiration->setVisible(OptLot[LotField::ExpiryDate]);
    pCouleur->setVisible(OptLot[LotField::Colour]);
    pTaille->setVisible(OptLot[LotField::Size]);
    lNumero->setText(LotNumberCaption());
    lExtension->setText(LotExtensionCaption());
    const struct {
        const char *field;
        bool on;
    } optional[] = {{"EXTENSION", OptLot[LotField::Extension]},
                    {"MANUFACTUREDATE", OptLot[LotField::ManufactureDate]},
                    {"EXPDATE", OptLot[LotField::ExpiryDate]},
                    {"_Couleur", OptLot[LotField::Colour]},
                    {"_Taille", OptLot[LotField::Size]}};
    for (const auto &o : optional)
        if (!o.on)
            GLots->DeleteColumn(QString::fromLatin1(o.field));
    // The combos are filled here, at the first showing, and only for the options in use.
    fillLists();
    // With the search edit focused, the operator can type a lot number at once.
    if (Pages->currentIndex() == 1)
        rxLot->setFocus(Qt::OtherFocusReason);
}

void TFLots::fillLists()
{
    if (!DM)
        return;
    if (OptLot[LotField::Colour])
        fillCombo(eCouleur, DM->Couleurs, QStringLiteral("COULEUR"));
    if (OptLot[LotField::Size])
        fillCombo(eTaille, DM->Taille, QStringLiteral("LIBELLE"));
}

void TFLots::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A widget can be shown many times, but the columns are removed and the lists filled only the
    // first time.
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TFLots::closeEvent(QCloseEvent *e)
{
    savePlacement();
    QDialog::closeEvent(e);
}

void TFLots::done(int r)
{
    // Stored before the base class hides the dialog.
    savePlacement();
    QDialog::done(r);
}

namespace
{
// The placement the form storage keeps, shared by the two lot dialogs.
const QString PlacementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/Lots");
} // namespace

void TFLots::restorePlacement()
{
    // Inside the product card the placement belongs to the host, so the stored one is neither
    // applied here nor overwritten by savePlacement.
    if (!m_embedded)
        RestoreWindowPlacement(this, PlacementKey);
}

void TFLots::savePlacement()
{
    if (!m_embedded)
        StoreWindowPlacement(this, PlacementKey);
}

// Returns to the choosing state. It does not end an edit: callers post or cancel first.
void TFLots::showList()
{
    Pages->setCurrentIndex(1);
    OK->setCaption(ChooseCaption);
    cbDisponibles->setEnabled(true);
    updateRowButtons();
    // Waits for the event loop, so that the page just switched to can be laid out before the
    // controls are put over its row.
    QTimer::singleShot(0, this, [this] { placeRowControls(); });
}

// Opens the form on an existing lot, so the current row must be the one to change. A new lot takes
// the other way in, LotsAfterInsert, which empties the edits instead of loading them.
void TFLots::showLotPage(const QString &Caption)
{
    Pages->setCurrentIndex(0);
    LotCaption->setText(Caption);
    OK->setCaption(SaveCaption);
    cbDisponibles->setEnabled(false);
    loadLotEdits();
    eNumero->setFocus(Qt::OtherFocusReason);
}

void TFLots::loadLotEdits()
{
    auto value = [this](const char *f) { return Lots->FieldByName(QString::fromLatin1(f))->Value(); };
    eNumero->setText(value("NUMERO").toString());
    eExtension->setText(value("EXTENSION").toString());
    // A null date arrives as an invalid QDate, and saveLot writes an invalid date as null.
    eFabrication->setDate(value("MANUFACTUREDATE").toDate());
    eExpiration->setDate(value("EXPDATE").toDate());
    selectCode(eCouleur, value("COULEUR"));
    selectCode(eTaille, value("TAILLE"));
    setNatureChecked(value("NATURE").toInt());
}

void TFLots::setNatureChecked(int Nature)
{
    // Without the guard, checking a button would run NatureLot, which writes the nature and can
    // put the dataset into edit state.
    m_guard = true;
    // Other natures, such as 2, have no button and leave both as they are.
    if (Nature == 1)
        rbNature1->setChecked(true);
    else if (Nature == 0)
        rbNature0->setChecked(true);
    m_guard = false;
}

void TFLots::updateRowButtons()
{
    // There must be a saved current lot, so an empty list, a lot being typed or a LOT of 0 hides
    // both buttons. The delete button is further limited to the list page, as it sits on the grid.
    const bool has = Lots->Active() && !Lots->IsEmpty() && !Editing() &&
                     Lots->FieldByName(QStringLiteral("LOT"))->AsInteger() != 0;
    Supprimer->setVisible(has && Pages->currentIndex() == 1);
    Modifier->setVisible(has);
}

void TFLots::placeRowControls()
{
    if (!GLots || Pages->currentIndex() != 1)
        return;
    m_overlay->Place();
}

// Moves the list to a lot whose number begins with the text, whatever its case: "ab" finds "AB12".
// When it returns false for an empty text or a closed dataset, no search was made and the row has
// not moved.
bool TFLots::locateNumberStart(const QString &Text)
{
    if (!Lots->Active() || Text.isEmpty())
        return false;
    return Lots->Locate(QStringLiteral("NUMERO"), Text, loCaseInsensitive | loPartialKey);
}

void TFLots::showCurrentNumber(int SelectFrom)
{
    const QString number = Lots->FieldByName(QStringLiteral("NUMERO"))->AsString();
    rxLot->setText(number);
    // Selects backwards from the end so that the caret stays after the typed part. With "AB" typed
    // and "AB12" found, setSelection(4, -2) selects "12" and leaves the caret at 2, so the next
    // key replaces the completed tail. A negative SelectFrom selects the whole number.
    if (SelectFrom >= 0 && SelectFrom <= number.size())
        rxLot->setSelection(number.size(), SelectFrom - number.size());
    else
        rxLot->selectAll();
}

void TFLots::rxLotChange()
{
    const int caret = rxLot->cursorPosition();
    // Only the text left of the caret was typed; what follows may be left over from the last
    // completion. When nothing matches, the edit keeps the text as it is.
    const QString typed = rxLot->text().left(caret);
    if (locateNumberStart(typed))
        showCurrentNumber(typed.size());
}

void TFLots::rxLotBackspace()
{
    QString text = rxLot->text();
    // With a completed tail selected, its start is where the typed part ends.
    int caret = rxLot->hasSelectedText() ? rxLot->selectionStart() : rxLot->cursorPosition();
    if (caret <= 0)
        return;
    // Takes one typed character away as well as the tail: "AB12" with "12" selected becomes a
    // search for "A". Deleting only the tail would let the next completion bring it straight back.
    const QString kept = text.left(caret - 1);
    if (locateNumberStart(kept)) {
        showCurrentNumber(kept.size());
    } else {
        rxLot->setText(kept);
        rxLot->setCursorPosition(kept.size());
    }
}

void TFLots::rxLotEnter()
{
    const QString typed = rxLot->text();
    const QString current = Lots->Active() && !Lots->IsEmpty()
                                ? Lots->FieldByName(QStringLiteral("NUMERO"))->AsString()
                                : QString();
    // The current row is chosen if its number begins with the text, in any case. An empty text
    // passes this test too, so Enter alone takes the current lot.
    if ((Lots->Active() && !Lots->IsEmpty()) && current.toUpper().startsWith(typed.toUpper())) {
        OKClick();
        return;
    }
    // Reached with blanks that do not begin the current number, or with an empty list, where
    // OKClick raises the message that no lot is chosen.
    if (typed.trimmed().isEmpty()) {
        OKClick();
        return;
    }
    if (MsgDlg(QStringLiteral("Le n° de lot introduit n'est pas disponible\rDésirez-vous le créer ?"),
               mtConfirmation, mbYes | mbNo) != 6)
        return;
    NouveauLot();
    // The number must be set after NouveauLot, because its Append runs LotsAfterInsert, which
    // empties the edit.
    eNumero->setText(typed);
    eNumero->setCursorPosition(typed.size());
}

void TFLots::OKClick()
{
    // Nothing is being typed, so OK means choosing: the caller finds the key in Tag and gets
    // result 1.
    if (!Editing()) {
        if (!Lots->Active() || Lots->IsEmpty())
            throw Exception(QString::fromUtf8(ILotDialog::NoLotChosen));
        Tag = Lots->FieldByName(QStringLiteral("LOT"))->AsInteger();
        done(1);
        return;
    }
    if (eNumero->text().trimmed().isEmpty())
        throw Exception(QStringLiteral("La saisie du n° de lot est obligatoire."));
    // saveLot has already shown the error and put the form back, so the dialog simply stays open.
    if (!saveLot())
        return;
    if (cbSelect->isChecked() && !m_embedded) {
        // Read again after the post, so Tag gets the key the row holds once it is saved.
        Tag = Lots->FieldByName(QStringLiteral("LOT"))->AsInteger();
        done(1);
        return;
    }
    showList();
}

bool TFLots::saveLot()
{
    // The state and, below, the key are read before the post because a refused one may leave the
    // dataset browsing or on another row.
    const bool inserting = Lots->State() == dsInsert;
    auto write = [this] {
        Lots->FieldByName(QStringLiteral("NUMERO"))->setAsString(eNumero->text().trimmed());
        const QString ext = eExtension->text();
        // Blank text is stored as null, but other text is kept as typed, unlike the number, which
        // is trimmed.
        Lots->FieldByName(QStringLiteral("EXTENSION"))
            ->setValue(ext.trimmed().isEmpty() ? QVariant() : QVariant(ext));
        const QDate made = eFabrication->Date(), expires = eExpiration->Date();
        Lots->FieldByName(QStringLiteral("MANUFACTUREDATE"))
            ->setValue(made.isValid() ? QVariant(QDateTime(made, QTime())) : QVariant());
        Lots->FieldByName(QStringLiteral("EXPDATE"))
            ->setValue(expires.isValid() ? QVariant(QDateTime(expires, QTime())) : QVariant());
        Lots->FieldByName(QStringLiteral("COULEUR"))->setValue(eCouleur->currentData());
        Lots->FieldByName(QStringLiteral("TAILLE"))->setValue(eTaille->currentData());
        // The nature is written only from a button that is offered. With kind 2 both are hidden,
        // so the 2 set by default stays. isHidden tells whether the button itself was hidden,
        // whatever the state of its parents.
        if (rbNature0->isChecked() && !rbNature0->isHidden())
            Lots->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
        else if (rbNature1->isChecked() && !rbNature1->isHidden())
            Lots->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
    };
    const int key = Lots->FieldByName(QStringLiteral("LOT"))->AsInteger();
    try {
        write();
        Lots->Post();
        return true;
    } catch (const EAbort &) {
        // An abort goes straight to the caller, without the repair or the message below.
        throw;
    } catch (const Exception &e) {
        // The typed values stay in the edits; the lot goes back to where it was so that the
        // operator can correct it and save again.
        if (!Editing()) {
            // A refused insertion gets a fresh row, and the guard stops LotsAfterInsert from
            // emptying the edits. The next saveLot copies them into that row. A refused change
            // finds its lot again by key and reopens it.
            if (inserting) {
                m_guard = true;
                Lots->Append();
                m_guard = false;
            } else if (Lots->Locate(QStringLiteral("LOT"), key)) {
                Lots->Edit();
            }
        }
        Pages->setCurrentIndex(0);
        OK->setCaption(SaveCaption);
        eNumero->setFocus(Qt::OtherFocusReason);
        // An exception without text restores the form silently.
        if (!e.Message.isEmpty())
            MsgDlg(e.Message, mtError, mbOK);
        return false;
    }
}

void TFLots::LotsAfterInsert()
{
    // Set only while saveLot appends the replacement row.
    if (m_guard)
        return; // a refused lot put back: its typed values stay
    eNumero->clear();
    eExtension->clear();
    eFabrication->setDate(QDate());
    eExpiration->setDate(QDate());
    eCouleur->setCurrentIndex(0);
    eTaille->setCurrentIndex(0);
    Pages->setCurrentIndex(0);
    // Reads the nature the new row received, so the checked button agrees with the default that
    // OpenLots chose.
    setNatureChecked(Lots->FieldByName(QStringLiteral("NATURE"))->AsInteger());
    OK->setCaption(SaveCaption);
    cbDisponibles->setEnabled(false);
    updateRowButtons();
    eNumero->setFocus(Qt::OtherFocusReason);
}

void TFLots::LotsBeforePost(TDataSet *DataSet)
{
    TField *ext = DataSet->FieldByName(QStringLiteral("EXTENSION"));
    // Applies to any post of this dataset, so an extension made only of spaces is stored as null
    // even if it was not written by saveLot.
    if (ext->AsString().trimmed().isEmpty())
        ext->Clear();
}

// From the list it starts a new lot. From the form it first saves the lot in progress, so several
// can be entered in a row.
void TFLots::NouveauLot()
{
    if (Pages->currentIndex() == 1) {
        // An active filter could hide the row about to be added.
        Lots->setFiltered(false);
        Lots->Append();
    } else if (!Editing()) {
        Lots->Append();
    } else {
        if (eNumero->text().trimmed().isEmpty())
            throw Exception(QStringLiteral("La saisie du n° de lot est obligatoire."));
        // The next lot is started only if this one was accepted; otherwise its values stay in the
        // form to be corrected.
        if (saveLot())
            Lots->Append();
        eNumero->setFocus(Qt::OtherFocusReason);
    }
    LotCaption->setText(NewCaption);
    OK->setCaption(SaveCaption);
    // Undoes the locking done by ModifierLot, since the nature can be chosen while a lot is new.
    rbNature0->setEnabled(true);
    rbNature1->setEnabled(true);
}

void TFLots::ModifierLot()
{
    if (!Lots->Active() || Lots->IsEmpty())
        return;
    // Removing the filter may move the current row, so the lot is found again by its key before
    // editing.
    const int key = Lots->FieldByName(QStringLiteral("LOT"))->AsInteger();
    Lots->setFiltered(false);
    Lots->Locate(QStringLiteral("LOT"), key);
    // The nature of an existing lot cannot be changed here. nextLotEdit skips disabled buttons, so
    // Enter in the last edit saves at once.
    rbNature0->setEnabled(false);
    rbNature1->setEnabled(false);
    Lots->Edit();
    // Edit does not raise AfterInsert, so the page is switched and the edits are loaded
    // explicitly.
    showLotPage(EditCaption);
    Modifier->hide();
}

// On the form, gives up the insertion or change and goes back to the list; on the list, closes the
// dialog.
void TFLots::AnnulerClick()
{
    if (Pages->currentIndex() == 0) {
        if (Editing())
            Lots->Cancel();
        showList();
        return;
    }
    // Differs from the 1 given for a chosen lot, and Tag is not set on this path.
    done(2);
}

void TFLots::SupprimerLot()
{
    if (!Lots->Active() || Lots->IsEmpty())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce lot de la liste des lots"),
               mtConfirmation, mbYes | mbNo) != 6)
        return;
    try {
        Lots->Delete();
    } catch (const Exception &e) {
        updateRowButtons();
        // A lot in stock or named by lines, recipes or production stays: the database gives
        // no reason of its own then.
        if (e.Message == DeleteRefusedText())
            throw Exception(QStringLiteral("Impossible de supprimer ce lot."));
        throw;
    }
    // Deleting the last lot leaves an empty list, where the row buttons must disappear.
    updateRowButtons();
}

void TFLots::NatureLot(int Nature)
{
    if (!Lots->Active())
        return;
    // A field can be written only in insert or edit state. A new lot is already inserting and
    // keeps that state.
    if (!Editing())
        Lots->Edit();
    Lots->FieldByName(QStringLiteral("NATURE"))->setAsInteger(Nature);
}

void TFLots::nextLotEdit(QWidget *From)
{
    const QList<QWidget *> chain = {eNumero, eExtension, eFabrication, eExpiration, eCouleur, eTaille};
    // A widget outside the chain gives -1, so the search then begins at the number edit.
    const int at = int(chain.indexOf(From));
    for (int i = at + 1; i < chain.size(); ++i) {
        // Asks the row around the edit, since FormShow hides rows and not edits. With only
        // extension and size shown, Enter in the extension goes straight to the size.
        if (chain[i]->parentWidget()->isVisibleTo(LotPanel)) {
            chain[i]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Past the last edit: the nature, or the choice itself when no nature can be chosen.
    QRadioButton *first = rbNature0->isVisibleTo(LotPanel) && rbNature0->isEnabled()   ? rbNature0
                          : rbNature1->isVisibleTo(LotPanel) && rbNature1->isEnabled() ? rbNature1
                                                                                       : nullptr;
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        OKClick();
}

// Gives Enter, Backspace and the arrows their meaning in the search edit, and Enter its meaning in
// the lot form. A handled key is swallowed, so neither the widget nor the dialog's own Enter
// handling sees it.
bool TFLots::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    bool handled = false;
    if (watched == rxLot) {
        if (enter) {
            Guarded([this] { rxLotEnter(); });
            handled = true;
        } else if (key == Qt::Key_Backspace) {
            Guarded([this] { rxLotBackspace(); });
            handled = true;
        } else if ((key == Qt::Key_Down || key == Qt::Key_Up) && Lots->Active() && !Lots->IsEmpty()) {
            // The arrows move the list while the focus stays in the search edit, which then shows
            // the new row's number fully selected. On an empty list they keep their usual effect.
            Guarded([this, key] {
                key == Qt::Key_Down ? Lots->Next() : Lots->Prior();
                showCurrentNumber(-1);
            });
            handled = true;
        }
    } else if (watched == rbNature0 || watched == rbNature1) {
        // The nature is the last step of the form, so Enter on it confirms the lot.
        if (enter) {
            Guarded([this] { OKClick(); });
            handled = true;
        }
    } else if (enter) {
        auto *combo = qobject_cast<QComboBox *>(watched);
        // While a combo's list is open, Enter belongs to it and picks the highlighted entry
        // instead of moving on.
        if (!(combo && combo->view() && combo->view()->isVisible())) {
            Guarded([this, watched] { nextLotEdit(static_cast<QWidget *>(watched)); });
            handled = true;
        }
    }
    if (handled)
        return true;
    return QDialog::eventFilter(watched, event);
}
