#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class Report;
class TClientDataSet;
class TDataSet;

// The report runner (instance `repForm`, caption "Etats personalisés"), made at start-up
// and kept for the whole run. Every document prints through it: the caller binds its
// header dataset (BindReportDocuments), sets ReportFolder and LoadedDataSet, then either
// prints one template at once (PrintByName) or opens the dialog (ShowModal), in which the
// operator picks a template and a printer, prints, previews, designs templates and
// manages their query files.
//
// A run writes the criteria row (TDM::AppendEvent), runs the report's queries on the
// second connection with their macros replaced, makes the per-run views they name, prints,
// marks the document printed, and then cleans up after itself: queries closed, views
// dropped, the criteria row deleted. The clean-up runs whatever stopped the run.
class TrepForm : public QObject
{
    Q_OBJECT
public:
    explicit TrepForm(QObject *owner = nullptr);
    ~TrepForm() override;

    // ReportFolder with every "\", "/" and ":" turned into "-": the registry key of the
    // folder's printers.
    QString PrinterKey;
    // The document being printed (set by the caller, cleared after): it drives the SQL
    // macros, the optional FILTER field and the PRINTED mark.
    QPointer<TDataSet> LoadedDataSet;
    // True while the program ticks the query list itself.
    bool UpdatingQueries = false;
    // The operator's picks (CODE bank account, Groupe, Prix, MP payment mode).
    TClientDataSet *Comptes = nullptr;

    // The dialog's options, kept per workstation ("SOFTWARE/ZQ/N8/CONFIG/Editer").
    bool ShowPrintDialog = true;  // "Afficher la boîte de dialogue d'impression"
    bool ShowOriginalRef = false; // "Afficher la réf. d'origine au lieu de la référence"
    bool CloseAfterPrint = true;  // "Fermer automatiquement après impression"

    // Creates and opens Comptes the first time (MP defaults to the user's payment mode).
    void PrepareData();
    // Prints report FileName of ReportFolder on PrinterToUse (empty: the printer remembered
    // for the report, else the default one), without any window. A pending edit of
    // LoadedDataSet is posted first, so the document printed is the one on screen.
    // Copies: how many copies the printer makes (each copy is one output of the job's OutputHook).
    void PrintByName(const QString &FileName, const QString &PrinterToUse = QString(), int Copies = 1);
    // As PrintByName on the remembered (or default) printer; with no such printer installed
    // the report opens in the preview instead. True when it was printed.
    bool PrintOrPreview(const QString &FileName);
    // The dialog; returns its result.
    int ShowModal();
    // One run on the template selected in the dialog: 1 prints or previews, 0 designs.
    void PrintReport(int Mode);
    // Makes the per-run view View from ReportFolder/View.View.
    void Event(const QString &View);
    // The runner's macro replacement, in place.
    void ToutFiltrer(QStringList &Source);

    // The printer PrintByName uses for FileName when no printer is given.
    QString RememberedPrinter(const QString &FileName) const;

    // ---- The dialog's handlers ----------------------------------------------------------
    void FormShow();
    void FormClose();
    void FormKeyDown(int Key);
    void SelectFile();
    void QueriesClickCheck();
    void SelectPrinter();
    void ShowHideFile();
    void FichiersChange();
    void PrintMe();
    void PrintList();
    void EditMe();
    void NewMe();

    // The dialog's parts (created on first use).
    QDialog *Dialog();
    QTabWidget *Fichiers = nullptr;
    QListWidget *Etats = nullptr;    // "Liste des états"
    QListWidget *Retires = nullptr;  // "Etats retirés"
    QListWidget *Queries = nullptr;  // "Requêtes"
    QListWidget *Embedded = nullptr; // "Requêtes imbriquées"
    QComboBox *Printers = nullptr;
    QComboBox *Banque = nullptr, *Groupe = nullptr, *ModePaiement = nullptr;
    QWidget *pBanque = nullptr, *pGroupe = nullptr, *pModePaiement = nullptr;
    QCheckBox *cbDialog = nullptr, *cbRefOrigine = nullptr, *cbFermer = nullptr;
    QPushButton *btnPrint = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnHide = nullptr;
    QPushButton *btnMenu = nullptr;
    QAction *actPrintList = nullptr;

    // Opens a query file in the SQL editor; Folders are the view-script folders listed.
    static inline std::function<void(const QString &FileName, const QStringList &Folders)> EditorHook;

private:
    enum class Output { PrintNow, Dialog, Design, Preview };
    void run(const QString &report, Output output, const QString &printer);
    void restoreOptions();
    void storeOptions();
    void fillLists();
    void refreshPickers();
    QString selectedReport() const;
    QListWidget *currentList() const;
    void openEditor(const QString &fileName);

    QPointer<QDialog> m_dialog;
    QString m_selectedReport;
    int m_copies = 1;
};

extern TrepForm *repForm;
// The account picked for the last dialog run (0: none); read by the functions CB and CCP.
extern int ReportBankAccount;
