#pragma once

#include <QObject>

#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TSalesEditor;
class TDataSet;
struct TSalesEditorRows;

// The header fields the delivery-note and invoice editors share beyond the number, date and
// customer: the tariff, the delegate or origin, the order reference, the note, the VAT
// exemption, the discount kind, the removal ("Enlèvement": payment method, driver, plate,
// voucher) and the button showing what is known of the customer. Each widget writes its
// header field as the operator changes it; Show() reads them back for the current document.
class TDocumentHeaderWidgets : public QObject
{
    Q_OBJECT
public:
    // OriginStored: the delegate is the header's ORIGINE ("Délégué :", "(Aucun)"); otherwise
    // "Origine" is the depot serving the lines typed next ("Stock" when empty), not stored.
    TDocumentHeaderWidgets(TSalesEditor *Editor, const TSalesEditorRows &Rows, bool OriginStored);

    QComboBox *eTarif = nullptr;
    QComboBox *Bdot = nullptr;
    // The header's second row, under the number and the customer.
    QWidget *SecondRow = nullptr;
    QLineEdit *BCN = nullptr;
    QLineEdit *eInfos = nullptr;
    QCheckBox *NoTVA = nullptr;
    QCheckBox *TREMISE = nullptr;
    QPushButton *InformationsTiers = nullptr;
    QTabWidget *eBas = nullptr; // "Enlèvement"
    QComboBox *ModePaiement = nullptr;
    QLineEdit *Chauffeur = nullptr, *Matricule = nullptr, *BonEnlevement = nullptr;
    // "Subventions et prises en charge": the structure paying part of the document (a
    // customer, "(Aucune)" = 0), the share it takes and the subsidy the database derives.
    QComboBox *Structure = nullptr;
    QLineEdit *TauxSubvention = nullptr;
    QLabel *Subvention = nullptr;

    // The widgets for the current document (Ready: there is one); TariffShown: the tariff
    // applies to this document. Shown with the document page.
    void Show(bool Ready, bool TariffShown);
    // The note goes with the delegate who follows customer Client (none when he has none).
    void TakeDelegateOf(int Client);
    // The depot serving the lines typed next (0: the main stock).
    int Origin() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TDataSet *header() const;
    void write(const char *Field, const QVariant &Value);
    void fillChoices();
    void fillStructures();
    void showStructure(int Code);
    void storeSubsidyRate();
    // Saves the header and shows the totals the database derived from it.
    void saveAndReread();

    TSalesEditor *m_editor;
    QLabel *m_tariffLabel = nullptr;
    bool m_originStored;
    bool m_showing = false;
    bool m_structuresFilled = false;
    std::optional<std::pair<bool, bool>> m_pending; // Show's arguments until the page shows
};
