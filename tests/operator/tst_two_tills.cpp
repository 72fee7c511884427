// Two workstations at one table through the Firebird server: two programs, each started as its
// operator starts it, open the same folder through a server of the test's own and ring 60 lines
// each on the table's open ticket at the same moment. Every line lands on that ticket and the
// stock moves by exactly what was rung.

#include "TillSteps.h"

#include "tests/support/TestFolder.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace
{

constexpr int Ticket = 1900001; // table 101's open ticket
constexpr int Table = 101;
constexpr int Rings = 60; // by each workstation

const char *const Coca = "3760123450041";     // product 4
const char *const Orangina = "3760123450058"; // product 5
const char *const Biere = "3760123450065";    // product 6

// What a workstation rings: A alternates Coca and Bière, B Orangina and Bière.
QString barcodeOf(const QString &Workstation, int Ring)
{
    if (Ring % 2 == 0)
        return QString::fromLatin1(Biere);
    return QString::fromLatin1(Workstation == QLatin1String("A") ? Coca : Orangina);
}

QString env(const char *Name)
{
    return qEnvironmentVariable(Name);
}

} // namespace

// One workstation: the till opened from the home screen, the table touched, then (once the
// other workstation is there too) 60 barcodes rung one after the other.
class Workstation : public QObject
{
    Q_OBJECT

    // Both programs are ready before either rings, so that the rings cross.
    static bool meet()
    {
        const QDir place(env("VORNA_WORKSTATION_MEETING"));
        QFile mine(place.filePath(env("VORNA_WORKSTATION") + QStringLiteral(".ready")));
        if (!mine.open(QIODevice::WriteOnly))
            return false;
        mine.close();
        return Operator::WaitFor([&place] { return place.entryList({QStringLiteral("*.ready")}).size() == 2; },
                                 120000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Operator::SignIn());
        QApplication::setActiveWindow(Operator::MainWindow());
        Operator::ClearMessages();
        TillSteps::OpenTill();
        QCOMPARE(Operator::Messages(), QStringList());
    }

    void ringOnTheTablesTicket()
    {
        TillSteps::ClickTable(Table);
        QCOMPARE(TillSteps::Ticket(), Ticket);
        QVERIFY(meet());
        const QString me = env("VORNA_WORKSTATION");
        for (int i = 0; i < Rings; ++i) {
            TillSteps::FocusEntry();
            Operator::Enter(barcodeOf(me, i));
            QVERIFY2(Operator::Messages().isEmpty(),
                     qPrintable(QStringLiteral("ring %1: %2").arg(i).arg(Operator::Messages().join(u'|'))));
            QCOMPARE(TillSteps::Ticket(), Ticket);
        }
        Operator::Settle(200);
        QCOMPARE(Operator::Messages(), QStringList());
    }
};

class TestTwoTills : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    QString folderFile;

    QSqlDatabase connection()
    {
        const QString name = QStringLiteral("two-tills");
        if (QSqlDatabase::contains(name))
            return QSqlDatabase::database(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server->port());
        db.setDatabaseName(folderFile);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("quillbrix"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
        if (!db.open())
            qWarning("%s", qPrintable(db.lastError().text()));
        return db;
    }
    QVariant value(const QString &sql)
    {
        QSqlDatabase db = connection();
        db.transaction();
        QSqlQuery q(db);
        QVariant v;
        if (!q.exec(sql))
            qWarning("%s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        else if (q.next())
            v = q.value(0);
        q.finish();
        db.commit();
        return v;
    }
    bool exec(const QString &sql)
    {
        QSqlDatabase db = connection();
        QSqlQuery q(db);
        const bool done = q.exec(sql);
        if (!done)
            qWarning("%s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        return done;
    }
    double stock(int Product)
    {
        return value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product)).toDouble();
    }
    double charged(int Product)
    {
        return value(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                         .arg(Ticket)
                         .arg(Product))
            .toDouble();
    }

private slots:
    void initTestCase()
    {
        server = std::make_unique<TestServer>();
        if (const QString why = server->unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        folderFile = server->folder() + QStringLiteral("DEMO.QVB");
        QVERIFY(QFile::copy(QDir::cleanPath(TestFolder::binDir() + QStringLiteral("../tests/DEMO.QVB")), folderFile));
        QFile::setPermissions(folderFile, QFile::ReadOwner | QFile::WriteOwner);
    }

    void twoTillsRingOnOneTicket()
    {
        // The table's ticket, opened earlier with one tea.
        QVERIFY(exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, TTABLE, "
                                    "OPDATE) VALUES (%1, 9001, 3, 1, 2147483647, 1, %2, CURRENT_DATE)")
                         .arg(Ticket)
                         .arg(Table)));
        QVERIFY(exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) "
                                    "VALUES (%1, 1, 1, 3, 1, 1, 1, 3.18, 10)")
                         .arg(Ticket)));
        QCOMPARE(value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(Table)).toInt(), Ticket);
        const double coca = stock(4), orangina = stock(5), biere = stock(6);
        QSqlDatabase::database(QStringLiteral("two-tills")).close();

        QTemporaryDir meeting;
        QVERIFY(meeting.isValid());
        std::vector<std::unique_ptr<QProcess>> stations;
        for (const char *name : {"A", "B"}) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("VORNA_WORKSTATION"), QString::fromLatin1(name));
            e.insert(QStringLiteral("VORNA_WORKSTATION_FOLDER"), folderFile);
            e.insert(QStringLiteral("VORNA_WORKSTATION_SERVER"), server->host());
            e.insert(QStringLiteral("VORNA_WORKSTATION_MEETING"), meeting.path());
            p->setProcessEnvironment(e);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(p->waitForStarted());
            stations.push_back(std::move(p));
        }
        for (auto &p : stations) {
            const bool ended = p->waitForFinished(600000);
            const QString said = QString::fromLocal8Bit(p->readAll());
            QVERIFY2(ended && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, qPrintable(said));
        }

        // Every line both tills showed as saved is on the ticket, none elsewhere.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL D WHERE D.NAUTO<>2147483647 AND D.BL NOT IN "
                                      "(0, 1) AND NOT EXISTS (SELECT 1 FROM BL B WHERE B.CODE=D.BL)"))
                     .toInt(),
                 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT IN (4, 5, 6)").arg(Ticket))
                     .toInt(),
                 2 * Rings);
        QCOMPARE(charged(4), Rings / 2.0);
        QCOMPARE(charged(5), Rings / 2.0);
        QCOMPARE(charged(6), double(Rings));
        QCOMPARE(charged(3), 1.0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE TTABLE=%1").arg(Table)).toInt(), 1);
        // The stock moved by exactly the lines.
        QCOMPARE(stock(4), coca - Rings / 2.0);
        QCOMPARE(stock(5), orangina - Rings / 2.0);
        QCOMPARE(stock(6), biere - Rings);
    }

    void cleanupTestCase()
    {
        if (QSqlDatabase::contains(QStringLiteral("two-tills"))) {
            QSqlDatabase::database(QStringLiteral("two-tills"), false).close();
            QSqlDatabase::removeDatabase(QStringLiteral("two-tills"));
        }
        server.reset();
    }
};

// The test, or, started by it, one of its workstations.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("VORNA_WORKSTATION"))
        return Operator::RunOnServer(
            argc, argv,
            [](int c, char **v) {
                Workstation station;
                return QTest::qExec(&station, c, v);
            },
            env("VORNA_WORKSTATION_FOLDER"), env("VORNA_WORKSTATION_SERVER"));
    QCoreApplication app(argc, argv);
    TestTwoTills tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_two_tills.moc"
