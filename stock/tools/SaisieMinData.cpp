/*
 * Holds the data of the minimum stock grids: the grids, the rows of the current one and the
 * products that may be listed. Open() opens the lists and calls OpenDetails(), which loads the
 * rows of the current grid and must be called again when another grid becomes current.
 * EnterQuantity() writes one quantity and decides by itself whether a product row is changed or
 * added. The row numbered EntryLine is where a new product is entered.
 */
#include "stock/production/FrameSets.h"
#include "stock/tools/SaisieMinData.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <utility>

TSaisieMinData::TSaisieMinData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    StockFrames::addSet(this, QStringLiteral("Parents"), QStringLiteral("SELECT *\nFROM STOCKS_MIN"),
                        TDM::ppIncrementedKeys, QParents, Parents, dsParents);
    Parents->AddIndex(QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"), ixCaseInsensitive);
    Parents->OnNewRecord = [](TDataSet *D) { D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1); };

    StockFrames::addSet(
        this, QStringLiteral("Details"),
        QStringLiteral("SELECT *\nFROM DETAILS_MIN\nWHERE (PARENT=:PARENT)\nOR    (PARENT=0)"),
        TDM::ppPlainTables, QDetails, Details, dsDetails);
    StockFrames::addTextLookups(Details, {"Ref", "Ref_O", "D", "CB"});
    StockFrames::sortBy(Details, QStringLiteral("NL"));
    Details->OnCalcFields = [](TDataSet *D) {
        const int produit = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        D->FieldByName(QStringLiteral("Ref"))->setAsString(produit == 0 ? QString() : ProductRef(produit));
        D->FieldByName(QStringLiteral("Ref_O"))
            ->setAsString(produit == 0 ? QString() : ProductOriginalRef(produit));
        D->FieldByName(QStringLiteral("D"))
            ->setAsString(produit == 0 ? QString() : ProductDesignation(produit));
    };
    Details->BeforePost = [](TDataSet *D) {
        if (!D->FieldByName(QStringLiteral("NL"))->IsNull())
            return;
        const int owner = D->FieldByName(QStringLiteral("PARENT"))->AsInteger();
        // The entry line's number is left out of the search because a number after 2147483647
        // would not fit an int.
        D->FieldByName(QStringLiteral("NL"))
            ->setAsInteger(NextNumber(QStringLiteral("DETAILS_MIN"),
                                      QStringLiteral("PARENT=? AND NL<>2147483647"), {owner},
                                      QStringLiteral("NL")));
    };

    auto *s = new TSimpleDataSet(this);
    s->setObjectName(QStringLiteral("Produits"));
    s->setConnectionName(TDM::SQLConName);
    s->setCommandText(QStringLiteral(
        "SELECT CODE, REF, D, REF_O\nFROM PRODUITS\nWHERE (NATURE IN (1, 2))\nAND   (ETAT=0)"));
    for (const char *i : {"REF", "D", "REF_O"})
        s->AddIndex(QString::fromLatin1(i), QString::fromLatin1(i), ixCaseInsensitive);
    Produits = s;
    dsProduits = new TDataSource(this);
    dsProduits->setDataSet(Produits);
}

void TSaisieMinData::Open()
{
    WirePostingHandlers();
    if (Produits->Active())
        Produits->Refresh();
    else
        Produits->Open();
    if (!Parents->Active()) {
        Line = -1;
        Parents->Open();
        Parents->Last();
    }
    OpenDetails();
}

void TSaisieMinData::OpenDetails()
{
    // While a grid is being inserted, CODE holds the 1 set by OnNewRecord, which could be another
    // grid's key. Key 0 is used instead, and the query then gives just the PARENT 0 rows.
    const int code = Parents->IsEmpty() || Parents->State() == dsInsert
                         ? 0
                         : Parents->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // The window calls this on each scroll, so rows already open for this grid are kept, with
    // their current row.
    if (code == Line && Details->Active())
        return;
    Line = code;
    Details->Close();
    QDetails->ParamByName(QStringLiteral("PARENT"))->setAsInteger(code);
    Details->Open();
    Details->FieldByName(QStringLiteral("PARENT"))->setDefaultExpression(QString::number(code));
    Details->Last();
}

bool TSaisieMinData::OnEntryLine() const
{
    return Details->Active() && !Details->IsEmpty() &&
           Details->FieldByName(QStringLiteral("NL"))->AsInteger() == EntryLine;
}

bool TSaisieMinData::EnterQuantity(double Quantity)
{
    // Found before the grid is posted, as OpenDetails() may reload the rows and go to the last
    // one, losing the row the quantity was typed on.
    int produit = 0;
    if (OnEntryLine()) {
        if (Produits->Active() && !Produits->IsEmpty())
            produit = Produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
    } else if (!Details->IsEmpty()) {
        produit = Details->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    }
    // For a new grid, Line is 0 and the posted key, say 7, differs from it, so its rows are
    // opened. For a renamed grid the key is the same and the rows stay as they are.
    if (Parents->State() == dsEdit || Parents->State() == dsInsert) {
        Parents->Post();
        OpenDetails();
    }
    if (Parents->IsEmpty())
        throw Exception(QStringLiteral("La grille doit avoir un libellé."));
    // A quantity of 0 is valid and gets written. A grid posted above stays posted even when this
    // returns false.
    if (Quantity < 0 || produit == 0)
        return false;
    const int parent = Parents->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // Avoids listing a product twice in a grid: with product 12 stored at 5, typing 8 turns that
    // row into 8 and adds none.
    if (Details->Locate(QStringLiteral("PARENT;PRODUIT"), QVariantList{parent, produit})) {
        Details->Edit();
    } else {
        Details->Append();
        Details->FieldByName(QStringLiteral("PARENT"))->setAsInteger(parent);
        Details->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
    }
    Details->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    StockFrames::postOrDrop(Details);
    return true;
}
