/*
 * Signs a password user in through a modal dialog. SignInWithPassword fills the user list, runs
 * the dialog and returns once it has closed; InstallSignInDialog makes it reachable through a
 * function pointer. OkClick has the password checked, sets UserCode and opens the data sets, while
 * giving up or failing three times goes through AnnulerPassage, which closes them. An exception
 * raised during the opening waits in g_pending until the dialog is gone, then goes on to the
 * caller. LoadUsers has to run before the dialog is shown, because OkClick needs a chosen user.
 */
#include "core/dialogs/UserPassWord.h"

#include "components/TitleButton.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/dialogs/DialogHeader.h"
#include "core/datamodule/Globals.h"
#include "core/session/Passwords.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"

#include "platform/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace
{

const QString Intro = QStringLiteral("Vous disposez de trois (03) essais pour introduire le mot de passe");

// An exception raised while the dialog signs the user in reaches the caller of the
// dialog, after it has closed.
std::exception_ptr g_pending;

} // namespace

TUserPassWordF::TUserPassWordF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserPassWordF"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(400, 235);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);

    Header = AddDialogHeader(this, layout);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(6);
    layout->addLayout(body);
    buildMessage(body);
    body->addLayout(buildUserGrid());
    body->addStretch(1);
    body->addLayout(buildButtons());

    // Both fields send their key presses through eventFilter, which gives Enter a different
    // meaning in each.
    eUser->installEventFilter(this);
    ePassWord->installEventFilter(this);
    setTabOrder(eUser, ePassWord);
    setTabOrder(ePassWord, Ok);
    setTabOrder(Ok, Annuler);
}

void TUserPassWordF::buildMessage(QVBoxLayout *body)
{
    eTitle = new QLabel(QStringLiteral("Mot de passe utilisateur, trice"), this);
    eTitle->setObjectName(QStringLiteral("eTitle"));
    QFont bold = eTitle->font();
    bold.setBold(true);
    eTitle->setFont(bold);
    body->addWidget(eTitle);

    eMessage = new QLabel(this);
    eMessage->setObjectName(QStringLiteral("eMessage"));
    eMessage->setWordWrap(true);
    // Without the automatic fill the label would not paint the palette's window colour set below.
    eMessage->setAutoFillBackground(true);
    QPalette pal = eMessage->palette();
    pal.setColor(QPalette::Window, QColor(0xEA, 0xFF, 0xD5));
    eMessage->setPalette(pal);
    eMessage->setMargin(4);
    eMessage->setMinimumHeight(40);
    body->addWidget(eMessage);
}

QGridLayout *TUserPassWordF::buildUserGrid()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    BarButton1 = new TTitleButton(this);
    BarButton1->setObjectName(QStringLiteral("BarButton1"));
    BarButton1->setCaption(QStringLiteral("Utilisateur, trice"));
    BarButton1->setFixedWidth(120);
    eUser = new QComboBox(this);
    eUser->setObjectName(QStringLiteral("eUser"));
    TitleButton1 = new TTitleButton(this);
    TitleButton1->setObjectName(QStringLiteral("TitleButton1"));
    TitleButton1->setCaption(QStringLiteral("Mot de passe"));
    TitleButton1->setFixedWidth(120);
    ePassWord = new QLineEdit(this);
    ePassWord->setObjectName(QStringLiteral("ePassWord"));
    ePassWord->setEchoMode(QLineEdit::Password);
    grid->addWidget(BarButton1, 0, 0);
    grid->addWidget(eUser, 0, 1);
    grid->addWidget(TitleButton1, 1, 0);
    grid->addWidget(ePassWord, 1, 1);
    return grid;
}

QHBoxLayout *TUserPassWordF::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok = new TqoButton(QStringLiteral("&OK"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    Ok->setFixedSize(90, 26);
    Annuler = new TqoButton(QStringLiteral("&Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setFixedSize(90, 26);
    buttons->addWidget(Ok);
    buttons->addWidget(Annuler);

    connect(Ok, &TqoButton::clicked, this, GuardSlot([this] { OkClick(); }));
    connect(Annuler, &TqoButton::clicked, this, GuardSlot([this] { AnnulerPassage(); }));
    return buttons;
}

// Returns false both without a data module and with an empty list, while a query that fails
// throws. Any earlier list is cleared first, so a second call does not double the entries.
bool TUserPassWordF::LoadUsers()
{
    Commerciaux.clear();
    eUser->clear();
    if (!DM)
        return false;
    QSqlQuery q(DM->SQLCon());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select CODE, COMMERCIAL\r\nfrom COMMERCIAUX\r\nwhere (NATURE=0)")))
        throw Exception(QStringLiteral("La table des utilisateurs ne peut pas être lue :\r") +
                        q.lastError().databaseText().trimmed());
    while (q.next())
        Commerciaux.append({q.value(0).toInt(), q.value(1).toString()});
    // The sort is stable: names that differ only by letter case keep the order in which the
    // database gave them.
    std::stable_sort(Commerciaux.begin(), Commerciaux.end(), [](const auto &a, const auto &b) {
        return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });
    // The combo box is filled in list order, so an index in Commerciaux is also a row of eUser.
    // The user with code 1 is preselected wherever the sort put it; failing that the first row,
    // and -1 for an empty list.
    int admin = -1;
    for (qsizetype i = 0; i < Commerciaux.size(); ++i) {
        eUser->addItem(Commerciaux[i].second, Commerciaux[i].first);
        if (Commerciaux[i].first == 1)
            admin = int(i);
    }
    eUser->setCurrentIndex(admin >= 0 ? admin : (Commerciaux.isEmpty() ? -1 : 0));
    return !Commerciaux.isEmpty();
}

int TUserPassWordF::ChosenCode() const
{
    return eUser->currentIndex() < 0 ? 0 : eUser->currentData().toInt();
}

void TUserPassWordF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each show, from showEvent. The focus goes to the password because LoadUsers has already
// preselected a user.
void TUserPassWordF::FormShow()
{
    TDM::ApplyFormLook(this);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    ePassWord->setFocus();
}

// Enter in the user list only moves on to the password; Enter in the password field submits it.
// Returning true stops the key there, so the dialog's own handling of Enter does not act on it a
// second time.
bool TUserPassWordF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == eUser) {
                ePassWord->setFocus();
                return true;
            }
            if (watched == ePassWord) {
                // Qt does not support exceptions leaving an event handler, and OkClick throws when
                // no user is chosen, hence the guarded call.
                Guarded([this] { OkClick(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A correct password opens the data sets and closes the dialog. A refused empty entry only repeats
// the count, and a refused non-empty one uses up an attempt.
void TUserPassWordF::OkClick()
{
    // The button is disabled once a password has been accepted, so a second Enter or click while
    // the data sets open does nothing.
    if (!Ok->isEnabled())
        return;
    const int code = ChosenCode();
    if (code == 0)
        throw Exception(QStringLiteral("Aucun commercial n'est sélectionné"));
    // Blanks at either end are dropped and the field is rewritten to match what is checked: " abc
    // " is checked as "abc".
    const QString typed = ePassWord->text().trimmed();
    ePassWord->setText(typed);
    if (CheckUserPassword(TDM::SQLConName, code, typed)) {
        Ok->setEnabled(false);
        setResult(QDialog::Accepted);
        // Set before the data sets are opened, so the opening already runs under the new user's
        // code.
        UserCode = code;
        try {
            // Signed out with the home screen alone, nothing is open but the connection the
            // version gate has just made: closing it would only have the opening below make it
            // again.
            const TSessionStatus &status = TSessionStatus::instance();
            // WindowsOpen is a callback that may be unset, so it is tested before it is called.
            if (DataSetsOpen || (status.WindowsOpen && status.WindowsOpen()))
                DM->CloseDataSets();
            if (UserCode != 0) {
                DM->OpenDataSets();
                DM->CheckCalendarYear();
            }
        } catch (...) {
            // Kept rather than thrown on, so that done() below still closes the dialog;
            // SignInWithPassword throws it again after exec().
            g_pending = std::current_exception();
        }
        done(QDialog::Accepted);
        return;
    }
    // Reached only when the check has refused the empty entry. essais stays as it is: after one
    // wrong password the message still says 2.
    if (typed.isEmpty()) {
        eMessage->setText(QStringLiteral("Vous avez encore ") + QString::number(3 - essais) +
                          QStringLiteral(" essai(s) pour ") + QStringLiteral("introduire le mot de passe"));
        ePassWord->setFocus();
        return;
    }
    // Counted before the message is built: the first wrong password gives 3 - 1 = 2 attempts left,
    // the second 1, and the third makes essais 3, which passes the test below and closes the
    // folder.
    ++essais;
    eMessage->setText(QStringLiteral("Mot de passe incorrect. Il vous reste ") + QString::number(3 - essais) +
                      QStringLiteral(" essai(s) pour ") + QStringLiteral("introduire le mot de passe"));
    ePassWord->selectAll();
    ePassWord->setFocus();
    if (essais > 2) {
        AnnulerPassage();
        // The dialog goes away with the folder: the operator is told why.
        SignInNotice(ThirdWrongPasswordText());
    }
}

QString ThirdWrongPasswordText()
{
    return QStringLiteral("Mot de passe incorrect pour la troisième fois : le dossier a été fermé.\r"
                          "Ouvrez à nouveau le dossier pour vous connecter.");
}

// Ends with done() and not with reject(), which is overridden to call this method and would
// recurse without end.
void TUserPassWordF::AnnulerPassage()
{
    Commerciaux.clear();
    if (DM)
        DM->CloseDataSets();
    done(QDialog::Rejected);
}

void TUserPassWordF::reject()
{
    AnnulerPassage();
}

// Returns normally whether the user signed in or gave up, as the result of exec() is not looked
// at. It throws when there is no password user, when the list cannot be read, or when opening the
// data sets failed.
void SignInWithPassword()
{
    TUserPassWordF dialog(QApplication::activeWindow());
    dialog.Header->setCaption(AppTitle);
    dialog.eMessage->setText(Intro);
    dialog.essais = 0;
    if (!dialog.LoadUsers()) {
        if (DM)
            DM->CloseDataSets();
        const QString text =
            QStringLiteral("Aucun utilisateur ne peut se connecter à ce dossier par mot de passe, "
                           "et aucune clé d'utilisateur n'a été trouvée sur un support amovible.");
        if (DM)
            DM->SignInError = text;
        throw Exception(text);
    }
    if (DM)
        emit DM->folderCaptionChanged(DbName.toUpper() + QStringLiteral("   "));
    // Cleared before the dialog runs, so that only an exception from this sign-in can be found
    // after exec().
    g_pending = nullptr;
    // Centred before it shows: a window moved only once shown may drop its user list where the
    // window stood before the move.
    if (QScreen *s = QGuiApplication::primaryScreen())
        dialog.move(s->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    if (g_pending) {
        // The global is emptied before the rethrow, so the exception is not held past this call.
        std::exception_ptr e = g_pending;
        g_pending = nullptr;
        try {
            std::rethrow_exception(e);
        } catch (const Exception &ex) {
            // The message is also left in SignInError for later reading. Exceptions of types other
            // than Exception pass through without being noted there.
            if (DM)
                DM->SignInError = ex.Message;
            throw;
        }
    }
}

void InstallSignInDialog()
{
    SignInWithPasswordRoad = &SignInWithPassword;
}
