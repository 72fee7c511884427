/*
 * Lets the operator edit company-wide settings on a set of tabs and saves them on OK. Values
 * travel three ways: bound controls work directly on the shared datasets of `DM`, tagged check
 * boxes mirror single bits of five in-memory flag arrays, and plain editors hold the code formats,
 * decimals and barcode prefix. The constructor creates the data sources before the pages that use
 * them, and the first show event loads the unbound controls through FormShow. BtnOKClick checks,
 * then writes; cancelPending is its counterpart and drops edits left open, because the shared
 * datasets outlive the dialog.
 */
#include "core/dialogs/Options.h"
#include "core/session/OptionNames.h"
#include "platform/Guard.h"

#include "components/GMButtons.h"
#include "components/GraphBtn.h"
#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoHooks.h"
#include "components/qoPanel.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/OptionsControls.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/SessionStatus.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>
#include <utility>

namespace
{

// The flag arrays are addressed by section number, 0 to 4. The array parameter of ApplyBoxes has
// the same length, and a new section also needs a case in optionArray and a field to be saved in
// by BtnOKClick.
constexpr int SectionCount = 5;

// Gives the live global array of a section, not a copy, or null for an unknown section. The
// numbering must match the order of `sections` in BtnOKClick, otherwise boxes would load from one
// array and save into another.
TFlagArray *optionArray(int section)
{
    switch (section) {
    case 0:
        return &OptTypeGest;
    case 1:
        return &OptFields;
    case 2:
        return &OptLot;
    case 3:
        return &OptModules;
    case 4:
        return &OptDefaultValues;
    default:
        return nullptr;
    }
}

// Every tab gets a QVBoxLayout from here. option() and bound() append to the parent's layout, and
// buildPages casts it back to QVBoxLayout to add the closing stretch, so another layout type would
// break both habits.
QVBoxLayout *pageLayout(QWidget *page)
{
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(4);
    return l;
}

// The editor is created but not placed: the caller adds it to a layout. The width limit leaves 200
// pixels for the text beside the title, so a title of 110 gives at most 310.
TqoDBEdit *dbEdit(QWidget *parent, TDataSource *ds, const QString &field, const QString &caption,
                  int titleWidth)
{
    auto *e = new TqoDBEdit(parent);
    e->setObjectName(QStringLiteral("e") + field);
    e->setTitleCaption(caption);
    e->setTitleWidth(titleWidth);
    e->setDataSource(ds);
    e->setDataField(field);
    e->setMaximumWidth(titleWidth + 200);
    return e;
}

// `field` is the column of `ds` being edited, while `key` and `display` are columns of `list`.
// TARIF, for example, picks from dsTPrix by CODE and shows LIBELLE. The caller places the control
// in a layout.
TqoDBLookupEdit *lookupEdit(QWidget *parent, TDataSource *ds, const QString &field, const QString &caption,
                            int titleWidth, TDataSource *list, const QString &key, const QString &display)
{
    return NewLookupPicker(parent, ds, field, caption, titleWidth, list, key, display);
}

// The upper limit matters for the code formats: 99 keeps the digit count within the two decimal
// places it has in the packed value letters * 100 + digits.
TIntEditor *intEditor(QWidget *parent, const char *name, double maxValue)
{
    auto *e = new TIntEditor(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinValue(0);
    e->setMaxValue(maxValue);
    e->setFixedWidth(50);
    return e;
}

// The editor holds a double, so the value is rounded rather than cut: 2.9999 gives 3, where a
// plain cast would give 2.
int editorValue(TIntEditor *e)
{
    return int(std::lround(e->Value()));
}

// `ds` may be null, which is what the constructor passes when there is no `DM`; the controls are
// then built on a source without a dataset.
TDataSource *source(QObject *owner, const char *name, TDataSet *ds)
{
    auto *s = new TDataSource(owner);
    s->setObjectName(QString::fromLatin1(name));
    s->setDataSet(ds);
    return s;
}

// Counts an inserted row as well as an edited one, since both hold values not yet posted. A null
// dataset gives false, so callers may pass a pointer without testing it first.
bool editing(TDataSet *d)
{
    return d && (d->State() == dsEdit || d->State() == dsInsert);
}

} // namespace

TOptionsF::TOptionsF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsF"));
    setWindowTitle(QStringLiteral("Options générales ..."));
    resize(940, 620);

    // Each source falls back to a null dataset when `DM` is missing, so the dialog can still be
    // built. All of them must exist before buildPages, which hands the pointers to the controls.
    dsEntreprise = source(this, "dsEntreprise", DM ? DM->Entreprise : nullptr);
    dsParams = source(this, "dsParams", DM ? DM->Params : nullptr);
    dsAlertes = source(this, "dsAlertes", DM ? DM->Alertes : nullptr);
    dsPaliers = source(this, "dsPaliers", DM ? DM->Paliers : nullptr);
    dsCCE = source(this, "dsCCE", DM ? DM->CCE : nullptr);
    dsDepots = source(this, "dsDepots", DM ? DM->Depots : nullptr);
    dsTPrix = source(this, "dsTPrix", DM ? DM->TPrix : nullptr);
    dsTMarge = source(this, "dsTMarge", DM ? DM->TMarge : nullptr);
    dsDBTime = source(this, "dsDBTime", DM ? DM->DBTime : nullptr);
    // A small in-memory table for the barcode kinds. Only its columns are defined here; FormShow
    // creates it and adds the rows.
    CB = new TClientDataSet(this);
    CB->setObjectName(QStringLiteral("CB"));
    CB->FieldDefs() = {TFieldDef(QStringLiteral("CODE"), ftInteger),
                       TFieldDef(QStringLiteral("LIBELLE"), ftString, 20)};
    dsCB = source(this, "dsCB", CB);

    frh = new TqoPanel(this);
    frh->setObjectName(QStringLiteral("frh"));
    frh->setCaption(QStringLiteral("Options générales ..."));
    frh->setColorScheme(csSky);
    frh->setFixedHeight(30);

    OptionsPage = new QTabWidget(this);
    OptionsPage->setObjectName(QStringLiteral("OptionsPage"));
    // Must run after the sources are set and before the connections below, because it creates
    // NumericProducts, whose signal is connected there.
    buildPages();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new TqoButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnOK->setFixedWidth(90);
    GMButton2 = new TqoButton(QStringLiteral("Annuler"), this);
    GMButton2->setObjectName(QStringLiteral("GMButton2"));
    GMButton2->setModalResult(mrCancel);
    GMButton2->setFixedWidth(90);
    buttons->addWidget(BtnOK);
    buttons->addWidget(GMButton2);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(frh);
    lay->addWidget(OptionsPage, 1);
    lay->addLayout(buttons);

    // OK has no modal result of its own: BtnOKClick calls accept() near its end, so an exception
    // thrown by a check or a save leaves the dialog open with the operator's entries.
    connect(BtnOK, &TqoButton::clicked, this, [this] { Guarded([this] { BtnOKClick(); }); });
    connect(GMButton2, &TqoButton::clicked, this, [this] { Guarded([this] { GMButton2Click(); }); });
    connect(NumericProducts, &TGMCheckBox::checkedChanged, this, [this] { NumbersForProducts(); });
}

// The handler placed on the shared Paliers dataset has to be given back here, as that dataset goes
// on being used after the dialog is gone.
TOptionsF::~TOptionsF()
{
    restoreSharedHandlers();
}

// Adds a check box for one bit of a flag array. The parent must already have a layout. The box is
// returned so that the caller can rename, resize or hide it.
TGMCheckBox *TOptionsF::option(QWidget *parent, int Section, int Bit, const QString &Caption)
{
    auto *box = new TGMCheckBox(Caption, parent);
    // Packs section and bit into one number: section 3, bit 9 gives 310. The added 1 keeps section
    // 0, bit 0 from producing 0, the value that marks a box as not being an option bit.
    const int tag = Section * 100 + Bit + 1;
    // The name plays no part in loading or saving, which go by Tag, so a caller may replace it, as
    // is done for Montrer_Regulariser.
    box->setObjectName(QStringLiteral("Opt%1").arg(tag));
    box->setProperty("Tag", tag);
    // Long captions wrap onto a second line.
    box->setMinimumHeight(Caption.size() > 110 ? 34 : 20);
    parent->layout()->addWidget(box);
    return box;
}

// Adds a check box tied to a dataset field instead of a flag bit. Its value reaches the database
// when the row behind `ds` is posted, not through ApplyBoxes.
TGMCheckBox *TOptionsF::bound(QWidget *parent, TDataSource *ds, const QString &Field, const QString &Caption)
{
    auto *box = new TGMCheckBox(Caption, parent);
    box->setObjectName(QStringLiteral("c") + Field);
    // Tag 0 keeps the box out of OptionBoxes, so neither FormShow nor BtnOKClick treats it as a
    // bit.
    box->setProperty("Tag", 0);
    box->setMinimumHeight(20);
    BindCheckBox(box, ds, Field);
    parent->layout()->addWidget(box);
    return box;
}

// Creates the tabs in a fixed order. StartPage is an index into that order, so inserting or moving
// a page changes which tab a given StartPage opens.
void TOptionsF::buildPages()
{
    const auto page = [this](const QString &title) {
        auto *p = new QWidget;
        pageLayout(p);
        OptionsPage->addTab(p, title);
        return p;
    };

    // 0 Préférences
    QWidget *p = page(QStringLiteral("Préférences"));
    // Section and bit are what gets stored: section 0, bit 2 is a bit of the TYPEGEST field.
    // Captions and positions may change freely, but a new bit number would make saved companies
    // read the wrong option.
    option(p, 0, 2, QStringLiteral("Les utilisateurs peuvent modifier la TVA dans les différents documents"));
    Montrer_Regulariser =
        option(p, 0, 3, QStringLiteral("Afficher la commande \"Mettre à jour ...\" sur l'écran d'accueil"));
    Montrer_Regulariser->setObjectName(QStringLiteral("Montrer_Regulariser"));
    option(p, 0, 4, QStringLiteral("Montage en kit: afficher la quantité globale sur BL"));
    option(p, 0, 5,
           QStringLiteral(
               "Lors de l'insertion d'une nouvelle ligne dans un bon ou une facture, se positionner sur la "
               "désignation au lieu de la référence"));
    option(p, 0, 6, QStringLiteral("Confondre la réf. du BC avec le n° interne"));
    option(p, 0, 7, QStringLiteral("Saisie automatique du  prix de revient (Fabrication)"));
    PrixBLDepuisBC = option(p, 0, 9, QStringLiteral("Saisie des prix sur BL depuis BC"));
    PrixBLDepuisBC->setObjectName(QStringLiteral("PrixBLDepuisBC"));
    option(p, 0, 11, QStringLiteral("Afficher le dialogue modifier/ ajouter sur BL"));
    option(p, 0, 13, QStringLiteral("Afficher le dernier prix de vente sur \"Bon de livraison\""));
    option(p, 0, 15, QStringLiteral("Ne pas affecter \"Clients divers\" pour un nouveau bon de livraison"));
    option(p, 0, 21, QStringLiteral("Nature de la remise sur fiche produit (Montant)"));
    option(
        p, 0, 23,
        QStringLiteral(
            "Permettre aux utilisateurs de modifier les libellés de produits sur BL, BCC, Devis, ...etc."));
    // The page a box sits on does not decide where it is saved. This one is on the same tab as
    // section 0 boxes, yet it belongs to section 4 and goes into DEFAULTVALUES.
    option(p, 4, 0,
           QStringLiteral(
               "Afficher le dernier prix d'achat comme étant le nouveau prix d'achat au niveau des commandes "
               "fournisseurs, Bons d'entrée et factures d'achat"));
    option(p, 4, 3, QStringLiteral("Afficher les détails du kit multiplié sur BL"));
    // The stretch takes up the spare height, so the controls stay together at the top of the tab.
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 1 Fiscalité
    p = page(QStringLiteral("Fiscalité"));
    {
        // The row's widgets are created with the page as their parent, and the row is then added
        // as an item because the QLayout base class has no addLayout.
        auto *row = new QHBoxLayout;
        row->addWidget(dbEdit(p, dsEntreprise, QStringLiteral("TIMBRE"), QStringLiteral("Timbre ="), 110));
        row->addWidget(new QLabel(QStringLiteral("%(Montant)"), p));
        row->addStretch(1);
        p->layout()->addItem(row);
    }
    p->layout()->addWidget(
        dbEdit(p, dsEntreprise, QStringLiteral("MINTIMBRE"), QStringLiteral("Valeur Min :"), 110));
    TqoDBEdit *maxTimbre =
        dbEdit(p, dsEntreprise, QStringLiteral("MAXTIMBRE"), QStringLiteral("Valeur Max :"), 110);
    maxTimbre->setToolTip(QStringLiteral("0 : pas de valeur maximale"));
    p->layout()->addWidget(maxTimbre);
    bound(p, dsEntreprise, QStringLiteral("MAJTIMBRE"),
          QStringLiteral("Valeur du timbre majorée à la valeur supérieure"));
    p->layout()->addWidget(
        dbEdit(p, dsEntreprise, QStringLiteral("TAP"), QStringLiteral("Taux TAP % :"), 110));
    option(p, 0, 29, QStringLiteral("Activer la numération bis et ter sur facture"));
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 2 Verrous
    p = page(QStringLiteral("Verrous"));
    bound(p, dsEntreprise, QStringLiteral("NEGATIFS"), QStringLiteral("Interdire les stocks négatifs"));
    bound(p, dsEntreprise, QStringLiteral("NEGATIFS_EXT"),
          QStringLiteral("Interdire les stocks négatifs des dépôts et des délégués"));
    bound(p, dsEntreprise, QStringLiteral("NEGATIF_RESERVATION"),
          QStringLiteral("Interdire les réservations au-delà du stock disponible"));
    bound(p, dsEntreprise, QStringLiteral("DELEGUE"),
          QStringLiteral("Le délégué d'un bon de livraison comportant des lignes ne peut plus être changé"));
    bound(p, dsEntreprise, QStringLiteral("PEREMPTION"),
          QStringLiteral("Interdire la livraison de lots périmés"));
    bound(p, dsEntreprise, QStringLiteral("NULL_FORMULAS"),
          QStringLiteral("Production : lister aussi les formules vides"));
    option(p, 0, 18, QStringLiteral("Modification des documents : Générateur uniquement"));
    option(p, 0, 20, QStringLiteral("Saisie des inventaires : 3e équipe uniquement"));
    option(p, 0, 22, QStringLiteral("Interdire la vente à des prix inférieurs au prix minimal"));
    option(p, 0, 14,
           QStringLiteral("M'avertir si le solde prévisionnel dépasse la créance maximale autorisée"));
    // The title and editor sit in a widget of their own so that FormShow can hide both with one
    // call.
    VerrouCreance = new QWidget(p);
    VerrouCreance->setObjectName(QStringLiteral("VerrouCreance"));
    {
        auto *l = new QHBoxLayout(VerrouCreance);
        l->setContentsMargins(0, 4, 0, 0);
        l->addWidget(dbEdit(VerrouCreance, dsEntreprise, QStringLiteral("CREANCEMAX"),
                            QStringLiteral("Créance max autorisée :"), 150));
        l->addStretch(1);
    }
    p->layout()->addWidget(VerrouCreance);
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 3 Formats
    p = page(QStringLiteral("Formats"));
    {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->addWidget(new QLabel(QStringLiteral("Nombre de décimales :"), p), 0, 0, 1, 4);
        // The number editors on this page are not bound to fields, because the company row stores
        // encoded values. FormShow decodes them and BtnOKClick encodes them again.
        DecQTE = intEditor(p, "DecQTE", 8);
        DecPRIX = intEditor(p, "DecPRIX", 8);
        DecMONTANT = intEditor(p, "DecMONTANT", 8);
        grid->addWidget(new QLabel(QStringLiteral("Quantités"), p), 1, 0);
        grid->addWidget(DecQTE, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Prix"), p), 2, 0);
        grid->addWidget(DecPRIX, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("Totaux"), p), 3, 0);
        grid->addWidget(DecMONTANT, 3, 1);
        grid->addWidget(new QLabel(QStringLiteral("Format des codes :"), p), 4, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Lettres"), p), 5, 1);
        grid->addWidget(new QLabel(QStringLiteral("Chiffres"), p), 5, 2);
        PLetter = intEditor(p, "PLetter", 99);
        PInt = intEditor(p, "PInt", 99);
        TLetter = intEditor(p, "TLetter", 99);
        TInt = intEditor(p, "TInt", 99);
        CLetter = intEditor(p, "CLetter", 99);
        CInt = intEditor(p, "CInt", 99);
        grid->addWidget(new QLabel(QStringLiteral("Produits"), p), 6, 0);
        grid->addWidget(PLetter, 6, 1);
        grid->addWidget(PInt, 6, 2);
        grid->addWidget(new QLabel(QStringLiteral("Tiers"), p), 7, 0);
        grid->addWidget(TLetter, 7, 1);
        grid->addWidget(TInt, 7, 2);
        grid->addWidget(new QLabel(QStringLiteral("Charges"), p), 8, 0);
        grid->addWidget(CLetter, 8, 1);
        grid->addWidget(CInt, 8, 2);
        grid->setColumnStretch(3, 1);
        p->layout()->addItem(grid);
    }
    // The pointer is kept because this box decides whether the product format editors are enabled,
    // see NumbersForProducts.
    NumericProducts = option(p, 0, 1, QStringLiteral("Affecter des codes numériques pour les produits"));
    // The picker's list is still empty at this point. FormShow fills CB and then has to call
    // RefreshValues on the picker.
    eCB = lookupEdit(p, dsEntreprise, QStringLiteral("CB"), QStringLiteral("Code à barres :"), 130, dsCB,
                     QStringLiteral("CODE"), QStringLiteral("LIBELLE"));
    p->layout()->addWidget(eCB);
    p->layout()->addWidget(dbEdit(p, dsEntreprise, QStringLiteral("TCB"), QStringLiteral("Longueur :"), 130));
    {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Préfixe des codes à barres :"), p));
        // A plain line edit, so nothing reaches PREFIXE while the operator types; the text is
        // copied into the company row only on OK.
        CdeBarres = new QLineEdit(p);
        CdeBarres->setObjectName(QStringLiteral("CdeBarres"));
        CdeBarres->setMaxLength(20);
        CdeBarres->setFixedWidth(180);
        row->addWidget(CdeBarres);
        row->addStretch(1);
        p->layout()->addItem(row);
    }
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 4 Commissions
    PageCommissions = page(QStringLiteral("Commissions"));
    PageCommissions->setObjectName(QStringLiteral("PageCommissions"));
    NavPaliers = new TqoDataLink(this);
    NavPaliers->setObjectName(QStringLiteral("NavPaliers"));
    NavPaliers->setCaption(QStringLiteral("Commissions"));
    NavPaliers->setDataSource(dsPaliers);
    // The same set goes to the link and to the visible buttons, so the two have to be changed
    // together. Insert and delete are offered here, unlike for the accounts further down.
    const TqoDBButtonSet edits{dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel};
    NavPaliers->setVisibleBtns(edits);
    PageCommissions->layout()->addWidget(new TNavigatorButtons(NavPaliers, edits, PageCommissions));
    GridPaliers = new TProGrid(PageCommissions);
    GridPaliers->setObjectName(QStringLiteral("GridPaliers"));
    static const std::pair<const char *, const char *> paliersColumns[] = {
        {"POINTS", "Points"}, {"COMMISSION", "Commission"}, {"DIVISEUR", "Diviseur"}};
    for (const auto &[f, t] : paliersColumns) {
        TFieldColumn *c = GridPaliers->AddColumn();
        c->setFieldName(QString::fromLatin1(f));
        c->Title()->setCaption(QString::fromLatin1(t));
        c->setWidth(140);
    }
    GridPaliers->setDataSource(dsPaliers);
    PageCommissions->layout()->addWidget(GridPaliers);
    {
        // These editors share dsPaliers with the grid above, so they show and change the row the
        // grid is on.
        auto *row = new QHBoxLayout;
        row->addWidget(
            dbEdit(PageCommissions, dsPaliers, QStringLiteral("POINTS"), QStringLiteral("Points :"), 80));
        row->addWidget(dbEdit(PageCommissions, dsPaliers, QStringLiteral("COMMISSION"),
                              QStringLiteral("Commission :"), 90));
        row->addWidget(
            dbEdit(PageCommissions, dsPaliers, QStringLiteral("DIVISEUR"), QStringLiteral("Diviseur :"), 80));
        PageCommissions->layout()->addItem(row);
    }

    // 5 Impressions
    p = page(QStringLiteral("Impressions"));
    bound(p, dsEntreprise, QStringLiteral("MQX"),
          QStringLiteral("Imprimer les multiplicateurs des quantités"));
    bound(p, dsEntreprise, QStringLiteral("MPRIX"), QStringLiteral("Imprimer les multiplicateurs des prix"));
    p->layout()->addWidget(
        dbEdit(p, dsEntreprise, QStringLiteral("CURRENCY"), QStringLiteral("Monnaie :"), 300));
    p->layout()->addWidget(dbEdit(p, dsEntreprise, QStringLiteral("CREANCE"),
                                  QStringLiteral("Afficher les créances supérieures ou égales à :"), 300));
    p->layout()->addWidget(dbEdit(p, dsEntreprise, QStringLiteral("DETTE"),
                                  QStringLiteral("Afficher les dettes supérieures ou égales à :"), 300));
    p->layout()->addWidget(new QLabel(QStringLiteral("Préfixes des factures :"), p));
    p->layout()->addWidget(
        dbEdit(p, dsEntreprise, QStringLiteral("PF"), QStringLiteral("Facture produits :"), 300));
    p->layout()->addWidget(
        dbEdit(p, dsEntreprise, QStringLiteral("PFP"), QStringLiteral("Facture prestation :"), 300));
    option(p, 0, 8, QStringLiteral("Ne pas afficher la version du logiciel"));
    option(p, 4, 1, QStringLiteral("Factures : Afficher l'activité du client"));
    option(p, 4, 2, QStringLiteral("Afficher la créance du client sur ticket"));
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 6 Champs obligatoires
    p = page(QStringLiteral("Champs obligatoires"));
    p->layout()->addWidget(new QLabel(QStringLiteral("Produits :"), p));
    option(p, 1, 0, QStringLiteral("Marque"));
    option(p, 1, 1, QStringLiteral("Famille"));
    p->layout()->addWidget(new QLabel(QStringLiteral("Tiers :"), p));
    // The position in this list fixes the bit: entry i is bit 2 + i of section 1, after the two
    // product fields. "Région", at index 6, is bit 8 and gets tag 109. Reordering the list would
    // therefore change the meaning of saved flags. The captions contain accents, hence fromUtf8.
    const char *const tiersFields[] = {"Adresse",
                                       "N° RC",
                                       "N° d'article d'imposition",
                                       "Matricule fiscal/ NIF",
                                       "N° d'identification statistique (NIS)",
                                       "Découpage",
                                       "Région",
                                       "Famille",
                                       "Activité"};
    for (int i = 0; i < 9; ++i)
        option(p, 1, 2 + i, QString::fromUtf8(tiersFields[i]));
    p->layout()->addWidget(new QLabel(QStringLiteral("Les champs obligatoires des tiers s'appliquent :"), p));
    option(p, 0, 25, QStringLiteral("Aux bons de commandes"));
    option(p, 0, 26, QStringLiteral("Aux bons de livraison"));
    option(p, 0, 27, QStringLiteral("Aux factures"));
    option(p, 0, 28, QStringLiteral("Tout client nouvellement inséré ou modifié"));
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 7 Alertes
    p = page(QStringLiteral("Alertes"));
    p->layout()->addWidget(dbEdit(p, dsAlertes, QStringLiteral("STOCKSMORTS"),
                                  QStringLiteral("Stocks morts : jours sans mouvement"), 260));
    p->layout()->addWidget(dbEdit(p, dsAlertes, QStringLiteral("PEREMPTION"),
                                  QStringLiteral("Péremption : jours avant l'expiration"), 260));
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 8 Lots
    p = page(QStringLiteral("Lots"));
    // The lot switch is a MODULES bit (section 3), while the lot fields below are section 2. They
    // are saved in different tables: the switch in the company row, the fields in PARAMS.
    option(p, 3, 9, QStringLiteral("Activer la gestion par lot"));
    p->layout()->addWidget(
        dbEdit(p, dsParams, QStringLiteral("LIBELLELOT"), QStringLiteral("Libellé du lot :"), 150));
    p->layout()->addWidget(
        dbEdit(p, dsParams, QStringLiteral("EXTENSIONLOT"), QStringLiteral("Libellé de l'extension :"), 150));
    p->layout()->addWidget(new QLabel(QStringLiteral("Champs des lots :"), p));
    option(p, 2, 0, QStringLiteral("Extension"));
    option(p, 2, 1, QStringLiteral("Date de fabrication"));
    option(p, 2, 2, QStringLiteral("Date d'expiration"));
    // The caption has a line break of its own but is too short for the length rule in option(),
    // which would give it 20 pixels; the height for two lines is set by hand.
    option(p, 2, 9,
           QStringLiteral(
               "Réceptions :\r\nN'afficher plus le lot s'il a fait l'objet d'une quelconque réception"))
        ->setMinimumHeight(34);
    option(p, 0, 17,
           QStringLiteral("Permettre aux utilisateurs de choisir le n° de lot sur la facture d'achat"));
    option(
        p, 0, 24,
        QStringLiteral("Permettre aux utilisateurs de choisir le n° de lot sur le bon de commande client"));
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 9 Modules
    p = page(QStringLiteral("Modules"));
    option(p, 3, 1, QStringLiteral("Production"));
    option(p, 3, 2, QStringLiteral("Trésorerie (Rapprochement caisse et banque)"));
    option(p, 3, 3, QStringLiteral("Emballages"));
    option(p, 3, 4, QStringLiteral("Dossiers d'importation"));
    option(p, 3, 6, QStringLiteral("Multi-dépôts et tournées commerciales"));
    option(p, 3, 8, QStringLiteral("Multi-unités"));
    option(p, 3, 11, QStringLiteral("Gestion des approvisionnements"));
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // 10 Comptes comptables
    p = page(QStringLiteral("Comptes comptables"));
    NavCCE = new TqoDataLink(this);
    NavCCE->setObjectName(QStringLiteral("NavCCE"));
    NavCCE->setCaption(QStringLiteral("Comptes comptables"));
    NavCCE->setDataSource(dsCCE);
    // No insert or delete among these buttons: the accounts are looked up by fixed CCE rows (1 to
    // 4), so the operator changes the account of a row but not the set of rows.
    const TqoDBButtonSet moves{dxFirst, dxPrior, dxNext, dxLast, dxPost, dxCancel};
    NavCCE->setVisibleBtns(moves);
    p->layout()->addWidget(new TNavigatorButtons(NavCCE, moves, p));
    GridCCE = new TProGrid(p);
    GridCCE->setObjectName(QStringLiteral("GridCCE"));
    {
        TFieldColumn *c = GridCCE->AddColumn();
        c->setFieldName(QStringLiteral("Libellé"));
        c->Title()->setCaption(QStringLiteral("Compte de"));
        c->setWidth(160);
        c = GridCCE->AddColumn();
        c->setFieldName(QStringLiteral("COMPTE"));
        c->Title()->setCaption(QStringLiteral("Compte comptable"));
        c->setWidth(260);
    }
    GridCCE->setDataSource(dsCCE);
    p->layout()->addWidget(GridCCE);
    p->layout()->addWidget(dbEdit(p, dsCCE, QStringLiteral("COMPTE"), QStringLiteral("Compte :"), 100));

    // 11 Valeurs par défaut
    PageValues = page(QStringLiteral("Valeurs par défaut"));
    PageValues->setObjectName(QStringLiteral("PageValues"));
    p = PageValues;
    p->layout()->addWidget(lookupEdit(p, dsParams, QStringLiteral("DEPOTEMBALLAGE"),
                                      QStringLiteral("Dépôt des emballages :"), 170, dsDepots,
                                      QStringLiteral("CODE"), QStringLiteral("DEPOT")));
    p->layout()->addWidget(lookupEdit(p, dsParams, QStringLiteral("TARIF"),
                                      QStringLiteral("Tarif par défaut :"), 170, dsTPrix,
                                      QStringLiteral("CODE"), QStringLiteral("LIBELLE")));
    p->layout()->addWidget(lookupEdit(p, dsParams, QStringLiteral("TMARGE"),
                                      QStringLiteral("Marge minimale sur :"), 170, dsTMarge,
                                      QStringLiteral("CODE"), QStringLiteral("LIBELLE")));
    p->layout()->addWidget(
        dbEdit(p, dsEntreprise, QStringLiteral("TVA"), QStringLiteral("Taux de TVA % :"), 170));
    // Each delay is two PARAMS fields, a number and its unit, such as VALIDITE with TVALIDITE. The
    // unit is picked from DBTime, and its picker shows no title because the number's caption
    // serves for both.
    static const std::tuple<const char *, const char *, const char *> delays[] = {
        {"VALIDITE", "TVALIDITE", "Validité des devis :"},
        {"GARANTIE", "TGARANTIE", "Garantie :"},
        {"DELAI", "TDELAI", "Délai de livraison :"}};
    for (const auto &[value, unit, caption] : delays) {
        auto *row = new QHBoxLayout;
        row->addWidget(dbEdit(p, dsParams, QString::fromLatin1(value), QString::fromUtf8(caption), 170));
        TqoDBLookupEdit *u = lookupEdit(p, dsParams, QString::fromLatin1(unit), QString(), 0, dsDBTime,
                                        QStringLiteral("CODE"), QStringLiteral("LIBELLE"));
        u->setShowTitle(false);
        u->setFixedWidth(120);
        row->addWidget(u);
        row->addStretch(1);
        p->layout()->addItem(row);
    }
    qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);
}

// Searches the whole dialog, so boxes on hidden tabs and boxes that are hidden themselves are
// included. A check box without a Tag property reads as 0 and is left out, like those made by
// bound().
QList<TGMCheckBox *> TOptionsF::OptionBoxes() const
{
    QList<TGMCheckBox *> boxes;
    for (TGMCheckBox *b : findChildren<TGMCheckBox *>())
        if (b->property("Tag").toInt() > 0)
            boxes.append(b);
    return boxes;
}

// Returns null when no box carries the tag. The tag is the packed number, so section 0, bit 1 is
// asked for as 2.
TGMCheckBox *TOptionsF::OptionBox(int Tag) const
{
    for (TGMCheckBox *b : OptionBoxes())
        if (b->property("Tag").toInt() == Tag)
            return b;
    return nullptr;
}

// Returns the first refusal that applies, or an empty string when the formats are acceptable.
// Letters without digits are refused, but 0 and 0 passes. Third-party codes may reach 100
// positions, the other two 20: 15 letters and 6 digits is refused for a product and accepted for a
// third party.
QString TOptionsF::CheckFormats(int PLetters, int PDigits, int TLetters, int TDigits, int CLetters,
                                int CDigits)
{
    if (CDigits == 0 && CLetters > 0)
        return QStringLiteral("Vous devez spécifier le nombre de chiffres dans le format du code charge.");
    if (TDigits == 0 && TLetters > 0)
        return QStringLiteral("Vous devez spécifier le nombre de chiffres dans le format du code tiers.");
    if (PDigits == 0 && PLetters > 0)
        return QStringLiteral("Vous devez spécifier le nombre de chiffres dans le format du code produit.");
    if (TLetters + TDigits > 100)
        return QStringLiteral("Le code tiers ne peut s'étaler que sur 100 positions.");
    if (CLetters + CDigits > 20)
        return QStringLiteral("Le code charge ne peut s'étaler que sur 20 positions.");
    if (PLetters + PDigits > 20)
        return QStringLiteral("Le code produit ne peut s'étaler que sur 20 positions.");
    return QString();
}

// Turns a number of decimals into the power of ten that is stored: 3 gives 1000. Fewer than 2 are
// raised to 2, so an entry of 0 is stored as 100 and shows as 2 the next time. The upper limit
// also keeps the product inside a 32-bit int, as 10 to the 10th would not fit.
int TOptionsF::DecimalsFactor(int Decimals)
{
    // Nine decimals is the most a stored factor can carry.
    const int d = std::clamp(Decimals, 2, 9);
    int f = 1;
    for (int i = 0; i < d; ++i)
        f *= 10;
    return f;
}

// The inverse of DecimalsFactor: 1000 gives 3. Zero or a negative factor, as FormShow passes when
// the field cannot be read, gives 2 and keeps log10 away from values it has no result for.
int TOptionsF::DecimalsOf(int Factor)
{
    if (Factor <= 0)
        return 2;
    // Rounded because log10 may come out slightly below the whole number, and a cast would then
    // lose a decimal.
    return int(std::lround(std::log10(double(Factor))));
}

// Copies box states into the flag arrays it is given, not into the globals, and leaves bits
// without a box untouched. Tag 310 with true sets Sections[3][9].
void TOptionsF::ApplyBoxes(const QList<QPair<int, bool>> &TagsAndStates, TFlagArray (&Sections)[5])
{
    for (const auto &[tag, state] : TagsAndStates) {
        const int section = tag / 100;
        const int bit = tag % 100 - 1;
        // Skips tags that name no bit: tag 0 gives bit -1, tag 33 gives bit 32 and tag 500 gives
        // section 5.
        if (section < 0 || section >= SectionCount || bit < 0 || bit > 31)
            continue;
        Sections[section][size_t(bit)] = state;
    }
}

// Numeric product codes make the letters and digits format irrelevant, so its editors are
// disabled. Their values stay as they are, and BtnOKClick still checks and saves them.
void TOptionsF::NumbersForProducts()
{
    const bool free = !NumericProducts->Checked();
    PLetter->setEnabled(free);
    PInt->setEnabled(free);
}

// Loads what the bound controls do not load by themselves. It copes with a missing `DM`: the
// option boxes still load from the global arrays, and the packed numbers read as 0.
void TOptionsF::FormShow()
{
    // 1. The barcode kinds.
    if (!CB->Active())
        CB->CreateDataSet();
    // Emptied before filling, so that running this again does not list the two kinds twice.
    CB->EmptyDataSet();
    CB->AppendRecord({0, QStringLiteral("EAN 8")});
    CB->AppendRecord({1, QStringLiteral("EAN 13")});
    eCB->RefreshValues();
    // 2.
    TDM::ApplyFormLook(this);
    // 3.
    if (IsTG2()) {
        // Hiding does not take the box out of the save: it is still loaded below and written back
        // on OK, so its bit keeps its value.
        PrixBLDepuisBC->hide();
        VerrouCreance->hide();
        // The tab is hidden rather than removed, which leaves the indexes of the following tabs,
        // and so the meaning of StartPage, unchanged.
        OptionsPage->setTabVisible(OptionsPage->indexOf(PageCommissions), false);
    }
    // 4.
    if (DM) {
        TDM::RefreshDataSet(DM->Alertes);
        if (DM->MP)
            DM->MP->Close();
        // New commission steps belong to the company scope the list reads.
        if (DM->Paliers && !m_paliersHooked) {
            // The dataset is shared, so its previous handler is kept for restoreSharedHandlers.
            // The m_paliersHooked test prevents a second run from saving this dialog's handler as
            // the previous one. The new handler captures nothing from the dialog and does not call
            // the old one.
            m_oldPaliersNewRecord = DM->Paliers->OnNewRecord;
            m_paliersHooked = true;
            DM->Paliers->OnNewRecord = [](TDataSet *D) {
                D->FieldByName(QStringLiteral("NL"))->setAsInteger(1);
                D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(0);
                D->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(2147483647);
                D->FieldByName(QStringLiteral("DIVISEUR"))->setAsFloat(1);
            };
        }
    }
    // 5.
    for (TGMCheckBox *box : OptionBoxes()) {
        // The boxes show the flags held in memory, whereas the formats and decimals further down
        // are read from the company row.
        const int tag = box->property("Tag").toInt();
        const TFlagArray *a = optionArray(tag / 100);
        const int bit = tag % 100 - 1;
        if (a && bit >= 0 && bit < 32)
            box->setChecked((*a)[size_t(bit)]);
    }
    // 6.
    TDataSet *e = DM ? DM->Entreprise : nullptr;
    // Reads a company field as a number, giving 0 when there is no dataset, it is closed or it
    // lacks the field.
    const auto intOf = [e](const char *name) {
        TField *f = e && e->Active() ? e->FindField(QString::fromLatin1(name)) : nullptr;
        return f ? f->AsInteger() : 0;
    };
    // Each format is letters * 100 + digits: 205 is split into 2 letters and 5 digits. BtnOKClick
    // packs it the same way.
    const int fp = intOf("FORMAT_PRODUIT"), fc = intOf("FORMAT_CHARGE"), ft = intOf("FORMAT_TIERS");
    PLetter->setValue(fp / 100);
    PInt->setValue(fp % 100);
    CLetter->setValue(fc / 100);
    CInt->setValue(fc % 100);
    TLetter->setValue(ft / 100);
    TInt->setValue(ft % 100);
    if (TField *prefix = e && e->Active() ? e->FindField(QStringLiteral("PREFIXE")) : nullptr)
        CdeBarres->setText(prefix->AsString());
    // 7.
    if (DM && DM->MP)
        DM->MP->Open();
    // Called directly, so the editors are in the right state even if loading the box raised no
    // checkedChanged. It has to follow the loading of the boxes.
    NumbersForProducts();
    // 8.
    DecQTE->setValue(DecimalsOf(intOf("DEC_QTE")));
    DecPRIX->setValue(DecimalsOf(intOf("DEC_PRIX")));
    DecMONTANT->setValue(DecimalsOf(intOf("DEC_MONTANT")));

    NavPaliers->Loaded();
    NavCCE->Loaded();
    // StartPage is a request only: an index out of range, or a tab hidden above, leaves the
    // current tab as it is.
    const int page = StartPage;
    if (page >= 0 && page < OptionsPage->count() && OptionsPage->isTabVisible(page))
        OptionsPage->setCurrentIndex(page);
}

// Saves in a fixed order: the accounts, the company row, then PARAMS and the alerts. These are
// separate posts, so a failure in a later step does not take back the earlier ones.
void TOptionsF::BtnOKClick()
{
    if (!DM)
        return;
    TDataSet *entreprise = DM->Entreprise;
    // The formats are checked before anything is written: a refusal saves nothing.
    const int pl = editorValue(PLetter), pd = editorValue(PInt);
    // Every editor is read into a local before the first write, so the checks and the saved values
    // use the same numbers.
    const int tl = editorValue(TLetter), td = editorValue(TInt);
    const int cl = editorValue(CLetter), cd = editorValue(CInt);
    const QString refusal = CheckFormats(pl, pd, tl, td, cl, cd);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    // The decimals need no check of their own because DecimalsFactor brings them into range.
    const int decQte = editorValue(DecQTE), decPrix = editorValue(DecPRIX),
              decMontant = editorValue(DecMONTANT);

    // 1. The accounting accounts.
    if (TqoDataSet *cce = DM->CCE; cce && cce->Active()) {
        // A row still being typed is posted first, so that it is among the changes counted next.
        // Without changes, SAUVEGARDE is not called.
        if (editing(cce))
            cce->Post();
        if (cce->ChangeCount() > 0)
            DM->SAUVEGARDE(cce);
    }

    // 2. The option words: the boxes' bits, every other bit as it was (document prefixes,
    // parent companies and the others set elsewhere).
    TFlagArray sections[SectionCount] = {OptTypeGest, OptFields, OptLot, OptModules, OptDefaultValues};
    // The new flags are worked out on copies. The globals are assigned only after the post that
    // stores them, so a failed post leaves the running program with its old options.
    QList<QPair<int, bool>> states;
    for (TGMCheckBox *box : OptionBoxes())
        states.append({box->property("Tag").toInt(), box->Checked()});
    ApplyBoxes(states, sections);

    // 3. The company row.
    if (!editing(entreprise))
        entreprise->Edit();
    // The row may already be in edit because a bound control changed it. These values then join
    // that same edit, and the single Post below saves both.
    const auto set = [entreprise](const char *name, const QVariant &v) {
        entreprise->FieldByName(QString::fromLatin1(name))->setValue(v);
    };
    set("FORMAT_PRODUIT", pl * 100 + pd);
    set("FORMAT_TIERS", tl * 100 + td);
    set("FORMAT_CHARGE", cl * 100 + cd);
    set("FIELDS", BitsToInt(sections[1]));
    set("DEFAULTVALUES", BitsToInt(sections[4]));
    set("TYPEGEST", BitsToInt(sections[0]));
    set("MODULES", BitsToInt(sections[3]));
    set("PREFIXE", CdeBarres->text());
    set("DEC_QTE", DecimalsFactor(decQte));
    set("DEC_PRIX", DecimalsFactor(decPrix));
    set("DEC_MONTANT", DecimalsFactor(decMontant));
    entreprise->Post();
    // Comes after the Post, when the company row already holds the new decimal factors.
    ApplyCompanyNumberFormat();
    // Section 2 is missing here on purpose of order: its word is stored in PARAMS, so OptLot is
    // assigned only after that row has been posted.
    OptTypeGest = sections[0];
    OptFields = sections[1];
    OptModules = sections[3];
    OptDefaultValues = sections[4];

    // 4. PARAMS.
    if (TqoDataSet *params = DM->Params; params && params->Active()) {
        // An edit begun by a bound control is continued as it is. An empty table gets a new row,
        // whose null ID is then set to 1; an existing ID is kept.
        if (!editing(params)) {
            if (params->IsEmpty())
                params->Append();
            else
                params->Edit();
        }
        TField *id = params->FieldByName(QStringLiteral("ID"));
        if (id->IsNull())
            id->setAsInteger(1);
        params->FieldByName(QStringLiteral("LOT"))->setAsInteger(BitsToInt(sections[2]));
        params->Post();
        OptLot = sections[2];
    }

    // 5.
    SkipDuplicateLineDialog = !OptTypeGest[Gest::DuplicateLineDialog];
    // 6. The currency of amounts.
    const QString currency = entreprise->FieldByName(QStringLiteral("CURRENCY"))->AsString().trimmed();
    // A CURRENCY that is empty or only spaces falls back on the currency symbol of the default
    // locale.
    CurrencyString = currency.isEmpty() ? QLocale().currencySymbol() : currency;

    // 7.
    if (editing(DM->Alertes))
        DM->Alertes->Post();
    m_cancelled = true; // nothing left to drop
    // By now the rows are posted and the global options assigned, so whoever handles the
    // optionsChanged signal sent next can read the new values.
    accept();

    // 8. to 10. The main window.
    emit TSessionStatus::instance().optionsChanged();
}

// Undoes edits that were left open in the shared datasets. It can be reached from the Cancel
// button and again from reject(), so the flag makes later calls do nothing, as it does after a
// successful OK.
void TOptionsF::cancelPending()
{
    if (m_cancelled || !DM)
        return;
    // Set before the work starts, so a call that fails part way is not run a second time.
    m_cancelled = true;
    // Whatever the form's controls changed and nobody confirmed.
    for (TDataSet *d : {static_cast<TDataSet *>(DM->Alertes), static_cast<TDataSet *>(DM->Entreprise),
                        static_cast<TDataSet *>(DM->Params), static_cast<TDataSet *>(DM->Paliers)})
        if (editing(d))
            d->Cancel();
    // The accounts need more than Cancel: rows the operator already posted in the grid still wait
    // as pending changes until SAUVEGARDE, and CancelUpdates discards those too. The open edit is
    // cancelled first.
    if (TqoDataSet *cce = DM->CCE; cce && cce->Active()) {
        if (editing(cce))
            cce->Cancel();
        cce->CancelUpdates();
    }
}

// Only drops the pending edits and does not close the dialog itself; the button carries mrCancel
// for that.
void TOptionsF::GMButton2Click()
{
    cancelPending();
}

// Qt also comes here for the Escape key and the window's close button, so leaving that way drops
// the pending edits just as Cancel does.
void TOptionsF::reject()
{
    Guarded([this] { cancelPending(); });
    QDialog::reject();
}

// Tests `DM` and the dataset again because either may be gone by the time the dialog is destroyed.
// Clearing the flag makes a second call harmless, even if another handler has been set since.
void TOptionsF::restoreSharedHandlers()
{
    if (m_paliersHooked && DM && DM->Paliers)
        DM->Paliers->OnNewRecord = m_oldPaliersNewRecord;
    m_paliersHooked = false;
}

// Qt can send further show events, for instance when a minimised window is restored. Loading only
// at the first one keeps FormShow from overwriting what the operator has entered meanwhile.
void TOptionsF::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}
