#pragma once

#include <QDate>
#include <QHash>
#include <QWidget>

#include <functional>

class QDateEdit;
class QFormLayout;
class QLineEdit;
class QRadioButton;
class TClientDataSet;
class TDataSource;
class TProGrid;
class TSimpleDataSet;

// The ticket search of the till: tickets by date, customer, product and number, with each
// ticket's lines; the one chosen is reopened by the till.
class TFindVAC : public QWidget
{
    Q_OBJECT
public:
    explicit TFindVAC(QWidget *parent = nullptr);
    ~TFindVAC() override;

    TClientDataSet *Codes = nullptr; // CLIENT, Produit, DEBUT, FIN
    TSimpleDataSet *VAC = nullptr;
    TDataSource *dsVAC = nullptr;
    TSimpleDataSet *BL = nullptr; // the current ticket's lines
    TDataSource *dsBL = nullptr;
    TProGrid *UDetails = nullptr, *GDetails = nullptr;
    QLineEdit *eNUMERO = nullptr, *eClient = nullptr, *eProduit = nullptr;
    QDateEdit *eDebut = nullptr, *eFin = nullptr;
    QRadioButton *rbNumero = nullptr, *rbDate = nullptr;
    // "Sélectionner ce BL" and a double click in either grid.
    std::function<void()> OnSelect;

    void ShowMe(int Client, const QDate &Fin, const QDate &Debut);
    void Rechercher();

private:
    void createNoteList();
    void createLineList();
    QFormLayout *buildCriteria();
    void buildGrids();
    void wireCriteria();
    void criteriaChanged();
    void showLines();
    bool m_beginning = false;
    QHash<int, QString> m_names;
};
