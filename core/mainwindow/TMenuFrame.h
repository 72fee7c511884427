#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class TqoButton;
class TqoSpeedButton;
class EmptyNavigator;

// The home screen: the first tab of the main window and the only thing shown while
// nobody is signed in. Folder commands (new, open, search, favourites, link files,
// compressed copies), company and user commands, the till, a few reference tables, the
// header with the company's name over a background picture of the user's choice, and the
// line in which script runs report their progress.
class TMenuFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TMenuFrame(QWidget *parent = nullptr);

    // Rebuilds the header: T2 in white italics when given, else the company's name,
    // abbreviated name and address when the company row is open, else nothing.
    void PrepareText(const QString &T2);
    QString HeaderText() const;

    // The favourites menu, shown under Sender (also the quick-access "Ouvrir un dossier").
    void MesFavoris(QWidget *Sender);
    // Opens the folder of a favourite item.
    void OpenMe(QAction *Sender);
    void AjouterAuxFavorisClick();
    void EnleverDesFavorisClick();
    // The save menu: removable drives and "Enregistrer dans un emplacement spécifique".
    void DoSave(QWidget *Sender);
    void SaveHDD(QAction *Sender);
    void Sauvegarder();
    // "Créer un raccourci": writes a link file naming the open folder.
    void qoCCClick();
    bool WriteLinkFile(const QString &fileName);
    // "Salle": the till.
    void qoCartClick();
    void FolderOptions();
    void RegulariserClick();
    void QuitterClick();
    void BackGroundImageDblClick();

    // The registry names of the favourites, in the registry's order.
    static QStringList FavouriteNames();

    QLabel *BackGroundImage = nullptr;
    QLabel *Entete = nullptr;
    QLabel *LogoEntreprise = nullptr;
    QLabel *_User = nullptr;
    QLabel *eLabel = nullptr;
    QLabel *LogoQOLMA = nullptr;
    TqoSpeedButton *Regulariser = nullptr;
    EmptyNavigator *Navigator = nullptr;
    QMenu *Favoris = nullptr;
    QMenu *SaveMenu = nullptr;
    QAction *AjouterAuxFavoris = nullptr;
    QAction *EnleverDesFavoris = nullptr;
    QAction *SaveSpecial = nullptr;

    // Tests choose files instead of a person: the file the save dialogs return (empty:
    // cancelled). Unset, the real dialogs are shown.
    static inline std::function<QString(const QString &proposed, const QString &filter)> SaveFileDialogHook;
    // Tests look at the menus instead of showing them.
    static inline std::function<void(QMenu *menu, const QPoint &at)> PopupHook;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The building steps, top to bottom: the header with the user's box, the blocks of
    // commands (each a captioned column of buttons), the rights of their windows, the footer,
    // the menus.
    QBoxLayout *buildHeader();
    QBoxLayout *buildUserBox();
    QWidget *commandBlock(QBoxLayout *Blocks, const QString &Caption);
    void buildFolderCommands(QWidget *Block);
    void buildCompanyCommands(QWidget *Block);
    void buildTableCommands(QWidget *Block);
    void registerButtonRights();
    QBoxLayout *buildFooter();
    void buildMenus();
    TqoButton *AddButton(QWidget *parent, const QString &name, const QString &caption,
                         const std::function<void()> &command);
    void FreeTagged101();
    void Popup(QMenu *menu, QWidget *at, bool under);
    // Opens in a tab the window that the command (a button's name) opens, declared where its
    // library registers it.
    void OpenTab(const QString &Command);
    QString SaveFileName(const QString &proposed, const QString &filter);
    void LoadBackground(const QString &file);
    bool m_shownOnce = false;
};

// The process-wide home screen, set by TMF::MenuPrincipal.
extern TMenuFrame *MenuFrame;
