#pragma once

#include "sales/documents/SalesEditor.h"
#include "sales/orders/BCC_Data.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// "Bon de Commande Client": customer orders listed, entered, printed, duplicated, cancelled
// and resumed, on the shared sales editor core.
class TBCCF : public TSalesEditor
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    explicit TBCCF(QWidget *parent = nullptr);

    TDataBC *Data = nullptr;
    int Origine = 0; // the order being duplicated, 0 none
    QPushButton *Annuler = nullptr;
    QPushButton *Dupliquer = nullptr;
    QPushButton *AnnulerTout = nullptr;
    QComboBox *Modele = nullptr;      // "Afficher"
    QCheckBox *Reservation = nullptr; // "Réservation": goods reserved, not an ordinary order

    void PostBCC() { PostHeader(); }
    void AnnulerClick();
    void DupliquerClick();
    void AnnulerToutClick();
    void PrintDocument() override;
    // "Informations sur le tiers": the customer's information, read only.
    void InformationsTiersClick();
    // "Modifier le lot" of the current line.
    void ModifierLot();

    class TDocumentTerms *Terms = nullptr; // header, footer, terms and the other totals
    class TTariffPage *Prices = nullptr;   // "Liste des prix (F3)"
    class TDefaultTariff *Tarif = nullptr; // "Tarif par défaut :"
    QPushButton *InformationsTiers = nullptr;
    class TDocumentListCriteria *ListCriteria = nullptr; // the customer and the product
    class QAction *ModifierLeLot = nullptr;
    QPushButton *InsererProduit = nullptr;     // "Insérer un produit (F4)"
    QPushButton *InsererCommentaire = nullptr; // "Insérer un commentaire (F5)"

protected:
    bool FormKey(QKeyEvent *Event) override;
    void DocumentShown(bool Ready) override;
    void CustomerBalancesShown() override;
    void CompleteTypedLine(TSalesDocumentData::TTypedLine &Line) override;
    bool OwnNavigatorAction(int Index) override;
    QString ListTemplate() const override;
    void LineEditorsShown(bool NewRow, bool Cleared) override;
    void CustomerChosen(int) override;

private:
    void buildListChoices();
    void buildReservation();
    void buildOrderReferences();
    void buildCustomerTools();
    void buildLotAction();
    void buildInsertButtons();
    void setHeaderValue(const char *Field, const QVariant &Value);
    bool m_showing = false;
    QList<QPair<QLineEdit *, const char *>> m_texts;
    QList<QPair<class QDateEdit *, const char *>> m_dates;
};
