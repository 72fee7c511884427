#pragma once

#include "core/services/PaymentDocument.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/ShownPrice.h"
#include "purchasing/documents/BCF_Data.h"
#include "purchasing/imports/ThirdPartyPicker.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QCheckBox;
class TLineEntryRow;
class TListCriteria;
class TLineEntry;
class TRGFDOCUMENT;
class TProGrid;
class TRecherche;
class TqoDataLink;
class TqoRich;

// "Bon de Commande fournisseur": the supplier orders of the open fiscal year and the order
// being entered, its lines typed over the grid's current row.
class TBCFF : public TDocumentEditor, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm IPaymentDocument)
public:
    explicit TBCFF(QWidget *parent = nullptr);
    ~TBCFF() override;

    TDM_BCF *Data = nullptr;

    QTabWidget *Details = nullptr; // lines, automatic creation
    TProGrid *GC = nullptr;
    TListCriteria *Criteres = nullptr; // the list's search: number, supplier, product, dates
    QPushButton *bAnnuler = nullptr;
    QLineEdit *FP = nullptr; // the number edit
    QDateEdit *eLivraison = nullptr;
    TPartyCombo *Fournisseur = nullptr; // by his code or his name
    QToolButton *InfosTiers = nullptr;  // "Informations sur le tiers"
    QCheckBox *noTVA = nullptr;         // "Exon. TVA" (EXONERATION)
    QLabel *lTotaux = nullptr;
    TProGrid *dProfGrid = nullptr;
    TRecherche *rxRef = nullptr;
    TRecherche *eD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    TShownPrice Price{}; // the value behind the price PUEdit shows
    QLineEdit *eRemise = nullptr;
    QCheckBox *TTCHT = nullptr;
    TProGrid *dbProd = nullptr;
    QComboBox *cbFamille = nullptr;
    QComboBox *cbFournisseurAuto = nullptr;
    TRGFDOCUMENT *Mvt = nullptr;      // the order's advance payments
    TqoRich *Entete = nullptr;        // the printed order's page header
    TqoRich *BasDePage = nullptr;     // and its footer
    QToolButton *InfosLine = nullptr; // the line's notes and colour, on the comment page

    // IBusinessForm
    void PrepareData() override;
    // IDocumentForm
    void PostHeader() override;
    // IPaymentDocument: an advance on the order (kind 1)
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override { return 1; }
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;

    void FindCriteria();
    void ScrollBC();
    bool ConfirmBC(bool Forward);
    void FocusNewLine();

protected:
    TBCFF(TDM_BCF *Frame, QWidget *parent);
    void NewDocument() override;
    int NextDocumentNumber() override;
    void ShowHeader() override { ScrollBC(); }
    void GoToNewLine() override { FocusNewLine(); }
    void NewLineKey() override { FocusNewLine(); }
    bool ConfirmLine(bool Forward) override { return ConfirmBC(Forward); }
    QWidget *LineFieldEdit(TLineField Field) const override;
    void ClearLine(QWidget *) override { ClearEntry(); }
    bool SearchEntered(QWidget *Search) override;
    bool IsNewLineRow() const override { return Data->IsPlaceholderLine(); }
    bool ShowPayments() override;

private:
    QWidget *buildList();
    QWidget *buildDocument();
    QWidget *buildLines(QWidget *Doc);
    QWidget *buildAutomatic(QWidget *Doc);
    void buildHeaderPages();
    void wireHeader();
    void ScrollDetails();
    void ScrollProduits();
    void ClearEntry();
    void CreateNow();
    // The document page's own choice lists (suppliers, families) and products.
    void FillDocumentLists();
    void DocumentPageShown() override;
    bool m_documentListsRead = false;
    QVariant m_open;
    bool m_following = false;
};
