#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TqoButton;
class TqoHeader;

// A user's password or removable-drive key, changed by himself or set by the
// administrator. The change is authorised by the current secret of `Utilisateur`: his
// password, or one of his key drives plugged in.
//
// Passwords are typed in capitals and stored as a salted hash compared in capitals
// (Passwords.h). A key is a volume serial number: the 32-bit number of the volume,
// as signed decimal text (platform/Drives.h says how it is read). A key can be copied
// by anyone who copies the volume's serial onto another stick: it identifies, it does
// not protect.
class TChangePassWordF : public QDialog
{
    Q_OBJECT
public:
    explicit TChangePassWordF(QWidget *parent = nullptr);

    TqoHeader *Header = nullptr;
    QLabel *_UserLabel = nullptr;
    QLineEdit *eOld = nullptr;
    QTabWidget *eProtect = nullptr;
    QLineEdit *eNew = nullptr;
    QLineEdit *eConfirm = nullptr;
    QComboBox *DriveCombo = nullptr;
    QComboBox *SubstituteDriveCombo = nullptr;
    TqoButton *XiButton1 = nullptr;
    TqoButton *Annuler = nullptr;

    int Utilisateur = 0;
    int Agent = 0;
    // IUtilisateur: the authorising user's row.
    int UtilisateurNature = 0;
    QString UtilisateurMotDePasse;
    int UtilisateurP2 = 0;

    // Reads Utilisateur's row and sets the dialog up (steps before it is shown).
    void Prepare(int User, int AgentCode);
    void FillKeyDrives();
    bool KeyPresent();
    void OkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

void ChangeUserPassword(int Utilisateur, int Agent);
