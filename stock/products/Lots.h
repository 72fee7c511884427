#pragma once

#include "core/services/ProductPanels.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TDataSet;
class TDataSource;
class TDateEdit;
class TProGrid;
class TqoButton;
class TqoHeader;
class TqoDataSet;
class TqoPanel;
class TSQLQuery;

// The lot of a document line: pick one lot of a product, or create or correct one. Shown
// modally by the documents (the chosen lot comes back in Tag with result 1), and embedded in
// the product card as its lot manager.
class TFLots : public QDialog, public IEmbeddedLotPanel
{
    Q_OBJECT
    Q_INTERFACES(IEmbeddedLotPanel)
public:
    explicit TFLots(QWidget *parent = nullptr);
    ~TFLots() override;

    // Lot kinds: -2 resale and commission lots, 0 resale lots, 1 resale and production lots,
    // 2 commission lots (new lots are on commission), any other value every lot.
    void OpenLots(int Produit, int LotKind);

    int PX = 0;  // the product
    int LK = 0;  // the lot kind
    int Tag = 0; // the chosen lot after a result of 1

    // Inside the product card's "Lots" page (laid there by the card): a lot manager, no
    // title band, no choice.
    void EmbedInProductCard() override;
    // The lots of the card's product, every nature, on the list page.
    void ShowProductLots(int Produit) override;

    // The actions of the buttons, menu and keys.
    void OKClick();
    void NouveauLot();
    void ModifierLot();
    void AnnulerClick();
    void SupprimerLot();
    // Type-ahead of rxLot.
    void rxLotChange();
    void rxLotBackspace();
    void rxLotEnter();

    // The page shown: 0 a lot being typed, 1 the list of lots.
    int PageIndex() const;
    bool Editing() const;

    TSQLQuery *QLots = nullptr;
    TqoDataSet *Lots = nullptr;
    TDataSource *dsLots = nullptr;

    TqoHeader *Header = nullptr;
    QStackedWidget *Pages = nullptr;
    TqoPanel *LotPanel = nullptr;
    QLabel *LotCaption = nullptr; // "Informations sur le lot", "Nouveau lot", "Modifification du lot"
    QLineEdit *eNumero = nullptr, *eExtension = nullptr;
    QLabel *lNumero = nullptr, *lExtension = nullptr;
    TDateEdit *eFabrication = nullptr, *eExpiration = nullptr;
    QComboBox *eCouleur = nullptr, *eTaille = nullptr;
    QWidget *pExtension = nullptr, *pFabrication = nullptr, *pExpiration = nullptr, *pCouleur = nullptr,
            *pTaille = nullptr;
    QRadioButton *rbNature0 = nullptr, *rbNature1 = nullptr;
    QCheckBox *cbSelect = nullptr;
    TProGrid *GLots = nullptr;
    QLineEdit *rxLot = nullptr;
    QToolButton *Supprimer = nullptr;
    class TLineEntryOverlay *m_overlay = nullptr; // rxLot and Supprimer over the current row
    TqoButton *OK = nullptr, *Annuler = nullptr, *Modifier = nullptr, *Nouveau = nullptr;
    QCheckBox *cbDisponibles = nullptr;
    QMenu *Menu = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLots();
    QHBoxLayout *buildButtonBar();
    void buildMenu();
    void buildLotPage();
    void buildListPage();
    void FormShow();
    void LotsAfterInsert();
    void LotsBeforePost(TDataSet *DataSet);
    // Writes the typed values into the lot and posts it; false (the values still typed, the
    // lot back in insertion or edit, the refusal shown) when it could not be saved.
    bool saveLot();
    void loadLotEdits();
    void showList();
    void showLotPage(const QString &Caption);
    void updateRowButtons();
    void placeRowControls();
    bool locateNumberStart(const QString &Text);
    void showCurrentNumber(int SelectFrom);
    void setNatureChecked(int Nature);
    void NatureLot(int Nature);
    void fillLists();
    void nextLotEdit(QWidget *From);
    void savePlacement();
    void restorePlacement();

    bool m_embedded = false;
    bool m_shown = false;
    bool m_guard = false;
};
