/*
 * Implements a dialog that creates one product from a few typed fields, with its sale price,
 * barcode and opening stock. Typed values go from the edits into the in-memory row PX, which the
 * checks read, and from there into the datasets of the record frame `Data`. The product is posted
 * first because the price, barcode and stock rows need its code, kept in m_created. Once the
 * product exists, a refused price or barcode is reported but doesn't undo it.
 */
#include "stock/products/QProducts.h"
#include "core/session/OptionNames.h"

#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "components/qoHeaders.h"
#include "core/contracts/FormRegistry.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/StockInitial.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

const QString RecordClass = QStringLiteral("TDataProduitsF");

// Reopens a detail of the new product (its price, barcodes or opening stock) on the
// product's rows, new rows belonging to it.
void openDetail(TqoDataSet *X, const QVariantMap &Params, TDM::TPostingProfile Profile)
{
    // X must wrap a TSQLQuery that has a parameter for each key of Params. The dataset is closed
    // first so that the reopening reads with the new values.
    auto *q = qobject_cast<TSQLQuery *>(X->DataSet());
    X->Close();
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        q->ParamByName(it.key())->setValue(it.value());
    X->Open();
    // Parameter names double as column names: with PRODUIT=57 and TARIF=1, rows appended
    // afterwards start with 57 and 1. A parameter without a column of that name only filters.
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        if (TField *f = X->FindField(it.key()))
            f->setDefaultExpression(it.value().toString());
    if (DM)
        DM->AttachPostingHandlers(X, Profile);
}

// Copies the list into the combo, the label as text and CODE as item data. The blank first entry
// carries a null value, which readEdits stores as "no choice". An inactive list leaves just that
// entry. The list's cursor ends up past its last row.
void fill(QComboBox *c, TDataSet *list, const QString &label)
{
    c->clear();
    c->addItem(QString(), QVariant());
    if (!list || !list->Active())
        return;
    for (list->First(); !list->Eof(); list->Next()) {
        const int code = list->FieldByName(QStringLiteral("CODE"))->AsInteger();
        // This code is the largest 32-bit integer; its row is kept out of the choices.
        if (code != 2147483647)
            c->addItem(list->FieldByName(label)->AsString(), code);
    }
}

} // namespace

// Finds a dataset of the record frame by object name and type. It throws when the frame or the
// child is absent, so callers use the result without a null test.
template <class T> T *TQProductsF::part(const char *Name) const
{
    T *p = Data ? Data->findChild<T *>(QString::fromLatin1(Name)) : nullptr;
    if (!p)
        throw Exception(FormRegistry::notAvailableMessage(RecordClass));
    return p;
}

TQProductsF::TQProductsF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QProductsF"));
    setWindowTitle(QStringLiteral("Nouveau produit"));
    Data = FormRegistry::instance().createObject(RecordClass, QStringLiteral("Data"), this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    Header = new TqoHeader(this);
    Header->setCaption(QStringLiteral("Nouveau produit"));
    Header->setFixedHeight(26);
    lay->addWidget(Header);
    auto *form = new QFormLayout;
    form->setContentsMargins(12, 10, 12, 6);
    eREF = new QLineEdit(this);
    eREF->setObjectName(QStringLiteral("eREF"));
    // The length limits of the edits equal the PX field sizes declared below (20 for REF, 100 for
    // D and CB); change them together.
    eREF->setMaxLength(20);
    eD = new QLineEdit(this);
    eD->setObjectName(QStringLiteral("eD"));
    eD->setMaxLength(100);
    eFAMILLE = new QComboBox(this);
    eFAMILLE->setObjectName(QStringLiteral("eFAMILLE"));
    eMARQUE = new QComboBox(this);
    eMARQUE->setObjectName(QStringLiteral("eMARQUE"));
    eTVA = new TRxCalcEdit(this);
    eTVA->setObjectName(QStringLiteral("eTVA"));
    eCB = new QLineEdit(this);
    eCB->setObjectName(QStringLiteral("eCB"));
    eCB->setMaxLength(100);
    ePRIX_VENTE = new TRxCalcEdit(this);
    ePRIX_VENTE->setObjectName(QStringLiteral("ePRIX_VENTE"));
    form->addRow(QStringLiteral("Réf. :"), eREF);
    form->addRow(QStringLiteral("Désignation :"), eD);
    form->addRow(QStringLiteral("Famille :"), eFAMILLE);
    form->addRow(QStringLiteral("Marque :"), eMARQUE);
    form->addRow(QStringLiteral("TVA :"), eTVA);
    form->addRow(QStringLiteral("Codes à barres"), eCB);
    form->addRow(QStringLiteral("Prix de vente"), ePRIX_VENTE);
    lay->addLayout(form);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 8);
    bar->addStretch(1);
    qoSave = new TqoButton(QStringLiteral("&Valider"), this);
    qoSave->setObjectName(QStringLiteral("qoSave"));
    qoCancel = new TqoButton(QStringLiteral("&Annuler"), this);
    qoCancel->setObjectName(QStringLiteral("qoCancel"));
    // Differs from the 1 that a successful save passes to done(), so the caller can tell the two
    // endings apart.
    qoCancel->setModalResult(2);
    qoCancel->setCancel(true);
    for (TqoButton *b : {qoSave, qoCancel}) {
        b->setFixedSize(100, 25);
        bar->addWidget(b);
    }
    lay->addLayout(bar);
    // The save button gets no modal result: the dialog is closed by done(1) at the end of
    // qoSaveClick, so a failed check or a "no" leaves it open with the typed values. Guarded wraps
    // the call because exceptions must not escape a Qt slot.
    connect(qoSave, &TqoButton::clicked, this, [this] { Guarded([this] { qoSaveClick(); }); });
    resize(420, 290);

    PX = new TClientDataSet(this);
    PX->setObjectName(QStringLiteral("PX"));
    PX->FieldDefs() = {
        TFieldDef(QStringLiteral("CODE"), ftInteger),    TFieldDef(QStringLiteral("REF"), ftString, 20),
        TFieldDef(QStringLiteral("D"), ftString, 100),   TFieldDef(QStringLiteral("CB"), ftString, 100),
        TFieldDef(QStringLiteral("FAMILLE"), ftInteger), TFieldDef(QStringLiteral("TVA"), ftFloat),
        TFieldDef(QStringLiteral("MARQUE"), ftInteger),  TFieldDef(QStringLiteral("PRIX_VENTE"), ftFloat)};
    // Runs last because it uses the edits and the field definitions of PX.
    Guarded([this] { FormCreate(); });
}

TQProductsF::~TQProductsF() = default;

void TQProductsF::CheckAllowed()
{
    // Creating a product from a barcode is the "Produits" right, whoever opens the dialog.
    if (!HasRight(Rights::Products))
        throw Exception(
            QStringLiteral("Vous n'êtes pas autorisé à créer des produits.\rImpossible de continuer."));
}

// Order matters here: the datasets are reconnected before any is opened, and the shared lists are
// refreshed before fillLists copies their rows into the combos.
void TQProductsF::FormCreate()
{
    TDM::ApplyFormLook(this);
    TDM::ReconnectDataSets(Data);
    TqoDataSet *produits = part<TqoDataSet>("Produits");
    if (auto *familles = Data->findChild<TDataSet *>(QStringLiteral("Familles"));
        familles && !familles->Active())
        familles->Open();
    if (DM) {
        DM->AttachPostingHandlers(part<TqoDataSet>("PrixProduits"), TDM::ppDuplicatesSkipped);
        DM->AttachPostingHandlers(produits, TDM::ppMasterData);
    }
    // An index is added only when none of that name is defined yet.
    for (const char *index : {"REF", "D", "REF_O"})
        if (produits->IndexDefs().isEmpty() ||
            std::none_of(produits->IndexDefs().cbegin(), produits->IndexDefs().cend(),
                         [index](const TIndexDef &d) { return d.Name == QLatin1String(index); }))
            produits->AddIndex(QString::fromLatin1(index), QString::fromLatin1(index));
    PX->CreateDataSet();
    if (DM) {
        TDM::RefreshDataSet(DM->Marques);
        TDM::RefreshDataSet(DM->Familles);
    }
    fillLists();
    // The company's rate, shown: an untouched rate is the company's, never 0.
    const QVariant tva = CompanyValue(QStringLiteral("TVA"));
    if (!tva.isNull())
        eTVA->setValue(tva.toDouble());
    else
        eTVA->clear();
    // With either setting on, typing starts at the designation instead of the reference.
    const bool automatic =
        CompanyInt(QStringLiteral("FORMAT_PRODUIT")) != 0 || OptTypeGest[Gest::NumericProductCodes];
    (automatic ? eD : eREF)->setFocus(Qt::OtherFocusReason);
    // Leaves PX in insert state, which SetBarcode tests and the first readEdits fills and posts.
    PX->Append();
}

// The record frame's own family list is preferred when open; otherwise the data module's is used.
// With neither, the combo offers just its blank entry.
void TQProductsF::fillLists()
{
    auto *familles = Data->findChild<TDataSet *>(QStringLiteral("Familles"));
    fill(eFAMILLE, familles && familles->Active() ? familles : (DM ? DM->Familles : nullptr),
         QStringLiteral("LIBELLE"));
    fill(eMARQUE, DM ? DM->Marques : nullptr, QStringLiteral("Marque"));
}

void TQProductsF::SetBarcode(const QString &PXCB)
{
    // The edit is what counts on saving, since readEdits copies it over the CB field.
    eCB->setText(PXCB.trimmed());
    if (PX->State() == dsInsert || PX->State() == dsEdit)
        PX->FieldByName(QStringLiteral("CB"))->setAsString(PXCB.trimmed());
}

void TQProductsF::readEdits()
{
    // After a refused save PX is already posted; editing reopens that same row instead of adding a
    // second one.
    if (PX->State() == dsBrowse)
        PX->Edit();
    // Blank text becomes null and the rest is trimmed: "  " gives null, " AB " gives "AB". Null
    // matters because qoSaveClick skips null fields when copying to the product.
    auto text = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed()); };
    PX->FieldByName(QStringLiteral("REF"))->setValue(text(eREF->text()));
    PX->FieldByName(QStringLiteral("D"))->setValue(text(eD->text()));
    PX->FieldByName(QStringLiteral("CB"))->setValue(text(eCB->text()));
    PX->FieldByName(QStringLiteral("FAMILLE"))->setValue(eFAMILLE->currentData());
    PX->FieldByName(QStringLiteral("MARQUE"))->setValue(eMARQUE->currentData());
    // An emptied rate stays null, distinct from a typed 0.
    PX->FieldByName(QStringLiteral("TVA"))
        ->setValue(eTVA->text().trimmed().isEmpty() ? QVariant() : QVariant(eTVA->Value()));
    PX->FieldByName(QStringLiteral("PRIX_VENTE"))
        ->setValue(ePRIX_VENTE->text().trimmed().isEmpty() ? QVariant() : QVariant(ePRIX_VENTE->Value()));
    PX->Post();
}

// Checks and questions all come before the first write, so stopping at one of them creates
// nothing.
void TQProductsF::qoSaveClick()
{
    CheckAllowed();
    readEdits();
    try {
        TDataProduitsF::CheckVatRate(PX->FieldByName(QStringLiteral("TVA"))->Value());
    } catch (const Exception &) {
        // Back on the rate, whole, for the operator to type it again.
        eTVA->setFocus(Qt::OtherFocusReason);
        eTVA->selectAll();
        throw;
    }
    const QString barcode = PX->FieldByName(QStringLiteral("CB"))->AsString().trimmed();
    // A result of 0 means that no product has this barcode.
    if (!barcode.isEmpty() && ProductOfBarcode(barcode) != 0)
        throw Exception(QStringLiteral("Code à barres en double ...\rImpossible de continuer"));
    // 6 is the answer "yes"; anything else returns to the dialog.
    if (barcode.isEmpty() && MsgDlg(QStringLiteral("Le code à barres est vide.\rDésirez-vous continuer ?"),
                                    mtConfirmation, mbYes | mbNo) != 6)
        return;
    const double price = PX->FieldByName(QStringLiteral("PRIX_VENTE"))->AsFloat();
    if (price <= 0 &&
        MsgDlg(QStringLiteral("Le prix que vous avez introduit n'est pas valide.\rDésirez-vous continuer ?"),
               mtConfirmation, mbYes | mbNo) != 6)
        return;

    TqoDataSet *produits = part<TqoDataSet>("Produits");
    auto *q = qobject_cast<TSQLQuery *>(produits->DataSet());
    // Drops a row left pending by an earlier failed save before the statement is replaced.
    if (produits->State() == dsInsert || produits->State() == dsEdit)
        produits->Cancel();
    produits->Close();
    q->setSQL(QStringLiteral("SELECT *\rFROM PRODUITS\rWHERE NATURE=-1"));
    produits->Open();
    // Column defaults are set between Open and Append so that the new row starts with them.
    if (DM && DM->Params && DM->Params->Active())
        if (TField *t = DM->Params->FindField(QStringLiteral("TMARGE")))
            produits->FieldByName(QStringLiteral("TMARGE"))->setDefaultExpression(t->AsString());
    if (OptTypeGest[Gest::ProductDiscountIsAmount])
        produits->FieldByName(QStringLiteral("TREMISE"))->setDefaultExpression(QStringLiteral("1"));
    produits->Append();
    // CB and PRIX_VENTE are left out because they go to their own tables. CODE is never filled in
    // PX here, so it is skipped as null and the product's code comes from the posting.
    for (const char *name : {"CODE", "REF", "D", "FAMILLE", "TVA", "MARQUE"}) {
        TField *from = PX->FieldByName(QString::fromLatin1(name));
        TField *to = produits->FindField(QString::fromLatin1(name));
        if (!to || from->IsNull())
            continue;
        try {
            to->setValue(from->Value());
        } catch (const Exception &) {
            // a value the product's column cannot hold is left to its default
        }
    }
    // Nature 1 also passes the test in ModifPMP, so such a product can go on to its opening stock.
    if (produits->FieldByName(QStringLiteral("NATURE"))->IsNull())
        produits->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
    produits->Post();
    // Read only after Post: the detail rows and ModifPMP all depend on this code.
    m_created = produits->FieldByName(QStringLiteral("CODE"))->AsInteger();

    m_failures.clear();
    // A price of zero or less that the operator confirmed writes no price row.
    if (price > 0)
        writePrice(m_created, price);
    if (!barcode.isEmpty())
        writeBarcode(m_created, barcode);
    if (!m_failures.isEmpty())
        MsgDlg(QStringLiteral("Le produit a été créé, mais :\r") + m_failures.join(QLatin1Char('\r')),
               mtError, mbOK);
    // Must precede done(1), as the opening stock window is a child of this dialog and takes its
    // position.
    ModifPMP();
    done(1);
}

void TQProductsF::writePrice(int Product, double Price)
{
    TqoDataSet *prix = part<TqoDataSet>("PrixProduits");
    QString refusal;
    try {
        // Inside the try, so a failure to open the price rows is reported like a refused post
        // instead of interrupting the save.
        openDetail(prix, {{QStringLiteral("PRODUIT"), Product}, {QStringLiteral("TARIF"), 1}},
                   TDM::ppDuplicatesSkipped);
        prix->Append();
        prix->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
        prix->FieldByName(QStringLiteral("VALEUR"))->setAsFloat(Price);
        // An EAbort is swallowed without a text; the query below still finds out whether the price
        // was stored.
        prix->Post();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        refusal = e.Message;
    }
    // A refused post leaves the row pending; it is cancelled so that the dataset returns to
    // browsing.
    if (prix->State() == dsInsert || prix->State() == dsEdit)
        prix->Cancel();
    // The handlers may have skipped the row without a word: what counts is what was written.
    const QVariant written =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=? AND TARIF=1"), {Product});
    if (written.isNull())
        m_failures << QStringLiteral("son prix de vente n'a pas été enregistré.") +
                          (refusal.isEmpty() ? QString() : QStringLiteral("\r") + refusal);
}

void TQProductsF::writeBarcode(int Product, const QString &Barcode)
{
    TqoDataSet *cb = part<TqoDataSet>("CB");
    QString refusal;
    try {
        openDetail(cb, {{QStringLiteral("PRODUIT"), Product}}, TDM::ppMasterData);
        // A barcode already in the list abandons the row silently (as on the card).
        cb->OnPostError = [](TDataSet *D, EDatabaseError &, TDataAction &A) {
            A = daAbort;
            D->Cancel();
        };
        cb->Append();
        cb->FieldByName(QStringLiteral("CODEBARRE"))->setAsString(Barcode);
        cb->Post();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        refusal = e.Message;
    }
    if (cb->State() == dsInsert || cb->State() == dsEdit)
        cb->Cancel();
    // Covers both a missing row and a code held by another product: for new product 57, a lookup
    // giving 0 or 12 is reported.
    if (ProductOfBarcode(Barcode) != Product)
        m_failures << QStringLiteral(
                          "son code à barres %1 n'a pas été enregistré : le produit ne sera pas trouvé "
                          "par ce code.")
                              .arg(Barcode) +
                          (refusal.isEmpty() ? QString() : QStringLiteral("\r") + refusal);
}

// Offers the opening stock of the product just created. Natures 0 and 3 are skipped, as are users
// who may not edit initial stock. It relies on `Produits` still standing on the new row.
void TQProductsF::ModifPMP()
{
    TqoDataSet *produits = part<TqoDataSet>("Produits");
    const int nature = produits->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    if (nature == 0 || nature == 3)
        return;
    if (produits->State() == dsEdit)
        produits->Post();
    if (!CanEditInitialStock())
        return;
    TqoDataSet *stock = part<TqoDataSet>("StockInitial");
    openDetail(stock, {{QStringLiteral("PRODUIT"), m_created}}, TDM::ppPlainTables);
    TInitialStore dlg(this);
    dlg.DataSet = stock;
    dlg.Produits = produits;
    dlg.move(pos());
    dlg.exec();
    // Re-reads the product after the window closes, since its stored figures may have changed
    // meanwhile.
    RefreshRecordSafe(produits);
}

void TQProductsF::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget *f = focusWidget();
    auto *combo = qobject_cast<QComboBox *>(f);
    // Enter acts as Tab, except on a button, on a widget whose Tag is 1000, or while a combo's
    // list is open, where it must keep its usual effect.
    if (enter && f && !qobject_cast<TqoButton *>(f) && f->property("Tag").toInt() != 1000 &&
        !(combo && combo->view() && combo->view()->isVisible())) {
        focusNextChild();
        // Returning here keeps Enter from reaching QDialog, which would press the default button.
        return;
    }
    QDialog::keyPressEvent(e);
}
