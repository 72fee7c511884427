#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TqoButton;
class TqoHeader;
class TTitleButton;

// The password dialog of the sign-in: the password users (NATURE 0) by name, the password
// typed as it is (compared exactly, letter case included), three attempts. Only the
// users' codes and names are read here; the chosen user's password is checked in the
// database by CheckUserPassword and never enters the program.
class TUserPassWordF : public QDialog
{
    Q_OBJECT
public:
    explicit TUserPassWordF(QWidget *parent = nullptr);

    TqoHeader *Header = nullptr;
    QLabel *eTitle = nullptr;
    QLabel *eMessage = nullptr;
    TTitleButton *BarButton1 = nullptr;
    TTitleButton *TitleButton1 = nullptr;
    QComboBox *eUser = nullptr; // the user chosen (its item data: CODE)
    QLineEdit *ePassWord = nullptr;
    TqoButton *Ok = nullptr;
    TqoButton *Annuler = nullptr;

    // Wrong passwords typed so far.
    int essais = 0;
    // The password users as listed: CODE and name, sorted by name without regard to case.
    QList<QPair<int, QString>> Commerciaux;

    // Reads the list of password users; false when there is none.
    bool LoadUsers();
    // The chosen user's code (0 when none).
    int ChosenCode() const;

    void FormShow();
    void OkClick();
    void AnnulerPassage();

    // Escape and the window's close: as "&Annuler".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMessage(QVBoxLayout *body);
    QGridLayout *buildUserGrid();
    QHBoxLayout *buildButtons();
};

// Creates, shows modally and frees the password dialog. With no password user at all the
// folder is closed and the user told so.
void SignInWithPassword();
// Links the dialog to the sign-in as its password road (SignInWithPasswordRoad).
void InstallSignInDialog();
// The notice shown once the third wrong password has closed the folder.
QString ThirdWrongPasswordText();
