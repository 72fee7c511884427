/*
 * Runs the repair from a dialog that starts by itself. The constructor builds the widgets, ties
 * the run's progress to them and arms a one-shot timer whose tick calls HeaderClick(). That method
 * closes the data sets, executes the run, then either reports the result and accepts, or shows the
 * error text with the Fermer button. m_running and the visibility of Fermer decide together
 * whether reject() may close the dialog.
 */
#include "admin/repair/TCorrectFrm.h"

#include "admin/repair/RepairRun.h"
#include "admin/users/UsersData.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TCorrectFrm::TCorrectFrm(QWidget *parent) : QDialog(parent)
{
    // The repair is the administrator's; the form is reachable by name. Nobody is signed in
    // when the version gate refused the folder and offered the repair: that road stays open.
    if (UserCode != 0)
        TUsersData::CheckAdministrator();
    setWindowTitle(QStringLiteral("Mise à jour du dossier en cours"));
    // CustomizeWindowHint drops the default title bar buttons, so the title stays but no close box
    // is offered during the run.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(520);
    Run = new TRepairRun(this);

    auto *lay = new QVBoxLayout(this);
    Header = new QLabel(QStringLiteral("Mise à jour du dossier en cours"), this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; padding: 8px;"));
    Header->setEnabled(false);
    eLabel = new QLabel(QStringLiteral("Traitement en cours ..."), this);
    eLabel->setObjectName(QStringLiteral("eLabel"));
    eLabel->setWordWrap(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();
    ProgressLabel = new QLabel(QStringLiteral("..."), this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    Fermer = new QPushButton(QStringLiteral("Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->hide();
    connect(Fermer, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    lay->addWidget(Header);
    lay->addWidget(eLabel);
    lay->addWidget(ProgressBar);
    lay->addWidget(ProgressLabel);
    lay->addWidget(Fermer, 0, Qt::AlignRight);

    Run->Label = eLabel;
    // A negative percent hides the bar but the text is still updated, so a step without a measure
    // shows its text alone.
    Run->OnProgress = [this](int percent, const QString &text) {
        ProgressBar->setVisible(percent >= 0);
        if (percent >= 0)
            ProgressBar->setValue(percent);
        ProgressLabel->setText(text);
    };
    // The delay lets the dialog appear before Execute() takes over the tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, GuardSlot([this] { HeaderClick(); }));
    Timer1->start();
}

void TCorrectFrm::HeaderClick()
{
    // Needed when this is called before the tick: m_running is false again after the run, so a
    // timer left pending would start a second one.
    Timer1->stop();
    if (m_running)
        return;
    // Set before the data sets are closed, so that a nested call returns at once.
    m_running = true;
    if (DM)
        DM->CloseDataSets();
    try {
        Run->Execute();
    } catch (const Exception &e) {
        // Cleared before Fermer is shown: reject() needs both conditions to let Escape through.
        m_running = false;
        ProgressBar->hide();
        ProgressLabel->clear();
        eLabel->setText(e.Message);
        Fermer->show();
        Fermer->setFocus();
        return;
    }
    m_running = false;
    // The run ends with its result said: where the old file went, where the log is.
    QString done = QStringLiteral("Le dossier a été réparé et mis à jour.");
    if (!Run->KeptFile().isEmpty())
        done += QStringLiteral("\rL'ancien fichier du dossier est gardé sous :\r") + Run->KeptFile();
    done += QStringLiteral("\rLe compte rendu de la copie des données est dans :\r") + Run->LogsFolder() +
            QStringLiteral("Transfert.txt");
    MsgDlg(done, mtInformation, mbOK);
    accept();
}

void TCorrectFrm::reject()
{
    // Escape does nothing while the folder is being worked on.
    if (m_running || !Fermer->isVisible())
        return;
    QDialog::reject();
}
