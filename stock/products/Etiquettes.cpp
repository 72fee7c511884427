/*
 * Lists products with a label quantity to type per row and prints that many labels through the
 * report runner. Prix holds the list, and the typed quantities live only in its rows. The search
 * edits and the grid pass the keys to and fro: a search leads to the quantity cell, and Enter
 * there leads to the next row and back to the search chosen as default. On printing, PrepareLabels
 * turns the rows with a quantity into one EP record per label, which the reports read together
 * with the blanks of Vides. The first show must restore the options before the list opens, since
 * the lots option shapes the statement.
 */
#include "stock/products/Etiquettes.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoExDBEdit.h"
#include "components/qoDataLink.h"
#include "platform/Guard.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/services/ProductCard.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/products/DataProduits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace
{
// FormShow reads the options under this key and FormClose writes them back, so the value names in
// the two must stay the same.
const QString PlacementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/Etiquettes");

// The join gives one row per lot, so a product with lots 0, 3 and 5 appears three times, and one
// without any LOTS row does not appear. QTE is the constant 0, so every opening starts without
// quantities; MAJ is what carries typed ones across a reopening.
const QString ListSql = QStringLiteral(
    "SELECT A.CODE, A.REF, A.REF_O, A.D, A.TVA, 0 AS QTE, B.LOT, B.COULEUR, B.TAILLE, A.TREMISE, A.STOCK\r"
    "FROM PRODUITS A, LOTS B\rWHERE (A.NATURE IN (1, 4))\rAND   (B.PRODUIT=A.CODE)");
// Added when lots are not used: it keeps only the lot 0 row of each product.
const QString LotZero = QStringLiteral("\rAND   (B.LOT=0)");

// Column of the list for an index of ePosition. An index out of range is brought to the nearest
// end, so -1 (nothing selected) gives REF.
QString positionField(int index)
{
    // The order must match the items of ePosition and the edits in positionEdit, as all three are
    // read with the same index.
    static const char *fields[] = {"REF", "REF_O", "CB", "D"};
    return QString::fromLatin1(fields[qBound(0, index, 3)]);
}
} // namespace

// The datasets come first because the widgets bind to them: the searches need Prix, the grid and
// navigator dsPrix, the tariff choice dsPrice. Nothing is opened here; that waits for the first
// show.
TFEtiquettes::TFEtiquettes(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FEtiquettes"));
    setWindowTitle(QStringLiteral("Edition des étiquettes"));
    createPriceList();
    createPrintSets();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(buildSearchRow());
    v->addWidget(buildGrid(), 1);
    v->addLayout(buildOptions());
    // Qt emits clicked only for the user's action, not for setChecked, so restoring the option in
    // FormShow does not open the list a second time.
    connect(cbLots, &QCheckBox::clicked, this, [this] { Guarded([this] { OpenLots(); }); });
    buildNavigator();
}

// Builds the list without opening it. The columns CB, NUMERO, eCouleur and eTaille are not in the
// statement; OnCalcFields fills them row by row.
void TFEtiquettes::createPriceList()
{
    Prix = new TSimpleDataSet(this);
    Prix->setObjectName(QStringLiteral("Prix"));
    Prix->setConnectionName(TDM::SQLConName);
    Prix->setPacketRecords(60);
    Prix->InnerQuery()->setPacketRecords(60);
    Prix->AddField(QStringLiteral("CB"), ftString, 100, fkCalculated);
    Prix->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    Prix->AddField(QStringLiteral("eCouleur"), ftString, 100, fkCalculated);
    Prix->AddField(QStringLiteral("eTaille"), ftString, 100, fkCalculated);
    Prix->OnCalcFields = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("CB"))
            ->setAsString(m_barcodes.Of(D->FieldByName(QStringLiteral("CODE"))->AsInteger(), D,
                                        QStringLiteral("CODE")));
        // NUMERO stays empty for lot 0, and no lot number is looked up for it.
        const int lot = D->FieldByName(QStringLiteral("LOT"))->AsInteger();
        if (lot != 0)
            D->FieldByName(QStringLiteral("NUMERO"))
                ->setAsString(LotNumber(D->FieldByName(QStringLiteral("CODE"))->AsInteger(), lot));
        // most products have neither: no lookup for them
        const int colour = D->FieldByName(QStringLiteral("COULEUR"))->AsInteger();
        if (colour != 0)
            D->FieldByName(QStringLiteral("eCouleur"))->setAsString(ColourName(colour));
        const int size = D->FieldByName(QStringLiteral("TAILLE"))->AsInteger();
        if (size != 0)
            D->FieldByName(QStringLiteral("eTaille"))->setAsString(SizeName(size));
    };
    // Runs after each opening, so the reopenings of OpenLots and MAJ also get fresh barcodes and
    // the field rules of setupListFields.
    Prix->AfterOpen = [this](TDataSet *) {
        m_barcodes.Forget();
        setupListFields();
    };
    Prix->AfterRefresh = [this](TDataSet *) { m_barcodes.Forget(); };
    // Rows come only from the statement: one started by the user is cancelled at once.
    Prix->AfterInsert = [](TDataSet *D) { D->Cancel(); };
    // A quantity left empty is stored as 0, so the tests on QTE>0 compare a number.
    Prix->BeforePost = [](TDataSet *D) {
        TField *q = D->FieldByName(QStringLiteral("QTE"));
        if (q->IsNull())
            q->setAsInteger(0);
    };
    dsPrix = new TDataSource(this);
    dsPrix->setObjectName(QStringLiteral("dsPrix"));
    dsPrix->setDataSet(Prix);
}

void TFEtiquettes::createPrintSets()
{
    // Price holds a single row whose CODE is the chosen tariff; it exists so that eTarif has a
    // field to edit.
    Price = new TClientDataSet(this);
    Price->setObjectName(QStringLiteral("Price"));
    Price->FieldDefs() << TFieldDef(QStringLiteral("CODE"), ftInteger);
    dsPrice = new TDataSource(this);
    dsPrice->setDataSet(Price);
    EP = new TClientDataSet(this);
    EP->setObjectName(QStringLiteral("EP"));
    // PrepareLabels appends records by position, so a field added or moved here must be added or
    // moved there too.
    EP->FieldDefs() << TFieldDef(QStringLiteral("REF"), ftString, 50)
                    << TFieldDef(QStringLiteral("PRIX"), ftFloat)
                    << TFieldDef(QStringLiteral("DESIGNATION"), ftString, 100)
                    << TFieldDef(QStringLiteral("CODEBARRE"), ftString, 100)
                    << TFieldDef(QStringLiteral("REF_O"), ftString, 50)
                    << TFieldDef(QStringLiteral("PRODUIT"), ftInteger)
                    << TFieldDef(QStringLiteral("COULEUR"), ftString, 100)
                    << TFieldDef(QStringLiteral("TAILLE"), ftString, 100)
                    << TFieldDef(QStringLiteral("LOT"), ftString, 100)
                    << TFieldDef(QStringLiteral("REMISE"), ftFloat)
                    << TFieldDef(QStringLiteral("TREMISE"), ftSmallint);
    Vides = new TClientDataSet(this);
    Vides->setObjectName(QStringLiteral("Vides"));
    Vides->FieldDefs() << TFieldDef(QStringLiteral("LIBELLE"), ftString, 1);
    // Holds product, quantity and lot while MAJ reopens the list; MAJ also fills it by position.
    PX = new TClientDataSet(this);
    PX->setObjectName(QStringLiteral("PX"));
    PX->FieldDefs() << TFieldDef(QStringLiteral("PRODUIT"), ftInteger)
                    << TFieldDef(QStringLiteral("QTE"), ftInteger)
                    << TFieldDef(QStringLiteral("LOT"), ftInteger);
}

QHBoxLayout *TFEtiquettes::buildSearchRow()
{
    auto *search = new QHBoxLayout;
    // Creates one search edit through the reference to its member, binds it to the list and lets
    // eventFilter see its keys.
    const auto add = [&](TRecherche *&e, const QString &name, const QString &field, const QString &hint) {
        e = new TRecherche(this);
        e->setObjectName(name);
        e->setPlaceholderText(hint);
        e->setDataSet(Prix);
        e->setField(field);
        e->installEventFilter(this);
        search->addWidget(e);
    };
    add(rxRef, QStringLiteral("rxRef"), QStringLiteral("REF"), QStringLiteral("Réf."));
    add(rxRef_O, QStringLiteral("rxRef_O"), QStringLiteral("REF_O"), QStringLiteral("Réf. d'origine"));
    // This edit has no field to search on: CB is calculated, so searchKey resolves the barcode
    // when Enter is pressed.
    add(qoCB, QStringLiteral("qoCB"), QString(), QStringLiteral("Code à barres"));
    add(rxD, QStringLiteral("rxD"), QStringLiteral("D"), QStringLiteral("Désignation"));
    return search;
}

TProGrid *TFEtiquettes::buildGrid()
{
    GP = new TProGrid(this);
    GP->setObjectName(QStringLiteral("GP"));
    GP->setDataSource(dsPrix);
    const QList<QPair<QString, QString>> cols = {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                                                 {QStringLiteral("REF_O"), QStringLiteral("Réf. d'origine")},
                                                 {QStringLiteral("CB"), QStringLiteral("Code à barres")},
                                                 {QStringLiteral("D"), QStringLiteral("Désignation")},
                                                 {QStringLiteral("NUMERO"), LotNumberCaption()},
                                                 {QStringLiteral("eCouleur"), QStringLiteral("Couleur")},
                                                 {QStringLiteral("eTaille"), QStringLiteral("Taille")},
                                                 {QStringLiteral("STOCK"), QStringLiteral("Stock")},
                                                 {QStringLiteral("QTE"), QStringLiteral("Quantité")}};
    for (const auto &c : cols) {
        TFieldColumn *col = GP->AddColumn();
        col->setFieldName(c.first);
        col->Title()->setCaption(c.second);
        col->setWidth(c.first == QLatin1String("D") ? 260 : 100);
    }
    GP->installEventFilter(this);
    // The number of labels is typed over its cell, as every grid typed in place.
    Rows = new TGridRowEditor(GP, dsPrix);
    Rows->RowsOnly = true;
    Rows->AppendAtEnd = false;
    eQTE = Rows->AddField(QStringLiteral("QTE"), TLineEntry::Confirming);
    eQTE->setObjectName(QStringLiteral("eQTE"));
    // The pattern takes digits only and also an empty text, which ends up as 0.
    eQTE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), eQTE));
    // Qt calls the filter installed last first, so m_enterOnRow is set before filters already on
    // this edit see the key.
    eQTE->installEventFilter(this);
    Rows->ClickGivesKeys();
    Rows->OnConfirm = [this](bool Forward) { return confirmRow(Forward); };
    // After Enter the keys land in the default search; after another key there is no landing. The
    // exchange clears the flag, so one Enter counts for one landing.
    Rows->Landing = [this]() -> QWidget * {
        return std::exchange(m_enterOnRow, false) ? positionEdit() : nullptr;
    };
    return GP;
}

// The search edit for the default position, in the same index order as positionField.
QWidget *TFEtiquettes::positionEdit() const
{
    QWidget *edits[] = {rxRef, rxRef_O, qoCB, rxD};
    return edits[qBound(0, ePosition->currentIndex(), 3)];
}

// Enter on the number of labels goes on as Enter from the grid's last column: the row stored, the
// next one (the first after the last) under the search of "Position par défaut :"; Up and Down
// store it and move, the keys staying on the number.
bool TFEtiquettes::confirmRow(bool Forward)
{
    if (Prix->State() == dsEdit)
        try {
            Rows->PostPending();
        } catch (const std::exception &) {
        }
    if (!Forward) {
        Prix->Prior();
    } else if (m_enterOnRow) {
        // The selected column is set before moving, so it matches the search edit that Landing
        // gives the keys to. The end is reached only after a Next from the last row, and the list
        // then wraps to its first row.
        GP->setSelectedIndex(GP->ColumnIndex(positionField(ePosition->currentIndex())));
        Prix->Next();
        if (Prix->Eof())
            Prix->First();
    } else {
        Prix->Next();
    }
    return true;
}

// The quantity cell of the current row under the keys.
void TFEtiquettes::typeLabelsHere()
{
    GP->setSelectedIndex(GP->ColumnIndex(QStringLiteral("QTE")));
    // If the quantity edit cannot take the focus, the grid gets it, so the keys do not stay in the
    // search edit.
    if (!FocusAndSelect(eQTE))
        GP->setFocus();
}

QGridLayout *TFEtiquettes::buildOptions()
{
    auto *opts = new QGridLayout;
    eTarif = new TqoDBLookupEdit(this);
    eTarif->setObjectName(QStringLiteral("eTarif"));
    eTarif->setTitleCaption(QStringLiteral("Tarif :"));
    eTarif->setTitleWidth(60);
    eTarif->setDataSource(dsPrice);
    eTarif->setDataField(QStringLiteral("CODE"));
    auto *tariffs = new TDataSource(this);
    // Without the data module the lookup has no dataset and the tariff choice offers nothing.
    tariffs->setDataSet(DM ? DM->TPrix : nullptr);
    eTarif->setLookupSource(tariffs);
    eTarif->setLookupField(QStringLiteral("CODE"));
    eTarif->setLookupDisplay(QStringLiteral("LIBELLE"));
    opts->addWidget(eTarif, 0, 0);
    auto *vides = new QHBoxLayout;
    vides->addWidget(
        new QLabel(QStringLiteral("Nombre de vides à laisser avant de commencer l'impression"), this));
    eVides = new QSpinBox(this);
    eVides->setObjectName(QStringLiteral("eVides"));
    eVides->setRange(0, 999);
    vides->addWidget(eVides);
    opts->addLayout(vides, 0, 1);
    auto *pos = new QHBoxLayout;
    pos->addWidget(new QLabel(QStringLiteral("Position par défaut :"), this));
    ePosition = new QComboBox(this);
    ePosition->setObjectName(QStringLiteral("ePosition"));
    // The index of these items is stored in the registry, so a new order would change the meaning
    // of positions already saved.
    ePosition->addItems({QStringLiteral("Référence"), QStringLiteral("Référence d'origine"),
                         QStringLiteral("Code à barres"), QStringLiteral("Désignation")});
    pos->addWidget(ePosition);
    opts->addLayout(pos, 1, 0);
    cbAvecCB = new QCheckBox(QStringLiteral("Imprimer uniquement les produits avec code à barres"), this);
    cbAvecCB->setObjectName(QStringLiteral("cbAvecCB"));
    cbRAZ = new QCheckBox(QStringLiteral("Remettre les quantités à zéro \"0\" après impression"), this);
    cbRAZ->setObjectName(QStringLiteral("cbRAZ"));
    // The same default as the one FormShow uses when the stored value is absent.
    cbRAZ->setChecked(true);
    cbInverser = new QCheckBox(QStringLiteral("Inverser référence et référence d'origine"), this);
    cbInverser->setObjectName(QStringLiteral("cbInverser"));
    cbLots = new QCheckBox(QStringLiteral("Utiliser les lots"), this);
    cbLots->setObjectName(QStringLiteral("cbLots"));
    opts->addWidget(cbAvecCB, 1, 1);
    opts->addWidget(cbRAZ, 2, 0);
    opts->addWidget(cbInverser, 2, 1);
    opts->addWidget(cbLots, 3, 0);
    return opts;
}

// The visible buttons offer neither insertion nor deletion, in line with a list whose rows come
// from the statement.
void TFEtiquettes::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Liste des prix"));
    Navigator->setDataSource(dsPrix);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxPost, dxCancel, dxRefresh, dxPrint});
    Navigator->OnExecute = [this](QObject *Sender, int Index, bool &Continue) {
        NavigatorExecute(Sender, Index, Continue);
    };
}

TFEtiquettes::~TFEtiquettes() = default;

void TFEtiquettes::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window can be shown again, after being hidden for instance; the list and its typed
    // quantities must not be reset then.
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TFEtiquettes::FormShow()
{
    Registry r;
    // When the key cannot be opened, the states set in buildOptions stand.
    if (r.OpenKey(PlacementKey, false)) {
        cbAvecCB->setChecked(r.ReadBool(QStringLiteral("AvecCB"), false));
        cbRAZ->setChecked(r.ReadBool(QStringLiteral("RAZ"), true));
        cbInverser->setChecked(r.ReadBool(QStringLiteral("Inverser"), false));
        cbLots->setChecked(r.ReadBool(QStringLiteral("Lots"), false));
        ePosition->setCurrentIndex(r.ReadInteger(QStringLiteral("Position"), 0));
    }
    // Tariff 1 is selected at the start. The test keeps a second row from being added to Price.
    if (!Price->Active()) {
        Price->CreateDataSet();
        Price->AppendRecord({1});
    }
    TDM::ApplyFormLook(this);
    // Comes after the options are restored, because the statement depends on cbLots.
    OpenLots();
    Navigator->Loaded();
}

// Makes QTE the only database column that can be edited. It needs the fields of an open dataset,
// hence the call from AfterOpen.
void TFEtiquettes::setupListFields()
{
    for (TField *f : Prix->Fields())
        if (f->FieldKind() == fkData)
            f->setReadOnly(f->FieldName() != QLatin1String("QTE"));
    TField *q = Prix->FieldByName(QStringLiteral("QTE"));
    q->setReadOnly(false);
    q->setRequired(true);
    // Keeps the digits of whatever was entered: "12a3" gives 123, "-5" gives 5, an empty text
    // gives 0. Digits beyond the range of an int also give 0, as toInt returns 0 when it fails.
    q->OnSetText = [](TField *F, const QString &Text) {
        QString digits;
        for (const QChar c : Text)
            if (c.isDigit())
                digits += c;
        F->setValue(digits.isEmpty() ? QVariant(0) : QVariant(digits.toInt()));
    };
}

// Reopens the list for the current state of cbLots. The quantities are not carried over: each row
// starts again at 0.
void TFEtiquettes::OpenLots()
{
    Prix->Close();
    Prix->setCommandText(ListSql + (cbLots->isChecked() ? QString() : LotZero) +
                         QStringLiteral("\rORDER BY UPPER(A.REF)"));
    Prix->Open();
}

// Reads the list again, for instance after a product was created, without losing the typed
// quantities, the filter or the current row. Quantities are saved to PX by product and lot, the
// list is reopened, and they are then written back to the rows found.
void TFEtiquettes::MAJ(int)
{
    if (!Prix->Active())
        return;
    // A quantity still being edited must be posted first, or the loop over the rows would miss it.
    if (Prix->State() == dsEdit)
        Prix->Post();
    // Both stay null for an empty list, and no row is then searched for at the end.
    const QVariant code = Prix->IsEmpty() ? QVariant() : Prix->FieldByName(QStringLiteral("CODE"))->Value();
    const QVariant lot = Prix->IsEmpty() ? QVariant() : Prix->FieldByName(QStringLiteral("LOT"))->Value();
    const QString filter = Prix->Filter();
    const bool filtered = Prix->Filtered();
    if (PX->Active())
        PX->Close();
    PX->CreateDataSet();
    // The filter is lifted so that quantities on rows it hides are saved too, and so that Locate
    // can find those rows again after the reopening.
    Prix->setFiltered(false);
    // typed quantities are only in the rows read so far
    for (int row = 0; row < Prix->RecordCount(); ++row) {
        const int qte = Prix->valueAt(row, Prix->FieldByName(QStringLiteral("QTE"))).toInt();
        if (qte > 0)
            PX->AppendRecord({Prix->valueAt(row, Prix->FieldByName(QStringLiteral("CODE"))), qte,
                              Prix->valueAt(row, Prix->FieldByName(QStringLiteral("LOT")))});
    }
    Prix->DisableControls();
    Prix->Close();
    Prix->Open();
    // A saved row of product 120, lot 3, quantity 5 puts 5 back on that same lot only. A pair no
    // longer in the list is passed over and its quantity dropped.
    for (PX->First(); !PX->Eof(); PX->Next()) {
        if (Prix->Locate(QStringLiteral("CODE;LOT"),
                         QVariantList{PX->FieldByName(QStringLiteral("PRODUIT"))->Value(),
                                      PX->FieldByName(QStringLiteral("LOT"))->Value()})) {
            Prix->Edit();
            Prix->FieldByName(QStringLiteral("QTE"))
                ->setValue(PX->FieldByName(QStringLiteral("QTE"))->Value());
            Prix->Post();
        }
    }
    Prix->setFilter(filter);
    Prix->setFiltered(filtered);
    // Goes back to the same product and lot, or to any row of the product when that lot is gone.
    if (!code.isNull() && !Prix->Locate(QStringLiteral("CODE;LOT"), QVariantList{code, lot}))
        Prix->Locate(QStringLiteral("CODE"), code);
    Prix->EnableControls();
    PX->Close();
}

// The barcode printed for a product: the shortest one after trimming, passing over empty ones and
// those of 52 characters or more. Of "1234567890123" and "20015" it returns "20015". Between equal
// lengths the first one read wins, and the result is empty when none qualifies.
QString TFEtiquettes::ShortestBarcode(int Code)
{
    QSqlQuery q(DM->SQLCon());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT CODEBARRE\rFROM CODEBARRE\rWHERE PRODUIT=?"));
    q.addBindValue(Code);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    QString best;
    while (q.next()) {
        const QString cb = q.value(0).toString().trimmed();
        if (cb.isEmpty() || cb.size() >= 52)
            continue;
        if (best.isEmpty() || cb.size() < best.size())
            best = cb;
    }
    return best;
}

// Fills EP with one record per label and Vides with one per blank position, leaving both open for
// the report. It walks the list under a temporary filter and puts the former filter back at the
// end.
void TFEtiquettes::PrepareLabels()
{
    // Posted first, so that the filter on QTE takes account of a quantity still being edited.
    if (Prix->State() == dsEdit)
        Prix->Post();
    const QString filter = Prix->Filter();
    const bool filtered = Prix->Filtered();
    Prix->setFilter(QStringLiteral("QTE>0"));
    Prix->setFiltered(true);
    EP->Close();
    EP->CreateDataSet();
    Vides->Close();
    Vides->CreateDataSet();
    for (int i = 0; i < eVides->value(); ++i)
        Vides->AppendRecord({QStringLiteral("-")});
    // Tariff 1 is used while Price is not open.
    const int tarif = Price->Active() ? Price->FieldByName(QStringLiteral("CODE"))->AsInteger() : 1;
    Prix->First();
    while (!Prix->Eof()) {
        const int code = Prix->FieldByName(QStringLiteral("CODE"))->AsInteger();
        const QString barcode = ShortestBarcode(code);
        // With the option on, a product without a usable barcode gets no label, but the reset of
        // quantities further down still applies to it.
        if (!(cbAvecCB->isChecked() && barcode.isEmpty())) {
            PriceResult r;
            GetPrice(0, code, tarif, r);
            // The tax of one unit, UTIC times TIC: 2 and 0.5 give 1, and a null TIC gives 0. As
            // the product is already made here, LabelPrice receives it as TIC with a UTIC of 1;
            // passing the real UTIC would count it twice.
            const QVariant row =
                SelectValue(TDM::SQLConName,
                            QStringLiteral("SELECT COALESCE(UTIC, 1) * COALESCE(TIC, 0) FROM PRODUITS "
                                           "WHERE CODE=?"),
                            {code});
            // the label shows what the customer pays: VAT and the tax per unit included
            const double prix = ProductRules::LabelPrice(Prix->FieldByName(QStringLiteral("TVA"))->AsFloat(),
                                                         r.Prix, 1, row.toDouble());
            QString ref = Prix->FieldByName(QStringLiteral("REF"))->AsString();
            QString refO = Prix->FieldByName(QStringLiteral("REF_O"))->AsString();
            // Only the two printed texts trade places; the product code and the barcode stay the
            // same.
            if (cbInverser->isChecked())
                std::swap(ref, refO);
            // A quantity of 3 gives three identical records.
            const int n = Prix->FieldByName(QStringLiteral("QTE"))->AsInteger();
            for (int i = 0; i < n; ++i)
                EP->AppendRecord({ref, prix, Prix->FieldByName(QStringLiteral("D"))->AsString(), barcode,
                                  refO, code, Prix->FieldByName(QStringLiteral("eCouleur"))->AsString(),
                                  Prix->FieldByName(QStringLiteral("eTaille"))->AsString(), QVariant(),
                                  r.Remise, Prix->FieldByName(QStringLiteral("TREMISE"))->Value()});
        }
        // Each pass must leave the current row exactly once: here by taking it out of the filter,
        // otherwise by Next. Calling Next after the reset as well would skip a product.
        if (cbRAZ->isChecked()) {
            Prix->Edit();
            Prix->FieldByName(QStringLiteral("QTE"))->setAsInteger(0);
            Prix->Post(); // the row leaves the filtered list
        } else {
            Prix->Next();
        }
    }
    Prix->setFilter(filter);
    Prix->setFiltered(filtered);
}

void TFEtiquettes::NavigatorExecute(QObject *, int Index, bool &Continue)
{
    // Only this index is handled; for the others Continue is left as it came.
    if (Index != 11)
        return;
    Continue = false;
    PrepareLabels();
    // The datasets are bound before the report window opens and closed only once ShowModal has
    // returned, because the reports read them in between.
    BindReportDocuments(EP, QStringLiteral("EP"));
    if (frDM)
        frDM->Bind(frDM->eVides, Vides, QStringLiteral("Vides"));
    const auto runner = Service<IReportRunner>::Get();
    runner->SetReportFolder(DocumentReportFolder(QStringLiteral("Etiquettes")));
    runner->ShowModal();
    EP->Close();
    Vides->Close();
}

// Handles a key typed in a search edit without Shift. Handled stays false for keys the edit must
// treat itself, such as letters or arrows inside the text.
void TFEtiquettes::searchKey(TRecherche *Edit, int Key, bool &Handled)
{
    // at the ends of the text the arrows move along the grid's columns
    if (Key == Qt::Key_Left && Edit->BofLine()) {
        // On the first column nothing moves, yet the key still counts as handled.
        if (GP->SelectedIndex() > 0)
            GP->SelectPriorIndex();
        Handled = true;
        return;
    }
    if (Key == Qt::Key_Right && Edit->EofLine()) {
        GP->SelectNextIndex();
        Handled = true;
        return;
    }
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_CapsLock) {
        // Only the barcode search has a lookup to do here; the other searches go straight to the
        // quantity of the current row.
        if (Edit == qoCB) {
            const QString text = qoCB->text().trimmed();
            if (text.isEmpty())
                return;
            // The order of the tests matters: the question is asked only when no product has the
            // barcode.
            if (ProductOfBarcode(text) == 0 &&
                MsgDlg(QStringLiteral("Le code à barres que vous avez introduit n'existe pas.\r"
                                      "Désirez-vous le créer ?"),
                       mtConfirmation, mbYes | mbNo) == 6) {
                // The list is reopened only if the product was created and its barcode now leads
                // to it; MAJ keeps the quantities already typed.
                if (Service<IQuickProduct>::Get()->CreateProduct(text, this) && ProductOfBarcode(text) != 0)
                    MAJ();
            }
            // Looked up again, since the creation above may have just given the barcode a product.
            const int product = ProductOfBarcode(text);
            // Without a product code that can be located in the list, LocateByBarcode does the
            // positioning and the keys stay in the search edit, so no quantity is typed on a row
            // that was not matched here.
            if (product == 0 || product == 2147483647 || !Prix->Locate(QStringLiteral("CODE"), product)) {
                LocateByBarcode(Prix, QStringLiteral("CODE"), text);
                Handled = true;
                return;
            }
        }
        typeLabelsHere();
        Handled = true;
    }
}

bool TFEtiquettes::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // The flag is set anew at each key press, then read by confirmRow and by Landing. The event is
    // passed on, since confirming the row is the work of the row editor.
    if (o == eQTE) {
        // Enter there goes on to the next product's search; Up and Down stay on the numbers.
        m_enterOnRow = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        return QWidget::eventFilter(o, e);
    }
    bool handled = false;
    Guarded([&] {
        // With Shift held, the edit keeps its usual keys, so Shift with an arrow still selects
        // text.
        if (auto *r = qobject_cast<TRecherche *>(o); r && !(k->modifiers() & Qt::ShiftModifier)) {
            searchKey(r, k->key(), handled);
        } else if (o == GP) {
            const int qteColumn = GP->ColumnIndex(QStringLiteral("QTE"));
            if (GP->SelectedIndex() == qteColumn && (k->text().size() == 1 && k->text().at(0).isDigit())) {
                // a digit typed on the grid starts the number over its cell
                typeLabelsHere();
                // The grid received the digit, so a copy is sent to the edit once it has the
                // focus; its selected text is replaced, and typing 7 over 12 gives 7. sendEvent
                // does not take ownership, so the copy is freed here.
                if (eQTE->hasFocus()) {
                    const std::unique_ptr<QEvent> typed(k->clone());
                    QApplication::sendEvent(eQTE, typed.get());
                }
                handled = true;
            } else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Enter moves one column to the right; from the last column it goes to the default
                // column of the next row, as confirmRow does.
                if (GP->SelectedIndex() < GP->Columns().Count() - 1) {
                    GP->SelectNextIndex();
                } else {
                    GP->setSelectedIndex(GP->ColumnIndex(positionField(ePosition->currentIndex())));
                    if (Prix->State() == dsEdit)
                        try {
                            Prix->Post();
                        } catch (const std::exception &) {
                        }
                    Prix->Next();
                    if (Prix->Eof())
                        Prix->First();
                }
                handled = true;
            }
        }
    });
    // Returning true stops the event, so a handled key does not reach the widget as well.
    return handled || QWidget::eventFilter(o, e);
}

void TFEtiquettes::FormClose()
{
    // The options are written once, even if the window receives several close events.
    if (m_closed)
        return;
    m_closed = true;
    Registry r;
    // Unlike in FormShow, the key may be created here, for the first time the options are saved.
    if (r.OpenKey(PlacementKey, true)) {
        r.WriteBool(QStringLiteral("AvecCB"), cbAvecCB->isChecked());
        r.WriteBool(QStringLiteral("RAZ"), cbRAZ->isChecked());
        r.WriteBool(QStringLiteral("Inverser"), cbInverser->isChecked());
        r.WriteBool(QStringLiteral("Lots"), cbLots->isChecked());
        r.WriteInteger(QStringLiteral("Position"), ePosition->currentIndex());
    }
}

void TFEtiquettes::closeEvent(QCloseEvent *e)
{
    // The options are saved before the base class treats the close.
    Guarded([this] { FormClose(); });
    QWidget::closeEvent(e);
}
