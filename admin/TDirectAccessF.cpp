/*
 * Lets the user open a company folder by typing a server, a path and a name. A change in these
 * edits runs FileListChange, which works out the location and enables the OK button only when it
 * can be opened. OKClick keeps the former state, closes the open data and makes the location
 * current, but does not connect. SelectServerFolder connects afterwards, once the dialog is gone,
 * and hands over the former state.
 */
#include "admin/TDirectAccessF.h"

#include "components/qoButton.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TDirectAccessF::TDirectAccessF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DirectAccessF"));
    setWindowTitle(QStringLiteral("Sélection d'un dossier"));
    setModal(true);
    setMinimumWidth(460);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    eServer = new QComboBox(this);
    eServer->setObjectName(QStringLiteral("eServer"));
    eServer->setEditable(true);
    eServer->setInsertPolicy(QComboBox::NoInsert);
    FC = new QToolButton(this);
    FC->setObjectName(QStringLiteral("FC"));
    FC->setText(QStringLiteral("..."));
    FC->setToolTip(QStringLiteral("Serveurs déjà utilisés"));
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(eServer, 1);
    serverRow->addWidget(FC);
    form->addRow(QStringLiteral("Serveur :"), serverRow);

    ePath = new QLineEdit(this);
    ePath->setObjectName(QStringLiteral("ePath"));
    form->addRow(QStringLiteral("Chemin de la base de données :"), ePath);
    eDossier = new QLineEdit(this);
    eDossier->setObjectName(QStringLiteral("eDossier"));
    form->addRow(QStringLiteral("Nom du dossier :"), eDossier);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OK = new TqoButton(QStringLiteral("Ouvrir"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setFixedSize(90, 26);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setModalResult(mrCancel);
    Annuler->setFixedSize(90, 26);
    buttons->addWidget(OK);
    buttons->addWidget(Annuler);
    layout->addLayout(buttons);

    connect(eServer, &QComboBox::editTextChanged, this, GuardSlot([this] { FileListChange(); }));
    connect(ePath, &QLineEdit::textChanged, this, GuardSlot([this] { FileListChange(); }));
    connect(eDossier, &QLineEdit::textChanged, this, GuardSlot([this] { FileListChange(); }));
    connect(FC, &QToolButton::clicked, this, GuardSlot([this] { FCClick(); }));
    connect(OK, &TqoButton::clicked, this, GuardSlot([this] { OKClick(); }));
    for (QWidget *w : {static_cast<QWidget *>(eServer), static_cast<QWidget *>(eServer->lineEdit()),
                       static_cast<QWidget *>(ePath), static_cast<QWidget *>(eDossier)})
        w->installEventFilter(this);
    setTabOrder(eServer, ePath);
    setTabOrder(ePath, eDossier);
    setTabOrder(eDossier, OK);
    setTabOrder(OK, Annuler);
    TDM::ApplyFormLook(this);
}

// setEditText and setText run FileListChange by signal only when the text changes, so the last
// call covers edits that already held the right text, such as an empty name.
void TDirectAccessF::FormCreate()
{
    FileListChange();
    eServer->setEditText(DbServer);
    if (!DbFolder.isEmpty())
        ePath->setText(ServerFolderPathText(DbServer, DbFolder));
    eDossier->setText(DbName);
    FileListChange();
}

void TDirectAccessF::FileListChange()
{
    if (isVisible() && !eServer->hasFocus() && !ePath->hasFocus() && !eDossier->hasFocus() &&
        !eServer->lineEdit()->hasFocus())
        eServer->setFocus();
    const TServerFolderEntry e =
        ServerFolderFromEntry(eServer->currentText(), ePath->text(), eDossier->text(), ComputerName());
    OK->setEnabled(e.CanOpen);
    // When the entry cannot be opened, ServerName, DBName and Chosen keep the values of the last
    // good one. They may be used only while OK is enabled, which OKClick tests first.
    if (!e.CanOpen)
        return;
    ServerName = e.ServerName;
    DBName = e.DBName;
    Chosen = e.Location;
}

void TDirectAccessF::FCClick()
{
    QStringList servers;
    ListNetworkComputers(servers);
    // clear and addItems both change the edit's text, so what was typed is kept aside and put
    // back.
    const QString typed = eServer->currentText();
    eServer->clear();
    eServer->addItems(servers);
    eServer->setEditText(typed);
    eServer->showPopup();
}

void TDirectAccessF::OKClick()
{
    if (!OK->isEnabled() || DBName.isEmpty())
        return;
    const FolderLocation current{DbServer, DbFolder, DbName};
    // The state must be saved before SetCurrentFolder replaces it, as ConnectChosenFolder receives
    // it after the dialog.
    Previous = SaveFolderState();
    if (SameFolder(Chosen, current, DotDbExt.isEmpty() ? QStringLiteral(".QVB") : DotDbExt)) {
        // The folder already open: nothing to do while someone works in it.
        if (!DataSetsOpen)
            accept();
        return;
    }
    // The data is closed while the globals still name the old folder. If closing throws,
    // SetCurrentFolder is not reached and the dialog stays open.
    if (DM)
        DM->CloseDataSets();
    SetCurrentFolder(Chosen, true);
    accept();
}

// Enter walks from server to path to name and then opens the folder. It is swallowed even when OK
// is disabled, so QDialog does not see it. The server needs two tests because the combo box and
// its inner line edit are separate watched objects.
bool TDirectAccessF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == eServer || watched == eServer->lineEdit())
                ePath->setFocus();
            else if (watched == ePath)
                eDossier->setFocus();
            else if (watched == eDossier && OK->isEnabled())
                Guarded([this] { OKClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The inner block destroys the dialog before the connection starts, so the former state is copied
// out of it first. After a cancel nothing is connected.
void SelectServerFolder()
{
    TFolderState previous;
    bool chosen = false;
    {
        TDirectAccessF dlg(DialogParent());
        dlg.FormCreate();
        chosen = dlg.exec() == QDialog::Accepted;
        previous = dlg.Previous;
    }
    if (chosen)
        ConnectChosenFolder(previous);
}
