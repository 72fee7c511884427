/*
 * Runs the supplier orders: it lists them, numbers and saves an order's header, and adds, changes
 * or deletes its lines. BC holds the order headers, DBCF the lines of one order and Produits the
 * articles that can be put on a line. OpenOrders fills a one-row Criteria set, and FindOrders
 * turns that row into the list. A line is written only after its header has been posted, because
 * the line stores the header's CODE. After lines are written or removed, the order's row or its
 * lines are read again, so that the grids show what the database now holds.
 */
#include "purchasing/documents/BCF_Data.h"

#include "components/qoDataSet.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/documents/Amounts.h"
#include "purchasing/imports/FormTools.h"

#include <QDateTime>
#include <QtMath>

TDM_BCF::TDM_BCF(QObject *parent) : TPurchaseFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet bc =
        AddDataSet(QStringLiteral("BC"), QStringLiteral("SELECT *\nFROM BCF"), TDM::ppIncrementedKeys, false);
    QBC = bc.Query;
    BC = bc.Data;
    dsBC = bc.Source;
    BC->setTag(-1);
    // The list opens on its newest order, its last row (see OpenOrders): a packet at a time.
    BC->setPacketRecords(100);
    // These four columns are not in the BCF table. BCCalcFields fills them for the row at hand, so
    // they can be shown but have nothing to be saved to.
    BC->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated);
    BC->AddField(QStringLiteral("FX"), ftString, 100, fkCalculated);
    BC->AddField(QStringLiteral("EtabliPar"), ftString, 100, fkCalculated);
    BC->AddField(QStringLiteral("eEtat"), ftString, 100, fkCalculated);
    BC->BeforePost = [this](TDataSet *D) { BCBeforePost(D); };
    BC->OnCalcFields = [this](TDataSet *D) { BCCalcFields(D); };

    // The OR also brings in the rows whose product is 2147483647, whatever order they belong to.
    // An order without lines therefore still shows the "insert a new line" row, which
    // DBCFCalcFields words and ConfirmBC takes as the request for a new line.
    const Triplet lines =
        AddDataSet(QStringLiteral("DBCF"),
                   QStringLiteral("SELECT *\nFROM DETAILSBCF\nWHERE (BC=:BC)OR(PRODUIT=2147483647)"),
                   TDM::ppIncrementedKeys, false);
    QDBCF = lines.Query;
    DBCF = lines.Data;
    dsDBCF = lines.Source;
    DBCF->setTag(-1);
    for (const char *f : {"REF", "D", "TEXTE"})
        DBCF->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    DBCF->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    DBCF->BeforePost = [this](TDataSet *D) { DBCFBeforePost(D); };
    DBCF->OnCalcFields = [this](TDataSet *D) { DBCFCalcFields(D); };

    const Triplet products = AddDataSet(
        QStringLiteral("Produits"),
        QStringLiteral("SELECT CODE, REF, D, REF_O, STOCK, CMUP, TVA, TREMISE, PRIX_REF, RECEP\r\nFROM "
                       "PRODUITS\r\nWHERE (NATURE IN (1,2))"),
        TDM::ppPlainTables, false);
    QProduits = products.Query;
    Produits = products.Data;
    dsProduits = products.Source;
    Produits->AddField(QStringLiteral("QX"), ftFloat, 0, fkCalculated);
    Produits->AddField(QStringLiteral("QU"), ftFloat, 0, fkCalculated);
    Produits->OnCalcFields = [this](TDataSet *D) { ProduitsCalcFields(D); };
    KeyedByCode(Produits);
    ReadAsNeeded(Produits);

    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    for (const char *f : {"FOURNISSEUR", "PRODUIT", "MODELE", "FX", "CB", "DFX", "RFX", "FFX", "AFX", "UID"})
        Criteria->FieldDefs() << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() << TFieldDef(QStringLiteral("DEBUT"), ftDate)
                          << TFieldDef(QStringLiteral("FIN"), ftDate);
    // CreateDataSet builds the in-memory table from the field definitions, so a new criterion has
    // to be declared above this call.
    Criteria->CreateDataSet();
    SetDocument(BC, DBCF, QStringLiteral("DETAILSBCF"), QStringLiteral("BC"));
    OrderedLines.Setup.DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?");
    // The order's row is read again after a line goes, so that changes the database has made to
    // its amounts reach the list and the calculated TTC.
    OrderedLines.Setup.Remove = [this] {
        DBCF->Delete();
        BC->RefreshRecord();
    };
    OrderedLines.Setup.NoteField = QStringLiteral("INFOSBCF");
    OrderedLines.Setup.ColourField = QStringLiteral("COULEUR");
    OrderedLines.Setup.NoColour = Placeholder;
    WirePostingHandlers();
}

TDM_BCF::~TDM_BCF() = default;

int TDM_BCF::NextBCF()
{
    // The number is sought within the current fiscal year only, so two orders of different years
    // may carry the same NUMERO. CODE, taken in NextCode without a year, is what lines use to
    // point to their order.
    return NextNumber(QStringLiteral("BCF"), QStringLiteral("(EXERCICE=?)"), {CurrentYear});
}

int TDM_BCF::NextCode()
{
    // Results of -1, 0 and 1 are all replaced by 2, so the codes given here stay clear of those
    // three. For example, 1 becomes 2 while 57 is kept.
    const int code = NextKey(QStringLiteral("BCF"));
    return code >= -1 && code <= 1 ? 2 : code;
}

void TDM_BCF::OpenOrders()
{
    // The indexes are added once per object, since OpenOrders may run again and the same names
    // must not be added twice.
    if (!m_indexDefined) {
        m_indexDefined = true;
        BC->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
        BC->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    }
    BC->Close();
    // Closing and creating the set again drops the previous search, so the Append below leaves
    // exactly one criteria row.
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    // The values set here are only defaults. The loop below replaces FX and CB when the current
    // Agents row has a field of the same name that is not null; a missing or null field leaves the
    // default in place.
    Criteria->FieldByName(QStringLiteral("FX"))->setAsInteger(1);
    Criteria->FieldByName(QStringLiteral("CB"))->setAsInteger(1);
    Criteria->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    if (DM && DM->Agents && DM->Agents->Active() && !DM->Agents->IsEmpty())
        for (const char *f : {"FX", "CB", "FFX", "AFX", "DFX"})
            if (TField *a = DM->Agents->FindField(QString::fromLatin1(f)); a && !a->IsNull())
                Criteria->FieldByName(QString::fromLatin1(f))->setValue(a->Value());
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setValue(FiscalYearStart());
    Criteria->FieldByName(QStringLiteral("FIN"))->setValue(FiscalYearEnd());
    Criteria->Post();
    FindOrders();
}

void TDM_BCF::FindOrders()
{
    BC->Close();
    // The template lists the orders by number: the last screen is read from the end, without the
    // year's orders read, or sorted here, before it.
    BC->setIndexName(QString());
    // The supplier and user names kept for BCCalcFields are dropped with the old list, so the
    // reopened one looks them up afresh.
    m_suppliers.Clear();
    m_users.Clear();
    OpenTemplate(Criteria, BC, ExeFolder + QStringLiteral("LocateQueries/BCF.sql"), true);
}

void TDM_BCF::PostBCF(int Number)
{
    // Only a new order receives a number and a code; a changed one keeps both. A Number of 0 or
    // less asks for the next free one, which is how CreateAutomatically calls this. When the order
    // is not being edited, nothing is posted, so callers can call this without testing first.
    if (BC->State() == dsInsert) {
        BC->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Number > 0 ? Number : NextBCF());
        BC->FieldByName(QStringLiteral("CODE"))->setAsInteger(NextCode());
    }
    if (Editing(BC))
        BC->Post();
}

void TDM_BCF::OpenDetails(const QVariant &Order)
{
    OpenLinesOf(QDBCF, QStringLiteral("BC"), Order);
}

void TDM_BCF::BCBeforePost(TDataSet *D)
{
    // The user and the time are stamped on insertion only, so a later change by someone else keeps
    // the original author and date.
    if (D->State() == dsInsert) {
        D->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
        D->FieldByName(QStringLiteral("DT"))->setValue(QDateTime::currentDateTime());
    }
    PurchaseForms::RequireSupplier(D);
    if (D->FieldByName(QStringLiteral("CODE"))->IsNull())
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
    ClearBlankRichText(D, "ENTETE");
    ClearBlankRichText(D, "BASDEPAGE");
}

void TDM_BCF::BCCalcFields(TDataSet *D)
{
    // The discount is taken off the sum of tax and net amount: TVA 200, MHT 1000 and REMISE 50
    // give 1150.
    D->FieldByName(QStringLiteral("TTC"))
        ->setAsFloat(FieldNumber(D, "TVA") + FieldNumber(D, "MHT") - FieldNumber(D, "REMISE"));
    D->FieldByName(QStringLiteral("FX"))
        ->setValue(m_suppliers.Text(D->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger()));
    D->FieldByName(QStringLiteral("EtabliPar"))
        ->setValue(m_users.Text(D->FieldByName(QStringLiteral("UID"))->AsInteger()));
    const int state = D->FieldByName(QStringLiteral("CANCELED"))->AsInteger();
    D->FieldByName(QStringLiteral("eEtat"))
        ->setValue(state == 1   ? QStringLiteral("Annulée")
                   : state == 2 ? QStringLiteral("Livrée")
                                : QString());
}

void TDM_BCF::DBCFBeforePost(TDataSet *D)
{
    // A line without NAUTO is a new one: it gets its own number and is tied to the order current
    // in BC. BC must therefore be on the right order, already with its CODE, when the line is
    // posted. An existing line keeps its link.
    if (D->FieldByName(QStringLiteral("NAUTO"))->IsNull()) {
        D->FieldByName(QStringLiteral("NAUTO"))->setAsInteger(NextLine());
        D->FieldByName(QStringLiteral("BC"))->setValue(BC->FieldByName(QStringLiteral("CODE"))->Value());
    }
    ClearBlankRichText(D, "INFOSBCF");
}

void TDM_BCF::DBCFCalcFields(TDataSet *D)
{
    const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    // The new-line row has no real article, so it gets its fixed wording and leaves before the
    // product lookup and the amount.
    if (product == Placeholder) {
        D->FieldByName(QStringLiteral("REF"))->setValue(QStringLiteral(">>"));
        D->FieldByName(QStringLiteral("TEXTE"))
            ->setValue(QStringLiteral("Cliquer ici pour insérer une nouvelle ligne"));
        return;
    }
    if (!LineProductCalc(D))
        return;
    const QString infos = D->FieldByName(QStringLiteral("INFOS"))->AsString();
    // A text typed on the line takes the place of the article's own description; with INFOS empty,
    // D is shown.
    D->FieldByName(QStringLiteral("TEXTE"))
        ->setValue(infos.isEmpty() ? D->FieldByName(QStringLiteral("D"))->AsString() : infos);
    // A null multiplier counts as 1 rather than 0, which would wipe out the amount. PUHT 10, QTE
    // 3, MQX null and MPRIX 0.5 give 10 * 3 * 1 * 0.5 = 15.
    auto factor = [D](const char *f) {
        TField *x = D->FieldByName(QString::fromLatin1(f));
        return x->IsNull() ? 1.0 : x->AsFloat();
    };
    D->FieldByName(QStringLiteral("MHT"))
        ->setAsFloat(FieldNumber(D, "PUHT") * FieldNumber(D, "QTE") * factor("MQX") * factor("MPRIX"));
}

void TDM_BCF::ProduitsCalcFields(TDataSet *D)
{
    QVariant qx, qu;
    ::PackedQuantities(D->FieldByName(QStringLiteral("RECEP"))->Value(), FieldNumber(D, "STOCK"), qx, qu);
    D->FieldByName(QStringLiteral("QX"))->setValue(qx);
    D->FieldByName(QStringLiteral("QU"))->setValue(qu);
}

TLineOutcome TDM_BCF::ConfirmBC(const TBCFLineEntry &E)
{
    // The test is negated so that a quantity that is not a number is turned away along with zero
    // and negative ones. All the refusals down to the discount check come before PostBCF, so a
    // refused entry leaves the header unsaved too.
    if (!(E.Qte > 0))
        return TLineOutcome::declined(TLineField::Price);
    // An empty result lets the entry continue; otherwise the outcome, which depends on the answers
    // carried in E, goes back to the caller.
    if (const std::optional<TLineOutcome> zero = TLineOutcome::zeroPrice(E.Prix, E.Answers))
        return *zero;
    if (E.Prix < 0)
        return TLineOutcome::refused(QStringLiteral("Prix négatif.\rImpossible de continuer"),
                                     TLineField::Price);
    // Kept in a variable because Append further down moves DBCF off this row, and the choice is
    // still needed after the post.
    const bool placeholder = IsPlaceholderLine();
    if (placeholder && E.SearchEmpty)
        return TLineOutcome::unchanged();
    TDataSet *L = DBCF;
    int product;
    double tva;
    int kind;
    // A new line takes its article, tax rate and discount kind from the current row of Produits.
    // An existing line uses the values it already stores, so a later change of the article's rate
    // does not alter how its price is converted.
    if (placeholder) {
        if (Produits->IsEmpty())
            return TLineOutcome::declined(TLineField::Price);
        product = Produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
        tva = FieldNumber(Produits, "TVA");
        kind = Produits->FieldByName(QStringLiteral("TREMISE"))->AsInteger();
    } else {
        product = L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        tva = FieldNumber(L, "TVA");
        kind = L->FieldByName(QStringLiteral("TREMISE"))->AsInteger();
    }
    // REMISE is an amount when kind is 1 and a rate otherwise, so only the rate goes through the
    // rate check.
    if (const QString why = kind == 1 ? QString() : DiscountRateRefusal(E.Remise); !why.isEmpty())
        return TLineOutcome::refused(why, TLineField::Discount);
    // Prices are stored before tax. With TTC set and a TVA of 20 the factor is 1.2, so a typed
    // price of 120 is stored as 100. A discount amount of 12 becomes 10 in the same way, while a
    // rate of 12 stays 12 because it applies equally to both prices.
    const double factor = E.TTC ? 1 + tva / 100 : 1.0;
    const double discount = kind == 1 ? E.Remise / factor : E.Remise;
    // The header goes first: posting the line copies BC's CODE into it, and a new order has no
    // code until PostBCF gives it one.
    PostBCF(E.Number);
    if (BC->IsEmpty())
        throw Exception(QStringLiteral("Aucun entête n'est défini"));
    const double price = E.Prix / factor;
    if (!placeholder) {
        // Compared after conversion, in the units the line stores, so that retyping the same
        // tax-included price does not count as a change.
        if (SameAmount(E.Qte, FieldNumber(L, "QTE")) && SameAmount(price, FieldNumber(L, "PUHT")) &&
            SameAmount(discount, FieldNumber(L, "REMISE")))
            return TLineOutcome::unchanged();
        L->Edit();
    } else {
        L->Append();
        L->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(product);
    }
    L->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Qte);
    L->FieldByName(QStringLiteral("PUHT"))->setAsFloat(price);
    L->FieldByName(QStringLiteral("REMISE"))->setAsFloat(discount);
    L->Post();
    BC->RefreshRecord();
    if (placeholder)
        L->Last();
    return TLineOutcome::written();
}

void TDM_BCF::ToggleCanceled()
{
    // An order still being inserted is left alone, because this method posts and would save a
    // half-entered header.
    if (!BC->Active() || BC->State() == dsInsert || BC->IsEmpty())
        return;
    const int state = BC->FieldByName(QStringLiteral("CANCELED"))->AsInteger();
    if (BC->State() != dsEdit)
        BC->Edit();
    // The absolute difference flips the flag: 0 gives 1 and 1 gives 0.
    BC->FieldByName(QStringLiteral("CANCELED"))->setAsInteger(qAbs(state - 1));
    BC->Post();
}

void TDM_BCF::DeleteLines()
{
    try {
        // The new-line row is spared by the test on PRODUIT, as the grid needs it to offer the
        // next entry.
        ExecSql(TDM::SQLConName,
                QStringLiteral("DELETE FROM DETAILSBCF\nWHERE (BC=?)\nAND   (PRODUIT<>2147483647)"),
                {BC->FieldByName(QStringLiteral("CODE"))->Value()});
    } catch (const EDatabaseError &) {
        throw Exception(QStringLiteral(
            "Cette commande a fait l'objet d'une livraison complète ou partielle, il n'est pas possible de "
            "la supprimer en entier.\rProcédez à sa suppression ligne par ligne ou annuler le reste de la "
            "commande."));
    }
    // The deletion bypassed DBCF, whose rows are now out of date, so both the header and the lines
    // are read again.
    BC->RefreshRecord();
    OpenDetails(BC->FieldByName(QStringLiteral("CODE"))->Value());
}

void TDM_BCF::CreateAutomatically(int Famille, int Fournisseur)
{
    // An order being inserted passes even when the list is empty, since PostBCF is about to save
    // it.
    if (BC->IsEmpty() && BC->State() != dsInsert)
        throw Exception(QStringLiteral("Aucun entête n'est défini"));
    // The procedure receives the order by its CODE and works in the database, so the header has to
    // be stored there beforehand.
    PostBCF(0);
    if (BC->IsEmpty())
        throw Exception(QStringLiteral("Aucun entête n'est défini"));
    if (HasRealLines())
        throw Exception(
            QStringLiteral("Cette opération est valable uniquement pour les bons n'ayant pas de détails."));
    if (!DM || !DM->Events)
        throw Exception(QStringLiteral("Les critères de l'état ne sont pas disponibles."));
    TClientDataSet *ev = DM->Events;
    if (!ev->Active())
        ev->CreateDataSet();
    // A set already in insert or edit state is used as it is; from browse state the existing row
    // is reused, or one is added if there is none, so that the two criteria can be written.
    if (ev->State() == dsBrowse) {
        if (ev->IsEmpty())
            ev->Append();
        else
            ev->Edit();
    }
    ev->FieldByName(QStringLiteral("FAMILLE"))->setAsInteger(Famille);
    ev->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(Fournisseur);
    DM->AppendEvent();
    // CODE is read once AppendEvent has run, and it is the procedure's first argument: it tells
    // the procedure which row of criteria to use.
    const QVariant ref = ev->FieldByName(QStringLiteral("CODE"))->Value();
    const QVariant order = BC->FieldByName(QStringLiteral("CODE"))->Value();
    try {
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE BCF_A_COMMANDER(?, 0, ?)"), {ref, order});
    } catch (const EDatabaseError &e) {
        // only a folder whose database lacks the procedure is told to reorganise it; any
        // other refusal says what the database refused
        const QString text = e.Message;
        // Both the procedure's name and one of the three phrases must appear. An error raised
        // inside the procedure that merely mentions its name falls through to the general messages
        // below.
        if (text.contains(QStringLiteral("BCF_A_COMMANDER"), Qt::CaseInsensitive) &&
            (text.contains(QStringLiteral("not found"), Qt::CaseInsensitive) ||
             text.contains(QStringLiteral("unknown"), Qt::CaseInsensitive) ||
             text.contains(QStringLiteral("not defined"), Qt::CaseInsensitive)))
            throw Exception(
                QStringLiteral("Fonction non implantée dans votre base de données.\rProcédez à la "
                               "réorganisation des données pour remédier à ce problème"));
        const QString known = KnownErrorText(text);
        throw Exception(known.isEmpty() ? PostRefusedText(text) : known);
    }
    // The procedure wrote its lines directly in the database, so DBCF has to be reopened on the
    // order to show them.
    OpenDetails(order);
}
