#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QTabWidget;
class TClientDataSet;
class TDataSet;
class TProGrid;
class TThirdPartyPicker;

// The criteria over a document list: "N° :" (positions the list on the document of that number), the dates
// from and to, and the supplier by his code or by his name ("Tous les fournisseurs" when none); where the
// list offers them, the product by its reference or its designation, and other parties of the documents
// (their customer, their item). A change writes the criteria record and reads the list again.
class TListCriteria : public QWidget
{
    Q_OBJECT
public:
    // Suppliers: the supplier list (code, name) when the window has read it already; read here when empty.
    TListCriteria(TClientDataSet *Criteria, TDataSet *Header, std::function<void()> Find,
                  QWidget *parent = nullptr, const QList<QPair<QVariant, QString>> &Suppliers = {});

    // Shows the criteria record's values (after it was made again).
    void Follow();
    // The captions of the goods lists ("Numéro :", "Date de début :", "Date de fin :").
    void CaptionsOfGoodsLists();
    // "Produit :" by reference (eREF) or designation (eD), written to PRODUIT; read once typed.
    void OfferProducts();
    // Another party of the documents written to Field: "Caption" by code (CodeName) and name (NameName)
    // among the rows of Sql (CODE, code, name), Unknown refusing what matches none; the name edit
    // empty reads All ("Tous" when not given).
    TThirdPartyPicker *OfferParty(const char *Field, const QString &Caption, const QString &CodeName,
                                  const QString &NameName, const QString &Sql, const QString &Unknown,
                                  const QString &All = QString());

    QLineEdit *eNumero = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QLineEdit *ePRINCIPAL = nullptr; // the supplier's code
    QComboBox *eFournisseur = nullptr;
    TThirdPartyPicker *Produit = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void write();
    void supplierCodeTyped();
    void showSupplierCode();
    QHBoxLayout *m_more = nullptr;
    QLabel *m_numberCaption = nullptr, *m_fromCaption = nullptr, *m_toCaption = nullptr;
    QList<QPair<QByteArray, TThirdPartyPicker *>> m_parties; // field, picker
    void readSuppliers();
    void fillSuppliers(const QList<QPair<QVariant, QString>> &Suppliers);
    bool m_suppliersRead = false;
    TClientDataSet *m_criteria;
    TDataSet *m_header;
    std::function<void()> m_find;
    bool m_following = false;
};

// The list page List: the criteria over Header above Grid, which is read only; a click on the
// title of its number or date orders it by number or by date.
TListCriteria *AddListPage(QWidget *List, TProGrid *Grid, TClientDataSet *Criteria, TDataSet *Header,
                           std::function<void()> Find);
