#pragma once

#include "core/BusinessForm.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TInventaireData;
class TProGrid;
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
    QLineEdit *eCB = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *eInfos = nullptr;
    QRadioButton *Global = nullptr;
    QTableWidget *IOFile = nullptr;
    QListWidget *Inventaires = nullptr;
    TqoDataLink *Navigator = nullptr;

    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    // "Récupérer": the chosen count file counted into the list.
    void RecupererInventaire();
    void Valider();
    void Devalider();
    // Answers the open dialog instead of showing it (tests).
    static inline std::function<QString()> CountFileHook;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void listChanged();
    void placeEditors();
    void confirmCount(int Move);
    void fillDates();
};
