#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QSplitter;
class TDataSet;
class TLineEntryOverlay;
class TProGrid;
class TSimpleDataSet;
class TqoDataSet;

// One pending order line as a delivery note or an invoice takes it over.
struct TPendingLine {
    int Order = 0; // the order's CODE
    int Line = 0;  // the order line's LINE
    int Product = 0;
    double Quantity = 0;
    double Price = 0; // PUHT of the order line
    double Discount = 0;
    double Vat = 0;
    int Lot = 0;
    int Depot = 0;
};

// What customers ordered and have not yet received: the customer's open orders with pending
// lines, and the pending lines of the selected one, in which the operator types the quantity
// to take over now, the depot and the lot. Nothing is written here: the hosting document
// makes its lines from what is taken, and the database counts the delivered quantities.
class TReliquatsBCC : public QWidget
{
    Q_OBJECT
public:
    explicit TReliquatsBCC(QWidget *parent = nullptr);

    int Code = -1; // the order whose pending lines are shown
    TqoDataSet *Codes = nullptr;
    TSimpleDataSet *BCC = nullptr;
    TSimpleDataSet *DBCC = nullptr;
    TSimpleDataSet *QLieux = nullptr;
    TSimpleDataSet *Lots = nullptr;
    TProGrid *G_BCC = nullptr;
    TProGrid *G_Details = nullptr;
    TProGrid *G_Lieux = nullptr;
    QLineEdit *eNUMERO = nullptr;
    QDateEdit *DEBUT = nullptr;
    QDateEdit *FIN = nullptr;
    // "Produit" by reference and by designation: the orders having it ("Tous les produits").
    QLineEdit *eProduit = nullptr;
    QLineEdit *eProduitD = nullptr;
    QLineEdit *eLIV = nullptr;    // "Quantité" of the current line
    QLineEdit *eREMISE = nullptr; // "Remise" of the current line
    QComboBox *eLOT = nullptr;    // "N° du lot" of a line managed by lot
    QComboBox *eDepot = nullptr;  // "Lieu de déstockage"
    QCheckBox *qoAvailableLots = nullptr;
    QCheckBox *UseMult = nullptr;

    void ShowMe(int Client);
    void Rechercher();
    void OpenLots(bool Disponible, int Produit, int Depot);
    // Ctrl + "/": the current line doubled with no lot, to serve it from several lots.
    void SplitLine();

    enum TTake { WholeOrder, Selection, CurrentLine };
    // The lines to take over: every pending quantity, the typed quantities (not above what is
    // pending), or the current line's whole pending quantity.
    QList<TPendingLine> Take(TTake What);
    // After the lines were taken: the list forgets what was served.
    void Served(TTake What);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void createDataSets();
    QHBoxLayout *buildCriteria();
    QSplitter *buildLists();
    void buildLineEditors();
    void wireLists();
    void orderScrolled();
    void lineScrolled();
    void storeEditors();
    double typed(const QLineEdit *Edit) const;
    double typedDiscount() const;
    // The company takes the orders' prices and discounts to the documents unchanged.
    bool pricesKept() const;

    TLineEntryOverlay *m_overlay = nullptr;
    bool m_loading = false;
    bool m_prepared = false;
    bool m_keyStoring = false; // Enter, Up or Down is storing the typed values
};
