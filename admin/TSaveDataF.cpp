/*
 * Writes a compressed copy of the open folder into a directory the user confirms, then closes the
 * data sets. The constructor builds the form and calls FormCreate itself, which proposes the
 * directory remembered in the registry value SD. SaveData checks the directory, takes a free name
 * from CopyFileName and has DM write the copy; after that it closes the data sets, remembers the
 * directory and accepts. Its failures are thrown before anything is closed, so the dialog stays up
 * for another try.
 */
#include "admin/TSaveDataF.h"

#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/dialogs/DialogHeader.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/StartUp.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Archive.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStorageInfo>
#include <QVBoxLayout>

TSaveDataF::TSaveDataF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveDataF"));
    setWindowTitle(QStringLiteral("Assistant de sauvegarde"));
    setModal(true);
    setMinimumWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    Header = AddDialogHeader(this, layout, QStringLiteral(" Assistant de sauvegrade"));
    auto *form = new QFormLayout;
    form->setContentsMargins(10, 6, 10, 6);
    eDirectory = new QLineEdit(this);
    eDirectory->setObjectName(QStringLiteral("eDirectory"));
    form->addRow(QStringLiteral("Dossier de destination :"), eDirectory);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    SaveBtn = new TqoButton(QStringLiteral("Sauvegarder"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setFixedSize(100, 26);
    Annuler = new TqoButton(QStringLiteral("&Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setModalResult(mrCancel);
    Annuler->setFixedSize(100, 26);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(Annuler);
    layout->addLayout(buttons);
    connect(SaveBtn, &TqoButton::clicked, this, GuardSlot([this] { SaveData(); }));
    FormCreate();
}

QString TSaveDataF::DefaultCopyFolder()
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::DefaultCopyFolder();
}

QString TSaveDataF::CopyFileName(const QString &Directory, const QDateTime &When)
{
    const QString base = NormaliseFolder(Directory) + DbName + QLatin1Char(' ') + DateTimeFileStamp(When);
    const QString ext = QLatin1Char('.') + (CopyExt.isEmpty() ? QStringLiteral("QVK") : CopyExt);
    QString name = base + ext;
    // Tries the plain name first, then " (2)", " (3)" and so on until no such file exists.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n) + ext;
    return name;
}

void TSaveDataF::FormCreate()
{
    TDM::ApplyFormLook(this);
    QString dir;
    Registry r;
    if (r.OpenKey(FolderKeyPath(), false))
        dir = r.ReadString(QStringLiteral("SD"));
    // A missing key, a missing value and a blank one all end here, with the default directory.
    if (dir.trimmed().isEmpty())
        dir = DefaultCopyFolder();
    eDirectory->setText(QDir::toNativeSeparators(dir));
    FocusAndSelect(eDirectory);
}

void TSaveDataF::SaveData()
{
    const QString typed = QDir::fromNativeSeparators(eDirectory->text().trimmed());
    // A directory that does not exist yet is created by the check itself; mkpath also succeeds
    // when it is already there.
    if (typed.isEmpty() || !(QDir().mkpath(typed) && QFileInfo(typed).isDir()))
        throw Exception(QStringLiteral("Répertoire incorrect.\rImpossible de continuer"));
    // Made absolute so that the remembered value does not depend on the current directory of a
    // later run.
    const QString dir = NormaliseFolder(QFileInfo(typed).absoluteFilePath());
    const QString file = CopyFileName(dir, Now ? Now() : QDateTime::currentDateTime());
    if (!DM)
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    // The copy first: a copy that fails leaves the user at work, told why.
    if (!DM->Enregistre(file)) {
        // Removes what a failed copy may have left. CopyFileName returned a name not in use, so no
        // earlier copy is deleted.
        QFile::remove(file);
        throw Exception(QStringLiteral("La copie locale n'a pas pu être écrite :\r") + DM->LastCopyError);
    }
    WrittenFile = file;
    DM->CloseDataSets();
    // Remembered after a successful copy only; if the key cannot be opened, the copy still counts.
    Registry r;
    if (r.OpenKey(FolderKeyPath(), true))
        r.WriteString(QStringLiteral("SD"), dir);
    accept();
}

// Enter in a line edit moves the focus to the next usable widget. A field whose Tag property is
// 1000 is left out and gets the default handling.
void TSaveDataF::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget *w = focusWidget();
        if (w && w->property("Tag").toInt() != 1000 && qobject_cast<QLineEdit *>(w)) {
            QWidget *next = w->nextInFocusChain();
            // Skips widgets that are disabled, hidden or in another window. The focus chain is a
            // ring, so coming back to w means there is no other candidate.
            while (next && next != w && (!next->isEnabled() || !next->isVisible() || next->window() != this))
                next = next->nextInFocusChain();
            if (next && next != w) {
                next->setFocus();
                if (auto *line = qobject_cast<QLineEdit *>(next))
                    line->selectAll();
            }
            event->accept();
            return;
        }
    }
    QDialog::keyReleaseEvent(event);
}
