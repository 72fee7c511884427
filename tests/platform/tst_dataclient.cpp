// Query datasets and client datasets against a real embedded copy of the template.
#include "platform/data/ClientDataSet.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"
#include "platform/data/Resolver.h"
#include "platform/data/SideCounts.h"
#include "platform/data/StallWatch.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "tests/support/TestFolder.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>

namespace
{

const QString Conn = QStringLiteral("FBConnection");
const QString Other = QStringLiteral("OTHER");

const char *const Fixture[] = {
    "CREATE TABLE T_ITEMS (CODE INTEGER NOT NULL, NUMERO INTEGER, LIBELLE VARCHAR(40), PRIX NUMERIC(18,4), "
    "QTE DOUBLE PRECISION, GROS BIGINT, ACTIF BOOLEAN, NOTE BLOB SUB_TYPE TEXT, IMG BLOB SUB_TYPE BINARY, "
    "DT TIMESTAMP, \"USER\" VARCHAR(20), TOTAL DOUBLE PRECISION, DOUBLE_PRIX COMPUTED BY (PRIX * 2), "
    "CONSTRAINT PK_T_ITEMS PRIMARY KEY (CODE), CONSTRAINT U_T_ITEMS UNIQUE (NUMERO))",
    "CREATE EXCEPTION E_T_REFUS 'Refus X9 : quantité négative'",
    // TOTAL is kept by the database, as document totals are.
    "CREATE TRIGGER T_ITEMS_BIU FOR T_ITEMS BEFORE INSERT OR UPDATE AS BEGIN "
    "IF (NEW.QTE < 0) THEN EXCEPTION E_T_REFUS; "
    "NEW.TOTAL = COALESCE(NEW.QTE, 0) * COALESCE(NEW.PRIX, 0); END",
    "CREATE TABLE T_LINES (ID INTEGER NOT NULL, V INTEGER, CONSTRAINT PK_T_LINES PRIMARY KEY (ID))",
    "CREATE PROCEDURE P_TWICE (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X * 2; END",
    "CREATE PROCEDURE P_RANGE (N INTEGER) RETURNS (I INTEGER, LIB VARCHAR(10)) AS BEGIN I = 1; "
    "WHILE (I <= N) DO BEGIN LIB = 'n' || I; SUSPEND; I = I + 1; END END",
};

// A rule of the folder that refuses, while asked, the commit of a transaction that leaves an
// item 30, a quantity of 5 or no item 2 (the one asking holds none of them). Conn attaches again
// to read it: a connection reads the database's triggers when it attaches.
class CommitRefusal
{
public:
    explicit CommitRefusal(TestFolder &folder) : m_folder(folder)
    {
        m_armed =
            m_folder.exec(QStringLiteral("CREATE OR ALTER EXCEPTION E_T_REFUSE_ALONE 'refused at commit'")) &&
            m_folder.exec(
                QStringLiteral("CREATE OR ALTER TRIGGER T_REFUSE_ALONE ACTIVE ON TRANSACTION COMMIT AS "
                               "BEGIN IF (RDB$GET_CONTEXT('USER_SESSION', 'REFUSE') = '1' AND ("
                               "EXISTS (SELECT 1 FROM T_ITEMS WHERE CODE = 30 OR QTE = 5) OR "
                               "NOT EXISTS (SELECT 1 FROM T_ITEMS WHERE CODE = 2))) THEN "
                               "EXCEPTION E_T_REFUSE_ALONE; END"));
        QSqlDatabase conn = QSqlDatabase::database(Conn);
        CommittedReads::Release(Conn);
        conn.close();
        m_armed = conn.open() && m_armed;
        m_attachment =
            SelectValue(Conn, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
    }
    ~CommitRefusal() { m_folder.exec(QStringLiteral("DROP TRIGGER T_REFUSE_ALONE")); }
    bool armed() const { return m_armed; }
    static void refuse(bool on)
    {
        SelectValue(Conn,
                    QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'REFUSE', ?) FROM RDB$DATABASE"),
                    {on ? QStringLiteral("1") : QStringLiteral("0")});
    }
    // Items as another workstation reads them.
    static int stored(const QString &where)
    {
        return SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM T_ITEMS WHERE ") + where).toInt();
    }
    int transactionsLeftOpen() const
    {
        return SelectValue(
                   Other, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?"),
                   {m_attachment})
            .toInt();
    }

private:
    TestFolder &m_folder;
    bool m_armed = false;
    int m_attachment = 0;
};

} // namespace

class TestDataClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void queryParamsAndTypes();
    void catalogueReadOnceTablesMadeSinceToo();
    void queryFetchesOnDemand();
    void queryCountedByItsOwnStatement();
    void endShownBeforeTheCount_data();
    void endShownBeforeTheCount();
    void countsOnOneConnectionOfTheirOwn();
    void countsLetGoOfWithoutWaitingForACount();
    void clientOpenedOnItsEnd_data();
    void clientOpenedOnItsEnd();
    void wordsChosenByTheServer_data();
    void wordsChosenByTheServer();
    void orderChosenByTheServer_data();
    void orderChosenByTheServer();
    void filterReadsOnPastPacketsWithoutMatch_data();
    void filterReadsOnPastPacketsWithoutMatch();
    void locateAsksTheServer_data();
    void locateAsksTheServer();
    void lookupOnServerLeavesTheList_data();
    void lookupOnServerLeavesTheList();
    void refreshReadsAgainFromTheStart_data();
    void refreshReadsAgainFromTheStart();
    void openEmptyAsksNothing_data();
    void openEmptyAsksNothing();
    void queryLiveEditing();
    void storedProcedures();
    void applyInsertModifyDelete();
    void valuesRoundTrip();
    void reconcileCorrectsKey();
    void serverRefusalText();
    void changedByOtherConnection();
    void deleteOfVanishedRow();
    void refreshRecordBringsTriggerValue();
    void maxErrorsRollsBack();
    void keptStatementsRunAgain();
    void refreshKeepsRecordAndRefusesPending();
    void refreshRecordsReadsTheListedRows();
    void tableModelOnQuery();
    void listsKeepNoTransaction_data();
    void listsKeepNoTransaction();
    void packetsFollowWrites_data();
    void packetsFollowWrites();
    void insertionTakesItsOrderPlace_data();
    void insertionTakesItsOrderPlace();
    void editReadsOnlyTheRow_data();
    void editReadsOnlyTheRow();
    void actionInOneTransaction();
    void refusedCommitLeavesTheRowsPending();
    void rowOnItsOwnRefusedAtCommit_data();
    void rowOnItsOwnRefusedAtCommit();
    void statementOnItsOwnRefusedAtCommit_data();
    void statementOnItsOwnRefusedAtCommit();
    void statementInATransactionCommitsWithIt();

private:
    std::unique_ptr<TClientDataSet> openItems(TSQLQuery **query = nullptr);
    int count(const QString &where);
    TestFolder m_folder;
    QTemporaryDir m_log;
    std::vector<std::unique_ptr<QObject>> m_keep;
};

void TestDataClient::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    // The statement log is opened at the first statement sent: named before any.
    qputenv("VORNA_STATEMENT_LOG", QFile::encodeName(m_log.filePath(QStringLiteral("statements.jsonl"))));
    QSqlDatabase db = m_folder.open(Conn);
    QVERIFY2(db.isOpen(), qPrintable(m_folder.errorString()));
    for (const char *sql : Fixture)
        QVERIFY2(m_folder.exec(QString::fromUtf8(sql)), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.open(Other).isOpen());
}

void TestDataClient::init()
{
    m_keep.clear();
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_ITEMS")));
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_LINES")));
    for (int i = 1; i <= 3; ++i)
        ExecSql(
            Conn,
            QStringLiteral("INSERT INTO T_ITEMS (CODE, NUMERO, LIBELLE, PRIX, QTE) VALUES (?, ?, ?, ?, ?)"),
            {i, i * 10, QStringLiteral("Article %1").arg(i), 1.25 * i, double(i)});
}

int TestDataClient::count(const QString &where)
{
    return SelectValue(Conn, QStringLiteral("SELECT COUNT(*) FROM T_ITEMS WHERE ") + where).toInt();
}

std::unique_ptr<TClientDataSet> TestDataClient::openItems(TSQLQuery **query)
{
    auto *q = new TSQLQuery;
    m_keep.emplace_back(q);
    q->setSQL(QStringLiteral("SELECT * FROM T_ITEMS ORDER BY CODE"));
    auto *p = new TDataSetProvider;
    m_keep.emplace_back(p);
    p->setDataSet(q);
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetProvider(p);
    cds->Open();
    if (query)
        *query = q;
    return cds;
}

void TestDataClient::queryParamsAndTypes()
{
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT CODE, LIBELLE, PRIX, DOUBLE_PRIX FROM T_ITEMS WHERE CODE >= :MINI AND "
                            "LIBELLE <> ':PASUNPARAM' AND CODE <= :MAXI -- :COMMENTAIRE\n ORDER BY CODE"));
    QCOMPARE(q.Params().Count(), 2);
    q.ParamByName(QStringLiteral("mini"))->setAsInteger(2);
    q.ParamByName(QStringLiteral("MAXI"))->setValue(3);
    q.Open();
    QCOMPARE(q.RecordCount(), 2);
    QCOMPARE(q.FieldByName(QStringLiteral("CODE"))->DataType(), ftInteger);
    QCOMPARE(q.FieldByName(QStringLiteral("LIBELLE"))->Size(), 40);
    TField *prix = q.FieldByName(QStringLiteral("PRIX"));
    QCOMPARE(prix->DataType(), ftBCD);
    QCOMPARE(prix->Scale(), 4);
    QCOMPARE(prix->AsFloat(), 2.5);
    QVERIFY(q.FieldByName(QStringLiteral("DOUBLE_PRIX"))->ReadOnly()); // computed column
    QVERIFY(q.FieldByName(QStringLiteral("CODE"))->ProviderFlags() & pfInKey);
    // A parameter carries a text that would break the SQL if it were pasted in.
    TSQLQuery hostile;
    hostile.setSQL(QStringLiteral("SELECT COUNT(*) FROM T_ITEMS WHERE LIBELLE = :L"));
    hostile.ParamByName(QStringLiteral("L"))->setAsString(QStringLiteral("x' OR '1'='1"));
    hostile.Open();
    QCOMPARE(hostile.Fields()[0]->AsInteger(), 0);
    // Errors carry the server's text.
    TSQLQuery bad;
    bad.setSQL(QStringLiteral("SELECT NOPE FROM T_ITEMS"));
    try {
        bad.Open();
        QFAIL("opened a bad query");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("NOPE")), qPrintable(e.Message));
    }
    QVERIFY(!bad.Active());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ParamByName(QStringLiteral("ABSENT")));
    TSQLQuery noConn;
    noConn.setConnectionName(QStringLiteral("NOWHERE"));
    noConn.setSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, noConn.Open());
}

// The tables' columns and keys come from one reading of the whole catalogue, whatever the number
// of tables opened; a table made after it is read on its own, its key included.
void TestDataClient::catalogueReadOnceTablesMadeSinceToo()
{
    Resolver::clearMetaCache();
    int catalogue = 0;
    Statements::WatchValues([&catalogue](const QString &Sql, const QVariantList &) {
        if (Sql.contains(QLatin1String("RDB$RELATION_FIELDS")) ||
            Sql.contains(QLatin1String("RDB$RELATION_CONSTRAINTS")))
            ++catalogue;
    });
    const auto watched = qScopeGuard([] { Statements::WatchValues({}); });
    const auto keyOf = [](const QString &Sql) {
        TSQLQuery q;
        q.setSQL(Sql);
        q.Open();
        QStringList key;
        for (const TField *f : q.Fields())
            if (f->ProviderFlags() & pfInKey)
                key << f->FieldName();
        return key;
    };
    QCOMPARE(keyOf(QStringLiteral("SELECT * FROM T_ITEMS")), QStringList{QStringLiteral("CODE")});
    QCOMPARE(keyOf(QStringLiteral("SELECT * FROM T_LINES")), QStringList{QStringLiteral("ID")});
    QCOMPARE(catalogue, 2);
    QVERIFY(m_folder.exec(QStringLiteral("CREATE TABLE T_SINCE (A INTEGER NOT NULL, B INTEGER NOT NULL, "
                                         "C VARCHAR(5), CONSTRAINT PK_T_SINCE PRIMARY KEY (B, A))")));
    QCOMPARE(keyOf(QStringLiteral("SELECT * FROM T_SINCE")),
             QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(catalogue, 4);
    QVERIFY(m_folder.exec(QStringLiteral("DROP TABLE T_SINCE")));
}

void TestDataClient::queryFetchesOnDemand()
{
    ExecSql(Conn, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                                 "INSERT INTO T_LINES (ID, V) VALUES (:I, :I * 3); I = I + 1; END END"));
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT ID, V FROM T_LINES ORDER BY ID"));
    q.setPacketRecords(50);
    q.Open();
    QCOMPARE(q.RecordCount(), 50);
    QVERIFY(!q.IsFetchComplete());
    for (int i = 0; i < 60; ++i)
        q.Next();
    QCOMPARE(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 60);
    QVERIFY(q.RecordCount() < 1000);
    QVERIFY(q.Locate(QStringLiteral("V"), 2400));
    QCOMPARE(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 800);
    q.Last();
    QCOMPARE(q.RecordCount(), 1000);
    QVERIFY(q.IsFetchComplete());
    // The same through a client dataset with packets.
    TSQLQuery src;
    src.setSQL(QStringLiteral("SELECT ID, V FROM T_LINES ORDER BY ID"));
    TDataSetProvider p;
    p.setDataSet(&src);
    TClientDataSet cds;
    cds.SetProvider(&p);
    cds.setPacketRecords(100);
    cds.Open();
    QCOMPARE(cds.RecordCount(), 100);
    cds.setIndexFieldNames(QStringLiteral("V")); // sorting needs every row
    QCOMPARE(cds.RecordCount(), 1000);
}

// A long list opened on its end is counted by the statement it is given (its parameters bound by
// name): every row comes in its place.
void TestDataClient::queryCountedByItsOwnStatement()
{
    ExecSql(Conn, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                                 "INSERT INTO T_LINES (ID, V) VALUES (:I, :I * 3); I = I + 1; END END"));
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT L.ID, L.V FROM T_LINES L LEFT JOIN T_ITEMS I ON (I.CODE=L.ID) WHERE "
                            "(L.ID < :HIGH) AND (L.V >= :LOW) ORDER BY L.ID"));
    q.setCountSQL(QStringLiteral("SELECT COUNT(*) FROM T_LINES WHERE (V >= :LOW) AND (ID < :HIGH)"));
    q.ParamByName(QStringLiteral("LOW"))->setValue(300);
    q.ParamByName(QStringLiteral("HIGH"))->setValue(950);
    q.setPacketRecords(50);
    q.Open();
    q.Last();
    QCOMPARE(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 949);
    QTRY_COMPARE(q.RecordCount(), 850); // once counted
    QCOMPARE(q.RecNo(), 850);
    QVERIFY(!q.IsFetchComplete()); // the rows between are read when shown
    q.Prior();
    QCOMPARE(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 948);
    q.MoveBy(400 - q.RecNo());
    QCOMPARE(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 499);
    q.First();
    QCOMPARE(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 100);
}

void TestDataClient::queryLiveEditing()
{
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT CODE, NUMERO, LIBELLE FROM T_ITEMS ORDER BY CODE"));
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("CODE"))->setAsInteger(50);
    q.FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("direct"));
    q.Post();
    QCOMPARE(count(QStringLiteral("CODE = 50 AND LIBELLE = 'direct'")), 1);
    // A refusal reaches OnPostError with the constraint's name.
    QString seen;
    q.OnPostError = [&](TDataSet *, EDatabaseError &e, TDataAction &) { seen = e.Message; };
    q.Append();
    q.FieldByName(QStringLiteral("CODE"))->setAsInteger(51);
    q.FieldByName(QStringLiteral("NUMERO"))->setAsInteger(10);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Post());
    QVERIFY2(seen.contains(QStringLiteral("U_T_ITEMS")), qPrintable(seen));
    QCOMPARE(q.State(), dsInsert);
    q.Cancel();
    QVERIFY(q.Locate(QStringLiteral("CODE"), 50));
    q.Delete();
    QCOMPARE(count(QStringLiteral("CODE = 50")), 0);
}

void TestDataClient::storedProcedures()
{
    TStoredProc p;
    p.setStoredProcName(QStringLiteral("P_TWICE"));
    p.ExecProc(); // loads the parameters
    p.ParamByName(QStringLiteral("X"))->setAsInteger(21);
    p.ExecProc();
    QCOMPARE(p.ParamByName(QStringLiteral("Y"))->AsInteger(), 42);

    TStoredProc s;
    s.setStoredProcName(QStringLiteral("P_RANGE"));
    s.Open();
    s.Close();
    s.ParamByName(QStringLiteral("N"))->setAsInteger(4);
    s.Open();
    QCOMPARE(s.RecordCount(), 4);
    s.Last();
    QCOMPARE(s.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("n4"));

    TStoredProc missing;
    missing.setStoredProcName(QStringLiteral("P_ABSENT"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, missing.ExecProc());
}

void TestDataClient::applyInsertModifyDelete()
{
    auto cds = openItems();
    QCOMPARE(cds->RecordCount(), 3);
    QCOMPARE(cds->KeyFieldNames(), QStringLiteral("CODE"));
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(4);
    cds->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Nouveau"));
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(cds->ChangeCount(), 0);
    QCOMPARE(cds->ApplyUpdates(0), 0); // nothing left to send
    QCOMPARE(count(QStringLiteral("CODE = 4 AND LIBELLE = 'Nouveau'")), 1);

    QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
    cds->Edit();
    cds->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Modifié"));
    cds->Post();
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 3));
    cds->Delete();
    QCOMPARE(cds->ChangeCount(), 2);
    QCOMPARE(cds->ApplyUpdates(-1), 0);
    QCOMPARE(count(QStringLiteral("CODE = 2 AND LIBELLE = 'Modifié'")), 1);
    QCOMPARE(count(QStringLiteral("CODE = 3")), 0);
    QCOMPARE(cds->UpdateStatus(), usUnmodified);

    // An insertion deleted before the apply sends nothing.
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(9);
    cds->Post();
    cds->Delete();
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(count(QStringLiteral("CODE = 9")), 0);
}

void TestDataClient::valuesRoundTrip()
{
    auto cds = openItems();
    const QByteArray img("\x89PNG\x00\xff\x10", 7);
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 15, 678));
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(7);
    cds->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Crème brûlée « maison »"));
    cds->FieldByName(QStringLiteral("PRIX"))->setAsFloat(0.29);
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(0.1 + 0.2);
    cds->FieldByName(QStringLiteral("GROS"))->setAsLargeInt(9000000000LL);
    cds->FieldByName(QStringLiteral("ACTIF"))->setAsBoolean(true);
    cds->FieldByName(QStringLiteral("NOTE"))->setAsString(QStringLiteral("<p>Texte accentué éèà</p>"));
    cds->FieldByName(QStringLiteral("IMG"))->setAsBytes(img);
    cds->FieldByName(QStringLiteral("DT"))->setAsDateTime(when);
    cds->FieldByName(QStringLiteral("USER"))->setAsString(QStringLiteral("caissier")); // a reserved word
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 0);
    // TOTAL was set by the trigger: re-read, as the posting routine does after every apply,
    // so that a modification with every column in the WHERE clause finds the row.
    cds->RefreshRecord();
    QCOMPARE(cds->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 0.29 * (0.1 + 0.2));
    cds->Edit();
    cds->FieldByName(QStringLiteral("USER"))->setAsString(QStringLiteral("gérant"));
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 0);

    auto fresh = openItems();
    QVERIFY(fresh->Locate(QStringLiteral("CODE"), 7));
    QCOMPARE(fresh->FieldByName(QStringLiteral("LIBELLE"))->AsString(),
             QStringLiteral("Crème brûlée « maison »"));
    QCOMPARE(fresh->FieldByName(QStringLiteral("PRIX"))->Value(), QVariant(0.29));
    QCOMPARE(fresh->FieldByName(QStringLiteral("QTE"))->AsFloat(), 0.1 + 0.2);
    QCOMPARE(fresh->FieldByName(QStringLiteral("GROS"))->Value(), QVariant(qlonglong(9000000000LL)));
    QCOMPARE(fresh->FieldByName(QStringLiteral("ACTIF"))->Value(), QVariant(true));
    QCOMPARE(fresh->FieldByName(QStringLiteral("NOTE"))->DataType(), ftMemo);
    QCOMPARE(fresh->FieldByName(QStringLiteral("NOTE"))->Value(),
             QVariant(QStringLiteral("<p>Texte accentué éèà</p>")));
    QCOMPARE(fresh->FieldByName(QStringLiteral("IMG"))->DataType(), ftBlob);
    QCOMPARE(fresh->FieldByName(QStringLiteral("IMG"))->AsBytes(), img);
    QCOMPARE(fresh->FieldByName(QStringLiteral("DT"))->AsDateTime(), when);
    QCOMPARE(fresh->FieldByName(QStringLiteral("USER"))->AsString(), QStringLiteral("gérant"));
    QVERIFY(fresh->FieldByName(QStringLiteral("DOUBLE_PRIX"))->ReadOnly());
    QCOMPARE(fresh->FieldByName(QStringLiteral("DOUBLE_PRIX"))->AsFloat(), 0.58);

    // The statement log (VORNA_STATEMENT_LOG) holds the row's INSERT with each value and its
    // kind, so that a reader outside the program can bind them again as they were.
    QFile log(m_log.filePath(QStringLiteral("statements.jsonl")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QJsonArray logged;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("sql")).toString().startsWith(QLatin1String("INSERT INTO T_ITEMS")) &&
            o.value(QStringLiteral("values"))
                .toArray()
                .contains(QJsonArray{QStringLiteral("s"), QStringLiteral("Crème brûlée « maison »")})) {
            QVERIFY(o.value(QStringLiteral("main")).toBool());
            logged = o.value(QStringLiteral("values")).toArray();
        }
    }
    for (const QJsonArray &value : {QJsonArray{QStringLiteral("i"), 7}, QJsonArray{QStringLiteral("f"), 0.29},
                                    QJsonArray{QStringLiteral("i"), QStringLiteral("9000000000")},
                                    QJsonArray{QStringLiteral("b"), QString::fromLatin1(img.toBase64())},
                                    QJsonArray{QStringLiteral("dt"), when.toString(Qt::ISODateWithMs)}})
        QVERIFY2(logged.contains(value), QJsonDocument(logged).toJson(QJsonDocument::Compact).constData());
}

void TestDataClient::reconcileCorrectsKey()
{
    auto cds = openItems();
    // Another workstation takes key 5 after this cache was read.
    ExecSql(Other, QStringLiteral("INSERT INTO T_ITEMS (CODE, LIBELLE) VALUES (5, 'ailleurs')"));
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(5);
    cds->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("ici"));
    cds->Post(); // the cache does not know 5
    QStringList seen;
    cds->OnReconcileError = [&](TClientDataSet *ds, EReconcileError &e, TUpdateKind kind,
                                TReconcileAction &action) {
        seen << e.Message;
        QCOMPARE(kind, ukInsert);
        TField *key = ds->Fields()[0];
        QCOMPARE(key->FieldName(), QStringLiteral("CODE"));
        key->setNewValue(key->Value().toInt() + 1);
        action = raCorrect;
    };
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().contains(QStringLiteral("PK_T_ITEMS")), qPrintable(seen.first()));
    QCOMPARE(cds->ChangeCount(), 1); // the corrected change waits for the next apply
    QCOMPARE(cds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 6);
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(count(QStringLiteral("CODE = 6 AND LIBELLE = 'ici'")), 1);
    QCOMPARE(count(QStringLiteral("CODE = 5 AND LIBELLE = 'ailleurs'")), 1);

    // Without a handler the refusal is raised, and the change stays in the log.
    cds->OnReconcileError = nullptr;
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(8);
    cds->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(10);
    cds->Post();
    QVERIFY_THROWS_EXCEPTION(EReconcileError, cds->ApplyUpdates(0));
    QCOMPARE(cds->ChangeCount(), 1);
}

void TestDataClient::serverRefusalText()
{
    auto cds = openItems();
    QString message;
    TUpdateKind kind = ukDelete;
    QVariant oldQte, newQte;
    cds->OnReconcileError = [&](TClientDataSet *ds, EReconcileError &e, TUpdateKind k,
                                TReconcileAction &action) {
        message = e.Message;
        kind = k;
        oldQte = ds->FieldByName(QStringLiteral("QTE"))->OldValue();
        newQte = ds->FieldByName(QStringLiteral("QTE"))->NewValue();
        action = raCancel;
    };
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 1));
    cds->Edit();
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(-4);
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(kind, ukModify);
    QVERIFY2(message.contains(QStringLiteral("E_T_REFUS")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Refus X9 : quantité négative")), qPrintable(message));
    QCOMPARE(oldQte.toDouble(), 1.0);
    QCOMPARE(newQte.toDouble(), -4.0);
    // raCancel put the record back.
    QCOMPARE(cds->ChangeCount(), 0);
    QCOMPARE(cds->FieldByName(QStringLiteral("QTE"))->AsFloat(), 1.0);
}

void TestDataClient::changedByOtherConnection()
{
    auto cds = openItems();
    ExecSql(Other, QStringLiteral("UPDATE T_ITEMS SET LIBELLE = 'par ailleurs' WHERE CODE = 2"));
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
    cds->Edit();
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(9);
    cds->Post();
    int calls = 0;
    cds->OnReconcileError = [&](TClientDataSet *ds, EReconcileError &e, TUpdateKind kind,
                                TReconcileAction &action) {
        ++calls;
        QCOMPARE(kind, ukModify);
        QCOMPARE(e.ErrorCode, DBERR_RECORDCHANGED);
        QCOMPARE(ds->FieldByName(QStringLiteral("LIBELLE"))->CurValue().toString(),
                 QStringLiteral("par ailleurs"));
        action = raMerge;
    };
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(calls, 1);
    // Not overwritten: the other workstation's text is still there.
    QCOMPARE(count(QStringLiteral("CODE = 2 AND LIBELLE = 'par ailleurs' AND QTE = 2")), 1);
    // The merge kept our change on the server's record; the next apply goes through.
    QCOMPARE(cds->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("par ailleurs"));
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(count(QStringLiteral("CODE = 2 AND LIBELLE = 'par ailleurs' AND QTE = 9")), 1);

    // raRefresh drops the change and shows the server's values.
    ExecSql(Other, QStringLiteral("UPDATE T_ITEMS SET QTE = 11 WHERE CODE = 1"));
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 1));
    cds->Edit();
    cds->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("perdu"));
    cds->Post();
    cds->OnReconcileError = [](TClientDataSet *, EReconcileError &, TUpdateKind, TReconcileAction &a) {
        a = raRefresh;
    };
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(cds->ChangeCount(), 0);
    QCOMPARE(cds->FieldByName(QStringLiteral("QTE"))->AsFloat(), 11.0);
    QCOMPARE(cds->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Article 1"));
}

void TestDataClient::deleteOfVanishedRow()
{
    auto cds = openItems();
    ExecSql(Other, QStringLiteral("DELETE FROM T_ITEMS WHERE CODE = 3"));
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 3));
    cds->Delete();
    TUpdateKind kind = ukInsert;
    cds->OnReconcileError = [&](TClientDataSet *, EReconcileError &, TUpdateKind k, TReconcileAction &) {
        kind = k;
    };
    QCOMPARE(cds->ApplyUpdates(-1), 1);
    QCOMPARE(kind, ukDelete);
    // Skipped: the deletion stays pending and can be undone.
    QCOMPARE(cds->ChangeCount(), 1);
    QVERIFY(cds->UndoLastChange(true));
    QCOMPARE(cds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 3);
}

void TestDataClient::refreshRecordBringsTriggerValue()
{
    auto cds = openItems();
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
    QCOMPARE(cds->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 5.0);
    cds->Edit();
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(3);
    cds->Post();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds->RefreshRecord()); // the change is still pending
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(cds->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 5.0); // the cache holds what it sent
    cds->RefreshRecord();
    QCOMPARE(cds->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 7.5);
    QCOMPARE(cds->FieldByName(QStringLiteral("DOUBLE_PRIX"))->AsFloat(), 5.0);
    QCOMPARE(cds->UpdateStatus(), usUnmodified);
    // A record deleted meanwhile cannot be re-read.
    ExecSql(Other, QStringLiteral("DELETE FROM T_ITEMS WHERE CODE = 2"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds->RefreshRecord());
}

void TestDataClient::maxErrorsRollsBack()
{
    auto cds = openItems();
    cds->OnReconcileError = [](TClientDataSet *, EReconcileError &, TUpdateKind, TReconcileAction &a) {
        a = raSkip;
    };
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(20);
    cds->Post();
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(21);
    cds->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(10); // refused
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(count(QStringLiteral("CODE = 20")), 0); // rolled back with the failing row
    QCOMPARE(cds->ChangeCount(), 2);
    QCOMPARE(cds->ApplyUpdates(-1), 1);
    QCOMPARE(count(QStringLiteral("CODE = 20")), 1); // applied, the refused row stays pending
    QCOMPARE(cds->ChangeCount(), 1);
}

// A record posted alone is written by a statement kept prepared from the last post: each run
// must write its own values (nulls included), see what other workstations committed since,
// and leave nothing behind when the server refuses it.
void TestDataClient::keptStatementsRunAgain()
{
    TSQLQuery *query = nullptr;
    auto cds = openItems(&query);
    TField *qte = cds->FieldByName(QStringLiteral("QTE"));
    TField *libelle = cds->FieldByName(QStringLiteral("LIBELLE"));
    const auto post = [&](int code, TField *f, const QVariant &v) {
        QVERIFY(cds->Locate(QStringLiteral("CODE"), code));
        if (cds->UpdateStatus() == usUnmodified)
            cds->RefreshRecord(); // TOTAL as the trigger left it, as a post shows it
        cds->Edit();
        f->setValue(v);
        cds->Post();
    };
    QStringList refusals;
    cds->OnReconcileError = [&](TClientDataSet *, EReconcileError &e, TUpdateKind, TReconcileAction &a) {
        refusals << QString::number(e.ErrorCode) + QLatin1Char(' ') + e.Message;
        a = raCancel;
    };

    // Changed values: one statement serves rows 1 and 2.
    post(1, qte, 5.0);
    QCOMPARE(cds->ApplyUpdates(0), 0);
    const int kept = CommittedReads::KeptCount(Conn);
    QVERIFY(kept > 0);
    post(2, qte, 6.0);
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(CommittedReads::KeptCount(Conn), kept);
    QCOMPARE(
        count(QStringLiteral("(CODE = 1 AND QTE = 5) OR (CODE = 2 AND QTE = 6) OR (CODE = 3 AND QTE = 3)")),
        3);

    // A null sent by a statement, then a value by the same statement.
    post(2, libelle, QVariant());
    QCOMPARE(cds->ApplyUpdates(0), 0);
    const int withLabel = CommittedReads::KeptCount(Conn);
    QVERIFY(withLabel <= kept + 1); // kept already when an earlier test sent it
    post(3, libelle, QStringLiteral("Troisième"));
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(CommittedReads::KeptCount(Conn), withLabel);
    QCOMPARE(count(QStringLiteral("CODE = 2 AND LIBELLE IS NULL")), 1);
    QCOMPARE(count(QStringLiteral("CODE = 3 AND LIBELLE = 'Troisième'")), 1);
    // The old null is compared as such.
    post(2, libelle, QStringLiteral("De retour"));
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(count(QStringLiteral("CODE = 2 AND LIBELLE = 'De retour'")), 1);

    // Another workstation changed row 1: the kept statement finds no row, which is reported.
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 1));
    cds->RefreshRecord();
    ExecSql(Other, QStringLiteral("UPDATE T_ITEMS SET QTE = 40 WHERE CODE = 1"));
    cds->Edit();
    qte->setAsFloat(7);
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals[0].startsWith(QString::number(DBERR_RECORDCHANGED)), qPrintable(refusals[0]));
    QCOMPARE(count(QStringLiteral("CODE = 1 AND QTE = 40")), 1);

    // Refused by the server: nothing written, and the next run starts afresh, seeing what
    // another workstation committed in between.
    post(3, qte, -4.0);
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QVERIFY2(refusals.value(1).contains(QStringLiteral("E_T_REFUS")), qPrintable(refusals.value(1)));
    QCOMPARE(count(QStringLiteral("CODE = 3 AND QTE = 3")), 1);
    ExecSql(Other, QStringLiteral("UPDATE T_ITEMS SET QTE = 30 WHERE CODE = 3"));
    post(3, qte, 31.0);
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(SelectValue(Other, QStringLiteral("SELECT QTE FROM T_ITEMS WHERE CODE = 3")).toDouble(), 31.0);

    // The folder reopened (a connection lost and found again): statements of the closed
    // attachment are replaced.
    QSqlDatabase db = ConnectionByName(Conn);
    db.close();
    QVERIFY(db.open());
    post(2, qte, 8.0);
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(SelectValue(Other, QStringLiteral("SELECT QTE FROM T_ITEMS WHERE CODE = 2")).toDouble(), 8.0);
    QCOMPARE(refusals.size(), 2);

    // Rows that must go together still go in one transaction, after kept statements ran.
    post(3, qte, 41.0);
    post(2, qte, -1.0);
    QCOMPARE(cds->ApplyUpdates(0), 1);
    QCOMPARE(count(QStringLiteral("(CODE = 3 AND QTE = 31) OR (CODE = 2 AND QTE = 8)")), 2);
    QCOMPARE(refusals.size(), 3);
}

void TestDataClient::refreshKeepsRecordAndRefusesPending()
{
    auto cds = openItems();
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
    ExecSql(Other, QStringLiteral("INSERT INTO T_ITEMS (CODE, LIBELLE) VALUES (0, 'premier')"));
    cds->Refresh();
    QCOMPARE(cds->RecordCount(), 4);
    QCOMPARE(cds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);
    cds->Edit();
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(1);
    cds->Post();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds->Refresh());
    cds->CancelUpdates();
    cds->Refresh();
}

// A few rows of a large list read again at once: the listed ones take the table's values, a row with a
// pending change keeps it, the others and the current record stay as they were.
void TestDataClient::refreshRecordsReadsTheListedRows()
{
    auto cds = openItems();
    ExecSql(Other, QStringLiteral("UPDATE T_ITEMS SET LIBELLE = 'neuf ' || CODE"));
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 3));
    cds->Edit();
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(9);
    cds->Post();
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
    cds->RefreshRecords(QStringLiteral("CODE"), {1, 3, 99});
    QCOMPARE(cds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);
    const QStringList expected{QStringLiteral("neuf 1"), QStringLiteral("Article 2"),
                               QStringLiteral("Article 3")};
    QStringList shown;
    for (cds->First(); !cds->Eof(); cds->Next())
        shown << cds->FieldByName(QStringLiteral("LIBELLE"))->AsString();
    QCOMPARE(shown, expected);
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 3));
    QCOMPARE(cds->FieldByName(QStringLiteral("QTE"))->AsFloat(), 9.0);
    QCOMPARE(cds->ChangeCount(), 1);
}

void TestDataClient::tableModelOnQuery()
{
    ExecSql(Conn, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 700) DO BEGIN "
                                 "INSERT INTO T_LINES (ID, V) VALUES (:I, :I); I = I + 1; END END"));
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT ID, V FROM T_LINES ORDER BY ID"));
    q.setPacketRecords(100);
    TDataSource src;
    src.setDataSet(&q);
    TDataSetTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSource(&src);
    q.Open();
    // Only what was fetched is shown (the tester itself may ask for a packet more).
    QCOMPARE(model.rowCount(), q.RecordCount());
    QVERIFY(model.rowCount() < 700);
    QVERIFY(model.canFetchMore(QModelIndex()));
    const int before = model.rowCount();
    model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), before + 200);
    for (int i = 0; i < 350; ++i)
        q.Next(); // moving past the fetched rows fetches more and inserts rows
    QCOMPARE(model.data(model.index(350, 0)).toString(), QStringLiteral("350"));
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), 700);
    q.Close();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestDataClient)
#include "tst_dataclient.moc"

namespace
{
// Transactions of the test's connection other than the one asking: a list must leave none
// between two user actions (a snapshot left open holds every record version written since).
int openTransactions()
{
    // Between two user actions the event loop had its turn: what one action's reads share ends
    // there.
    QCoreApplication::processEvents();
    return SelectValue(Conn,
                       QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = "
                                      "CURRENT_CONNECTION AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION"))
        .toInt();
}

void fillLines(int n)
{
    ExecSql(Conn, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                 "INSERT INTO T_LINES (ID, V) VALUES (:I, :I * 3); I = I + 1; END END")
                      .arg(n));
}

enum ListKind { QueryInPart, QueryFromItsEnd, ClientInPackets, ClientSearched, ProcedureRows, SelfLimited };

// A dataset of each kind over the 1000 lines (or items), read in part as a list shows it.
struct OpenedList {
    std::unique_ptr<TSQLQuery> query;
    std::unique_ptr<TDataSetProvider> provider;
    std::unique_ptr<TClientDataSet> client;
    TDataSet *ds = nullptr;
};

OpenedList openList(ListKind kind,
                    const QString &sql = QStringLiteral("SELECT ID, V FROM T_LINES ORDER BY ID"))
{
    OpenedList l;
    if (kind == ProcedureRows) {
        auto *p = new TStoredProc;
        p->setStoredProcName(QStringLiteral("P_RANGE"));
        p->Params().CreateParam(QStringLiteral("N"))->setAsInteger(1000);
        l.query.reset(p);
    } else {
        l.query = std::make_unique<TSQLQuery>();
        l.query->setSQL(
            kind == SelfLimited ? QStringLiteral("SELECT FIRST 500 ID, V FROM T_LINES ORDER BY ID")
            : kind == ClientSearched
                ? QStringLiteral("SELECT ID, V, CAST('n' || LPAD(ID, 4, '0') AS VARCHAR(10)) AS LIB "
                                 "FROM T_LINES ORDER BY ID")
                : sql);
    }
    l.query->setPacketRecords(50);
    if (kind == ClientInPackets || kind == ClientSearched) {
        l.provider = std::make_unique<TDataSetProvider>();
        l.provider->setDataSet(l.query.get());
        l.client = std::make_unique<TClientDataSet>();
        l.client->SetProvider(l.provider.get());
        l.client->setPacketRecords(50);
        l.ds = l.client.get();
    } else {
        l.ds = l.query.get();
    }
    l.ds->Open();
    return l;
}
} // namespace

void TestDataClient::listsKeepNoTransaction_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("query read in part") << int(QueryInPart);
    QTest::newRow("query opened on its end") << int(QueryFromItsEnd);
    QTest::newRow("client dataset in packets") << int(ClientInPackets);
    QTest::newRow("client dataset searched on the server") << int(ClientSearched);
    QTest::newRow("selectable procedure") << int(ProcedureRows);
    QTest::newRow("text limiting its rows") << int(SelfLimited);
}

void TestDataClient::listsKeepNoTransaction()
{
    QFETCH(int, kind);
    fillLines(1000);
    QCOMPARE(openTransactions(), 0);
    OpenedList l = openList(ListKind(kind));
    TDataSet &ds = *l.ds;
    QVERIFY(!ds.IsEmpty());
    QCOMPARE(openTransactions(), 0);
    const QString first = ds.Fields()[0]->FieldName();
    // The operator moves on: each packet is read and its transaction gone.
    for (int i = 0; i < 120; ++i)
        ds.Next();
    QCOMPARE(ds.Fields()[0]->AsInteger(), kind == ProcedureRows ? 121 : 120);
    QCOMPARE(openTransactions(), 0);
    if (kind == QueryFromItsEnd) {
        ds.Last();
        QCOMPARE(ds.Fields()[0]->AsInteger(), 999);
        ds.MoveBy(-500);
        QCOMPARE(ds.Fields()[0]->AsInteger(), 499);
        QVERIFY(!ds.IsFetchComplete());
        QCOMPARE(openTransactions(), 0);
    }
    if (kind == ClientSearched) {
        QCOMPARE(l.client->SeekPrefixOnServer(QStringLiteral("LIB"), QStringLiteral("N08")),
                 TDataSet::srFound);
        QCOMPARE(ds.Fields()[0]->AsInteger(), 800);
    }
    QCOMPARE(openTransactions(), 0);
    // The whole list still reads in order (a row found ahead where it was found), each row once.
    ds.Last();
    QCOMPARE(ds.Fields()[0]->AsInteger(), kind == SelfLimited ? 499 : (kind == ProcedureRows ? 1000 : 999));
    int expected = kind == ProcedureRows ? 1 : 0;
    QSet<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int id = ds.FieldByName(first)->AsInteger();
        ids.insert(id);
        if (kind != ClientSearched)
            QCOMPARE(id, expected++);
    }
    QCOMPARE(ids.size(), ds.RecordCount());
    QCOMPARE(ds.RecordCount(), kind == SelfLimited ? 500 : 1000);
    QCOMPARE(openTransactions(), 0);
}

void TestDataClient::filterReadsOnPastPacketsWithoutMatch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("firstIds"); // the rows a screen of 10 shows
    QTest::addColumn<int>("matches");
    QTest::addColumn<int>("lastId"); // -1: nothing matches
    const QString few = QStringLiteral("(ID >= 120 AND ID < 126) OR ID >= 900");
    const QList<int> shown{120, 121, 122, 123, 124, 125, 900, 901, 902, 903};
    QTest::newRow("query, matches far apart") << int(QueryInPart) << few << shown << 106 << 999;
    QTest::newRow("client dataset, matches far apart") << int(ClientInPackets) << few << shown << 106 << 999;
    QTest::newRow("query, only the last row")
        << int(QueryInPart) << QStringLiteral("ID = 999") << QList<int>{999} << 1 << 999;
    QTest::newRow("client dataset, no match")
        << int(ClientInPackets) << QStringLiteral("ID < 0") << QList<int>{} << 0 << -1;
}

// A filtered list read in packets: a packet without a single match must not end the list for
// the grid, which stops asking for more once a request brings no row.
void TestDataClient::filterReadsOnPastPacketsWithoutMatch()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QList<int>, firstIds);
    QFETCH(int, matches);
    QFETCH(int, lastId);
    fillLines(1000);
    OpenedList l = openList(ListKind(kind));
    TDataSet &ds = *l.ds;
    TDataSource src;
    src.setDataSet(&ds);
    TDataSetTableModel model;
    model.setDataSource(&src);
    ds.setFilter(filter);
    ds.setFiltered(true);
    // The grid's way of filling a screen of 10 rows: more while the last row is in sight.
    while (model.rowCount() < 10 && model.canFetchMore(QModelIndex())) {
        const int before = model.rowCount();
        model.fetchMore(QModelIndex());
        QVERIFY2(model.rowCount() > before || !model.canFetchMore(QModelIndex()),
                 "a request for more brought nothing while rows remain");
    }
    QList<int> ids;
    for (int r = 0; r < qMin(10, model.rowCount()); ++r)
        ids << model.data(model.index(r, 0)).toInt();
    QCOMPARE(ids, firstIds);
    QCOMPARE(model.rowCount(), ds.RecordCount());
    // Walking down and End find every match, and the count follows.
    ds.First();
    int walked = 0;
    for (; !ds.Eof(); ds.Next())
        ++walked;
    QCOMPARE(walked, matches);
    ds.Last();
    QCOMPARE(ds.IsEmpty(), lastId < 0);
    if (lastId >= 0)
        QCOMPARE(ds.Fields()[0]->AsInteger(), lastId);
    QCOMPARE(ds.RecordCount(), matches);
    QCOMPARE(model.rowCount(), matches);
}

void TestDataClient::endShownBeforeTheCount_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("walked up over the rows not read") << QStringLiteral("walk");
    QTest::newRow("searched") << QStringLiteral("locate");
    QTest::newRow("placed by the count, bookmark kept") << QStringLiteral("count");
    QTest::newRow("counted before the end was asked") << QStringLiteral("counted first");
    QTest::newRow("edited, then counted") << QStringLiteral("edit");
    QTest::newRow("refreshed") << QStringLiteral("refresh");
    QTest::newRow("moved to a row number") << QStringLiteral("recno");
    QTest::newRow("moved to a row number of the end") << QStringLiteral("recno end");
    QTest::newRow("counted while edited") << QStringLiteral("counted in edit");
    QTest::newRow("counted while controls disabled") << QStringLiteral("counted disabled");
    QTest::newRow("row added") << QStringLiteral("append");
    QTest::newRow("walked up a row at a time past the end") << QStringLiteral("up");
    QTest::newRow("walked up to the rows read in order") << QStringLiteral("up to the start");
    QTest::newRow("reopened while the rows are being placed") << QStringLiteral("reopen");
}

// A long list opened on its end shows its last rows before the server has counted the list;
// the count then puts them in their place. Whatever comes meanwhile sees every row in its
// place, once.
void TestDataClient::endShownBeforeTheCount()
{
    QFETCH(QString, step);
    // The count runs on a connection of a thread of its own: neither thread may look at the
    // other's connections (each statement's watch used to, for every statement of either).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling thread")));
    fillLines(1000);
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT ID, V FROM T_LINES ORDER BY ID"));
    // A count that keeps the server busy a while (every pair of rows): the end comes first.
    q.setCountSQL(QStringLiteral("SELECT COUNT(*) / 1000 FROM T_LINES A CROSS JOIN T_LINES B"));
    // Packets as long as the ends read leave less than one of them between the ends.
    q.setPacketRecords(step == QLatin1String("up to the start") ? 400 : 50);
    q.Open();
    const auto id = [&q] { return q.FieldByName(QStringLiteral("ID"))->AsInteger(); };
    if (step == QLatin1String("counted first")) {
        // Even counted, the end comes before the places of the rows between (a million of
        // them take longer than a screen may): they are put in once the screen is shown.
        q.AnticipateLast();
        QThreadPool::globalInstance()->waitForDone();
    }
    q.Last();
    QCOMPARE(id(), 999);
    QVERIFY2(q.RecordCount() < 1000, "the end waited for the count");
    const TBookmark end = q.GetBookmark();
    if (step == QLatin1String("walk")) {
        q.MoveBy(-600);
        QCOMPARE(id(), 399);
        QCOMPARE(q.RecNo(), 400);
    } else if (step == QLatin1String("locate")) {
        QVERIFY(q.Locate(QStringLiteral("V"), 1500));
        QCOMPARE(id(), 500);
        QCOMPARE(q.RecNo(), 501);
        q.GotoBookmark(end);
        QCOMPARE(id(), 999);
    } else if (step == QLatin1String("count") || step == QLatin1String("counted first")) {
        QTRY_COMPARE(q.RecordCount(), 1000);
        QCOMPARE(id(), 999);
        QCOMPARE(q.RecNo(), 1000);
        q.First();
        q.GotoBookmark(end);
        QCOMPARE(id(), 999);
    } else if (step == QLatin1String("edit")) {
        q.Prior();
        q.Edit();
        q.FieldByName(QStringLiteral("V"))->setAsInteger(-1);
        q.Post();
        QTRY_COMPARE(q.RecordCount(), 1000);
        QCOMPARE(id(), 998);
        QCOMPARE(q.RecNo(), 999);
        QCOMPARE(SelectValue(Conn, QStringLiteral("SELECT V FROM T_LINES WHERE ID = 998")).toInt(), -1);
    } else if (step == QLatin1String("refresh")) {
        q.Refresh();
        QCOMPARE(id(), 999);
        QCOMPARE(q.RecNo(), 1000);
    } else if (step == QLatin1String("recno")) {
        q.setRecNo(700);
        QCOMPARE(id(), 699);
    } else if (step == QLatin1String("recno end")) {
        // A number RecNo gave names the same row: a grid's thumb and a table's click
        // go back to what they were shown, the count come or not.
        const int last = q.RecNo();
        QCOMPARE(last, q.RecordCount());
        q.setRecNo(last - 5);
        QCOMPARE(id(), 994);
        QCOMPARE(q.RecNo(), last - 5);
        QVERIFY2(q.RecordCount() < 1000, "a row already read waited for the count");
        QTRY_COMPARE(q.RecordCount(), 1000);
        QCOMPARE(id(), 994);
        QCOMPARE(q.RecNo(), 995);
    } else if (step == QLatin1String("counted in edit") || step == QLatin1String("counted disabled")) {
        // The count comes while the rows may not move; they are placed once they may,
        // without anything else asking.
        const bool edit = step == QLatin1String("counted in edit");
        q.Prior();
        if (edit) {
            q.Edit();
            q.FieldByName(QStringLiteral("V"))->setAsInteger(-1);
        } else {
            q.DisableControls();
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        if (edit)
            q.Post();
        else
            q.EnableControls();
        QTRY_COMPARE(q.RecordCount(), 1000);
        QCOMPARE(id(), 998);
        QCOMPARE(q.RecNo(), 999);
    } else if (step == QLatin1String("up") || step == QLatin1String("up to the start")) {
        // Row after row up from the end, past the rows read from it: each is the one before,
        // and the numbers the rows were given follow them once the count places them.
        const int walked = step == QLatin1String("up") ? 250 : 700;
        for (int k = 1; k <= walked; ++k) {
            QCOMPARE(q.MoveBy(-1), -1);
            QCOMPARE(id(), 999 - k);
            QCOMPARE(q.valueAt(q.RecNo(), q.FieldByName(QStringLiteral("ID"))).toInt(), 1000 - k);
        }
        if (step == QLatin1String("up"))
            QVERIFY2(q.RecordCount() < 1000, "walking up from the end waited for the count");
        const TBookmark there = q.GetBookmark();
        QTRY_COMPARE(q.RecordCount(), 1000);
        QCOMPARE(id(), 999 - walked);
        QCOMPARE(q.RecNo(), 1000 - walked);
        q.GotoBookmark(end);
        QCOMPARE(id(), 999);
        q.GotoBookmark(there);
        QCOMPARE(id(), 999 - walked);
    } else if (step == QLatin1String("reopen")) {
        // The places made for the list closed reach nothing of the list opened again, whose
        // own count places its rows.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        q.Close();
        q.Open();
        q.Last();
        QCOMPARE(id(), 999);
        QThreadPool::globalInstance()->waitForDone();
        QTRY_COMPARE(q.RecordCount(), 1000);
        QCOMPARE(id(), 999);
        QCOMPARE(q.RecNo(), 1000);
    } else if (step == QLatin1String("append")) {
        q.Append();
        q.FieldByName(QStringLiteral("ID"))->setAsInteger(1000);
        q.FieldByName(QStringLiteral("V"))->setAsInteger(3000);
        q.Post();
        QCOMPARE(id(), 1000);
        q.GotoBookmark(end);
        QCOMPARE(id(), 999);
    }
    const int rows = step == QLatin1String("append") ? 1001 : 1000;
    int expected = 0;
    for (q.First(); !q.Eof(); q.Next())
        QCOMPARE(id(), expected++);
    QCOMPARE(expected, rows);
    QCOMPARE(q.RecordCount(), rows);
    if (step == QLatin1String("edit"))
        QVERIFY(q.Locate(QStringLiteral("V"), -1));
    QCOMPARE(openTransactions(), 0);
}

// The lists opened on their end are counted on one connection kept beside the folder's: each
// count sees what is committed when it runs, nothing of it is left attached once the folder's
// connection lets it go, and a connection of the same name opened on another folder is counted
// on that folder.
void TestDataClient::countsOnOneConnectionOfTheirOwn()
{
    // Counts asked while another ran went to attachments of their own: they end first.
    QThreadPool::globalInstance()->waitForDone();
    SideCounts::Release(Conn);
    const auto attachments = [] {
        return SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                                 "MON$SYSTEM_FLAG = 0"))
            .toInt();
    };
    const int before = attachments();
    fillLines(1000);
    const auto counted = [](const QString &connection, int high) {
        TSQLQuery q;
        q.setConnectionName(connection);
        q.setSQL(QStringLiteral("SELECT ID, V FROM T_LINES WHERE ID < :HIGH ORDER BY ID"));
        q.ParamByName(QStringLiteral("HIGH"))->setValue(high);
        q.setPacketRecords(50);
        q.Open();
        q.Last();
        QElapsedTimer t;
        t.start();
        while (q.RecordCount() < 400 && !t.hasExpired(10000))
            QTest::qWait(5);
        return q.RecordCount();
    };
    for (int round = 0; round < 3; ++round) {
        // Rows gone since the last count are not counted: each count is read anew.
        ExecSql(Conn, QStringLiteral("DELETE FROM T_LINES WHERE ID = ?"), {round});
        QCOMPARE(counted(Conn, 900), 900 - round - 1);
        QVERIFY(SideCounts::Kept(Conn));
        QCOMPARE(attachments(), before + 1);
    }
    SideCounts::Release(Conn);
    QVERIFY(!SideCounts::Kept(Conn));
    QCOMPARE(attachments(), before);

    // The same connection name, closed without a word and opened on another folder.
    const QString name = QStringLiteral("ANEW");
    TestFolder first, second;
    for (TestFolder *f : {&first, &second}) {
        QVERIFY2(f->isValid(), qPrintable(f->errorString()));
        QVERIFY(f->exec(QStringLiteral("CREATE TABLE T_LINES (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)")));
        QVERIFY(
            f->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                   "INSERT INTO T_LINES (ID, V) VALUES (:I, :I); I = I + 1; END END")
                        .arg(f == &first ? 600 : 800)));
    }
    QVERIFY(first.open(name).isOpen());
    QCOMPARE(counted(name, 1000), 600);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(second.open(name).isOpen());
    QCOMPARE(counted(name, 1000), 800);
}

// Closing the folder lets go of the counts' connection without waiting for a long count
// running there: the goodbye waits no longer than its own limit, and the connection is closed
// once the count has ended, its result still delivered.
void TestDataClient::countsLetGoOfWithoutWaitingForACount()
{
    QThreadPool::globalInstance()->waitForDone();
    SideCounts::Release(Conn);
    fillLines(3000);
    SideCounts::Prepare(Conn);
    QVERIFY(SideCounts::Kept(Conn));
    const int limit = StallWatch::CloseTimeoutMs;
    StallWatch::CloseTimeoutMs = 50;
    const auto restore = qScopeGuard([limit] { StallWatch::CloseTimeoutMs = limit; });
    // Nine million rows to count: far longer than the goodbye's limit.
    QFuture<int> count =
        SideCounts::Count(Conn, QStringLiteral("SELECT COUNT(*) FROM T_LINES A CROSS JOIN T_LINES B"), {});
    SideCounts::Release(Conn);
    QVERIFY2(!count.isFinished(), "the goodbye waited for the count");
    count.waitForFinished();
    QCOMPARE(count.result(), 9000000);
    QVERIFY(!SideCounts::Kept(Conn));
}

void TestDataClient::clientOpenedOnItsEnd_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("lines");   // in the table
    QTest::addColumn<int>("current"); // ID of the current row after the step
    QTest::addColumn<int>("total");   // rows of the list once walked whole, in order
    QTest::newRow("opened") << "open" << 1000 << 999 << 1000;
    QTest::newRow("walked up a page") << "page up" << 1000 << 979 << 1000;
    QTest::newRow("walked up over several packets") << "walk up" << 1000 << 599 << 1000;
    QTest::newRow("walked up to the start") << "up to the start" << 1000 << 0 << 1000;
    QTest::newRow("first, then down across the rows not read") << "first down" << 1000 << 500 << 1000;
    QTest::newRow("located among the rows read") << "locate end" << 1000 << 950 << 1000;
    QTest::newRow("located before them") << "locate start" << 1000 << 10 << 1000;
    QTest::newRow("new row posted") << "append" << 1000 << 1000 << 1001;
    QTest::newRow("new row posted, its place among the rows not read")
        << "append before" << 1000 << -5 << 1001;
    QTest::newRow("row deleted") << "delete" << 1000 << 998 << 999;
    QTest::newRow("refreshed up the list") << "refresh" << 1000 << 849 << 1000;
    QTest::newRow("refreshed, the current row deleted elsewhere") << "refresh deleted" << 1000 << 998 << 999;
    // 880 and 500 deleted, -1 added before them, 1000 after the end once it was read
    QTest::newRow("rows written elsewhere, then walked up") << "written elsewhere" << 1000 << 848 << 999;
    QTest::newRow("a list shorter than a packet") << "open" << 60 << 59 << 60;
    QTest::newRow("filtered: opened as ever") << "filtered" << 1000 << 0 << 500;
}

// A client dataset read in packets opens on its last rows, read from the end of its query's
// order, without reading the rows before them; whatever the operator does next, every row
// stands in its place once, in the query's order.
void TestDataClient::clientOpenedOnItsEnd()
{
    QFETCH(QString, step);
    QFETCH(int, lines);
    QFETCH(int, current);
    QFETCH(int, total);
    fillLines(lines);
    TSQLQuery src;
    src.setSQL(QStringLiteral("SELECT ID, V FROM T_LINES ORDER BY ID"));
    TDataSetProvider p;
    p.setDataSet(&src);
    p.setUpdateTableName(QStringLiteral("T_LINES"));
    TClientDataSet cds;
    cds.SetProvider(&p);
    cds.setPacketRecords(50);
    cds.InsertsInOrder = true;
    if (step == QLatin1String("filtered")) {
        cds.setFilter(QStringLiteral("V < 1500"));
        cds.setFiltered(true);
    }
    cds.OpenAtEnd();
    const auto id = [&cds] { return cds.FieldByName(QStringLiteral("ID"))->AsInteger(); };
    if (step == QLatin1String("filtered")) {
        QCOMPARE(id(), 0); // no end read: the filter needs the rows in order
    } else {
        QCOMPARE(id(), lines - 1);
        QVERIFY(cds.Eof());
        QCOMPARE(cds.RecNo(), cds.RecordCount());
        QCOMPARE(cds.RecordCount(), qMin(lines, 100));
    }
    if (step == QLatin1String("page up")) {
        cds.MoveBy(-20);
    } else if (step == QLatin1String("walk up")) {
        for (int i = 0; i < 20; ++i)
            cds.MoveBy(-20);
        QVERIFY2(cds.RecordCount() < 1000, "the rows above were read whole");
    } else if (step == QLatin1String("up to the start")) {
        while (cds.MoveBy(-40) != 0) {
        }
        QVERIFY(cds.Bof());
        QVERIFY(cds.IsFetchComplete());
    } else if (step == QLatin1String("first down")) {
        cds.First();
        QCOMPARE(id(), 0);
        QVERIFY(cds.Bof());
        cds.MoveBy(500);
    } else if (step == QLatin1String("locate end")) {
        QVERIFY(cds.Locate(QStringLiteral("ID"), 950));
        QCOMPARE(cds.RecordCount(), 100);
    } else if (step == QLatin1String("locate start")) {
        QVERIFY(cds.Locate(QStringLiteral("ID"), 10));
    } else if (step == QLatin1String("append") || step == QLatin1String("append before")) {
        // A new document after a year of them: the rows before the end are not read for it. One
        // dated back has its place among them: they are read to give it.
        cds.Append();
        cds.FieldByName(QStringLiteral("ID"))->setAsInteger(current);
        cds.FieldByName(QStringLiteral("V"))->setAsInteger(3000);
        cds.Post();
        QCOMPARE(cds.ApplyUpdates(0), 0);
        const bool after = step == QLatin1String("append");
        QCOMPARE(cds.RecordCount(), after ? 101 : 1001);
        QCOMPARE(cds.RecNo(), after ? cds.RecordCount() : 1);
    } else if (step == QLatin1String("delete")) {
        cds.Delete();
        QCOMPARE(cds.ApplyUpdates(0), 0);
    } else if (step == QLatin1String("refresh")) {
        cds.MoveBy(-150);
        QCOMPARE(id(), 849);
        cds.Refresh();
        QVERIFY2(cds.RecordCount() < 1000, "the list was read whole to find the row again");
    } else if (step == QLatin1String("refresh deleted")) {
        ExecSql(Other, QStringLiteral("DELETE FROM T_LINES WHERE ID = 999"));
        cds.Refresh();
        QVERIFY2(cds.RecordCount() < 1000, "the list was read whole to find the row again");
    } else if (step == QLatin1String("written elsewhere")) {
        // Rows come and go near the end and before it: the rows read from the end are found
        // again all the same.
        ExecSql(Other, QStringLiteral("DELETE FROM T_LINES WHERE ID IN (880, 500)"));
        ExecSql(Other, QStringLiteral("INSERT INTO T_LINES (ID, V) VALUES (1000, 3000)"));
        ExecSql(Other, QStringLiteral("INSERT INTO T_LINES (ID, V) VALUES (-1, 0)"));
        cds.MoveBy(-150);
    }
    QCOMPARE(id(), current);
    // Every row once, in the query's order, from whichever end.
    QList<int> down, up;
    for (cds.First(); !cds.Eof(); cds.Next())
        down << id();
    for (cds.Last(); !cds.Bof(); cds.Prior())
        up.prepend(id());
    QCOMPARE(down.size(), total);
    QCOMPARE(up, down);
    QVERIFY(std::is_sorted(down.cbegin(), down.cend()));
    QCOMPARE(QSet<int>(down.cbegin(), down.cend()).size(), total);
    QCOMPARE(cds.RecordCount(), total);
}

void TestDataClient::wordsChosenByTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("onServer"); // else the caller filters the rows read
    QTest::addColumn<int>("total");     // rows listed
    const QString own = QStringLiteral("SELECT I.* FROM T_ITEMS I WHERE (I.CODE > 0) OR (I.CODE < -5) "
                                       "ORDER BY I.NUMERO");
    QTest::newRow("a word") << own << "port" << true << 142;
    QTest::newRow("two words, any case") << own << "PORT bon" << true << 142;
    QTest::newRow("a word of every row") << own << "bon" << true << 1000;
    QTest::newRow("a quote in the word") << own << "l'été" << true << 1;
    QTest::newRow("words taken back") << own << "" << true << 1000;
    QTest::newRow("longer than the column") << own << QString(41, u'x') << true << 0;
    QTest::newRow("a text without its own condition") << "SELECT * FROM T_ITEMS ORDER BY NUMERO"
                                                      << "port" << true << 142;
    QTest::newRow("a column of another table")
        << "SELECT I.CODE, I.NUMERO, L.V AS LIBELLE FROM T_ITEMS I LEFT JOIN T_LINES L ON L.ID = I.CODE "
           "ORDER BY I.NUMERO"
        << "port" << false << 0;
    QTest::newRow("a union")
        << "SELECT * FROM T_ITEMS WHERE CODE < 500 UNION ALL SELECT * FROM T_ITEMS WHERE "
           "CODE >= 500 ORDER BY 2"
        << "port" << false << 0;
}

// The words typed for a list read from its end are looked for by the server: the list shows its
// last screen of the rows that hold them, the rows before it still unread, every one in its
// place once walked; the words taken back give the list whole again.
void TestDataClient::wordsChosenByTheServer()
{
    QFETCH(QString, sql);
    QFETCH(QString, words);
    QFETCH(bool, onServer);
    QFETCH(int, total);
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_ITEMS")));
    ExecSql(Conn,
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                           "INSERT INTO T_ITEMS (CODE, NUMERO, LIBELLE) VALUES (:I, :I, 'Bon ' || :I || "
                           "IIF(MOD(:I, 7) = 0, ' Port payé', '')); I = I + 1; END END"));
    ExecSql(Conn, QStringLiteral("UPDATE T_ITEMS SET LIBELLE = 'Bon de l''été' WHERE CODE = 500"));
    OpenedList l = openList(ClientInPackets, sql);
    TSQLQuery &src = *l.query;
    TClientDataSet &cds = *l.client;
    cds.Close();
    cds.OpenAtEnd();
    const int opened = cds.RecordCount();
    const QStringList typed = words.split(u' ', Qt::SkipEmptyParts);
    if (typed.isEmpty()) // taken back after a word
        QVERIFY(cds.FilterWordsOnServer(QStringLiteral("LIBELLE"), {QStringLiteral("port")}));
    QCOMPARE(cds.FilterWordsOnServer(QStringLiteral("LIBELLE"), typed), onServer);
    if (!onServer) {
        QCOMPARE(cds.RecordCount(), opened); // left as it was
        QCOMPARE(src.SQL(), sql);
        return;
    }
    const auto numero = [&cds] { return cds.FieldByName(QStringLiteral("NUMERO"))->AsInteger(); };
    if (total > 100) {
        QVERIFY(cds.Eof());
        QCOMPARE(cds.RecordCount(), 100);
        QCOMPARE(numero(), total == 1000 ? 1000 : 994);
    }
    QList<int> down;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        down << numero();
        const QString libelle = cds.FieldByName(QStringLiteral("LIBELLE"))->AsString();
        for (const QString &w : typed)
            QVERIFY2(libelle.contains(w, Qt::CaseInsensitive), qPrintable(libelle));
    }
    QCOMPARE(down.size(), total);
    QVERIFY(std::is_sorted(down.cbegin(), down.cend()));
    QCOMPARE(QSet<int>(down.cbegin(), down.cend()).size(), total);
    // A new text for the list keeps the words.
    if (total > 0 && total < 1000) {
        cds.Close();
        src.setSQL(sql);
        cds.OpenAtEnd();
        QCOMPARE(numero(), down.last());
    }
}

void TestDataClient::orderChosenByTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("columns"); // ";"-separated, the order asked
    QTest::addColumn<bool>("onServer");   // else the caller sorts the rows read
    QTest::addColumn<QString>("sorted");  // the order the rows then come in
    const QString own = QStringLiteral("SELECT I.* FROM T_ITEMS I WHERE (I.CODE > 0) ORDER BY I.NUMERO");
    QTest::newRow("by date") << own << "DT;NUMERO" << true << "DT";
    QTest::newRow("by date, then back to the numbers") << own << "DT;NUMERO|NUMERO" << true << "NUMERO";
    QTest::newRow("no alias") << "SELECT * FROM T_ITEMS ORDER BY NUMERO"
                              << "DT;NUMERO" << true << "DT";
    // A leading column the list holds one value of: its own order is the numbers' already.
    QTest::newRow("the text's own order after a column of its own")
        << "SELECT I.* FROM T_ITEMS I WHERE (I.GROS IS NULL) ORDER BY I.GROS, I.NUMERO"
        << "NUMERO" << true << "NUMERO";
    QTest::newRow("a column of another table")
        << "SELECT I.CODE, I.NUMERO, L.V AS DT FROM T_ITEMS I LEFT JOIN T_LINES L ON L.ID = I.CODE ORDER BY "
           "I.NUMERO"
        << "DT;NUMERO" << false << "";
    QTest::newRow("no order of its own") << "SELECT * FROM T_ITEMS"
                                         << "DT;NUMERO" << false << "";
}

// A list read from its end ordered another way by the server: it shows the last screen of that
// order, the rows before it unread, every row once in that order as it is walked; the text's own
// order comes back without anything read twice.
void TestDataClient::orderChosenByTheServer()
{
    QFETCH(QString, sql);
    QFETCH(QString, columns);
    QFETCH(bool, onServer);
    QFETCH(QString, sorted);
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_ITEMS")));
    // The dates run in another order than the numbers, each once.
    ExecSql(Conn, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                 "INSERT INTO T_ITEMS (CODE, NUMERO, DT) VALUES (:I, :I, "
                                 "DATEADD(MOD(:I * 7, 1000) DAY TO TIMESTAMP '2025-01-01 00:00:00')); "
                                 "I = I + 1; END END"));
    OpenedList l = openList(ClientInPackets, sql);
    TClientDataSet &cds = *l.client;
    cds.Close();
    cds.OpenAtEnd();
    const int opened = cds.RecordCount();
    bool server = true;
    for (const QString &asked : columns.split(u'|'))
        server = cds.OrderOnServer(asked.split(u';')) && server;
    QCOMPARE(server, onServer);
    if (!onServer) {
        QCOMPARE(cds.RecordCount(), opened); // left as it was
        return;
    }
    QCOMPARE(cds.RecordCount(), 100);
    std::vector<std::pair<qint64, int>> expected; // (the sort key, the number)
    for (int i = 1; i <= 1000; ++i)
        expected.push_back({sorted == QLatin1String("DT") ? (i * 7) % 1000 : i, i});
    std::sort(expected.begin(), expected.end());
    const auto numero = [&cds] { return cds.FieldByName(QStringLiteral("NUMERO"))->AsInteger(); };
    QCOMPARE(numero(), expected.back().second);
    QList<int> walked, wanted;
    for (cds.First(); !cds.Eof(); cds.Next())
        walked << numero();
    for (const auto &e : expected)
        wanted << e.second;
    QCOMPARE(walked, wanted);
}

void TestDataClient::insertionTakesItsOrderPlace_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<int>("id");           // of the row appended
    QTest::addColumn<int>("v");            // of the row appended; -1: left empty
    QTest::addColumn<int>("recNo");        // where it stands once posted, among the 100 rows read
    QTest::addColumn<QString>("firstIds"); // the list's first rows, once read to its end
    QTest::newRow("newest first") << "SELECT ID, V FROM T_LINES ORDER BY ID DESC" << true << 1000 << 750 << 1
                                  << "1000 299 298";
    QTest::newRow("among the rows read, by two columns")
        << "SELECT L.ID, L.V FROM T_LINES L ORDER BY L.V DESC, L.ID" << true << 1000 << 750 << 51
        << "299 298 297";
    // the value the database gives later orders nothing yet
    QTest::newRow("by a column left empty")
        << "SELECT ID, V FROM T_LINES ORDER BY V DESC, ID DESC" << true << 1000 << -1 << 1 << "1000 299 298";
    QTest::newRow("ascending") << "SELECT ID, V FROM T_LINES ORDER BY ID ASC" << true << -1 << 750 << 1
                               << "-1 0 1";
    // after the rows read: where the reading will put it next
    QTest::newRow("after the rows read")
        << "SELECT ID, V FROM T_LINES ORDER BY ID" << true << 1000 << 750 << 101 << "0 1 2";
    QTest::newRow("an order by an expression")
        << "SELECT ID, V FROM T_LINES ORDER BY V * 2 DESC" << true << 1000 << 750 << 101 << "299 298 297";
    QTest::newRow("by a column not listed")
        << "SELECT V FROM T_LINES ORDER BY ID DESC" << true << 0 << 750 << 101 << "";
    QTest::newRow("not asked") << "SELECT ID, V FROM T_LINES ORDER BY ID DESC" << false << 1000 << 750 << 101
                               << "299 298 297";
}

// A row appended to a list read in packets and posted stands where the list's own order puts it
// among the rows read, when the list asks for it; the reading then goes on without the row twice
// and without a gap.
void TestDataClient::insertionTakesItsOrderPlace()
{
    QFETCH(QString, sql);
    QFETCH(bool, inOrder);
    QFETCH(int, id);
    QFETCH(int, v);
    QFETCH(int, recNo);
    QFETCH(QString, firstIds);
    fillLines(300);
    TSQLQuery src;
    src.setSQL(sql);
    TDataSetProvider p;
    p.setDataSet(&src);
    p.setUpdateTableName(QStringLiteral("T_LINES"));
    TClientDataSet cds;
    cds.SetProvider(&p);
    cds.setPacketRecords(100);
    cds.InsertsInOrder = inOrder;
    cds.Open();
    QCOMPARE(cds.RecordCount(), 100);
    cds.Append();
    if (TField *f = cds.FindField(QStringLiteral("ID")))
        f->setAsInteger(id);
    if (v >= 0)
        cds.FieldByName(QStringLiteral("V"))->setAsInteger(v);
    cds.Post();
    QCOMPARE(cds.RecNo(), recNo);
    QCOMPARE(cds.FieldByName(QStringLiteral("V"))->AsInteger(), qMax(v, 0));
    if (firstIds.isEmpty())
        return;
    QCOMPARE(cds.ApplyUpdates(0), 0);
    cds.Last();
    QCOMPARE(cds.RecordCount(), 301);
    QStringList first;
    for (cds.First(); !cds.Eof() && first.size() < 3; cds.Next())
        first << cds.FieldByName(QStringLiteral("ID"))->AsString();
    QCOMPARE(first.join(QLatin1Char(' ')), firstIds);
}

void TestDataClient::packetsFollowWrites_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("query") << int(QueryInPart);
    QTest::newRow("client dataset") << int(ClientInPackets);
}

// Each packet is read afresh: rows written meanwhile (here, by this list and by another
// workstation) before the rows read so far neither repeat nor leave a gap.
void TestDataClient::packetsFollowWrites()
{
    QFETCH(int, kind);
    fillLines(1000);
    OpenedList l = openList(ListKind(kind));
    TDataSet &ds = *l.ds;
    TField *id = ds.FieldByName(QStringLiteral("ID"));
    TField *v = ds.FieldByName(QStringLiteral("V"));
    QCOMPARE(ds.RecordCount(), 50);
    // Another workstation removes two rows already shown and adds one among them.
    ExecSql(Other, QStringLiteral("DELETE FROM T_LINES WHERE ID IN (10, 11)"));
    ExecSql(Other, QStringLiteral("INSERT INTO T_LINES (ID, V) VALUES (-5, 0)"));
    // This list moves row 3 far ahead and adds one further on.
    QVERIFY(ds.Locate(QStringLiteral("ID"), 3));
    ds.Edit();
    id->setAsInteger(5000);
    ds.Post();
    ds.Append();
    id->setAsInteger(700000);
    v->setAsInteger(1);
    ds.Post();
    if (l.client)
        QCOMPARE(l.client->ApplyUpdates(0), 0);
    ds.First();
    QCOMPARE(id->AsInteger(), 0);
    ds.MoveBy(49);
    QCOMPARE(id->AsInteger(), 49);
    ds.Next();
    QCOMPARE(id->AsInteger(), 700000); // added after the rows read, as it was typed
    ds.Next();
    QCOMPARE(id->AsInteger(), 50); // the next packet goes on where the last one stopped
    QStringList seen;
    QSet<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QVERIFY2(!ids.contains(id->AsInteger()), qPrintable(QStringLiteral("%1 twice").arg(id->AsInteger())));
        ids.insert(id->AsInteger());
    }
    // Rows 10 and 11 are still shown as read; -5 came before the reading point.
    QCOMPARE(ids.size(), 1001);
    QVERIFY(ids.contains(5000) && ids.contains(700000) && ids.contains(999) && !ids.contains(3));
}

void TestDataClient::editReadsOnlyTheRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromItsEnd");
    QTest::newRow("query") << int(QueryInPart) << false;
    QTest::newRow("query shown from its end") << int(QueryInPart) << true;
    QTest::newRow("client dataset") << int(ClientInPackets) << false;
}

void TestDataClient::editReadsOnlyTheRow()
{
    QFETCH(int, kind);
    QFETCH(bool, fromItsEnd);
    fillLines(401);
    OpenedList l = openList(ListKind(kind));
    TDataSet &ds = *l.ds;
    if (fromItsEnd) {
        ds.Last();
        QCOMPARE(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 400);
    }
    ds.First();
    ds.MoveBy(2);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("V"))->setAsInteger(-7);
    ds.Post();
    if (l.client)
        QCOMPARE(l.client->ApplyUpdates(0), 0);
    QVERIFY(!ds.IsFetchComplete());
    if (!fromItsEnd)
        QVERIFY2(ds.RecordCount() <= 100, qPrintable(QString::number(ds.RecordCount())));
    QCOMPARE(SelectValue(Other, QStringLiteral("SELECT V FROM T_LINES WHERE ID = 2")).toInt(), -7);
    QCOMPARE(ds.FieldByName(QStringLiteral("V"))->AsInteger(), -7);
    QCOMPARE(openTransactions(), 0);
}

// A commit the server refuses (here a commit trigger; in life a lost connection or a full disk)
// writes nothing: the rows the action wrote are pending again with their typed values, the
// caller hears of it, and the next apply writes them.
void TestDataClient::refusedCommitLeavesTheRowsPending()
{
    QSqlDatabase other = m_folder.open();
    QSqlQuery ddl(other);
    QVERIFY(ddl.exec(QStringLiteral("CREATE EXCEPTION E_T_REFUSE 'refused at commit'")));
    // Only the session that asks for it is refused.
    QVERIFY(ddl.exec(QStringLiteral("CREATE TRIGGER T_REFUSE_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                                    "IF (RDB$GET_CONTEXT('USER_SESSION', 'REFUSE') = '1') THEN "
                                    "EXCEPTION E_T_REFUSE; END")));
    const auto refuse = [](bool on) {
        SelectValue(Conn,
                    QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'REFUSE', ?) FROM RDB$DATABASE"),
                    {on ? QStringLiteral("1") : QStringLiteral("0")});
    };
    // A connection reads the database's triggers when it attaches.
    {
        QSqlDatabase conn = QSqlDatabase::database(Conn);
        conn.close();
        QVERIFY(conn.open());
    }
    auto cds = openItems();
    const auto seenByOther = [](int code) {
        return SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM T_ITEMS WHERE CODE = ?"), {code})
            .toInt();
    };
    const int attachment =
        SelectValue(Conn, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
    bool refused = false;
    {
        TActionTransaction action(Conn);
        QVERIFY(TActionTransaction::Active(Conn));
        refuse(true);
        cds->Append();
        cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(30);
        cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(5);
        cds->Post();
        QCOMPARE(cds->ApplyUpdates(0), 0);
        QCOMPARE(cds->ChangeCount(), 0);
        try {
            action.Commit();
        } catch (const EDatabaseError &) {
            refused = true;
        }
    }
    QVERIFY(refused);
    QCOMPARE(seenByOther(30), 0);
    // Nothing of it stays open on the server, holding the row it wrote locked.
    QCOMPARE(SelectValue(Other,
                         QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?"),
                         {attachment})
                 .toInt(),
             0);
    // The row is still there, typed, and pending.
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 30));
    QCOMPARE(cds->FieldByName(QStringLiteral("QTE"))->AsFloat(), 5.0);
    QCOMPARE(cds->ChangeCount(), 1);
    QCOMPARE(cds->UpdateStatus(), usInserted);
    refuse(false);
    // Once the cause is gone it is written, and the other connection sees it at once.
    {
        TActionTransaction again(Conn);
        QCOMPARE(cds->ApplyUpdates(0), 0);
    }
    QCOMPARE(cds->ChangeCount(), 0);
    QCOMPARE(seenByOther(30), 1);
    QVERIFY(ddl.exec(QStringLiteral("DROP TRIGGER T_REFUSE_COMMIT")));
}

void TestDataClient::rowOnItsOwnRefusedAtCommit_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("new row") << int(ukInsert);
    QTest::newRow("row changed") << int(ukModify);
    QTest::newRow("row deleted") << int(ukDelete);
}

// A row posted on its own (a form's record, a till's line) is written and committed by one
// statement kept prepared. A commit the server refuses is a refusal like any other: the row is
// not taken as written, it stays pending as typed, nothing of it stays open on the server, and
// it is written once the cause is gone.
void TestDataClient::rowOnItsOwnRefusedAtCommit()
{
    QFETCH(int, kind);
    CommitRefusal rule(m_folder);
    QVERIFY(rule.armed());
    const auto refuse = &CommitRefusal::refuse;
    const auto stored = &CommitRefusal::stored;
    auto cds = openItems();
    QStringList refusals;
    cds->OnReconcileError = [&](TClientDataSet *, EReconcileError &e, TUpdateKind, TReconcileAction &a) {
        refusals << e.Message;
        a = raSkip; // pending, as typed
    };
    const auto change = [&] {
        if (kind == ukInsert) {
            cds->Append();
            cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(30);
            cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(5);
            cds->Post();
        } else if (kind == ukModify) {
            QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
            cds->Edit();
            cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(5);
            cds->Post();
        } else {
            QVERIFY(cds->Locate(QStringLiteral("CODE"), 2));
            cds->Delete();
        }
    };
    QVERIFY(!TActionTransaction::Active(Conn));
    refuse(true);
    change();
    QVERIFY(cds->ApplyUpdates(0) > 0);
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(QStringLiteral("refused at commit")), qPrintable(refusals.first()));
    // The folder as it was.
    QCOMPARE(stored(QStringLiteral("CODE = 2 AND QTE = 2")), 1);
    QCOMPARE(stored(QStringLiteral("CODE = 30")), 0);
    QCOMPARE(rule.transactionsLeftOpen(), 0);
    QCOMPARE(cds->ChangeCount(), 1);
    refuse(false);
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(cds->ChangeCount(), 0);
    if (kind == ukInsert)
        QCOMPARE(stored(QStringLiteral("CODE = 30 AND QTE = 5")), 1);
    else if (kind == ukModify)
        QCOMPARE(stored(QStringLiteral("CODE = 2 AND QTE = 5")), 1);
    else
        QCOMPARE(stored(QStringLiteral("CODE = 2")), 0);
}

void TestDataClient::statementOnItsOwnRefusedAtCommit_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("statement run") << "ExecSql";
    QTest::newRow("query's statement") << "ExecSQL";
    QTest::newRow("query's new row") << "insert";
    QTest::newRow("query's row changed") << "modify";
    QTest::newRow("query's row deleted") << "delete";
}

// A statement or a query's row written while nothing holds the connection in a transaction is
// committed on its own: a commit the server refuses is a refusal, the folder as it was and
// nothing left open on the server; the same step done again once the cause is gone is written.
void TestDataClient::statementOnItsOwnRefusedAtCommit()
{
    QFETCH(QString, road);
    CommitRefusal rule(m_folder);
    QVERIFY(rule.armed());
    TSQLQuery items;
    items.setSQL(QStringLiteral("SELECT * FROM T_ITEMS ORDER BY CODE"));
    items.setPacketRecords(-1);
    TSQLQuery update;
    update.setSQL(QStringLiteral("UPDATE T_ITEMS SET QTE = :Q WHERE CODE = :C"));
    update.ParamByName(QStringLiteral("Q"))->setValue(5);
    update.ParamByName(QStringLiteral("C"))->setValue(2);
    if (road != QLatin1String("ExecSql") && road != QLatin1String("ExecSQL")) {
        items.Open();
        if (road == QLatin1String("insert")) {
            items.Append();
            items.FieldByName(QStringLiteral("CODE"))->setAsInteger(30);
            items.FieldByName(QStringLiteral("QTE"))->setAsFloat(5);
        } else {
            QVERIFY(items.Locate(QStringLiteral("CODE"), 2));
            if (road == QLatin1String("modify")) {
                items.Edit();
                items.FieldByName(QStringLiteral("QTE"))->setAsFloat(5);
            }
        }
    }
    const auto step = [&] {
        if (road == QLatin1String("ExecSql"))
            QCOMPARE(ExecSql(Conn, QStringLiteral("UPDATE T_ITEMS SET QTE = 5 WHERE CODE = 2")), 1);
        else if (road == QLatin1String("ExecSQL"))
            QCOMPARE(update.ExecSQL(), 1);
        else if (road == QLatin1String("delete"))
            items.Delete();
        else
            items.Post();
    };
    QVERIFY(!TActionTransaction::Active(Conn));
    CommitRefusal::refuse(true);
    try {
        step();
        QFAIL("a write refused at its commit passed for done");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("refused at commit")), qPrintable(e.Message));
    }
    QCOMPARE(CommitRefusal::stored(QStringLiteral("CODE = 2 AND QTE = 2")), 1);
    QCOMPARE(CommitRefusal::stored(QStringLiteral("CODE = 30")), 0);
    QCOMPARE(rule.transactionsLeftOpen(), 0);
    // The row refused is still being typed, as it was.
    if (road == QLatin1String("insert") || road == QLatin1String("modify"))
        QCOMPARE(items.FieldByName(QStringLiteral("QTE"))->AsFloat(), 5.0);
    CommitRefusal::refuse(false);
    step();
    if (road == QLatin1String("insert"))
        QCOMPARE(CommitRefusal::stored(QStringLiteral("CODE = 30 AND QTE = 5")), 1);
    else if (road == QLatin1String("delete"))
        QCOMPARE(CommitRefusal::stored(QStringLiteral("CODE = 2")), 0);
    else
        QCOMPARE(CommitRefusal::stored(QStringLiteral("CODE = 2 AND QTE = 5")), 1);
    items.Close();
    QCOMPARE(rule.transactionsLeftOpen(), 0);
}

// Inside an operator action or a transaction of its caller's, a statement is that transaction's:
// committed with it, not on its own.
void TestDataClient::statementInATransactionCommitsWithIt()
{
    const auto seenByOther = [](double qte) {
        return SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM T_ITEMS WHERE CODE = 3 AND QTE = ?"),
                           {qte})
            .toInt();
    };
    {
        TActionTransaction action(Conn);
        QCOMPARE(ExecSql(Conn, QStringLiteral("UPDATE T_ITEMS SET QTE = 7 WHERE CODE = 3")), 1);
        QCOMPARE(seenByOther(7), 0);
    }
    QCOMPARE(seenByOther(7), 1);
    QSqlDatabase db = QSqlDatabase::database(Conn);
    QVERIFY(db.transaction());
    QCOMPARE(ExecSql(Conn, QStringLiteral("UPDATE T_ITEMS SET QTE = 8 WHERE CODE = 3")), 1);
    QCOMPARE(seenByOther(8), 0);
    QVERIFY(db.rollback());
    QCOMPARE(seenByOther(7), 1);
}

// An operator action's writes and reads go in one transaction, committed when it ends; rows
// applied together inside it still go all or none.
void TestDataClient::actionInOneTransaction()
{
    auto cds = openItems();
    const auto seenByOther = [](int code) {
        return SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM T_ITEMS WHERE CODE = ?"), {code})
            .toInt();
    };
    {
        TActionTransaction action(Conn);
        QVERIFY(TActionTransaction::Active(Conn));
        TActionTransaction inner(Conn); // adds nothing
        cds->Append();
        cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(20);
        cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(2);
        cds->FieldByName(QStringLiteral("PRIX"))->setAsFloat(4);
        cds->Post();
        QCOMPARE(cds->ApplyUpdates(0), 0);
        cds->RefreshRecord(); // the trigger's total, read in the same transaction
        QCOMPARE(cds->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 8.0);
        QCOMPARE(count(QStringLiteral("CODE = 20")), 1);
        QCOMPARE(seenByOther(20), 0); // not committed yet
        // Two rows, the second refused: neither is written, the first row stays.
        for (int code : {21, 22}) {
            cds->Append();
            cds->FieldByName(QStringLiteral("CODE"))->setAsInteger(code);
            cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(code == 22 ? -1 : 1);
            cds->Post();
        }
        cds->OnReconcileError = [](TClientDataSet *, EReconcileError &, TUpdateKind, TReconcileAction &a) {
            a = raAbort;
        };
        QVERIFY(cds->ApplyUpdates(0) > 0);
        QCOMPARE(count(QStringLiteral("CODE IN (20, 21, 22)")), 1);
    }
    QVERIFY(!TActionTransaction::Active(Conn));
    QCOMPARE(seenByOther(20), 1);
    QCOMPARE(seenByOther(21), 0);
    // Kept statements serve again once the action is over.
    cds->CancelUpdates();
    QVERIFY(cds->Locate(QStringLiteral("CODE"), 20));
    cds->Edit();
    cds->FieldByName(QStringLiteral("QTE"))->setAsFloat(3);
    cds->Post();
    QCOMPARE(cds->ApplyUpdates(0), 0);
    QCOMPARE(SelectValue(Other, QStringLiteral("SELECT TOTAL FROM T_ITEMS WHERE CODE = 20")).toDouble(),
             12.0);
}

void TestDataClient::locateAsksTheServer_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected"); // ID found, -1 none
    QTest::addColumn<bool>("ordered"); // the list orders its rows: read up to the match
    QTest::newRow("a number beyond the rows read") << "ID" << QVariant(800) << 0 << 800 << false;
    QTest::newRow("a number among the rows read") << "V" << QVariant(30) << 0 << 10 << false;
    QTest::newRow("a text, letter case ignored")
        << "LIB" << QVariant(QStringLiteral("N0900")) << int(loCaseInsensitive) << 900 << false;
    QTest::newRow("the beginning of a text")
        << "LIB" << QVariant(QStringLiteral("n0777")) << int(loPartialKey) << 777 << false;
    QTest::newRow("two fields") << "ID;V" << QVariant(QVariantList{650, 1950}) << 0 << 650 << false;
    QTest::newRow("no match") << "ID" << QVariant(5000) << 0 << -1 << false;
    QTest::newRow("a text where a number is kept")
        << "ID" << QVariant(QStringLiteral("abc")) << 0 << -1 << false;
    QTest::newRow("an ordered list, first match in its order")
        << "LIB" << QVariant(QStringLiteral("n07")) << int(loPartialKey) << 799 << true;
}

// Locate on a long list not read to its end finds its row without reading the list: the
// rows read first, then the server. The list still reads every row once, in order.
void TestDataClient::locateAsksTheServer()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, key);
    QFETCH(int, options);
    QFETCH(int, expected);
    QFETCH(bool, ordered);
    fillLines(1000);
    const QString sql = QStringLiteral("SELECT ID, V, CAST('n' || LPAD(ID, 4, '0') AS VARCHAR(10)) AS LIB "
                                       "FROM T_LINES");
    OpenedList l = openList(ClientInPackets, ordered ? sql + QStringLiteral(" ORDER BY ID DESC") : sql);
    TDataSet &ds = *l.ds;
    ds.MoveBy(3);
    const int third = ds.FieldByName(QStringLiteral("ID"))->AsInteger();
    QCOMPARE(ds.Locate(fields, key, options), expected >= 0);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), expected >= 0 ? expected : third);
    if (!ordered)
        QVERIFY2(ds.RecordCount() < 200, "the list was read to find the row");
    QCOMPARE(openTransactions(), 0);
    QSet<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids.insert(ds.FieldByName(QStringLiteral("ID"))->AsInteger());
    QCOMPARE(ids.size(), 1000);
    QCOMPARE(ds.RecordCount(), 1000);
}

void TestDataClient::lookupOnServerLeavesTheList_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expected"); // the label, null when none
    QTest::newRow("a key beyond the rows read") << QVariant(150) << QVariant(QStringLiteral("n0150"));
    QTest::newRow("a key among the rows read") << QVariant(990) << QVariant(QStringLiteral("n0990"));
    QTest::newRow("no match") << QVariant(5000) << QVariant();
    QTest::newRow("a text where a number is kept") << QVariant(QStringLiteral("abc")) << QVariant();
}

// The label of a key in a long list that orders its rows is read without reading the list up to
// its record, and the list stays on its record; it still reads every row once, in order.
void TestDataClient::lookupOnServerLeavesTheList()
{
    QFETCH(QVariant, key);
    QFETCH(QVariant, expected);
    fillLines(1000);
    OpenedList l =
        openList(ClientInPackets, QStringLiteral("SELECT ID, V, CAST('n' || LPAD(ID, 4, '0') AS "
                                                 "VARCHAR(10)) AS LIB FROM T_LINES ORDER BY ID DESC"));
    TDataSet &ds = *l.ds;
    ds.MoveBy(3);
    QVariant label;
    QVERIFY(ds.LookupOnServer(QStringLiteral("ID"), key, QStringLiteral("LIB"), label));
    QCOMPARE(label, expected);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 996);
    QVERIFY2(!ds.IsFetchComplete() && ds.RecordCount() <= 200, "the list was read to find the label");
    QCOMPARE(openTransactions(), 0);
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID"))->AsInteger();
    QCOMPARE(ids.size(), 1000);
    QCOMPARE(ids.first(), 999);
    QCOMPARE(ids.last(), 0);
}

void TestDataClient::refreshReadsAgainFromTheStart_data()
{
    QTest::addColumn<bool>("ordered"); // the list orders its rows
    QTest::addColumn<int>("current");  // ID of the current record before the refresh
    QTest::addColumn<bool>("gone");    // deleted meanwhile by another connection
    QTest::addColumn<int>("read");     // at most that many rows read by the refresh
    QTest::newRow("a record of the first packet") << false << 4 << false << 200;
    QTest::newRow("a record found beyond the rows read") << false << 800 << false << 200;
    QTest::newRow("a record deleted meanwhile") << false << 800 << true << 200;
    // Rows 999 down to 800: read up to it.
    QTest::newRow("an ordered list") << true << 800 << false << 300;
}

// A long list read in packets is read again from its start: its current record is found
// among the first rows or asked of the server, with what another connection wrote, without
// reading the whole list (an ordered one up to it); every row is still read once, in order.
void TestDataClient::refreshReadsAgainFromTheStart()
{
    QFETCH(bool, ordered);
    QFETCH(int, current);
    QFETCH(bool, gone);
    QFETCH(int, read);
    fillLines(1000);
    const QString sql = QStringLiteral("SELECT ID, V FROM T_LINES");
    OpenedList l = openList(ClientInPackets, ordered ? sql + QStringLiteral(" ORDER BY ID DESC") : sql);
    TDataSet &ds = *l.ds;
    QVERIFY(ds.Locate(QStringLiteral("ID"), current));
    const int position = ds.RecNo();
    ExecSql(Other, gone ? QStringLiteral("DELETE FROM T_LINES WHERE ID = %1").arg(current)
                        : QStringLiteral("UPDATE T_LINES SET V = -1 WHERE ID = %1").arg(current));
    ds.Refresh();
    if (gone) {
        QCOMPARE(ds.RecNo(), position);
        QVERIFY(ds.FieldByName(QStringLiteral("ID"))->AsInteger() != current);
    } else {
        QCOMPARE(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), current);
        QCOMPARE(ds.FieldByName(QStringLiteral("V"))->AsInteger(), -1);
    }
    QVERIFY2(!ds.IsFetchComplete() && ds.RecordCount() <= read, "the list was read whole to find its record");
    QCOMPARE(openTransactions(), 0);
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID"))->AsInteger();
    QCOMPARE(QSet<int>(ids.cbegin(), ids.cend()).size(), gone ? 999 : 1000);
    QCOMPARE(ids.size(), gone ? 999 : 1000);
    if (ordered)
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend(), std::greater<int>()));
}

void TestDataClient::openEmptyAsksNothing_data()
{
    QTest::addColumn<bool>("readBefore");  // the dataset was read once before
    QTest::addColumn<bool>("textChanged"); // the query's text changed since
    QTest::addColumn<int>("rows");         // rows shown
    QTest::newRow("read before: no statement, no row") << true << false << 0;
    QTest::newRow("never read: read as Open reads") << false << false << 2;
    QTest::newRow("text changed since: read again") << true << true << 2;
}

// The rows of a record the database does not hold yet: shown empty without a statement when
// the list was read before, its fields and their keys as that read described them, so that a
// row added is written as usual; otherwise the list is read.
void TestDataClient::openEmptyAsksNothing()
{
    QFETCH(bool, readBefore);
    QFETCH(bool, textChanged);
    QFETCH(int, rows);
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT * FROM T_ITEMS WHERE CODE >= :C"));
    TDataSetProvider p;
    p.setDataSet(&q);
    TClientDataSet cds;
    cds.SetProvider(&p);
    q.ParamByName(QStringLiteral("C"))->setAsInteger(2);
    if (readBefore) {
        cds.Open();
        QCOMPARE(cds.RecordCount(), 2);
        cds.Close();
    }
    if (textChanged) {
        q.setSQL(QStringLiteral("SELECT * FROM T_ITEMS WHERE NUMERO >= :C * 10"));
        q.ParamByName(QStringLiteral("C"))->setAsInteger(2);
    }
    QStringList sent;
    Statements::Watch([&sent](const QString &Sql) { sent << Sql; });
    cds.OpenEmpty();
    Statements::Watch({});
    QCOMPARE(sent.isEmpty(), rows == 0);
    QCOMPARE(cds.RecordCount(), rows);
    QVERIFY(cds.IsFetchComplete());
    QCOMPARE(cds.KeyFieldNames(), QStringLiteral("CODE"));

    cds.Append();
    cds.FieldByName(QStringLiteral("CODE"))->setAsInteger(7);
    cds.FieldByName(QStringLiteral("NUMERO"))->setAsInteger(70);
    cds.FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Ajouté"));
    cds.Post();
    QCOMPARE(cds.ApplyUpdates(0), 0);
    QCOMPARE(count(QStringLiteral("CODE = 7 AND LIBELLE = 'Ajouté'")), 1);
    QCOMPARE(cds.RecordCount(), rows + 1);
    QCOMPARE(openTransactions(), 0);
}
