/*
 * Lets a user enter customer or supplier payments, allocate them to documents, and list them; what
 * differs between the two sides comes from TPaymentTexts and from the side held in the payment
 * data. Each list runs a template query from a one-record criteria set, and its insert and edit
 * actions lead to OpenPaymentWindow, which gets a tab from the main window and then calls NewRG or
 * EditRG. The payment window edits one payment through TPaymentData, whose datasets feed its
 * controls. NavigatorScroll brings the lines, the third party's balance and the unallocated amount
 * in step with the current payment. TX, TDocument and Numero describe the document being paid and
 * hold good only after MX has run.
 */
#include "core/mainwindow/WindowPlacement.h"
#include "documents/payments/PaymentForms.h"

#include "components/GraphBtn.h"
#include "components/GridRows.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "documents/editor/DocumentWidgets.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/Routines.h"
#include "core/services/PaymentDocument.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/Guard.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace
{
// The payment window keeps its check boxes and its placement under this one key, so two windows
// with the same section would share them.
QString configKey(const QString &Section)
{
    return QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/") + Section;
}

// The fit to the title comes last because it needs the final caption and the wished width, both
// set just before.
TFieldColumn *column(TProGrid *G, const QString &Field, const QString &Title, int Width)
{
    TFieldColumn *c = G->AddColumn();
    c->setFieldName(Field);
    c->Title()->setCaption(Title);
    c->setWidth(Width);
    FitColumnToTitle(c);
    return c;
}

// The bound field receives the key of the chosen row, while the user sees the display field, which
// is also the first column of the drop-down list. An empty caption hides the title and gives it no
// width; otherwise each title takes 130 pixels, which keeps the controls of a form aligned.
TqoDBLookupEdit *lookup(QWidget *parent, const QString &name, TDataSource *ds, const QString &field,
                        const QString &caption, TDataSource *list, const QString &key, const QString &display)
{
    auto *e = new TqoDBLookupEdit(parent);
    e->setObjectName(name);
    e->setShowTitle(!caption.isEmpty());
    e->setTitleCaption(caption);
    e->setTitleWidth(caption.isEmpty() ? 0 : 130);
    e->setLookupSource(list);
    e->setLookupField(key);
    e->setLookupDisplay(display);
    e->LookupColumns().Add()->setFieldName(display);
    e->setDataSource(ds);
    e->setDataField(field);
    return e;
}

// Follows the same title rule as the lookups, so plain fields and pickers line up when they share
// a layout column.
TqoDBEdit *edit(QWidget *parent, const QString &name, TDataSource *ds, const QString &field,
                const QString &caption)
{
    auto *e = new TqoDBEdit(parent);
    e->setObjectName(name);
    e->setShowTitle(!caption.isEmpty());
    e->setTitleCaption(caption);
    e->setTitleWidth(caption.isEmpty() ? 0 : 130);
    e->setDataSource(ds);
    e->setDataField(field);
    return e;
}

// A null dataset gives a null source, which lets the windows be built while there is no data
// module. Each call makes a new source that belongs to the owner; callers who want two controls on
// one source must keep the result.
TDataSource *sourceOf(TDataSet *D, QObject *owner)
{
    if (!D)
        return nullptr;
    auto *s = new TDataSource(owner);
    s->setDataSet(D);
    return s;
}

// Finds the tab by the form it holds. A null result means the form stands in a window of its own
// or there is no main window, and callers must be ready for it.
TqoTabsheet *sheetOf(const QWidget *form)
{
    if (!MF)
        return nullptr;
    for (int i = 0; i < MF->TabCount(); ++i)
        if (TqoTabsheet *t = MF->Tab(i); t && t->Fenetre == form)
            return t;
    return nullptr;
}

// The payment lists show what is left to allocate; the amount column says at a glance
// whether money came in or went out.
void amountDrawing(TProGrid *G, bool Document)
{
    // The handler is stored in the grid it captures, so the bare pointer does not outlive its
    // target. Each early return leaves the cell to the grid's own drawing.
    G->OnDraw = [G, Document](QObject *, const QRect &Rect, int, TFieldColumn *Column, TPaintState State,
                              QPainter &Canvas) {
        if (!Column || Column->FieldName().compare(QLatin1String("MONTANT"), Qt::CaseInsensitive) != 0)
            return;
        TDataSet *D = G->DataSource() ? G->DataSource()->DataSet() : nullptr;
        TField *f = D ? D->FindField(QStringLiteral("MONTANT")) : nullptr;
        if (!f)
            return;
        // Zero counts as not positive: an amount of 0 takes the red, like a refund of -50.
        const bool positive = f->AsFloat() > 0;
        // The highlighted row of the full list keeps the grid's own colours.
        if (!Document && State != psNone)
            return;
        QColor text = Qt::black;
        // The document's list tints the cell's background, selected or not, and keeps black text.
        // The full list changes only the text, to red for money that went out.
        if (Document) {
            Canvas.fillRect(Rect, LightenColor(positive ? QColor(0, 0x80, 0) : QColor(255, 0, 0), 80));
        } else if (!positive) {
            text = Qt::red;
        }
        if (State == psFocused)
            text = Qt::black;
        // Tells the grid that this cell is already painted, so it must be set only on the path
        // that really draws.
        Column->LockDrawing = true;
        Canvas.setPen(text);
        // DisplayText carries the money format given to the field when the list opened; the raw
        // number would lose it.
        Canvas.drawText(Rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, f->DisplayText());
    };
}

// The flag must match the one given to addListFields for the same list, since the Denomination
// field exists only when both are true.
void listColumns(TProGrid *G, bool withThirdParty, const QString &thirdPartyTitle)
{
    column(G, QStringLiteral("NUMERO"), QStringLiteral("N°"), 60);
    column(G, QStringLiteral("OPDATE"), QStringLiteral("Date"), 80);
    if (withThirdParty)
        column(G, QStringLiteral("Denomination"), thirdPartyTitle, 180);
    column(G, QStringLiteral("MONTANT"), QStringLiteral("Montant"), 90);
    column(G, QStringLiteral("NotAffected"), QStringLiteral("Montant non affecté"), 110);
    column(G, QStringLiteral("OBSERVATION"), QStringLiteral("Informations sur l'opération"), 200);
    column(G, QStringLiteral("eCaisse"), QStringLiteral("Caisse / Banque"), 120);
    column(G, QStringLiteral("eETAT"), QStringLiteral("Etat"), 80);
    column(G, QStringLiteral("Utilisateur"), QStringLiteral("Etabli par"), 100);
}

// The calculated columns both payment lists show.
void addListFields(TDataSet *RG, bool withThirdParty)
{
    // Both list constructors add these fields before their dataset is first opened, so that they
    // are part of its structure when the rows arrive.
    RG->AddField(QStringLiteral("eETAT"), ftString, 30, fkCalculated);
    RG->AddField(QStringLiteral("eCaisse"), ftString, 100, fkCalculated);
    RG->AddField(QStringLiteral("NotAffected"), ftFloat, 0, fkCalculated);
    RG->AddField(QStringLiteral("Utilisateur"), ftString, 100, fkCalculated);
    if (withThirdParty)
        RG->AddField(QStringLiteral("Denomination"), ftString, 300, fkCalculated);
    // The users' names are asked of the server once per user while the list is open, not once
    // per row shown.
    auto names = std::make_shared<QHash<int, QString>>();
    // The two handlers share ownership of the name cache, so it lives as long as either of them.
    // It is emptied at each opening, so a user renamed in the meantime shows the new name after a
    // refresh.
    RG->AfterOpen = [names](TDataSet *D) {
        names->clear();
        ShowAsMoney(D,
                    {QStringLiteral("MONTANT"), QStringLiteral("REGLEMENT"), QStringLiteral("NotAffected")});
    };
    RG->OnCalcFields = [withThirdParty, names](TDataSet *D) {
        D->FieldByName(QStringLiteral("eETAT"))
            ->setAsString(TPaymentData::StateLabel(D->FieldByName(QStringLiteral("ETAT"))->AsInteger()));
        D->FieldByName(QStringLiteral("eCaisse"))
            ->setAsString(DM->CashDeskName(D->FieldByName(QStringLiteral("CAISSE"))->AsInteger()));
        // The subtraction is done in the money type rather than in doubles, so no rounding dust
        // shows up as an unallocated amount. A MONTANT of 500 with a REGLEMENT of 120 gives 380.
        D->FieldByName(QStringLiteral("NotAffected"))
            ->setAsFloat(FromMoney(ToMoney(D->FieldByName(QStringLiteral("MONTANT"))->Value()) -
                                   ToMoney(D->FieldByName(QStringLiteral("REGLEMENT"))->Value())));
        const int user = D->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger();
        auto name = names->constFind(user);
        if (name == names->constEnd())
            name = names->insert(user, DM->NomDuCommercial(user));
        D->FieldByName(QStringLiteral("Utilisateur"))->setAsString(*name);
        // The list's own text brings the name with the row (no lookup per row shown); a
        // template changed on site without it asks the shared list of third parties.
        if (withThirdParty) {
            const TField *listed = D->FindField(QStringLiteral("TIERS_NOM"));
            D->FieldByName(QStringLiteral("Denomination"))
                ->setAsString(listed ? listed->AsString()
                                     : ThirdPartyName(D->FieldByName(QStringLiteral("TIERS"))->AsInteger()));
        }
    };
}

// A list of a whole year is read a screenful or two at a time.
constexpr int ListPacketRecords = 100;

// Actions 4 and 6 of the payment lists: a new payment, or the chosen one.
void OpenFromListAction(TDataSet *RG, int Index, bool &Continue, const std::function<void(int)> &Open)
{
    // Continue is cleared for both actions so that the navigator does not go on to insert or edit
    // in the list's own dataset. That holds for an edit on an empty list too: nothing opens, and
    // nothing else happens.
    if (Index == dxInsert) {
        Continue = false;
        // The value -1 travels through to OpenPaymentWindow, where it selects NewRG instead of
        // EditRG.
        Open(-1);
    } else if (Index == dxEdit) {
        Continue = false;
        if (RG->Active() && !RG->IsEmpty())
            Open(RG->FieldByName(QStringLiteral("CODE"))->AsInteger());
    }
}

// The caller still has to set OnExecute; without it insert and edit would not open the payment
// window.
TqoDataLink *listNavigator(QObject *owner, TDataSource *ds, const QString &caption, bool filter)
{
    auto *n = new TqoDataLink(owner);
    n->setObjectName(QStringLiteral("Navigator"));
    n->setCaption(caption);
    n->setDataSource(ds);
    if (filter)
        n->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxEdit, dxFilter});
    else
        n->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxEdit});
    return n;
}
} // namespace

// ---------------------------------------------------------------------------------- window

TPaymentWindow::TPaymentWindow(TPaymentData *D, const TPaymentTexts &Texts, QWidget *parent)
    : QWidget(parent), Data(D), m_texts(Texts)
{
    setWindowTitle(Texts.Caption);
    // The window takes ownership of the payment data here, so the caller must not delete it, and
    // it goes when the window does.
    Data->setParent(this);

    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    root->addLayout(head);
    // Rows are built from top to bottom, and Qt takes the default tab order from the order of
    // creation: moving one of these calls also changes the way the Tab key goes through the
    // fields.
    buildAmountRows(head);
    buildPartyRows(head);
    buildOptionRows(head);

    Documents = new QTabWidget(this);
    Documents->setObjectName(QStringLiteral("Documents"));
    Documents->addTab(buildAssignedPage(), QStringLiteral("Pièces assignées"));
    Documents->addTab(buildUnpaidPage(), QStringLiteral("Pièces non réglées"));
    root->addWidget(Documents, 1);
    // Has to follow both page builders, because it touches the filter buttons, the delete button,
    // the grid and the amount editor they create.
    wireDocuments();
    buildNavigator();
    restoreOptions();
    // The data object refuses an amount without knowing the controls; the window answers by
    // putting the user back in the amount field with the text selected, ready to be typed over.
    connect(Data, &TPaymentData::AmountRefused, this, [this] {
        eMontant->setFocus();
        eMontant->selectAll();
    });
    connect(Data, &TPaymentData::BalanceChanged, this, [this] { ShowData(); });
}

void TPaymentWindow::buildAmountRows(QGridLayout *head)
{
    // This editor is not bound to the dataset. NavigatorScroll and NewRG fill it, and its value
    // reaches the payment only as the argument of PostRG, so each path that stores the payment has
    // to pass it.
    eNumero = new TIntEditor(this);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setMinValue(0);
    auto *numLabel = new QLabel(QStringLiteral("N° :"), this);
    auto *numBox = new QHBoxLayout;
    numBox->addWidget(numLabel);
    numBox->addWidget(eNumero);
    head->addLayout(numBox, 0, 0);
    DateVers = edit(this, QStringLiteral("DateVers"), Data->dsRG, QStringLiteral("OPDATE"),
                    QStringLiteral("Date :"));
    head->addWidget(DateVers, 0, 1);
    // The amount's column is named by the texts. NewRG writes the proposed amount to the same
    // column, so the two must stay in agreement.
    eMontant =
        edit(this, QStringLiteral("eMontant"), Data->dsRG, m_texts.AmountColumn, QStringLiteral("Montant :"));
    const QString hint =
        QStringLiteral("Saisissez dans cette case une valeur positive s'il s'agit d'un règlement "
                       "et une valeur négative s'il s'agit d'un remboursement");
    eMontant->setToolTip(hint);
    head->addWidget(eMontant, 1, 0);
    NotAffectedLabel = new QLabel(this);
    NotAffectedLabel->setObjectName(QStringLiteral("NotAffected"));
    NotAffectedLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 16pt;"));
    head->addWidget(NotAffectedLabel, 1, 1);
    auto *note = new QLabel(hint, this);
    note->setWordWrap(true);
    head->addWidget(note, 2, 0, 1, 2);
}

void TPaymentWindow::buildPartyRows(QGridLayout *head)
{
    // Both pickers edit the same TIERS field over the same list, one showing the code and the
    // other the name. A choice made in either one therefore shows in the other through the
    // dataset.
    TDataSource *parties = sourceOf(Data->ThirdParties(), this);
    ePrincipal = lookup(this, QStringLiteral("ePrincipal"), Data->dsRG, QStringLiteral("TIERS"),
                        m_texts.ThirdParty, parties, QStringLiteral("CODE"), QStringLiteral("PRINCIPAL"));
    eDenomination = lookup(this, QStringLiteral("eDenomination"), Data->dsRG, QStringLiteral("TIERS"),
                           QString(), parties, QStringLiteral("CODE"), QStringLiteral("RSOUNOM"));
    // The lookup helper has already added each picker's own display column. This adds the other's
    // display and then the balance, so ePrincipal lists PRINCIPAL, RSOUNOM, SOLDE and
    // eDenomination lists RSOUNOM, PRINCIPAL, SOLDE.
    for (TqoDBLookupEdit *e : {ePrincipal, eDenomination}) {
        e->LookupColumns().Add()->setFieldName(e == ePrincipal ? QStringLiteral("RSOUNOM")
                                                               : QStringLiteral("PRINCIPAL"));
        e->LookupColumns().Add()->setFieldName(QStringLiteral("SOLDE"));
        // Codes are short and names long: each column as wide as what it shows.
        for (int i = 0; i < e->LookupColumns().Count(); ++i)
            e->LookupColumns().GetItem(i)->setAutoSize(true);
    }
    head->addWidget(ePrincipal, 3, 0);
    head->addWidget(eDenomination, 3, 1);
    eMP = lookup(this, QStringLiteral("eMP"), Data->dsRG, QStringLiteral("MP"), QStringLiteral("Mode :"),
                 sourceOf(DM ? DM->MP : nullptr, this), QStringLiteral("CODE"), QStringLiteral("MPAIEMENT"));
    head->addWidget(eMP, 4, 0);
    // This text also serves as the payment's reference: Save trims it and looks for another
    // payment carrying the same one.
    Observation = edit(this, QStringLiteral("Observation"), Data->dsRG, QStringLiteral("OBSERVATION"),
                       QStringLiteral("Informations :"));
    Observation->setMaxLength(50);
    head->addWidget(Observation, 4, 1);
    CBNature = lookup(this, QStringLiteral("CBNature"), Data->dsRG, QStringLiteral("ETAT"),
                      QStringLiteral("Etat du règlement :"), sourceOf(DM ? DM->EtatsPaiement : nullptr, this),
                      QStringLiteral("CODE"), QStringLiteral("LIBELLE"));
    head->addWidget(CBNature, 5, 0);
    LaCaisse = lookup(this, QStringLiteral("LaCaisse"), Data->dsRG, QStringLiteral("CAISSE"),
                      QStringLiteral("Caisse/Banque :"), sourceOf(DM ? DM->CaissesBanques : nullptr, this),
                      QStringLiteral("CODE"), QStringLiteral("LIBELLE"));
    head->addWidget(LaCaisse, 5, 1);
}

void TPaymentWindow::buildOptionRows(QGridLayout *head)
{
    auto *balance = new QHBoxLayout;
    balance->addWidget(new QLabel(m_texts.BalanceCaption, this));
    SC = new QLabel(this);
    SC->setObjectName(QStringLiteral("SC"));
    balance->addWidget(SC, 1);
    head->addLayout(balance, 6, 0);
    CheckDoublePaiement = new QCheckBox(
        QStringLiteral("Vérifeir s'il existe un règlement portant les mêmes références."), this);
    CheckDoublePaiement->setObjectName(QStringLiteral("CheckDoublePaiement"));
    cbParentWindow = new QCheckBox(
        QStringLiteral("Revenir à la fenêtre précédente après la validation de l'opération"), this);
    cbParentWindow->setObjectName(QStringLiteral("cbParentWindow"));
    // The default for a first use; restoreOptions changes it only when a value was stored.
    cbParentWindow->setChecked(true);
    head->addWidget(CheckDoublePaiement, 7, 0, 1, 2);
    head->addWidget(cbParentWindow, 8, 0, 1, 2);
}

QWidget *TPaymentWindow::buildAssignedPage()
{
    const bool customer = Data->Side().Customer;
    auto *assigned = new QWidget(Documents);
    assigned->setObjectName(QStringLiteral("PiecesAssignees"));
    auto *al = new QVBoxLayout(assigned);
    PiecesAffectees = new TProGrid(assigned);
    PiecesAffectees->setObjectName(QStringLiteral("PiecesAffectees"));
    PiecesAffectees->setDataSource(Data->dsDetails);
    column(PiecesAffectees, QStringLiteral("eNature"), QStringLiteral("Opération"), 180);
    column(PiecesAffectees, QStringLiteral("N°"), QStringLiteral("Observations/ Documents justificatifs"),
           220);
    // Due dates are shown on the customer side only, here and in the list of unpaid documents.
    if (customer)
        column(PiecesAffectees, QStringLiteral("eECHEANCE"), QStringLiteral("Echéance"), 70);
    column(PiecesAffectees, QStringLiteral("MONTANT"), QStringLiteral("Montant"), 100);
    al->addWidget(PiecesAffectees);
    // The button and the amount editor are children of the grid's viewport, not of the page, so
    // placeDetailEditors can position them directly in cell coordinates. They stay hidden until
    // there is a line to put them on.
    Minus = new QToolButton(PiecesAffectees->viewport());
    Minus->setObjectName(QStringLiteral("Minus"));
    Minus->setText(QStringLiteral("–"));
    Minus->setToolTip(QStringLiteral("Supprime cette ligne"));
    Minus->hide();
    eMontantDetail = edit(PiecesAffectees->viewport(), QStringLiteral("eMontantDetail"), Data->dsDetails,
                          QStringLiteral("MONTANT"), QString());
    eMontantDetail->hide();
    return assigned;
}

QWidget *TPaymentWindow::buildUnpaidPage()
{
    const bool customer = Data->Side().Customer;
    auto *unpaid = new QWidget(Documents);
    unpaid->setObjectName(QStringLiteral("PiecesNonReglees"));
    auto *ul = new QVBoxLayout(unpaid);
    auto *filterBox = new QGroupBox(QStringLiteral("Filtres"), unpaid);
    filterBox->setObjectName(QStringLiteral("Filtres"));
    auto *filters = new QHBoxLayout(filterBox);
    // The position in this array is the number FilterDocuments receives: 0 and 1 are values of
    // NATURE and 2 means no filter. Reordering the captions would change what each button selects.
    const char *captions[] = {"Règlements", "Avances", "Tout"};
    for (int i = 0; i < 3; ++i) {
        Filtres[i] = new QRadioButton(QString::fromUtf8(captions[i]), filterBox);
        Filtres[i]->setObjectName(QStringLiteral("Filtres%1").arg(i));
        filters->addWidget(Filtres[i]);
        // A click makes two buttons toggle, the one going off and the one going on; acting on the
        // second alone applies the filter once.
        connect(Filtres[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Guarded([this, i] { FilterDocuments(i); });
        });
    }
    filters->addStretch();
    ul->addWidget(filterBox);
    PiecesNonAffectees = new TProGrid(unpaid);
    PiecesNonAffectees->setObjectName(QStringLiteral("PiecesNonAffectees"));
    PiecesNonAffectees->setDataSource(Data->dsDocuments);
    column(PiecesNonAffectees, QStringLiteral("eDocument"), QStringLiteral("Document"), 150);
    column(PiecesNonAffectees, QStringLiteral("NUMERO"), QStringLiteral("Numéro"), 80);
    if (customer)
        column(PiecesNonAffectees, QStringLiteral("eECHEANCE"), QStringLiteral("Echéance"), 70);
    column(PiecesNonAffectees, QStringLiteral("INFOS"), QStringLiteral("N° d'origine"), 120);
    column(PiecesNonAffectees, QStringLiteral("OPDATE"), QStringLiteral("Date"), 80);
    column(PiecesNonAffectees, QStringLiteral("TTC"), QStringLiteral("Montant"), 100);
    column(PiecesNonAffectees, QStringLiteral("REGLEMENT"), QStringLiteral("Recouvrement"), 100);
    column(PiecesNonAffectees, QStringLiteral("Solde"), QStringLiteral("A régler"), 100);
    PiecesNonAffectees->OnDblClick = [this](QObject *) { AffecterPiece(); };
    // Enter on a document allocates it as the double-click does: a payment is entered and
    // allocated without the mouse.
    PiecesNonAffectees->OnKeyDown = [this](QObject *, int &Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // A key set to zero counts as handled, which keeps the grid from giving Enter a
            // meaning of its own as well.
            Key = 0;
            AffecterPiece();
        }
    };
    ul->addWidget(PiecesNonAffectees);
    return unpaid;
}

void TPaymentWindow::wireDocuments()
{
    // The toggled handler is already connected, so this also sets the NATURE=0 filter on the
    // documents before their page is ever shown.
    Filtres[0]->setChecked(true);
    // The signal comes after the tab has changed, so a refusal has to switch back. With no third
    // party chosen, a click on the second tab arrives as page 1 from 0, is refused, and ends with
    // index 0 and m_page 0.
    connect(Documents, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_pageChanging || page == m_page)
            return;
        // Refused: back to the page the user left.
        bool allowed = false;
        const int from = m_page;
        // An exception caught by Guarded leaves the answer at false, so a payment that cannot be
        // stored counts as a refusal.
        Guarded([&] { allowed = AllowAccessToNonAffectedPieces(page, from); });
        // Switching back emits currentChanged again; the flag makes the handler ignore its own
        // change.
        m_pageChanging = true;
        Documents->setCurrentIndex(allowed ? page : from);
        m_pageChanging = false;
        m_page = Documents->currentIndex();
    });
    connect(Minus, &QToolButton::clicked, this, [this] { Guarded([this] { MinusClick(); }); });
    // The two filters work together: focus entering the grid is handed to the amount editor, and
    // the editor's keys are turned into moves between lines.
    PiecesAffectees->installEventFilter(this);
    eMontantDetail->installEventFilter(this);
}

void TPaymentWindow::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(m_texts.Caption);
    Navigator->setDataSource(Data->dsRG);
    Navigator->setVisibleBtns({dxInsert, dxDelete, dxPost, dxCancel, dxPrint});
    Navigator->OnExecute = [this](QObject *S, int I, bool &C) { NavigatorExecute(S, I, C); };
    // NewRG and EditRG clear the flag while they load a payment, since opening and appending would
    // scroll through half-prepared states. They call NavigatorScroll themselves once the record is
    // ready.
    Navigator->OnScroll = [this](QObject *) {
        if (m_scrollAttached)
            NavigatorScroll();
    };
    // Separate sources on the same datasets do the listening, so the handlers set here take
    // nothing away from the sources the controls are bound to.
    auto *detailsNotify = new TDataSource(this);
    detailsNotify->setDataSet(Data->Details);
    detailsNotify->OnDataChange = [this](TDataSource *, TField *) { placeDetailEditors(); };
    auto *rgNotify = new TDataSource(this);
    rgNotify->setDataSet(Data->RG_);
    // The field is null when the whole record changed and not a single value. The unallocated
    // amount is refreshed in both cases, the third party's balance only when TIERS itself was
    // changed.
    rgNotify->OnDataChange = [this](TDataSource *, TField *F) {
        showNotAffected();
        // Either customer edit: the new third party's balance.
        if (F && F->FieldName() == QLatin1String("TIERS"))
            ShowData();
    };
}

void TPaymentWindow::restoreOptions()
{
    const QString key = configKey(m_texts.Section);
    const QString dbl = Registry::readValue(key, QStringLiteral("CheckDoublePaiement.Checked"));
    const QString back = Registry::readValue(key, QStringLiteral("cbParentWindow.Checked"));
    // Both "1" and "true" count as checked, although closeEvent writes only 1 or 0. A missing
    // value leaves this box unchecked.
    CheckDoublePaiement->setChecked(dbl == QLatin1String("1") ||
                                    dbl.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    // Tested for emptiness first, because this option is on by default and a missing value must
    // not switch it off.
    if (!back.isEmpty())
        cbParentWindow->setChecked(back == QLatin1String("1") ||
                                   back.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    // A window of its own (not a tab of the main window) comes back where it was left.
    RunOnFirstShow(this, [this] { RestoreWindowPlacement(this, configKey(m_texts.Section)); });
}

TPaymentWindow::~TPaymentWindow() = default;

void TPaymentWindow::closeEvent(QCloseEvent *e)
{
    // Losing the stored options is a small matter: whatever fails here is swallowed so that it
    // cannot keep the window from closing.
    try {
        const QString key = configKey(m_texts.Section);
        Registry::writeValue(key, QStringLiteral("CheckDoublePaiement.Checked"),
                             CheckDoublePaiement->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        Registry::writeValue(key, QStringLiteral("cbParentWindow.Checked"),
                             cbParentWindow->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        StoreWindowPlacement(this, key);
    } catch (...) {
    }
    QWidget::closeEvent(e);
}

bool TPaymentWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    // The grid holds the focus at this moment, which is what placeDetailEditors needs in order to
    // show the editor. With no lines the editor stays hidden and the grid keeps the focus.
    if (Watched == PiecesAffectees && Event->type() == QEvent::FocusIn) {
        placeDetailEditors();
        if (eMontantDetail->isVisible())
            eMontantDetail->setFocus();
    } else if (Watched == eMontantDetail && Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        bool taken = false;
        // a refused amount was answered: Enter must not go on to the next field as well
        if (!Guarded([&] { taken = eMontantDetailKeyDown(k->key()); }))
            return true;
        // A key that was not taken returns false and goes on to the editor, so ordinary typing and
        // caret moves work as usual.
        return taken;
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TPaymentWindow::eMontantDetailKeyDown(int Key)
{
    // Returns true when the key has been dealt with. Errors from posting a line are not caught
    // here but by the Guarded call in the event filter.
    TDataSet *D = Data->Details;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on an amount left as it was only moves on.
        if (D->State() == dsEdit || D->State() == dsInsert) {
            // Moves the text still sitting in the bound editor into the field; without it Post
            // would store the former amount. If Post throws, Next is not reached and the user
            // stays on the refused line.
            D->UpdateRecord();
            D->Post();
        }
        D->Next();
        placeDetailEditors();
        return true;
    case Qt::Key_Escape:
        // Drops the typed amount before leaving the line, so that nothing is left in edit state
        // for a later post.
        D->Cancel();
        PiecesAffectees->setSelectedIndex(0);
        PiecesAffectees->setFocus();
        // Hidden last on purpose: giving the grid the focus runs the event filter, which can show
        // the editor again.
        eMontantDetail->hide();
        return true;
    case Qt::Key_Left:
        // Inside the text, Left moves the caret as usual. Only from its start does the key go back
        // to the previous column.
        if (!CaretAtStart(eMontantDetail))
            return false;
        PiecesAffectees->SelectPriorIndex();
        PiecesAffectees->setFocus();
        eMontantDetail->hide();
        return true;
    }
    return false;
}

QWidget *TPaymentWindow::openerForm() const
{
    // An opener given explicitly wins. Otherwise it is found through the main window, as the form
    // in the tab whose WTag equals this tab's ParentW; null means there is none.
    if (Opener)
        return Opener;
    TqoTabsheet *own = sheetOf(this);
    if (!own || !MF)
        return nullptr;
    for (int i = 0; i < MF->TabCount(); ++i)
        if (TqoTabsheet *t = MF->Tab(i); t && t != own && t->WTag == own->ParentW && t->Fenetre)
            return t->Fenetre;
    return nullptr;
}

double TPaymentWindow::MX()
{
    // Returns what is still to be paid on the opening document and, as a side effect, records its
    // third party, kind and key. They are reset first, so when the window was not opened from a
    // document the result is 0 and no earlier document lingers.
    TX = 0;
    TDocument = 0;
    Numero = 0;
    double amount = 0;
    if (Defined) {
        if (IPaymentDocument *doc = PaymentDocumentOf(openerForm())) {
            TX = doc->PaymentThirdParty();
            TDocument = doc->PaymentDocumentKind();
            Numero = int(doc->PaymentDocumentKey());
            amount = doc->PaymentAmount();
        }
    }
    TClientDataSet *C = Data->Criteria;
    // The criteria set is rebuilt from nothing on each call, since CreateDataSet needs a closed
    // dataset and the old field definitions would otherwise pile up.
    C->Close();
    C->FieldDefs().clear();
    C->DeleteFields();
    C->FieldDefs() << TFieldDef(QStringLiteral("TX"), ftInteger)
                   << TFieldDef(QStringLiteral("TDOCUMENT"), ftInteger)
                   << TFieldDef(QStringLiteral("NUMERODOC"), ftInteger)
                   << TFieldDef(QStringLiteral("MONTANT"), ftFloat);
    C->CreateDataSet();
    // Without a third party the total cannot be asked for, and the document's amount is returned
    // as it stands.
    if (Defined && TX != 0) {
        C->Append();
        C->FieldByName(QStringLiteral("TX"))->setAsInteger(TX);
        C->FieldByName(QStringLiteral("TDOCUMENT"))->setAsInteger(TDocument);
        C->FieldByName(QStringLiteral("NUMERODOC"))->setAsInteger(Numero);
        C->Post();
        OpenTemplate(C, Data->TotalRG, ExeFolder + Data->Side().TotalTemplate, false);
        // The first field of the result is the sum already paid: a document of 1000 with 400 paid
        // gives 600. An empty or null total leaves the full amount.
        if (!Data->TotalRG->IsEmpty() && !Data->TotalRG->Fields().first()->IsNull())
            amount = FromMoney(ToMoney(amount) - ToMoney(Data->TotalRG->Fields().first()->Value()));
    }
    return amount;
}

void TPaymentWindow::NewRG()
{
    // Detached first, so that opening and appending do not run NavigatorScroll on a record that is
    // still being filled.
    m_scrollAttached = false;
    Data->OpenPayment(-1);
    Data->RG_->Append();
    // The proposed number must be in place before the NavigatorScroll below, which leaves the
    // editor alone while NUMERO is null.
    eNumero->setValue(Data->NouveauNumero());
    eMontant->setFocus();
    const double mx = MX();
    // MX has just set TX, which is why it is called before this test. A document already paid in
    // full gives 0 or less, and the payment then starts blank.
    if (mx > 0) {
        Data->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(TX);
        Data->RG_->FieldByName(m_texts.AmountColumn)->setAsFloat(mx);
    }
    eCODE = -1;
    NavigatorScroll();
    m_scrollAttached = true;
    // A picture of the proposed record, taken once nothing more is filled in. CanCloseTab compares
    // against it to tell a proposal left untouched from one the user changed; an empty list means
    // nothing was proposed.
    m_filled = mx > 0 ? filledValues() : QVariantList();
}

QVariantList TPaymentWindow::filledValues() const
{
    // Values come in field order, so two results can be compared only when they are taken from the
    // same open structure.
    QVariantList values;
    for (TField *f : Data->RG_->Fields())
        values << f->Value();
    return values;
}

bool TPaymentWindow::CanCloseTab()
{
    // Lines go first and the payment second, so an amount still being typed in the grid is not
    // lost. The function returns true on each path: when a post is refused, the exception it
    // throws is what stops the closing.
    TDataSet *D = Data->Details;
    if (D->Active() && (D->State() == dsEdit || D->State() == dsInsert)) {
        D->UpdateRecord();
        D->Post();
    }
    TDataSet *RG = Data->RG_;
    if (!RG->Active() || (RG->State() != dsInsert && RG->State() != dsEdit))
        return true;
    RG->UpdateRecord();
    // Modified alone is not enough, because filling in the third party and the amount by code also
    // marks the record as changed. A new payment is dropped when it was never modified, or when
    // its values still equal the proposal.
    if (RG->State() == dsInsert && (!RG->Modified() || (!m_filled.isEmpty() && filledValues() == m_filled))) {
        RG->Cancel();
        return true;
    }
    // Any other pending payment is stored without a question being asked.
    Data->PostRG(eNumero->AsInteger());
    return true;
}

void TPaymentWindow::EditRG(int Code)
{
    m_scrollAttached = false;
    // A proposal from an earlier new payment in this window must not be compared with the one now
    // being opened.
    m_filled.clear();
    // With no code remembered, NavigatorScroll sees a stored payment as a change and loads its
    // lines, even if it is the one shown before.
    eCODE = -1;
    Data->OpenPayment(Code);
    eMontant->setFocus();
    NavigatorScroll();
    m_scrollAttached = true;
}

void TPaymentWindow::ShowData()
{
    const int tiers = Data->Tiers();
    // Asks for the balance of the third party currently in the record, whether or not the payment
    // has been stored.
    SC->setText(Data->Side().Customer ? CustomerBalanceText(tiers) : SupplierBalanceText(tiers));
}

void TPaymentWindow::NavigatorScroll()
{
    // The remembered code stands for the payment whose lines are on screen, so it is dropped
    // whenever there is no stored payment behind them.
    TDataSet *RG = Data->RG_;
    if (!RG->Active() || RG->IsEmpty() || RG->State() == dsInsert)
        eCODE = -1;
    ShowData();
    // A null number leaves the editor as it is, which keeps the number NewRG proposed for a
    // payment not yet stored.
    const QVariant n = Data->HasPayment() ? RG->FieldByName(QStringLiteral("NUMERO"))->Value() : QVariant();
    if (!n.isNull())
        eNumero->setValue(n.toInt());
    const int code = Data->Code();
    // A new payment (code -1, as "no payment" is) shows no line: the lines of the payment shown
    // before it would otherwise stay, and be taken for its own.
    if (code != eCODE || !Data->DetailsShownFor(code)) {
        eCODE = code;
        Data->OpenDetails();
        // The unpaid documents are reloaded only while their page is showing; otherwise
        // AllowAccessToNonAffectedPieces opens them when the user goes there.
        if (Documents->currentIndex() == 1)
            Data->OpenDocuments();
    }
    if (!Data->HasPayment()) {
        Minus->hide();
        eMontantDetail->hide();
    }
    placeDetailEditors();
    showNotAffected();
}

void TPaymentWindow::showNotAffected()
{
    // No payment gives an empty label rather than a zero, which would read as a payment fully
    // allocated.
    NotAffectedLabel->setText(Data->HasPayment() ? MoneyTextNoSymbol(FromMoney(Data->NotAffected()))
                                                 : QString());
}

void TPaymentWindow::placeDetailEditors()
{
    // The delete button shows as soon as there are lines; the amount editor needs the focus in the
    // grid or in itself as well. This runs on each change in the lines, so the editors follow the
    // current row.
    const bool lines = Data->Details->Active() && !Data->Details->IsEmpty();
    Minus->setVisible(lines);
    const bool editing = lines && (PiecesAffectees->hasFocus() || eMontantDetail->hasFocus());
    eMontantDetail->setVisible(editing);
    if (!lines)
        return;
    // Over the current line: the delete button at the right end of its first cell, the
    // amount editor over its amount cell.
    const int row = CurrentRowTop(PiecesAffectees);
    const int h = PiecesAffectees->RowHeight();
    const int second = PiecesAffectees->ColumnLeft(1);
    // A square as high as the row, one pixel short of the second column: with rows of 20 and a
    // second column starting at 180, it sits at x = 159 and is 20 wide.
    Minus->setGeometry(second - h - 1, row, h, h);
    const int amount = PiecesAffectees->ColumnIndex(QStringLiteral("MONTANT"));
    if (amount >= 0) {
        const int left = PiecesAffectees->ColumnLeft(amount);
        // The right edge is where the next column begins. MONTANT is the last one in this grid, so
        // the width falls back to 100, the figure asked for when the column was made.
        const int right = amount + 1 < PiecesAffectees->Columns().Count()
                              ? PiecesAffectees->ColumnLeft(amount + 1)
                              : left + 100;
        // The editor may need more height than a row gives; it then overlaps the line below
        // instead of cutting its text.
        eMontantDetail->setGeometry(left, row, right - left,
                                    std::max(h, eMontantDetail->sizeHint().height()));
    }
}

void TPaymentWindow::GoToParentWindow()
{
    // Only a payment opened from a document goes back. One opened from the full list has Defined
    // false and stays in front, whatever the check box says.
    if (!Defined || !MF)
        return;
    if (TqoTabsheet *own = sheetOf(this))
        for (int i = 0; i < MF->TabCount(); ++i)
            if (TqoTabsheet *t = MF->Tab(i); t && t->WTag == own->ParentW) {
                MF->WindowsPanel->setCurrentWidget(t);
                return;
            }
}

void TPaymentWindow::Save()
{
    TDataSet *RG = Data->RG_;
    // Brings in the text of the control still being edited, so that the reference and third party
    // checks below see what the user sees.
    RG->UpdateRecord();
    const QString ref = RG->FieldByName(QStringLiteral("OBSERVATION"))->AsString().trimmed();
    // An empty reference is never looked for, since payments without one would all be duplicates
    // of each other. Answering no leaves the payment in edit, with nothing written.
    if (CheckDoublePaiement->isChecked() && !ref.isEmpty() && Data->ReferenceExists(ref)) {
        if (MsgDlg(QStringLiteral(
                       "Un règlement portant les mêmes références existe déjà.\rDésirez-vous continuer ?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    // Asked before anything is written: the payment and the allocation it asks for are
    // written together or not at all.
    const TMoney mx = ToMoney(MX());
    // A new payment has no allocation yet; a stored one shows its own.
    const bool noDetails =
        Data->RG_->State() == dsInsert || (Data->Details->Active() && Data->Details->IsEmpty());
    // The offer is made only when it makes sense: the payment is for the document's own third
    // party, something remains due, and there are no lines yet. TX is current here because MX ran
    // a few lines above.
    const bool allocate =
        Data->Tiers() == TX && mx > 0 && noDetails &&
        MsgDlg(
            QStringLiteral("Vous n'avez pas inséré les détails de l'opération\rDésirez-vous que le logiciel "
                           "le fasse à votre place"),
            mtConfirmation, mbYes | mbNo) == mrYes;
    {
        TActionTransaction action(TDM::SQLConName);
        // Posted before the line is added, so that the unallocated amount read next is based on
        // the stored payment.
        Data->PostRG(eNumero->AsInteger());
        if (allocate) {
            const TMoney left = Data->NotAffected();
            const TMoney cap = Data->IsRG(TDocument, TX) ? left : left - Data->Avance();
            // The line takes the smaller of what the document needs and what the payment can give.
            // With 600 due and 500 unallocated, 500 is allocated; where the advance of 50 has to
            // be kept out, the cap is 450.
            Data->AppendDetail(TDocument, Numero, 0, std::min(mx, cap));
            // The payment is read again after the new line, so the unallocated amount tested at
            // the end takes it into account.
            Data->RefreshPayment();
        }
        CommitAction(action);
    }
    // Comes after the commit, once the payment and its line are both stored.
    Data->SettleBalances();
    if (Defined)
        if (IPaymentDocument *doc = PaymentDocumentOf(openerForm()))
            doc->PaymentsChanged();
    // A notice and no refusal: the payment is already committed, and the rest can be allocated
    // later.
    if (Data->NotAffected() != 0)
        ShowMsg(QStringLiteral("Le règlement n'a pas été épuisé en entier."));
    if (cbParentWindow->isChecked())
        GoToParentWindow();
}

void TPaymentWindow::NavigatorExecute(QObject *, int Index, bool &Continue)
{
    // Actions done entirely here clear Continue, which keeps the navigator from repeating them on
    // the dataset in its own way.
    switch (Index) {
    case dxInsert:
        Continue = false;
        NewRG();
        break;
    case dxDelete:
        Continue = false;
        // A payment still being entered has nothing stored to delete; it is given up with the
        // cancel action instead.
        if (!Data->HasPayment() || Data->RG_->State() == dsInsert)
            return;
        if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette opération ?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
            return;
        // Anything but 0 refuses the deletion. The exception leaves before the record is touched
        // and before the opening document is told.
        if (Data->CanRG() != 0)
            throw Exception(QStringLiteral("Supprerssion impossible."));
        Data->RG_->Delete();
        if (Defined)
            if (IPaymentDocument *doc = PaymentDocumentOf(openerForm()))
                doc->PaymentsChanged();
        break;
    case dxPost:
        Continue = false;
        Save();
        break;
    case dxCancel:
        // Continue is left alone, so the navigator does the cancelling itself. Forgetting the code
        // makes the next scroll load the lines of the payment that comes back.
        eCODE = -1;
        break;
    case dxSearch:
        Continue = false;
        ShowPage(0);
        break;
    case dxPrint:
        Continue = false;
        if (!Data->HasPayment())
            return;
        // The report is given this same dataset, so pending changes are stored first and the
        // printed payment matches the saved one.
        if (Data->RG_->State() == dsEdit || Data->RG_->State() == dsInsert)
            Data->PostRG(eNumero->AsInteger());
        BindReportDocuments(Data->RG_, QStringLiteral("Règlements"));
        ReportFolder = ExeFolder + m_texts.ReportFolder;
        {
            auto runner = Service<IReportRunner>::Get();
            runner->SetLoadedDataSet(Data->RG_);
            runner->SetReportFolder(ReportFolder);
            runner->ShowModal();
        }
        break;
    }
}

bool TPaymentWindow::AllowAccessToNonAffectedPieces(int Page, int From)
{
    if (Page == From)
        return true;
    // Leaving the assigned lines stores the payment, because documents are allocated to a stored
    // payment of a known third party. A failing PostRG throws, which the caller takes as a
    // refusal.
    if (From == 0) {
        if (!Data->HasPayment() || Data->RG_->FieldByName(QStringLiteral("TIERS"))->IsNull())
            return false;
        Data->PostRG(eNumero->AsInteger());
    }
    if (Page == 1) {
        Data->OpenDocuments();
        // The filter is set again from the buttons each time the page opens, so the rows agree
        // with the button that is checked; neither the second nor the third means 0.
        FilterDocuments(Filtres[1]->isChecked() ? 1 : Filtres[2]->isChecked() ? 2 : 0);
    }
    return true;
}

void TPaymentWindow::ShowPage(int Page)
{
    // Goes through the same currentChanged handler as a click, so the page change is subject to
    // the same checks and may be refused.
    Documents->setCurrentIndex(Page);
}

void TPaymentWindow::FilterDocuments(int Filter)
{
    TDataSet *D = Data->Documents;
    // The value 2 removes the filter altogether. Any other number goes into the expression as it
    // is, so 1 gives NATURE=1.
    if (Filter == 2) {
        D->setFiltered(false);
        D->setFilter(QString());
        return;
    }
    D->setFilter(QStringLiteral("NATURE=%1").arg(Filter));
    D->setFiltered(true);
}

void TPaymentWindow::AffecterPiece()
{
    if (!Data->Documents->Active() || Data->Documents->IsEmpty())
        return;
    // A result of 0 takes the user back to the assigned lines; any other leaves the list in front,
    // ready for the next document.
    if (Data->AffecterPiece(eNumero->AsInteger()) == 0)
        ShowPage(0);
    NavigatorScroll();
}

void TPaymentWindow::MinusClick()
{
    if (!Data->Details->Active() || Data->Details->IsEmpty())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?"), mtConfirmation,
               mbYes | mbNo) != mrYes)
        return;
    // Pending changes of the payment are stored before the line goes. If they are refused, the
    // exception leaves the line in place.
    Data->PostRG(eNumero->AsInteger());
    Data->Details->Delete();
    // The payment is read again so that the unallocated amount no longer counts the deleted line.
    Data->RefreshPayment();
    placeDetailEditors();
}

// ---------------------------------------------------------------------------------- list

TPaymentList::TPaymentList(const TPaymentTexts &Texts, bool Customer, QWidget *parent)
    : QWidget(parent), m_texts(Texts), m_customer(Customer)
{
    setWindowTitle(Texts.ListCaption);
    // Comes first because the criteria controls and the grid built below bind to the sources it
    // creates.
    createLists();

    auto *root = new QVBoxLayout(this);
    auto *band = new QGridLayout;
    root->addLayout(band);
    buildPartyCriteria(band);
    buildFilterCriteria(band);
    root->addWidget(buildListGrid(), 1);

    Navigator = listNavigator(this, dsRG, Texts.ListCaption, true);
    Navigator->OnExecute = [this](QObject *S, int I, bool &C) { NavigatorExecute(S, I, C); };
    // The first query waits until the list is really shown, so building the window costs no trip
    // to the server.
    RunOnFirstShow(this, [this] {
        TDM::ApplyFormLook(this);
        PrepareData();
    });
    // A change of fiscal year resets both dates to the new year's limits and runs the list again.
    FollowFiscalYear(this, [this] { PrepareData(); });
}

void TPaymentList::createLists()
{
    RG = new TSQLQuery(this);
    RG->setObjectName(QStringLiteral("RG"));
    RG->setConnectionName(TDM::SQLConName);
    RG->setPacketRecords(ListPacketRecords);
    addListFields(RG, true);
    dsRG = new TDataSource(this);
    dsRG->setDataSet(RG);
    // Still closed and without fields at this point: PrepareData gives it its structure before the
    // first query.
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    dsCriteria = new TDataSource(this);
    dsCriteria->setDataSet(Criteria);
}

void TPaymentList::buildPartyCriteria(QGridLayout *band)
{
    // The cast gives both branches of the conditional one common type. The list belongs to the
    // data module and is shared with other windows, which is why its order has to be put back
    // after use.
    TDataSource *parties =
        sourceOf(DM ? (m_customer ? static_cast<TDataSet *>(DM->CX) : DM->FM) : nullptr, this);
    auto *code = lookup(this, QStringLiteral("ePrincipal"), dsCriteria, m_texts.CriteriaThirdParty,
                        m_texts.ThirdParty, parties, QStringLiteral("CODE"), QStringLiteral("PRINCIPAL"));
    code->setDisplayEmpty(QStringLiteral("Tous"));
    auto *name = lookup(this, QStringLiteral("eDenomination"), dsCriteria, m_texts.CriteriaThirdParty,
                        QString(), parties, QStringLiteral("CODE"), QStringLiteral("RSOUNOM"));
    name->setDisplayEmpty(m_texts.AllThirdParties);
    for (TqoDBLookupEdit *picker : {code, name}) {
        // Just before a picker drops its list, the shared list is sorted by what that picker
        // shows, so codes come in code order and names in name order. The event filter restores
        // the order when the focus leaves.
        picker->OnBeforeList = [this, picker](QObject *) {
            Guarded([this, picker] { ePrincipalEnter(picker); });
        };
        picker->installEventFilter(this);
    }
    band->addWidget(code, 0, 0);
    band->addWidget(name, 0, 1);
}

void TPaymentList::buildFilterCriteria(QGridLayout *band)
{
    band->addWidget(
        edit(this, QStringLiteral("eDebut"), dsCriteria, QStringLiteral("DEBUT"), QStringLiteral("Date :")),
        1, 0);
    band->addWidget(
        edit(this, QStringLiteral("eFin"), dsCriteria, QStringLiteral("FIN"), QStringLiteral("au :")), 1, 1);
    auto *cash = lookup(this, QStringLiteral("eCaisse"), dsCriteria, QStringLiteral("CAISSE"),
                        QStringLiteral("Mouvementé en :"), sourceOf(DM ? DM->CaissesBanques : nullptr, this),
                        QStringLiteral("CODE"), QStringLiteral("LIBELLE"));
    cash->setDisplayEmpty(QStringLiteral("Tout"));
    band->addWidget(cash, 2, 0);
    auto *mp = lookup(this, QStringLiteral("eMP"), dsCriteria, QStringLiteral("MP"),
                      QStringLiteral("Mode de paiement :"), sourceOf(DM ? DM->MP : nullptr, this),
                      QStringLiteral("CODE"), QStringLiteral("MPAIEMENT"));
    mp->setDisplayEmpty(QStringLiteral("Tout"));
    band->addWidget(mp, 2, 1);
    auto *state =
        lookup(this, QStringLiteral("eEtat"), dsCriteria, QStringLiteral("Etat"),
               QStringLiteral("Etat du règlement :"), sourceOf(DM ? DM->EtatsPaiement : nullptr, this),
               QStringLiteral("CODE"), QStringLiteral("LIBELLE"));
    state->setDisplayEmpty(QStringLiteral("Tout"));
    band->addWidget(state, 3, 0);
    // Bound to no dataset, unlike the other criteria: typing here filters the rows of the list and
    // does not run the template again.
    auto *piece = new TqoDBEdit(this);
    piece->setObjectName(QStringLiteral("ePiece"));
    piece->setShowTitle(true);
    piece->setTitleCaption(QStringLiteral("N° de pièce :"));
    piece->setTitleWidth(130);
    connect(piece, &QLineEdit::textChanged, this,
            [this](const QString &t) { Guarded([this, t] { ePieceChange(t); }); });
    ePiece = piece;
    band->addWidget(piece, 3, 1);
}

TProGrid *TPaymentList::buildListGrid()
{
    ToutG = new TProGrid(this);
    ToutG->setObjectName(QStringLiteral("ToutG"));
    ToutG->setDataSource(dsRG);
    listColumns(ToutG, true, m_texts.ThirdPartyColumn);
    amountDrawing(ToutG, false);
    ToutG->OnDblClick = [this](QObject *) {
        // NavigatorExecute needs a variable for its answer, but a double-click has no default
        // action to hold back, so the value is not read.
        bool go = true;
        NavigatorExecute(nullptr, dxEdit, go);
    };
    return ToutG;
}

TPaymentList::~TPaymentList()
{
    // The shared list outlives this window and must not keep an order chosen for one of its
    // pickers. Nothing may leave a destructor as an exception, hence the catch.
    try {
        restorePartiesOrder();
    } catch (...) {
    }
}

void TPaymentList::RefreshData()
{
    FindCriteria();
}

void TPaymentList::PrepareData()
{
    // While CX is -1 FindCriteria does nothing. Without this, each date or criterion set below
    // would fire its change handler and run the whole query again.
    CX = -1;
    if (!Criteria->Active()) {
        QList<TFieldDef> &defs = Criteria->FieldDefs();
        defs.clear();
        // One structure serves customers and suppliers alike; the pickers write to the column
        // named by the texts and the other side's column stays unset.
        for (const char *n : {"CLIENT", "FOURNISSEUR", "CAISSE", "MP", "Etat", "CX", "FX", "CB", "FCX", "ACX",
                              "DCX", "FFX", "AFX", "DFX", "RFX", "UID", "TDOCUMENT", "NUMERODOC"})
            defs << TFieldDef(QString::fromLatin1(n), ftInteger);
        defs << TFieldDef(QStringLiteral("DEBUT"), ftDate) << TFieldDef(QStringLiteral("FIN"), ftDate)
             << TFieldDef(QStringLiteral("MONTANT"), ftFloat);
        Criteria->CreateDataSet();
        // The fields exist only once the dataset is created, so the handlers are attached here.
        // The Active test above makes this happen once, however often the data is prepared.
        for (const char *n : {"CLIENT", "FOURNISSEUR", "DEBUT", "FIN", "CAISSE", "MP", "Etat"})
            Criteria->FieldByName(QString::fromLatin1(n))->OnChange = [this](TField *) { FindCriteria(); };
    }
    // The set never grows beyond one record: the first call appends it and later calls edit it.
    if (Criteria->IsEmpty())
        Criteria->Append();
    else
        Criteria->Edit();
    Criteria->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    FillUserCriteria();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setValue(FiscalYearStart());
    Criteria->FieldByName(QStringLiteral("FIN"))->setValue(FiscalYearEnd());
    Criteria->Post();
    // Opens the gate again after the record is posted, so the query runs once with all the
    // criteria in place.
    CX = 0;
    FindCriteria();
}

void TPaymentList::FindCriteria()
{
    if (CX == -1)
        return;
    OpenTemplate(Criteria, RG, ExeFolder + m_texts.ListTemplate, true);
}

void TPaymentList::ePieceChange(const QString &Text)
{
    // Words typed before the list has been opened are ignored, since there are no rows yet to
    // filter.
    if (RG->Active())
        ApplyWordsFilter(RG, QStringLiteral("OBSERVATION"), Text);
}

TDataSet *TPaymentList::thirdParties() const
{
    return DM ? (m_customer ? static_cast<TDataSet *>(DM->CX) : DM->FM) : nullptr;
}

void TPaymentList::ePrincipalEnter(TqoDBLookupEdit *Picker)
{
    TDataSet *list = thirdParties();
    if (!list || !list->Active() || list->IndexFieldNames() == Picker->LookupDisplay())
        return;
    // The original order is saved on the first change only. Going from the code picker straight to
    // the name picker would otherwise save PRINCIPAL as the order to return to.
    if (!m_partiesOrdered) {
        m_partiesOrder = list->IndexFieldNames();
        m_partiesOrdered = true;
    }
    list->setIndexFieldNames(Picker->LookupDisplay());
}

void TPaymentList::restorePartiesOrder()
{
    if (!m_partiesOrdered)
        return;
    m_partiesOrdered = false;
    TDataSet *list = thirdParties();
    // A list in the middle of an edit is left as it is, since changing the index moves through the
    // records. The flag is already cleared, so no second attempt is made.
    if (list && list->Active() && list->State() == dsBrowse && list->IndexFieldNames() != m_partiesOrder)
        list->setIndexFieldNames(m_partiesOrder);
}

bool TPaymentList::eventFilter(QObject *Watched, QEvent *Event)
{
    // The picker left (not for its own list or another application): the third parties'
    // list goes back to its own order.
    if (Event->type() == QEvent::FocusOut && qobject_cast<TqoDBLookupEdit *>(Watched)) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(Event)->reason();
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
            Guarded([this] { restorePartiesOrder(); });
    }
    return QWidget::eventFilter(Watched, Event);
}

void TPaymentList::OpenPayment(int Code)
{
    // Zero stands for no opening tab, when the list is not inside the main window.
    int own = 0;
    if (TqoTabsheet *t = sheetOf(this))
        own = t->WTag;
    // Defined is false because no document stands behind the payment: MX then returns 0 and a new
    // payment starts without a proposed third party or amount.
    OpenPaymentWindow(m_texts.WindowClass, own, false, nullptr, Code);
}

void TPaymentList::NavigatorExecute(QObject *, int Index, bool &Continue)
{
    OpenFromListAction(RG, Index, Continue, [this](int Code) { OpenPayment(Code); });
}

// ---------------------------------------------------------------------------------- document list

TPaymentDocumentList::TPaymentDocumentList(const TPaymentTexts &Texts, QWidget *parent)
    : QWidget(parent), m_texts(Texts)
{
    setWindowTitle(Texts.Caption);
    RG = new TSimpleDataSet(this);
    RG->setObjectName(QStringLiteral("RG"));
    RG->setConnectionName(TDM::SQLConName);
    addListFields(RG, false);
    dsRG = new TDataSource(this);
    dsRG->setDataSet(RG);
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    ToutG = new TProGrid(this);
    ToutG->setObjectName(QStringLiteral("ToutG"));
    ToutG->setDataSource(dsRG);
    listColumns(ToutG, false, QString());
    amountDrawing(ToutG, true);
    ToutG->OnDblClick = [this](QObject *) {
        bool go = true;
        NavigatorExecute(nullptr, dxEdit, go);
    };
    root->addWidget(ToutG);
    Navigator = listNavigator(this, dsRG, Texts.Caption, false);
    Navigator->OnExecute = [this](QObject *S, int I, bool &C) { NavigatorExecute(S, I, C); };
    TDM::ApplyFormLook(this);
}

TPaymentDocumentList::~TPaymentDocumentList() = default;

void TPaymentDocumentList::PrepareData(int ThirdParty, int Numero, double, int TDocument)
{
    // Same gate as in the full list: FindCriteria stays silent until the record is complete.
    CX = -1;
    if (!Criteria->Active()) {
        // The third party's column is named by the texts, since the customer and supplier
        // templates read it under different names. The structure is created once, and later calls
        // only edit the single record.
        Criteria->FieldDefs() = {TFieldDef(m_texts.DocumentThirdParty, ftInteger),
                                 TFieldDef(QStringLiteral("TDOCUMENT"), ftInteger),
                                 TFieldDef(QStringLiteral("NUMERODOC"), ftInteger),
                                 TFieldDef(QStringLiteral("MONTANT"), ftFloat)};
        Criteria->CreateDataSet();
        Criteria->Append();
    } else {
        Criteria->Edit();
    }
    Criteria->FieldByName(m_texts.DocumentThirdParty)->setAsInteger(ThirdParty);
    Criteria->FieldByName(QStringLiteral("TDOCUMENT"))->setAsInteger(TDocument);
    Criteria->FieldByName(QStringLiteral("NUMERODOC"))->setAsInteger(Numero);
    Criteria->Post();
    CX = 0;
    FindCriteria();
}

void TPaymentDocumentList::FindCriteria()
{
    if (CX == -1)
        return;
    OpenTemplate(Criteria, RG, ExeFolder + m_texts.DocumentTemplate, true);
}

bool TPaymentDocumentList::Ask(int TDocument)
{
    // Existing payments answer for the user: the offer of an automatic payment is made only for a
    // document that has none.
    if (RG->Active() && !RG->IsEmpty())
        return false;
    QString text = m_texts.Question ? m_texts.Question(TDocument) : QString();
    text += QStringLiteral("\rDésirez-vous que le logiciel saisisse le règlement de manière automatique ?");
    // When there is no question of the document's own, the text starts with the line break meant
    // to separate the two parts; it is taken off so that the message has no blank first line.
    if (text.startsWith(u'\r'))
        text.remove(0, 1);
    return MsgDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}

TPaymentWindow *TPaymentDocumentList::OpenPayment(int Code)
{
    // Passing the host form with Defined set lets MX ask that document for its third party, kind,
    // key and amount, and lets Save tell it that its payments changed.
    return OpenPaymentWindow(m_texts.WindowClass, Tag, true, Host, Code);
}

void TPaymentDocumentList::NavigatorExecute(QObject *, int Index, bool &Continue)
{
    OpenFromListAction(RG, Index, Continue, [this](int Code) { OpenPayment(Code); });
}

bool TPaymentDocumentList::OpenFromDocument(int ThirdParty, int Kind, int Key, double Amount)
{
    // A document with nothing to pay neither queries nor asks.
    if (Amount <= 0)
        return false;
    PrepareData(ThirdParty, Key, Amount, Kind);
    // Taken before the question, so the result tells whether payments existed on arrival; one
    // entered through the window opened below does not change it.
    const bool allowed = RG->Active() && !RG->IsEmpty();
    // The list's navigator goes in first, because a payment window opened next puts its own in its
    // place.
    if (MF)
        MF->SetNavigator(Navigator);
    if (Ask(Kind))
        OpenPayment(-1);
    return allowed;
}

// ---------------------------------------------------------------------------------- opening

TPaymentWindow *OpenPaymentWindow(const QString &Class, int Opener, bool Defined, QWidget *OpenerForm,
                                  int Code)
{
    if (!MF)
        return nullptr;
    // Noted before the payment's tab is inserted, as the insertion may change which tab is
    // current.
    const int before = MF->WindowsPanel ? MF->WindowsPanel->currentIndex() : -1;
    if (!MF->InsertW(Class, Opener))
        return nullptr;
    TqoTabsheet *sheet = MF->FindTab(Class);
    // A tab whose form is not a payment window gives null here, and the caller gets null rather
    // than a window of the wrong kind.
    auto *w = sheet ? qobject_cast<TPaymentWindow *>(sheet->Fenetre.data()) : nullptr;
    if (!w)
        return nullptr;
    MF->SetNavigator(w->Navigator);
    // The opener's details must be set before NewRG runs, because MX reads them to propose the
    // third party and the amount.
    w->Defined = Defined;
    if (OpenerForm)
        w->Opener = OpenerForm;
    if (Code == -1)
        w->NewRG();
    else
        w->EditRG(Code);
    if (MF->WindowsPanel) {
        const int now = MF->WindowsPanel->indexOf(sheet);
        // Only a payment tab lying to the left of the tab the user came from is moved. With the
        // payment at 1 and the opener at 3, it goes to 3 and the opener slides to 2, so the
        // payment ends up just after it.
        if (now >= 0 && before >= 0 && now < before)
            MF->WindowsPanel->tabBar()->moveTab(now, before);
    }
    return w;
}
