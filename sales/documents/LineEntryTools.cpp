/*
 * Equips a sales document editor for typing lines: a products page and a tariff page, a choice of
 * the search field, a product filter and the keys that go with them. The constructor rearranges
 * the editor's own widgets and installs an event filter on its entry edits, which turns F2, F3 and
 * Enter into calls to the other methods. The tariff list is read from the product current in the
 * editor's Produits set when its page is shown, and applying a row passes its price to the editor.
 * The chosen search field is kept in the registry.
 */
#include "sales/documents/LineEntryTools.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "core/services/ProductCard.h"
#include "core/services/ProductFilter.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"
#include "sales/documents/SalesPricing.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace
{

// A field that is absent from the set or null gives Default, so callers need not know which
// columns the query brought. Where null and zero differ, the caller has to test the field itself.
double Num(const TDataSet *D, const char *Name, double Default = 0)
{
    const TField *f = D->FindField(QString::fromLatin1(Name));
    return f && !f->IsNull() ? f->AsFloat() : Default;
}

// The main window's product button: creating products follows its state.
bool ProductsButtonEnabled()
{
    // Without a main window there is nowhere to open a product card, so the answer is no.
    if (!MF)
        return false;
    for (QToolButton *b : MF->RibbonButtons())
        if (b->objectName() == QLatin1String("Produits"))
            return b->isEnabled();
    // A ribbon that has no such button does not forbid creating products.
    return true;
}

} // namespace

TLineEntryTools::TLineEntryTools(TSalesEditor *Editor, QBoxLayout *Tools) : QObject(Editor), m_editor(Editor)
{
    setObjectName(QStringLiteral("LineEntryTools"));
    // The product window's pages are the editor's: the products page gets its two buttons above
    // the product grid, the tariff list comes beside it.
    ProductPages = Editor->ProductPages;
    ProductPages->setTabPosition(QTabWidget::South);
    // The operator goes on typing in the search: nothing of the window takes the keys.
    ProductPages->setFocusPolicy(Qt::NoFocus);
    ProductPages->tabBar()->setFocusPolicy(Qt::NoFocus);
    // removeTab only takes the page out and does not delete it, so the grid can be given to the
    // new products page below.
    ProductPages->removeTab(ProductPages->indexOf(Editor->dbProd));
    auto *products = new QWidget(ProductPages);
    products->setObjectName(QStringLiteral("ProductsPage"));
    auto *pv = new QVBoxLayout(products);
    pv->setContentsMargins(0, 0, 0, 0);
    auto *pbar = new QHBoxLayout;
    auto *comment = new QPushButton(QStringLiteral("(F5) Nouveau commentaire"), products);
    comment->setFocusPolicy(Qt::NoFocus);
    NewProduct = new QPushButton(QStringLiteral("Nouveau produit (F2)"), products);
    NewProduct->setObjectName(QStringLiteral("NewProduct"));
    NewProduct->setFocusPolicy(Qt::NoFocus);
    pbar->addWidget(comment);
    pbar->addWidget(NewProduct);
    pbar->addStretch();
    pv->addLayout(pbar);
    Editor->dbProd->setParent(products);
    pv->addWidget(Editor->dbProd, 1);
    // Taken out of its page, the grid was hidden with it: it is the page's list.
    Editor->dbProd->show();
    ProductPages->insertTab(0, products, QStringLiteral("Produits"));
    ProductPages->setCurrentIndex(0);

    auto *prices = new QWidget(ProductPages);
    auto *rv = new QVBoxLayout(prices);
    rv->setContentsMargins(0, 0, 0, 0);
    Appliquer = new QPushButton(QStringLiteral("Appliquer ce prix"), prices);
    Appliquer->setObjectName(QStringLiteral("Appliquer"));
    Appliquer->setFocusPolicy(Qt::NoFocus);
    auto *rbar = new QHBoxLayout;
    rbar->addWidget(Appliquer);
    rbar->addStretch();
    rv->addLayout(rbar);
    // The tariff list is an in-memory set filled by OpenPrix. TARIF is held in the rows but has no
    // grid column.
    Prix = new TqoDataSet(this);
    Prix->setObjectName(QStringLiteral("Prix"));
    Prix->FieldDefs().append(TFieldDef(QStringLiteral("TARIF"), ftInteger));
    Prix->FieldDefs().append(TFieldDef(QStringLiteral("LIBELLE"), ftString, 100));
    Prix->FieldDefs().append(TFieldDef(QStringLiteral("HT"), ftFloat));
    Prix->FieldDefs().append(TFieldDef(QStringLiteral("TTC"), ftFloat));
    dsPrix = new TDataSource(this);
    dsPrix->setDataSet(Prix);
    PricesGrid = new TProGrid(prices);
    PricesGrid->setObjectName(QStringLiteral("PricesGrid"));
    PricesGrid->setDataSource(dsPrix);
    AddGridColumns(PricesGrid,
                   {{"LIBELLE", "Libellé", 220}, {"HT", "Prix HT", 100}, {"TTC", "Prix TTC", 100}});
    rv->addWidget(PricesGrid);
    ProductPages->addTab(prices, QStringLiteral("Liste des prix (F3)"));

    btnRecherche = new QToolButton(Editor);
    btnRecherche->setObjectName(QStringLiteral("btnRecherche"));
    btnRecherche->setText(QStringLiteral("..."));
    btnRecherche->setPopupMode(QToolButton::InstantPopup);
    IndexMenu = new QMenu(btnRecherche);
    auto *group = new QActionGroup(IndexMenu);
    const char *captions[] = {"Réf.", "Réf. d'origine", "Code à barres"};
    // The position of a caption is its tag, so the order of captions must agree with ByRef,
    // ByOriginalRef and ByBarcode, which applyIndex compares it with.
    for (int tag = 0; tag < 3; ++tag) {
        QAction *a = IndexMenu->addAction(QString::fromUtf8(captions[tag]));
        a->setCheckable(true);
        a->setData(tag);
        group->addAction(a);
        connect(a, &QAction::triggered, this, GuardSlot([this, tag] { ChangeIndex(tag); }));
    }
    btnRecherche->setMenu(IndexMenu);
    Tools->insertWidget(0, btnRecherche);

    connect(Appliquer, &QPushButton::clicked, this, GuardSlot([this] { AppliquerPrix(); }));
    PricesGrid->OnDblClick = [this](QObject *) { Guarded([this] { AppliquerPrix(); }); };
    connect(NewProduct, &QPushButton::clicked, this, GuardSlot([this] { NouveauProduit(); }));
    // The button replays the key on the editor, so both take the same path. sendEvent returns once
    // the event is handled, which lets the event live on the stack.
    connect(comment, &QPushButton::clicked, Editor, [Editor] {
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(Editor, &f5);
    });
    // Connected after the pages are built, so the tab changes made above read no tariffs. The
    // tariff page is taken to be index 1 here, in setTabEnabled below and in TogglePrices; a page
    // inserted before it would break all three.
    connect(ProductPages, &QTabWidget::currentChanged, this, GuardSlot([this](int page) {
                if (page == 1)
                    OpenPrix();
            }));

    // The navigator's filter opens the product filter.
    TqoDataLink *nav = Editor->Navigator;
    TqoDBButtonSet buttons = nav->VisibleBtns();
    nav->setVisibleBtns(buttons << dxFilter);
    // The handler already in place is copied and called for the other buttons; replacing it
    // outright would lose what the editor does with them.
    auto previous = nav->OnExecute;
    nav->OnExecute = [this, previous](QObject *Sender, int Index, bool &Continue) {
        if (Index == dxFilter) {
            // Clearing Continue tells the navigator that the filter button has been dealt with
            // here.
            Continue = false;
            FilterProducts();
            return;
        }
        if (previous)
            previous(Sender, Index, Continue);
    };

    // "Saisie des prix sur BL depuis BC": the prices come with the orders' lines.
    Editor->PUEdit->setReadOnly(OptTypeGest[Gest::PricesFromOrderOnNote]);
    for (QWidget *w : std::initializer_list<QWidget *>{Editor->rxRef, Editor->rxD, Editor->dbProd, PricesGrid,
                                                       Editor->QteEdit, Editor->PUEdit, Editor->eRemise})
        w->installEventFilter(this);

    // Without the right to the tariffs only the products page is left, so the tab bar goes too.
    // TogglePrices tests the same enabled state, which keeps F3 from reaching the page.
    const bool allowed = pricesAllowed();
    ProductPages->setTabEnabled(1, allowed);
    ProductPages->tabBar()->setVisible(allowed);
    NewProduct->setEnabled(ProductsButtonEnabled());
    Registry r;
    // Stands when nothing was kept yet; a kept number out of range is brought back by applyIndex.
    int kept = ByRef;
    if (r.OpenKey(optionsKey(), false) && r.ValueExists(QStringLiteral("Index")))
        kept = r.ReadInteger(QStringLiteral("Index"));
    // The kept choice is applied, not written back: opening a window writes no setting.
    applyIndex(kept);
}

QString TLineEntryTools::optionsKey() const
{
    // The last part is the class name of the editor, so renaming that class loses the choice kept
    // under the old name.
    return QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/") + m_editor->metaObject()->className();
}

bool TLineEntryTools::pricesAllowed() const
{
    return IsAdmin() || RightBit(Rights::QuickPrices) || RightBit(Rights::QuickPricesWithoutMode);
}

// Called from the menu. What is written is m_index, already corrected by applyIndex, and not the
// tag received.
void TLineEntryTools::ChangeIndex(int Tag)
{
    applyIndex(Tag);
    Registry r;
    if (r.OpenKey(optionsKey(), true))
        r.WriteInteger(QStringLiteral("Index"), m_index);
}

// Sets the choice on screen without storing it, which the constructor relies on. A tag outside
// ByRef to ByBarcode becomes ByRef.
void TLineEntryTools::applyIndex(int Tag)
{
    if (Tag < ByRef || Tag > ByBarcode)
        Tag = ByRef;
    m_index = Tag;
    TRecherche *ref = m_editor->rxRef;
    // A barcode is looked up on Enter, never searched letter by letter.
    ref->setField(Tag == ByOriginalRef ? QStringLiteral("REF_O")
                  : Tag == ByBarcode   ? QString()
                                       : QStringLiteral("REF"));
    // setChecked does not emit triggered, so marking the menu does not come back into ChangeIndex.
    for (QAction *a : IndexMenu->actions())
        a->setChecked(a->data().toInt() == Tag);
}

// Rebuilds the tariff list for the current product, one row per tariff in code order. Throws when
// the query fails.
void TLineEntryTools::OpenPrix()
{
    const TDataSet *p = m_editor->Frame()->Produits;
    // The set is emptied before the product is tested, so without a product the list is blank and
    // not that of the previous one.
    Prix->Close();
    Prix->CreateDataSet();
    if (!p->Active() || p->IsEmpty())
        return;
    const int product = p->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    // The left join keeps tariffs for which the product has no entry. Where it has one, its NATURE
    // takes precedence over the tariff's own.
    q.prepare(QStringLiteral("SELECT T.CODE, T.LIBELLE, COALESCE(P.NATURE, T.NATURE), P.VALEUR\n"
                             "FROM TPRIX T\n"
                             "LEFT JOIN PRIXPRODUITS P ON (P.TARIF=T.CODE) AND (P.PRODUIT=?)\n"
                             "ORDER BY T.CODE"));
    q.addBindValue(product);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    SalesPricing::TariffInputs in;
    in.Tva = Num(p, "TVA");
    in.Cmup = Num(p, "CMUP");
    // Num gives 0 for a null as for a real zero, so the difference is passed on separately.
    in.PrixRefNull =
        !p->FindField(QStringLiteral("PRIX_REF")) || p->FieldByName(QStringLiteral("PRIX_REF"))->IsNull();
    in.PrixRef = Num(p, "PRIX_REF");
    in.Prix = Num(p, "PRIX");
    in.Tic = Num(p, "TIC");
    in.Factor = PriceFactor();
    // q is captured by reference: the tariff code is read from the row q stands on when the
    // function is called, not when it is made. It may only be called inside the loop below.
    in.ProcedurePrice = [product, &q] {
        PriceResult price;
        GetPrice(0, product, q.value(0).toInt(), price);
        return price.Prix;
    };
    while (q.next()) {
        Prix->Append();
        Prix->FieldByName(QStringLiteral("TARIF"))->setAsInteger(q.value(0).toInt());
        Prix->FieldByName(QStringLiteral("LIBELLE"))->setAsString(q.value(1).toString());
        // A tariff with no value for this product is still listed, with both prices left null.
        if (!q.value(3).isNull()) {
            in.Valeur = q.value(3).toDouble();
            const SalesPricing::TariffPrice t = SalesPricing::Tariff(q.value(2).toInt(), in);
            Prix->FieldByName(QStringLiteral("HT"))->setAsFloat(t.HT);
            Prix->FieldByName(QStringLiteral("TTC"))->setAsFloat(t.TTC);
        }
        Prix->Post();
    }
    Prix->First();
}

// Switches between the two pages. Going back to the products needs only a ready editor with a
// current product; going to the tariffs also needs the page enabled and a new line in entry.
void TLineEntryTools::TogglePrices()
{
    TSalesDocumentData *d = m_editor->Frame();
    if (!m_editor->IsReady() || !d->Produits->Active() || d->Produits->IsEmpty())
        return;
    if (ProductPages->currentIndex() == 1) {
        ProductPages->setCurrentIndex(0);
    } else {
        // The tariffs are for a product being typed on the new line only.
        if (!ProductPages->isTabEnabled(1) || !(d->IsPlaceholder() && d->IsNewProductRow()))
            return;
        ProductPages->setCurrentIndex(1);
    }
    // When the reference search is hidden, the page has changed and nothing else has to follow.
    // Otherwise the focus returns to the search, and the window and the editors are placed again
    // around it.
    if (!m_editor->rxRef->isVisible())
        return;
    m_editor->rxRef->setFocus();
    m_editor->VueProduit->show();
    m_editor->PlaceLineEditors();
}

// Puts the price of the current tariff row in the price edit, without confirming the line. It does
// nothing without a tariff row, with a read-only price or with an editor that is not ready.
void TLineEntryTools::AppliquerPrix()
{
    TSalesDocumentData *d = m_editor->Frame();
    QLineEdit *price = m_editor->PUEdit;
    if (!Prix->Active() || Prix->IsEmpty() || price->isReadOnly() || !m_editor->IsReady())
        return;
    const QVariant customer = d->Header->FieldByName(QStringLiteral("CLIENT"))->Value();
    // The same test as in PriceLocked: a customer with GRILLE at 1 keeps his prices, so no tariff
    // is applied.
    if (SelectValue(TDM::SQLConName, QStringLiteral("SELECT GRILLE FROM CLIENTS WHERE CODE=?"), {customer})
            .toInt() == 1)
        return;
    const double ht = Prix->FieldByName(QStringLiteral("HT"))->AsFloat();
    const double vat = Num(d->Produits, "TVA");
    // The product of the tariff list becomes the line's product when it was not chosen yet.
    if (m_editor->rxRef->isVisible() &&
        m_editor->m_product != d->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger())
        m_editor->ChooseProduct();
    // Including tax, the price is the one the list shows: rebuilt from the rounded net price
    // it would cost a fraction of a cent per unit (1,90 at 20 % came back as 1,8996).
    const TField *ttc = Prix->FieldByName(QStringLiteral("TTC"));
    // With tax included there are two cases. A listed TTC is shown as it stands; without one it is
    // worked out from the rounded net price, so 10 net at 20 % gives 12. Only the first passes
    // true to ShowPrice.
    if (m_editor->TTCHT->isChecked() && !ttc->IsNull())
        m_editor->ShowPrice(ttc->AsFloat(), true);
    else if (m_editor->TTCHT->isChecked())
        m_editor->ShowPrice((1 + vat / 100) * RoundHalfUp(PriceFactor(), ht), false);
    else
        m_editor->ShowPrice(RoundHalfUp(PriceFactor(), ht), false);
    // The list was read for this product: left on screen, the next reference typed would show,
    // and apply, this product's prices.
    ProductPages->setCurrentIndex(0);
    // This focus passes through eventFilter, which sends a locked price back to the quantity. The
    // checks at the top have already ruled that out.
    price->setFocus();
    price->selectAll();
}

// Opens the product card in the main window and starts a new product in it. It returns quietly if
// the card cannot be opened or found.
void TLineEntryTools::NouveauProduit()
{
    if (!ProductsButtonEnabled() || !MF)
        return;
    int opener = 0;
    // Climbs to the nearest tab sheet holding the editor and hands its WTag to InsertW as the
    // opener; it stays 0 when the editor is in none.
    for (const QWidget *p = m_editor->parentWidget(); p; p = p->parentWidget())
        if (auto *sheet = qobject_cast<const TqoTabsheet *>(p)) {
            opener = sheet->WTag;
            break;
        }
    if (!MF->InsertW(ProductCardVariantClass, opener))
        return;
    TqoTabsheet *sheet = MF->FindTab(ProductCardVariantClass);
    // A missing sheet, an empty Fenetre or a window that is no product card all end up null here.
    auto *card = sheet ? qobject_cast<IProductCard *>(sheet->Fenetre.data()) : nullptr;
    if (!card)
        return;
    // The card's navigator is preferred for the insertion; appending straight to the set is for a
    // card that has none.
    if (NavigatorLink *nav = card->CardNavigator())
        nav->ChData(dxInsert);
    else
        card->Produits()->Append();
    // Products coded by the company start on the designation.
    const bool automaticCodes =
        OptTypeGest[Gest::NumericProductCodes] ||
        (DM && DM->Entreprise && DM->Entreprise->FindField(QStringLiteral("FORMAT_PRODUIT")) &&
         DM->Entreprise->FieldByName(QStringLiteral("FORMAT_PRODUIT"))->AsInteger() != 0);
    // Either the option or a non-zero FORMAT_PRODUIT is enough; a company set without that field
    // counts as not coding its products. Otherwise the focus goes to the code, to be typed.
    if (automaticCodes) {
        card->Produits()->setTag(2);
        card->eDesignation()->setFocus();
    } else {
        card->CodeArt()->setFocus();
    }
}

// No answer leaves the filter in place, while an empty one removes it.
void TLineEntryTools::FilterProducts()
{
    const std::optional<QString> filter = Service<IProductFilter>::Get()->AskFilter(m_editor);
    if (!filter)
        return;
    TDataSet *p = m_editor->Frame()->Produits;
    // Both searches get the filter as well as the list, so that typing does not look for products
    // the list leaves out.
    m_editor->rxRef->setFilter(*filter);
    m_editor->rxD->setFilter(*filter);
    p->setFilter(*filter);
    p->setFiltered(!filter->isEmpty());
}

// True when the price may not be typed, either by the read-only option or because of the customer.
// The customer is looked up in the database at each call, so a change of customer counts at once.
bool TLineEntryTools::PriceLocked() const
{
    if (m_editor->PUEdit->isReadOnly())
        return true;
    const TDataSet *h = m_editor->Frame()->Header;
    // The customer is not read before the editor is ready; until then, as with a null customer,
    // only the read-only state locks the price.
    if (!m_editor->IsReady())
        return false;
    // A customer sold at his own prices ("Activer les tarifs spéciaux") pays them as they are.
    const QVariant customer = h->FieldByName(QStringLiteral("CLIENT"))->Value();
    return !customer.isNull() &&
           SelectValue(TDM::SQLConName, QStringLiteral("SELECT GRILLE FROM CLIENTS WHERE CODE=?"), {customer})
                   .toInt() == 1;
}

// Returning true keeps a key from the watched widget; false lets it go on. Focus events are never
// held back.
bool TLineEntryTools::eventFilter(QObject *Watched, QEvent *Event)
{
    // The editor may be built before the user's rights are applied: the button follows the
    // products' button of the main window when the operator comes to the entry row.
    if (Event->type() == QEvent::FocusIn && Watched == m_editor->rxRef)
        NewProduct->setEnabled(ProductsButtonEnabled());
    // A price that may not be typed sends the operator back to the quantity.
    if (Event->type() == QEvent::FocusIn && Watched == m_editor->PUEdit) {
        bool locked = false;
        Guarded([&] { locked = PriceLocked(); });
        // The focus only moves to a quantity on screen. The event still goes to the price edit
        // afterwards, so it sees its focus come in.
        if (locked && m_editor->QteEdit->isVisible())
            FocusAndSelect(m_editor->QteEdit);
        return false;
    }
    if (Event->type() != QEvent::KeyPress)
        return QObject::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    // Combinations with Ctrl, Alt or Shift are left to the widget. The keypad's own modifier is
    // not in the mask, so its Enter works like the main one.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    bool taken = false;
    const bool search = Watched == m_editor->rxRef || Watched == m_editor->rxD;
    Guarded([&] {
        // Enter in the quantity goes on to the price; where the price cannot be typed, a new
        // line is confirmed there and then.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && Watched == m_editor->QteEdit &&
            PriceLocked()) {
            taken = true;
            // On a line already entered, Enter is taken but confirms nothing.
            if (m_editor->Frame()->IsPlaceholder())
                m_editor->ConfirmLine(1);
            return;
        }
        switch (key->key()) {
        case Qt::Key_F3:
            // F3 is taken from every watched widget, even when TogglePrices finds nothing to do.
            TogglePrices();
            taken = true;
            break;
        case Qt::Key_F2:
            // Outside the two searches F2 goes on to the widget.
            if (search) {
                NouveauProduit();
                taken = true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on the tariff grid does what a double-click does.
            if (Watched == PricesGrid) {
                AppliquerPrix();
                taken = true;
            } else if (Watched == m_editor->rxRef && m_index == ByBarcode) {
                // A code not found is reported and chooses nothing.
                taken = !LocateByBarcode(m_editor->Frame()->Produits, QStringLiteral("CODE"),
                                         m_editor->rxRef->text().trimmed());
            }
            break;
        default:
            break;
        }
    });
    return taken;
}
