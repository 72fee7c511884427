#pragma once

#include "sales/documents/SalesDocumentData.h"
#include "sales/documents/PickerTools.h"
#include "sales/documents/SalesLists.h"

#include <QDate>
#include <QWidget>

// A customer's earlier documents with lines still open, and per line the quantity to take
// now (MVT). Nothing is written here: the hosting editor copies the lines it reads. The
// kinds differ only by what they offer: invoices to deliver, deliveries to take back,
// invoices to credit.
class TFTrouveBL : public QWidget
{
    Q_OBJECT
public:
    TSimpleDataSet *QBL = nullptr;   // the documents
    TSimpleDataSet *Lines = nullptr; // the selected document's open lines
    TProGrid *UDetails = nullptr;
    TProGrid *GDetails = nullptr;
    QLineEdit *rechBL = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QLineEdit *eMvt = nullptr;
    QCheckBox *UseMult = nullptr;
    class TRecherche *rxREF = nullptr, *rxD = nullptr;
    QLineEdit *eLotFacture = nullptr; // the lot of the line (lines split over lots)
    // The lots of the current line's product that the line may be served from (NUMERO, STOCK).
    TSimpleDataSet *Lot = nullptr;
    const bool UseDivider; // lines may be split to serve them from several lots

    void ShowMe(int Depot, int Customer, bool Disponible);
    void Rechercher();
    // The lots of Product held at Depot (0: the main stock) that a sale may take, only those with
    // stock left there when Available.
    void OpenLots(bool Available, int Product, int Depot);
    // Ctrl + "/": the current line once more with no lot.
    void SplitLine();

    int Document() const; // the selected document's CODE; 0 none
    enum TTake { Selection, CurrentLine, Every };
    // The lines to take: the quantities typed, or all that is open on the current line or on
    // every line (in packs with the multipliers, else in base units).
    QList<TSalesDocumentData::TTakenLine> Take(TTake What);
    // After the lines were taken: typed quantities dropped, documents and lines read again.
    void Taken();

protected:
    TFTrouveBL(const char *SqlParent, const char *SqlDetails, bool Divider, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void documentScrolled();
    void followLots();

    const QString m_sqlParent;
    SalesLists::TTypedQuantity *m_quantity = nullptr;
    SalesLists::TLotEditor *m_lot = nullptr;
    int m_depot = 0;
    bool m_disponible = false;
    int m_customer = 0;
    QDate m_debut, m_fin;
    int m_cBL = -1;
    bool m_loading = false;
};

// Invoices issued before delivery, their lines not yet delivered (delivery notes' "Factures").
class TFacture_To_BL : public TFTrouveBL
{
    Q_OBJECT
public:
    explicit TFacture_To_BL(QWidget *parent = nullptr);
};

// Delivered lines the customer may return.
class TBL_To_RL : public TFTrouveBL
{
    Q_OBJECT
public:
    explicit TBL_To_RL(QWidget *parent = nullptr);
};

// Invoice lines that may be credited.
class TFacture_To_Avoir : public TFTrouveBL
{
    Q_OBJECT
public:
    explicit TFacture_To_Avoir(QWidget *parent = nullptr);
};
