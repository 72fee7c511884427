#pragma once

#include "sales/documents/SalesEditor.h"
#include "sales/orders/TDM_DEVIS.h"

class QPushButton;

// "Devis / Factures proforma": quotes and pro-forma invoices listed, entered, duplicated,
// moved to the open year and printed, on the shared sales editor core. A line may be free
// text ("Saisie libre") and its VAT rate typed when the company allows it.
class TFDevis : public TSalesEditor
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    // Tag: the kind of quotes handled, 0 quotes and pro-forma invoices, 1 transport quotes.
    explicit TFDevis(QWidget *parent = nullptr, int Tag = 0);

    TDM_DEVIS *Data = nullptr;
    QCheckBox *cbSaisieLibre = nullptr;
    QLineEdit *eLIBRE = nullptr;
    QLineEdit *eTVA = nullptr;
    QPushButton *DupliquerDevis = nullptr;  // on the list
    QPushButton *DupliquerLignes = nullptr; // the same, on the lines page
    QPushButton *Deplacer = nullptr;

    void PostDevis() { PostHeader(); }
    bool IsConverted() override;
    bool IsTPM() const { return Data->IsTPM(); }
    void DupliquerClick();
    void DeplacerClick();
    void PrepareData() override;
    void PrintDocument() override;

    class TDocumentTerms *Terms = nullptr; // header, footer, terms and the other totals
    class TTariffPage *Prices = nullptr;   // "Liste des prix (F3)"
    class TDefaultTariff *Tarif = nullptr; // "Tarif par défaut"
    // The customer or prospect and the product the listed quotes hold.
    class TDocumentListCriteria *ListCriteria = nullptr;

protected:
    bool FormKey(QKeyEvent *Event) override;
    void DocumentShown(bool Ready) override;
    void CustomerBalancesShown() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void CompleteTypedLine(TSalesDocumentData::TTypedLine &Line) override;
    void LineEditorsShown(bool NewRow, bool Cleared) override;
    QList<QCheckBox *> RememberedBoxes() const override;

private:
    bool freeEntryRow() const;
    double companyVat() const;
};
