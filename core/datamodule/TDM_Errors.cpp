// Translation of the database's refusals into French, and the handlers that answer
// duplicate codes and labels (master data, labels of the till, generic code lists).

#include "core/datamodule/TDM.h"
#include "core/session/OptionNames.h"

#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

namespace
{

// Pairs a code, as the database spells it, with the French text shown for it. Code is read as
// Latin-1 and Text as UTF-8, so accents belong in Text and Code stays plain ASCII. A carriage
// return inside Text starts a new line of the message.
struct CodeEntry {
    const char *Code;
    const char *Text;
};

// The codes the database's triggers raise and the constraint names of the same table, in the
// order that decides between two matches starting at one place (the later entry wins).
const CodeEntry CodeTable[] = {
    {"E00100", "Vous tentez de déplacer un bon de caisse vers une table occupée."},
    {"E00101", "Vous ne pouvez pas changer de table pour un bon de caisse validé."},
    {"DDO_", "La saisie du champ douane est obligatoire."},
    {"ST_RESERVATION", "La quantité réservée dépasse la quantité disponible."},
    {"PK_BC_DEVIS", "---"},
    {"DEVIS_CLIENT",
     "Il n'est pas possible de modifier le nom du client pour ce devis.\rCe devis a fait l'objet "
     "d'une conversion en bon de commande."},
    {"BCC_CLIENT", "Il n'est pas possible de modifier le nom du client pour ce bon de commande.\rCe bon de "
                   "commande est issu d'un devis."},
    {"EXEBEC_CLIENT", "Il n'est pas possible de modifier le nom du client pour ce document.\rCe document est "
                      "associé à une facture et/ou à un avoir."},
    {"EXBEC_BL",
     "Il n'est pas possible de supprimer ce bon de charges\rIl est associé à une facture de vente "
     "comme débours"},
    {"EXBEC_RL",
     "Vous n'êtes pas autorisé à effectuer cette opération.\rCette erreur se produit lorsque :\r1. "
     "Vous essayez d'affecter des débours non facturés à un avoir,\r2. Vous essayez de supprimer "
     "d'une facture des débours affectés à des avoirs,\r3. Vous essayez de supprimer un bon de "
     "charges associé à un avoir.\r\rPour remédier à ce problème, supprimez d'abord le débours en "
     "question de la facture d'avoir à laquelle il est associé."},
    {"EXBEC_BE",
     "Il n'est pas possible de supprimer ce bon de charges\rIl est associé à un bon d'entrée comme "
     "charges"},
    {"EXBEC_BEI", "Il n'est pas possible de supprimer ce bon de charges\rIl est associé à un dossier "
                  "d'importation comme charge d'imporation"},
    {"U_LOTS", "Le lot introduit existe déjà"},
    {"C5", "La somme des détails du règlement dépasse le montant du règlement"},
    {"R2",
     "Il n'est pas possible d'attribuer une remise supérieure au prix de vente, d'achat ou de commande"},
    {"R4", "Opération innaplicable\rVérifiez que :\r- Le type de document affecté est valable\r- Le document "
           "affecté appartient bien au tiers sélectionné"},
    {"L2", "Livraison impossible\rLe produit que vous tentez de livrer est périmé."},
    {"S1", "Impossible de supprimer cette ligne.\rCette ligne est issue d'un ou plusieurs mouvements."},
    {"C1", "Impossible de modifier le client."},
    {"C2", "Impossible de modifier le type de vente de ce BL."},
    {"C3", "Impossible de procéder à l'inclusion d'un BM dans un bon de commission"},
    {"I1", "Impossible de valider l'inventaire en cours.\rVeuillez vérifier les stocks de la 3e équipe."},
    {"K1", "La nomenclature du produit que vous venez d'insérer est vide."},
    {"X1", "La quantité saisie dépasse la quantité présente dans le document d'origine."},
    {"X2",
     "Il n'est pas possible de modifier le client ou le type de livraison.\rCe message apparait lorsque vous "
     "essayez de modifier la nature ou le nom du client d'une livraison ayant fait l'objet d'un retour ou "
     "d'une facturation totale ou partielle"},
    {"X3", "Stock négatif."},
    {"X4", "La quantité fournie ou livrée dépasse la quantité commandée"},
    {"X5", "Un BL ne peut avoir plus d'un bon de retour d'emballages"},
    {"X6", "La ligne que vous tentez de retourner a fait l'objet d'une facturation"},
    {"F1", "Ligne facturée."},
    {"F2", "Le présent document possède un avoir, un retour ou il est issu d'autres documents"},
    {"F3",
     "Il n'est pas possible de modifier le client ou le type de livraison.\rCe message apparait lorsque vous "
     "essayez de modifier la nature ou le nom du client d'une facture ayant fait l'objet d'un avoir ou "
     "d'une livraison totale ou partielle"},
    {"D3", "La valeur totale des montant affectés au autres taux dépasse la valeur de la facture d'achat"},
    {"D4", "Vous n'êtes pas autorisé à modifier le nom du délégué sur BL"},
    {"D5", "Erreur\rStock délégué, dépôt ou réparateur en négatif."},
    {"E2", "Impossible de modifier le tiers du fait qu'il est affecté à ce bon une sortie d'emballage."},
    {"M2", "Le présent bon de maintenance est déjà affecté à une livraison"},
    {"M3", "Le présent ordre de réparation est associé à une livraison"},
    {"X8", "Il n'est pas possible de modifier le type d'avoir ou le nom du client."},
    {"X7", "Il n'est pas possible de modifier le type de retour ou le nom du client."},
    {"X9", "Créance maximale autorisée atteinte."},
    {"M4",
     "La ligne que vous avez sélectionné est associée à un bon de maintenance.\rDissocier d'abord le bon de "
     "maintenance associé à cette ligne avant de continuer."},
    {"C7", " La modification du tiers, ou de type de document n'est pas autorisée."},
    {"FM1",
     "Il n'est pas possible de modifier le nom du fournisseur pour cette mission.\r- La présente mission a "
     "fait l'objet d'une facture d'achat\r- Procédez à l'annulation de la facture d'achat pour pouvoir "
     "modifier le nom du fournisseur"},
    {"DOCUMENT_ABSENT", "Cette ligne n'appartient à aucun document enregistré : le document a été supprimé "
                        "entre-temps ou n'a pas encore été enregistré.\rLa ligne n'est pas enregistrée."},
    {"MISSION_FACTUREE",
     "Cette mission ne peut pas être ajoutée à la facture.\rElle a déjà été facturée, elle est marquée "
     "\"Non facturable\" ou elle appartient à un autre client."},
    {"PRODUIT_", "Suppression non autorisée.\r"},
};

// Closing line that KnownErrorText adds to every text it returns. The entries of CodeTable
// therefore leave it out.
const QString Ending = QStringLiteral("\rImpossible de continuer");
// Refusal stored in PendingMessage when the user gives up on a duplicate: by promptInto, by the
// third party loop of ReconcileError and by TreatEdited.
const QString DuplicateRefused = QStringLiteral("Référence en double, impossible de continuer");

// Folds the 26 unaccented letters and leaves other characters alone, so the result does not depend
// on the locale: "c5" is taken for "C5", while "é" and "É" stay different.
inline QChar upAZ(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

// Tells whether pattern stands in text from the zero-based index at. What comes before or after it
// is not looked at, so a short code also matches inside a longer name.
bool matchesAt(const QString &text, const QString &pattern, qsizetype at, bool exactCase)
{
    // An empty pattern counts as no match; otherwise it would match at every position and win each
    // search. The bounds test also makes the text.at() calls below legal, since the last index
    // read is at + pattern.size() - 1.
    if (pattern.isEmpty() || at < 0 || at + pattern.size() > text.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar a = text.at(at + i), b = pattern.at(i);
        if (exactCase ? a != b : upAZ(a) != upAZ(b))
            return false;
    }
    return true;
}

// Parts of a server text that carry a value the user typed (quoted key values, a refused
// value, a statement): nothing is read from them on.
bool carriesUserValue(const QString &part)
{
    // The first, third, fourth and fifth tests look at the start of the part, while value " is
    // searched anywhere because words may precede it. Without this filter, a label typed by the
    // user that happens to contain "X3" could be read as an error code.
    return part.startsWith(QLatin1String("Problematic key value"), Qt::CaseInsensitive) ||
           part.contains(QLatin1String("value \""), Qt::CaseInsensitive) ||
           part.startsWith(QLatin1String("conversion error"), Qt::CaseInsensitive) ||
           part.startsWith(QLatin1String("Statement"), Qt::CaseInsensitive) ||
           part.startsWith(QLatin1String("Data source"), Qt::CaseInsensitive);
}

// A field the dataset does not have gives an invalid QVariant, which callers turn into an empty
// string with toString() or 0 with toInt(). They need no test of their own.
QVariant fieldNew(TDataSet *D, const QString &name)
{
    TField *f = D->FindField(name);
    return f ? f->Value() : QVariant();
}

// Does nothing when the dataset has no such field, so callers may name a field without checking
// that it exists.
void setNew(TDataSet *D, const QString &name, const QVariant &v)
{
    if (TField *f = D->FindField(name))
        f->setNewValue(v);
}

// User input is left out, not thrown away: Qt keeps the clicks and keys queued and delivers them
// once events are processed without this flag.
void processPendingEvents()
{
    // Paints and timers only: a click handled here could start another post of the same
    // dataset in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The common prompt: Annuler leaves Start (or empties it when cancelEmpties); the trimmed
// answer goes into Field, an empty one refuses the change.
void promptInto(TDataSet *D, const QString &prompt, const QString &start, const QString &field,
                bool cancelEmpties, bool upper = false)
{
    // AskNewValue receives this variable both as the proposal to show and as the place for the
    // reply, hence the working copy of start.
    QString answer = start;
    // After a cancel the variable is set again explicitly, so nothing half typed is kept. With
    // start "ab1" and upper set, a cancel writes back "AB1" when cancelEmpties is false, and ends
    // in the refusal when it is true.
    if (!AskNewValue(prompt, answer))
        answer = cancelEmpties ? QString() : start;
    // Trimming comes before the test for emptiness, so an answer made of spaces is refused like an
    // empty one.
    answer = answer.trimmed();
    if (upper)
        answer = answer.toUpper();
    // The refusal is passed on through PendingMessage and not by a return value. A good answer
    // leaves PendingMessage as it was, so a text set earlier by TranslateKnownError stays.
    if (answer.isEmpty())
        PendingMessage = DuplicateRefused;
    else
        setNew(D, field, answer);
}

// Counts the attempts of one refused operation of a live query (post or deletion): attempts
// that follow each other within a short time on the same dataset and record.
int countAttempt(TDataSet *D, const char *property, const QVariant &key)
{
    // The state lives in a dynamic property of the dataset, as a list of three values: count, time
    // of the last attempt in milliseconds, and key. Each dataset therefore counts for itself, and
    // the property name keeps posts apart from deletions.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QVariantList last = D->property(property).toList();
    // The window of 2000 ms runs from the previous attempt, not from the first. Attempts at 0,
    // 1500 and 3000 ms count 1, 2 and 3; another at 5100 ms comes 2100 ms later and starts again
    // at 1. A different key also starts again at 1, as does a property that was not set yet.
    int count = 1;
    if (last.size() == 3 && now - last[1].toLongLong() < 2000 && last[2] == key)
        count = last[0].toInt() + 1;
    D->setProperty(property, QVariantList{count, now, key});
    return count;
}

// Setting an invalid QVariant removes a dynamic property, so the next countAttempt finds an empty
// list and starts at 1.
void forgetAttempts(TDataSet *D, const char *property)
{
    D->setProperty(property, QVariant());
}

// Common way out of TreatEdited and TreatDeleted once PendingMessage holds a text. It abandons the
// edit in progress, resets the counter and throws, so the Action those handlers have set is not
// used on this path.
[[noreturn]] void raiseFromLiveQuery(TDataSet *D, const char *property)
{
    // Cancel is called just for a row being edited or inserted. A refused deletion can arrive here
    // with the dataset in another state, where there is no edit to give up.
    if (D->State() == dsEdit || D->State() == dsInsert)
        D->Cancel();
    forgetAttempts(D, property);
    // The text is copied before PendingMessage is cleared. The exception now carries it, and
    // leaving it in the shared variable could let it appear a second time for a later error.
    const QString text = PendingMessage;
    PendingMessage.clear();
    throw Exception(text);
}

// What the server says in words: the text of the exception raised, without the exception's
// number and name and the place in the trigger ("At trigger ... line ..."), and without the code
// that opens it ("PRODUIT_UTILISE: "). The whole message when it names no exception text.
QString ServerOwnText(const QString &Message)
{
    // ServerNames has already set aside the exception's number, its name and the "At ..." part, so
    // what remains here is the wording. A message with a constraint but no exception text gives an
    // empty list and comes back whole.
    const QStringList texts = ServerNames(Message).Messages;
    if (texts.isEmpty())
        return Message;
    QString text = texts.join(QLatin1Char('\r'));
    // The pattern has no multiline option, so ^ stands for the start of the joined text and one
    // code at most is removed. "PRODUIT_UTILISE: article déjà vendu" becomes "article déjà vendu",
    // and then "Article déjà vendu" once the first letter is raised.
    static const QRegularExpression codePrefix(QStringLiteral("^[A-Z0-9_]+:\\s*"));
    text.remove(codePrefix);
    // The removal can leave nothing when the server sent a code without words, and text[0] needs
    // at least one character.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// ---- Reading the server's text ---------------------------------------------------------------------

TServerNames ServerNames(const QString &Message)
{
    TServerNames n;
    // The hyphen separates only with white space on both sides, so a hyphenated word stays in one
    // part. Line ends of the three usual kinds separate as well.
    static const QRegularExpression split(QStringLiteral("\\s+-\\s+|\\r?\\n|\\r"));
    static const QRegularExpression exceptionPart(QStringLiteral("^exception\\s+\\d+$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // An exception name must be a plain identifier. This tells a real name from a sentence that
    // happens to follow the exception number.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_$]+$"));
    // Captures the quoted name that follows the word constraint or index. Other quoted names, such
    // as that of a table, are not picked up.
    static const QRegularExpression constraintName(QStringLiteral("\\b(?:constraint|index)\\s+\"([^\"]+)\""),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = Message.split(split);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        // Stops the whole walk instead of skipping one part: a typed value may itself contain " -
        // " or a line end, so the parts after it could still belong to it.
        if (carriesUserValue(part))
            break;
        // An exception number at the very end of the message has no name after it. It then falls
        // through to the constraint search, where it yields nothing.
        if (exceptionPart.match(part).hasMatch() && i + 1 < parts.size()) {
            const QString name = parts[i + 1].trimmed();
            // The index is not advanced here, so the next turn of the loop examines this same part
            // on its own and can still find a constraint name in it.
            if (!identifier.match(name).hasMatch())
                continue;
            n.Exceptions << name;
            n.All << name;
            // Moves onto the name just used, so the loop does not read it again as an ordinary
            // part.
            ++i;
            if (i + 1 < parts.size()) {
                const QString text = parts[i + 1].trimmed();
                // The text is optional. A part that gives the place in a trigger, or that carries
                // a typed value, is left unconsumed: the next turn looks at it and, in the second
                // case, ends the walk.
                if (!text.startsWith(QLatin1String("At "), Qt::CaseInsensitive) && !carriesUserValue(text)) {
                    n.Messages << text;
                    // The wording goes into All too, so that KnownErrorText also finds a code that
                    // the trigger wrote in its text and not in the exception's name.
                    n.All << text;
                    ++i;
                }
            }
            continue;
        }
        // One part may name several constraints, and each goes into both lists in reading order.
        auto it = constraintName.globalMatch(part);
        while (it.hasNext()) {
            const QString c = it.next().captured(1);
            n.Constraints << c;
            n.All << c;
        }
    }
    return n;
}

// The names are joined by a line feed, a character that no code contains. A match can therefore
// not begin in one name and end in the next.
QString NamedText(const QString &Message)
{
    return ServerNames(Message).All.join(QLatin1Char('\n'));
}

// Holds constraint and index names only. The handlers that repair duplicates search here, so a
// word of an exception's text cannot pass for a violated constraint.
QString ConstraintText(const QString &Message)
{
    return ServerNames(Message).Constraints.join(QLatin1Char('\n'));
}

// Position counts from 1, unlike matchesAt, hence the subtraction. Position 0 becomes -1 and gives
// false. The comparison ignores the case of unaccented letters.
bool TextMatchesAt(const QString &Text, const QString &Pattern, int Position)
{
    return matchesAt(Text, Pattern, qsizetype(Position) - 1, false);
}

// Returns the index in Rules of the last match, or -1 when there is none. The match that starts
// furthest to the right wins, and at one same start the later rule wins. The text "U_TABLE", a
// line feed, then "U_FJ" gives the rule for U_FJ, wherever it stands in Rules.
int LastNameFound(const QString &Text, const QList<TNameRule> &Rules)
{
    int found = -1;
    for (qsizetype p = 0; p < Text.size(); ++p)
        for (int r = 0; r < Rules.size(); ++r)
            if (matchesAt(Text, QString::fromLatin1(Rules[r].Name), p, Rules[r].ExactCase))
                found = r;
    return found;
}

// Builds the complete French message, or returns an empty string when no code of the table
// appears. Callers rely on that empty string to tell an unknown refusal from a translated one.
// DataSet may be null and serves only to refine the text of F1.
QString KnownErrorText(const QString &Message, TDataSet *DataSet)
{
    const QString named = NamedText(Message);
    int found = -1;
    // The search does not stop at the first hit, because later hits must replace earlier ones. For
    // "EXBEC_BEI", both EXBEC_BE and EXBEC_BEI match at position 0; the second stands later in
    // CodeTable, so its text is used. Moving a longer code before its own prefix would change the
    // message.
    for (qsizetype p = 0; p < named.size(); ++p)
        for (int e = 0; e < int(std::size(CodeTable)); ++e)
            if (matchesAt(named, QString::fromLatin1(CodeTable[e].Code), p, false))
                found = e;
    if (found < 0)
        return QString();
    const QString code = QString::fromLatin1(CodeTable[found].Code);
    QString text = QString::fromUtf8(CodeTable[found].Text);
    // F1 serves for two situations, told apart by DETAIL on the current row: values 7 to 10 give
    // "Ligne livrée.", and other values keep "Ligne facturée.". A null counts as 0 and so keeps
    // the general text, as does a dataset without that field.
    if (code == QLatin1String("F1") && DataSet) {
        if (TField *detail = DataSet->FindField(QStringLiteral("DETAIL"))) {
            const int d = detail->IsNull() ? 0 : detail->AsInteger();
            if (d >= 7 && d <= 10)
                text = QStringLiteral("Ligne livrée.");
        }
    } else if (code == QLatin1String("PRODUIT_")) {
        // The table holds just the heading for this code; the reason comes from the server's own
        // words, placed after the line break that ends the heading.
        text += ServerOwnText(Message);
    }
    return text + Ending;
}

// Turns a database error at commit into an Exception with a readable text: the translation when a
// code is known, the general one otherwise. Exceptions of types not derived from EDatabaseError
// pass through unchanged.
void CommitAction(TActionTransaction &Action)
{
    try {
        Action.Commit();
    } catch (const EDatabaseError &e) {
        QString text = KnownErrorText(e.Message);
        if (text.isEmpty())
            text = QStringLiteral(
                "La base de données n'a pas pu enregistrer votre saisie (connexion perdue, disque "
                "plein ou conflit avec un autre poste) : rien n'a été enregistré.\rVotre saisie "
                "est conservée : réessayez.");
        throw Exception(text);
    }
}

// PendingMessage is shared by all the handlers here. This call replaces what an earlier error left
// in it, so it must come before the repairs: afterwards an empty value means that no code was
// recognised and a filled one is the text to show.
void TranslateKnownError(const QString &Message, TDataSet *DataSet)
{
    PendingMessage.clear();
    PendingMessage = KnownErrorText(Message, DataSet);
}

// ---- Master data ---------------------------------------------------------------------------------------

void TDM::ReconcileError(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                         TReconcileAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    // Repair marks constraints for which a new value can be found or asked; Message marks those
    // that merely get a text. Text is null for Repair, so it may be read for Message alone.
    enum Kind { Repair, Message };
    struct Rule {
        TNameRule Name;
        Kind K;
        const char *Text;
    };
    // A second value of true in a name makes its comparison case-sensitive. A new Repair entry
    // also needs its own branch below; without one the row would be marked as repaired with
    // nothing changed.
    static const Rule rules[] = {
        {{"U_PRODUITS"}, Repair, nullptr},
        {{"U_REMISES"}, Message, "Une remise est déjà affectée pour la même quantité"},
        {{"U_TABLE"}, Message, "Une table portant le même libellé existe déjà"},
        {{"U_DESTINATION"},
         Message,
         "Un autre appareil/ une destination portant le même libellé existe déjà"},
        {{"U_PFX"}, Message, "Préfixe en double"},
        {{"U_ITINERAIRE"}, Message, "L'itinéraire que vous essayez de rajouter existe déjà."},
        {{"U_FJ"}, Repair, nullptr},
        {{"U_TAILLE"}, Repair, nullptr},
        {{"U_RESSOURCES"}, Repair, nullptr},
        {{"U_PALIERS"}, Message, "Il ne peut y avoir deux bases de calculs pour le même palier"},
        {{"U_MP", true}, Repair, nullptr},
        {{"U_COMPTES"}, Repair, nullptr},
        {{"U_CHARGES"}, Repair, nullptr},
        {{"U_CLIENTS", true}, Repair, nullptr},
        {{"U_GROUPES"}, Repair, nullptr},
        {{"U_DELEGUES", true}, Repair, nullptr},
        {{"PK_CODEBARRE", true}, Repair, nullptr},
        {{"U_COULEURS", true}, Repair, nullptr},
        {{"U_CHAUFFEURS"}, Repair, nullptr},
    };
    // Built in the order of rules, so that the index returned by LastNameFound can be used
    // directly on rules.
    QList<TNameRule> names;
    for (const Rule &r : rules)
        names << r.Name;
    const int found = LastNameFound(ConstraintText(E.Message), names);
    const QString name = found >= 0 ? QString::fromLatin1(rules[found].Name.Name) : QString();
    bool repaired = false;
    if (found >= 0 && rules[found].K == Message) {
        // Replaces any translation made above. Since repaired stays false, the last block still
        // decides Action for these constraints, as it does when nothing matched.
        PendingMessage = QString::fromUtf8(rules[found].Text);
    } else if (found >= 0 && UpdateKind != ukDelete) {
        // Set before the branches, so raCorrect applies unless a branch changes it. Three of them,
        // for U_CLIENTS, U_GROUPES and U_CHAUFFEURS, turn it into raSkip when no automatic code
        // can be given.
        repaired = true;
        Action = raCorrect;
        const int tag = DataSet->Tag();
        const QString ref = fieldNew(DataSet, QStringLiteral("REF")).toString();
        const QString productPrompt = QStringLiteral(
            "Référence en double\rLe code que vous avez inséré existe déjà, Veuillez insérer un autre code");
        if (name == QLatin1String("U_COMPTES")) {
            promptInto(
                DataSet,
                QStringLiteral("Référence en double\rLe n° de compte que vous avez inséré existe déjà, "
                               "Veuillez insérer un autre n° de compte"),
                fieldNew(DataSet, QStringLiteral("COMPTE")).toString(), QStringLiteral("COMPTE"), true);
        } else if (name == QLatin1String("U_PRODUITS")) {
            // An automatic code is drawn when the tag is 1 or 2 and one of the two settings asks
            // for it. In the other cases the user is asked, starting from the refused code.
            if ((tag == 1 || tag == 2) && (CompanyInt(QStringLiteral("FORMAT_PRODUIT")) > 0 ||
                                           OptTypeGest[Gest::NumericProductCodes])) {
                const QString code = CodeProduit(DataSet);
                if (code.isEmpty())
                    PendingMessage =
                        QStringLiteral("Le programme ne peut pas affecter un code automatique à cet "
                                       "article\rLa création de l'article est abandonnée");
                else
                    setNew(DataSet, QStringLiteral("REF"), code);
            } else {
                promptInto(DataSet, productPrompt, ref, QStringLiteral("REF"), true);
            }
        } else if (name == QLatin1String("U_CHARGES")) {
            // Unlike products, only tag 1 leads to an automatic code here; a charge with tag 2
            // goes to the prompt.
            if (tag == 1 && CompanyInt(QStringLiteral("FORMAT_CHARGE")) > 0) {
                const QString code = CodeCharge(DataSet);
                if (code.isEmpty())
                    PendingMessage =
                        QStringLiteral("Le programme ne peut pas affecter un code automatique à cette "
                                       "charge\rLa création de la charge est abandonnée");
                else
                    setNew(DataSet, QStringLiteral("REF"), code);
            } else {
                // Annuler keeps the code: the same clash comes back and asks again.
                promptInto(DataSet, productPrompt, ref, QStringLiteral("REF"), false, true);
            }
        } else if (name == QLatin1String("U_CLIENTS")) {
            // Decides which field carries the code of a third party: NUMCLIENT, a whole number,
            // when the setting is 0, and PRINCIPAL, a free text, otherwise. The branches below
            // must keep to that choice.
            const bool numbered = CompanyInt(QStringLiteral("NCLIENT"), 1) == 0;
            if (tag == 1 && numbered) {
                // Another workstation took the number meanwhile: the next free one of the kind.
                // The apply loop bounds the retries.
                const QVariant frclt = fieldNew(DataSet, QStringLiteral("FRCLT"));
                // Numbers run separately for each FRCLT. If the highest is 41 the row gets 42; if
                // the kind has no row yet, MAX is null, COALESCE makes it 0 and the row gets 1.
                // Numbers freed below the maximum are not used again.
                setNew(DataSet, QStringLiteral("NUMCLIENT"),
                       SelectValue(SQLConName,
                                   QStringLiteral(
                                       "SELECT COALESCE(MAX(NUMCLIENT), 0) + 1 FROM CLIENTS WHERE FRCLT=?"),
                                   {frclt})
                           .toInt());
            } else if (tag == 1 && CompanyInt(QStringLiteral("FORMAT_TIERS")) > 0) {
                // The code drawn was given to another workstation's third party meanwhile: the
                // next free one; the typed card is kept.
                const QString code = CodeTiers(DataSet);
                if (code.isEmpty()) {
                    PendingMessage =
                        QStringLiteral("Le programme ne peut pas affecter un code automatique à ce "
                                       "tiers\rLa création du tiers est abandonnée");
                    // Without a code there is nothing to correct, so the row is skipped and
                    // PendingMessage gives the reason.
                    Action = raSkip;
                } else {
                    setNew(DataSet, QStringLiteral("PRINCIPAL"), code);
                }
            } else {
                // Goes round again only after an answer that is not a whole number while one is
                // required. An empty or cancelled answer leaves with the refusal, and a valid one
                // leaves after being stored.
                for (;;) {
                    QString answer;
                    if (!AskNewValue(
                            QStringLiteral("Référence en double\rLe code tiers que vous avez inséré existe "
                                           "déjà.\rVeuillez insérer un autre code"),
                            answer))
                        answer.clear();
                    answer = answer.trimmed();
                    if (answer.isEmpty()) {
                        PendingMessage = DuplicateRefused;
                        break;
                    }
                    bool ok = true;
                    // For "12a", toInt returns 0 and sets ok to false, which sends the user back
                    // to the prompt when numbers are in use. With free codes both results are
                    // ignored and the text itself is stored.
                    const int number = answer.toInt(&ok);
                    if (numbered && !ok) {
                        RefuseAnswer(QStringLiteral("Le code introduit doit avoir une valeur entière."));
                        continue;
                    }
                    if (numbered)
                        setNew(DataSet, QStringLiteral("NUMCLIENT"), number);
                    else
                        setNew(DataSet, QStringLiteral("PRINCIPAL"), answer);
                    break;
                }
            }
        } else if (name == QLatin1String("U_GROUPES")) {
            // No new code is drawn for a group, in contrast to third parties under the same
            // setting: the creation is given up with a message. Outside that case the prompt opens
            // empty and a cancel refuses the change.
            if (tag == 1 && CompanyInt(QStringLiteral("FORMAT_TIERS")) > 0) {
                PendingMessage = QStringLiteral("Le programme ne peut pas affecter un code automatique à ce "
                                                "groupe\rLa création du groupe est abandonnée");
                Action = raSkip;
            } else {
                promptInto(DataSet,
                           QStringLiteral("Référence en double\rLe code que vous avez inséré existe déjà.\r"
                                          "Veuillez insérer un autre code"),
                           QString(), QStringLiteral("PRINCIPAL"), true);
            }
        } else if (name == QLatin1String("U_CHAUFFEURS")) {
            // Same rule as for groups, with the driver's code held in CODE_TIERS.
            if (tag == 1 && CompanyInt(QStringLiteral("FORMAT_TIERS")) > 0) {
                PendingMessage =
                    QStringLiteral("Le programme ne peut pas affecter un matricule automatique à ce "
                                   "chauffeur\rLa création/ modification du chauffeur est abandonnée");
                Action = raSkip;
            } else {
                promptInto(
                    DataSet,
                    QStringLiteral("Référence en double\rLe matricule que vous avez inséré existe déjà.\r"
                                   "Veuillez insérer un autre matricule"),
                    QString(), QStringLiteral("CODE_TIERS"), true);
            }
        } else if (name == QLatin1String("U_FJ")) {
            // This branch and the five that follow, down to U_DELEGUES, work alike: the prompt
            // opens empty, a cancel or a blank answer leaves DuplicateRefused in PendingMessage,
            // and a real answer goes trimmed into the field named.
            promptInto(DataSet,
                       QStringLiteral("Référence en double\rLa référence que vous avez inséré existe déjà.\r"
                                      "Veuillez insérer une autre référence"),
                       QString(), QStringLiteral("REF"), true);
        } else if (name == QLatin1String("U_RESSOURCES")) {
            promptInto(DataSet,
                       QStringLiteral("Référence en double\rLe code ressource introduit existe déjà.\r"
                                      "Veuillez insérer un autre code"),
                       QString(), QStringLiteral("REF"), true);
        } else if (name == QLatin1String("U_TAILLE")) {
            promptInto(
                DataSet,
                QStringLiteral("Référence en double\rTaille déjà introduite.\rVeuillez introduire une autre "
                               "taille"),
                QString(), QStringLiteral("LIBELLE"), true);
        } else if (name == QLatin1String("U_MP")) {
            promptInto(DataSet,
                       QStringLiteral("Référence en double\rLe mode de paiement introduit existe déjà.\r"
                                      "Veuillez insérer un autre mode"),
                       QString(), QStringLiteral("MPAIEMENT"), true);
        } else if (name == QLatin1String("U_COULEURS")) {
            promptInto(
                DataSet,
                QStringLiteral("Référence en double\rLa couleur introduite existe déjà.\rVeuillez insérer "
                               "une autre couleur"),
                QString(), QStringLiteral("COULEUR"), true);
        } else if (name == QLatin1String("U_DELEGUES")) {
            promptInto(DataSet,
                       QStringLiteral("Référence en double\rLe matricule que vous avez inséré existe déjà.\r"
                                      "Veuillez insérer un autre matricule"),
                       QString(), QStringLiteral("PRINCIPAL"), true);
        } else if (name == QLatin1String("PK_CODEBARRE")) {
            // During an insertion with BarcodeEntryActive set, a replacement comes from
            // CodeABarres without asking the user.
            if (UpdateKind == ukInsert && BarcodeEntryActive) {
                setNew(DataSet, QStringLiteral("CODEBARRE"), CodeABarres());
            } else {
                // The refusal is set before the question and removed only by a usable answer, so a
                // cancel needs no branch of its own.
                PendingMessage =
                    QStringLiteral("Code à barres déjà affecté à un produit.\rImpossible de continuer.");
                QString answer = fieldNew(DataSet, QStringLiteral("CODEBARRE")).toString();
                const QString prompt =
                    UpdateKind == ukInsert
                        ? QStringLiteral("Le code à barres que vous avez introduit existe déjà.\rVeuillez "
                                         "introduire un autre code à barres")
                        : QStringLiteral("Le code à barres que vous avez introduit existe déjà.\rVeuillez "
                                         "introduire un autre code");
                if (AskNewValue(prompt, answer)) {
                    if (answer.trimmed().isEmpty()) {
                        // A barcode is the row's key: an empty one could never be stored.
                        PendingMessage =
                            QStringLiteral("Le code à barres ne peut pas être vide.\rImpossible de "
                                           "continuer.");
                    } else {
                        setNew(DataSet, QStringLiteral("CODEBARRE"), answer);
                        PendingMessage.clear();
                    }
                }
                // Applies to a modification whether the user gave a new barcode or cancelled.
                // Insertions leave StopApplyLoop untouched here.
                if (UpdateKind == ukModify)
                    StopApplyLoop = 1;
            }
        }
    }
    // Three cases arrive here: no known constraint, a constraint with a fixed message, and a
    // deletion. For a deletion neither test below holds, so Action keeps the value the caller gave
    // it.
    if (!repaired) {
        // No code or name to repair: a modification is merged, an insertion takes a new key.
        if (UpdateKind == ukModify) {
            StopApplyLoop = 1;
            Action = raCorrect;
        } else if (UpdateKind == ukInsert) {
            // When RepairKeyField finds no field the row keeps its key, and Action is set to
            // raCorrect all the same.
            if (TField *key = RepairKeyField(DataSet))
                key->setNewValue(RandomKey());
            Action = raCorrect;
        }
    }
    processPendingEvents();
}

// ---- Labels of the till and invoice numbers of disbursement notes ----------------------------------

bool LabelPrompt(TClientDataSet *DataSet, const QString &name, TReconcileAction &Action)
{
    // Ties a constraint to the field to correct, the question to ask and the text used if the user
    // cancels.
    struct Label {
        const char *Name, *Field, *Prompt, *Refusal;
    };
    static const Label labels[] = {
        {"BED_FACTURE", "FACTURE",
         "Référence en double\rLe N° de facture que vous avez introduit existe déjà.\rVeuillez insérer un "
         "autre "
         "numéro de facture ou vider le numéro",
         "Référence en double.\rLe logiciel ne peut pas accepter des numéros en double"},
        {"U_SALLE", "LIBELLE",
         "Une salle portant le même libellé existe déjà.\rVeuillez insérer un autre libellé pour la salle",
         "Référence en double.\rLe logiciel ne peut pas accepter des noms de salles en double"},
        {"U_TABLE", "LIBELLE",
         "Une table portant le même libellé existe déjà.\rVeuillez insérer un autre libellé pour la table",
         "Référence en double.\rLe logiciel ne peut pas accepter des noms de tables en double"},
        {"U_MENU", "LIBELLE",
         "Un menu portant le même libellé existe déjà.\rVeuillez insérer un autre libellé pour le menu",
         "Référence en double.\rLe logiciel ne peut pas accepter des noms de menu en double"},
    };
    for (const Label &l : labels) {
        // The whole name must be equal, including case, unlike the searches by LastNameFound that
        // accept a match inside a longer text.
        if (name != QLatin1String(l.Name))
            continue;
        const QString field = QString::fromLatin1(l.Field);
        // The prompt opens on the refused value. An accepted answer is stored trimmed and in
        // capitals, and may be empty: the question about the invoice number expressly offers to
        // clear it.
        QString answer = fieldNew(DataSet, field).toString();
        if (AskNewValue(QString::fromUtf8(l.Prompt), answer))
            setNew(DataSet, field, answer.trimmed().toUpper());
        else
            PendingMessage = QString::fromUtf8(l.Refusal);
        Action = raCorrect;
        return true;
    }
    return false;
}

// ---- Generic code lists ------------------------------------------------------------------------------

namespace
{

// Gives the question for a duplicate label in the generic lists, according to NATURE. A number
// that is not in the table, such as 9, gives an empty string, and TreatEdited then asks without an
// explanatory text.
QString codeListPrompt(int nature)
{
    // Static, so the table is built on the first call and reused. A new kind of list needs an
    // entry here to have its own wording.
    static const QHash<int, const char *> prompts = {
        {3, "La devise que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé pour "
            "cette "
            "devise."},
        {4, "La famille de tiers que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
            "libellé "
            "pour cette famille."},
        {5, "Le type d'energie que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
            "libellé pour "
            "ce type d'energie."},
        {6, "Le type de panne que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
            "libellé pour "
            "ce type de panne."},
        {7, "La tâche (travail) que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
            "libellé "
            "pour cette tâche (travail)."},
        {8, "La région que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé pour "
            "cette "
            "région."},
        {10, "Le motif de non achat que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
             "libellé "
             "pour ce motif."},
        {11,
         "La catégorie d'évacuation que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
         "libellé pour cette catégorie."},
        {12, "La forme juridique que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
             "libellé "
             "pour cette forme juridique."},
        {14, "Le type de machine que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
             "libellé "
             "pour ce type de machine."},
        {15, "La marque que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé "
             "pour cette "
             "marque."},
        {19,
         "Le motif que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé pour ce "
         "motif."},
        {23,
         "La catégorie de fraction que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
         "libellé pour cette catégorie."},
        {24,
         "Le type de projets que vous essayez d'introduire existe déjà.\rVeuillez un autre libellé pour ce "
         "type."},
        {25, "La taille que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé "
             "pour cette "
             "taille."},
        {26, "La couleur que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé "
             "pour cette "
             "couleur."},
        {27,
         "La DCI que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé pour cette "
         "DCI."},
        {30,
         "L'inspection que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé pour "
         "cette inspection."},
        {31, "Le type de chargement que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre "
             "libellé pour ce type de chargement."},
        {37,
         "Le port que vous essayez d'introduire existe déjà.\rVeuillez introduire un autre libellé pour ce "
         "port."},
        {38, "Le libellé introduit pour cette cuisine existe déjà.\rVeuillez introduire un autre libellé "
             "pour cette "
             "cuisine."},
    };
    const auto it = prompts.constFind(nature);
    return it == prompts.constEnd() ? QString() : QString::fromUtf8(*it);
}

} // namespace

// Answers a refused post on a live query. It either corrects the row and asks for another try, or
// throws with a readable text. The order matters: missing values first, then known codes, then the
// repair of key or label, and last the limit on repeated attempts.
void TDM::TreatEdited(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    // Reports the first required field left empty, under its display label. This exception is
    // thrown without a Cancel, so the handler leaves the typed row in edit; the counter is cleared
    // so that the corrected row starts afresh.
    for (TField *f : DataSet->Fields())
        if (f->Required() && f->IsNull()) {
            forgetAttempts(DataSet, "vornaPostAttempts");
            throw Exception(QStringLiteral("Le champ \"") + f->DisplayLabel() +
                            QStringLiteral("\" doit avoir une valeur."));
        }
    TranslateKnownError(E.Message, DataSet);
    // The index returned follows this list: 0 for a name containing PK_, 1 for one containing
    // U_GC, -1 for neither. Changing the order of the list means changing the tests below.
    const int found = LastNameFound(ConstraintText(E.Message), {{"PK_"}, {"U_GC"}});
    // Holds when the function returns normally, after a repair or while attempts remain. A refusal
    // leaves by exception further down.
    Action = daRetry;
    // A translated code takes precedence: no key is redrawn and no question asked when the refusal
    // already has a text of its own.
    if (PendingMessage.isEmpty()) {
        if (found == 0) {
            if (TField *key = RepairKeyField(DataSet))
                key->setValue(RandomKey());
        } else if (found == 1) {
            // A missing or null NATURE reads as 0, which has no entry in codeListPrompt.
            const int nature = fieldNew(DataSet, QStringLiteral("NATURE")).toInt();
            QString answer;
            if (AskNewValue(codeListPrompt(nature), answer) && !answer.trimmed().isEmpty())
                setNew(DataSet, QStringLiteral("LIBELLE"), answer.trimmed());
            else
                PendingMessage = DuplicateRefused;
        } else if (countAttempt(DataSet, "vornaPostAttempts", QVariant()) > MaxDeleteRetries) {
            // Neither key nor label: posting the same row again would meet the same refusal.
            PendingMessage = PostRefusedText(E.Message);
        }
    }
    // Collects the refusals from above, whether translated, cancelled by the user or over the
    // limit. The call does not return, so events are processed only when the post is to be tried
    // again.
    if (!PendingMessage.isEmpty())
        raiseFromLiveQuery(DataSet, "vornaPostAttempts");
    processPendingEvents();
}

// Counterpart of TreatEdited for deletions. There is nothing to correct in the row, so an unknown
// refusal is simply tried again until the limit is passed. If the limit were 3, the first three
// refusals would ask for another try and the fourth would throw.
void TDM::TreatDeleted(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    Action = daRetry;
    if (PendingMessage.isEmpty()) {
        // The first field identifies the record, so that refusals on two different rows in quick
        // succession are not added together. A dataset without fields gives an empty key.
        const QVariant key = DataSet->FieldCount() > 0 ? DataSet->Fields()[0]->Value() : QVariant();
        if (countAttempt(DataSet, "vornaDeleteAttempts", key) > MaxDeleteRetries)
            PendingMessage = DeleteRefusedText();
    }
    if (!PendingMessage.isEmpty())
        raiseFromLiveQuery(DataSet, "vornaDeleteAttempts");
    processPendingEvents();
}

// Connects a dataset to the two handlers above. The lambdas hold a bare pointer to this data
// module, so it must outlive the dataset or the handlers must be replaced before it goes.
void TDM::AttachCodeListHandlers(TDataSet *DataSet)
{
    // Called when a post fails; the dataset is passed on as received, so the same handler can
    // serve several lists.
    DataSet->OnPostError = [this](TDataSet *D, EDatabaseError &E, TDataAction &A) { TreatEdited(D, E, A); };
    DataSet->OnDeleteError = [this](TDataSet *D, EDatabaseError &E, TDataAction &A) {
        TreatDeleted(D, E, A);
    };
}
