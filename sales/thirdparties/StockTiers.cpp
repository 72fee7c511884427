/*
 * Lists the stock held by one delegate or depot and lets it be typed in the grid itself. The query
 * also returns a row with a reserved product number, the entry line, where a new product is
 * picked; on the other rows the shelf and quantities are changed. OpenDotation binds the list to a
 * holder, the row editor's callbacks pass the typed values to ConfirmDotation, and a key already
 * listed is settled by MergeDuplicateLine during the post. The constructor's order counts:
 * dataset, grid, editors, then the callbacks that use them.
 */
#include "sales/thirdparties/StockTiers.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/qoDBLookupEdit.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/CardWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// Product number that marks the entry line, the largest signed 32-bit integer. The query in
// createDotations spells out the same number, so both must change together.
constexpr int EntryLine = 2147483647;
}

// Runs from OnPostError, while a Post is failing, and steers it through Action. daAbort is set
// first, so that a refusal or a line not found ends the post; daRetry replaces it once the listed
// line is ready. For instance, with product 12, lot 0 listed at 3 and typed again with 5, the
// listed line ends at 5, not 8.
void MergeDuplicateLine(TDataSet *D, EDatabaseError &E, TDataAction &Action, const QString &KeyFields,
                        const QStringList &Carried, const std::function<bool()> &Ask)
{
    // Errors other than a key violation keep the Action they came with.
    if (E.ErrorCode != DBERR_KEYVIOL)
        return;
    // Key and values are copied before Cancel, which discards the new line they are read from.
    QVariantList key, values;
    for (const QString &f : KeyFields.split(QLatin1Char(';')))
        key << D->FieldByName(f)->Value();
    for (const QString &f : Carried)
        values << D->FieldByName(f)->Value();
    Action = daAbort;
    D->Cancel();
    if (Ask && !Ask())
        return;
    // One key field is searched by its plain value, several by a list: "PRODUIT;LOT" gives two
    // values in that order. If the other line is not among those loaded, Action stays daAbort.
    if (!D->Locate(KeyFields, key.size() == 1 ? key.first() : QVariant(key)))
        return;
    D->Edit();
    for (int i = 0; i < Carried.size(); ++i)
        D->FieldByName(Carried[i])->setValue(values[i]);
    Action = daRetry; // posts the existing line with the new values
}

TStockTiers::TStockTiers(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StockTiers"));
    setWindowTitle(QStringLiteral("StockTiers"));
    createDotations();
    Grid = TCardWindow::addGrid(this, dsDotations,
                                {{"REF", "Réf."},
                                 {"D", "Désignation"},
                                 {"RAYON", "Rayon"},
                                 {"QTEINIT", "Stock initial"},
                                 {"EnCours", "Stock"},
                                 {"CONSTAT", "Constat"}});
    Grid->setReadOnly(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Grid);
    buildEntryLine();
    wireEntryLine();
}

void TStockTiers::createDotations()
{
    Data = new TDataFrame(this);
    // The OR brings in the entry line whoever the holder is. The order by NL matters as well,
    // since OpenDotation expects that line to be the last.
    const TDataFrame::Triplet t = Data->AddDataSet(
        QStringLiteral("Dotations"),
        QStringLiteral("SELECT PRODUIT, LOT, TIERS, RAYON, NL, QTEINIT, MOVEMENT, CONSTAT\nFROM STOCKDOT\n"
                       "WHERE (TIERS=:DELEGUE)OR(PRODUIT=2147483647)\nORDER BY NL"),
        TDM::ppPlainTables, false);
    Dotations = t.Data;
    dsDotations = t.Source;
    for (const char *f : {"REF", "D"})
        Dotations->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    Dotations->AddField(QStringLiteral("EnCours"), ftFloat, 0, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Stock"));
    // The entry line and a line being inserted keep blank names and stock, which also saves their
    // lookups. For the others the stock is the initial quantity plus the movement: 10 and -3 show
    // 7.
    Dotations->OnCalcFields = [](TDataSet *D) {
        const QVariant p = D->FieldByName(QStringLiteral("PRODUIT"))->Value();
        if (p.toInt() == EntryLine || D->State() == dsInsert)
            return;
        D->FieldByName(QStringLiteral("REF"))
            ->setValue(
                SelectValue(TDM::SQLConName, QStringLiteral("SELECT REF FROM PRODUITS WHERE CODE=?"), {p}));
        D->FieldByName(QStringLiteral("D"))
            ->setValue(
                SelectValue(TDM::SQLConName, QStringLiteral("SELECT D FROM PRODUITS WHERE CODE=?"), {p}));
        D->FieldByName(QStringLiteral("EnCours"))
            ->setAsFloat(D->FieldByName(QStringLiteral("QTEINIT"))->AsFloat() +
                         D->FieldByName(QStringLiteral("MOVEMENT"))->AsFloat());
    };
}

void TStockTiers::buildEntryLine()
{
    // The entry line: the product picked on the last row, shelf and quantities on every row.
    Codes = TCardWindow::pickedList(this, QStringLiteral("PX"));
    Lines = new TGridRowEditor(Grid, dsDotations);
    const auto onEntry = [this] { return OnEntryLine(); };
    TDataSet *products = DM ? DM->Produits : nullptr;
    // The loop runs over the addresses of the two members, so one body creates both pickers and
    // the address tells which field to use. Both work on Codes, so the choice is read from PX
    // whichever picker made it.
    for (QWidget **p : {&RefPicker, &DesignationPicker}) {
        const QString f = p == &RefPicker ? QStringLiteral("REF") : QStringLiteral("D");
        *p = TCardWindow::picker(QStringLiteral("x") + f, Codes, products, f);
        Lines->AddEditor(*p, f, TLineEntry::Search, onEntry);
    }
    // The entry line is met on its designation when the company enters its lines that way.
    Lines->Landing = [this] {
        return OnEntryLine() && OptTypeGest[Gest::NewLineOnDesignation] ? DesignationPicker : RefPicker;
    };
    const struct {
        const char *Field;
        QLineEdit **Edit;
        TLineEntry::Role Role;
    } values[] = {{"RAYON", &RayonEdit, TLineEntry::Value},
                  {"QTEINIT", &QteEdit, TLineEntry::Confirming},
                  {"CONSTAT", &ConstatEdit, TLineEntry::Confirming}};
    for (const auto &v : values) {
        *v.Edit = new QLineEdit;
        (*v.Edit)->setObjectName(QStringLiteral("x") + QString::fromLatin1(v.Field));
        Lines->AddEditor(*v.Edit, QString::fromLatin1(v.Field), v.Role);
    }
    // The second function withholds the button on the entry line; DeleteLine tests this again
    // because it can be called directly.
    Lines->AddDeleteButton(
        QStringLiteral("DeleteBtn"), QStringLiteral("Supprime l'article de la liste"),
        [this] { DeleteLine(); }, [this] { return !OnEntryLine(); });
}

void TStockTiers::wireEntryLine()
{
    // Reads a quantity typed with a comma or a point: "12,5" gives 12.5. Empty text, or text that
    // is not a number, gives 0.
    const auto number = [](QLineEdit *E) {
        return E->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    };
    Lines->OnConfirm = [this, number](bool Forward) {
        const int picked = Codes->DataSet()->FieldByName(QStringLiteral("PX"))->AsInteger();
        // A product just added leaves the entry line ready for the next one; from an entry
        // line with nothing picked, Up goes to the listed lines.
        const bool added = OnEntryLine() && picked != 0;
        // added is worked out above because ConfirmDotation moves the cursor. A lot dialog closed
        // without a choice returns false here, before any move.
        if (!ConfirmDotation(picked, number(QteEdit), number(ConstatEdit), RayonEdit->text()))
            return false;
        if (!added)
            Forward ? Dotations->Next() : Dotations->Prior();
        return true;
    };
    // The typed quantity is cleared from any editor. The picked product goes too when the request
    // comes from the quantity or the shelf, and stays when it comes from a picker or from CONSTAT.
    Lines->OnClear = [this](QWidget *Editor) {
        QteEdit->clear();
        if (Editor != QteEdit && Editor != RayonEdit)
            return; // a picker keeps its product, the quantity is typed again
        Codes->DataSet()->Edit();
        Codes->DataSet()->FieldByName(QStringLiteral("PX"))->Clear();
    };
    Lines->OnRowChanged = [this] {
        const bool entry = OnEntryLine();
        // The entry line shows blanks in place of what its row stores, so typing starts from empty
        // edits.
        const auto show = [this, entry](QLineEdit *E, const char *F) {
            E->setText(entry ? QString() : Dotations->FieldByName(QString::fromLatin1(F))->AsString());
        };
        show(RayonEdit, "RAYON");
        show(QteEdit, "QTEINIT");
        show(ConstatEdit, "CONSTAT");
        // The previous choice is dropped, otherwise confirming the entry line again would add the
        // same product once more.
        if (entry) {
            Codes->DataSet()->Edit();
            Codes->DataSet()->FieldByName(QStringLiteral("PX"))->Clear();
            // Arriving on the entry line from the panel itself puts the focus on its picker.
            QWidget *focus = QApplication::focusWidget();
            // Focus is taken over from within this panel alone: a reload while the user works
            // elsewhere does not pull it here, and a picker that already has it keeps it.
            if (focus && focus != RefPicker && focus != DesignationPicker && isAncestorOf(focus))
                FocusAndSelect(Lines->LandingEditor());
        }
    };
}

bool TStockTiers::OnEntryLine() const
{
    return Dotations->Active() && Dotations->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == EntryLine;
}

void TStockTiers::DeleteLine()
{
    if (OnEntryLine() || Dotations->IsEmpty())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionée ?"), mtConfirmation,
               mbYes | mbNo) == 6)
        Dotations->Delete();
}

void TStockTiers::DockTo(QWidget *DockSite)
{
    // In Qt, setParent hides the widget, hence the show() that follows.
    setParent(DockSite);
    if (QLayout *l = DockSite->layout())
        l->addWidget(this);
    show();
    TDM::ApplyFormLook(this);
}

void TStockTiers::OpenDotation(int Holder)
{
    Data->WirePostingHandlers();
    if (DM && DM->Produits && !DM->Produits->Active())
        DM->Produits->Open();
    TX = Holder;
    // The handler holds the holder's code by value, so it is set anew at each opening; one left
    // from an earlier holder would put new lines under that holder.
    Dotations->OnNewRecord = [Holder](TDataSet *D) {
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(Holder);
        D->FieldByName(QStringLiteral("LOT"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("QTEINIT"))->setAsFloat(0);
        D->FieldByName(QStringLiteral("CONSTAT"))->setAsFloat(0);
    };
    Dotations->OnPostError = [this](TDataSet *D, EDatabaseError &E, TDataAction &A) {
        // QTEINIT is the one value carried over: the line already listed keeps its own RAYON and
        // CONSTAT.
        MergeDuplicateLine(D, E, A, QStringLiteral("PRODUIT;LOT"), {QStringLiteral("QTEINIT")}, [] {
            return MsgDlg(QStringLiteral(
                              "Le produit ainsi que le n° de lot figurent déjà dans la liste des "
                              "produits\rDésirez-vous que le logiciel modifie la quantité initiale ?"),
                          mtConfirmation, mbYes | mbNo) == 6;
        });
    };
    // The holder is a query parameter, so the list is closed, given the new value and opened
    // again; the cursor then goes to the end, where the entry line is.
    Dotations->Close();
    qobject_cast<TSQLQuery *>(Dotations->DataSet())->ParamByName(QStringLiteral("DELEGUE"))->setValue(Holder);
    Dotations->Open();
    Dotations->Last();
    // The panel opens on its entry line, ready for a product.
    if (isVisible())
        FocusAndSelect(Lines->LandingEditor());
}

bool TStockTiers::ConfirmDotation(int Product, double Quantity, double Constat, const QString &Rayon)
{
    const bool entry = Dotations->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == EntryLine;
    if (entry) {
        // Leaving the entry line with nothing picked is no error: nothing is recorded and the
        // caller may move on.
        if (Product == 0)
            return true;
        // A product whose LOT is not 0 has its lot chosen by the user; the others are recorded
        // under lot 0. The question comes before Insert, so giving up leaves no half-made line
        // behind.
        int lot = 0;
        if (SelectValue(TDM::SQLConName, QStringLiteral("SELECT LOT FROM PRODUITS WHERE CODE=?"), {Product})
                .toInt() != 0) {
            const std::optional<int> chosen = Service<ILotDialog>::Get()->OpenLots(Product, -1, this);
            if (!chosen)
                return false;
            lot = *chosen;
        }
        // Before the entry line, which stays the last line as the list reads once reopened.
        Dotations->Insert();
        Dotations->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Product);
        Dotations->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
    } else {
        // A listed line keeps its product and lot; the Product argument is not used for it.
        Dotations->Edit();
    }
    Dotations->FieldByName(QStringLiteral("RAYON"))->setAsString(Rayon.trimmed());
    Dotations->FieldByName(QStringLiteral("QTEINIT"))->setAsFloat(Quantity);
    Dotations->FieldByName(QStringLiteral("CONSTAT"))->setAsFloat(Constat);
    // EAbort is what a post stopped by MergeDuplicateLine raises. Other exceptions go on to the
    // caller.
    try {
        Dotations->Post();
    } catch (const EAbort &) {
        // The operator declined to change the line already listed: the entry is dropped.
    }
    // The cursor is now on the line added or changed, so the entry line is looked up again by its
    // number.
    if (entry) // ready for the next product
        Dotations->Locate(QStringLiteral("PRODUIT"), EntryLine);
    return true;
}
