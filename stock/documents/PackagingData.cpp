/*
 * Keeps the packaging notes of one nature: a header data set, a line data set, and the SQL that
 * counts, deletes and finds notes. OpenData binds the nature and the year, then OpenLines binds
 * the lines to the current header. A note being inserted has no key yet, so its lines are opened
 * under 0 until PostBE stores it and opens them again. ConfirmRE relies on that order and stores
 * the header before it writes a line.
 */
#include "stock/documents/PackagingData.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "documents/editor/DocumentWidgets.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>

TDataEmballage::TDataEmballage(int Nature, QObject *parent) : TDataFrame(parent), m_nature(Nature)
{
    setObjectName(QStringLiteral("Data"));
    Triplet h = AddDataSet(
        QStringLiteral("BE"),
        QStringLiteral("SELECT *\rFROM BONEMBALLAGE\rWHERE (NATURE=:NATURE)\rAND(EXERCICE=:EXERCICE)"),
        TDM::ppRandomKeys, false);
    QBE = h.Query;
    BE = h.Data;
    dsBE = h.Source;
    BE->AddField(QStringLiteral("EtabliPar"), ftString, 100, fkCalculated);
    BE->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO;OPDATE"));
    BE->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    BE->setIndexName(QStringLiteral("NUMERO"));
    BE->OnCalcFields = [](TDataSet *D) {
        if (DM)
            D->FieldByName(QStringLiteral("EtabliPar"))
                ->setAsString(DM->NomDuCommercial(D->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger()));
    };
    // The OR brings in the entry line (product 2147483647) whatever note is bound, so a note
    // without lines still has a row to type on.
    Triplet l =
        AddDataSet(QStringLiteral("DetailsBE"),
                   QStringLiteral("SELECT *\nFROM DETAILBEMBALLAGE\nWHERE (BE=:BE)OR(PRODUIT=2147483647)"),
                   TDM::ppIncrementedKeys, false);
    QDetailsBE = l.Query;
    DetailsBE = l.Data;
    dsDetailsBE = l.Source;
    OrderedLines.Setup = {.Lines = DetailsBE,
                          .Key = QStringLiteral("NL"),
                          .Placeholder = [this] { return IsPlaceholder(); },
                          .DeleteQuestion =
                              QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"),
                          .Remove = [this] { DetailsBE->Delete(); }};
    DetailsBE->AddField(QStringLiteral("EMBALLAGE"), ftString, 100, fkCalculated);
    DetailsBE->AddIndex(QStringLiteral("NL"), QStringLiteral("NL"));
    DetailsBE->setIndexName(QStringLiteral("NL"));
    // The entry line shows an invitation to click in place of a designation, because its product
    // code stands for no product.
    DetailsBE->OnCalcFields = [](TDataSet *D) {
        const int p = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        D->FieldByName(QStringLiteral("EMBALLAGE"))
            ->setAsString(p == Placeholder ? QStringLiteral("Cliquez ici pour insérer un emballage")
                                           : ProductDesignation(p));
    };
}

// A note being inserted counts as 0, as does an empty list: its CODE is set in PostBE, just before
// it is stored.
int TDataEmballage::code() const
{
    return BE->State() == dsInsert || BE->IsEmpty() ? 0
                                                    : BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

int TDataEmballage::DefaultDepot()
{
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT FIRST 1 DEPOTEMBALLAGE FROM PARAMS"), {})
        .toInt();
}

// Pending header changes are dropped, not stored. The parameters are bound while the query is
// closed, and the index is NUMERO, so Last makes the note with the highest number current.
void TDataEmballage::OpenData()
{
    WirePostingHandlers();
    BE->Cancel();
    BE->Close();
    QBE->ParamByName(QStringLiteral("NATURE"))->setAsInteger(m_nature);
    QBE->ParamByName(QStringLiteral("EXERCICE"))->setAsInteger(CurrentYear);
    BE->Open();
    BE->FieldByName(QStringLiteral("NATURE"))->setDefaultExpression(QString::number(m_nature));
    BE->FieldByName(QStringLiteral("COMMERCIAL"))->setDefaultExpression(QString::number(UserCode));
    BE->Last();
    OpenLines();
}

// Has to run whenever another note becomes current, because the lines are bound by parameter and
// do not follow the header by themselves.
void TDataEmballage::OpenLines()
{
    DetailsBE->Close();
    QDetailsBE->ParamByName(QStringLiteral("BE"))->setAsInteger(code());
    DetailsBE->Open();
    WirePostingHandlers();
}

int TDataEmballage::GetNumero() const
{
    return NextNumber(QStringLiteral("BONEMBALLAGE"), QStringLiteral("(EXERCICE=?)AND(NATURE=?)"),
                      {CurrentYear, m_nature});
}

// Nothing is stored here: the note stays in insertion, without number or key, until PostBE.
void TDataEmballage::NewNote()
{
    if (!BE->Active())
        OpenData();
    BE->Append();
    BE->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    BE->FieldByName(QStringLiteral("NATURE"))->setAsInteger(m_nature);
    BE->FieldByName(QStringLiteral("BL"))->setAsInteger(0);
    // Returns enter the packaging depot, issues leave it.
    const int depot = DefaultDepot();
    // A transfer gets neither side filled, since both of its depots are the operator's choice.
    if (depot != 0 && m_nature == Retour)
        BE->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(depot);
    if (depot != 0 && m_nature == Sortie)
        BE->FieldByName(QStringLiteral("ORIGINE"))->setAsInteger(depot);
    OpenLines();
}

bool TDataEmballage::PostBE(int Number)
{
    if (BE->State() == dsInsert) {
        // A number from 1 up is taken as it is, so 12 gives 12, while 0 gives the next free
        // number. It is settled at posting, not when the note is begun.
        BE->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Number >= 1 ? Number : GetNumero());
        BE->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    }
    if (BE->State() == dsInsert || BE->State() == dsEdit) {
        // Read before Post, which ends the insertion. The lines were opened under 0 and have to be
        // opened again under the new key.
        const bool wasNew = BE->State() == dsInsert;
        BE->Post();
        if (wasNew)
            OpenLines();
    }
    return !BE->IsEmpty() && BE->State() != dsInsert;
}

bool TDataEmballage::IsPlaceholder() const
{
    return !DetailsBE->IsEmpty() &&
           DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Placeholder;
}

// Counted on the server, so the answer does not depend on what DetailsBE holds. An unstored note
// gives 0 without a query.
int TDataEmballage::LineCount() const
{
    if (code() == 0)
        return 0;
    return SelectValue(
               TDM::SQLConName,
               QStringLiteral("SELECT COUNT(*) FROM DETAILBEMBALLAGE WHERE BE=? AND PRODUIT<>2147483647"),
               {code()})
        .toInt();
}

// On an existing line the quantity alone changes; the packaging and the observation are used for a
// new line. A missing header raises an exception rather than returning false.
bool TDataEmballage::ConfirmRE(const LineEntry &E, int Number)
{
    const int Emballage = E.Emballage;
    const QString &Infos = E.Infos;
    const double Quantity = E.Quantity;
    if (Quantity <= 0)
        return false;
    // Read before PostBE, which opens the lines again for a new note and so may change the current
    // row.
    const bool newRow = IsPlaceholder();
    if (newRow && Emballage == 0)
        return false;
    if (!PostBE(Number))
        throw Exception(QStringLiteral("La saisie de l'entête est manquante."));
    if (newRow) {
        const QVariant nl = SelectValue(
            TDM::SQLConName,
            QStringLiteral("SELECT MAX(NL)\nFROM DETAILBEMBALLAGE\nWHERE BE=? AND NL<>2147483647"), {code()});
        DetailsBE->Append();
        DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Emballage);
        DetailsBE->FieldByName(QStringLiteral("BE"))->setAsInteger(code());
        DetailsBE->FieldByName(QStringLiteral("NL"))->setAsInteger(nl.isNull() ? 1 : nl.toInt() + 1);
        DetailsBE->FieldByName(QStringLiteral("INFOS"))->setAsString(Infos);
    } else {
        DetailsBE->Edit();
    }
    DetailsBE->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    PostOrCancel(DetailsBE);
    return true;
}

const QString TDataEmballage::DeleteQuestion =
    QStringLiteral("Êtes vous sûr de vouloir supprimer ce Bon de retour d'emballage ?");

// A note in insertion counts even when no other note is listed, so that it can be abandoned.
TDeletion TDataEmballage::PrepareDelete() const
{
    return BE->Active() && (!BE->IsEmpty() || BE->State() == dsInsert) ? TDeletion::Ask : TDeletion::Nothing;
}

void TDataEmballage::DeleteNote()
{
    if (BE->State() == dsInsert) {
        BE->Cancel();
    } else {
        // The edit is cancelled first, so no pending change is left on a row about to disappear.
        if (BE->State() == dsEdit)
            BE->Cancel();
        const int c = code();
        // The lines and the note go in one transaction, or neither does.
        ExecuteInOneTransaction({{QStringLiteral("DELETE FROM DETAILBEMBALLAGE WHERE BE=?"), {c}},
                                 {QStringLiteral("DELETE FROM BONEMBALLAGE WHERE CODE=?"), {c}}});
        // The rows went by SQL, behind the data set's back, so BE is read again before OpenLines
        // binds the lines to the note now current.
        BE->Refresh();
    }
    OpenLines();
}

// Pending changes are posted first, so a new note has its number and key before it is bound. The
// report name ends with the nature, for instance Emballages/0 for a return.
TReportRequest TDataEmballage::PrintRequest()
{
    if (BE->State() == dsInsert || BE->State() == dsEdit)
        PostBE();
    if (BE->IsEmpty())
        return {};
    return BindDocumentForPrint(BE, QStringLiteral("Emballages/%1").arg(m_nature),
                                m_nature == Transfert ? QStringLiteral("Bon de retour")
                                                      : QStringLiteral("BE"));
}

// The last day runs to 23:59:59, because a bare date would stop at its midnight and miss notes
// stamped later that day. An Origine or Destination of 0 adds no condition.
void TDataEmballage::Find(TSimpleDataSet *List, const QDate &Debut, const QDate &Fin, int Origine,
                          int Destination) const
{
    // The order is the list's index (the finder's "Trier par :").
    QString sql =
        QStringLiteral("SELECT A.CODE, A.NUMERO, A.OPDATE, A.ORIGINE, A.DESTINATION\r\nFROM "
                       "BONEMBALLAGE A WHERE (A.NATURE=%1) AND (A.OPDATE BETWEEN '%2' AND '%3')")
            .arg(m_nature)
            .arg(Debut.toString(Qt::ISODate), Fin.toString(Qt::ISODate) + QStringLiteral(" 23:59:59"));
    if (Origine != 0)
        sql += QStringLiteral(" AND (A.ORIGINE=%1)").arg(Origine);
    if (Destination != 0)
        sql += QStringLiteral(" AND (A.DESTINATION=%1)").arg(Destination);
    List->Close();
    List->setCommandText(sql);
    List->Open();
}

// Lines must already have a command text with a BE parameter.
void TDataEmballage::FindLines(TSimpleDataSet *Lines, int Code)
{
    Lines->Close();
    Lines->InnerQuery()->ParamByName(QStringLiteral("BE"))->setAsInteger(Code);
    Lines->Open();
}
