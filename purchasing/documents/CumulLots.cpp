/*
 * Lets the operator choose one or more lots of a product, type a quantity for each and enter new
 * lots. The grid is read-only; editors laid over its current row write to the dataset Data->Cumul,
 * and newLotRow decides which of them a row offers. The constructor builds every column and
 * editor, then OpenLots loads a product, removes the columns that do not apply and fills the
 * choice lists. From then on showRow brings the lists and dates in line with the current row.
 * Accepting, by double click or from the navigator, goes through Data->AcceptLots and then the
 * FDoIt callback.
 */
#include "purchasing/documents/CumulLots.h"
#include "core/session/OptionNames.h"
#include "purchasing/documents/RowSearches.h"

#include "core/mainwindow/WindowPlacement.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoExDBEdit.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/lineentry/EntryEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace
{
// Where the wizard was left, and the control the operator was in.
const QString LotsPlacementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/Lots");
} // namespace

TFCumulLots::TFCumulLots(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFCumulLots"));
    setWindowTitle(QStringLiteral("Assistant \"Sélection d'un lot\""));
    // Created before the grid, the editors and the navigator, which all bind to its dsCumul
    // source.
    Data = new TCumulLotsData(this);
    auto *l = new QVBoxLayout(this);
    lProduit = new QLabel(this);
    lProduit->setObjectName(QStringLiteral("lProduit"));
    l->addWidget(new QLabel(QStringLiteral("<b>Sélection d'un ou plusieurs lots</b>"), this));
    l->addWidget(lProduit);
    cbAvailable = new QCheckBox(QStringLiteral("Afficher uniquement les lots disponibles"), this);
    cbAvailable->setObjectName(QStringLiteral("cbAvailable"));
    l->addWidget(cbAvailable);
    l->addWidget(buildLotGrid(), 1);
    GLots->setReadOnly(true);
    // Has to exist before the build methods below, since each of them registers its editors with
    // it.
    Lines = new TGridRowEditor(GLots, Data->dsCumul);
    buildNumberEditors();
    buildNewLotEditors();
    Lines->OnRowChanged = [this] { showRow(); };
    buildQuantityEditor();
    TypeInRows(Lines);
    // a lot of a long list is found by its number as it is typed over the number's column; the
    // keys then go to its quantity, where they land on a written lot (a new one starts with its
    // number)
    auto *searches = new TRowSearches(Lines, Data->Cumul);
    // Shares the NUMERO column with eNUMERO without clashing: the search is offered on written
    // lots only, the editor on new ones only.
    LotNumber = searches->Add(QStringLiteral("LotNumber"), QStringLiteral("NUMERO"),
                              [this] { return !Data->Cumul->IsEmpty() && !newLotRow(); });
    searches->Link();
    searches->Next = [this] { return eQX; };
    Lines->Landing = [this]() -> QWidget * { return newLotRow() ? nullptr : eQX; };
    GLots->OnDblClick = [this](QObject *) { AcceptLots(); };
    // The box starts unticked, so lots without stock are listed until the operator hides them.
    // Unticking keeps the filter text and only turns it off.
    connect(cbAvailable, &QCheckBox::toggled, this, GuardSlot([this](bool on) {
                Data->Cumul->setFilter(QStringLiteral("STOCK>0"));
                Data->Cumul->setFiltered(on);
            }));
    buildNavigator();
    // Done last, when all the controls exist, because what is restored includes the control the
    // operator was in.
    RestoreWindowPlacement(this, LotsPlacementKey, true);
}

// Every column is created here, even those the company does not use; OpenLots takes out the ones
// that do not apply once the product and kind are known.
TProGrid *TFCumulLots::buildLotGrid()
{
    GLots = BoundGrid(this, QStringLiteral("GLots"), Data->dsCumul,
                      {{QStringLiteral("NUMERO"), LotNumberCaption()},
                       {QStringLiteral("EXTENSION"), LotExtensionCaption()},
                       {QStringLiteral("eNature"), QStringLiteral("Nature")},
                       {QStringLiteral("_Couleur"), QStringLiteral("Couleur")},
                       {QStringLiteral("_Taille"), QStringLiteral("Taille")},
                       {QStringLiteral("MANUFACTUREDATE"), QStringLiteral("Date de fabrication")},
                       {QStringLiteral("EXPDATE"), QStringLiteral("Date d'expiration")},
                       {QStringLiteral("QX"), QStringLiteral("Quantité")},
                       {QStringLiteral("STOCK"), QStringLiteral("Stock")}},
                      140);
    return GLots;
}

// A lot already written keeps its number here; only its quantity is typed.
bool TFCumulLots::newLotRow() const
{
    TDataSet *C = Data->Cumul;
    // A new lot is either a row still being inserted or a posted row whose LOT is null. A row with
    // any value in LOT, 0 included, counts as written.
    return C->State() == dsInsert || (!C->IsEmpty() && C->FieldByName(QStringLiteral("LOT"))->IsNull());
}

// The editor is a child of the grid's viewport, so its position is in the same coordinates as the
// cells it covers. Its object name is the field's with an "e" in front: QX gives eQX.
TExDBEdit *TFCumulLots::rowEdit(const QString &Field)
{
    auto *e = new TExDBEdit(GLots->viewport());
    e->setObjectName(QStringLiteral("e") + Field);
    e->setDataSource(Data->dsCumul);
    e->setDataField(Field);
    return e;
}

void TFCumulLots::buildNumberEditors()
{
    eNUMERO = rowEdit(QStringLiteral("NUMERO"));
    Lines->AddEditor(eNUMERO, QStringLiteral("NUMERO"), TLineEntry::Value, [this] { return newLotRow(); });
    eEXTENSION = rowEdit(QStringLiteral("EXTENSION"));
    // EXTENSION can be removed by OpenLots, so the column is looked up each time; NUMERO is never
    // removed here and needs no such check.
    Lines->AddEditor(eEXTENSION, QStringLiteral("EXTENSION"), TLineEntry::Value,
                     [this] { return newLotRow() && GLots->ColumnIndex(QStringLiteral("EXTENSION")) >= 0; });
}

void TFCumulLots::buildNewLotEditors()
{
    // What a new lot is besides its number: lists and dates over their columns, each writing
    // its field of the row as it is chosen.
    const auto offered = [this](const QString &Column) {
        // The returned test runs long after this method has ended, so it holds its own copy of the
        // column name.
        return [this, Column] { return newLotRow() && GLots->ColumnIndex(Column) >= 0; };
    };
    const auto write = [this](const QString &Field, const QVariant &Value) {
        TDataSet *C = Data->Cumul;
        // A row only being browsed is put in edit first; one already being inserted or edited
        // takes the value directly. With no row at all the choice is dropped.
        if (C->State() == dsBrowse) {
            if (C->IsEmpty())
                return;
            C->Edit();
        }
        C->FieldByName(Field)->setValue(Value);
    };
    const auto list = [&](const char *Name, const QString &Field, const QString &Column) {
        auto *c = new QComboBox(GLots->viewport());
        c->setObjectName(QString::fromLatin1(Name));
        // activated fires only when the operator picks an item, so an index set by code never
        // writes to the row. The slot copies write, which is local to this method.
        connect(c, &QComboBox::activated, this, GuardSlot([c, Field, write](int) {
                    const QVariant code = c->currentData();
                    // The blank item of the colours and sizes carries a null code; choosing it
                    // empties the field.
                    write(Field, code.isNull() ? QVariant() : code);
                }));
        Lines->AddEditor(c, Column, TLineEntry::Value, offered(Column));
        return c;
    };
    // The third argument is the column the list lies over and the second the field it writes. They
    // differ here: the colour list covers _Couleur but stores its code in COULEUR.
    eNature = list("eNature", QStringLiteral("NATURE"), QStringLiteral("eNature"));
    eCouleur = list("eCouleur", QStringLiteral("COULEUR"), QStringLiteral("_Couleur"));
    eTaille = list("eTaille", QStringLiteral("TAILLE"), QStringLiteral("_Taille"));
    const auto date = [&](const char *Name, const QString &Field) {
        QDateEdit *d = OptionalDateEdit(GLots->viewport(), QString::fromLatin1(Name));
        // Unlike a list's activated, dateChanged also fires when code sets the date; showRow
        // blocks it, or moving to another row would write to that row.
        connect(d, &QDateEdit::dateChanged, this,
                GuardSlot([d, Field, write](const QDate &) { write(Field, OptionalDate(d)); }));
        Lines->AddEditor(d, Field, TLineEntry::Value, offered(Field));
        return d;
    };
    ManufactureDate = date("ManufactureDate", QStringLiteral("MANUFACTUREDATE"));
    eDate = date("eDate", QStringLiteral("EXPDATE"));
}

void TFCumulLots::buildQuantityEditor()
{
    eQX = rowEdit(QStringLiteral("QX"));
    eQX->setAlignment(Qt::AlignRight);
    // Offered on written and new lots alike. The state is tested as well so that the first row
    // being inserted into an empty list also gets its quantity editor.
    Lines->AddEditor(eQX, QStringLiteral("QX"), TLineEntry::Confirming,
                     [this] { return !Data->Cumul->IsEmpty() || Data->Cumul->State() == dsInsert; });
}

void TFCumulLots::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Lots"));
    Navigator->setDataSource(Data->dsCumul);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxEdit, dxPost, dxCancel,
                               dxRefresh, dxSearch, dxPrint, dxAccept});
    // execute sees each button first; when it leaves Continue true, the navigator's own action
    // goes ahead.
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) { execute(Index, Continue); };
    Navigator->Loaded();
}

TFCumulLots::~TFCumulLots()
{
    // The child widgets still exist while this body runs, as QWidget destroys them afterwards, so
    // the placement can still be read from them.
    StoreWindowPlacement(this, LotsPlacementKey, true);
}

// Loads the lots first, because ShowsNature and the list of natures are asked of Data afterwards.
// Columns are only removed here, not put back, so a grid once narrowed stays so for later calls.
void TFCumulLots::OpenLots(int Produit, int Kind)
{
    Data->OpenLots(Produit, Kind);
    lProduit->setText(
        QStringLiteral("Produit : %1 - %2").arg(ProductRef(Produit), ProductDesignation(Produit)));
    if (!Data->ShowsNature())
        GLots->DeleteColumn(QStringLiteral("eNature"));
    // What the company's lot options leave out.
    const std::pair<int, const char *> optional[] = {
        {0, "EXTENSION"}, {1, "MANUFACTUREDATE"}, {2, "EXPDATE"}, {3, "_Couleur"}, {4, "_Taille"}};
    // Each pair ties an index of OptLot to its column. With OptLot[2] off, EXPDATE goes, and the
    // date editor over it is no longer offered because its test cannot find the column.
    for (const auto &[option, column] : optional)
        if (!OptLot[option])
            GLots->DeleteColumn(QString::fromLatin1(column));
    // The lists as they stand: the natures this kind of lot may take, the colours and sizes.
    const auto fill = [](QComboBox *Combo, const QList<QPair<QVariant, QString>> &Items) {
        // Clearing and refilling a combo changes its current index, and the blocker keeps that
        // silent. The clear also stops a second opening from listing the choices twice.
        const QSignalBlocker b(Combo);
        Combo->clear();
        for (const auto &[code, label] : Items)
            Combo->addItem(label, code);
    };
    QList<QPair<QVariant, QString>> natures;
    TDataSet *kinds = Data->TLot;
    for (kinds->First(); !kinds->Eof(); kinds->Next())
        natures.append({kinds->FieldByName(QStringLiteral("CODE"))->Value(),
                        kinds->FieldByName(QStringLiteral("LIBELLE"))->AsString()});
    fill(eNature, natures);
    // The nature's column as wide as its list's longest choice, which would be cut otherwise.
    if (const int c = GLots->ColumnIndex(QStringLiteral("eNature")); c >= 0) {
        eNature->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        TFieldColumn *column = GLots->Columns()[c];
        column->setWidth(qMax(column->Width(), eNature->sizeHint().width()));
    }
    // The two lists keep their labels under different field names, COULEUR for colours and LIBELLE
    // for sizes. Without DM the list pointer is null and only the blank item is offered.
    for (const auto &[combo, list, label] : {std::tuple{eCouleur, DM ? DM->Couleurs : nullptr, "COULEUR"},
                                             std::tuple{eTaille, DM ? DM->Taille : nullptr, "LIBELLE"}}) {
        // The blank first item stands for no colour or size; the natures have none.
        QList<QPair<QVariant, QString>> items{{QVariant(), QString()}};
        if (list) {
            if (!list->Active())
                list->Open();
            for (list->First(); !list->Eof(); list->Next())
                items.append({list->FieldByName(QStringLiteral("CODE"))->Value(),
                              list->FieldByName(QString::fromLatin1(label))->AsString()});
        }
        fill(combo, items);
    }
    // Comes after the columns and lists have changed, so that the row's editors match what is left
    // before one of them is given the focus.
    Lines->Refresh();
    // the operator types at once: the quantity of the first lot, or nothing yet on an empty list
    if (QWidget *e = Lines->LandingEditor())
        FocusAndSelect(e);
    else
        GLots->setFocus();
}

void TFCumulLots::showRow()
{
    TDataSet *C = Data->Cumul;
    // A row being inserted counts even while the dataset is otherwise empty. When there is no row,
    // the lists and dates are shown as they are for null values.
    const bool any = C->Active() && (!C->IsEmpty() || C->State() == dsInsert);
    for (const auto &[combo, field] :
         {std::pair{eNature, "NATURE"}, std::pair{eCouleur, "COULEUR"}, std::pair{eTaille, "TAILLE"}}) {
        const QSignalBlocker b(combo);
        const QVariant v = any ? C->FieldByName(QString::fromLatin1(field))->Value() : QVariant();
        // A null or unknown code falls back to the blank item, and to the first item where the
        // list has no blank. A null COULEUR selects index 0, the blank; a null NATURE shows the
        // first nature, and nothing is written to the row in either case.
        int i = v.isNull() ? -1 : combo->findData(v.toInt());
        if (i < 0)
            i = combo->findData(QVariant());
        combo->setCurrentIndex(qMax(0, i));
    }
    for (const auto &[edit, field] :
         {std::pair{ManufactureDate, "MANUFACTUREDATE"}, std::pair{eDate, "EXPDATE"}}) {
        const QSignalBlocker b(edit);
        ShowOptionalDate(edit, any ? C->FieldByName(QString::fromLatin1(field))->Value() : QVariant());
    }
}

void TFCumulLots::AcceptLots()
{
    // FDoIt is called only when Data accepted the choice and a callback was set. It receives the
    // wizard, and nothing here uses the wizard after that call.
    if (Data->AcceptLots() && FDoIt)
        FDoIt(this);
}

// Runs a navigator action from code by the same path as its buttons: execute first, then the
// navigator's own handling if it is still wanted. Index 13 stops after AcceptLots, while index 0
// goes on to ChData.
void TFCumulLots::NavigatorExecute(int Index)
{
    bool go = true;
    execute(Index, go);
    if (go)
        Navigator->ChData(Index);
}

// Continue set to false means the action was dealt with or refused here; indexes without a case
// leave it as it came.
void TFCumulLots::execute(int Index, bool &Continue)
{
    TDataSet *C = Data->Cumul;
    switch (Index) {
    case 4:
        Continue = false;
        // Appended, so the new lot goes to the end of the list whichever row is current.
        C->Append();
        GLots->setFocus();
        break;
    case 5:
        Continue = false;
        // Only a written lot is deleted, and only after a Yes, which MsgDlg returns as 6. On an
        // empty list or a new row nothing is asked and nothing happens.
        if (!C->IsEmpty() && !C->FieldByName(QStringLiteral("LOT"))->IsNull() &&
            MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce lot de la liste des lots"),
                   mtConfirmation, mbYes | mbNo) == 6)
            C->Delete();
        break;
    case 6:
        // Editing is refused on an empty list and on a row without LOT; a written lot goes on to
        // the navigator's own edit.
        if (C->IsEmpty() || C->FieldByName(QStringLiteral("LOT"))->IsNull())
            Continue = false;
        break;
    case 13:
        Continue = false;
        AcceptLots();
        break;
    default:
        break;
    }
}
