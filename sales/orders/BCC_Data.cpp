/*
 * Supplies the shared sales document core with what is particular to customer orders: table names,
 * queries and French texts in Order, and overrides that default, check and complete a header. A
 * new header gets its starting values in NewHeader, goes through CheckHeader, and has its
 * displayed state and plain page texts worked out by MoreHeaderFields. The other methods work on
 * the row where the core's Header, Lines or Produits dataset currently stands, so the cursor
 * position matters before each call.
 */
#include "sales/orders/BCC_Data.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/editor/DocumentWidgets.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/DocumentPieces.h"

using namespace SalesPieces;

// Designated initialisers must keep the order in which TSalesDocumentKind declares its members.
// TiedLines counts the lines of one order whose LIV is not zero, leaving out line number
// 2147483647.
const TSalesDocumentKind TDataBC::Order = {
    .Header = "BC",
    .Lines = "DetailsBC",
    .Series = "(EXERCICE=?)",
    .UsesPrefix = false,
    .DelayColumn = "BLOCAGE",
    .LastSaved = &LastBCCCode,
    .Products = "SELECT *\r\nFROM PC_BCC",
    .ReportKind = "BCC",
    .NotFound = "Commande introuvable.",
    .HeaderTable = "BCC",
    .LinesTable = "DETAILSBCC",
    .LineDocument = "BC",
    .LineNumber = "LINE",
    .MovementField = "LIV",
    .TiedLines = "SELECT COUNT(*)\nFROM DETAILSBCC\nWHERE (BC=?) AND (LINE<>2147483647) AND (LIV<>0)",
    .PrefixChoice = 2,
    .CustomerFieldsOption = 25,
    .NegativeLocksPrinted = false,
    .StampInTotal = true,
    .DeleteLineQuestion = "Êtes vous sûr de vouloir supprimer cette ligne ?",
    .DeleteRefused =
        "Cette commande a fait l'objet d'une livraison complète ou partielle, il n'est pas possible "
        "de la supprimer en entier.\rProcédez à sa suppression ligne par ligne ou annuler le reste "
        "de la commande.",
    .LineNoteField = "INFOSBCC",
    .LineColourField = "COULEUR",
    .NewLineText = "Cliquer ici pour insérer une nouvelle ligne",
    .CommentRowText = "Cliquer ici pour insérer un commentaire",
};

TDataBC::TDataBC(QObject *parent) : TSalesDocumentData(Order, parent)
{
    // These names are aliases of the core's own objects, not copies: moving or editing BC moves or
    // edits Header.
    QBC = QHeader;
    BC = Header;
    dsBC = dsHeader;
    DetailsBC = Lines;
    dsDetailsBC = dsLines;
    // Calculated fields have no column in BCC; MoreHeaderFields fills them for each row.
    BC->AddField(QStringLiteral("eEtat"), ftString, 100, fkCalculated);
    AddPrintedPageTexts(BC);
}

void AddPrintedPageTexts(TDataSet *Header)
{
    for (const char *name : {"ENTETE_TEXTE", "BASDEPAGE_TEXTE"})
        Header->AddField(QString::fromLatin1(name), ftString, 32000, fkCalculated);
}

// The target name is the source name plus _TEXTE, so ENTETE fills ENTETE_TEXTE.
// AddPrintedPageTexts must have created both fields on the same dataset beforehand.
void ShowPrintedPageTexts(TDataSet *D)
{
    for (const char *name : {"ENTETE", "BASDEPAGE"}) {
        QString text;
        TDM::BlobToPlainText(F(D, name), text);
        D->FieldByName(QString::fromLatin1(name) + QStringLiteral("_TEXTE"))->setAsString(text.trimmed());
    }
}

void TDataBC::NewHeader(TDataSet *D)
{
    if (DM && DM->Agents && DM->Agents->Active())
        F(D, "RESERVATION")->setAsInteger(DM->Agents->FieldByName(QStringLiteral("TCOMMANDES"))->AsInteger());
    // FindField lets a parameter table without one of these columns pass: that default is then
    // left unset.
    if (DM && DM->Params && DM->Params->Active() && !DM->Params->IsEmpty()) {
        for (const char *f : {"DELAI", "TDELAI"})
            if (TField *p = DM->Params->FindField(QString::fromLatin1(f)))
                F(D, f)->setValue(p->Value());
    }
    F(D, "ETAT")->setAsInteger(0);
}

void CheckOrderHeader(TDataSet *D)
{
    if (F(D, "CLIENT")->IsNull())
        throw Exception(QStringLiteral("La saisie du client est obligatoire"));
    // The author is written on insertion only, so a colleague who edits the order later does not
    // become its author.
    if (D->State() == dsInsert)
        F(D, "COMMERCIAL")->setAsInteger(UserCode);
    ClearBlankRichText(D, "ENTETE");
    ClearBlankRichText(D, "BASDEPAGE");
}

void TDataBC::CheckHeader(TDataSet *D)
{
    // "Confondre la réf. du BC avec le n° interne"
    if (D->State() == dsInsert && OptTypeGest[Gest::OrderRefIsNumber]) {
        // NUMERO must already be set here: order 57 gets the reference "57". An existing order
        // keeps whatever reference it has.
        F(D, "REFBON")->setAsString(QString::number(F(D, "NUMERO")->AsInteger()));
        F(D, "DATEBON")->setValue(F(D, "OPDATE")->Value());
    }
    CheckOrderHeader(D);
}

void TDataBC::MoreHeaderFields(TDataSet *D)
{
    static const char *const states[] = {"", "Annulée", "Livrée"};
    const int etat = F(D, "ETAT")->AsInteger();
    // The bounds test protects the array: 1 gives "Annulée", 2 gives "Livrée", and a value outside
    // 0 to 2 gives an empty text.
    F(D, "eEtat")->setAsString(etat >= 0 && etat <= 2 ? QString::fromUtf8(states[etat]) : QString());
    ShowPrintedPageTexts(D);
}

bool TDataBC::CalcBC()
{
    RefreshHeader();
    if (!OptTypeGest[Gest::WarnForecastOverCreditLimit] || !Header->Active() || Header->IsEmpty())
        return false;
    const int client = F(Header, "CLIENT")->AsInteger();
    const QVariant max =
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT SOLDEMAX FROM CLIENTS WHERE CODE=?"), {client});
    // A customer without a stored limit counts as limit 0, so a projected balance above zero
    // warns; a negative limit turns the warning off. With a limit of 1000, a balance of 800 and an
    // order of 300, 1100 warns, while exactly 1000 does not.
    const double limit = max.isNull() ? 0 : max.toDouble();
    const double projected = ClientBalance(client) + F(Header, "TotalTTC")->AsFloat();
    return limit >= 0 && limit < projected;
}

void TDataBC::ToggleCancel()
{
    if (!Header->Active() || Header->IsEmpty())
        return;
    if (Header->State() == dsBrowse)
        Header->Edit();
    // The absolute value makes the switch: |0-1| = 1 cancels, |1-1| = 0 resumes.
    F(Header, "ETAT")->setAsInteger(std::abs(F(Header, "ETAT")->AsInteger() - 1));
    Header->Post();
}

int TDataBC::CancelAll()
{
    int cancelled = 0;
    if (!Header->Active() || Header->IsEmpty())
        return 0;
    Header->DisableControls();
    for (Header->First(); !Header->Eof(); Header->Next()) {
        // Only state 0 is touched, so delivered orders stay delivered and those already cancelled
        // are not counted.
        if (F(Header, "ETAT")->AsInteger() != 0)
            continue;
        Header->Edit();
        F(Header, "ETAT")->setAsInteger(1);
        Header->Post();
        ++cancelled;
    }
    Header->EnableControls();
    return cancelled;
}

void TDataBC::Duplicate(int Origine)
{
    CopyInto("DUPLIQUER_BC", Origine);
}

int TDataBC::LotProductOfLine()
{
    if (!Lines->Active() || Lines->IsEmpty() || IsPlaceholder() || ProductOfLine() == 0)
        return 0;
    const int product = ProductOfLine();
    // The product list is re-read so that the LOT flag tested below is the current one. A product
    // that can no longer be found is refused like one without lots.
    Produits->Refresh();
    if (!Produits->Locate(QStringLiteral("CODE"), product) ||
        Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() != 1)
        throw Exception(QStringLiteral("Le produit en question n'est pas un produit gérable par lot"));
    return product;
}

void TDataBC::SetLineLot(int Lot)
{
    if (Lines->State() != dsEdit)
        Lines->Edit();
    Lines->FieldByName(QStringLiteral("LOT"))->setAsInteger(Lot);
    PostLine();
}

// Unlike LotProductOfLine, this answers from the product list as already loaded and never raises a
// refusal of its own. Locate moves the cursor of Produits.
bool TDataBC::AsksLot(int Product)
{
    if (!OptTypeGest[Gest::LotOnCustomerOrder] || Product == 0 || !Produits->Active())
        return false;
    return Produits->Locate(QStringLiteral("CODE"), Product) &&
           Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() == 1;
}
