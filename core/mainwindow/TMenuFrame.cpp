/*
 * Builds the black home screen and runs the commands behind its buttons: opening folders and
 * tables, favourites, backup copies, link files and the folder repair. A click goes to a service,
 * to the main window or to a method of this class. The folder in use is held in the globals
 * DbServer, DbFolder and DbName, which the favourites, copies and link files read and which
 * opening a favourite rewrites. When the folder changes or is repaired, the data sets are closed
 * first and TestMe is called afterwards. Favourites live in the registry, one key per alias, and
 * the changing entries of the two popup menus are rebuilt before they open.
 */
#include "core/mainwindow/TMenuFrame.h"
#include "core/session/OptionNames.h"

#include "components/qoButton.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/Application.h"
#include "core/mainwindow/FolderReopen.h"
#include "core/datamodule/Connection.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "core/contracts/BusinessForm.h"
#include "core/services/FolderDialogs.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/dialogs/qoMessages.h"
#include "core/mainwindow/StartUp.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Archive.h"
#include "core/mainwindow/TMF.h"
#include "platform/Drives.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

TMenuFrame *MenuFrame = nullptr;

namespace
{
const char *const NotSupported = "Opération non supportée, ....";

QString ShortCutsKey()
{
    return FolderKeyPath() + QStringLiteral("/ShortCuts");
}

// The alias becomes one segment of the key path: "Shop" gives the folder key followed by
// /ShortCuts/Shop. This is why AjouterAuxFavorisClick refuses a slash or backslash in an alias.
QString FavouriteKey(const QString &alias)
{
    return ShortCutsKey() + QLatin1Char('/') + alias;
}

// Each call reads the clock again, so callers build a file name once and use that same string for
// both the copy and the report.
QString Stamp()
{
    return DateTimeFileStamp(QDateTime::currentDateTime());
}

// A false result carries no reason by itself; ReportCopy looks for one in DM->LastCopyError, so it
// has to be called right after this.
bool SaveCopy(const QString &target)
{
    return Service<ISession>::Get()->Enregistre(target);
}

// The operator learns where the copy went, or why there is none.
void ReportCopy(bool ok, const QString &target)
{
    if (ok) {
        ShowMsg(QStringLiteral("Sauvegarde réussie\rCopie enregistrée dans :\r") +
                QDir::toNativeSeparators(target));
        return;
    }
    // The reason is added when there is one; without DM, or with an empty LastCopyError, the
    // operator sees the bare failure text.
    QString text = QStringLiteral("Echec de sauvegarde");
    if (DM && !DM->LastCopyError.isEmpty())
        text += QLatin1Char('\r') + DM->LastCopyError;
    ShowMsg(text);
}

QString Html(const QString &text)
{
    // Escaping comes first, otherwise the <br> tags added below would be escaped too and shown as
    // text.
    QString s = text.toHtmlEscaped();
    // The pair must go before the single characters: "a\r\nb" gives one break here, but would give
    // two if the lone \r were replaced first.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    s.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    s.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return s;
}

void StyleBlockCaption(QLabel *l)
{
    l->setStyleSheet(QStringLiteral("color: #FFD24A; font-weight: bold;"));
}
} // namespace

TMenuFrame::TMenuFrame(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Ecran d'accueil"));
    // A child widget does not paint its palette background unless this is set, so the black below
    // depends on it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    // The picture stays out of the layout: resizeEvent gives it the size of the whole screen, and
    // the scaling stretches the pixmap to match. It is lowered so that the header and buttons are
    // drawn over it.
    BackGroundImage = new QLabel(this);
    BackGroundImage->setObjectName(QStringLiteral("BackGroundImage"));
    BackGroundImage->setScaledContents(true);
    // QLabel has no double-click signal, so the event is caught in eventFilter.
    BackGroundImage->installEventFilter(this);
    BackGroundImage->lower();

    Navigator = new EmptyNavigator(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 12);
    root->setSpacing(12);
    root->addLayout(buildHeader());

    auto *blocks = new QHBoxLayout;
    blocks->setSpacing(24);
    buildFolderCommands(commandBlock(blocks, QStringLiteral("Dossiers")));
    buildCompanyCommands(commandBlock(blocks, QStringLiteral("Entreprise")));
    buildTableCommands(commandBlock(blocks, QStringLiteral("Tables")));
    blocks->addStretch(1);
    root->addLayout(blocks);
    registerButtonRights();
    root->addStretch(1);

    root->addLayout(buildFooter());
    // The menus can come last because the button commands read Favoris and SaveMenu when clicked,
    // not when connected.
    buildMenus();
}

// Top: the header in the middle, the user and his buttons at the right.
QBoxLayout *TMenuFrame::buildHeader()
{
    auto *top = new QHBoxLayout;
    LogoEntreprise = new QLabel(this);
    LogoEntreprise->setObjectName(QStringLiteral("LogoEntreprise"));
    LogoEntreprise->setFixedSize(64, 64);
    LogoEntreprise->setScaledContents(true);
    // Stays hidden until PrepareText finds the company's data set open.
    LogoEntreprise->hide();
    LogoEntreprise->setEnabled(false);
    top->addWidget(LogoEntreprise);
    Entete = new QLabel(this);
    Entete->setObjectName(QStringLiteral("Entete"));
    Entete->setTextFormat(Qt::RichText);
    Entete->setAlignment(Qt::AlignCenter);
    Entete->setMinimumHeight(72);
    // The header covers part of the background picture; letting the mouse through keeps the
    // double-click that chooses a picture working there as well.
    Entete->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(Entete, 1);
    top->addLayout(buildUserBox());
    return top;
}

QBoxLayout *TMenuFrame::buildUserBox()
{
    auto *userBox = new QVBoxLayout;
    _User = new QLabel(QStringLiteral("(Non connecté)"), this);
    _User->setObjectName(QStringLiteral("_User"));
    _User->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    _User->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    userBox->addWidget(_User);
    auto *userButtons = new QHBoxLayout;
    userButtons->addStretch(1);
    // Makes one small button of the user row. The face shows the first letter of the hint, so
    // "Utilisateurs" appears as "U" and the full text is left to the tooltip. The buttons created
    // with false start disabled, in line with the "(Non connecté)" label above them.
    auto speed = [this, userButtons](const QString &name, const QString &hint,
                                     const std::function<void()> &cmd, bool enabled) {
        auto *b = new TqoSpeedButton(QString(), this);
        b->setObjectName(name);
        b->setColorScheme(csTransparentSilver);
        // The scheme's black letter vanishes on the screen's black until the mouse is over it.
        b->setColorText(Qt::white);
        b->setToolTip(hint);
        b->setFixedSize(28, 26);
        b->setCaption(hint.left(1));
        b->setEnabled(enabled);
        connect(b, &TqoSpeedButton::clicked, this, GuardSlot([cmd] { cmd(); }));
        userButtons->addWidget(b);
        return b;
    };
    speed(
        QStringLiteral("Users"), QStringLiteral("Utilisateurs"), [] { MF->Utilisateurs(); }, true);
    // UserCode is a global read at the click, not captured here, so the dialog gets whoever is the
    // user at that moment.
    speed(
        QStringLiteral("ChangePassWord"), QStringLiteral("Mot de passe"),
        [] { Service<IFolderDialogs>::Get()->ChangeUserPassword(UserCode, UserCode); }, false);
    speed(
        QStringLiteral("CloseSessionMenu"), QStringLiteral("Fermer la session"),
        [] { Service<ISession>::Get()->CloseDataSets(); }, false);
    speed(
        QStringLiteral("ChangeUserID"), QStringLiteral("Changer d'utilisateur"),
        [] {
            Service<ISession>::Get()->CloseDataSets();
            Service<ISession>::Get()->TestMe();
        },
        false);
    speed(
        QStringLiteral("btnOptions"), QStringLiteral("Options du dossier"), [this] { FolderOptions(); },
        true);
    userBox->addLayout(userButtons);
    return userBox;
}

// Returns a column that already has a vertical layout with the caption as its first item.
// AddButton relies on that layout, so a block's buttons line up under the caption in the order
// they are added.
QWidget *TMenuFrame::commandBlock(QBoxLayout *Blocks, const QString &Caption)
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *l = new QLabel(Caption, w);
    StyleBlockCaption(l);
    v->addWidget(l);
    // Top alignment keeps a short block level with the longer ones instead of centring it in the
    // row.
    Blocks->addWidget(w, 0, Qt::AlignTop);
    return w;
}

void TMenuFrame::buildFolderCommands(QWidget *folders)
{
    // Shown only once the folder's server was lost, first of the block; a deliberate click opens
    // the folder again, not a key typed on after the message.
    TqoButton *reopen = AddButton(folders, QString::fromLatin1(ReopenFolderButton),
                                  QStringLiteral("Rouvrir le dossier"), [] { ReopenFolderAfterLoss(); });
    reopen->setFocusPolicy(Qt::NoFocus);
    reopen->hide();
    AddButton(folders, QStringLiteral("NewFolder"), QStringLiteral("Nouveau dossier"),
              [] { Service<IFolderDialogs>::Get()->OpenNewCompanyWizard(); });
    AddButton(folders, QStringLiteral("OpenFolder"), QStringLiteral("Ouvrir &un dossier"),
              [] { Service<IFolderDialogs>::Get()->SelectCompanyFolder(); });
    AddButton(folders, QStringLiteral("SearchFolder"), QStringLiteral("&Rechercher un dossier"),
              [] { Service<IFolderDialogs>::Get()->SearchCompanyFolders(); });
    // The command is left empty because it needs the button itself, to place the menu, and the
    // pointer exists only once AddButton has returned. AddButton connects nothing for an empty
    // command, so the click is wired once, on the next line. SaveEXE below is done the same way.
    TqoButton *fav = AddButton(folders, QStringLiteral("FavorisBtn"), QStringLiteral("Favoris"), {});
    connect(fav, &TqoButton::clicked, this, GuardSlot([this, fav] { MesFavoris(fav); }));
    AddButton(folders, QStringLiteral("qoCC"), QStringLiteral("Créer un raccourci"), [this] { qoCCClick(); });
    TqoButton *save = AddButton(folders, QStringLiteral("SaveEXE"), QStringLiteral("Enregistrer"), {});
    connect(save, &TqoButton::clicked, this, GuardSlot([this, save] { DoSave(save); }));
    AddButton(folders, QStringLiteral("DataImportation"), QStringLiteral("Importation des données"),
              [] { MF->ShowModalForm(TMF::CommandFormClass(QStringLiteral("DataImportation"))); });
}

void TMenuFrame::buildCompanyCommands(QWidget *company)
{
    AddButton(company, QStringLiteral("MonEntreprise"), QStringLiteral("Identifiez votre entreprise"),
              [] { MF->MonEntrepriseClick(); });
    AddButton(company, QStringLiteral("ChangeExe"), QStringLiteral("Ouvrir un exercice"),
              [] { Service<IFolderDialogs>::Get()->ChooseFiscalYear(); });
    AddButton(company, QStringLiteral("Etiquettes"), QStringLiteral("Edition des étiquettes"),
              [this] { OpenTab(QStringLiteral("Etiquettes")); });
    AddButton(company, QStringLiteral("Presences"), QStringLiteral("Saisie des présences"),
              [this] { OpenTab(QStringLiteral("Presences")); });
    TqoButton *cart =
        AddButton(company, QStringLiteral("qoCart"), QStringLiteral("Salle"), [this] { qoCartClick(); });
    cart->setMinimumHeight(48);
    // The font is copied, changed and set back on this one button; a 9-point font becomes a bold
    // 12-point one.
    QFont cf = cart->font();
    cf.setBold(true);
    cf.setPointSize(cf.pointSize() + 3);
    cart->setFont(cf);
}

// In this block the object name of a button is also the command name given to OpenTab, and
// registerButtonRights lists the same names. Renaming one means changing all three places, or the
// window loses its registered rights.
void TMenuFrame::buildTableCommands(QWidget *tables)
{
    AddButton(tables, QStringLiteral("qoMP"), QStringLiteral("Modes de paiement"),
              [this] { OpenTab(QStringLiteral("qoMP")); });
    AddButton(tables, QStringLiteral("qoTaxes"), QStringLiteral("Autres taxes"),
              [this] { OpenTab(QStringLiteral("qoTaxes")); });
    AddButton(tables, QStringLiteral("qoFJ"), QStringLiteral("Formes juridiques"),
              [this] { OpenTab(QStringLiteral("qoFJ")); });
    TqoButton *prices = AddButton(tables, QStringLiteral("qoPrices"), QStringLiteral("Catégories de prix"),
                                  [this] { OpenTab(QStringLiteral("qoPrices")); });
    // The same number that registerButtonRights gives for qoPrices; keep the two equal.
    prices->setProperty("Tag", 322);
    TqoButton *grille =
        AddButton(tables, QStringLiteral("GrilleMin"), QStringLiteral("Grilles des stocks min."),
                  [this] { OpenTab(QStringLiteral("GrilleMin")); });
    // The button is hidden, but the rights of its window are still registered below, for the other
    // ways of opening it.
    grille->hide();
    AddButton(tables, QStringLiteral("Saisierapidedesprix"), QStringLiteral("Saisie rapide des prix"),
              [this] { OpenTab(QStringLiteral("Saisierapidedesprix")); });
}

// The windows of the home screen hold the rights of their buttons, whatever road opens them.
void TMenuFrame::registerButtonRights()
{
    // Keyed by command name, not by window class; the loop below finds the class. A command may
    // have several rights, as Saisierapidedesprix has 103 and 104, and the list is handed over
    // whole.
    const QList<QPair<const char *, QList<int>>> rights = {
        {"qoPrices", {322}},           {"qoCartClick", {523}},        {"Saisierapidedesprix", {103, 104}},
        {"GrilleMin", {309}},          {"qoMP", {AdministratorOnly}}, {"qoTaxes", {AdministratorOnly}},
        {"qoFJ", {AdministratorOnly}},
    };
    // A command that resolves to no window class is passed over, so rights are not registered
    // under an empty name.
    for (const auto &[command, granted] : rights)
        if (const QString cls = TMF::CommandFormClass(QString::fromLatin1(command)); !cls.isEmpty())
            RegisterWindowRights(cls, granted);
}

// Bottom: the update offer, the script progress line, the logo and "Quitter".
QBoxLayout *TMenuFrame::buildFooter()
{
    auto *bottom = new QHBoxLayout;
    Regulariser = new TqoSpeedButton(QStringLiteral("&Mettre à jour ..."), this);
    Regulariser->setObjectName(QStringLiteral("Regulariser"));
    Regulariser->setColorScheme(csNeoSun);
    Regulariser->setFixedSize(150, 30);
    // The offer appears when FolderOptions finds ShowUpdateCommand set, or stays up after a repair
    // that failed.
    Regulariser->hide();
    connect(Regulariser, &TqoSpeedButton::clicked, this, GuardSlot([this] { RegulariserClick(); }));
    bottom->addWidget(Regulariser);
    eLabel = new QLabel(this);
    eLabel->setObjectName(QStringLiteral("eLabel"));
    eLabel->setStyleSheet(QStringLiteral("color: white;"));
    // The stretch gives the progress line all the spare width, which pushes the logo and "Quitter"
    // to the right edge.
    bottom->addWidget(eLabel, 1);
    LogoQOLMA = new QLabel(AppTitle, this);
    LogoQOLMA->setObjectName(QStringLiteral("LogoQOLMA"));
    LogoQOLMA->setStyleSheet(QStringLiteral("color: #9fb7d9; font-style: italic;"));
    LogoQOLMA->installEventFilter(this);
    bottom->addWidget(LogoQOLMA);
    auto *quit = new TqoButton(QStringLiteral("Quitter"), this);
    quit->setObjectName(QStringLiteral("Quitter"));
    quit->setColorScheme(csNeoRose);
    quit->setFixedSize(110, 30);
    connect(quit, &TqoButton::clicked, this, GuardSlot([this] { QuitterClick(); }));
    bottom->addWidget(quit);
    return bottom;
}

// The favourites and save menus.
void TMenuFrame::buildMenus()
{
    // The entries made here are permanent. FreeTagged101 deletes those whose Tag is 101, so a
    // permanent entry may carry 100 or no Tag at all, which reads as 0, but not 101.
    Favoris = new QMenu(this);
    Favoris->setObjectName(QStringLiteral("Favoris"));
    AjouterAuxFavoris = Favoris->addAction(QStringLiteral("Ajouter aux favoris"));
    AjouterAuxFavoris->setObjectName(QStringLiteral("AjouterAuxFavoris"));
    AjouterAuxFavoris->setEnabled(false);
    connect(AjouterAuxFavoris, &QAction::triggered, this, GuardSlot([this] { AjouterAuxFavorisClick(); }));
    EnleverDesFavoris = Favoris->addAction(QStringLiteral("Supprimer de la liste des favoris"));
    EnleverDesFavoris->setObjectName(QStringLiteral("EnleverDesFavoris"));
    EnleverDesFavoris->setEnabled(false);
    connect(EnleverDesFavoris, &QAction::triggered, this, GuardSlot([this] { EnleverDesFavorisClick(); }));
    Favoris->addSeparator();
    QAction *cmdLine = Favoris->addAction(QStringLiteral("Ouvrir en utilisant la ligne de commande"));
    cmdLine->setObjectName(QStringLiteral("CommandLine"));
    cmdLine->setProperty("Tag", 100);
    connect(cmdLine, &QAction::triggered, this,
            GuardSlot([] { Service<IFolderDialogs>::Get()->SelectServerFolder(); }));

    SaveMenu = new QMenu(this);
    SaveMenu->setObjectName(QStringLiteral("SaveMenu"));
    // Kept in a member because DoSave inserts the drive entries in front of it.
    SaveSpecial = SaveMenu->addAction(QStringLiteral("Enregistrer dans un emplacement spécifique"));
    SaveSpecial->setObjectName(QStringLiteral("SaveSpecial"));
    SaveSpecial->setProperty("Tag", 100);
    connect(SaveSpecial, &QAction::triggered, this, GuardSlot([this] { Sauvegarder(); }));
    QAction *sep = SaveMenu->addSeparator();
    sep->setProperty("Tag", 100);
}

// The parent must already have a layout, as a widget from commandBlock does, since it is used
// without a test. An empty command leaves the click unconnected, for callers that connect it
// themselves.
TqoButton *TMenuFrame::AddButton(QWidget *parent, const QString &name, const QString &caption,
                                 const std::function<void()> &command)
{
    auto *b = new TqoButton(caption, parent);
    b->setObjectName(name);
    b->setColorScheme(csNeoSilver);
    b->setMinimumSize(210, 30);
    parent->layout()->addWidget(b);
    if (command)
        connect(b, &TqoButton::clicked, this, GuardSlot([command] { command(); }));
    return b;
}

// Qt sends this event each time the screen is shown again, but the saved picture and the form look
// are to be applied on the first showing alone.
void TMenuFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before the work starts, so that a show event arriving during it does not start it a
    // second time.
    m_shownOnce = true;
    // A picture whose file went away is skipped without a word.
    const QString file = Registry::readValue(FolderKeyPath(), QStringLiteral("Background"));
    if (!file.isEmpty() && QFile::exists(file))
        LoadBackground(file);
    TDM::ApplyFormLookOnce(this);
}

void TMenuFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the picture, so without this line it would keep its old size when the
    // window changes.
    BackGroundImage->setGeometry(rect());
    BackGroundImage->lower();
}

// Handles the two labels that act on the mouse: a double-click on the background and a click on
// the logo. Returning true ends the event there; everything else goes on to the base class.
bool TMenuFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BackGroundImage && event->type() == QEvent::MouseButtonDblClick) {
        // This path is not a connected slot, so GuardSlot does not cover it and the call is
        // wrapped here instead.
        Guarded([this] { BackGroundImageDblClick(); });
        return true;
    }
    if (watched == LogoQOLMA && event->type() == QEvent::MouseButtonRelease) {
        if (!WebAddress.isEmpty())
            QDesktopServices::openUrl(QUrl(WebAddress));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A file that cannot be read as an image leaves the present picture in place.
void TMenuFrame::LoadBackground(const QString &file)
{
    QPixmap p(file);
    if (!p.isNull())
        BackGroundImage->setPixmap(p);
}

void TMenuFrame::BackGroundImageDblClick()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty())
        return;
    LoadBackground(file);
    // The path is stored, not the picture; the first showEvent of a later run reads it back from
    // the same key.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("Background"), file);
}

// Returns the markup set by PrepareText, tags included, not the plain words on the screen.
QString TMenuFrame::HeaderText() const
{
    return Entete->text();
}

// Fills the header in one of three ways: a given message, the company's name and address when T2
// is empty and the Entreprise data set is open, or nothing at all.
void TMenuFrame::PrepareText(const QString &T2)
{
    // Hidden first, so that a message or a closed folder does not keep the logo of the company
    // shown before; the company branch shows it again.
    LogoEntreprise->hide();
    QString html;
    if (!T2.isEmpty()) {
        html =
            QStringLiteral("<p>&nbsp;</p><p align=\"center\" style=\"color:#FFFFFF; font-family:'Garamond'; "
                           "font-size:14pt; font-style:italic;\">%1</p>")
                .arg(Html(T2));
    } else if (DataSetAccess *ds = DataSets();
               ds && ds->Shared(QStringLiteral("Entreprise")) &&
               ds->StateOf(ds->Shared(QStringLiteral("Entreprise"))) != DataSetAccess::stInactive) {
        TDataSet *company = ds->Shared(QStringLiteral("Entreprise"));
        LogoEntreprise->show();
        QString rs;
        if (auto session = Service<ISession>::Find())
            rs = session->GetRS();
        // The test is for null, not empty. With no session, or a null answer from it, the name
        // comes from the table; an empty but non-null answer from the session is kept as it is.
        if (rs.isNull())
            rs = ds->FieldValue(company, QStringLiteral("RSENTREPRISE")).toString();
        // %1 is the colour and %2 the text. Both are filled by a single arg call, so a company
        // name that itself contains "%1" is left as typed, which two chained calls would not
        // ensure.
        const QString line =
            QStringLiteral("<p align=\"center\" style=\"color:%1; font-family:'CALIBRI'; font-size:14pt; "
                           "font-weight:bold; margin:0;\">%2</p>");
        html = line.arg(QStringLiteral("#FFFF00"), Html(rs.trimmed()));
        const QString abrv =
            ds->FieldValue(company, QStringLiteral("ABRV_RAISON_SOCIALE")).toString().trimmed();
        if (!abrv.isEmpty())
            html += line.arg(QStringLiteral("#FFFFFF"), Html(abrv));
        const QString adr = ds->FieldValue(company, QStringLiteral("ADRESSE")).toString().trimmed();
        if (!adr.isEmpty())
            html += line.arg(QStringLiteral("#6D6D6D"), Html(adr));
    }
    // Also reached with an empty string, which wipes the old header when no folder is open.
    Entete->setText(html);
}

void TMenuFrame::FreeTagged101()
{
    // actions() returns its own copy of the list, so entries can be removed from the menu while
    // the loop runs.
    for (QMenu *m : {Favoris, SaveMenu})
        for (QAction *a : m->actions())
            if (a->property("Tag").toInt() == 101) {
                m->removeAction(a);
                delete a;
            }
}

// Places the menu below the widget, over its top left corner, or at the mouse when there is no
// widget. For a button 30 pixels high, under starts the menu at (0, 30) in the button's own
// coordinates.
void TMenuFrame::Popup(QMenu *menu, QWidget *at, bool under)
{
    QPoint p = QCursor::pos();
    if (at)
        p = at->mapToGlobal(under ? QPoint(0, at->height()) : QPoint(0, 0));
    // A hook takes over completely: it receives the menu and the point, and nothing is shown here.
    if (PopupHook) {
        PopupHook(menu, p);
        return;
    }
    // popup returns at once, while the menu is still open. The tagged entries must therefore
    // outlive this call, which is why they are freed before the next filling and not straight
    // after it.
    menu->popup(p);
}

QStringList TMenuFrame::FavouriteNames()
{
    Registry r;
    // A key that cannot be opened counts as no favourites, so the menu still opens with its
    // permanent entries.
    if (!r.OpenKey(ShortCutsKey(), true))
        return {};
    return r.GetKeyNames();
}

void TMenuFrame::MesFavoris(QWidget *Sender)
{
    // Without this the names of the previous opening would appear twice, and removed favourites
    // would linger.
    FreeTagged101();
    for (const QString &name : FavouriteNames()) {
        QAction *a = Favoris->addAction(name);
        a->setProperty("Tag", 101);
        a->setData(name); // the alias itself: a caption may have its "&" taken as a shortcut
        a->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
        connect(a, &QAction::triggered, this, GuardSlot([this, a] { OpenMe(a); }));
    }
    Popup(Favoris, Sender, false);
}

// Opens the folder of a favourite. Three cases follow the checks: another folder is closed and
// switched to, the current folder is opened if its data sets are closed, and the current folder
// already open is left alone.
void TMenuFrame::OpenMe(QAction *Sender)
{
    if (!Sender || Sender->property("Tag").toInt() != 101)
        return;
    const QString alias = Sender->data().toString();
    Registry r;
    if (!r.OpenKey(FavouriteKey(alias), false))
        throw Exception(QStringLiteral("Le favori « %1 » n'existe plus.").arg(alias));
    const QString server = r.ReadString(QStringLiteral("Server"));
    const QString pth = r.ReadString(QStringLiteral("Pth")).trimmed();
    const QString dossier = r.ReadString(QStringLiteral("Dossier")).trimmed();
    r.CloseKey();
    // A favourite always names a path and a database; one that lost either opens nothing.
    if (pth.isEmpty() || dossier.isEmpty())
        throw Exception(QStringLiteral("Le favori « %1 » ne désigne aucun dossier.").arg(alias));

    // The refusals above come before anything is closed or changed, so a broken favourite leaves
    // the present folder as it was.
    FolderLocation fav{server, NormaliseFolder(pth), dossier};
    const FolderLocation current{DbServer, DbFolder, DbName};
    if (!SameFolder(fav, current, DotDbExt)) {
        // The data sets are closed while the globals still name the old folder; they take the new
        // values only after that. With nothing open, a missing session is accepted and the switch
        // goes on.
        if (DataSetsOpen)
            Service<ISession>::Get()->CloseDataSets();
        else if (auto session = Service<ISession>::Find())
            session->CloseDataSets();
        DbFolder = fav.folder;
        DbName = fav.name;
        DbServer = fav.server;
        RememberFolder(fav);
        Service<ISession>::Get()->TestMe();
    } else if (!DataSetsOpen) {
        Service<ISession>::Get()->TestMe();
    }
}

// Proposes the database name as alias. An alias already in use is not asked about: its values are
// overwritten and it then points to the current folder.
void TMenuFrame::AjouterAuxFavorisClick()
{
    QString alias = DbName;
    if (!AskText(QStringLiteral(
                     "Vous avez choisi d'ajouter ce dossier aux favoris\rDésigner un nom pour ce dossier"),
                 alias))
        return;
    // Trimmed before the test, so an alias made of spaces counts as empty.
    alias = alias.trimmed();
    if (alias.isEmpty()) {
        ShowMsg(QStringLiteral("L'opération d'attribution d'alias a été annulée par le logiciel"));
        return;
    }
    // The slash separates keys: "A/B" would be written as a key B beneath A, not as one favourite
    // with that name.
    if (alias.contains(QLatin1Char('\\')) || alias.contains(QLatin1Char('/')))
        throw Exception(QStringLiteral("Le nom d'un favori ne peut contenir ni « \\ » ni « / »."));
    Registry r;
    if (!r.OpenKey(FavouriteKey(alias), true))
        throw Exception(QStringLiteral("Le favori « %1 » ne peut pas être enregistré.").arg(alias));
    r.WriteString(QStringLiteral("Pth"), DbFolder);
    r.WriteString(QStringLiteral("Dossier"), DbName);
    // The server too, so that a folder on another computer reopens there.
    r.WriteString(QStringLiteral("Server"), DbServer);
}

// Works from the current folder, not from a chosen alias: if "Shop" and "Shop2" both point to it,
// both are removed. The list of names is read once beforehand, so deleting keys does not disturb
// the loop.
void TMenuFrame::EnleverDesFavorisClick()
{
    const FolderLocation current{DbServer, DbFolder, DbName};
    for (const QString &name : FavouriteNames()) {
        Registry r;
        if (!r.OpenKey(FavouriteKey(name), false))
            continue;
        const QString pth = r.ReadString(QStringLiteral("Pth"));
        const QString dossier = r.ReadString(QStringLiteral("Dossier"));
        const bool hasServer = r.ValueExists(QStringLiteral("Server"));
        const QString server = r.ReadString(QStringLiteral("Server"));
        r.CloseKey();
        // Letter case is ignored in both parts. When the favourite also names a server, SameFolder
        // decides below, so that an equal path on another server need not count as the same
        // folder.
        bool same = pth.compare(DbFolder, Qt::CaseInsensitive) == 0 &&
                    dossier.compare(DbName, Qt::CaseInsensitive) == 0;
        // A favourite made before servers were remembered matches on its path alone.
        if (same && hasServer && !server.isEmpty())
            same = SameFolder(FolderLocation{server, pth, dossier}, current, DotDbExt);
        if (same) {
            Registry d;
            d.DeleteKey(FavouriteKey(name));
        }
    }
}

// Offers the removable drives in a menu, or goes straight to the file dialog when there are none.
void TMenuFrame::DoSave(QWidget *Sender)
{
    if (!DataSetsOpen)
        throw Exception(QString::fromUtf8(NotSupported));
    // This bit forbids rather than allows: a user who has it set is refused, except an
    // administrator.
    if (!IsAdmin() && RightBit(Rights::NoCompressedCopy))
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé à faire cette sauvegarde"));
    FreeTagged101();
    int drives = 0;
    // Without a drive provider the count stays 0, which leads to the file dialog just as an empty
    // list does.
    if (DriveProvider *dp = Drives()) {
        for (const QString &rootPath : dp->RemovableRoots()) {
            TDrives info;
            dp->ReadVolumeSerial(rootPath, info);
            // The caption names the volume; the mount point travels apart from it, so a
            // label holding ":" cannot send the copy elsewhere.
            QAction *a = new QAction(info.Nom + QLatin1Char(':') + rootPath, SaveMenu);
            // Marks the entry for FreeTagged101, so the next opening lists the drives plugged in
            // at that time.
            a->setProperty("Tag", 101);
            a->setData(rootPath);
            a->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
            connect(a, &QAction::triggered, this, GuardSlot([this, a] { SaveHDD(a); }));
            // Inserting before the same action each time keeps the provider's order and leaves
            // SaveSpecial below the drives.
            SaveMenu->insertAction(SaveSpecial, a);
            ++drives;
        }
    }
    if (drives == 0) {
        Sauvegarder();
        return;
    }
    Popup(SaveMenu, Sender, true);
}

void TMenuFrame::SaveHDD(QAction *Sender)
{
    // Tested again although DoSave did so, because the menu does not block and the data sets may
    // have been closed while it was open.
    if (!DataSetsOpen)
        throw Exception(QString::fromUtf8(NotSupported));
    if (!Sender)
        return;
    QString rootPath = Sender->data().toString();
    // Trailing slashes go, since one is added below: "/media/key/" becomes "/media/key". The size
    // test stops the loop at a lone "/", which is then emptied, so that the target starts with one
    // slash and not two.
    while (rootPath.size() > 1 && rootPath.endsWith(QLatin1Char('/')))
        rootPath.chop(1);
    if (rootPath == QLatin1String("/"))
        rootPath.clear();
    const QString target =
        rootPath + QLatin1Char('/') + DbName + QLatin1Char(' ') + Stamp() + QLatin1Char('.') + CopyExt;
    ReportCopy(SaveCopy(target), target);
    FreeTagged101();
}

// An empty answer means the user cancelled, whether it comes from the dialog or from the hook, and
// both callers stop on it.
QString TMenuFrame::SaveFileName(const QString &proposed, const QString &filter)
{
    if (SaveFileDialogHook)
        return SaveFileDialogHook(proposed, filter);
    return QFileDialog::getSaveFileName(this, QString(), proposed, filter);
}

void TMenuFrame::Sauvegarder()
{
    const QString filter = AppTitle + QStringLiteral(" (*.") + CopyExt + QLatin1Char(')');
    QString file = SaveFileName(DbName + QLatin1Char(' ') + Stamp(), filter);
    if (file.isEmpty())
        return;
    // The extension is added only when missing, in whatever letter case, so a name typed with it
    // in capitals is kept.
    if (!file.endsWith(QLatin1Char('.') + CopyExt, Qt::CaseInsensitive))
        file += QLatin1Char('.') + CopyExt;
    ReportCopy(SaveCopy(file), file);
}

bool TMenuFrame::WriteLinkFile(const QString &fileName)
{
    const QString line =
        MakeLinkLine(FolderLocation{DbServer, DbFolder, DbName}, ComputerName()) + QStringLiteral("\r\n");
    QFile f(fileName);
    // The write is tried only if the file opened, and either failure shows the file's own error
    // text. The file is not opened in text mode, so the \r\n is written exactly as given.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(line.toLocal8Bit()) < 0) {
        ShowMsg(f.errorString());
        return false;
    }
    return true;
}

void TMenuFrame::qoCCClick()
{
    QString file =
        SaveFileName(DbName, QStringLiteral("Paramètres de configuration (*.") + LinkExt + QLatin1Char(')'));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QLatin1Char('.') + LinkExt, Qt::CaseInsensitive))
        file += QLatin1Char('.') + LinkExt;
    // The result is not needed, as WriteLinkFile has already shown any error.
    WriteLinkFile(file);
}

// Opens the window of a command in a tab and ties the navigator to its form. If InsertW returns
// false or there is no current sheet, the navigator keeps its present link.
void TMenuFrame::OpenTab(const QString &Command)
{
    if (MF->InsertW(TMF::CommandFormClass(Command), 0) && CurrentSheet)
        MF->SetNavigator(FormNavigator(CurrentSheet->Fenetre));
}

// Does what OpenTab does, then folds the main tab and prepares the window for typing.
void TMenuFrame::qoCartClick()
{
    if (!MF->InsertW(TMF::CommandFormClass(QStringLiteral("qoCartClick")), 0) || !CurrentSheet)
        return;
    QWidget *till = CurrentSheet->Fenetre;
    MF->SetNavigator(FormNavigator(till));
    MF->MainTab->Collapse();
    // A window that is no business form is left open as it is. One that is gets its properties
    // loaded, and the focus moves only if it has an eCB.
    if (IBusinessForm *f = BusinessFormOf(till)) {
        f->LoadProperties();
        if (QWidget *eCB = f->eCB())
            FocusAndSelect(eCB);
    }
}

void TMenuFrame::FolderOptions()
{
    // The shared price table is refreshed before the options open, so they do not start from old
    // rows; with no data access or no such table this is skipped.
    DataSetAccess *ds = DataSets();
    if (TDataSet *prix = ds ? ds->Shared(QStringLiteral("TPrix")) : nullptr)
        ds->RefreshDataSet(prix);
    MF->ShowModalForm(QStringLiteral("TOptionsF"));
    // Read after the modal form has closed, so a change made there to this option shows or hides
    // the update button at once.
    Regulariser->setVisible(OptTypeGest[Gest::ShowUpdateCommand]);
}

void TMenuFrame::RegulariserClick()
{
    // isHidden tells whether the button itself was hidden, not whether the screen is visible, so
    // the command runs only while the update is on offer.
    if (Regulariser->isHidden())
        return;
    const QString question = QStringLiteral("Avant de procéder à la mise à jour de ce dossier,\rveuillez "
                                            "vous assurer qu'aucun autre utilisateur n'est "
                                            "entrain d'utiliser ce dossier.\rQuittez le logiciel sur tous "
                                            "les autres postes.\r\rÊtes vous sûr de toujours "
                                            "vouloir exécuter la mise à jour ?");
    // The repair is the administrator's, or anybody's while the folder is refused and nobody
    // is signed in; the sign-out below would hide who asked.
    if (UserCode != 0 && UserCode != 1)
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité."));
    // Any answer other than 6 stops here, before the data sets are closed.
    if (MsgDlg(question, 3, 3) != 6)
        return;
    if (auto session = Service<ISession>::Find())
        session->CloseDataSets();
    // The repair form runs with the data sets already closed. A result of 1 calls TestMe and
    // withdraws the offer; any other result puts the failure in the header and leaves the button
    // up for another try, without calling TestMe.
    const int result = MF->ShowModalForm(TMF::CommandFormClass(QStringLiteral("RegulariserClick")));
    if (result == 1) {
        Service<ISession>::Get()->TestMe();
        Regulariser->hide();
    } else {
        PrepareText(QStringLiteral("L'opération de réorganisation a échoué."));
        Regulariser->show();
    }
}

// Closes the main window instead of ending the application directly, so the window's own close
// handling runs and may still decline.
void TMenuFrame::QuitterClick()
{
    if (MF)
        MF->close();
}
