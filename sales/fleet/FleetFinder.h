#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TProGrid;
class TSQLQuery;
class TqoDBLookupEdit;

// One column of a fleet grid: field, title (UTF-8) and width.
struct TFleetColumn {
    const char *Field;
    const char *Title;
    int Width;
};
// Adds the columns to a grid of the fleet windows.
void AddFleetColumns(TProGrid *Grid, std::initializer_list<TFleetColumn> Columns);
// A picker of a code over a shared list, shown by its label, with its title when it has one.
TqoDBLookupEdit *FleetPicker(QWidget *Parent, TDataSource *Source, const QString &Field,
                             const QString &Caption, TDataSet *List, const QString &Display, int TitleWidth);
// The picker's list (the shared customers or suppliers) is ordered by the column the picker
// shows whenever the picker gets the focus: typing then runs down that column.
void OrderListOnFocus(TqoDBLookupEdit *Picker);
// The columns of a grid of missions (the invoice's, the customer's still to invoice).
void AddMissionColumns(TProGrid *Grid, const char *PriceTitle);
// The labels the mission grids show beside the codes of a mission row: "Itinéraire",
// "Marchandise", "TypeChargement", "NomChauffeur", "Immatriculation" (calculated fields).
void AddMissionLabels(TDataSet *Missions);
void MissionLabels(TDataSet *Missions);

// What differs between the two finders of the fleet windows.
struct TFleetFinderElements {
    const char *ObjectName; // "FindMission"
    const char *Template;   // "QF/Missions.sql", beside the program
    const char *ListName;   // "Missions", "Facture"
    const char *GoodsField; // the criterion of the kind of goods: "PT", "PRODUIT"
    bool MissionCriteria;   // the route, goods, driver, vehicle and loading-type pickers
};

// The finder of a fleet window, laid on its list page: criteria over the open fiscal year
// filled into a template beside the program, the rows found ordered by date or number, and
// the choice of one of them (double-click or "Sélectionner").
class TFleetFinder : public QWidget
{
    Q_OBJECT
public:
    ~TFleetFinder() override;

    // Criteria for the open fiscal year, search, then the row numbered Numero current.
    void ShowMe(int Numero);
    void FindWithCriteria();
    // Goes to the row with the typed number (staying put when there is none).
    void eNUMEROChange();
    // "Date" (0) orders by OPDATE then NUMERO, "Numéro" (1) by NUMERO then OPDATE.
    void Trier(int By);

    QStringList SQL; // the template
    TClientDataSet *Criteria = nullptr;
    TDataSource *dsCriteria = nullptr;
    TSQLQuery *List = nullptr;
    TDataSource *dsList = nullptr;
    TProGrid *Grid = nullptr;
    QLineEdit *eNUMERO = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QLineEdit *eCodeClient = nullptr;
    TqoDBLookupEdit *eClient = nullptr;
    QComboBox *TrierPar = nullptr;
    QPushButton *Selectionner = nullptr;
    // The window's choice of the current row.
    std::function<void()> OnSelect;

protected:
    TFleetFinder(const TFleetFinderElements &Elements, QWidget *parent);
    // The labels a row shows beside its codes.
    virtual void ListCalcFields(TDataSet *D) { Q_UNUSED(D); }
    TqoDBLookupEdit *addPicker(const QString &Field, const QString &Caption, TDataSet *List,
                               const QString &Display);

private:
    void createCriteria();
    void createList();
    void buildCriteriaEdits();
    QHBoxLayout *buildFirstRow();
    void addCriteriaPickers(QHBoxLayout *client);
    void wireCriteria();
    void criterionChanged();
    void select();

    const TFleetFinderElements E;
    class QGridLayout *m_criteria = nullptr;
    int m_pickers = 0;
    bool m_filling = false;
    bool m_pending = false; // a criterion that reruns the search changed
    int m_sort = 0;
};

// The mission window's finder.
class TFindMission : public TFleetFinder
{
    Q_OBJECT
public:
    explicit TFindMission(QWidget *parent = nullptr);

protected:
    void ListCalcFields(TDataSet *D) override;
};

// The mission invoice window's finder.
class TFindFactures : public TFleetFinder
{
    Q_OBJECT
public:
    explicit TFindFactures(QWidget *parent = nullptr);
};
