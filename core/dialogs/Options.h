#pragma once

#include "core/datamodule/Routines.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLineEdit;
class QTabWidget;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TGMCheckBox;
class TIntEditor;
class TProGrid;
class TqoButton;
class TqoDataLink;
class TqoDBLookupEdit;
class TqoPanel;

// "Options générales ...": the company's options. Each option check box carries in its
// property "Tag" section × 100 + bit + 1 (sections: 0 TYPEGEST, 1 FIELDS, 2 PARAMS.LOT,
// 3 MODULES, 4 DEFAULTVALUES); boxes without a Tag follow a column of the company row.
// Confirming rewrites the option words, code formats, decimals and barcode prefix of the
// company row and the lot options of PARAMS. Opened on page StartPage (0 to 11).
class TOptionsF : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsF(QWidget *parent = nullptr);
    ~TOptionsF() override;

    // The page shown first (the item of the options menu that opened the window).
    int StartPage = 0;

    TqoPanel *frh = nullptr;
    QTabWidget *OptionsPage = nullptr;
    QWidget *PageCommissions = nullptr;
    QWidget *PageValues = nullptr;
    TqoButton *BtnOK = nullptr;
    TqoButton *GMButton2 = nullptr;

    TDataSource *dsEntreprise = nullptr, *dsParams = nullptr, *dsAlertes = nullptr, *dsPaliers = nullptr,
                *dsCCE = nullptr, *dsCB = nullptr, *dsDepots = nullptr, *dsTPrix = nullptr,
                *dsTMarge = nullptr, *dsDBTime = nullptr;
    // The barcode kinds: 0 "EAN 8", 1 "EAN 13".
    TClientDataSet *CB = nullptr;

    TIntEditor *DecQTE = nullptr, *DecPRIX = nullptr, *DecMONTANT = nullptr;
    TIntEditor *PLetter = nullptr, *PInt = nullptr, *TLetter = nullptr, *TInt = nullptr, *CLetter = nullptr,
               *CInt = nullptr;
    QLineEdit *CdeBarres = nullptr;
    TqoDBLookupEdit *eCB = nullptr;
    TGMCheckBox *NumericProducts = nullptr; // "Affecter des codes numériques pour les produits"
    TGMCheckBox *PrixBLDepuisBC = nullptr;  // "Saisie des prix sur BL depuis BC"
    TGMCheckBox *Montrer_Regulariser = nullptr;
    QWidget *VerrouCreance = nullptr;
    TProGrid *GridPaliers = nullptr, *GridCCE = nullptr;
    TqoDataLink *NavPaliers = nullptr, *NavCCE = nullptr;

    // The option check boxes (Tag above 0).
    QList<TGMCheckBox *> OptionBoxes() const;
    TGMCheckBox *OptionBox(int Tag) const;

    void FormShow();
    // Checks the formats first, then saves everything; a refusal saves nothing and
    // leaves the form open.
    void BtnOKClick();
    // "Annuler": drops the pending changes of the form's datasets.
    void GMButton2Click();
    void NumbersForProducts();

    // The first refusal of a set of code formats (letters and digits of products, third
    // parties and charges), empty when they are accepted.
    static QString CheckFormats(int PLetters, int PDigits, int TLetters, int TDigits, int CLetters,
                                int CDigits);
    // Decimals as stored (10 to the power of at least 2) and back.
    static int DecimalsFactor(int Decimals);
    static int DecimalsOf(int Factor);
    // The option words after saving: the boxes' bits on Current, every bit without a box
    // kept as it was.
    static void ApplyBoxes(const QList<QPair<int, bool>> &TagsAndStates, TFlagArray (&Sections)[5]);

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TGMCheckBox *option(QWidget *parent, int Section, int Bit, const QString &Caption);
    TGMCheckBox *bound(QWidget *parent, TDataSource *ds, const QString &Field, const QString &Caption);
    void buildPages();
    void cancelPending();
    void restoreSharedHandlers();

    bool m_shown = false;
    bool m_cancelled = false;
    std::function<void(TDataSet *)> m_oldPaliersNewRecord;
    bool m_paliersHooked = false;
};
