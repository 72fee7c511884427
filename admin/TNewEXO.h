#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class TClientDataSet;
class TDirectoryTree;
class TqoButton;
class TqoHeader;

// "Création d'un dossier entreprise": a seven-page wizard that creates a company folder
// from the template archive beside the program, writes the company row, runs
// "Procédures.fr", signs the creator in as the administrator and opens the company form.
//
// The previous folder is closed only once the new folder's name is known to be free and
// the template is at hand. When the creation fails after that, the globals and the
// registry go back to the previous folder and the message says that it was closed.
class TNewEXO : public QDialog
{
    Q_OBJECT
public:
    explicit TNewEXO(QWidget *parent = nullptr);
    ~TNewEXO() override;

    TqoHeader *Header = nullptr;
    QStackedWidget *MainPanel = nullptr;
    QList<QLabel *> SideLabels; // Tag = page index
    QList<QLabel *> Markers;    // NextSymbol, one per side label
    TqoButton *Suivant = nullptr;
    TqoButton *qoPrior = nullptr;
    TqoButton *Annuler = nullptr;
    // Page 0
    TDirectoryTree *eDirectory = nullptr;
    TqoButton *NewPath = nullptr;
    QLineEdit *eDossier = nullptr;
    QLineEdit *Debut = nullptr; // dd/MM/yyyy; empty until typed
    // Pages 1 to 5: the company's particulars, by field name.
    QList<QPair<QString, QWidget *>> FieldEdits;
    QLabel *LogoView = nullptr;
    QList<QCheckBox *> ModuleBoxes; // Tag 300 + flag + 1
    QComboBox *eCurrency = nullptr;

    // The company's particulars (one row, defaults in place).
    TClientDataSet *Entreprise = nullptr;
    QString WorkPath;
    int Nature = 0;

    int PageIndex() const;
    int PageCount() const;
    // The start date typed (invalid when none).
    QDate StartDate() const;
    QLineEdit *FieldEdit(const QString &Field) const;

    void DrawNotes();
    void Label2Click(int Tag);
    void NextScreen();
    void PriorScreen();
    void eDirectoryChange();
    void eDossierChange();
    void NewPathClick();
    void LogoClick();
    void LogoDelClick();
    // The creation (last page's "Terminer").
    void CreateCompany();
    // Copies the pages' inputs into Entreprise.
    void StoreInputs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createParticulars();
    void fillParticularDefaults();
    QWidget *buildSidePanel();
    void buildPages();
    QHBoxLayout *buildButtons();
    void setPage(int index);
};

// The template archive ExeFolder + "QVK.IP", made from the template "QVK.QVB" when it is
// missing. Raises in French when neither can be had.
QString TemplateArchive();

void OpenNewCompanyWizard();
