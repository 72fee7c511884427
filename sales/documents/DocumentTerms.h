#pragma once

#include <QList>
#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TSalesEditor;
class TqoRich;
struct TSalesEditorRows;

// What the printed quote and customer order say beside their lines: the page header and
// footer ("Entête de page", "Bas de page"), the note (INFOSCOMP), the terms ("Mode de
// paiement", "Délai de livraison" and, on quotes, "Validité" and "Garantie", each a number
// and its unit), the exemptions ("Exon. TIC/Timbre", "Exon. TVA") and the totals the header
// carries beyond HT, TVA and TTC ("Remise", "TIC", "Timbre"). Each widget writes its header
// field as the operator changes it; Show() reads them back for the current document.
class TDocumentTerms : public QObject
{
    Q_OBJECT
public:
    struct TOptions {
        bool ValidityAndGuarantee = false; // quotes: "Validité :", "Garantie :"
        bool Balances = false;             // orders: "Ancien solde :", "Solde prévisionnel :"
        int NoteLength = 0;                // INFOSCOMP's length; 0: no limit (a text column)
    };
    TDocumentTerms(TSalesEditor *Editor, const TSalesEditorRows &Rows, TOptions Options);

    TqoRich *Entete = nullptr;    // "Entête de page"
    TqoRich *BasDePage = nullptr; // "Bas de page"
    QLineEdit *InfosComp = nullptr;
    QComboBox *ModePaiement = nullptr;
    QLineEdit *Delai = nullptr, *Validite = nullptr, *Garantie = nullptr;
    QComboBox *TDelai = nullptr, *TValidite = nullptr, *TGarantie = nullptr;
    QCheckBox *NoTIC = nullptr, *NoTVA = nullptr;
    QLabel *EtabliPar = nullptr;
    QLabel *AncienSolde = nullptr, *SoldePrevisionnel = nullptr;

    // The widgets for the current document (Ready: there is one).
    void Show(bool Ready);
    // "Ancien solde :" and "Solde prévisionnel :" of the document's customer.
    void ShowBalances(bool Ready);

private:
    // A number and its unit (days, months, years) of the header's Field and UnitField.
    void addTerm(class QBoxLayout *Row, const char *Caption, const char *Field, const char *UnitField,
                 QLineEdit *&Value, QComboBox *&Unit);
    // Changing what the database derives the totals from shows them again.
    void saveAndReread();

    TSalesEditor *m_editor;
    TOptions m_options;
    // The widgets showing a header field, for Show().
    QList<QPair<QLineEdit *, const char *>> m_texts;
    QList<QPair<QComboBox *, const char *>> m_choices;
    QList<QPair<QCheckBox *, const char *>> m_boxes;
};
