// Every change an operator makes is applied to the database the moment it is posted or
// deleted, with no wider transaction: key and number clashes are repaired, a change that
// met a concurrent one is merged onto the fresh record, and a refusal comes back as a
// French message with the record still being edited as the operator typed it.

#include "core/datamodule/TDM.h"

#include "core/datamodule/TDM_Posting.h"

#include "core/datamodule/Connection.h"
#include "platform/data/StallWatch.h"
#include "core/datamodule/UDataServices.h"
#include "core/services/PostingAnswers.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"
#include "platform/data/ActionRenewal.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

QString PendingMessage;
int StopApplyLoop = 0;
bool BarcodeEntryActive = false;

bool LabelPrompt(TClientDataSet *DataSet, const QString &name, TReconcileAction &Action); // TDM_Errors.cpp

namespace
{

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (a.canConvert<double>() && b.canConvert<double>() && a.typeId() != QMetaType::QString &&
        b.typeId() != QMetaType::QString && a.typeId() != QMetaType::QDateTime &&
        a.typeId() != QMetaType::QDate)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// The last refusal a dataset's reconcile handler saw during one apply.
struct Refusal {
    bool Seen = false;
    bool Lost = false;     // the connection went, not a refusal of the record
    bool Conflict = false; // another workstation changed the same row meanwhile
    QString Message;
    int Code = 0;
    TUpdateKind Kind = ukModify;
};

// A write that met another workstation's change of the same row (a product's stock, a
// customer's balance) is tried again, after a short pause, this many times before it is refused.
constexpr int MaxConflictRetries = 6;

// A dataset's write left unread (TReadBackLater): absent outside the scope, then false, true
// once a write is owed its reading.
constexpr const char *ReadBackLaterKey = "vornaReadBackLater";

// The engine's words when another transaction changed (or holds) the row the write needs.
bool isLockConflict(const QString &ServerText)
{
    for (const char *w :
         {"deadlock", "lock conflict", "update conflicts with concurrent", "concurrent transaction"})
        if (ServerText.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// Before a write that met another workstation's is tried again: the other's transaction ends
// meanwhile (a few tens of milliseconds, more at each try, never in step with the other).
void pauseBeforeRetry(int Try)
{
    QThread::msleep(20 * Try + QRandomGenerator::global()->bounded(30));
}

// Puts a recorder in front of the dataset's reconcile handler for the time of one apply.
class RefusalRecorder
{
public:
    RefusalRecorder(TClientDataSet *d, Refusal &r) : m_d(d), m_saved(d->OnReconcileError)
    {
        if (!m_saved)
            return;
        TReconcileErrorEvent inner = m_saved;
        d->OnReconcileError = [inner, &r](TClientDataSet *ds, EReconcileError &E, TUpdateKind k,
                                          TReconcileAction &a) {
            r.Seen = true;
            r.Message = E.Message;
            r.Code = E.ErrorCode;
            r.Kind = k;
            // No repair mends a connection: every retry would fail the same way.
            if (IsConnectionLost(E.Message)) {
                r.Lost = true;
                a = raAbort;
                return;
            }
            // Neither a key nor a number is at fault: the same record is written again.
            if (isLockConflict(E.Message)) {
                r.Conflict = true;
                a = raAbort;
                return;
            }
            inner(ds, E, k, a);
        };
    }
    ~RefusalRecorder()
    {
        if (m_saved)
            m_d->OnReconcileError = m_saved;
    }
    RefusalRecorder(const RefusalRecorder &) = delete;
    RefusalRecorder &operator=(const RefusalRecorder &) = delete;

private:
    TClientDataSet *m_d;
    TReconcileErrorEvent m_saved;
};

// The pending message ends the apply. Nothing typed is lost to a refusal: the record is
// re-read from the database and edited again holding what the operator posted, so that the
// window still shows it, any road that posts before leaving (a move, "Nouveau", closing the
// tab, quitting) stops on it, and the operator corrects it or gives it up with Esc.
[[noreturn]] void raisePending(TClientDataSet *D)
{
    const QString text = PendingMessage;
    PendingMessage.clear();
    StopApplyLoop = 0;
    TClientDataSet::TTakenChange typed;
    try {
        typed = D->TakeBackChange();
    } catch (...) {
    }
    RefreshRecordSafe(D);
    try {
        D->ResumeChange(typed);
    } catch (...) {
    }
    if (D->Tag() == 1)
        D->setTag(0);
    throw Exception(text);
}

// The server went away (or stopped answering) while a change was applied. Whether the
// server committed it before is unknown: the operator is told so once, with what the folder
// keeps, and reopens the folder from the home screen to see what the database holds, so that
// nothing is typed twice and nothing is taken as saved. No question comes first: the
// connection is gone, and the one message is the answer the operator waits for.
[[noreturn]] void lostConnection(TClientDataSet *D, bool stalled)
{
    PendingMessage.clear();
    StopApplyLoop = 0;
    try {
        D->CancelUpdates();
    } catch (...) {
    }
    if (D->Tag() == 1)
        D->setTag(0);
    const QString what =
        stalled ? QStringLiteral("Le serveur de la base de données ne répond plus : la connexion a "
                                 "été coupée pendant l'enregistrement.")
                : QStringLiteral("La connexion au serveur de la base de données a été perdue "
                                 "pendant l'enregistrement.");
    throw Exception(what +
                    QStringLiteral("\rCe qui était enregistré avant reste dans le dossier ; la dernière "
                                   "modification a peut-être été enregistrée : une fois le serveur "
                                   "revenu, rouvrez le dossier par le bouton « Rouvrir le dossier » de "
                                   "l'écran d'accueil et vérifiez-la avant de la saisir de nouveau."));
}

// The rows of a query on the folder's own description (Sql with the one value Name, Columns
// values a row), read once per connection and name: the description does not change while the
// folder is open.
QList<QStringList> describedOnce(const QString &Connection, const QString &Sql, const QString &Name,
                                 int Columns)
{
    static QHash<QString, QList<QStringList>> known;
    const QString id = Connection + QLatin1Char('|') + Sql + QLatin1Char('|') + Name.toUpper();
    const auto it = known.constFind(id);
    if (it != known.constEnd())
        return *it;
    QList<QStringList> rows;
    const QSqlDatabase db = QSqlDatabase::database(Connection, false);
    if (!db.isOpen())
        return rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(Sql);
    q.addBindValue(Name.toUpper());
    if (!q.exec())
        return rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < Columns; ++c)
            row << q.value(c).toString();
        rows << row;
    }
    known.insert(id, rows);
    return rows;
}

// The table's primary key in the order of its index.
QStringList primaryKeyOrder(const QString &Connection, const QString &Table)
{
    QStringList order;
    for (const QStringList &row : describedOnce(
             Connection,
             QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C JOIN "
                            "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME=C.RDB$INDEX_NAME WHERE "
                            "C.RDB$RELATION_NAME=? AND C.RDB$CONSTRAINT_TYPE='PRIMARY KEY' ORDER BY "
                            "S.RDB$FIELD_POSITION"),
             Table, 1))
        order << row.first();
    return order;
}

int incrementedKey(const QVariant &v)
{
    const qint64 k = v.toLongLong() + 1;
    return (k >= -1 && k <= 1) ? 2 : int(k);
}

void numberPrompt(TClientDataSet *D)
{
    TField *numero = D->FindField(QStringLiteral("NUMERO"));
    QString answer = numero ? numero->AsString() : QString();
    if (!AskNewValue(
            QStringLiteral("Référence en double\rLe n° que vous avez introduit existe déjà, Veuillez "
                           "introduire un autre numéro"),
            answer))
        answer.clear();
    bool ok = false;
    int number = answer.trimmed().toInt(&ok);
    if (!ok)
        number = -1;
    if (number > 1 && numero)
        numero->setNewValue(number);
    else
        PendingMessage = QStringLiteral("Numéro en double, impossible de continuer");
}

struct UniqueColumns {
    QString Table;
    QStringList Columns;
};

// The table and the columns of a unique constraint.
UniqueColumns uniqueColumns(const QString &Connection, const QString &Constraint)
{
    UniqueColumns u;
    for (const QStringList &row : describedOnce(
             Connection,
             QStringLiteral("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM "
                            "RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S ON "
                            "S.RDB$INDEX_NAME=C.RDB$INDEX_NAME WHERE C.RDB$CONSTRAINT_NAME=? ORDER BY "
                            "S.RDB$FIELD_POSITION"),
             Constraint, 2)) {
        u.Table = row[0];
        u.Columns << row[1];
    }
    return u;
}

// The values of the refused key as the server names them ("Problematic key value is ("EXERCICE"
// = 2026, ...)"): the series as the database filled it (a year its trigger set, a default), which
// the document's row may leave empty. Whole numbers only.
QHash<QString, QString> refusedKeyValues(const QString &Message)
{
    QHash<QString, QString> values;
    const qsizetype at = Message.indexOf(QLatin1String("Problematic key value is"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return values;
    static const QRegularExpression pair(QStringLiteral("\"([A-Za-z0-9_$]+)\"\\s*=\\s*(-?\\d+)\\b"));
    auto it = pair.globalMatch(Message.mid(at));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        values.insert(m.captured(1).toUpper(), m.captured(2));
    }
    return values;
}

// The number a document refused for a number clash takes: the first after its own that no other
// workstation committed in its series (the constraint's other columns, as the server named them
// in its refusal or else as the document holds them). The document's own transaction sees the
// folder as it stood when it began: with several tills numbering at once, one after its own
// alone would meet, one by one, every number given meanwhile, each met only once its holder
// committed.
int nextFreeNumber(TClientDataSet *D, TField *Numero, const QString &Constraint, const QString &Message)
{
    const int next = Numero->AsInteger() + 1;
    const QString connection = D->Provider() ? D->Provider()->connectionName() : TDM::SQLConName;
    const UniqueColumns u = uniqueColumns(connection, Constraint);
    if (u.Table.isEmpty() || !u.Columns.contains(Numero->FieldName(), Qt::CaseInsensitive))
        return next;
    const QHash<QString, QString> refused = refusedKeyValues(Message);
    const QString n = QuoteIdentifier(Numero->FieldName());
    QStringList where{QStringLiteral("A.") + n + QStringLiteral(" >= ?")};
    QStringList same{QStringLiteral("B.") + n + QStringLiteral(" = A.") + n + QStringLiteral(" + 1")};
    QVariantList values{Numero->AsInteger()};
    for (const QString &c : u.Columns) {
        if (c.compare(Numero->FieldName(), Qt::CaseInsensitive) == 0)
            continue;
        const QString q = QuoteIdentifier(c);
        same << QStringLiteral("B.%1 IS NOT DISTINCT FROM A.%1").arg(q);
        if (const auto named = refused.constFind(c.toUpper()); named != refused.constEnd()) {
            where << QStringLiteral("A.") + q + QStringLiteral(" = ?");
            values << named->toLongLong();
            continue;
        }
        TField *f = D->FindField(c);
        if (!f)
            return next;
        where << QStringLiteral("A.") + q + QStringLiteral(" IS NOT DISTINCT FROM ?");
        values << f->Value();
    }
    // The first number after the document's own that nobody committed: the next one, as it
    // always was, reached in one read whatever the others gave meanwhile (a gap the operator
    // numbers into stays the next one).
    try {
        const QString table = QuoteIdentifier(u.Table);
        const QVector<QVariant> free = CommittedReads::FirstRowCommittedByOthers(
            connection,
            QStringLiteral(
                "SELECT MIN(A.%1) + 1 FROM %2 A WHERE %3 AND NOT EXISTS (SELECT 1 FROM %2 B WHERE %4)")
                .arg(n, table, where.join(QStringLiteral(" AND ")), same.join(QStringLiteral(" AND "))),
            values, 1);
        if (!free.isEmpty() && !free.first().isNull())
            return std::max(next, free.first().toInt());
    } catch (const EDatabaseError &) {
        // Unread, the number goes on by one, as it always did.
    }
    return next;
}

// The repairs of a document: the next number or another key on insertion, the number
// prompt or the merge on modification. Constraint: the unique constraint of the number that
// refused it, empty for any other refusal.
void numberOrKeyRepair(TClientDataSet *D, TUpdateKind kind, TReconcileAction &Action,
                       const QString &Constraint, const QString &Message, bool randomKey)
{
    const bool numberClash = !Constraint.isEmpty();
    if (kind == ukInsert) {
        TField *numero = D->FindField(QStringLiteral("NUMERO"));
        if (numberClash && numero)
            numero->setNewValue(nextFreeNumber(D, numero, Constraint, Message));
        else if (TField *key = RepairKeyField(D))
            key->setNewValue(randomKey ? RandomKey() : incrementedKey(key->Value()));
        Action = raCorrect;
    } else if (kind == ukModify) {
        if (numberClash)
            numberPrompt(D);
        else
            StopApplyLoop = 1;
        Action = raCorrect;
    }
}

bool isCacheKeyViolation(const EDatabaseError &E)
{
    return E.ErrorCode == DBERR_KEYVIOL && dynamic_cast<const EDBClient *>(&E) != nullptr;
}

} // namespace

// ---- Shared routines ----------------------------------------------------------------------------------

TField *RepairKeyField(TDataSet *DataSet)
{
    if (!DataSet || DataSet->FieldCount() == 0)
        return nullptr;
    const QString named = DataSet->property("RepairKey").toString();
    if (!named.isEmpty())
        if (TField *f = DataSet->FindField(named))
            return f;
    if (auto *c = qobject_cast<TClientDataSet *>(DataSet)) {
        const QStringList keys = SplitFieldNames(c->KeyFieldNames());
        if (keys.size() == 1)
            if (TField *f = c->FindField(keys.first()))
                return f;
        if (keys.size() > 1 && c->Provider()) {
            // A line's key is its document's key followed by its own number: the number is
            // raised, never the column that ties the line to its document.
            const QStringList order =
                primaryKeyOrder(c->Provider()->connectionName(), c->Provider()->tableName());
            for (auto it = order.crbegin(); it != order.crend(); ++it)
                if (keys.contains(*it, Qt::CaseInsensitive))
                    if (TField *f = c->FindField(*it))
                        return f;
            if (TField *f = c->FindField(keys.last()))
                return f;
        }
    }
    return DataSet->Fields()[0];
}

void RefreshRecordSafe(TDataSet *DataSet)
{
    if (!DataSet || !DataSet->Active())
        return;
    auto *c = qobject_cast<TClientDataSet *>(DataSet);
    if (!c) {
        try {
            DataSet->Refresh();
        } catch (...) {
        }
        return;
    }
    try {
        c->RefreshRecord();
        return;
    } catch (...) {
    }
    try {
        c->CancelUpdates();
        c->RefreshRecord();
        return;
    } catch (...) {
    }
    try {
        c->Refresh();
    } catch (...) {
    }
}

QString FolderOwnText(const QString &ServerText)
{
    // A refusal of the folder's own rules: its French sentence when it carries one, never the
    // exception's number, name and place in a trigger.
    const TServerNames names = ServerNames(ServerText);
    QStringList said;
    for (const QString &m : names.Messages)
        if (m.compare(QLatin1String("REFUS"), Qt::CaseInsensitive) != 0 &&
            !names.Exceptions.contains(QStringLiteral("E_") + m, Qt::CaseInsensitive))
            said << m;
    return said.join(u'\r');
}

QString PostRefusedText(const QString &ServerText)
{
    const QString french = EngineTextInFrench(ServerText);
    if (!french.isEmpty())
        return french;
    QString text =
        QStringLiteral("Enregistrement impossible : la base de données refuse cet enregistrement.");
    const TServerNames names = ServerNames(ServerText);
    if (!names.Exceptions.isEmpty()) {
        if (const QString said = FolderOwnText(ServerText); !said.isEmpty())
            text += QStringLiteral("\r\r") + said;
    } else if (const QString rule = ConstraintTextInFrench(ServerText); !rule.isEmpty()) {
        // The rule in French; the constraint's name for whoever looks after the folder.
        text += QStringLiteral("\r\r") + rule;
        if (!names.Constraints.isEmpty())
            text += QStringLiteral(" (") + names.Constraints.join(QStringLiteral(", ")) + u')';
    } else if (!ServerText.trimmed().isEmpty()) {
        text += QStringLiteral("\r\r(") + ServerText.trimmed() + u')';
    }
    return text;
}

QString DeleteRefusedText()
{
    return QStringLiteral(
        "Suppression impossible.\rLa base de données refuse la suppression de cet enregistrement.");
}

// ---- After a post ------------------------------------------------------------------------------------

void TDM::SAUVEGARDE(TDataSet *DataSet)
{
    auto *D = qobject_cast<TClientDataSet *>(DataSet);
    if (!D || !D->Active())
        return;
    Refusal last;
    RefusalRecorder recorder(D, last);

    const QString connection = D->Provider() ? D->Provider()->connectionName() : SQLConName;
    int n = 0;
    int conflicts = 0;
    for (int round = 1;; ++round) {
        {
            StallWatch watch(SQLConName);
            last.Conflict = false;
            n = D->ApplyUpdates(0);
            if (last.Lost)
                lostConnection(D, watch.Cut());
        }
        if (last.Conflict) {
            // Inside an operator action the write is tried again in a new transaction, which
            // sees what the other workstation committed; one that wrote something already
            // cannot start again without losing it.
            const bool again =
                ++conflicts <= MaxConflictRetries &&
                (!TActionTransaction::Active(connection) || RenewActionTransaction(connection));
            if (!again) {
                PendingMessage = PostRefusedText(last.Message);
                raisePending(D);
            }
            PendingMessage.clear();
            pauseBeforeRetry(conflicts);
            continue;
        }
        if (!PendingMessage.isEmpty())
            raisePending(D);
        if (StopApplyLoop == 1 || n == 0)
            break;
        if (round >= MaxApplyRounds) {
            // Every repair was tried and the database still refuses the record.
            PendingMessage = PostRefusedText(last.Message);
            raisePending(D);
        }
    }
    // A record that a handler corrected in the call that ended the loop.
    D->ApplyUpdates(0);
    StopApplyLoop = 0;
    if (!PendingMessage.isEmpty())
        raisePending(D);

    if (n != 0) {
        if (last.Kind == ukInsert) {
            // An insertion that never reached the database cannot be merged onto anything.
            PendingMessage = PostRefusedText(last.Message);
            raisePending(D);
        }
        const int depth = D->property("vornaMergeDepth").toInt();
        if (depth >= MaxMergeDepth) {
            PendingMessage = PostRefusedText(last.Message);
            raisePending(D);
        }
        // The user's changed fields, put back onto the record as it now stands.
        const QList<TField *> &fields = D->Fields();
        QVector<bool> changed(fields.size(), false);
        QVector<QVariant> kept(fields.size());
        QVector<QVariant> shown(fields.size()); // what the operator saw before changing it
        const QStringList keyFields = SplitFieldNames(D->KeyFieldNames());
        for (int i = 0; i < fields.size(); ++i) {
            TField *f = fields[i];
            if (f->FieldKind() != fkData || f->ReadOnly() ||
                (keyFields.isEmpty() ? i == 0 : keyFields.contains(f->FieldName(), Qt::CaseInsensitive)))
                continue;
            if (!sameValue(f->Value(), f->OldValue())) {
                changed[i] = true;
                kept[i] = f->IsNull() ? QVariant() : f->Value();
                shown[i] = f->OldValue();
            }
        }
        // The record is found again by its whole key.
        QString keyName = D->KeyFieldNames();
        if (keyName.isEmpty() && !fields.isEmpty())
            keyName = fields[0]->FieldName();
        QVariantList keyValues;
        for (const QString &k : SplitFieldNames(keyName))
            if (TField *f = D->FindField(k))
                keyValues << f->Value();
        const QVariant key = keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues);
        D->CancelUpdates();
        RefreshRecordSafe(D);
        if (keyName.isEmpty() || !D->Locate(keyName, key, 0)) {
            if (D->Tag() == 1)
                D->setTag(0);
            throw Exception(
                QStringLiteral("Enregistrement introuvable : il a été supprimé par un autre "
                               "utilisateur.\rVos modifications n'ont pas pu être enregistrées."));
        }
        // A value the operator changed that another workstation changed too since the record was
        // shown: neither is written over the other. The record is the folder's again, on screen.
        for (int i = 0; i < fields.size(); ++i) {
            if (!changed[i])
                continue;
            const QVariant now = fields[i]->IsNull() ? QVariant() : fields[i]->Value();
            if (!sameValue(now, shown[i]) && !sameValue(now, kept[i])) {
                if (D->Tag() == 1)
                    D->setTag(0);
                throw Exception(ChangedMeanwhileText());
            }
        }
        D->Edit();
        for (int i = 0; i < fields.size(); ++i) {
            if (!changed[i])
                continue;
            try {
                fields[i]->setValue(kept[i]);
            } catch (const Exception &) {
                try {
                    fields[i]->Clear();
                } catch (const Exception &) {
                }
            }
        }
        D->setProperty("vornaMergeDepth", depth + 1);
        try {
            D->Post(); // applied by a nested run of this routine (AfterPost)
        } catch (...) {
            D->setProperty("vornaMergeDepth", depth);
            throw;
        }
        D->setProperty("vornaMergeDepth", depth);
    } else if (D->property(ReadBackLaterKey).isValid()) {
        D->setProperty(ReadBackLaterKey, true);
    } else {
        // The values the database computed (totals, stock, balances) appear in the record.
        RefreshRecordSafe(D);
    }
    if (D->Tag() == 1)
        D->setTag(0);
}

TReadBackLater::TReadBackLater(TDataSet *DataSet) : m_d(DataSet)
{
    if (m_d)
        m_d->setProperty(ReadBackLaterKey, false);
}

TReadBackLater::~TReadBackLater()
{
    if (m_d)
        m_d->setProperty(ReadBackLaterKey, QVariant());
}

bool TReadBackLater::Owed() const
{
    return m_d && m_d->property(ReadBackLaterKey).toBool();
}

void ReadBackDone(TDataSet *DataSet)
{
    if (DataSet && DataSet->property(ReadBackLaterKey).isValid())
        DataSet->setProperty(ReadBackLaterKey, false);
}

QString ChangedMeanwhileText()
{
    return QStringLiteral("Cet enregistrement a été modifié sur un autre poste depuis son affichage : votre "
                          "modification n'a pas été enregistrée.\rIl vient d'être relu : vérifiez-le, puis "
                          "saisissez de nouveau ce qui doit l'être.");
}

bool ChangedSinceShown(TDataSet *Shown, TDataSet *Current, const QStringList &Fields)
{
    const bool present = Current && Current->Active() && !Current->IsEmpty();
    // No stored row: nothing another workstation wrote can be written over (a row shown with
    // its defaults, a price never set, is stored for the first time).
    if (!present)
        return false;
    for (const QString &name : Fields) {
        TField *f = Shown->FindField(name);
        if (!f)
            continue;
        const QVariant typed = f->IsNull() ? QVariant() : f->Value();
        const QVariant was = f->OldValue();
        if (sameValue(typed, was))
            continue;
        TField *c = present ? Current->FindField(name) : nullptr;
        const QVariant now = c && !c->IsNull() ? c->Value() : QVariant();
        if (!sameValue(now, was) && !sameValue(now, typed))
            return true;
    }
    return false;
}

// ---- After a deletion -------------------------------------------------------------------------------

void TDM::AfterDelete(TDataSet *DataSet)
{
    auto *D = qobject_cast<TClientDataSet *>(DataSet);
    if (!D || !D->Active())
        return;
    Refusal last;
    RefusalRecorder recorder(D, last);
    {
        StallWatch watch(SQLConName);
        const int failed = D->ApplyUpdates(-1);
        if (last.Lost)
            lostConnection(D, watch.Cut());
        if (failed == 0)
            return;
    }
    D->UndoLastChange(true);
    D->RevertRecord();
    D->CancelUpdates();
    RefreshRecordSafe(D);
    QString text = PendingMessage;
    PendingMessage.clear();
    StopApplyLoop = 0;
    if (text.isEmpty())
        text =
            last.Code == DBERR_RECORDCHANGED
                ? QStringLiteral("Suppression impossible.\rL'enregistrement a été modifié ou supprimé par un "
                                 "autre utilisateur.")
                : DeleteRefusedText();
    throw Exception(text);
}

// ---- Key clashes inside the cache ----------------------------------------------------------------------

void TDM::RandomValues(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    TField *key = RepairKeyField(DataSet);
    if (!isCacheKeyViolation(E) || !key)
        return;
    key->setValue(RandomKey());
    Action = daRetry;
}

void TDM::VAUTOERRORS(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    TField *key = RepairKeyField(DataSet);
    if (!isCacheKeyViolation(E) || !key)
        return;
    key->setValue(incrementedKey(key->Value()));
    Action = daRetry;
}

void TDM::ChImportPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    if (!isCacheKeyViolation(E))
        return;
    Action = daAbort;
    DataSet->Cancel();
}

void TDM::APostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    TField *key = RepairKeyField(DataSet);
    if (!isCacheKeyViolation(E) || !key)
        return;
    const int r = int(QRandomGenerator::global()->bounded(50000));
    key->setValue(r == 0 ? 1 : r);
    Action = daRetry;
}

// ---- Server refusals --------------------------------------------------------------------------------

void TDM::AUTOERRORS(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                     TReconcileAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    static const QList<TNameRule> numbers = {{"U_RF"}, {"U_BE"},      {"U_BONEMBALLAGE"},
                                             {"U_CF"}, {"U_CR"},      {"U_DEVIS"},
                                             {"U_BC"}, {"U_FACTURE"}, {"U_REGLEMENT_C"}};
    const int found = LastNameFound(ConstraintText(E.Message), numbers);
    numberOrKeyRepair(DataSet, UpdateKind, Action,
                      found >= 0 ? QString::fromLatin1(numbers[found].Name) : QString(), E.Message, false);
    processPendingEvents();
}

void TDM::RandomReconcile(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                          TReconcileAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    static const QList<TNameRule> names = {
        {"U_RF"},        {"U_BE"},      {"U_BONEMBALLAGE"}, {"U_BL"},        {"U_PV"},
        {"U_CF"},        {"U_CR"},      {"U_DEVIS"},        {"U_BC"},        {"U_BCC"},
        {"U_BS"},        {"U_FACTURE"}, {"U_REGLEMENT_C"},  {"U_DOTATIONS"}, {"U_REINTEGRATION"},
        {"BED_FACTURE"}, {"U_SALLE"},   {"U_TABLE"},        {"U_MENU"}};
    const int found = LastNameFound(ConstraintText(E.Message), names);
    if (found >= 15 && UpdateKind != ukDelete &&
        LabelPrompt(DataSet, QString::fromLatin1(names[found].Name), Action))
        return;
    numberOrKeyRepair(DataSet, UpdateKind, Action,
                      found >= 0 ? QString::fromLatin1(names[found].Name) : QString(), E.Message, true);
    processPendingEvents();
}

void TDM::U_Error(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                  TReconcileAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    const int found = LastNameFound(ConstraintText(E.Message), {{"PK_BM", true}, {"U_BM", true}});
    if (UpdateKind == ukInsert) {
        if (found == 0 && RepairKeyField(DataSet))
            RepairKeyField(DataSet)->setNewValue(RandomPositiveKey());
        else if (found == 1 && DataSet->FieldCount() > 1)
            DataSet->Fields()[1]->setNewValue(DataSet->Fields()[1]->AsInteger() + 1);
        Action = raCorrect;
    } else if (UpdateKind == ukModify) {
        if (found == 1)
            PendingMessage = QStringLiteral("Un autre bon de maintenance portant ce numéro existe déjà.");
        StopApplyLoop = 1;
        Action = raCorrect;
    }
    processPendingEvents();
}

void TDM::NoErrors(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                   TReconcileAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    if (UpdateKind != ukDelete)
        Action = raCorrect;
    StopApplyLoop = 1;
}

void TDM::AReconcileError(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                          TReconcileAction &Action)
{
    TranslateKnownError(E.Message, DataSet);
    if (UpdateKind == ukModify) {
        StopApplyLoop = 1;
        Action = raCorrect;
    } else if (UpdateKind == ukInsert) {
        const int r = int(QRandomGenerator::global()->bounded(50000));
        if (TField *key = RepairKeyField(DataSet))
            key->setNewValue(r == 0 ? 1 : r);
        Action = raCorrect;
    }
    processPendingEvents();
}

// ---- Profiles -----------------------------------------------------------------------------------------

void TDM::AttachPostingHandlers(TClientDataSet *DataSet, TPostingProfile Profile, bool WithAfterDelete)
{
    DataSet->AfterPost = [this](TDataSet *D) { SAUVEGARDE(D); };
    DataSet->AfterDelete = WithAfterDelete ? TDataSetNotifyEvent([this](TDataSet *D) { AfterDelete(D); })
                                           : TDataSetNotifyEvent();
    using PostHandler = void (TDM::*)(TDataSet *, EDatabaseError &, TDataAction &);
    using ReconcileHandler =
        void (TDM::*)(TClientDataSet *, EReconcileError &, TUpdateKind, TReconcileAction &);
    PostHandler post = nullptr;
    ReconcileHandler reconcile = nullptr;
    switch (Profile) {
    case ppIncrementedKeys:
        post = &TDM::VAUTOERRORS;
        reconcile = &TDM::AUTOERRORS;
        break;
    case ppMasterData:
        post = &TDM::RandomValues;
        reconcile = &TDM::ReconcileError;
        break;
    case ppRandomKeys:
        post = &TDM::RandomValues;
        reconcile = &TDM::RandomReconcile;
        break;
    case ppPlainTables:
        reconcile = &TDM::NoErrors;
        break;
    case ppDuplicatesSkipped:
        post = &TDM::ChImportPostError;
        reconcile = &TDM::NoErrors;
        break;
    case ppMaintenanceVouchers:
        post = &TDM::RandomValues;
        reconcile = &TDM::U_Error;
        break;
    case ppReportCriteria:
        post = &TDM::APostError;
        reconcile = &TDM::AReconcileError;
        break;
    }
    DataSet->OnPostError = post ? TDataSetErrorEvent([this, post](TDataSet *D, EDatabaseError &E,
                                                                  TDataAction &A) { (this->*post)(D, E, A); })
                                : TDataSetErrorEvent();
    DataSet->OnReconcileError = [this, reconcile](TClientDataSet *D, EReconcileError &E, TUpdateKind K,
                                                  TReconcileAction &A) { (this->*reconcile)(D, E, K, A); };
}

void TDM::PaliersBeforePost(TDataSet *DataSet)
{
    TField *d = DataSet->FindField(QStringLiteral("DIVISEUR"));
    if (d && (d->IsNull() || d->AsFloat() <= 0))
        d->setValue(1);
}

bool AskNewValue(const QString &Question, QString &Value)
{
    const auto answers = Service<IPostingAnswers>::Find();
    return answers && answers->NewValue(Question, Value);
}

void RefuseAnswer(const QString &Text)
{
    if (const auto answers = Service<IPostingAnswers>::Find())
        answers->RefuseAnswer(Text);
}
