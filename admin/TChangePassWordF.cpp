/*
 * Lets a user change his password or removable-drive key, or an administrator set another user's,
 * against the COMMERCIAUX table. Two codes run through it: the row of Utilisateur supplies the
 * secret that authorises the change, the row of Agent receives the new one. ChangeUserPassword
 * loads the first row before showing the dialog, and the loaded values decide which proof OkClick
 * asks for. OkClick then checks the new secret, writes it with a single UPDATE and closes.
 */
#include "admin/TChangePassWordF.h"

#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/dialogs/DialogHeader.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/session/Passwords.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Drives.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Masks the edit and turns what is typed into capitals. textEdited fires on the user's typing but
// not on setText, so the correction does not call itself again.
void upperCaseEdit(QLineEdit *e)
{
    e->setEchoMode(QLineEdit::Password);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            // setText moves the cursor to the end, so its place is put back: typing b between A
            // and C gives AbC with the cursor at 2, and ABC must keep it at 2, not 3.
            const int pos = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(pos);
        }
    });
}

// An empty root, the blank line of the combo boxes, gives an empty serial without a drive being
// read. An empty result therefore means that no usable key is there.
QString serialOf(const QString &Root)
{
    if (Root.isEmpty())
        return QString();
    TDrives d;
    ReadVolumeSerial(Root, d);
    return d.NumSerie;
}

void showError(const QString &Text)
{
    MsgDlg(Text, mtError, mbOK);
}

} // namespace

TChangePassWordF::TChangePassWordF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangePassWordF"));
    setWindowTitle(QStringLiteral("Mot de passe"));
    setModal(true);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Header = AddDialogHeader(this, layout, AppTitle);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    layout->addLayout(body);
    _UserLabel = new QLabel(QStringLiteral("Mot de passe utilisateur, trice"), this);
    _UserLabel->setObjectName(QStringLiteral("_UserLabel"));
    QFont bold = _UserLabel->font();
    bold.setBold(true);
    _UserLabel->setFont(bold);
    body->addWidget(_UserLabel);
    auto *oldForm = new QFormLayout;
    eOld = new QLineEdit(this);
    eOld->setObjectName(QStringLiteral("eOld"));
    upperCaseEdit(eOld);
    oldForm->addRow(QStringLiteral("Mot de passe en cours :"), eOld);
    body->addLayout(oldForm);

    eProtect = new QTabWidget(this);
    eProtect->setMinimumWidth(400);
    eProtect->setObjectName(QStringLiteral("eProtect"));
    auto *simple = new QWidget;
    auto *simpleForm = new QFormLayout(simple);
    eNew = new QLineEdit(simple);
    eNew->setObjectName(QStringLiteral("eNew"));
    upperCaseEdit(eNew);
    eConfirm = new QLineEdit(simple);
    eConfirm->setObjectName(QStringLiteral("eConfirm"));
    upperCaseEdit(eConfirm);
    simpleForm->addRow(QStringLiteral("Nouveau mot de passe"), eNew);
    simpleForm->addRow(QStringLiteral("Confirmer Mot de passe"), eConfirm);
    auto *physical = new QWidget;
    auto *physicalForm = new QFormLayout(physical);
    DriveCombo = new QComboBox(physical);
    DriveCombo->setObjectName(QStringLiteral("DriveCombo"));
    SubstituteDriveCombo = new QComboBox(physical);
    SubstituteDriveCombo->setObjectName(QStringLiteral("SubstituteDriveCombo"));
    physicalForm->addRow(QStringLiteral("Disque de protection :"), DriveCombo);
    physicalForm->addRow(QStringLiteral("Disque de secours :"), SubstituteDriveCombo);
    // The order of the tabs matters: index 1 is the physical protection for Prepare, OkClick and
    // eventFilter.
    eProtect->addTab(simple, QStringLiteral("Protection simple"));
    eProtect->addTab(physical, QStringLiteral("Protection physique"));
    body->addWidget(eProtect);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    XiButton1 = new TqoButton(QStringLiteral("&OK"), this);
    XiButton1->setObjectName(QStringLiteral("XiButton1"));
    XiButton1->setFixedSize(90, 26);
    Annuler = new TqoButton(QStringLiteral("&Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setModalResult(mrCancel);
    Annuler->setFixedSize(90, 26);
    buttons->addWidget(XiButton1);
    buttons->addWidget(Annuler);
    body->addLayout(buttons);

    connect(XiButton1, &TqoButton::clicked, this, GuardSlot([this] { OkClick(); }));
    for (QWidget *w :
         {static_cast<QWidget *>(eOld), static_cast<QWidget *>(eNew), static_cast<QWidget *>(eConfirm),
          static_cast<QWidget *>(DriveCombo), static_cast<QWidget *>(SubstituteDriveCombo)})
        w->installEventFilter(this);
    TDM::ApplyFormLook(this);
}

// User is the one whose secret authorises the change, AgentCode the one whose row is changed. Both
// are equal when someone changes his own.
void TChangePassWordF::Prepare(int User, int AgentCode)
{
    Utilisateur = User;
    Agent = AgentCode;
    if (Utilisateur != Agent)
        _UserLabel->setText(QStringLiteral("Mot de passe administrateur"));
    if (!DM)
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    QSqlQuery q(DM->SQLCon());
    q.setForwardOnly(true);
    // MOTDEPASSE has two meanings: with NATURE 1 it is the serial of the main key and P2 that of
    // the spare, otherwise it is the hash of a password.
    q.prepare(QStringLiteral("SELECT NATURE, MOTDEPASSE, P2\r\nFROM COMMERCIAUX\r\nWHERE CODE=?"));
    q.addBindValue(Utilisateur);
    if (!q.exec())
        throw Exception(QStringLiteral("La table des utilisateurs ne peut pas être lue :\r") +
                        q.lastError().databaseText().trimmed());
    if (q.next()) {
        UtilisateurNature = q.value(0).toInt();
        UtilisateurMotDePasse = q.value(1).toString();
        UtilisateurP2 = q.value(2).toInt();
    }
    eOld->setEnabled(true);
    // A key holder proves himself with a drive, checked by KeyPresent, so there is no old password
    // to type and the dialog opens on the key tab.
    if (UtilisateurNature == 1) {
        eOld->setEnabled(false);
        eProtect->setCurrentIndex(1);
    }
    if (UtilisateurMotDePasse.isEmpty())
        eOld->setEnabled(false);
    FillKeyDrives();
}

void TChangePassWordF::FillKeyDrives()
{
    DriveCombo->clear();
    SubstituteDriveCombo->clear();
    // The first line stands for no drive.
    DriveCombo->addItem(QString(), QString());
    SubstituteDriveCombo->addItem(QString(), QString());
    // Both lists get the same drives, with the root kept as item data because OkClick reads the
    // serial from the root, not from the text shown. A volume that gives no serial could not serve
    // as a key and is left out.
    for (const QString &root : Drives()->RemovableRoots()) {
        TDrives d;
        ReadVolumeSerial(root, d);
        if (d.NumSerie.isEmpty())
            continue;
        const QString text = root + QStringLiteral(" - ") + d.Nom;
        DriveCombo->addItem(text, root);
        SubstituteDriveCombo->addItem(text, root);
    }
}

// One match is enough, with the main key or with the spare. On failure it tells the user itself,
// so OkClick has only to return.
bool TChangePassWordF::KeyPresent()
{
    for (const QString &root : Drives()->RemovableRoots()) {
        const QString serial = serialOf(root);
        if (serial.isEmpty())
            continue;
        // P2 is a number, so it is turned back into signed decimal text before the comparison: a
        // volume number 0x90000000 is stored as -1879048192 and matches the serial text of the
        // same form. Zero stands for no spare key.
        if (serial == UtilisateurMotDePasse ||
            (UtilisateurP2 != 0 && serial == QString::number(UtilisateurP2)))
            return true;
    }
    showError(
        Utilisateur != Agent
            ? QStringLiteral("L'une des clefs de l'administrateur doit être présente pour pouvoir continuer")
            : QStringLiteral("L'ancienne clé est absente\rIntroduisez-la avant de continuter"));
    return false;
}

void TChangePassWordF::OkClick()
{
    if (eOld->isEnabled() && !VerifyPassword(eOld->text(), UtilisateurMotDePasse)) {
        eOld->setFocus();
        showError(Utilisateur != Agent
                      ? QStringLiteral(
                            "Il n'est pas possible de modifier le mot de passe sans avoir saisi le mot de "
                            "passe de l'administrateur.\rVeuillez réessayer.")
                      : QStringLiteral(
                            "Il n'est pas possible de modifier le mot de passe sans avoir saisi l'ancien "
                            "mot de passe correctement.\rVeuillez réessayer."));
        return;
    }
    if (UtilisateurNature == 1 && !KeyPresent())
        return;
    // From here the open tab, not the old NATURE, decides the new kind of protection, so a user
    // can go from password to key and back.
    const bool physical = eProtect->currentIndex() == 1;
    if (!physical && eConfirm->text() != eNew->text()) {
        showError(
            QStringLiteral("Le nouveau mot de passe est invalide\rLe nouveau mot de passe et sa confirmation "
                           "doivent être identiques"));
        return;
    }
    QString mainRoot = DriveCombo->currentData().toString();
    QString substituteRoot = SubstituteDriveCombo->currentData().toString();
    if (physical && serialOf(mainRoot).isEmpty()) {
        showError(QStringLiteral("Clé physique non disponible"));
        return;
    }

    QString sql;
    QVariantList values;
    if (physical) {
        if (mainRoot.isEmpty())
            mainRoot = substituteRoot;
        // Without a spare drive the main one fills both places, so MOTDEPASSE and P2 name the same
        // key.
        if (substituteRoot.isEmpty())
            substituteRoot = mainRoot;
        const QString mainSerial = serialOf(mainRoot);
        const QString substituteSerial = serialOf(substituteRoot);
        sql = QStringLiteral("UPDATE COMMERCIAUX SET MOTDEPASSE=?, P2=?, NATURE=1 WHERE CODE=?");
        // The main serial is kept as text and the second as an integer, as KeyPresent expects. The
        // values follow the question marks of the UPDATE, and the row changed is Agent's, not that
        // of the authorising user.
        values = {mainSerial, substituteSerial.isEmpty() ? mainSerial.toInt() : substituteSerial.toInt(),
                  Agent};
    } else {
        // Typed in capitals, kept as a hash compared in capitals; an empty one is no password.
        const QString typed = eConfirm->text();
        sql = QStringLiteral("UPDATE COMMERCIAUX SET MOTDEPASSE=?, NATURE=0 WHERE CODE=?");
        values = {typed.isEmpty() ? QString(QLatin1String("")) : HashPasswordUpperCase(typed), Agent};
    }
    // No row changed means that Agent's code is not in the table, which must not pass for success.
    if (ExecSql(TDM::SQLConName, sql, values) == 0)
        throw Exception(QStringLiteral("L'utilisateur n° %1 n'existe pas.").arg(Agent));
    ShowMsg(QStringLiteral("Opération de modification de mot de passe réussie"));
    accept();
}

// Enter goes from the old password to the first input of the open tab, then to the next one, and
// calls OkClick from the last input of either tab. Returning true keeps the key from QDialog,
// which can press a default button on Enter.
bool TChangePassWordF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == eOld)
                (eProtect->currentIndex() == 1 ? static_cast<QWidget *>(DriveCombo) : eNew)->setFocus();
            else if (watched == eNew)
                eConfirm->setFocus();
            else if (watched == DriveCombo)
                SubstituteDriveCombo->setFocus();
            else
                Guarded([this] { OkClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Prepare comes before exec because it fills what the dialog shows; if it throws, the dialog never
// appears.
void ChangeUserPassword(int Utilisateur, int Agent)
{
    TChangePassWordF dlg(MF);
    dlg.Prepare(Utilisateur, Agent);
    dlg.exec();
}
