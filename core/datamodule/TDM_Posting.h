#pragma once

// Posting of the cached changes and translation of the database's refusals: the values of
// the data module's unit that the posting handlers of TDM (core/datamodule/TDM.h) and every form share.

#include <QString>
#include <QStringList>

class TDataSet;

// A French message waiting to be raised by the routine that applies the change
// (TDM::SAUVEGARDE, TDM::AfterDelete, TDM::TreatEdited, TDM::TreatDeleted). Set by
// TranslateKnownError and by the repair handlers; empty when there is none.
extern QString PendingMessage;
// 1 when a reconcile handler asks TDM::SAUVEGARDE to end its apply loop (the merge follows);
// back to 0 after every apply cycle, a raised message included.
extern int StopApplyLoop;
// True only while the products window posts a barcode it generated itself: a duplicate is
// then replaced by another generated barcode instead of asking the user.
extern bool BarcodeEntryActive;

// Bounds of the repairs. A refusal that a repair cannot cure (a trigger refusing the row
// whatever its key) would otherwise be repaired and applied again for ever.
constexpr int MaxApplyRounds = 25;  // apply calls of one post before giving up
constexpr int MaxMergeDepth = 2;    // merged re-posts nested in one post
constexpr int MaxDeleteRetries = 3; // retries of a refused deletion of a generic code

// The names the server gives in a refusal: the exception (its name and its own message, the
// code alone) and the constraint or unique index. Nothing is taken from the values the
// server quotes (key values, a refused value), nor from the stack of triggers and
// procedures, so that a label holding "X3" or "U_BL" is never read as a code.
struct TServerNames {
    QStringList Exceptions;  // e.g. "E_X3"
    QStringList Messages;    // the exception's text, e.g. "X3"
    QStringList Constraints; // e.g. "U_SALLES", "PK_CODEBARRE", "U_PRODUITS"
    QStringList All;         // every name above, in the server's order
};
TServerNames ServerNames(const QString &Message);
// The exceptions, their texts and the constraints, one per line, in the server's order:
// the text in which the codes are searched.
QString NamedText(const QString &Message);
// The constraint and index names alone, one per line: the text in which the posting
// handlers search their constraint names.
QString ConstraintText(const QString &Message);

// True when the part of Text starting at Position (from 1) and as long as Pattern equals
// Pattern, the letters a to z compared without regard to case (accented letters as they are).
// A pattern running past the end of Text does not match.
bool TextMatchesAt(const QString &Text, const QString &Pattern, int Position);

// The French text of a recognised refusal (followed by "\rImpossible de continuer"), empty
// when the server names no known code. DataSet is read for the code "F1" only.
QString KnownErrorText(const QString &Message, TDataSet *DataSet = nullptr);
// Commits an operator action's transaction (platform/data TActionTransaction). A refused commit
// wrote nothing and left the typed rows pending: the operator is told so in French and may try
// again.
class TActionTransaction;
void CommitAction(TActionTransaction &Action);

// The operator's answers to the questions of a save, through the windows' IPostingAnswers
// (core/services/PostingAnswers.h): another value for one the database already holds (false
// when cancelled), why an answer is refused. While no window registered
// them, each question is taken as cancelled.
bool AskNewValue(const QString &Question, QString &Value);
void RefuseAnswer(const QString &Text);

// Empties PendingMessage, then leaves the French text of a recognised refusal in it.
void TranslateKnownError(const QString &Message, TDataSet *DataSet = nullptr);

// A name searched by the handlers in the constraint names of a refusal.
struct TNameRule {
    const char *Name;
    bool ExactCase = false;
};
// The rule whose name is found starting last in Text (between two found at the same
// place, the later rule); -1 when none is found.
int LastNameFound(const QString &Text, const QList<TNameRule> &Rules);

// The field a key repair raises or replaces: the dataset's own key. A one-field key is that
// field; a line's key (its document's key and its own number) is its number, the last
// column of the table's primary key, never the column that ties it to its document. A
// dataset may name it in its property "RepairKey". Null for a dataset without fields.
class TField;
TField *RepairKeyField(TDataSet *DataSet);

// Re-reads the current record (the values the database's triggers computed come back):
// the record alone; if that fails, after dropping the pending changes; if that fails too,
// the whole dataset. Never raises.
void RefreshRecordSafe(TDataSet *DataSet);

// While it lives, a record of DataSet that SAUVEGARDE writes is not re-read there: its owner
// re-reads it once the work that follows the post is done, which reads it again anyway (a
// ticket's first line re-reads its ticket for the total), and says so with ReadBackDone.
// Owed: a write was left unread since.
class TReadBackLater
{
public:
    explicit TReadBackLater(TDataSet *DataSet);
    ~TReadBackLater();
    TReadBackLater(const TReadBackLater &) = delete;
    TReadBackLater &operator=(const TReadBackLater &) = delete;
    bool Owed() const;

private:
    TDataSet *m_d;
};
void ReadBackDone(TDataSet *DataSet);

// The French message of a save refused because the record changed on another workstation
// since it was shown (the record is read again before it is said).
QString ChangedMeanwhileText();
// A record shown from Shown (its values as read are its old values) and written through
// Current, the same row read again just before the write: true when a field among Fields that
// the operator changed in Shown holds in Current neither the value shown nor the one typed,
// that is, another workstation changed it meanwhile. A row missing from Current changed nothing.
bool ChangedSinceShown(TDataSet *Shown, TDataSet *Current, const QStringList &Fields);

// French texts of the refusals that no repair can cure.
QString PostRefusedText(const QString &ServerText);
// The French sentence a rule of the folder gave with its refusal (a line per exception that
// carries one), empty when it gave none.
QString FolderOwnText(const QString &ServerText);
QString DeleteRefusedText();
