#pragma once

#include <QDate>
#include <QHash>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QRadioButton;
class TClientDataSet;
class TDataSource;
class TGridRowEditor;
class TProGrid;
class TRecherche;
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
    QLineEdit *eNUMERO = nullptr;
    // The customer by code and by name, the product by reference and by designation: each
    // pair names one choice, found from either edit.
    QLineEdit *ePrincipal = nullptr, *eDenomination = nullptr;
    QLineEdit *eProduit = nullptr, *eDesignation = nullptr;
    QDateEdit *eDebut = nullptr, *eFin = nullptr;
    QRadioButton *rbNumero = nullptr, *rbDate = nullptr;
    QCheckBox *UseMult = nullptr;
    // The searches laid over the focused reference or designation of the lines.
    TRecherche *rxREF = nullptr, *rxD = nullptr;
    // "Sélectionner ce BL" and a double click in either grid.
    std::function<void()> OnSelect;

    void ShowMe(int Client, const QDate &Fin, const QDate &Debut);
    void Rechercher();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void createNoteList();
    void createLineList();
    QFormLayout *buildCriteria();
    void buildGrids();
    void buildLineSearches();
    void wireCriteria();
    void criteriaChanged();
    // The customer or product typed in Edit becomes the criterion; a text naming none is
    // refused in French and the edits show the criterion kept.
    void customerTyped(QLineEdit *Edit);
    void productTyped(QLineEdit *Edit);
    void showCriteria();
    void showLines();
    void showQuantities();
    // The lines grid's column Column selected, its search (if any) laid over it and focused.
    void selectLineColumn(int Column);
    bool m_beginning = false;
    TGridRowEditor *m_lineSearch = nullptr;
    QHash<int, QString> m_names;
};
