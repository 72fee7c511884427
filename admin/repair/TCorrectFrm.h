#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TRepairRun;

// "Mise à jour du dossier en cours": starts the repair of the signed-out folder about one
// second after it opens and closes with OK when it succeeded. A failure is told in French
// and the operator closes the form; the folder is then as it was.
class TCorrectFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TCorrectFrm(QWidget *parent = nullptr);

    QLabel *Header = nullptr;
    QLabel *eLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *ProgressLabel = nullptr;
    QPushButton *Fermer = nullptr;
    QTimer *Timer1 = nullptr;
    TRepairRun *Run = nullptr;

    // The whole sequence (from the timer).
    void HeaderClick();

protected:
    void reject() override;

private:
    bool m_running = false;
};
