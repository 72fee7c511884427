#pragma once

#include "sales/documents/SalesPricing.h"

#include <QObject>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QWidget;
class TDataSource;
class TProGrid;
class TSalesEditor;
class TSimpleDataSet;

// The tariff list of one product ("Prix"): every tariff of the folder, with the product's
// value where it has one, priced for the document's customer by the document's rules.
class TTariffList : public QObject
{
    Q_OBJECT
public:
    TTariffList(SalesPricing::TariffRules Rules, QObject *parent);

    TSimpleDataSet *Prix = nullptr;
    TDataSource *dsPrix = nullptr;

    // What the prices are made of: the product's figures (read once when the list opens)
    // and the customer whose mark-up and procedure prices apply.
    struct TProduct {
        int Code = 0;
        double Tva = 0, Cmup = 0, PrixRef = 0, Prix = 0, Tic = 0;
        bool PrixRefNull = true;
    };
    void Open(const TProduct &Product, int Customer);
    const TProduct &Product() const { return m_product; }

private:
    void calcFields();
    SalesPricing::TariffRules m_rules;
    TProduct m_product;
    double m_majoration = 1;
    int m_customer = 0;
};

// The page "Liste des prix (F3)" of a sales editor's product window: the tariff list of the
// product the searches stand on, and "Appliquer ce prix" (or a double click) putting the
// chosen tariff's price into the price editor. Only the administrator and the users holding
// right 103 or 104 see it; without it the product window shows no tabs.
class TTariffPage : public QObject
{
    Q_OBJECT
public:
    // Vat: the VAT rate the price is shown with (the product's, or the rate typed on the line).
    TTariffPage(TSalesEditor *Editor, SalesPricing::TariffRules Rules, bool PricesHidden,
                std::function<double()> Vat = {});

    TTariffList *List = nullptr;
    QWidget *Page = nullptr;
    TProGrid *PricesGrid = nullptr;
    QPushButton *Appliquer = nullptr;

    bool Enabled() const { return m_enabled; }
    // F3: the product window goes from the products to the tariffs of the current product
    // (only on the new-line row, the window shown) and back. True when the window must show.
    bool Toggle();
    // "Appliquer ce prix": the product is chosen and the tariff's price goes into the price
    // editor, with tax when prices are typed with tax.
    void AppliquerPrix();

private:
    void reopen();
    TSalesEditor *m_editor;
    std::function<double()> m_vat;
    bool m_enabled = false;
};

// A document's tariff choice: every tariff of the shared list, by code, showing its label.
// The main window reads the shared list again when the document's window comes back and the
// table changed (the window's refresh rules): the choice follows, a tariff added meanwhile
// listed and the tariff selected kept.
class TTariffChoices : public QObject
{
public:
    explicit TTariffChoices(QComboBox *Box);
    ~TTariffChoices() override;

private:
    class Follower;
    void fill();
    QComboBox *m_box;
    TDataSource *m_source;
    std::unique_ptr<Follower> m_follower;
    bool m_filling = false;
};

// "Tarif par défaut :" on a document's header: the tariff its lines are priced from. Only
// the administrator and the users holding right 112 change it.
class TDefaultTariff : public QObject
{
    Q_OBJECT
public:
    // Placed before the last item (the stretch) of the header's Row.
    TDefaultTariff(TSalesEditor *Editor, class QBoxLayout *Row);

    class QLabel *Label = nullptr;
    class QComboBox *Combo = nullptr;
    // The document shown (Ready: there is one) sets the choice and whether it may change.
    void Show(bool Ready);

private:
    void choose(int Tariff);
    TSalesEditor *m_editor;
    bool m_showing = false;
};
