/*
 * Lists a product's price in the various tariffs, applies one to the line being typed, and keeps
 * the document's own tariff choice. TTariffList queries the rows and computes their HT and TTC
 * through SalesPricing::Tariff. TTariffPage rereads that list as the product changes while its
 * page is shown, and hands the chosen price to the editor. TTariffChoices fills a combo box from
 * the shared DM->TPrix list and refills it when the list changes; TDefaultTariff ties such a box
 * to the header's PRIX field.
 */
#include "sales/documents/TariffList.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

} // namespace

TTariffList::TTariffList(SalesPricing::TariffRules Rules, QObject *parent) : QObject(parent), m_rules(Rules)
{
    Prix = new TSimpleDataSet(this);
    Prix->setObjectName(QStringLiteral("Prix"));
    Prix->setConnectionName(TDM::SQLConName);
    // The first half gives the tariffs priced for the product; the second adds the remaining ones
    // with a null VALEUR, so they are still listed but without a price.
    Prix->setCommandText(QStringLiteral(
        "SELECT C.TARIF, A.LIBELLE, C.NATURE, C.VALEUR, C.REMISE, C.QX\r\nFROM TPRIX A, PRIXPRODUITS C\r\n"
        "WHERE (C.PRODUIT=:PRODUIT)AND(C.TARIF=A.CODE)\r\n\r\nUNION \r\n\r\n"
        "SELECT A.CODE AS TARIF , A.LIBELLE, A.NATURE, NULL AS VALEUR, 0 AS REMISE, 0 AS QX\r\n"
        "FROM TPRIX A\r\nWHERE NOT (A.CODE IN (SELECT TARIF\r\n                                             "
        "FROM PRIXPRODUITS\r\n                                              WHERE PRODUIT=:PRODUIT))"));
    Prix->AddField(QStringLiteral("HT"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Prix HT"));
    Prix->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Prix TTC"));
    Prix->OnCalcFields = [this](TDataSet *) { calcFields(); };
    dsPrix = new TDataSource(this);
    dsPrix->setDataSet(Prix);
}

// The product and mark-up are stored before the query opens because calcFields reads them for the
// rows. Closing first makes the new PRODUIT take effect.
void TTariffList::Open(const TProduct &Product, int Customer)
{
    m_product = Product;
    m_customer = Customer;
    m_majoration = 1 + (DM ? DM->ClientMajoration(Customer) : 0) / 100;
    Prix->Close();
    Prix->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setAsInteger(Product.Code);
    Prix->Open();
}

void TTariffList::calcFields()
{
    const TField *valeur = F(Prix, "VALEUR");
    // A tariff not set for this product gets no HT or TTC at all, rather than a price of 0.
    if (valeur->IsNull())
        return;
    SalesPricing::TariffInputs in;
    in.Valeur = valeur->AsFloat();
    in.Tva = m_product.Tva;
    in.Cmup = m_product.Cmup;
    in.PrixRef = m_product.PrixRef;
    in.PrixRefNull = m_product.PrixRefNull;
    in.Prix = m_product.Prix;
    in.Tic = m_product.Tic;
    in.Majoration = m_majoration;
    in.Factor = PriceFactor();
    const int tariff = F(Prix, "TARIF")->AsInteger();
    // Deferred so that GetPrice runs only for rows priced by the stored procedure, not for each
    // row listed. The tariff is captured by value, as it belongs to this row.
    in.ProcedurePrice = [this, tariff] {
        PriceResult r;
        GetPrice(0, m_product.Code, tariff, r);
        return r.Prix;
    };
    const int nature = F(Prix, "NATURE")->AsInteger();
    // Tariff would answer 0 for an unknown nature; leaving here keeps both prices unwritten
    // instead.
    if (nature < 0 || nature > 6)
        return;
    const SalesPricing::TariffPrice p = SalesPricing::Tariff(nature, in, m_rules);
    F(Prix, "HT")->setAsFloat(p.HT);
    F(Prix, "TTC")->setAsFloat(p.TTC);
}

// ---- The page ---------------------------------------------------------------------------

TTariffPage::TTariffPage(TSalesEditor *Editor, SalesPricing::TariffRules Rules, bool PricesHidden,
                         std::function<double()> Vat)
    : QObject(Editor), m_editor(Editor), m_vat(std::move(Vat))
{
    List = new TTariffList(Rules, this);
    Page = new QWidget(Editor->ProductPages);
    Page->setObjectName(QStringLiteral("PricesPage"));
    auto *v = new QVBoxLayout(Page);
    v->setContentsMargins(1, 1, 1, 1);
    auto *h = new QHBoxLayout;
    Appliquer = new QPushButton(QStringLiteral("Appliquer ce prix"), Page);
    Appliquer->setObjectName(QStringLiteral("AppliquerPrix"));
    h->addWidget(Appliquer);
    h->addStretch();
    v->addLayout(h);
    PricesGrid = new TProGrid(Page);
    PricesGrid->setObjectName(QStringLiteral("PricesGrid"));
    PricesGrid->setDataSource(List->dsPrix);
    AddGridColumns(PricesGrid,
                   {{"LIBELLE", "Libellé du tarif", 200}, {"HT", "Prix HT", 100}, {"TTC", "Prix TTC", 100}});
    v->addWidget(PricesGrid, 1);
    QTabWidget *pages = Editor->ProductPages;
    pages->addTab(Page, QStringLiteral("Liste des prix (F3)"));
    // Kept in a member because Toggle, reached without a click on the tab, must apply the same
    // condition.
    m_enabled = !PricesHidden &&
                (IsAdmin() || RightBit(Rights::QuickPrices) || RightBit(Rights::QuickPricesWithoutMode));
    pages->setTabEnabled(pages->indexOf(Page), m_enabled);
    pages->tabBar()->setVisible(m_enabled);
    connect(Appliquer, &QPushButton::clicked, this, GuardSlot([this] { AppliquerPrix(); }));
    PricesGrid->OnDblClick = [this](QObject *) { Guarded([this] { AppliquerPrix(); }); };
    PricesGrid->installEventFilter(Editor);
    // The tariffs follow the product the searches move to while they are shown.
    TDataSet *products = Editor->Frame()->Produits;
    // The dataset has a single AfterScroll handler, so the earlier one is captured and called
    // first; replacing it outright would silence whatever relied on it.
    products->AfterScroll = [this, previous = products->AfterScroll](TDataSet *D) {
        if (previous)
            previous(D);
        if (m_editor->ProductPages->currentWidget() == Page)
            Guarded([this] { reopen(); });
    };
    // Catches up with product moves made while the page was hidden, which the scroll handler
    // ignores.
    connect(pages, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
                if (m_editor->ProductPages->currentWidget() == Page)
                    reopen();
            }));
}

void TTariffPage::reopen()
{
    const TDataSet *p = m_editor->Frame()->Produits;
    if (!p->Active() || p->IsEmpty())
        return;
    TTariffList::TProduct product;
    product.Code = F(p, "CODE")->AsInteger();
    // A field absent from the products query counts as 0 instead of failing.
    auto value = [p](const char *Field) {
        const TField *f = p->FindField(QString::fromLatin1(Field));
        return f ? f->AsFloat() : 0.0;
    };
    product.Tva = value("TVA");
    product.Cmup = value("CMUP");
    product.Prix = value("PRIX");
    product.Tic = value("TIC");
    const TField *ref = p->FindField(QStringLiteral("PRIX_REF"));
    // An absent field is treated like a null one, so tariffs on the last purchase price fall back
    // to the average cost.
    product.PrixRefNull = !ref || ref->IsNull();
    product.PrixRef = value("PRIX_REF");
    const TDataSet *h = m_editor->Frame()->Header;
    // Without a header record the list is read for customer 0.
    const int customer = h->Active() && !h->IsEmpty() ? F(h, "CLIENT")->AsInteger() : 0;
    // Only the product is compared, so a change of customer alone does not reread the list. A
    // caller that needs fresh prices closes it first, as Toggle does.
    if (List->Prix->Active() && List->Product().Code == product.Code)
        return;
    List->Open(product, customer);
}

// Returns true when it changed the page, false when it left things as they were. Going back to the
// first page is possible even when no new line is being typed; going to the prices is not.
bool TTariffPage::Toggle()
{
    const TDataSet *p = m_editor->Frame()->Produits;
    QTabWidget *pages = m_editor->ProductPages;
    if (!p->Active() || p->IsEmpty())
        return false;
    if (pages->currentWidget() == Page) {
        pages->setCurrentIndex(0);
        return true;
    }
    if (!m_enabled || !m_editor->Frame()->IsNewProductRow())
        return false;
    // Puts the focus in one of the two product search fields, unless one already has it; the
    // option decides which.
    if (!m_editor->rxRef->hasFocus() && !m_editor->rxD->hasFocus())
        (OptTypeGest[Gest::NewLineOnDesignation] ? m_editor->rxD : m_editor->rxRef)->setFocus();
    List->Prix->Close(); // the customer may have changed since the list was read
    pages->setCurrentWidget(Page);
    reopen();
    return true;
}

void TTariffPage::AppliquerPrix()
{
    const TDataSet *prix = List->Prix;
    if (!prix->Active() || prix->IsEmpty() || !m_editor->Frame()->IsNewProductRow())
        return;
    const double ht = F(prix, "HT")->AsFloat();
    // Saved because choosing the product may change the quantity field. It is put back below
    // unless it was blank or "0".
    const QString quantity = m_editor->QteEdit->text();
    // The product the list was read for becomes the line's product.
    if (m_editor->Frame()->Produits->Locate(QStringLiteral("CODE"), List->Product().Code))
        m_editor->ChooseProduct();
    const double t = m_editor->TTCHT->isChecked() ? 1 : 0;
    // The VAT source given to the constructor wins over the product's rate, so a document can
    // price at a rate of its own.
    const double vat = m_vat ? m_vat() : List->Product().Tva;
    // Including tax at the product's own rate, the price is the one the list shows, not one
    // rebuilt from the rounded net price (a fraction of a cent off per unit).
    const TField *ttc = F(prix, "TTC");
    const bool listed = t == 1 && !ttc->IsNull() && vat == List->Product().Tva;
    // With tax, HT 100 at VAT 19 and Tic 2 rebuilds to 2 + 1.19 * 100 = 121; without tax t is 0
    // and the result is HT itself.
    const double shown = listed ? ttc->AsFloat() : t * List->Product().Tic + (t * vat / 100 + 1) * ht;
    if (!quantity.trimmed().isEmpty() && quantity.trimmed() != QLatin1String("0"))
        m_editor->QteEdit->setText(quantity);
    m_editor->ShowPrice(shown, listed);
    m_editor->ProductPages->setCurrentIndex(0);
    // A hidden or disabled price field cannot take the focus, so it is then left where it is.
    if (m_editor->PUEdit->isVisible() && m_editor->PUEdit->isEnabled()) {
        m_editor->PUEdit->setFocus();
        m_editor->PUEdit->selectAll();
    }
}

// ---- The tariff choice ---------------------------------------------------------------------

class TTariffChoices::Follower : public TDataLink
{
public:
    explicit Follower(TTariffChoices *Owner) : m_owner(Owner) {}

protected:
    // Opening, closing and changes to the rows all lead to fill, which does nothing while the list
    // is closed.
    void ActiveChanged() override { m_owner->fill(); }
    void DataSetChanged() override { m_owner->fill(); }
    // Moving along the list changes none of its rows.
    void DataSetScrolled(int) override {}

private:
    TTariffChoices *m_owner;
};

TTariffChoices::TTariffChoices(QComboBox *Box)
    : QObject(Box), m_box(Box), m_source(new TDataSource(this)), m_follower(std::make_unique<Follower>(this))
{
    if (DM && DM->TPrix)
        m_source->setDataSet(DM->TPrix);
    m_follower->setDataSource(m_source);
    // Fills the box even if attaching the source sent no notification. Without DM or its list, the
    // box simply stays empty.
    fill();
}

// As a child of the box, this object is deleted when the QComboBox part is already gone, so fill
// must not touch it any more.
TTariffChoices::~TTariffChoices()
{
    // Let go by the list as the box goes: the list's leaving must not fill it again.
    m_box = nullptr;
    m_follower->setDataSource(nullptr);
}

void TTariffChoices::fill()
{
    TDataSet *t = m_source->DataSet();
    if (!m_box || !t || !t->Active() || m_filling)
        return;
    // Fetching the remaining rows can notify the follower and call fill again from inside itself;
    // the flag stops that, and the scope guard clears it even if an exception leaves the function.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    if (!t->IsFetchComplete())
        t->FetchAll();
    const TField *code = F(t, "CODE"), *label = F(t, "LIBELLE");
    QList<QPair<int, QString>> tariffs;
    // Rows are read by number, not by moving the current record, because the list is shared.
    for (int row = 0; row < t->RecordCount(); ++row)
        tariffs.append({t->valueAt(row, code).toInt(), t->valueAt(row, label).toString()});
    // Pairs compare by code first, so the tariffs appear in code order and not by label.
    std::sort(tariffs.begin(), tariffs.end());
    // The operator's choice is written when he makes it, never by the list being filled again.
    const QSignalBlocker quiet(m_box);
    // The selection is kept by code because its index may shift: with codes 1 and 3, adding 2
    // moves 3 from index 1 to 2. If the code has gone, findData gives -1 and nothing is selected.
    const QVariant kept = m_box->currentData();
    m_box->clear();
    for (const auto &[c, text] : tariffs)
        m_box->addItem(text, c);
    m_box->setCurrentIndex(kept.isValid() ? m_box->findData(kept) : -1);
}

// ---- The default tariff -------------------------------------------------------------------

TDefaultTariff::TDefaultTariff(TSalesEditor *Editor, QBoxLayout *Row) : QObject(Editor), m_editor(Editor)
{
    Label = new QLabel(QStringLiteral("Tarif par défaut :"));
    Combo = new QComboBox;
    Combo->setObjectName(QStringLiteral("eTarif"));
    Combo->setMinimumWidth(140);
    // Both go before the row's last item, which must exist. With 3 items the label enters at 2,
    // then the combo at 3, leaving the old last item at the end.
    Row->insertWidget(Row->count() - 1, Label);
    Row->insertWidget(Row->count() - 1, Combo);
    // Owned by the combo box, so no pointer is kept here.
    new TTariffChoices(Combo);
    connect(Combo, &QComboBox::activated, this,
            GuardSlot([this](int Index) { choose(Combo->itemData(Index).toInt()); }));
}

void TDefaultTariff::Show(bool Ready)
{
    m_showing = true;
    const TDataSet *h = m_editor->Frame()->Header;
    // A document that is not ready, or a tariff missing from the box, shows no selection.
    Combo->setCurrentIndex(Ready ? Combo->findData(F(h, "PRIX")->AsInteger()) : -1);
    // Only the administrator and the users holding right 112 choose another tariff.
    Combo->setEnabled(Ready && (IsAdmin() || RightBit(Rights::DocumentTariff)));
    m_showing = false;
}

void TDefaultTariff::choose(int Tariff)
{
    if (m_showing || !m_editor->IsReady())
        return;
    TDataSet *h = m_editor->Frame()->Header;
    // A field can be written only while the record is being edited or inserted; a record already
    // in either state is not put into edit again.
    if (h->State() != dsEdit && h->State() != dsInsert)
        h->Edit();
    F(h, "PRIX")->setAsInteger(Tariff);
    // The tariff says whether its documents carry VAT and the consumption tax.
    m_editor->TakeTariffExemptions(Tariff);
}
