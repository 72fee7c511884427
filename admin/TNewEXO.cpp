/*
 * Guides the user through creating a company folder: seven pages of inputs, then a new database
 * made from a template archive. The inputs are gathered in Entreprise, a one-row dataset in memory
 * that gets defaults first and the contents of the edits from StoreInputs. The first page alone
 * decides whether the user may go on. On the last page NextScreen calls CreateCompany, which
 * switches the global folder state, unpacks and connects the database, copies the row into it and
 * opens it. A failure after the switch restores the former state before the error is reported.
 */
#include "admin/TNewEXO.h"

#include "admin/DirectoryTree.h"
#include "admin/FolderChoice.h"
#include "admin/TFRestoreFile.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/dialogs/DialogHeader.h"
#include "core/mainwindow/Application.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SqlScript.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/Traitement.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace
{

// Captions of the side panel, in the order in which buildPages adds the pages. The position in
// this list is the page index that a click on the label opens, so both must be changed together,
// and buildSidePanel counts seven.
const char *const kPages[] = {"Emplacement", "Coordonées",        "Contacts", "Modules",
                              "Fiscalité",   "Symbôle monétaire", "Prêt"};

// One check box of the modules page: Tag leads to its flag, Caption is its text, and On is only
// its state when the wizard opens.
struct ModuleBox {
    int Tag;
    const char *Caption;
    bool On;
};
// CreateCompany takes 301 from the tag to find the flag in OptModules: 302 sets flag 1 and 312
// sets flag 11. A tag below 301 or above 332 would be ignored there.
const ModuleBox kModules[] = {{302, "Production", false},
                              {303, "Trésorerie (Rapprochement caisse et banque)", true},
                              {304, "Emballages", false},
                              {305, "Dossiers d'importation", false},
                              {307, "Multi-dépôts et tournées commerciales", false},
                              {309, "Multi-unités", false},
                              {310, "Activer la gestion par lot", false},
                              {312, "Gestion des approvisionnements", false}};

// Shared by the two steps that put the new database in the directory: making the temporary
// directory and moving the file under its final name.
QString creationRefused()
{
    return QStringLiteral(
        "Impossible de compléter la création de l'entreprise.\rCauses possibles : \r1. Le dossier "
        "existe déjà\r2. S'il s'agit d'un chemin réseau, assurez vous que vous êtes autorisé(e) à "
        "ajouter, modifier les fichiers du réseau");
}

// A number typed with either decimal separator; null when empty or not a number.
QVariant numberOf(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    // Spaces are taken out and a comma becomes a point: 1 250,50 is read as 1250.5. A point used
    // for thousands next to a comma, as in 1.250,50, gives 1.250.50, which is not a number, so the
    // result is null.
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

TFieldDef fd(const char *name, TFieldType type, int size = 0, bool required = false)
{
    return TFieldDef(QString::fromLatin1(name), type, size, required);
}

} // namespace

// Prefers an archive that is already beside the program. When there is none it packs the bare
// template into that same file, so later calls find it there. It throws rather than return an
// empty path.
QString TemplateArchive()
{
    const QString archive = ExeFolder + (CopyTempExt.isEmpty() ? QStringLiteral("QVK.IP") : CopyTempExt);
    if (QFileInfo(archive).isFile())
        return archive;
    // CopyExt serves here as the template's name: with QVK in CopyExt and .QVB in DotDbExt the
    // file is QVK.QVB.
    const QString templ = ExeFolder + CopyExt + DotDbExt;
    if (!QFileInfo(templ).isFile())
        throw Exception(
            QStringLiteral("Le modèle de dossier « %1 » est introuvable à côté du programme.\rPensez à "
                           "réinstaller le programme")
                .arg(QFileInfo(archive).fileName()));
    if (!DM || !DM->SaveFile(templ, archive))
        throw Exception(QStringLiteral("Le modèle de dossier ne peut pas être préparé :\r") +
                        (DM ? DM->LastCopyError : QString()));
    return archive;
}

// The order counts. The dataset is made before it is filled, the pages need MainPanel as their
// parent, and DrawNotes needs both the side labels and the pages. buildPages connects inputs to
// eDossierChange, which uses Suivant from buildButtons, so no connected input may change before
// that button exists.
TNewEXO::TNewEXO(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewEXO"));
    setWindowTitle(QStringLiteral("Création d'un dossier entreprise"));
    setModal(true);
    resize(760, 520);

    // The company's particulars with their defaults.
    createParticulars();
    fillParticularDefaults();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    Header = AddDialogHeader(this, outer, QStringLiteral("Création d'un dossier entreprise"));

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(10, 6, 10, 6);
    outer->addLayout(middle, 1);
    middle->addWidget(buildSidePanel());
    MainPanel = new QStackedWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    middle->addWidget(MainPanel, 1);
    buildPages();
    outer->addLayout(buildButtons());

    connect(Suivant, &TqoButton::clicked, this, GuardSlot([this] { NextScreen(); }));
    connect(qoPrior, &TqoButton::clicked, this, GuardSlot([this] { PriorScreen(); }));
    DrawNotes();
    TDM::ApplyFormLook(this);
}

// Defines the row that CreateCompany copies into the new database. The copy matches fields by
// name, so a name must be the same here and in the company table to be carried over; one that is
// not found there is skipped in silence.
void TNewEXO::createParticulars()
{
    Entreprise = new TClientDataSet(this);
    Entreprise->setObjectName(QStringLiteral("Entreprise"));
    Entreprise->FieldDefs() = {fd("CODE", ftSmallint, 0, true),
                               fd("TVA", ftFloat),
                               fd("CURRENCY", ftString, 10),
                               fd("RSENTREPRISE", ftMemo),
                               fd("ABRV_RAISON_SOCIALE", ftMemo),
                               fd("ADRESSE", ftMemo),
                               fd("TEL", ftMemo),
                               fd("FAX", ftMemo),
                               fd("BANQUE", ftMemo),
                               fd("CAPITAL", ftFloat),
                               fd("CREANCEMAX", ftFloat),
                               fd("TVA_TPM", ftFloat),
                               fd("TTVA", ftFloat),
                               fd("RC", ftString, 120),
                               fd("IA", ftString, 20),
                               fd("MF", ftString, 30),
                               fd("NIS", ftString, 30),
                               fd("LieuFactLiv", ftString, 20),
                               fd("EMAIL", ftString, 100),
                               fd("WEB", ftString, 100),
                               fd("TAP", ftFloat),
                               fd("Ref", ftFloat),
                               fd("Logo", ftBlob),
                               fd("Timbre", ftFloat),
                               fd("MaxTimbre", ftFloat),
                               fd("MinTimbre", ftFloat),
                               fd("NCLIENT", ftSmallint),
                               fd("PREFIXE", ftString, 20),
                               fd("XER", ftString, 200),
                               fd("DEBUT", ftDateTime),
                               fd("DBVERSION", ftInteger),
                               fd("MAJTIMBRE", ftSmallint),
                               fd("NEGATIFS", ftSmallint),
                               fd("MPRIX", ftSmallint),
                               fd("MQX", ftSmallint),
                               fd("NEGATIFS_EXT", ftSmallint),
                               fd("PEREMPTION", ftSmallint),
                               fd("DELEGUE", ftSmallint),
                               fd("FORMAT_TIERS", ftInteger),
                               fd("FORMAT_CHARGE", ftInteger),
                               fd("FORMAT_PRODUIT", ftInteger),
                               fd("DEC_MONTANT", ftInteger),
                               fd("DEC_QTE", ftInteger),
                               fd("DEC_PRIX", ftInteger),
                               fd("NULL_FORMULAS", ftSmallint),
                               fd("DETTE", ftFloat),
                               fd("CREANCE", ftFloat),
                               fd("TG", ftSmallint),
                               fd("FIELDS", ftInteger),
                               fd("DEFAULTVALUES", ftInteger),
                               fd("TCB", ftInteger),
                               fd("MODULES", ftInteger),
                               fd("CLIENT", ftInteger),
                               fd("TYPEGEST", ftInteger),
                               fd("CB", ftInteger),
                               fd("PF", ftString, 60),
                               fd("PFP", ftString, 60)};
    Entreprise->CreateDataSet();
}

// Adds the only row the dataset ever has; StoreInputs, LogoClick and LogoDelClick edit this row
// and never append another. It must therefore run once, after createParticulars.
void TNewEXO::fillParticularDefaults()
{
    Entreprise->Append();
    // Six of these values, such as TVA at 17, also appear in inputs on the tax page, and
    // StoreInputs writes those inputs over them. A new default for one of them has to be set in
    // buildPages too, or the input wins. Fields without an input, such as PREFIXE, keep the value
    // written here.
    const QList<QPair<const char *, QVariant>> defaults = {{"CODE", 0},
                                                           {"TVA", 17.0},
                                                           {"TAP", 2.0},
                                                           {"Ref", 30.0},
                                                           {"Timbre", 1.0},
                                                           {"MaxTimbre", 2500.0},
                                                           {"MinTimbre", 5.0},
                                                           {"NCLIENT", 1},
                                                           {"PREFIXE", QStringLiteral("########")},
                                                           {"MAJTIMBRE", 1},
                                                           {"NEGATIFS", 0},
                                                           {"MPRIX", 0},
                                                           {"MQX", 0},
                                                           {"NEGATIFS_EXT", 0},
                                                           {"PEREMPTION", 1},
                                                           {"DELEGUE", 1},
                                                           {"FORMAT_TIERS", 6},
                                                           {"FORMAT_CHARGE", 6},
                                                           {"FORMAT_PRODUIT", 0},
                                                           {"DEC_MONTANT", 100},
                                                           {"DEC_QTE", 100},
                                                           {"DEC_PRIX", 100},
                                                           {"DETTE", 0.0},
                                                           {"CREANCE", 0.0},
                                                           {"TG", 0},
                                                           {"FIELDS", 0},
                                                           {"DEFAULTVALUES", 0},
                                                           {"TCB", 0}};
    for (const auto &d : defaults)
        Entreprise->FieldByName(QString::fromLatin1(d.first))->setValue(d.second);
    Entreprise->Post();
}

// Makes a marker and a label for each page and keeps them in two lists with matching positions,
// which DrawNotes relies on.
QWidget *TNewEXO::buildSidePanel()
{
    auto *side = new QGridLayout;
    side->setColumnMinimumWidth(0, 16);
    for (int i = 0; i < 7; ++i) {
        auto *marker = new QLabel(this);
        marker->setObjectName(QStringLiteral("NextSymbol%1").arg(i));
        marker->setFixedWidth(16);
        auto *label = new QLabel(QString::fromUtf8(kPages[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        // QLabel has no click signal, so eventFilter catches the mouse release and reads the page
        // index from this property.
        label->setProperty("Tag", i);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        side->addWidget(marker, i, 0);
        side->addWidget(label, i, 1);
        SideLabels << label;
        Markers << marker;
    }
    side->setRowStretch(7, 1);
    auto *sideFrame = new QWidget(this);
    sideFrame->setObjectName(QStringLiteral("SidePanel"));
    sideFrame->setLayout(side);
    sideFrame->setFixedWidth(190);
    sideFrame->setAutoFillBackground(true);
    QPalette pal = sideFrame->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xEE, 0xF6));
    sideFrame->setPalette(pal);
    return sideFrame;
}

QHBoxLayout *TNewEXO::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    // Both buttons start disabled: there is no page before the first, and eDossierChange enables
    // Suivant once the first page is complete.
    qoPrior = new TqoButton(QStringLiteral("<<&Précédent"), this);
    qoPrior->setObjectName(QStringLiteral("qoPrior"));
    qoPrior->setEnabled(false);
    qoPrior->setFixedSize(110, 26);
    Suivant = new TqoButton(QStringLiteral("&Suivant >>"), this);
    Suivant->setObjectName(QStringLiteral("Suivant"));
    Suivant->setEnabled(false);
    Suivant->setFixedSize(110, 26);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setModalResult(mrCancel);
    Annuler->setFixedSize(110, 26);
    buttons->addWidget(qoPrior);
    buttons->addWidget(Suivant);
    buttons->addWidget(Annuler);
    return buttons;
}

TNewEXO::~TNewEXO() = default;

// Adds the pages to MainPanel in the order of kPages; the first one added has index 0. An input
// put in FieldEdits is paired with a field name that must be one defined in createParticulars, and
// StoreInputs needs no other knowledge of the pages.
void TNewEXO::buildPages()
{
    // Makes a page with a bold title and returns its layout; the callers get the page itself back
    // through parentWidget.
    const auto page = [this](const QString &title) {
        auto *w = new QWidget(MainPanel);
        auto *l = new QVBoxLayout(w);
        auto *t = new QLabel(title, w);
        QFont f = t->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 3);
        t->setFont(f);
        l->addWidget(t);
        MainPanel->addWidget(w);
        return l;
    };
    const auto edit = [this](QWidget *owner, const char *field, const QString &value = QString()) {
        auto *e = new QLineEdit(value, owner);
        e->setObjectName(QString::fromLatin1(field));
        FieldEdits.append({QString::fromLatin1(field), e});
        return e;
    };

    // 0: Emplacement
    {
        QVBoxLayout *l = page(QStringLiteral("Emplacement"));
        QWidget *w = l->parentWidget();
        l->addWidget(new QLabel(QStringLiteral("Répertoire de travail :"), w));
        eDirectory = new TDirectoryTree(w);
        eDirectory->setObjectName(QStringLiteral("eDirectory"));
        eDirectory->installEventFilter(this);
        l->addWidget(eDirectory, 1);
        NewPath = new TqoButton(QStringLiteral("Créer un nouveau répertoire (Dossier Windows)"), w);
        NewPath->setObjectName(QStringLiteral("NewPath"));
        NewPath->setEnabled(false);
        NewPath->setFixedHeight(26);
        l->addWidget(NewPath);
        auto *form = new QFormLayout;
        eDossier = new QLineEdit(w);
        eDossier->setObjectName(QStringLiteral("eDossier"));
        // The characters no file name may hold, and the colon, which would make the database's
        // path read as "server:path" by the database engine.
        eDossier->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[^\"*/<>?\\\\|:]*")), eDossier));
        eDossier->installEventFilter(this);
        Debut = new QLineEdit(w);
        Debut->setObjectName(QStringLiteral("Debut"));
        Debut->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
        Debut->setMaxLength(10);
        Debut->installEventFilter(this);
        form->addRow(QStringLiteral("Nom du dossier :"), eDossier);
        form->addRow(QStringLiteral("Date de début d'activité :"), Debut);
        l->addLayout(form);
        // All three inputs end in eDossierChange, the directory by way of eDirectoryChange, so
        // Suivant follows each change.
        connect(eDirectory, &TDirectoryTree::directoryChanged, this,
                GuardSlot([this] { eDirectoryChange(); }));
        connect(eDossier, &QLineEdit::textChanged, this, GuardSlot([this] { eDossierChange(); }));
        connect(Debut, &QLineEdit::textChanged, this, GuardSlot([this] { eDossierChange(); }));
        connect(NewPath, &TqoButton::clicked, this, GuardSlot([this] { NewPathClick(); }));
    }
    // 1: Coordonées
    {
        QVBoxLayout *l = page(QStringLiteral("Coordonées"));
        QWidget *w = l->parentWidget();
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Activité :"), edit(w, "ABRV_RAISON_SOCIALE"));
        auto *adresse = new QPlainTextEdit(w);
        adresse->setObjectName(QStringLiteral("ADRESSE"));
        adresse->setFixedHeight(48);
        FieldEdits.append({QStringLiteral("ADRESSE"), adresse});
        form->addRow(QStringLiteral("Adresse :"), adresse);
        form->addRow(QStringLiteral("Capital social :"), edit(w, "CAPITAL"));
        form->addRow(QStringLiteral("Lieu d'établissement des documents"), edit(w, "LieuFactLiv"));
        auto *band = new QLabel(QStringLiteral(" Informations fiscales"), w);
        QFont f = band->font();
        f.setBold(true);
        band->setFont(f);
        form->addRow(band);
        form->addRow(QStringLiteral("N° RC"), edit(w, "RC"));
        form->addRow(QStringLiteral("N° d'article d'imposition"), edit(w, "IA"));
        form->addRow(QStringLiteral("Matricule fiscal/ NIF"), edit(w, "MF"));
        form->addRow(QStringLiteral("N° d'identification statistique (NIS)"), edit(w, "NIS"));
        form->addRow(QStringLiteral("N° de compte :"), edit(w, "BANQUE"));
        l->addLayout(form);
        auto *logoRow = new QHBoxLayout;
        LogoView = new QLabel(w);
        LogoView->setObjectName(QStringLiteral("Logo"));
        LogoView->setFixedSize(96, 64);
        LogoView->setFrameShape(QFrame::StyledPanel);
        LogoView->setScaledContents(true);
        auto *load = new TqoButton(QStringLiteral("Charger"), w);
        load->setFixedSize(90, 24);
        auto *clear = new TqoButton(QStringLiteral("Effacer le logo"), w);
        clear->setFixedSize(110, 24);
        logoRow->addWidget(LogoView);
        logoRow->addWidget(load);
        logoRow->addWidget(clear);
        logoRow->addStretch(1);
        l->addLayout(logoRow);
        l->addStretch(1);
        connect(load, &TqoButton::clicked, this, GuardSlot([this] { LogoClick(); }));
        connect(clear, &TqoButton::clicked, this, GuardSlot([this] { LogoDelClick(); }));
    }
    // 2: Contacts
    {
        QVBoxLayout *l = page(QStringLiteral("Contacts"));
        QWidget *w = l->parentWidget();
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Tel :"), edit(w, "TEL"));
        form->addRow(QStringLiteral("Fax :"), edit(w, "FAX"));
        form->addRow(QStringLiteral("e-mail :"), edit(w, "EMAIL"));
        form->addRow(QStringLiteral("Web :"), edit(w, "WEB"));
        l->addLayout(form);
        l->addStretch(1);
    }
    // 3: Modules
    {
        QVBoxLayout *l = page(QStringLiteral("Modules"));
        QWidget *w = l->parentWidget();
        for (const ModuleBox &m : kModules) {
            // Module boxes are kept apart from FieldEdits because together they become one field,
            // MODULES, in CreateCompany.
            auto *box = new QCheckBox(QString::fromUtf8(m.Caption), w);
            box->setObjectName(QStringLiteral("Module%1").arg(m.Tag));
            box->setProperty("Tag", m.Tag);
            box->setChecked(m.On);
            l->addWidget(box);
            ModuleBoxes << box;
        }
        l->addStretch(1);
    }
    // 4: Fiscalité
    {
        QVBoxLayout *l = page(QStringLiteral("Fiscalité"));
        QWidget *w = l->parentWidget();
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("TVA par défaut :"), edit(w, "TVA", QStringLiteral("17")));
        form->addRow(QStringLiteral("Taux TAP % :"), edit(w, "TAP", QStringLiteral("2")));
        auto *timbreRow = new QHBoxLayout;
        timbreRow->addWidget(edit(w, "Timbre", QStringLiteral("1")));
        timbreRow->addWidget(new QLabel(QStringLiteral("%(Montant)"), w));
        form->addRow(QStringLiteral("Timbre ="), timbreRow);
        form->addRow(QStringLiteral("Valeur Max :"), edit(w, "MaxTimbre", QStringLiteral("2500")));
        form->addRow(QStringLiteral("Valeur Min :"), edit(w, "MinTimbre", QStringLiteral("5")));
        auto *maj = new QCheckBox(QStringLiteral("Valeur du timbre majorée à la valeur supérieure"), w);
        maj->setObjectName(QStringLiteral("MAJTIMBRE"));
        maj->setChecked(true);
        FieldEdits.append({QStringLiteral("MAJTIMBRE"), maj});
        form->addRow(maj);
        l->addLayout(form);
        l->addStretch(1);
    }
    // 5: Symbôle monétaire
    {
        QVBoxLayout *l = page(QStringLiteral("Symbôle monétaire"));
        QWidget *w = l->parentWidget();
        eCurrency = new QComboBox(w);
        eCurrency->setObjectName(QStringLiteral("CURRENCY"));
        eCurrency->setEditable(true);
        eCurrency->addItems({QStringLiteral("DA"), QStringLiteral("€"), QStringLiteral("£"),
                             QStringLiteral("$"), QStringLiteral("¥")});
        // addItems selects the first entry in an empty combo box, so the choice is removed. A
        // currency the user never picks then stays null instead of becoming DA.
        eCurrency->setCurrentIndex(-1);
        eCurrency->lineEdit()->setMaxLength(10);
        // Only typing passes here; an entry picked from the list does not fire textEdited, and
        // StoreInputs puts the text in capitals once more.
        connect(eCurrency->lineEdit(), &QLineEdit::textEdited, eCurrency, [this](const QString &t) {
            if (t != t.toUpper()) {
                const int pos = eCurrency->lineEdit()->cursorPosition();
                eCurrency->lineEdit()->setText(t.toUpper());
                eCurrency->lineEdit()->setCursorPosition(pos);
            }
        });
        FieldEdits.append({QStringLiteral("CURRENCY"), eCurrency});
        l->addWidget(eCurrency);
        l->addStretch(1);
    }
    // 6: Prêt
    {
        QVBoxLayout *l = page(QStringLiteral("Fin de l'installation"));
        QWidget *w = l->parentWidget();
        auto *text = new QLabel(
            QStringLiteral("Les informations nécessaires à la création de votre dossier sont réunies.\n\n"
                           "Vous pourrez les compléter à tout moment dans la fiche de la société.\n\n"
                           "Cliquez sur \"Terminer\" pour créer votre société"),
            w);
        text->setWordWrap(true);
        l->addWidget(text);
        l->addStretch(1);
    }
}

int TNewEXO::PageIndex() const
{
    return MainPanel->currentIndex();
}

int TNewEXO::PageCount() const
{
    return MainPanel->count();
}

// Gives an invalid date when the text does not fit, so 31/02/2024 or an unfinished entry keeps
// Suivant disabled. 05/03/2024 is 5 March.
QDate TNewEXO::StartDate() const
{
    return QDate::fromString(Debut->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Finds the line edit bound to a field, whatever the letter case. A field shown in another kind of
// input, such as ADRESSE or CURRENCY, gives null just as an unknown name does.
QLineEdit *TNewEXO::FieldEdit(const QString &Field) const
{
    for (const auto &e : FieldEdits)
        if (e.first.compare(Field, Qt::CaseInsensitive) == 0)
            return qobject_cast<QLineEdit *>(e.second);
    return nullptr;
}

// Bold text and an arrow mark the label whose tag is the index of the page shown, so this must run
// after each change of page; setPage sees to it.
void TNewEXO::DrawNotes()
{
    for (int i = 0; i < SideLabels.size(); ++i) {
        const bool current = SideLabels[i]->property("Tag").toInt() == PageIndex();
        QFont f = SideLabels[i]->font();
        f.setBold(current);
        SideLabels[i]->setFont(f);
        Markers[i]->setText(current ? QStringLiteral("►") : QString());
    }
}

// The one place where the page changes after the start, so that buttons and markers keep up. With
// seven pages, index 6 is the last and turns Suivant into Terminer. Whether Suivant is enabled is
// left to eDossierChange.
void TNewEXO::setPage(int index)
{
    MainPanel->setCurrentIndex(index);
    qoPrior->setEnabled(index > 0);
    Suivant->setCaption(index == PageCount() - 1 ? QStringLiteral("&Terminer")
                                                 : QStringLiteral("&Suivant >>"));
    DrawNotes();
}

// The user may jump to any page, even with the first one unfinished. This creates nothing too
// early, because Suivant stays disabled until the directory, name and date are there.
void TNewEXO::Label2Click(int Tag)
{
    if (Tag < 0 || Tag >= PageCount())
        return;
    setPage(Tag);
}

void TNewEXO::PriorScreen()
{
    if (PageIndex() > 0)
        setPage(PageIndex() - 1);
    else
        qoPrior->setEnabled(false);
}

// One button both goes forward and, on the last page, starts the creation. Leaving a page checks
// nothing on it: the bound inputs are read only by StoreInputs at the end.
void TNewEXO::NextScreen()
{
    if (!Suivant->isEnabled())
        return;
    if (PageIndex() < PageCount() - 1) {
        setPage(PageIndex() + 1);
        return;
    }
    CreateCompany();
}

void TNewEXO::eDirectoryChange()
{
    NewPath->setEnabled(!eDirectory->SelectedDirectory().isEmpty());
    eDossierChange();
}

// Only presence is tested here: a directory, a name that is more than spaces, and a real date.
// Whether the database already exists is left to CreateCompany.
void TNewEXO::eDossierChange()
{
    Suivant->setEnabled(!eDirectory->SelectedDirectory().isEmpty() && !eDossier->text().trimmed().isEmpty() &&
                        StartDate().isValid());
}

void TNewEXO::NewPathClick()
{
    const QString created = CreateSubDirectory(eDirectory->SelectedDirectory());
    if (!created.isEmpty())
        eDirectory->SelectDirectory(created);
}

// The image is decoded before the row is edited, so an unreadable file leaves the former logo in
// place. What is stored is the file's own bytes, not the decoded picture; the picture is only for
// LogoView.
void TNewEXO::LogoClick()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Logo"), QString(),
                                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (f.isEmpty())
        return;
    QFile file(f);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Impossible de lire le fichier %1 :\r%2")
                            .arg(QDir::toNativeSeparators(f), file.errorString()));
    const QByteArray bytes = file.readAll();
    QPixmap pm;
    if (!pm.loadFromData(bytes))
        throw Exception(
            QStringLiteral("Le fichier %1 n'est pas une image lisible.").arg(QDir::toNativeSeparators(f)));
    Entreprise->Edit();
    Entreprise->FieldByName(QStringLiteral("Logo"))->setValue(bytes);
    Entreprise->Post();
    LogoView->setPixmap(pm);
    // LogoDelClick hides the view, so it has to be shown again.
    LogoView->show();
}

void TNewEXO::LogoDelClick()
{
    Entreprise->Edit();
    // The field becomes null, so CreateCompany copies no logo at all.
    Entreprise->FieldByName(QStringLiteral("Logo"))->Clear();
    Entreprise->Post();
    LogoView->clear();
    LogoView->hide();
}

// Writes the contents of the bound inputs into the one row, choosing the conversion by the class
// of the widget. A text input left empty becomes null even where a default stood, and
// CreateCompany then leaves that field of the company as Append made it.
void TNewEXO::StoreInputs()
{
    Entreprise->Edit();
    for (const auto &e : FieldEdits) {
        TField *f = Entreprise->FieldByName(e.first);
        if (auto *line = qobject_cast<QLineEdit *>(e.second)) {
            // Float fields go through numberOf, so 2500,75 becomes 2500.75, while text that is no
            // number, such as abc, is stored as null without a message.
            if (f->DataType() == ftFloat)
                f->setValue(numberOf(line->text()));
            else
                f->setValue(line->text().trimmed().isEmpty() ? QVariant() : QVariant(line->text().trimmed()));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(e.second)) {
            // Blank text counts as empty, but an address with content is kept whole, with its line
            // breaks and outer spaces.
            f->setValue(memo->toPlainText().trimmed().isEmpty() ? QVariant() : QVariant(memo->toPlainText()));
        } else if (auto *box = qobject_cast<QCheckBox *>(e.second)) {
            f->setAsInteger(box->isChecked() ? 1 : 0);
        } else if (auto *combo = qobject_cast<QComboBox *>(e.second)) {
            const QString t = combo->currentText().trimmed().toUpper();
            f->setValue(t.isEmpty() ? QVariant() : QVariant(t));
        }
    }
    Entreprise->Post();
}

// Works in three stages: checks that leave the global folder state alone, the switch of that
// state, and the creation proper, where a failure undoes the switch. A new check belongs in the
// first stage, before SaveFolderState, since nothing has to be undone there.
void TNewEXO::CreateCompany()
{
    if (!DM)
        throw Exception(QStringLiteral("Le module de données n'est pas disponible."));
    // Disabled during the work so that a second click cannot start it again.
    Suivant->setEnabled(false);
    WorkPath = eDirectory->SelectedDirectory();
    const QString name = eDossier->text().trimmed();
    const QDate start = StartDate();
    if (WorkPath.isEmpty() || name.isEmpty() || !start.isValid())
        return;
    // A database of that name already there is never touched.
    const QString target = WorkPath + name + DotDbExt;
    if (QFileInfo::exists(target)) {
        eDossier->setFocus();
        throw Exception(QStringLiteral("Le dossier que vous tentez de créer existe déjà"));
    }
    // The archive and the row are made ready before the folder globals change, so a missing
    // template throws while the open folder is still in use.
    const QString archive = TemplateArchive();
    StoreInputs();

    const TFolderState previous = SaveFolderState();
    // Read before CloseDataSets and the new DbName change them: the error message uses both to say
    // which folder has been closed.
    const bool wasOpen = DataSetsOpen;
    const QString previousName = DbName;
    DbServer.clear();
    DbFolder = WorkPath;
    DbName = name;
    try {
        DM->CloseDataSets();
    } catch (...) {
        // A window's unsaved record was refused: the open folder stays as it was.
        RestoreFolderState(previous);
        throw;
    }

    // These flags tell the handler how far the work got: created means the file is in place,
    // companyWritten that its company row is posted, connectionRefused that ConnectToDB returned
    // false.
    bool created = false;
    bool companyWritten = false;
    bool connectionRefused = false;
    try {
        ShowOperation(QStringLiteral("Création du dossier"), name);
        {
            // Unpacked beside the new folder, then moved into place under its own name: no
            // file of the directory is replaced, the template beside the program neither.
            QTemporaryDir unpack(WorkPath + QStringLiteral(".nouveau-dossier-XXXXXX"));
            if (!unpack.isValid())
                throw Exception(creationRefused());
            // The database comes out of the archive under its stored name, so that name is needed
            // to find it and move it to the target.
            const QString entry = DM->ArchiveName(archive);
            DM->RestoreFile(archive, unpack.path());
            // QFile::rename refuses to replace an existing file, so a database that appeared under
            // this name since the first test is left alone.
            if (!QFile::rename(NormaliseFolder(unpack.path()) + entry, target))
                throw Exception(creationRefused());
            // Set only after the move: the handler deletes the target on the strength of this flag
            // and must not remove a file this run did not make. The block then ends and the
            // temporary directory deletes itself, with the database already out of it.
            created = true;
        }
        if (!DM->ConnectToDB(false)) {
            connectionRefused = true;
            throw EAbort();
        }
        // The flags may still hold the modules of the former folder, so all are cleared before
        // those of the checked boxes are set.
        for (bool &flag : OptModules)
            flag = false;
        for (const QCheckBox *box : ModuleBoxes) {
            const int n = box->property("Tag").toInt() - 301;
            if (box->isChecked() && n >= 0 && n < 32)
                OptModules[size_t(n)] = true;
        }
        TSQLQuery *company = DM->Entreprise;
        if (!company->Active())
            company->Open();
        company->Append();
        // Only data fields with a value are copied, so that a null does not replace what the new
        // record already holds.
        for (TField *source : Entreprise->Fields()) {
            if (source->IsNull() || source->FieldKind() != fkData)
                continue;
            if (TField *dest = company->FindField(source->FieldName()))
                dest->setValue(source->Value());
        }
        // These come after the copy because they must win over it: TG, for instance, was copied
        // with the default 0 and now takes Nature.
        company->FieldByName(QStringLiteral("MODULES"))->setAsInteger(BitsToInt(OptModules));
        company->FieldByName(QStringLiteral("RSENTREPRISE"))->setAsString(name);
        company->FieldByName(QStringLiteral("DBVERSION"))->setAsInteger(TDM::RequiredDBVersion);
        company->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(start.startOfDay());
        // FIN gets a year, not a date: a start on 05/03/2024 gives 2024.
        company->FieldByName(QStringLiteral("FIN"))->setAsInteger(start.year());
        company->FieldByName(QStringLiteral("TG"))->setAsInteger(Nature);
        company->Post();
        // From here on the file holds the company, so a later failure, in the script for instance,
        // leaves it on disk.
        companyWritten = true;

        // The script's blocks are gated by the version of the folder it runs on: the new one.
        const QString script = ExeFolder + QStringLiteral("Procédures.fr");
        // The script is optional: without the file the new folder is opened as it stands.
        if (QFileInfo(script).isFile()) {
            DBVersion = TDM::RequiredDBVersion;
            RunSqlScript(nullptr, DM->SQLCon(), script, QString());
        }
        DM->CloseDataSets();
        UserCode = 1;
        DM->OpenDataSets();
    } catch (...) {
        CloseOperation();
        // A second failure while closing is dropped, so that the user is told of the first error
        // and not of this one.
        try {
            DM->CloseDataSets();
        } catch (...) {
        }
        if (created && !companyWritten)
            QFile::remove(target); // a bare copy of the template, nothing of the company in it
        RestoreFolderState(previous);
        UserCode = 0;
        QString note;
        // Only a folder that was open can have been closed by this attempt, so only then is the
        // user asked to reopen it.
        if (wasOpen)
            note = QStringLiteral("Le dossier « %1 » a été fermé : rouvrez-le depuis l'écran d'accueil.")
                       .arg(previousName);
        if (connectionRefused) {
            // The connection has shown why.
            if (note.isEmpty())
                throw EAbort();
            throw Exception(QStringLiteral("La création du dossier n'a pas abouti.\r") + note);
        }
        // A bare throw raises the error being handled once more, which lets the inner handlers
        // sort it by type. EAbort passes unchanged, while the two others are wrapped in a new
        // Exception that carries the note about the closed folder, if there is one. Errors of
        // another type pass through as they are.
        try {
            throw;
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw Exception(note.isEmpty() ? e.Message : e.Message + QStringLiteral("\r\r") + note);
        } catch (const std::exception &e) {
            const QString text = QString::fromLocal8Bit(e.what());
            throw Exception(note.isEmpty() ? text : text + QStringLiteral("\r\r") + note);
        }
    }
    CloseOperation();
    SetCurrentFolder(FolderLocation{QString(), WorkPath, name}, true);
    accept();

    // The wizard has been accepted before the company window opens. Without a main window nothing
    // opens here; a message is then given only when the form is not registered.
    if (MF) {
        MF->OpenWindow(QStringLiteral("TEntrepriseF"));
    } else if (!FormRegistry::instance().isRegistered(QStringLiteral("TEntrepriseF"))) {
        throw Exception(QStringLiteral("Le dossier « %1 » a été créé et ouvert.\r").arg(name) +
                        FormRegistry::notAvailableMessage(QStringLiteral("TEntrepriseF")));
    }
}

// Serves the side labels and the three inputs of the first page. Enter runs from name to directory
// to date, and from the date to the next page, or back to the name when something is still
// missing. Other keys and objects are left to QDialog.
bool TNewEXO::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *label = qobject_cast<QLabel *>(watched); label && SideLabels.contains(label)) {
            Guarded([this, label] { Label2Click(label->property("Tag").toInt()); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == eDossier)
                eDirectory->setFocus();
            else if (watched == eDirectory)
                Debut->setFocus();
            else if (watched == Debut) {
                if (Suivant->isEnabled())
                    Guarded([this] { NextScreen(); });
                else
                    eDossier->setFocus();
            } else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The wizard starts in the current folder's directory when there is one; Suivant stays disabled,
// as the name and date are still missing. Nature has to be set before exec, because CreateCompany
// writes it to TG.
void OpenNewCompanyWizard()
{
    TNewEXO wizard(MF);
    if (!DbFolder.isEmpty())
        wizard.eDirectory->SelectDirectory(DbFolder);
    wizard.Nature = 0;
    wizard.eDossier->setFocus();
    wizard.eDossier->selectAll();
    wizard.exec();
}
