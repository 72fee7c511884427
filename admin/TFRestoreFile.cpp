/*
 * Restores a company folder from a compressed copy and makes it the current folder. The two
 * inputs, a file and a directory, keep the buttons up to date through eFNChange and ePathChange.
 * BtnRestoreClick reads the folder's name from the archive itself, asks before replacing a
 * database, then closes the open data, points the globals at the new folder and unpacks. If
 * unpacking fails the globals go back, but the data stays closed. CreateSubDirectory also serves
 * the wizard that creates a company.
 */
#include "admin/TFRestoreFile.h"
#include "core/datamodule/Routines.h"

#include "admin/DirectoryTree.h"
#include "admin/FolderChoice.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/dialogs/DialogHeader.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The extension comes without its dot, which the file filter adds.
QString copyExt()
{
    return CopyExt.isEmpty() ? QStringLiteral("QVK") : CopyExt;
}

} // namespace

QString CreateSubDirectory(const QString &Parent)
{
    QString name;
    if (Parent.isEmpty() ||
        !AskText(
            QStringLiteral("Vous avez choisi de créer un nouveau répertoire\rVeuillez introduire le nom du "
                           "répertoire à créer"),
            name))
        return QString();
    name = name.trimmed();
    // One directory below the one selected: a name is not a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    QDir parent(Parent);
    // mkdir makes a single level and fails when the name already exists, so an existing directory
    // also gives an empty result.
    if (!parent.mkdir(name))
        return QString();
    return NormaliseFolder(parent.filePath(name));
}

TFRestoreFile::TFRestoreFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRestoreFile"));
    setWindowTitle(QStringLiteral("Restaurer un dossier entreprise"));
    setModal(true);
    resize(520, 440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    Header = AddDialogHeader(this, layout, QStringLiteral("Restaurer un dossier entreprise"));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    layout->addLayout(body, 1);
    body->addWidget(new QLabel(QStringLiteral("Nom de la sauvegarde"), this));
    auto *fileRow = new QHBoxLayout;
    eFN = new QLineEdit(this);
    eFN->setObjectName(QStringLiteral("eFN"));
    eFNButton = new QToolButton(this);
    eFNButton->setText(QStringLiteral("..."));
    fileRow->addWidget(eFN, 1);
    fileRow->addWidget(eFNButton);
    body->addLayout(fileRow);
    body->addWidget(new QLabel(QStringLiteral("Répertoire de travail :"), this));
    ePath = new TDirectoryTree(this);
    ePath->setObjectName(QStringLiteral("ePath"));
    body->addWidget(ePath, 1);

    auto *buttons = new QHBoxLayout;
    NewPath = new TqoButton(QStringLiteral("Créer un nouveau dossier Windows"), this);
    NewPath->setObjectName(QStringLiteral("NewPath"));
    NewPath->setFixedSize(220, 26);
    NewPath->setEnabled(false);
    BtnRestore = new TqoButton(QStringLiteral("Restaurer"), this);
    BtnRestore->setObjectName(QStringLiteral("BtnRestore"));
    BtnRestore->setFixedSize(90, 26);
    BtnRestore->setEnabled(false);
    BtnCancel = new TqoButton(QStringLiteral("Annuler"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setCancel(true);
    BtnCancel->setModalResult(mrCancel);
    BtnCancel->setFixedSize(90, 26);
    buttons->addWidget(NewPath);
    buttons->addStretch(1);
    buttons->addWidget(BtnRestore);
    buttons->addWidget(BtnCancel);
    body->addLayout(buttons);

    connect(eFN, &QLineEdit::textChanged, this, GuardSlot([this] { eFNChange(); }));
    connect(ePath, &TDirectoryTree::directoryChanged, this, GuardSlot([this] { ePathChange(); }));
    connect(NewPath, &TqoButton::clicked, this, GuardSlot([this] { NewPathClick(); }));
    connect(eFNButton, &QToolButton::clicked, this, GuardSlot([this] { eFNButtonClick(); }));
    connect(BtnRestore, &TqoButton::clicked, this, GuardSlot([this] { BtnRestoreClick(); }));
    // Called last because ePathChange uses the tree, the edit and the buttons, which must all
    // exist by then.
    FormCreate();
}

QString TFRestoreFile::FileName() const
{
    return eFN->text();
}

void TFRestoreFile::setFileName(const QString &Name)
{
    eFN->setText(Name);
}

void TFRestoreFile::FormCreate()
{
    TDM::ApplyFormLook(this);
    ePath->SelectDirectory(DbFolder);
    ePathChange();
}

// BtnRestore needs both a directory and a file name; whether the file is a valid copy is tested
// only on the click.
void TFRestoreFile::eFNChange()
{
    BtnRestore->setEnabled(!ePath->SelectedDirectory().isEmpty() && !eFN->text().trimmed().isEmpty());
}

void TFRestoreFile::ePathChange()
{
    // The directory counts for both buttons, so BtnRestore is worked out again as well.
    eFNChange();
    NewPath->setEnabled(!ePath->SelectedDirectory().isEmpty());
}

void TFRestoreFile::NewPathClick()
{
    // The tree stays where it was, as it always did.
    CreateSubDirectory(ePath->SelectedDirectory());
}

void TFRestoreFile::eFNButtonClick()
{
    const QString ext = copyExt();
    // The search starts in the directory of the file already typed. A cancelled search leaves the
    // edit alone, and a new name runs eFNChange by signal.
    const QString f = QFileDialog::getOpenFileName(
        this, QStringLiteral("Rechercher"), QFileInfo(eFN->text()).absolutePath(),
        QStringLiteral("VORNA - Café, Restaurant (*.") + ext + QStringLiteral(")"));
    if (!f.isEmpty())
        eFN->setText(f);
}

void TFRestoreFile::BtnRestoreClick()
{
    if (!BtnRestore->isEnabled() || !DM)
        return;
    const QString file = eFN->text().trimmed();
    // The folder takes the name stored in the archive, not that of the copy's file, so a renamed
    // copy still restores under the stored name.
    const QString name = DM->ArchiveName(file);
    if (name.isEmpty()) {
        ShowMsg(QStringLiteral("L'archive que vous tentez de récuppérer ne contient pas d'éléments valides"));
        return;
    }
    if (!name.endsWith(QStringLiteral(".QVB"))) {
        ShowMsg(QStringLiteral("Le type d'archive que vous tentez de récuppérer n'est pas valide."));
        return;
    }
    // Cuts the four characters of .QVB, so Magasin.QVB gives Magasin; the extension in use,
    // DotDbExt, is added again to make the target.
    QString folderName = name.left(name.size() - 4);
    while (folderName.endsWith(QLatin1Char('/')) || folderName.endsWith(QLatin1Char('\\')))
        folderName.chop(1);
    const QString dir = ePath->SelectedDirectory();
    // The parts are joined without a separator, so the selected directory must end with one.
    const QString target = dir + folderName + DotDbExt;
    if (QFileInfo::exists(target) &&
        MsgDlg(
            QStringLiteral("Le dossier « %1 » existe déjà dans %2.\rVoulez-vous le remplacer par la copie ?")
                .arg(folderName, QDir::toNativeSeparators(dir)),
            mtConfirmation, mbYes | mbNo) != 6)
        return;

    // Order matters: the state is saved while the globals still name the old folder, and they
    // change only after CloseDataSets has returned. If it throws, DbFolder and DbName have not
    // been touched here.
    const TFolderState previous = SaveFolderState();
    DM->CloseDataSets();
    DbFolder = dir;
    DbName = folderName;
    hide();
    try {
        DM->RestoreFile(file, DbFolder, DbName + DotDbExt);
    } catch (const Exception &e) {
        // Puts the globals back so that they do not name a folder that was not unpacked. The old
        // data is not reopened here, which is why the message asks the user to do it.
        RestoreFolderState(previous);
        done(QDialog::Rejected);
        throw Exception(
            e.Message +
            QStringLiteral("\r\rLe dossier précédent a été fermé : rouvrez-le depuis l'écran d'accueil."));
    }
    // Remembered only now that the copy is whole; the server stays as it was.
    Registry r;
    if (r.OpenKey(FolderKeyPath(), true)) {
        r.WriteString(QStringLiteral("Pth"), DbFolder);
        r.WriteString(QStringLiteral("Dossier"), DbName);
    }
    // done sets the result and hides the dialog, but a running exec returns only after TestMe has
    // finished.
    done(QDialog::Accepted);
    DM->TestMe();
}
