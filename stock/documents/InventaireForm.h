#pragma once

#include "core/contracts/BusinessForm.h"

#include <QWidget>

#include <QList>

#include <functional>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TInventaireData;
class TExDBEdit;
class TGridRowEditor;
class TProGrid;
class TRecherche;
class TqoDataLink;

// The inventory counts ("Saisie des inventaires"): the count date and team, the count list
// typed row by row, the count files, the dates counted in the fiscal year, and the
// validation of a date.
class TEcartsStocks : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TEcartsStocks(QWidget *parent = nullptr);
    ~TEcartsStocks() override;

    TInventaireData *Data = nullptr;
    QTabWidget *Pages = nullptr;
    TProGrid *GProduits = nullptr;
    QDateEdit *eDate = nullptr;
    QComboBox *eEquipe = nullptr;
    QComboBox *eFamille = nullptr;
    QComboBox *eDepot = nullptr;
    TGridRowEditor *Lines = nullptr; // the editors over the current row
    TRecherche *rxRef = nullptr;
    TRecherche *eREF_O = nullptr;
    QLineEdit *eCB = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr; // the counting team's count and text
    QLineEdit *eInfos = nullptr;
    QRadioButton *Global = nullptr;
    QTableWidget *IOFile = nullptr;
    QListWidget *Inventaires = nullptr;
    QProgressBar *Progress = nullptr; // a count file's or a validation's progress
    TqoDataLink *Navigator = nullptr;

    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    // "Récupérer": the chosen count file counted into the list.
    void RecupererInventaire();
    void Valider();
    void Devalider();

private:
    QHBoxLayout *buildHead();
    QWidget *buildManualPage();
    QWidget *buildAutomaticPage();
    void buildNavigator();
    void wireCriteria();
    // The count list's columns the window addresses.
    enum { NumeroColumn = 4, TextColumn = 7, FirstCountColumn = 8, StockColumn = 11 };
    void buildRowEditors();
    void teamEditors();
    void listChanged();
    void fillDates();
    // How far a long count file or validation is; what the operator types or clicks meanwhile
    // waits for its end.
    void showProgress(int Done, int Total);
    static QListWidgetItem *dateItem(const QDate &Day);
    QList<TExDBEdit *> m_counts{nullptr, nullptr, nullptr}, m_texts{nullptr, nullptr, nullptr};
};
