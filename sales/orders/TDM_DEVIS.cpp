/*
 * Holds the data of a quote: the base class handles header and lines as the Quote description
 * tells it, and this class adds the transport lines of DEVIS_TPM. Tag separates the kinds of
 * quote, since it is written to NATURE in new headers and used to select the series. OpenDetails
 * reloads the transport lines with the ordinary ones. PostTransportLine writes one of them, and
 * the handlers set in the constructor check the lock and number the line during that post.
 */
#include "sales/orders/TDM_DEVIS.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/orders/BCC_Data.h"
#include "sales/documents/DocumentPieces.h"

#include <QDateTime>

using namespace SalesPieces;

// Tells the shared sales code which tables, keys and texts a quote uses. The question marks in
// Series are filled by position from SeriesValues, so the two must change together. Designated
// initializers must also stay in the order in which the fields are declared.
const TSalesDocumentKind TDM_DEVIS::Quote = {
    .Header = "Devis",
    .Lines = "DD",
    .Series = "(NATURE=?) AND (CREATION=?) AND (PFX=?)",
    .UsesPrefix = true,
    .DelayColumn = "BLOCAGE",
    .LastSaved = &LastDevisCode,
    .Products = "SELECT *\r\nFROM PRODUITS_DEVIS",
    .ReportKind = "Devis",
    .NotFound = "Devis introuvable.",
    .HeaderTable = "DEVIS",
    .KeyField = "ID",
    .LinesTable = "DETAILSDEVIS",
    .LineDocument = "ID",
    .LineNumber = "LINE",
    .NewRowDocument = 2147483647,
    .MovementField = nullptr,
    .TiedLines = "SELECT COUNT(*)\nFROM DC\nWHERE DEVIS=?",
    .PrefixChoice = 1,
    .CustomerFieldsOption = -1,
    .CustomerKinds = "0, 1, 5",
    .NegativeLocksPrinted = false,
    .StampInTotal = true,
    .DeleteLineQuestion = "Êtes vous sûr de vouloir supprimer cette ligne ?",
    .DeleteQuestion = "Supprimer ce devis ?",
    .LineNoteField = "INFPRO",
    .LineColourField = "COULEUR",
    .NewLineText = "Cliquer ici pour insérer une nouvelle ligne",
    .CommentRowText = "Cliquer ici pour insérer une nouvelle ligne",
};

TDM_DEVIS::TDM_DEVIS(QObject *parent, int Tag_) : TSalesDocumentData(Quote, parent), Tag(Tag_)
{
    // Second names for the base class's own objects, not copies: a change made through Devis is a
    // change to Header.
    QDevis = QHeader;
    Devis = Header;
    dsDevis = dsHeader;
    DD = Lines;
    dsDD = dsLines;
    const Triplet t =
        AddDataSet(QStringLiteral("TPM"), QStringLiteral("SELECT *\nFROM DEVIS_TPM\nWHERE (ID=:ID)"),
                   TDM::ppIncrementedKeys, false);
    QTPM = t.Query;
    TPM = t.Data;
    dsTPM = t.Source;
    for (const char *name : {"eITINERAIRE", "eTC", "ePT"})
        TPM->AddField(QString::fromLatin1(name), ftString, 100, fkCalculated);
    TPM->AddField(QStringLiteral("eHT"), ftFloat, 0, fkCalculated);
    TPM->setIndexFieldNames(QStringLiteral("LINE"));
    // The list marks the quotes already printed.
    Devis->AddField(QStringLiteral("Imprimé"), ftString, 10, fkCalculated);
    AddPrintedPageTexts(Devis);
    TPM->OnCalcFields = [](TDataSet *D) {
        F(D, "eITINERAIRE")->setAsString(RouteName(F(D, "ITINERAIRE")->AsInteger()));
        F(D, "eTC")->setAsString(LoadingTypeName(F(D, "TC")->AsInteger()));
        F(D, "ePT")->setAsString(GoodsName(F(D, "PT")->AsInteger()));
        // The amount is shown only when both price and distance are known: 2.5 over a distance of
        // 100 gives 250. The discount is not taken off here.
        if (!F(D, "PUHT")->IsNull() && !F(D, "DISTANCE")->IsNull())
            F(D, "eHT")->setAsFloat(F(D, "PUHT")->AsFloat() * F(D, "DISTANCE")->AsFloat());
    };
    // Guards each post, whichever code starts it. On a locked document the row is cancelled before
    // the exception, so the refused change does not stay pending.
    TPM->BeforePost = [this](TDataSet *D) {
        const int reason = CanDocument();
        if (reason != LockNone) {
            D->Cancel();
            throw Exception(EditLockMessage(reason));
        }
        // A missing LINE marks a new row, which gets its document and number only now; an edited
        // row keeps both.
        if (F(D, "LINE")->IsNull()) {
            F(D, "ID")->setValue(DocumentKey());
            F(D, "LINE")->setAsInteger(TPMMax());
        }
    };
    TPM->BeforeDelete = [this](TDataSet *) {
        const int reason = CanDocument();
        if (reason != LockNone)
            throw Exception(EditLockMessage(reason));
    };
    WirePostingHandlers();
}

void TDM_DEVIS::MoreHeaderFields(TDataSet *D)
{
    F(D, "Imprimé")->setAsString(F(D, "PRINTED")->AsInteger() == 1 ? QStringLiteral("Imprimé") : QString());
    ShowPrintedPageTexts(D);
}

// The order must follow the question marks of Quote.Series: NATURE, CREATION, then PFX.
QVariantList TDM_DEVIS::SeriesValues(int Prefix) const
{
    return {Tag, CurrentYear, Prefix};
}

// Fills a new quote with the default validity, guarantee and delivery terms. Parameters that do
// not exist are skipped, and without an open, filled parameter record those fields are left
// untouched.
void TDM_DEVIS::NewHeader(TDataSet *D)
{
    F(D, "NATURE")->setAsInteger(Tag);
    if (DM && DM->Params && DM->Params->Active() && !DM->Params->IsEmpty()) {
        for (const char *f : {"VALIDITE", "TVALIDITE", "GARANTIE", "TGARANTIE", "DELAI", "TDELAI"})
            if (TField *p = DM->Params->FindField(QString::fromLatin1(f)))
                F(D, f)->setValue(p->Value());
    }
    if (Tag == 1)
        F(D, "PRIX")->setAsInteger(1);
}

// CREATION takes the year of OPDATE when it is empty, so a quote dated 15 March 2024 gets 2024. A
// year already there is kept, even if the date changes later.
void TDM_DEVIS::CheckHeader(TDataSet *D)
{
    if (F(D, "CREATION")->IsNull())
        F(D, "CREATION")->setAsInteger(F(D, "OPDATE")->AsDateTime().date().year());
    CheckOrderHeader(D);
}

void TDM_DEVIS::OpenDetails()
{
    TSalesDocumentData::OpenDetails();
    TPM->Close();
    const QVariant key = DocumentKey();
    // With no current document the query is given -1 instead of a null key.
    QTPM->ParamByName(QStringLiteral("ID"))->setValue(key.isNull() ? QVariant(-1) : key);
    TPM->Open();
}

int TDM_DEVIS::TPMMax() const
{
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(LINE)\nFROM DEVIS_TPM\nWHERE (ID=?)"),
                       {DocumentKey()})
               .toInt() +
           1;
}

// True once at least one order in DC refers to this quote; a quote without a key cannot have been
// converted.
bool TDM_DEVIS::IsConverted() const
{
    const QVariant key = DocumentKey();
    return !key.isNull() &&
           !SelectValue(TDM::SQLConName, QStringLiteral("SELECT DEVIS FROM DC WHERE DEVIS=?"), {key})
                .isNull();
}

// Moves the quote to the working date if it is dated in another year, and returns true only when
// the date was changed. A header already being edited is posted along with its other pending
// changes.
bool TDM_DEVIS::MoveToCurrentYear()
{
    if (!Header->Active() || Header->IsEmpty() || F(Header, "OPDATE")->IsNull())
        return false;
    if (F(Header, "OPDATE")->AsDateTime().date().year() == CurrentYear)
        return false;
    if (Header->State() == dsBrowse)
        Header->Edit();
    F(Header, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    Header->Post();
    return true;
}

void TDM_DEVIS::Duplicate(int Origine)
{
    CopyInto("DUPLIQUER_DEVIS", Origine);
}

// Adds or changes one transport line. All the checks come before Append or Edit, so a refused line
// leaves the data set as it was; a price of zero is accepted.
void TDM_DEVIS::PostTransportLine(const TTransportLine &Line, bool New)
{
    if (Line.Itineraire == 0)
        throw Exception(QStringLiteral("Choisissez l'itinéraire de la ligne."));
    if (Line.Distance <= 0)
        throw Exception(QStringLiteral("La distance doit être supérieure à zéro."));
    if (Line.Puht < 0)
        throw Exception(QStringLiteral("Prix négatif"));
    // With no line to change, an edit becomes an addition.
    if (New || TPM->IsEmpty())
        TPM->Append();
    else
        TPM->Edit();
    F(TPM, "ITINERAIRE")->setAsInteger(Line.Itineraire);
    // 0 means nothing chosen for TC and PT and is stored as null.
    F(TPM, "TC")->setValue(Line.Tc ? QVariant(Line.Tc) : QVariant());
    F(TPM, "PT")->setValue(Line.Pt ? QVariant(Line.Pt) : QVariant());
    F(TPM, "DISTANCE")->setAsFloat(Line.Distance);
    // The price stored goes through PriceFactor and rounding, so it can differ from the one passed
    // in.
    F(TPM, "PUHT")->setAsFloat(RoundHalfUp(PriceFactor(), Line.Puht));
    F(TPM, "TVA")->setAsFloat(Line.Tva);
    F(TPM, "REMISE")->setAsFloat(Line.Remise);
    F(TPM, "TREMISE")->setAsInteger(0);
    TPM->Post();
    RefreshHeader();
}
