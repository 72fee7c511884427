#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TImportRun;

// "Importation des données": the data of another company folder (".QVB", or a compressed
// copy ".QVK") imported into the open folder. Administrator only; one form runs one import.
class TiForm : public QDialog
{
    Q_OBJECT
public:
    explicit TiForm(QWidget *parent = nullptr);
    ~TiForm() override;

    TImportRun *Run = nullptr;
    QStackedWidget *Pages = nullptr;
    QLineEdit *eFN = nullptr;
    QDateEdit *eDebut = nullptr, *eFin = nullptr;
    QCheckBox *cbProduits = nullptr, *cbPrix = nullptr, *cbPMP = nullptr, *cbDesignation = nullptr,
              *cbOldPrices = nullptr, *cbFormules = nullptr, *cbCODEBARRE = nullptr, *cbClients = nullptr,
              *cbFournisseurs = nullptr, *cbLiv = nullptr, *cBE = nullptr, *cBEI = nullptr,
              *cbFactures = nullptr, *cbRGClient = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *_Progress = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *ImportBtn = nullptr, *Annuler = nullptr;

    void cbProduitsClick();
    void ImportBtnClick();
    // Where the log was saved when the form closed.
    QString LogFile;

protected:
    void done(int r) override;

private:
    QWidget *buildChoicePage();
    QHBoxLayout *buildSourceRow(QWidget *page0);
    QGroupBox *buildPeriodBox(QWidget *page0);
    QGridLayout *buildEntityBoxes(QWidget *page0);
    QWidget *buildProgressPage();
    QHBoxLayout *buildButtons();
    void limitPeriod();
};
