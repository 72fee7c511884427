#pragma once

#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/ShownPrice.h"
#include "purchasing/returns/RF_Data.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TBESource;
class TListCriteria;
class TLineEntry;
class TProGrid;
class TRecherche;
class TqoDataLink;

// Supplier returns and credit notes: the list of the open fiscal year and the document, its lines
// typed by hand or taken from the supplier's receipts and invoices through the picker.
class TThirdPartyPicker;

class TRFF : public TDocumentEditor
{
    Q_OBJECT
public:
    TRFF(const TRFKind &Kind, QWidget *parent = nullptr);
    ~TRFF() override;

    TRFData *Data = nullptr;
    int TheCode = -1; // the header whose lines are loaded

    QTabWidget *Details = nullptr; // lines, source
    TProGrid *GC = nullptr;
    TListCriteria *Criteres = nullptr;
    QLineEdit *eRF = nullptr; // the number edit
    // the supplier by code (eFournisseur) and by name (eDENOMINATION)
    TThirdPartyPicker *Fournisseur = nullptr;
    QLineEdit *eFournisseur = nullptr;
    QLineEdit *eDENOMINATION = nullptr;
    QLabel *SF = nullptr;
    QLineEdit *eFACTURE = nullptr;
    QLabel *lFACTURE = nullptr;
    QCheckBox *xStock = nullptr;
    QLineEdit *eINFOS = nullptr;
    QLabel *lTotaux = nullptr;
    TProGrid *rfGrid = nullptr;
    TRecherche *rxRef = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    TShownPrice Price{};            // the value behind the price PUEdit shows
    TProGrid *VueProduit = nullptr; // the product list floating under the entry row
    QToolButton *Valider = nullptr;
    QWidget *SourcePage = nullptr;
    QPointer<TBESource> Source;

    // IBusinessForm
    void PrepareData() override;
    // IDocumentForm
    void PostHeader() override;

    void ScrollRF();
    bool ConfirmRF(int Step);
    void ClearEntry();
    // "Valider la sélection": the picker's lines with a quantity become lines of the document.
    void ValiderSelection();
    void ShowSource();

protected:
    TRFF(TRFData *Frame, QWidget *parent);
    bool eventFilter(QObject *o, QEvent *e) override;
    void NewDocument() override;
    int NextDocumentNumber() override;
    void ShowHeader() override { ScrollRF(); }
    // the returns have no key for a new line
    void NewLineKey() override {}
    bool ConfirmLine(bool Forward) override { return ConfirmRF(Forward ? 1 : -1); }
    void ClearLine(QWidget *) override { ClearEntry(); }
    bool SearchEntered(QWidget *Search) override;
    bool IsNewLineRow() const override { return Data->IsPlaceholderLine(); }

private:
    QWidget *buildList();
    QWidget *buildDocument();
    void buildHeader(QWidget *Doc, QBoxLayout *Page);
    QWidget *buildLines();
    QWidget *buildSource();
    void wireActions();
    void DetailsScroll();
    void headerEdited();
    bool m_following = false;
};

class TretoursF : public TRFF
{
    Q_OBJECT
public:
    explicit TretoursF(QWidget *parent = nullptr);
};

class TAvoirsFF : public TRFF
{
    Q_OBJECT
public:
    explicit TAvoirsFF(QWidget *parent = nullptr);
};
