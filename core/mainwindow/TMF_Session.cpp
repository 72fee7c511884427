/*
 * Ties the main window to the shared TSessionStatus in both directions. Session code reaches the
 * windows through callbacks stored in the status object and in MainWindowLink, while its signals
 * drive handlers that adjust named controls, the reports menu, ribbon pages and the navigator bar.
 * The handlers compare MF with this when a signal arrives, so a window that is not the program's
 * main one stays connected but does nothing. The stored callbacks need explicit clearing before
 * the window goes; the signal connections end with it.
 */
#include "core/mainwindow/TMF.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "core/mainwindow/FolderReopen.h"
#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/session/Rights.h"
#include "components/ProGrid.h"

#include <QScreen>
#include <QTextEdit>
#include <QTimer>

// Call once per window: Qt does not merge lambda connections, so a second call would run each
// handler twice per signal.
void TMF::ListenToSession()
{
    // Several main windows live in some tests: the one the program knows as MF shows the
    // session.
    TSessionStatus &status = TSessionStatus::instance();
    // MF must already point to this window here. The signal handlers test it again later, but
    // these callbacks are installed only now.
    if (MF == this) {
        // False means a window declined to close; a record that cannot be stored throws instead.
        // Either way its tab is brought forward first.
        status.SavePendingEdits = [this] { return SavePendingEdits(); };
        status.CloseWindows = [this] { CloseAllWindows(); };
        // The home screen keeps page 0, so home plus one window gives a count of 2 and true, while
        // home alone gives false.
        status.WindowsOpen = [this] { return WindowsPanel->count() > 1; };
        // The surface is assembled at each call, so it holds the buttons and menu items present at
        // that moment.
        MainWindowLink.Surface = [this] {
            TRightsSurface s;
            s.Root = this;
            s.MainTab = MainTab;
            s.RibbonButtons = RibbonButtons();
            s.MenuItems = MenuItems();
            s.ShowHome = [this] { MenuPrincipal(); };
            return s;
        };
        MainWindowLink.RunReport = [this](QAction *Item) { MenuPrint(Item); };
    }
    connect(&status, &TSessionStatus::homeMessage, this, [this](const QString &Text) {
        if (MF == this)
            SetNamedText(this, QStringLiteral("eLabel"), Text);
    });
    connect(&status, &TSessionStatus::userChanged, this, [this](const QString &Name) {
        if (MF != this)
            return;
        SetNamedText(this, QStringLiteral("_User"), Name);
        SetNamedText(this, QStringLiteral("ChangeUserID"), Name);
    });
    connect(&status, &TSessionStatus::fiscalYearChanged, this, [this](const QString &Year, bool Changeable) {
        if (MF != this)
            return;
        SetNamedText(this, QStringLiteral("Exercice_"), Year);
        SetNamedEnabled(this, QStringLiteral("Exercice_"), Changeable);
        SetNamedEnabled(this, QStringLiteral("ChangeExe"), Changeable);
    });
    connect(&status, &TSessionStatus::repairOffered, this, [this](bool Offered) {
        if (MF == this)
            SetNamedVisible(this, QStringLiteral("Regulariser"), Offered);
    });
    connect(&status, &TSessionStatus::companyChanged, this, [this] {
        if (MF == this && MenuFrame)
            MenuFrame->PrepareText(QString());
    });
    connect(&status, &TSessionStatus::optionsChanged, this, [this] {
        if (MF != this)
            return;
        RefreshLookupData();
        // Either option shows the charges commands, but the import commands below need import
        // files: with treasury alone, AutresCharges shows and Importations is hidden.
        const bool charges = HasTreasury() || HasImportFiles();
        for (const char *n : {"AutresCharges", "ChargesProduit", "_ChargesProduit", "ChargesAchat"})
            SetNamedVisible(this, QString::fromLatin1(n), charges);
        for (const char *n : {"Importations", "DouanesFichiers", "DouanesImport"})
            SetNamedVisible(this, QString::fromLatin1(n), HasImportFiles());
        for (const char *n : {"Production", "Ressources"})
            SetNamedVisible(this, QString::fromLatin1(n), HasProduction());
        if (Impression_) {
            // ExeFolder is given its closing slash in FormShow, so the folder name is appended
            // directly.
            ClearReportsMenu(Impression_);
            BuildReportsMenu(QString(), ExeFolder + QStringLiteral("Impressions"), Impression_);
        }
    });
    connect(&status, &TSessionStatus::signedIn, this, [this](const QString &ReportRights) {
        if (MF != this)
            return;
        RTF->setAcceptRichText(false);
        // Stored as plain text, so characters such as < in the rights are kept and not read as
        // markup.
        RTF->setPlainText(ReportRights);
        SetNamedVisible(this, QString::fromLatin1(ReopenFolderButton), false);
        if (Impression_) {
            ClearReportsMenu(Impression_);
            BuildReportsMenu(QString(), ExeFolder + QStringLiteral("Impressions"), Impression_);
        }
        // A failing check leaves the remaining buttons as they were, and sign-in still goes on to
        // enable the favourites.
        try {
            for (const char *n : {"RegVente", "regClt", "Devis", "SeparatorRegVente"})
                SetNamedVisible(this, QString::fromLatin1(n), !IsTG2());
            // Reads the page's current visibility, so the ribbon pages must be set before signedIn
            // is emitted. Without a MainTab, both purchase controls are hidden.
            const bool treasury = MainTab && MainTab->IsPageVisible(QStringLiteral("tbTresorerie"));
            SetNamedVisible(this, QStringLiteral("RegAchat"), treasury);
            SetNamedVisible(this, QStringLiteral("SeparatorRegAchat"), treasury);
        } catch (...) {
        }
        SetNamedEnabled(this, QStringLiteral("AjouterAuxFavoris"), true);
        SetNamedEnabled(this, QStringLiteral("EnleverDesFavoris"), true);
        // Once the signed-in window is drawn: the pictures of the first list's two grids.
        QTimer::singleShot(250, this, [this] {
            if (QScreen *s = screen())
                TProGrid::PrepareSheets(s->geometry().size(), 2);
        });
    });
    connect(&status, &TSessionStatus::signingOut, this, [this] {
        if (MF != this)
            return;
        SetNamedEnabled(this, QStringLiteral("AjouterAuxFavoris"), false);
        SetNamedEnabled(this, QStringLiteral("EnleverDesFavoris"), false);
        ClearReportsMenu(Impression_);
        if (MainTab)
            for (const char *p : {"tbFichiers", "tbTresorerie", "tbVentes", "tbAchats", "tbAutres"})
                MainTab->SetPageVisible(QString::fromLatin1(p), false);
        SetNamedText(this, QStringLiteral("Exercice_"), QString());
        SetNamedVisible(this, QStringLiteral("FolderBtn"), false);
    });
    connect(&status, &TSessionStatus::signedOut, this, [this] {
        if (MF != this)
            return;
        SetNamedText(this, QStringLiteral("eStocksMorts"), QString());
        SetNamedText(this, QStringLiteral("ePeremption"), QString());
        // InsertW exempts the home screen from its refusal after a lost server, so it can still be
        // brought forward here.
        MenuPrincipal();
    });
    connect(&status, &TSessionStatus::navigatorBound, this, [this](QObject *Link) {
        if (MF == this)
            SetNavigator(Link);
    });
    connect(&status, &TSessionStatus::navigatorUnbound, this, [this] {
        if (MF == this)
            UnbindNavigatorBar();
    });
    connect(&status, &TSessionStatus::notice, this, [this](const QString &Text) {
        if (MF == this)
            ShowMsg(Text);
    });
}

void TMF::StopListeningToSession()
{
    // These callbacks capture this with no context object, so Qt cannot drop them when the window
    // is destroyed.
    TSessionStatus &status = TSessionStatus::instance();
    status.SavePendingEdits = nullptr;
    status.CloseWindows = nullptr;
    status.WindowsOpen = nullptr;
    MainWindowLink = {};
}
