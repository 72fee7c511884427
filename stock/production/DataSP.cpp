/*
 * Keeps the production worksheet, table SP, as a dataset whose rows each hold a product, a recipe
 * and a quantity. OpenFabrication has to run first: it wires the posting handlers and opens both
 * datasets. ConfirmerFab then writes a row, linesBeforePost gives it its key as it is posted, and
 * linesCalcFields works out the texts the grid shows. The row whose CODE is None is the entry row,
 * which ConfirmerFab will not edit and LineDeletable does not accept.
 */
#include "stock/production/DataSP.h"
#include "core/datamodule/Globals.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/services/ReportRunner.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/production/FrameSets.h"

#include <QApplication>
#include <QSqlQuery>

TDataSPF::TDataSPF(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    StockFrames::addSet(this, QStringLiteral("Lines"), QStringLiteral("SELECT *\nFROM SP"),
                        TDM::ppIncrementedKeys, QLines, Lines, dsLines);
    StockFrames::addTextLookups(Lines, {"REF", "D"});
    // The entry row holds the highest int as its CODE, so this sort keeps it below the others.
    StockFrames::sortBy(Lines, QStringLiteral("CODE"));
    Lines->BeforePost = [this](TDataSet *D) { linesBeforePost(D); };
    Lines->OnCalcFields = [this](TDataSet *D) { linesCalcFields(D); };

    Formules =
        StockFrames::productList(this, "Formules", QStringLiteral("SELECT *\nFROM FORMULES"), {"REF", "D"});
    dsFormules = StockFrames::sourceOf(this, "dsFormules", Formules);
}

void TDataSPF::OpenFabrication()
{
    WirePostingHandlers();
    Lines->Close();
    Lines->Open();
    Lines->Last();
    if (Formules->Active())
        Formules->Refresh();
    else
        Formules->Open();
}

bool TDataSPF::OnEntryRow() const
{
    return Lines->Active() && !Lines->IsEmpty() &&
           Lines->FieldByName(QStringLiteral("CODE"))->AsInteger() == None;
}

void TDataSPF::linesBeforePost(TDataSet *D)
{
    TField *code = D->FieldByName(QStringLiteral("CODE"));
    // An edited row already has its CODE and keeps it.
    if (!code->IsNull())
        return;
    // Keys run upwards from the bottom of the range; the entry row holds the top.
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    // The entry row is left out because its key would win MAX and adding 1 would overflow. With
    // -2147483640 as the highest key, the next row gets -2147483639; an empty plan starts at
    // -2147483647.
    q.exec(QStringLiteral("SELECT MAX(CODE)\nFROM SP\nWHERE (CODE<>2147483647)"));
    const QVariant max = q.next() ? q.value(0) : QVariant();
    code->setAsInteger(max.isNull() ? -2147483647 : max.toInt() + 1);
}

void TDataSPF::linesCalcFields(TDataSet *D)
{
    const int p = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    const bool entry = D->FieldByName(QStringLiteral("CODE"))->AsInteger() == None;
    D->FieldByName(QStringLiteral("REF"))->setAsString(entry || p == 0 ? QString() : ProductRef(p));
    D->FieldByName(QStringLiteral("D"))
        ->setAsString(entry    ? QStringLiteral("Cliquez ici pour insérer un produit.")
                      : p == 0 ? QString()
                               : ProductDesignation(p));
}

TLineOutcome TDataSPF::ConfirmerFab(bool NewRow, double Quantity)
{
    const TLineOutcome declined = TLineOutcome::declined(TLineField::Quantity);
    // A new row copies product and recipe from the current record of Formules, so without one
    // there is nothing to write.
    if (NewRow && (!Formules->Active() || Formules->IsEmpty()))
        return declined;
    if (Quantity <= 0) {
        QApplication::beep();
        return declined;
    }
    if (NewRow) {
        Lines->Append();
        Lines->FieldByName(QStringLiteral("PRODUIT"))
            ->setAsInteger(Formules->FieldByName(QStringLiteral("CODE"))->AsInteger());
        Lines->FieldByName(QStringLiteral("FORMULE"))
            ->setAsInteger(Formules->FieldByName(QStringLiteral("FORMULE"))->AsInteger());
    } else {
        if (OnEntryRow() || Lines->IsEmpty())
            return declined;
        Lines->Edit();
    }
    Lines->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    StockFrames::postOrDrop(Lines);
    return TLineOutcome::written();
}

bool TDataSPF::LineDeletable() const
{
    return Lines->Active() && !Lines->IsEmpty() && !OnEntryRow();
}

// Requires LineDeletable() to be true: the current row is deleted without a further check here.
void TDataSPF::DeleteLine()
{
    Lines->Delete();
}

TReportRequest TDataSPF::PrintRequest() const
{
    // The templates read SP and the recipes themselves: the rows are loaded, not bound.
    return {Lines, DocumentReportFolder(QStringLiteral("SP"))};
}
