#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class TClientDataSet;
class TDataSet;
class TqoButton;
class TqoDataSet;
class TqoHeader;
class TRxCalcEdit;
class TSQLQuery;

// "Nouveau produit": a product made in one step from a reference, a designation, a family,
// a brand, a VAT rate, a sale price and a barcode, typically when a barcode typed in a
// document belongs to no product. It works through a hidden product record (the frame
// registered as "TDataProduitsF"), so the product is validated and coded as on the card.
class TQProductsF : public QDialog
{
    Q_OBJECT
public:
    explicit TQProductsF(QWidget *parent = nullptr);
    ~TQProductsF() override;

    // Refuses (Exception) a user who may not create products (the "Produits" right, 309),
    // and a build without the product record.
    static void CheckAllowed();
    // The barcode that was not found, trimmed, before the dialog is shown.
    void SetBarcode(const QString &PXCB);
    // "&Valider".
    void qoSaveClick();
    // The product made, 0 while none.
    int CreatedProduct() const { return m_created; }
    // What could not be written with the product (its price, its barcode), in French;
    // shown to the operator, kept for the caller.
    QStringList Failures() const { return m_failures; }

    QObject *Data = nullptr;      // the hidden product record
    TClientDataSet *PX = nullptr; // the record behind the edits
    TqoHeader *Header = nullptr;
    QLineEdit *eREF = nullptr, *eD = nullptr, *eCB = nullptr;
    QComboBox *eFAMILLE = nullptr, *eMARQUE = nullptr;
    TRxCalcEdit *eTVA = nullptr, *ePRIX_VENTE = nullptr;
    TqoButton *qoSave = nullptr, *qoCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    template <class T> T *part(const char *Name) const;
    void FormCreate();
    void readEdits();
    void fillLists();
    void writePrice(int Product, double Price);
    void writeBarcode(int Product, const QString &Barcode);
    void ModifPMP();

    int m_created = 0;
    QStringList m_failures;
};
